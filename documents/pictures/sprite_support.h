// Shared inside the documents subsystem by the picture files (sprite_area, picture_loading, tiff_reading,
// jpeg_reading, picture_files, pict_writing) and the code that handles their pictures: the error helpers of
// the one sp_error record, the geometry of rows by mode, and the switch that keeps libtiff quiet.
#pragma once

#include <cstdint>
#include <cstdio>

#include "documents/pictures/sprite_area.h"

struct JpegPicture;
struct JpegDecoder;

// Clears the record's number and answers null (success).
sprite_error* SpriteError_Begin();
// Fills the record with the text of key and answers it.
sprite_error* SpriteError_Fail(const char* key);

// The resolution of a picture that gives none, in dots per inch.
constexpr int32_t kUnitlessResolution = 200;

// 1, 4, 8, 24 or 32 for the modes that have them, else 0.
int Sprite_BitsOfMode(int32_t mode);
// The mode of a picture of 1, 4, 8 or 24 bits a pixel; 32 bits for any other count.
int32_t Sprite_ModeOfBits(int bits);
// The row's byte count for width pixels of that many bits, rounded up to a multiple of 4; computed in
// 64 bits so that no picture header can overflow it. -1 for other bit counts or a width below 1.
int64_t Sprite_BytesPerRow(int bits, int64_t width);
// The room a picture of that many pixel bytes needs in an area: the pixel bytes and the two headers.
// The largest picture an area can hold is one whose sizes still fit the area's 32-bit fields.
constexpr int64_t kSpriteMaxPixelBytes = INT32_MAX - 1032;
// True when rows x bytesPerRow is positive and fits an area of that capacity (the area's first word).
bool Sprite_Fits(int64_t bytesPerRow, int64_t rows, int64_t capacity);
// Fills both headers after a load: area size and free offset = pixel bytes + 16, first sprite offset
// 16, the name "scanned". width is in pixels; the mode is one of 18, 20, 21, 24, 32.
void Sprite_FillLoaded(sprite_areainfo* area, int32_t width, int32_t height, int32_t mode);

// The 256 bytes with their bits in reverse order: the sprite keeps its leftmost pixel in bit 0, the files
// in bit 7.
struct ReversedBitsTable {
    uint8_t bytes[256];
    constexpr ReversedBitsTable() : bytes() {
        for (int i = 0; i < 256; ++i) {
            uint8_t r = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (i & (1 << bit)) {
                    r = static_cast<uint8_t>(r | (0x80 >> bit));
                }
            }
            bytes[i] = r;
        }
    }
};
inline constexpr ReversedBitsTable kReversedBits;

// The TIFF halves of Sprite_Load and Sprite_PreLoad (tiff_reading.cpp). posixPath is the converted path.
sprite_error* Tiff_Load(sprite_areainfo* area, const char* posixPath);
// bitsOut: BitsPerSample; widthOut/heightOut in pixels; resolution in dots per inch.
sprite_error* Tiff_Measure(const char* posixPath, int32_t* bitsOut, int32_t* widthOut, int32_t* heightOut,
                           int32_t* resolutionOut);
// Switches libtiff's own warning and error printing off; called before each TIFF operation.
void Tiff_Quiet();

// The JPEG decoder with a ceiling on the picture's bytes (jpeg_reading.cpp): a picture whose rows would
// need more is refused before it is decoded, with *tooLarge set. *endedEarly is set when the file's data
// ended before the picture did: the rows past that point are libjpeg's filling, not the picture.
bool JpegRead_Limited(const char16_t* path, JpegPicture* picture, int64_t maxBytes, bool* tooLarge,
                      bool* endedEarly);
// True when the picture size of a decoder whose header has been read is one its file's bytes can code.
bool JpegSizeFitsFile(const JpegDecoder* decoder);
