// Erasing the staff lines from the page image once the finders that need them have run. Only ink close to
// a line goes, and only where its neighbourhood looks like bare line: a pixel through which ink runs up
// and down (a stem, a bar line, a note) keeps its place, and so does a line pixel next to such ink.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder_steps.h"

namespace {

constexpr uint8_t kMapInk = 224;
constexpr uint8_t kMapWhite = 64;
constexpr uint8_t kMapAway = 64;  // the bit that marks a pixel away from the lines
constexpr uint8_t kMapKeep = 128;
constexpr size_t kKernelEntries = 10000;

struct KernelEntry {
    int32_t dy;
    int32_t dx;
    int64_t weight;
};

// How far ink runs from one pixel along one slant (b quarter pixels a row), up (step -1) or down (+1):
// the row where the walk ended, as the first white row or one beyond the last row tested.
int WalkEnd(int x, int y, int b, int step, int reach) {
    const int width = Findstav_ImageWidth();
    const int height = Findstav_ImageHeight();
    for (int k = 1;; ++k) {
        const int row = y + step * k;
        if (row < 0 || row >= height) {
            return row;
        }
        // Up the column moves by -b/4 a row, down by +b/4.
        const int numerator = 4 * x + step * b * k + 2;
        const int column = numerator >= 0 ? numerator / 4 : -((-numerator + 3) / 4);
        if (column < 0 || column >= width || !Findstav_Ink(row, column)) {
            return row;
        }
        if (k >= reach || row == 0 || row == height - 1) {
            return row + step;
        }
    }
}

uint8_t CrossingValue(int x, int y, int reach, int lineRow) {
    double sum = 0;
    for (int b = -4; b <= 4; ++b) {
        const int i = WalkEnd(x, y, b, -1, reach);
        const int j = WalkEnd(x, y, b, 1, reach);
        const double u = (2.0 * (y - i) - 1) / (2.0 * reach + 2);
        const double v = (2.0 * (j - y) - 1) / (2.0 * reach + 2);
        const double value = 0.2 * std::abs(lineRow - y) / reach + u * v;
        sum += std::pow(value, 8);
    }
    const long scaled = std::lround(32 * std::pow(sum / 9, 1.0 / 8));
    return static_cast<uint8_t>(std::min<long>(32, scaled));
}

std::vector<KernelEntry> MakeKernel(double sigma) {
    std::vector<KernelEntry> kernel;
    const int reach = static_cast<int>(3 * sigma);
    for (int i = -reach; i <= reach && kernel.size() < kKernelEntries; ++i) {
        for (int j = -reach; j <= reach && kernel.size() < kKernelEntries; ++j) {
            const double w = std::floor(
                1024 * std::exp(-(i * i + j * j) / (2 * sigma * sigma)) / (2.50662827 * sigma) + 0.5);
            if (w > 0) {
                kernel.push_back({i, j, static_cast<int64_t>(w)});
            }
        }
    }
    return kernel;
}

}  // namespace

void Findstav_EraseLines() {
    const EngineStaffTable& table = Findstav_Table();
    const int width = Findstav_ImageWidth();
    const int height = Findstav_ImageHeight();
    if (table.count == 0 || width <= 0 || height <= 0) {
        return;
    }
    std::vector<uint8_t> map(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            map[size_t(y) * width + x] = Findstav_Ink(y, x) ? kMapInk : kMapWhite;
        }
    }
    for (int i = 0; i < table.count; ++i) {
        const EngineStave& s = table.staves[i];
        const int64_t d = int64_t{s.thicknessSpread} + s.spacing / 20;
        const int64_t e = s.thickness / 2;
        const int reach = std::max<int>(1, (s.spacing / 8 + 3 * s.thicknessSpread / 2 + 512) >> 10);
        for (int k = 0; k < s.lineCount; ++k) {
            for (int x = std::max(0, s.left); x < s.right && x < width; ++x) {
                const int64_t y = s.lineY[k][x];
                const int lineRow = static_cast<int>((y + 512) >> 10);
                const int from = static_cast<int>(std::max<int64_t>(0, (y - d - e + 512) >> 10));
                const int to = static_cast<int>(std::min<int64_t>(height, (y + d + e + 512) >> 10));
                for (int row = from; row < to; ++row) {
                    if (Findstav_Ink(row, x)) {
                        map[size_t(row) * width + x] = CrossingValue(x, row, reach, lineRow);
                    }
                }
            }
        }
    }
    const double sigma = std::max(0.0004 * table.pageThickness, 0.1);
    const std::vector<KernelEntry> kernel = MakeKernel(sigma);
    int64_t total = 0;
    for (const KernelEntry& entry : kernel) {
        total += entry.weight;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t& value = map[size_t(y) * width + x];
            if (value & kMapAway) {
                continue;
            }
            int64_t sum = 0;
            for (const KernelEntry& entry : kernel) {
                const int yy = y + entry.dy, xx = x + entry.dx;
                if (yy >= 0 && yy < height && xx >= 0 && xx < width) {
                    sum += entry.weight * (map[size_t(yy) * width + xx] & 63);
                }
            }
            if (2 * sum > 32 * total) {
                value |= kMapKeep;
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (map[size_t(y) * width + x] <= 63) {
                Onebpp_PutPixel(y, x, false);
            }
        }
    }
}
