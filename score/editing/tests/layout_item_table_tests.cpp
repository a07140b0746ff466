// The layout table's add routine (widening, the count limit, line extents), the re-layout switch, the
// margin fit of a page (shift and size tolerances, stave records, click, line positions and page texts)
// and the content bounds with stave names.
#include <gtest/gtest.h>

#include "score/editing/item_storing.h"
#include "score/streams/page_start_table.h"
#include "score/tests/layout_test_support.h"

namespace {

using namespace layout_test;

class LayoutItemTableTest : public LayoutTest {};

TEST_F(LayoutItemTableTest, AddWidensThinRectanglesAndKeepsLineExtents) {
    struct Case {
        int32_t left, right, top, bottom;
        int16_t wantRight, wantBottom;
    };
    const Case kCases[] = {
        {10, 10, 50, 50, 12, 52},  // a point becomes 2 x 2
        {10, 11, 50, 70, 12, 70},  // 1 wide
        {10, 30, 50, 51, 30, 52},  // 1 high
        {10, 30, 50, 70, 30, 70},  // left alone
        {10, 5, 50, 40, 12, 52},   // inverted: widened from left and top
    };
    for (const Case& c : kCases) {
        LayoutItemTable_Clear();
        LayoutItemTable_Add(c.left, c.right, c.top, c.bottom, -1, 3, 7);
        ASSERT_EQ(LayoutItemTable.count, 1);
        const LayoutEntry& entry = LayoutItemTable.entries[0];
        EXPECT_EQ(entry.right, c.wantRight) << c.left << "," << c.right;
        EXPECT_EQ(entry.bottom, c.wantBottom) << c.top << "," << c.bottom;
        EXPECT_EQ(entry.stream, 3);
        EXPECT_EQ(entry.position, 7);
        EXPECT_EQ(entry.line, -1);
    }

    MeasuredLineList_Reset();
    LayoutItemTable_Add(0, 10, 40, 60, 2, 1, 0);
    LayoutItemTable_Add(0, 10, 0, 90, 2, 1, 1);  // a top of 0 does not count for the line's top
    LayoutItemTable_Add(0, 10, 30, 35, 2, 1, 2);
    LayoutItemTable_Add(0, 10, 5, 500, -1, 1, 3);  // no line: no extent
    EXPECT_EQ(MeasuredLineList.lineTop[2], 29);
    EXPECT_EQ(MeasuredLineList.lineBottom[2], 91);
    EXPECT_EQ(MeasuredLineList.lineTop[1], kLineTopNone);
    EXPECT_EQ(MeasuredLineList.lineBottom[1], kLineBottomNone);
}

TEST_F(LayoutItemTableTest, CountStopsAt4096AndSurplusItemsShareOneEntry) {
    for (int32_t i = 0; i < kLayoutTableMaxCount; ++i) {
        LayoutItemTable_Add(i, i + 5, 0, 5, -1, 1, i);
    }
    EXPECT_EQ(LayoutItemTable.count, kLayoutTableMaxCount);
    LayoutItemTable_Add(0, 5, 0, 5, -1, 1, 5000);
    LayoutItemTable_Add(0, 5, 0, 5, -1, 1, 5001);
    EXPECT_EQ(LayoutItemTable.count, kLayoutTableMaxCount);
    EXPECT_EQ(LayoutItemTable.entries[kLayoutTableMaxCount].position, 5001);
    EXPECT_EQ(LayoutItemTable.entries[kLayoutTableMaxCount - 1].position, kLayoutTableMaxCount - 1);
}

int DrawCalls = 0;
uint8_t ModeWhileDrawing = 0;

void MeasureTwoItems(int32_t, int32_t, void*, const LongRect&, bool printing, const void*) {
    ++DrawCalls;
    ModeWhileDrawing = ScoreViewServices.MeasuringMode;
    EXPECT_FALSE(printing);
    LayoutItemTable_Add(10, 20, 10, 20, 0, 1, 0);
    LayoutItemTable_Add(30, 40, 10, 20, 0, 1, 6);
    MeasuredLineList.end[0] = 2;
    MeasuredLineList.count = 1;
}

TEST_F(LayoutItemTableTest, RelayoutRunsOnlyWithAutomaticMarginsAndRefillsTheTable) {
    DrawCalls = 0;
    ScoreViewServices.ScorePage_Draw = MeasureTwoItems;
    AddEntry(1, 0, 0, 500, 600);
    EndLine(0);
    MeasuredLineList.count = 3;

    autoPageMargins = false;
    ScorePage_Relayout();
    EXPECT_EQ(DrawCalls, 0);
    EXPECT_EQ(LayoutItemTable.count, 1);
    EXPECT_EQ(LayoutItemTable.entries[0].left, 500);
    EXPECT_EQ(MeasuredLineList.count, 3);

    autoPageMargins = true;
    ScorePage_Relayout();
    EXPECT_EQ(DrawCalls, 1);
    EXPECT_EQ(ModeWhileDrawing, 1);
    EXPECT_EQ(ScoreViewServices.MeasuringMode, 0);
    ASSERT_EQ(LayoutItemTable.count, 2);
    EXPECT_EQ(LayoutItemTable.entries[1].position, 6);
    EXPECT_EQ(MeasuredLineList.count, 1);
}

// A page at 254 dots per inch, so that a pixel is a tenth of a millimetre and 1/127 inch is 2 pixels;
// one stave line without a name (2 mm of name room) and one drawn item.
class FitMarginsTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        autoPageMargins = true;
        MainPageBuffer.resolution = 254;
        MainPageBuffer.staveCount = 1;
        MainPageBuffer.staves[0] = PageStaffRecord{};
        PageStaffRecord& staff = MainPageBuffer.staves[0];
        staff.leftX = 500;
        staff.rightX = 1500;
        staff.topY = 400;
        staff.bottomY = 480;
        staff.middleX = 1000;
        staff.middleY = 401;
        MainPageBuffer.streamCount = 2;
        PageStartTable.pageCount = 1;
        PageStartTable.currentPage = 1;
    }

    static int32_t StoredX(int slot, int32_t pos) {
        const uint8_t* body = ScoreStreamTable.base[slot] + pos + 3;
        return body[0] | (body[1] << 8);
    }
    static int32_t StoredY(int slot, int32_t pos) {
        const uint8_t* body = ScoreStreamTable.base[slot] + pos + 3;
        return body[2] | (body[3] << 8);
    }
};

