// The k cheapest ways to cut a row of cells into segments of 1 to S cells, over a lattice of precomputed
// segment costs. Text-line reading, word segmentation and the bad-word search share it.
#pragma once

#include <cstdint>

// One candidate segment: the cells first to end - 1.
struct LatticeEntry {
    int32_t top, bottom, left, right;  // the union of the cells' boxes
    int32_t firstCell;
    int32_t endCell;  // exclusive
    int32_t joinCost;
    int32_t widthCost;
    int32_t extraCost;
};

// A path: its segment count, its cuts (cuts[0] the first cell, cuts[j] the end cell of segment j; room
// for the table's maximum length + 1) and its cost.
struct SegPath {
    int32_t count;
    int16_t* cuts;
    int32_t cost;
};

struct PathTable {
    int32_t maxLength;  // cuts a path may hold
    int32_t capacity;   // paths the table holds
    int32_t count;      // paths found
    SegPath* paths;
};

inline constexpr int32_t kSegpathsNoPath = 0x3fffffff;

// The segment of n cells that starts at cell s and covers len cells is lattice entry s + n (len - 1).
// Keeps k paths a position, with fewer than M segments; fills the table.
void Segpaths_Run(PathTable* table, const LatticeEntry* lattice, int n, int S, int k, int M);
