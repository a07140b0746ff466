// The text reader's reference patterns: classification level by level on small hand-made reference
// files whose distances are known, the class and density costs, and the shipped Learned/Text: its
// layout, its generator giving the committed bytes, and how well it reads a face it was not made from.
#include "engine/text/text_references.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "engine/edge_features.h"
#include "engine/engine_config.h"
#include "engine/maths/integer_maths.h"
#include "engine/objects/text_candidates.h"

namespace fs = std::filesystem;

namespace {

std::string Int32(int32_t v) {
    std::string s(4, 0);
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int32_t IntAt(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return static_cast<int32_t>(v);
}

// (value, weight) pairs whose means are the features moved by shift, all of spread class spread.
std::string Pairs(const uint8_t* features, int n, int shift, int spread = 0) {
    std::string s;
    for (int f = 0; f < n; ++f) {
        s += static_cast<char>(std::clamp(features[f] + shift, 0, 255));
        s += static_cast<char>(spread);
    }
    return s;
}

int32_t PairsDistance(const uint8_t* features, const std::string& pairs, int n) {
    std::vector<uint32_t> words(static_cast<size_t>(n) / 2);
    for (size_t w = 0; w < words.size(); ++w)
        for (int b = 0; b < 4; ++b)
            words[w] |= uint32_t{static_cast<uint8_t>(pairs[4 * w + b])} << (8 * b);
    return static_cast<int32_t>(Edgefeat_Distance(features, words.data(), n));
}

struct MainSpec {
    uint8_t character;
    int shift;  // how far its means lie from the test picture's features
    uint32_t styles;
    int32_t bias = 0;
    int spread = 0;  // the spread class of every feature
    int32_t reserved = 0;
    uint32_t bits[5] = {};
};

struct GroupSpec {
    int32_t first, end, t0, t1;
    int shift;
};

// A reference file: header, class records, main, fast and very fast patterns, built around the
// features of one picture so that every distance is known.
class RefFile {
public:
    RefFile(const uint8_t* main, const uint8_t* fast, const uint8_t* vfast)
        : main_(main), fast_(fast), vfast_(vfast) {}
    std::string classes;
    int classCount = 0;
    std::vector<MainSpec> mains;
    std::vector<GroupSpec> fasts, vfasts;

    void AddClass(uint8_t character, const int32_t groups[5][4], const int32_t odd[2],
                  const int32_t even[2]) {
        classes += std::string(1, static_cast<char>(character)) + std::string(3, '\0');
        for (int g = 0; g < 5; ++g)
            for (int v = 0; v < 4; ++v)
                classes += Int32(groups[g][v]);
        classes += Int32(odd[0]) + Int32(odd[1]) + Int32(even[0]) + Int32(even[1]) + std::string(12, '\0');
        ++classCount;
    }
    std::string Bytes() const {
        std::string s = Int32(0) + Int32(classCount) + Int32(0) + Int32(static_cast<int32_t>(mains.size())) +
                        Int32(static_cast<int32_t>(fasts.size())) +
                        Int32(static_cast<int32_t>(vfasts.size())) + std::string(80, 'd') + classes;
        for (const MainSpec& m : mains) {
            s += Int32(m.reserved) + std::string(4, '\0') + std::string(1, static_cast<char>(m.character)) +
                 std::string(11, '\0');
            s += Int32(m.bias) + Int32(static_cast<int32_t>(m.styles));
            for (uint32_t word : m.bits)
                s += Int32(static_cast<int32_t>(word));
            s += Pairs(main_, kTextRefMainFeatures, m.shift, m.spread) + std::string(4, '\0');
        }
        for (const GroupSpec& g : fasts)
            s += Group(g, fast_, kTextRefFastFeatures);
        for (const GroupSpec& g : vfasts)
            s += Group(g, vfast_, kTextRefVfastFeatures);
        return s;
    }

private:
    static std::string Group(const GroupSpec& g, const uint8_t* features, int n) {
        return Int32(g.first) + Int32(g.end) + Int32(g.t0) + Int32(g.t1) + Int32(0) +
               Pairs(features, n, g.shift) + std::string(4, '\0');
    }
    const uint8_t* main_;
    const uint8_t* fast_;
    const uint8_t* vfast_;
};

// A ring 12 wide and 16 high: a letter "o" as the line reader would cut it.
std::vector<uint8_t> Ring(int w = 12, int h = 16) {
    std::vector<uint8_t> image(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            const double r = dx * dx + dy * dy;
            image[static_cast<size_t>(y) * w + x] = r <= 1.0 && r >= 0.35;
        }
    }
    return image;
}

class TextReferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Imath_InitTables();
        Edgefeat_Init();
        Cand_SetCostFactor(9);
        temp_ = fs::temp_directory_path() / ("text_refs_" + std::to_string(::getpid()));
        fs::remove_all(temp_);
        fs::create_directories(temp_ / "Learned");
        Data_SetFolder(temp_.c_str());
        image_ = Ring();
        Textlref_Features(main_, fast_, vfast_, image_.data(), 12, 16);
        exact_ = PairsDistance(main_, Pairs(main_, kTextRefMainFeatures, 0), kTextRefMainFeatures);
        // Means moved by kShift cost this much more than exact ones.
        shiftCost_ =
            PairsDistance(main_, Pairs(main_, kTextRefMainFeatures, kShift), kTextRefMainFeatures) - exact_;
    }
    void TearDown() override {
        Textlref_Free();
        Data_SetFolder("");
        fs::remove_all(temp_);
    }
    RefFile File() const { return RefFile(main_, fast_, vfast_); }
    void Write(const RefFile& file) {
        std::ofstream out(temp_ / "Learned" / "Text", std::ios::binary | std::ios::trunc);
        const std::string bytes = file.Bytes();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    CandRecord Classify(const std::vector<uint8_t>& image, int w, int h) {
        CandRecord r{};
        Textlref_Classify(&r, image.data(), w, h);
        return r;
    }

    static constexpr int kShift = 2;
    fs::path temp_;
    std::vector<uint8_t> image_;
    uint8_t main_[kTextRefMainFeatures], fast_[kTextRefFastFeatures], vfast_[kTextRefVfastFeatures];
    int32_t exact_ = 0;
    int32_t shiftCost_ = 0;
};

