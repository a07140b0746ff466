// The OCR pass of a page: each text line found around the staves is cut out of the page, read by the OCR
// kit, and the kit's words become the page's TextItems (short texts) and TextLines (long ones), with each
// line's base and top lines, its style and whether it is a row of lyrics under a stave.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ocr/ocr_kit.h"
#include "recognition/ocr/ocr_records.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

bool ReadPageTexts(const uint8_t* pixels, const uint8_t* grey, int32_t rowWordsMinus1,
                   int32_t greyWordsMinus1, const StaveRecord* staves, int32_t* staveCount, TextItem* items,
                   int32_t* itemCount, TextLine* textLines, int32_t* textLineCount);
void OcrReadLines(const uint8_t* pixels, const uint8_t* grey, int32_t rowWordsMinus1, int32_t greyWordsMinus1,
                  const StaveRecord* staves, int32_t* staveCount, TextItem* items, int32_t* itemCount,
                  TextLine* textLines, int32_t* textLineCount, const CharBoxRecord* boxes, int32_t boxCount,
                  const OcrLineRecord* found, int32_t foundCount);

// One line cut out of the page for the kit: rows aligned to 32 bytes, 1 = black or complemented grey.
struct OcrCutOut {
    std::vector<uint8_t> storage;
    uint8_t* rows = nullptr;  // 32-byte aligned inside storage
    int32_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t column0 = 0;  // page x of column 0
    int32_t row0 = 0;     // page y of row 0
    bool allSidesWidened = false;
};
// Cuts out the box of boxes [first, end); false when the line is skipped (no boxes, under 10 rows).
bool OcrCutOutLine(const uint8_t* pixels, const uint8_t* grey, int32_t rowWordsMinus1,
                   int32_t greyWordsMinus1, const CharBoxRecord* boxes, int32_t first, int32_t end,
                   OcrCutOut* cut);

// The words and lines of a recognised page; the walk adds to them.
struct OcrWalkState {
    OcrWordRecord* words = nullptr;
    int32_t wordCount = 0;
    OcrLineRecord* lines = nullptr;
    int32_t lineCount = 0;
    int32_t runningHeight = 0;
};
// Walks the kit's result for a cut-out whose column 0 and row 0 lie at page (x0, y0); false when the
// word limit was reached.
bool OcrWalkResult(const IDRS::CPage& page, int32_t x0, int32_t y0, OcrWalkState* walk);

void GetLineData(OcrWordRecord* words, OcrLineRecord* lines, int32_t lineCount);
int32_t ClusterValues(int32_t* values, int32_t count, int32_t tolerance, int32_t* output, int32_t maxClusters,
                      int32_t leastMembers);
void MarkRowsUnderStaves(const OcrWordRecord* words, OcrLineRecord* lines, int32_t lineCount,
                         const StaveRecord* staves, int32_t staveCount);
void VoteLineStyles(OcrWordRecord* words, const OcrLineRecord* lines, int32_t lineCount);
int32_t DominantStyleCode(const OcrWordRecord* words, int32_t first, int32_t count);
bool StoreRecognisedTexts(OcrWordRecord* words, const OcrLineRecord* lines, int32_t lineCount,
                          const StaveRecord* staves, const int32_t* staveCount, TextItem* items,
                          int32_t* itemCount, TextLine* textLines, int32_t* textLineCount);
