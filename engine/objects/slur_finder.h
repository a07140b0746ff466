// The slur and tie finder: thin curved strokes traced from chains of short vertical runs in neighbouring
// columns. Each curve's start and end go into the point registry (kinds 10 and 11).
#pragma once

#include <cstdint>

#include "engine/objects/object_point.h"
#include "engine/objects/pixel_erase.h"

struct SlurColumn {
    int32_t first;
    int32_t end;
    uint8_t interpolated;  // 1 for a column filled in between two found columns
};

struct SlurRecord {
    int32_t columnCount;
    SlurColumn* columns;  // one per column from startColumn on, owned by the record
    int32_t radius;
    int32_t startRow, startColumn;
    int32_t endRow, endColumn;  // endColumn inclusive
    int32_t top, bottom;
    uint8_t bulgesUp;
    uint8_t deleted;
    int32_t cost;
};

void Findslur_Find();
int32_t Findslur_Count();
const SlurRecord& Findslur_Record(int curve);
ObjectPoint Findslur_Start(int curve);
ObjectPoint Findslur_End(int curve);
int32_t Findslur_RowAt(int curve, int32_t column);
int32_t Findslur_Radius(int curve);
uint8_t Findslur_BulgesUp(int curve);
int32_t Findslur_Cost(int curve);
void Findslur_Delete(int curve);
// Fills the shape's runs (a new engine heap block) with the curve's columns.
void Findslur_EraseShape(int curve, EraseShape* shape);
void Findslur_Free();

// The cost of columns [s, e) of the chain being traced, given the chain's real-run count and length, with
// the column table filled from the caller's columns (for tests).
int32_t Findslur_ScoreColumns(const SlurColumn* columns, int32_t count, int32_t runCount,
                              int64_t totalLength);
