// The glyph classifier: aspect bounds, templates without strokes, the tie-breaks and switches of the best
// match, the edge direction, rectangles at and past the image's edges, and the committed digit templates
// telling drawn characters apart.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "recognition/characters/char_templates.h"
#include "recognition/tests/prep_test_support.h"

namespace {

// A one-bit page of width x height, rows of whole words.
struct Page {
    int32_t width, height, rowWords;
    std::vector<uint8_t> bits;
    Page(int32_t w, int32_t h) : width(w), height(h), rowWords((w + 31) / 32 - 1) {
        bits.assign(size_t(4 * (rowWords + 1) * h), 0);
    }
    void Set(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            bits[size_t(y * 4 * (rowWords + 1) + x / 8)] |= uint8_t(1 << (x % 8));
        }
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                Set(x, y);
            }
        }
    }
    // An upright ring (the digit 0): an ellipse of stroke thickness t inside the box.
    void Ring(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double t) {
        const double cx = (x0 + x1 - 1) / 2.0, cy = (y0 + y1 - 1) / 2.0;
        const double rx = (x1 - x0) / 2.0, ry = (y1 - y0) / 2.0;
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                const double outer = std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2);
                const double inner = std::pow((x - cx) / (rx - t), 2) + std::pow((y - cy) / (ry - t), 2);
                if (outer <= 1 && inner >= 1) {
                    Set(x, y);
                }
            }
        }
    }
};

CharTemplate Plain(uint8_t code, int32_t strokes, int32_t priority, bool preferred = false) {
    CharTemplate t;
    t.code = code;
    t.strokeCount = strokes;
    t.priority = priority;
    t.aspect[0] = 1, t.aspect[1] = 4, t.aspect[2] = 4, t.aspect[3] = 1;
    t.preferred = preferred;
    return t;
}

// An ink stroke over the whole rectangle that must be closed on every side.
CharStroke Blob() {
    CharStroke s;
    const uint8_t all[4] = {0, 16, 0, 16};
    std::memcpy(s.startZone, all, 4);
    std::memcpy(s.rowBand, all, 4);
    std::memcpy(s.columnBand, all, 4);
    std::memcpy(s.centreZone, all, 4);
    for (EdgeRule& e : s.edges) {
        e.closed[0] = 100, e.closed[1] = 100, e.closedPreferred[0] = 100, e.closedPreferred[1] = 100;
        e.open[1] = 16, e.openPreferred[1] = 16;
    }
    return s;
}

class GlyphClassifierTest : public ::testing::Test {
protected:
    void SetUp() override { CharTemplates_Free(); }
    void TearDown() override { CharTemplates_Free(); }
    void Use(std::initializer_list<CharTemplate> templates) {
        CharTemplateTable.count = 0;
        for (const CharTemplate& t : templates) {
            CharTemplateTable.templates[CharTemplateTable.count++] = t;
        }
    }
    int32_t Best(const Page& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* code,
                 bool preferred = false, bool onlyX = false) {
        uint8_t result[2] = {9, 9};
        const int32_t s = CharTemplate_BestMatch(p.bits.data(), p.rowWords, p.height, x0, y0, x1, y1, result,
                                                 preferred, onlyX);
        EXPECT_EQ(result[1], 0);
        *code = result[0];
        return s;
    }
};

TEST_F(GlyphClassifierTest, AspectBoundsAndTemplatesWithoutStrokes) {
    Page p(64, 64);
    Use({Plain('a', 0, 0)});
    EXPECT_EQ(Glyph_Score(p.bits.data(), p.rowWords, p.height, 0, 0, 20, 20, 0, 0, true), 100);
    EXPECT_EQ(Glyph_Score(p.bits.data(), p.rowWords, p.height, 0, 0, 4, 20, 0, 0, true), 0);   // too narrow
    EXPECT_EQ(Glyph_Score(p.bits.data(), p.rowWords, p.height, 0, 0, 50, 10, 0, 0, true), 0);  // too wide
    EXPECT_EQ(Glyph_Score(p.bits.data(), p.rowWords, p.height, 5, 5, 5, 9, 0, 0, true), 0);    // empty
    EXPECT_EQ(Glyph_Score(p.bits.data(), p.rowWords, p.height, 0, 0, 20, 20, 3, 0, true), 0);  // no template
}

TEST_F(GlyphClassifierTest, TiesGoToMoreStrokesThenHigherPriority) {
    Page p(64, 64);
    p.Fill(10, 10, 30, 30);
    CharTemplate one = Plain('b', 1, 1);
    one.strokes[0] = Blob();
    uint8_t code = 0;
    Use({Plain('a', 0, 0), one});
    EXPECT_EQ(Best(p, 10, 10, 30, 30, &code), 100);
    EXPECT_EQ(code, 'b');  // more strokes
    Use({Plain('a', 0, 1), Plain('c', 0, 5)});
    EXPECT_EQ(Best(p, 10, 10, 30, 30, &code), 100);
    EXPECT_EQ(code, 'c');  // higher priority
    Use({Plain('c', 0, 5), Plain('a', 0, 1)});
    Best(p, 10, 10, 30, 30, &code);
    EXPECT_EQ(code, 'c');  // a later template with both values lower never replaces
}

