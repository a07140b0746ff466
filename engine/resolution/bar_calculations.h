// The bar calculations: the last analysis of the page pipeline. The bar lines found on each stave become
// the system's bar lines, every stave is cut into bars at them, and each bar of the score description is
// filled with its chords and rests (chord_assembly.h), its clefs, key and time signatures and its closing
// bar line.
#pragma once

#include <cstdint>

#include "engine/description/score_description.h"

inline constexpr int kBarLineGroupLines = 4;
inline constexpr int kGroupStaves = 65;

// Up to four bar lines close together on one stave, where each crosses the stave's middle row.
struct BarLineGroup {
    int32_t count;
    int32_t column[kBarLineGroupLines];
    int32_t thickness[kBarLineGroupLines];  // 1/1024 pixel
    uint8_t thick[kBarLineGroupLines];
};

// The pipeline stage: attachments, then every stave group's bars.
void Barcalcs_Run();
// Frees every table of the stage and clears the chord lists.
void Barcalcs_Free();

// The pieces, for tests.
int32_t Barcalcs_GroupCentre(const BarLineGroup& group);
int32_t Barcalcs_GroupWidth(const BarLineGroup& group);
// Where the bar line crosses the stave's middle row, -1 when it does not reach across it.
int32_t Barcalcs_CrossingColumn(int line, int stave);
// The bar-line groups of one stave from bar lines sorted by column.
int32_t Barcalcs_GroupLines(int stave, const int32_t* lines, int32_t count, BarLineGroup* out);
// The stave (place in its group) with the most bar-line groups that lies nearest to the middle one.
int Barcalcs_ReferenceStave(const int32_t* groupCounts, int staves);
BarlineType Barcalcs_GroupType(int stave, const BarLineGroup& group);
// The type of a system bar line from the counts of the types its staves show.
BarlineType Barcalcs_ChooseType(const int32_t counts[6]);
