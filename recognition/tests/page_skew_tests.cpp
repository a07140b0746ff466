// Skew measurement and rotation: lines at a known angle measure within one step of the search, a page on
// its side measures near 90 degrees, and the rotated page has the size and the level lines it should.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "foundation/tasks/column_slices.h"
#include "recognition/page_pixels.h"
#include "recognition/page_skew.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

class Skew : public PrepTest {};

// The row of the first ink in column x from y0 downward, or -1.
int32_t FirstInkBelow(const PixelPlane& p, int32_t x, int32_t y0) {
    for (int32_t y = y0; y < p.height; ++y) {
        if (p.Bit(x, y)) {
            return y;
        }
    }
    return -1;
}

// How far the first stave line found below y0 rises or falls across the page: its top edge is followed
// from an eighth of the width in to an eighth from the right, never more than two rows at a step.
int32_t LineDrift(const PixelPlane& p, int32_t y0) {
    const int32_t left = p.width / 8;
    const int32_t right = p.width - p.width / 8;
    const int32_t start = FirstInkBelow(p, left, y0);
    EXPECT_GE(start, 0);
    int32_t y = start;
    for (int32_t x = left + 1; x <= right && start >= 0; ++x) {
        for (int32_t dy = -2; dy <= 2; ++dy) {
            const int32_t t = y + dy;
            if (t > 0 && t < p.height && p.Bit(x, t) && !p.Bit(x, t - 1)) {
                y = t;
                break;
            }
        }
    }
    return y - start;
}

// The line walk as its definition gives it: from t0 in steps of 16 both ways, a sample a step until the
// line leaves the picture. The measured walk finds where the line leaves and sums without a test a step.
double WalkedLineSum(const PixelPlane& p, double c, double s, int32_t u, bool* end, int32_t t0, bool steep) {
    double sum = 0;
    for (int32_t dt : {-16, 16}) {
        int32_t t = dt < 0 ? t0 - 16 : t0;
        bool throughX = true;
        for (;;) {
            const int32_t x = int32_t(double(t) * c - double(u) * s);
            if (x < 0 || x >= p.width) {
                break;
            }
            const int32_t y = int32_t(double(t) * s + double(u) * c);
            if (y < 0 || y >= p.height) {
                throughX = false;
                break;
            }
            sum += p.Level(x, y);
            t += dt;
        }
        if (throughX == steep) {
            *end = true;
        }
    }
    return 4 * sum;
}

double WalkedScore(const PixelPlane& p, double c, double s, int32_t t0, int32_t u0, bool steep) {
    const int32_t l = std::min(4, std::max(1, p.resolution / 100));
    double score = 0;
    for (int32_t direction : {-1, 1}) {
        bool end = false;
        for (int32_t u = direction < 0 ? u0 - 4 : u0; std::abs(u - u0) <= p.width + p.height + 32;
             u += direction * l) {
            const double a = WalkedLineSum(p, c, s, u, &end, t0, steep);
            const double b = WalkedLineSum(p, c, s, u + 1, &end, t0, steep);
            if (end) {
                break;
            }
            score += (a - b) * (a - b);
        }
    }
    return score;
}

