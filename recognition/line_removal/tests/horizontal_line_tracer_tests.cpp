// The horizontal line tracer on small drawn pages at 300 dpi (gap jump 3 columns, 6 for the limited
// forms; checkpoints 50 columns apart; runs of at most 30 rows): the step routines and their edges, lines
// that end in white, rise row by row, drop two rows, have gaps, or wander off at their end; and the three
// helpers of the same unit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/memory_blocks.h"
#include "recognition/line_removal/horizontal_line_tracer.h"

namespace {

struct Page {
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    std::vector<uint8_t> bits;
    PageImageHolder holder;

    Page(int32_t w, int32_t h, int32_t dpi = 300)
        : width(w), height(h), rowBytes((w + 31) / 32 * 4), bits(size_t(rowBytes) * size_t(h), 0) {
        holder.resolution = dpi;
        holder.width = w;
        holder.height = h;
    }
    void Set(int32_t x, int32_t y) {
        bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] |= uint8_t(1 << (x % 8));
    }
    // Ink on rows top .. top + thickness - 1 from column x0 to x1 (both included).
    void Line(int32_t x0, int32_t x1, int32_t top, int32_t thickness = 1) {
        for (int32_t y = top; y < top + thickness; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                Set(x, y);
            }
        }
    }
    const uint8_t* Row(int32_t y) const { return bits.data() + size_t(y) * size_t(rowBytes); }
};

class LineTracerTest : public ::testing::Test {
protected:
    void SetUp() override { LineTrace = LineTraceResults{}; }
    void TearDown() override { LineTrace = LineTraceResults{}; }
};

TEST_F(LineTracerTest, VerticalRunsAreCountedBothWaysAndCapped) {
    Page page(64, 100);
    page.Line(10, 10, 20, 5);  // rows 20 to 24
    page.Line(30, 30, 0, 60);  // a tall stem from the top row
    EXPECT_EQ(Column_VerticalRun(page.bits.data(), page.rowBytes, 10, 22, &page.holder), 5);
    EXPECT_EQ(Column_VerticalRun(page.bits.data(), page.rowBytes, 10, 20, &page.holder), 5);
    EXPECT_EQ(Column_VerticalRun(page.bits.data(), page.rowBytes, 30, 5, &page.holder), 30);  // dpi / 10
    EXPECT_EQ(Column_VerticalRun(page.bits.data(), page.rowBytes, 10, 30, &page.holder), 0);
    EXPECT_EQ(Column_VerticalRun(page.bits.data(), page.rowBytes, -1, 22, &page.holder), 0);
    EXPECT_EQ(Column_VerticalRun(page.bits.data(), page.rowBytes, 10, 100, &page.holder), 0);
}

TEST_F(LineTracerTest, StepsStopAtTheFirstWhiteSampleAndNeverPassTheEdges) {
    Page page(101, 60);
    page.Line(20, 60, 10, 3);  // samples from 30 every 4 columns
    page.Line(0, 100, 40);     // edge to edge
    const uint8_t* p = page.bits.data();
    const int32_t rb = page.rowBytes;
    LineTrace.thicknessSum = 0;
    EXPECT_EQ(LineTrace_StepRight(page.Row(11), 30, p, rb, 11, &page.holder), 62);  // 30 ... 58 ink
    EXPECT_EQ(LineTrace.thicknessSum, 8 * 3);
    LineTrace.thicknessSum = 0;
    EXPECT_EQ(LineTrace_StepLeft(page.Row(11), 30, p, rb, 11, &page.holder), 18);
    EXPECT_EQ(LineTrace.thicknessSum, 3 * 3);
    // Limits: the limited forms stop once past theirs.
    EXPECT_EQ(LineTrace_StepRightTo(page.Row(11), 30, p, rb, 11, 40, &page.holder), 42);
    EXPECT_EQ(LineTrace_StepLeftTo(page.Row(11), 58, p, rb, 11, 50, &page.holder), 50);
    // A line that runs to the edges: the steps end on the first and last columns, not beyond them.
    EXPECT_EQ(LineTrace_StepLeft(page.Row(40), 10, p, rb, 40, &page.holder), 0);
    EXPECT_EQ(LineTrace_StepRight(page.Row(40), 90, p, rb, 40, &page.holder), 100);
    EXPECT_EQ(LineTrace_StepLeftTo(page.Row(40), 10, p, rb, 40, -20, &page.holder), 0);
    EXPECT_EQ(LineTrace_StepRightTo(page.Row(40), 90, p, rb, 40, 500, &page.holder), 100);
}

