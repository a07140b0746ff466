// The histogram and the negative test, the side test, and the turns by 90 and 180 degrees (which must
// give back the same picture for any width and height, padding bits included).
#include <random>

#include "foundation/memory_blocks.h"
#include "foundation/tasks/column_slices.h"
#include "recognition/page_orientation.h"
#include "recognition/page_pixels.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

class Orientation : public PrepTest {};

TEST_F(Orientation, HistogramSamplesOnePixelInSixteen) {
    PixelPlane p = LoadPicture(16, 8, kSpriteMode1Bit);
    // Sampled pixels are those at x, y = 0, 4, ...: 4 x 2 = 8 samples, 3 of them ink.
    p.SetBit(0, 0);
    p.SetBit(4, 4);
    p.SetBit(12, 0);
    p.SetBit(1, 0);  // not sampled
    double table[256];
    Image_Histogram(table, 2);
    EXPECT_DOUBLE_EQ(table[1], 3.0 / 8);
    EXPECT_DOUBLE_EQ(table[0], 5.0 / 8);

    PixelPlane grey = LoadPicture(8, 4, kSpriteMode4Bit);
    grey.Row(0)[0] = 0xA3;  // pixel 0 = 10, pixel 1 = 3 (not sampled)
    grey.Row(0)[2] = 0x50;  // pixel 4 = 5
    Image_Histogram(table, 16);
    EXPECT_DOUBLE_EQ(table[10], 0.5);
    EXPECT_DOUBLE_EQ(table[5], 0.5);
    EXPECT_DOUBLE_EQ(table[3], 0.0);
}

// One-bit rows are counted a word at a time: every width round the word's 64 pixels, random ink, in
// doubles and floats, gives the shares that counting sample by sample gives.
TEST_F(Orientation, OneBitHistogramCountsAsSampleBySample) {
    std::mt19937 random(32);
    for (int32_t width : {1, 5, 8, 60, 61, 63, 64, 65, 124, 125, 127, 128, 129, 200, 2481}) {
        for (int32_t height : {1, 9}) {
            PixelPlane p = LoadPicture(width, height, kSpriteMode1Bit);
            for (int32_t y = 0; y < height; ++y) {
                // Padding bits past the width hold ink too: they must not be counted.
                for (int32_t b = 0; b < p.stride; ++b) {
                    p.Row(y)[b] = uint8_t(random());
                }
            }
            double counted[2] = {0, 0};
            uint32_t samples = 0;
            for (int32_t y = 0; y < height; y += 4) {
                for (int32_t x = 0; x < width; x += 4) {
                    counted[p.Bit(x, y)] += 1;
                    ++samples;
                }
            }
            const double divisor = width >= 4 && height >= 4 ? double((width / 4) * (height / 4)) : samples;
            double shares[2];
            float floatShares[2];
            Pixels_Histogram(p, shares, 2);
            Pixels_Histogram(p, floatShares, 2);
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(shares[k], counted[k] / divisor) << width << " x " << height << ", level " << k;
                EXPECT_EQ(floatShares[k], float(counted[k] / divisor)) << width << " x " << height;
            }
        }
    }
}

TEST_F(Orientation, NegativeTestFollowsTheHistogram) {
    struct Case {
        int levels;
        std::vector<std::pair<int, double>> shares;
        bool inverted;
    };
    const Case cases[] = {
        {2, {{0, 0.6}, {1, 0.4}}, false},  // more white than black
        {2, {{0, 0.5}, {1, 0.5}}, true},   // as much black as white
        {256, {{200, 1.0}}, false},        // all within one level: never
        {256, {{200, 0.4}, {201, 0.6}}, false},
        {256, {{10, 0.7}, {240, 0.3}}, true},  // mostly dark
        {256, {{10, 0.3}, {240, 0.7}}, false},
    };
    for (const Case& c : cases) {
        const int32_t mode = c.levels == 2 ? kSpriteMode1Bit : kSpriteMode8Bit;
        PixelPlane p = LoadPicture(16, 4, mode);
        const uint8_t before = p.Row(1)[1];
        double table[256] = {};
        for (const auto& [level, share] : c.shares) {
            table[level] = share;
        }
        Image_InvertIfNegative(table, c.levels);
        EXPECT_EQ(p.Row(1)[1] != before, c.inverted) << c.levels << " levels";
    }
}

