// The ink object tracer: finds the small separate ink objects (characters, dots, accents, fret digits) in
// a rectangle of a one-bit page and gives their boxes. It samples the rectangle on a coarse grid and walks
// once around the outline of each object it meets, one pixel outside the ink, by the outline step table.
#pragma once

#include <cstdint>

constexpr int kOutlineStepTableBytes = 2048;
constexpr int kDirectionClassEntries = 16;

// One found object: x range = right * 65536 + left, y range = bottom * 65536 + top, all inclusive.
struct InkObjectBox {
    int32_t xRange;
    int32_t yRange;
};
inline int32_t InkBox_Left(const InkObjectBox& box) {
    return box.xRange & 0xFFFF;
}
inline int32_t InkBox_Right(const InkObjectBox& box) {
    return box.xRange >> 16;
}
inline int32_t InkBox_Top(const InkObjectBox& box) {
    return box.yRange & 0xFFFF;
}
inline int32_t InkBox_Bottom(const InkObjectBox& box) {
    return box.yRange >> 16;
}

struct InkTraceParamsRecord {
    int32_t left = 0;  // the searched rectangle
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t stepLimit = 0;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 100;
    int32_t maxHeight = 100;
    const int32_t* exclusions = nullptr;  // boxes of four int32: left, top, right, bottom, inclusive
    int32_t exclusionCount = 0;
    InkObjectBox* found = nullptr;
    int32_t foundCount = 0;
    int32_t foundCapacity = 0;
    int32_t cancelled = 0;
    const uint8_t* stepTable = nullptr;  // the OutlineStepTable
    // The page's size in pixels: a walk that reaches the page's edge reads white beyond it. 0 takes the
    // recognition page's size.
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
};
extern InkTraceParamsRecord InkTraceParams;

// Direction class of each step code, filled by InitRunScanTable.
extern uint8_t DirectionClassTable[kDirectionClassEntries];
// The outline step table "otable", loaded at start-up.
extern uint8_t OutlineStepTable[kOutlineStepTableBytes];

void InitRunScanTable();
// Loads Resources/otable into OutlineStepTable; false when the file is missing or not 2,048 bytes.
bool OutlineStepTable_Load();

// Traces the objects of InkTraceParams' rectangle; rowWords 32-bit words a row. Always 0; the results
// are in the found boxes, and cancelled tells a user cancel apart from a complete search.
int InkObjects_Trace(const void* unused, const uint8_t* classTable, int32_t rowWords, const uint8_t* pixels);
// Sets max(n, 4) bytes, rounded up to whole 32-bit words, to 0.
void Buffer_ClearWords(void* buffer, int32_t n);