TEST_F(LineTracerTest, ALineEndingInWhiteEndsAtTheFirstWhiteSample) {
    Page page(400, 100);
    page.Line(20, 100, 50, 3);
    LineTrace_Right(page.bits.data(), page.rowBytes, 30, 51, &page.holder);
    EXPECT_EQ(LineTrace.endX, 102);
    EXPECT_EQ(LineTrace.endY, 51);
    EXPECT_EQ(LineTrace.thicknessSum, 18 * 3);
    LineTrace_Left(page.bits.data(), page.rowBytes, 30, 51, &page.holder);
    EXPECT_EQ(LineTrace.endX, 18);
    EXPECT_EQ(LineTrace.topRow, 51);
    EXPECT_EQ(LineTrace.bottomRow, 51);
}

TEST_F(LineTracerTest, ALineRisingARowEveryFewColumnsIsFollowed) {
    // Two rows thick, one row higher every 10 columns from x 20 (row 100) to x 419 (row 61).
    Page page(600, 200);
    for (int32_t x = 20; x < 420; ++x) {
        page.Line(x, x, 100 - (x - 20) / 10, 2);
    }
    LineTrace_Right(page.bits.data(), page.rowBytes, 20, 100, &page.holder);
    // Row changes shortly before the end are taken back to the last checkpoint: checkpoints come at the
    // first row change 50 columns or more after the last one, and the line changes row every 10.
    EXPECT_LE(LineTrace.endX, 424);
    EXPECT_GE(LineTrace.endX, 420 - 50 - 10);
    EXPECT_NEAR(LineTrace.endY, 100 - (LineTrace.endX - 20) / 10, 2);
    EXPECT_LE(LineTrace.topRow, 67);
    EXPECT_EQ(LineTrace.bottomRow, 100);
}

TEST_F(LineTracerTest, ALineThatDropsTwoRowsGoesOnThere) {
    Page page(400, 100);
    page.Line(20, 100, 50);
    page.Line(100, 200, 52, 2);
    LineTrace_Right(page.bits.data(), page.rowBytes, 20, 50, &page.holder);
    EXPECT_EQ(LineTrace.endX, 204);
    EXPECT_EQ(LineTrace.endY, 52);
    EXPECT_EQ(LineTrace.topRow, 50);
    EXPECT_EQ(LineTrace.bottomRow, 52);
}

TEST_F(LineTracerTest, OneNarrowGapIsJumped) {
    // Samples from 20 land in both gaps (64 and 99); the first is jumped (to 67), the second ends it.
    Page page(400, 100);
    page.Line(20, 63, 50);
    page.Line(66, 98, 50);
    page.Line(101, 200, 50);
    LineTrace_Right(page.bits.data(), page.rowBytes, 20, 50, &page.holder);
    EXPECT_EQ(LineTrace.endX, 99);
    // A gap wider than dpi / 100 is not jumped; the limited form jumps up to dpi / 50.
    Page wide(400, 100);
    wide.Line(20, 63, 50);
    wide.Line(69, 200, 50);
    LineTrace_Right(wide.bits.data(), wide.rowBytes, 20, 50, &wide.holder);
    EXPECT_EQ(LineTrace.endX, 64);
    LineTrace_RightTo(wide.bits.data(), wide.rowBytes, 20, 50, 300, &wide.holder);
    EXPECT_EQ(LineTrace.endX, 202);
}

TEST_F(LineTracerTest, RowChangesShortlyBeforeTheEndAreTakenBack) {
    // Along row 100, down to row 101 at 204 (far from the start: a checkpoint), then down again to row
    // 102 only 20 columns on, ending at 244: that last wander is dropped, and the results are those of
    // the checkpoint, taken as the trace turned onto row 101.
    Page page(400, 200);
    page.Line(20, 200, 100);
    page.Line(190, 220, 101);
    page.Line(215, 240, 102);
    LineTrace_Right(page.bits.data(), page.rowBytes, 20, 100, &page.holder);
    EXPECT_EQ(LineTrace.endX, 204);
    EXPECT_EQ(LineTrace.endY, 101);
    EXPECT_EQ(LineTrace.bottomRow, 100);
}

TEST_F(LineTracerTest, AfterDriftingTwoRowsDownTheTraceDoesNotTurnBackUp) {
    // Down a row at 44 and again at 56; the line then goes back up a row at 68 and runs on to 300, where
    // it drops a row for good, 284 columns past the start. Turning back up is refused, so the trace ends
    // on its short wander, which is taken back to the start; had it turned, it would have reached 404.
    Page page(500, 200);
    page.Line(20, 40, 100);
    page.Line(40, 52, 101);
    page.Line(52, 64, 102);
    page.Line(64, 300, 101);
    page.Line(296, 400, 102);
    LineTrace_Right(page.bits.data(), page.rowBytes, 20, 100, &page.holder);
    EXPECT_EQ(LineTrace.endX, 20);
    EXPECT_EQ(LineTrace.endY, 100);
    // Without the first two drops the same line is followed to its end.
    Page straight(500, 200);
    straight.Line(20, 300, 101);
    straight.Line(296, 400, 102);
    LineTrace_Right(straight.bits.data(), straight.rowBytes, 20, 101, &straight.holder);
    EXPECT_EQ(LineTrace.endX, 404);
    EXPECT_EQ(LineTrace.endY, 102);
}

