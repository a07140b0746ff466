// The engine's staff finder: the staff table that every later step of the engine and the recognition
// driver read, its accessors and staff positions, and the finder's entry points in their calling order
// (line estimate, then per line count the search, building and refinement, then page finishing).
// Lines are followed column by column; y values, thicknesses, spacings and slopes are in 1/1024 pixel.
#pragma once

#include <cstdint>

#include "engine/engine_callbacks.h"

inline constexpr int kStaveMaxLines = 6;
inline constexpr int kStaffTableRecords = 390;  // the last record is scratch
inline constexpr int kStaffTableInUse = 389;
inline constexpr int kStavesKeptOnPage = 65;

// The vertical ink run matched to a line at a column: (first row, row after the last), (-1, -1) when none.
struct StaveRun {
    int32_t first;
    int32_t end;
};

struct EngineStave {
    int32_t lineCount;
    int32_t* lineY[kStaveMaxLines];      // page-width arrays, -1 where not yet known
    StaveRun* lineRuns[kStaveMaxLines];  // page-width arrays
    int32_t slope;
    int32_t thickness;
    int32_t thicknessSpread;
    int32_t spacing;
    int32_t left;
    int32_t right;  // exclusive
    int32_t group;
    uint8_t joinedtobelow;
    uint8_t sparse;
    int32_t runColumns;
    int32_t weakestLineHits;
    int32_t lineHits;
    int32_t score;
    int32_t aligned;
};

struct ChainPair;

struct EngineStaffTable {
    int32_t count;
    int32_t spacingSum;
    int32_t spacingSamples;
    double meanSpacing;
    ChainPair* chainPairs;
    int32_t chainPairCount;
    int32_t pageThickness;
    EngineStave staves[kStaffTableRecords];
};

// Entry points, in the order the staff pre-pass calls them.
int Findstav_EstimateLines(EnginePollFn poll);
void Findstav_FindFamily(int lines);
void Findstav_BuildFamily(int lines);
void Findstav_RefineFamily(int lines);
void Findstav_SetFiveLineSpacing();
// Null, "Xnostaves" or "Xbigstaves".
const char* Findstav_Finish();
void Findstav_EraseLines();
void Findstav_FreeAll();
// Loads staves found outside the engine: per stave its record (left and right x, top y, lines, system)
// and 6 x 1,024 int16 line samples (line y minus top y). Answers 0.
struct StaveRecord;
int EngineImportStaves(const StaveRecord* records, const int16_t* samples, int count,
                       EngineProgressFn progress, EnginePollFn poll);

// Accessors; a stave, line or group index out of range is a fatal stop.
int32_t Findstav_Count();
int32_t Findstav_PageThickness();
int32_t Findstav_NumLines(int stave);
int32_t Findstav_Spacing(int stave);
int32_t Findstav_Slope(int stave);
int32_t Findstav_LineThickness(int stave);
int32_t Findstav_ThicknessSpread(int stave);
int32_t Findstav_Left(int stave);
int32_t Findstav_Right(int stave);
int32_t Findstav_Group(int stave);
uint8_t Findstav_JoinedToBelow(int stave);
int32_t Findstav_LineY(int32_t stave, int32_t line, int32_t x);
int32_t Findstav_TopLineY(int stave, int x);
int32_t Findstav_BottomLineY(int stave, int x);
int32_t Findstav_MidY(int stave, int x);
int32_t Findstav_PosnY(int stave, int position, int x);
struct StaffLocation {
    int32_t stave;
    int32_t position;
    int32_t remainder;
};
StaffLocation Findstav_Locate(int y, int x, int stave);
int32_t Findstav_PositionAt(int y, int x, int stave);
int32_t Findstav_FindAbove(int y, int x);
int32_t Findstav_Nearest(int y, int x);
int32_t Findstav_TopPosn(int lines);
int32_t Findstav_BottomPosn(int lines);
int32_t Findstav_SpaceAbovePosn(int lines);
int32_t Findstav_SpaceBelowPosn(int lines);
int32_t Findstav_MinPosn(int lines);
int32_t Findstav_MaxPosn(int lines);
int32_t Findstav_GroupCount();
int32_t Findstav_GroupSize(int group);
int32_t Findstav_IndexInGroup(int stave);
int32_t Findstav_GroupMember(int group, int n);
// Four (y, x) pairs: first stave's top line and last stave's bottom line at the left, then at the right.
void Findstav_GroupBox(int group, int32_t out[8]);
void Findstav_StaveCorners(int group, int n, int32_t out[8]);

// The page values beside the table.
int32_t Findstav_PageSpread();
int32_t Findstav_RunSlope();
int32_t Findstav_FiveLineEstimate();
// The page spacing estimate of the staves in the table (1/1024 pixel).
int32_t Findstav_PageSpacingEstimate();

// The table itself, for the finder's own steps and for tests.
EngineStaffTable& Findstav_Table();
