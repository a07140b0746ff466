// Adaptive thresholding of grey pictures through a grid of cells. Each cell learns its threshold from
// edge contrast: pairs of small pixel averages three pixels apart that differ clearly tell where ink
// meets paper, and the middle of those edges is the level below which ink lies.
#include "recognition/grey_threshold.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "recognition/page_pixels.h"

namespace {

// The grid's longer side gets this many cells; cells are at least this wide and high where the picture
// allows, and the grid never shrinks below 32 cells a side on their account.
constexpr uint32_t kMinCells = 32;
constexpr int32_t kMinCellWidth = 16;
constexpr int32_t kMinCellHeight = 32;
constexpr uint32_t kShrinkStep = 8;
// Edge pairs are three pixels apart.
constexpr int32_t kPairDistance = 3;
// A cell has edges when at least this many of its pairs (and a sixtieth of them) show contrast.
constexpr double kMinEdgePairs = 4.0;
constexpr double kEdgePairShare = 60.0;
// No threshold may turn more than this share of a cell's samples black.
constexpr double kMaxBlackShare = 0.4;
// Dark bands must be this much darker than the rows eight away on both sides.
constexpr int kBandFloor = 24;
constexpr int32_t kBandReach = 8;
constexpr int32_t kLargestBandCell = 1024;
// A smoothed threshold may lie at most this far above the middle between ink and paper (half the white
// point: the contrast stretch has taken the ink to black), unless the cell's thin lines or a dark band
// need more.
constexpr int kInkMiddleMargin = 8;
// Thin lines: dark minima down strips two columns wide that come back at least this much lighter within
// this many rows on either side; at least this many of them make a cell's thin lines, and the threshold
// stays kThinLineMargin above the level that this share of them reach.
constexpr int kThinLineContrast = 48;
constexpr int32_t kThinLineReach = 4;
constexpr size_t kThinLineLeast = 4;
constexpr double kThinLineShare = 0.9;
constexpr int kThinLineMargin = 24;
// Smoothing takes the middle third of the thresholds within three cells.
constexpr int kSmoothReach = 3;
// A negative's dark and light levels lie at least this far apart.
constexpr int kNegativeSpread = 64;
// A rendered page this white takes one threshold everywhere.
constexpr double kWhitePdfShare = 0.8;
constexpr int kPdfMinThreshold = 192;

PixelPlane PlaneOf(const GreyImageView* view, int32_t bits) {
    PixelPlane p;
    if (view == nullptr || view->pixels == nullptr || bits == 0 || view->width < 1 || view->height < 1 ||
        int64_t(view->stride) * 8 < int64_t(view->width) * bits) {
        return p;
    }
    p.rows = view->pixels;
    p.stride = view->stride;
    p.width = view->width;
    p.height = view->height;
    p.bits = bits;
    p.resolution = view->resolution;
    return p;
}

// Which cell column each pixel column lies in, and which cell row each pixel row.
struct CellMap {
    std::vector<uint32_t> column;
    std::vector<uint32_t> row;

