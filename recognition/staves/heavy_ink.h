// Pages printed or scanned heavily: ink spread by a dark scan (or a heavy print) thickens every stroke, so
// that the stave lines grow to a quarter of their gap and the clefs, key signatures and other signs no
// longer match the shapes the recognisers know. The staves found say so: such a page is
// read with its ink thinned by a pixel, which gives back lines and signs nearer the usual weight.
#pragma once

#include <cstdint>

struct StaveRecord;

// Heavy ink: stave lines at least this share of their gap thick (in hundredths), and at least an
// eighty-fourth of an inch (four pixels at 300 dots an inch, five at 406: a page of 203 read at twice its
// size). Both: a page set with small staves keeps its lines as thick as large staves have them, and a heavy
// scan of large staves thickens lines that are thin to begin with to no more than a fifth of the gap.
inline constexpr int32_t kHeavyInkPercent = 23;
inline constexpr int32_t kHeavyLinesPerInch = 84;

// True when the page's ordinary five-line staves, the middle one of them by line thickness, have heavy
// lines at the page's resolution (dots an inch). False with no such stave, or no resolution.
bool Staves_InkIsHeavy(const StaveRecord* staves, int32_t count, int32_t resolution);

// Thins the ink of a one-bit picture by a pixel across and a pixel down: a pixel stays ink only where the
// pixels left of it and above it are ink too, pixels off the picture counting as paper. A pixel off each
// side thinned strokes that low resolution had made thick (a page read at twice its size) too far. Bit k
// of byte b of a row is pixel 8b + k; rows are stride bytes apart, at least (width + 7) / 8.
void Page_ThinInk(uint8_t* rows, int64_t stride, int32_t width, int32_t height);

// Thins the page when Staves_InkIsHeavy, and the staves' line thickness with it; true when it did.
bool Page_ThinHeavyInk(uint8_t* rows, int64_t stride, int32_t width, int32_t height, int32_t resolution,
                       StaveRecord* staves, int32_t count);
