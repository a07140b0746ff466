// Text items at the caret. An item is rebuilt whole (header, position, characters) in the stream version's
// layout; a text that would overflow its length field is refused before anything is deleted or written.
#include "score/items/text_items.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "documents/score_document/score_settings.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "score/editing/caret.h"
#include "score/editing/editing_services.h"
#include "score/editing/item_deleting.h"
#include "score/editing/item_storing.h"
#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"
#include "score/items/item_tests.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_edits.h"
#include "score/streams/stream_tables.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets of anchored texts are kept in 1/50.8 inch, sign and magnitude in one byte.
constexpr double kOffsetUnitsPerInch = 50.8;
constexpr int kLargestOffset = 127;
// The page-text metrics are 24, 48 and 120 over the document's size value; positions use the second.
constexpr double kMetric24 = 24.0;
constexpr double kMetric48 = 48.0;
constexpr double kMetric120 = 120.0;
constexpr int32_t kLargestPagePosition = 0xFFFF;
// Body bytes before the characters: two offset bytes (and an ending's bar count), or x and y.
constexpr int kOffsetBytes = 2;
constexpr int kPagePositionBytes = 4;
// A new ending spans one bar.
constexpr uint8_t kNewEndingBars = 1;
// Stream slot of the page texts.
constexpr int32_t kPageTextSlot = 0;
// Page texts of a page stand before its last two bytes (its page break and the stream's end) on the last
// page, and before its page break on the others.
constexpr int32_t kLastPageTail = 2;

bool IsEnding(int subKind) {
    return subKind == kTextEnding;
}

int32_t LengthFieldLimit() {
    return StreamHasLongTexts() ? 0xFFFF : 0xFF;
}

// The characters in the stream version's form: UTF-16 little-endian from version 3, the system encoding
// below it.
Bytes EncodeCharacters(const char16_t* text, int32_t* units) {
    Bytes out;
    if (text == nullptr) {
        *units = 0;
        return out;
    }
    if (StreamHasLongTexts()) {
        int32_t count = 0;
        for (; text[count] != 0; ++count) {
            out.push_back(static_cast<uint8_t>(text[count] & 0xFF));
            out.push_back(static_cast<uint8_t>(text[count] >> 8));
        }
        *units = count;
        return out;
    }
    const char* narrow = Str_ToSystemText(text, 0);
    const size_t length = narrow == nullptr ? 0 : std::strlen(narrow);
    out.assign(narrow, narrow + length);
    *units = static_cast<int32_t>(length);
    return out;
}

// Writes header + body into buffer when the body fits the length field; below version 3 a 0 byte follows
// the characters in the buffer.
bool WriteItem(ScoreItem* buffer, int subKind, const Bytes& body) {
    if (static_cast<int64_t>(body.size()) > LengthFieldLimit()) {
        Msgs_Report(0, kErrTextTooLong);
        return false;
    }
    buffer[0] = static_cast<uint8_t>(subKind * 8 + kItemText);
    buffer[1] = static_cast<uint8_t>(body.size() & 0xFF);
    const int header = TextItemHeaderSize();
    if (header == 3) {
        buffer[2] = static_cast<uint8_t>(body.size() >> 8);
    }
    std::memcpy(buffer + header, body.data(), body.size());
    if (!StreamHasLongTexts()) {
        buffer[header + body.size()] = 0;
    }
    return true;
}

uint8_t SignMagnitude(double value) {
    const int32_t whole =
        std::clamp(static_cast<int32_t>(std::clamp(value, -1e6, 1e6)), -kLargestOffset, kLargestOffset);
    return static_cast<uint8_t>(whole < 0 ? 0x80 | -whole : whole);
}

// A drawing-unit offset in the 1/50.8-inch units of an anchored text.
uint8_t OffsetByte(int32_t drawingUnits) {
    const double scale = ScoreViewServices.DrawingScale > 0 ? ScoreViewServices.DrawingScale : 100.0;
    const int32_t resolution = MainPageBuffer.resolution > 0 ? MainPageBuffer.resolution : 1;
    const double pixels = drawingUnits / (scale / 100.0);
    return SignMagnitude(EditView_PixelsToUnits(pixels) * kOffsetUnitsPerInch / resolution);
}

