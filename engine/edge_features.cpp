// Edge features of a patch: resampled onto a 32 x 32 cell grid, smoothed, and the gradient of every grid
// point split between an axis direction and a diagonal one; the direction bins are summed over 8 x 8 zones
// and the zone sums grouped into 90 features. Every real-valued function is taken once, into the tables
// that Edgefeat_Init builds, so a patch costs only integer filters, lookups and sums.
#include "engine/edge_features.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/engine_fatal.h"

uint8_t FeatureCostTable[256][256];

namespace {

constexpr int kGrid = 32;
constexpr int kPoints = 30;  // gradient points a row and a column
constexpr int kZones = 8;
constexpr int kBins = 8;
constexpr int kSplitRows = 226;
constexpr int kCompressEntries = 4096;
constexpr int kFixedShift = 22;

// Where the ink lies as seen from a grid point.
enum Bin { kAbove, kBelow, kLeft, kRight, kAboveLeft, kAboveRight, kBelowLeft, kBelowRight };

// The zone bands along each axis of the 30 x 30 gradient points. Bands 3 and 4 of the columns are empty:
// a stem or the middle of a symbol lies in the middle columns, and the wider bands there keep it in one.
constexpr int kRowBandStarts[kZones + 1] = {0, 6, 10, 12, 15, 18, 20, 24, 30};
constexpr int kColumnBandStarts[kZones + 1] = {0, 7, 10, 15, 15, 15, 20, 23, 30};

struct EdgeTables {
    bool built = false;
    uint8_t compress[kCompressEntries];
    uint8_t split[kSplitRows][256][2];
    uint8_t rowBand[kPoints];
    uint8_t columnBand[kPoints];
};

// One patch's working state; a call overwrites the previous call's.
struct EdgeWork {
    uint8_t cells[kGrid][kGrid];
    int32_t smoothed[kGrid][kGrid];
    uint16_t zones[kZones][kZones][kBins];
};

struct EdgeState {
    EdgeTables tables;
    EdgeWork work;
    uint32_t ticks = 0;
};
EdgeState g_edge;

// Halves away from zero.
int Nearest(double x) {
    return static_cast<int>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

void BuildCompression(EdgeTables* t) {
    for (int v = 0; v < kCompressEntries; ++v) {
        t->compress[v] = static_cast<uint8_t>(std::min(255, Nearest(0.5 * std::pow(v, 0.75))));
    }
}

// The share of a gradient that goes to the nearer axis and to the diagonal, by its angle from the axis
// (theta 0 on an axis, 1 on a diagonal) and its length, 1 at the largest gradient (225, 225).
void BuildPolarSplit(EdgeTables* t) {
    std::memset(t->split, 0, sizeof t->split);
    // The shares depend on the larger and the smaller coordinate only: each pair is worked out once and
    // written to both of its places (the table is built at every engine start).
    for (int x = 0; x < kSplitRows; ++x) {
        for (int y = 0; y <= x; ++y) {
            if (x == 0 && y == 0) {
                continue;
            }
            const double m = x;
            const double n = y;
            const double theta = std::atan2(n, m) / 0.785398164;
            const double rho = std::sqrt(double(x) * x + double(y) * y) / 318.19815;
            const uint8_t axis = static_cast<uint8_t>(std::trunc((1 - theta) * rho * 255));
            const uint8_t diagonal = static_cast<uint8_t>(std::trunc(theta * rho * 255));
            t->split[x][y][0] = t->split[y][x][0] = axis;
            t->split[x][y][1] = t->split[y][x][1] = diagonal;
        }
    }
}

// The cost of a difference d under spread class s grows like a Gaussian's negative log-likelihood and
// flattens at 27.5 from d = sqrt(110) sigma on, so that one wild feature cannot outweigh the rest.
void BuildCostTable() {
    for (int s = 0; s < 256; ++s) {
        const double sigma = std::sqrt((s / 2.0) * (s / 2.0) + 9);
        const double sigma2 = sigma * sigma;
        const double logSigma = std::log(sigma);
        for (int d = 0; d < 256; ++d) {
            const double d2 = double(d) * d;
            const double d4 = d2 * d2;
            const double t =
                d4 > 12100 * sigma2 * sigma2 ? 27.5 : d2 / (2 * (d4 / (12100 * sigma2) + sigma2));
            FeatureCostTable[s][d] =
                static_cast<uint8_t>(std::floor(std::min(255.4, 8 * (t + logSigma)) + 0.5));
        }
    }
}

void BuildBands(EdgeTables* t) {
    for (int z = 0; z < kZones; ++z) {
        for (int p = kRowBandStarts[z]; p < kRowBandStarts[z + 1]; ++p) {
            t->rowBand[p] = static_cast<uint8_t>(z);
        }
        for (int p = kColumnBandStarts[z]; p < kColumnBandStarts[z + 1]; ++p) {
            t->columnBand[p] = static_cast<uint8_t>(z);
        }
    }
}

const EdgeTables& Tables() {
    if (!g_edge.tables.built) {
        Edgefeat_Init();
    }
    return g_edge.tables;
}

// Nine samples a cell, at the cell's centre and a third of a cell either way in both directions, in
// 22-bit fixed point. The cells of the margin stay empty.
void Edgefeat_Resample(const uint8_t* patch, int width, int height, int margin) {
    EdgeWork& w = g_edge.work;
    std::memset(w.cells, 0, sizeof w.cells);
    const int n = kGrid - 2 * margin;
    // The three sample columns of every cell, -1 where a sample falls outside the patch; the columns
    // after the first cell whose left sample lies beyond the patch are not sampled.
    int32_t columns[kGrid][3];
    int lastColumn = margin;
    {
        const int64_t step = (int64_t{width} << kFixedShift) / n;
        const int64_t third = (int64_t{width} << kFixedShift) / (3 * n);
        int64_t centre = (int64_t{width} << kFixedShift) / (2 * n);
        for (int j = margin; j < kGrid - margin; ++j, centre += step) {
            const int64_t at[3] = {(centre - third) >> kFixedShift, centre >> kFixedShift,
                                   (centre + third) >> kFixedShift};
            if (at[0] >= width) {
                break;
            }
            for (int k = 0; k < 3; ++k) {
                columns[j][k] = at[k] >= 0 && at[k] < width ? static_cast<int32_t>(at[k]) : -1;
            }
            lastColumn = j + 1;
        }
    }
    const int64_t rowStep = (int64_t{height} << kFixedShift) / n;
    const int64_t rowThird = (int64_t{height} << kFixedShift) / (3 * n);
    int64_t rowCentre = (int64_t{height} << kFixedShift) / (2 * n);
    for (int i = margin; i < kGrid - margin; ++i, rowCentre += rowStep) {
        const int64_t rows[3] = {(rowCentre - rowThird) >> kFixedShift, rowCentre >> kFixedShift,
                                 (rowCentre + rowThird) >> kFixedShift};
        if (rows[0] >= height) {
            break;
        }
        const uint8_t* lines[3];
        for (int k = 0; k < 3; ++k) {
            lines[k] = rows[k] >= 0 && rows[k] < height ? patch + rows[k] * width : nullptr;
        }
        uint8_t* out = w.cells[i];
        for (int j = margin; j < lastColumn; ++j) {
            int sum = 0;
            for (const uint8_t* line : lines) {
                if (line == nullptr) {
                    continue;
                }
                // Any non-zero byte is ink: a cell never holds more than its nine samples.
                for (int32_t c : columns[j]) {
                    sum += c >= 0 && line[c] != 0 ? 1 : 0;
                }
            }
            out[j] = static_cast<uint8_t>(sum);
        }
    }
}

// The weights 1, 4, 5, 4, 1 down the columns, then along the rows, unnormalised; cells outside the grid
// count 0 (a border of two empty cells stands for them). Rows 0 and 31 stay 0.
void Edgefeat_Smooth() {
    EdgeWork& w = g_edge.work;
    constexpr int kPad = 2;
    int32_t padded[kGrid + 2 * kPad][kGrid + 2 * kPad] = {};
    for (int r = 0; r < kGrid; ++r) {
        for (int c = 0; c < kGrid; ++c) {
            padded[r + kPad][c + kPad] = w.cells[r][c];
        }
    }
    int32_t down[kGrid][kGrid + 2 * kPad] = {};
    for (int r = 1; r < kGrid - 1; ++r) {
        const int32_t* a = padded[r];  // rows r - 2 .. r + 2 of the grid are padded rows r .. r + 4
        const int32_t* b = padded[r + 1];
        const int32_t* m = padded[r + 2];
        const int32_t* d = padded[r + 3];
        const int32_t* e = padded[r + 4];
        for (int c = 0; c < kGrid + 2 * kPad; ++c) {
            down[r][c] = a[c] + 4 * b[c] + 5 * m[c] + 4 * d[c] + e[c];
        }
    }
    std::memset(w.smoothed, 0, sizeof w.smoothed);
    for (int r = 1; r < kGrid - 1; ++r) {
        const int32_t* v = down[r];
        int32_t* out = w.smoothed[r];
        for (int c = 0; c < kGrid; ++c) {
            out[c] = v[c] + 4 * v[c + 1] + 5 * v[c + 2] + 4 * v[c + 3] + v[c + 4];
        }
    }
}

// The gradient of every grid point into its zone's direction bins.
void Edgefeat_ZoneHistogram(const EdgeTables& t, const int32_t* above, const int32_t* below, int r, int k) {
    const int32_t v = (above[k] + above[k + 2]) - (below[k] + below[k + 2]);
    const int32_t h = (above[k] + below[k]) - (above[k + 2] + below[k + 2]);
    if (v == 0 && h == 0) {
        return;  // no edge: both shares are 0
    }
    // A grid of nine-sample cells keeps both within 151; the bound guards the table all the same.
    const int vy = std::min(std::abs(v) / 16, kSplitRows - 1);
    const int hx = std::min(std::abs(h) / 16, kSplitRows - 1);
    const uint8_t* share = t.split[hx][vy];
    uint16_t* bins = g_edge.work.zones[t.rowBand[r]][t.columnBand[k]];
    const int axisBin = vy < hx ? (h >= 0 ? kLeft : kRight) : (v >= 0 ? kAbove : kBelow);
    const int diagonalBin =
        v >= 0 ? (h >= 0 ? kAboveLeft : kAboveRight) : (h >= 0 ? kBelowLeft : kBelowRight);
    bins[axisBin] = static_cast<uint16_t>(bins[axisBin] + share[0]);
    bins[diagonalBin] = static_cast<uint16_t>(bins[diagonalBin] + share[1]);
}

void Edgefeat_ZoneRow(const EdgeTables& t, int r) {
    const int32_t* above = g_edge.work.smoothed[r];
    const int32_t* below = g_edge.work.smoothed[r + 2];
    for (int k = 0; k < kPoints; ++k) {
        Edgefeat_ZoneHistogram(t, above, below, r, k);
    }
}

void Edgefeat_Zones(const EdgeTables& t) {
    std::memset(g_edge.work.zones, 0, sizeof g_edge.work.zones);
    for (int r = 0; r < kPoints; ++r) {
        Edgefeat_ZoneRow(t, r);
    }
}

// The sum of one bin over the zones of row bands [r0, r1) and column bands [c0, c1).
int ZoneSum(int bin, int r0, int r1, int c0, int c1) {
    int sum = 0;
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            sum += g_edge.work.zones[r][c][bin];
        }
    }
    return sum;
}