TEST_F(GlyphClassifierTest, PreferredAndCrossSwitches) {
    Page p(64, 64);
    uint8_t code = 0;
    Use({Plain('b', 0, 9), Plain('a', 0, 0, true), Plain('x', 0, 0)});
    EXPECT_EQ(Best(p, 0, 0, 20, 20, &code, true), 100);
    EXPECT_EQ(code, 'a');  // the other templates were never tried
    Best(p, 0, 0, 20, 20, &code, false);
    EXPECT_EQ(code, 'b');  // without the switch the preferred set is not looked at
    Best(p, 0, 0, 20, 20, &code, false, true);
    EXPECT_EQ(code, 'x');
    Use({});
    EXPECT_EQ(Best(p, 0, 0, 20, 20, &code), 0);
    EXPECT_EQ(code, 0);
}

TEST_F(GlyphClassifierTest, RequiredAndOptionalStrokesThatAreMissing) {
    Page p(64, 64);  // all paper: no ink stroke can be found
    CharTemplate t = Plain('r', 2, 0);
    t.strokes[0] = Blob();
    t.strokes[1] = Blob();
    t.strokes[1].importance = 2;  // optional
    Use({t});
    // Weight 3: unit min(100 / 4, 10) = 10; the normal stroke costs 200 / 3, the optional one the unit.
    EXPECT_EQ(Glyph_Score(p.bits.data(), p.rowWords, p.height, 0, 0, 20, 20, 0, 0, true), 100 - 66 - 10);
    t.strokes[0].importance = 1;
    Use({t});
    EXPECT_EQ(Glyph_Score(p.bits.data(), p.rowWords, p.height, 0, 0, 20, 20, 0, 0, true), 0);
}

TEST_F(GlyphClassifierTest, AnInkStrokeIsClosedOnEverySideAndRectanglesPastTheImageAreSafe) {
    Page p(40, 40);
    p.Fill(8, 8, 24, 24);
    CharTemplate t = Plain('o', 1, 0);
    t.strokes[0] = Blob();
    Use({t});
    EXPECT_EQ(Glyph_Score(p.bits.data(), p.rowWords, p.height, 4, 4, 28, 28, 0, 0, true), 100);
    // Partly and wholly outside the image: what lies outside is paper.
    EXPECT_EQ(Glyph_Score(p.bits.data(), p.rowWords, p.height, 20, 20, 60, 60, 0, 0, true), 100);
    EXPECT_LT(Glyph_Score(p.bits.data(), p.rowWords, p.height, 100, 100, 140, 140, 0, 0, true), 100);
    EXPECT_LT(Glyph_Score(p.bits.data(), p.rowWords, p.height, -30, -30, 2, 2, 0, 0, true), 100);
}

TEST(GlyphEdgeAngle, MeanDirectionOfTheSteps) {
    double angle = 7;
    const int32_t right[3][2] = {{0, 0}, {1, 0}, {2, 0}};
    Glyph_EdgeAngle(right, 3, &angle);
    EXPECT_DOUBLE_EQ(angle, 0);
    const int32_t left[2][2] = {{5, 3}, {1, 3}};
    Glyph_EdgeAngle(left, 2, &angle);
    EXPECT_DOUBLE_EQ(angle, 180);
    const int32_t down[2][2] = {{4, 1}, {4, 9}};
    Glyph_EdgeAngle(down, 2, &angle);
    EXPECT_DOUBLE_EQ(angle, 90);
    Glyph_EdgeAngle(down, 1, &angle);
    EXPECT_DOUBLE_EQ(angle, 0);
}

class CommittedCharTemplatesTest : public prep_test::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        CharTemplates_Load();
    }
    void TearDown() override {
        CharTemplates_Free();
        PrepTest::TearDown();
    }
};

TEST_F(CommittedCharTemplatesTest, DrawnCharactersAreToldApart) {
    ASSERT_GT(CharTemplateTable.count, 0);
    Page p(200, 60);
    p.Ring(10, 10, 30, 42, 4);  // a 0
    p.Fill(60, 10, 65, 42);     // a 1: a bar with a foot and a flag
    p.Fill(55, 38, 71, 42);
    p.Fill(56, 10, 62, 14);
    for (int i = 0; i < 18; ++i) {  // an x: two crossing diagonals
        p.Fill(110 + i, 10 + i * 32 / 18, 114 + i, 12 + i * 32 / 18);
        p.Fill(110 + 17 - i, 10 + i * 32 / 18, 114 + 17 - i, 12 + i * 32 / 18);
    }
    uint8_t code[2] = {};
    const int32_t zero =
        CharTemplate_BestMatch(p.bits.data(), p.rowWords, p.height, 10, 10, 30, 42, code, false, false);
    EXPECT_EQ(code[0], '0') << zero;
    const int32_t one =
        CharTemplate_BestMatch(p.bits.data(), p.rowWords, p.height, 55, 10, 71, 42, code, false, false);
    EXPECT_EQ(code[0], '1') << one;
    uint8_t result[2] = {};
    const int32_t x =
        CharTemplate_BestMatch(p.bits.data(), p.rowWords, p.height, 110, 10, 132, 44, result, false, true);
    EXPECT_EQ(result[0], 'x');
    EXPECT_GT(x, 0);
}

}  // namespace