    CellMap(const PixelPlane& p, const ThresholdGrid& grid) : column(size_t(p.width)), row(size_t(p.height)) {
        for (int32_t x = 0; x < p.width; ++x) {
            column[size_t(x)] = uint32_t(uint64_t(x) * grid.cellsAcross / uint64_t(p.width));
        }
        for (int32_t y = 0; y < p.height; ++y) {
            row[size_t(y)] = uint32_t(uint64_t(y) * grid.cellsDown / uint64_t(p.height));
        }
    }
    uint8_t Threshold(const ThresholdGrid& grid, int32_t x, int32_t y) const {
        return grid.cells[column[size_t(x)] * kGridCells + row[size_t(y)]];
    }
};

inline int Avg(int a, int b) {
    return (a + b) / 2;
}

// The grid's size for a picture: the longer side 128 cells, then narrower cells merged where they would
// be thinner than 16 pixels (lower than 32), down to 32 cells a side.
void SizeGrid(int32_t width, int32_t height, ThresholdGrid* grid) {
    const int32_t longer = std::max(width, height);
    const int32_t shorter = std::min(width, height);
    const uint32_t shortCells =
        std::clamp<uint32_t>(uint32_t(double(shorter) * kGridCells / double(longer) + 0.5), 1, kGridCells);
    grid->cellsAcross = width >= height ? kGridCells : shortCells;
    grid->cellsDown = width >= height ? shortCells : kGridCells;
    while (grid->cellsAcross > kMinCells && width / int32_t(grid->cellsAcross) < kMinCellWidth) {
        grid->cellsAcross -= kShrinkStep;
    }
    while (grid->cellsDown > kMinCells && height / int32_t(grid->cellsDown) < kMinCellHeight) {
        grid->cellsDown -= kShrinkStep;
    }
}

struct CellBox {
    int32_t x0, x1, y0, y1;
};

// The edge pairs of one cell, at most capacity of them.
int32_t GatherPairs(const PixelPlane& p, const CellBox& c, int32_t capacity, uint8_t* a, uint8_t* b) {
    int32_t n = 0;
    const int32_t yEnd = std::min(c.y1, p.height - 4);
    const int32_t xEnd = std::min(c.x1, p.width - 4);
    for (int32_t px : {0, 2}) {
        for (int32_t py : {0, 2}) {
            for (int32_t y = c.y0 + py; y < yEnd; y += 4) {
                if (y <= 2) {
                    continue;
                }
                const uint8_t* r0 = p.Row(y);
                const uint8_t* r1 = p.Row(y + 1);
                const uint8_t* up = p.Row(y - kPairDistance);
                const uint8_t* down = p.Row(y + kPairDistance);
                for (int32_t x = c.x0 + px; x < xEnd; x += 4) {
                    if (x <= 2) {
                        continue;
                    }
                    const int vertical = Avg(r0[x], r1[x]);
                    const int horizontal = Avg(r0[x], r0[x + 1]);
                    const int pairs[4][2] = {{vertical, Avg(r0[x - 3], r1[x - 3])},
                                             {vertical, Avg(r0[x + 3], r1[x + 3])},
                                             {horizontal, Avg(up[x], up[x + 1])},
                                             {horizontal, Avg(down[x], down[x + 1])}};
                    for (const auto& pair : pairs) {
                        if (n < capacity) {
                            a[n] = uint8_t(pair[0]);
                            b[n] = uint8_t(pair[1]);
                            ++n;
                        }
                    }
                }
            }
        }
    }
    return n;
}

// The threshold that the cell's edges give: the median of the midpoints of the pairs that show contrast
// (the lower middle one of an even count), 0 for a cell without pairs, -1 when too few pairs show
// contrast. The midpoint of an edge lies between its ink and its paper however soft the edge is, and the
// median holds to the edges most of the cell's ink has. The darker side of the lightest edge, which the
// threshold once was, lay beside the paper on a soft edge, so that every stroke came out thickened, and
// at the ink's own level on a crisp one, where pairs of the darkest level did not count either: ink
// printed full black then had no threshold below which it lay, and whole stretches of stave turned white.
int EdgeThreshold(int32_t n, const uint8_t* a, const uint8_t* b, int minContrast) {
    if (n == 0) {
        return 0;
    }
    // The pairs that show contrast are counted first, which is all that a cell without edges (most of a
    // page) needs; their midpoints are gathered only in a cell that has edges.
    const auto contrasted = [&](int32_t i, int divisor) {
        const int va = a[i];
        const int vb = b[i];
        return std::abs(va - vb) >= std::max(minContrast, std::max(va, vb) / divisor);
    };
    int32_t count = 0;
    int32_t held = 0;
    int lastDivisor = 6;
    for (int divisor : {6, 8}) {
        if (divisor == 8 && count >= n / 4) {
            break;
        }
        held = 0;
        for (int32_t i = 0; i < n; ++i) {
            held += contrasted(i, divisor) ? 1 : 0;
        }
        count += held;
        lastDivisor = divisor;
    }
    if (double(count) < std::max(kMinEdgePairs, double(n) / kEdgePairShare + 0.5)) {
        return -1;
    }
    int32_t middles[256] = {};
    for (int32_t i = 0; i < n; ++i) {
        if (contrasted(i, lastDivisor)) {
            ++middles[(a[i] + b[i]) / 2];
        }
    }
    // The pairs the last divisor let through include those of the first, so some are always held.
    const int32_t median = (held - 1) / 2;
    int32_t below = 0;
    for (int level = 0; level < 256; ++level) {
        below += middles[level];
        if (below > median) {
            return level;
        }
    }
    return 0;
}

// Dark bands across a profile: a plateau or crest at u + 8 well below the profile 8 places either side.
void CountBands(const std::vector<int>& profile, int32_t span, int* count, int* best) {
    for (int32_t u = 0; u < span; ++u) {
        const int centre = profile[size_t(u) + 8];
        if (profile[size_t(u) + 7] <= centre && profile[size_t(u) + 9] <= centre) {
            const int before = profile[size_t(u)];
            const int after = profile[size_t(u) + 16];
            const int margin = std::max(kBandFloor, std::max({before, centre, after}) / 8);
            if (centre + margin < before && centre + margin < after) {
                ++*count;
                *best = std::max(*best, centre);
            }
        }
    }
}

// Raises a cell's threshold to catch dark bands (stave lines printed grey on grey paper, for example).
int DarkBands(const PixelPlane& p, const CellBox& c, int32_t cw, int32_t ch, int best) {
    int count = 0;
    int bandBest = 0;
    std::vector<int> profile;
    // Vertical strips of two columns, their profiles down the rows, all built in one walk of the rows.
    const int32_t strips = cw / 2;
    const int32_t length = ch + 2 * kBandReach;
    std::vector<uint8_t> down(size_t(strips) * size_t(length));
    for (int32_t k = 0; k < length; ++k) {
        const int32_t y = c.y0 - kBandReach + k;
        const uint8_t* row = (y >= 0 && y < p.height) ? p.Row(y) : nullptr;
        for (int32_t i = 0; i < strips; ++i) {
            const int32_t x = c.x0 + 2 * i;
            down[size_t(i) * size_t(length) + size_t(k)] =
                row == nullptr ? 255 : uint8_t(Avg(row[x], row[x + 1]));
        }
    }
    profile.resize(size_t(length));
    for (int32_t i = 0; i < strips; ++i) {
        for (int32_t k = 0; k < length; ++k) {
            profile[size_t(k)] = down[size_t(i) * size_t(length) + size_t(k)];
        }
        CountBands(profile, ch, &count, &bandBest);
    }
    // Horizontal strips of two rows, their profiles along the columns x0 - 8 ... x1 + 7.
    const int32_t across = (c.x1 - c.x0) + 2 * kBandReach;
    profile.resize(size_t(across));
    for (int32_t i = 0; i < ch / 2; ++i) {
        const uint8_t* r0 = p.Row(c.y0 + 2 * i);
        const uint8_t* r1 = p.Row(c.y0 + 2 * i + 1);
        for (int32_t k = 0; k < across; ++k) {
            const int32_t x = c.x0 - kBandReach + k;
            profile[size_t(k)] = (x >= 0 && x < p.width) ? Avg(r0[x], r1[x]) : 255;
        }
        CountBands(profile, cw, &count, &bandBest);
    }
    return count > 3 ? std::max(best, bandBest) : best;
}

// A thin line's minimum down a two-column strip of a cell.
struct ThinMinimum {
    int level;    // as dark as the line's lighter row, when it is cut across two
    int darkest;  // its darkest row's
    int32_t row;
    int32_t strip;
};

// The level that nine in ten of the values reach (the values are reordered).
int NineInTen(std::vector<int>& values) {
    const size_t at = std::min(values.size() - 1, size_t(double(values.size()) * kThinLineShare));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return values[at];
}

// The darkest rows' level of a line that runs level across the cell: the rows within one of a row that
// three in four of the strips have a minimum in. -1 when no row has so many.
int AcrossLevel(const std::vector<ThinMinimum>& minima, int32_t strips) {
    if (minima.empty() || strips <= 0) {
        return -1;
    }
    int32_t first = minima.front().row, last = first;
    for (const ThinMinimum& m : minima) {
        first = std::min(first, m.row);
        last = std::max(last, m.row);
    }
    std::vector<int> levels;
    int best = -1;
    int32_t bestStrips = 0;
    for (int32_t row = first; row <= last; ++row) {
        levels.clear();
        int32_t held = 0, lastStrip = -1;
        for (const ThinMinimum& m : minima) {  // in strip order
            if (std::abs(m.row - row) <= 1) {
                held += m.strip != lastStrip ? 1 : 0;
                lastStrip = m.strip;
                levels.push_back(m.darkest);
            }
        }
        if (4 * held >= 3 * strips && held > bestStrips) {
            bestStrips = held;
            best = NineInTen(levels);
        }
    }
    return best;
}

// The level that nine in ten of the cell's thin dark lines reach: the minima down strips two columns
// wide, as dark as both rows beside them, from which the strip comes back kThinLineContrast lighter within
// kThinLineReach rows above and below (a line cut across two rows counts at its lighter row). -1 when the
// cell has fewer than kThinLineLeast of them: specks. With acrossLevel, the level that nine in ten of the
// minima of a line running level across the cell reach at their darkest row, when three in four of the
// strips have one within a row of the same row (-1 when none does).
int ThinLineLevel(const PixelPlane& p, const CellBox& c, int* acrossLevel = nullptr) {
    std::vector<ThinMinimum> minima;
    const auto level = [&p](int32_t x, int32_t y) { return Avg(p.Row(y)[x], p.Row(y)[x + 1]); };
    const auto comesBack = [&](int32_t x, int32_t y, int32_t step, int v) {
        for (int32_t k = 1; k <= kThinLineReach; ++k) {
            if (level(x, y + step * k) >= v + kThinLineContrast) {
                return true;
            }
        }
        return false;
    };
    const int32_t y0 = std::max(c.y0, kThinLineReach);
    const int32_t y1 = std::min(c.y1, p.height - kThinLineReach);
    int32_t strips = 0;
    for (int32_t x = c.x0; x + 1 < c.x1; x += 2, ++strips) {
        for (int32_t y = y0; y < y1; ++y) {
            const int v = level(x, y);
            // A flat-bottomed line counts once, at its last row.
            if (level(x, y - 1) >= v && level(x, y + 1) > v && comesBack(x, y, -1, v) &&
                comesBack(x, y, 1, v)) {
                // A line cut across two rows is as dark as its lighter row, when the strip comes back
                // from that one too: both rows stay ink, as a line's whole width does.
                const int beside = std::min(level(x, y - 1), level(x, y + 1));
                const bool twoRows = comesBack(x, y, -1, beside) && comesBack(x, y, 1, beside);
                minima.push_back({twoRows ? beside : v, v, y, strips});
            }
        }
    }
    if (acrossLevel != nullptr) {
        *acrossLevel = AcrossLevel(minima, strips);
    }
    if (minima.size() < kThinLineLeast) {
        return -1;
    }
    std::vector<int> levels;
    levels.reserve(minima.size());
    for (const ThinMinimum& m : minima) {
        levels.push_back(m.level);
    }
    return NineInTen(levels);
}

// Lowers a threshold until it turns at most 40 % of the cell's samples black.
int CapThreshold(const PixelPlane& p, const CellBox& c, int best) {
    uint32_t histogram[256] = {};
    uint32_t samples = 0;
    for (int32_t y = c.y0; y < c.y1; y += 2) {
        const uint8_t* row = p.Row(y);
        for (int32_t x = c.x0; x < c.x1; x += 2) {
            ++histogram[row[x]];
            ++samples;
        }
    }
    if (samples == 0) {
        return best;
    }
    double running = 0;
    for (int level = 0; level <= best && level < 256; ++level) {
        running += double(histogram[level]) / double(samples);
        if (running > kMaxBlackShare) {
            return std::max(0, level - 1);
        }
    }
    return best;
}

// Each cell's threshold becomes the rounded mean of the middle third of the non-zero thresholds within
// three cells, read from a copy so that the smoothing does not cascade.
void SmoothGrid(ThresholdGrid* grid) {
    std::vector<uint8_t> copy(grid->cells, grid->cells + kGridCells * kGridCells);
    std::vector<int> values;
    const int across = int(grid->cellsAcross);
    const int down = int(grid->cellsDown);
    for (int cx = 0; cx < across; ++cx) {
        for (int cy = 0; cy < down; ++cy) {
            values.clear();
            for (int nx = std::max(0, cx - kSmoothReach); nx <= std::min(across - 1, cx + kSmoothReach);
                 ++nx) {
                for (int ny = std::max(0, cy - kSmoothReach); ny <= std::min(down - 1, cy + kSmoothReach);
                     ++ny) {
                    const uint8_t v = copy[size_t(nx) * kGridCells + size_t(ny)];
                    if (v != 0) {
                        values.push_back(v);
                    }
                }
            }
            const int n = int(values.size());
            if (n == 0) {
                continue;
            }
            std::sort(values.begin(), values.end());
            const int i1 = int(n * 0.33333 + 0.5);
            const int i2 = std::min(int(n * 0.66667 + 0.5), n - 1);
            double sum = 0;
            for (int i = i1; i <= i2; ++i) {
                sum += values[size_t(i)];
            }
            grid->cells[cx * kGridCells + cy] = uint8_t(sum / (i2 - i1 + 1) + 0.5);
        }
    }
}

// The contrast stretch as a table: every level maps the same way, so each pixel is one look-up.
void StretchContrast(const PixelPlane& p) {
    int lo = 255;
    int hi = 0;
    for (int32_t y = 0; y < p.height; y += 2) {
        const uint8_t* row = p.Row(y);
        for (int32_t x = 0; x < p.width; x += 2) {
            lo = std::min(lo, int(row[x]));
            hi = std::max(hi, int(row[x]));
        }
    }
    if (lo >= hi || (lo == 0 && hi == 255)) {
        return;
    }
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        const double stretched = double(v - lo) * 255.0 / double(hi - lo) + 0.5;
        table[v] = uint8_t(std::clamp(stretched, 0.0, 255.0));
    }
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* row = p.Row(y);
        for (int32_t x = 0; x < p.width; ++x) {
            row[x] = table[row[x]];
        }
    }
}

