// Pages whose upright strokes lean. A page photographed at a slant has its stave lines turned level by
// the skew rotation while its stems and bar lines still lean against them: past a degree or two a bar
// line no longer runs down any one column through its stave, and the bar lines and stems are lost. The lean
// is measured on the page's long upright strokes and taken out by sliding each row along, the rows above the
// middle one way and those below the other, so that the stave lines keep their rows and the strokes stand
// upright.
#pragma once

#include <cstdint>

struct PixelPlane;

// The least lean worth straightening, in degrees: the readers take a lean below it in their stride.
inline constexpr double kPageLeastLean = 1.0;
// The steepest lean looked for, in degrees either way.
inline constexpr double kPageSteepestLean = 8.0;

// The lean of the one-bit plane's upright strokes, in degrees: positive when they run down to the left.
// 0 when it is less than kPageLeastLean, or when leaning the strokes upright lines them up no better than
// leaving them as they are (a page with few strokes, or none).
double Pixels_MeasureLean(const PixelPlane& plane);

// The columns the page grows by either side when it is straightened by degrees.
int32_t Lean_Margin(double degrees, int32_t height);

// Writes the one-bit src into dst with row y slid right by (y - height / 2) * tan(degrees), rounded, plus
// Lean_Margin: dst has src's rows and at least src.width + 2 * Lean_Margin + 1 columns.
void Pixels_StraightenLean(const PixelPlane& src, const PixelPlane& dst, double degrees);

// Measures the lean of the shown page's one-bit picture and straightens it into a new, wider picture
// when it leans. False only when the new picture cannot be had ("ER_mempi"), the page left as it was.
bool Image_StraightenLean();
