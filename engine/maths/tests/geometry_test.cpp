// Plane geometry, the point index, the line fit and the line-end point index.
#include "engine/maths/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "engine/heap_arena.h"
#include "engine/maths/line_fit.h"
#include "engine/maths/point_index.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/vertical_segments.h"
#include "engine/tests/engine_test_support.h"

namespace {

// Checks four parts that build on plane points: segment geometry, a cell index over points,
// least-squares line fits and the index of line ends on a page. The point index stores item
// numbers and asks a callback for their coordinates, which the tests serve from a global list. The
// line-end tests need a loaded page image, since its size bounds the points that may be added.
// Ranges in both indexes leave out their far edges.
GeomPoint P(int a, int b) {
    return {{a, b}};
}
GeomSegment S(int a0, int a1, int b0, int b1) {
    return {P(a0, a1), P(b0, b1)};
}

TEST(Geometry, ProjectionAndSignedDistance) {
    const GeomSegment s = S(0, 0, 10, 0);
    struct Case {
        GeomPoint p;
        int32_t projection;
        int32_t distance;
    };
    // The projection is in 1/1024 of the segment's length: 3 along a length of 10 gives 3 x 1024 /
    // 10 = 307. The sign of the distance tells the side, positive here for a larger second
    // coordinate.
    const Case cases[] = {{P(10, 0), 1024, 0}, {P(0, 0), 0, 0},   {P(5, 0), 512, 0},
                          {P(0, 1), 0, 1},     {P(0, -1), 0, -1}, {P(3, 7), 307, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(Geom_ProjParam(&c.p, &s), c.projection);
        EXPECT_EQ(Geom_SignedDistance(&c.p, &s), c.distance);
    }
    const GeomSegment point = S(4, 4, 4, 4);
    const GeomPoint p = P(7, 8);
    // A segment of length 0 has no direction, so the projection answers INT_MAX and the distance
    // becomes the plain one between points: 3 and 4 apart gives 5.
    EXPECT_EQ(Geom_ProjParam(&p, &point), INT_MAX);
    EXPECT_EQ(Geom_SignedDistance(&p, &point), 5);
    const GeomSegment far = S(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // no overflow at the ends of the range
    const GeomPoint middle = P(0, 0);
    EXPECT_EQ(Geom_ProjParam(&middle, &far), 512);
    // The true length is about 6.07 x 10^9, so the result is held at INT_MAX.
    EXPECT_EQ(Geom_Distance(&far.a, &far.b), INT_MAX);
    EXPECT_ENGINE_STOP(Geom_Distance(nullptr, &p), kEngineTagBadArgument);
}

TEST(Geometry, DirectionsNearnessAndUnion) {
    const GeomSegment s = S(0, 0, 10, 0), t = S(0, 2, 10, 2), back = S(10, 0, 0, 0);
    EXPECT_TRUE(Geom_SameDirection(&s, &t));
    EXPECT_FALSE(Geom_SameDirection(&s, &back));
    EXPECT_TRUE(Geom_SegmentNear(&s, &t, -3, -1));  // s lies 2 on the negative side of t
    EXPECT_FALSE(Geom_SegmentNear(&s, &t, 1, 3));
    // Box values run left, top, right, bottom; the union takes the smaller of the first two and
    // the larger of the last two.
    const EngineBox u = Geom_RectUnion({0, 0, 10, 10}, {5, -5, 20, 5});
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.top, -5);
    EXPECT_EQ(u.right, 20);
    EXPECT_EQ(u.bottom, 10);
}

// The index takes a plain function without context, so the keys have to be global. An item number
// without a key makes at() throw instead of reading past the list.
std::vector<GrangeKey> g_keys;
GrangeKey KeyOf(int item) {
    return g_keys.at(static_cast<size_t>(item));
}

TEST(PointIndex, CellSizesFromTheHints) {
    struct Case {
        int hint, shift;
    };
    // The cell side is a power of two near the hint: 3 gives 4, 10 gives 8 and 100 gives 128.
    // Hints of 0 and 1 both give a side of 1.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 2}, {10, 3}, {20, 4}, {32, 5}, {100, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(Grange_CellShift(c.hint), c.shift) << c.hint;
    }
    Grange* index = nullptr;
    int width = 0, height = 0;
    Grange_Create(&index, KeyOf, 32, 32, 100, 20);
    Grange_CellSize(index, &width, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 8) << "a bound of 20 below the hint makes the hint 10";
    // Creating through a pointer that already holds an index stops. Grange_Free sets the pointer
    // back to null, so in the next check it is the hint of 0 that causes the stop.
    EXPECT_ENGINE_STOP(Grange_Create(&index, KeyOf, 32, 32, 100, 20), kEngineTagBadArgument);
    Grange_Free(&index);
    EXPECT_EQ(index, nullptr);
    EXPECT_ENGINE_STOP(Grange_Create(&index, KeyOf, 0, 32, 100, 20), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Grange_Create(nullptr, KeyOf, 32, 32, 100, 20), kEngineTagBadArgument);
}

TEST(PointIndex, QueryOrderLimitAndRemoval) {
    // With cells of 32, items 0 and 2 share the first cell, 3 lies in the cell below, 1 in the
    // next column and 4 in the last. The order expected further down follows from this.
    g_keys = {{5, 5}, {40, 5}, {6, 6}, {5, 40}, {99, 99}};
    Grange* index = nullptr;
    Grange_Create(&index, KeyOf, 32, 32, 100, 100);
    Grange_AddRange(&index, 5);
    int out[8];
    ASSERT_EQ(Grange_Query(&index, 0, 0, 100, 100, out, 8), 5);
    // Cell columns left to right, rows top to bottom within a column, each chain newest first.
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{2, 0, 3, 1, 4}));
    // The last argument is the room in out; the query ends there and answers the number written,
    // not the number of matches.
    EXPECT_EQ(Grange_Query(&index, 0, 0, 100, 100, out, 2), 2);
    // The far edges are not included: item 2 at (6, 6) is left out and item 0 at (5, 5) is found.
    EXPECT_EQ(Grange_Query(&index, 5, 5, 6, 6, out, 8), 1);
    EXPECT_EQ(out[0], 0);
    // An inverted range is empty, and one that reaches beyond the bounds is still answered;
    // neither stops the engine.
    EXPECT_EQ(Grange_Query(&index, 50, 50, 40, 40, out, 8), 0);
    EXPECT_EQ(Grange_Query(&index, -10, -10, 1000, 1000, out, 8), 5);
    EXPECT_EQ(Grange_Remove(&index, 0), 0);
    // Removing an item that is no longer there is reported with -1 and does not stop.
    EXPECT_EQ(Grange_Remove(&index, 0), -1);
    EXPECT_EQ(Grange_Query(&index, 0, 0, 32, 32, out, 8), 1);
    EXPECT_EQ(out[0], 2);
    // The bounds are 100, so a coordinate of 100 is the first one outside.
    g_keys.push_back({100, 0});
    EXPECT_ENGINE_STOP(Grange_Add(&index, 5), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Grange_Query(&index, 0, 0, 1, 1, out, 0), kEngineTagBadArgument);
    // One item may be entered many times; the query afterwards is cut off by the room for 8.
    for (int i = 0; i < 25000; ++i) {  // growth past the first 10,000 entries
        Grange_Add(&index, 4);
    }
    EXPECT_EQ(Grange_Query(&index, 99, 99, 100, 100, out, 8), 8);
    Grange_Free(&index);
}

