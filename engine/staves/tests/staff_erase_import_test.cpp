// Erasing the staff lines from the page image, and loading staves found outside the engine.
#include <gtest/gtest.h>

#include <vector>

#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/staves/tests/staves_test_support.h"
#include "score/staves/stave_records.h"

namespace {

// The fields the import reads: ends, top line, five lines, system 0.
StaveRecord ImportRecord(int left, int right, int top) {
    StaveRecord r{};
    r.leftX = int16_t(left);
    r.rightX = int16_t(right);
    r.topY = int16_t(top);
    r.bottomY = int16_t(top + 80);
    r.lines = 5;
    return r;
}

int InkIn(int y0, int y1, int x0, int x1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += Onebpp_GetPixel(Onebpp_Page().block, y, x);
        }
    }
    return n;
}

TEST_F(StavesTest, ErasingTakesBareLinesAndKeepsAStemThroughThem) {
    TestPicture p(1400, 300);
    DrawStave(p, {100, 1300, 100});
    DrawVertical(p, 700, 60, 220, 3);  // a stem through every line
    ASSERT_EQ(RunPrepass(p), kPrepassFound) << DescribeStaves();
    ASSERT_EQ(Findstav_Count(), 1);
    Findstav_EraseLines();
    // The bare lines are gone, away from the stem.
    EXPECT_EQ(InkIn(90, 200, 100, 680), 0);
    EXPECT_EQ(InkIn(90, 200, 725, 1300), 0);
    // The stem keeps its pixels inside every line band.
    for (int k = 0; k < 5; ++k) {
        const int y = 100 + 20 * k;
        EXPECT_EQ(InkIn(y, y + 3, 700, 703), 9) << "line " << k;
    }
    EXPECT_EQ(InkIn(60, 220, 700, 703), 3 * 160);
}

TEST_F(StavesTest, ErasingWithoutStavesLeavesThePage) {
    TestPicture p(200, 100);
    DrawVertical(p, 50, 10, 90, 3);
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    Findstav_EraseLines();
    EXPECT_EQ(InkIn(0, 100, 0, 200), 240);
}

// Records of three and two lines gain a line in each space, the lines they gain beyond their own
// count included.
TEST_F(StavesTest, ThreeAndTwoLineRecordsAreImportedWithTheirSpacesSplit) {
    struct Case {
        int lines;
        int imported;
    };
    for (const Case c : {Case{3, 5}, Case{2, 3}}) {
        SCOPED_TRACE(c.lines);
        TestPicture p(1400, 300);
        // Lines 20 pixels apart: imported, its spaces are split.
        DrawStave(p, {100, 1300, 100, c.lines, 20, 3});
        EngineInit();
        ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
        StaveRecord record{};
        record.leftX = 100;
        record.rightX = 1300;
        record.topY = 101;
        record.bottomY = int16_t(101 + 20 * (c.lines - 1));
        record.lines = int16_t(c.lines);
        record.system = 0;
        std::vector<int16_t> samples(6 * 1024, 0);
        for (int k = 1; k < c.lines; ++k) {
            for (int i = 0; i < 1024; ++i) {
                samples[k * 1024 + i] = int16_t(20 * k);
            }
        }
        EXPECT_EQ(EngineImportStaves(&record, samples.data(), 1, nullptr, nullptr), 0);
        ASSERT_EQ(Findstav_Count(), 1);
        EXPECT_EQ(Findstav_NumLines(0), c.imported);
        for (int k = 0; k < c.imported; ++k) {
            EXPECT_NEAR(Findstav_LineY(0, k, 700), 101 + 10 * k, 1) << "line " << k;
        }
        EXPECT_NEAR(Findstav_Spacing(0), 10 * 1024, 300);
        EXPECT_GT(Findstav_PageThickness(), 0);
        EngineFreeAll(true);
    }
}