// One very fast pattern leading to one fast pattern leading to the given main patterns.
RefFile Chain(RefFile file, std::vector<MainSpec> mains) {
    file.mains = std::move(mains);
    file.fasts = {{0, static_cast<int32_t>(file.mains.size()), 100000, 0, 0}};
    file.vfasts = {{0, 1, 100000, 0, 0}};
    return file;
}

TEST_F(TextReferencesTest, SameCharacterPatternsMakeOneCandidateWithTheirStylesCombined) {
    Write(Chain(File(), {{'b', kShift, 1u << 4, 30}, {'a', kShift, 1u << 2, 20}, {'a', 0, 1u << 7, 10}}));
    ASSERT_EQ(Textlref_Load(), nullptr);
    const CandRecord r = Classify(image_, 12, 16);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.characters[0], 'a');
    EXPECT_EQ(r.a[0], exact_);
    EXPECT_EQ(r.c[0], 10);  // the bias of the better pattern
    EXPECT_EQ(r.styles[0], (1u << 2) | (1u << 7));
    EXPECT_EQ(r.b[0], 0);
    EXPECT_EQ(r.characters[1], 'b');
    EXPECT_EQ(r.a[1], exact_ + shiftCost_);
    EXPECT_EQ(r.c[1], 30);
    EXPECT_EQ(r.styles[1], 1u << 4);
    int black = 0;
    for (uint8_t p : image_)
        black += p;
    EXPECT_EQ(r.density, Imath_Sqrt(black * 16384) / 16);
}

