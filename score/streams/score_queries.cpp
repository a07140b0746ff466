// The score queries walk the stave streams item by item with the length rule and never write. A damaged
// item (one that runs past the used length) ends a walk there, as the end of the stream would.
#include "score/streams/score_queries.h"

#include <algorithm>

#include "score/streams/page_start_table.h"
#include "view/stave_line_list.h"

namespace {

// Compared with the whole first byte: kind 0 in the low three bits, and 2 (0x10) or 9 (0x48) in
// the bits above them.
constexpr uint8_t kStartRepeat = 0x10;
constexpr uint8_t kBarLineCode9 = 0x48;
// Tested in byte 1 of a time signature; kMultiBarRestFlag has the same value but is tested in byte
// 0 of a rest.
constexpr uint8_t kPickupFlag = 0x08;
constexpr uint8_t kHiddenFlag = 0x80;
constexpr uint8_t kMultiBarRestFlag = 0x08;

// A borrowed view of one slot's bytes. A default one is empty, and ItemAt then answers 0, so
// walkers must stop on 0: adding it to the position would loop forever.
struct Stream {
    const uint8_t* bytes = nullptr;
    int32_t used = 0;

    bool Empty() const { return bytes == nullptr || used <= 0; }
    // Length of the item at pos, 0 when it does not lie wholly within the stream.
    int32_t ItemAt(int32_t pos) const { return Empty() ? 0 : ScoreStream_ItemLength(bytes, used, pos); }
};

const PageBuffer& ContextOf(const PageBuffer* context) {
    return context != nullptr ? *context : MainPageBuffer;
}

bool SlotInTable(int32_t slot) {
    return slot >= 0 && slot < kStreamSlots;
}

// A slot outside the table or a context without streams gives an empty stream, so callers need no
// slot check of their own.
Stream StreamOf(const PageBuffer& context, int32_t slot) {
    Stream stream;
    if (SlotInTable(slot) && context.streams != nullptr) {
        stream.bytes = context.streams->base[slot];
        stream.used = context.streams->used[slot];
    }
    return stream;
}

// Same as StreamOf, but from two parallel arrays that the caller supplies, both indexed by slot.
Stream StreamFrom(const ScoreStream* bases, const int32_t* usedLengths, int32_t slot) {
    Stream stream;
    if (SlotInTable(slot) && bases != nullptr && usedLengths != nullptr) {
        stream.bytes = bases[slot];
        stream.used = usedLengths[slot];
    }
    return stream;
}

int32_t SlotCount(const PageBuffer& context) {
    return std::clamp<int32_t>(context.streamCount, 0, kStreamSlots);
}

bool IsVisibleBarLine(uint8_t byte) {
    // The markers 0x80, 0x88 and 0x90 also have 0 in their low three bits; bit 7 tells them from
    // real bar lines.
    return (byte & 7) == kItemBar && (byte & 0x80) == 0;
}

// Bars of a multi-bar rest beyond the one its closing bar line counts; a rest of 0 bars adds none.
int32_t MultiBarRestExtra(const uint8_t* item) {
    if ((item[0] & 7) != kItemRest || (item[0] & kMultiBarRestFlag) == 0) {
        return 0;
    }
    // A 10-bit count: six high bits from byte 1, four low bits from byte 0. Bytes 0x4D 0x01 give
    // 16 + 4 = 20 bars, so 19 extra.
    const int32_t bars = ((item[1] & 0x3F) << 4) | (item[0] >> 4);
    return bars > 0 ? bars - 1 : 0;
}

// The running values of the bar count within one system.
struct SystemFlags {
    // Set by visible bar lines but not by multi-bar rests; if still false at the end of a system,
    // LocateItemInBar takes that system's bars from another stave.
    bool barLineSeen = false;  // C
    bool musicSeen = false;    // N
    // Armed by a pickup time signature; the next visible bar line then adds no bar and clears it,
    // as does a page break or the end of the stream.
    bool skipNext = false;     // S
    // Includes the extra bars of multi-bar rests, so it can be above 0 while barLineSeen is still
    // false.
    int32_t barLines = 0;      // U
};

// Rules 1 to 4 of the bar count for one item; bars is the count so far.
void CountItem(const uint8_t* item, SystemFlags* flags, int32_t* bars, int32_t barsBefore, bool pickupRule) {
    const uint8_t byte = item[0];
    const int kind = byte & 7;
    if (IsVisibleBarLine(byte)) {
        if (!flags->skipNext && byte != kBarLineCode9) {
            // A start repeat that opens a system closes no bar; it counts once a bar line, chord
            // or rest has come before it in that system.
            if (byte != kStartRepeat || flags->barLineSeen || flags->musicSeen) {
                ++*bars;
            }
        }
        // Runs for uncounted lines too, so a skipped pickup line or a code 9 line still marks the
        // system as having a bar line.
        ++flags->barLines;
        flags->barLineSeen = true;
        flags->skipNext = false;
    } else if (byte == kPageBreak || byte == kEndOfStream) {
        flags->skipNext = false;
    } else if (kind == kItemTimeSig) {
        // The pickup applies only before the first bar of the whole count: barsBefore carries the
        // bars of earlier systems when bars covers just one system.
        if (pickupRule && (item[1] & kPickupFlag) != 0 && (item[1] & kHiddenFlag) == 0 &&
            barsBefore + *bars == 0 && flags->barLines == 0) {
            flags->skipNext = true;
        }
    } else if (kind == kItemChord) {
        flags->musicSeen = true;
    } else if (kind == kItemRest) {
        flags->musicSeen = true;
        const int32_t extra = MultiBarRestExtra(item);
        *bars += extra;
        flags->barLines += extra;
    }
}

// Bars of one system of a reference stave, from the start of its system to its end of system.
int32_t CountReferenceSystem(const Stream& stream, int32_t from, int32_t barsBefore, bool pickupRule) {
    SystemFlags flags;
    int32_t bars = 0;
    for (int32_t pos = from; pos < stream.used;) {
        const int32_t length = stream.ItemAt(pos);
        // The end of system is not passed to CountItem; the caller's own walk handles that marker.
        if (length == 0 || stream.bytes[pos] == kEndOfSystem) {
            break;
        }
        CountItem(stream.bytes + pos, &flags, &bars, barsBefore, pickupRule);
        if (stream.bytes[pos] == kEndOfStream) {
            break;
        }
        pos += length;
    }
    return bars;
}

// Position of the n-th (from 1) end of system of a stream; -1 when the stream ends first.
int32_t NthEndOfSystem(const Stream& stream, int32_t n) {
    // Gives the marker's own position, so system n (from 0) starts one byte later. n = 0 would
    // match nothing, so the first system needs separate treatment by the caller.
    int32_t seen = 0;
    for (int32_t pos = 0; pos < stream.used;) {
        const int32_t length = stream.ItemAt(pos);
        if (length == 0 || stream.bytes[pos] == kEndOfStream) {
            break;
        }
        if (stream.bytes[pos] == kEndOfSystem && ++seen == n) {
            return pos;
        }
        pos += length;
    }
    return -1;
}

// A stave part that is only an end of system, or a page break and an end of system, holds no music.
bool EmptySystemAt(const Stream& stream, int32_t pos) {
    if (pos >= stream.used) {
        return true;
    }
    const uint8_t byte = stream.bytes[pos];
    if (byte == kEndOfSystem || byte == kEndOfStream) {
        return true;
    }
    // The bounds test must come first, because the page break may be the last used byte.
    return byte == kPageBreak && (pos + 1 >= stream.used || stream.bytes[pos + 1] == kEndOfSystem ||
                                  stream.bytes[pos + 1] == kEndOfStream);
}

int32_t PageRowStart(int32_t row, int32_t slot) {
    if (row < 0 || row >= kMaxScorePages || slot < 0 || slot >= kPageStartColumns) {
        return 0;
    }
    return PageStartTable.rows[row][slot];
}

int32_t PageCount() {
    // At least 1 even for an empty table, which keeps the bounds in CurrentPage in valid order for
    // std::clamp.
    return std::clamp<int32_t>(PageStartTable.pageCount, 1, kMaxScorePages);
}

int32_t CurrentPage() {
    return std::clamp<int32_t>(PageStartTable.currentPage, 1, PageCount());
}

int32_t StaveLineCount(const PageBuffer& context) {
    // The list and the context can disagree on the number of lines; the smaller count, cut to the
    // capacity, keeps line indexes inside the list.
    return std::clamp<int32_t>(std::min(StaveLineList.count, context.staveCount), 0, kStaveLineListCapacity);
}

}  // namespace