TEST_F(Skew, LineSumsAndScoresAreThoseOfTheStepByStepWalk) {
    struct Case {
        int32_t mode;
        int levels;
        int32_t width, height;
    };
    const Case cases[] = {
        {kSpriteMode1Bit, 2, 333, 451},
        {kSpriteMode1Bit, 2, 64, 700},
        {kSpriteMode8Bit, 256, 250, 190},
        {kSpriteMode4Bit, 16, 181, 222},
    };
    std::mt19937 random(11);
    for (const Case& k : cases) {
        PixelPlane p = LoadPicture(k.width, k.height, k.mode, 300);
        Fill(p, [&](int32_t x, int32_t y) { return StavePage(x, y, 1.7, 12, 90, 20) || random() % 9 == 0; });
        const int32_t w2 = k.width / 2;
        const int32_t h2 = k.height / 2;
        for (double degrees :
             {-8.0, -0.35, 0.0, 0.05, 2.4, 7.6, 44.0, 46.0, 82.0, 90.0, 97.95, -60.0, 180.0}) {
            const double phi = degrees * M_PI / 180.0;
            const double c = std::cos(phi);
            const double s = std::sin(phi);
            const int32_t t0 = int32_t(std::cos(-phi) * w2 - std::sin(-phi) * h2);
            const int32_t u0 = int32_t(std::cos(-phi) * h2 + std::sin(-phi) * w2);
            const bool steep = degrees > 45 || degrees < -45;
            for (int32_t u : {u0 - 900, u0 - 37, u0, u0 + 1, u0 + 150, -3, 0}) {
                bool end = false;
                bool walkedEnd = false;
                EXPECT_EQ(Pixels_SkewLineSum(p, c, s, u, &end, t0, steep, k.levels),
                          WalkedLineSum(p, c, s, u, &walkedEnd, t0, steep))
                    << degrees << " degrees, line " << u;
                EXPECT_EQ(end, walkedEnd) << degrees << " degrees, line " << u;
            }
            EXPECT_EQ(Pixels_SkewScore(p, c, s, t0, u0, steep, k.levels), WalkedScore(p, c, s, t0, u0, steep))
                << degrees << " degrees, " << k.levels << " levels";
        }
    }
}

// The search passes over the lines whose samples all lie in rows without ink: a page with wide blank
// margins and gaps between its staves scores exactly what the step-by-step walk gives, on one thread and on
// several, shallow and steep.
TEST_F(Skew, SearchScoresOfPagesWithBlankRowsAreThoseOfTheStepByStepWalk) {
    struct Case {
        int32_t mode;
        int levels;
    };
    for (const Case& k : {Case{kSpriteMode1Bit, 2}, Case{kSpriteMode8Bit, 256}}) {
        PixelPlane p = LoadPicture(360, 640, k.mode, 300);
        Fill(p, [](int32_t x, int32_t y) {
            return (y > 180 && y < 330 && StavePage(x, y, 1.1, 12, 90, 20)) || (y == 470 && x % 3 == 0) ||
                   (y > 600 && x > 340);
        });
        const int32_t w2 = p.width / 2;
        const int32_t h2 = p.height / 2;
        for (const int threads : {1, kColumnThreadsMost}) {
            ColumnSlices_SetThreads(threads);
            for (double degrees : {-8.0, -0.4, 0.0, 1.2, 7.6, 46.0, 90.0}) {
                std::vector<double> cache(kSkewCacheSlots, -1.0);
                Pixels_SkewBestAngle(p, degrees, 0.0, 0.4, cache.data(), k.levels);
                const auto kept =
                    std::find_if(cache.begin(), cache.end(), [](double v) { return v != -1.0; });
                ASSERT_NE(kept, cache.end()) << degrees << " degrees";
                const double phi = degrees * M_PI / 180.0;
                const int32_t t0 = int32_t(std::cos(-phi) * w2 - std::sin(-phi) * h2);
                const int32_t u0 = int32_t(std::cos(-phi) * h2 + std::sin(-phi) * w2);
                EXPECT_EQ(*kept,
                          WalkedScore(p, std::cos(phi), std::sin(phi), t0, u0, degrees > 45 || degrees < -45))
                    << degrees << " degrees, " << k.levels << " levels, " << threads << " threads";
            }
        }
        ColumnSlices_SetThreads(0);
    }
}

