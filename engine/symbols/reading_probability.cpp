// The reading probability: a logistic curve in the normalised cost, 1/2 at a code's base limit.
#include "engine/symbols/reading_probability.h"

#include <algorithm>
#include <cmath>

#include "engine/page/staff_space_scale.h"

double Ambigres_ReadingProb(int32_t cost, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const double space = std::max<int32_t>(1, (Scale_Space() + 512) / 1024);
    // An empty or inverted box has no size to judge by: the curve is then flat at 1/2.
    const double area =
        std::max(0.0, (double(right) - left) / space) * std::max(0.0, (double(bottom) - top) / space);
    const double s = 4.0 * std::pow(area, 0.25);
    return 1.0 / (1.0 + std::exp(s * (cost / 1024.0 - 1.0)));
}