TEST_F(StavesTest, ImportedRecordsAreClampedToThePageAndAligned) {
    TestPicture p(1400, 400);
    DrawStave(p, {100, 1300, 100});
    DrawStave(p, {100, 1300, 250});
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    StaveRecord records[2] = {};
    records[0] = ImportRecord(-50, 1300, 101);
    records[1] = ImportRecord(130, 5000, 251);
    std::vector<int16_t> samples(2 * 6 * 1024, 0);
    for (int st = 0; st < 2; ++st) {
        for (int k = 0; k < 5; ++k) {
            for (int i = 0; i < 1024; ++i) {
                samples[st * 6144 + k * 1024 + i] = static_cast<int16_t>(20 * k);
            }
        }
    }
    std::vector<int> progress;
    static std::vector<int>* sink;
    sink = &progress;
    EngineImportStaves(
        records, samples.data(), 2, [](int v) { sink->push_back(v); }, nullptr);
    EXPECT_EQ(progress, (std::vector<int>{30, 50, 60, 70, 80, 90, 100}));
    ASSERT_EQ(Findstav_Count(), 2);
    // One system: both get the same (skew-corrected, here level) ends, within the page.
    EXPECT_EQ(Findstav_Left(0), Findstav_Left(1));
    EXPECT_EQ(Findstav_Right(0), Findstav_Right(1));
    EXPECT_GE(Findstav_Left(0), 0);
    EXPECT_LE(Findstav_Right(1), 1399);
    EXPECT_EQ(Findstav_Group(1), 0);
}

// A bracket and brace strokes left of a stave put ink on every line's row: the import's refinement keeps
// the record's left end there, while the right end still runs on along lines that go on past the record's.
TEST_F(StavesTest, AnImportedStaveIsNotExtendedLeftThroughABracket) {
    TestPicture p(1400, 300);
    DrawStave(p, {100, 1300, 100});
    DrawVertical(p, 90, 70, 210, 6);
    for (const int x : {40, 55, 70}) {
        DrawVertical(p, x, 60, 220, 3);
    }
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    ImportFlatStave(100, 1200, 101, 20, 0);
    ASSERT_EQ(Findstav_Count(), 1);
    EXPECT_GE(Findstav_Left(0), 100);
    EXPECT_LE(Findstav_Left(0), 102);
    EXPECT_GT(Findstav_Right(0), 1220);
}

// A stave that falls 30 rows across a page whose other staves run level, imported with its own line
// shapes, but for its last columns, where the record puts its top line a row high (as a shape sampled
// on a noisy line may). The refinement must keep the top line on its ink along the whole stave: matched
// by only those last columns, it was once redrawn from there at the page's slope, 29 rows below its
// ink at its left end.
TEST_F(StavesTest, AnImportedFallingStaveKeepsItsTopLineWhereItsRecordIsARowHigh) {
    // 1,024 columns: one line sample a column, so that the record's rows are the ink's own exactly.
    constexpr int kLeft = 100, kRight = 1124, kTop = 100, kFall = 30, kGap = 30;
    TestPicture p(1300, 900);
    for (const int top : {300, 450, 600, 750}) {
        DrawStave(p, {kLeft, kRight, top});
    }
    const auto row = [&](int x) { return kTop + (x - kLeft) * kFall / (kRight - kLeft); };
    for (int x = kLeft; x < kRight; ++x) {
        for (int k = 0; k < 5; ++k) {
            for (int t = 0; t < 3; ++t) {
                p.Set(row(x) + k * kGap + t, x);
            }
        }
    }
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    StaveRecord record = ImportRecord(kLeft, kRight, kTop + 1);
    record.bottomY = int16_t(kTop + 1 + 4 * kGap);
    std::vector<int16_t> samples(6 * 1024, 0);
    for (int i = 0; i < 1024; ++i) {
        const int x = kLeft + i;
        for (int k = 0; k < 5; ++k) {
            // The middle row of each line; the top line's last 20 samples a row above it.
            const bool high = k == 0 && i >= 1004;
            samples[size_t(k * 1024 + i)] = int16_t(row(x) + 1 + k * kGap - (high ? 1 : 0) - (kTop + 1));
        }
    }
    EngineImportStaves(&record, samples.data(), 1, nullptr, nullptr);
    ASSERT_EQ(Findstav_Count(), 1);
    for (const int x : {110, 300, 600, 900, 1110}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(Findstav_LineY(0, 0, x), row(x) + 1, 1);
        EXPECT_NEAR(Findstav_LineY(0, 4, x), row(x) + 1 + 4 * kGap, 1);
    }
    EXPECT_NEAR(Findstav_Spacing(0), kGap * 1024, 300);
}

}  // namespace
