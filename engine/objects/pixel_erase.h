// Erasing found objects from the engine page image, and measuring them: an object is described by its
// erase outline of filled triangles and vertical pixel runs, built by its finder. One walk over an
// outline erases the covered pixels, measures their box, cuts them out into a packed picture, or counts
// how many of them fall on a caller's mask.
#pragma once

#include <cstdint>

struct EraseRun {
    int32_t column;
    int32_t first;  // first row
    int32_t end;    // row after the run
};
struct EraseTriangle {
    int32_t row[3];
    int32_t column[3];
};

// An object's erase outline; the blocks come from the engine heap and are freed by Pixerase_FreeShape.
struct EraseShape {
    int32_t runCount = 0;
    EraseRun* runs = nullptr;
    int32_t triangleCount = 0;
    EraseTriangle* triangles = nullptr;
};

// An object cut out of the page: its black box and its pixels, row after row with no padding between
// rows (bit i in bit i mod 32 of word i / 32). Pixels null when the cut was empty or too small.
struct ObjectImage {
    int32_t top;
    int32_t left;
    int32_t height;
    int32_t width;
    uint32_t* pixels;  // engine heap block, freed by Pixerase_FreeImage
    int32_t kind;
    int32_t index;
};

struct OverlapCount {
    int32_t met;     // pixels the outline covers
    int32_t onMask;  // of them, those on a non-zero mask byte
};

// The object kinds that have outlines.
inline constexpr int kEraseStem = 1;
inline constexpr int kEraseNotehead = 2;
inline constexpr int kEraseSlur = 5;
inline constexpr int kEraseBarLine = 6;

// Asks the kind's finder for the object's outline; any other kind is a fatal stop.
void Pixerase_Outline(int kind, int index, EraseShape* shape);
// Erases every pixel the triangles and runs cover; a count above 0 without its array is a fatal stop.
void Pixerase_EraseShape(int runCount, const EraseRun* runs, int triangleCount,
                         const EraseTriangle* triangles);
// Cuts the object out of the page (its pixels are erased) and answers its picture.
ObjectImage Pixerase_CutObject(int kind, int index);
// The object's covered pixels against a byte mask over the window [left, right) x [top, bottom), one byte
// a pixel, row after row; the page is not changed.
OverlapCount Pixerase_CountOverlap(int kind, int index, const uint8_t* mask, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom);
void Pixerase_ErasePixel(int32_t row, int32_t column);
void Pixerase_Free();

void Pixerase_Triangles(int triangleCount, const EraseTriangle* triangles);
void Pixerase_ClearPixel(int32_t row, int32_t column);
void Pixerase_FreeShape(EraseShape* shape);
void Pixerase_FreeImage(ObjectImage* image);

// The spans [x0, x1) of each row that a triangle covers, for tests and the erase itself: calls the
// function with (row, x0, x1) for every non-empty span inside the image.
template <typename SpanFn>
void Pixerase_TriangleSpans(const EraseTriangle& t, int32_t width, int32_t height, SpanFn span);
// The same for a run: one pixel a row, clipped as the triangles' spans are.
template <typename SpanFn>
void Pixerase_RunSpans(const EraseRun& run, int32_t width, int32_t height, SpanFn span);

#include "engine/objects/pixel_erase_spans.h"
