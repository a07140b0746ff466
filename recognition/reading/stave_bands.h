// The band of each stave of the page being read: its outer lines widened by the ink that reaches beyond
// them. Stages that scan around a stave keep within its band and those of its neighbours.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

struct StaveBand {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

struct StaveBandsRecord {
    int32_t count = 0;
    StaveBand bands[kMaxPageStaves];
};
extern StaveBandsRecord StaveBands;

// One band per stave of the table (at most kMaxPageStaves), from its top line's highest end to its bottom
// line's lowest end.
void StaveBands_FromStaves(const StaveRecord* staves, int32_t count);