TEST_F(Orientation, InversionKeepsThePartialLastByte) {
    PixelPlane p = LoadPicture(13, 3, kSpriteMode1Bit);
    Fill(p, [](int32_t, int32_t) { return true; });
    double table[2] = {0.1, 0.9};
    Image_InvertIfNegative(table, 2);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(p.Row(y)[0], 0x00);
        EXPECT_EQ(p.Row(y)[1], 0x1F);  // pixels 8 to 12 keep their bits, the padding stays clear
    }
    // Recomputed: of the samples at x = 0, 4, 8 and 12 of row 0, the two in the partial byte keep their ink.
    EXPECT_DOUBLE_EQ(table[1], 0.5);
    EXPECT_DOUBLE_EQ(table[0], 0.5);
}

TEST_F(Orientation, SideTestComparesLongRuns) {
    struct Case {
        const char* name;
        std::function<bool(int32_t, int32_t)> ink;
        bool onSide;
    };
    const Case cases[] = {
        {"stave lines across", [](int32_t x, int32_t y) { return StavePage(x, y, 0.0); }, false},
        {"stave lines down", [](int32_t x, int32_t y) { return StavePage(y, x, 0.0); }, true},
        {"blank page ties", [](int32_t, int32_t) { return false; }, false},
    };
    for (const Case& c : cases) {
        PixelPlane p = LoadPicture(600, 800, kSpriteMode1Bit, 150);
        Fill(p, c.ink);
        EXPECT_EQ(Image_IsOnSide(&LoadedImage, 2, 1, false), c.onSide) << c.name;
        EXPECT_EQ(Image_IsOnSide(&LoadedImage, 2, 1, true), c.onSide) << c.name << ", coarse";
    }
    // A grey picture counts pixels below the threshold as dark.
    PixelPlane g = LoadPicture(600, 800, kSpriteMode8Bit, 150);
    Fill(g, [](int32_t x, int32_t y) { return StavePage(y, x, 0.0); });
    EXPECT_TRUE(Image_IsOnSide(&LoadedImage, 256, 128, false));
    EXPECT_FALSE(Image_IsOnSide(&LoadedImage, 256, 0, false));  // nothing is below level 0
}

// A strip of one stave, eight times as wide as high, with a stem or bar line every 60 columns: its long
// runs down add up to a third of those across. Upright, it is upright; turned, it lies on its side. With
// the runs across weighed by the height and those down by the width, as they once were, the strip was
// taken for one on its side when upright and for one upright when turned.
TEST_F(Orientation, SideTestTakesAWideStripForWhatItIs) {
    const auto strip = [](int32_t x, int32_t y) {
        const bool line = y >= 40 && y < 140 && (y - 40) % 25 < 3;
        const bool stroke = x >= 30 && x % 60 < 3 && y >= 40 && y < 143;
        return line || stroke;
    };
    struct Case {
        const char* name;
        int32_t width, height;
        bool turned;
    };
    const Case cases[] = {{"upright", 1600, 200, false}, {"turned", 200, 1600, true}};
    for (const Case& c : cases) {
        PixelPlane p = LoadPicture(c.width, c.height, kSpriteMode1Bit, 150);
        Fill(p, [&](int32_t x, int32_t y) { return c.turned ? strip(y, x) : strip(x, y); });
        const SideRuns runs = Pixels_CountSideRuns(p, LongRect{0, 0, c.height, c.width}, 1, 37, 1);
        const uint64_t lines = c.turned ? runs.down : runs.across,
                       strokes = c.turned ? runs.across : runs.down;
        EXPECT_GT(lines, strokes) << c.name;
        EXPECT_LT(lines * 200, strokes * 1600)
            << c.name << ": weighed by the other side, the strokes outweigh";
        EXPECT_EQ(Image_IsOnSide(&LoadedImage, 2, 1, false), c.turned) << c.name;
        EXPECT_EQ(Image_IsOnSide(&LoadedImage, 2, 1, true), c.turned) << c.name << ", coarse";
    }
}