// A row with ink in one byte only is a row with ink wherever that byte lies: among the first bytes of
// the row, after them, or in the last ones that do not fill a word. Each page has a short dash every
// seven rows, all in one byte or two of their rows; lines that slope cross them at every column.
TEST_F(Skew, InkInAnyByteOfARowIsSeen) {
    struct Case {
        int32_t x0, x1;  // the dashes' columns
    };
    // 333 pixels: 42 bytes a row at one bit a pixel.
    for (const Case& k : {Case{0, 7}, Case{300, 310}, Case{320, 327}, Case{328, 332}}) {
        PixelPlane p = LoadPicture(333, 500, kSpriteMode1Bit, 300);
        Fill(p, [&](int32_t x, int32_t y) { return y % 7 == 3 && x >= k.x0 && x <= k.x1; });
        const int32_t w2 = p.width / 2;
        const int32_t h2 = p.height / 2;
        for (double degrees : {2.4, -7.6}) {
            std::vector<double> cache(kSkewCacheSlots, -1.0);
            Pixels_SkewBestAngle(p, degrees, 0.0, 0.4, cache.data(), 2);
            const auto kept = std::find_if(cache.begin(), cache.end(), [](double v) { return v != -1.0; });
            ASSERT_NE(kept, cache.end());
            const double phi = degrees * M_PI / 180.0;
            const int32_t t0 = int32_t(std::cos(-phi) * w2 - std::sin(-phi) * h2);
            const int32_t u0 = int32_t(std::cos(-phi) * h2 + std::sin(-phi) * w2);
            const double walked = WalkedScore(p, std::cos(phi), std::sin(phi), t0, u0, false);
            EXPECT_GT(walked, 0) << "columns " << k.x0 << " to " << k.x1 << ", " << degrees << " degrees";
            EXPECT_EQ(*kept, walked) << "columns " << k.x0 << " to " << k.x1 << ", " << degrees << " degrees";
        }
    }
}

// An angle that the search reaches as zero plus a rounding error: a line just above the picture has
// its row at -1 + t * s, which is exactly -1 near t = 0 and 0 farther along, so the walk must end where
// the row leaves the picture even when the line before hardly moved in y and left its end search a far
// hint (a page of lyrics once read the row above its first one and crashed). The plane here has a row of
// ink above its first one, which no sum may see.
TEST_F(Skew, NearlyLevelLinesEndWhereTheirRowLeavesThePicture) {
    constexpr int32_t kWidth = 1890, kHeight = 1063, kStride = 240;
    std::vector<uint8_t> bytes(size_t(kStride) * (kHeight + 1), 0);
    std::fill(bytes.begin(), bytes.begin() + kStride, uint8_t(0xFF));
    PixelPlane p;
    p.rows = bytes.data() + kStride;
    p.stride = kStride;
    p.width = kWidth;
    p.height = kHeight;
    p.bits = 1;
    p.resolution = 300;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            if (StavePage(x, y, 0.0, 12, 90, 20) || (x * 7 + y * 3) % 11 == 0) {
                p.SetBit(x, y);
            }
        }
    }
    for (double s : {4.4567208585665846e-17, -4.4567208585665846e-17, 3e-15}) {
        for (int32_t u0 : {531, 532, 533, 534}) {
            EXPECT_EQ(Pixels_SkewScore(p, 1.0, s, 945, u0, false, 2), WalkedScore(p, 1.0, s, 945, u0, false))
                << s << " " << u0;
        }
    }
}

TEST_F(Skew, LinesAtTwoDegreesMeasureTwoAndRotateLevel) {
    PixelPlane p = LoadPicture(1200, 1600, kSpriteMode1Bit, 200);
    Fill(p, [](int32_t x, int32_t y) { return StavePage(x, y, 2.0); });
    ASSERT_GT(LineDrift(p, 400), 30);
    const double skew = Image_MeasureSkew(2, 1);
    EXPECT_NEAR(skew, 2.0, 0.05);
    ASSERT_TRUE(Image_RotateByAngle(skew, &LoadedImage, ShownPageImage.pageSprite));
    EXPECT_EQ(LoadedImage, nullptr);
    PixelPlane page = PagePlane();
    EXPECT_LE(std::abs(LineDrift(page, 400)), 1);
    EXPECT_EQ(ShownPageImage.width, page.width);
    EXPECT_EQ(ShownPageImage.height, page.height);
}

