// Each component is read as its upper and lower outline per column. A bracket is thin over its inner
// span, one of its outlines is a straight line, and the other leaves that line by more than half a space
// near an end: the hook.
#include "engine/objects/tuplet_bracket_finder.h"

#include <algorithm>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/maths/line_fit.h"
#include "engine/objects/connected_components.h"
#include "engine/page/staff_space_scale.h"

namespace {

struct BracketState {
    TupletBracket brackets[kTupletBracketsMax];
    int32_t count = 0;
};
BracketState g_tupb;

// Lengths are given in hundredths of the staff space: at a space of 20 pixels Sp(40) is 8.
int32_t Sp(int32_t hundredths) {
    return Scale_SpacePercent(hundredths);
}

// Row and column must lie inside the box, as nothing is checked here. At a width of 100, row 2 and
// column 5 are bit 205: word 6, bit 13.
bool Ink(const ConcompRecord& c, int32_t row, int32_t column) {
    const int64_t bit = int64_t{row} * c.width + column;
    return ((c.bits[bit >> 5] >> (bit & 31)) & 1u) != 0;
}

}  // namespace

// At a space of 20 pixels the box must be 20 to 400 wide and 14 to 120 high. The bracket is
// written only when the result is true.
bool Findtupb_Test(const ConcompRecord& c, TupletBracket* bracket) {
    const int32_t W = c.width, H = c.height;
    if (W < Sp(100) || W > Sp(2000) || H < Sp(70) || H > Sp(600) || c.bits == nullptr) {
        return false;
    }
    std::vector<int32_t> up(static_cast<size_t>(W), -1), down(static_cast<size_t>(W), 0);
    for (int32_t x = 0; x < W; ++x) {
        for (int32_t y = 0; y < H; ++y) {
            if (Ink(c, y, x)) {
                if (up[x] < 0) {
                    up[x] = y;
                }
                down[x] = y;
            }
        }
    }
    const int32_t e1 = Sp(40);
    const int32_t m = Sp(10) + 1;
    const int32_t thin = Sp(30);
    int32_t n = 0, k = 0;
    for (int32_t x = m; x < W - m; ++x) {
        // Thickness is the distance between the outermost ink rows, so a gap between them counts
        // as thick.
        if (down[x] - up[x] <= thin) {
            ++n;
            if (e1 < x && x < W - e1 - 1) {
                ++k;
            }
        }
    }
    // The number of columns k can reach. For a width of 100 at a space of 20, e1 is 8 and w is 82:
    // four thick columns pass (80 > 82 fails), five do not.
    const int32_t w = W - 2 * (e1 + 1);
    if (n < Sp(80) || 20 * (w - k) > w) {
        return false;
    }
    // The outlines are fitted over the columns inside the margins, by their own column numbers.
    const int fitted = W - 2 * m;
    if (fitted < 2) {
        return false;
    }
    std::vector<int32_t> xs(static_cast<size_t>(fitted));
    for (int i = 0; i < fitted; ++i) {
        // With the box's own column numbers as x, the fitted line can be read at columns 0 and W
        // without a shift.
        xs[i] = m + i;
    }
    const LineFit upper = Lsq_FitLine(xs.data(), up.data() + m, fitted);
    const LineFit lower = Lsq_FitLine(xs.data(), down.data() + m, fitted);
    const double s = Scale_Space() / 1024.0;
    // The square of a tenth of a space in pixels, 4 at a space of 20, to match residual / fitted.
    // One outline within it is enough, since a hook may spoil the other.
    const double limit = (0.1 * s) * (0.1 * s);
    if ((upper.residual / fitted > limit && lower.residual / fitted > limit) ||
        (upper.slope > 0.5 && lower.slope > 0.5)) {
        return false;
    }
    // The outline with the smaller residual is the edge; on a tie it is the upper one.
    const bool fromBottom = upper.residual > lower.residual;
    const LineFit& edge = fromBottom ? lower : upper;
    const auto line = [&edge](int32_t x) { return static_cast<int32_t>(edge.slope * x + edge.intercept); };
    const int32_t g = Sp(60);
    // A hook leaves the edge on the side of the other outline. At a space of 20, g is 12, so with
    // the edge at row 0 the ink must reach row 13.
    const auto hookAt = [&](int32_t x) { return fromBottom ? up[x] < line(x) - g : down[x] > line(x) + g; };
    bool leftHook = false, rightHook = false;
    // Each end is searched over e1 + 1 columns, 0 to 8 and 91 to 99 in the example of width 100;
    // the bounds keep narrow boxes inside the arrays.
    for (int32_t x = 0; x <= std::min(e1, W - 1); ++x) {
        leftHook = leftHook || hookAt(x);
    }
    for (int32_t x = std::max(0, W - e1 - 1); x < W; ++x) {
        rightHook = rightHook || hookAt(x);
    }
    if (!leftHook && !rightHook) {
        return false;
    }
    // Two hooks need a width of three spaces; a shorter stroke can still pass as a half bracket
    // with one hook.
    if (leftHook && rightHook && W < Sp(300)) {
        return false;
    }
    *bracket = TupletBracket{c.top + line(0),
                             c.left,
                             c.top + line(W),
                             c.left + W,
                             uint8_t(fromBottom ? 1 : 0),
                             uint8_t(leftHook),
                             uint8_t(rightHook)};
    return true;
}

void Findtupb_Find() {
    Findtupb_Clear();
    const int32_t n = Concomp_Count();
    for (int32_t i = 0; i < n && g_tupb.count < kTupletBracketsMax; ++i) {
        const ConcompRecord c = Concomp_Get(i);
        TupletBracket b;
        if (Findtupb_Test(c, &b)) {
            g_tupb.brackets[g_tupb.count++] = b;
        }
    }
}

int32_t Findtupb_Count() {
    return g_tupb.count;
}

// A bracket beyond the table's limit is dropped without a stop.
void Findtupb_Add(const TupletBracket& bracket) {
    if (g_tupb.count < kTupletBracketsMax) {
        g_tupb.brackets[g_tupb.count++] = bracket;
    }
}

TupletBracket Findtupb_Get(int index) {
    EngineCheckIndex(index, g_tupb.count);
    return g_tupb.brackets[index];
}

void Findtupb_Clear() {
    g_tupb = BracketState{};
}
