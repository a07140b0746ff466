// Pages whose stave lines converge: lines drawn running towards a point off the page's side measure how
// their slope changes down the page; lines that slope alike, change too little, are too few or change
// unevenly (a bowed page) measure none; and the straightened page has its lines level and unbroken.
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "recognition/page_keystone.h"
#include "recognition/page_pixels.h"
#include "recognition/page_preparation.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

class PageKeystone : public PrepTest {};

constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 2000;
constexpr int32_t kGap = 20;

// A page of staves, lines two pixels thick (one when thin) from column 100 to 100 from the right edge,
// each line crossing the middle column at its row y with the slope (a tangent) slope(y).
struct ConvergingPage {
    std::function<double(double)> slope;
    int32_t staves = 9;
    int32_t thickness = 2;

    // The rows at which the lines cross the middle column.
    std::vector<int32_t> Lines() const {
        std::vector<int32_t> rows;
        for (int32_t s = 0; s < staves; ++s) {
            for (int32_t line = 0; line < 5; ++line) {
                rows.push_back(150 + s * 200 + line * kGap);
            }
        }
        return rows;
    }
    void DrawInto(const PixelPlane& p) const {
        for (int32_t y0 : Lines()) {
            const double k = slope(y0);
            for (int32_t x = 100; x < kWidth - 100; ++x) {
                const int32_t y = int32_t(std::lround(y0 + (x - kWidth / 2.0) * k));
                for (int32_t t = 0; t < thickness; ++t) {
                    if (y + t >= 0 && y + t < p.height) {
                        p.SetBit(x, y + t);
                    }
                }
            }
        }
    }
};

// Lines whose slope changes evenly by `degrees` from the top of the page to the bottom, level at its
// middle row, plus a common slope of `common` degrees.
ConvergingPage Converging(double degrees, double common = 0.0) {
    const double change = std::tan(degrees * M_PI / 180.0) / kHeight;
    const double base = std::tan(common * M_PI / 180.0);
    return ConvergingPage{[=](double y) { return base - change * (y - kHeight / 2.0); }};
}

PixelPlane Draw(void** anchor, const ConvergingPage& page) {
    PixelPlane p = MakeArea(anchor, kWidth, kHeight, kSpriteMode1Bit, 300);
    page.DrawInto(p);
    return p;
}

// The page measured and straightened into a new area held by anchor, when its lines converge.
struct Straightened {
    Convergence c;
    ConvergenceFrame frame;
    PixelPlane page;

    // The pixel of the new page that the point (x, y) of the page as it was is seen at.
    void Where(double x, double y, int32_t* cx, int32_t* cy) const {
        const ConvergenceView view{c.slope, c.change, kWidth / 2.0, kHeight / 2.0};
        double tx, ty;
        view.Seen(x, y, &tx, &ty);
        *cx = int32_t(std::lround(tx)) + frame.left;
        *cy = int32_t(std::lround(ty)) + frame.top;
    }
};

Straightened Straighten(const PixelPlane& src, void** anchor) {
    Straightened s;
    s.c = Pixels_MeasureConvergence(src);
    if (s.c.found) {
        s.frame = Convergence_Frame(s.c, src.width, src.height);
        s.page = MakeArea(anchor, s.frame.width, s.frame.height, kSpriteMode1Bit, 300);
        Pixels_StraightenConvergence(src, s.page, s.c, s.frame);
    }
    return s;
}

TEST_F(PageKeystone, LinesRunningTowardsAPointOffThePageMeasureHowTheirSlopeChanges) {
    struct Case {
        double degrees, common;
    };
    void* area = nullptr;
    for (const Case& c : {Case{3.0, 0.0}, Case{-3.0, 0.0}, Case{2.0, 0.5}, Case{4.5, -0.3}}) {
        const Convergence m = Pixels_MeasureConvergence(Draw(&area, Converging(c.degrees, c.common)));
        ASSERT_TRUE(m.found) << c.degrees;
        const double change = std::tan(c.degrees * M_PI / 180.0) / kHeight;
        EXPECT_NEAR(-m.change, change, 0.1 * std::fabs(change)) << c.degrees;
        EXPECT_NEAR(m.slope, std::tan(c.common * M_PI / 180.0), std::tan(0.1 * M_PI / 180.0)) << c.degrees;
    }
    Mem_Free(&area);
}

