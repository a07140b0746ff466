// The engine's slurs sometimes stop short of the ink: where a slur leaves a note steeply, the engine's
// circle misses the steep end and the arc then starts beside the next note. The tracer follows the ink on
// from each end of an engine arc, and the arc takes in what it finds before its ends are matched to notes.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/curves/curve_tracing.h"

// Extends arcs[0 .. arcCount - 1] where the stroke runs on beyond an end, staying on the same side of its
// peak. The staves first .. end - 1 are the group; s is the trace step. image: one bit a pixel, rows
// rowBytes apart. trace and visited are scratch. Answers how many ends moved.
int32_t ExtendArcEnds(const uint8_t* image, int32_t rowBytes, int32_t imageWidth, int32_t imageHeight,
                      const StaveRecord* staves, int32_t staveCount, int32_t first, int32_t end, int32_t s,
                      ArcRecord* arcs, int32_t arcCount, TraceRecord& trace, VisitedMap& visited);
