// Reading one printed text line: the line picture becomes vertical runs, the runs cells between candidate
// cuts, runs of 1 to 14 neighbouring cells a lattice of candidate characters; the best path through the
// lattice gives the characters, which are classified, scored for position and scale, grouped into words
// and spelled.
#pragma once

#include <cstdint>

#include "engine/text/segmentation_paths.h"

inline constexpr int kWordReadChars = 32;
inline constexpr int kTypeStyles = 12;

// One read word; coordinates inside the picture.
struct WordRead {
    int32_t left, top, right, bottom;
    int32_t baseline;
    int16_t styleCosts[kTypeStyles];  // the word's cost under each type style, at most 32767
    int32_t cost;                     // per character, lower is better
    char text[kWordReadChars];
};

// The result of reading one picture; the caller fills top and left.
struct LineRead {
    int32_t top;
    int32_t left;
    int32_t xheight;
    int32_t count;
    WordRead* words;  // engine heap; freed by the next reading
};

// Reading modes: the word cost's modes.
inline constexpr int kReadLetters = 0;
inline constexpr int kReadDictionary = 1;
inline constexpr int kReadChords = 2;
inline constexpr int kReadNoDictionary = 3;

// Reads the line in the one-bit picture block; the previous reading's words are freed first.
LineRead TextRead_Line(const uint8_t* picture, int mode);
// The page's reading state: the line tables, the cut finder's cells, positions, candidates, runs and the
// last word array.
void TextRead_FreeLines();
// The five line tables; answers null.
const char* Readline_AllocTables();
void Readline_FreeTables();

// The line's cost functions (H the character size, with the line's current factors).
int32_t Readline_WidthCost(int32_t a);
int32_t Readline_SoftWidthCost(int32_t a);
int32_t Readline_CutCost(int32_t a);
int32_t Readline_JoinCost(int32_t a);
int32_t Readline_WordGapCost(int32_t a);
int32_t Readline_WordCutCost(int32_t a);
int32_t Readline_WordJoinCost(int32_t a);
// Sets the factors and word-gap points as a line would (for tests): H, J, K, WJ, WC and the width unit U.
void Readline_SetFactors(int32_t size, int32_t join, int32_t cut, int32_t wordJoin, int32_t wordCut,
                         int32_t unit);
// J and K for a character width ratio q (mean width x 1024 / H of the soft path's characters).
void Readline_WidthFactors(int32_t q, int32_t* join, int32_t* cut);
// The line's typical character cost T, from the classified segments' (distance - bias).
int32_t Readline_TypicalCost(const int32_t* distancesOverBias, int count);
// The character path and word path of the last line.
const PathTable& Readline_CharacterPath();
const PathTable& Readline_WordPath();
