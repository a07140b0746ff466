// The caret and the current item: Selection_ComputeRect puts the caret on a layout entry, or on the entry
// a click lies right of, and copies the caret's item into the item buffer of its kind. Index corrections
// for entries that the tidying and anchoring passes move live here too, since they touch every index the
// editing state holds.
#include "score/editing/caret.h"

#include <algorithm>
#include <cstring>

#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"
#include "score/streams/stream_tables.h"

EditingStateRecord Editing;

namespace {

int32_t* KeptIndex = nullptr;

// A distance larger than any on a page: the search for the entry left of a click starts from it.
constexpr int32_t kFarAway = 0x10000;
// The page-image view rectangle is widened by this many page pixels, the drawing rectangle by this many
// times the view scale.
constexpr int32_t kImageViewMargin = 8;
constexpr int32_t kDrawingMargin = 4;
constexpr int kLongestSpanOrMark = 8;
// The hairpin line of a crescendo or diminuendo mark: a text item that stands before its chord.
constexpr int kTextHairpinLine = 15;

struct ItemBuffers {
    uint8_t bar[kLongestSpanOrMark];
    uint8_t clef[kLongestSpanOrMark];
    uint8_t key[kLongestSpanOrMark];
    uint8_t time[kLongestSpanOrMark];
    uint8_t chord[kChordBufferBytes];
    uint8_t rest[kLongestSpanOrMark];
    uint8_t span[kLongestSpanOrMark];
    uint8_t text[kTextBufferBytes];
    uint8_t rebuiltText[kTextBufferBytes];
};
ItemBuffers Buffers;

const ScoreItem* EntryItem(int32_t index, int32_t* length) {
    return LayoutEntry_Item(index, length);
}

bool StreamHidden(int32_t stream) {
    return stream >= 0 && stream < kStreamTableEntries && ScoreViewServices.StaveHidden[stream] != 0;
}

// Entries that can take the caret from a click: neither span nor text, placed, on a shown stave.
bool Clickable(int32_t index, bool needRight) {
    const LayoutEntry& entry = LayoutItemTable.entries[index];
    const ScoreItem* item = EntryItem(index, nullptr);
    if (item == nullptr) {
        return false;
    }
    const int kind = ScoreItem_Kind(item);
    return kind != kItemSpan && kind != kItemText && entry.left >= 0 && (!needRight || entry.right >= 0) &&
           !StreamHidden(entry.stream);
}

// What follows the entry a click lies right of: a chord or single rest that shares its column with the
// entry before it (the click means the column's last item), a text that stands after its note (passed
// over, never given the caret), or anything else, where the walk stops.
enum class Follower { kSharesColumn, kText, kOther };

Follower FollowerKind(int32_t index) {
    const ScoreItem* item = EntryItem(index, nullptr);
    if (item == nullptr) {
        return Follower::kOther;
    }
    switch (ScoreItem_Kind(item)) {
        case kItemChord:
            return (item[1] & 0x01) != 0 ? Follower::kSharesColumn : Follower::kOther;
        case kItemRest:
            return (item[0] & 0x08) == 0 && (item[0] & 0x80) != 0 ? Follower::kSharesColumn
                                                                  : Follower::kOther;
        case kItemText:
            return Kind7Item_SubKind(item) != kTextHairpinLine ? Follower::kText : Follower::kOther;
        default:
            return Follower::kOther;
    }
}

CaretRect ImageViewRect(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    const int32_t sx = ScoreViewServices.imageViewScaleX;
    const int32_t sy = ScoreViewServices.imageViewScaleY;
    return CaretRect{(left - kImageViewMargin) * sx, (right + kImageViewMargin) * sx,
                     top * sy - kImageViewMargin * sx, bottom * sy + kImageViewMargin * sx};
}

CaretRect DrawingRect(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    const int32_t margin = kDrawingMargin * ScoreViewServices.imageViewScaleX;
    return CaretRect{left - margin, right + margin, top - margin, bottom + margin};
}

void ShowEntry(int32_t k) {
    const LayoutEntry& entry = LayoutItemTable.entries[k];
    const PageItemRect& rect = MainPageBuffer.itemRects[k];
    Editing.caretCentreX = (rect.left + rect.right) / 2;
    Editing.caretCentreY = (rect.top + rect.bottom) / 2;
    Editing.imageViewRect = ImageViewRect(rect.left, rect.right, rect.top, rect.bottom);
    Editing.drawingRect = DrawingRect(entry.left, entry.right, entry.top, entry.bottom);

    int32_t length = 0;
    const ScoreItem* item = EntryItem(k, &length);
    if (item != nullptr) {
        Editing.currentKind = ScoreItem_Kind(item);
        Editing.currentItem = ItemBuffer(Editing.currentKind);
        // The end marker is never copied: an item that reaches the stream's end stays out of the buffer.
        if (entry.position + length < ScoreStreamTable.used[entry.stream]) {
            Editing.currentItemLength = length;
            std::memcpy(Editing.currentItem, item, static_cast<size_t>(length));
        }
    }
    Editing.caret = k;
    Editing.caretRect = CaretRect{rect.left, rect.right, rect.top, rect.bottom};
}

void PlaceFromClick(bool keepItemBuffers) {
    const double scale = ScoreViewServices.DrawingScale > 0 ? ScoreViewServices.DrawingScale : 100.0;
    const int32_t x = static_cast<int32_t>((Editing.clickX + 1) * 100.0 / scale);
    const int32_t y = ScoreViewServices.ClickPosition.pageY;
    Editing.imageViewRect = ImageViewRect(x, x, y, y);
    Editing.drawingRect = DrawingRect(Editing.clickX, Editing.clickX, Editing.clickY, Editing.clickY);

    Editing.caret = -1;
    int32_t first = 0;
    int32_t end = std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount);
    if (Editing.clickLine != kLineWholePage) {
        MeasuredLine_Range(Editing.clickLine, &first, &end);
    }
    int32_t best = kFarAway;
    for (int32_t i = first; i < end; ++i) {
        const int32_t distance = Editing.clickX - LayoutItemTable.entries[i].left;
        if (distance > 0 && distance < best && Clickable(i, true)) {
            best = distance;
            Editing.caret = i;
        }
    }
    if (Editing.caret >= 0) {
        Editing.currentItemLength = 0;
        for (int32_t k = Editing.caret + 1; k < end; ++k) {
            const Follower follower = FollowerKind(k);
            if (follower == Follower::kOther) {
                break;
            }
            if (follower == Follower::kSharesColumn) {
                Editing.caret = k;
            }
        }
    } else {
        for (int32_t i = first; i < end; ++i) {
            if (Clickable(i, false)) {
                Editing.caret = i;
                Editing.caretAtStart = true;
                Editing.currentItemLength = 0;
                break;
            }
        }
    }
    if (Editing.caret < 0) {
        return;
    }
    if (!keepItemBuffers) {
        const uint8_t voice = static_cast<uint8_t>(Editing.currentVoice & 3);
        Buffers.chord[1] &= static_cast<uint8_t>(~0x01);
        if ((Buffers.rest[0] & 0x08) == 0) {
            Buffers.rest[0] &= static_cast<uint8_t>(~0x80);
        }
        Buffers.chord[4] = static_cast<uint8_t>((Buffers.chord[4] & 0xE7) | (voice << 3));
        Buffers.rest[1] = static_cast<uint8_t>((Buffers.rest[1] & 0x3F) | (voice << 6));
    }
    Editing.clickPageX = x;
    Editing.caretRect = CaretRect{x, x + MainPageBuffer.resolution / 10, y, y};
}

