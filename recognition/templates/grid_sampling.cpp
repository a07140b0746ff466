// The samplers place a cell's samples across the rectangle through the sampling table, so that a grid of
// a fixed shape covers rectangles of any size alike; the run profile then describes a grid by its dark and
// light runs along every row and column, which the music-block matcher compares.
#include "recognition/templates/grid_sampling.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kTableSpans = 256;
constexpr int32_t kPartAPositions = 64;
constexpr int32_t kPartBPositions = 32;
constexpr int32_t kMostLevel = 15;
// A cell is dark when its level is above this.
constexpr int32_t kDarkLevel = 7;
// The mean counts as reached within this many per cent.
constexpr int32_t kNearEnough = 6;
constexpr int32_t kProfileHead = 8;
constexpr int32_t kListHead = 4;
constexpr int32_t kRunBytes = 4;

constexpr std::array<uint8_t, kSamplingTableBytes> MakeSamplingTable() {
    std::array<uint8_t, kSamplingTableBytes> table{};
    for (int32_t s = 0; s < kTableSpans; ++s) {
        for (int32_t k = 0; k < kPartAPositions; ++k) {
            table[size_t(s * kPartAPositions + k)] = uint8_t(k * s / kPartAPositions);
        }
        for (int32_t k = 0; k < kPartBPositions; ++k) {
            table[size_t(kSamplingPartB + s * kPartBPositions + k)] = uint8_t(k * s / kPartBPositions);
        }
    }
    return table;
}

bool Ink(const uint8_t* image, int32_t rowBytes, int32_t x, int32_t y) {
    return ((image[int64_t(y) * rowBytes + x / 8] >> (x % 8)) & 1) != 0;
}

// The ink samples of one cell, at most 15.
int32_t CellLevel(const uint8_t* image, int32_t rowBytes, int32_t x, int32_t y, int32_t columnSpan,
                  int32_t rowSpan, int32_t c, int32_t r, int32_t cp, int32_t rp, int32_t cstep,
                  int32_t rstep) {
    if (cp <= 0 || rp <= 0) {
        return 0;
    }
    // A step of 0 or less would never leave the cell.
    cstep = std::max(cstep, 1);
    rstep = std::max(rstep, 1);
    int32_t ink = 0;
    for (int32_t kr = r * rp; kr < (r + 1) * rp; kr += rstep) {
        const int32_t row = y + Sampling_Offset(rowSpan, kr);
        for (int32_t kc = c * cp; kc < (c + 1) * cp; kc += cstep) {
            ink += Ink(image, rowBytes, x + Sampling_Offset(columnSpan, kc), row) ? 1 : 0;
        }
    }
    return std::min(ink, kMostLevel);
}

bool IsDark(uint8_t level) {
    return level > kDarkLevel;
}

// Writes the runs of one line of cells (read with the given stride) as a run list at out; answers its
// length.
int32_t WriteRunList(const uint8_t* cells, int32_t length, int32_t stride, int32_t index, uint8_t* out) {
    auto dark = [&](int32_t j) { return IsDark(cells[j * stride]); };
    int32_t runs = 0;
    auto close = [&](bool state, int32_t start, int32_t end) {
        uint8_t* run = out + kListHead + runs * kRunBytes;
        run[0] = state ? 1 : 0;
        // A byte each: lines of up to 32 cells fit, but for the length of one run over all 32.
        run[1] = uint8_t(std::min((start + end) * 4, 255));
        run[2] = uint8_t(std::min((end - start) * 8, 255));
        run[3] = uint8_t(std::min(index * 8, 255));
        ++runs;
    };
    if (length > 0) {
        // The first run takes the state that most of the first three cells share.
        const int32_t firstCells = std::min(length, 3);
        int32_t darkCount = 0;
        for (int32_t j = 0; j < firstCells; ++j) {
            darkCount += dark(j) ? 1 : 0;
        }
        bool state = firstCells == 3 ? darkCount >= 2 : dark(0);
        int32_t start = 0;
        for (int32_t j = 1; j <= length - 2; ++j) {
            if (dark(j) != state && dark(j + 1) != state) {
                close(state, start, j);
                state = !state;
                start = j;
            }
        }
        close(state, start, length);
    }
    const int32_t bytes = kListHead + runs * kRunBytes;
    out[0] = uint8_t(bytes);
    out[1] = out[2] = out[3] = 0;
    return bytes;
}

}  // namespace

const std::array<uint8_t, kSamplingTableBytes> SamplingTable = MakeSamplingTable();

int32_t Sampling_Offset(int32_t span, int32_t k) {
    if (span >= 0 && span < kTableSpans && k >= 0 && k < kPartAPositions) {
        return SamplingTable[size_t(span * kPartAPositions + k)];
    }
    return int32_t(int64_t(k) * span / kPartAPositions);
}

void Bitmap_SampleGrid(const uint8_t* image, int32_t x, int32_t y, int32_t columnSpan, int32_t rowSpan,
                       int32_t rowWords, int32_t columns, int32_t rows, int32_t columnPositions,
                       int32_t rowPositions, int32_t columnStep, int32_t rowStep, uint8_t* out) {
    if (image == nullptr || out == nullptr || columns <= 0 || rows <= 0) {
        return;
    }
    const int32_t rowBytes = 4 * (rowWords + 1);
    for (int32_t i = 0; i < columns * rows; ++i) {
        const int32_t level = CellLevel(image, rowBytes, x, y, columnSpan, rowSpan, i % columns, i / columns,
                                        columnPositions, rowPositions, columnStep, rowStep);
        uint8_t& byte = out[2 + i / 2];
        byte = (i % 2 == 0) ? uint8_t((byte & 0xF0) | level) : uint8_t((byte & 0x0F) | (level << 4));
    }
}

