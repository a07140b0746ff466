// Erasing found objects from the engine page image: outlines of filled triangles and vertical runs, and
// single pixels. Finders erase what they have recognised so that later finders do not see it again.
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

// Erases every pixel the triangles and runs cover; a count above 0 without its array is a fatal stop.
void Pixerase_EraseShape(int runCount, const EraseRun* runs, int triangleCount,
                         const EraseTriangle* triangles);
void Pixerase_ErasePixel(int32_t row, int32_t column);
void Pixerase_Triangles(int triangleCount, const EraseTriangle* triangles);
void Pixerase_ClearPixel(int32_t row, int32_t column);
void Pixerase_FreeShape(EraseShape* shape);

// The spans [x0, x1) of each row that a triangle covers, for tests and the erase itself: calls the
// function with (row, x0, x1) for every non-empty span inside the image.
template <typename SpanFn>
void Pixerase_TriangleSpans(const EraseTriangle& t, int32_t width, int32_t height, SpanFn span);

#include "engine/objects/pixel_erase_spans.h"
