// The template-making transforms, each on one pixel (or a block) of a 16 x 16 bitmap, and the eight
// variant records of a class.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "recognition/templates/bitmap_transforms.h"

namespace {

constexpr int32_t kSize = 16;
constexpr int32_t kRowBytes = 4;  // one 32-bit word a row

using Points = std::set<std::pair<int32_t, int32_t>>;
using TransformFn = void (*)(uint8_t**, uint8_t**, int32_t, int32_t, int32_t);

Points Apply(TransformFn transform, const Points& ink) {
    std::vector<uint8_t> a(size_t(kRowBytes * kSize), 0);
    std::vector<uint8_t> b(size_t(kRowBytes * kSize), 0xFF);
    for (const auto& [x, y] : ink) {
        a[size_t(y * kRowBytes + x / 8)] |= uint8_t(1 << (x % 8));
    }
    uint8_t* image = a.data();
    uint8_t* work = b.data();
    transform(&image, &work, kRowBytes, kSize, kSize);
    EXPECT_EQ(image, b.data()) << "the blocks are exchanged";
    EXPECT_EQ(work, a.data());
    Points out;
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            if ((image[y * kRowBytes + x / 8] >> (x % 8)) & 1) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

Points Block(int32_t x0, int32_t y0, int32_t w, int32_t h) {
    Points p;
    for (int32_t y = y0; y < y0 + h; ++y) {
        for (int32_t x = x0; x < x0 + w; ++x) {
            p.insert({x, y});
        }
    }
    return p;
}

TEST(BitmapTransforms, WhereEachTransformTakesItsInkFrom) {
    struct Case {
        const char* name;
        TransformFn transform;
        Points ink;
        Points expected;
    };
    const Case kCases[] = {
        {"thicken", Bitmap_Thicken, {{5, 5}, {15, 15}}, {{5, 5}, {6, 5}, {5, 6}, {15, 15}}},
        {"erode", Bitmap_Erode, Block(4, 4, 3, 3), Block(4, 4, 2, 2)},
        {"erode at the edge", Bitmap_Erode, Block(14, 14, 2, 2), Block(14, 14, 2, 2)},
        // The top row moves right by trunc(15 / 16 x 16 / 5) = 3, the bottom row stays.
        {"slant forward", Bitmap_SlantForward, {{4, 0}, {4, 15}}, {{7, 0}, {4, 15}}},
        // The left column moves up (down) by 3, the right one stays.
        {"tilt up", Bitmap_TiltUp, {{0, 8}, {15, 8}}, {{0, 5}, {15, 8}}},
        {"tilt down", Bitmap_TiltDown, {{0, 8}, {15, 8}}, {{0, 11}, {15, 8}}},
        {"shift right and up", Bitmap_ShiftRightUp, {{5, 5}}, {{7, 3}}},
        {"shift right and down", Bitmap_ShiftRightDown, {{5, 5}}, {{7, 7}}},
        {"squeeze", Bitmap_SqueezeWidth, {{14, 5}, {10, 6}}, {{13, 5}, {10, 6}}},
        {"stretch", Bitmap_StretchWidth, {{13, 5}, {8, 6}}, {{15, 5}, {8, 6}, {9, 6}}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Apply(c.transform, c.ink), c.expected) << c.name;
    }
}

TEST(BitmapTransforms, EightVariantsOfAClass) {
    // A 16 x 16 bitmap of ink, sampled 8 x 8 with 16 samples a cell (the appendage stage's sampling).
    std::vector<uint8_t> bitmap(size_t(kRowBytes * kSize), 0xFF);
    const int32_t size = TemplateRecord_Size(8, 8);
    ASSERT_EQ(size, 40);
    std::vector<uint8_t> out(size_t(8 * size), 0xEE);
    const uint8_t head[8] = {42, 1, 2, 8, 4, 5, 0x30, 7};
    std::copy(head, head + 8, out.begin());
    TemplateRecord_MakeVariants(bitmap.data(), kSize, kSize, 0, 8, 8, 8, 8, 2, 2, out.data());
    auto level = [&](int v, int i) {
        return (out[size_t(v * size + 8 + i / 2)] >> (i % 2 == 0 ? 0 : 4)) & 0xF;
    };
    for (int v = 0; v < 8; ++v) {
        EXPECT_TRUE(std::equal(head, head + 8, out.begin() + v * size)) << "variant " << v + 1;
    }
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(level(0, i), 15) << i;  // all 16 samples ink
        ASSERT_EQ(level(7, i), 0) << i;   // the paper samples: none inside
    }
    // Variant 4 moves the samples down by H / 8 = 2: the last cell row falls off the bitmap.
    EXPECT_EQ(level(3, 6 * 8), 15);
    EXPECT_EQ(level(3, 7 * 8), 0);
    // Variant 5 moves them up by 2: the first cell row (samples on rows 0 and 1) falls off.
    EXPECT_EQ(level(4, 0), 0);
    EXPECT_EQ(level(4, 8), 15);
    // Variant 2 moves them down by 1 and left by 1: the first cell column (samples on columns 0 and 1)
    // keeps half its samples.
    EXPECT_EQ(level(1, 8), 8);
}

}  // namespace
