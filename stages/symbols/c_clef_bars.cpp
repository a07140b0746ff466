// A C clef told from its two bars: columns whose ink runs four spaces tall through the stave's middle,
// grouped into bars, a thick one with a thin one just after it, and the lobes' ink beyond them.
#include "stages/symbols/c_clef_bars.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A bar's height, in gaps: four spaces and a line's thickness, with what a blur adds.
constexpr double kLeastHeight = 3.6;
constexpr double kMostHeight = 4.6;
// The thick bar is at least this wide, in gaps (a stem or a bar line is about a sixth); the thin one at
// most this share of it.
constexpr double kThickLeast = 0.3;
constexpr double kThinMostShare = 0.7;
// The thin bar starts within this many gaps of the thick one's last column.
constexpr double kBarsApart = 0.5;
// The two bars' ends agree within this many gaps, and their middle lies as near a line.
constexpr double kEndsAgree = 0.3;
// The lobes lie within this many gaps right of the thin bar, and are looked for in rows this far either
// side of each space's middle.
constexpr double kLobesReach = 1.5;
constexpr double kSpaceRows = 0.2;
// The lines a C clef's middle may lie on, from the top line (0), with the record kinds they give: tenor,
// alto, mezzo-soprano. A clef on an outer line has bars beyond the stave's middle, which is where they
// are looked for.
constexpr int32_t kFirstLine = 1;
constexpr int32_t kLastLine = 3;
constexpr uint16_t kKindOnLine[5] = {0, 4, 5, 6, 0};

struct Bar {
    int32_t left = 0, right = 0;
    double top = 0, bottom = 0;
};

// Row y of the stave's line `line` at column x.
int32_t LineRow(const StaveRecord* staves, int32_t stave, int32_t line, int32_t x) {
    return staves[stave].topY + Stave_LineYRounded(staves, stave, line, x);
}

// The bars among columns [x0, x1]: runs of adjacent columns whose ink through the stave's middle row is
// a bar's height, with the mean of their ends.
std::vector<Bar> Bars(const BitPage& page, const StaveRecord* staves, int32_t stave, double gap, int32_t x0,
                      int32_t x1) {
    const auto reach = static_cast<int32_t>(std::ceil(kMostHeight * gap));
    std::vector<Bar> bars;
    bool open = false;
    double tops = 0, bottoms = 0;
    for (int32_t x = x0; x <= x1 + 1; ++x) {
        bool spans = false;
        int32_t top = 0, bottom = 0;
        const int32_t middle = x <= x1 ? LineRow(staves, stave, 2, x) : 0;
        if (x <= x1 && Bit_IsInk(page, x, middle)) {
            top = bottom = middle;
            while (top > 0 && middle - top < reach && Bit_IsInk(page, x, top - 1)) {
                --top;
            }
            while (bottom + 1 < page.height && bottom - middle < reach && Bit_IsInk(page, x, bottom + 1)) {
                ++bottom;
            }
            const double height = bottom - top + 1;
            spans = height >= kLeastHeight * gap && height <= kMostHeight * gap;
        }
        if (spans && !open) {
            bars.push_back(Bar{x, x, 0, 0});
            tops = bottoms = 0;
            open = true;
        }
        if (spans) {
            Bar& b = bars.back();
            b.right = x;
            tops += top;
            bottoms += bottom;
            const double n = b.right - b.left + 1;
            b.top = tops / n;
            b.bottom = bottoms / n;
        }
        open = spans;
    }
    return bars;
}

// Whether every one of the four spaces that a clef on `line` covers holds ink in columns [x0, x1] about
// its middle row.
bool LobesInEverySpace(const BitPage& page, const StaveRecord* staves, int32_t stave, double gap,
                       int32_t line, int32_t x0, int32_t x1) {
    const int32_t rows = std::max(1, static_cast<int32_t>(std::lround(kSpaceRows * gap)));
    for (int32_t space = 0; space < 4; ++space) {
        bool ink = false;
        for (int32_t x = x0; x <= x1 && !ink; ++x) {
            const double lineY = LineRow(staves, stave, 0, x) + (line - 2 + space + 0.5) * gap;
            const auto middle = static_cast<int32_t>(std::lround(lineY));
            for (int32_t y = middle - rows; y <= middle + rows && !ink; ++y) {
                ink = Bit_IsInk(page, x, y);
            }
        }
        if (!ink) {
            return false;
        }
    }
    return true;
}

}  // namespace

BarsClef CClef_FromBars(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                        int32_t from, int32_t to) {
    BarsClef clef;
    if (page.bits == nullptr || staves == nullptr || stave < 0 || stave >= staveCount ||
        staves[stave].kind != kStaveOrdinary || staves[stave].lines != 5) {
        return clef;
    }
    const double gap = Stave_Gap(staves, staveCount, stave);
    if (!(gap >= 4)) {
        return clef;
    }
    // From a gap before the window, so that a bar starting before it is seen whole.
    const int32_t x0 = std::max(0, from - static_cast<int32_t>(gap));
    const auto x1 =
        static_cast<int32_t>(std::min<double>(page.width - 1, to + (1 + kBarsApart + kLobesReach) * gap));
    if (x1 <= x0) {
        return clef;
    }
    const std::vector<Bar> bars = Bars(page, staves, stave, gap, x0, x1);
    for (size_t i = 0; i + 1 < bars.size() && bars[i].left <= to; ++i) {
        const Bar& thick = bars[i];
        const Bar& thin = bars[i + 1];
        if (thick.left < from) {
            continue;
        }
        const int32_t thickWidth = thick.right - thick.left + 1;
        const int32_t thinWidth = thin.right - thin.left + 1;
        if (thickWidth < kThickLeast * gap || thinWidth > kThinMostShare * thickWidth ||
            thin.left - thick.right > kBarsApart * gap || std::abs(thin.top - thick.top) > kEndsAgree * gap ||
            std::abs(thin.bottom - thick.bottom) > kEndsAgree * gap) {
            continue;
        }
        const int32_t x = (thick.left + thin.right) / 2;
        const double middle = (thick.top + thick.bottom) / 2;
        const double topLine = LineRow(staves, stave, 0, x);
        const auto line = static_cast<int32_t>(std::lround((middle - topLine) / gap));
        if (line < kFirstLine || line > kLastLine ||
            std::abs(middle - LineRow(staves, stave, line, x)) > kEndsAgree * gap) {
            continue;
        }
        const auto lobesEnd = static_cast<int32_t>(std::lround(thin.right + kLobesReach * gap));
        if (!LobesInEverySpace(page, staves, stave, gap, line, thin.right + 1, std::min(lobesEnd, x1))) {
            continue;
        }
        clef.kind = kKindOnLine[line];
        clef.left = thick.left;
        clef.topCode = static_cast<int16_t>(2 * line);
        clef.bottomCode = static_cast<int16_t>(2 * line + 8);
        return clef;
    }
    return clef;
}
