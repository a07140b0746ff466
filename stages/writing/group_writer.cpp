/*
 * Grows the recognition streams item by item and keeps the page-wide table of item rectangles that
 * runs beside them. Bytes and rectangles are stored by separate calls, so a writer that appends or
 * inserts an item must also make the matching table entry. Stream length and rectangle count live
 * in shared page state, while GroupWriter holds only offsets into them, taken when a stream
 * begins. The unit conversions and the stave scale serve the writers that compute an item's bytes.
 */
#include "stages/writing/group_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "score/streams/stream_tables.h"

WritingServiceHooks WritingServices;
ClefStateRecord WriterClefState;

void GroupWriter_BeginStream(GroupWriter& w, int slot) {
    w.slot = slot;
    w.startItemPending = true;
    w.noSymbolYet = true;
    w.placeholdersPending = true;
    for (OpenSpan& s : w.spans) {
        s = OpenSpan{};
    }
    for (BeamGroupSlot& g : w.groups) {
        g = BeamGroupSlot{};
    }
    for (int32_t& t : w.tupletText) {
        t = -1;
    }
    // The bar starts at the present ends of the stream and the rectangle table, so whatever they
    // already hold stays in front of it.
    w.barStart = WriterStream_Length(slot);
    w.barStartEntry = PageItems_Count();
}

// ---- Streams ------------------------------------------------------------------------------------------

int32_t WriterStream_Length(int slot) {
    if (slot < 0 || slot >= kStreamSlots) {
        return 0;
    }
    return std::max(RecogStreamTable.used[slot], 0);
}

uint8_t* WriterStream_Bytes(int slot) {
    if (slot < 0 || slot >= kStreamSlots) {
        return nullptr;
    }
    return RecogStreamTable.base[slot];
}

bool WriterStream_Append(int slot, const uint8_t* bytes, int32_t n) {
    if (n <= 0) {
        return true;
    }
    if (!RecogStream_Reserve(slot, n)) {
        return false;
    }
    const int32_t used = WriterStream_Length(slot);
    // The base is read only after the reservation, since growing the stream may move its buffer.
    std::memcpy(RecogStreamTable.base[slot] + used, bytes, static_cast<size_t>(n));
    RecogStreamTable.used[slot] = used + n;
    return true;
}

// Offsets kept elsewhere, such as barStart or an open span's position, are not shifted here; the
// caller has to move those behind pos.
bool WriterStream_Insert(int slot, int32_t pos, const uint8_t* bytes, int32_t n) {
    const int32_t used = WriterStream_Length(slot);
    // Inserting nothing succeeds even at a bad position, while real bytes at a bad position are
    // refused.
    if (n <= 0 || pos < 0 || pos > used) {
        return n <= 0;
    }
    if (!RecogStream_Reserve(slot, n)) {
        return false;
    }
    uint8_t* base = RecogStreamTable.base[slot];
    // The ranges can overlap, hence memmove: with 10 bytes used, 3 inserted at 4 move bytes 4 to 9
    // up to 7 to 12.
    std::memmove(base + pos + n, base + pos, static_cast<size_t>(used - pos));
    std::memcpy(base + pos, bytes, static_cast<size_t>(n));
    RecogStreamTable.used[slot] = used + n;
    return true;
}

bool Writer_Append(GroupWriter& w, const uint8_t* bytes, int32_t n) {
    // A failure sticks, so no later item lands after a gap left by one that was refused.
    if (w.failed) {
        return false;
    }
    if (!WriterStream_Append(w.slot, bytes, n)) {
        w.failed = true;
        return false;
    }
    return true;
}

int32_t WriterStream_Systems(const StreamTable& table) {
    const uint8_t* bytes = table.base[1];
    const int32_t used = table.used[1];
    int32_t systems = 0;
    for (int32_t pos = 0; bytes != nullptr && pos < used;) {
        const int32_t length = ScoreStream_ItemLength(bytes, used, pos);
        // A zero length would never advance pos, so the walk ends there with the systems counted
        // so far.
        if (length == 0) {
            break;
        }
        systems += bytes[pos] == kEndOfSystem;
        pos += length;
    }
    return systems;
}