void Put16(Bytes& out, int32_t value) {
    const int32_t clamped = std::clamp<int32_t>(value, 0, kLargestPagePosition);
    out.push_back(static_cast<uint8_t>(clamped & 0xFF));
    out.push_back(static_cast<uint8_t>(clamped >> 8));
}

int32_t PagePosition(int32_t drawingUnits) {
    const double step = EditingServices.pageTextMetric48;
    if (!(step > 0)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(drawingUnits / step, -1.0, double(kLargestPagePosition)));
}

// Leaves the page-text metrics for the drawing code; a size value not yet set counts as 1.
void SetPageTextMetrics() {
    const double v = ScoreSettings.staveSize > 0 ? ScoreSettings.staveSize : 1;
    EditingServices.pageTextMetric24 = kMetric24 / v;
    EditingServices.pageTextMetric48 = kMetric48 / v;
    EditingServices.pageTextMetric120 = kMetric120 / v;
}

// The body bytes of an item up to `count`, zeros where the item has fewer.
Bytes LeadingBody(const ScoreItem* item, int count) {
    Bytes out(static_cast<size_t>(count), 0);
    const int32_t body = Kind7Item_BodyLength(item);
    const int header = TextItemHeaderSize();
    for (int i = 0; i < count && i < body; ++i) {
        out[static_cast<size_t>(i)] = item[header + i];
    }
    return out;
}

// The stave line a page text goes to when it becomes an anchored text, -1 for none.
int32_t LineForText(int subKind, int32_t top, int32_t bottom) {
    const int32_t lines = std::clamp<int32_t>(MeasuredLineList.count, 0, kMeasuredLineMax);
    auto nearest = [&](bool above, bool below) {
        int32_t best = -1;
        int64_t bestDistance = INT64_MAX;
        for (int32_t line = 0; line < lines; ++line) {
            const int32_t y = MeasuredLineList.y[line];
            if (above && y <= top && top - static_cast<int64_t>(y) < bestDistance) {
                best = line;
                bestDistance = top - static_cast<int64_t>(y);
            }
            if (below && y >= bottom && static_cast<int64_t>(y) - bottom < bestDistance) {
                best = line;
                bestDistance = static_cast<int64_t>(y) - bottom;
            }
        }
        return best;
    };
    int32_t line = -1;
    switch (subKind) {
        case kTextMisc:
        case kTextDynamic:
        case kTextTechnique:
            line = nearest(true, true);
            break;
        case kTextLyric:
            line = nearest(true, false);
            break;
        case kTextRehearsal:
        case kTextCoda:
        case kTextSegno:
        case kTextEnding:
        case kTextMetronome:
            line = nearest(false, true);
            break;
        default:
            break;
    }
    return line >= 0 ? line : nearest(true, true);
}

// The first entry of the line whose item is a chord or a rest, -1 for none.
int32_t LineAnchor(int32_t line) {
    int32_t first = 0;
    int32_t end = 0;
    MeasuredLine_Range(line, &first, &end);
    for (int32_t i = first; i < end; ++i) {
        const LayoutEntry& entry = LayoutItemTable.entries[i];
        const ScoreItem* item = OpenScore_Item(entry.stream, entry.position);
        if (item != nullptr && (ScoreItem_Kind(item) == kItemChord || ScoreItem_Kind(item) == kItemRest)) {
            return i;
        }
    }
    return -1;
}

// Where a page text joins the page texts of the current page in slot 0: at their end, before the page's
// closing bytes. A stream whose closing bytes are not items there takes the first marker of the page.
int32_t PageTextPosition() {
    const int32_t used = ScoreStreamTable.used[kPageTextSlot];
    const int32_t page = PageStartTable.currentPage;
    const bool lastPage = page >= PageStartTable.pageCount || page < 1 || page >= kMaxScorePages;
    const int32_t start =
        page >= 1 && page <= kMaxScorePages ? PageStartTable.rows[page - 1][kPageTextSlot] : 0;
    const int32_t wanted = lastPage ? std::max(0, used - kLastPageTail)
                                    : std::max(0, PageStartTable.rows[page][kPageTextSlot] - 1);
    int32_t marker = -1;
    int32_t pos = std::clamp<int32_t>(start, 0, used);
    for (; pos < used;) {
        if (pos == wanted) {
            return wanted;
        }
        const int32_t length = OpenScore_ItemLength(kPageTextSlot, pos);
        if (length == 0) {
            break;
        }
        const uint8_t byte = ScoreStreamTable.base[kPageTextSlot][pos];
        if (marker < 0 && (byte == kPageBreak || byte == kEndOfStream)) {
            marker = pos;
        }
        pos += length;
    }
    if (pos == wanted) {
        return wanted;
    }
    return marker >= 0 ? marker : std::min(pos, used);
}

