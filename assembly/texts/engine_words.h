// The words the recognition engine reads itself (lyric syllables, dynamics, coda, segno and ending marks,
// pedal and ornament marks), copied from its score description into the page's text records at the end
// of the text pass, so that the text passes of the stave groups treat them like words read by the OCR kit.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"

// Copies the words of every stave of the description's page; each text has its engine flag set. Stops
// when both arrays are full. Always true.
bool InterpretTextWords(TextItem* items, int32_t* itemCount, TextLine* lines, int32_t* lineCount);

// One stave's words of each kind; false once both arrays are full. The pedal words take the stave's
// running number on the page (from 0 over all systems) as their style.
bool AddEngineLyrics(int32_t system, int32_t stave, TextItem* items, int32_t* itemCount, TextLine* lines,
                     int32_t* lineCount);
bool AddEngineDynamics(int32_t system, int32_t stave, TextItem* items, int32_t* itemCount, TextLine* lines,
                       int32_t* lineCount);
bool AddEngineFlowWords(int32_t system, int32_t stave, TextItem* items, int32_t* itemCount, TextLine* lines,
                        int32_t* lineCount);
bool AddEnginePedalWords(int32_t system, int32_t stave, TextItem* items, int32_t* itemCount, TextLine* lines,
                         int32_t* lineCount, int32_t runningStave);

// Two questions the text pass asks of this unit; the answer is always no.
bool OcrHookNoop(const void* languageData);
bool OcrHookNoop2();