// The segments down the columns (V) and along the rows (H) that meet dark ink: stave lines make the
// segments across them meet ink more often. Every pixel of a segment is looked at, and a segment counts
// once however dark the ink it meets. The side test once looked at every seventh pixel of a segment and
// added the level of the lightest dark one: the segments down the columns then looked at the same rows in
// every column, so that the lines of a stave lying between those rows were missed in all of them at once,
// and ink printed full black added next to nothing against the grey edges of the rows along the lines, so
// that upright pages of one or two staves, and crisp ones, were taken to lie on their side. The shares of
// the segments that meet ink are compared, not their numbers, which differ with the page's shape: a page
// of plain noisy paper, all of whose segments meet specks, was taken to lie on its side for having more
// rows than columns.
bool LiesOnSide(const PixelPlane& p, const ThresholdGrid& grid) {
    const CellMap map(p, grid);
    const int32_t s = 5 * p.width / 105;
    uint64_t v = 0;
    uint64_t vSegments = 0;
    // Columns 1, 3, 5, ... below width - 1, walked a row at a time, one segment after the other.
    const int32_t columns = (p.width - 1) / 2;
    std::vector<uint8_t> threshold(size_t(std::max(columns, 0)));
    std::vector<uint8_t> met(size_t(std::max(columns, 0)));
    for (int32_t o = 0; o < p.height - s; o += s) {
        for (int32_t c = 0; c < columns; ++c) {
            threshold[size_t(c)] = map.Threshold(grid, 2 * c + 1, o);
            met[size_t(c)] = 0;
        }
        for (int32_t j = o; j < o + s; ++j) {
            const uint8_t* row = p.Row(j);
            for (int32_t c = 0; c < columns; ++c) {
                const int32_t x = 2 * c + 1;
                met[size_t(c)] |= uint8_t(std::min({row[x - 1], row[x], row[x + 1]}) < threshold[size_t(c)]);
            }
        }
        for (uint8_t m : met) {
            v += m;
        }
        vSegments += uint64_t(columns);
    }
    Prep_Bar(45);
    uint64_t h = 0;
    uint64_t hSegments = 0;
    for (int32_t i = 1; i < p.height - 1; i += 2) {
        const uint8_t* above = p.Row(i - 1);
        const uint8_t* row = p.Row(i);
        const uint8_t* below = p.Row(i + 1);
        for (int32_t t0 = 0; t0 < p.width - s; t0 += s) {
            const int t = map.Threshold(grid, t0, i);
            ++hSegments;
            for (int32_t j = t0; j < t0 + s; ++j) {
                if (std::min({above[j], row[j], below[j]}) < t) {
                    ++h;
                    break;
                }
            }
        }
    }
    Prep_Bar(50);
    return v * hSegments < h * vSegments;
}

