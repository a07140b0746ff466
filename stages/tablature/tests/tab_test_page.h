// A white page with a six-line tablature stave (lines 100 to 200, gap 20, two pixels thick) on which
// tests stamp printed characters, and the committed character templates loaded for reading them. The
// characters are the committed renders in tests/data of the bold serif digits, cross and I of tablature
// (DejaVu Serif Bold, 30 px at 72 dpi, about 22 pixels high; made with `convert -density 72 -font
// DejaVuSerif-Bold.ttf -pointsize 30 label:C -threshold 50% -trim +repage serif_bold_C.pbm`).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "platform/roots/roots.h"
#include "recognition/characters/char_templates.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

struct Glyph {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> ink;  // one byte a pixel
};

// Reads a binary PBM (P4) fixture; an empty glyph when it cannot be read.
inline Glyph LoadGlyph(char c) {
    const std::string path =
        std::string(TESSARELLE_SOURCE_DIR) + "/stages/tablature/tests/data/serif_bold_" + c + ".pbm";
    Glyph g;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return g;
    }
    if (std::fscanf(f, "P4 %d %d", &g.width, &g.height) != 2 || std::fgetc(f) == EOF || g.width <= 0 ||
        g.height <= 0 || g.width > 200 || g.height > 200) {
        std::fclose(f);
        return Glyph{};
    }
    const int32_t rowBytes = (g.width + 7) / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    g.ink.assign(size_t(g.width) * g.height, 0);
    for (int32_t y = 0; y < g.height; ++y) {
        if (std::fread(row.data(), 1, row.size(), f) != row.size()) {
            std::fclose(f);
            return Glyph{};
        }
        for (int32_t x = 0; x < g.width; ++x) {
            g.ink[size_t(y) * g.width + x] = (row[size_t(x / 8)] >> (7 - x % 8)) & 1;
        }
    }
    std::fclose(f);
    return g;
}

class TabTestPage : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 700;
    static constexpr int32_t kHeight = 320;
    static constexpr int32_t kRowWords = (kWidth + 31) / 32 - 1;
    static constexpr int32_t kRowBytes = 4 * (kRowWords + 1);
    static constexpr int32_t kTop = 100;
    static constexpr int32_t kGap = 20;

    void SetUp() override {
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        CharTemplates_Load();
        RecogScale = RecognitionScaleSettings{};
        RecogScale.HandwritingPass = true;
        RecogScale.handwriting = {kWidth, kHeight, 300};
        bits_.assign(size_t(kRowBytes) * kHeight, 0);
        stave_ = StaveRecord{};
        stave_.leftX = 40;
        stave_.rightX = 600;
        stave_.topY = kTop;
        stave_.bottomY = kTop + 5 * kGap;
        stave_.rightY = kTop;
        stave_.lines = 6;
        stave_.valueB = 2;
        stave_.kind = kStaveTablature;
        stave_.linkA = stave_.linkB = -1;
    }
    void TearDown() override {
        CharTemplates_Free();
        Roots_SetResources("");
        RecogScale = RecognitionScaleSettings{};
    }

    BitPage Page() const { return BitPage{bits_.data(), kRowWords, kWidth, kHeight}; }
    void Set(int32_t x, int32_t y, bool ink = true) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
            uint8_t& b = bits_[size_t(y) * kRowBytes + size_t(x / 8)];
            b = ink ? uint8_t(b | (1u << (x & 7))) : uint8_t(b & ~(1u << (x & 7)));
        }
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool ink = true) {  // inclusive
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                Set(x, y, ink);
            }
        }
    }
    int32_t LineY(int32_t line) const { return kTop + kGap * line; }
    void Lines() {
        for (int32_t k = 0; k < stave_.lines; ++k) {
            Fill(stave_.leftX, LineY(k), stave_.rightX, LineY(k) + 1);
        }
    }
    // Stamps the character with its left edge at x, centred on line `line`; answers its right edge + 1.
    // With `knockout` the line is cleared behind it first, as engravers print fret numbers.
    int32_t Stamp(char c, int32_t x, int32_t line, bool knockout = false) {
        const Glyph g = LoadGlyph(c);
        EXPECT_GT(g.width, 0) << "fixture for " << c;
        const int32_t top = LineY(line) + 1 - g.height / 2;
        if (knockout) {
            Fill(x - 2, top, x + g.width + 1, top + g.height - 1, false);
        }
        for (int32_t y = 0; y < g.height; ++y) {
            for (int32_t k = 0; k < g.width; ++k) {
                if (g.ink[size_t(y) * g.width + k] != 0) {
                    Set(x + k, top + y);
                }
            }
        }
        return x + g.width;
    }

    std::vector<uint8_t> bits_;
    StaveRecord stave_{};
};
