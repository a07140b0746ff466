// How the committed templates read symbols they were not made from: test-suite pieces that LilyPond
// engraved at a stave gap the generator never draws at, their stave lines left out as after line
// removal, cut at the glyph boxes of the PostScript they were rendered from (tests/data/quality, made by
// tools/templates/render_quality_pages.sh). Clefs, rests, time signatures and key-signature accidentals
// must score their own class at 91 or more (the 8 x 8 accidentals 92) and seldom another class so; fret
// digits must read as themselves at 100; black heads must reach the notation entry's 90, minims and
// empty places must not. Each test prints its table, so that a change of the generator shows its effect.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "recognition/characters/char_templates.h"
#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/recognition_data.h"
#include "recognition/templates/template_files.h"
#include "recognition/templates/template_matching.h"
#include "recognition/tests/prep_test_support.h"

namespace {

struct Page {
    int32_t width = 0, height = 0, rowWords = 0;
    std::vector<uint8_t> bits;  // 1 = ink, leftmost pixel in bit 0, rows of rowWords + 1 words
};

struct Cut {
    std::string glyph;
    int32_t left, top, right, bottom;  // inclusive
};

const std::string kData = std::string(TESSARELLE_SOURCE_DIR) + "/recognition/templates/tests/data/quality/";

Page ReadPage(const std::string& name) {
    Page p;
    TIFF* tiff = TIFFOpen((kData + name + ".tif").c_str(), "r");
    if (tiff == nullptr) {
        return p;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    p.width = int32_t(w), p.height = int32_t(h), p.rowWords = int32_t((w + 31) / 32) - 1;
    const size_t rowBytes = size_t(p.rowWords + 1) * 4;
    p.bits.assign(rowBytes * h, 0);
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tiff)));
    for (uint32_t y = 0; y < h; ++y) {
        TIFFReadScanline(tiff, line.data(), y);
        for (uint32_t x = 0; x < w; ++x) {
            const bool set = (line[x / 8] >> (7 - x % 8) & 1) != 0;
            if (set == (photometric == PHOTOMETRIC_MINISWHITE)) {
                p.bits[y * rowBytes + x / 8] |= uint8_t(1u << (x % 8));
            }
        }
    }
    TIFFClose(tiff);
    return p;
}

std::vector<Cut> ReadCuts(const std::string& name) {
    std::vector<Cut> cuts;
    std::ifstream in(kData + name + ".boxes");
    Cut c;
    while (in >> c.glyph >> c.left >> c.top >> c.right >> c.bottom) {
        cuts.push_back(c);
    }
    return cuts;
}

// The box trimmed to its ink, as the stages trim. The box already takes in the rendering's rounding.
bool Trimmed(const Page& p, Cut* c) {
    int32_t l = c->left, t = c->top, r = c->right, b = c->bottom;
    Bitmap_TrimBox(p.bits.data(), p.rowWords, p.width, p.height, &l, &t, &r, &b);
    if (r < l || b < t) {
        return false;
    }
    c->left = l, c->top = t, c->right = r, c->bottom = b;
    return true;
}

// The stave gap of the pages in pixels.
constexpr int32_t kQualityGap = 20;

constexpr const char* kPages[] = {"12a-1", "02a-1", "13a-1", "11a-1", "71e-1", "01a-1"};

// The classes of the stave symbols' glyphs: their template codes (the 8 x 8 block holds the flat and the
// sharp twice, as key-signature and as note accidentals).
const std::map<std::string, std::set<int>> kBigClasses = {
    {"clefs.G", {2}},  {"clefs.G_change", {2}}, {"clefs.F", {8}},      {"clefs.F_change", {8}},
    {"clefs.C", {5}},  {"clefs.C_change", {5}}, {"rests.2", {69}},     {"rests.3", {68}},
    {"rests.4", {67}}, {"two", {34}},           {"three", {35}},       {"four", {36}},
    {"six", {38}},     {"eight", {40}},         {"timesig.C44", {42}}, {"timesig.C22", {43}},
};
const std::map<std::string, std::set<int>> kSmallClasses = {
    {"accidentals.flat", {16, 130}},
    {"accidentals.sharp", {17, 129}},
    {"accidentals.natural", {128}},
    {"accidentals.doublesharp", {131}},
};