// ---- Item rectangles ------------------------------------------------------------------------------------

PageBuffer* WriterPage() {
    return &RecogPageBuffer;
}

int32_t PageItems_Count() {
    return std::clamp<int32_t>(WriterPage()->itemCount, 0, kPageItemLimit);
}

void PageItems_Add(int32_t left, int32_t right, int32_t top, int32_t bottom, bool setTag, int32_t tag) {
    PageBuffer* page = WriterPage();
    int32_t count = PageItems_Count();
    if (count >= kPageItemLimit) {
        count = kPageItemLimit - 1;
    }
    page->itemRects[count] = PageItemRect{left, right, top, bottom};
    if (setTag) {
        page->itemValues[count] = static_cast<float>(tag);
    }
    page->itemCount = static_cast<int16_t>(count + 1);
}

void PageItems_Insert(int32_t index, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    PageBuffer* page = WriterPage();
    const int32_t count = PageItems_Count();
    if (index < 0 || index >= kPageItemLimit) {
        return;
    }
    if (index >= count) {
        PageItems_Add(left, right, top, bottom, false, 0);
        return;
    }
    // A full table keeps its limit and loses its last entry.
    const int32_t kept = std::min(count, kPageItemLimit - 1);
    // With 4096 entries kept is 4095, so an insert at 4000 moves 95 entries and the old entry 4095
    // drops out.
    std::memmove(&page->itemRects[index + 1], &page->itemRects[index],
                 sizeof(PageItemRect) * static_cast<size_t>(kept - index));
    std::memmove(&page->itemValues[index + 1], &page->itemValues[index],
                 sizeof(float) * static_cast<size_t>(kept - index));
    page->itemRects[index] = PageItemRect{left, right, top, bottom};
    page->itemCount = static_cast<int16_t>(kept + 1);
}

// ---- Units ----------------------------------------------------------------------------------------------

int32_t WriterResolution() {
    const int32_t r = PageScaleValue();
    return r < 1 ? kFallbackPageResolution : r;
}

int32_t PixelsToFifthMm(int32_t pixels) {
    // An inch is 127 fifths of a millimetre; 100 pixels at 200 dpi give 63. The product is taken
    // in 64 bits so that large values cannot overflow.
    return static_cast<int32_t>(static_cast<int64_t>(pixels) * 127 / WriterResolution());
}

double PixelsToHalfMm(double pixels) {
    return pixels * 50.8 / WriterResolution();
}

uint8_t SignMagnitudeByte(int32_t value) {
    const int32_t magnitude = std::min(value < 0 ? -value : value, 127);
    // For example, -5 becomes 0x85 and -300 becomes 0xFF.
    return static_cast<uint8_t>(value < 0 ? 0x80 | magnitude : magnitude);
}

int32_t Writer_SetScaleFor(GroupWriter& w, int32_t staveInGroup) {
    const int32_t stave = FindStaveInGroup(w.staves, w.staveCount, w.first, staveInGroup);
    if (stave < 0) {
        return -1;
    }
    // The scale must be set before ScaleUnit is read. When no stave was found, unit and halfSpace
    // keep the previous object's values.
    SetStaffScale(w.staves, stave);
    w.unit = ScaleUnit();
    w.halfSpace = Stave_Gap(w.staves, w.staveCount, stave) / 2.0;
    return stave;
}

// ---- Text records ---------------------------------------------------------------------------------------

bool Writer_Text(const GroupWriter& w, int32_t reference, TextRef* out) {
    const PageArrays& a = *w.arrays;
    *out = TextById(reference, a.texts, a.textCount, a.textLines, a.textLineCount);
    return out->Valid();
}
