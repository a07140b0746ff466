// Stave finding on a prepared one-bit page: the engine's staff search turned into the program's stave
// table (stave records, with 1,024 sampled heights of every line kept in the page buffer), staves joined
// into systems by the bracket or bar line at their left ends, and the page's stave problems recorded for
// the pages window. Also the small-stave check with its advice text and the line gap of one-line pages.
#pragma once

#include <cstdint>

#include "documents/page_store/page_buffer.h"
#include "engine/engine_callbacks.h"

struct PageBuffer;
struct StaveRecord;

constexpr int kStaffProblemPagesCapacity = 400;
// The pages on which stave finding recorded a problem; emptied by the pages window.
struct StaffProblemPagesRecord {
    int32_t count = 0;
    int32_t pages[kStaffProblemPagesCapacity] = {};
};
extern StaffProblemPagesRecord StaffProblemPages;

// Page flags that stave finding writes and reads.
constexpr uint32_t kPageFlagStaffProblem = 0x20;
constexpr uint32_t kPageFlagProblemCode = 0xF00;
constexpr uint32_t kPageFlagHandwritten = 0x1000;
constexpr uint32_t kStaffProblemNoStaves = 0;
constexpr uint32_t kStaffProblemSmallStaves = 5;

// What stave finding asks of the recognition driver while it works for the recognition task's buffer:
// its progress poster, its cancel poll and whether the run reads handwritten music (five-line staves
// only). Left as they start, nothing is posted and the poll reads the cancel keys.
struct StaveFindingServiceState {
    EngineProgressFn recogPostProgress = nullptr;
    EnginePollFn pollUserCancel = nullptr;
    bool handwrittenMusicMode = false;
};
extern StaveFindingServiceState StaveFindingServices;

// Finds the staves of the page picture held by buffer (whose width, height and resolution it reads):
// writes up to 64 records and their count, the buffer's line shapes and flags, the page's problem flags.
// True when the staff search completed, even without staves; false for a blank page, an engine that did
// not start, a failed or cancelled search.
bool FindStaves(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t rowsMinus1, StaveRecord* staves,
                int32_t* count, PageBuffer* buffer);
// The page store's form: the number of staves written.
int32_t FindStavesForPageStore(const uint8_t* rows, int32_t rowWordsMinus1, int32_t rowsMinus1,
                               StaveRecord* staves, PageBuffer* buffer);

// The samples of a stave's lines, taken between the columns oldLeft and oldRight, laid out again between
// its new ends left and right: a column between the old ends keeps its measured place, one beyond them the
// place at the nearer old end. A system's staves whose ends are lined up so keep the curve their lines
// were found with.
void StaveSamples_MoveEnds(int16_t (*shapes)[kLineShapeColumns], int32_t lines, int32_t oldLeft,
                           int32_t oldRight, int32_t left, int32_t right);

constexpr int kStaveAdviceUnits = 1024;
// True when no stave of four or more lines is shorter than 20 pixels from top to bottom line. With a
// text buffer (capacity units) the advice to rescan at a higher resolution is written. Without a table
// the shown page's stave table is checked.
bool Staves_CheckHeight(char16_t* text, const StaveRecord* staves, int32_t count,
                        int32_t capacity = kStaveAdviceUnits);
// After the engine's page reading: the line gap of a page whose staves all have at most three lines.
void Stave_EstimateSingleLineGap(StaveRecord* staves, int32_t count);

double DoubleMax(double a, double b);
double DoubleMin(double a, double b);
int16_t ShortMin(int16_t a, int16_t b);
