// Making template records from a symbol's bitmap: small transforms (thicker, thinner, slanted, tilted,
// shifted, narrower, wider) that give a sample its variants, and the generator of a class's group of eight
// records. Bitmaps are one bit a pixel, bit x mod 8 of byte x / 8 of a row, 1 for ink.
#pragma once

#include <cstdint>

// Each transform rewrites the W x H image in *image through the work block of the same size (rowBytes x
// H bytes) and then exchanges the two blocks, so that *image holds the result. Pixels it would take from
// outside the image are paper (for Bitmap_Erode ink).
void Bitmap_Thicken(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height);
void Bitmap_Erode(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height);
void Bitmap_SlantForward(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height);
void Bitmap_TiltUp(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height);
void Bitmap_TiltDown(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height);
void Bitmap_ShiftRightUp(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height);
void Bitmap_ShiftRightDown(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height);
void Bitmap_SqueezeWidth(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height);
void Bitmap_StretchWidth(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height);

// The size of one template record of a C x R grid: the 8-byte head and two cells a byte.
int32_t TemplateRecord_Size(int32_t columns, int32_t rows);
// Writes eight records at out (which holds the class's 8-byte head): the symbol bitmap (W x H, rows of
// rowWords + 1 words) sampled as the grid sampler samples, moved a little each time (down and left,
// up and left, down, up three times), the last counting the paper samples instead of the ink.
void TemplateRecord_MakeVariants(const uint8_t* bitmap, int32_t width, int32_t height, int32_t rowWords,
                                 int32_t columns, int32_t rows, int32_t columnPositions, int32_t rowPositions,
                                 int32_t columnStep, int32_t rowStep, uint8_t* out);
