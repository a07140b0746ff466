// Moving stave lines between staves. A system's music moves between stave streams as a block of bytes
// (the closing end-of-system marker stays, so every stave keeps one marker per system); whole staves move
// between slots with everything the slot owns. Page start columns are corrected by the moved amount, or
// rebuilt when whole streams change places.
#include "score/editing/stave_moves.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "documents/page_store/page_data_files.h"
#include "documents/score_document/score_settings.h"
#include "foundation/messages/messages.h"
#include "score/editing/caret.h"
#include "score/editing/editing_services.h"
#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_queries.h"
#include "score/streams/stream_edits.h"
#include "score/streams/stream_tables.h"
#include "view/stave_line_list.h"

// Score_MoveStaves plans a move: it counts free slots in the system, then has Score_ShiftStaves
// move one line at a time, the farthest first. Each shift works on the line at
// StaveLineList.current, so the right line must be selected before the call. Depending on the
// target slot, the shift renames the stave, creates a new one, exchanges stream tails on page 1,
// or moves one system's bytes with Stave_MoveSystem. The stream table, the page start rows and the
// line list describe the same music, so a step that changes one has to bring the others into line.
char16_t StaveNewName[kStaveNameUnits] = {};
StaveMoveServiceState StaveMoveServices;

namespace {

// Room a move asks for beyond the bytes it moves.
constexpr int32_t kMoveSpare = 16;
// Room the new-stave stream asks for per page, besides the moved system (the actual need is taken when
// it is larger).
constexpr int32_t kNewStaveBytesPerPage = 32;
// Upper bound on the passes of ExchangeOnFirstPage, whose repair of the line order has no other
// guaranteed end.
constexpr int kExchangePasses = 200;
// Moving a line aside may call the move once more for the line itself; deeper calls never arise from a
// consistent line list, and a damaged one must not recurse without end.
constexpr int kLongestShiftChain = 8;

// The seven attributes of a stave slot, moved, copied and exchanged as one set.
struct StaveAttributes {
    int32_t lines;
    int16_t tablature;
    // Comes from ScoreViewServices, while the other attributes come from MainPageBuffer and
    // ScoreSettings.
    int16_t hidden;
    uint8_t values[kStaveValues];
    uint8_t small;
};

// Everything a stave slot owns.
struct SlotContents {
    // Only the pointers to the stream's block are copied, not its bytes. After TakeSlot the slot
    // and the copy name the same block, so exactly one slot may keep it in the end.
    uint8_t* handle;
    int32_t size;
    ScoreStream base;
    int32_t used;
    int32_t rows[kMaxScorePages];
    char16_t name[kStaveNameUnits];
    StaveAttributes attributes;
};

// Current nesting of Score_ShiftStaves, which alone changes it.
int ShiftDepth = 0;

// Counts slot 0 as well, so the last stave is SlotCount() - 1: a streamCount of 5 gives staves 1
// to 4. The clamp keeps a bad count from indexing past the tables.
int32_t SlotCount() {
    return std::clamp<int32_t>(MainPageBuffer.streamCount, 0, kStreamSlots);
}

// Slot 0 is never accepted as a stave to move.
bool IsStave(int32_t stave) {
    return stave >= 1 && stave < SlotCount();
}

int32_t LineCount() {
    return std::clamp<int32_t>(StaveLineList.count, 0, kStaveLineListCapacity);
}

// Also false for every line while the list is empty, which is how the code here notices that no
// current line can be used.
bool LineValid(int32_t line) {
    return line >= 0 && line < LineCount();
}

StaveAttributes AttributesOf(int32_t slot) {
    StaveAttributes a{};
    a.lines = MainPageBuffer.staveLineCounts[slot];
    a.tablature = MainPageBuffer.tablatureFlags[slot];
    a.hidden = ScoreViewServices.StaveHidden[slot];
    std::memcpy(a.values, ScoreSettings.staveValues[slot], sizeof a.values);
    a.small = ScoreSettings.smallStave[slot];
    return a;
}

void SetAttributes(int32_t slot, const StaveAttributes& a) {
    MainPageBuffer.staveLineCounts[slot] = a.lines;
    MainPageBuffer.tablatureFlags[slot] = a.tablature;
    ScoreViewServices.StaveHidden[slot] = a.hidden;
    std::memcpy(ScoreSettings.staveValues[slot], a.values, sizeof a.values);
    ScoreSettings.smallStave[slot] = a.small;
}

void TakeSlot(int32_t slot, SlotContents* out) {
    out->handle = ScoreStreamTable.handle[slot];
    out->size = ScoreStreamTable.size[slot];
    out->base = ScoreStreamTable.base[slot];
    out->used = ScoreStreamTable.used[slot];
    // All rows are taken, not just those of existing pages, so that a slot carries its whole page
    // column along.
    for (int32_t row = 0; row < kMaxScorePages; ++row) {
        out->rows[row] = PageStartTable.rows[row][slot];
    }
    std::memcpy(out->name, MainPageBuffer.staveNames[slot], sizeof out->name);
    out->attributes = AttributesOf(slot);
}

// Overwrites the slot without freeing its former block; the caller must already have taken that
// block elsewhere.
void PutSlot(int32_t slot, const SlotContents& in) {
    ScoreStreamTable.handle[slot] = in.handle;
    ScoreStreamTable.size[slot] = in.size;
    ScoreStreamTable.base[slot] = in.base;
    ScoreStreamTable.used[slot] = in.used;
    for (int32_t row = 0; row < kMaxScorePages; ++row) {
        PageStartTable.rows[row][slot] = in.rows[row];
    }
    std::memcpy(MainPageBuffer.staveNames[slot], in.name, sizeof in.name);
    SetAttributes(slot, in.attributes);
}

// Leaves the page start rows alone, so both columns are out of date until they are indexed again.
void SwapStreams(int32_t a, int32_t b) {
    std::swap(ScoreStreamTable.handle[a], ScoreStreamTable.handle[b]);
    std::swap(ScoreStreamTable.size[a], ScoreStreamTable.size[b]);
    std::swap(ScoreStreamTable.base[a], ScoreStreamTable.base[b]);
    std::swap(ScoreStreamTable.used[a], ScoreStreamTable.used[b]);
}

void SwapNames(int32_t a, int32_t b) {
    for (int i = 0; i < kStaveNameUnits; ++i) {
        std::swap(MainPageBuffer.staveNames[a][i], MainPageBuffer.staveNames[b][i]);
    }
}

// Two staves change places on every page: streams, names and attributes; their page columns are rebuilt.
void ExchangeWholeStaves(int32_t a, int32_t b) {
    if (a == b || !IsStave(a) || !IsStave(b)) {
        return;
    }
    SwapStreams(a, b);
    SwapNames(a, b);
    // Saved by value before slot a is overwritten, or b would get its own attributes back.
    const StaveAttributes first = AttributesOf(a);
    SetAttributes(a, AttributesOf(b));
    SetAttributes(b, first);
    // The rows are byte offsets into the streams, so they can be rebuilt only after the streams
    // have changed places.
    PageStartTable_IndexStave(a);
    PageStartTable_IndexStave(b);
}

// Pages count from 1 and rows from 0: page 3 is in row 2. A page outside the table answers 0, the
// stream's beginning.
int32_t PageStartOf(int32_t page, int32_t stave) {
    if (page < 1 || page > kMaxScorePages) {
        return 0;
    }
    return PageStartTable.rows[page - 1][stave];
}

// The number of end-of-system markers of the stave on the page (from 1).
int32_t SystemsOnPage(int32_t stave, int32_t page) {
    const int32_t used = ScoreStreamTable.used[stave];
    int32_t end = used;
    // Row index page belongs to the following page, so its start is this page's end. The last page
    // has no such row and runs to the end of the used bytes.
    if (page < PageStartTable.pageCount && page < kMaxScorePages) {
        end = std::clamp<int32_t>(PageStartTable.rows[page][stave], 0, used);
    }
    int32_t markers = 0;
    for (int32_t pos = std::max<int32_t>(PageStartOf(page, stave), 0); pos < end;) {
        const int32_t length = OpenScore_ItemLength(stave, pos);
        // A length of 0 means the item can't be stepped over; going on would loop at the same
        // position for good.
        if (length == 0) {
            break;
        }
        if (ScoreStreamTable.base[stave][pos] == kEndOfSystem) {
            ++markers;
        }
        pos += length;
    }
    return markers;
}

// A system range that can be moved: closed by an end-of-system marker inside the stream, with no page
// break or stream end inside it.
bool SystemIsWhole(int32_t stave, int32_t start, int32_t end) {
    // The position end is that of the marker itself, so start == end is a valid, empty system. The
    // range that ScoreStream_SystemRange gives for a missing system has end == used and is refused
    // here.
    if (start < 0 || end < start || end >= ScoreStreamTable.used[stave] ||
        ScoreStreamTable.base[stave][end] != kEndOfSystem) {
        return false;
    }
    for (int32_t pos = start; pos < end;) {
        const int32_t length = OpenScore_ItemLength(stave, pos);
        const uint8_t byte = ScoreStreamTable.base[stave][pos];
        // Asking for the system just past a page's last one gives a range that begins at the page
        // break, and this test turns it down.
        if (length == 0 || byte == kPageBreak || byte == kEndOfStream || byte == kEndOfSystem) {
            return false;
        }
        pos += length;
    }
    return true;
}

// Everything from system B on, up to and with the stream's end, changes places between staves p and q,
// and then the two slots exchange their streams and names: from system B on what was shown as stave p is
// shown as q and the other way about, while the earlier music keeps its instrument.
bool ExchangeFromSystem(int32_t p, int32_t q, int32_t system) {
    if (p == q) {
        return true;
    }
    int32_t pStart = 0;
    int32_t qStart = 0;
    int32_t ignored = 0;
    // The page is fixed at 1 because this exchange is used on the first page only; just the start
    // is needed, since the tail runs to the end of the stream.
    ScoreStream_SystemRange(1, system, p, &pStart, &ignored);
    ScoreStream_SystemRange(1, system, q, &qStart, &ignored);
    pStart = std::clamp<int32_t>(pStart, 0, ScoreStreamTable.used[p]);
    qStart = std::clamp<int32_t>(qStart, 0, ScoreStreamTable.used[q]);
    const int32_t pTail = ScoreStreamTable.used[p] - pStart;
    const int32_t qTail = ScoreStreamTable.used[q] - qStart;
    const size_t scratchBytes = static_cast<size_t>(qTail) + kMoveSpare;
    std::unique_ptr<uint8_t, decltype(&std::free)> scratch(
        static_cast<uint8_t*>(StaveMoveServices.allocateScratch != nullptr
                                  ? StaveMoveServices.allocateScratch(scratchBytes)
                                  : std::malloc(scratchBytes)),
        &std::free);
    if (!scratch) {
        Msgs_Report(0, kErrExchangeScratch);
        return false;
    }
    // Asks only for the growth plus the spare. With tails of 300 bytes in p and 100 in q, q asks
    // for 300 + 16 - 100 = 216 more, and p, at 100 + 16 - 300, asks for nothing. Both requests
    // come before any byte is changed, so a refusal leaves the music as it was.
    if (pTail + kMoveSpare - qTail > 0 && !ScoreStream_Reserve(q, pTail + kMoveSpare - qTail)) {
        Msgs_Report(0, kErrMoveNoRoom);
        return false;
    }
    if (qTail + kMoveSpare - pTail > 0 && !ScoreStream_Reserve(p, qTail + kMoveSpare - pTail)) {
        Msgs_Report(0, kErrMoveNoRoom);
        return false;
    }
    // The tail of q goes to scratch first because the next copy writes over it. The base pointers
    // are read from the table again here, after the reservations.
    if (qTail > 0) {
        std::memcpy(scratch.get(), ScoreStreamTable.base[q] + qStart, static_cast<size_t>(qTail));
    }
    if (pTail > 0) {
        std::memcpy(ScoreStreamTable.base[q] + qStart, ScoreStreamTable.base[p] + pStart,
                    static_cast<size_t>(pTail));
    }
    ScoreStreamTable.used[q] = qStart + pTail;
    if (qTail > 0) {
        std::memcpy(ScoreStreamTable.base[p] + pStart, scratch.get(), static_cast<size_t>(qTail));
    }
    ScoreStreamTable.used[p] = pStart + qTail;
    // Each block now holds its own head and the other's tail. Swapping the blocks brings the tails
    // back to the slots they started in, so in effect the heads and the names have changed slots.
    SwapStreams(p, q);
    SwapNames(p, q);
    const int32_t lines = LineCount();
    for (int32_t line = 0; line < lines; ++line) {
        // Lines from this system on keep their slot, because their tails ended where they began.
        // Earlier lines follow their heads to the other slot.
        if (StaveLineList.systems[line] >= system) {
            continue;
        }
        if (StaveLineList.slots[line] == p) {
            StaveLineList.slots[line] = q;
        } else if (StaveLineList.slots[line] == q) {
            StaveLineList.slots[line] = p;
        }
    }
    // The heads differ in length, so the starts of all later pages may have changed in both
    // columns.
    PageStartTable_IndexStave(p);
    PageStartTable_IndexStave(q);
    return true;
}

// The first line of the page whose stave is lower than that of the line before it in its system, -1 for
// none.
int32_t FirstLineOutOfOrder() {
    const int32_t lines = LineCount();
    for (int32_t line = 1; line < lines; ++line) {
        // Only neighbours within one system are compared; a new system may begin again at a low
        // slot. Slots 1, 4, 2 in one system give the line with slot 2.
        if (StaveLineList.systems[line] == StaveLineList.systems[line - 1] &&
            StaveLineList.slots[line] < StaveLineList.slots[line - 1]) {
            return line;
        }
    }
    return -1;
}

// Exchanges src and dst, then repairs the order of the earlier systems that this upset. For src 2
// and dst 3, an earlier system showing slots 2, 3 now shows 3, 2. The line with slot 2 is out of
// order, so the next pass exchanges slots 2 and 4, and the system shows 3, 4. Passes already done
// stay in effect if a later one fails.
void ExchangeOnFirstPage(int32_t src, int32_t dst, int32_t system) {
    int32_t p = src;
    int32_t q = dst;
    for (int pass = 1; pass <= kExchangePasses; ++pass) {
        if (!ExchangeFromSystem(p, q, system)) {
            return;
        }
        if (pass == kExchangePasses) {
            Msgs_Report(0, kErrExchangeEndless);
            return;
        }
        const int32_t line = FirstLineOutOfOrder();
        if (line < 0) {
            return;
        }
        p = StaveLineList.slots[line];
        const int32_t before = StaveLineList.slots[line - 1];
        // The slot right after the line before is the lowest that restores the order; at the last
        // stave there is none, and the slot of the line before is taken instead.
        q = before + 1 < SlotCount() ? before + 1 : before;
        if (!IsStave(p) || !IsStave(q)) {
            return;
        }
    }
}

// A new stave after src for the current line: slots from src + 1 on move up one place, and the new slot
// gets src's attributes, the new name, and one empty system for each of stave 1's systems except the
// current line's, which receives the line's music.
void CreateStaveForLine(int32_t src, int32_t line, int32_t system) {
    const int32_t slots = SlotCount();
    if (slots >= kStreamSlots) {
        Msgs_Report(0, kErrNoStaveSlot);
        return;
    }
    int32_t a0 = 0;
    int32_t a1 = 0;
    ScoreStream_SystemRange(PageStartTable.currentPage, system, src, &a0, &a1);
    // Checked before anything is allocated or moved, as the copy further down relies on a marker
    // standing at a1.
    if (!SystemIsWhole(src, a0, a1)) {
        Msgs_Report(0, kErrNoSuchSystem);
        return;
    }
    // Leaves out the closing marker, which is why the sums and the copy below add 1.
    const int32_t n = a1 - a0;
    const int32_t pages = std::clamp<int32_t>(PageStartTable.pageCount, 1, kMaxScorePages);
    const int32_t current = PageStartTable.currentPage;
    // Systems count from 0, and the last line of the page tells the last system. With the line in
    // system 1 and the last system 3, two empty systems follow the music.
    const int32_t lastSystem = StaveLineList.systems[LineCount() - 1];
    const int32_t systemsAfter = std::max<int32_t>(lastSystem - system, 0);
    // The block is sized from what is written: one marker per system of stave 1 and a page break per page.
    std::vector<int32_t> systemsOfPage(static_cast<size_t>(pages) + 1, 0);
    // Starts at 1 for the end-of-stream byte. For 40 bytes of music in system 1 of 0 to 3, the
    // current page adds 1 + 40 + 1 + 2 + 1 = 45: the marker before, the music, its marker, two
    // markers after, and the page break.
    int64_t needed = 1;
    for (int32_t page = 1; page <= pages; ++page) {
        if (page == current) {
            needed += static_cast<int64_t>(system) + n + 1 + systemsAfter + 1;
        } else {
            systemsOfPage[static_cast<size_t>(page)] = SystemsOnPage(1, page);
            needed += systemsOfPage[static_cast<size_t>(page)] + 1;
        }
    }
    const int64_t asked = std::max<int64_t>(needed, static_cast<int64_t>(kNewStaveBytesPerPage) * pages + n);
    // The block is reserved in the slot just past the last stave. No stave has been touched yet,
    // so failing here costs nothing but the new block.
    ScoreStream_Free(slots);
    ScoreStreamTable.used[slots] = 0;
    if (asked > INT32_MAX / 2 || !ScoreStream_Reserve(slots, static_cast<int32_t>(asked))) {
        Msgs_Report(0, kErrNewStaveNoRoom);
        return;
    }

    SlotContents fresh{};
    TakeSlot(slots, &fresh);
    SlotContents moving{};
    // Goes from the top down so that each target has already been taken: with 5 slots and src 2,
    // slot 4 goes to 5, then 3 to 4. Slot 5 was saved in fresh, and slot 3 is left for the new
    // stave.
    for (int32_t slot = slots - 1; slot > src; --slot) {
        TakeSlot(slot, &moving);
        PutSlot(slot + 1, moving);
    }
    const int32_t added = src + 1;
    fresh.used = 0;
    std::fill(std::begin(fresh.rows), std::end(fresh.rows), 0);
    std::memcpy(fresh.name, StaveNewName, sizeof fresh.name);
    fresh.name[kStaveNameUnits - 1] = 0;
    fresh.attributes = AttributesOf(src);
    PutSlot(added, fresh);
    MainPageBuffer.streamCount = slots + 1;
    const int32_t lines = LineCount();
    // The list must follow the renumbering, or lines below src would point one stave too high.
    for (int32_t l = 0; l < lines; ++l) {
        if (StaveLineList.slots[l] > src) {
            ++StaveLineList.slots[l];
        }
    }

    // Taken after the slots have moved, since the new block belongs to the slot src + 1 only now;
    // src itself did not move.
    uint8_t* out = ScoreStreamTable.base[added];
    const uint8_t* music = ScoreStreamTable.base[src];
    int32_t pos = 0;
    for (int32_t page = 1; page <= pages; ++page) {
        PageStartTable.rows[page - 1][added] = pos;
        if (page == current) {
            std::memset(out + pos, kEndOfSystem, static_cast<size_t>(system));
            pos += system;
            // The extra byte is the closing marker, copied together with the music.
            std::memcpy(out + pos, music + a0, static_cast<size_t>(n) + 1);
            pos += n + 1;
            std::memset(out + pos, kEndOfSystem, static_cast<size_t>(systemsAfter));
            pos += systemsAfter;
        } else {
            const int32_t markers = systemsOfPage[static_cast<size_t>(page)];
            std::memset(out + pos, kEndOfSystem, static_cast<size_t>(markers));
            pos += markers;
        }
        out[pos++] = kPageBreak;
    }
    out[pos++] = kEndOfStream;
    ScoreStreamTable.used[added] = pos;

    // Must come after the copy, which reads these bytes. The marker stays, so src keeps an empty
    // system in this place.
    ScoreStream_RemoveBytes(src, a0, n);
    // Row index current is the page after the current one; the current page's own start doesn't
    // change.
    PageStartRows_Shift(src, current, pages - 1, -n);
    StaveLineList.slots[line] = added;
    ScorePages_Index();
}

// The lines after the current one that stand between src and dst move further down to make room; false
// when there is no room (after the blocked case was handled or reported).
enum class Room { kMade, kStop };

// Counts free slots below src until there are dst - src of them, then moves the lines in between
// down as a closed group. With src 2, dst 4 and lines on 3, 4 and 7, the gap before 7 supplies
// both slots: 4 goes to 6, then 3 to 5, and slot 4 is open for src.
Room MakeRoomBelow(int32_t src, int32_t dst, int32_t line, int32_t system) {
    const int32_t lines = LineCount();
    const int32_t need = dst - src;
    int32_t free = 0;
    int32_t previous = src;
    int32_t wayEnd = -1;
    int32_t t = line + 1;
    for (; t < lines && StaveLineList.systems[t] == system; ++t) {
        const int32_t gap = StaveLineList.slots[t] - previous - 1;
        if (free + gap >= need) {
            wayEnd = t;
            break;
        }
        free += gap;
        previous = StaveLineList.slots[t];
    }
    // With no gap large enough between the lines, the slots after the system's last line count
    // too, up to the last stave. The group then ends one past that line.
    if (wayEnd < 0 && free + (SlotCount() - 1 - previous) >= need) {
        wayEnd = t;
    }
    if (wayEnd >= 0) {
        // The lowest line goes first, so that no line's music lands in a slot still used by the
        // next line.
        for (int32_t l = wayEnd - 1; l > line; --l) {
            const int32_t target = dst + (l - line);
            if (!Stave_MoveSystem(StaveLineList.slots[l], target, system)) {
                return Room::kStop;
            }
            // Updated after each move, so the list still matches the streams if a later move
            // fails.
            StaveLineList.slots[l] = target;
        }
        return Room::kMade;
    }
    if (!IsStaffEmpty(line + 1)) {
        Msgs_Report(0, kErrNoFreeBelow);
        return Room::kStop;
    }
    // Brings the whole stave dst next to src, so a nested call has only one slot to go. That call
    // does its own finishing, and kStop keeps the caller from moving the line a second time.
    ExchangeWholeStaves(dst, src + 1);
    ++StaveLineList.slots[line + 1];
    ScoreView_RedrawNow();
    StaveLine_Select(system, src);
    Score_ShiftStaves(src, src + 1, true);
    StaveLineList.current = line;
    EditView_InvalidateScoreWindow();
    return Room::kStop;
}

// The mirror image of MakeRoomBelow. With src 6, dst 4 and lines on 5, 4 and 1, the gap above 4
// holds slots 2 and 3: 4 goes to 2, then 5 to 3.
Room MakeRoomAbove(int32_t src, int32_t dst, int32_t line, int32_t system) {
    const int32_t need = src - dst;
    int32_t free = 0;
    int32_t previous = src;
    int32_t wayEnd = -2;
    int32_t t = line - 1;
    for (; t >= 0 && StaveLineList.systems[t] == system; --t) {
        const int32_t gap = previous - StaveLineList.slots[t] - 1;
        if (free + gap >= need) {
            wayEnd = t;
            break;
        }
        free += gap;
        previous = StaveLineList.slots[t];
    }
    // Slots 1 to previous - 1 lie above the topmost line; slot 0 is not counted.
    if (wayEnd < -1 && free + (previous - 1) >= need) {
        wayEnd = t;
    }
    if (wayEnd >= -1) {
        for (int32_t l = wayEnd + 1; l < line; ++l) {
            const int32_t target = dst - (line - l);
            if (!Stave_MoveSystem(StaveLineList.slots[l], target, system)) {
                return Room::kStop;
            }
            StaveLineList.slots[l] = target;
        }
        return Room::kMade;
    }
    if (!IsStaffEmpty(line - 1)) {
        Msgs_Report(0, kErrNoFreeAbove);
        return Room::kStop;
    }
    ExchangeWholeStaves(dst, src - 1);
    --StaveLineList.slots[line - 1];
    ScoreView_RedrawNow();
    StaveLine_Select(system, src);
    Score_ShiftStaves(src, src - 1, true);
    StaveLineList.current = line;
    EditView_InvalidateScoreWindow();
    return Room::kStop;
}

void FinishShift(bool clearLines) {
    EditView_SetDocumentSaved(false);
    // Once the list is empty, LineValid refuses every line until it is filled again.
    // Score_MoveStaves therefore passes false, as it needs the list for its next step.
    if (clearLines) {
        StaveLineList.count = 0;
    }
    EditView_RedrawScoreWindowNow();
}

void ShiftStaves(int32_t src, int32_t dst, bool clearLines) {
    const int32_t line = StaveLineList.current;
    const int32_t slots = SlotCount();
    // A dst equal to the slot count is let through: it stands for a new stave after the last one.
    if (dst == src || !LineValid(line) || !IsStave(src) || dst < 1 || dst > slots) {
        return;
    }
    const int32_t system = StaveLineList.systems[line];
    const bool lineEmpty = IsStaffEmpty(line);
    // With no music in the line there is nothing to carry to a new stave, so src just takes the
    // new name.
    if (dst == slots && lineEmpty) {
        std::memcpy(MainPageBuffer.staveNames[src], StaveNewName, sizeof StaveNewName);
        MainPageBuffer.staveNames[src][kStaveNameUnits - 1] = 0;
        EditView_SetDocumentSaved(false);
        ScoreView_RedrawNow();
        ScorePage_FitMargins();
        WritePageData(false, true, nullptr);
        return;
    }
    if (dst == slots) {
        CreateStaveForLine(src, line, system);
        FinishShift(clearLines);
        return;
    }
    // On page 1, a target already shown in this system is exchanged with src from this system on,
    // provided one of the two lines is empty. If both hold music, the code goes on to make room
    // instead.
    if (PageStartTable.currentPage == 1) {
        const int32_t lines = LineCount();
        for (int32_t other = 0; other < lines; ++other) {
            if (StaveLineList.systems[other] == system && StaveLineList.slots[other] == dst &&
                (lineEmpty || IsStaffEmpty(other))) {
                ExchangeOnFirstPage(src, dst, system);
                FinishShift(clearLines);
                return;
            }
        }
    }
    // Tested before the move, because afterwards dst holds music and would no longer count as
    // empty.
    if (ScoreStream_IsEmpty(dst)) {
        SetAttributes(dst, AttributesOf(src));
    }
    // Room is needed only if the neighbouring line stands at dst or between it and src; otherwise
    // the line can move without passing another.
    const int32_t lines = LineCount();
    if (dst > src && line + 1 < lines && StaveLineList.systems[line + 1] == system &&
        StaveLineList.slots[line + 1] <= dst) {
        if (MakeRoomBelow(src, dst, line, system) == Room::kStop) {
            return;
        }
    } else if (dst < src && line > 0 && StaveLineList.systems[line - 1] == system &&
               StaveLineList.slots[line - 1] >= dst) {
        if (MakeRoomAbove(src, dst, line, system) == Room::kStop) {
            return;
        }
    }
    ScoreView_RedrawNow();
    // The entry changes only when the bytes really moved, so a refused move leaves the line on
    // src.
    if (Stave_MoveSystem(src, dst, system)) {
        StaveLineList.slots[line] = dst;
    }
    FinishShift(clearLines);
}

}  // namespace

