// Gaussian smoothing. Before each weighted sum the values are brought below 2^20 (Normalise) so that the
// sums stay within 32 bits; the shift is given back afterwards.
#include "engine/maths/smoothing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"

namespace {

// Point samples of Gaussians of sigma 2^(-15/16), 2^(-9/16), 2^(-3/16), 2^((2j + 1)/16) for j = 0 .. 22,
// and 2^(47/16), scaled so that the centre and twice the others sum to 2,048; where plain rounding misses
// that sum, the weights whose rounding costs the least relative error take the difference.
constexpr int32_t kKernels[kSmoothKernelCount][27] = {
    {1550, 248, 1},
    {1206, 406, 15},
    {930, 486, 70, 3},
    {782, 494, 125, 13, 1},
    {718, 488, 153, 22, 2},
    {658, 475, 180, 36, 4},
    {602, 459, 203, 52, 8, 1},
    {554, 440, 221, 70, 14, 2},
    {508, 418, 235, 90, 23, 4},
    {466, 396, 243, 108, 35, 8, 1},
    {426, 373, 247, 125, 48, 14, 3, 1},
    {392, 349, 247, 140, 63, 22, 6, 1},
    {358, 326, 244, 151, 77, 32, 11, 3, 1},
    {330, 303, 238, 159, 90, 43, 18, 6, 2},
    {302, 282, 230, 163, 101, 55, 26, 11, 4, 1},
    {276, 261, 220, 165, 111, 66, 35, 17, 7, 3, 1},
    {254, 242, 209, 164, 117, 76, 45, 24, 12, 5, 2, 1},
    {232, 223, 198, 162, 122, 84, 54, 32, 17, 9, 4, 2, 1},
    {214, 206, 186, 157, 124, 91, 63, 40, 24, 13, 7, 3, 2, 1},
    {196, 190, 174, 151, 124, 96, 70, 48, 31, 19, 11, 6, 3, 2, 1},
    {180, 175, 163, 145, 122, 98, 75, 55, 38, 25, 16, 10, 6, 3, 2, 1},
    {164, 162, 152, 137, 119, 99, 79, 61, 45, 32, 22, 14, 9, 5, 3, 2, 1},
    {150, 148, 141, 130, 115, 99, 82, 66, 51, 38, 27, 19, 13, 8, 5, 3, 2, 1, 1},
    {138, 136, 131, 122, 110, 97, 83, 69, 55, 43, 33, 24, 18, 12, 8, 6, 4, 2, 1, 1},
    {126, 125, 121, 114, 105, 94, 82, 70, 59, 48, 38, 29, 22, 17, 12, 8, 6, 4, 3, 2, 1, 1},
    {116, 115, 112, 106, 99, 91, 81, 71, 61, 51, 42, 34, 27, 21, 16, 12, 9, 6, 4, 3, 2, 1, 1, 1},
    {106, 106, 103, 99, 93, 86, 78, 70, 62, 54, 46, 38, 31, 25, 20, 16, 12, 9, 7, 5, 4, 2, 2, 1, 1, 1},
};

// Band limits of sigma: kernel i serves sigma below limit i (and at or above limit i - 1).
constexpr double kLimits[kSmoothKernelCount - 1] = {
    0.595, 0.771, 1,     1.091, 1.189, 1.297, 1.414, 1.542, 1.682, 1.834, 2,     2.181, 2.378,
    2.594, 2.828, 3.084, 3.364, 3.668, 4,     4.362, 4.757, 5.187, 5.657, 6.169, 6.727, 7.336};

int KernelLength(const int32_t* kernel) {
    int length = 0;
    while (length < 27 && kernel[length] > 0) {
        ++length;
    }
    return length;
}

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

int64_t DivideRounded(int64_t a, int64_t b) {
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Brings the largest magnitude below 2^20; answers the shift taken.
int Normalise(int32_t* values, int count) {
    EngineCheckPointer(values);
    int64_t largest = 0;
    for (int i = 0; i < count; ++i) {
        largest = std::max<int64_t>(largest, std::llabs(int64_t{values[i]}));
    }
    if (largest < (int64_t{1} << 20)) {
        return 0;
    }
    const int k = (63 - __builtin_clzll(static_cast<unsigned long long>(largest))) - 19;
    for (int i = 0; i < count; ++i) {
        values[i] = static_cast<int32_t>(DivideRounded(values[i], int64_t{1} << k));
    }
    return k;
}

// The sample at index of source, with the mirror rule or zero outside.
int64_t Sample(const int32_t* source, int count, int64_t index, bool mirror) {
    if (index >= 0 && index < count) {
        return source[index];
    }
    if (!mirror) {
        return 0;
    }
    const int64_t mirrored = index < 0 ? -index + 1 : 2 * int64_t{count} - 1 - index;
    if (mirrored < 0 || mirrored >= count) {
        EngineStop(kEngineTagBadArgument);  // the array is too short for this kernel
    }
    return source[mirrored];
}

void CheckPass(const int32_t* source, const int32_t* destination, int count, int step) {
    if (source == nullptr || destination == nullptr || count < 1 || step < 1 || source == destination) {
        EngineStop(kEngineTagBadArgument);
    }
}

void Convolve(const int32_t* source, int32_t* destination, int count, const int32_t* kernel, int step,
              bool mirror) {
    EngineCheckPointer(kernel);
    CheckPass(source, destination, count, step);
    const int length = KernelLength(kernel);
    // Where the whole kernel lies inside the array the samples are read straight; only the ends need the
    // outside rule. The sums are whole numbers, the same in either way.
    const int64_t reach = int64_t{length - 1} * step;
    const auto edge = [&](int i) {
        int64_t sum = int64_t{kernel[0]} * source[i];
        for (int j = 1; j < length; ++j) {
            const int64_t offset = int64_t{j} * step;
            sum += kernel[j] *
                   (Sample(source, count, i - offset, mirror) + Sample(source, count, i + offset, mirror));
        }
        return sum;
    };
    const auto put = [&](int i, int64_t sum) {
        destination[i] = Saturate((sum >= 0 ? sum + 1024 : sum - 1024) / 2048);
    };
    // The middle: [middleBegin, middleEnd).
    const int middleBegin = static_cast<int>(std::min<int64_t>(reach, count));
    const int middleEnd = static_cast<int>(std::max<int64_t>(middleBegin, int64_t{count} - reach));
    for (int i = 0; i < middleBegin; ++i) {
        put(i, edge(i));
    }
    // The middle. Values below 2^20 in size keep every partial sum below 2^31 - 2,048 (the weights sum
    // to 2,048): then the sums are made in 32 bits, a block at a time with each weight over the whole
    // block in turn. A value rounded up by Normalise can reach 2^20; such arrays take 64 bits.
    int32_t largest = 0;
    for (int i = 0; i < count; ++i) {
        largest = std::max(largest, source[i] == INT32_MIN ? INT32_MAX : std::abs(source[i]));
    }
    if (largest >= (1 << 20)) {
        for (int i = middleBegin; i < middleEnd; ++i) {
            int64_t sum = int64_t{kernel[0]} * source[i];
            for (int j = 1, offset = step; j < length; ++j, offset += step) {
                sum += kernel[j] * (int64_t{source[i - offset]} + source[i + offset]);
            }
            put(i, sum);
        }
    } else {
        constexpr int kBlock = 512;
        int32_t sums[kBlock];
        for (int from = middleBegin; from < middleEnd; from += kBlock) {
            const int n = std::min(kBlock, middleEnd - from);
            const int32_t* centre = source + from;
            for (int t = 0; t < n; ++t) {
                sums[t] = kernel[0] * centre[t];
            }
            for (int j = 1; j < length; ++j) {
                const int32_t weight = kernel[j];
                const int32_t* before = centre - int64_t{j} * step;
                const int32_t* after = centre + int64_t{j} * step;
                for (int t = 0; t < n; ++t) {
                    sums[t] += weight * (before[t] + after[t]);
                }
            }
            for (int t = 0; t < n; ++t) {
                put(from + t, sums[t]);
            }
        }
    }
    for (int i = middleEnd; i < count; ++i) {
        put(i, edge(i));
    }
}

void BinomialPass(const int32_t* source, int32_t* destination, int count, int step, bool mirror) {
    CheckPass(source, destination, count, step);
    for (int i = 0; i < count; ++i) {
        destination[i] = Saturate(2 * int64_t{source[i]} + Sample(source, count, int64_t{i} - step, mirror) +
                                  Sample(source, count, int64_t{i} + step, mirror));
    }
}

void Gauss(int32_t* values, int count, double sigma, bool mirror) {
    EngineCheckPointer(values);
    if (count < 1 || !(sigma < 256)) {
        EngineStop(kEngineTagBadArgument);
    }
    if (sigma <= 8) {
        const int k = Normalise(values, count);
        HeapWorkBlock<int32_t> work(count);
        std::memcpy(work.get(), values, static_cast<size_t>(count) * sizeof(int32_t));
        Convolve(work.get(), values, count, kKernels[Smooth_KernelIndex(sigma)], 1, mirror);
        for (int i = 0; i < count; ++i) {
            values[i] = Saturate(int64_t{values[i]} * (int64_t{1} << k));
        }
        return;
    }
    const int k1 = Normalise(values, count);
    int passes = 1;
    if (sigma > 128) {
        passes = 5;
    } else if (sigma > 64) {
        passes = 4;
    } else if (sigma > 32) {
        passes = 3;
    } else if (sigma > 16) {
        passes = 2;
    }
    const int length = 1 << passes;  // L: the step of the final kernel
    // The passes end in a work array, so that the final kernel reads one array and writes the other.
    HeapWorkBlock<int32_t> first(count), second(count);
    int32_t* work[2] = {first.get(), second.get()};
    const int32_t* source = values;
    int into = 0;
    if (passes % 2 == 0) {
        std::memcpy(work[1], values, static_cast<size_t>(count) * sizeof(int32_t));
        source = work[1];
    }
    for (int p = passes - 1; p >= 0; --p) {
        BinomialPass(source, work[into], count, 1 << p, mirror);
        source = work[into];
        into ^= 1;
    }
    int32_t* last = const_cast<int32_t*>(source);
    const int k2 = Normalise(last, count);
    Convolve(last, values, count, kKernels[Smooth_KernelIndex(sigma / length)], length, mirror);
    const int shift = k1 + k2;
    const int squareShift = 2 * passes;  // L^2 = 2^(2 passes)
    for (int i = 0; i < count; ++i) {
        if (shift >= squareShift) {
            values[i] = Saturate(int64_t{values[i]} * (int64_t{1} << (shift - squareShift)));
        } else {
            values[i] = static_cast<int32_t>(DivideRounded(values[i], int64_t{1} << (squareShift - shift)));
        }
    }
}

}  // namespace

int Smooth_KernelIndex(double sigma) {
    if (std::isnan(sigma)) {
        EngineStop(kEngineTagBadArgument);
    }
    for (int i = 0; i < kSmoothKernelCount - 1; ++i) {
        if (sigma < kLimits[i]) {
            return i;
        }
    }
    return kSmoothKernelCount - 1;
}

const int32_t* Smooth_Kernel(int index) {
    EngineCheckIndex(index, kSmoothKernelCount);
    return kKernels[index];
}

void Smooth_Gauss(int32_t* values, int count, double sigma) {
    Gauss(values, count, sigma, false);
}

void Smooth_GaussMirror(int32_t* values, int count, double sigma) {
    Gauss(values, count, sigma, true);
}

void Smooth_Block32(int32_t* out, const uint32_t* in) {
    EngineCheckPointer(out);
    EngineCheckPointer(in);
    static constexpr int kWeights[5] = {1, 4, 5, 4, 1};
    auto value = [in](int r, int c) -> int64_t {
        if (r < 0 || r > 31 || c < 0 || c > 31) {
            return 0;
        }
        return (in[r * 8 + c / 4] >> (8 * (c % 4))) & 0xFF;
    };
    for (int r = 1; r <= 30; ++r) {
        for (int c = 0; c < 32; ++c) {
            int64_t sum = 0;
            for (int a = -2; a <= 2; ++a) {
                for (int b = -2; b <= 2; ++b) {
                    sum += kWeights[a + 2] * kWeights[b + 2] * value(r + a, c + b);
                }
            }
            out[r * 32 + c] = static_cast<int32_t>(sum);
        }
    }
}

void Smooth_Binomial3(int32_t* values, int count) {
    EngineCheckPointer(values);
    int64_t before = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t here = values[i];
        const int64_t after = i + 1 < count ? values[i + 1] : 0;
        values[i] = static_cast<int32_t>((before + 2 * here + after) >> 2);
        before = here;
    }
}

void Smooth_AddKernel(int32_t* values, int count, int32_t amplitude, int index, double sigma) {
    EngineCheckPointer(values);
    const int32_t* kernel = kKernels[Smooth_KernelIndex(sigma)];
    const int length = KernelLength(kernel);
    for (int j = 0; j < length; ++j) {
        const int64_t add = int64_t{amplitude} * kernel[j] / 2;
        for (int64_t at : {int64_t{index} - j, int64_t{index} + j}) {
            if (at >= 0 && at < count) {
                values[at] = Saturate(values[at] + add);
            }
            if (j == 0) {
                break;
            }
        }
    }
}
