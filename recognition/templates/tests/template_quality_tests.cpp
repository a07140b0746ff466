// How the committed templates read symbols they were not made from: test-suite pieces that LilyPond
// engraved at a stave gap the generator never draws at, their stave lines left out as after line
// removal, cut at the glyph boxes LilyPond's own SVG gives (tests/data/quality, made by
// tools/templates/render_quality_pages.sh). Clefs, rests, time signatures and key-signature accidentals
// must score their own class at 91 or more (the 8 x 8 accidentals 92) and seldom another class so. Each
// test prints its table, so that a change of the generator shows its effect.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The box a little widened for the rendering's rounding, then trimmed to its ink, as the stages trim.
bool Trimmed(const Page& p, Cut* c) {
    int32_t l = c->left - 1, t = c->top - 1, r = c->right + 1, b = c->bottom + 1;
    Bitmap_TrimBox(p.bits.data(), p.rowWords, p.width, p.height, &l, &t, &r, &b);
    if (r < l || b < t) {
        return false;
    }
    c->left = l, c->top = t, c->right = r, c->bottom = b;
    return true;
}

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
    {"accidentals.flat", {16, 129}},
    {"accidentals.sharp", {17, 128}},
    {"accidentals.natural", {130}},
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
                uint8_t sample[2 + 64] = {};
                Bitmap_SampleGrid(p.bits.data(), c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1,
                                  p.rowWords, columns, rows, 8, rows == 16 ? 4 : 8, 2, rows == 16 ? 1 : 2,
                                  sample);
                int32_t bestOwn = 0, bestOther = 0, bestCode = -1, best = -1;
                for (int32_t g = firstGroup; g < block->count; g += 8) {
                    const uint8_t* r = block->records + size_t(g) * size_t(size);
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

}  // namespace
