// The last steps of page preparation on the upright one-bit page sprite of the shown page: finding where
// the music is, cropping away empty margins, removing speckle and filling pinholes, and clearing a thin
// border so that nothing at the very edge of the picture is read as ink. Also the older routines of the
// same family that nothing calls: a fixed-threshold conversion, a median filter and dotted-line probes.
#pragma once

#include <cstdint>

#include "recognition/page_image_holder.h"
#include "view/long_rect.h"

// The content rectangle of the page sprite, searched from half an inch in and widened by half an inch;
// true when all four edges were found (-1 in each edge that was not).
bool Image_FindBounds(LongRect* rect);
// Crops the page sprite (and the grey copy) to the pixels [left, right) x [top, bottom); false when the
// rectangle is narrower or lower than 3 pixels after clamping, or the new area cannot be had.
bool Image_Crop(int32_t top, int32_t left, int32_t bottom, int32_t right);
void Image_CropToContent();
// Removes speckle and fills pinholes in a one-bit picture of the shown page's width and height; with rows
// null, in the page sprite, showing its progress.
void Image_CleanUp(uint8_t* rows, int32_t stride);
// Clears rows 0, 1 and the last two, and in every row pixels 0, 1 and everything from pixel width - 2 on.
void PageImage_ClearBorder(PageImageHolder* holder);

// Not called by the rest of the system.
// Converts an 8-bit LoadedImage into the page sprite, black below threshold, with a grey copy unless a
// preview is shown.
void Image_ConvertToBW(int threshold, int black, int white);
// The median of every 3 x 3 neighbourhood of an 8-bit picture, in a new area that replaces the anchor's.
void Image_MedianFilter(void** anchor, int levels);
// Whether the row through (x, y) (the column through it) is dotted: ink every 2f pixels, f = dpi / 100,
// with a clear gap half-way between.
bool Image_IsDottedRow(const uint8_t* rows, int32_t stride, int32_t x, int32_t y, int threshold, int levels);
bool Image_IsDottedColumn(const uint8_t* rows, int32_t stride, int32_t x, int32_t y, int threshold,
                          int levels);
