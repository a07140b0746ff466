// Histogram, inversion, the side test and the turns by 90 and 180 degrees. Music pages are dominated by
// stave lines, so the long dark runs of an upright page go across its rows; the side test compares them
// with the runs down its columns.
#include "recognition/page_orientation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "foundation/tasks/column_slices.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/progress.h"
#include "recognition/page_pixels.h"

namespace {

// A stripe counts as dark border when at least this share (in percent) of it is ink.
constexpr int kBorderInkPercent = 30;
// Margins the side test leaves round a picture too small to search for borders.
constexpr int32_t kNarrowMargin = 8;
constexpr int32_t kWideMargin = 16;
constexpr int32_t kSmallPicture = 36;
// The histogram and the side test sample every fourth line.
constexpr int32_t kSampleStep = 4;
constexpr int kProgressEvery = 64;
// The side test's smallest shares of work for a column thread: sampled rows across, words of columns down.
constexpr int32_t kLeastLinesPerSlice = 32;
constexpr int32_t kLeastWordsPerSlice = 4;

struct OrientationState {
    ThresholdSearch threshold;  // the remembered light peak of Image_CalcThreshold, for the whole run
};

OrientationState state;

// Rows 1 .. height - 3 whose byte at x / 8 holds any ink (or, in a grey picture, is not pure black).
int32_t RowsWithInkAt(const PixelPlane& p, int32_t x) {
    int32_t count = 0;
    for (int32_t y = 1; y <= p.height - 3; ++y) {
        count += p.Row(y)[x / 8] != 0;
    }
    return count;
}

// The ink share of row y in percent, from whole bytes of the row's first (width - 3) pixels.
int32_t RowInkPercent(const PixelPlane& p, int32_t y) {
    const int32_t bytes = (p.width - 3) / 8 + 1;
    const uint8_t* row = p.Row(y);
    int32_t nonZero = 0;
    for (int32_t i = 0; i < bytes; ++i) {
        nonZero += row[i] != 0;
    }
    return int32_t(8 * int64_t(nonZero) * 100 / (p.width - 3));
}

struct Margins {
    int32_t left, right, top, bottom;
};

// Skips dark scanner borders: stripes of 8 pixels that are at least 30 % ink, up to a quarter of the
// picture in from each edge.
Margins FindMargins(const PixelPlane& p) {
    const int32_t w = p.width;
    const int32_t h = p.height;
    Margins m;
    if (w < kSmallPicture) {
        m.left = kNarrowMargin;
    } else if (h < 4) {
        m.left = kWideMargin;
    } else {
        int32_t x = 8;
        while (RowsWithInkAt(p, x) * 100 / (h - 3) >= kBorderInkPercent && x < w / 4) {
            x += 8;
        }
        m.left = x + 8;
    }
    if (3 * w / 4 >= w - 8) {
        m.right = w - 8;
    } else if (h < 4) {
        m.right = w - kWideMargin;
    } else {
        int32_t x = w - 8;
        while (RowsWithInkAt(p, x) * 100 / (h - 3) >= kBorderInkPercent && x > 3 * w / 4) {
            x -= 8;
        }
        m.right = x - 8;
    }
    if (h < kSmallPicture) {
        m.top = kNarrowMargin;
    } else if (w <= 3) {
        // A row share is taken over width - 3 pixels: three or fewer leave none to look at.
        m.top = kWideMargin;
    } else {
        m.top = h / 4;
        for (int32_t y = 8; y < h / 4; ++y) {
            if (RowInkPercent(p, y) < kBorderInkPercent) {
                m.top = y + 8;
                break;
            }
        }
    }
    if (3 * h / 4 >= h - 8) {
        m.bottom = h - 8;
    } else if (w <= 3) {
        m.bottom = h - kWideMargin;
    } else {
        m.bottom = 3 * h / 4;
        for (int32_t y = h - 8; y > 3 * h / 4; --y) {
            if (RowInkPercent(p, y) < kBorderInkPercent) {
                m.bottom = y - 8;
                break;
            }
        }
    }
    return m;
}

// Adds a finished run to the total when it is long enough.
inline void EndRun(int32_t* run, int32_t minimum, uint32_t* total) {
    if (*run >= minimum && *run > 0) {
        *total += uint32_t(*run);
    }
    *run = 0;
}

struct RunTotals {
    uint32_t across = 0;
    uint32_t down = 0;
};

// --- One-bit rows, one pixel a window: the runs are read 64 pixels at a time. ---

// 64 pixels of a one-bit row from pixel 64 * i on; rows are padded to whole words by the caller.
inline uint64_t WordAt(const std::vector<uint64_t>& words, int64_t i) {
    return i >= 0 && i < int64_t(words.size()) ? words[size_t(i)] : 0;
}

// The row's pixels as words (pixel x in bit x % 64 of word x / 64), the bits at and past width cleared.
void LoadRowWords(const uint8_t* row, int32_t width, std::vector<uint64_t>* words) {
    const size_t count = size_t((int64_t(width) + 63) / 64);
    words->assign(count, 0);
    const size_t bytes = size_t((int64_t(width) + 7) / 8);
    std::memcpy(words->data(), row, bytes);
    static_assert(std::endian::native == std::endian::little, "pixel x must be bit x of the loaded word");
    if (width % 64 != 0) {
        (*words)[count - 1] &= (uint64_t{1} << (width % 64)) - 1;
    }
}

// The lengths of the runs of set bits in [from, to), each cut at the ends of that range, added to *total
// when long enough.
void AddBitRuns(const std::vector<uint64_t>& words, int32_t from, int32_t to, int32_t minimum,
                uint32_t* total) {
    int32_t x = from;
    while (x < to) {
        // The next set bit at or after x.
        int64_t i = x / 64;
        uint64_t w = WordAt(words, i) & (~uint64_t{0} << (x % 64));
        while (w == 0 && (i + 1) * 64 < to) {
            w = WordAt(words, ++i);
        }
        if (w == 0) {
            return;
        }
        const int32_t start = int32_t(i * 64 + std::countr_zero(w));
        if (start >= to) {
            return;
        }
        // The next clear bit after it.
        i = start / 64;
        w = ~WordAt(words, i) & (~uint64_t{0} << (start % 64));
        while (w == 0 && (i + 1) * 64 < to) {
            w = ~WordAt(words, ++i);
        }
        const int32_t end = w == 0 ? to : std::min<int32_t>(to, int32_t(i * 64 + std::countr_zero(w)));
        int32_t run = end - start;
        EndRun(&run, minimum, total);
        x = end;
    }
}

// Word i of a one-bit row as LoadRowWords gives it: 0 outside the row's words, the bits at and past width
// cleared.
inline uint64_t RowWord(const uint8_t* row, int32_t width, int64_t i) {
    const int64_t count = (int64_t(width) + 63) / 64;
    if (i < 0 || i >= count) {
        return 0;
    }
    const int64_t bytes = (int64_t(width) + 7) / 8;
    uint64_t word = 0;
    std::memcpy(&word, row + i * 8, size_t(std::min<int64_t>(8, bytes - i * 8)));
    if (i == count - 1 && width % 64 != 0) {
        word &= (uint64_t{1} << (width % 64)) - 1;
    }
    return word;
}

// The runs across the sampled rows y = yStart + kSampleStep * line, lines [from, to): each row merged with
// the rows beside it, its runs of ink taken word by word.
uint32_t CountAcrossRuns(const PixelPlane& p, int32_t yStart, int32_t xStart, int32_t xEnd, int32_t minimum,
                         int32_t from, int32_t to) {
    uint32_t total = 0;
    std::vector<uint64_t> row, above, below;
    for (int32_t line = from; line < to; ++line) {
        const int32_t y = yStart + line * kSampleStep;
        LoadRowWords(p.Row(y), p.width, &row);
        LoadRowWords(p.Row(y > 0 ? y - 1 : y), p.width, &above);
        LoadRowWords(p.Row(y < p.height - 1 ? y + 1 : y), p.width, &below);
        for (size_t i = 0; i < row.size(); ++i) {
            row[i] |= above[i] | below[i];
        }
        AddBitRuns(row, xStart, xEnd, minimum, &total);
    }
    return total;
}

// The runs down the sampled columns that lie in words [from, to) of the rows: the columns are followed row
// by row together, each remembering where its current run began, so that the rows are read in order once.
uint32_t CountDownRuns(const PixelPlane& p, int32_t yStart, int32_t yEnd, const std::vector<uint64_t>& sampled,
                       int32_t minimum, int64_t from, int64_t to) {
    uint32_t total = 0;
    const size_t words = size_t(to - from);
    std::vector<int32_t> runStart(words * 64, 0);
    std::vector<uint64_t> dark(words, 0);
    const auto endRuns = [&](uint64_t ended, size_t k, int32_t y) {
        for (; ended != 0; ended &= ended - 1) {
            int32_t run = y - runStart[k * 64 + size_t(std::countr_zero(ended))];
            EndRun(&run, minimum, &total);
        }
    };
    for (int32_t y = yStart; y < yEnd; ++y) {
        const uint8_t* row = p.Row(y);
        uint64_t before = RowWord(row, p.width, from - 1);
        uint64_t w = RowWord(row, p.width, from);
        for (size_t k = 0; k < words; ++k) {
            const uint64_t after = RowWord(row, p.width, from + int64_t(k) + 1);
            // A column is dark in this row when it or a column beside it holds ink.
            const uint64_t spread = w | (w << 1) | (w >> 1) | (before >> 63) | (after << 63);
            const uint64_t now = spread & sampled[size_t(from) + k];
            const uint64_t started = now & ~dark[k];
            for (uint64_t s = started; s != 0; s &= s - 1) {
                runStart[k * 64 + size_t(std::countr_zero(s))] = y;
            }
            endRuns(dark[k] & ~now, k, y);
            dark[k] = now;
            before = w;
            w = after;
        }
    }
    for (size_t k = 0; k < words; ++k) {
        endRuns(dark[k], k, std::max(yStart, yEnd));
    }
    return total;
}

// The same totals as the pixel by pixel count below for a one-bit plane and windows of one pixel, the rows
// across and the columns down shared among the column threads. Every total is a sum of whole numbers,
// the same in any order; the bar takes the values the one-thread count gave it, in the same order.
RunTotals CountBitRuns(const PixelPlane& p, const Margins& m, int32_t minimum, bool showBar) {
    RunTotals totals;
    const int32_t yEnd = std::min(m.bottom, p.height);
    const int32_t xEnd = std::min(m.right, p.width);
    const int32_t yStart = std::max(m.top, 0);
    const int32_t xStart = std::max(m.left, 0);
    const int32_t lines = yStart < yEnd ? (yEnd - yStart + kSampleStep - 1) / kSampleStep : 0;
    for (int32_t line = 0; showBar && line < lines; line += kProgressEvery / kSampleStep) {
        Prep_Bar(int32_t(int64_t(yStart + line * kSampleStep) * 50 / p.height));
    }
    std::vector<uint32_t> parts(size_t(kColumnThreadsMost), 0);
    ColumnSlices_Run(lines, kLeastLinesPerSlice, [&](int slice, int32_t begin, int32_t end) {
        parts[size_t(slice)] = CountAcrossRuns(p, yStart, xStart, xEnd, minimum, begin, end);
    });
    for (uint32_t part : parts) {
        totals.across += part;
    }

    if (xStart >= xEnd) {
        return totals;
    }
    // The sampled columns.
    const size_t count = size_t((int64_t(p.width) + 63) / 64);
    std::vector<uint64_t> sampled(count, 0);
    for (int32_t x = xStart; x < xEnd; x += kSampleStep) {
        sampled[size_t(x / 64)] |= uint64_t{1} << (x % 64);
    }
    const int32_t columns = (xEnd - xStart + kSampleStep - 1) / kSampleStep;
    const int32_t bars = (columns + kProgressEvery / kSampleStep - 1) / (kProgressEvery / kSampleStep);
    for (int32_t bar = 0; showBar && bar < bars; ++bar) {
        Prep_Bar(int32_t(int64_t(xStart + bar * kProgressEvery) * 50 / p.width + 50));
    }
    std::fill(parts.begin(), parts.end(), 0);
    ColumnSlices_Run(int32_t(count), kLeastWordsPerSlice, [&](int slice, int32_t begin, int32_t end) {
        parts[size_t(slice)] = CountDownRuns(p, yStart, yEnd, sampled, minimum, begin, end);
    });
    for (uint32_t part : parts) {
        totals.down += part;
    }
    return totals;
}

// Long dark runs across the rows and down the columns, in windows of f pixels; a window is dark when a
// pixel of it or of the lines beside it is dark.
RunTotals CountRuns(const PixelPlane& p, const Margins& m, int32_t f, int32_t minimum, int threshold,
                    bool showBar) {
    if (p.bits == 1 && f == 1) {
        return CountBitRuns(p, m, minimum, showBar);
    }
    RunTotals totals;
    const int32_t yEnd = std::min(m.bottom, p.height);
    const int32_t xEnd = std::min(m.right, p.width);
    const int32_t yStart = std::max(m.top, 0);
    const int32_t xStart = std::max(m.left, 0);
    std::vector<uint8_t> merged(size_t(p.stride));
    int32_t line = 0;
    for (int32_t y = yStart; y < yEnd; y += kSampleStep, ++line) {
        if (showBar && line % (kProgressEvery / kSampleStep) == 0) {
            Prep_Bar(int32_t(int64_t(y) * 50 / p.height));
        }
        int32_t run = 0;
        if (p.bits == 1) {
            // One-bit rows: the three lines merged once, then read bit by bit.
            const uint8_t* row = p.Row(y);
            const uint8_t* above = y > 0 ? p.Row(y - 1) : row;
            const uint8_t* below = y < p.height - 1 ? p.Row(y + 1) : row;
            for (int32_t i = 0; i < p.stride; ++i) {
                merged[size_t(i)] = uint8_t(row[i] | above[i] | below[i]);
            }
        }
        for (int32_t x = xStart; x <= m.right - f && x + f <= p.width; x += f) {
            bool dark = false;
            for (int32_t xi = x; xi < x + f && !dark; ++xi) {
                if (p.bits == 1) {
                    dark = (merged[size_t(xi >> 3)] >> (xi & 7)) & 1;
                } else {
                    dark = p.Dark(xi, y, threshold) || (y > 0 && p.Dark(xi, y - 1, threshold)) ||
                           (y < p.height - 1 && p.Dark(xi, y + 1, threshold));
                }
            }
            if (dark) {
                ++run;
            } else {
                EndRun(&run, minimum, &totals.across);
            }
        }
        EndRun(&run, minimum, &totals.across);
    }
    line = 0;
    for (int32_t x = xStart; x < xEnd; x += kSampleStep, ++line) {
        if (showBar && line % (kProgressEvery / kSampleStep) == 0) {
            Prep_Bar(int32_t(int64_t(x) * 50 / p.width + 50));
        }
        int32_t run = 0;
        for (int32_t y = yStart; y <= m.bottom - f && y + f <= p.height; y += f) {
            bool dark = false;
            for (int32_t yi = y; yi < y + f && !dark; ++yi) {
                if (p.bits == 1) {
                    // The column and its two neighbours in one read of the row's bits.
                    const uint8_t* row = p.Row(yi);
                    const int32_t lo = x > 0 ? x - 1 : x;
                    const int32_t hi = x < p.width - 1 ? x + 1 : x;
                    for (int32_t xi = lo; xi <= hi && !dark; ++xi) {
                        dark = (row[xi >> 3] >> (xi & 7)) & 1;
                    }
                } else {
                    dark = p.Dark(x, yi, threshold) || (x > 0 && p.Dark(x - 1, yi, threshold)) ||
                           (x < p.width - 1 && p.Dark(x + 1, yi, threshold));
                }
            }
            if (dark) {
                ++run;
            } else {
                EndRun(&run, minimum, &totals.down);
            }
        }
        EndRun(&run, minimum, &totals.down);
    }
    return totals;
}

// Copies the pixel (sx, sy) of one one-bit plane to (dx, dy) of another, whose rows start cleared.
void TurnBits(const PixelPlane& from, const PixelPlane& to, bool clockwise) {
    for (int32_t r = 0; r < to.height; ++r) {
        if (r % kProgressEvery == 0) {
            Prep_Bar(int32_t(int64_t(r) * 100 / to.height));
        }
        uint8_t* out = to.Row(r);
        for (int32_t c0 = 0; c0 < to.width; c0 += 8) {
            uint8_t byte = 0;
            const int32_t n = std::min<int32_t>(8, to.width - c0);
            for (int32_t j = 0; j < n; ++j) {
                const int32_t c = c0 + j;
                const bool ink =
                    clockwise ? from.Bit(r, from.height - 1 - c) : from.Bit(from.width - 1 - r, c);
                byte = uint8_t(byte | (uint8_t(ink) << j));
            }
            if (byte != 0) {
                out[c0 >> 3] = byte;
            }
        }
    }
}

void TurnBytes(const PixelPlane& from, const PixelPlane& to, bool clockwise) {
    // The new grey area may be a few columns wider than the turned picture: those stay white.
    const int32_t width = std::min(to.width, from.height);
    const int32_t height = std::min(to.height, from.width);
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* out = to.Row(r);
        for (int32_t c = 0; c < width; ++c) {
            out[c] = clockwise ? from.Row(from.height - 1 - c)[r] : from.Row(c)[from.width - 1 - r];
        }
    }
}