// Body of an anchored text: offsets, the ending's bar count, the characters.
Bytes AnchoredBody(uint8_t x, uint8_t y, int subKind, uint8_t bars, const Bytes& characters) {
    Bytes body = {x, y};
    if (IsEnding(subKind)) {
        body.push_back(bars);
    }
    body.insert(body.end(), characters.begin(), characters.end());
    return body;
}

bool CaretIsText() {
    return Editing.caret >= 0 && Editing.caret < LayoutCount() && Editing.currentItem != nullptr &&
           ScoreItem_Kind(Editing.currentItem) == kItemText;
}

// Replaces the caret's text by the rebuilt item in the current buffer.
void StoreOverCaret(bool recordUndo) {
    const LayoutEntry& entry = LayoutItemTable.entries[Editing.caret];
    Editing.currentItemLength = OpenScore_ItemLength(entry.stream, entry.position);
    Score_InsertItem(true, false, recordUndo, true, false);
}

}  // namespace

std::unique_ptr<char16_t[]> Item_GetText(const ScoreItem* item, int32_t available) {
    const int header = TextItemHeaderSize();
    if (item == nullptr || available < header || ScoreItem_Kind(item) != kItemText) {
        return nullptr;
    }
    const int32_t body = Kind7Item_BodyLength(item);
    if (header + body > available) {
        return nullptr;
    }
    const int subKind = Kind7Item_SubKind(item);
    int32_t skip = 0;
    if (Item_IsTextKind(subKind)) {
        skip = kOffsetBytes + (IsEnding(subKind) ? 1 : 0);
    } else if (Item_IsPageTextKind(subKind)) {
        skip = kPagePositionBytes;
    } else {
        return nullptr;
    }
    const int32_t bytes = std::max(0, body - skip);
    const uint8_t* chars = item + header + std::min(skip, body);
    std::u16string text;
    if (StreamHasLongTexts()) {
        for (int32_t i = 0; i + 1 < bytes; i += 2) {
            text.push_back(static_cast<char16_t>(chars[i] | (chars[i + 1] << 8)));
        }
    } else {
        const std::string narrow(reinterpret_cast<const char*>(chars), static_cast<size_t>(bytes));
        const char16_t* wide = Str_FromSystemText(narrow.c_str(), false, 0);
        text = wide != nullptr ? wide : u"";
    }
    auto out = std::make_unique<char16_t[]>(text.size() + 1 + kTextEditingRoom);
    std::copy(text.begin(), text.end(), out.get());
    out[text.size()] = 0;
    return out;
}

bool TextItem_Build(ScoreItem* buffer, int subKind, const char16_t* text, int32_t x, int32_t y) {
    if (buffer == nullptr) {
        return false;
    }
    int32_t units = 0;
    const Bytes characters = EncodeCharacters(text, &units);
    if (Item_IsTextKind(subKind)) {
        // The ending's bar count is the caller's to write; a new one spans a bar.
        return WriteItem(buffer, subKind,
                         AnchoredBody(OffsetByte(x), OffsetByte(y), subKind, kNewEndingBars, characters));
    }
    SetPageTextMetrics();
    Bytes body;
    Put16(body, PagePosition(x));
    Put16(body, PagePosition(y));
    body.insert(body.end(), characters.begin(), characters.end());
    return WriteItem(buffer, subKind, body);
}

