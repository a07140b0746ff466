// Stem candidates of new noteheads: for each corner of a head (0 left-up, 1 right-up, 2 left-down, 3
// right-down) how long a stem runs from it on the page image, where its column stands and up to which
// length the measurement vouches for it. The note-value stage chooses among these candidates later.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// The previous offset of a walk before any step has set one.
constexpr int32_t kNoPreviousOffset = 65536;
// A corner walk counts at most this many steps of one space.
constexpr int32_t kMaxStemSteps = 125;

// Measures the four corners of every live record from first to *noteCount - 1 that the notehead stage
// has made (records of the engine's description keep the engine's stem, semibreves excepted). image is
// one bit a pixel, ink set, the leftmost pixel of a byte in its least significant bit, rows of
// 4 * (imageWords + 1) bytes; the page's size comes from PageImageWidth and PageImageHeight. group is
// the group's first stave, stave the stave of the records, halfSpace half its line gap.
void MeasureStemCandidates(const uint8_t* image, int32_t imageWords, NoteRecord* notes, int32_t* noteCount,
                           int32_t group, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                           int32_t first, float halfSpace);

// One corner: walks a window windowWidth wide from startY one gap at a time, then checks the stem row
// by row. Writes the length in spaces and the pair (offset in the low byte, limit in the high byte).
// A gap under 2 pixels measures nothing.
void MeasureStem(const uint8_t* image, int32_t imageWords, int32_t windowLeft, int32_t startY,
                 int32_t windowWidth, int32_t gap, int16_t* length, int16_t* offsetAndLimit,
                 const NoteRecord* notes, const int32_t* noteCount, const StaveRecord* staves,
                 int32_t staveCount, int32_t group, int32_t note, bool neighbour, int32_t side, bool down);

// One step over rows y .. y + gap - 1: -1 no column near the head is inked enough; 0 the step is not
// accepted; 1 accepted on a thin stem (light columns on both sides); 2 accepted on a wider dark area.
// offset is counted from the window's left end for side 0, from its right end for side 1.
int32_t StemColumnStep(const uint8_t* image, int32_t imageWords, int32_t windowLeft, int32_t y,
                       int32_t windowWidth, int32_t gap, int32_t* offset, int32_t previousOffset,
                       int32_t side, bool neighbour, bool firstStep);

// The smallest value among the live normal-size notes other than exclude whose box meets the given one;
// -1 when there is none. longestStem (when given) takes the largest stem length of those notes, and
// overlapCount (when given) the largest number of like notes of one stave overlapping one of them in x.
int32_t ShortestValueInBox(const NoteRecord* notes, const int32_t* noteCount, const StaveRecord* staves,
                           int32_t staveCount, int32_t group, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                           int32_t exclude, int32_t* longestStem, int32_t* overlapCount);