// A page enlarged to twice its resolution has its rows in identical pairs. At 400 and 600 dots per inch
// the lines of the score are paired four rows apart, so that no pair straddles an edge of the level page:
// level scores nothing, and the search found a quarter of a degree. Level, it stays level; turned by two
// degrees, it measures two.
TEST_F(Skew, APageEnlargedToTwiceItsResolutionMeasuresAsItLies) {
    for (const int32_t resolution : {400, 600}) {
        for (const double drawn : {0.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << resolution << " dpi, " << drawn << " degrees");
            PixelPlane p = LoadPicture(1200, 1600, kSpriteMode1Bit, resolution);
            Fill(p, [drawn](int32_t x, int32_t y) { return StavePage(x / 2, y / 2, drawn); });
            EXPECT_NEAR(Image_MeasureSkew(2, 1), drawn, 0.05);
        }
    }
    // Turned by a little more than the dead zone, a page still measures its turn.
    PixelPlane p = LoadPicture(1200, 1600, kSpriteMode1Bit, 300);
    Fill(p, [](int32_t x, int32_t y) { return StavePage(x, y, 0.2); });
    EXPECT_NEAR(Image_MeasureSkew(2, 1), 0.2, 0.05);
}

// The angles are scored on several threads, and an angle's lines are cut into parts when there are fewer
// angles to score than threads (the finer passes score two): the angle found and every score cached are
// those of one thread, pass after pass.
TEST_F(Skew, SeveralThreadsScoreAsOneDoes) {
    PixelPlane p = LoadPicture(800, 1000, kSpriteMode1Bit, 200);
    Fill(p, [](int32_t x, int32_t y) { return StavePage(x, y, 1.7); });
    const int kThreads[] = {1, 2, 3, kColumnThreadsMost};
    std::vector<double> caches[std::size(kThreads)];
    double angles[std::size(kThreads)] = {};
    for (size_t k = 0; k < std::size(kThreads); ++k) {
        ColumnSlices_SetThreads(kThreads[k]);
        caches[k].assign(kSkewCacheSlots, -1.0);
        double a = Pixels_SkewBestAngle(p, 0.0, 8.0, 0.4, caches[k].data(), 2);
        a = Pixels_SkewBestAngle(p, a, 0.2, 0.2, caches[k].data(), 2);
        a = Pixels_SkewBestAngle(p, a, 0.1, 0.1, caches[k].data(), 2);
        angles[k] = Pixels_SkewBestAngle(p, a, 0.05, 0.05, caches[k].data(), 2);
    }
    ColumnSlices_SetThreads(0);
    EXPECT_NEAR(angles[0], 1.7, 0.1);
    for (size_t k = 1; k < std::size(kThreads); ++k) {
        EXPECT_EQ(angles[0], angles[k]) << kThreads[k] << " threads";
        EXPECT_TRUE(caches[0] == caches[k]) << kThreads[k] << " threads";
    }
}

// The whole measurement, with its last comparison against no rotation, on one thread and on several.
TEST_F(Skew, TheMeasurementIsTheSameOnAnyNumberOfThreads) {
    for (const double drawn : {0.0, 0.3, -2.6}) {
        double found[2] = {};
        for (int k = 0; k < 2; ++k) {
            ColumnSlices_SetThreads(k == 0 ? 1 : kColumnThreadsMost);
            PixelPlane p = LoadPicture(700, 900, kSpriteMode1Bit, 200);
            Fill(p, [drawn](int32_t x, int32_t y) { return StavePage(x, y, drawn); });
            found[k] = Image_MeasureSkew(2, 1);
        }
        ColumnSlices_SetThreads(0);
        EXPECT_EQ(found[0], found[1]) << "drawn at " << drawn;
    }
}

TEST_F(Skew, NegativeAnglesAndGreyPicturesToo) {
    PixelPlane p = LoadPicture(1000, 1300, kSpriteMode8Bit, 200);
    Fill(p, [](int32_t x, int32_t y) { return StavePage(x, y, -1.3); });
    EXPECT_NEAR(Image_MeasureSkew(256, 128), -1.3, 0.05);
}

