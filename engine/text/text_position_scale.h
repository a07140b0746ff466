// Where the writing lines of the text line being read lie and how large its letters are: every classified
// span votes, through its candidates and their class references, for the x-height X, the width unit U and
// the heights of the baseline, x-line and cap line; then every candidate gets a position cost for how well
// its size and position fit, implausible ones are dropped and each span's candidates are sorted.
#pragma once

#include <cstdint>

#include "engine/objects/text_candidates.h"
#include "engine/text/segmentation_paths.h"

// One span's writing lines.
struct SpanLines {
    int32_t baseline, baselineConfidence;
    int32_t xLine, xLineConfidence;
    int32_t capLine, capLineConfidence;
    int32_t middle;  // (left + right) / 2
    int32_t width;   // right - left
};

// The analysis over the classified spans of the character path; the line's character size is H.
void Posnscal_Run(const SegPath* path, int32_t characterSize);
// X and U; either before the analysis is a fatal stop.
int32_t Posnscal_XHeight();
int32_t Posnscal_WidthUnit();
int32_t Posnscal_XHeightConfidence();
int32_t Posnscal_WidthUnitConfidence();
// The baseline of the first span whose middle is not left of x, or of the last span.
int32_t Posnscal_BaselineAt(int32_t x);
const SpanLines& Posnscal_SpanLines(int span);
bool Posnscal_IsReady();
// Position cost, sort and prune of a span classified after the analysis (the candidate cache's hook).
void Posnscal_ScoreSpan(CandRecord* record);
// Clears the span records and the ready flag; FreeAll also the histograms (the reader's clean-up).
void Posnscal_Free();
void Posnscal_FreeAll();
// Sets X and U and the ready flag without spans, for callers that know the sizes (tests).
void Posnscal_SetSizes(int32_t xHeight, int32_t widthUnit);

// Candidate i leaves the record; the later ones move down.
void Posn_RemoveEntry(CandRecord* record, int i);
// Sorts the candidates by distance + position cost and drops those far behind the best.
void Posnscal_SortPrune(CandRecord* record);
// The confidence (0 to 1000) of peak k of n bins with values p (Q20, p[k] the largest).
int32_t Posnscal_PeakConfidence(const int32_t* p, int n, int k);