// Mirrors a one-bit row of width pixels: bit x of out is bit width - 1 - x of in; padding bits stay 0.
void MirrorBits(const uint8_t* in, uint8_t* out, int32_t width, std::vector<uint8_t>* scratch) {
    const int32_t bytes = (width + 7) / 8;
    const int32_t shift = bytes * 8 - width;
    std::vector<uint8_t>& reversed = *scratch;
    reversed.assign(size_t(bytes) + 1, 0);
    for (int32_t k = 0; k < bytes; ++k) {
        reversed[size_t(k)] = Byte_ReverseBits(in[bytes - 1 - k]);
    }
    for (int32_t k = 0; k < bytes; ++k) {
        out[k] = uint8_t((reversed[size_t(k)] >> shift) | (reversed[size_t(k) + 1] << (8 - shift)));
    }
    if (width % 8 != 0) {
        out[bytes - 1] &= uint8_t((1u << (width % 8)) - 1);
    }
}

// The ink among the samples x = 0, 4, 8, ... of a one-bit row: the bits 0 and 4 of every byte.
static_assert(kSampleStep == 4, "the word mask picks every fourth bit");
uint32_t SampledInk(const uint8_t* row, int32_t width) {
    constexpr uint64_t kEveryFourth = 0x1111111111111111ull;
    uint32_t ink = 0;
    int32_t x = 0;
    // A word's last sample (x + 60) lies inside the row, and so do its eight bytes.
    for (; x + 60 < width; x += 64) {
        uint64_t word;
        std::memcpy(&word, row + (x >> 3), sizeof word);
        ink += uint32_t(std::popcount(word & kEveryFourth));
    }
    for (; x < width; x += kSampleStep) {
        ink += (row[x >> 3] >> (x & 7)) & 1;
    }
    return ink;
}