int32_t ZoomSetCalls = 0;
double ZoomSetTo = 0;
int32_t LayoutCalls = 0;

TEST_F(FitMarginsTest, MovesContentToTheMarginsAndSizesThePage) {
    // Stave with its name room: left 480, top 400 - 127, right 1500, bottom 480 + 127.
    const int32_t item = AddEntry(1, 0, 0, 600, 700, 300, 350);
    MainPageBuffer.itemRects[item + 1] = PageItemRect{-1, 5000, 5000, 5000};  // beyond the count: unused
    ScoreViewServices.ClickPosition.pageX = 1000;
    ScoreViewServices.ClickPosition.pageY = 1000;
    ScoreViewServices.DrawingScale = 100.0;
    MeasuredLineList.count = 1;
    MeasuredLineList.y[0] = 500;
    LayoutCalls = 0;
    ScoreViewServices.UpdateScoreWindowLayout = [](int32_t, int32_t) { ++LayoutCalls; };
    ScoreViewServices.scrollValue = 55;

    ScorePage_FitMargins();

    const int32_t dx = 480 - 145;
    const int32_t dy = 273 - 185;
    EXPECT_EQ(MainPageBuffer.originX, dx);
    EXPECT_EQ(MainPageBuffer.originY, dy);
    EXPECT_EQ(MainPageBuffer.pageWidth, 1500 + 145 - dx);
    EXPECT_EQ(MainPageBuffer.pageHeight, 607 + 130 - dy);
    EXPECT_EQ(MainPageBuffer.itemRects[item].left, 600 - dx);
    EXPECT_EQ(MainPageBuffer.itemRects[item].top, 300 - dy);
    EXPECT_EQ(MainPageBuffer.staves[0].leftX, 500 - dx);
    EXPECT_EQ(MainPageBuffer.staves[0].rightX, 1500 - dx);
    EXPECT_EQ(MainPageBuffer.staves[0].middleX, 1000 - dx);
    EXPECT_EQ(MainPageBuffer.staves[0].topY, 400 - dy);
    EXPECT_EQ(MainPageBuffer.staves[0].middleY, 401 - dy);
    EXPECT_EQ(ScoreViewServices.ClickPosition.pageX, 1000 - dx);
    EXPECT_EQ(ScoreViewServices.ClickPosition.pageY, 1000 - dy);
    EXPECT_EQ(MeasuredLineList.y[0], 411);  // 500 - (88 + 0.5), truncated
    EXPECT_EQ(ScoreViewServices.scrollValue, 0);
    EXPECT_EQ(ScoreViewServices.cachedLayout, -1);
    EXPECT_EQ(LayoutCalls, 1);
    EXPECT_DOUBLE_EQ(PageScale.tenthsPerPixel, 1.0);
    EXPECT_DOUBLE_EQ(PageScale.units127PerPixel, 0.5);
}