int32_t LocateItemInBar(int32_t slot, int32_t offset, const PageBuffer* context, int32_t variant) {
    const PageBuffer& page = ContextOf(context);
    const Stream stream = StreamOf(page, slot);
    // An unusable stream or a negative offset answers bar 1.
    if (stream.Empty() || offset < 0) {
        return 1;
    }
    // An offset past the end means the last used byte. The item there is counted as well, so an
    // offset on the first counted bar line already gives 2.
    const int32_t last = std::min(offset, stream.used - 1);
    SystemFlags flags;
    int32_t bars = 0;
    for (int32_t pos = 0; pos <= last;) {
        const int32_t length = stream.ItemAt(pos);
        if (length == 0) {
            break;
        }
        const uint8_t byte = stream.bytes[pos];
        if (byte == kEndOfSystem) {
            // A stave may leave out a system. Its bars are then counted in the first other stave
            // that has content there, so that later bar numbers stay in step.
            if (!flags.barLineSeen) {
                int32_t otherSlot = 0;
                int32_t otherOffset = 0;
                // page.streams can be dereferenced here because StreamOf gives a non-empty stream
                // only when it is set.
                if (ScoreStream_LocateBar(&page, slot, pos, &otherSlot, &otherOffset, nullptr,
                                          page.streams->base, page.streams->used)) {
                    bars += CountReferenceSystem(StreamOf(page, otherSlot), otherOffset, bars, variant == 0);
                }
            }
            // The flags are per system, while bars runs on through the whole stream.
            flags = SystemFlags();
        } else {
            // bars already holds the count from the start of the stream, so barsBefore is 0; the
            // call for another stave passes bars there instead, because its own count restarts at
            // 0.
            CountItem(stream.bytes + pos, &flags, &bars, 0, variant == 0);
            if (byte == kEndOfStream) {
                break;
            }
        }
        pos += length;
    }
    return bars + 1;
}