// Whole counts of samples up to 2^24 are exact in a float as in a double.
bool InkCountsAreExact(const PixelPlane& p) {
    const int64_t samples = ((int64_t(p.width) + kSampleStep - 1) / kSampleStep) *
                            ((int64_t(p.height) + kSampleStep - 1) / kSampleStep);
    return samples <= (int64_t{1} << 24);
}

template <typename Share>
Share SumOf(const Share* table, int from, int to) {
    Share sum = 0;
    for (int k = from; k < to; ++k) {
        sum += table[k];
    }
    return sum;
}

}  // namespace

template <typename Share>
void Pixels_Histogram(const PixelPlane& p, Share* table, int levels) {
    if (table == nullptr || levels <= 0) {
        return;
    }
    std::fill(table, table + levels, Share(0));
    if (p.rows == nullptr || BitsOfLevels(levels) != p.bits) {
        return;
    }
    uint32_t samples = 0;
    if (p.bits == 1 && InkCountsAreExact(p)) {
        // One-bit rows are counted a word at a time; the counts come out as the sample-by-sample
        // additions would have left them, as long as every total stays a whole number the share holds.
        for (int32_t y = 0; y < p.height; y += kSampleStep) {
            const uint32_t rowSamples = uint32_t((p.width + kSampleStep - 1) / kSampleStep);
            const uint32_t ink = SampledInk(p.Row(y), p.width);
            table[1] += Share(ink);
            table[0] += Share(rowSamples - ink);
            samples += rowSamples;
        }
    } else {
        for (int32_t y = 0; y < p.height; y += kSampleStep) {
            for (int32_t x = 0; x < p.width; x += kSampleStep) {
                table[p.Level(x, y)] += 1;
                ++samples;
            }
        }
    }
    // Shares of (width / 4) x (height / 4) samples; a picture narrower or lower than 4 pixels has fewer
    // whole cells than samples and is divided by its samples instead.
    uint32_t divisor = uint32_t(p.width / 4) * uint32_t(p.height / 4);
    if (divisor == 0) {
        divisor = samples;
    }
    for (int k = 0; k < levels; ++k) {
        table[k] = Share(double(table[k]) / double(divisor));
    }
}
template void Pixels_Histogram<double>(const PixelPlane&, double*, int);
template void Pixels_Histogram<float>(const PixelPlane&, float*, int);

