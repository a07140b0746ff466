// A stave the engine found, as the stave record the stages read: its ends, the top and bottom lines at its
// left end and the top line at its right, its line count, and no links. The line thickness (valueB), the
// system, the kind and the middle y are left to the caller, since the tests and benchmarks that read real
// pages set them each their own way.
#pragma once

#include <cstdint>

#include "engine/staves/staff_finder.h"
#include "score/staves/stave_records.h"

inline StaveRecord StaveRecordFromEngine(const EngineStave& e) {
    StaveRecord s{};
    s.leftX = static_cast<int16_t>(e.left);
    s.rightX = static_cast<int16_t>(e.right - 1);
    s.topY = static_cast<int16_t>(e.lineY[0][e.left] / 1024);
    s.bottomY = static_cast<int16_t>(e.lineY[e.lineCount - 1][e.left] / 1024);
    s.rightY = static_cast<int16_t>(e.lineY[0][e.right - 1] / 1024);
    s.lines = static_cast<int16_t>(e.lineCount);
    s.linkA = s.linkB = -1;
    return s;
}
