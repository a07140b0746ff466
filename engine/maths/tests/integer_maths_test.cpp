// Integer maths: the edge cases of the roots, angles, logarithms, exponentials and array searches.
#include "engine/maths/integer_maths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/tests/engine_test_support.h"

namespace {

// Checks the fixed-point routines against values worked out by hand, by exact bounds or by the
// floating-point library. The tables are built once, before the first test of the suite, and the
// tests share nothing else. Angles come out in 1/1024 radian or 1/100 degree; logarithms,
// exponentials and sines use 2^20 as one.
class IntegerMathsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Imath_InitTables(); }
};

TEST_F(IntegerMathsTest, SqrtAndHypot) {
    struct Case {
        int32_t a, root;
    };
    // The root is rounded to the nearest integer: 6 gives 2 and 7 gives 3, since 2.5 squared is
    // 6.25. Negative input gives 0. INT_MAX answers 46340, the largest integer whose square fits
    // in an int32.
    const Case cases[] = {{6, 2},
                          {7, 3},
                          {42, 6},
                          {43, 7},
                          {0, 0},
                          {-5, 0},
                          {1, 1},
                          {2, 1},
                          {2147395600, 46340},
                          {2147395601, 46340},
                          {2147483647, 46340},
                          {INT_MIN, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Imath_Sqrt(c.a), c.root) << c.a;
    }
    for (int32_t a = 0; a < 20000; a += 7) {
        const int32_t n = Imath_Sqrt(a);
        EXPECT_LE(int64_t{n - 1} * n, a);  // rounding: n^2 - n < a <= n^2 + n
        EXPECT_LE(a, int64_t{n} * n + n);
    }
    EXPECT_EQ(Imath_Hypot(3, -4), 5);
    EXPECT_EQ(Imath_Hypot(0, 0), 0);
    // Beyond 2^31 the sum is taken in 64 bits instead of overflowing.
    EXPECT_EQ(Imath_Hypot(INT_MIN, 0), INT_MAX);
    // The squares add up to 10^10, which needs 64 bits although the result is small.
    EXPECT_EQ(Imath_Hypot(60000, 80000), 100000);
}

TEST_F(IntegerMathsTest, Angles) {
    struct Case {
        int32_t y, x, radians, degrees;
    };
    // y comes first. The negative x axis gives +18000 and not -18000, and the undefined angle of
    // (0, 0) is answered with 0.
    const Case cases[] = {{-1, -1, -2413, -13500}, {1, 1, 804, 4500},    {0, 1, 0, 0},
                          {1, 0, 1608, 9000},      {0, -1, 3217, 18000}, {-1, 0, -1608, -9000},
                          {-1, 1, -804, -4500},    {0, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Imath_Atan2(c.y, c.x), c.radians) << c.y << "," << c.x;
        EXPECT_EQ(Imath_Atan2Deg(c.y, c.x), c.degrees) << c.y << "," << c.x;
    }
    EXPECT_EQ(Imath_Atan2(INT_MIN, INT_MIN), -2413);  // no overflow at the ends of the range
}

TEST_F(IntegerMathsTest, LogAndExp) {
    EXPECT_EQ(Imath_Log(1048576), 0);
    EXPECT_EQ(Imath_Log(2097152), 726818);
    // ln 2 x 2^20 lies almost midway between 726817 and 726818, and the results for 2 and 1/2 are
    // not mirror images.
    EXPECT_EQ(Imath_Log(524288), -726817);
    struct Case {
        uint32_t a, value;
    };
    // The argument is the negated exponent: 2^20 stands for e^-1. From 15263168 on the exact
    // result is below half a unit, and the answer is 0.
    const Case cases[] = {{0, 1048576}, {1048576, 385750}, {8388608, 351}, {15263168, 0}, {0xFFFFFFFFu, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Imath_Exp(c.a), c.value) << c.a;
    }
    for (uint32_t a = 0; a <= 15263167; a += 99991) {
        const double exact = std::exp(-static_cast<double>(a) / 1048576.0) * 1048576.0;
        // The relative part of the tolerance serves the large results, the added 1 the rounding of
        // the small ones.
        EXPECT_NEAR(Imath_Exp(a), exact, exact * 2e-5 + 1.0) << a;
    }
}

TEST_F(IntegerMathsTest, Sines) {
    EXPECT_EQ(Imath_SinTurn(0), 0);
    // A full turn is 2^20, so 262144 is a quarter turn; the radian versions below take 2^20 as one
    // radian.
    EXPECT_EQ(Imath_SinTurn(262144), 1048576);
    EXPECT_EQ(Imath_SinTurn(-262144), -1048576);
    EXPECT_EQ(Imath_CosTurn(0), 1048576);
    EXPECT_NEAR(Imath_SinRad(1647099), 1048576, 2);  // pi / 2
    EXPECT_NEAR(Imath_SinRad(-1647099), -1048576, 2);
    EXPECT_NEAR(Imath_CosRad(0), 1048576, 2);
    EXPECT_NEAR(Imath_SinRad(549033), 524288, 2);  // pi / 6
}

