// Line and curve fits of a joined trace, and the sampled form of a curve that the stage compares new
// curves with old ones by.
#include "stages/curves/curve_fitting.h"

#include <algorithm>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"

namespace {

// Below this ratio of length to height a stroke is too steep to be a slur or a hairpin line.
constexpr double kLeastFlatness = 1.5;

// A level trace (no height at all) is as flat as a trace can be.
bool TooSteep(const int32_t* y, int32_t n, int32_t s) {
    // Needs at least one point, so callers test n first. The length is 4s a point: with s = 2 and
    // n = 10 it is 80, so a height of 60 (ratio 1.33) is too steep and one of 50 (1.6) is not.
    const auto [lo, hi] = std::minmax_element(y, y + n);
    const int32_t height = *hi - *lo;
    return height > 0 && double(4 * s) * n / height < kLeastFlatness;
}

// More than 30 in 100: of 10 points, 3 tall ones pass and 4 do not.
bool TooManyTall(const uint8_t* tall, int32_t n) {
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        count += tall[i] != 0 ? 1 : 0;
    }
    return count * 100 > 30 * n;
}

// The deviation that still counts as straight grows with the length, between 2s and 4s: with s = 2
// it is 4 pixels up to 11 points and 8 from 21 points on.
int32_t Allowance(int32_t n, int32_t s) {
    return std::max(2 * s, std::min(4 * s, (n - 1) * s / 5));
}

}  // namespace

// Tries a straight line over the whole trace first, then trims the ends and looks for one peak.
// The result is written only when a fit is returned, and a line leaves its peak fields as they
// were.
int32_t FitTrace(const FitPoints& p, int32_t s, int32_t tolerance, FitResult* result, int32_t bandTop,
                 int32_t bandBottom) {
    int32_t n = p.n;
    if (n < 6 || TooSteep(p.y, n, s) || TooManyTall(p.tall, n)) {
        return 0;
    }
    const int32_t* y = p.y;
    auto outside = [&](int32_t v) { return v < bandTop || v > bandBottom; };
    if (outside(y[0]) && outside(y[n - 1]) && std::abs(y[n - 1] - y[0]) < 2 * tolerance) {
        // The slope is held in 4096ths: from 100 to 108 over 9 points with s = 2, q is 8 * 4096 /
        // 64 = 512, and at k = 4 the line stands at 104.
        const int64_t q = int64_t{y[n - 1] - y[0]} * 4096 / (int64_t{n - 1} * 4 * s);
        const int32_t allowance = Allowance(n, s);
        bool straight = true;
        for (int32_t k = 1; k < n - 1 && straight; ++k) {
            const int64_t onLine = y[0] + q * k * 4 * s / 4096;
            straight = std::abs(y[k] - onLine) <= allowance;
        }
        if (straight) {
            result->first = 0;
            result->count = n;
            result->startOffset = 0;
            return 1;
        }
    }
    // A curve's ends lie off stems and lines: trim the points that touch them.
    int32_t first = 0, startOffset = 0;
    while (n > 0 && (p.tall[first] != 0 || p.onLine[first] != 0)) {
        ++first;
        --n;
        startOffset += 4 * s;
        if (n < 5) {
            return 0;
        }
    }
    while (n > 0 && (p.tall[first + n - 1] != 0 || p.onLine[first + n - 1] != 0)) {
        --n;
    }
    if (n < 6) {
        return 0;
    }
    // From here y and tall count from the first kept point, while p.onLine still needs first
    // added.
    y = p.y + first;
    const uint8_t* tall = p.tall + first;
    // Trimming changes both the length and the share of tall points, so both tests are made again.
    if (TooSteep(y, n, s) || TooManyTall(tall, n)) {
        return 0;
    }
    int32_t onLines = 0;
    for (int32_t k = 0; k < n; ++k) {
        onLines += p.onLine[first + k] != 0 ? 1 : 0;
    }
    // Short traces may lie on stave lines for up to 60 in 100 points, those of 21 or more for only
    // 40: 12 of 20 pass, and so do 12 of 30.
    if ((n < 21 && onLines * 100 > 60 * n) || (n >= 21 && onLines * 100 > 40 * n)) {
        return 0;
    }
    const int32_t y0 = y[0], yl = y[n - 1];
    int32_t best = -1, firstBest = -1, lastBest = -1;
    int side = 0;  // 1 above both ends, 2 below both
    for (int32_t k = 1; k < n - 1; ++k) {
        if (tall[k] != 0) {
            continue;
        }
        int32_t d;
        int here;
        // Rows grow downwards, so a smaller y is higher. Points between the heights of the two
        // ends belong to neither side and are passed over.
        if (y[k] <= std::min(y0, yl)) {
            d = std::min(y0, yl) - y[k];
            here = 1;
        } else if (y[k] >= std::max(y0, yl)) {
            d = y[k] - std::max(y0, yl);
            here = 2;
        } else {
            continue;
        }
        if (d > best) {
            best = d;
            side = here;
            firstBest = lastBest = k;
        } else if (d == best && here == side) {
            // A flat top is taken at its middle: equal greatest depths at k = 2 to 4 put the peak
            // at 3.
            lastBest = k;
        }
    }
    if (best < 0) {
        return 0;
    }
    const int32_t peak = (firstBest + lastBest) / 2;
    const int64_t q = int64_t{yl - y0} / (int64_t{4} * s * (n - 1));
    const int64_t reference = y0 + q * (int64_t{4} * s * peak + startOffset);
    if (std::abs(y[peak] - reference) <= Allowance(n, s) || !IsNotFlat(y, n, 4 * s)) {
        return 0;
    }
    const int32_t middle = (y0 + yl) / 2;
    result->peakY = y[peak];
    // Capped at 127 so that the 128 added for a peak above the chord stays a separate flag. Ends
    // at 100, peak at 84, s = 2 and n = 17 give 16 * 127 / 128 = 15, stored as 143.
    result->peakDistance = static_cast<int32_t>(
        std::min<int64_t>(127, int64_t{std::abs(middle - y[peak])} * 127 / (int64_t{4} * s * (n - 1))));
    if (y[peak] < middle) {
        result->peakDistance += 128;
    }
    result->peakPosition = peak * 127 / (n - 1);
    result->startOffset = startOffset;
    result->first = first;
    result->count = n;
    return 2;
}

