// Handwritten line removal on a synthetic 300 dpi page: a five-line stave with a stem, a slanted stroke
// and bare line. The pixel-map method removes bare line and keeps the strokes; the marked-page method
// erases short stretches between gaps and leaves a stretch of dpi clean columns; the band and the
// answers for staves without lines.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/memory_blocks.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "recognition/line_removal/tests/line_removal_test_page.h"

namespace {

class HandwrittenLineRemovalTest : public LineRemovalPageTest {
protected:
    void Set(int32_t x, int32_t y) { SetBit(x, y); }
    // Lines 3 pixels thick on rows 100 + 20j .. 102 + 20j, from x0 to x1.
    void Lines(int32_t x0, int32_t x1) {
        for (int32_t j = 0; j < 5; ++j) {
            for (int32_t y = 100 + 20 * j; y < 103 + 20 * j; ++y) {
                for (int32_t x = x0; x < x1; ++x) {
                    Set(x, y);
                }
            }
        }
    }
    int32_t Run(std::vector<uint8_t>* work, int32_t* rows, void** band = nullptr) {
        return Stave_EraseLinesHandwritten(page_.data(), work->data(), kRowWords, band, &stave_, 1, 0, rows);
    }
};

TEST_F(HandwrittenLineRemovalTest, PixelMapRemovesBareLineAndKeepsStemsAndSlantedStrokes) {
    Lines(100, 1100);
    std::vector<std::pair<int32_t, int32_t>> strokes;
    for (int32_t y = 60; y < 220; ++y) {  // a stem 3 pixels wide across every line
        for (int32_t x = 400; x < 403; ++x) {
            Set(x, y), strokes.push_back({x, y});
        }
    }
    for (int32_t k = 0; k < 60; ++k) {  // a stroke rising at 30 degrees through the second line
        const int32_t x = 700 + int32_t(k * std::cos(M_PI / 6)), y = 150 - int32_t(k * std::sin(M_PI / 6));
        for (int32_t d = 0; d < 3; ++d) {
            Set(x + d, y), strokes.push_back({x + d, y});
        }
    }
    std::vector<uint8_t> work = page_;
    int32_t rows = 0;
    EXPECT_EQ(Run(&work, &rows), 0);
    EXPECT_EQ(rows, kHeight);
    int32_t kept = 0;
    for (auto [x, y] : strokes) {
        kept += Ink(work, x, y) ? 1 : 0;
    }
    EXPECT_GE(kept * 100, int32_t(strokes.size()) * 98);
    for (int32_t y = 60; y < 220; ++y) {
        EXPECT_TRUE(Ink(work, 401, y)) << y;  // the stem is never cut
    }
    int32_t bare = 0, gone = 0;
    for (int32_t j = 0; j < 5; ++j) {
        for (int32_t x = 120; x < 1080; ++x) {
            if (std::abs(x - 401) < 20 || (x > 690 && x < 770)) {
                continue;
            }
            for (int32_t y = 100 + 20 * j; y < 103 + 20 * j; ++y) {
                ++bare;
                gone += Ink(work, x, y) ? 0 : 1;
            }
        }
    }
    EXPECT_GE(gone * 100, bare * 95);
}

TEST_F(HandwrittenLineRemovalTest, MarkedPageErasesShortStretchesAndLeavesLongOnes) {
    RecogState.pageIsHandwritten = 1;
    // Lines broken every 5 columns from 100 to 400, then a gap and 350 clean columns, then a gap.
    for (int32_t x0 = 100; x0 < 400; x0 += 5) {
        Lines(x0, x0 + 4);
    }
    Lines(402, 752);
    std::vector<uint8_t> work = page_;
    int32_t rows = 0;
    EXPECT_EQ(Run(&work, &rows), 0);
    EXPECT_EQ(rows, kHeight);
    int32_t shortLeft = 0, longLeft = 0;
    for (int32_t x = 110; x < 390; ++x) {
        shortLeft += Ink(work, x, 141) ? 1 : 0;
    }
    for (int32_t x = 402; x < 752; ++x) {
        longLeft += Ink(work, x, 141) ? 1 : 0;
    }
    EXPECT_LE(shortLeft, 280 * 5 / 100);
    EXPECT_EQ(longLeft, 350);  // 300 clean columns in a row are not erased
}

TEST_F(HandwrittenLineRemovalTest, BandsAndStavesWithoutLines) {
    Lines(100, 1100);
    std::vector<uint8_t> work = page_;
    int32_t rows = 0;
    void* band = nullptr;
    // The band: one stave height above and below the stave.
    EXPECT_EQ(Run(&work, &rows, &band), 101 - 80);
    EXPECT_EQ(rows, 181 + 80 - 21);
    ASSERT_NE(band, nullptr);
    // Rows of the band hold the page's rows from its first, with the lines removed.
    const auto* b = static_cast<const uint8_t*>(band);
    EXPECT_EQ(b[size_t(141 - 21) * kRowBytes + 500 / 8] & (1 << (500 % 8)), 0);
    Mem_Free(&band);
    RecogState.pageIsHandwritten = 1;
    EXPECT_EQ(Run(&work, &rows, &band), 21);
    Mem_Free(&band);

    stave_.lines = 0;
    work = page_;
    for (uint8_t marked : {0, 1}) {
        RecogState.pageIsHandwritten = marked;
        EXPECT_EQ(Run(&work, &rows), 0);
        EXPECT_EQ(rows, kHeight);
        EXPECT_TRUE(work == page_);
    }
}

// A real engraved page with hand-like strokes drawn across its staves (3 pixels wide, slants of 12 to 70
// degrees and a hook), not marked handwritten: the strokes keep their pixels, and
// the bare line between the page's own symbols goes.
TEST(HandwrittenLineRemovalPage, StrokesStayAndBareLineGoes) {
    TIFF* tiff =
        TIFFOpen((std::string(TESSARELLE_SOURCE_DIR) + "/engine/staves/tests/data/01a.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    const int32_t width = int32_t(w), height = int32_t(h), rowBytes = int32_t((w + 31) / 32 * 4);
    std::vector<uint8_t> page(size_t(rowBytes) * h, 0);
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tiff)));
    std::vector<int32_t> rowInk(h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        TIFFReadScanline(tiff, line.data(), y);
        for (uint32_t x = 0; x < w; ++x) {
            if ((line[x / 8] >> (7 - x % 8) & 1) != 0) {
                page[size_t(y) * size_t(rowBytes) + x / 8] |= uint8_t(1u << (x % 8));
                ++rowInk[y];
            }
        }
    }
    TIFFClose(tiff);
    auto ink = [&](const std::vector<uint8_t>& p, int32_t x, int32_t y) {
        return (p[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (x % 8) & 1) != 0;
    };
    std::vector<std::pair<int32_t, int32_t>> lines;
    for (int32_t y = 0; y < height; ++y) {
        if (rowInk[size_t(y)] * 2 > width && (y == 0 || rowInk[size_t(y - 1)] * 2 <= width)) {
            int32_t end = y;
            while (end + 1 < height && rowInk[size_t(end + 1)] * 2 > width) {
                ++end;
            }
            lines.push_back({y, end});
        }
    }
    ASSERT_GE(lines.size(), 5u);
    std::vector<StaveRecord> staves;
    for (size_t s = 0; s + 4 < lines.size(); s += 5) {
        StaveRecord r{};
        const int32_t top = (lines[s].first + lines[s].second) / 2;
        int32_t left = 0, right = width - 1;
        while (left < width && !ink(page, left, top)) {
            ++left;
        }
        while (right > 0 && !ink(page, right, top)) {
            --right;
        }
        r.leftX = int16_t(left), r.rightX = int16_t(right + 1), r.topY = int16_t(top);
        r.bottomY = int16_t((lines[s + 4].first + lines[s + 4].second) / 2), r.lines = 5;
        r.valueB = int16_t(lines[s].second - lines[s].first + 1);
        r.middleX = int16_t((left + right) / 2), r.middleY = r.topY, r.rightY = r.topY,
        r.linkA = r.linkB = -1;
        staves.push_back(r);
    }
    // The strokes, each a list of pixels, drawn in gaps of the first stave's top lines away from its symbols.
    const StaveRecord& first = staves[0];
    const int32_t gap = (first.bottomY - first.topY) / 4;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> strokes;
    auto pen = [&](std::vector<std::pair<int32_t, int32_t>>* stroke, double x, double y) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                stroke->push_back({int32_t(x) + dx, int32_t(y) + dy});
            }
        }
    };
    int32_t x0 = first.leftX + (first.rightX - first.leftX) / 4;
    for (double slant : {12.0, 20.0, 45.0, 70.0}) {
        std::vector<std::pair<int32_t, int32_t>> stroke;
        const double c = std::cos(slant * M_PI / 180), s = std::sin(slant * M_PI / 180);
        for (double k = 0; k < 2.5 * gap / s && k < 6 * gap; k += 0.5) {
            pen(&stroke, x0 + k * c, first.topY + 1.5 * gap - k * s);
        }
        strokes.push_back(stroke);
        x0 += 7 * gap;
    }
    {  // a hook: down across a line, then curving back up
        std::vector<std::pair<int32_t, int32_t>> stroke;
        for (double a = 0; a < M_PI; a += 0.02) {
            pen(&stroke, x0 + gap * (1 - std::cos(a)), first.topY + 0.5 * gap + 1.2 * gap * std::sin(a));
        }
        strokes.push_back(stroke);
    }
    std::vector<uint8_t> drawn = page;
    std::vector<bool> covered(size_t(width) * size_t(height), false);
    for (const auto& stroke : strokes) {
        for (auto [x, y] : stroke) {
            drawn[size_t(y) * size_t(rowBytes) + size_t(x / 8)] |= uint8_t(1u << (x % 8));
            covered[size_t(y) * size_t(width) + size_t(x)] = true;
        }
    }
    const StaveServiceState saved = StaveServices;
    StaveServices = StaveServiceState{};
    RecogState = RecogStateRecord{};
    RecogPageBuffer.resolution = 300;
    RecogPageBuffer.picture = PagePicture{drawn.data(), rowBytes, width, height};
    std::vector<uint8_t> work = drawn;
    for (size_t s = 0; s < staves.size(); ++s) {
        int32_t rows = 0;
        Stave_EraseLinesHandwritten(drawn.data(), work.data(), rowBytes / 4 - 1, nullptr, staves.data(),
                                    int32_t(staves.size()), int32_t(s), &rows);
    }
    StaveServices = saved;
    RecogPageBuffer.picture = PagePicture{};
    int32_t total = 0, kept = 0;
    for (const auto& stroke : strokes) {
        int32_t k = 0;
        for (auto [x, y] : stroke) {
            ++total;
            k += ink(work, x, y) ? 1 : 0;
        }
        kept += k;
    }
    EXPECT_GE(kept * 100, total * 98);
    // Bare line: line pixels of the page whose column holds nothing else within two gaps, and no stroke.
    int64_t bare = 0, gone = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const StaveRecord& r = staves[l / 5];
        for (int32_t x = r.leftX + 2 * gap; x < r.rightX - 2 * gap; ++x) {
            bool alone = true;
            for (int32_t y = lines[l].first - gap / 2; y <= lines[l].second + gap / 2 && alone; ++y) {
                alone = (y >= lines[l].first && y <= lines[l].second) || !ink(drawn, x, y);
                alone = alone && !covered[size_t(y) * size_t(width) + size_t(x)];
            }
            for (int32_t y = lines[l].first; alone && y <= lines[l].second; ++y) {
                ++bare;
                gone += ink(work, x, y) ? 0 : 1;
            }
        }
    }
    ASSERT_GT(bare, 1000);
    EXPECT_GE(gone * 100, bare * 95);
}

}  // namespace
