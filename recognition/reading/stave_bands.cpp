// The stave bands of the page being read.
#include "recognition/reading/stave_bands.h"

#include <algorithm>

StaveBandsRecord StaveBands;

void StaveBands_FromStaves(const StaveRecord* staves, int32_t count) {
    StaveBands.count = std::clamp(count, 0, kMaxPageStaves);
    for (int32_t i = 0; i < StaveBands.count; ++i) {
        const StaveRecord& s = staves[i];
        // The top line's right end may lie higher than its left; the bottom line follows it down.
        const int32_t rise = s.rightY - s.topY;
        StaveBand& b = StaveBands.bands[i];
        b.left = s.leftX;
        b.right = s.rightX;
        b.top = static_cast<int16_t>(std::min<int32_t>(s.topY, s.rightY));
        b.bottom = static_cast<int16_t>(std::max<int32_t>(s.bottomY, s.bottomY + rise));
    }
}
