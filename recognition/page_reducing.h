// Pages scanned above 600 dots per inch are read at half their size, as often as it takes. The engine's
// stave search looks for the lines of a stave at most 49 pixels apart, which a stave of ordinary print
// keeps up to 600 dots per inch (about 42 pixels there); at 1,200 its lines stand some 84 pixels apart,
// each line was found as a stave of its own, and every note read from them was wrong. A scanner is asked
// for no more than 600 dots per inch; a file may hold any.
#pragma once

#include <cstdint>

#include "recognition/page_image_holder.h"
#include "recognition/page_pixels.h"

// A page of a higher resolution than this is halved.
inline constexpr int32_t kReduceAboveResolution = 600;

// The picture at half its width and height, rounded up, into dst (of that size and the same depth): a
// one-bit pixel is ink when at least half of the source pixels it stands for are, a four- or eight-bit
// level the mean of theirs, rounded. A last odd column or row stands for the pixels it has.
void Pixels_Halve(const PixelPlane& src, const PixelPlane& dst);

// Halves the loaded picture (LoadedImage) while its resolution is above kReduceAboveResolution, and the
// resolution with it (the holder's and the scan settings', which the stored page takes). When the
// holder's resolution is only assumed (a JPEG file's), the page's resolution is taken to be that of a
// page as wide as A4 paper. True when it was halved. A picture for which no memory can be had is read at
// its own size.
bool Image_ReduceLargePages(PageImageHolder& holder, bool resolutionAssumed);
