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
// The residual of Lsq_FitLine over the points (2i - n + 1, ys[i]), i from 0 to n - 1, the very same
// double: these x sum to zero and their squares to a known figure, so only the y sums are made.
double Lsq_EvenResidual(const int32_t* ys, int n);
// Residual (n Sum x^2 - (Sum x)^2) / n, slope 0, intercept the mean, count n.
LineFit Lsq_Spread(const int32_t* xs, int n);
