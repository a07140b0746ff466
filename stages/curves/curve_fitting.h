// Fitting a traced stroke: a straight line (half of a hairpin) or a curve with one peak (a slur or a
// tie), and the sampling of such a curve as a cubic through its ends and peak, so that two curves can be
// compared point by point.
#pragma once

#include <cstdint>

constexpr int kBezierSamples = 256;

// A joined trace: n points spaced 4s apart, with their tall and on-line flags.
struct FitPoints {
    const int32_t* y = nullptr;
    const uint8_t* tall = nullptr;
    const uint8_t* onLine = nullptr;
    int32_t n = 0;
};

struct FitResult {
    int32_t peakPosition = 0;  // 0..127 along the chord
    int32_t peakDistance = 0;  // 0..127 of the chord length; + 128 when the peak lies above the chord
    int32_t peakY = 0;
    int32_t startOffset = 0;  // pixels the fit starts right of the trace's first point
    int32_t first = 0;        // the fitted points: first .. first + count - 1
    int32_t count = 0;
};

// 0 no fit, 1 a straight line, 2 a curve (result filled).
int32_t FitTrace(const FitPoints& points, int32_t s, int32_t tolerance, FitResult* result, int32_t bandTop,
                 int32_t bandBottom);
// Samples the curve through (x0, y0), the peak and (x1, y1) every interval pixels from x0 into out
// (kBezierSamples values); returns the interval.
int32_t BezierSamples(int32_t x0, int32_t y0, int32_t xPeak, int32_t yPeak, int32_t x1, int32_t y1,
                      int32_t* out);
// True when fewer than 9 values, or fewer than 7/8 of them lie near the most common value.
bool IsNotFlat(const int32_t* values, int32_t count, int32_t tolerance);