// The levels of every second pixel of every second row, counted into histogram; answers the samples.
uint64_t SampleHistogram(const PixelPlane& p, uint64_t (&histogram)[256]) {
    uint64_t samples = 0;
    for (int32_t y = 0; y < p.height; y += 2) {
        const uint8_t* row = p.Row(y);
        for (int32_t x = 0; x < p.width; x += 2) {
            ++histogram[row[x]];
            ++samples;
        }
    }
    return samples;
}

// A white-on-black page: two thirds of the picture darker than the middle between its dark and light
// levels (those that one sample in a thousand lies beyond), the two well apart. Plain paper, however
// noisy, lies about half on either side of its middle, and a page of music a quarter below it or less; a
// negative lies mostly below. The whole picture is looked at, every second pixel of every second row:
// the centre of a page with one stave at its top holds no ink at all. The cells' thresholds cannot tell a
// negative: each is capped so that no more than 40 % of its cell turns black, so that the black paper of
// a negative never came to half the centre below them.
bool IsNegative(const PixelPlane& p) {
    uint64_t histogram[256] = {};
    const uint64_t samples = SampleHistogram(p, histogram);
    const uint64_t tail = samples / 1000;
    int dark = 0;
    for (uint64_t seen = 0; dark < 255 && (seen += histogram[dark]) <= tail;) {
        ++dark;
    }
    int light = 255;
    for (uint64_t seen = 0; light > 0 && (seen += histogram[light]) <= tail;) {
        --light;
    }
    if (light - dark < kNegativeSpread) {
        return false;
    }
    const int middle = (dark + light) / 2;
    uint64_t below = 0;
    for (int level = 0; level < middle; ++level) {
        below += histogram[level];
    }
    return 3 * below >= 2 * samples;
}

}  // namespace

