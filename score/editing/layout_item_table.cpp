// The layout table of the shown page, its per-line lists, and the re-layout and margin fit of the current
// page. The table is filled only by the measuring pass of the page drawer (through LayoutItemTable_Add);
// the fit moves the page's content to the margins and keeps the page texts' stored positions in step.
#include "score/editing/layout_item_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "score/editing/score_view_services.h"
#include "score/staves/stave_names.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_queries.h"
#include "view/stave_line_list.h"

namespace {

// The extents start at the far ends, so the first std::min and std::max in LayoutItemTable_Add
// replace them, and a line without entries still shows the two sentinels. Count, ends and y start
// at 0.
MeasuredLineListRecord EmptyLineList() {
    MeasuredLineListRecord list = {};
    for (int32_t line = 0; line < kMeasuredLineMax; ++line) {
        list.lineTop[line] = kLineTopNone;
        list.lineBottom[line] = kLineBottomNone;
    }
    return list;
}

}  // namespace

LayoutItemTableRecord LayoutItemTable;
// Built by the function rather than left zeroed: a lineTop of 0 would win every std::min, and no
// entry could ever set a real top.
MeasuredLineListRecord MeasuredLineList = EmptyLineList();
bool autoPageMargins = false;
// The scales of a 300 dots per inch page, in force until PageScale_Set is first called.
PageScales PageScale = {254.0 / 300.0, 127.0 / 300.0, 50.8 / 300.0};

namespace {

// A shift of the content or a change of the page size this small is left alone, so that a page does not
// creep by rounding each time it is fitted.
constexpr int32_t kShiftTolerancePixels = 7;
// In tenths of a millimetre, so a page side may differ from the computed one by up to 0.7 mm and
// still keep its old value.
constexpr int32_t kSizeToleranceTenths = 7;
// Names of stave lines are at least 2 mm wide, else a seventeenth of an inch per character.
constexpr double kNameMinimumTenths = 20.0;
constexpr int32_t kNameCharactersPerInch = 17;

// Layout entries and stave records hold 16-bit coordinates. A plain cast would wrap a large value
// to the opposite sign, while this pins it at the limit.
int16_t ClampToInt16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// An inverted rectangle, so the first Widen takes over all four sides. It stays inverted (left
// greater than right) when nothing is added, which is how a caller can tell that there was no
// content.
void EmptyBounds(LongRect* bounds) {
    bounds->top = kEmptyBoundsLow;
    bounds->left = kEmptyBoundsLow;
    bounds->bottom = kEmptyBoundsHigh;
    bounds->right = kEmptyBoundsHigh;
}

void Widen(LongRect* bounds, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    bounds->left = std::min(bounds->left, left);
    bounds->top = std::min(bounds->top, top);
    bounds->right = std::max(bounds->right, right);
    bounds->bottom = std::max(bounds->bottom, bottom);
}

// Counts 16-bit units up to the terminator or the capacity, so a name that fills its buffer
// without a terminator is not read past its end. A null text counts 0, and a surrogate pair counts
// 2.
int32_t TextUnits(const char16_t* text, int capacity) {
    int32_t units = 0;
    while (text != nullptr && units < capacity && text[units] != 0) {
        ++units;
    }
    return units;
}

// The name shown beside stave line r: the page's own name text for a group that shows its staves for the
// first time, else the stave's short name.
int32_t NameCharacters(const PageBuffer& page, int32_t line) {
    // Without a usable line or slot the name counts 0 characters, and AddStaveLines then falls
    // back to the minimum name width.
    if (line < 0 || line >= StaveLineList.count || line >= kStaveLineListCapacity) {
        return 0;
    }
    const int32_t slot = StaveLineList.slots[line];
    if (slot < 0 || slot >= kStreamTableEntries) {
        return 0;
    }
    if (IsStaffGroupEmpty(line, &page)) {
        return TextUnits(page.staveNames[slot], kStaveNameUnits);
    }
    return TextUnits(StaveName_Find(slot), kStaveNameUnits);
}

// Adds every stave line of the page with its name, optionally measured from the page origin.
void AddStaveLines(const PageBuffer& page, LongRect* bounds, bool fromOrigin) {
    const int32_t resolution = std::max<int32_t>(page.resolution, 1);
    const int32_t lines = std::clamp<int32_t>(page.staveCount, 0, kPageMaxStaves);
    for (int32_t r = 0; r < lines; ++r) {
        const PageStaffRecord& staff = page.staves[r];
        const int32_t characters = NameCharacters(page, r);
        // The divisor is tenths of a millimetre per pixel. At 300 dots per inch the minimum is 20
        // / 0.847 = 23 pixels; one character gives 300 / 17 = 17, so the minimum wins, while ten
        // characters give 3000 / 17 = 176.
        int32_t width = std::max(static_cast<int32_t>(kNameMinimumTenths / (2.0 * 127.0 / resolution)),
                                 characters * resolution / kNameCharactersPerInch);
        if (ScoreViewServices.Stave_IsInGroup != nullptr && ScoreViewServices.Stave_IsInGroup(r)) {
            width += resolution / 10;
        }
        // The name stands left of the stave, so only the left edge is moved out by its width. Half
        // an inch is added above and below.
        int32_t left = staff.leftX - width;
        int32_t right = staff.rightX;
        int32_t top = staff.topY - resolution / 2;
        int32_t bottom = staff.bottomY + resolution / 2;
        if (fromOrigin) {
            left -= page.originX;
            right -= page.originX;
            top -= page.originY;
            bottom -= page.originY;
        }
        Widen(bounds, left, right, top, bottom);
    }
}

// A linear search that returns the first match. It stops at the count, so an item that was drawn
// after the table was full is not found and is treated as not drawn.
int32_t FindEntry(int32_t stream, int32_t position) {
    const int32_t count = std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount);
    for (int32_t i = 0; i < count; ++i) {
        const LayoutEntry& entry = LayoutItemTable.entries[i];
        if (entry.stream == stream && entry.position == position) {
            return i;
        }
    }
    return -1;
}