// A rectangle arrangement: the zone band edges of its rows and of its columns.
struct Arrangement {
    int rows;
    int rowEdges[6];
    int columns;
    int columnEdges[6];
};

// Point rows [0, 6) ... [24, 30) are the zone bands {0}, {1, 2}, {3, 4}, {5, 6}, {7}; columns
// [0, 10), [10, 20), [20, 30) the bands {0, 1}, {2 .. 5}, {6, 7}; and so on for the other groups.
constexpr Arrangement kGroup15 = {5, {0, 1, 3, 5, 7, 8}, 3, {0, 2, 6, 8}};
constexpr Arrangement kGroup12 = {3, {0, 2, 6, 8}, 4, {0, 1, 3, 7, 8}};
constexpr Arrangement kGroup9 = {3, {0, 2, 6, 8}, 3, {0, 2, 6, 8}};
constexpr Arrangement kGroup6V = {3, {0, 2, 6, 8}, 2, {0, 3, 8}};
constexpr Arrangement kGroup6H = {2, {0, 4, 8}, 3, {0, 2, 6, 8}};
constexpr Arrangement kGroup4 = {2, {0, 4, 8}, 2, {0, 3, 8}};

template <typename Store>
int Group(const Arrangement& a, int bin, Store store) {
    int at = 0;
    for (int i = 0; i < a.rows; ++i) {
        for (int j = 0; j < a.columns; ++j) {
            store(at++,
                  ZoneSum(bin, a.rowEdges[i], a.rowEdges[i + 1], a.columnEdges[j], a.columnEdges[j + 1]));
        }
    }
    return at;
}