// Finds a system, counted from 0, by stepping over that many markers from the page's start; end is
// the position of its closing marker. If the page starts at 100 with markers at 120 and 141,
// system 1 gives start 121 and end 141. The stream is walked item by item, so a marker's value
// inside a longer item is not mistaken for a marker.
void ScoreStream_SystemRange(int32_t page, int32_t system, int32_t stave, int32_t* start, int32_t* end) {
    *start = 0;
    *end = 0;
    if (stave < 0 || stave >= kStreamSlots) {
        return;
    }
    const int32_t used = ScoreStreamTable.used[stave];
    int32_t pos = std::clamp<int32_t>(PageStartOf(page, stave), 0, std::max(used, 0));
    for (int32_t markers = 0; markers < system && pos < used;) {
        const int32_t length = OpenScore_ItemLength(stave, pos);
        if (length == 0) {
            pos = used;
            break;
        }
        if (ScoreStreamTable.base[stave][pos] == kEndOfSystem) {
            ++markers;
        }
        pos += length;
    }
    // The stream ended before the system was reached. The answer is its last byte, with end at
    // used, which SystemIsWhole rejects.
    if (pos >= used) {
        *start = std::max(used - 1, 0);
        *end = std::max(used, 0);
        return;
    }
    *start = pos;
    *end = used;
    for (int32_t at = pos; at < used;) {
        const int32_t length = OpenScore_ItemLength(stave, at);
        if (length == 0) {
            break;
        }
        if (ScoreStreamTable.base[stave][at] == kEndOfSystem) {
            *end = at;
            break;
        }
        at += length;
    }
}

