// Stave-group lookups, the stave and page scales, clustering, the time signature in force at a bar and
// the stream preparation around a page append.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "score/editing/layout_item_table.h"
#include "score/staves/stave_records.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"

namespace {

StaveRecord Stave(int16_t system, int16_t number, uint16_t kind = kStaveOrdinary, int16_t lines = 5,
                  int16_t top = 100, int16_t bottom = 180) {
    StaveRecord s = {};
    s.system = system;
    s.indexInSystem = number;
    s.kind = kind;
    s.lines = lines;
    s.topY = top;
    s.bottomY = bottom;
    s.leftX = 50;
    s.rightX = 1050;
    return s;
}

PageStaffRecord PageStaff(int16_t lines, int16_t height, int16_t kind = kStaveOrdinary, int16_t width = 1000,
                          double gap = 0.0) {
    StaveRecord s = Stave(0, 1, static_cast<uint16_t>(kind), lines, 100, static_cast<int16_t>(100 + height));
    s.rightX = static_cast<int16_t>(s.leftX + width);
    s.measuredSpacing = gap;
    return StaveRecord_ToPageStaff(s);
}

// A page of the given staves, owned by the test (the page buffer is large).
std::unique_ptr<PageBuffer> PageOf(int32_t resolution, const std::vector<PageStaffRecord>& staves) {
    auto page = std::make_unique<PageBuffer>();
    page->resolution = resolution;
    page->staveCount = static_cast<int32_t>(staves.size());
    for (size_t i = 0; i < staves.size(); ++i) {
        page->staves[i] = staves[i];
    }
    return page;
}

class StaveGroupLookupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = RecogScale;
        RecogScale = RecognitionScaleSettings{};
        savedResolution_ = MainPageBuffer.resolution;
        MainPageBuffer.resolution = 300;
    }
    void TearDown() override {
        RecogScale = saved_;
        MainPageBuffer.resolution = savedResolution_;
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            RecogStream_Clear(slot);
            ScoreStream_Free(slot);
            ScoreStreamTable.used[slot] = 0;
        }
        PageStartTable.pageCount = 0;
    }
    static void Fill(StreamTable& table, int slot, const std::vector<uint8_t>& bytes) {
        table.used[slot] = 0;
        ASSERT_TRUE(StreamTable_Reserve(table, slot, static_cast<int32_t>(bytes.size())));
        if (!bytes.empty()) {
            std::memcpy(table.base[slot], bytes.data(), bytes.size());
        }
        table.used[slot] = static_cast<int32_t>(bytes.size());
    }

private:
    RecognitionScaleSettings saved_;
    int32_t savedResolution_ = 0;
};

TEST_F(StaveGroupLookupsTest, LookupsStayInsideTheGroupAndTheArray) {
    // Two groups: a normal stave with a tablature stave, then a lone special stave. The array has exactly
    // count records, so a read of staves[count] would be caught.
    const std::vector<StaveRecord> staves = {Stave(0, 1), Stave(0, 2, kStaveTablature, 6),
                                             Stave(1, 1, kStaveFewLines, 1)};
    const int32_t count = static_cast<int32_t>(staves.size());
    struct Case {
        int32_t first;
        int32_t n;
        int32_t found;
        int32_t size;
        int32_t notes;
    };
    const Case cases[] = {
        {0, 0, 0, 2, 1},  {0, 1, 1, 2, 1},
        {0, 2, -1, 2, 1},  // n + 1 beyond the group: never the next group
        {1, 0, -1, 1, 0}, {2, 0, 2, 1, 1},
        {3, 0, -1, 0, 0},  // first at count
        {7, 0, -1, 0, 0}, {-1, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindStaveInGroup(staves.data(), count, c.first, c.n), c.found) << c.first << " " << c.n;
        EXPECT_EQ(StaveGroupSize(staves.data(), count, c.first), c.size) << c.first;
        EXPECT_EQ(CountNoteStaves(staves.data(), count, c.first), c.notes) << c.first;
    }
    // The end bounds the group as well.
    EXPECT_EQ(StaveGroupSize(staves.data(), 1, 0), 1);
}