TEST_F(FitMarginsTest, SmallShiftsAndSizeChangesAreIgnoredAndTextsKeepTheirPlace) {
    // Content starting 5 pixels right of and 6 below the margins; the page size within 7 tenths.
    MainPageBuffer.staves[0].leftX = 145 + 20 + 5;
    MainPageBuffer.staves[0].topY = 185 + 127 + 6;
    MainPageBuffer.staves[0].bottomY = 185 + 127 + 6 + 80;
    AddEntry(1, 0, 0, 300, 400, 350, 360);
    MainPageBuffer.pageWidth = 1500 + 145 + 7;
    MainPageBuffer.pageHeight = (185 + 127 + 6 + 80 + 127) + 130 - 7;
    const Bytes title = Text(kTextTitle, {100, 0, 50, 0, 'T', 0});
    SetStream(0, Join({title, Bytes{kEndOfStream}}));
    LayoutCalls = 0;
    ScoreViewServices.UpdateScoreWindowLayout = [](int32_t, int32_t) { ++LayoutCalls; };

    ScorePage_FitMargins();
    EXPECT_EQ(MainPageBuffer.originX, 0);
    EXPECT_EQ(MainPageBuffer.originY, 0);
    EXPECT_EQ(MainPageBuffer.pageWidth, 1500 + 145 + 7);
    EXPECT_EQ(MainPageBuffer.staves[0].leftX, 170);
    EXPECT_EQ(StoredX(0, 0), 100);
    EXPECT_EQ(StoredY(0, 0), 50);
    EXPECT_EQ(LayoutCalls, 0);

    // Neither fitted with automatic margins off, nor without items or stave lines.
    MainPageBuffer.staves[0].leftX = 900;
    autoPageMargins = false;
    ScorePage_FitMargins();
    EXPECT_EQ(MainPageBuffer.originX, 0);
    autoPageMargins = true;
    MainPageBuffer.itemCount = 0;
    ScorePage_FitMargins();
    EXPECT_EQ(MainPageBuffer.originX, 0);
    MainPageBuffer.itemCount = 1;
    MainPageBuffer.staveCount = 0;
    ScorePage_FitMargins();
    EXPECT_EQ(MainPageBuffer.originX, 0);
}

TEST_F(FitMarginsTest, PageTextsTakeTheirDrawnPlaceOrMoveWithTheContent) {
    // Slot 0: a drawn title, two titles that were not drawn, a positioned mark drawn on line 0, a lyric
    // (anchored, left alone) and a title too short to hold a position.
    const std::vector<Bytes> items = {
        Text(kTextTitle, {10, 0, 10, 0}),
        Text(kTextTitle, {100, 0, 20, 0}),
        Text(kTextSubtitle, {0x90, 0x01, 200, 0}),
        Text(kTextPositionedMark, {1, 0, 1, 0}),
        Text(kTextLyric, {5, 5, 'a', 0}),
        Text(kTextComposer, {7}),
        Bytes{kEndOfStream},
    };
    std::vector<Bytes> copy = items;
    SetStream(0, Join({items[0], items[1], items[2], items[3], items[4], items[5], items[6]}));
    const std::vector<int32_t> at = Offsets(items);
    AddEntry(1, 0, 0, 600, 700, 300, 350);
    const int32_t drawn = AddEntry(0, at[0], -1, 900, 1000, 700, 720);
    AddEntry(0, at[3], 0, 600, 610, 300, 310);

    ScorePage_FitMargins();
    const int32_t dx = 335;
    const int32_t dy = 88;
    // Drawn: its moved page-image rectangle in 1/127 inch (2 pixels each).
    EXPECT_EQ(MainPageBuffer.itemRects[drawn].left, 900 - dx);
    EXPECT_EQ(StoredX(0, at[0]), (900 - dx) / 2);
    EXPECT_EQ(StoredY(0, at[0]), (700 - dy) / 2);
    // Not drawn, near the corner: would go below 0, stays at 0.
    EXPECT_EQ(StoredX(0, at[1]), 0);
    EXPECT_EQ(StoredY(0, at[1]), 0);
    // Not drawn: x 400 units = 800 pixels, (1600 - 670) / 2 = 465 pixels = 232 units; y 200 units.
    EXPECT_EQ(StoredX(0, at[2]), 232);
    EXPECT_EQ(StoredY(0, at[2]), 156);
    // The positioned mark takes its stave line's corner.
    EXPECT_EQ(StoredX(0, at[3]), (500 - dx) / 2);
    EXPECT_EQ(StoredY(0, at[3]), (400 - dy) / 2);
    // Anchored text and the short item are left alone.
    const Bytes after = StreamBytes(0);
    EXPECT_TRUE(std::equal(items[4].begin(), items[4].end(), after.begin() + at[4]));
    EXPECT_TRUE(std::equal(items[5].begin(), items[5].end(), after.begin() + at[5]));
}

