/*
 * Turns the one-bit page into a bit map stored by columns, where a set bit marks a pixel that is
 * white along with its left and right neighbours. Build fills the map from the page's 32-bit words
 * and has to run before Count can tell anything about a page. Count then masks the two end words
 * of a stretch, adds up the set bits and treats rows off the page as white.
 */
#include "engine/objects/white_columns.h"

#include <algorithm>

void WhiteColumns::Build(const EnginePageImage& page) {
    height_ = page.rows == nullptr ? 0 : page.height;
    wordsPerColumn_ = (height_ + 63) / 64;
    bits_.assign(page.rows == nullptr ? 0 : static_cast<size_t>(page.width) * wordsPerColumn_, 0);
    if (page.rows == nullptr) {
        return;
    }
    const int32_t words = (page.width + 31) / 32;
    for (int32_t y = 0; y < page.height; ++y) {
        const uint32_t* row = page.rows + int64_t{y} * page.wordsPerRow;
        for (int32_t w = 0; w < words; ++w) {
            const uint32_t before = w > 0 ? row[w - 1] : 0;
            const uint32_t after = w + 1 < words ? row[w + 1] : 0;
            // Bits past the width are not ink, whatever the padding holds; the neighbours' words give
            // only their first and last columns, which always lie inside.
            const int32_t valid = std::min(32, page.width - 32 * w);
            // A shift by 32 is undefined, so a full word takes its own branch. A width of 95
            // leaves 31 valid bits in the third word.
            const uint32_t mask = valid == 32 ? ~0u : ((1u << valid) - 1);
            const uint32_t ink = row[w] & mask;
            // Spreads each ink pixel one column both ways, 00100 to 01110, with the outer bits of
            // the adjoining words carried in.
            const uint32_t near = ink | (ink << 1) | (before >> 31) | (ink >> 1) | (after << 31);
            uint32_t white = ~near & mask;
            while (white != 0) {
                const int bit = __builtin_ctz(white);
                white &= white - 1;
                const int64_t x = 32 * int64_t{w} + bit;
                bits_[x * wordsPerColumn_ + (y >> 6)] |= uint64_t{1} << (y & 63);
            }
        }
    }
}

int32_t WhiteColumns::Count(int32_t column, int32_t first, int32_t end) const {
    if (end <= first) {
        return 0;
    }
    int32_t outside = 0;
    if (first < 0) {
        outside += std::min(end, 0) - first;
        first = 0;
    }
    if (end > height_) {
        // The max covers a stretch wholly below the page: with 64 rows, 66 to 69 adds 3.
        outside += end - std::max(first, height_);
        end = height_;
    }
    if (end <= first) {
        return outside;
    }
    const uint64_t* bits = bits_.data() + int64_t{column} * wordsPerColumn_;
    const int32_t firstWord = first >> 6, lastWord = (end - 1) >> 6;
    int32_t count = 0;
    for (int32_t w = firstWord; w <= lastWord; ++w) {
        uint64_t word = bits[w];
        if (w == firstWord) {
            word &= ~uint64_t{0} << (first & 63);
        }
        // When end is a multiple of 64 the last word counts whole; the mask would be 0 there.
        if (w == lastWord && (end & 63) != 0) {
            word &= (uint64_t{1} << (end & 63)) - 1;
        }
        count += __builtin_popcountll(word);
    }
    return count + outside;
}
