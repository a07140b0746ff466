// Time signatures whose ink goes on past what was read. The signature shapes hold upper numbers up to 12
// and no sums, so a 16, a 24 or a 3+2 is read from one digit of it; such a reading names another metre,
// to which the bar writers and the rhythm search would then cut every bar, losing its notes. Without it
// the bars keep the length of their notes.
#include "stages/symbols/signature_extent.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "stages/symbol_arrays.h"

namespace {

constexpr int16_t kDroppedDoubt = 100;

// A glyph of the signature's own numbers stands closer to the next than this (a tenth of a space between
// the digits of 16, a fifth to half a space around a plus sign); clefs, key signatures, bar lines, notes
// and the parentheses of an alternative signature keep at least seven tenths of a space from it.
constexpr double kNeighbourReach = 0.6;
// The strokes of digits and plus signs: taller than half a space (stave lines and the arms of a plus are
// thinner), shorter than the stave (a bar line runs through it).
constexpr double kStrokeLeast = 0.5;
constexpr double kStrokeMost = 3.5;
// A plus sign's arms reach half its width beyond its stroke, so the stroke stands up to a space from the
// term beside it; its stroke is shorter than a digit's, its arms at least a fifth of a space long.
constexpr double kPlusReach = 1.0;
constexpr double kPlusStrokeMost = 1.3;
constexpr double kPlusStrokeWidest = 0.4;
// The ink a bar line's blur leaves beside its found columns, each way.
constexpr double kBarLineBlur = 0.1;

bool IsDigit(const SymbolRecord& r) {
    return r.kind >= kSymbolDigitZero && r.kind <= kSymbolDigitZero + 9 && r.doubt <= kDoubtValid;
}

// The longest vertical run of ink in column x between rows top and bottom. A lone white pixel with ink
// above and below it counts as ink: a speck of paper in a bar line leaves it one stroke the stave's height,
// not two shorter ones a digit's.
int32_t LongestRun(const BitPage& page, int32_t x, int32_t top, int32_t bottom) {
    int32_t best = 0, run = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        if (Bit_IsInk(page, x, y) || (run > 0 && y < bottom && Bit_IsInk(page, x, y + 1))) {
            ++run;
        } else {
            run = 0;
        }
        best = std::max(best, run);
    }
    return best;
}

// The columns of the bar lines found on a stave, each widened by a margin for the ink its blur leaves
// beside it.
using ColumnSpans = std::vector<std::pair<int32_t, int32_t>>;

bool InSpans(const ColumnSpans& spans, int32_t x) {
    return std::any_of(spans.begin(), spans.end(),
                       [x](const std::pair<int32_t, int32_t>& s) { return x >= s.first && x <= s.second; });
}

// Whether one of the columns beyond the edge (step -1 to the left, +1 to the right), up to reach columns
// away, holds a stroke of least to most rows. The columns of a bar line are passed over: blurred or broken,
// as on a photographed page, a thin bar line holds no run through the stave, only pieces a digit long.
bool StrokeBeside(const BitPage& page, int32_t edge, int32_t step, int32_t reach, int32_t top, int32_t bottom,
                  int32_t least, int32_t most, const ColumnSpans& barLines) {
    for (int32_t d = 1; d <= reach; ++d) {
        const int32_t x = edge + step * d;
        if (InSpans(barLines, x)) {
            continue;
        }
        const int32_t run = LongestRun(page, x, top, bottom);
        if (run >= least && run <= most) {
            return true;
        }
    }
    return false;
}

// The confined vertical run of column x in one half of the stave: a run of least to most rows that
// starts and ends clear of the half's bounding lines; false when there is none.
bool ConfinedRun(const BitPage& page, int32_t x, int32_t from, int32_t to, int32_t margin, int32_t least,
                 int32_t most, int32_t* runTop, int32_t* runBottom) {
    for (int32_t y = from; y <= to;) {
        if (!Bit_IsInk(page, x, y)) {
            ++y;
            continue;
        }
        int32_t end = y;
        while (end + 1 <= to && Bit_IsInk(page, x, end + 1)) {
            ++end;
        }
        const int32_t run = end - y + 1;
        if (y > from + margin && end < to - margin && run >= least && run <= most) {
            *runTop = y;
            *runBottom = end;
            return true;
        }
        y = end + 1;
    }
    return false;
}

// Whether column x is paper in rows top to bottom, but for the middle third (where the arms of a plus
// sign run).
bool ClearBesideStroke(const BitPage& page, int32_t x, int32_t top, int32_t bottom) {
    const int32_t third = (bottom - top + 1) / 3;
    for (int32_t y = top; y <= bottom; ++y) {
        if ((y < top + third || y > bottom - third) && Bit_IsInk(page, x, y)) {
            return false;
        }
    }
    return true;
}