// Stored values are little-endian and read byte by byte, so the item needs no alignment. The
// result is unsigned, 0 to 65535, which is why the coordinates are held at 0 or more before they
// are written back.
uint16_t Read16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void Write16(uint8_t* bytes, int32_t value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

bool IsRepositionedText(int subKind) {
    switch (subKind) {
        case kTextTitle:
        case kTextComposer:
        case kTextLyricist:
        case kTextCopyright:
        case kTextPageText:
        case kTextPageNumber:
        case kTextSubtitle:
        case kTextPositionedMark:
            return true;
        default:
            return false;
    }
}

// A stored coordinate (1/127 inch) of a page text that was not drawn moves with the content: the
// doubled pixel value, shifted and rounded up to even, halved.
double MoveStoredCoordinate(int32_t stored, int32_t shift, double units127PerPixel) {
    // With 127/300 units per pixel and a shift of 10, a stored 101 gives 477.2 - 20 = 457.2; its
    // whole part is odd, so it becomes 458.2 and 229.1 pixels are returned. The fraction is kept
    // until the caller converts back and truncates, here to 96. A text pushed past the page edge
    // stops at 0.
    double doubled = std::max(0.0, 2.0 * stored / units127PerPixel - 2.0 * shift);
    if (static_cast<int64_t>(doubled) % 2 != 0) {
        doubled += 1.0;
    }
    return doubled / 2.0;
}

// The page texts of the current page take the place where they were drawn, or move with the content.
void RepositionPageTexts(const PageBuffer& page, int32_t dx, int32_t dy) {
    if (page.streams == nullptr) {
        return;
    }
    const int32_t pageCount = std::clamp<int32_t>(PageStartTable.pageCount, 1, kMaxScorePages);
    const int32_t current = std::clamp<int32_t>(PageStartTable.currentPage, 1, pageCount);
    const int32_t header = TextItemHeaderSize();
    const int32_t slots = std::clamp<int32_t>(page.streamCount, 0, kStreamSlots);
    for (int32_t slot = 0; slot < slots; ++slot) {
        uint8_t* stream = page.streams->base[slot];
        const int32_t used = page.streams->used[slot];
        if (stream == nullptr || used <= 0) {
            continue;
        }
        // Row n - 1 holds where page n starts in each stream, so page 2 of 5 runs from rows[1] to
        // rows[2]. The last page has no following row and runs to the used length.
        const int32_t start = PageStartTable.rows[current - 1][slot];
        const int32_t end = current < pageCount ? std::min(PageStartTable.rows[current][slot], used) : used;
        for (int32_t pos = std::max(start, 0); pos < end;) {
            const int32_t length = ScoreStream_ItemLength(stream, used, pos);
            // A length of 0 means that no whole item lies here. The walk of this stream has to
            // end, as the position would otherwise never advance.
            if (length == 0) {
                break;
            }
            uint8_t* item = stream + pos;
            const int subKind = ScoreItem_Kind(item) == kItemText ? Kind7Item_SubKind(item) : -1;
            // The coordinates are the first four bytes after the header, so a shorter item is
            // passed over rather than written beyond its end.
            if (subKind >= 0 && IsRepositionedText(subKind) && length >= header + 4) {
                uint8_t* body = item + header;
                double x = 0.0;
                double y = 0.0;
                const int32_t entry = FindEntry(slot, pos);
                const int32_t line = entry >= 0 ? LayoutItemTable.entries[entry].line : -1;
                // The entry index is used for itemRects as well, so the layout table and the
                // page-image records must stay parallel. The rectangles have already been moved by
                // the fit, hence no dx or dy here.
                if (entry >= 0 && subKind != kTextPositionedMark) {
                    x = std::max<int32_t>(0, page.itemRects[entry].left);
                    y = std::max<int32_t>(0, page.itemRects[entry].top);
                } else if (entry >= 0 && line >= 0 &&
                           line < std::clamp<int32_t>(page.staveCount, 0, kPageMaxStaves)) {
                    // A positioned mark takes the top left corner of its stave line, not its own
                    // drawn rectangle. Without a valid line it falls through to the plain shift
                    // below.
                    x = std::max<int32_t>(0, page.staves[line].leftX);
                    y = std::max<int32_t>(0, page.staves[line].topY);
                } else {
                    x = MoveStoredCoordinate(Read16(body), dx, PageScale.units127PerPixel);
                    y = MoveStoredCoordinate(Read16(body + 2), dy, PageScale.units127PerPixel);
                }
                Write16(body, static_cast<int32_t>(x * PageScale.units127PerPixel));
                Write16(body + 2, static_cast<int32_t>(y * PageScale.units127PerPixel));
            }
            pos += length;
        }
    }
}

}  // namespace