class TemplateQuality : public prep_test::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        ASSERT_TRUE(RecognitionData_Load());
        for (const char* name : kPages) {
            pages_[name] = ReadPage(name);
            ASSERT_GT(pages_[name].width, 0) << name;
            cuts_[name] = ReadCuts(name);
        }
    }
    void TearDown() override {
        RecognitionData_Free();
        PrepTest::TearDown();
    }

    // For each cut of a class of the block: its own class's best score and the best of any other class;
    // prints the confusion table. Answers the share (per cent) of cuts at or above pass as themselves,
    // and of cuts at or above pass as another class.
    void Confusion(int columns, int rows, const std::map<std::string, std::set<int>>& classes, int32_t pass,
                   double* ownShare, double* otherShare) {
        const TemplateBlock* block = TemplateStore_Block(columns, rows);
        ASSERT_TRUE(block != nullptr && block->records != nullptr);
        const int32_t size = columns * rows / 2 + 8;
        const int32_t firstGroup = rows == 16 ? 8 : 0;    // the sweep never visits the first group
        std::map<std::string, std::map<int, int>> table;  // glyph -> best code -> cuts
        int32_t total = 0, own = 0, other = 0;
        for (const char* name : kPages) {
            const Page& p = pages_[name];
            for (Cut c : cuts_[name]) {
                const auto found = classes.find(c.glyph);
                if (found == classes.end() || !Trimmed(p, &c)) {
                    continue;
                }
                // The accidental searches sample gap-square windows down the accidental, from its left
                // edge: the best of them is what they find. The large symbols are sampled whole.
                int32_t bestOwn = 0, bestOther = 0, bestCode = -1, best = -1;
                const bool windows = rows == 8;
                const int32_t lastTop = windows ? std::max(c.top, c.bottom + 1 - kQualityGap) : c.top;
                for (int32_t top = c.top; top <= lastTop; ++top) {
                    uint8_t sample[2 + 64] = {};
                    const int32_t w = windows ? kQualityGap : c.right - c.left + 1;
                    const int32_t h = windows ? kQualityGap : c.bottom - c.top + 1;
                    Bitmap_SampleGrid(p.bits.data(), c.left, top, w, h, p.rowWords, columns, rows, 8,
                                      rows == 16 ? 4 : 8, 2, rows == 16 ? 1 : 2, sample);
                    for (int32_t g = firstGroup; g < block->count; g += 8) {
                        const uint8_t* r = block->records + size_t(g) * size_t(size);
                        if (windows && r[0] == 15) {
                            continue;  // the implied clef's class entry, never matched
                        }
                        const int32_t score = rows == 16
                                                  ? Template_BestMatch72(sample, r, block->count - g, 101, 0)
                                                  : Template_BestMatch40(sample, r, block->count - g, 105, 0);
                        if (found->second.count(r[0]) != 0) {
                            bestOwn = std::max(bestOwn, score);
                        } else {
                            bestOther = std::max(bestOther, score);
                        }
                        if (score > best) {
                            best = score;
                            bestCode = r[0];
                        }
                    }
                }
                ++total;
                own += bestOwn >= pass ? 1 : 0;
                other += bestOther >= pass ? 1 : 0;
                ++table[c.glyph][best >= pass ? bestCode : -1];
            }
        }
        std::printf("%d x %d: %d cuts, %d score their own class at %d or more, %d another class\n", columns,
                    rows, total, own, pass, other);
        for (const auto& [glyph, codes] : table) {
            std::printf("  %-24s", glyph.c_str());
            for (const auto& [code, n] : codes) {
                if (code < 0) {
                    std::printf("  below:%d", n);
                } else {
                    std::printf("  %d:%d", code, n);
                }
            }
            std::printf("\n");
        }
        ASSERT_GT(total, 0);
        *ownShare = 100.0 * own / total;
        *otherShare = 100.0 * other / total;
    }

    std::map<std::string, Page> pages_;
    std::map<std::string, std::vector<Cut>> cuts_;
};

