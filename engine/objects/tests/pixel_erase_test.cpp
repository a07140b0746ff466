// The pixel eraser's triangle fill: pixel centres inside or on the left and right edges, flat triangles,
// clipping to the image.
#include "engine/objects/pixel_erase.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
