// The one-bit picture block (a 76-byte header followed by rows of 32-bit words, pixel x of a row in bit
// x mod 32 of word x / 32, a set bit is ink) and the engine's page image built from the recognition task's
// prepared page: its scans, counts, byte copies, and the save and restore around destructive passes.
#pragma once

#include <cstdint>

#include "engine/page/concomp_record.h"

inline constexpr int kOnebppHeaderBytes = 76;

// The engine's own page image.
struct EnginePageImage {
    uint8_t* block = nullptr;  // the picture block, or null
    uint32_t* rows = nullptr;  // row 0's first word (block + 76), or null
    int32_t width = 0;
    int32_t height = 0;
    int32_t wordsPerRow = 0;
    uint8_t* savedCopy = nullptr;
    bool readOnly = false;  // the rows are the caller's, looked at where they lie (no block)
};
const EnginePageImage& Onebpp_Page();

// A byte-per-pixel copy of a rectangle of the page image (1 ink, 0 white, 0 outside the image).
struct ByteRaster {
    int32_t top;
    int32_t left;
    int32_t rows;
    int32_t rowLength;
    uint8_t** rowPointers;
    uint8_t* data;
};

// Picture blocks.
int64_t Onebpp_BlockSize(int width, int height);
int Onebpp_RowBytes(int width);
void Onebpp_InitHeader(uint8_t* block, int width, int height, const char* name);
int Onebpp_Width(const uint8_t* block);
int Onebpp_Height(const uint8_t* block);
int Onebpp_WordsPerRow(const uint8_t* block);
uint32_t* Onebpp_Row(uint8_t* block, int y);
void Onebpp_SetPixel(uint8_t* block, int y, int x, bool black);
int Onebpp_GetPixel(const uint8_t* block, int y, int x);

// The page image. Pixels are rows of 4 x ((width + 31) / 32) bytes, 1 = ink.
const char* EngineLoadPageImage(const uint8_t* pixels, int width, int height, int thicken);
// The page image read where the caller's rows lie, without a copy, for passes that only read the page
// (the staff pre-pass): the rows must stay as they are until EngineFreePageImage, and anything that
// would write the page (a pixel, a span, the save and restore) is a fatal stop. Answers as
// EngineLoadPageImage does.
const char* EngineLookAtPageImage(const uint8_t* pixels, int width, int height);
void EngineFreePageImage();
void Onebpp_SaveCopy();
void Onebpp_RestoreCopy();
void Onebpp_PutPixel(int y, int x, bool black);
void Onebpp_ClearSpan(int y, int x0, int x1);
void Onebpp_CopyOut(uint32_t* destination);

// Counts.
int Onebpp_RowCount(int y, int x0, int x1);
int64_t Onebpp_RowCountArea(int y0, int x0, int y1, int x1);
int64_t Onebpp_RowCountAreaOf(const uint8_t* block, int y0, int x0, int y1, int x1);
int Onebpp_ColumnCount(int x, int y0, int y1);

// Run scans in a row; (y, x) must be of the colour the scan starts on.
int Onebpp_BlackRunEnd(int y, int x, int limit);
int Onebpp_WhiteRunEnd(int y, int x, int limit);
int Onebpp_BlackRunStart(int y, int x, int limit);
int Onebpp_WhiteRunStart(int y, int x, int limit);

// Run scans in a column.
int Onebpp_BlackRunUp(int y, int x, int limit);
int Onebpp_BlackRunDown(int y, int x, int limit);
int Onebpp_WhiteRunUp(int y, int x, int limit);
int Onebpp_NextBlackDown(int y, int x, int limit);

int Onebpp_LineGaps(int row0, int col0, int row1, int col1);
void Onebpp_RowsToBytes(uint8_t* buffer, int y0, int x0, int rows, int rowLength);
void Onebpp_ByteRasterMake(ByteRaster* raster);
void Onebpp_ByteRasterFree(ByteRaster* raster);
bool Onebpp_IsThinComponent(const ConcompRecord* component);
// Loads a one-bit BMP file (UTF-8 path) as the page image: null, "Xopen1bpp", "Xread1bpp", "Xmembmp" or
// "Xmem1bpp".
const char* Onebpp_LoadFile(const char* path);