TEST_F(StaveGroupLookupsTest, StaffScaleFollowsTheStaveKind) {
    struct Case {
        uint16_t kind;
        int16_t lines;
        int16_t height;
        int32_t unit;
        int32_t half;
        float exact;
    };
    const Case cases[] = {
        {kStaveOrdinary, 5, 80, 3, 2, 3.2f},    // S = 320
        {kStaveOrdinary, 5, 0, 1, 1, 0.0f},     // lines that coincide
        {kStaveTablature, 6, 100, 3, 2, 3.0f},  // S = 300
        {kStaveTablature, 4, 100, 4, 2, 4.0f},  // S = 400
        {kStaveFewLines, 1, 0, 3, 2, 3.0f},     // the page's 300 dots per inch
        {kStaveOrdinary, 5, 250, 10, 5, 10.0f},
    };
    for (const Case& c : cases) {
        RecogScale = RecognitionScaleSettings{};
        const StaveRecord stave = Stave(0, 1, c.kind, c.lines, 100, static_cast<int16_t>(100 + c.height));
        SetStaffScale(&stave, 0);
        EXPECT_EQ(RecogScale.ScaleUnit, c.unit) << c.kind << " " << c.height;
        EXPECT_EQ(RecogScale.HalfScaleUnit, c.half) << c.kind << " " << c.height;
        EXPECT_FLOAT_EQ(RecogScale.ScaleUnitExact, c.exact) << c.kind << " " << c.height;
    }
    // An unknown kind leaves all three as they were.
    RecogScale.ScaleUnit = 7;
    RecogScale.HalfScaleUnit = 8;
    RecogScale.ScaleUnitExact = 9.5f;
    const StaveRecord odd = Stave(0, 1, 3);
    SetStaffScale(&odd, 0);
    EXPECT_EQ(ScaleUnit(), 7);
    EXPECT_EQ(HalfScaleUnit(), 8);
    EXPECT_FLOAT_EQ(ScaleUnitExact(), 9.5f);
}

TEST_F(StaveGroupLookupsTest, PageContextIsTheHandwritingPageDuringItsPass) {
    MainPageBuffer.pictureInfo.width = 2480;
    MainPageBuffer.pictureInfo.height = 3508;
    EXPECT_EQ(PageScaleValue(), 300);
    EXPECT_EQ(PageImageWidth(), 2480);
    EXPECT_EQ(PageImageHeight(), 3508);
    RecogScale.HandwritingPass = true;
    RecogScale.handwriting = {800, 600, 96};
    EXPECT_EQ(PageScaleValue(), 96);
    EXPECT_EQ(PageImageWidth(), 800);
    EXPECT_EQ(PageImageHeight(), 600);
    // A special stave measured in the pass takes the handwriting resolution.
    const StaveRecord stave = Stave(0, 1, kStaveFewLines, 1);
    SetStaffScale(&stave, 0);
    EXPECT_FLOAT_EQ(ScaleUnitExact(), 0.96f);
}

TEST_F(StaveGroupLookupsTest, PageScaleFindsTheNormalStaveHeight) {
    struct Case {
        int32_t resolution;
        std::vector<int16_t> heights;
        int32_t floor5;
        int32_t height;
    };
    const Case cases[] = {
        {300, {60, 90}, 74, 76},  // only the taller stave reaches the floor
        {300, {80, 84}, 77, 69},  // none reaches 100: both averaged
        {300, {90, 60}, 74, 76},
        {100, {1000}, 999, 255},  // an average beyond 25.5 mm
    };
    for (const Case& c : cases) {
        std::vector<PageStaffRecord> staves;
        for (int16_t h : c.heights) {
            staves.push_back(PageStaff(5, h));
        }
        auto page = PageOf(c.resolution, staves);
        SetupScaleFromPage(page.get());
        EXPECT_EQ(RecogScale.StaveHeightFloor[5], c.floor5) << c.heights[0];
        EXPECT_EQ(RecogScale.ScoreStaveHeight, c.height) << c.heights[0];
        EXPECT_EQ(RecogScale.StaveHeightFloor[4], 0);
    }
}

