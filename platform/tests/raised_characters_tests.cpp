// Setting raised characters down on the line before the engine reads it: the shapes of a line are drawn as
// blocks (a capital 40 px tall, raised suffixes, an accent over a letter, a quote mark), and each block's
// ink is found again afterwards in its own columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/ocr/ocr_kit.h"

namespace {

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 80;

struct Block {
    int32_t left, top, right, bottom;  // inclusive
    int32_t down;                      // how far the block should move
};

struct Case {
    const char* what;
    std::vector<Block> blocks;
    bool moved;
};

std::vector<uint8_t> Draw(const std::vector<Block>& blocks) {
    std::vector<uint8_t> image(size_t(kWidth) * kHeight, 255);
    for (const Block& b : blocks) {
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            for (int32_t x = b.left; x <= b.right; ++x) {
                image[size_t(y) * kWidth + size_t(x)] = 0;
            }
        }
    }
    return image;
}

// The top and bottom row of the ink in the block's columns, above the given row limit.
std::pair<int32_t, int32_t> InkRows(const std::vector<uint8_t>& image, const Block& b, int32_t below = 0) {
    int32_t top = kHeight, bottom = -1;
    for (int32_t y = below; y < kHeight; ++y) {
        for (int32_t x = b.left; x <= b.right; ++x) {
            if (image[size_t(y) * kWidth + size_t(x)] < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return {top, bottom};
}

// The capital "C" of every case: rows 20 to 59, baseline 59.
constexpr Block kCapital{10, 20, 39, 59, 0};

TEST(RaisedCharacters, RunsMoveOntoTheBaselineOfTheLetterBefore) {
    const std::vector<Case> cases = {
        {"a raised digit, as C5", {kCapital, {44, 10, 57, 31, 28}}, true},
        {"a raised run with a descender (lyd): the run's most common bottom goes to the baseline",
         {kCapital, {44, 10, 48, 31, 28}, {52, 16, 60, 45, 28}, {64, 10, 72, 31, 28}},
         true},
        {"two runs, a full-size letter between them",
         {kCapital, {44, 12, 55, 30, 29}, {60, 25, 80, 59, 0}, {85, 14, 96, 34, 25}},
         true},
        {"a tall sharp between raised digits (7#5) moves with them",
         {kCapital, {44, 12, 55, 32, 27}, {58, 5, 66, 46, 27}, {70, 12, 80, 32, 27}},
         true},
        {"a tall shape low on the line after the base letter is no superscript",
         {kCapital, {44, 5, 52, 46, 0}},
         false},
        {"a line that begins with a descender (p, a, t) lifts nothing",
         {{10, 30, 30, 69, 0}, {34, 30, 48, 57, 0}, {52, 22, 60, 57, 0}},
         false},
        {"a quote mark is too small", {kCapital, {44, 12, 48, 24, 0}}, false},
        {"a shape low on the line is no superscript", {kCapital, {44, 30, 57, 52, 0}}, false},
        {"an accent over a letter stays with it",
         {kCapital, {44, 35, 60, 59, 0}, {46, 10, 58, 30, 0}},
         false},
        {"nothing before the base letter moves", {{2, 5, 6, 19, 0}, {10, 20, 39, 59, 0}}, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = Draw(c.blocks);
        EXPECT_EQ(OcrKit_LowerRaisedCharacters(&image, kWidth, kHeight), c.moved) << c.what;
        for (const Block& b : c.blocks) {
            // An accent shares its columns with its letter: look only above the letter.
            const bool over = std::any_of(c.blocks.begin(), c.blocks.end(), [&](const Block& o) {
                return &o != &b && o.left <= b.right && b.left <= o.right && o.top > b.bottom;
            });
            const auto [top, bottom] = InkRows(image, b);
            if (over) {
                EXPECT_EQ(top, b.top) << c.what;
                continue;
            }
            const bool shared = std::any_of(c.blocks.begin(), c.blocks.end(), [&](const Block& o) {
                return &o != &b && o.left <= b.right && b.left <= o.right;
            });
            if (!shared) {
                EXPECT_EQ(top, b.top + b.down) << c.what << " block at " << b.left;
                EXPECT_EQ(bottom, b.bottom + b.down) << c.what << " block at " << b.left;
            }
        }
    }
}

TEST(RaisedCharacters, EmptyOrDamagedImagesAreLeftAlone) {
    std::vector<uint8_t> blank(size_t(kWidth) * kHeight, 255);
    EXPECT_FALSE(OcrKit_LowerRaisedCharacters(&blank, kWidth, kHeight));
    EXPECT_TRUE(std::all_of(blank.begin(), blank.end(), [](uint8_t v) { return v == 255; }));
    std::vector<uint8_t> small(10, 0);
    EXPECT_FALSE(OcrKit_LowerRaisedCharacters(&small, kWidth, kHeight));
    EXPECT_FALSE(OcrKit_LowerRaisedCharacters(nullptr, kWidth, kHeight));
    EXPECT_FALSE(OcrKit_LowerRaisedCharacters(&small, 0, 0));
    // A raised shape at the very top of a one-row-short image still lands inside it.
    std::vector<uint8_t> edge = Draw({{10, 40, 39, 79, 0}, {44, 0, 57, 20, 0}});
    EXPECT_TRUE(OcrKit_LowerRaisedCharacters(&edge, kWidth, kHeight));
    EXPECT_EQ(InkRows(edge, {44, 0, 57, 20, 0}).second, 79);
}

// Random ink of random sizes, under the sanitizers: nothing is written outside the image, and an image
// with nothing raised comes back unchanged.
TEST(RaisedCharacters, RandomInkStaysInsideTheImage) {
    std::mt19937 random(28);
    for (int round = 0; round < 200; ++round) {
        const int32_t width = 1 + int32_t(random() % 120), height = 1 + int32_t(random() % 60);
        std::vector<uint8_t> image(size_t(width) * size_t(height));
        const uint32_t inkShare = random() % 100;
        for (uint8_t& v : image) {
            v = random() % 100 < inkShare ? uint8_t(random() % 128) : uint8_t(128 + random() % 128);
        }
        const std::vector<uint8_t> before = image;
        const bool moved = OcrKit_LowerRaisedCharacters(&image, width, height);
        EXPECT_EQ(image.size(), before.size());
        if (!moved) {
            EXPECT_EQ(image, before) << "round " << round;
        }
    }
}

}  // namespace