bool Item_SetText(const char16_t* text, int subKind, bool recordUndo) {
    if (!CaretIsText()) {
        return false;
    }
    ScoreItem* current = Editing.currentItem;
    const int oldKind = Kind7Item_SubKind(current);
    const bool anchored = Item_IsTextKind(subKind);
    const bool wasAnchored = Item_IsTextKind(oldKind);

    if (anchored == wasAnchored) {
        int32_t units = 0;
        const Bytes characters = EncodeCharacters(text, &units);
        Bytes body;
        if (anchored) {
            const Bytes lead = LeadingBody(current, kOffsetBytes + 1);
            const uint8_t bars = IsEnding(oldKind) ? lead[2] : kNewEndingBars;
            body = AnchoredBody(lead[0], lead[1], subKind, bars, characters);
        } else {
            body = LeadingBody(current, kPagePositionBytes);
            body.insert(body.end(), characters.begin(), characters.end());
        }
        if (!WriteItem(current, subKind, body)) {
            return false;
        }
        StoreOverCaret(recordUndo);
    } else if (wasAnchored) {
        const int32_t caret = Editing.caret;
        const PageItemRect pageRect = MainPageBuffer.itemRects[caret];
        const LayoutEntry drawn = LayoutItemTable.entries[caret];
        ScoreItem* rebuilt = TextItemBuffer();
        if (!TextItem_Build(rebuilt, subKind, text, drawn.left, drawn.top)) {
            return false;
        }
        Score_DeleteItem(recordUndo, false, false);
        Editing.clickLine = kLineWholePage;
        Editing.currentLine = kLineUnknown;
        Editing.currentKind = kItemText;
        Editing.currentItem = rebuilt;
        const int32_t count = LayoutCount();
        if (count > kLayoutTableMaxCount - 1) {
            return false;
        }
        if (ScoreStreamTable.base[kPageTextSlot] == nullptr && !ScoreStream_Reserve(kPageTextSlot, 0)) {
            return false;
        }
        LayoutEntry& entry = LayoutItemTable.entries[count];
        entry = drawn;
        entry.stream = kPageTextSlot;
        entry.position = PageTextPosition();
        entry.line = -1;
        Editing.caret = count;
        Editing.clickX = drawn.left;
        Editing.clickY = drawn.top;
        Editing.clickPageX = pageRect.left;
        Editing.caretRect = CaretRect{pageRect.left, pageRect.right, pageRect.top, pageRect.bottom};
        Editing.drawingRect = CaretRect{drawn.left, drawn.right, drawn.top, drawn.bottom};
        Editing.caretAtStart = true;
        Editing.currentItemLength = 0;
        Score_InsertItem(false, false, false, true, false);
    } else {
        const int32_t caret = Editing.caret;
        const PageItemRect pageRect = MainPageBuffer.itemRects[caret];
        const LayoutEntry drawn = LayoutItemTable.entries[caret];
        const int32_t line = LineForText(subKind, drawn.top, drawn.bottom);
        if (line < 0) {
            return false;
        }
        int32_t anchor = LineAnchor(line);
        if (anchor < 0) {
            return false;
        }
        const int32_t anchorRight = LayoutItemTable.entries[anchor].right;
        ScoreItem* rebuilt = TextItemBuffer();
        if (!TextItem_Build(rebuilt, subKind, text, drawn.left - anchorRight,
                            MeasuredLineList.y[line] - drawn.bottom)) {
            return false;
        }
        Score_DeleteItem(recordUndo, false, false);
        // The deleted text's entry stood before the anchor's: the anchor moved down one place.
        if (caret < anchor) {
            --anchor;
        }
        Editing.clickLine = line;
        Editing.currentLine = line;
        const int32_t shown = Editing.itemToShow;
        Editing.itemToShow = anchor;
        Selection_ComputeRect(false);
        Editing.itemToShow = shown;
        Editing.caretRect = CaretRect{pageRect.left, pageRect.right, pageRect.top, pageRect.bottom};
        Editing.currentKind = kItemText;
        Editing.currentItem = rebuilt;
        Editing.caretAtStart = false;
        Editing.currentItemLength = 0;
        Score_InsertItem(false, false, false, true, false);
    }
    if (Editing.currentItem != nullptr) {
        Editing.currentItemLength = itemLength(Editing.currentItem);
    }
    return true;
}