TEST_F(StaveGroupLookupsTest, PageScaleOfPagesWithoutNormalStaves) {
    // No staves: every floor and both score sizes 0, and the answer 0.
    RecogScale.StaveHeightFloor[5] = 50;
    RecogScale.ScoreStaveHeight = 70;
    RecogScale.ScoreStaveWidth = 1700;
    auto empty = PageOf(300, {});
    EXPECT_EQ(SetupScaleFromPage(empty.get()), 0);
    for (int lines = 0; lines < kStaveHeightFloorSlots; ++lines) {
        EXPECT_EQ(RecogScale.StaveHeightFloor[lines], 0) << lines;
    }
    EXPECT_EQ(RecogScale.ScoreStaveHeight, 0);
    EXPECT_EQ(RecogScale.ScoreStaveWidth, 0);

    // 6-line staves when there is no 5-line one; the widest stave gives the width.
    auto tab =
        PageOf(300, {PageStaff(6, 100, kStaveTablature, 1200), PageStaff(6, 100, kStaveTablature, 900)});
    EXPECT_EQ(SetupScaleFromPage(tab.get()), 1016);
    EXPECT_EQ(RecogScale.ScoreStaveWidth, 1016);
    EXPECT_EQ(RecogScale.ScoreStaveHeight, 84);

    // Only one-line staves: four of their borrowed gaps (a twelfth of an inch here), never a division by 0.
    auto single = PageOf(300, {PageStaff(1, 0, kStaveFewLines), PageStaff(1, 0, kStaveOrdinary)});
    SetupScaleFromPage(single.get());
    EXPECT_EQ(RecogScale.ScoreStaveHeight, 84);  // 4 x 25 pixels

    // A damaged resolution counts as 200 dots per inch.
    auto damaged = PageOf(-3, {PageStaff(5, 80)});
    SetupScaleFromPage(damaged.get());
    EXPECT_DOUBLE_EQ(RecogScale.PixelToTenthMm, 1.27);
    EXPECT_DOUBLE_EQ(RecogScale.PixelToHalfMm, 50.8 / 200);
    EXPECT_DOUBLE_EQ(PageScale.tenthsPerPixel, 1.27);
}