SideRuns Pixels_CountSideRuns(const PixelPlane& p, const LongRect& window, int32_t f, int32_t minimum,
                              int threshold) {
    if (p.rows == nullptr || f < 1) {
        return SideRuns{};
    }
    const Margins m{window.left, window.right, window.top, window.bottom};
    const RunTotals runs = CountRuns(p, m, f, minimum, threshold, false);
    return SideRuns{runs.across, runs.down};
}

SideTest Pixels_SideTest(const PixelPlane& p, int levels, int threshold, bool coarse) {
    Prep_ShowStep("MGS_isonside");
    SideTest test;
    if (p.rows == nullptr || BitsOfLevels(levels) != p.bits) {
        return test;
    }
    const int32_t dpi = std::max(0, p.resolution);
    const int32_t f = coarse ? dpi / 100 + std::max(1, dpi / 200) : 1;
    const Margins m = FindMargins(p);
    bool firstPass = true;
    // The totals are compared as they are. Every fourth row is walked across and every fourth column
    // down, so each total already grows with the page's width times its height: weighed by one side of
    // the page more (as the totals once were, the one across by the height and the one down by the width),
    // a picture wider than high was taken for one on its side unless its runs across outweighed those down
    // by more than its width over its height, and a strip of one system, three or four times as wide as
    // high, was turned by a right angle and read as a page without staves.
    for (int32_t minimum : {dpi / 4, dpi / 32}) {
        const RunTotals runs = CountRuns(p, m, f, minimum, threshold, true);
        const uint64_t across = runs.across, down = runs.down;
        if (firstPass) {
            test.plainlyUpright =
                across >= 2 * down && int64_t(across) >= kSideDecisiveLines * p.width && across > 0;
            firstPass = false;
        }
        if (across != down) {
            test.onSide = across < down;
            return test;
        }
    }
    return test;
}