TEST_F(Skew, PageOnItsSideMeasuresNearNinety) {
    PixelPlane p = LoadPicture(900, 700, kSpriteMode1Bit, 150);
    Fill(p, [](int32_t x, int32_t y) { return StavePage(y, x, 0.0); });
    const double skew = Image_MeasureSkew(2, 1);
    EXPECT_NEAR(skew, 90.0, 0.05);
    ASSERT_TRUE(Image_RotateByAngle(skew, &LoadedImage, ShownPageImage.pageSprite));
    PixelPlane page = PagePlane();
    EXPECT_NEAR(page.width, 700, 2);
    EXPECT_NEAR(page.height, 900, 2);
    EXPECT_LE(std::abs(LineDrift(page, 150)), 1);
}

// A page of staves with stems and bar lines, drawn upright and then turned by degrees about its top left
// corner (positive turns the lines down to the right, as the measurement counts angles).
bool TurnedMusicPage(int32_t x, int32_t y, double degrees) {
    const double a = degrees * M_PI / 180.0;
    const double ux = x * std::cos(a) + y * std::sin(a);
    const double uy = y * std::cos(a) - x * std::sin(a);
    if (ux < 60 || uy < 60) {
        return false;
    }
    const double inSystem = std::fmod(uy - 60, 260.0);
    const double across = std::fmod(ux - 60, 330.0);
    // Five lines 20 apart, a bar line at each end of a bar.
    if (inSystem < 83) {
        for (int line = 0; line < 5; ++line) {
            if (inSystem >= line * 20 && inSystem < line * 20 + 3) {
                return true;
            }
        }
        if (across < 4) {
            return true;
        }
    }
    // Four stems a bar, each rising 70 from a head between the lines.
    const double inBar = std::fmod(across, 80.0);
    return across > 20 && inBar >= 30 && inBar < 33 && inSystem >= 20 && inSystem < 150;
}

// The side test counts long runs across the rows and down the columns: skewed by seven degrees, a page's
// stave lines break into short steps while its stems still run long, and the test takes the upright page
// for one on its side (and the page on its side for an upright one). The page is tested again once level,
// and is measured the way it lies.
TEST_F(Skew, APageSkewedSevenDegreesIsMeasuredTheWayItLies) {
    struct Case {
        double drawn;
        bool onItsSide;  // drawn on its side: the picture is the upright page's transposed
        double measured;
    };
    const Case cases[] = {{7.0, false, 7.0}, {-7.0, false, -7.0}, {7.0, true, 83.0}, {-7.0, true, 97.0}};
    for (const Case& c : cases) {
        const int32_t width = c.onItsSide ? 1500 : 1100;
        const int32_t height = c.onItsSide ? 1100 : 1500;
        PixelPlane p = LoadPicture(width, height, kSpriteMode1Bit, 200);
        Fill(p, [&](int32_t x, int32_t y) {
            return c.onItsSide ? TurnedMusicPage(y, x, c.drawn) : TurnedMusicPage(x, y, c.drawn);
        });
        ASSERT_NE(Pixels_IsOnSide(p, 2, 1, false), c.onItsSide) << "the side test alone is wrong here";
        bool onSide = !c.onItsSide;
        EXPECT_NEAR(Image_MeasureSkew(2, 1, &onSide), c.measured, 0.1) << c.drawn << " " << c.onItsSide;
        EXPECT_EQ(onSide, c.onItsSide) << c.drawn;
    }
}