TEST_F(PageKeystone, LinesThatSlopeAlikeOrTooFewOrBowedMeasureNone) {
    void* area = nullptr;
    EXPECT_FALSE(Pixels_MeasureConvergence(Draw(&area, Converging(0.0))).found);
    // Lines sloping alike, however steeply; a change of slope too small to matter over the staves.
    EXPECT_FALSE(Pixels_MeasureConvergence(Draw(&area, Converging(0.0, 1.5))).found);
    EXPECT_FALSE(Pixels_MeasureConvergence(Draw(&area, Converging(0.8))).found);
    // One stave, whose lines all lie in one band.
    ConvergingPage one = Converging(3.0);
    one.staves = 1;
    EXPECT_FALSE(Pixels_MeasureConvergence(Draw(&area, one)).found);
    // A bowed page: the lines slope one way at the top and the bottom and the other in the middle.
    const ConvergingPage bowed{[](double y) {
        const double from = (y - kHeight / 2.0) / (kHeight / 2.0);
        return std::tan(1.5 * M_PI / 180.0) * (2 * from * from - 1);
    }};
    EXPECT_FALSE(Pixels_MeasureConvergence(Draw(&area, bowed)).found);
    PixelPlane blank = MakeArea(&area, kWidth, kHeight, kSpriteMode1Bit, 300);
    EXPECT_FALSE(Pixels_MeasureConvergence(blank).found);
    Mem_Free(&area);
}

// Each line of the straightened page: the rows of its ink along its length, which lie within a row of
// each other when it is level, and how many of its columns hold ink.
struct LineSeen {
    int32_t top = INT32_MAX, bottom = INT32_MIN, columns = 0;
};

LineSeen Follow(const PixelPlane& p, int32_t x0, int32_t x1, int32_t y) {
    LineSeen seen;
    for (int32_t x = x0; x < x1; ++x) {
        bool any = false;
        for (int32_t r = y - 6; r <= y + 6; ++r) {
            if (r >= 0 && r < p.height && p.Bit(x, r)) {
                seen.top = std::min(seen.top, r);
                seen.bottom = std::max(seen.bottom, r);
                any = true;
            }
        }
        seen.columns += any;
    }
    return seen;
}

TEST_F(PageKeystone, TheStraightenedPageHasItsLinesLevelAndUnbroken) {
    for (int32_t thickness : {2, 1}) {
        void* area = nullptr;
        ConvergingPage page = Converging(3.0);
        page.thickness = thickness;
        const PixelPlane src = Draw(&area, page);
        void* out = nullptr;
        const Straightened seen = Straighten(src, &out);
        ASSERT_TRUE(seen.c.found);
        const ConvergenceFrame& frame = seen.frame;
        const PixelPlane& dst = seen.page;
        // The middle column keeps its rows, so each line is found about the row it crossed it at. The
        // ends of the page were drawn apart by the view, so only the middle four fifths are followed.
        for (int32_t y : page.Lines()) {
            const LineSeen seen = Follow(dst, frame.left + 260, frame.left + kWidth - 260, frame.top + y);
            EXPECT_EQ(seen.columns, kWidth - 520) << thickness << " line at " << y;
            // Within a tenth of a degree of level, the search's step: drawn, the top and bottom lines
            // cross 28 rows over these columns.
            EXPECT_LE(seen.bottom - seen.top, thickness + 3) << thickness << " line at " << y;
        }
        Mem_Free(&out);
        Mem_Free(&area);
    }
}