int Edgefeat_Group15(uint8_t* out, const EdgeTables& t, int bin) {
    return Group(kGroup15, bin, [&](int i, int sum) { out[i] = Edgefeat_Compress(sum); });
}
int Edgefeat_Group12(uint8_t* out, const EdgeTables& t, int bin) {
    return Group(kGroup12, bin, [&](int i, int sum) { out[i] = Edgefeat_Compress(sum); });
}
int Edgefeat_Group9(uint8_t* out, const EdgeTables& t, int bin) {
    return Group(kGroup9, bin, [&](int i, int sum) { out[i] = Edgefeat_Compress(sum); });
}

uint8_t SummaryValue(int sum) {
    return static_cast<uint8_t>(std::min(255, sum / 32));
}
int Edgefeat_Group6V(uint8_t* out, int bin) {
    return Group(kGroup6V, bin, [&](int i, int sum) { out[i] = SummaryValue(sum); });
}
int Edgefeat_Group6H(uint8_t* out, int bin) {
    return Group(kGroup6H, bin, [&](int i, int sum) { out[i] = SummaryValue(sum); });
}
int Edgefeat_Group4(uint8_t* out, int bin) {
    return Group(kGroup4, bin, [&](int i, int sum) { out[i] = SummaryValue(sum); });
}