// Puts the music in front of whatever the target system already holds, within the current page.
// The line list is left to the caller.
bool Stave_MoveSystem(int32_t from, int32_t to, int32_t system) {
    if (from == to || !IsStave(from) || !IsStave(to)) {
        return false;
    }
    const int32_t page = PageStartTable.currentPage;
    int32_t a0 = 0;
    int32_t a1 = 0;
    int32_t b0 = 0;
    int32_t b1 = 0;
    ScoreStream_SystemRange(page, system, from, &a0, &a1);
    ScoreStream_SystemRange(page, system, to, &b0, &b1);
    // Both ends are checked before either stream changes, so a refusal leaves both staves as they
    // were.
    if (!SystemIsWhole(from, a0, a1) || !SystemIsWhole(to, b0, b1)) {
        Msgs_Report(0, kErrNoSuchSystem);
        return false;
    }
    const int32_t n = a1 - a0;
    if (!ScoreStream_Reserve(to, n + kMoveSpare)) {
        Msgs_Report(0, kErrMoveNoRoom);
        return false;
    }
    ScoreStream_OpenBytes(to, b0, n);
    // Reads both base pointers after the reservation, and copies before the source bytes are
    // removed. Moving 20 bytes shifts the later page starts by +20 in the target and -20 in the
    // source.
    std::memcpy(ScoreStreamTable.base[to] + b0, ScoreStreamTable.base[from] + a0, static_cast<size_t>(n));
    PageStartRows_Shift(to, page, PageStartTable.pageCount - 1, n);
    ScoreStream_RemoveBytes(from, a0, n);
    PageStartRows_Shift(from, page, PageStartTable.pageCount - 1, -n);
    return true;
}