TEST_F(LineTracerTest, StartsOutsideThePageFindNothing) {
    Page page(64, 64);
    page.Line(0, 63, 10);
    LineTrace_Right(page.bits.data(), page.rowBytes, 70, 10, &page.holder);
    EXPECT_EQ(LineTrace.endX, 70);
    EXPECT_EQ(LineTrace.thicknessSum, 0);
    LineTrace_Left(page.bits.data(), page.rowBytes, 10, -1, &page.holder);
    EXPECT_EQ(LineTrace.thicknessSum, 0);
    LineTrace_Left(nullptr, page.rowBytes, 10, 10, &page.holder);
    EXPECT_EQ(LineTrace.thicknessSum, 0);
}

TEST(LineTracerHelpers, RemovingAnEntryFromFourArrays) {
    int32_t a[] = {1, 2, 3, 4}, b[] = {5, 6, 7, 8}, c[] = {9, 10, 11, 12}, d[] = {13, 14, 15, 16};
    int32_t count = 4;
    Arrays4_RemoveAt(a, b, c, d, &count, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int32_t>(a, a + 3), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(std::vector<int32_t>(d, d + 3), (std::vector<int32_t>{13, 15, 16}));
    Arrays4_RemoveAt(a, b, c, d, &count, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::vector<int32_t>(b, b + 2), (std::vector<int32_t>{5, 7}));
    Arrays4_RemoveAt(a, b, c, d, &count, 2);  // past the count
    Arrays4_RemoveAt(a, b, c, d, &count, -1);
    EXPECT_EQ(count, 2);
}

TEST(LineTracerHelpers, InkPercentOfASprite) {
    struct Case {
        int32_t width, height;
        int inkedRows;
        int32_t percent;
    };
    // Every eighth byte of rows of 8 bytes: the first byte of each row.
    for (const Case c : {Case{64, 10, 3, 30}, Case{64, 10, 0, 0}, Case{32, 1, 0, 100}}) {
        void* block = nullptr;
        const long capacity = kSpritePixelOffset + long(c.width / 8) * c.height + 64;
        ASSERT_TRUE(Mem_Alloc(&block, capacity));
        auto* area = static_cast<sprite_areainfo*>(block);
        area->size = int32_t(capacity);
        area->sproff = kSpriteAreaHeaderBytes;
        ASSERT_EQ(Sprite_Create(area, "page", c.width, c.height, kSpriteMode1Bit), nullptr);
        uint8_t* rows = Sprite_Pixels(area);
        for (int r = 0; r < c.inkedRows; ++r) {
            rows[r * ((c.width + 31) / 32 * 4)] = 0x01;
        }
        PageImageHolder holder;
        std::strcpy(holder.spriteName, "page");
        EXPECT_EQ(Sprite_InkPercent(area, &holder), c.percent) << c.width << " x " << c.height;
        std::strcpy(holder.spriteName, "other");
        EXPECT_EQ(Sprite_InkPercent(area, &holder), 0);
        Mem_Free(&block);
    }
}

TEST(LineTracerHelpers, SnappingToTheLineNearAColumn) {
    Page page(64, 40);
    page.Line(16, 23, 20);  // byte 2 full on row 20
    page.Line(16, 20, 26);  // byte 2 with 5 ink pixels on row 26
    page.Line(0, 7, 5);     // byte 0 full on row 5
    const uint8_t* p = page.bits.data();
    struct Case {
        const char* name;
        int32_t x, y, search;
        bool flag;
        int32_t expected;
    };
    const Case kCases[] = {
        {"already on the line", 18, 20, 3, true, 20},
        {"the nearest full row within reach", 18, 18, 3, true, 20},
        {"out of reach: the row with more ink", 18, 28, 3, true, 26},
        {"nothing better in reach", 18, 10, 2, true, 10},
        {"the byte before the column's", 26, 22, 3, false, 20},
        {"the row's first byte, never before it", 3, 7, 3, false, 5},
    };
    for (const Case& c : kCases) {
        int32_t y = c.y;
        Column_SnapToLine(p, page.rowBytes, c.x, &y, c.search, c.flag, &page.holder);
        EXPECT_EQ(y, c.expected) << c.name;
    }
}

}  // namespace
