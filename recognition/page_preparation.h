// Page image preparation: every picture that is opened or scanned passes once through PreparePageImage,
// which turns the picture in LoadedImage (2, 16 or 256 grey levels, perhaps negative, skewed or on its
// side) into the clean, upright one-bit page sprite of the shown page's holder, ready to be stored.
#pragma once

#include <cstdint>

#include "recognition/page_image_holder.h"

// An 8-bit (or, for a converted page, one-bit) picture as the grey conversion reads it.
struct GreyImageView {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes from one row to the next
    int32_t resolution = 0;
    uint8_t* pixels = nullptr;  // first pixel row
    uint32_t pixelCount = 0;    // width x height
};

// levels: the grey levels of LoadedImage (2, 16 or 256); cropToContent: crop the upright page to its
// content. True when ShownPageImage's page sprite holds the prepared page and LoadedImage is empty; false
// when preparation stopped (refused levels are reported with "ER_bwonly").
bool PreparePageImage(int levels, bool cropToContent);

// Finds the holder's sprite in the area held by anchor: rows gets its first pixel row, stride its row
// length in bytes. Answers the stride; 0 (and rows null) when the area holds no such sprite.
int32_t Sprite_GetImage(void* const* anchor, uint8_t** rows, int32_t* stride, const PageImageHolder& holder);
// Sprite_GetImage, with width, height and resolution taken from the holder.
void Image_GetView(void* const* anchor, const PageImageHolder& holder, GreyImageView* view);