TEST_F(Orientation, SideTestSkipsDarkScannerBorders) {
    // A page on its side, with a thick black border down its left edge and across its top.
    PixelPlane p = LoadPicture(600, 800, kSpriteMode1Bit, 150);
    Fill(p, [](int32_t x, int32_t y) { return x < 40 || y < 30 || StavePage(y, x, 0.0); });
    EXPECT_TRUE(Image_IsOnSide(&LoadedImage, 2, 1, false));
}

TEST_F(Orientation, TinyPicturesStayInside) {
    for (int32_t w : {1, 2, 3, 7, 9, 35}) {
        for (int32_t h : {1, 2, 3, 5, 35}) {
            PixelPlane p = LoadPicture(w, h, kSpriteMode1Bit);
            Fill(p, [](int32_t x, int32_t y) { return (x + y) % 2 == 0; });
            Image_IsOnSide(&LoadedImage, 2, 1, true);
            double table[256];
            Image_Histogram(table, 2);
            Image_InvertIfNegative(table, 2);
        }
    }
}

// One-bit planes are counted a word at a time; grey planes pixel by pixel, which makes them the measure
// of the one-bit count: the same picture in both depths must give the same totals for any window. The
// pictures mix noise with long lines across and down, sized about the 64-pixel words; the largest are
// shared among the column threads (rows across, words down), whose seams must count as one thread does.
TEST_F(Orientation, OneBitRunCountsMatchThePixelByPixelCount) {
    ColumnSlices_SetThreads(kColumnThreadsMost);
    std::mt19937 random(7);
    const int32_t widths[] = {1, 2, 63, 64, 65, 127, 129, 200, 700};
    for (int32_t width : widths) {
        for (int32_t height : {1, 3, 40, 97, 300}) {
            void* bits = nullptr;
            void* grey = nullptr;
            PixelPlane b = MakeArea(&bits, width, height, kSpriteMode1Bit);
            PixelPlane g = MakeArea(&grey, width, height, kSpriteMode8Bit);
            const int32_t across = int32_t(random() % uint32_t(height));
            const int32_t down = int32_t(random() % uint32_t(width));
            const auto ink = [&](int32_t x, int32_t y) {
                return random() % 5 == 0 || (y == across && x % 50 < 40) || (x == down && y % 30 < 25);
            };
            std::vector<std::vector<bool>> picture(size_t(height), std::vector<bool>(size_t(width), false));
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    picture[size_t(y)][size_t(x)] = ink(x, y);
                }
            }
            const auto at = [&](int32_t x, int32_t y) { return bool(picture[size_t(y)][size_t(x)]); };
            Fill(b, at);
            Fill(g, at);
            const LongRect windows[] = {
                {0, 0, height, width},
                {-5, -5, height + 9, width + 9},
                {1, 3, height - 2, width - 1},
                {int32_t(random() % 8), int32_t(random() % 70), height - int32_t(random() % 8),
                 width - int32_t(random() % 70)},
                {height, width, 0, 0},
            };
            for (const LongRect& window : windows) {
                for (int32_t minimum : {0, 1, 3, 20}) {
                    const SideRuns fast = Pixels_CountSideRuns(b, window, 1, minimum, 1);
                    const SideRuns slow = Pixels_CountSideRuns(g, window, 1, minimum, 128);
                    EXPECT_EQ(fast.across, slow.across) << width << " x " << height << ", min " << minimum;
                    EXPECT_EQ(fast.down, slow.down) << width << " x " << height << ", min " << minimum;
                }
            }
            Mem_Free(&bits);
            Mem_Free(&grey);
        }
    }
    ColumnSlices_SetThreads(0);
}

