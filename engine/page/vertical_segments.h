// The page's table of vertical segments: every vertical run of ink in every column of the engine's page
// image, in column order and within a column from the top, with three marks that the staff finder sets.
// Built once for each page image; the staff and slur finders read it directly.
#pragma once

#include <cstdint>

#include "engine/engine_callbacks.h"

struct VertSeg {
    int32_t column;
    int32_t top;  // first ink row
    int32_t end;  // first white row below the run
    uint8_t topOnLine;
    uint8_t endOnLine;
    uint8_t onLine;
    uint8_t spare;
};

inline constexpr int32_t kVertsegsFirstCapacity = 262144;

// 0 built (or already built), 1 cancelled by the poll (the table is then freed).
int Vertsegs_Build(EnginePollFn poll);
// The index of the segment of that column whose rows [top, end) hold the row, or -1.
int Vertsegs_Find(int row, int column);
void Vertsegs_MarkOnLine(int segment);
void Vertsegs_MarkTopOnLine(int segment);
void Vertsegs_MarkEndOnLine(int segment);
void Vertsegs_ClearMarks();
void Vertsegs_Free();

// The table and its count, read directly by the finders; At tests the index.
const VertSeg* Vertsegs_Table();
int32_t Vertsegs_Count();
const VertSeg& Vertsegs_At(int segment);
