// The page scale values and their conversions. The values are set once a page by the staff finder (space,
// largest spacing) and the first stages of the page pipeline (slope, perspective).
#include "engine/page/staff_space_scale.h"

#include <cstdlib>

#include "engine/engine_fatal.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"

namespace {

// The page-wide scale that every conversion below reads. Space and largestSpacing are in 1024ths
// of a pixel, and slope is in 1024ths, the rise in pixels over 1024 columns. All start at 0, and
// the setters store what they are given without checking it.
struct ScaleState {
    int32_t space = 0;
    int32_t largestSpacing = 0;
    int32_t slope = 0;
    int32_t perspectiveDirection = 0;
    int32_t perspectiveLeft = 0;
    int32_t perspectiveRight = 0;
};
ScaleState g_scale;

// Percentages larger than this are taken in whole percents so that the product stays within 32 bits.
constexpr int32_t kFinePercentLimit = 20479;

// Keeps a small percentage from vanishing: 3 percent of 10240 rounds to 0 pixels and is raised to
// 1. With a negative percent the result is at most -1.
int32_t AtLeastOne(int32_t percent, int32_t value) {
    const int32_t r = Scale_PercentOf(percent, value);
    if (percent >= 0) {
        return r < 1 ? 1 : r;
    }
    return r > -1 ? -1 : r;
}

int64_t Shifted(int64_t v) {
    // The right shift rounds down for negative values as well, so halves go upwards: 512 gives 1
    // and -512 gives 0.
    return (v + 512) >> 10;
}

}  // namespace

// Takes a percentage of a value in 1024ths and answers whole pixels, which is why the divisor is
// 100 * 1024. For 50 percent of 20480 it is 1075200 / 102400 = 10. The sign of percent is set
// aside and put back last, so rounding is the same both ways.
int32_t Scale_PercentOf(int32_t percent, int32_t value) {
    const int64_t p = std::llabs(int64_t{percent});
    int64_t r;
    if (p <= kFinePercentLimit) {
        const int64_t product = int64_t{value} * p;
        r = (product >= 0 ? product + 51200 : product - 51200) / 102400;
    } else {
        const int64_t product = int64_t{value} * ((p + 50) / 100);
        r = (product >= 0 ? product + 512 : product - 512) / 1024;
    }
    return static_cast<int32_t>(percent < 0 ? -r : r);
}

