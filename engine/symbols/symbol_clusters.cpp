// The gap distance and the cluster decomposition. The grid is coarse on purpose: two pieces a fifth of a
// space apart face each other in neighbouring cells, and the weights fall with the square of the gap, so
// touching pieces score far closer than pieces with one empty cell between them.
#include "engine/symbols/symbol_clusters.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/maths/integer_maths.h"
#include "engine/page/staff_space_scale.h"
#include "engine/symbols/symbol_atoms.h"

namespace {

constexpr int32_t kGapWeights[8] = {4194304, 466033, 167772, 85598, 51781, 34663, 24818, 0};
constexpr int kGapNone = 7;

struct DecomState {
    FssPartition* partitions = nullptr;
};
DecomState g_decom;

enum Cell : uint8_t { kEmpty = 0, kFirst = 1, kSecond = 2 };

// The smallest number of cell steps from a cell of `from` to the next cell of `to` along the cells of
// one line, capped at 7.
int LineGap(const uint8_t* cells, int columns, int row, int column, int dRow, int dColumn, int rows,
            uint8_t from, uint8_t to) {
    int best = kGapNone;
    int last = -1;
    for (int k = 0; row >= 0 && row < rows && column >= 0 && column < columns;
         ++k, row += dRow, column += dColumn) {
        const uint8_t c = cells[row * columns + column];
        if (c == from) {
            last = k;
        } else if (c == to && last >= 0) {
            best = std::min(best, k - last);
        }
    }
    return best;
}

// The smallest gap in one order over every line of one direction.
int DirectionGap(const uint8_t* cells, int rows, int columns, int dRow, int dColumn, uint8_t from,
                 uint8_t to) {
    int best = kGapNone;
    const auto scan = [&](int row, int column) {
        best = std::min(best, LineGap(cells, columns, row, column, dRow, dColumn, rows, from, to));
    };
    if (dRow == 0) {  // rows, left to right
        for (int r = 0; r < rows; ++r)
            scan(r, 0);
    } else if (dColumn == 0) {  // columns, top to bottom
        for (int c = 0; c < columns; ++c)
            scan(0, c);
    } else if (dRow > 0) {  // diagonals down-right: start on the left column and the top row
        for (int r = rows - 1; r >= 0; --r)
            scan(r, 0);
        for (int c = 1; c < columns; ++c)
            scan(0, c);
    } else {  // diagonals up-right: start on the left column and the bottom row
        for (int r = 0; r < rows; ++r)
            scan(r, 0);
        for (int c = 1; c < columns; ++c)
            scan(rows - 1, c);
    }
    return best;
}

bool AnyPixel(const int32_t* atoms, int n, const int32_t rows[2], const int32_t columns[2]) {
    for (int k = 0; k < n; ++k) {
        const FssAtom& atom = Fssatoms_Get(atoms[k]);
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                if (Fssatoms_PixelAt(atom, rows[i], columns[j])) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Records every partition reachable from `start` that covers the atoms still free.
void Partitions(const FssDecomposition& d, uint8_t full, int start, uint8_t used, FssPartition& chosen,
                int limit, int* count) {
    for (int s = start; s < d.subsetCount && *count < limit; ++s) {
        if ((d.masks[s] & used) != 0) {
            continue;
        }
        chosen.subsets[chosen.count++] = static_cast<uint16_t>(s);
        const uint8_t now = used | d.masks[s];
        if (now == full) {
            g_decom.partitions[(*count)++] = chosen;
        } else {
            Partitions(d, full, s + 1, now, chosen, limit, count);
        }
        --chosen.count;
    }
}

}  // namespace

int32_t Fssrecog_GapWeight(int g) {
    EngineCheckIndex(g, 8);
    return kGapWeights[g];
}

int32_t Fssrecog_GridDistance(const uint8_t* cells, int rows, int columns) {
    int64_t s = 0;
    const int directions[4][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};
    for (int d = 0; d < 4; ++d) {
        for (int order = 0; order < 2; ++order) {
            const uint8_t from = order == 0 ? kFirst : kSecond;
            const uint8_t to = order == 0 ? kSecond : kFirst;
            const int32_t w =
                kGapWeights[DirectionGap(cells, rows, columns, directions[d][0], directions[d][1], from, to)];
            s += d < 2 ? w : w / 2;
        }
    }
    int32_t r = Imath_Sqrt(static_cast<int32_t>(std::min<int64_t>(s, INT32_MAX)));
    if (r == 0) {
        r = 1;
    }
    return (r / 2 + kFssNoGap) / r;
}

int32_t Fssrecog_GapDistance(const int32_t* a, int na, const int32_t* b, int nb, EngineBox box) {
    const int64_t spacing = Scale_Space();
    const int64_t c = (spacing + 2) / 5;
    const int64_t h = (spacing + 2) / 10;
    if (c <= 0) {
        return kFssNoGap;
    }
    // The largest clusters need a few more cells than the grid has at some spacings; the cells beyond it
    // lie at the far edge of a cluster that is already at its widest, where a gap decides nothing.
    int rows = 0, columns = 0;
    while (rows < kFssGridRows && box.top + (c * rows + 512) / 1024 < box.bottom)
        ++rows;
    while (columns < kFssGridColumns && box.left + (c * columns + 512) / 1024 < box.right)
        ++columns;
    uint8_t cells[kFssGridRows * kFssGridColumns] = {};
    int lastRow = -1, lastColumn = -1;
    for (int i = 0; i < rows; ++i) {
        const int32_t sampleRows[2] = {static_cast<int32_t>(box.top + (c * i + 512) / 1024),
                                       static_cast<int32_t>(box.top + (c * i + h + 512) / 1024)};
        for (int j = 0; j < columns; ++j) {
            const int32_t sampleColumns[2] = {static_cast<int32_t>(box.left + (c * j + 512) / 1024),
                                              static_cast<int32_t>(box.left + (c * j + h + 512) / 1024)};
            uint8_t mark = kEmpty;
            if (AnyPixel(a, na, sampleRows, sampleColumns)) {
                mark = kFirst;
            }
            if (AnyPixel(b, nb, sampleRows, sampleColumns)) {
                mark = kSecond;
            }
            if (mark != kEmpty) {
                cells[i * columns + j] = mark;
                lastRow = std::max(lastRow, i);
                lastColumn = std::max(lastColumn, j);
            }
        }
    }
    if (lastRow < 0) {
        return kFssNoGap;
    }
    // Only the marked region is scanned: rows and columns past the last mark hold nothing.
    std::vector<uint8_t> region(static_cast<size_t>((lastRow + 1) * (lastColumn + 1)));
    for (int i = 0; i <= lastRow; ++i)
        for (int j = 0; j <= lastColumn; ++j)
            region[static_cast<size_t>(i * (lastColumn + 1) + j)] = cells[i * columns + j];
    return Fssrecog_GridDistance(region.data(), lastRow + 1, lastColumn + 1);
}

void Fssdecom_Run(const uint8_t* adjacency, int n, int limit, FssDecomposition* out) {
    if (n < 1 || n > kFssMaxAtoms || limit < 1 || limit > kFssMaxPartitions || adjacency == nullptr ||
        out == nullptr) {
        EngineStop(kEngineTagBadArgument);
    }
    if (g_decom.partitions == nullptr) {
        g_decom.partitions = static_cast<FssPartition*>(std::calloc(kFssMaxPartitions, sizeof(FssPartition)));
        if (g_decom.partitions == nullptr) {
            EngineStop(kEngineTagNoMemory);
        }
    }
    FssDecomposition& d = *out;
    d.subsetCount = 0;
    for (int i = 0; i < n; ++i)
        d.masks[d.subsetCount++] = static_cast<uint8_t>(1u << i);
    int sizeStart = 0;
    for (int size = 2; size <= n && d.subsetCount < kFssMaxSubsets; ++size) {
        const int sizeEnd = d.subsetCount;
        std::vector<uint8_t> grown;
        for (int s = sizeStart; s < sizeEnd; ++s) {
            const uint8_t mask = d.masks[s];
            for (int atom = 0; atom < n; ++atom) {
                if (mask & (1u << atom)) {
                    continue;
                }
                for (int member = 0; member < n; ++member) {
                    if ((mask & (1u << member)) && adjacency[member * n + atom]) {
                        grown.push_back(static_cast<uint8_t>(mask | (1u << atom)));
                        break;
                    }
                }
            }
        }
        std::sort(grown.begin(), grown.end());
        grown.erase(std::unique(grown.begin(), grown.end()), grown.end());
        for (uint8_t mask : grown) {
            if (d.subsetCount >= kFssMaxSubsets) {
                break;
            }
            d.masks[d.subsetCount++] = mask;
        }
        sizeStart = sizeEnd;
    }
    const uint8_t full = static_cast<uint8_t>((1u << n) - 1);
    FssPartition chosen{};
    int count = 0;
    Partitions(d, full, 0, 0, chosen, limit, &count);
    // The partitions run from the smallest subsets up, so an enumeration cut off at the limit never reaches
    // the whole cluster read as one symbol (a sign that the unsure objects broke into many pieces). It
    // takes the last place.
    if (count == limit && limit > 1 && d.masks[d.subsetCount - 1] == full) {
        FssPartition whole{};
        whole.subsets[whole.count++] = static_cast<uint16_t>(d.subsetCount - 1);
        g_decom.partitions[limit - 1] = whole;
    }
    d.partitionCount = count;
    d.partitions = g_decom.partitions;
}

void Fssdecom_Free() {
    std::free(g_decom.partitions);
    g_decom.partitions = nullptr;
}
