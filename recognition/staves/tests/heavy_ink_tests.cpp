// Heavy ink: when a page counts as heavily inked, and the thinning of its ink by a pixel on each side.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "recognition/staves/heavy_ink.h"
#include "score/staves/stave_records.h"

namespace {

// A one-bit picture: pixel x in bit x % 8 of byte x / 8; rows padded to a word, as the pages are.
struct Picture {
    int32_t width, height;
    int64_t stride;
    std::vector<uint8_t> bytes;
    Picture(int32_t w, int32_t h)
        : width(w), height(h), stride((w + 31) / 32 * 4), bytes(size_t(stride) * size_t(h), 0) {}
    bool Ink(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               (bytes[size_t(y * stride + x / 8)] >> (x % 8) & 1);
    }
    void Set(int32_t x, int32_t y) { bytes[size_t(y * stride + x / 8)] |= uint8_t(1u << (x % 8)); }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                Set(x, y);
            }
        }
    }
    int32_t Count() const {
        int32_t n = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                n += Ink(x, y) ? 1 : 0;
            }
        }
        return n;
    }
    void Thin() { Page_ThinInk(bytes.data(), stride, width, height); }
};

TEST(HeavyInk, ThinningTakesAPixelOffTheLeftAndTopOfEveryStroke) {
    struct Case {
        const char* what;
        int32_t x0, y0, x1, y1;            // the ink put down
        int32_t left, top, right, bottom;  // what is left; right <= left when nothing is
    };
    const Case cases[] = {
        {"a line five pixels thick across a byte's edge", 3, 10, 60, 15, 4, 11, 60, 15},
        {"a bar seven pixels wide", 20, 2, 27, 40, 21, 3, 27, 40},
        {"a block three by three", 30, 30, 33, 33, 31, 31, 33, 33},
        {"a line two pixels thick", 5, 20, 50, 22, 6, 21, 50, 22},
        {"a line one pixel thick", 5, 25, 50, 26, 0, 0, 0, 0},
        {"ink against the picture's left and top edges", 0, 0, 10, 10, 1, 1, 10, 10},
        {"ink against its right and bottom edges", 60, 40, 70, 50, 61, 41, 70, 50},
    };
    for (const Case& c : cases) {
        Picture p(70, 50);  // rows of 70 pixels: the last byte holds six
        p.Fill(c.x0, c.y0, c.x1, c.y1);
        p.Thin();
        Picture want(70, 50);
        if (c.right > c.left) {
            want.Fill(c.left, c.top, c.right, c.bottom);
        }
        for (int32_t y = 0; y < p.height; ++y) {
            for (int32_t x = 0; x < p.width; ++x) {
                ASSERT_EQ(p.Ink(x, y), want.Ink(x, y)) << c.what << " at " << x << "," << y;
            }
        }
    }
}

// Every pixel stays ink exactly where it and the pixels left of it and above it were ink, on a grainy
// picture whose rows end inside a byte.
TEST(HeavyInk, ThinningKeepsAPixelWhereItAndThePixelsLeftAndAboveAreInk) {
    Picture p(203, 61);
    std::mt19937 random(7321);
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            if (random() % 100 < 70) {
                p.Set(x, y);
            }
        }
    }
    const Picture before = p;
    p.Thin();
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            const bool kept = before.Ink(x, y) && before.Ink(x - 1, y) && before.Ink(x, y - 1);
            ASSERT_EQ(p.Ink(x, y), kept) << x << "," << y;
        }
    }
}

StaveRecord Stave(int16_t thickness, int16_t gap, uint16_t kind = kStaveOrdinary, int16_t lines = 5) {
    StaveRecord s{};
    s.leftX = 100;
    s.rightX = 2000;
    s.topY = 300;
    s.bottomY = int16_t(300 + (lines - 1) * gap);
    s.lines = lines;
    s.kind = kind;
    s.valueB = thickness;
    s.linkA = -1;
    s.linkB = -1;
    return s;
}

// Lines a quarter of their gap thick and an eighty-fourth of an inch are heavy ink; a fifth of their gap, as
// a heavy engraving prints them, is not, nor are the lines of small staves as thick as large staves have
// them.
TEST(HeavyInk, APageIsHeavilyInkedWhenItsStaveLinesAreAQuarterOfTheirGapThick) {
    struct Case {
        const char* what;
        std::vector<StaveRecord> staves;
        bool heavy;
        int32_t resolution = 300;
    };
    const Case cases[] = {
        {"lines 5 pixels thick, 21 apart", {Stave(5, 21), Stave(5, 21)}, true},
        {"lines 4 pixels thick, 21 apart", {Stave(4, 21), Stave(4, 21)}, false},
        {"the same at 600 dots an inch", {Stave(10, 42)}, true, 600},
        {"a page of 203 dots an inch read at twice its size: lines 5 pixels thick, 21 apart",
         {Stave(5, 21)},
         true,
         406},
        {"lines 5 pixels thick, 21 apart at 600 dots an inch", {Stave(5, 21)}, false, 600},
        {"small staves, their lines 3 pixels thick, 10 apart", {Stave(3, 10), Stave(3, 10)}, false},
        {"the same printed heavily", {Stave(5, 10), Stave(5, 10)}, true},
        {"no resolution", {Stave(5, 21)}, false, 0},
        {"the middle stave decides", {Stave(3, 21), Stave(5, 21), Stave(6, 21)}, true},
        {"most staves thin", {Stave(3, 21), Stave(3, 21), Stave(6, 21)}, false},
        {"tablature and few-line staves do not count",
         {Stave(6, 21, kStaveTablature, 6), Stave(6, 21, kStaveFewLines, 1)},
         false},
        {"no staves", {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Staves_InkIsHeavy(c.staves.data(), int32_t(c.staves.size()), c.resolution), c.heavy)
            << c.what;
    }
    // Thinned, the staves' lines are a pixel thinner, and a light page is left as it is.
    Picture p(40, 40);
    p.Fill(0, 10, 40, 15);
    StaveRecord heavy[] = {Stave(5, 21)};
    ASSERT_TRUE(Page_ThinHeavyInk(p.bytes.data(), p.stride, p.width, p.height, 300, heavy, 1));
    EXPECT_EQ(heavy[0].valueB, 4);
    EXPECT_EQ(p.Count(), 39 * 4);
    StaveRecord light[] = {Stave(3, 21)};
    ASSERT_FALSE(Page_ThinHeavyInk(p.bytes.data(), p.stride, p.width, p.height, 300, light, 1));
    EXPECT_EQ(light[0].valueB, 3);
    EXPECT_EQ(p.Count(), 39 * 4);
}

}  // namespace
