// Word segmentation of a text line: from the characters that the line reader found, a lattice of candidate
// words of 1 to 31 characters with their join and width costs, searched for the best places for the
// word breaks.
#pragma once

#include <cstdint>

#include "engine/text/character_cuts.h"
#include "engine/text/segmentation_paths.h"

inline constexpr int kWordLevels = 31;
inline constexpr int kWordPathCuts = 100;

// Fills the word path table from the character path (cuts are cell indices of the line's cell table),
// keeping numPaths paths; the line's width unit sets the gap and width costs.
void Vertsegs_FindWords(PathTable* wordPath, const SegPath* characterPath, int numPaths);
void Vertsegs_FreeWords();
// The inner-gap and break costs of a cell's gap measure, with the line's costs.
int32_t Vertsegs_CellInnerGapCost(const CutCell* cell);
int32_t Vertsegs_CellBreakCost(const CutCell* cell);
// The same for a gap in pixels, and the cost of a word of that width and height, for width unit U.
int32_t Vertsegs_InnerGapCost(int32_t widthUnit, int32_t gap);
int32_t Vertsegs_BreakCost(int32_t widthUnit, int32_t gap);
int32_t Vertsegs_WordWidthCost(int32_t widthUnit, int32_t width, int32_t height);
