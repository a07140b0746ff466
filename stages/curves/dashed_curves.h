// Dashed slurs and ties: each dash is too short for the tracer to fit, so the dashes met while a stave is
// scanned are kept as pieces, and after the scan pieces that follow each other across short gaps are
// joined into one stroke, which is fitted and stored as the traced curves are.
#pragma once

#include <cstdint>
#include <vector>

#include "stages/curves/curve_tracing.h"
#include "stages/curves/slurs_ties_hairpins.h"

// One dash: its box and the middle of its ink in its first and last column.
struct DashPiece {
    int32_t left = 0;
    int32_t right = 0;  // the last column of ink
    int32_t top = 0;
    int32_t bottom = 0;  // the last row of ink
    int32_t yLeft = 0;
    int32_t yRight = 0;
};

// The figure of ink that holds (x, y), when it is a dash: a stroke at least 3s and at most a gap long,
// longer than one and a half times its thickness, no thicker than a quarter gap (2s at least) and no
// steeper than 45 degrees. Figures reaching a gap to the side or half a gap up or down are no dashes.
bool MeasureDash(const TraceContext& image, int32_t x, int32_t y, int32_t gap, int32_t s, DashPiece* out);

// Joins the stave's dashes (left to right, each next one starting at most three quarters of a gap after
// the last ended and no steeper across the gap than 45 degrees) into chains of three or more, and stores
// each chain that fits as a curve, neither colliding nor repeating one already found.
void JoinDashes(std::vector<DashPiece>& pieces, const CurveStaveScan& scan);