int Grey_WhitePoint(const GreyImageView* view) {
    const PixelPlane p = PlaneOf(view, 8);
    if (p.rows == nullptr) {
        return 0;
    }
    uint64_t histogram[256] = {};
    SampleHistogram(p, histogram);
    const uint64_t needed = uint64_t(p.height / 2) * uint64_t(p.width / 2) / 1000;
    uint64_t sum = 0;
    for (int level = 255; level > 0; --level) {
        sum += histogram[level];
        if (sum >= needed) {
            return level;
        }
    }
    return 0;
}

void Grey_BuildThresholdGrid(const GreyImageView* view, ThresholdGrid* grid, bool refine) {
    std::memset(grid->cells, 0, sizeof grid->cells);
    grid->cellsAcross = 0;
    grid->cellsDown = 0;
    const PixelPlane p = PlaneOf(view, 8);
    if (p.rows == nullptr) {
        return;
    }
    const int whitePoint = Grey_WhitePoint(view);
    const int minContrast = std::clamp(whitePoint / 2 - 63, 16, 32);
    SizeGrid(p.width, p.height, grid);
    const int32_t cw = p.width / int32_t(grid->cellsAcross);
    const int32_t ch = p.height / int32_t(grid->cellsDown);
    const int32_t capacity = cw * ch;
    std::vector<uint8_t> a(size_t(std::max(capacity, 1)));
    std::vector<uint8_t> b(size_t(std::max(capacity, 1)));
    const auto cellBox = [&p, grid](uint32_t cx, uint32_t cy) {
        return CellBox{int32_t(uint64_t(cx) * p.width / grid->cellsAcross),
                       int32_t(uint64_t(cx + 1) * p.width / grid->cellsAcross),
                       int32_t(uint64_t(cy) * p.height / grid->cellsDown),
                       int32_t(uint64_t(cy + 1) * p.height / grid->cellsDown)};
    };
    // The cells with edges of their own, and the threshold that a dark band raised a cell's to (0: none).
    std::vector<bool> hasEdges(size_t(kGridCells) * kGridCells);
    std::vector<uint8_t> bandLevel(size_t(kGridCells) * kGridCells);
    std::vector<uint8_t> ownLevel(size_t(kGridCells) * kGridCells);
    for (uint32_t cx = 0; cx < grid->cellsAcross; ++cx) {
        for (uint32_t cy = 0; cy < grid->cellsDown; ++cy) {
            const CellBox c = cellBox(cx, cy);
            const int32_t n = GatherPairs(p, c, capacity, a.data(), b.data());
            int best = EdgeThreshold(n, a.data(), b.data(), minContrast);
            if (best < 0) {
                grid->cells[cx * kGridCells + cy] = 0;
                continue;
            }
            if (refine && cw < kLargestBandCell && ch < kLargestBandCell) {
                const int edges = best;
                best = DarkBands(p, c, cw, ch, best);
                bandLevel[cx * kGridCells + cy] = uint8_t(best > edges ? best : 0);
            }
            best = CapThreshold(p, c, best);
            grid->cells[cx * kGridCells + cy] = uint8_t(best);
            ownLevel[cx * kGridCells + cy] = uint8_t(best);
            hasEdges[cx * kGridCells + cy] = true;
        }
    }
    SmoothGrid(grid);
    // The edges of a stave's lines outnumber those of the symbols, and a line printed faint or cut across
    // two rows of pixels puts their middle well towards the paper: at that threshold the soft edges of
    // every symbol turn black, so that heads, rests and the parts of clefs run together. A cell whose
    // smoothed threshold lies above the middle between ink and paper keeps only what its own thin lines
    // need to stay black, and the dark bands that raised it. The other way, smoothing takes a cell towards
    // the thresholds of the darker lines and symbols around it: a line printed lighter than they are, and
    // running level across the cell, would turn paper from end to end, and a stave that lost a line is no
    // stave. Such a cell takes what the line's darkest rows need, up to the threshold its own edges gave.
    // The side test's grid is left as it was.
    if (!refine) {
        return;
    }
    const int inkMiddle = whitePoint / 2 + kInkMiddleMargin;
    for (uint32_t cx = 0; cx < grid->cellsAcross; ++cx) {
        for (uint32_t cy = 0; cy < grid->cellsDown; ++cy) {
            const size_t at = size_t(cx) * kGridCells + cy;
            uint8_t& cell = grid->cells[at];
            const bool above = cell > inkMiddle;
            if (!hasEdges[at] || (!above && ownLevel[at] <= cell)) {
                continue;
            }
            int dark = -1;
            const int thin = ThinLineLevel(p, cellBox(cx, cy), &dark);
            if (above) {
                const int held =
                    std::max({inkMiddle, thin < 0 ? 0 : thin + kThinLineMargin, int(bandLevel[at])});
                cell = uint8_t(std::min<int>(cell, held));
            }
            if (dark >= 0 && cell <= dark) {
                cell = uint8_t(std::max<int>(cell, std::min<int>(ownLevel[at], dark + 1)));
            }
        }
    }
}