bool Bitmap_SampleLevels(const uint8_t* image, int32_t rowWords, int32_t x, int32_t y, int32_t columnSpan,
                         int32_t rowSpan, int32_t columns, int32_t rows, uint8_t* out) {
    if (image == nullptr || out == nullptr || columns <= 0 || rows <= 0) {
        return false;
    }
    struct Sampling {
        int32_t rp, rstep, cp, cstep;
    };
    Sampling s{2, 1, 4, 1};  // 16 x 32 and any other shape: 8 samples a cell
    if (columns == 8 && rows == 8) {
        s = {8, 2, 8, 2};
    } else if (columns == 8 && rows == 16) {
        s = {4, 1, 8, 2};
    } else if (columns == 16 && rows == 16) {
        s = {4, 1, 4, 1};
    } else if (columns == 8 && rows == 32) {
        s = {2, 1, 8, 1};
    }
    const int32_t rowBytes = 4 * (rowWords + 1);
    int32_t sum = 0;
    for (int32_t i = 0; i < columns * rows; ++i) {
        const int32_t level = CellLevel(image, rowBytes, x, y, columnSpan, rowSpan, i % columns, i / columns,
                                        s.cp, s.rp, s.cstep, s.rstep);
        out[i] = uint8_t(level);
        sum += level;
    }
    return sum > kDarkLevel * columns;
}

int32_t LevelGrid_MeanPercent(const uint8_t* cells, int32_t columns, int32_t rows) {
    const int32_t n = columns * rows;
    if (cells == nullptr || n <= 0) {
        return 0;
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        sum += cells[i];
    }
    return int32_t(sum * 100 / (int64_t{kMostLevel} * n));
}

void LevelGrid_AdjustMean(uint8_t* cells, int32_t columns, int32_t rows, int32_t target) {
    const int32_t n = columns * rows;
    if (cells == nullptr || n <= 0) {
        return;
    }
    int64_t h[kMostLevel + 1] = {};
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = std::min<int32_t>(cells[i], kMostLevel);
        ++h[v];
        sum += v;
    }
    const int64_t full = int64_t{kMostLevel} * n;
    int64_t m = sum * 100 / full;
    if (std::llabs(m - target) < kNearEnough) {
        return;
    }
    int32_t shift = 0;
    if (m < target) {
        for (int32_t t = 0; t <= 13; ++t) {
            int64_t raised = sum;
            for (int32_t v = 1; v <= 14 - t; ++v) {
                raised += h[v];
            }
            const int64_t m2 = raised * 100 / full;
            if (std::llabs(m2 - target) >= std::llabs(m - target)) {
                break;
            }
            shift = t + 1;
            sum = raised;
            m = m2;
            if (m2 >= target || std::llabs(m2 - target) < kNearEnough) {
                break;
            }
        }
    } else {
        for (int32_t t = 1; t <= 14; ++t) {
            int64_t lowered = sum;
            for (int32_t v = t; v <= 14; ++v) {
                lowered -= h[v];
            }
            const int64_t m2 = lowered * 100 / full;
            if (std::llabs(m2 - target) >= std::llabs(m - target)) {
                break;
            }
            shift = -t;
            sum = lowered;
            m = m2;
            if (m2 <= target || std::llabs(m2 - target) < kNearEnough) {
                break;
            }
        }
    }
    if (shift == 0) {
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (cells[i] >= 1 && cells[i] <= 14) {
            cells[i] = uint8_t(std::clamp<int32_t>(cells[i] + shift, 0, kMostLevel));
        }
    }
}

int32_t RunProfile_MaxBytes(int32_t columns, int32_t rows) {
    // A line of L cells has at most L runs.
    const int32_t c = std::max(columns, 0);
    const int32_t r = std::max(rows, 0);
    return kProfileHead + r * (kListHead + kRunBytes * c) + c * (kListHead + kRunBytes * r);
}

int32_t RunProfile_Build(uint8_t* cells, int32_t columns, int32_t rows, int32_t target, uint8_t* out) {
    if (cells == nullptr || out == nullptr || columns <= 0 || rows <= 0 || columns > 255 || rows > 255) {
        return 0;
    }
    int32_t level = 0;
    if (target != -1) {
        LevelGrid_AdjustMean(cells, columns, rows, target);
        level = target;
    } else {
        level = LevelGrid_MeanPercent(cells, columns, rows);
    }
    out[4] = uint8_t(columns);
    out[5] = uint8_t(rows);
    out[6] = uint8_t(level);
    out[7] = 0;
    int32_t at = kProfileHead;
    for (int32_t r = 0; r < rows; ++r) {
        at += WriteRunList(cells + r * columns, columns, 1, r, out + at);
    }
    for (int32_t c = 0; c < columns; ++c) {
        at += WriteRunList(cells + c, rows, columns, c, out + at);
    }
    const uint32_t total = uint32_t(at);
    for (int b = 0; b < 4; ++b) {
        out[b] = uint8_t(total >> (8 * b));
    }
    return at;
}

int Bitmap_TestBit(const uint8_t* image, int32_t rowBytes, int32_t x, int32_t y, int32_t width,
                   int32_t height, int fallback) {
    if (image == nullptr || x < 0 || y < 0 || x >= width || y >= height || x / 8 >= rowBytes) {
        return fallback;
    }
    return Ink(image, rowBytes, x, y) ? 1 : 0;
}