// Keeps the depth count around ShiftStaves, whose many early returns all come back through the
// decrement here.
void Score_ShiftStaves(int32_t src, int32_t dst, bool clearLines) {
    if (ShiftDepth >= kLongestShiftChain) {
        return;
    }
    ++ShiftDepth;
    ShiftStaves(src, dst, clearLines);
    --ShiftDepth;
}

// Moves the current line by to - from free slots and pushes the lines in its way ahead of it. For
// 2 to 4 with a following line on 3, the free slots are 4 and 5, so the target is 5: first 3 goes
// to 5, then 2 to 4. With too few free slots the target stays -1 and no line moves.
void Score_MoveStaves(int32_t from, int32_t to) {
    const int32_t slots = SlotCount();
    if (LineValid(StaveLineList.current)) {
        const int32_t system = StaveLineList.systems[StaveLineList.current];
        if (from < to && from + 1 < slots) {
            int32_t target = -1;
            for (int32_t k = from + 1, free = 0; k < slots; ++k) {
                if (!StaveLine_FollowsInSystem(k) && ++free == to - from) {
                    target = k;
                    break;
                }
            }
            for (int32_t k = target; target >= 0 && k > from; --k) {
                if (StaveLine_FollowsInSystem(k)) {
                    continue;
                }
                int32_t shown = -1;
                // Looks for the nearest line between the free slot and from; if there is none, the
                // way is clear and from itself makes the last move.
                for (int32_t x = k - 1; x > from; --x) {
                    if (StaveLine_FollowsInSystem(x)) {
                        shown = x;
                        break;
                    }
                }
                if (shown < 0) {
                    Score_ShiftStaves(from, k, false);
                    break;
                }
                // Score_ShiftStaves works on the current line, so the line in the way is selected
                // for its move. Afterwards the line on from is selected again, because the tests
                // in this loop look from the current line.
                StaveLine_Select(system, shown);
                Score_ShiftStaves(shown, k, false);
                StaveLine_Select(system, from);
            }
        } else if (to < from && from > 0) {
            int32_t target = -1;
            for (int32_t k = from - 1, free = 0; k >= 1; --k) {
                if (!StaveLine_PrecedesInSystem(k) && ++free == from - to) {
                    target = k;
                    break;
                }
            }
            // Runs from the farthest free slot back down towards from. For 6 to 4 with a line on
            // 5, the free slots are 4 and 3: 5 goes to 3, then 6 to 4.
            for (int32_t k = target; target >= 0 && k < from; ++k) {
                if (StaveLine_PrecedesInSystem(k)) {
                    continue;
                }
                int32_t shown = -1;
                for (int32_t x = k + 1; x < from; ++x) {
                    if (StaveLine_PrecedesInSystem(x)) {
                        shown = x;
                        break;
                    }
                }
                if (shown < 0) {
                    Score_ShiftStaves(from, k, false);
                    break;
                }
                StaveLine_Select(system, shown);
                Score_ShiftStaves(shown, k, false);
                StaveLine_Select(system, from);
            }
        }
    }
    // Done even when nothing moved; the list and the clicked line are dropped before the page is
    // laid out anew.
    StaveLineList.count = 0;
    Editing.clickLine = -1;
    ScorePage_Relayout();
    WritePageData(false, true, nullptr);
    EditView_InvalidateScoreWindow();
}