int Grey_Prepare(GreyImageView* view, ThresholdGrid* grid) {
    const PixelPlane p = PlaneOf(view, 8);
    if (p.rows == nullptr) {
        Grey_BuildThresholdGrid(view, grid, false);
        return 0;
    }
    StretchContrast(p);
    Grey_BuildThresholdGrid(view, grid, false);
    Prep_Bar(20);

    int result = 0;
    if (IsNegative(p)) {
        for (int32_t y = 0; y < p.height; ++y) {
            uint8_t* row = p.Row(y);
            for (int32_t x = 0; x < p.width; ++x) {
                row[x] = uint8_t(~row[x]);
            }
        }
        Grey_BuildThresholdGrid(view, grid, false);
        result |= kGreyInverted;
    }
    Prep_Bar(40);

    if (p.width < 21 || !LiesOnSide(p, *grid)) {
        return result;
    }
    const int32_t turnedWidth = (p.height + 3) & ~3;
    const size_t bytes = size_t(turnedWidth) * size_t(p.width);
    auto* turned = static_cast<uint8_t*>(std::malloc(bytes));
    if (turned == nullptr) {
        return 0;
    }
    // The columns beyond the picture's own are paper: black ones would come out as a line of ink along
    // the page's edge.
    std::memset(turned, 0xFF, bytes);
    for (int32_t r = 0; r < p.width; ++r) {
        uint8_t* out = turned + size_t(r) * size_t(turnedWidth);
        for (int32_t k = 0; k < p.height; ++k) {
            out[k] = p.Row(p.height - 1 - k)[r];
        }
    }
    view->width = turnedWidth;
    view->height = p.width;
    view->stride = turnedWidth;
    view->pixelCount = uint32_t(bytes);
    view->pixels = turned;
    return result | kGreyTurned;
}