bool CountBarsToPosition(int32_t pageRow, int32_t slot, int32_t offset, int32_t* barLines, int32_t* systems,
                         const PageBuffer* context) {
    int32_t lines = 0;
    int32_t ends = 0;
    const Stream stream = StreamOf(ContextOf(context), slot);
    const int32_t start = PageRowStart(pageRow, slot);
    // When this is false nothing is walked, yet both outputs are still written, as 0.
    const bool reached = !stream.Empty() && offset >= start && start >= 0 && start < stream.used;
    if (reached) {
        const int32_t last = std::min(offset, stream.used - 1);
        for (int32_t pos = start; pos <= last;) {
            const int32_t length = stream.ItemAt(pos);
            if (length == 0) {
                break;
            }
            const uint8_t byte = stream.bytes[pos];
            if (byte == kEndOfSystem) {
                ++ends;
                // Bar lines are reported for the last system reached, so each end of system
                // restarts them.
                lines = 0;
            } else if ((byte & 7) == kItemBar) {
                // Every visible bar line counts here, including start repeats, code 9 and pickup
                // lines, unlike in CountItem.
                if ((byte & 0x80) == 0) {
                    ++lines;
                }
            } else {
                lines += MultiBarRestExtra(stream.bytes + pos);
            }
            pos += length;
        }
    }
    if (barLines != nullptr) {
        *barLines = lines;
    }
    if (systems != nullptr) {
        *systems = ends;
    }
    return reached;
}

