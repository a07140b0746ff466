// Storing the item buffer at the caret. The store moves the stream's bytes once and corrects every index
// that points past the store position (layout entries, page-image records, stave-line ends, page start
// rows), so the editors can go on with the caret without laying the page out again.
#include "score/editing/item_storing.h"

#include <algorithm>
#include <cstring>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "foundation/messages/messages.h"
#include "foundation/screen.h"
#include "score/editing/bar_tidying.h"
#include "score/editing/caret.h"
#include "score/editing/editing_services.h"
#include "score/editing/item_deleting.h"
#include "score/editing/layout_item_table.h"
#include "score/items/all_staves_items.h"
#include "score/items/chord_stems.h"
#include "score/items/respelling.h"
#include "score/items/span_anchoring.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_edits.h"
#include "score/streams/stream_tables.h"
#include "score/streams/undo_ring.h"

uint8_t keepPitches = 0;

namespace {

// A chord item with neither noteheads nor flags: storing it in place of an item deletes that item.
constexpr uint8_t kEmptyChordItem = 0x04;
// First bytes (bit 7 cleared) of a slur span item and of a percussion clef.
constexpr uint8_t kSlurItemByte = 0x0E;
constexpr uint8_t kPercussionClefByte = 0x51;
// Growing a stream asks for at least this much room.
constexpr int32_t kSmallestGrowth = 4;
// A new chord's or rest's page-image place moves left by these many window pixels, so that the caret
// mark drawn at its left edge does not cover the note.
constexpr double kChordNudge = 4.0;
constexpr double kTablatureChordNudge = 2.0;
constexpr double kFlaggedChordNudge = 1.0;
constexpr double kRestNudge = 3.0;
// The margin, in drawing units, around the caret item's rectangle that a store redraws.
constexpr int32_t kRedrawMargin = 8;
// The walk that carries a clef or key on skips this many items after the caret's old position.
constexpr int kCarrySkipInsert = 3;
constexpr int kCarrySkipReplace = 2;

int BufferKind(const ScoreItem* item) {
    return item[0] & 7;
}

// The multi-bar rest count as the all-staves test reads it (the low bit of the count is not looked at).
int32_t MultiBarCountTested(const ScoreItem* item) {
    return ((item[1] & 0x3F) << 4) | ((item[0] >> 4) & 0x0E);
}

bool GoesToEveryStave(const ScoreItem* item, bool replace, bool singleStave) {
    switch (BufferKind(item)) {
        case kItemBar:
        case kItemTimeSig:
            return true;
        case kItemRest:
            return (item[0] & 0x08) != 0 && (replace || MultiBarCountTested(item) > 1);
        case kItemKey:
            return !singleStave && Key_IsDown(kKeyCommand);
        default:
            return false;
    }
}

int8_t KeyOfSignature(const ScoreItem* item) {
    const int count = (item[0] >> 4) & 7;
    return static_cast<int8_t>((item[0] & 0x08) != 0 ? count : -count);
}

// Re-spells the notes of the slot from `from` on for the clef or key signature in `item`, which is to
// stand at `at` (a hidden key signature takes the key in force there).
void RespellFor(const ScoreItem* item, int32_t slot, int32_t at, int32_t from) {
    int32_t clef = kRespellKeep;
    int32_t variant = kRespellKeep;
    int8_t key = kRespellKeep;
    if (BufferKind(item) == kItemKey) {
        if ((item[0] & 0x80) != 0) {
            ScoreStream_StateAt(slot, at, &key, nullptr, nullptr);
        } else {
            key = KeyOfSignature(item);
        }
    } else {
        clef = (item[0] >> 3) & 0x0F;
        variant = item[1] & 7;
    }
    ScoreStream_RespellFrom(slot, from, true, false, kRespellKeep, &clef, &variant, &key, nullptr, nullptr,
                            nullptr);
}

// The page-image place of a newly inserted item: the caret item's rectangle, a slur spanning down to its
// bottom, notes moved a little to the left.
PageItemRect NewItemPlace(const ScoreItem* item, int32_t slot) {
    const CaretRect& caret = Editing.caretRect;
    PageItemRect rect{caret.left, caret.right, caret.top, caret.top};
    if ((item[0] & 0x7F) == kSlurItemByte) {
        rect.bottom = caret.bottom;
    }
    double nudge = 0;
    if (BufferKind(item) == kItemChord) {
        const bool tablature =
            slot >= 0 && slot < kStreamTableEntries && MainPageBuffer.tablatureFlags[slot] != 0;
        nudge = EditView_PixelsToUnits(tablature ? kTablatureChordNudge : kChordNudge);
        if ((item[4] & 0x23) == 1) {
            nudge += EditView_PixelsToUnits(kFlaggedChordNudge);
        }
    } else if (BufferKind(item) == kItemRest) {
        nudge = EditView_PixelsToUnits(kRestNudge);
    }
    if (nudge != 0) {
        rect.left = static_cast<int32_t>(rect.left - nudge);
        rect.right = static_cast<int32_t>(rect.right - nudge);
    }
    return rect;
}

// Writes the toolbar's voice into the stored item; a chord also gives it to the tuplets and other
// non-slur spans that stand before it in its stream.
void ApplyVoice(ScoreItem* stored, int32_t slot) {
    const int voice = Editing.currentVoice & 3;
    switch (BufferKind(stored)) {
        case kItemSpan:
            stored[2] = static_cast<uint8_t>((stored[2] & 0x3F) | (voice << 6));
            break;
        case kItemRest:
            stored[1] = static_cast<uint8_t>((stored[1] & 0x3F) | (voice << 6));
            break;
        case kItemChord: {
            stored[4] = static_cast<uint8_t>((stored[4] & 0xE7) | (voice << 3));
            for (int32_t i = Editing.caret - 1; i >= 0; --i) {
                const LayoutEntry& entry = LayoutItemTable.entries[i];
                if (entry.stream != slot) {
                    break;
                }
                ScoreItem* item = OpenScore_Item(slot, entry.position);
                if (item == nullptr) {
                    continue;
                }
                if (BufferKind(item) == kItemChord) {
                    break;
                }
                if (BufferKind(item) == kItemSpan && Kind6Item_SubType(item) != kSpanSlur) {
                    item[2] = static_cast<uint8_t>((item[2] & 0x3F) | (voice << 6));
                }
            }
            break;
        }
        default:
            break;
    }
}

// A percussion clef turns the later shown clefs of its page into percussion clefs.
void SpreadPercussionClef(const ScoreItem* clef, int32_t slot, int32_t from) {
    const int32_t used = ScoreStreamTable.used[slot];
    ScoreItem* base = ScoreStreamTable.base[slot];
    for (int32_t pos = from; pos < used;) {
        const int32_t length = OpenScore_ItemLength(slot, pos);
        if (length == 0 || base[pos] == kPageBreak || base[pos] == kEndOfStream) {
            break;
        }
        if (BufferKind(base + pos) == kItemClef && (base[pos + 1] & 0x08) == 0) {
            std::memcpy(base + pos, clef, 2);
        }
        pos += length;
    }
}

// What a store redraws: the caret's stave line, or the caret item's own place when the line that decides
// is the whole page.
void InvalidateStored(bool replace) {
    const int32_t deciding = replace ? Editing.currentLine : Editing.clickLine;
    if (deciding == kLineWholePage) {
        const CaretRect& r = Editing.drawingRect;
        EditView_InvalidateScoreRect(r.left - kRedrawMargin, r.top - kRedrawMargin, r.right + kRedrawMargin,
                                     r.bottom + kRedrawMargin);
    } else {
        EditView_InvalidateStaveRow(Editing.currentLine);
    }
}

bool ClefOrKey(const ScoreItem* item) {
    return BufferKind(item) == kItemClef || BufferKind(item) == kItemKey;
}

// A later clef or key signature that is equal to the reference is changed with the new one.
bool MatchesReference(const ScoreItem* item, const uint8_t reference[2]) {
    if (BufferKind(item) == kItemClef) {
        return ((item[0] >> 3) & 0x0F) == ((reference[0] >> 3) & 0x0F) && (item[1] & 7) == (reference[1] & 7);
    }
    return ((item[0] >> 3) & 0x0F) == ((reference[0] >> 3) & 0x0F);
}

// Carries a stored clef or key signature on to the equal ones after it in the slot, from `start`.
void CarryOn(const uint8_t newItem[2], int32_t slot, int32_t start, bool haveReference,
             uint8_t reference[2]) {
    const int kind = newItem[0] & 7;
    const int32_t newLength = kind == kItemClef ? 2 : 1;
    for (int32_t pos = start;;) {
        const int32_t length = OpenScore_ItemLength(slot, pos);
        if (length == 0) {
            break;
        }
        ScoreItem* item = ScoreStreamTable.base[slot] + pos;
        if (item[0] == kEndOfStream) {
            break;
        }
        if (BufferKind(item) == kind && length == newLength) {
            if (!haveReference) {
                std::memcpy(reference, item, static_cast<size_t>(length));
                haveReference = true;
            } else if (!MatchesReference(item, reference)) {
                break;
            }
            std::memcpy(Editing.currentItem, newItem, static_cast<size_t>(newLength));
            RespellFor(newItem, slot, pos, pos + length);
            // The re-spelling may have moved the block; the item's place stays the same.
            std::memcpy(ScoreStreamTable.base[slot] + pos, newItem, static_cast<size_t>(newLength));
        }
        pos += length;
    }
}

// The position after `items` items from pos, or -1 when the stream ends first.
int32_t SkipItems(int32_t slot, int32_t pos, int items) {
    for (int i = 0; i < items; ++i) {
        const int32_t length = OpenScore_ItemLength(slot, pos);
        if (length == 0) {
            return -1;
        }
        pos += length;
    }
    return pos;
}

// The caret names a counted entry, or, for an insert before it, the next free one (a page text placed
// at the end of its page's texts).
bool CaretValid() {
    if (Editing.currentItem == nullptr || Editing.caret < 0) {
        return false;
    }
    const int32_t count = LayoutCount();
    return Editing.caret < count ||
           (Editing.caretAtStart && Editing.caret == count && count < kLayoutTableMaxCount);
}

}  // namespace

