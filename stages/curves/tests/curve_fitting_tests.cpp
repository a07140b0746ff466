// Fits of joined traces at 300 dpi (s 2, points 8 pixels apart): lines, curves with their peak bytes,
// the traces that fit neither, and the sampled curve the stage compares curves by.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "stages/curves/curve_fitting.h"

namespace {

constexpr int32_t kS = 2;
constexpr int32_t kTolerance = 20;  // the stave's gap
// The band of a stave whose lines run from 200 to 280.
constexpr int32_t kBandTop = 197;
constexpr int32_t kBandBottom = 283;

// Owns the three parallel arrays of one trace, with no point flagged at first. Members initialise
// in declaration order, so y must stay declared before tall and onLine: both take their length
// from it after ys has been moved away.
struct Trace {
    std::vector<int32_t> y;
    std::vector<uint8_t> tall, onLine;
    explicit Trace(std::vector<int32_t> ys) : y(std::move(ys)), tall(y.size(), 0), onLine(y.size(), 0) {}
    // The result only borrows the arrays, so the Trace must outlive its use; a temporary passed to
    // Fit lasts until that call's full expression ends.
    FitPoints Points() const { return FitPoints{y.data(), tall.data(), onLine.data(), int32_t(y.size())}; }
};

int32_t Fit(const Trace& t, FitResult* r, int32_t bandTop = kBandTop, int32_t bandBottom = kBandBottom) {
    return FitTrace(t.Points(), kS, kTolerance, r, bandTop, bandBottom);
}

TEST(CurveFittingTest, TracesFitAsLinesCurvesOrNothing) {
    struct Case {
        const char* what;
        std::vector<int32_t> y;
        int32_t kind;
    };
    // Kind 1 is a line, 2 a curve and 0 neither. The level traces at 100 and 240 differ only in
    // height: 240 lies inside the band 197 to 283, where a straight stroke is not accepted.
    const Case cases[] = {
        {"a level trace above the band is a line", {100, 100, 100, 100, 100, 100, 100, 100}, 1},
        {"a gently sloping trace above the band is a line", {100, 101, 102, 103, 104, 105, 106, 107}, 1},
        {"a level trace inside the band has no peak", {240, 240, 240, 240, 240, 240, 240, 240}, 0},
        {"five points are too few", {100, 90, 80, 90, 100}, 0},
        {"rising 20 and falling back is a curve", {100, 94, 87, 80, 80, 87, 94, 100}, 2},
        {"a dip below both ends is a curve", {240, 250, 258, 262, 262, 258, 250, 240}, 2},
        {"a near-vertical stroke is too steep", {100, 130, 160, 190, 220, 250}, 0},
        {"a trace that only rises has no peak beyond its ends", {240, 236, 232, 228, 224, 220, 216, 212}, 0},
    };
    for (const Case& c : cases) {
        FitResult r;
        EXPECT_EQ(Fit(Trace(c.y), &r), c.kind) << c.what;
    }
}

TEST(CurveFittingTest, PeakBytesOfACurve) {
    FitResult r;
    ASSERT_EQ(Fit(Trace({100, 94, 87, 80, 80, 87, 94, 100}), &r), 2);
    EXPECT_EQ(r.peakY, 80);
    // The peak stands 20 above a chord of 7 steps of 8 pixels, so 20 * 127 / 56 gives 45, and bit
    // 7 makes it 173.
    EXPECT_EQ(r.peakDistance, 128 + 20 * 127 / 56) << "bit 7: the peak lies above the chord";
    // Points 3 and 4 tie at 80; their middle rounds down to 3, and 3 * 127 / 7 gives 54.
    EXPECT_EQ(r.peakPosition, 3 * 127 / 7) << "the middle of the two equal highest points";
    ASSERT_EQ(Fit(Trace({240, 250, 258, 262, 262, 258, 250, 240}), &r), 2);
    EXPECT_EQ(r.peakDistance & 128, 0) << "a curve bulging down";
}

TEST(CurveFittingTest, EndsOnLinesOrStemsAreTrimmed) {
    Trace t({240, 240, 250, 258, 262, 262, 258, 250, 240, 240});
    // Points 0, 1 and 9 go, leaving 2 to 8: seven points starting 16 pixels in.
    t.onLine[0] = t.onLine[9] = 1;
    t.tall[1] = 1;
    FitResult r;
    ASSERT_EQ(Fit(t, &r), 2);
    EXPECT_EQ(r.first, 2);
    EXPECT_EQ(r.count, 7);
    EXPECT_EQ(r.startOffset, 2 * 4 * kS);
    // Trimmed below six points there is nothing left to fit.
    Trace shortTrace({240, 240, 250, 262, 262, 250, 240, 240});
    // Two points go at the front and one at the back, leaving five of eight.
    shortTrace.onLine[0] = shortTrace.onLine[1] = shortTrace.onLine[7] = 1;
    EXPECT_EQ(Fit(shortTrace, &r), 0);
    // Mostly on lines.
    Trace lined({240, 250, 258, 262, 262, 258, 250, 240});
    // Both end points stay unflagged, so the share of flagged points decides, not the trimming;
    // unflagged, the same heights fit as a curve.
    for (int k = 1; k < 7; ++k) {
        lined.onLine[size_t(k)] = 1;
    }
    EXPECT_EQ(Fit(lined, &r), 0);
}

TEST(CurveFittingTest, ExtremeValuesFitWithoutOverflow) {
    FitResult r;
    // Neighbours differ by 65535, whose square exceeds 32 bits.
    Trace wild({INT16_MIN, INT16_MAX, INT16_MIN, INT16_MAX, INT16_MIN, INT16_MAX, INT16_MIN});
    EXPECT_EQ(Fit(wild, &r), 0);
    Trace high(std::vector<int32_t>(500, -30000));
    EXPECT_EQ(Fit(high, &r, INT32_MIN + 10, INT32_MAX - 10), 0);
}

TEST(CurveFittingTest, FlatnessNeedsNinePoints) {
    const int32_t flat[] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 30};
    EXPECT_TRUE(IsNotFlat(flat, 8, 8));
    EXPECT_FALSE(IsNotFlat(flat, 10, 8)) << "nine of ten within half the tolerance";
    // No span of 8 holds more than six of these ten values.
    const int32_t bent[] = {10, 14, 18, 22, 26, 30, 26, 22, 18, 14};
    EXPECT_TRUE(IsNotFlat(bent, 10, 8));
}

TEST(CurveFittingTest, BezierSamplesFollowTheCurve) {
    RecogScale.ScaleUnit = 3;
    int32_t out[kBezierSamples];
    // Were 60 a quadratic control height, the middle would be 80; below 70 shows the curve itself
    // passing near the peak.
    const int32_t interval = BezierSamples(0, 100, 60, 60, 120, 100, out);
    EXPECT_EQ(interval, 12);
    EXPECT_EQ(out[0], 100);
    EXPECT_LT(out[5], 70) << "the middle lies near the peak";
    EXPECT_GE(out[10], 95) << "the end comes back down";
    // At 12 pixels a step, sample 10 already reaches x 120.
    EXPECT_EQ(out[kBezierSamples - 1], out[10]) << "the rest repeats the last sample";
    // A long curve is sampled more sparsely so that 256 samples cover it.
    EXPECT_EQ(BezierSamples(0, 100, 2000, 0, 4000, 100, out), 4000 / 256 + 1);
}

}  // namespace
