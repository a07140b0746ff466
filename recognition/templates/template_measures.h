// Further scores, grid measures and run-profile routines of the template unit that no stage calls: scores
// over grids of any shape, the ink of one grid inside or outside another's, darkness shares, joining
// runs, bands of a music-block entry, and the matcher over a second music-block database, which nothing
// loads (it stays empty).
#pragma once

#include <cstdint>

#include "recognition/templates/template_files.h"
#include "recognition/templates/template_matching.h"

// The second music-block database.
extern NotationDataRecord SecondNotationData;

// Template_Score72's rule over every row of a C x R nibble grid, the masked columns scaled to the width,
// without giving up early; 0 when the template or the compared cells come to nothing.
int32_t Template_ScoreMasked(const uint8_t* sample, const uint8_t* record6, int32_t columns, int32_t rows);
// Template_Score40's rule over a C x R grid, without giving up early and without the added 4.
int32_t Template_ScoreAll(const uint8_t* sample, const uint8_t* record6, int32_t columns, int32_t rows);

// A's levels where B has ink (the result), and how little of A lies elsewhere, over the whole grid (*all)
// and over its first half (*firstHalf), in per cent.
int32_t NibbleGrid_InkOutside(const uint8_t* a, const uint8_t* b, int32_t columns, int32_t rows,
                              int32_t* firstHalf, int32_t* all);
// out: the source record's head bytes 0 and 1 and its cells, each raised to A's level where B has ink.
void NibbleGrid_RaiseUnderMask(const uint8_t* a, const uint8_t* source, const uint8_t* b, uint8_t* out,
                               int32_t columns, int32_t rows);
// Shares of a grid measured over its even cells.
int32_t NibbleGrid_DarkPercent(const uint8_t* grid, int32_t columns, int32_t rows);
int32_t NibbleGrid_LightPercent(const uint8_t* grid, int32_t columns, int32_t rows);
int32_t NibbleGrid_ThresholdPercent(const uint8_t* grid, int32_t columns, int32_t rows, int32_t t);
int32_t NibbleGrid_LightAbovePercent(const uint8_t* grid, int32_t columns, int32_t rows, int32_t t);

// a / 2, rounded away from zero.
int32_t HalfAwayFromZero(int32_t a);
// Copies the work list with run k (from 1; 0 removes none) joined to its neighbours; *half gets half its
// length.
void RunList_RemoveRun(const RunWorkList* in, RunWorkList* out, int32_t k, int32_t* half);
// The band (type-4 record) of the entry for this code whose line range holds the line: its value, its
// range, and the first and last stored and sample lines of the range that hold a dark run of the band's
// lengths (65,536 when none). Nothing is written when the entry has no such band. lines: the number of
// lists in each array.
void RunProfile_FindBand(int32_t line, int32_t code, const uint8_t* entryRecords, const uint8_t* entryEnd,
                         const uint8_t* const* storedLists, const uint8_t* const* sampleLists, int32_t lines,
                         int32_t* first, int32_t* last, int32_t* firstStored, int32_t* lastStored,
                         int32_t* firstSample, int32_t* lastSample, int32_t* value);
// Maps line a of the range c .. d, whose band is e .. f, onto the profile whose band is g .. h,
// piecewise linearly; a itself when either band is unknown (65,536); at most limit - 1.
int32_t Index_MapBetweenAnchors(int32_t a, int32_t limit, int32_t c, int32_t d, int32_t e, int32_t f,
                                int32_t g, int32_t h);
// MusicBlock_Confidence over the second database: (1000 - the smallest distance) / 10.
int32_t MusicBlock_ConfidenceAlt(uint32_t entry, const uint8_t* sample, uint8_t* grade);
// The share (per cent) of the profile's dark runs whose place in the rectangle (x0, y0) .. (x1, y1) of the
// page, widened by a 32nd each side, holds any ink; *grade = 2.
int32_t RunProfile_InkCheck(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight,
                            int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t* stored,
                            uint8_t* grade);
// (1000 - the smallest ink check over the second database's entry) / 10, -6453 without profiles.
int32_t MusicBlock_InkConfidence(const uint8_t* image, int32_t rowWords, int32_t pageWidth,
                                 int32_t pageHeight, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 uint32_t entry, uint8_t* grade);