// A random picture of that size in the page sprite, with a grey copy whose bytes follow the pixels.
std::vector<std::string> RandomPage(int32_t w, int32_t h, unsigned seed) {
    PixelPlane p = MakePage(w, h);
    std::mt19937 random(seed);
    Fill(p, [&](int32_t, int32_t) { return random() % 3 == 0; });
    PixelPlane g = MakeArea(ShownPageImage.greyCopy, w, h, kSpriteMode8Bit);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            g.Row(y)[x] = uint8_t(x * 7 + y * 13);
        }
    }
    return Pixels(p);
}

bool PaddingClear(const PixelPlane& p) {
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = p.width; x < p.stride * 8; ++x) {
            if (p.Bit(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(Orientation, TurnBy180MapsEveryPixelAndTwiceGivesItBack) {
    for (int32_t w : {13, 16, 1, 40}) {
        for (int32_t h : {7, 8, 1}) {
            const std::vector<std::string> before = RandomPage(w, h, unsigned(w * 100 + h));
            Image_Turn180();
            PixelPlane p = PagePlane();
            ASSERT_EQ(p.width, w);
            ASSERT_EQ(p.height, h);
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    ASSERT_EQ(p.Bit(x, y), before[size_t(h - 1 - y)][size_t(w - 1 - x)] == '#')
                        << w << " x " << h << " at " << x << ", " << y;
                }
            }
            EXPECT_TRUE(PaddingClear(p));
            PixelPlane g;
            Plane_OfArea(ShownPageImage.greyCopy, 300, &g);
            EXPECT_EQ(g.Row(0)[0], uint8_t((w - 1) * 7 + (h - 1) * 13));
            Image_Turn180();
            EXPECT_EQ(Pixels(PagePlane()), before) << w << " x " << h;
            EXPECT_EQ(g.Row(0)[0], 0);
        }
    }
}

TEST_F(Orientation, QuarterTurnsEachWayGiveThePictureBack) {
    for (int32_t w : {13, 16}) {
        for (int32_t h : {7, 9}) {
            const std::vector<std::string> before = RandomPage(w, h, unsigned(w * 10 + h));
            Image_Rotate90(1);
            PixelPlane p = PagePlane();
            ASSERT_EQ(p.width, h);
            ASSERT_EQ(p.height, w);
            EXPECT_EQ(ShownPageImage.width, h);
            EXPECT_EQ(ShownPageImage.height, w);
            // Clockwise: the old top-left pixel goes to the top-right corner.
            for (int32_t r = 0; r < p.height; ++r) {
                for (int32_t c = 0; c < p.width; ++c) {
                    ASSERT_EQ(p.Bit(c, r), before[size_t(h - 1 - c)][size_t(r)] == '#');
                }
            }
            EXPECT_TRUE(PaddingClear(p));
            PixelPlane g;
            ASSERT_TRUE(Plane_OfArea(ShownPageImage.greyCopy, 300, &g));
            EXPECT_EQ(g.Row(0)[h - 1], 0);  // the old (0, 0)
            Image_Rotate90(0);
            EXPECT_EQ(Pixels(PagePlane()), before) << w << " x " << h;
            Image_Rotate90(0);
            Image_Rotate90(1);
            EXPECT_EQ(Pixels(PagePlane()), before) << w << " x " << h;
        }
    }
}

TEST_F(Orientation, TurnIfOnSideTurnsAnticlockwise) {
    PixelPlane p = MakePage(600, 800, 150);
    Fill(p, [](int32_t x, int32_t y) { return StavePage(y, x, 0.0); });
    Image_TurnIfOnSide();
    EXPECT_EQ(ShownPageImage.width, 800);
    EXPECT_EQ(ShownPageImage.height, 600);
    Image_TurnIfOnSide();  // upright now: nothing more
    EXPECT_EQ(ShownPageImage.width, 800);
}

TEST_F(Orientation, ReverseBits) {
    const std::pair<uint8_t, uint8_t> cases[] = {
        {0x01, 0x80}, {0x0F, 0xF0}, {0xA0, 0x05}, {0xFF, 0xFF}, {0, 0}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(Byte_ReverseBits(in), out);
    }
}

TEST_F(Orientation, ResampleWidensSixteenLevels) {
    PixelPlane p = LoadPicture(3, 2, kSpriteMode4Bit);
    p.Row(0)[0] = 0xF1;
    p.Row(0)[1] = 0x70;
    p.Row(1)[1] = 0x0F;  // pixel 3 does not exist: its nibble is padding
    ASSERT_TRUE(Image_Resample(16));
    PixelPlane wide;
    ASSERT_TRUE(Plane_OfArea(&LoadedImage, 300, &wide));
    EXPECT_EQ(wide.bits, 8);
    EXPECT_EQ(wide.width, 3);
    EXPECT_EQ(wide.Row(0)[0], 255);
    EXPECT_EQ(wide.Row(0)[1], 17);
    EXPECT_EQ(wide.Row(0)[2], 7 * 17);
    EXPECT_EQ(wide.Row(1)[2], 0);
    // Other depths stay as they are.
    void* before = LoadedImage;
    EXPECT_TRUE(Image_Resample(16));
    EXPECT_EQ(LoadedImage, before);
}

TEST_F(Orientation, ThresholdLiesBetweenTheTwoPeaks) {
    double table[256] = {};
    for (int k = 30; k < 50; ++k) {
        table[k] = 0.01;  // ink around 40
    }
    for (int k = 200; k < 240; ++k) {
        table[k] = 0.02;  // paper around 220
    }
    int low = 0;
    int high = 0;
    const int t = Image_CalcThreshold(table, 256, true, false, &low, &high);
    EXPECT_EQ(low, 30);
    EXPECT_EQ(high, 239);
    EXPECT_GT(t, 50);
    EXPECT_LT(t, 200);
    // Keeping the light peak gives the mean of the peaks plus a twentieth of the dark one.
    const int kept = Image_CalcThreshold(table, 256, false, true, &low, &high);
    EXPECT_GT(kept, 50);
    EXPECT_LT(kept, 200);
    // A flat histogram never reads past its ends.
    double empty[4] = {};
    Image_CalcThreshold(empty, 4, false, false, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 3);
}

TEST_F(Orientation, PrePassesCountLongDarkStretchesAsPaper) {
    PixelPlane p = LoadPicture(400, 400, kSpriteMode8Bit, 100);
    // Light paper with thin ink lines, and a wide black band on the left.
    Fill(p, [](int32_t x, int32_t y) { return x < 100 || y % 20 == 0; });
    for (int pass = 0; pass < 2; ++pass) {
        double table[256] = {};
        Image_Histogram(table, 256);
        pass == 0 ? Image_HistogramPrePass(table, 256) : Image_HistogramPrePass2(table, 256);
        double sum = 0;
        for (double share : table) {
            sum += share;
        }
        EXPECT_NEAR(sum, 1.0, 1e-9) << pass;
        EXPECT_LT(table[0], 0.2) << pass;  // the band counted as paper, not ink
        EXPECT_GT(table[255], 0.8) << pass;
    }
    // Other depths are left alone.
    double table[2] = {0.25, 0.75};
    Image_HistogramPrePass(table, 2);
    EXPECT_DOUBLE_EQ(table[0], 0.25);
}

}  // namespace