TEST(LineFit, ExactFits) {
    const int32_t xs[3] = {0, 1, 2}, ys[3] = {1, 3, 5};
    const LineFit fit = Lsq_FitLine(xs, ys, 3);
    EXPECT_DOUBLE_EQ(fit.slope, 2.0);
    EXPECT_DOUBLE_EQ(fit.intercept, 1.0);
    EXPECT_DOUBLE_EQ(fit.residual, 0.0);
    EXPECT_EQ(fit.count, 3);
    // A single point gives no slope, so the fit is the level line through its y.
    const LineFit one = Lsq_FitLine(xs + 1, ys + 1, 1);
    EXPECT_EQ(one.slope, 0.0);
    EXPECT_EQ(one.intercept, 3.0);
    EXPECT_EQ(one.count, 1);
    // Long lines far from the origin lose nothing in the sums.
    const int32_t farX[2] = {2000000000, 2000000002}, farY[2] = {-2000000000, -1999999998};
    EXPECT_DOUBLE_EQ(Lsq_FitLine(farX, farY, 2).slope, 1.0);
    const int32_t weights[3] = {1, 1, 2};
    const int32_t noisyY[3] = {1, 3, 6};
    const LineFit weighted = Lsq_FitLineWeighted(xs, noisyY, weights, 3);
    // With weights 1, 1, 2 the sums are w = 4, wx = 5, wy = 16, wxx = 9 and wxy = 27, so the slope
    // is (4 x 27 - 5 x 16) / (4 x 9 - 25) = 28/11.
    EXPECT_NEAR(weighted.slope, 28.0 / 11.0, 1e-12);
    const LineFit spread = Lsq_Spread(xs, 3);
    EXPECT_DOUBLE_EQ(spread.intercept, 1.0);
    // The intercept is the mean, 1, and the residual the sum of squared deviations, 1 + 0 + 1.
    EXPECT_DOUBLE_EQ(spread.residual, 2.0);
    EXPECT_ENGINE_STOP(Lsq_FitLine(xs, ys, 0), kEngineTagBadArgument);
}

