// The reading probability: one half at the base limit, sharper for larger boxes.
#include "engine/symbols/reading_probability.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/page/staff_space_scale.h"

namespace {

TEST(ReadingProbability, LogisticInCostSharperForLargerBoxes) {
    Scale_SetSpace(20 * 1024);
    EXPECT_DOUBLE_EQ(Ambigres_ReadingProb(1024, 0, 0, 20, 20), 0.5);
    // A box of one space by one space: s = 4.
    EXPECT_NEAR(Ambigres_ReadingProb(0, 0, 0, 20, 20), 1 / (1 + std::exp(-4.0)), 1e-12);
    // Sixteen square spaces: s = 8.
    EXPECT_NEAR(Ambigres_ReadingProb(0, 0, 0, 80, 80), 1 / (1 + std::exp(-8.0)), 1e-12);
    EXPECT_NEAR(Ambigres_ReadingProb(2048, 10, 10, 30, 30), 1 / (1 + std::exp(4.0)), 1e-12);
    EXPECT_DOUBLE_EQ(Ambigres_ReadingProb(0, 5, 5, 5, 40), 0.5);  // no width, nothing to judge by
    Scale_SetSpace(100);                                          // below one pixel: taken as one
    EXPECT_NEAR(Ambigres_ReadingProb(0, 0, 0, 1, 1), 1 / (1 + std::exp(-4.0)), 1e-12);
}

}  // namespace
