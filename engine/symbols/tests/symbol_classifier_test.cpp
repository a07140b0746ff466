// The classifier's limits and costs, the choice of readings among candidates, hook counting and the
// anchor rows. Matching against the shipped references is tested with the reference data.
#include "engine/symbols/symbol_classifier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "engine/edge_features.h"
#include "engine/heap_arena.h"
#include "engine/maths/integer_maths.h"
#include "engine/music_references.h"
#include "engine/page/staff_space_scale.h"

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

void Put32(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
}

// More references pass the first filter than the candidate table holds: the nearest are kept, nothing is
// written past the table, and the readings are those a table without limit would give.
TEST(SymbolClassifier, TheCandidateTableKeepsTheNearestWhenMorePass) {
    namespace fs = std::filesystem;
    Heap_Init();
    Imath_InitTables();
    Edgefeat_Init();
    Scale_SetSpace(20 * 1024);
    std::vector<uint8_t> image(20 * 30, 0);
    for (int y = 5; y < 25; ++y)
        for (int x = 4; x < 16; ++x)
            image[size_t(y * 20 + x)] = 1;
    uint8_t f[kMuslrefFeatureBytes];
    Muslref_Features(f, image.data(), 20, 30, 20 * 1024);
    // 900 references of the dynamics 300..316, every feature modelled at the image's value; their spread
    // classes grow with the index, so their distances do too.
    const int count = 900;
    std::string file;
    Put32(file, count);
    for (int j = 0; j < count; ++j) {
        Put32(file, 0);
        Put32(file, 0);
        file += std::string(32, 'r');
        Put32(file, 300 + j % 17);
        const int spread = 20 + j / 10;
        for (int w = 0; w < 47; ++w)
            Put32(file, int32_t(uint32_t(f[2 * w]) | uint32_t(spread) << 8 | uint32_t(f[2 * w + 1]) << 16 |
                                uint32_t(spread) << 24));
        Put32(file, 0);
        Put32(file, 10000);
        Put32(file, 0);
        Put32(file, 10000);
    }
    const fs::path root = fs::temp_directory_path() / ("classifier_refs_" + std::to_string(getpid()));
    fs::create_directories(root / "Learned");
    std::ofstream(root / "Learned/fssOLD", std::ios::binary) << file;
    // One notehead reference of kind 0 for each head type, as the engine requires.
    std::string heads = std::string(1, '\4') + std::string(3, '\0');
    for (char type : {0, 1, 2, 4}) {
        heads += std::string(1, type) + std::string(203, '\0');
    }
    std::ofstream(root / "Learned/nhOLD", std::ios::binary) << heads;
    Data_SetFolder(root.c_str());
    ASSERT_EQ(Muslref_Load(), nullptr);
    int passing = 0;
    std::vector<MclassifCandidate> all;
    for (int j = 0; j < count; ++j) {
        const int32_t d = Muslref_Distance(f, j);
        if (d - 300 <= Mclassif_Limit(Muslref_Code(j))) {
            ++passing;
            all.push_back({d, j, Muslref_Code(j)});
        }
    }
    EXPECT_GT(passing, kMclassifCandidates);
    const MclassifResult r = Mclassif_Match(image.data(), 20, 30, -1);
    const MclassifResult expected = Mclassif_Choose(all.data(), int(all.size()));
    ASSERT_EQ(r.count, expected.count);
    for (int k = 0; k < r.count; ++k) {
        EXPECT_EQ(r.codes[k], expected.codes[k]);
        EXPECT_EQ(r.costs[k], expected.costs[k]);
    }
    Muslref_FreeAll();
    Data_SetFolder("");
    fs::remove_all(root);
}

}  // namespace