// The pointer leads into the live stream, so it must be fetched again after an edit that moves
// items or the stream. When null is returned, the caller's length is left unchanged.
ScoreItem* LayoutEntry_Item(int32_t index, int32_t* length) {
    if (index < 0 || index >= std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount)) {
        return nullptr;
    }
    const LayoutEntry& entry = LayoutItemTable.entries[index];
    if (entry.stream < 0 || entry.stream >= kStreamSlots) {
        return nullptr;
    }
    ScoreItem* stream = ScoreStreamTable.base[entry.stream];
    const int32_t itemBytes =
        ScoreStream_ItemLength(stream, ScoreStreamTable.used[entry.stream], entry.position);
    if (itemBytes == 0) {
        return nullptr;
    }
    if (length != nullptr) {
        *length = itemBytes;
    }
    return stream + entry.position;
}

void LayoutItemTable_Add(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t line,
                         int32_t stream, int32_t position) {
    // A thin item grows to the right and downwards only: left 10, right 10 becomes 10 to 12. Its
    // left and top stay where it was drawn.
    if (right - left < kLayoutMinimumExtent) {
        right = left + kLayoutMinimumExtent;
    }
    if (bottom - top < kLayoutMinimumExtent) {
        bottom = top + kLayoutMinimumExtent;
    }
    // The index can reach 4096, which still lies inside the 4112 entries. That entry is
    // overwritten by each further item and stays outside the count, so the look-ups do not see it.
    const int32_t index = std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount);
    LayoutEntry& entry = LayoutItemTable.entries[index];
    entry.left = ClampToInt16(left);
    entry.right = ClampToInt16(right);
    entry.top = ClampToInt16(top);
    entry.bottom = ClampToInt16(bottom);
    entry.stream = stream;
    entry.position = position;
    entry.line = line;
    LayoutItemTable.count = static_cast<int16_t>(std::min(index + 1, kLayoutTableMaxCount));
    // The extents take the full 32-bit values, before clamping, and also cover items for which the
    // table had no counted room. The line is tested against the array size, since this routine
    // does not set the list's count.
    if (line >= 0 && line < kMeasuredLineMax) {
        if (top > 0) {
            MeasuredLineList.lineTop[line] = std::min(MeasuredLineList.lineTop[line], top - 1);
        }
        MeasuredLineList.lineBottom[line] = std::max(MeasuredLineList.lineBottom[line], bottom + 1);
    }
}

// A zeroed entry reads as stream 0, position 0, which could pass for a real page text, so readers
// have to stop at the count.
void LayoutItemTable_Clear() {
    std::memset(LayoutItemTable.entries, 0, sizeof LayoutItemTable.entries);
    LayoutItemTable.count = 0;
}

