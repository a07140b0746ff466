// Handwritten line removal on a synthetic 300 dpi page: a five-line stave with a stem, a slanted stroke
// and bare line. The pixel-map method removes bare line and keeps the strokes; the marked-page method
// erases short stretches between gaps and leaves a stretch of dpi clean columns; the band and the
// answers for staves without lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "documents/page_buffer.h"
#include "foundation/memory_blocks.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "recognition/recog_state.h"
#include "score/stave_records.h"
#include "score/stave_services.h"

namespace {

constexpr int32_t kWidth = 1216;  // a whole number of words
constexpr int32_t kHeight = 400;
constexpr int32_t kRowBytes = kWidth / 8;
constexpr int32_t kRowWords = kRowBytes / 4 - 1;

class HandwrittenLineRemovalTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_.assign(size_t(kRowBytes) * kHeight, 0);
        saved_ = StaveServices;
        StaveServices = StaveServiceState{};
        RecogState = RecogStateRecord{};
        RecogPageBuffer.resolution = 300;
        RecogPageBuffer.picture = PagePicture{page_.data(), kRowBytes, kWidth, kHeight};
        RecogPageBuffer.sampled[0] = 0;
        stave_ = StaveRecord{};
        stave_.leftX = 100, stave_.rightX = 1100, stave_.topY = 101, stave_.bottomY = 181, stave_.lines = 5;
        stave_.valueB = 3, stave_.middleX = 600, stave_.middleY = 101, stave_.rightY = 101;
        stave_.linkA = stave_.linkB = -1;
    }
    void TearDown() override {
        StaveServices = saved_;
        RecogState = RecogStateRecord{};
        RecogPageBuffer.picture = PagePicture{};
    }
    void Set(int32_t x, int32_t y) { page_[size_t(y) * kRowBytes + size_t(x / 8)] |= uint8_t(1u << (x % 8)); }
    static bool Ink(const std::vector<uint8_t>& p, int32_t x, int32_t y) {
        return (p[size_t(y) * kRowBytes + size_t(x / 8)] >> (x % 8) & 1) != 0;
    }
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
    std::vector<uint8_t> page_;
    StaveRecord stave_{};
    StaveServiceState saved_;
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

}  // namespace
