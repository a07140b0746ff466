// The classifier's limits and costs, the choice of readings among candidates, hook counting and the
// anchor rows. Matching against the shipped references is tested with the reference data.
#include "engine/symbols/symbol_classifier.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/music_references.h"
#include "engine/staff_space_scale.h"

namespace {

TEST(SymbolClassifier, LimitsAndNormalisedCosts) {
    struct Case {
        int32_t code, limit;
    };
    const Case cases[] = {{90, 4700},  {91, 4700},  {101, 3500}, {150, 3500}, {140, 3700},
                          {40, 3950},  {63, 4200},  {81, 4200},  {92, 4000},  {403, 4700},
                          {416, 4700}, {100, 4000}, {121, 4000}, {300, 3700}, {1032, 3700}};
    for (const Case& c : cases)
        EXPECT_EQ(Mclassif_Limit(c.code), c.limit) << c.code;
    EXPECT_EQ(Mclassif_NormCost(90, 0), 0);
    EXPECT_EQ(Mclassif_NormCost(90, 1500), 0);
    EXPECT_EQ(Mclassif_NormCost(90, 3700), 1024);
    EXPECT_EQ(Mclassif_NormCost(150, 3200), 1024);
    EXPECT_EQ(Mclassif_NormCost(90, 4700), (3200 * 1024 + 1100) / 2200);  // an allowance reads above 1,024
}

TEST(SymbolClassifier, ChoosingReadings) {
    std::vector<MclassifCandidate> c = {
        {3000, 0, 90},  {2000, 1, 90},   // two of one code: the closer gives the reading
        {3699, 2, 300}, {3700, 3, 301},  // the limit itself is refused, one below kept
        {1000, 4, 80},  {2500, 5, 92},  {2600, 6, 93}, {2700, 7, 94}, {2800, 8, 95},  // more than five
    };
    const MclassifResult r = Mclassif_Choose(c.data(), static_cast<int>(c.size()));
    ASSERT_EQ(r.count, 5);
    EXPECT_EQ(std::vector<int32_t>(r.codes, r.codes + 5), (std::vector<int32_t>{80, 90, 92, 93, 94}));
    EXPECT_EQ(r.costs[1], Mclassif_NormCost(90, 2000));
    std::vector<MclassifCandidate> edge = {{3700, 3, 301}, {3699, 2, 300}};
    const MclassifResult e = Mclassif_Choose(edge.data(), 2);
    ASSERT_EQ(e.count, 1);
    EXPECT_EQ(e.codes[0], 300);
    EXPECT_EQ(Mclassif_Choose(nullptr, 0).count, 0);
}

// Parallel strokes falling to the right, like the hooks of a flag, `hooks` of them `gap` rows apart.
std::vector<uint8_t> Hooks(int hooks, int gap, int width, int height, bool up) {
    std::vector<uint8_t> image(static_cast<size_t>(width * height), 0);
    for (int h = 0; h < hooks; ++h) {
        for (int x = 0; x < width; ++x) {
            for (int t = 0; t < 3; ++t) {
                int y = h * gap + x + t;
                if (!up)
                    y = height - 1 - y;
                if (y >= 0 && y < height)
                    image[static_cast<size_t>(y * width + x)] = 1;
            }
        }
    }
    return image;
}

TEST(SymbolClassifier, HooksAreCountedFromTheSlantedProfile) {
    Scale_SetSpace(20 * 1024);
    struct Case {
        int hooks, gap;
        int expected;
    };
    // Gaps of 0.4 to 1.3 spaces count; a gap too wide stops the count after the first hook.
    const Case cases[] = {{1, 16, 1}, {2, 16, 2}, {3, 16, 3}, {4, 16, 4}, {5, 12, 4}, {3, 30, 1}};
    for (bool up : {true, false}) {
        for (const Case& c : cases) {
            const int width = 20, height = (c.hooks - 1) * c.gap + 24;
            const std::vector<uint8_t> image = Hooks(c.hooks, c.gap, width, height, up);
            EXPECT_EQ(Mclassif_CountHooks(image.data(), width, height, up, -1), c.expected)
                << c.hooks << " hooks " << c.gap << " apart, " << (up ? "up" : "down");
        }
    }
    const std::vector<uint8_t> blank(400, 0);
    EXPECT_EQ(Mclassif_CountHooks(blank.data(), 20, 20, true, -1), 0);
    // A tall, wide image reaches past the profile's 632 bins: they are left out, nothing read beyond.
    const std::vector<uint8_t> tall(499 * 499, 1);
    EXPECT_GE(Mclassif_CountHooks(tall.data(), 499, 499, false, -1), 0);
}

TEST(SymbolClassifier, AnchorRows) {
    Scale_SetSpace(20 * 1024);
    // A block in rows 6..9 of a 10-row image: centre of mass 7.5 rounds to 8.
    std::vector<uint8_t> image(100, 0);
    for (int y = 6; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image[static_cast<size_t>(y * 10 + x)] = 1;
    EXPECT_EQ(Mclassif_CentreOfMassRow(image.data(), 10, 10, 100), 108);
    // The bowl of a flat: counted from column r / 3 in the row r above the bottom.
    EXPECT_EQ(Mclassif_FlatRow(image.data(), 10, 10, 50, 100), 108);
    const std::vector<uint8_t> blank(100, 0);
    EXPECT_EQ(Mclassif_FlatRow(blank.data(), 10, 10, 50, 100), 110 - 14);  // bottom - 0.7 space
}

}  // namespace