int32_t MovedIndex(int32_t index, int32_t from, int32_t to) {
    if (index == from) {
        return to;
    }
    if (from > to && index >= to && index < from) {
        return index + 1;
    }
    if (from < to && index > from && index <= to) {
        return index - 1;
    }
    return index;
}

}  // namespace

ScoreItem* ItemBuffer(int kind) {
    switch (kind & 7) {
        case kItemBar:
            return Buffers.bar;
        case kItemClef:
            return Buffers.clef;
        case kItemKey:
            return Buffers.key;
        case kItemTimeSig:
            return Buffers.time;
        case kItemChord:
            return Buffers.chord;
        case kItemRest:
            return Buffers.rest;
        case kItemSpan:
            return Buffers.span;
        default:
            return Buffers.text;
    }
}

ScoreItem* TextItemBuffer() {
    return Buffers.rebuiltText;
}

void Selection_ComputeRect(bool keepItemBuffers) {
    Editing.caretAtStart = false;
    const int32_t k = Editing.itemToShow;
    if (k < 0) {
        PlaceFromClick(keepItemBuffers);
        return;
    }
    // An entry beyond the laid-out ones names nothing on this page.
    if (k < std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount)) {
        ShowEntry(k);
    }
}

void EditingIndices_Move(int32_t from, int32_t to, int32_t* other) {
    if (from == to) {
        return;
    }
    Editing.caret = MovedIndex(Editing.caret, from, to);
    Editing.itemToShow = MovedIndex(Editing.itemToShow, from, to);
    const int32_t count = std::clamp<int32_t>(Editing.selectionCount, 0, kSelectionCapacity);
    for (int32_t i = 0; i < count; ++i) {
        if (Editing.selection[i] >= 0) {
            Editing.selection[i] = static_cast<int16_t>(MovedIndex(Editing.selection[i], from, to));
        }
    }
    if (other != nullptr) {
        *other = MovedIndex(*other, from, to);
    }
    if (KeptIndex != nullptr && KeptIndex != other) {
        *KeptIndex = MovedIndex(*KeptIndex, from, to);
    }
}