TEST_F(TextReferencesTest, QuotesPayFourHundredOnTheirDistance) {
    Write(Chain(File(), {{'\'', 0, 1, 0}, {'"', 0, 2, 0}, {'x', 0, 4, 0}}));
    ASSERT_EQ(Textlref_Load(), nullptr);
    const CandRecord r = Classify(image_, 12, 16);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.characters[0], 'x');
    EXPECT_EQ(r.a[0], exact_);
    EXPECT_EQ(r.a[1], exact_ + 400);
    EXPECT_EQ(r.a[2], exact_ + 400);
}

TEST_F(TextReferencesTest, PatternsOfCharactersNeverAllowedAreDisabledAndMatchNothing) {
    // Byte 127 can never be text; "%" is not text unless a language marks it.
    Write(Chain(File(), {{127, 0, 1, 0}, {127, 0, 2, 0}}));
    ASSERT_EQ(Textlref_Load(), nullptr);
    EXPECT_EQ(Textlref_Main(0)->enabled, 0);
    EXPECT_EQ(Textlref_Fast(0)->enabled, 0);
    EXPECT_EQ(Textlref_Vfast(0)->enabled, 0);
    EXPECT_EQ(Classify(image_, 12, 16).count, 0);
    Textlref_Free();
    // An allowed character enables its whole chain, even when its fast pattern also holds a disallowed one.
    Write(Chain(File(), {{127, 0, 1, 0}, {'q', 0, 2, 0}}));
    ASSERT_EQ(Textlref_Load(), nullptr);
    EXPECT_EQ(Textlref_Main(0)->enabled, 0);
    EXPECT_EQ(Textlref_Main(1)->enabled, 1);
    EXPECT_EQ(Textlref_Vfast(0)->enabled, 1);
    const CandRecord r = Classify(image_, 12, 16);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.characters[0], 'q');
}

TEST_F(TextReferencesTest, ThresholdsAndMarginsPruneEachLevel) {
    // Two very fast patterns: one far from the picture (but under its threshold) and one exact; then
    // every level's margin keeps only what lies near the best.
    RefFile file = File();
    file.mains = {{'f', 60, 1, 0}, {'n', 0, 2, 0}, {'m', kShift, 4, 0}};
    file.fasts = {{0, 1, 100000, 0, 60}, {1, 3, 100000, 0, 0}};
    file.vfasts = {{0, 1, 100000, 0, 60}, {1, 2, 100000, 0, 0}};
    Write(file);
    ASSERT_EQ(Textlref_Load(), nullptr);
    CandRecord r = Classify(image_, 12, 16);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.characters[0], 'n');
    EXPECT_EQ(r.characters[1], 'm');
    Textlref_Free();
    // The exact very fast pattern's threshold one below its distance: nothing passes that level.
    const int32_t vfastExact =
        PairsDistance(vfast_, Pairs(vfast_, kTextRefVfastFeatures, 0), kTextRefVfastFeatures);
    file.vfasts = {{0, 1, 100000, 0, 60}, {1, 2, vfastExact - 1, 0, 0}};
    Write(file);
    ASSERT_EQ(Textlref_Load(), nullptr);
    r = Classify(image_, 12, 16);
    ASSERT_EQ(r.count, 0);
    // t1 counts 14000 / 1024 a step, rounded down with t0: t0 + 13 for t1 = 1.
    Textlref_Free();
    file.vfasts = {{0, 1, 100000, 0, 60}, {1, 2, vfastExact - 13, 1, 0}};
    Write(file);
    ASSERT_EQ(Textlref_Load(), nullptr);
    EXPECT_EQ(Textlref_Threshold(*Textlref_Vfast(1)), vfastExact);
    EXPECT_EQ(Classify(image_, 12, 16).count, 2);
}

