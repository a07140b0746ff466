// Pages scanned at a low resolution are read at twice their size. The reading's finders and the symbol
// and head references are made for stave spaces of about 11 pixels and more; in a page scanned at 150 or
// 200 dots per inch a stave line, a stem or a sharp's stroke is a pixel or two, and they merge and break
// where the references expect them apart. Doubled before it is prepared, such a page reads nearly as well
// as a scan at twice the resolution: one-bit pixels are repeated, grey levels interpolated between their
// neighbours. A page is doubled when its file gives a resolution under 250 dots per inch (or none; a JPEG
// file's is not read, and its page's width tells it) and its staves measure small: a page of large staves
// has the pixels it needs already.
#pragma once

#include <cstdint>

#include "recognition/page_image_holder.h"
#include "recognition/page_pixels.h"

// Only a page of a lower resolution than this is doubled.
inline constexpr int32_t kEnlargeBelowResolution = 250;
// A page whose stave space (line centre to line centre) measures fewer pixels than this is doubled.
inline constexpr int32_t kEnlargeBelowSpace = 16;
// The same for a page of tablature, whose staves are of six lines: they stand half a space further apart
// than a stave's, and its fret digits, about a space tall, need them this far apart to be read.
inline constexpr int32_t kEnlargeBelowTablatureSpace = 24;
// Nor is a page doubled past this many pixels a side (a page of 16 inches at 250 dots per inch).
inline constexpr int32_t kEnlargedSideLimit = 8000;

// The resolution of a page of the given width in pixels as wide as A4 paper: what a file that gives no
// resolution of its own (a JPEG file's is not read) is taken to have.
int32_t Pixels_ResolutionOfA4Width(int32_t width);

// The picture's most common stave space in pixels, from the runs of dark and light down a sample of its
// columns: the commonest light run between two thin dark runs, plus the commonest thin dark run. 0 when
// the picture shows no such runs (a blank page, a page of text only). Dark is a set bit, or a level
// below the middle of the grey scale. alongRows measures along a sample of its rows instead, for a page
// that lies on its side.
int32_t Pixels_StaveSpace(const PixelPlane& plane, bool alongRows = false);
// Whether the staves those columns cross are of five lines or six: 5 or 6, as more of the columns cross
// five or six thin dark runs as thick as one another and evenly spaced, with nothing between them (a whole
// stave, not one broken by a symbol, nor one with a beam under it); 0 when none crosses either. Grey lines
// down to three quarters of the scale count, as at a low resolution one line is often half as dark as the
// next. alongRows as for the space.
int32_t Pixels_StaveLines(const PixelPlane& plane, bool alongRows = false);
// True when the sampled rows cross such stacks of five or six lines, a few at least and twice as many as
// the columns do: the picture's staves run down it, and the page lies on its side.
bool Pixels_StavesRunDown(const PixelPlane& plane);

// The picture at twice its width and height into dst (of that size and the same depth): one-bit pixels
// repeated, four- and eight-bit levels interpolated between the nearest source pixels.
void Pixels_Double(const PixelPlane& src, const PixelPlane& dst);

// Doubles the loaded picture (LoadedImage) when its resolution is under kEnlargeBelowResolution, its
// stave space under kEnlargeBelowSpace (kEnlargeBelowTablatureSpace where its staves are of six lines) and
// the doubled page stays within kEnlargedSideLimit, and doubles the resolution with it (the holder's and
// the scan settings', which the stored page takes). When the holder's resolution is only assumed (a JPEG
// file's), the page's resolution is taken to be that of a page as wide as A4 paper. True when it was
// doubled. A picture for which no memory can be had is read at its own size.
bool Image_EnlargeSmallStaves(PageImageHolder& holder, bool resolutionAssumed);

// Replaces the loaded picture (LoadedImage), src, by one of width x height pixels at its depth that
// draw(src, new) draws, and sets the resolution (the holder's and the scan settings', which the stored
// page takes). False, everything left as it was, when no memory can be had for the new picture.
bool Image_ReplaceLoadedPicture(PageImageHolder& holder, const PixelPlane& src, int32_t width, int32_t height,
                                int32_t resolution, void (*draw)(const PixelPlane&, const PixelPlane&));