void MeasuredLineList_Reset() {
    MeasuredLineList = EmptyLineList();
}

void MeasuredLine_Range(int32_t line, int32_t* first, int32_t* end) {
    const int32_t count = std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount);
    const int32_t lines = std::clamp<int32_t>(MeasuredLineList.count, 0, kMeasuredLineMax);
    *first = 0;
    *end = 0;
    if (line < 0 || line >= lines) {
        return;
    }
    const int32_t from = line > 0 ? MeasuredLineList.end[line - 1] : 0;
    *first = std::clamp<int32_t>(from, 0, count);
    *end = std::clamp<int32_t>(MeasuredLineList.end[line], *first, count);
}

void PageScale_Set(int32_t resolution) {
    const double d = std::max<int32_t>(resolution, 1);
    PageScale.tenthsPerPixel = 254.0 / d;
    PageScale.units127PerPixel = 127.0 / d;
    PageScale.units508PerPixel = 50.8 / d;
}

void ScorePage_Relayout() {
    if (!autoPageMargins) {
        return;
    }
    // The add routine appends and only ever widens extents, so both the table and the line list
    // have to be emptied before the page is drawn again.
    LayoutItemTable_Clear();
    MeasuredLineList_Reset();
    ScoreViewServices.MeasuringMode = 1;
    if (ScoreViewServices.ScorePage_Draw != nullptr) {
        LongRect area;
        area.top = 0;
        area.left = 0;
        area.bottom = 100;
        area.right = 100;
        ScoreViewServices.ScorePage_Draw(0, 0, nullptr, area, false, nullptr);
    }
    // Measuring mode is switched off before the fit, because the fit can update and invalidate the
    // score window. The fit comes last since it looks up page texts in the table that was just
    // refilled.
    ScoreViewServices.MeasuringMode = 0;
    ScorePage_FitMargins();
}

// A null page means the main page buffer. For a page of 2100 by 2970 tenths the printable area
// ends at 1955 and 2840.
void ScorePage_ContentBounds(const PageBuffer* page, LongRect* bounds, bool printableArea) {
    const PageBuffer& buffer = page != nullptr ? *page : MainPageBuffer;
    if (printableArea) {
        bounds->top = kPageMarginTop;
        bounds->left = kPageMarginLeft;
        bounds->bottom = buffer.pageHeight - kPageMarginBottom;
        bounds->right = buffer.pageWidth - kPageMarginRight;
        return;
    }
    EmptyBounds(bounds);
    AddStaveLines(buffer, bounds, false);
}

void ScorePage_ItemBounds(const PageBuffer* page, LongRect* bounds) {
    const PageBuffer& buffer = page != nullptr ? *page : MainPageBuffer;
    EmptyBounds(bounds);
    const int32_t items = std::clamp<int32_t>(buffer.itemCount, 0, kPageItemEntries);
    for (int32_t i = 0; i < items; ++i) {
        const PageItemRect& rect = buffer.itemRects[i];
        // A negative left marks an item without a place on the picture; including it would pull
        // the bounds out to the left.
        if (rect.left >= 0) {
            Widen(bounds, rect.left, rect.right, rect.top, rect.bottom);
        }
    }
    // The item rectangles are used as they are, while the stave lines have the page origin
    // subtracted before the two are joined.
    AddStaveLines(buffer, bounds, true);
}

