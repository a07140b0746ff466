// Integer smoothing of int32 profiles: Gaussian smoothing by fixed half-kernels of 1/2048 units (large
// sigma by dilated [1, 2, 1] passes and one short kernel), the 5 x 5 binomial smoothing of a 32 x 32 block
// and two small helpers. Everything works in place or between the caller's arrays.
#pragma once

#include <cstdint>

inline constexpr int kSmoothKernelCount = 27;

// Gaussian smoothing in place; samples outside the array count as 0 (Smooth_Gauss) or are mirrored
// (Smooth_GaussMirror). sigma must stay below 256.
void Smooth_Gauss(int32_t* values, int count, double sigma);
void Smooth_GaussMirror(int32_t* values, int count, double sigma);
// Rows 1 to 30 of out (32 x 32) from the packed input (32 rows of 8 words, four byte values a word, the
// leftmost in the lowest byte) with the weights 1, 4, 5, 4, 1 both ways; rows 0 and 31 are not written.
void Smooth_Block32(int32_t* out, const uint32_t* in);
// Each value becomes (left + 2 value + right) >> 2 of the values before the pass, 0 beyond the ends.
void Smooth_Binomial3(int32_t* values, int count);
// Adds amplitude x weight / 2 of the kernel for sigma around the index.
void Smooth_AddKernel(int32_t* values, int count, int32_t amplitude, int index, double sigma);

// The kernel that sigma selects: its number, and its weights (centre first, ended by a 0).
int Smooth_KernelIndex(double sigma);
const int32_t* Smooth_Kernel(int index);
