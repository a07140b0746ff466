// Engine arcs taken on to the ends of their ink: from each end the tracer follows the stroke outwards, and
// the points that keep falling away from the peak (rising, for an arc that bulges downwards), off stems
// and off the stave lines become the arc's new end.
#include "stages/curves/engine_arc_ends.h"

#include <algorithm>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"
#include "stages/curves/slurs_ties_hairpins.h"

namespace {

// A step between two points steeper than this many s (over 4s columns) is no longer the same stroke.
constexpr int32_t kSteepestStep = 8;
// An extension shorter than this many points is the end the engine already had, give or take a pixel.
constexpr int32_t kLeastPoints = 2;
// Points on a stave line in a row after which the trace is following the line.
constexpr int32_t kMostLinePoints = 3;

bool NearLine(const StaveRecord* staves, int32_t stave, int32_t x, int32_t y) {
    const StaveRecord& s = staves[stave];
    const int32_t near = std::max(1, (s.valueB + 1) / 2);
    for (int32_t line = 0; line < s.lines; ++line) {
        if (std::abs(y - (s.topY + Stave_LineYRounded(staves, stave, line, x))) <= near) {
            return true;
        }
    }
    return false;
}

// How many points of the branch (after its first, the engine's end) extend the arc: the stroke must keep
// to its side of the peak, stay off stems and not run along a stave line.
int32_t UsablePoints(const TraceBranch& b, int32_t x, int32_t direction, int32_t s, bool bulgesUp,
                     int32_t most, const StaveRecord* staves, int32_t stave) {
    int32_t usable = 0, onLines = 0;
    for (int32_t p = 1; p < b.count && p <= most; ++p) {
        const int32_t dy = b.y[p] - b.y[p - 1];
        if (b.tall[p] != 0 || (bulgesUp ? dy < -s : dy > s) || std::abs(dy) > kSteepestStep * s) {
            break;
        }
        if (NearLine(staves, stave, x + direction * p * kPointColumns * s, b.y[p])) {
            if (++onLines >= kMostLinePoints) {
                break;
            }
            continue;
        }
        onLines = 0;
        usable = p;
    }
    return usable;
}

int16_t Clamp16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

int32_t ExtendArcEnds(const uint8_t* image, int32_t rowBytes, int32_t imageWidth, int32_t imageHeight,
                      const StaveRecord* staves, int32_t staveCount, int32_t first, int32_t end, int32_t s,
                      ArcRecord* arcs, int32_t arcCount, TraceRecord& scratch, VisitedMap& visited) {
    if (image == nullptr || s < 1) {
        return 0;
    }
    const int32_t u = ScaleUnit();
    int32_t moved = 0;
    for (int32_t k = 0; k < arcCount; ++k) {
        ArcRecord& a = arcs[k];
        if (a.peakPosition == kArcUnused || a.x1 <= a.x0) {
            continue;
        }
        int32_t xPeak, yPeak;
        ArcRecord_Peak(a, &xPeak, &yPeak);
        const bool bulgesUp = (a.peakDistance & kArcBulgesUp) != 0;
        int32_t ends[2][2] = {{a.x0, a.y0}, {a.x1, a.y1}};
        bool changed = false;
        for (int side = 0; side < 2; ++side) {
            const int32_t direction = side == 0 ? -1 : 1;
            const int32_t ex = ends[side][0], ey = ends[side][1];
            int32_t stave = -1, firstRow = 0, lastRow = 0, bandTop = 0, bandBottom = 0;
            for (int32_t j = first; j < end && stave < 0; ++j) {
                if (CurveScanRows(staves[j], imageHeight, u, &firstRow, &lastRow, &bandTop, &bandBottom) &&
                    firstRow <= ey && ey <= lastRow) {
                    stave = j;
                }
            }
            if (stave < 0 || ex <= 0 || ex >= imageWidth) {
                continue;
            }
            TraceContext trace;
            trace.image = image;
            trace.rowBytes = rowBytes;
            trace.imageWidth = imageWidth;
            trace.imageHeight = imageHeight;
            trace.staves = staves;
            trace.stave = stave;
            trace.firstRow = firstRow;
            trace.lastRow = lastRow;
            trace.bandTop = bandTop;
            trace.bandBottom = bandBottom;
            // The engine's end lies on the stroke or within a step or two of it.
            int32_t y = -1;
            for (int32_t d = 0; d <= 2 * s && y < 0; ++d) {
                if (ey - d >= firstRow && TraceInk(trace, ex, ey - d)) {
                    y = ey - d;
                } else if (ey + d <= lastRow && TraceInk(trace, ex, ey + d)) {
                    y = ey + d;
                }
            }
            if (y < 0 || !visited.Allocate(imageWidth, firstRow, lastRow)) {
                continue;
            }
            trace.visited = &visited;
            trace.out = &scratch;
            TraceStart(trace, ex, y, direction * s, 0);
            // No further than the arc is long, nor than four gaps.
            const int32_t gap = Stave_GapRounded(staves, staveCount, stave);
            const int32_t most = std::min(a.x1 - a.x0, 4 * gap) / (kPointColumns * s);
            int32_t bestPoints = 0, bestY = 0;
            for (int32_t b = 0; b < scratch.branchCount; ++b) {
                const TraceBranch& branch = scratch.branches[b];
                const int32_t n = UsablePoints(branch, ex, direction, s, bulgesUp, most, staves, stave);
                if (n > bestPoints) {
                    bestPoints = n;
                    bestY = branch.y[n];
                }
            }
            if (bestPoints >= kLeastPoints) {
                ends[side][0] = ex + direction * bestPoints * kPointColumns * s;
                ends[side][1] = bestY;
                changed = true;
                ++moved;
            }
        }
        if (!changed) {
            continue;
        }
        // The peak stays where it was; its bytes are measured again along the longer chord.
        const int32_t x0 = ends[0][0], x1 = ends[1][0];
        const int32_t length = x1 - x0;
        const int32_t mid = (ends[0][1] + ends[1][1]) / 2;
        a.x0 = Clamp16(x0);
        a.y0 = Clamp16(ends[0][1]);
        a.x1 = Clamp16(x1);
        a.y1 = Clamp16(ends[1][1]);
        a.peakPosition = static_cast<uint8_t>(std::clamp<int32_t>((xPeak - x0) * 127 / length, 0, 127));
        const int32_t distance = std::min<int32_t>(127, std::abs(mid - yPeak) * 127 / length);
        a.peakDistance = static_cast<uint8_t>(distance | (yPeak < mid ? kArcBulgesUp : 0));
    }
    return moved;
}