bool ScoreStream_LocateBar(const PageBuffer* context, int32_t slot, int32_t offset, int32_t* outSlot,
                           int32_t* outOffset, const int32_t* minimumOffsets, const ScoreStream* bases,
                           const int32_t* usedLengths) {
    const PageBuffer& page = ContextOf(context);
    const int32_t slotCount = SlotCount(page);
    // Slot 0 holds page texts and the search starts at slot 1, so fewer than two slots leave no
    // stave to find.
    if (slotCount < 2) {
        return false;
    }
    // The system that holds the offset: the ends of system before it.
    const Stream own = StreamFrom(bases, usedLengths, slot);
    // With two ends of system before the offset this becomes 2. An end of system exactly at the
    // offset is not counted, as it still closes the system being asked about.
    int32_t system = 0;
    for (int32_t pos = 0; pos < own.used && pos < offset;) {
        const int32_t length = own.ItemAt(pos);
        if (length == 0) {
            break;
        }
        if (own.bytes[pos] == kEndOfSystem) {
            ++system;
        }
        pos += length;
    }
    // The lowest slot with content in that system wins.
    for (int32_t c = 1; c < slotCount; ++c) {
        if (c == slot) {
            continue;
        }
        const Stream other = StreamFrom(bases, usedLengths, c);
        if (other.Empty()) {
            continue;
        }
        int32_t start;
        if (system == 0) {
            if (EmptySystemAt(other, 0)) {
                continue;
            }
            start = other.bytes[0] == kPageBreak ? 1 : 0;
        } else {
            const int32_t end = NthEndOfSystem(other, system);
            // EmptySystemAt also rejects a position past the used length, so the byte read at
            // start below exists, as does the one after a page break.
            if (end < 0 || EmptySystemAt(other, end + 1)) {
                continue;
            }
            start = end + 1;
            if (other.bytes[start] == kPageBreak) {
                ++start;
            }
            // The minimum applies from the second system on; in the first system the offset is
            // returned as found.
            if (minimumOffsets != nullptr) {
                start = std::max(start, minimumOffsets[c]);
            }
        }
        if (outSlot != nullptr) {
            *outSlot = c;
        }
        if (outOffset != nullptr) {
            *outOffset = start;
        }
        return true;
    }
    return false;
}

int32_t ScoreStream_OffsetOfBar(int32_t bars, int32_t slot, const PageBuffer* context) {
    const Stream stream = StreamOf(ContextOf(context), slot);
    // Zero or fewer bars are complete at the very start.
    if (bars <= 0 || stream.Empty()) {
        return 0;
    }
    int32_t count = 0;
    for (int32_t pos = 0; pos < stream.used;) {
        const int32_t length = stream.ItemAt(pos);
        if (length == 0) {
            break;
        }
        if (IsVisibleBarLine(stream.bytes[pos])) {
            ++count;
        } else {
            count += MultiBarRestExtra(stream.bytes + pos);
        }
        // A multi-bar rest can jump past the target, hence >= and not ==: for bar 5, an opening
        // rest of 8 bars makes the count 7 and the rest's own offset is returned.
        if (count >= bars) {
            return pos;
        }
        pos += length;
    }
    // The stream has fewer bars than asked for, or a damaged item ended the walk.
    return stream.used;
}

int32_t PageOfOffset(int32_t offset, int32_t slot) {
    const int32_t pages = PageCount();
    if (pages < 2 || slot < 0 || slot >= kPageStartColumns) {
        return 0;
    }
    int32_t page = 0;
    for (int32_t row = 1; row <= pages - 1; ++row) {
        // Relies on page starts that do not decrease from row to row. With starts 0, 120 and 300,
        // offset 150 passes row 1 and stops at row 2, giving page 1; offset 120 also gives page 1.
        if (PageStartTable.rows[row][slot] > offset) {
            break;
        }
        page = row;
    }
    return page;
}

