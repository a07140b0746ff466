// Leaning pages: strokes drawn at a known lean against level stave lines measure within a step of it, a
// lean too small to matter, or strokes too short or too few to line up, measure none, and the
// straightened page has its strokes upright, its stave lines on their rows and every pixel of ink it had.
#include <cmath>
#include <vector>

#include "recognition/page_lean.h"
#include "recognition/page_pixels.h"
#include "recognition/page_preparation.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

class PageLean : public PrepTest {};

constexpr int32_t kWidth = 1400;
constexpr int32_t kHeight = 1800;
constexpr int32_t kGap = 20;

struct Stroke {
    int32_t x, top, bottom, width;
};

// A page of eight five-line staves, lines two pixels thick, each with a stem of three pixels every 70
// columns (75 rows long, from the bottom line up) and bar lines of four pixels through the stave every
// 350: the strokes lean by degrees, running down to the left when it is positive, about the page's middle
// row. The stave lines stay level.
struct LeaningPage {
    double degrees = 0;
    std::vector<Stroke> strokes;

    explicit LeaningPage(double d) : degrees(d) {
        for (int32_t s = 0; s < 8; ++s) {
            const int32_t top = 120 + s * 200;
            for (int32_t x = 150; x < kWidth - 150; x += 350) {
                strokes.push_back({x, top, top + 4 * kGap + 2, 4});
            }
            for (int32_t x = 190; x < kWidth - 150; x += 70) {
                if ((x - 150) % 350 != 0) {
                    strokes.push_back({x, top + 4 * kGap - 75, top + 4 * kGap, 3});
                }
            }
        }
    }
    // Where a stroke standing at x in the middle row lies in row y.
    int32_t Column(int32_t x, int32_t y) const {
        return int32_t(std::lround(x - (y - kHeight / 2.0) * std::tan(degrees * M_PI / 180.0)));
    }
    // Draws the page into a cleared plane.
    void DrawInto(const PixelPlane& p) const {
        for (int32_t s = 0; s < 8; ++s) {
            for (int32_t line = 0; line < 5; ++line) {
                for (int32_t y = 120 + s * 200 + line * kGap; y < 122 + s * 200 + line * kGap; ++y) {
                    for (int32_t x = 100; x < kWidth - 100; ++x) {
                        p.SetBit(x, y);
                    }
                }
            }
        }
        for (const Stroke& s : strokes) {
            for (int32_t y = s.top; y < s.bottom; ++y) {
                for (int32_t x = Column(s.x, y); x < Column(s.x, y) + s.width; ++x) {
                    p.SetBit(x, y);
                }
            }
        }
    }
};

PixelPlane Draw(void** anchor, const LeaningPage& page) {
    PixelPlane p = MakeArea(anchor, kWidth, kHeight, kSpriteMode1Bit, 300);
    page.DrawInto(p);
    return p;
}

TEST_F(PageLean, StrokesLeaningAgainstLevelLinesMeasureTheirLean) {
    struct Case {
        double degrees;
        double measured;  // 0: none
    };
    const Case cases[] = {
        {0.0, 0.0}, {0.6, 0.0},   {-0.6, 0.0},  // too little to be worth straightening
        {1.5, 1.5}, {-2.0, -2.0}, {3.3, 3.3},  {-4.25, -4.25}, {5.0, 5.0},
    };
    void* area = nullptr;
    for (const Case& c : cases) {
        const PixelPlane p = Draw(&area, LeaningPage(c.degrees));
        const double lean = Pixels_MeasureLean(p);
        if (c.measured == 0.0) {
            EXPECT_EQ(lean, 0.0) << c.degrees;
        } else {
            EXPECT_NEAR(lean, c.measured, 0.15) << c.degrees;  // within a step of the search
        }
    }
    Mem_Free(&area);
}

TEST_F(PageLean, APageWithoutLongUprightStrokesHasNoLean) {
    void* area = nullptr;
    // Stave lines alone, and a blank page.
    LeaningPage lines(3.0);
    lines.strokes.clear();
    EXPECT_EQ(Pixels_MeasureLean(Draw(&area, lines)), 0.0);
    PixelPlane blank = MakeArea(&area, kWidth, kHeight, kSpriteMode1Bit, 300);
    EXPECT_EQ(Pixels_MeasureLean(blank), 0.0);
    // Letters slanted as italics, strokes shorter than a tenth of an inch however many.
    Fill(blank, [](int32_t x, int32_t y) {
        const int32_t row = y % 60, column = x % 40;
        return row < 25 && column >= 10 + (25 - row) / 3 && column < 14 + (25 - row) / 3;
    });
    EXPECT_EQ(Pixels_MeasureLean(blank), 0.0);
    Mem_Free(&area);
}

TEST_F(PageLean, TheStraightenedPageStandsItsStrokesUprightAndKeepsItsLinesAndInk) {
    for (double degrees : {3.3, -4.25}) {
        void* area = nullptr;
        const LeaningPage page(degrees);
        const PixelPlane src = Draw(&area, page);
        const double lean = Pixels_MeasureLean(src);
        ASSERT_NE(lean, 0.0);
        const int32_t margin = Lean_Margin(lean, kHeight);
        void* out = nullptr;
        const PixelPlane dst = MakeArea(&out, kWidth + 2 * margin + 1, kHeight, kSpriteMode1Bit, 300);
        Pixels_StraightenLean(src, dst, lean);
        EXPECT_EQ(InkCount(dst), InkCount(src)) << degrees;
        // Each stroke's left edge, at its top and at its bottom, in the same column within one.
        auto leftEdge = [&](const Stroke& s, int32_t y) {
            for (int32_t x = s.x + margin - 8; x < dst.width; ++x) {
                if (dst.Bit(x, y)) {
                    return x;
                }
            }
            return -1;
        };
        for (const Stroke& s : page.strokes) {
            const int32_t y0 = s.top + (s.width == 4 ? 5 : 1), y1 = s.bottom - (s.width == 4 ? 5 : 1);
            if ((y0 - s.top) % kGap < 3 || (y1 - s.top) % kGap < 3) {
                continue;  // a row of a stave line: the line's ink comes first there
            }
            EXPECT_NEAR(leftEdge(s, y0), leftEdge(s, y1), 1)
                << degrees << " stroke at " << s.x << "," << s.top;
        }
        // The stave lines keep their rows: the top line of the first stave is ink across its length.
        int32_t across = 0;
        for (int32_t x = 0; x < dst.width; ++x) {
            across += dst.Bit(x, 120);
        }
        EXPECT_GE(across, kWidth - 200) << degrees;
        Mem_Free(&out);
        Mem_Free(&area);
    }
}

// The preparation straightens a leaning page once it has turned it level, into a wider page; with the
// automatic straightening switched off, it leaves it as it is.
TEST_F(PageLean, PreparationStraightensALeaningPageUnlessStraighteningIsOff) {
    for (uint8_t autoRotate : {1, 0}) {
        ReadingSettings.autoRotate = autoRotate;
        const LeaningPage page(4.0);
        const PixelPlane p = LoadPicture(kWidth, kHeight, kSpriteMode1Bit, 300);
        page.DrawInto(p);
        ASSERT_TRUE(PreparePageImage(2, false));
        const PixelPlane prepared = PagePlane();
        EXPECT_EQ(prepared.width > kWidth, autoRotate != 0) << int(autoRotate);
        EXPECT_NEAR(Pixels_MeasureLean(prepared), autoRotate != 0 ? 0.0 : 4.0, 0.15) << int(autoRotate);
    }
}

}  // namespace
