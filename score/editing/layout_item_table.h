// Where each item of the shown page was drawn: the layout table that the measuring pass of the page
// drawer fills (one entry per drawn item, in drawing order), the per-line lists beside it, and the
// re-layout and margin fit of the current page that refill and use them.
#pragma once

#include <cstdint>

#include "documents/page_store/page_buffer.h"
#include "view/long_rect.h"

// Room for the entries, and the count the add routine never passes: once full, every further item lands
// in the entry after the last counted one.
constexpr int kLayoutTableEntries = 4112;
constexpr int kLayoutTableMaxCount = 4096;
// Stave lines the measuring pass records per page.
constexpr int kMeasuredLineMax = 67;
// The smallest width and height of an entry, in drawing units.
constexpr int kLayoutMinimumExtent = 2;

// The fixed page margins, in tenths of a millimetre.
constexpr int32_t kPageMarginTop = 185;
constexpr int32_t kPageMarginLeft = 145;
constexpr int32_t kPageMarginBottom = 130;
constexpr int32_t kPageMarginRight = 145;

// The empty rectangle the bound computations start from.
constexpr int32_t kEmptyBoundsLow = 0x4000;
constexpr int32_t kEmptyBoundsHigh = -0x4000;

struct LayoutEntry {
    // The drawn rectangle in drawing units (the score window's unit at zoom 1).
    int16_t left;
    int16_t right;
    int16_t top;
    int16_t bottom;
    int32_t stream;    // stream slot: 0 the page texts, 1 to 64 the staves
    int32_t position;  // byte offset of the item's first byte in that stream
    int32_t line;      // stave line of the page the item is drawn on, -1 for none
};

struct LayoutItemTableRecord {
    LayoutEntry entries[kLayoutTableEntries];
    int16_t count;
};
extern LayoutItemTableRecord LayoutItemTable;

// The per-line lists of the measuring pass, for each stave line in drawing order: the index one past its
// last entry (the entries of line p run from the end of line p - 1, or 0, to its own end; the editing
// code keeps the ends in step as it inserts and removes entries) and its vertical position in drawing
// units. Beside them, kept by the add routine per stave line index, the line's smallest top - 1 (of tops
// above 0) and largest bottom + 1; kLineTopNone and kLineBottomNone while the line has no entry.
constexpr int32_t kLineTopNone = 0x7FFFFFFF;
constexpr int32_t kLineBottomNone = -0x7FFFFFFF;
struct MeasuredLineListRecord {
    int32_t count;
    int32_t end[kMeasuredLineMax];
    int32_t y[kMeasuredLineMax];
    int32_t lineTop[kMeasuredLineMax];
    int32_t lineBottom[kMeasuredLineMax];
};
extern MeasuredLineListRecord MeasuredLineList;

// The open score's own copy of the "Automatic page margins" setting (group "General settings"): taken
// from the setting when a score document is opened (not a snapshot) and when a reading starts, switched
// with the setting, and set or cleared by the builders of scores from other sources.
extern bool autoPageMargins;
constexpr const char* kAutoPageMarginsSetting = "Automatic page margins";

// The measuring pass's add operation: writes entry number count (a rectangle narrower or lower than 2
// units widened to 2), then count = min(count + 1, 4096); for a line of 0 or more also widens the
// line's vertical extent.
void LayoutItemTable_Add(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t line,
                         int32_t stream, int32_t position);
// Empties the table (entries and count); the per-line lists are left alone.
void LayoutItemTable_Clear();
// Forgets the recorded lines (count 0, no extents); the re-layout does this before each measuring pass.
void MeasuredLineList_Reset();

// The first and one-past-last entry of a stave line: from the end of the line before (0 for the first)
// to the line's end, never beyond the count. A line outside the recorded lines gives an empty range.
void MeasuredLine_Range(int32_t line, int32_t* first, int32_t* end);

// The item of entry `index` in the open score (ScoreStreamTable) and its length, or null when the index is
// outside the count or the entry's stream and position name no whole item of that stream.
ScoreItem* LayoutEntry_Item(int32_t index, int32_t* length);

// Re-lays out the current page when autoPageMargins is set: clears the table, draws the page in
// measuring mode, then fits the margins. Does nothing otherwise.
void ScorePage_Relayout();
// Moves the current page's content to the margins and sizes the page to it (autoPageMargins only, a
// page with items and stave lines only).
void ScorePage_FitMargins();
// printableArea: the page inside the margins in tenths of a millimetre; otherwise the bounds of the
// page's stave lines with their names in page pixels (the empty rectangle when there is none).
void ScorePage_ContentBounds(const PageBuffer* page, LongRect* bounds, bool printableArea);
// The union of the page-image rectangles of the items that have a place on the picture, with the stave
// lines and their names measured from the page origin.
void ScorePage_ItemBounds(const PageBuffer* page, LongRect* bounds);

// The page scales the fit keeps for the drawing code: tenths of a millimetre, 1/127 inch and 1/50.8
// inch per page pixel.
struct PageScales {
    double tenthsPerPixel;
    double units127PerPixel;
    double units508PerPixel;
};
extern PageScales PageScale;
// Sets the three scales from a resolution in dots per inch (a resolution below 1 counts as 1).
void PageScale_Set(int32_t resolution);