void Score_StoreItem(bool replace, bool applyVoice, bool recordUndo, bool anchorSpans, bool singleStave) {
    if (!CaretValid() || (replace && Editing.caret >= LayoutCount())) {
        return;
    }
    EditView_ApplyOrigin();
    ScoreItem* buffer = Editing.currentItem;
    if (buffer[0] == kEmptyChordItem) {
        if (replace) {
            Score_DeleteItem(true, true, true);
            Selection_Compact();
        }
        return;
    }
    if (recordUndo && Editing.selectionCount <= 0) {
        const int32_t caret = Editing.caret;
        SaveUndoSnapshot();
        Editing.caret = caret;
        EditingServices.SnapshotPending = 0;
    }

    const int32_t slot = LayoutItemTable.entries[Editing.caret].stream;
    int32_t p = LayoutItemTable.entries[Editing.caret].position;
    const int32_t caretLength = OpenScore_ItemLength(slot, p);
    // The caret must name an item of its stream (an insert before the end of the stream may name the end).
    if (slot < 0 || slot >= kStreamSlots || ScoreStreamTable.base[slot] == nullptr ||
        !OpenScore_IsItemStart(slot, p) || ((replace || !Editing.caretAtStart) && caretLength == 0)) {
        return;
    }
    const int32_t caretLine = ItemPositions_IndexAfter(Editing.caret);
    const int32_t caretEntryLine = LayoutItemTable.entries[Editing.caret].line;
    if (!replace && !Editing.caretAtStart) {
        p += caretLength;
        ++Editing.caret;
    }
    if (GoesToEveryStave(buffer, replace, singleStave)) {
        // The every-stave store reads and clears the insert-before flag itself: it places the item by
        // the caret item, which the flag decides.
        Score_StoreInAllStaves(replace);
        EditView_InvalidateFurtherView();
        EditView_UpdateMainWindow(0, 1);
        return;
    }
    Editing.caretAtStart = false;

    const int32_t n = itemLength(buffer);
    const int32_t r = std::max<int32_t>(Editing.currentItemLength, 0);
    if (static_cast<int64_t>(p) + r > ScoreStreamTable.used[slot]) {
        return;
    }
    if (n > r && !ScoreStream_Reserve(slot, std::max(n - r, kSmallestGrowth))) {
        Msgs_Report(0, kErrStoreNoRoom);
        return;
    }

    if (keepPitches != 0 && ClefOrKey(buffer)) {
        const int32_t from = replace ? p + OpenScore_ItemLength(slot, p) : p;
        RespellFor(buffer, slot, p, from);
    }

    const int32_t d = n - r;
    if (replace) {
        const CaretRect& caret = Editing.caretRect;
        if (Editing.caret < kLayoutTableMaxCount) {
            MainPageBuffer.itemRects[Editing.caret] =
                PageItemRect{caret.left, caret.right, caret.top, caret.bottom};
        }
        LayoutEntries_ShiftPositions(slot, p + 1, d, Editing.caret);
    } else {
        const PageItemRect place = NewItemPlace(buffer, slot);
        PageItemRecords_Open(Editing.caret, place.left, place.right, place.top, place.bottom);
        LayoutEntries_ShiftPositions(slot, p, d, -1);
        LayoutEntries_Open(Editing.caret);
        // The new entry names the new item, whatever entry stood in its place before.
        LayoutEntry& entry = LayoutItemTable.entries[Editing.caret];
        entry.stream = slot;
        entry.position = p;
        entry.line = caretEntryLine;
        StaveLineEnds_Shift(caretLine, 1);
    }

    if (d > 0) {
        ScoreStream_OpenBytes(slot, p, d);
    } else if (d < 0) {
        ScoreStream_RemoveBytes(slot, p + n, -d);
    }
    PageStartRows_Shift(slot, PageStartTable.currentPage, PageStartTable.pageCount, d);
    ScoreItem* stored = ScoreStreamTable.base[slot] + p;
    std::memcpy(stored, buffer, static_cast<size_t>(n));

    if (applyVoice) {
        ApplyVoice(stored, slot);
    }
    if ((stored[0] & 0x7F) == kPercussionClefByte) {
        SpreadPercussionClef(stored, slot, p + n);
    }
    if (keepPitches != 0 && BufferKind(stored) == kItemChord) {
        ChordItem_Rearrange(ScoreStreamTable.base[slot], ScoreStreamTable.used[slot], p);
    }
    stored = ScoreStreamTable.base[slot] + p;
    std::memcpy(buffer, stored, static_cast<size_t>(itemLength(stored)));
    if (n < r) {
        ScoreStream_Reserve(slot, n - r);
    }

    Bar_OrderByLayout(nullptr);
    Bar_MarkShared();
    if (anchorSpans) {
        Line_AnchorSpans(slot, Editing.currentLine, true);
    }
    if (Editing.selectionCount > 0) {
        return;
    }
    ScorePage_FitMargins();
    WritePageData(false, true, nullptr);
    InvalidateStored(replace);
    EditView_UpdateMainWindow(0, 1);
    EditView_SetDocumentSaved(false);
    EditView_UnmarkDocumentPage(PageStartTable.currentPage);
    if (recordUndo) {
        EditView_InvalidateFurtherView();
        UndoRing.undoStateSaved = 0;
    }
}

