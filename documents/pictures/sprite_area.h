// The sprite area: the one in-memory form of every picture (the page image, the scan, pictures loaded for
// display). One block holds a 16-byte area header, one 44-byte sprite header and the pixel rows, each row
// padded to 4 bytes. Loading BMP, TIFF and JPEG files into an area and measuring them first live here too;
// the writers are in picture_files.h. Failures answer the one sp_error record; success answers null.
#pragma once

#include <cstdint>

// Pixel formats, named by the screen modes that stand for them. 25, 27 and 28 are accepted wherever 18,
// 20 and 21 are; the loaders and Sprite_Create make only 18, 20, 21, 24 and 32.
constexpr int32_t kSpriteMode1Bit = 18;   // 8 pixels a byte, leftmost in bit 0, 1 = ink
constexpr int32_t kSpriteMode4Bit = 20;   // 2 pixels a byte, leftmost in the high nibble, 16 greys
constexpr int32_t kSpriteMode8Bit = 21;   // 1 grey byte a pixel
constexpr int32_t kSpriteMode24Bit = 24;  // blue, green, red
constexpr int32_t kSpriteMode32Bit = 32;  // blue, green, red, unused
constexpr int32_t kSpriteMode1BitAlt = 25;
constexpr int32_t kSpriteMode4BitAlt = 27;
constexpr int32_t kSpriteMode8BitAlt = 28;

constexpr int kSpriteNameBytes = 12;  // 0-terminated, at most 11 characters
constexpr int32_t kSpriteHeaderBytes = 44;
constexpr int32_t kSpriteAreaHeaderBytes = 16;
// The pixel rows start this far into the block: the area header, then the sprite header.
constexpr int32_t kSpritePixelOffset = kSpriteAreaHeaderBytes + kSpriteHeaderBytes;

struct sprite_header {
    int32_t next;                 // number of pixel bytes
    char name[kSpriteNameBytes];  // "scanned" after Sprite_Load
    int32_t width;                // bytes per row / 4 - 1
    int32_t height;               // rows - 1
    int32_t lbit;                 // first bit used: 0
    int32_t rbit;                 // unused bits at the end of each row
    int32_t image;                // 44
    int32_t mask;                 // 44: no mask
    int32_t mode;
};
static_assert(sizeof(sprite_header) == kSpriteHeaderBytes);

struct sprite_areainfo {
    // Before Sprite_Load or Sprite_Create: the capacity of the whole block in bytes, stored by the caller.
    // After Sprite_Load: the number of pixel bytes + 16.
    int32_t size;
    int32_t number;   // 1
    int32_t sproff;   // 16
    int32_t freeoff;  // number of pixel bytes + 16
    sprite_header sprite;
    // The pixel rows follow, top row first.
};
static_assert(sizeof(sprite_areainfo) == kSpritePixelOffset);

inline uint8_t* Sprite_Pixels(sprite_areainfo* area) {
    return reinterpret_cast<uint8_t*>(area) + kSpritePixelOffset;
}
inline const uint8_t* Sprite_Pixels(const sprite_areainfo* area) {
    return reinterpret_cast<const uint8_t*>(area) + kSpritePixelOffset;
}

struct sprite_info {
    int32_t width;  // pixels
    int32_t height;
    int32_t mask;  // always 0
    int32_t mode;
};

struct scale_block {
    int32_t xmag, ymag, xdiv, ydiv;
};

// The one error record of the sprite routines: a number (always 0) and the text of a message key, with
// the key itself for a run without windows to name.
constexpr int kSpriteErrorUnits = 250;
constexpr int kSpriteErrorKeyBytes = 64;
struct sprite_error {
    int32_t errnum;
    char16_t errmess[kSpriteErrorUnits + 2];
    char key[kSpriteErrorKeyBytes];
};
extern sprite_error sp_error;

// The page (directory) of a multi-page TIFF file that Sprite_PreLoad and Sprite_Load read; kept between
// calls. The open commands set it before each page, the scan intake sets it to 0.
extern uint16_t TiffPageIndex;

// Measures a picture file without allocating anything. With raw clear: size = pixel bytes + 1,024,
// width = row words - 1, height = rows - 1, mode = 18, 20 or 21 (a 24-bit picture leaves it untouched).
// With raw set: size = pixel bytes, width and height in pixels, mode = bits per pixel. resolution in
// dots per inch. A JPEG whose Exif orientation turns it is measured turned, as Sprite_Load will hold it.
sprite_error* Sprite_PreLoad(const char16_t* path, int32_t* size, int32_t* width, int32_t* height,
                             int32_t* mode, int32_t* resolution, uint8_t raw);
// Whether the resolution Sprite_PreLoad gives for the file is only the one it takes for the file's kind
// (a JPEG file's, whatever the file says) rather than one the file gives.
bool Sprite_ResolutionAssumed(const char16_t* path);
// Reads a BMP, TIFF (page TiffPageIndex) or JPEG file into the area, whose first word holds its capacity.
// colour: accept 24- and 32-bit BMP files.
sprite_error* Sprite_Load(sprite_areainfo* area, const char16_t* path, uint8_t colour);
// Makes one cleared sprite in the area, whose first word holds its capacity.
sprite_error* Sprite_Create(sprite_areainfo* area, const char* name, int32_t width, int32_t height,
                            int32_t mode);
sprite_error* Sprite_ReadInfo(const sprite_areainfo* area, const char* name, sprite_info* info);
sprite_error* Sprite_Select(sprite_areainfo* area, const char* name, sprite_header** header);
// Copies the name of sprite number (only 1 exists) into buffer (at least 12 bytes); answers its length.
int Sprite_GetName(const sprite_areainfo* area, char* buffer, int number);
// An identity scale and translation table for the area's mode (table: at least 256 bytes).
sprite_error* PC_Wimp_ReadPixTrans(const sprite_areainfo* area, scale_block* scale, uint8_t* table);
// Reverses the bit order of one byte in place (bit 7 <-> bit 0, ...).
uint8_t* reverseEndian(uint8_t* byte);

// The sprite file "Sprites" of the resources folder in a new memory block whose first word holds its
// length (a sprite file is a sprite area without its area-size word); null when it cannot be read. The
// caller frees the block with Mem_Free.
void* LoadSpritesFile();

// The page sprite area (the picture of the shown page). The page store allocates, fills and frees it;
// the BMP writer gives it the scan resolution where other areas get 3,780 pixels per metre.
extern void* PageSpriteArea;