// The residual of evenly spaced x (2i - n + 1) is the general fit's, to the last bit: straight and
// crooked sets, a point, large values that leave the narrow sums, and n past the narrow count.
TEST(LineFit, EvenResidualIsTheFitsResidual) {
    std::mt19937 random(5);
    for (int n : {1, 2, 3, 5, 6, 40, 1025}) {
        for (int round = 0; round < 50; ++round) {
            std::vector<int32_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
            // One round in five draws values up to 2^26, and one in three uses an exact line
            // instead of random values.
            const int32_t scale = round % 5 == 4 ? 1 << 26 : 4000;
            for (int i = 0; i < n; ++i) {
                xs[size_t(i)] = 2 * i - n + 1;
                ys[size_t(i)] = round % 3 == 0 ? 37 * i + 11 : int32_t(random() % uint32_t(scale));
            }
            const double general = Lsq_FitLine(xs.data(), ys.data(), n).residual;
            const double even = Lsq_EvenResidual(ys.data(), n);
            // Comparing the bytes is stricter than ==, which would let 0.0 pass for -0.0.
            EXPECT_EQ(std::memcmp(&general, &even, sizeof(double)), 0) << n << " " << round;
        }
    }
    int32_t none[1] = {0};
    EXPECT_ENGINE_STOP(Lsq_EvenResidual(none, 0), kEngineTagBadArgument);
}

class LineEndPointsTest : public ::testing::Test {
protected:
    // The page is 100 wide and 50 high, so valid columns are 0 to 99 and valid rows 0 to 49.
    void SetUp() override {
        TestPicture picture(100, 50);
        ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), 100, 50, 0), nullptr);
        Lnheadpt_Init();
    }
    void TearDown() override {
        Lnheadpt_FreeAll();
        EngineFreePageImage();
        Vertsegs_Free();
    }
    // The query hands over a heap array, which is copied before it is freed. Sorting makes the
    // expected lists independent of the order in which the index answers.
    static std::vector<int> Query(int kind, int x0, int y0, int x1, int y1) {
        int* out = nullptr;
        const int n = Lnheadpt_Query(kind, x0, y0, x1, y1, &out);
        std::vector<int> result(out, out + n);
        Heap_FreeOf(out);
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(LineEndPointsTest, AddQueryRemove) {
    Lnheadpt_Add(4, 7, 10, 20);
    Lnheadpt_Add(5, 7, 10, 30);
    Lnheadpt_Add(4, 8, 12, 22);
    Lnheadpt_Add(4, 9, 40, 90);
    EXPECT_EQ(Query(4, 0, 0, 50, 50), (std::vector<int>{7, 8}));
    EXPECT_EQ(Query(5, 0, 0, 100, 50), (std::vector<int>{7}));
    // Points are added as row, column but queried as x, y: object 7 in row 10 and column 20 is
    // found at x 20, y 10.
    EXPECT_EQ(Query(4, 20, 10, 21, 11), (std::vector<int>{7}));
    const LnheadptEntry* removed = Lnheadpt_Remove(4, 7);
    ASSERT_NE(removed, nullptr);
    // A removed entry stays in its place with INT_MIN as its row, which is why a second removal
    // can return the same pointer.
    EXPECT_EQ(removed->row, INT_MIN);
    EXPECT_EQ(Lnheadpt_Remove(4, 7), removed) << "a second removal returns the removed entry";
    EXPECT_EQ(Lnheadpt_Remove(6, 7), nullptr);
    EXPECT_EQ(Query(4, 0, 0, 100, 50), (std::vector<int>{8, 9}));
    Lnheadpt_Add(4, 7, 10, 20);  // the same object registered again after the sorted array was built
    EXPECT_EQ(Query(4, 0, 0, 100, 50), (std::vector<int>{7, 8, 9}));
}

TEST_F(LineEndPointsTest, PointsOutsideThePageStop) {
    EXPECT_ENGINE_STOP(Lnheadpt_Add(0, 1, 0, 100), kEngineTagBadIndex);  // column equal to the width
    EXPECT_ENGINE_STOP(Lnheadpt_Add(0, 1, 50, 0), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Lnheadpt_Add(0, 1, -1, 0), kEngineTagBadIndex);
    for (int i = 0; i < 4500; ++i) {  // growth of the entry array
        Lnheadpt_Add(2, i, i % 50, i % 100);
    }
    EXPECT_EQ(Lnheadpt_Count(), 4500);
    // Row 0 and column 0 meet when i is a multiple of 100, which happens 45 times below 4500.
    EXPECT_EQ(Query(2, 0, 0, 1, 1).size(), 45u);
}

}  // namespace