void Score_InsertItem(bool replace, bool applyVoice, bool recordUndo, bool anchorSpans, bool singleStave) {
    if (!CaretValid()) {
        return;
    }
    const ScoreItem* buffer = Editing.currentItem;
    if (keepPitches == 0 || !ClefOrKey(buffer)) {
        Score_StoreItem(replace, applyVoice, recordUndo, anchorSpans, singleStave);
        EditView_InvalidateRhythmWindow();
        return;
    }
    const uint8_t newItem[2] = {buffer[0], buffer[1]};
    const int32_t slot = LayoutItemTable.entries[Editing.caret].stream;
    const int32_t q = LayoutItemTable.entries[Editing.caret].position;
    const int32_t caretAfter = replace ? Editing.caret : Editing.caret + 1;
    uint8_t reference[2] = {0, 0};
    bool haveReference = false;
    if (replace) {
        const ScoreItem* old = OpenScore_Item(slot, q);
        if (old != nullptr) {
            const int32_t length = OpenScore_ItemLength(slot, q);
            std::memcpy(reference, old, static_cast<size_t>(std::min<int32_t>(length, 2)));
            haveReference = true;
        }
    }
    if (slot >= 0 && slot < kStreamSlots && q >= 0 && q < ScoreStreamTable.used[slot]) {
        Score_StoreItem(replace, applyVoice, recordUndo, anchorSpans, singleStave);
        const int32_t start = SkipItems(slot, q, replace ? kCarrySkipReplace : kCarrySkipInsert);
        if (start >= 0) {
            CarryOn(newItem, slot, start, haveReference, reference);
        }
    }
    Editing.caret = caretAfter;
    EditView_InvalidateScoreWindow();
    EditView_InvalidateRhythmWindow();
}

