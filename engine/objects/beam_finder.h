// The beam finder: thick straight strokes built from short vertical runs in neighbouring columns. Each
// beam's left and right ends go into the point registry (kinds 0 and 1).
#pragma once

#include <cstdint>

#include "engine/objects/object_point.h"

struct BeamRecord {
    int32_t left;
    int32_t right;      // exclusive
    int32_t leftRow;    // centre line at column left - 1
    int32_t rightRow;   // centre line at column right
    int32_t thickness;  // 1/1024 pixel
    int32_t cost;
    uint8_t isShort;
};

// The run lengths the finder takes whole: minLen .. maxLen rows.
struct BeamRunLimits {
    int32_t minLen;
    int32_t maxLen;
};
BeamRunLimits Findbeam_RunLimits();

void Findbeam_Find();
int32_t Findbeam_Count();
ObjectPoint Findbeam_Left(int beam);
ObjectPoint Findbeam_Right(int beam);
int32_t Findbeam_Thickness(int beam);
uint8_t Findbeam_IsShort(int beam);
int32_t Findbeam_Cost(int beam);
void Findbeam_Delete(int beam);
// Appends a beam with its two points, as the finder stores one; for tests that build a page by hand.
int Findbeam_Add(const BeamRecord& record);
void Findbeam_Erase(int beam);
void Findbeam_Free();
// The number of pieces a vertical run of the page gives (0 to 3).
int Findbeam_PiecesOfRun(int32_t first, int32_t end, bool lineRun, bool startOnLine, bool endOnLine);