TEST_F(FitMarginsTest, FitToWindowZoomIsClamped) {
    AddEntry(1, 0, 0, 600, 700, 300, 350);
    ScoreViewServices.fitToWindow = true;
    ScoreViewServices.Zoom_FitToWindow = [] { return 20.0; };
    ZoomSetCalls = 0;
    ScoreViewServices.Zoom_Set = [](double factor, bool refresh) {
        ++ZoomSetCalls;
        ZoomSetTo = factor;
        EXPECT_TRUE(refresh);
    };
    ScorePage_FitMargins();
    EXPECT_EQ(ZoomSetCalls, 1);
    EXPECT_DOUBLE_EQ(ZoomSetTo, 8.0);
}

TEST_F(LayoutItemTableTest, ContentBoundsMeasureStaveLinesWithTheirNames) {
    LongRect bounds;
    ScorePage_ContentBounds(nullptr, &bounds, false);
    EXPECT_EQ(bounds.top, kEmptyBoundsLow);
    EXPECT_EQ(bounds.left, kEmptyBoundsLow);
    EXPECT_EQ(bounds.bottom, kEmptyBoundsHigh);
    EXPECT_EQ(bounds.right, kEmptyBoundsHigh);

    ScorePage_ContentBounds(nullptr, &bounds, true);
    EXPECT_EQ(bounds.top, 185);
    EXPECT_EQ(bounds.left, 145);
    EXPECT_EQ(bounds.bottom, 2970 - 130);
    EXPECT_EQ(bounds.right, 2100 - 145);

    // Resolution 300: a name of 8 characters takes 8 x 300 / 17 = 141 pixels, more than 2 mm (23); a
    // bracket adds 30. The page origin counts only for the item bounds.
    MainPageBuffer.staveCount = 1;
    MainPageBuffer.staves[0] = PageStaffRecord{};
    MainPageBuffer.staves[0].leftX = 400;
    MainPageBuffer.staves[0].rightX = 2000;
    MainPageBuffer.staves[0].topY = 600;
    MainPageBuffer.staves[0].bottomY = 700;
    MainPageBuffer.originX = 10;
    MainPageBuffer.originY = 20;
    MainPageBuffer.streamCount = 2;
    StaveLineList.count = 1;
    StaveLineList.slots[0] = 1;
    const std::u16string name = u"Violin I";
    std::copy(name.begin(), name.end(), MainPageBuffer.staveNames[1]);
    SetStream(1, End());
    ScorePage_ContentBounds(nullptr, &bounds, false);
    EXPECT_EQ(bounds.left, 400 - 141);
    EXPECT_EQ(bounds.top, 600 - 150);
    EXPECT_EQ(bounds.right, 2000);
    EXPECT_EQ(bounds.bottom, 700 + 150);

    ScoreViewServices.Stave_IsInGroup = [](int32_t line) { return line == 0; };
    ScorePage_ItemBounds(nullptr, &bounds);
    EXPECT_EQ(bounds.left, 400 - 171 - 10);
    EXPECT_EQ(bounds.top, 600 - 150 - 20);

    // Item rectangles with a place on the picture widen the item bounds; those without do not.
    AddEntry(1, 0, 0, 100, 3000, 50, 60);
    AddEntry(1, 0, 0, -1, 9000, 0, 9000);
    ScorePage_ItemBounds(nullptr, &bounds);
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.right, 3000);
    EXPECT_EQ(bounds.top, 50);
    EXPECT_EQ(bounds.bottom, 700 + 150 - 20);
}

