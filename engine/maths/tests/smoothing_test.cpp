// Smoothing and sorting.
#include "engine/maths/smoothing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/maths/sorting.h"
#include "engine/tests/engine_test_support.h"

namespace {

// Pins the smoothing and sorting functions to exact results where the arithmetic is whole-numbered
// and to tolerances for large sigmas. The weight tables come first, because later tests read those
// same tables to predict what a convolution must give. The direct kernels are then compared with a
// plain sum, and wide smoothing is judged by level, mass and shape. The tests share no state
// beyond the library's own, so they can run in any order.
TEST(Smoothing, KernelsSumTo2048AndBandsIncludeTheirLowerLimit) {
    for (int k = 0; k < kSmoothKernelCount; ++k) {
        const int32_t* w = Smooth_Kernel(k);
        int sum = w[0];
        // A kernel holds its centre weight and one side only, ended by a 0, so each side weight
        // counts twice: kernel 0 gives 1550 + 2 * (248 + 1) = 2048.
        for (int j = 1; w[j] > 0; ++j) {
            sum += 2 * w[j];
        }
        EXPECT_EQ(sum, 2048) << k;
    }
    EXPECT_EQ(std::vector<int32_t>(Smooth_Kernel(0), Smooth_Kernel(0) + 4),
              (std::vector<int32_t>{1550, 248, 1, 0}));
    EXPECT_EQ(std::vector<int32_t>(Smooth_Kernel(3), Smooth_Kernel(3) + 6),
              (std::vector<int32_t>{782, 494, 125, 13, 1, 0}));
    EXPECT_EQ(std::vector<int32_t>(Smooth_Kernel(11), Smooth_Kernel(11) + 9),
              (std::vector<int32_t>{392, 349, 247, 140, 63, 22, 6, 1, 0}));
    EXPECT_EQ(std::vector<int32_t>(Smooth_Kernel(26), Smooth_Kernel(26) + 12),
              (std::vector<int32_t>{106, 106, 103, 99, 93, 86, 78, 70, 62, 54, 46, 38}));
    // The widest kernel has 26 weights, so its terminator sits at index 26 and a reader needs 27
    // entries.
    EXPECT_EQ(Smooth_Kernel(26)[25], 1);
    EXPECT_EQ(Smooth_Kernel(26)[26], 0);
    struct Case {
        double sigma;
        int kernel;
    };
    // Pairs on either side of a limit show which band owns it: 0.5949 stays in band 0, while 0.595
    // itself already belongs to band 1.
    const Case cases[] = {{0.0, 0},   {0.5949, 0}, {0.595, 1},  {1.0, 3}, {1.1889, 4},
                          {1.189, 5}, {7.335, 25}, {7.336, 26}, {8.0, 26}};
    for (const Case& c : cases) {
        EXPECT_EQ(Smooth_KernelIndex(c.sigma), c.kernel) << c.sigma;
    }
}

TEST(Smoothing, DirectPath) {
    std::vector<int32_t> impulse(9, 0);
    // An impulse equal to the weight sum makes every output the bare weight: 2048 * 248 / 2048 =
    // 248.
    impulse[4] = 2048;
    Smooth_Gauss(impulse.data(), 9, 0.5);
    EXPECT_EQ(impulse, (std::vector<int32_t>{0, 0, 1, 248, 1550, 248, 1, 0, 0}));

    // A largest magnitude of 2^20 is halved before and doubled after.
    std::vector<int32_t> big(5, 1 << 20);
    Smooth_Gauss(big.data(), 5, 0.5);
    EXPECT_EQ(big[2], 1 << 20);
    // Position 0 has only zeros to its left, so it keeps the centre and right-hand weights: 524288
    // * 1799 / 2048 = 460544, doubled to 921088. Position 2 has its whole kernel inside and keeps
    // the level.
    EXPECT_EQ(big[0], 2 * ((524288 * (1550 + 248) + 524288 + 1024) / 2048));

    std::vector<int32_t> flat(40, 1000);
    std::vector<int32_t> mirrored = flat;
    Smooth_Gauss(flat.data(), 40, 3.0);
    Smooth_GaussMirror(mirrored.data(), 40, 3.0);
    EXPECT_LT(flat[0], 700) << "zero ends fall off";
    EXPECT_EQ(flat[20], 1000);
    for (int v : mirrored) {
        EXPECT_EQ(v, 1000);
    }
    EXPECT_ENGINE_STOP(Smooth_Gauss(flat.data(), 40, 256.0), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Smooth_Gauss(nullptr, 40, 1.0), kEngineTagBadArgument);
    std::vector<int32_t> tiny(3, 5);
    EXPECT_ENGINE_STOP(Smooth_GaussMirror(tiny.data(), 3, 2.0), kEngineTagBadArgument);
}

// The convolution reads the middle of the array without the end rule: every position, near the ends and
// inside, must be what the plain sum with the rule gives, for zero and mirrored ends and kernels of every
// length (the shortest arrays leave no middle at all).
TEST(Smoothing, DirectPathEqualsThePlainSumEverywhere) {
    // The fixed seed repeats the same values on each run with the same C library, so a failure can
    // be reproduced.
    std::srand(7);
    for (double sigma : {0.5, 1.0, 2.0, 4.5, 7.9}) {
        const int32_t* kernel = Smooth_Kernel(Smooth_KernelIndex(sigma));
        int length = 0;
        while (length < 27 && kernel[length] > 0) {
            ++length;
        }
        // length + 1 is the shortest array the mirrored case can read: at i = 0 the farthest left
        // tap is -(length - 1), which the mirror rule below maps to index length.
        for (int count : {length + 1, 2 * length, 3 * length + 5, 200}) {
            std::vector<int32_t> values(static_cast<size_t>(count));
            for (int32_t& v : values) {
                // Magnitudes stay at or below 100000, far under the 2^20 level where values are
                // halved first, so the plain sum has no scaling step to imitate.
                v = std::rand() % 200001 - 100000;
            }
            for (bool mirror : {false, true}) {
                std::vector<int32_t> expected(values.size());
                for (int i = 0; i < count; ++i) {
                    const auto at = [&](int64_t k) -> int64_t {
                        if (k >= 0 && k < count) {
                            return values[size_t(k)];
                        }
                        if (!mirror) {
                            return 0;
                        }
                        // The two ends mirror differently: on the left -1 reads index 2 and -2
                        // reads index 3, while on the right index count reads count - 1, repeating
                        // the last value.
                        return values[size_t(k < 0 ? -k + 1 : 2 * int64_t{count} - 1 - k)];
                    };
                    int64_t sum = int64_t{kernel[0]} * values[size_t(i)];
                    for (int j = 1; j < length; ++j) {
                        sum += kernel[j] * (at(i - j) + at(i + j));
                    }
                    // Halves round away from zero for both signs: a sum of 3072 gives 4096 / 2048
                    // = 2, and -3072 gives -2.
                    expected[size_t(i)] = static_cast<int32_t>((sum >= 0 ? sum + 1024 : sum - 1024) / 2048);
                }
                std::vector<int32_t> smoothed = values;
                if (mirror) {
                    Smooth_GaussMirror(smoothed.data(), count, sigma);
                } else {
                    Smooth_Gauss(smoothed.data(), count, sigma);
                }
                EXPECT_EQ(smoothed, expected) << sigma << " " << count << " " << mirror;
            }
        }
    }
}

// The largest values a sum meets: values that are brought down and rounded up to 2^20, flat, so that every
// weight meets the largest value there is, both signs, the direct kernels and the stepped ones.
TEST(Smoothing, FlatArraysAtTheLargestLevelStayFlat) {
    struct Case {
        int32_t level;
        int32_t smoothed;
    };
    // 2^21 - 1 is halved with rounding to 2^20 and doubled to 2^21, one more than went in; 2^20 -
    // 1 is not scaled and returns unchanged. At 2^20 a full kernel sums to 2^20 * 2048 = 2^31, one
    // past INT32_MAX.
    const Case kCases[] = {
        {(1 << 21) - 1, 1 << 21},
        {-((1 << 21) - 1), -(1 << 21)},
        {(1 << 20) - 1, (1 << 20) - 1},
        {-((1 << 20) - 1), -((1 << 20) - 1)},
    };
    for (const Case& k : kCases) {
        for (double sigma : {0.5, 2.0, 7.9, 20.0}) {
            std::vector<int32_t> flat(400, k.level);
            Smooth_GaussMirror(flat.data(), 400, sigma);
            for (size_t i = 0; i < flat.size(); ++i) {
                ASSERT_EQ(flat[i], k.smoothed) << "level " << k.level << ", sigma " << sigma << ", at " << i;
            }
        }
    }
}

// Both probes sit at 1500 of 3000, 7.5 sigmas from the ends even at sigma 200, so end effects
// hardly count. The impulse is 2^24 because its peak shrinks with sigma, to about 33000 at 200,
// and small values would lose mass to rounding.
TEST(Smoothing, LargeSigmaKeepsTheLevelAndTheMass) {
    for (double sigma : {8.0001, 20.0, 40.0, 100.0, 200.0}) {
        std::vector<int32_t> flat(3000, 5000);
        Smooth_GaussMirror(flat.data(), 3000, sigma);
        EXPECT_NEAR(flat[1500], 5000, 2) << sigma;
        std::vector<int32_t> impulse(3000, 0);
        impulse[1500] = 1 << 24;
        Smooth_Gauss(impulse.data(), 3000, sigma);
        int64_t mass = 0;
        for (int v : impulse) {
            mass += v;
        }
        EXPECT_NEAR(static_cast<double>(mass), 1 << 24, (1 << 24) * 0.002) << sigma;
        EXPECT_GT(impulse[1500], impulse[1500 + static_cast<int>(sigma)]) << sigma;
    }
}

TEST(Smoothing, Block32AndHelpers) {
    uint32_t in[32 * 8] = {};
    // Four pixels share a word, so word 4 of a row starts at column 16, whose pixel is the lowest
    // byte.
    in[15 * 8 + 4] = 1;  // one pixel of value 1 at row 15, column 16
    int32_t out[32 * 32];
    for (int32_t& v : out) {
        // The -1 fill makes rows that are never written recognisable afterwards.
        v = -1;
    }
    Smooth_Block32(out, in);
    // Each expected value is a row weight times a column weight, 5, 4 and 1 at distances 0, 1 and
    // 2: 5 * 5, 4 * 4 and 1 * 1.
    EXPECT_EQ(out[15 * 32 + 16], 25);
    EXPECT_EQ(out[14 * 32 + 17], 16);
    EXPECT_EQ(out[13 * 32 + 18], 1);
    EXPECT_EQ(out[0], -1) << "row 0 is not written";
    EXPECT_EQ(out[31 * 32 + 5], -1);
    uint32_t edge[32 * 8] = {};
    edge[0] = 6;  // row 0, column 0
    Smooth_Block32(out, edge);
    // One row down and no column across: 6 * 4 * 5 = 120.
    EXPECT_EQ(out[1 * 32 + 0], 6 * 4 * 5);

    std::vector<int32_t> values = {4, 8, 4};
    Smooth_Binomial3(values.data(), 3);
    // The middle is weighted 1-2-1: (4 + 2 * 8 + 4) / 4 = 6.
    EXPECT_EQ(values, (std::vector<int32_t>{4, 6, 4}));
    std::vector<int32_t> sum(5, 0);
    Smooth_AddKernel(sum.data(), 5, 2, 0, 0.5);
    // The weights of kernel 0 are added unscaled from element 0 rightwards; the half left of the
    // array is dropped.
    EXPECT_EQ(sum, (std::vector<int32_t>{1550, 248, 1, 0, 0}));
}

TEST(Sorting, Sorts) {
    std::vector<uint32_t> items = {0x0001FFFFu, 0x00020005u, 0x00030000u, 0x7FFF8000u};
    Smooth_SortKey16(items.data(), 4);
    // The key is the low half read as signed: 0x8000 is -32768 and 0xFFFF is -1, so they precede 0
    // and 5. The upper half only travels along.
    EXPECT_EQ(items, (std::vector<uint32_t>{0x7FFF8000u, 0x0001FFFFu, 0x00030000u, 0x00020005u}));
    // Records are five integers, ordered by the first and then the second. Those marked 10 and 12
    // tie on (2, 1) and must keep their input order.
    std::vector<int32_t> records = {2, 1, 0, 0, 10, 1, 5, 0, 0, 11, 2, 1, 0, 0, 12, 1, 2, 0, 0, 13};
    Smooth_SortPairs(records.data(), 4);
    EXPECT_EQ(records,
              (std::vector<int32_t>{1, 2, 0, 0, 13, 1, 5, 0, 0, 11, 2, 1, 0, 0, 10, 2, 1, 0, 0, 12}));
    std::vector<int> numbers = {5, 1, 5, 3, 1, 5};
    auto compare = [](const void* a, const void* b) {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    };
    const int unique = Smooth_SortUnique(numbers.data(), 6, sizeof(int), compare);
    // The result is the number of distinct values, and only that many leading elements are
    // compared.
    EXPECT_EQ(unique, 3);
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.begin() + 3), (std::vector<int>{1, 3, 5}));
    Smooth_Sort(numbers.data(), 6, sizeof(int), compare);
}

}  // namespace
