// The page's table of connected components: the 8-connected groups of ink pixels of the engine page
// image, each with its box and its own bitmap. Labelling erases what it traces (the driver saves and
// restores the image around it); an absorb pass folds small pieces into the component that boxes them
// and a split pass cuts runs of touching noteheads apart.
#pragma once

#include <cstdint>

#include "engine/page/concomp_record.h"

inline constexpr int32_t kConcompFirstCapacity = 1000;
inline constexpr int32_t kConcompRunBuffer = 2000;

struct ConcompBox {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};

using ConcompPredicate = bool (*)(const ConcompRecord* record);

void Concomp_Init();
// Labels the whole page image with these limits (the largest box and the most runs a component stored
// may have).
void Concomp_Label(int32_t maxWidth, int32_t maxHeight, int32_t maxRuns);
void Concomp_AllocRuns();
void Concomp_Trace(int32_t column, int32_t row, int32_t stride);
void Concomp_Store();
bool Concomp_Overflowed();
int32_t Concomp_Add(int32_t left, int32_t top, int32_t height, int32_t width);
uint32_t* Concomp_New(int32_t left, int32_t top, int32_t height, int32_t width);
int32_t Concomp_Count();
ConcompRecord Concomp_Get(int index);
ConcompBox Concomp_Box(int index);
void Concomp_Absorb(ConcompPredicate remove);
void Concomp_Filter(ConcompPredicate keep);
void Concomp_SplitHeads();
void Concomp_Compact();
void Concomp_ReleaseTable();
void Concomp_Free();
// The table's limits and extent, for tests: {min left, min top, max right, max bottom}.
ConcompBox Concomp_Extent();
void Concomp_SetLimits(int32_t maxWidth, int32_t maxHeight, int32_t maxRuns);
// The split pass's size and place test of a record against a stave.
bool Concomp_IsSplitCandidate(const ConcompRecord& record, int stave);
// The split pass's piece count for record index (0 when it stays whole), and the positions found.
int Concomp_CountHeads(int index, int32_t positions[4]);