// Stops at the first line of another system, so it relies on a system's lines standing next to
// each other in the list.
bool StaveLine_FollowsInSystem(int32_t stave) {
    const int32_t line = StaveLineList.current;
    if (!LineValid(line)) {
        return false;
    }
    const int32_t lines = LineCount();
    for (int32_t t = line + 1; t < lines && StaveLineList.systems[t] == StaveLineList.systems[line]; ++t) {
        if (StaveLineList.slots[t] == stave) {
            return true;
        }
    }
    return false;
}

bool StaveLine_PrecedesInSystem(int32_t stave) {
    const int32_t line = StaveLineList.current;
    if (!LineValid(line)) {
        return false;
    }
    for (int32_t t = line - 1; t >= 0 && StaveLineList.systems[t] == StaveLineList.systems[line]; --t) {
        if (StaveLineList.slots[t] == stave) {
            return true;
        }
    }
    return false;
}

// If no line matches, the current line stays as it was, without any sign to the caller.
void StaveLine_Select(int32_t system, int32_t stave) {
    const int32_t lines = LineCount();
    for (int32_t t = 0; t < lines; ++t) {
        if (StaveLineList.systems[t] == system && StaveLineList.slots[t] == stave) {
            StaveLineList.current = t;
            return;
        }
    }
}

// Markers, page breaks and the end of the stream don't count as music, and a stream with no bytes
// is empty. One that can't be walked to its end counts as not empty, so ShiftStaves leaves its
// attributes alone.
bool ScoreStream_IsEmpty(int32_t stave) {
    if (!IsStave(stave)) {
        return false;
    }
    const int32_t used = ScoreStreamTable.used[stave];
    for (int32_t pos = 0; pos < used;) {
        const int32_t length = OpenScore_ItemLength(stave, pos);
        if (length == 0) {
            return false;
        }
        const uint8_t byte = ScoreStreamTable.base[stave][pos];
        if (byte != kEndOfSystem && byte != kPageBreak && byte != kEndOfStream) {
            return false;
        }
        pos += length;
    }
    return true;
}