bool Grey_Binarise(const GreyImageView* view, GreyImageView* bw, ThresholdGrid* grid, bool renderedPdf) {
    const PixelPlane p = PlaneOf(view, 8);
    if (p.rows == nullptr) {
        return false;
    }
    bool oneThreshold = false;
    if (renderedPdf && grid->cellsAcross > 0 && grid->cellsDown > 0) {
        uint64_t white = 0;
        uint64_t samples = 0;
        int darkest = 255;
        for (int32_t y = 0; y < p.height; y += 2) {
            const uint8_t* row = p.Row(y);
            for (int32_t x = 0; x < p.width; x += 2) {
                ++samples;
                if (row[x] == 255) {
                    ++white;
                } else {
                    darkest = std::min(darkest, int(row[x]));
                }
            }
        }
        const uint64_t cells = uint64_t(p.height / 2) * uint64_t(p.width / 2);
        if (samples > 0 && cells > 0 && double(white) / double(cells) >= kWhitePdfShare) {
            const uint8_t t = uint8_t(std::max(kPdfMinThreshold, (darkest / 2) | 0x80));
            for (uint32_t cx = 0; cx < grid->cellsAcross; ++cx) {
                for (uint32_t cy = 0; cy < grid->cellsDown; ++cy) {
                    grid->cells[cx * kGridCells + cy] = t;
                }
            }
            oneThreshold = true;
        }
    }
    if (!oneThreshold) {
        Grey_BuildThresholdGrid(view, grid, true);
    }
    Prep_Bar(80);
    const int32_t stride = ((p.width - 1) / 32) * 4 + 4;
    const size_t bytes = size_t(stride) * size_t(p.height);
    auto* bits = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (bits == nullptr) {
        return false;
    }
    const CellMap map(p, *grid);
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* row = p.Row(y);
        uint8_t* out = bits + size_t(y) * size_t(stride);
        const uint8_t* column = grid->cells + size_t(map.row[size_t(y)]);
        for (int32_t x = 0; x < p.width; x += 8) {
            // One threshold for each group of eight pixels: the one of the group's first pixel.
            const uint8_t t = column[size_t(map.column[size_t(x)]) * kGridCells];
            const int32_t n = std::min<int32_t>(8, p.width - x);
            uint8_t byte = 0;
            for (int32_t j = 0; j < n; ++j) {
                byte = uint8_t(byte | (uint8_t(row[x + j] < t) << j));
            }
            out[x >> 3] = byte;
        }
    }
    *bw = GreyImageView{};
    bw->width = p.width;
    bw->height = p.height;
    bw->stride = stride;
    bw->resolution = 0;
    bw->pixels = bits;
    bw->pixelCount = uint32_t(bytes);
    Prep_Bar(90);
    return true;
}