TEST_F(TextReferencesTest, PicturesOverOneHundredByEightyGetNoCandidates) {
    // A pattern of the widest spread, its bias near its least distance: any ring matches it.
    Write(Chain(File(), {{'a', 0, 1, 3600, 255}}));
    ASSERT_EQ(Textlref_Load(), nullptr);
    struct Case {
        int w, h, count;
    } cases[] = {{100, 80, 1}, {101, 80, 0}, {100, 81, 0}, {101, 10, 0}, {12, 16, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Classify(Ring(c.w, c.h), c.w, c.h).count, c.count) << c.w << " x " << c.h;
    }
}

TEST_F(TextReferencesTest, SurvivorListsStayWithinTheirLimit) {
    // 3,000 exact patterns of one character pass every margin; the list keeps 2,500 of them.
    std::vector<MainSpec> mains;
    for (int k = 0; k < 3000; ++k)
        mains.push_back({'s', 0, 1u << (k % 12), 0});
    Write(Chain(File(), mains));
    ASSERT_EQ(Textlref_Load(), nullptr);
    const CandRecord r = Classify(image_, 12, 16);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.styles[0], 0xFFFu);
}

TEST_F(TextReferencesTest, ALaterClassWithTheSameCharacterTakesItsPlaceInTheMap) {
    RefFile file = Chain(File(), {{'a', 0, 1, 0}});
    const int32_t groups[5][4] = {};
    const int32_t density[2] = {100, 10};
    file.AddClass('a', groups, density, density);
    file.AddClass('b', groups, density, density);
    file.AddClass('a', groups, density, density);
    Write(file);
    ASSERT_EQ(Textlref_Load(), nullptr);
    EXPECT_EQ(Textlref_ClassOf('a'), 2);
    EXPECT_EQ(Textlref_ClassOf('b'), 1);
    EXPECT_EQ(Textlref_ClassOf('z'), 0);
}