// An item stored at the caret keeps the table in step without a re-layout: every later entry of its
// stream, and the page starts of every later page, move by the item's length.
TEST_F(LayoutItemTableTest, InsertShiftsLaterEntriesAndPageStartsByTheItemsLength) {
    const std::vector<Bytes> one = {Chord(0),
                                    Chord(0),
                                    Bar(),
                                    Chord(0),
                                    Bytes{kEndOfSystem},
                                    Bytes{kPageBreak},
                                    Chord(0),
                                    Bytes{kEndOfSystem},
                                    Bytes{kEndOfStream}};
    const std::vector<Bytes> two = {Chord(1), Bytes{kEndOfSystem}, Bytes{kPageBreak}, Chord(1), End()};
    SetStream(1, Join({one[0], one[1], one[2], one[3], one[4], one[5], one[6], one[7], one[8]}));
    SetStream(2, Join({two[0], two[1], two[2], two[3], two[4]}));
    MainPageBuffer.streamCount = 3;
    ASSERT_TRUE(ScorePages_Index());
    ASSERT_EQ(PageStartTable.pageCount, 2);
    PageStartTable.currentPage = 1;
    const int32_t page2Stave1 = PageStartTable.rows[1][1];
    const int32_t page2Stave2 = PageStartTable.rows[1][2];
    const std::vector<int32_t> a = Offsets(one);
    std::vector<int32_t> entryPositions;
    for (int i = 0; i < 5; ++i) {
        AddEntry(1, a[i], 0, 100 + 100 * i, 110 + 100 * i);
        entryPositions.push_back(a[i]);
    }
    EndLine(0);
    AddEntry(2, 0, 1, 100, 110, 300, 320);
    EndLine(1);
    MainPageBuffer.staveCount = 2;
    MainPageBuffer.staves[0] = PageStaffRecord{};
    MainPageBuffer.staves[1] = PageStaffRecord{};

    // Insert a chord after the first chord.
    Editing.itemToShow = 0;
    Selection_ComputeRect(false);
    Editing.currentItem = ItemBuffer(kItemChord);
    const Bytes inserted = Chord(0, 4, 18);
    std::copy(inserted.begin(), inserted.end(), Editing.currentItem);
    Editing.currentItemLength = 0;
    Editing.currentLine = 0;
    Score_InsertItem(false, false, false, false, true);

    const int32_t n = static_cast<int32_t>(inserted.size());
    ASSERT_EQ(LayoutItemTable.count, 7);
    EXPECT_EQ(Editing.caret, 1);
    EXPECT_EQ(LayoutItemTable.entries[1].position, a[1]);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(LayoutItemTable.entries[i + 1].position, entryPositions[i] + n) << i;
    }
    EXPECT_EQ(LayoutItemTable.entries[0].position, 0);
    EXPECT_EQ(LayoutItemTable.entries[6].position, 0);  // another stream: unchanged
    EXPECT_EQ(MeasuredLineList.end[0], 6);
    EXPECT_EQ(MeasuredLineList.end[1], 7);
    EXPECT_EQ(PageStartTable.rows[1][1], page2Stave1 + n);
    EXPECT_EQ(PageStartTable.rows[1][2], page2Stave2);
    EXPECT_EQ(PageStartTable.rows[0][1], 0);
    // Stored where the caret's chord was drawn, the new chord shares its column (byte 1 bit 0).
    Bytes bytes = StreamBytes(1);
    EXPECT_EQ(bytes[a[1] + 1], inserted[1] | 0x01);
    bytes[a[1] + 1] = inserted[1];
    EXPECT_TRUE(std::equal(inserted.begin(), inserted.end(), bytes.begin() + a[1]));
    EXPECT_EQ(ScoreStream_Check(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr), nullptr);
}

}  // namespace