bool Pixels_IsOnSide(const PixelPlane& p, int levels, int threshold, bool coarse) {
    return Pixels_SideTest(p, levels, threshold, coarse).onSide;
}

template <typename Share>
int Pixels_CalcThreshold(ThresholdSearch* search, const Share* table, int levels, bool showProgress,
                         bool keepLightPeak, int* lowOut, int* highOut) {
    if (showProgress) {
        Prep_ShowStep("MGS_calcthres");
    }
    constexpr double kEndShare = 0.01;
    int low = 0;
    int high = levels > 0 ? levels - 1 : 0;
    if (table != nullptr && levels > 0) {
        const int lowCap = search->viewRules ? std::max(0, levels / 4 - 1) : (levels - 1) / 4;
        const int highFloor = search->viewRules ? 1 : 3 * levels / 4;
        double running = 0;
        low = lowCap;
        for (int k = 0; k <= lowCap; ++k) {
            running += table[k];
            if (running >= kEndShare) {
                low = k;
                break;
            }
        }
        running = 0;
        high = std::min(highFloor, levels - 1);
        for (int k = levels - 1; k >= highFloor; --k) {
            running += table[k];
            if (running >= kEndShare) {
                high = k;
                break;
            }
        }
    }
    if (lowOut != nullptr) {
        *lowOut = low;
    }
    if (highOut != nullptr) {
        *highOut = high;
    }
    if (search->viewRules && low >= high) {
        return (low + high) / 2;
    }
    if (!search->lightPeakSet || !keepLightPeak) {
        search->lightPeak = high;
        search->lightPeakSet = true;
    }
    const int d = std::min(10, (high - low) / 4);
    const int middle = (low + high) / 2;
    int dark = low;
    double darkBest = -1;
    double lightBest = -1;
    for (int k = low + d; table != nullptr && k < high - d; ++k) {
        const double window = double(SumOf(table, std::max(0, k - d), std::min(levels, k + d)));
        if (k < middle) {
            if (window > darkBest) {
                darkBest = window;
                dark = k;
            }
        } else if (!keepLightPeak && window > lightBest) {
            lightBest = window;
            search->lightPeak = k;
        }
    }
    const int light = search->lightPeak;
    if (keepLightPeak) {
        return (light + dark) / 2 + dark / 20;
    }
    return (light + dark + (light - dark) / 2) / 2;
}
template int Pixels_CalcThreshold<double>(ThresholdSearch*, const double*, int, bool, bool, int*, int*);
template int Pixels_CalcThreshold<float>(ThresholdSearch*, const float*, int, bool, bool, int*, int*);

