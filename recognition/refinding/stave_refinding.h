// Fitting a stave that the user drew or moved by hand to the ink of the shown page: its top line (left
// end and the curve through its middle and right end), bottom line, ends and, when asked, its number of
// lines; its line thickness and slope; then its line shapes in the main page buffer are made again and
// the final line positions read back from them. Main thread only.
#pragma once

#include <cstdint>

#include "recognition/page_image_holder.h"

struct StaveRecord;

// Refits the stave of the main page buffer's slot to the page image of the holder; findLines: also
// decide its number of lines. A stave with right <= left is left alone.
void RefindStaves(int16_t* left, int16_t* right, int16_t* top, int16_t* bottom, int16_t* curveX,
                  int16_t* curveMiddleY, int16_t* curveRightY, int16_t* lines, int16_t* thickness,
                  int16_t* slope, int16_t* kind, int32_t slot, bool findLines, const PageImageHolder& holder);

// The top-line curve (a cubic through (x0, y0), near (xm, ym) half-way, and (x3, y3)) at column x: its y
// minus y0, plus 1.
int32_t StaveCurve_YAt(int32_t x0, int32_t x3, int32_t xm, int32_t y0, int32_t ym, int32_t y3, int32_t x);
// Percent of the samples every 64 columns along the curve moved to row yOffset (+1) whose byte holds more
// than 3 ink pixels.
int32_t StaveCurve_LineCoverage(const uint8_t* pixels, int32_t rowBytes, int32_t yOffset, int32_t left,
                                int32_t right, int32_t y0, int32_t xm, int32_t ym, int32_t y3,
                                const PageImageHolder& holder);
// Percent of every second row of column x, from the top line to yEnd following the curve, that is ink.
int32_t StaveCurve_ColumnCoverage(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t left,
                                  int32_t right, int32_t y0, int32_t yEnd, int32_t xm, int32_t ym, int32_t y3,
                                  const PageImageHolder& holder);
// y of the line at column x minus the top-line y, from the slot's line shapes (made first when missing).
int32_t Stave_LineOffsetAt(const StaveRecord& stave, int32_t slot, int32_t line, int32_t x,
                           const PageImageHolder& holder);
// Stores the record in the main page buffer's slot and makes its line shapes from its geometry.
void StaveTable_Merge(const StaveRecord& stave, int32_t slot, const PageImageHolder& holder, int32_t mode);