void EditingIndices_Keep(int32_t* index) {
    KeptIndex = index;
}

void LayoutEntries_Move(int32_t from, int32_t to, int32_t* other) {
    const int32_t count = std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount);
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) {
        return;
    }
    const LayoutEntry entry = LayoutItemTable.entries[from];
    const PageItemRect rect = MainPageBuffer.itemRects[from];
    const float value = MainPageBuffer.itemValues[from];
    const int32_t low = std::min(from, to);
    const int32_t high = std::max(from, to);
    // The page values go along only where the page buffer holds them.
    const bool values = high < MainPageBuffer.itemCount;
    if (from > to) {
        std::memmove(&LayoutItemTable.entries[low + 1], &LayoutItemTable.entries[low],
                     sizeof(LayoutEntry) * static_cast<size_t>(high - low));
        std::memmove(&MainPageBuffer.itemRects[low + 1], &MainPageBuffer.itemRects[low],
                     sizeof(PageItemRect) * static_cast<size_t>(high - low));
        if (values) {
            std::memmove(&MainPageBuffer.itemValues[low + 1], &MainPageBuffer.itemValues[low],
                         sizeof(float) * static_cast<size_t>(high - low));
        }
    } else {
        std::memmove(&LayoutItemTable.entries[low], &LayoutItemTable.entries[low + 1],
                     sizeof(LayoutEntry) * static_cast<size_t>(high - low));
        std::memmove(&MainPageBuffer.itemRects[low], &MainPageBuffer.itemRects[low + 1],
                     sizeof(PageItemRect) * static_cast<size_t>(high - low));
        if (values) {
            std::memmove(&MainPageBuffer.itemValues[low], &MainPageBuffer.itemValues[low + 1],
                         sizeof(float) * static_cast<size_t>(high - low));
        }
    }
    LayoutItemTable.entries[to] = entry;
    MainPageBuffer.itemRects[to] = rect;
    if (values) {
        MainPageBuffer.itemValues[to] = value;
    }
    EditingIndices_Move(from, to, other);
}