TEST_F(TemplateQuality, StaveSymbolsScoreTheirOwnClass) {
    double own = 0, other = 0;
    Confusion(8, 16, kBigClasses, 91, &own, &other);
    EXPECT_GE(own, 95.0);
    EXPECT_LE(other, 2.0);
    Confusion(8, 8, kSmallClasses, 92, &own, &other);
    EXPECT_GE(own, 95.0);
    EXPECT_LE(other, 2.0);
}

TEST_F(TemplateQuality, FretDigitsReadAsThemselves) {
    int32_t total = 0, right = 0;
    std::map<char, std::map<int, int>> table;
    const Page& p = pages_["71e-1"];
    for (Cut c : cuts_["71e-1"]) {
        if (c.glyph.rfind("digit.", 0) != 0 || !Trimmed(p, &c)) {
            continue;
        }
        const char digit = c.glyph.back();
        uint8_t result[2] = {};
        const int32_t score = CharTemplate_BestMatch(p.bits.data(), p.rowWords, p.height, c.left, c.top,
                                                     c.right + 1, c.bottom + 1, result, false, false);
        ++total;
        right += score == 100 && result[0] == uint8_t(digit) ? 1 : 0;
        ++table[digit][score == 100 ? result[0] : -1];
    }
    std::printf("fret digits: %d of %d read as themselves at 100\n", right, total);
    for (const auto& [digit, codes] : table) {
        std::printf("  %c", digit);
        for (const auto& [code, n] : codes) {
            std::printf(code < 0 ? "  below:%d" : "  '%c':%d", code < 0 ? n : code, n);
        }
        std::printf("\n");
    }
    ASSERT_GT(total, 20);
    EXPECT_GE(right * 100, total * 95);
}

TEST_F(TemplateQuality, BlackHeadsReachTheHeadEntryAndMinimsAndSpacesDoNot) {
    RunWorkList a, b;
    std::map<std::string, std::vector<int32_t>> found;
    for (const char* name : kPages) {
        const Page& p = pages_[name];
        for (Cut c : cuts_[name]) {
            if (c.glyph != "noteheads.s2" && c.glyph != "noteheads.s1") {
                continue;
            }
            // The head's own box, and the place of the same size three head widths to its right.
            const int32_t w = c.right - c.left + 1;
            Cut space = c;
            space.left += 3 * w, space.right += 3 * w;
            for (const auto& [label, box] : {std::pair<std::string, Cut>{c.glyph, c}, {"space", space}}) {
                if (box.right >= p.width) {
                    continue;
                }
                uint8_t cells[64] = {};
                Bitmap_SampleLevels(p.bits.data(), p.rowWords, box.left, box.top, box.right - box.left + 1,
                                    box.bottom - box.top + 1, 8, 8, cells);
                std::vector<uint8_t> profile(size_t(RunProfile_MaxBytes(8, 8)));
                RunProfile_Build(cells, 8, 8, NotationData.levels[1], profile.data());
                uint8_t grade = 0;
                found[label].push_back(MusicBlock_Confidence(0, profile.data(), &grade, &a, &b));
            }
        }
    }
    for (const auto& [label, scores] : found) {
        int32_t high = 0;
        for (int32_t s : scores) {
            high += s >= 90 ? 1 : 0;
        }
        std::printf("%-14s %zu cuts, %d reach 90\n", label.c_str(), scores.size(), high);
    }
    ASSERT_GE(found["noteheads.s2"].size(), 20u);
    ASSERT_GE(found["noteheads.s1"].size(), 20u);
    int32_t black = 0;
    for (int32_t s : found["noteheads.s2"]) {
        black += s >= 90 ? 1 : 0;
    }
    EXPECT_GE(black * 100, int32_t(found["noteheads.s2"].size()) * 95);
    for (const char* label : {"noteheads.s1", "space"}) {
        int32_t high = 0;
        for (int32_t s : found[label]) {
            high += s >= 90 ? 1 : 0;
        }
        EXPECT_LE(high * 100, int32_t(found[label].size()) * 2) << label;
    }
}

}  // namespace
