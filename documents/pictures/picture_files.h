// Writing the picture of a sprite area to BMP, TIFF and PICT files. Each writer looks the sprite up by the
// name in its header and answers null or the sp_error record (sprite_area.h). A file is written beside
// its destination and renamed over it only when every byte was stored, so a failed write never spoils an
// earlier file of that name.
#pragma once

#include <cstdint>

#include "documents/pictures/sprite_area.h"

// BMP (kind 1692): 1, 4, 8, 24 or 32 bits, bottom-up rows, no compression.
sprite_error* Sprite_Save(const sprite_areainfo* area, const char16_t* path);
// The BMP writer on a separate pixel buffer with the sprite's geometry: always 3,780 pixels per metre,
// and every byte of 4-, 8- and 24-bit rows inverted on the way out.
sprite_error* Sprite_SaveMem(const sprite_areainfo* area, const char16_t* path, const uint8_t* pixels);
// TIFF (kind 1695): 1-bit pictures with CCITT modified Huffman, others PackBits; 24- and 32-bit pictures
// as RGB with three 8-bit samples. The resolution is the scan-resolution setting.
sprite_error* Sprite_SaveTiff(const sprite_areainfo* area, const char16_t* path);
// PICT (kind 1693): a 512-byte header with the program's credit line, then a version 2 picture of the
// 1-, 4- or 8-bit sprite copied through a grey colour table.
sprite_error* Sprite_SavePict(const sprite_areainfo* area, const char16_t* path);