template <typename Share>
void Pixels_HistogramPrePass(const PixelPlane& p, ThresholdSearch* search, Share* table, int levels,
                             bool second) {
    if (levels != 256 || table == nullptr || p.rows == nullptr || p.bits != 8) {
        return;
    }
    constexpr double kPaperShare = 0.05;
    int paper = 0;
    for (int k = levels - 1; k >= 0; --k) {
        if (table[k] > kPaperShare) {
            paper = k;
            break;
        }
    }
    int low = 0;
    int high = 0;
    const int t = Pixels_CalcThreshold(search, table, levels, true, false, &low, &high);
    const bool onSide = Pixels_IsOnSide(p, levels, t, second);
    std::fill(table, table + levels, Share(0));

    const int32_t dpi = std::max(0, p.resolution);
    const int32_t step = second ? dpi / 100 + std::max(1, dpi / 200) : kSampleStep;
    const int32_t reach = dpi / 8;
    const int32_t stopBefore = second ? 2 * (dpi / 100) : 0;
    // Along rows when upright, along columns when on its side.
    const int32_t lines = onSide ? p.width : p.height;
    const int32_t length = onSide ? p.height : p.width;
    auto level = [&](int32_t line, int32_t at) { return onSide ? p.Level(line, at) : p.Level(at, line); };
    uint64_t samples = 0;
    for (int32_t line = 0; line < lines; line += kSampleStep) {
        int32_t at = 0;
        while (at < length) {
            const int v = level(line, at);
            ++samples;
            if (v >= t) {
                table[v] += 1;
                at += step;
                continue;
            }
            // A dark sample counts at its level only when light follows it within reach.
            bool lightFollows = false;
            for (int32_t ahead = at + step; ahead <= at + reach && ahead < length - stopBefore;
                 ahead += step) {
                if (level(line, ahead) >= t) {
                    lightFollows = true;
                    break;
                }
            }
            if (lightFollows) {
                table[v] += 1;
                at += step;
                continue;
            }
            // A long dark stretch is taken for paper (a border or a shadow), and the scan goes on after it.
            table[paper] += 1;
            at += step;
            while (at < length && level(line, at) < t) {
                table[paper] += 1;
                ++samples;
                at += step;
            }
        }
    }
    for (int k = 0; k < levels && samples > 0; ++k) {
        table[k] = Share(double(table[k]) / double(samples));
    }
}
template void Pixels_HistogramPrePass<double>(const PixelPlane&, ThresholdSearch*, double*, int, bool);
template void Pixels_HistogramPrePass<float>(const PixelPlane&, ThresholdSearch*, float*, int, bool);

