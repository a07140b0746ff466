// Following a horizontal line (a stave line or a stroke like it) sideways across the one-bit page from a
// starting point, letting it step up or down a row or two and measuring its thickness on the way; with
// three small helpers of the same unit. Pixels: 1 is ink, the leftmost pixel of a byte in bit 0; the
// holder gives the resolution, width and height.
#pragma once

#include <cstdint>

#include "documents/pictures/sprite_area.h"
#include "recognition/page_image_holder.h"

// What the last trace found. Rows grow downwards: the smallest row is the highest one reached.
struct LineTraceResults {
    int32_t step = 4;  // columns per step
    int32_t endX = 0;  // the first white sample where the line ended
    int32_t endY = 0;
    int32_t thicknessSum = 0;  // the vertical runs of every ink sample, added up
    int32_t topRow = 0;        // the smallest row reached, and the columns at which it was first and last met
    int32_t topLeftX = 0;
    int32_t topRightX = 0;
    int32_t bottomRow = 0;  // the largest row reached, likewise
    int32_t bottomLeftX = 0;
    int32_t bottomRightX = 0;
};
extern LineTraceResults LineTrace;

// The ink pixels of the vertical run through (x, y): upwards from y, then downwards from y + 1, at most
// dpi / 10 in all; 0 outside the image.
int32_t Column_VerticalRun(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y,
                           const PageImageHolder* holder);

// From x along row y (row points at it) while the pixel is ink, adding each sample's vertical run to the
// thickness sum: the first column that is not ink. The steps never pass column 0 or width - 1, where
// they stop; the limited forms also stop once they are past their limit.
int32_t LineTrace_StepLeft(const uint8_t* row, int32_t x, const uint8_t* pixels, int32_t rowBytes, int32_t y,
                           const PageImageHolder* holder);
int32_t LineTrace_StepLeftTo(const uint8_t* row, int32_t x, const uint8_t* pixels, int32_t rowBytes,
                             int32_t y, int32_t limit, const PageImageHolder* holder);
int32_t LineTrace_StepRight(const uint8_t* row, int32_t x, const uint8_t* pixels, int32_t rowBytes, int32_t y,
                            const PageImageHolder* holder);
int32_t LineTrace_StepRightTo(const uint8_t* row, int32_t x, const uint8_t* pixels, int32_t rowBytes,
                              int32_t y, int32_t limit, const PageImageHolder* holder);

// Follow the line from (x, y) to one side, stepping a row or two up or down where it goes on there and
// jumping one short gap; the results are left in LineTrace.
void LineTrace_Left(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y,
                    const PageImageHolder* holder);
void LineTrace_LeftTo(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y, int32_t limit,
                      const PageImageHolder* holder);
void LineTrace_Right(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y,
                     const PageImageHolder* holder);
void LineTrace_RightTo(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y, int32_t limit,
                       const PageImageHolder* holder);

// Removes entry i of four parallel arrays (the later entries move down one place); *count shrinks by one.
// An index outside 0 .. *count - 1 changes nothing.
void Arrays4_RemoveAt(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* count, int32_t i);

// The share (per cent) of non-zero bytes among every eighth byte of the holder's sprite: 100 for a sprite
// of at most 7 bytes, 0 when the area holds no such sprite.
int32_t Sprite_InkPercent(sprite_areainfo* area, const PageImageHolder* holder);

// Moves *y onto the row near it where the byte holding column x (the byte before it when flag is clear)
// is all ink: unchanged when row *y is; else the nearest such row within `search` rows; else the row in
// reach with the most ink when it has more than row *y.
void Column_SnapToLine(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t* y, int32_t search,
                       bool flag, const PageImageHolder* holder);
