// The runs of a line picture and the cut finder's cells.
#include "engine/text/character_cuts.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/heap_arena.h"
#include "engine/tests/engine_test_support.h"
#include "engine/text/line_runs.h"
#include "engine/text/tests/text_picture.h"

namespace {

class CutsTest : public ::testing::Test {
protected:
    void TearDown() override {
        Findcuts_FreeAll();
        TextRead_FreeRuns();
    }
    CutSummary Cut(const std::vector<std::string>& rows, int maxCells = 1600) {
        LinePicture picture(rows);
        TextRead_ExtractRuns(picture.block.data());
        columns_.assign(static_cast<size_t>(picture.width), -1);
        EngineArray<TextRun>& runs = TextRead_Runs();
        return Findcuts_Run(runs.records, runs.count, picture.width, picture.height, columns_.data(),
                            maxCells);
    }
    std::vector<std::vector<int>> Boxes() const {
        std::vector<std::vector<int>> boxes;
        const EngineArray<CutCell>& cells = Findcuts_Cells();
        for (int i = 0; i < cells.count; ++i) {
            const CutCell& c = cells.At(i);
            boxes.push_back({c.left, c.top, c.right, c.bottom});
        }
        return boxes;
    }
    std::vector<int32_t> columns_;
};

TEST_F(CutsTest, RunsComeSortedByColumnThenTop) {
    // Column 1 holds two runs, the second ending on the last row; column 33 lies in the second word.
    std::vector<std::string> rows = {
        ".#................................#",
        ".#.#..............................#",
        "...#..............................#",
        ".#.................................",
    };
    LinePicture picture(rows);
    TextRead_ExtractRuns(picture.block.data());
    const EngineArray<TextRun>& runs = TextRead_Runs();
    std::vector<std::vector<int>> got;
    for (int i = 0; i < runs.count; ++i) {
        got.push_back({runs.At(i).x, runs.At(i).top, runs.At(i).end});
    }
    EXPECT_EQ(got, (std::vector<std::vector<int>>{{1, 0, 2}, {1, 3, 4}, {3, 1, 3}, {34, 0, 3}}));
}

TEST_F(CutsTest, SeparateLettersAreCellsWithWhiteGaps) {
    // Three solid letters 6 wide and 12 high, 2 and 8 columns apart.
    const CutSummary s = Cut(::Boxes(40, 14, {{2, 1, 8, 13}, {10, 1, 16, 13}, {24, 1, 30, 13}}));
    EXPECT_EQ(s.cells, 3);
    EXPECT_EQ(s.ink, 3 * 6 * 12);
    EXPECT_EQ(s.inkedColumns2, 2 * 18);
    EXPECT_EQ(s.size, 24) << "twice the mean column extent";
    EXPECT_EQ(Boxes(), (std::vector<std::vector<int>>{{2, 1, 8, 13}, {10, 1, 16, 13}, {24, 1, 30, 13}}));
    const EngineArray<CutCell>& cells = Findcuts_Cells();
    EXPECT_EQ(cells.At(1).cutCost, 0);
    EXPECT_EQ(cells.At(2).cutCost, 0);
    EXPECT_GT(cells.At(1).gapMeasure, 0);
    EXPECT_GT(cells.At(2).gapMeasure, cells.At(1).gapMeasure) << "the wider gap measures wider";
    EXPECT_EQ(columns_[2], 12 + 12) << "ink plus extent";
    EXPECT_EQ(columns_[9], 0);
}

TEST_F(CutsTest, ThinJointIsCutAndCosts) {
    // Two letters joined by a bridge two rows thick: the weakest columns of the joint's chain are cut at
    // both ends, leaving the bridge between two cut boundaries.
    const CutSummary s = Cut(::Boxes(30, 14, {{2, 1, 9, 13}, {9, 10, 13, 12}, {13, 1, 20, 13}}));
    ASSERT_EQ(s.cells, 3);
    EXPECT_EQ(Boxes(), (std::vector<std::vector<int>>{{2, 1, 10, 13}, {10, 10, 12, 12}, {12, 1, 20, 13}}));
    const EngineArray<CutCell>& cells = Findcuts_Cells();
    for (int i : {1, 2}) {
        EXPECT_GT(cells.At(i).cutCost, 0) << "boundary " << i << " was a cut";
        EXPECT_EQ(cells.At(i).gapMeasure, 0);
    }
    // Every run belongs to one of the cells, and the cut runs are marked.
    const EngineArray<TextRun>& runs = TextRead_Runs();
    int cut = 0;
    for (int i = 0; i < runs.count; ++i) {
        EXPECT_GT(runs.At(i).label, 0);
        cut += runs.At(i).cut;
    }
    EXPECT_GE(cut, 2);
}

TEST_F(CutsTest, SmallPiecesMergeOnlyWhenLinked) {
    // A dot above a stem stays a cell of its own (no link); a nub hanging from a letter by a one-row
    // joint is cut off and merged back (one link).
    const CutSummary dotted = Cut(::Boxes(30, 16, {{5, 1, 7, 3}, {5, 5, 7, 15}, {12, 3, 20, 15}}));
    EXPECT_EQ(dotted.cells, 3);
    const CutSummary nub = Cut(::Boxes(30, 16, {{4, 3, 12, 15}, {12, 14, 13, 15}, {13, 13, 15, 15}}));
    EXPECT_EQ(nub.cells, 1);
    EXPECT_EQ(Boxes(), (std::vector<std::vector<int>>{{4, 3, 15, 15}}));
}

TEST_F(CutsTest, EdgesOfThePictureAreNeverCut) {
    // The joint lies in the first column (m = 1 for small letters): the letter stays whole.
    const CutSummary s = Cut(::Boxes(12, 14, {{0, 5, 1, 7}, {1, 1, 8, 13}}));
    EXPECT_EQ(s.cells, 1);
}

TEST_F(CutsTest, EmptyAndImpossiblePictures) {
    const CutSummary empty = Cut(::Boxes(20, 10, {}));
    EXPECT_EQ(empty.cells, 0);
    EXPECT_EQ(empty.ink, 0);
    std::vector<int32_t> columns(1);
    EXPECT_ENGINE_STOP(Findcuts_Run(nullptr, 0, 0, 10, columns.data(), 1600), kEngineTagBadArgument);
}

TEST_F(CutsTest, CellLimitLeavesTheRestUnlabelled) {
    const CutSummary s = Cut(::Boxes(60, 14, {{2, 1, 8, 13}, {20, 1, 26, 13}, {40, 1, 46, 13}}), 2);
    EXPECT_EQ(s.cells, 2);
    const EngineArray<TextRun>& runs = TextRead_Runs();
    EXPECT_EQ(runs.At(runs.count - 1).label, 0);
}

TEST_F(CutsTest, GapInkRaisesCutCostsOfInkedBoundaries) {
    Cut(::Boxes(30, 14, {{2, 1, 9, 13}, {9, 10, 13, 12}, {13, 1, 20, 13}}));
    EngineArray<CutCell>& cells = Findcuts_Cells();
    ASSERT_EQ(cells.count, 3);
    const int32_t before = cells.At(1).cutCost;
    // Every column dense: the lowest value between the cells lies above half the mean.
    std::vector<int32_t> flat(30, 100);
    Findcuts_GapInk(flat.data(), 30);
    EXPECT_EQ(cells.At(1).cutCost, ((100 - 50) * 5120 / 100 + before) / 2);
}

}  // namespace

namespace {

TEST_F(CutsTest, FloodOfManyNeighboursStaysInItsList) {
    // One tall run beside 2,500 one-row runs: more neighbours than the flood's list holds. The runs that
    // find no room become cells of their own; nothing is written past the list.
    std::vector<std::string> rows(5000, "#..");
    for (size_t y = 0; y < rows.size(); y += 2) {
        rows[y][1] = '#';
    }
    const CutSummary s = Cut(rows);
    EXPECT_GT(s.cells, 1);
    const EngineArray<TextRun>& runs = TextRead_Runs();
    for (int i = 0; i < runs.count; ++i) {
        ASSERT_GT(runs.At(i).label, 0) << "run " << i;
    }
}

}  // namespace