void Image_Histogram(double* table, int levels) {
    PixelPlane p;
    Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &p);
    Pixels_Histogram(p, table, levels);
}

void Image_InvertIfNegative(double* table, int levels) {
    if (table == nullptr || levels <= 0) {
        return;
    }
    int first = -1;
    int end = 0;
    for (int k = 0; k < levels; ++k) {
        if (table[k] != 0) {
            if (first < 0) {
                first = k;
            }
            end = k + 1;
        }
    }
    if (first < 0 || end - first < 2) {
        return;
    }
    const int half = (end - first) / 2;
    const double lower = SumOf(table, first, first + half);
    const double upper = SumOf(table, first + half, end);
    // At two levels the set bits are the black ones; at more levels level 0 is black.
    const bool negative = levels == 2 ? lower <= upper : lower >= upper;
    PixelPlane p;
    if (!negative || !Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &p) ||
        BitsOfLevels(levels) != p.bits) {
        return;
    }
    Prep_ShowStep("MGS_invtcol");
    // Whole bytes of each row only: a partial last byte keeps its bits.
    const int32_t bytes = levels == 2 ? p.width / 8 : levels == 16 ? p.width / 2 : p.width;
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* row = p.Row(y);
        for (int32_t i = 0; i < bytes; ++i) {
            row[i] = uint8_t(~row[i]);
        }
    }
    Image_Histogram(table, levels);
}

bool Image_IsOnSide(void* const* anchor, int levels, int threshold, bool coarse) {
    PixelPlane p;
    Plane_OfArea(anchor, ShownPageImage.resolution, &p);
    return Pixels_IsOnSide(p, levels, threshold, coarse);
}

bool Image_TurnIfOnSide() {
    if (!Image_IsOnSide(ShownPageImage.pageSprite, 2, 1, false)) {
        return false;
    }
    Image_Rotate90(0);
    return true;
}

