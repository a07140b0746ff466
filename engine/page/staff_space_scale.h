// The page-wide scale of the engine: the page staff space, the largest stave spacing, the page slope and
// the perspective of the staves. Every size the finders use is a percentage of a staff space, so one set
// of thresholds serves pages of any resolution; the level mapping undoes the page's skew.
#pragma once

#include <cstdint>

struct ScalePoint {
    int32_t x;
    int32_t y;
};

// p percent of a value in 1/1024 pixel, in pixels, rounded away from zero; kept within 32 bits.
int32_t Scale_PercentOf(int32_t percent, int32_t value);

void Scale_SetSpace(int32_t space);
void Scale_SetLargestSpacing(int32_t spacing);
int32_t Scale_Space();
int32_t Scale_LargestSpacing();
// Scale_PercentOf of the page space (of the largest spacing, of one stave's spacing), at least 1 for
// p >= 0 and at most -1 for p < 0.
int32_t Scale_SpacePercent(int32_t percent);
int32_t Scale_PercentOfLargest(int32_t percent);
int32_t Scale_StavePercent(int stave, int32_t percent);
int32_t Scale_NearestStavePercent(int y, int x, int32_t percent);
// In 1/1024 pixel; a negative percentage is a fatal stop.
int32_t Scale_SpacePercentFine(int32_t percent);
double Scale_SpacePercentPixels(int32_t percent);

void Scale_SetSlope(int32_t slope);
// The staves' slopes averaged with their widths as weights; 0 without staves.
void Scale_MeasureSlope();
int32_t Scale_Slope();
int32_t Scale_SlopeAt(int32_t ignored);
// 1 when the staves widen down the page, -1 when they narrow, else 0.
int32_t Scale_MeasurePerspective();
int32_t Scale_PerspectiveDirection();
int32_t Scale_PerspectiveLeft();
int32_t Scale_PerspectiveRight();

int32_t Scale_ShiftX();
int32_t Scale_ShiftY();
// Page point to skew-corrected level point (a negative coordinate is a fatal stop) and back (clamped at 0).
ScalePoint Scale_ToLevel(int32_t x, int32_t y);
ScalePoint Scale_FromLevel(int32_t x, int32_t y);
