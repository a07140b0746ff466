// The recognition task: one page of the page store read on a worker task, from its picture and staves
// through the engine (or the notation parser), the text pass and the stages, to one final event. The
// stages that belong to later parts of the program are reached through hooks that find nothing until
// those parts arrive.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

constexpr int kMaxScorePagesForReading = 400;
constexpr int kRecogStackBytes = 0x100000;
constexpr int kRecogTaskWeight = 80;
constexpr int32_t kProgressUnits = 16384;

bool Recog_Start(int32_t pageIndex);
// Starts the task; false (after the messages) when it could not be started.
bool BeginMultitasking();
int Recog_TaskMain();
void Recog_PostProgress(int percent);
void Recog_ParserProgress(int percent);
void Recog_PostFinished();
bool Recog_LoadPageImage();
// The title of a score named after its first page (file name without the folder).
void Recog_TitleFromName(const char16_t* name, char16_t* out, int capacity);
bool Recog_IsDigit(int code);
bool Recog_CanStart();
// Waits until the task of the last Recog_Start has returned (tests and the command-line read).
void Recog_JoinTask();

// The stave, analysis, text and stage steps of a page that later parts of the program fill in. Unset
// hooks find nothing: no staves, no text, no symbols; the page then ends as a page without results.
struct RecogStageHooks {
    // Stave finding on the page picture into staves (at most 65); false when it failed.
    bool (*findStaves)(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t heightMinus1,
                       StaveRecord* staves, int32_t* count) = nullptr;
    void (*resetStaveFinder)() = nullptr;
    // EngineImportStaves with the page's staves and their line samples.
    void (*importStaves)(const StaveRecord* staves, int32_t count) = nullptr;
    // Stave_EraseLines over the working copies; 0x10000 ends the page.
    int32_t (*eraseLines)(const uint8_t* pixels, uint8_t* copy, uint8_t* second, int32_t rowWordsMinus1,
                          int32_t secondRowWordsMinus1, StaveRecord* staves, int32_t count,
                          int32_t stave) = nullptr;
    void (*estimateSingleLineGap)(StaveRecord* staves, int32_t count) = nullptr;
    // Findchars and ReadPageTexts; false ends the page as given up.
    bool (*findChars)(uint8_t* copy, int32_t width, int32_t height, StaveRecord* staves,
                      int32_t* count) = nullptr;
    bool (*readPageTexts)(uint8_t* copy, uint8_t* second, int32_t width, int32_t secondWidth,
                          StaveRecord* staves, int32_t* count, PageArrays* arrays) = nullptr;
    void (*interpretPageTexts)(PageArrays* arrays, StaveRecord* staves, int32_t* count) = nullptr;
    // The per-stave stages; false ends the page.
    bool (*recogniseNoteheads)(const uint8_t* pixels, int32_t width, int32_t height, StaveRecord* staves,
                               int32_t count, int32_t stave, PageArrays* arrays, int32_t inGroup,
                               int32_t first) = nullptr;
    bool (*recogniseGuitarTabNumbers)(const uint8_t* pixels, int32_t width, int32_t height,
                                      StaveRecord* staves, int32_t count, int32_t stave, PageArrays* arrays,
                                      int32_t inGroup, int32_t first) = nullptr;
    bool (*recogniseBigSymbols)(const uint8_t* copy, int32_t width, int32_t height, StaveRecord* staves,
                                int32_t count, int32_t stave, PageArrays* arrays, int32_t inGroup,
                                int32_t first) = nullptr;
    bool (*finishPage)(PageArrays* arrays, StaveRecord* staves, int32_t count) = nullptr;
    // The notation parser of pages read as handwritten: QNT_CreateEngine, QNT_BeginPage,
    // QNT_PrepareStaves, QNT_Parse, QNT_EndPage, QNT_DestroyEngine. Unset: the parser cannot start.
    bool (*parserCreate)() = nullptr;
    bool (*parserBeginPage)(const uint8_t* pixels, uint8_t* copy, int32_t width, int32_t height,
                            int32_t resolution, const uint8_t* options) = nullptr;
    bool (*parserPrepareStaves)(const StaveRecord* staves, int32_t count) = nullptr;
    bool (*parserParse)(void (*progress)(int), int (*poll)(int)) = nullptr;
    void (*parserEndPage)() = nullptr;
    void (*parserDestroy)() = nullptr;
    // The first page of a new score gives the score its stream version and names.
    void (*nameNewScore)(const char16_t* title) = nullptr;
};
extern RecogStageHooks RecogStages;

// Why the task gave up the page with that id (null when it did not): for the command-line report.
const char* Recog_OutcomeOf(int32_t pageId);

// The staves that the last page found now (read by the page appending).
extern bool RecogStavesFoundNow;