// A level page keeps the side test's answer whatever the runs: its own runs are the ones a level page has.
TEST_F(Skew, ALevelPageKeepsTheSideTestsAnswer) {
    for (bool onItsSide : {false, true}) {
        PixelPlane p = LoadPicture(onItsSide ? 1500 : 1100, onItsSide ? 1100 : 1500, kSpriteMode1Bit, 200);
        Fill(p, [&](int32_t x, int32_t y) {
            return onItsSide ? TurnedMusicPage(y, x, 0.0) : TurnedMusicPage(x, y, 0.0);
        });
        const bool tested = Pixels_IsOnSide(p, 2, 1, false);
        bool onSide = !tested;
        Image_MeasureSkew(2, 1, &onSide);
        EXPECT_EQ(onSide, tested);
        EXPECT_EQ(tested, onItsSide);
    }
}

// Turned level, a line one pixel thin keeps its ink: a pixel whose nearest pixel of the page as it lay is
// ink with paper over and under it is ink, though the mix of the four round it is less than half. A thin
// line thresholded from a light print is dots some pixels apart, each of which the mix alone took away.
// Ink thicker than a pixel is turned by the mix alone: a bar keeps its area.
TEST_F(Skew, ATurnedThinLineKeepsItsInk) {
    struct Case {
        const char* what;
        std::function<bool(int32_t, int32_t)> ink;
        int32_t least, most;  // ink pixels of the turned page
    };
    const Case cases[] = {
        {"dots every third pixel",
         [](int32_t x, int32_t y) { return y == 100 && x >= 100 && x < 700 && x % 3 == 0; }, 190, 210},
        {"a line", [](int32_t x, int32_t y) { return y == 100 && x >= 100 && x < 700; }, 590, 610},
        {"a bar six pixels high",
         [](int32_t x, int32_t y) { return y >= 100 && y < 106 && x >= 100 && x < 700; }, 3528, 3672},
    };
    for (const Case& c : cases) {
        for (const double degrees : {0.7, -1.3}) {
            PixelPlane p = LoadPicture(800, 200, kSpriteMode1Bit);
            Fill(p, c.ink);
            ASSERT_TRUE(Image_RotateByAngle(degrees, &LoadedImage, ShownPageImage.pageSprite));
            const PixelPlane turned = PagePlane();
            int32_t ink = 0;
            for (int32_t y = 0; y < turned.height; ++y) {
                for (int32_t x = 0; x < turned.width; ++x) {
                    ink += turned.Bit(x, y) ? 1 : 0;
                }
            }
            EXPECT_GE(ink, c.least) << c.what << ", " << degrees << " degrees";
            EXPECT_LE(ink, c.most) << c.what << ", " << degrees << " degrees";
        }
    }
}

TEST_F(Skew, RotatedSizeFollowsTheAngle) {
    struct Case {
        double degrees;
        int32_t width, height;
        int32_t newWidth, newHeight;
    };
    const Case cases[] = {
        {1.0, 2000, 3000, 2051, 3034},
        {-1.0, 2000, 3000, 2051, 3034},
        {90.0, 40, 30, 31, 40},
    };
    for (const Case& c : cases) {
        LoadPicture(c.width, c.height, kSpriteMode1Bit);
        ASSERT_TRUE(Image_RotateByAngle(c.degrees, &LoadedImage, ShownPageImage.pageSprite));
        EXPECT_EQ(ShownPageImage.width, c.newWidth) << c.degrees;
        EXPECT_EQ(ShownPageImage.height, c.newHeight) << c.degrees;
    }
}

TEST_F(Skew, RotatingByZeroMovesTheBlock) {
    LoadPicture(64, 48, kSpriteMode1Bit);
    void* block = LoadedImage;
    MakePage(8, 8);  // a page held before is freed, not leaked
    ASSERT_TRUE(Image_RotateByAngle(0.0, &LoadedImage, ShownPageImage.pageSprite));
    EXPECT_EQ(*ShownPageImage.pageSprite, block);
    EXPECT_EQ(LoadedImage, nullptr);
}

TEST_F(Skew, DeadZone) {
    const std::pair<double, double> cases[] = {{0.11, 0.0},    {-0.11, 0.0}, {0.12, 0.12},
                                               {-0.12, -0.12}, {0.0, 0.0},   {2.5, 2.5}};
    for (const auto& [measured, used] : cases) {
        EXPECT_EQ(Skew_ApplyDeadZone(measured), used) << measured;
    }
}