void Image_Rotate90(uint8_t clockwise) {
    PageImageHolder& holder = ShownPageImage;
    PixelPlane old;
    if (!Plane_OfPage(holder, &old) || old.bits != 1) {
        return;
    }
    void* page = nullptr;
    const int64_t pageBytes = (int64_t(old.height) / 8 + 9) * (int64_t(old.width) + 5);
    if (!Area_Create(&page, pageBytes + 1280, pageBytes + 256, "ER_mempi", holder.spriteName, old.height,
                     old.width, kSpriteMode1Bit)) {
        return;
    }
    void* grey = nullptr;
    PixelPlane oldGrey;
    if (Plane_OfGreyCopy(holder, &oldGrey)) {
        const int32_t greyWidth = (oldGrey.height + 3) & ~3;
        const int64_t greyBytes = int64_t(greyWidth) * oldGrey.width;
        if (Area_Create(&grey, greyBytes + 1032, greyBytes + 1032, "ER_memldim", holder.spriteName, greyWidth,
                        oldGrey.width, kSpriteMode8Bit)) {
            Area_Fill(&grey, 0xFF);
        }
    }
    Prep_ShowStep("MGS_rot90");
    PixelPlane turned;
    Plane_OfArea(&page, holder.resolution, &turned);
    TurnBits(old, turned, clockwise != 0);
    if (grey != nullptr) {
        PixelPlane turnedGrey;
        Plane_OfArea(&grey, holder.resolution, &turnedGrey);
        TurnBytes(oldGrey, turnedGrey, clockwise != 0);
        Area_Replace(holder.greyCopy, &grey);
    }
    Area_Replace(holder.pageSprite, &page);
    PageImageHolder_Refresh(&holder, holder.pageSprite);
}

void Image_Turn180() {
    PageImageHolder& holder = ShownPageImage;
    PixelPlane p;
    if (!Plane_OfPage(holder, &p) || p.bits != 1) {
        return;
    }
    Prep_ShowStep("MGS_upsddown");
    const int32_t bytes = (p.width + 7) / 8;
    std::vector<uint8_t> top(static_cast<size_t>(bytes));
    std::vector<uint8_t> bottom(static_cast<size_t>(bytes));
    std::vector<uint8_t> scratch;
    const int32_t half = std::max(1, p.height / 2);
    for (int32_t y = 0; y <= p.height - 1 - y; ++y) {
        if (y % kProgressEvery == 0) {
            Prep_Bar(int32_t(int64_t(y) * 100 / half));
        }
        uint8_t* a = p.Row(y);
        uint8_t* b = p.Row(p.height - 1 - y);
        MirrorBits(a, top.data(), p.width, &scratch);
        MirrorBits(b, bottom.data(), p.width, &scratch);
        std::memcpy(a, bottom.data(), size_t(bytes));
        std::memcpy(b, top.data(), size_t(bytes));
    }
    PixelPlane g;
    if (Plane_OfGreyCopy(holder, &g)) {
        for (int32_t y = 0; y <= g.height - 1 - y; ++y) {
            uint8_t* a = g.Row(y);
            uint8_t* b = g.Row(g.height - 1 - y);
            if (a == b) {
                std::reverse(a, a + g.width);
                continue;
            }
            for (int32_t k = 0; k < g.width; ++k) {
                std::swap(a[k], b[g.width - 1 - k]);
            }
        }
    }
}

uint8_t Byte_ReverseBits(uint8_t byte) {
    byte = uint8_t((byte & 0xF0) >> 4 | (byte & 0x0F) << 4);
    byte = uint8_t((byte & 0xCC) >> 2 | (byte & 0x33) << 2);
    return uint8_t((byte & 0xAA) >> 1 | (byte & 0x55) << 1);
}

int Image_CalcThreshold(const double* table, int levels, bool showProgress, bool keepLightPeak, int* low,
                        int* high) {
    return Pixels_CalcThreshold(&state.threshold, table, levels, showProgress, keepLightPeak, low, high);
}

void Image_HistogramPrePass(double* table, int levels) {
    PixelPlane p;
    Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &p);
    Pixels_HistogramPrePass(p, &state.threshold, table, levels, false);
}

void Image_HistogramPrePass2(double* table, int levels) {
    PixelPlane p;
    Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &p);
    Pixels_HistogramPrePass(p, &state.threshold, table, levels, true);
}

bool Image_Resample(int levels) {
    PixelPlane old;
    if (levels != 16 || !Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &old) || old.bits != 4) {
        return true;
    }
    void* wide = nullptr;
    const int64_t bytes = ((int64_t(old.width) + 128) & ~int64_t(3)) * old.height;
    if (!Area_Create(&wide, bytes + 1280, bytes + 256, "ER_mempi", ShownPageImage.spriteName, old.width,
                     old.height, kSpriteMode8Bit)) {
        return false;
    }
    Prep_ShowStep("MGS_resample");
    PixelPlane p;
    Plane_OfArea(&wide, old.resolution, &p);
    for (int32_t y = 0; y < old.height; ++y) {
        uint8_t* out = p.Row(y);
        for (int32_t x = 0; x < old.width; ++x) {
            out[x] = uint8_t(old.Level(x, y) * 17);
        }
    }
    Area_Replace(&LoadedImage, &wide);
    PageImageHolder_Refresh(&ShownPageImage, &LoadedImage);
    return true;
}