int32_t PageOfBar(int32_t bars) {
    // Slot 1 is the first stave. PageOfOffset counts from 0, hence the + 1.
    const int32_t page = PageOfOffset(ScoreStream_OffsetOfBar(bars, 1, nullptr), 1) + 1;
    return std::clamp<int32_t>(page, 1, PageCount());
}

void FirstAndLastBarOfPage(int32_t* first, int32_t* last) {
    const int32_t page = CurrentPage();
    const int32_t start = PageRowStart(page - 1, 1);
    // With 8 bars complete before the page, LocateItemInBar gives 9 and the 0-based first bar is
    // 8.
    const int32_t firstBar = std::max(0, LocateItemInBar(1, start, nullptr, 0) - 1);
    int32_t end;
    if (page >= PageCount()) {
        // The last page has no following row, so the used length stands for its end.
        end = MainPageBuffer.streams != nullptr ? MainPageBuffer.streams->used[1] : 0;
    } else {
        end = PageRowStart(page, 1);
    }
    // One is taken off for the 0-based result and one because the position at end already lies in
    // the next bar: 16 complete bars give 17, so the last bar is 15.
    const int32_t lastBar = std::max(0, LocateItemInBar(1, end, nullptr, 0) - 2);
    if (first != nullptr) {
        *first = firstBar;
    }
    if (last != nullptr) {
        *last = lastBar;
    }
}

// Looks at what precedes the current page, not at the page itself: the answer is true when the
// stave's stream holds nothing but markers before the page's start.
bool IsStaffEmpty(int32_t line) {
    if (line < 0 || line >= StaveLineList.count || line >= kStaveLineListCapacity) {
        return false;
    }
    const int32_t slot = StaveLineList.slots[line];
    if (!SlotInTable(slot)) {
        return false;
    }
    for (int32_t earlier = 0; earlier < line; ++earlier) {
        // An earlier line of the list already shows this stave, so this one is not its first.
        if (StaveLineList.slots[earlier] == slot) {
            return false;
        }
    }
    const Stream stream = StreamOf(MainPageBuffer, slot);
    const int32_t start = PageRowStart(CurrentPage() - 1, slot);
    for (int32_t pos = 0; pos < start && pos < stream.used;) {
        const int32_t length = stream.ItemAt(pos);
        if (length == 0) {
            break;
        }
        const uint8_t byte = stream.bytes[pos];
        // Any real item, even a clef or a hidden one, means that the stave was in use on an
        // earlier page.
        if (byte != kEndOfSystem && byte != kPageBreak && byte != kEndOfStream) {
            return false;
        }
        pos += length;
    }
    return true;
}

bool IsStaffGroupEmpty(int32_t line, const PageBuffer* context) {
    const PageBuffer& page = ContextOf(context);
    // IsStaffEmpty reads the main page buffer and the current page; context affects only the
    // grouping and the number of lines.
    if (!IsStaffEmpty(line)) {
        return false;
    }
    // Stave_SameAsPrevious links a line to the one above it, so a true answer for before makes
    // before - 1 the line to test. The before > 0 test keeps that index from going negative.
    for (int32_t before = line; before > 0 && Stave_SameAsPrevious(before, &page); --before) {
        if (!IsStaffEmpty(before - 1)) {
            return false;
        }
    }
    const int32_t lines = StaveLineCount(page);
    // Downwards the link is asked of the line itself, so the first line not joined to its
    // predecessor ends the group.
    for (int32_t after = line + 1; after < lines && Stave_SameAsPrevious(after, &page); ++after) {
        if (!IsStaffEmpty(after)) {
            return false;
        }
    }
    return true;
}