void ScorePage_FitMargins() {
    PageBuffer& page = MainPageBuffer;
    if (!autoPageMargins || page.itemCount == 0 || page.staveCount <= 0) {
        return;
    }
    // The scales are set here because RepositionPageTexts, called further down, converts with them
    // as well.
    PageScale_Set(page.resolution);
    const double s1 = PageScale.tenthsPerPixel;
    LongRect bounds;
    ScorePage_ItemBounds(&page, &bounds);
    // Margins in whole pixels, rounded to nearest: at 300 dots per inch the top is 185 / 0.847 =
    // 219 and the left 171.
    const int32_t marginTop = static_cast<int32_t>(kPageMarginTop / s1 + 0.5);
    const int32_t marginLeft = static_cast<int32_t>(kPageMarginLeft / s1 + 0.5);
    const int32_t marginBottom = static_cast<int32_t>(kPageMarginBottom / s1 + 0.5);
    const int32_t marginRight = static_cast<int32_t>(kPageMarginRight / s1 + 0.5);

    // Positive when the content lies too far right or down. A content left of 191 against a margin
    // of 171 gives 20, and everything moves 20 pixels left; a content left of 175 gives 4, which
    // counts as no shift.
    int32_t dx = bounds.left - marginLeft;
    int32_t dy = bounds.top - marginTop;
    if (std::abs(dx) <= kShiftTolerancePixels) {
        dx = 0;
    }
    if (std::abs(dy) <= kShiftTolerancePixels) {
        dy = 0;
    }
    page.originX += dx;
    page.originY += dy;

    // The page ends one margin beyond the shifted content. With a right edge of 2000, a margin of
    // 171 and a shift of 20 that is 2151 pixels, or 1821 tenths of a millimetre.
    const float widthPixels = static_cast<float>(bounds.right + marginRight - dx);
    const float heightPixels = static_cast<float>(bounds.bottom + marginBottom - dy);
    const int32_t width = static_cast<int32_t>(widthPixels * s1 + 0.5);
    const int32_t height = static_cast<int32_t>(heightPixels * s1 + 0.5);
    bool sizeChanged = false;
    if (std::abs(width - page.pageWidth) > kSizeToleranceTenths) {
        page.pageWidth = width;
        sizeChanged = true;
    }
    if (std::abs(height - page.pageHeight) > kSizeToleranceTenths) {
        page.pageHeight = height;
        sizeChanged = true;
    }
    // Nothing moved and the size was kept, so the records, texts and window can stay as they are.
    // A change of size alone goes on with shifts of 0, since the texts and the view still need
    // updating.
    if (dx == 0 && dy == 0 && !sizeChanged) {
        return;
    }

    const int32_t items = std::clamp<int32_t>(page.itemCount, 0, kPageItemEntries);
    for (int32_t i = 0; i < items; ++i) {
        PageItemRect& rect = page.itemRects[i];
        // Items without a place keep their negative left, which marks them for
        // ScorePage_ItemBounds.
        if (rect.left >= 0) {
            rect.left -= dx;
            rect.right -= dx;
            rect.top -= dy;
            rect.bottom -= dy;
        }
    }
    const int32_t staves = std::clamp<int32_t>(page.staveCount, 0, kPageMaxStaves);
    for (int32_t r = 0; r < staves; ++r) {
        PageStaffRecord& staff = page.staves[r];
        staff.leftX = ClampToInt16(staff.leftX - dx);
        staff.rightX = ClampToInt16(staff.rightX - dx);
        staff.middleX = ClampToInt16(staff.middleX - dx);
        staff.topY = ClampToInt16(staff.topY - dy);
        staff.bottomY = ClampToInt16(staff.bottomY - dy);
        staff.middleY = ClampToInt16(staff.middleY - dy);
    }
    // The click position moves with the content, so it still points at the same spot of the music.
    ScoreViewServices.ClickPosition.pageX -= dx;
    ScoreViewServices.ClickPosition.pageY -= dy;
    const int32_t lines = std::clamp<int32_t>(MeasuredLineList.count, 0, kMeasuredLineMax);
    const float scale = static_cast<float>(ScoreViewServices.DrawingScale);
    for (int32_t p = 0; p < lines; ++p) {
        const float shift = static_cast<float>(dy) * scale / 100.0f + 0.5f;
        MeasuredLineList.y[p] = static_cast<int32_t>(static_cast<float>(MeasuredLineList.y[p]) - shift);
    }

    // Has to follow the loops above: drawn texts copy the shifted rectangles and stave corners,
    // while texts that were not drawn get dx and dy applied inside the call.
    RepositionPageTexts(page, dx, dy);

    ScoreViewServices.scrollValue = 0;
    // With fit to window the zoom is worked out again for the new page size, 1.0 standing in when
    // no fit service is set, and is held between 0.1 and 8. Otherwise the zoom is kept and only
    // the window layout and its picture are renewed.
    if (ScoreViewServices.fitToWindow && !ScoreViewServices.fullScreen) {
        const double fit =
            ScoreViewServices.Zoom_FitToWindow != nullptr ? ScoreViewServices.Zoom_FitToWindow() : 1.0;
        if (ScoreViewServices.Zoom_Set != nullptr) {
            ScoreViewServices.Zoom_Set(std::clamp(fit, 0.1, 8.0), true);
        }
    } else {
        ScoreViewServices.cachedLayout = -1;
        if (ScoreViewServices.UpdateScoreWindowLayout != nullptr) {
            ScoreViewServices.UpdateScoreWindowLayout(0, 0);
        }
        if (ScoreViewServices.InvalidateScoreWindow != nullptr) {
            ScoreViewServices.InvalidateScoreWindow();
        }
    }
}
