// Finding printed text before the OCR kit sees it: character-sized ink shapes are traced above, between
// and below the staves and left of each system, shapes that cannot be characters are dropped, and the
// rest are grouped into text lines, each of which the text pass cuts out and hands to the kit.
#pragma once

#include <cstdint>

#include "recognition/ocr/ocr_records.h"
#include "recognition/reading/ink_objects.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// What the text steps call outside themselves; tests put their own in place.
struct TextPassServiceState {
    void (*postProgress)(int percent) = nullptr;  // null: the recognition task's progress
    int (*pollUserCancel)(int check) = nullptr;   // null: the recognition task's poll
    // The reading of the engine's own words into the page's texts; null until that step exists.
    bool (*interpretTextWords)(TextItem* items, int32_t* itemCount, TextLine* lines,
                               int32_t* lineCount) = nullptr;
};
extern TextPassServiceState TextPassServices;

// The character boxes of the page being read, as the tracer wrote them.
struct CharBoxListRecord {
    void* block = nullptr;  // kCharBoxBlockBytes
    int32_t count = 0;
};
extern CharBoxListRecord CharBoxList;
void CharBoxList_Free();

int32_t Stave_TopExtent(const StaveRecord& stave);
int32_t Stave_BottomExtent(const StaveRecord& stave);
int32_t Stave_QuarterMargin(const StaveRecord& stave);

bool Findchars(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t heightMinus1, const StaveRecord* staves,
               const int32_t* staveCount);
bool Findchars_ScanRegion(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t left, int32_t top,
                          int32_t right, int32_t bottom);
void FilterCharBoxes(const uint8_t* pixels, int32_t rowWordsMinus1, CharBoxRecord* boxes, int32_t* count);
void RemoveDottedRows(CharBoxRecord* boxes, int32_t* count);
void FindTextLines(CharBoxRecord* boxes, int32_t* count, OcrLineRecord* lines, int32_t* lineCount,
                   const StaveRecord* staves, int32_t staveCount);

// The services with the task's own in place of unset ones.
void TextPass_PostProgress();
bool TextPass_Cancelled();
