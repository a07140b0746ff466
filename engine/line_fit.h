// The exact least-squares straight-line fit of y over x for integer points.
#pragma once

#include <cstdint>

struct LineFit {
    double residual;  // sum of squared vertical deviations from the line
    double slope;
    double intercept;
    int32_t count;
};

LineFit Lsq_FitLine(const int32_t* xs, const int32_t* ys, int n);
LineFit Lsq_FitLineWeighted(const int32_t* xs, const int32_t* ys, const int32_t* weights, int n);
// Residual (n Sum x^2 - (Sum x)^2) / n, slope 0, intercept the mean, count n.
LineFit Lsq_Spread(const int32_t* xs, int n);