// Straightening keeps strokes as thin as they were: two upright strokes two pixels wide with a pixel of
// paper between them (a clef against the line that begins its system) stay apart in every row, near the
// middle of the page and near either edge, where it is drawn out or in.
TEST_F(PageKeystone, StrokesAPixelApartStayApart) {
    void* area = nullptr;
    const ConvergingPage page = Converging(3.0);
    const PixelPlane src = Draw(&area, page);
    const std::vector<int32_t> columns = {300, 797, 1290};
    for (int32_t x : columns) {
        for (int32_t y = 120; y < 1900; ++y) {
            for (int32_t dx : {0, 1, 3, 4}) {
                src.SetBit(x + dx, y);
            }
        }
    }
    void* out = nullptr;
    const Straightened seen = Straighten(src, &out);
    ASSERT_TRUE(seen.c.found);
    const PixelPlane& dst = seen.page;
    for (int32_t x : columns) {
        for (int32_t y = 200; y < 1800; y += 7) {
            int32_t cx, cy;
            seen.Where(x + 2.5, y, &cx, &cy);
            // The runs of ink across the row about the pair; a row that a stave line crosses there, ink
            // beside the pair, is passed over.
            int32_t runs = 0;
            for (int32_t k = cx - 6; k <= cx + 6; ++k) {
                runs += dst.Bit(k, cy) && !dst.Bit(k - 1, cy);
            }
            if (!dst.Bit(cx - 6, cy) && !dst.Bit(cx + 6, cy)) {
                EXPECT_EQ(runs, 2) << "strokes at " << x << ", row " << y;
            }
        }
    }
    Mem_Free(&out);
    Mem_Free(&area);
}

// Seen from straight ahead, a page spreads past its frame at its nearer edge: the new page is larger, and
// a mark in each corner of the page as it was is in it still.
TEST_F(PageKeystone, NothingOfTheStraightenedPageIsCutOff) {
    for (double degrees : {3.0, -3.0}) {
        void* area = nullptr;
        const ConvergingPage page = Converging(degrees);
        const PixelPlane src = Draw(&area, page);
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                src.SetBit(x, y);
                src.SetBit(kWidth - 1 - x, y);
                src.SetBit(x, kHeight - 1 - y);
                src.SetBit(kWidth - 1 - x, kHeight - 1 - y);
            }
        }
        void* out = nullptr;
        const Straightened seen = Straighten(src, &out);
        ASSERT_TRUE(seen.c.found);
        const PixelPlane& dst = seen.page;
        EXPECT_GT(seen.frame.width, kWidth) << degrees;
        EXPECT_GT(seen.frame.height, kHeight) << degrees;
        for (double x : {3.0, kWidth - 3.0}) {
            for (double y : {3.0, kHeight - 3.0}) {
                int32_t cx, cy;
                seen.Where(x, y, &cx, &cy);
                ASSERT_TRUE(cx >= 0 && cx < dst.width && cy >= 0 && cy < dst.height) << degrees;
                EXPECT_TRUE(dst.Bit(cx, cy)) << degrees << " corner " << x << "," << y;
            }
        }
        Mem_Free(&out);
        Mem_Free(&area);
    }
}

// The preparation straightens a page whose lines converge once it has turned it level; with the
// automatic straightening switched off, it leaves it as it is.
TEST_F(PageKeystone, PreparationStraightensConvergingLinesUnlessStraighteningIsOff) {
    for (uint8_t autoRotate : {1, 0}) {
        ReadingSettings.autoRotate = autoRotate;
        const PixelPlane p = LoadPicture(kWidth, kHeight, kSpriteMode1Bit, 300);
        Converging(3.0).DrawInto(p);
        ASSERT_TRUE(PreparePageImage(2, false));
        EXPECT_EQ(Pixels_MeasureConvergence(PagePlane()).found, autoRotate == 0) << int(autoRotate);
    }
}

}  // namespace
