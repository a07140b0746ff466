// The pixel eraser: the triangle fill (pixel centres inside or on the left and right edges, flat
// triangles, clipping to the image), runs clipped like triangles, and cutting out and counting objects
// through their outlines, at the page's edges too.
#include "engine/objects/pixel_erase.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/stem_finder.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

struct Span {
    int32_t row, x0, x1;
    bool operator==(const Span&) const = default;
};

std::vector<Span> Spans(const EraseTriangle& t, int width = 100, int height = 100) {
    std::vector<Span> out;
    Pixerase_TriangleSpans(t, width, height, [&](int32_t r, int32_t a, int32_t b) {
        out.push_back({r, a, b});
    });
    return out;
}

TEST(PixelErase, TrianglesCoverPixelCentres) {
    // A right triangle with its flat top edge on row 10: rows 10 to 13.
    const EraseTriangle t{{10, 10, 14}, {20, 24, 20}};
    EXPECT_EQ(Spans(t), (std::vector<Span>{{10, 20, 24}, {11, 20, 23}, {12, 20, 22}, {13, 20, 21}}));
    // Three corners on one row cover nothing.
    EXPECT_TRUE(Spans({{10, 10, 10}, {0, 5, 9}}).empty());
    // Rows outside the image are skipped and spans end before the last column.
    const auto clipped = Spans({{-3, -3, 3}, {90, 130, 90}}, 100, 2);
    ASSERT_EQ(clipped.size(), 2u);
    EXPECT_EQ(clipped[0].row, 0);
    EXPECT_EQ(clipped[0].x1, 99);
}

class PixelEraseTest : public ObjectsTest {};

TEST_F(PixelEraseTest, ShapesEraseTheirTrianglesAndRuns) {
    TestPicture p(64, 32);
    DrawBox(p, 0, 0, 32, 64);
    LoadPlainPage(p);
    const EraseTriangle t[2] = {{{4, 4, 12}, {4, 20, 4}}, {{12, 4, 12}, {20, 20, 4}}};
    const EraseRun r[1] = {{40, 2, 30}};
    Pixerase_EraseShape(1, r, 2, t);
    EXPECT_EQ(Onebpp_RowCount(6, 4, 20), 0);
    EXPECT_EQ(Onebpp_RowCount(12, 4, 20), 16) << "the bottom row is excluded";
    EXPECT_EQ(Onebpp_ColumnCount(40, 2, 30), 0);
    EXPECT_EQ(Onebpp_ColumnCount(40, 30, 32), 2);
    Pixerase_ErasePixel(31, 63);
    Pixerase_ErasePixel(-1, 70);  // outside: nothing
    EXPECT_EQ(Onebpp_RowCount(31, 60, 64), 3);
    EXPECT_ENGINE_STOP(Pixerase_EraseShape(1, nullptr, 0, nullptr), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Pixerase_EraseShape(0, nullptr, 1, nullptr), kEngineTagBadArgument);
}

TEST(PixelErase, RunsAreClippedLikeTriangleSpans) {
    struct Case {
        EraseRun run;
        std::vector<Span> spans;
    };
    const Case kCases[] = {
        {{5, 2, 4}, {{2, 5, 6}, {3, 5, 6}}},
        {{5, -2, 1}, {{0, 5, 6}}},  // rows above the image are skipped
        {{5, 9, 14}, {{9, 5, 6}}},  // and below it
        {{-1, 0, 3}, {}},           // a column left of the image
        {{10, 0, 3}, {}},           // right of it
        {{9, 0, 2}, {}},            // the last column, as a triangle's span, ends before it
        {{3, 4, 4}, {}},            // no rows
    };
    for (const Case& c : kCases) {
        std::vector<Span> out;
        Pixerase_RunSpans(c.run, 10, 10, [&](int32_t r, int32_t a, int32_t b) { out.push_back({r, a, b}); });
        EXPECT_EQ(out, c.spans) << "run at column " << c.run.column << " rows " << c.run.first << ".."
                                << c.run.end;
    }
}

class PixelCutTest : public ObjectsTest {
protected:
    // A stem of width 2 over rows [y0, y1) at column x.
    int AddStem(int x, int y0, int y1) { return Findstem_Add(StemRecord{y0, x, y1 - 1, x, 2048, 100, 0}); }
};