int32_t BezierSamples(int32_t x0, int32_t y0, int32_t xm, int32_t ym, int32_t x1, int32_t y1, int32_t* out) {
    const double c1x = std::max(x0 + 1, (x0 + xm) / 2);
    const double c2x = std::min(x1 - 1, (xm + x1) / 2);
    // Both control points share this height, which brings the curve to about ym at t = 1/2: ends
    // at 100 and a peak at 84 give 79, and 100 / 4 + 79 * 3 / 4 is 84.25.
    const double cy = ym + (ym - (y0 + y1) / 2) / 3;
    int32_t interval = std::max(1, 4 * ScaleUnit());
    if ((x1 - x0) / interval + 1 > kBezierSamples - 1) {
        // Widens the spacing until a long curve fits the array: 2560 columns give an interval of
        // 11 and 233 samples.
        interval = (x1 - x0) / 256 + 1;
    }
    const int32_t samples = std::min(kBezierSamples, std::max(1, (x1 - x0) / interval + 1));
    const int32_t steps = std::max(16, 4 * (x1 - x0));
    int32_t k = 0;
    out[k++] = y0;
    for (int32_t i = 1; k < samples; ++i) {
        const double t = double(i) / steps;
        // Running slightly past 1 lets a last sample that falls on x1 be reached despite rounding.
        if (t > 1.01) {
            break;
        }
        const double u = 1.0 - t;
        const double bx = u * u * u * x0 + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x1;
        const double by = u * u * u * y0 + 3 * u * u * t * cy + 3 * u * t * t * cy + t * t * t * y1;
        while (k < samples && bx >= x0 + double(k) * interval) {
            out[k++] = static_cast<int32_t>(by);
        }
    }
    // The last height fills the rest, so all kBezierSamples values are defined for a short curve
    // too.
    for (; k < kBezierSamples; ++k) {
        out[k] = out[k - 1];
    }
    return interval;
}

bool IsNotFlat(const int32_t* values, int32_t count, int32_t tolerance) {
    if (count < 9) {
        return true;
    }
    const int32_t common = ClosestValueCount(values, count, tolerance / 2);
    int32_t near = 0;
    for (int32_t i = 0; i < count; ++i) {
        near += std::abs(values[i] - common) <= tolerance / 2 ? 1 : 0;
    }
    // The 7/8 test in whole numbers: of 16 values, 14 near the common one are flat and 13 are not.
    return near * 8 < count * 7;
}