int32_t Selection_Find(int32_t stream, int32_t position) {
    const int32_t count = LayoutCount();
    for (int32_t i = 0; i < count; ++i) {
        const LayoutEntry& entry = LayoutItemTable.entries[i];
        if (entry.stream == stream && entry.position == position) {
            return i;
        }
    }
    return -1;
}

int32_t ItemPositions_IndexAfter(int32_t entry) {
    const int32_t lines = std::clamp<int32_t>(MeasuredLineList.count, 0, kMeasuredLineMax);
    for (int32_t line = 0; line < lines; ++line) {
        if (MeasuredLineList.end[line] > entry) {
            return line;
        }
    }
    return kNoStaveLine;
}

bool Item_IsMarked(int32_t stream, int32_t position) {
    const int32_t entry = Selection_Find(stream, position);
    if (entry < 0) {
        return false;
    }
    if (entry == Editing.caret) {
        return true;
    }
    const int32_t count = std::clamp<int32_t>(Editing.selectionCount, 0, kSelectionCapacity);
    for (int32_t i = 0; i < count; ++i) {
        if (Editing.selection[i] == entry) {
            return true;
        }
    }
    return false;
}

void Selection_Compact() {
    const int32_t count = std::clamp<int32_t>(Editing.selectionCount, 0, kSelectionCapacity);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (Editing.selection[i] != -1) {
            Editing.selection[kept++] = Editing.selection[i];
        }
    }
    Editing.selectionCount = static_cast<int16_t>(kept);
    if (kept == 0) {
        Editing.caret = -1;
    } else if (kept == 1) {
        Editing.caret = Editing.selection[0];
        Editing.selectionCount = 0;
    }
}

int32_t PairPartner(int32_t n) {
    switch (n) {
        case 0:
            return 1;
        case 1:
            return 0;
        case 2:
            return 3;
        case 3:
            return 2;
        default:
            return 0;
    }
}