TEST_F(Skew, EqualScoresKeepTheFirstAngle) {
    PixelPlane p = LoadPicture(200, 200, kSpriteMode1Bit, 100);
    std::vector<double> cache(kSkewCacheSlots, -1.0);
    // A blank picture scores 0 at every angle: the first of the pass wins and its score is kept.
    EXPECT_DOUBLE_EQ(Skew_BestAngle(0.0, 8.0, 0.4, cache.data(), p.rows, p.stride, 2), -8.0);
    EXPECT_EQ(cache[size_t(-8.0 * 20 + 3648)], 0.0);
    // An empty range answers 0 and clears the slot of 0 degrees.
    EXPECT_EQ(Skew_BestAngle(0.0, -1.0, 0.4, cache.data(), p.rows, p.stride, 2), 0.0);
    EXPECT_EQ(cache[3648], -1.0);
}

// A page with nothing on it scores the same at every angle: no angle is better than leaving the page as
// it is, so it is not turned (the search alone would answer its first angle, 8 degrees off). A page with
// lines is still measured. The one-bit page is what the preparation measures.
TEST_F(Skew, ABlankPageIsNotTurned) {
    PixelPlane blank = LoadPicture(600, 800, kSpriteMode1Bit, 200);
    Fill(blank, [](int32_t, int32_t) { return false; });
    EXPECT_EQ(Image_MeasureSkew(2, 1), 0.0);
    PixelPlane p = LoadPicture(600, 800, kSpriteMode1Bit, 200);
    Fill(p, [](int32_t x, int32_t y) { return StavePage(x, y, -3.0); });
    EXPECT_NEAR(Image_MeasureSkew(2, 1), -3.0, 0.05);
}

TEST_F(Skew, ScoreStopsWhereLinesLeaveThePicture) {
    // Steep and shallow searches on a long thin picture end even where the lines leave through the side
    // that does not end them.
    PixelPlane p = LoadPicture(12, 900, kSpriteMode1Bit, 300);
    Fill(p, [](int32_t, int32_t y) { return y % 30 == 0; });
    std::vector<double> cache(kSkewCacheSlots, -1.0);
    for (double centre : {0.0, 40.0, 90.0, -60.0}) {
        Skew_BestAngle(centre, 8.0, 0.4, cache.data(), p.rows, p.stride, 2);
    }
    bool end = false;
    EXPECT_GT(Skew_LineSum(1.0, 0.0, 30, &end, p.rows, p.stride, 6, false, 2), 0.0);
    EXPECT_FALSE(end);
    Skew_LineSum(1.0, 0.0, 900, &end, p.rows, p.stride, 6, false, 2);
    EXPECT_TRUE(end);
}

TEST_F(Skew, RotateGreyMakesTheOneBitPageAndALightInkGreyCopy) {
    PixelPlane p = LoadPicture(300, 200, kSpriteMode8Bit, 150);
    Fill(p, [](int32_t x, int32_t y) { return OnSlantedLine(x, y, 80, 1.5, 4); });
    Image_RotateGrey(1.5, 128, 0, 255);
    EXPECT_EQ(LoadedImage, nullptr);
    PixelPlane page = PagePlane();
    ASSERT_EQ(page.bits, 1);
    EXPECT_LE(std::abs(LineDrift(page, 20)), 1);
    PixelPlane grey;
    ASSERT_TRUE(Plane_OfArea(ShownPageImage.greyCopy, 150, &grey));
    EXPECT_EQ(grey.width % 4, 0);
    const int32_t y = FirstInkBelow(page, 150, 20);
    EXPECT_GT(grey.Row(y + 1)[150], 200);  // ink comes out light
    EXPECT_LT(grey.Row(5)[150], 128);      // paper dark
}

}  // namespace