TEST_F(TextReferencesTest, ClassAndDensityCosts) {
    RefFile file = Chain(File(), {{'a', 0, 1, 0}});
    // Angles 100, 200, 300, 400, 500 with spreads 50, 50, 50, 50, 0 (a zero spread counts as 1).
    const int32_t groups[5][4] = {
        {0, 0, 100, 50}, {0, 0, 200, 50}, {0, 0, 300, 50}, {0, 0, 400, 50}, {0, 0, 500, 0}};
    const int32_t odd[2] = {120, 16};
    const int32_t even[2] = {90, 0};
    file.AddClass('a', groups, odd, even);
    Write(file);
    ASSERT_EQ(Textlref_Load(), nullptr);
    struct Case {
        int32_t features[5];
        int32_t weights[5];
        int32_t cost;
    } cases[] = {
        {{100, 200, 300, 400, 500}, {1024, 1024, 1024, 1024, 1024}, 0},
        // One spread off: q = 1024, weight 1024: 1024 x 40 / 1024.
        {{150, 200, 300, 400, 500}, {1024, 1024, 1024, 1024, 1024}, 40},
        {{50, 250, 300, 400, 500}, {1024, 1024, 1024, 1024, 1024}, 80},
        // Two spreads off with weight 512: q = 4096.
        {{100, 300, 300, 400, 500}, {0, 512, 0, 0, 0}, 80},
        // More than 5999 / 1024 spreads off: the fixed 35156.
        {{100, 200, 300, 800, 500}, {0, 0, 0, 1024, 0}, 35156 * 40 / 1024},
        // A zero spread: any difference is far off.
        {{100, 200, 300, 400, 501}, {0, 0, 0, 0, 1024}, 1024 * 40 / 1024},
        {{100, 200, 300, 400, 520}, {0, 0, 0, 0, 1024}, 35156 * 40 / 1024},
        {{100, 200, 300, 400, 520}, {1000, 1000, 1000, 1000, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Textlref_ClassCost(0, c.features, c.weights), c.cost)
            << c.features[0] << " " << c.features[4];
    }
    int32_t d[2];
    Textlref_DensityCost(120, 0, d);
    EXPECT_EQ(d[0], 0);
    Textlref_DensityCost(136, 0, d);  // one spread above the odd mean
    EXPECT_EQ(d[0], 1024);
    EXPECT_EQ(d[1], 46 * 46 * 1024);  // an even spread of 0 counts as 1
    Textlref_DensityCost(112, 0, d);
    EXPECT_EQ(d[0], 256);
}

TEST_F(TextReferencesTest, UnusedFieldsDescriptionAndRatiosReadAsStored) {
    MainSpec m{'a', 0, 1};
    m.reserved = -77;
    m.bits[0] = 1u << 3;
    m.bits[4] = 1u << 31;
    Write(Chain(File(), {m}));
    char description[80];
    ASSERT_EQ(Textlref_ReadDescription(description), nullptr);
    EXPECT_EQ(std::string(description, 80), std::string(80, 'd'));
    ASSERT_EQ(Textlref_Load(), nullptr);
    EXPECT_EQ(std::string(Textlref_Description(), 80), std::string(80, 'd'));
    EXPECT_EQ(Textlref_MainReserved(0), -77);
    for (int bit : {-1, 0, 2, 3, 4, 158, 159, 160})
        EXPECT_EQ(Textlref_MainBit(0, bit), bit == 3 || bit == 159) << bit;
    EXPECT_FALSE(Textlref_MainBit(1, 3));
    fs::remove(temp_ / "Learned" / "Text");
    EXPECT_STREQ(Textlref_ReadDescription(description), "Xreaddat");

    // (a - b) x 1024 / w and b x 1024 / a, halves away from zero.
    EXPECT_EQ(Textlref_BaselineRatio(3, 0, 12), 256);
    EXPECT_EQ(Textlref_BaselineRatio(1, 0, 2048), 1);      // 0.5 up
    EXPECT_EQ(Textlref_BaselineRatio(-1, 0, 2048), -1);    // -0.5 down
    EXPECT_EQ(Textlref_XLineRatio(1, 0, 3), 341);          // 341.33
    EXPECT_EQ(Textlref_CapLineRatio(-20, -10, 3), -3413);  // -3413.33
    EXPECT_EQ(Textlref_CapLineRatio(-2, 0, 3), -683);      // -682.67
    EXPECT_EQ(Textlref_HeightRatio(16, 12), 768);
    EXPECT_EQ(Textlref_WidthRatio(3, 2), 683);
    EXPECT_EQ(Textlref_WidthRatio(0, 2), 0);
    EXPECT_EQ(Textlref_HeightRatio(0, 9), 0);
}

// The shipped references.
const fs::path kCommitted = fs::path(TESSARELLE_SOURCE_DIR) / "resources/Velnor/Learned/Text";

std::string RunTool(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr)
        out += buffer;
    return pclose(p) == 0 ? out : "failed: " + out;
}

bool FontsInstalled(std::initializer_list<const char*> paths) {
    return std::all_of(paths.begin(), paths.end(), [](const char* p) { return fs::exists(p); });
}

constexpr const char* kTrainingFonts[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerifBoldItalic.ttf",
};
constexpr const char* kSchola[] = {
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreschola-regular.otf",
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreschola-bold.otf",
};