TEST_F(IntegerMathsTest, InterpolateAndClamp) {
    const int32_t xs[2] = {0, 10}, ys[2] = {0, 100};
    EXPECT_EQ(Imath_Interpolate(xs, ys, 2, 5), 50);
    // Outside the given points the nearest end value holds; the line is not extended.
    EXPECT_EQ(Imath_Interpolate(xs, ys, 2, -3), 0);
    EXPECT_EQ(Imath_Interpolate(xs, ys, 2, 12), 100);
    const int32_t wideX[4] = {-2000000000, 0, 10, 2000000000};
    const int32_t wideY[4] = {2000000000, 7, 9, -2000000000};
    EXPECT_EQ(Imath_Interpolate(wideX, wideY, 4, 10), 9);
    // Halfway between 2000000000 and 7 lies 1000000003.5, which ends as 1000000003. The
    // differences and products on the way exceed 32 bits.
    EXPECT_EQ(Imath_Interpolate(wideX, wideY, 4, -1000000000), 1000000003);
    int32_t v = 12;
    // The clamped value is both returned and written back through the pointer.
    EXPECT_EQ(Imath_Clamp(0, &v, 10), 10);
    EXPECT_EQ(v, 10);
    EXPECT_ENGINE_STOP(Imath_Clamp(5, &v, 4), kEngineTagBadArgument);
    EXPECT_EQ(Imath_DivRound(5, 2), 3);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The quotient 2^31 does not fit
    // and is held at INT_MAX.
    EXPECT_EQ(Imath_DivRound(-5, 2), -3);
    EXPECT_EQ(Imath_DivRound(INT_MIN, -1), INT_MAX);
}

TEST_F(IntegerMathsTest, Searches) {
    const int32_t values[4] = {1, 5, 5, 2};
    EXPECT_EQ(Imath_ArgMaxFirst(values, 0, 3), 1);
    EXPECT_EQ(Imath_ArgMaxLast(values, 0, 3), 2);
    // Both ends of the range are included, so 3 to 3 is a search of one element.
    EXPECT_EQ(Imath_ArgMaxFirst(values, 3, 3), 3);
    const int32_t peak[5] = {0, 4, 8, 4, 0};
    EXPECT_EQ(Imath_PeakSubsample(peak, 0, 4), 2048);
    const int32_t skewed[5] = {0, 6, 8, 2, 0};
    // The result is in 1/1024 of an index. The parabola through 6, 8, 2 peaks 4/16 left of index
    // 2, and 1.75 x 1024 = 1792.
    EXPECT_EQ(Imath_PeakSubsample(skewed, 0, 4), 1792);
    const int32_t atEnd[3] = {9, 1, 0};
    // A maximum at the end of the range lacks a neighbour for the parabola and keeps its plain
    // index.
    EXPECT_EQ(Imath_PeakSubsample(atEnd, 0, 2), 0);
    const int32_t big[3] = {INT_MIN, INT_MAX, INT_MIN};  // no overflow in the parabola
    EXPECT_EQ(Imath_PeakSubsample(big, 0, 2), 1024);
    const uint8_t bytes[6] = {1, 7, 7, 7, 2, 7};
    uint8_t value = 0;
    // The middle is that of the first run of 7s, indices 1 to 3; the lone 7 at index 5 does not
    // shift it.
    EXPECT_EQ(Imath_ArgMaxMiddleBytes(bytes, 0, 5, &value), 2);
    EXPECT_EQ(value, 7);

    const int32_t src[4] = {1, 3, 3, 2};
    int32_t dst[4];
    EXPECT_EQ(Imath_LocalMaxima(dst, src, 4, 1), 4);
    // On the plateau 3, 3 the last element alone is kept, and the other places become 0.
    EXPECT_EQ(std::vector<int32_t>(dst, dst + 4), (std::vector<int32_t>{0, 0, 3, 0}));
    EXPECT_ENGINE_STOP(Imath_LocalMaxima(dst, src, 0, 1), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Imath_LocalMaxima(dst, nullptr, 4, 1), kEngineTagBadArgument);

    int32_t records[6] = {1, 2, 3, 4, 5, 6};
    const int kept = Imath_RemoveIf(records, 6, sizeof(int32_t),
                                    [](const void* r) { return *static_cast<const int32_t*>(r) % 2 == 0; });
    EXPECT_EQ(kept, 3);
    // The survivors move to the front in their old order; what lies behind them is not checked.
    EXPECT_EQ(std::vector<int32_t>(records, records + 3), (std::vector<int32_t>{1, 3, 5}));
}

TEST_F(IntegerMathsTest, GcdAndLcm) {
    EXPECT_EQ(Imath_Gcd(12, 18), 6);
    EXPECT_EQ(Imath_Gcd(7, 0), 7);
    EXPECT_EQ(Imath_Gcd(0, 0), 0);
    EXPECT_ENGINE_STOP(Imath_Gcd(-2, 4), kEngineTagBadArgument);
    EXPECT_EQ(Imath_Lcm(4, -6), 12);
    EXPECT_EQ(Imath_Lcm(0, 0), 0);
    // Both numbers are prime, so the result would be their product, 4295229443, which is more than
    // 32 bits hold.
    EXPECT_ENGINE_STOP(Imath_Lcm(65537, 65539), kEngineTagBadArgument);
}

}  // namespace