double Grey_ClassVariance(int first, int split, int end, const double* table) {
    if (table == nullptr) {
        return 0;
    }
    first = std::max(first, 0);
    split = std::max(split, first);
    end = std::max(end, split);
    auto mean = [&](int from, int to) {
        double weight = 0;
        double sum = 0;
        for (int k = from; k < to; ++k) {
            weight += table[k];
            sum += k * table[k];
        }
        // An empty class gets a mean far outside the levels.
        return weight == 0 ? 65536.0 : sum / weight;
    };
    const double m1 = mean(first, split);
    const double m2 = mean(split, end);
    double variance = 0;
    for (int k = first; k < split; ++k) {
        variance += (k - m1) * (k - m1) * table[k];
    }
    for (int k = split; k < end; ++k) {
        variance += (k - m2) * (k - m2) * table[k];
    }
    return variance;
}

namespace {

ThresholdSearch& ViewThresholdSearch() {
    static ThresholdSearch search{0, false, true};
    return search;
}

}  // namespace

void View_Histogram(const GreyImageView* view, float* table, int levels) {
    Pixels_Histogram(PlaneOf(view, BitsOfLevels(levels)), table, levels);
}

int View_CalcThreshold(const float* table, int levels, bool showProgress, bool keepLightPeak, int* low,
                       int* high) {
    return Pixels_CalcThreshold(&ViewThresholdSearch(), table, levels, showProgress, keepLightPeak, low,
                                high);
}

bool View_IsOnSide(const GreyImageView* view, int levels, int threshold, bool coarse) {
    return Pixels_IsOnSide(PlaneOf(view, BitsOfLevels(levels)), levels, threshold, coarse);
}

void View_HistogramPrePass(const GreyImageView* view, float* table, int levels) {
    Pixels_HistogramPrePass(PlaneOf(view, BitsOfLevels(levels)), &ViewThresholdSearch(), table, levels,
                            false);
}

void View_HistogramPrePass2(const GreyImageView* view, float* table, int levels) {
    Pixels_HistogramPrePass(PlaneOf(view, BitsOfLevels(levels)), &ViewThresholdSearch(), table, levels, true);
}

double View_SkewBestAngle(const GreyImageView* view, double centre, double halfRange, double step,
                          double* cache, int levels) {
    return Pixels_SkewBestAngle(PlaneOf(view, BitsOfLevels(levels)), centre, halfRange, step, cache, levels);
}

double View_SkewScore(const GreyImageView* view, double c, double s, int32_t t0, int32_t u0, bool steep,
                      int levels) {
    return Pixels_SkewScore(PlaneOf(view, BitsOfLevels(levels)), c, s, t0, u0, steep, levels);
}

double View_SkewLineSum(const GreyImageView* view, double c, double s, int32_t u, bool* end, int32_t t0,
                        bool steep, int levels) {
    return Pixels_SkewLineSum(PlaneOf(view, BitsOfLevels(levels)), c, s, u, end, t0, steep, levels);
}

bool View_FindBounds(const GreyImageView* view, LongRect* rect) {
    return Pixels_FindBounds(PlaneOf(view, 1), rect);
}

void View_ClearBorder(GreyImageView* view) {
    Pixels_ClearBorder(PlaneOf(view, 1));
}