TEST_F(TextReferencesTest, ShippedReferencesHoldEveryCharacterInTwelveStyles) {
    fs::copy_file(kCommitted, temp_ / "Learned" / "Text", fs::copy_options::overwrite_existing);
    ASSERT_EQ(Textlref_Load(), nullptr);
    const TextRefHeader& h = Textlref_Header();
    EXPECT_EQ(fs::file_size(kCommitted),
              104u + 112u * h.classCount + 244u * h.mainCount + 104u * h.fastCount + 48u * h.vfastCount);
    // Every character a class; every class a pattern; every style present.
    uint32_t styles = 0;
    std::vector<int> perClass(static_cast<size_t>(Textlref_ClassCount()), 0);
    for (int32_t k = 0; k < Textlref_MainCount(); ++k) {
        const TextRefMain* m = Textlref_Main(k);
        const int32_t r = Textlref_ClassOf(m->character);
        ASSERT_EQ(Textlref_Class(r)->character, m->character) << k;
        ++perClass[static_cast<size_t>(r)];
        EXPECT_EQ(__builtin_popcount(m->styles), 1) << k;
        styles |= m->styles;
        // The bias lies below the least distance any picture can have.
        uint32_t words[kTextRefMainFeatures / 2];
        for (int w = 0; w < kTextRefMainFeatures / 2; ++w)
            words[w] = uint32_t{m->pairs[4 * w]} | uint32_t{m->pairs[4 * w + 1]} << 8 |
                       uint32_t{m->pairs[4 * w + 2]} << 16 | uint32_t{m->pairs[4 * w + 3]} << 24;
        EXPECT_LT(m->bias, static_cast<int32_t>(Edgefeat_BaseCost(words, kTextRefMainFeatures / 2))) << k;
    }
    EXPECT_EQ(styles, 0xFFFu);
    for (size_t r = 0; r < perClass.size(); ++r)
        EXPECT_GT(perClass[r], 0) << "class " << r << " '"
                                  << Textlref_Class(static_cast<int32_t>(r))->character << "'";
    for (int c : std::initializer_list<int>{'a', 'Z', '0', '9', '.', '?', '(', 0x87, 0x88, 0x96, 0x9E, 0xE9,
                                            0xDF, 0xA1})
        EXPECT_EQ(Textlref_Class(Textlref_ClassOf(c))->character, c) << int(c);
    // The groups tile the level below them in order.
    int32_t next = 0;
    for (int32_t j = 0; j < Textlref_FastCount(); ++j) {
        EXPECT_EQ(Textlref_Fast(j)->first, next);
        EXPECT_LT(Textlref_Fast(j)->first, Textlref_Fast(j)->end);
        next = Textlref_Fast(j)->end;
    }
    EXPECT_EQ(next, Textlref_MainCount());
    next = 0;
    for (int32_t i = 0; i < Textlref_VfastCount(); ++i) {
        EXPECT_EQ(Textlref_Vfast(i)->first, next);
        next = Textlref_Vfast(i)->end;
    }
    EXPECT_EQ(next, Textlref_FastCount());
}

TEST_F(TextReferencesTest, TheGeneratorGivesTheCommittedRecords) {
    if (!FontsInstalled({kTrainingFonts[0], kTrainingFonts[1], kTrainingFonts[2]}))
        GTEST_SKIP() << "the training fonts are not installed";
    // The whole file takes the generator half a minute under the sanitizers: a seeded part of it (the
    // classes and main patterns of a few characters) is made here, the whole by make_text_refs.sh.
    // A letter, a wide capital, the flat sign (which some faces lack) and a language's letter.
    const std::vector<int> codes = {'a', 'W', 0x88, 0xE9};
    std::string list;
    for (int c : codes)
        list += (list.empty() ? "" : ",") + std::to_string(c);
    const fs::path out = temp_ / "part";
    ASSERT_EQ(
        RunTool(std::string(TESSARELLE_BIN_DIR) + "/make_text_refs " + out.string() + " --only " + list), "");
    const std::string part = ReadAll(out);
    const std::string whole = ReadAll(kCommitted);
    ASSERT_GE(whole.size(), 104u);
    const int32_t classCount = IntAt(whole, 4), mainCount = IntAt(whole, 12);
    std::string expected;
    for (int c : codes)
        for (int32_t r = 0; r < classCount; ++r)
            if (static_cast<uint8_t>(whole[104 + 112 * static_cast<size_t>(r)]) == c)
                expected += whole.substr(104 + 112 * static_cast<size_t>(r), 112);
    // Main patterns by character, then style.
    const size_t mains = 104 + 112 * static_cast<size_t>(classCount);
    for (int c : codes)
        for (int style = 0; style < 12; ++style)
            for (int32_t k = 0; k < mainCount; ++k) {
                const size_t at = mains + 244 * static_cast<size_t>(k);
                if (static_cast<uint8_t>(whole[at + 8]) == c && IntAt(whole, at + 24) == 1 << style)
                    expected += whole.substr(at, 244);
            }
    EXPECT_GT(part.size(), 6u * 112u);
    EXPECT_TRUE(part == expected)
        << "regenerate with tools/refgen/make_text_refs.sh after a deliberate change";
}

