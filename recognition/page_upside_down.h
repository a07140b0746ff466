// Which way up a page lay on its side. The side test tells that a page's stave lines run down its
// columns, not which end of them is the top: a page turned by a quarter one way comes out upright and one
// turned the other way upside down, where every note was read on the wrong line. Each stave of music
// begins with its clef (and its key and time), and the space just inside its left end holds more ink than
// any stretch at its right, where only the last notes and a bar line stand; upside down, the clefs stand at
// the right ends of the staves.
#pragma once

#include <cstdint>
#include <vector>

#include "recognition/page_pixels.h"

// The stretch at each end of a stave that is measured, in stave spaces.
inline constexpr int32_t kStaveEndSpaces = 4;

// One stave as the ends of its lines were followed: the columns of its left and right ends and the rows of
// its top and bottom lines there.
struct StaveEnds {
    int32_t left = 0, right = 0;
    int32_t topAtLeft = 0, bottomAtLeft = 0;
    int32_t topAtRight = 0, bottomAtRight = 0;
};

// The staves of a one-bit page: stacks of four to six thin dark runs, a stave space apart, down a few
// columns spread across the page, each line followed to its ends. space gets the stave space measured
// down those columns (line centre to line centre; 0 when they show none).
std::vector<StaveEnds> Pixels_FindStaveEnds(const PixelPlane& plane, int32_t* space);

// The ink near each end of a stave, within kStaveEndSpaces spaces of it and two spaces above and below the
// stave, leaving out the stave lines and anything else as long across (two spaces and more) and the
// bar lines, stems and other strokes three spaces and more long down; both sides of the scale alike.
struct EndInk {
    int64_t left = 0, right = 0;
};
EndInk Pixels_EndInk(const PixelPlane& plane, const StaveEnds& stave, int32_t space);

// True when a one-bit page's staves carry more of their ink at their right ends than at their left: the
// page is upside down. False for a page without staves it can measure.
bool Pixels_LooksUpsideDown(const PixelPlane& plane);

// Turns the page sprite (and the grey copy) by 180 degrees when it looks upside down. True when turned.
bool Image_TurnIfUpsideDown();
