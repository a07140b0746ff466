#include "stages/barlines/system_lean.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The fewest staves whose first clefs measure a lean, and the steepest lean taken (columns a row).
constexpr int32_t kLeanLeastClefs = 4;
constexpr double kSteepestLean = 0.05;
// The least drift from the first stave to the last that leans a system, in gaps: staves' columns are
// compared within half a gap, and a quarter already sets the last stave's halfway apart.
constexpr double kLeastDrift = 0.25;
// How far from a stave's left edge its opening clef may stand, in gaps.
constexpr double kClefReach = 4;

double MiddleRow(const StaveRecord& s) {
    return (s.topY + s.bottomY) / 2.0;
}

bool OpeningClef(int32_t kind) {
    return kind >= 1 && kind <= 15;
}

}  // namespace

// The lean is the median of the clefs' steps a row between every two staves, so that a clef set apart
// moves nothing.
void System_MeasureLean(const StaveRecord* staves, int32_t staveCount, int32_t first, int32_t size,
                        const SymbolRecord* symbols, int32_t symbolCount, int16_t* lean) {
    std::fill(lean, lean + std::max(size, 0), int16_t{0});
    if (staves == nullptr || symbols == nullptr || first < 0 || size < 1 || first + size > staveCount) {
        return;
    }
    struct Clef {
        double row, column;
    };
    std::vector<Clef> clefs;
    for (int32_t n = 0; n < size; ++n) {
        const StaveRecord& s = staves[first + n];
        if (s.kind == kStaveFewLines) {
            continue;
        }
        const double reach = s.leftX + kClefReach * Stave_Gap(staves, staveCount, first + n);
        for (int32_t i = 0; i < symbolCount; ++i) {
            const SymbolRecord& r = symbols[i];
            if (r.staveInGroup == n && OpeningClef(r.kind) && r.left <= reach) {
                clefs.push_back({MiddleRow(s), double(r.left)});
                break;
            }
        }
    }
    if (clefs.size() < size_t(kLeanLeastClefs)) {
        return;
    }
    std::vector<double> steps;
    for (size_t a = 0; a < clefs.size(); ++a) {
        for (size_t b = a + 1; b < clefs.size(); ++b) {
            const double rows = clefs[b].row - clefs[a].row;
            if (rows > 0) {
                steps.push_back((clefs[b].column - clefs[a].column) / rows);
            }
        }
    }
    if (steps.empty()) {
        return;
    }
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2), steps.end());
    const double slope = std::clamp(steps[steps.size() / 2], -kSteepestLean, kSteepestLean);
    const double top = MiddleRow(staves[first]);
    if (std::fabs(slope * (MiddleRow(staves[first + size - 1]) - top)) <
        kLeastDrift * Stave_Gap(staves, staveCount, first)) {
        return;
    }
    for (int32_t n = 0; n < size; ++n) {
        lean[n] = static_cast<int16_t>(std::lround(slope * (MiddleRow(staves[first + n]) - top)));
    }
}