TEST_F(PixelCutTest, CuttingOutAStemErasesItAndKeepsItsBlackBox) {
    TestPicture p(64, 80);
    DrawBox(p, 10, 20, 50, 22);  // the stem
    DrawBox(p, 30, 40, 32, 60);  // something else
    DrawBox(p, 60, 10, 70, 12);  // a stroke shorter than a space
    LoadPlainPage(p);
    const int stem = AddStem(20, 10, 50);
    const int shortStem = AddStem(10, 60, 70);

    ObjectImage image = Pixerase_CutObject(kEraseStem, stem);
    EXPECT_EQ(image.top, 10);
    EXPECT_EQ(image.left, 20);
    EXPECT_EQ(image.height, 40);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.kind, kEraseStem);
    EXPECT_EQ(image.index, stem);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.pixels[0] & 0xF, 0xFu) << "rows 0 and 1 of the picture are black";
    EXPECT_EQ(Onebpp_RowCountArea(0, 0, 80, 30), 20) << "the stem is gone, the short stroke stays";
    EXPECT_EQ(Onebpp_RowCountArea(30, 40, 32, 60), 40) << "its neighbour stays";
    Pixerase_FreeImage(&image);

    // Too short to keep its pixels, but erased all the same.
    ObjectImage small = Pixerase_CutObject(kEraseStem, shortStem);
    EXPECT_EQ(small.height, 10);
    EXPECT_EQ(small.width, 2);
    EXPECT_EQ(small.pixels, nullptr);
    EXPECT_EQ(Onebpp_RowCountArea(0, 0, 80, 30), 0);

    // Nothing black left where the stem was: an empty cut.
    ObjectImage empty = Pixerase_CutObject(kEraseStem, stem);
    EXPECT_EQ(empty.top, -1);
    EXPECT_EQ(empty.left, -1);
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.pixels, nullptr);

    EXPECT_ENGINE_STOP(Pixerase_CutObject(3, 0), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Pixerase_CutObject(kEraseStem, 2), kEngineTagBadIndex);
}

TEST_F(PixelCutTest, OutlinesReachingPastThePageAreClipped) {
    TestPicture p(40, 40);
    DrawBox(p, 0, 0, 40, 2);    // a stroke down the left edge, from the top row to the last
    DrawBox(p, 0, 38, 40, 40);  // and down the right edge
    LoadPlainPage(p);
    const int left = AddStem(0, 0, 40);
    const int right = AddStem(39, 0, 40);
    ObjectImage a = Pixerase_CutObject(kEraseStem, left);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.height, 40);
    EXPECT_EQ(a.width, 2);
    Pixerase_FreeImage(&a);
    ObjectImage b = Pixerase_CutObject(kEraseStem, right);
    EXPECT_EQ(b.left, 38) << "the last column is never reached";
    EXPECT_EQ(b.width, 1);
    Pixerase_FreeImage(&b);
    EXPECT_EQ(Onebpp_ColumnCount(39, 0, 40), 40);
}

TEST_F(PixelCutTest, CountingMeetsTheOutlineAndLeavesThePage) {
    TestPicture p(64, 80);
    DrawBox(p, 10, 20, 50, 22);
    LoadPlainPage(p);
    const int stem = AddStem(20, 10, 50);
    // The outline covers columns 18..23 (h = 1, one more each side) on rows 9..50.
    std::vector<uint8_t> mask(10 * 10, 0);
    for (int r = 0; r < 10; ++r) {
        mask[r * 10 + 2] = 1;  // column 20 of a window at (left 18, top 20)
    }
    const OverlapCount inside = Pixerase_CountOverlap(kEraseStem, stem, mask.data(), 18, 20, 28, 30);
    const OverlapCount outside = Pixerase_CountOverlap(kEraseStem, stem, mask.data(), 40, 20, 50, 30);
    EXPECT_GT(inside.met, 0);
    EXPECT_EQ(inside.onMask, 10);
    EXPECT_EQ(outside.met, inside.met);
    EXPECT_EQ(outside.onMask, 0);
    EXPECT_EQ(Onebpp_RowCountArea(10, 20, 50, 22), 80) << "counting changes nothing";
}

}  // namespace