void Edgefeat_Collect(uint8_t* features, const EdgeTables& t) {
    uint8_t* out = features;
    out += Edgefeat_Group15(out, t, kAbove);
    out += Edgefeat_Group15(out, t, kBelow);
    out += Edgefeat_Group12(out, t, kLeft);
    out += Edgefeat_Group12(out, t, kRight);
    out += Edgefeat_Group9(out, t, kAboveLeft);
    out += Edgefeat_Group9(out, t, kBelowRight);
    out += Edgefeat_Group9(out, t, kAboveRight);
    Edgefeat_Group9(out, t, kBelowLeft);
}

void Edgefeat_Summary(uint8_t* summary) {
    uint8_t* out = summary;
    out += Edgefeat_Group6V(out, kAbove);
    out += Edgefeat_Group6V(out, kBelow);
    out += Edgefeat_Group6H(out, kLeft);
    out += Edgefeat_Group6H(out, kRight);
    out += Edgefeat_Group4(out, kAboveLeft);
    out += Edgefeat_Group4(out, kBelowRight);
    out += Edgefeat_Group4(out, kAboveRight);
    Edgefeat_Group4(out, kBelowLeft);
}

void CheckPatch(const uint8_t* patch, int width, int height, EngineSourcePlace where) {
    if (width < 0 || height < 0 || width >= kEdgePatchLimit || height >= kEdgePatchLimit ||
        (patch == nullptr && width > 0 && height > 0)) {
        EngineFatal(where.file_name(), static_cast<int>(where.line()), kEngineTagBadArgument);
    }
}

