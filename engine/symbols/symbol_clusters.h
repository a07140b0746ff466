// How fixed-size symbol recognition groups atoms: the gap distance between two sets of atoms, measured on
// a coarse grid of a fifth of a stave space, and the decomposition of a cluster of at most 8 atoms into
// its connected subsets and the partitions of the cluster into them.
#pragma once

#include <cstdint>

#include "engine/maths/geometry.h"

inline constexpr int kFssMaxAtoms = 8;
inline constexpr int kFssMaxSubsets = 512;
inline constexpr int kFssMaxPartitions = 2000;
inline constexpr int kFssGridRows = 50;
inline constexpr int kFssGridColumns = 30;
inline constexpr int32_t kFssNoGap = 102400;  // the gap distance of sets with no facing cells

// W(g) for g = 0..7; W(7) = 0 stands for no gap found.
int32_t Fssrecog_GapWeight(int g);
// The gap distance of atom set a against atom set b (atom numbers) over the box. The grid is laid from the
// box's top-left corner, at most 50 rows and 30 columns, whatever the box's size.
int32_t Fssrecog_GapDistance(const int32_t* a, int na, const int32_t* b, int nb, EngineBox box);
// The gap distance of two marked grids (0 empty, 1 first set, 2 second set; rows x columns), the last three
// steps of Fssrecog_GapDistance.
int32_t Fssrecog_GridDistance(const uint8_t* cells, int rows, int columns);

struct FssPartition {
    uint8_t count;
    uint16_t subsets[kFssMaxAtoms];  // indices into the subset masks, rising
};

struct FssDecomposition {
    int subsetCount = 0;
    uint8_t masks[kFssMaxSubsets] = {};
    int partitionCount = 0;
    const FssPartition* partitions = nullptr;  // the shared partition buffer
};

// adjacency: n x n bytes, non-zero where two atoms are adjacent. n must be 1..8 and the limit 1..2,000.
void Fssdecom_Run(const uint8_t* adjacency, int n, int limit, FssDecomposition* out);
void Fssdecom_Free();