void Scale_SetSpace(int32_t space) {
    g_scale.space = space;
}
void Scale_SetLargestSpacing(int32_t spacing) {
    g_scale.largestSpacing = spacing;
}
int32_t Scale_Space() {
    return g_scale.space;
}
int32_t Scale_LargestSpacing() {
    return g_scale.largestSpacing;
}
int32_t Scale_SpacePercent(int32_t percent) {
    return AtLeastOne(percent, g_scale.space);
}
int32_t Scale_PercentOfLargest(int32_t percent) {
    return AtLeastOne(percent, g_scale.largestSpacing);
}
int32_t Scale_StavePercent(int stave, int32_t percent) {
    return AtLeastOne(percent, Findstav_Spacing(stave));
}
int32_t Scale_NearestStavePercent(int y, int x, int32_t percent) {
    return Scale_StavePercent(Findstav_Nearest(y, x), percent);
}
// Stays in the 1024ths of the space, unlike Scale_SpacePercent, and has no minimum of 1: 50
// percent of 20480 gives 10240.
int32_t Scale_SpacePercentFine(int32_t percent) {
    if (percent < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    return static_cast<int32_t>((int64_t{percent} * g_scale.space + 50) / 100);
}
double Scale_SpacePercentPixels(int32_t percent) {
    return static_cast<double>(int64_t{percent} * g_scale.space) / 102400.0;
}

void Scale_SetSlope(int32_t slope) {
    g_scale.slope = slope;
}
// Averages the slopes weighted by stave width, so long staves count for more. Widths 1000 and 500
// with slopes 10 and -2 give 9000 / 1500 = 6.
void Scale_MeasureSlope() {
    int64_t weighted = 0, widths = 0;
    for (int i = 0; i < Findstav_Count(); ++i) {
        const int64_t w = Findstav_Right(i) - Findstav_Left(i);
        weighted += w * Findstav_Slope(i);
        widths += w;
    }
    if (widths == 0) {
        g_scale.slope = 0;  // no staves: a level page
        return;
    }
    const int64_t half = widths / 2;
    g_scale.slope =
        static_cast<int32_t>(weighted >= 0 ? (weighted + half) / widths : (weighted - half) / widths);
}
int32_t Scale_Slope() {
    return g_scale.slope;
}
int32_t Scale_SlopeAt(int32_t) {
    return g_scale.slope;
}

// Compares each stave with the one before it. Answers 1 when all grow wider in index order, -1
// when all grow narrower, and 0 when neither holds or there are fewer than two.
int32_t Scale_MeasurePerspective() {
    // The least step in pixels that counts, a quarter of the staff space: 20480 gives 5. Below a
    // space of 8 pixels it is fixed at 2.
    const int32_t a = g_scale.space >= 8192 ? g_scale.space / 4096 : 2;
    g_scale.perspectiveDirection = 0;
    const int count = Findstav_Count();
    if (count < 1) {
        return 0;
    }
    g_scale.perspectiveLeft = Findstav_Left(0);
    g_scale.perspectiveRight = Findstav_Right(0);
    if (count < 2) {
        return 0;
    }
    bool widening = true, narrowing = true;
    for (int i = 1; i < count; ++i) {
        const int32_t l = Findstav_Left(i), r = Findstav_Right(i);
        const int32_t pl = Findstav_Left(i - 1), pr = Findstav_Right(i - 1);
        // Both ends must move outwards, but only one has to move by the full step. With a = 5, a
        // stave from 94 to 903 after one from 100 to 900 still counts as wider.
        widening = widening && l < pl && r > pr && (l <= pl - a || r >= pr + a);
        if (widening) {
            // Follows the widest stave so far. In the narrowing case the first stave is the
            // widest, and its ends, set before the loop, are kept.
            g_scale.perspectiveLeft = l;
            g_scale.perspectiveRight = r;
        }
        narrowing = narrowing && l > pl && r < pr && (l >= pl + a || r <= pr - a);
        if (!widening && !narrowing) {
            g_scale.perspectiveDirection = 0;
            return 0;
        }
    }
    g_scale.perspectiveDirection = widening ? 1 : -1;
    return g_scale.perspectiveDirection;
}
int32_t Scale_PerspectiveDirection() {
    return g_scale.perspectiveDirection;
}
int32_t Scale_PerspectiveLeft() {
    return g_scale.perspectiveLeft;
}
int32_t Scale_PerspectiveRight() {
    return g_scale.perspectiveRight;
}

// At most one of the two shifts is nonzero, chosen by the sign of the slope. Both are in 1024ths
// of a pixel and use the current page's size, so they are 0 without a page.
int32_t Scale_ShiftX() {
    return g_scale.slope > 0 ? static_cast<int32_t>(int64_t{g_scale.slope} * Onebpp_Page().width) : 0;
}
int32_t Scale_ShiftY() {
    return g_scale.slope <= 0 ? static_cast<int32_t>(-int64_t{g_scale.slope} * Onebpp_Page().height) : 0;
}

ScalePoint Scale_ToLevel(int32_t x, int32_t y) {
    // With slope 10 and page width 2000, the point (1000, 500) moves by 15512 >> 10 = 15 across
    // and 10512 >> 10 = 10 down, to (1015, 510).
    const int64_t lx = x + Shifted(int64_t{Scale_ShiftX()} - int64_t{y} * g_scale.slope);
    const int64_t ly = y + Shifted(int64_t{x} * g_scale.slope + Scale_ShiftY());
    if (lx < 0 || ly < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    return {static_cast<int32_t>(lx), static_cast<int32_t>(ly)};
}

// Subtracts the offset worked out at the levelled point itself, so a round trip need not be exact.
// A negative result becomes 0 here, where Scale_ToLevel stops.
ScalePoint Scale_FromLevel(int32_t x, int32_t y) {
    const int64_t px = x - Shifted(int64_t{Scale_ShiftX()} - int64_t{y} * g_scale.slope);
    const int64_t py = y - Shifted(int64_t{x} * g_scale.slope + Scale_ShiftY());
    return {static_cast<int32_t>(px < 0 ? 0 : px), static_cast<int32_t>(py < 0 ? 0 : py)};
}