void Measure(uint8_t* features, const uint8_t* patch, int width, int height, int margin) {
    EngineCheckPointer(features);
    const EdgeTables& t = Tables();
    Edgefeat_Resample(patch, width, height, margin);
    Edgefeat_Smooth();
    Edgefeat_Zones(t);
    Edgefeat_Collect(features, t);
}

}  // namespace

int Edgefeat_Init() {
    EdgeTables& t = g_edge.tables;
    if (t.built) {
        return 0;
    }
    BuildCompression(&t);
    BuildPolarSplit(&t);
    BuildCostTable();
    BuildBands(&t);
    t.built = true;
    return 0;
}

void Edgefeat_Free() {}

void Edgefeat_Features(uint8_t* features, const uint8_t* patch, int width, int height) {
    CheckPatch(patch, width, height, EngineSourcePlace::current());
    Measure(features, patch, width, height, 0);
}

void Edgefeat_FeaturesExt(uint8_t* features, uint8_t* summary, uint8_t* averages, const uint8_t* patch,
                          int width, int height) {
    CheckPatch(patch, width, height, EngineSourcePlace::current());
    Measure(features, patch, width, height, 3);
    if (summary == nullptr && averages == nullptr) {
        return;
    }
    uint8_t own[kEdgeSummaryCount];
    uint8_t* sums = summary != nullptr ? summary : own;
    Edgefeat_Summary(sums);
    if (averages != nullptr) {
        // Edge strength per region regardless of side: above with below, left with right.
        for (int i = 0; i < 6; ++i) {
            averages[i] = static_cast<uint8_t>((sums[i] + sums[i + 6]) / 2);
            averages[6 + i] = static_cast<uint8_t>((sums[12 + i] + sums[18 + i]) / 2);
        }
    }
}

uint32_t Edgefeat_DistanceBelow(const uint8_t* features, const uint32_t* models, int n, uint32_t bound) {
    if (n % 2 != 0) {
        EngineStop(kEngineTagBadArgument);
    }
    if (n < 2) {
        return 0;
    }
    EngineCheckPointer(features);
    EngineCheckPointer(models);
    Tables();
    uint32_t sum = 0;
    for (int k = 0; k < n / 2 && sum < bound; ++k) {
        const uint32_t m = models[k];
        const int mean0 = m & 0xFF, spread0 = (m >> 8) & 0xFF;
        const int mean1 = (m >> 16) & 0xFF, spread1 = (m >> 24) & 0xFF;
        sum += FeatureCostTable[spread0][std::abs(features[2 * k] - mean0)];
        sum += FeatureCostTable[spread1][std::abs(features[2 * k + 1] - mean1)];
    }
    return sum;
}

uint32_t Edgefeat_Distance(const uint8_t* features, const uint32_t* models, int n) {
    return Edgefeat_DistanceBelow(features, models, n, UINT32_MAX);
}

uint32_t Edgefeat_BaseCost(const uint32_t* models, int k) {
    Tables();
    uint32_t sum = 0;
    for (int i = 0; i < k; ++i) {
        sum += FeatureCostTable[(models[i] >> 8) & 0xFF][0];
        sum += FeatureCostTable[(models[i] >> 24) & 0xFF][0];
    }
    return sum;
}

void Edgefeat_Tick() {
    ++g_edge.ticks;
}

uint32_t Edgefeat_TickCount() {
    return g_edge.ticks;
}

uint8_t Edgefeat_Compress(int sum) {
    if (sum < 0) {
        return 0;
    }
    return sum >= kCompressEntries ? 255 : Tables().compress[sum];
}

EdgeSplit Edgefeat_PolarSplit(int x, int y) {
    EngineCheckIndex(x, kSplitRows);
    EngineCheckIndex(y, kSplitRows);
    const uint8_t* s = Tables().split[x][y];
    return {s[0], s[1]};
}

const uint8_t* Edgefeat_CellGrid() {
    return &g_edge.work.cells[0][0];
}