TEST_F(StaveGroupLookupsTest, PageStaffGapBorrowsForStavesWithoutAGapOfTheirOwn) {
    RecogScale.StaveHeightFloor[5] = 70;
    struct Case {
        std::vector<PageStaffRecord> records;
        int32_t i;
        double gap;
    };
    const Case cases[] = {
        {{PageStaff(5, 80)}, 0, 20.0},
        {{PageStaff(2, 30)}, 0, 30.0},
        // A special stave: the first full-height 5-line stave, not the short one before it.
        {{PageStaff(1, 0, kStaveFewLines), PageStaff(5, 60), PageStaff(5, 88)}, 0, 22.0},
        // Then the first stored gap, then the first stave of two lines or more.
        {{PageStaff(1, 0, kStaveFewLines), PageStaff(4, 30, kStaveOrdinary, 1000, 14.5)}, 0, 14.5},
        {{PageStaff(1, 0, kStaveFewLines), PageStaff(2, 30)}, 0, 15.0},
        {{PageStaff(1, 0, kStaveFewLines), PageStaff(4, 30)}, 0, 10.0},
        // One line of kind 0 and a 0-line stave borrow too.
        {{PageStaff(1, 0), PageStaff(3, 40)}, 0, 20.0},
        {{PageStaff(0, 0)}, 0, 25.0},
        // Nothing to borrow from, or no records: a twelfth of the resolution.
        {{PageStaff(1, 0, kStaveFewLines)}, 0, 25.0},
        {{}, 0, 25.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(PageStaffGap(c.records.data(), static_cast<int32_t>(c.records.size()), c.i), c.gap)
            << c.records.size();
    }
}

TEST_F(StaveGroupLookupsTest, ClosestValueCountTakesTheLargestCluster) {
    const int32_t values[] = {10, 11, 30, 31, 32};
    EXPECT_EQ(ClosestValueCount(values, 5, 1), 31);
    EXPECT_EQ(ClosestValueCount(values, 5, 0), 10);
    EXPECT_EQ(ClosestValueCount(values, 0, 1), 0);
    // Equal counts: the first cluster wins; the mean rounds toward zero.
    const int32_t tie[] = {-5, -4, 20, 21};
    EXPECT_EQ(ClosestValueCount(tie, 4, 1), -4);
    const int32_t extremes[] = {2147483647, 2147483646, -2147483647 - 1};
    EXPECT_EQ(ClosestValueCount(extremes, 3, 1), 2147483646);
}

TEST_F(StaveGroupLookupsTest, TimeSignatureAtBarFindsTheOneInForce) {
    // 3/4 (code 5) and a hidden 2/4, 6/8 (code 4); bars end with 0x80.
    const uint8_t threeFour[] = {3 << 3 | 3, 5};
    const uint8_t hiddenTwo[] = {2 << 3 | 3, 0x80 | 5};
    const uint8_t sixEight[] = {6 << 3 | 3, 4};
    const uint8_t chord[] = {0x0C, 0x10, 0, 0, 0, 10};  // one head
    std::vector<uint8_t> stave1 = {0x01,     0x00,        threeFour[0], threeFour[1], chord[0],
                                   chord[1], chord[2],    chord[3],     chord[4],     chord[5],
                                   0x80,     sixEight[0], sixEight[1],  0x80,         0x90};
    std::vector<uint8_t> stave2 = {hiddenTwo[0], hiddenTwo[1], 0x80, 0x80, 0x80, 0x90};
    Fill(ScoreStreamTable, 1, stave1);
    Fill(ScoreStreamTable, 2, stave2);
    struct Case {
        int32_t bar;
        int32_t streamCount;
        bool found;
        int32_t numerator;
        int32_t code;
        int32_t length;
    };
    const Case cases[] = {
        {0, 3, true, 3, 5, 768}, {1, 3, true, 3, 5, 768}, {2, 3, true, 6, 4, 768},
        {9, 3, true, 6, 4, 768}, {0, 1, false, 0, 0, 0},  {2, 2, true, 6, 4, 768},
    };
    for (const Case& c : cases) {
        int32_t n = 0, code = 0, length = 0;
        EXPECT_EQ(TimeSignatureAtBar(c.bar, &n, &code, &length, c.streamCount, false), c.found) << c.bar;
        if (c.found) {
            EXPECT_EQ(n, c.numerator) << c.bar;
            EXPECT_EQ(code, c.code) << c.bar;
            EXPECT_EQ(length, c.length) << c.bar;
        }
    }
    // The recognition side is its own table; a bar line before any time signature ends bar 0 with false.
    Fill(RecogStreamTable, 1, {0x08, 0x90});
    Fill(RecogStreamTable, 2, {threeFour[0], threeFour[1]});
    int32_t n = 0, code = 0, length = 0;
    EXPECT_FALSE(TimeSignatureAtBar(0, &n, &code, &length, 3, true));
    // 4/4 is 1024 ticks; on equal bars the later stave wins.
    Fill(RecogStreamTable, 1, {4 << 3 | 3, 5, 0x80});
    EXPECT_TRUE(TimeSignatureAtBar(1, &n, &code, &length, 2, true));
    EXPECT_EQ(length, 1024);
    EXPECT_TRUE(TimeSignatureAtBar(1, &n, &code, &length, 3, true));
    EXPECT_EQ(n, 3);
}

TEST_F(StaveGroupLookupsTest, TimeSignatureAtBarStopsAtAnItemRunningPastTheStream) {
    // A text item claiming 200 bytes and a time signature cut after its first byte: neither is read
    // beyond the used length (the sanitizers catch any read past it).
    Fill(ScoreStreamTable, 1, {0x07, 200, 0x00});
    Fill(ScoreStreamTable, 2, {0x80, 4 << 3 | 3});
    int32_t n = 0, code = 0, length = 0;
    EXPECT_FALSE(TimeSignatureAtBar(0, &n, &code, &length, 3, false));
    EXPECT_FALSE(TimeSignatureAtBar(3, &n, &code, &length, 3, false));
    EXPECT_FALSE(TimeSignatureAtBar(3, &n, &code, &length, 1000, false));
}

TEST_F(StaveGroupLookupsTest, AddLayoutMarkStoresTheSecondAndThirdArgumentsCrossedUntilFull) {
    auto page = PageOf(300, {});
    EXPECT_TRUE(AddLayoutMark(page.get(), 1, 2, 3, 4));
    EXPECT_EQ(page->itemCount, 1);
    EXPECT_EQ(page->itemRects[0].left, 1);
    EXPECT_EQ(page->itemRects[0].right, 3);
    EXPECT_EQ(page->itemRects[0].top, 2);
    EXPECT_EQ(page->itemRects[0].bottom, 4);
    page->itemCount = kLayoutMarkLimit;
    page->itemRects[kLayoutMarkLimit] = PageItemRect{-7, -7, -7, -7};
    EXPECT_FALSE(AddLayoutMark(page.get(), 1, 2, 3, 4));
    EXPECT_EQ(page->itemCount, kLayoutMarkLimit);
    EXPECT_EQ(page->itemRects[kLayoutMarkLimit].left, -7);
}

TEST_F(StaveGroupLookupsTest, MarkPageStartDropsOneClosingByteAndRecordsTheStarts) {
    Fill(ScoreStreamTable, 0, {0x88, 0x90});
    Fill(ScoreStreamTable, 1, {0x90, 0x90});
    Fill(ScoreStreamTable, 2, {0x08, 0x88});
    PageStartTable.pageCount = 2;
    ASSERT_TRUE(ScoreStreams_MarkPageStart());
    EXPECT_EQ(ScoreStreamTable.used[0], 1);
    EXPECT_EQ(ScoreStreamTable.used[1], 1);  // exactly one 0x90 goes
    EXPECT_EQ(ScoreStreamTable.used[2], 2);
    EXPECT_EQ(ScoreStreamTable.used[3], 0);  // none from an empty stream
    const int32_t expected[] = {1, 1, 2, 0};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(PageStartTable.rows[1][slot], expected[slot]) << slot;
        EXPECT_GE(ScoreStreamTable.size[slot] - ScoreStreamTable.used[slot], kPageStartReserve) << slot;
    }
    // A score without a page has no row to record it in.
    PageStartTable.pageCount = 0;
    EXPECT_FALSE(ScoreStreams_MarkPageStart());
}

TEST_F(StaveGroupLookupsTest, ResetStreamStateEmptiesEveryRecognitionSlot) {
    Fill(RecogStreamTable, 0, {1, 2, 3});
    Fill(RecogStreamTable, 64, {0x88});
    RecogStream_Clear(99);  // outside the table: nothing
    ResetStreamState();
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        EXPECT_EQ(RecogStreamTable.used[slot], 0) << slot;
        EXPECT_EQ(RecogStreamTable.handle[slot], nullptr) << slot;
    }
}

}  // namespace