// Draws lines of prose and headings in the face at x-heights 12 to 30 and classifies their characters
// with the writing lines known: at least 95 % must be named rightly.
void ExpectMostCharactersRead(const fs::path& folder, const char* font) {
    if (!fs::exists(font))
        GTEST_SKIP() << font << " (fonts-texgyre) is not installed";
    fs::copy_file(kCommitted, folder / "Learned" / "Text", fs::copy_options::overwrite_existing);
    const std::string report =
        RunTool(std::string(TESSARELLE_BIN_DIR) + "/make_text_refs " + folder.string() + " --check " + font);
    int total = 0, right = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "characters %d right %d", &total, &right), 2) << report;
    std::printf("%s: %s", fs::path(font).filename().c_str(), report.c_str());
    EXPECT_GT(total, 2000);
    EXPECT_GE(right * 100, total * 95) << report;
}

TEST_F(TextReferencesTest, ReadsMostCharactersOfARomanFaceItWasNotMadeFrom) {
    ExpectMostCharactersRead(temp_, kSchola[0]);
}

TEST_F(TextReferencesTest, ReadsMostCharactersOfABoldFaceItWasNotMadeFrom) {
    ExpectMostCharactersRead(temp_, kSchola[1]);
}

TEST_F(TextReferencesTest, DamagedShippedFilesAreRefusedOrReadSafely) {
    const std::string whole = ReadAll(kCommitted);
    ASSERT_GT(whole.size(), 104u);
    const int32_t classCount = IntAt(whole, 4), mainCount = IntAt(whole, 12), fastCount = IntAt(whole, 16);
    const size_t mains = 104 + 112 * size_t(classCount);
    const size_t fasts = mains + 244 * size_t(mainCount);
    const size_t vfasts = fasts + 104 * size_t(fastCount);
    std::mt19937 random(19);
    int refused = 0;
    for (int trial = 0; trial < 40; ++trial) {
        std::string damaged = whole;
        // A count or a range bound set to a wild value.
        const size_t field = trial % 2 == 0
                                 ? fasts + 104 * (random() % fastCount) + 4 * (random() % 2)
                                 : vfasts + 48 * (random() % IntAt(whole, 20)) + 4 * (random() % 2);
        const size_t at = trial % 5 == 0 ? 4 * (1 + random() % 5) : field;
        const int32_t wild[] = {-1, INT32_MAX, INT32_MIN, mainCount + 1, 1 << 20};
        // Every fourth file keeps its counts and ranges and has only the wild biases below.
        if (trial % 4 != 3)
            damaged.replace(at, 4, Int32(wild[random() % 5]));
        // Wild biases, which no length or range check can see.
        for (int32_t k = 0; k < mainCount; k += 7)
            damaged.replace(mains + 244 * size_t(k) + 20, 4, Int32(k % 2 ? INT32_MIN : INT32_MAX));
        {
            std::ofstream out(temp_ / "Learned" / "Text", std::ios::binary | std::ios::trunc);
            out.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
        }
        const char* tag = Textlref_Load();
        if (tag != nullptr) {
            EXPECT_STREQ(tag, "Xrdocrdat");
            EXPECT_EQ(Textlref_MainCount(), 0);
            ++refused;
        } else {
            // Whatever survived must be safe to use, costs included.
            const CandRecord r = Classify(image_, 12, 16);
            for (int c = 0; c < r.count; ++c)
                Cand_Cost(&r, c);
        }
        Textlref_Free();
    }
    EXPECT_GT(refused, 20);
    EXPECT_LE(refused, 30);
}

}  // namespace
