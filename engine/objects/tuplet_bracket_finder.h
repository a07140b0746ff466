// The tuplet-bracket finder: thin, nearly straight horizontal strokes with a short hook at one or both
// ends, printed over or under a group of notes beside its tuplet number. Every connected component of the
// page is tested by itself; a bracket broken by its number comes out as two halves with one hook each,
// which the bar calculations pair.
#pragma once

#include <cstdint>

#include "engine/page/concomp_record.h"

struct TupletBracket {
    int32_t leftRow;         // row of the straight edge at the left end
    int32_t leftColumn;      // the component's left column
    int32_t rightRow;        // row of the straight edge at the right end
    int32_t rightColumn;     // the component's left column + width
    uint8_t fromBottomEdge;  // 1: the straight edge is the lower outline (hooks point up)
    uint8_t leftHook;
    uint8_t rightHook;
};

inline constexpr int32_t kTupletBracketsMax = 200;

// Empties the table and tests the page's connected components while fewer than 200 brackets are stored.
void Findtupb_Find();
int32_t Findtupb_Count();
// A copy of the bracket; an index outside [0, count) stops the page.
TupletBracket Findtupb_Get(int index);
void Findtupb_Clear();
// Appends a bracket while there is room; for tests that build a page by hand.
void Findtupb_Add(const TupletBracket& bracket);
// The test of one component: true with the bracket it makes.
bool Findtupb_Test(const ConcompRecord& component, TupletBracket* bracket);