// The vertical stroke of a plus sign between the terms of a sum, up to reach columns beyond the edge: a
// narrow stroke shorter than a digit that stays inside one half of the stave (between the top and the
// middle line, or the middle and the bottom one), with paper on both sides but for its arms. The arms
// often lie on a stave line and go with it; the stroke is what is left of the sign.
bool PlusBeside(const BitPage& page, const StaveRecord* staves, int32_t stave, int32_t edge, int32_t step,
                int32_t reach, double gap) {
    const StaveRecord& st = staves[stave];
    const auto least = static_cast<int32_t>(kStrokeLeast * gap);
    const auto most = static_cast<int32_t>(kPlusStrokeMost * gap);
    const auto widest = std::max<int32_t>(1, static_cast<int32_t>(kPlusStrokeWidest * gap));
    const auto margin = std::max<int32_t>(2, static_cast<int32_t>(0.2 * gap));
    for (int32_t d = 1; d <= reach; ++d) {
        const int32_t x = edge + step * d;
        const int32_t top = st.topY + Stave_TopYAt(staves, stave, x);
        const int32_t middle = top + (st.bottomY - st.topY) / 2;
        const int32_t bottom = top + (st.bottomY - st.topY);
        for (const auto& [from, to] : {std::pair{top, middle}, std::pair{middle, bottom}}) {
            int32_t runTop = 0, runBottom = 0;
            if (!ConfinedRun(page, x, from, to, margin, least, most, &runTop, &runBottom)) {
                continue;
            }
            // The stroke's width: the columns on from x that still hold a confined run.
            int32_t width = 1;
            int32_t t = 0, b = 0;
            while (width <= widest &&
                   ConfinedRun(page, x + step * width, from, to, margin, least, most, &t, &b)) {
                runTop = std::min(runTop, t);
                runBottom = std::max(runBottom, b);
                ++width;
            }
            // A stroke blurred, or turned a little from the upright on a page straightened after a scan, has
            // ink of its edges in the column beside it, short of a whole run: that column is the stroke's
            // too, while the stroke stays narrow.
            int32_t before = x - step, after = x + step * width;
            if (!ClearBesideStroke(page, before, runTop, runBottom)) {
                before -= step;
                ++width;
            }
            if (!ClearBesideStroke(page, after, runTop, runBottom)) {
                after += step;
                ++width;
            }
            if (width > widest) {
                continue;
            }
            if (ClearBesideStroke(page, before, runTop, runBottom) &&
                ClearBesideStroke(page, before - step, runTop, runBottom) &&
                ClearBesideStroke(page, after, runTop, runBottom) &&
                ClearBesideStroke(page, after + step, runTop, runBottom)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void BigSymbols_DropPartSignatures(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                                   int32_t stave, SymbolRecord* symbols, int32_t from, int32_t count) {
    if (stave < 0 || stave >= staveCount) {
        return;
    }
    const double gap = Stave_Gap(staves, staveCount, stave);
    if (gap < 2) {
        return;
    }
    const StaveRecord& st = staves[stave];
    const auto reach = static_cast<int32_t>(std::lround(kNeighbourReach * gap));
    const auto least = static_cast<int32_t>(kStrokeLeast * gap);
    const auto most = static_cast<int32_t>(kStrokeMost * gap);
    const auto plusReach = static_cast<int32_t>(std::lround(kPlusReach * gap));
    const auto blur = std::max<int32_t>(1, static_cast<int32_t>(kBarLineBlur * gap));
    // The bar lines found on the stave, all of them (they come before the engine's symbols), taken when
    // the first digit gives the stave's place in its group.
    ColumnSpans barLines;
    bool barLinesTaken = false;
    for (int32_t i = std::max(from, 0); i < count; ++i) {
        if (!IsDigit(symbols[i])) {
            continue;
        }
        if (!barLinesTaken) {
            for (int32_t k = 0; k < count; ++k) {
                const SymbolRecord& b = symbols[k];
                if (b.staveInGroup == symbols[i].staveInGroup && b.kind >= kSymbolBarSingle &&
                    b.kind <= kSymbolBarLast && b.doubt <= kDoubtValid) {
                    barLines.emplace_back(b.left - blur, b.right + blur);
                }
            }
            barLinesTaken = true;
        }
        // Every digit of one signature carries the signature's box. A signature read where the bar it sets
        // begins, not where it is printed (before the start repeat opening that bar), has no box there: none
        // of its ink stands beside it.
        const int32_t left = symbols[i].left, right = symbols[i].right;
        if (left == right) {
            continue;
        }
        const int32_t top = st.topY + Stave_TopYAt(staves, stave, left);
        const int32_t bottom = top + (st.bottomY - st.topY);
        const bool digitBeside = StrokeBeside(page, left, -1, reach, top, bottom, least, most, barLines) ||
                                 StrokeBeside(page, right, 1, reach, top, bottom, least, most, barLines);
        const bool plusBeside = !digitBeside && (PlusBeside(page, staves, stave, left, -1, plusReach, gap) ||
                                                 PlusBeside(page, staves, stave, right, 1, plusReach, gap));
        if (!digitBeside && !plusBeside) {
            continue;
        }
        for (int32_t k = i; k < count; ++k) {
            if (IsDigit(symbols[k]) && symbols[k].left == left && symbols[k].right == right) {
                symbols[k].doubt = kDroppedDoubt;
            }
        }
    }
}
