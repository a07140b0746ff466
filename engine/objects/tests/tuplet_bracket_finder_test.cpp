// The tuplet-bracket test of single components at a space of 20 pixels: hooks at one or both ends, the
// straight edge above or below, thick middles, steep strokes, and the table's limit and index checks.
#include "engine/objects/tuplet_bracket_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/connected_components.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

struct Rect {
    int top, left, bottom, right;
};

// A component of the given size at (left 300, top 500) whose ink is the union of the rectangles.
void AddComponent(int width, int height, const std::vector<Rect>& ink) {
    uint32_t* bits = Concomp_New(300, 500, height, width);
    for (const Rect& r : ink) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const int64_t bit = int64_t{y} * width + x;
                bits[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
}

// A stroke of 2 rows falling (slope > 0) or rising by `slope` rows a column, with a 20-row hook down at
// its left end when asked.
std::vector<Rect> SlopedStroke(int width, double slope, int height, bool hook = true) {
    std::vector<Rect> ink;
    for (int x = 0; x < width; ++x) {
        const int y = slope >= 0 ? static_cast<int>(slope * x) : height - 21 + static_cast<int>(slope * x);
        ink.push_back({y, x, y + 2, x + 1});
    }
    const int y0 = ink[0].top;
    if (hook) {
        ink.push_back({y0, 0, y0 + 20, 2});
    }
    return ink;
}

class TupletBracketTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scale_SetSpace(20 * 1024);
        Concomp_Init();
    }
    void TearDown() override {
        Concomp_Free();
        Findtupb_Clear();
    }
};

TEST_F(TupletBracketTest, ComponentsAreReadByTheirHooksAndStraightEdge) {
    struct Case {
        std::string name;
        int width, height;
        std::vector<Rect> ink;
        bool bracket;
        uint8_t fromBottom, left, right;
    };
    const std::vector<Case> kCases = {
        {"hooks down at both ends",
         100,
         20,
         {{0, 0, 2, 100}, {0, 0, 20, 2}, {0, 98, 20, 100}},
         true,
         0,
         1,
         1},
        // Hooks five columns wide reach into the fitted columns, so the upper outline is the crooked one.
        {"hooks up at both ends",
         100,
         20,
         {{18, 0, 20, 100}, {0, 0, 20, 5}, {0, 95, 20, 100}},
         true,
         1,
         1,
         1},
        {"half bracket, right hook", 50, 20, {{0, 0, 2, 50}, {0, 48, 20, 50}}, true, 0, 0, 1},
        {"both hooks, under 3 spaces",
         50,
         20,
         {{0, 0, 2, 50}, {0, 0, 20, 2}, {0, 48, 20, 50}},
         false,
         0,
         0,
         0},
        {"straight stroke, no hooks", 100, 17, SlopedStroke(100, -0.15, 36, false), false, 0, 0, 0},
        {"thick middle", 100, 20, {{0, 0, 2, 100}, {0, 0, 20, 2}, {0, 45, 12, 55}}, false, 0, 0, 0},
        {"too low", 100, 13, {{0, 0, 2, 100}, {0, 0, 13, 2}}, false, 0, 0, 0},
        {"too narrow", 19, 20, {{0, 0, 2, 19}, {0, 0, 20, 2}}, false, 0, 0, 0},
        {"too wide", 401, 20, {{0, 0, 2, 401}, {0, 0, 20, 2}}, false, 0, 0, 0},
        {"falling steeply", 100, 61, SlopedStroke(100, 0.6, 61), false, 0, 0, 0},
        {"rising as steeply", 100, 80, SlopedStroke(100, -0.6, 81), true, 0, 1, 0},
    };
    for (const Case& c : kCases) {
        Concomp_Init();
        AddComponent(c.width, c.height, c.ink);
        TupletBracket b{};
        const bool found = Findtupb_Test(Concomp_Get(0), &b);
        EXPECT_EQ(found, c.bracket) << c.name;
        if (found && c.bracket) {
            EXPECT_EQ(b.fromBottomEdge, c.fromBottom) << c.name;
            EXPECT_EQ(b.leftHook, c.left) << c.name;
            EXPECT_EQ(b.rightHook, c.right) << c.name;
            EXPECT_EQ(b.leftColumn, 300) << c.name;
            EXPECT_EQ(b.rightColumn, 300 + c.width) << c.name;
        }
    }
}

TEST_F(TupletBracketTest, EndRowsLieOnTheStraightEdge) {
    AddComponent(100, 20, {{18, 0, 20, 100}, {0, 0, 20, 5}});
    Findtupb_Find();
    ASSERT_EQ(Findtupb_Count(), 1);
    const TupletBracket b = Findtupb_Get(0);
    EXPECT_EQ(b.leftRow, 519);
    EXPECT_EQ(b.rightRow, 519);
    EXPECT_EQ(b.fromBottomEdge, 1);
    EXPECT_ENGINE_STOP(Findtupb_Get(1), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Findtupb_Get(-1), kEngineTagBadIndex);
}

TEST_F(TupletBracketTest, TheTableHoldsTwoHundredBrackets) {
    for (int i = 0; i < 205; ++i) {
        AddComponent(50, 20, {{0, 0, 2, 50}, {0, 48, 20, 50}});
    }
    Findtupb_Find();
    EXPECT_EQ(Findtupb_Count(), kTupletBracketsMax);
    Findtupb_Clear();
    EXPECT_EQ(Findtupb_Count(), 0);
    EXPECT_ENGINE_STOP(Findtupb_Get(0), kEngineTagBadIndex);
}

}  // namespace
