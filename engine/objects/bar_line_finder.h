// The bar-line finder: vertical lines through every space of a stave, linked to the line that continues
// them on the next stave of the same system. Each bar line's top and bottom go into the point registry
// (kinds 8 and 9).
#pragma once

#include <cstdint>

#include "engine/objects/object_point.h"
#include "engine/objects/pixel_erase.h"

struct BarLineRecord {
    int32_t stave;
    int32_t left;
    int32_t right;  // exclusive
    uint8_t linkedAbove;
    uint8_t linkedBelow;
    int32_t partner;  // the continuing line on the next stave, -1 when none
    int32_t cost;     // 0..2047, lower is better
    uint8_t deleted;
};

void Findbarl_Find();
int32_t Findbarl_Count();
const BarLineRecord& Findbarl_Record(int line);
ObjectPoint Findbarl_Top(int line);
ObjectPoint Findbarl_Bottom(int line);
int32_t Findbarl_Thickness(int line);
bool Findbarl_IsLinked(int line);
bool Findbarl_IsThin(int line);
int32_t Findbarl_Cost(int line);
void Findbarl_Delete(int line);
// Fills the shape's triangles (2, or 4 for a line linked below) in a new engine heap block.
void Findbarl_EraseShape(int line, EraseShape* shape);
void Findbarl_Free();

// The steps, for tests: a candidate's costs from the current profile, the link test of two records
// (upper index below the lower; the centre distance goes to *distance) and the stroke-row count.
int32_t Findbarl_EdgeCost(int32_t left, int32_t right);
int32_t Findbarl_GapCost(int stave, int32_t left, int32_t right);
bool Findbarl_Linkable(int upper, int lower, int32_t* distance);
int32_t Findbarl_CountStrokeRows(int32_t firstRow, int32_t rows, int32_t left, int32_t right, int32_t flank,
                                 int32_t reach);
// Appends a record as the candidate scan does (tests build tables with it).
void Findbarl_Add(int stave, int32_t left, int32_t right, int32_t cost);
// The link, check and compact loop and the closing steps over the records in the table.
void Findbarl_LinkAndCheck();
