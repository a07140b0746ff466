// The notehead finder's page stage and its band search. Every stave position and every ledger line gets
// a horizontal band; the ends of the ink runs near a band's line vote, through outline templates, for
// the columns where a head's left or right edge would stand; strong left and right peaks a head's width
// apart become candidates, which the classification and width statistics then judge.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/edge_features.h"
#include "engine/engine_fatal.h"
#include "engine/heads/head_finder_steps.h"
#include "engine/maths/smoothing.h"
#include "engine/objects/ledger_finder.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kPairHead = 0;
constexpr int kPairSemibreve = 1;
constexpr int kPairSmall = 2;

// Distances of a head's outline from its edge column at 17 row offsets from -512 to 512 in steps of 64,
// all in 1/1024 of the stave spacing (negative above the band line). The straight edge lets the side
// where a stem meets the head vote as well as a curved side.
constexpr int32_t kTilted[kHeadTemplatePoints] = {570, 440, 320, 230, 170, 80, 50,  20, 10,
                                                  0,   15,  30,  40,  50,  90, 170, 360};
constexpr int32_t kSemibreve[kHeadTemplatePoints] = {570, 400, 250, 160, 80,  40,  20,  10, 0,
                                                     10,  20,  40,  80,  160, 250, 400, 570};
constexpr int32_t kSmall[kHeadTemplatePoints] = {500, 500, 500, 300, 170, 100, 50,  25, 0,
                                                 5,   15,  40,  80,  200, 500, 500, 500};
constexpr int32_t kStraight[kHeadTemplatePoints] = {};

struct TemplatePair {
    const int32_t* first;
    const int32_t* second;  // null: the pair has one template
    int32_t halfHeightPercent;
};
constexpr TemplatePair kPairs[3] = {
    {kTilted, kStraight, 45},
    {kSemibreve, nullptr, 45},
    {kSmall, kStraight, 30},
};

// The right templates: each left one reversed and negated.
struct RightTemplates {
    int32_t tilted[kHeadTemplatePoints];
    int32_t semibreve[kHeadTemplatePoints];
    int32_t small[kHeadTemplatePoints];
    int32_t straight[kHeadTemplatePoints];
};
RightTemplates g_right;

void BuildRightTemplates() {
    for (int i = 0; i < kHeadTemplatePoints; ++i) {
        g_right.tilted[i] = -kTilted[kHeadTemplatePoints - 1 - i];
        g_right.semibreve[i] = -kSemibreve[kHeadTemplatePoints - 1 - i];
        g_right.small[i] = -kSmall[kHeadTemplatePoints - 1 - i];
        g_right.straight[i] = -kStraight[kHeadTemplatePoints - 1 - i];
    }
}

const int32_t* RightOf(const int32_t* left) {
    if (left == kTilted)
        return g_right.tilted;
    if (left == kSemibreve)
        return g_right.semibreve;
    if (left == kSmall)
        return g_right.small;
    return g_right.straight;
}

int64_t Nearest(double x) {
    return static_cast<int64_t>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

int32_t PixelOf(int32_t fine) {
    return static_cast<int32_t>((int64_t{fine} + 512) >> 10);
}

// The template's distance at offset f (1/1024 spacing), interpolated between samples, held beyond them.
int32_t Findhead_TemplateAt(const int32_t* t, int32_t f) {
    if (f <= -512)
        return t[0];
    if (f >= 512)
        return t[kHeadTemplatePoints - 1];
    const int32_t at = f + 512;
    const int32_t i = at / 64;
    const int32_t part = at % 64;
    return t[i] + (t[i + 1] - t[i]) * part / 64;
}

// One template's votes for a row: a bump of the smoothing kernel around the column where the head's edge
// stands when this row's outline point is at the edge column, as wide as the outline is uncertain there.
void Findhead_AddTemplateRow(HeadTemplateRow* row, const int32_t* t, int32_t f, int32_t sp, bool core) {
    const int32_t value = Findhead_TemplateAt(t, f);
    const int64_t spread = (int64_t{sp} * (std::abs(value) / 2 + std::abs(f) / 32) + 1536) >> 10;
    const int64_t b = (int64_t{sp} * value + 512) >> 10;
    const int32_t first = static_cast<int32_t>(-spread - b);
    const int32_t end = static_cast<int32_t>(spread - b + 1);
    row->voteFirst = std::min(row->voteFirst, first);
    row->voteEnd = std::max(row->voteEnd, end);
    if (core) {
        row->coreFirst = std::min(row->coreFirst, first);
        row->coreEnd = std::max(row->coreEnd, end);
    }
    const int32_t* kernel = Smooth_Kernel(Smooth_KernelIndex(static_cast<double>(spread) / 2));
    const int64_t centre = kHeadVoteCentre - b;
    for (int j = 0; j < 27 && kernel[j] > 0; ++j) {
        const int32_t add = kernel[j] / 2;
        for (int64_t bin : {centre - j, centre + j}) {
            if (bin >= 0 && bin < kHeadVoteBins) {
                row->bins[bin] += add;
            }
            if (j == 0) {
                break;
            }
        }
    }
}

void Findhead_BuildTable(HeadTemplateTable* table, const TemplatePair& pair, bool right, int stave) {
    const int32_t sp = Scale_StavePercent(stave, 100);
    table->d = std::min(Scale_StavePercent(stave, pair.halfHeightPercent), kHeadMaxRowOffset);
    table->rows.assign(static_cast<size_t>(2 * table->d + 1), HeadTemplateRow{});
    for (int i = -table->d; i <= table->d; ++i) {
        HeadTemplateRow& row = table->rows[static_cast<size_t>(i + table->d)];
        row.voteFirst = row.coreFirst = INT32_MAX;
        row.voteEnd = row.coreEnd = INT32_MIN;
        const int32_t f = static_cast<int32_t>(Nearest(double(i) * 1024 / sp));
        Findhead_AddTemplateRow(&row, right ? RightOf(pair.first) : pair.first, f, sp, true);
        if (pair.second != nullptr) {
            Findhead_AddTemplateRow(&row, right ? RightOf(pair.second) : pair.second, f, sp, false);
        }
    }
    table->stave = stave;
}

// The summed votes of the band's edges of one side for one template pair, as a response per column. The
// per-row arrays are kept zero outside the columns a row's edges touch, so a row costs only its votes.
void Accumulate(const HeadBand& band, const HeadTemplateTable& table, int side) {
    HeadFinderState& s = Findhead_State();
    HeadColumns& col = s.columns;
    int32_t* rowResponse = col.rowResponse[side].data();
    uint8_t* rowCovered = col.rowCovered[side].data();
    int32_t* summed = col.summed[side].data();
    int32_t* coverage = col.coverage[side].data();
    const int32_t left = band.left;
    const int32_t right = band.right;
    std::fill(summed + left, summed + right, 0);
    std::fill(coverage + left, coverage + right, 0);
    const int32_t sp = Scale_StavePercent(band.stave, 100);
    const int32_t d = table.d;
    const HeadEdge* edges = s.edges[side].data();
    const size_t count = s.edges[side].size();
    size_t next = 0;
    while (next < count && edges[next].offset < -d) {
        ++next;
    }
    while (next < count && edges[next].offset <= d) {
        const int32_t i = edges[next].offset;
        const HeadTemplateRow& row = table.Row(i);
        int32_t touchedFirst = right;
        int32_t touchedEnd = left;
        auto touch = [&](int32_t from, int32_t to) {
            touchedFirst = std::min(touchedFirst, from);
            touchedEnd = std::max(touchedEnd, to);
        };
        for (; next < count && edges[next].offset == i; ++next) {
            const HeadEdge& e = edges[next];
            // Votes beyond the bins (staves of over a hundred pixels a space) are dropped.
            const int32_t from = std::max({e.column + row.voteFirst, left, e.column - kHeadVoteCentre});
            const int32_t to = std::min({e.column + row.voteEnd, right, e.column + kHeadVoteCentre});
            const int32_t* bins = row.bins + kHeadVoteCentre - e.column;
            for (int32_t x = from; x < to; ++x) {
                if (bins[x] > rowResponse[x]) {
                    rowResponse[x] = bins[x];
                }
            }
            touch(from, to);
            const int32_t coreFrom = std::max(e.column + row.coreFirst, left);
            const int32_t coreTo = std::min(e.column + row.coreEnd, right);
            for (int32_t x = coreFrom; x < coreTo; ++x) {
                rowCovered[x] = 1;
            }
            touch(coreFrom, coreTo);
            // A long run is a head's solid body (or a beam over it): it covers the columns it spans.
            if (e.length > sp) {
                const int32_t extra = e.length - sp;
                const int32_t a = std::max(side == kLeft ? e.column : e.column - extra, left);
                const int32_t b = std::min(side == kLeft ? e.column + extra : e.column, right);
                for (int32_t x = a; x < b; ++x) {
                    rowCovered[x] = 1;
                }
                touch(a, b);
            }
        }
        for (int32_t x = touchedFirst; x < touchedEnd; ++x) {
            summed[x] += rowResponse[x];
            coverage[x] += rowCovered[x];
            rowResponse[x] = 0;
            rowCovered[x] = 0;
        }
    }
    const int32_t rows = 2 * d + 1;
    const int32_t needed = Scale_StavePercent(band.stave, 30);
    for (int32_t x = left; x < right; ++x) {
        summed[x] =
            coverage[x] >= needed ? static_cast<int32_t>((int64_t{summed[x]} * 2 + rows) / (2 * rows)) : 0;
    }
}

bool Inside(const HeadBand& band, int64_t x) {
    return x >= band.left && x < band.right;
}

void AllocateColumns(int width) {
    HeadColumns& c = Findhead_State().columns;
    for (int side = 0; side < 2; ++side) {
        c.rowResponse[side].assign(static_cast<size_t>(width), 0);
        c.rowCovered[side].assign(static_cast<size_t>(width), 0);
        c.summed[side].assign(static_cast<size_t>(width), 0);
        c.coverage[side].assign(static_cast<size_t>(width), 0);
        c.peaks[side].assign(static_cast<size_t>(width), 0);
    }
}

}  // namespace

int32_t Findhead_BandYFine(const HeadBand& band, int x) {
    if (band.fixed) {
        return band.fixedY * 1024;
    }
    return Findstav_PosnY(band.stave, band.position, x);
}

void Findhead_FindRuns() {
    HeadFinderState& s = Findhead_State();
    const EnginePageImage& page = Onebpp_Page();
    s.runs.clear();
    s.rowRuns.assign(static_cast<size_t>(page.height) + 1, 0);
    // Two passes as the arrays are sized once: count, then fill.
    for (int pass = 0; pass < 2; ++pass) {
        size_t count = 0;
        for (int y = 0; y < page.height; ++y) {
            s.rowRuns[static_cast<size_t>(y)] = count;
            const uint32_t* row = page.rows + static_cast<int64_t>(y) * page.wordsPerRow;
            int x = 0;
            while (x < page.width) {
                // The first ink column at or after x, then the first white one after it.
                int start = x;
                while (start < page.width) {
                    const uint32_t word = row[start >> 5] >> (start & 31);
                    if (word != 0) {
                        start += __builtin_ctz(word);
                        break;
                    }
                    start = (start | 31) + 1;
                }
                if (start >= page.width) {
                    break;
                }
                int end = start;
                while (end < page.width) {
                    const uint32_t word = ~row[end >> 5] >> (end & 31);
                    const int left = 32 - (end & 31);
                    if (word != 0 && __builtin_ctz(word) < left) {
                        end += __builtin_ctz(word);
                        break;
                    }
                    end += left;
                }
                // A run that reaches the image's right edge is cut off there: its end is no edge.
                if (end >= page.width) {
                    break;
                }
                if (pass == 1) {
                    s.runs.push_back({y, start, end});
                }
                ++count;
                x = end;
            }
        }
        s.rowRuns[static_cast<size_t>(page.height)] = count;
        if (pass == 0) {
            s.runs.reserve(count);
        }
    }
}

void Findhead_MakeBands() {
    HeadFinderState& s = Findhead_State();
    const EnginePageImage& page = Onebpp_Page();
    s.bands.clear();
    const int32_t inset = Scale_SpacePercent(200);
    for (int k = 0; k < Findstav_Count(); ++k) {
        const int lines = Findstav_NumLines(k);
        for (int p = Findstav_SpaceAbovePosn(lines); p <= Findstav_SpaceBelowPosn(lines); ++p) {
            s.bands.push_back({Findstav_Left(k) + inset, Findstav_Right(k), k, p, 0, 0});
        }
    }
    for (int i = 0; i < Findledg_Count(); ++i) {
        const LedgerInfo info = Findledg_Info(i);
        if (info.stave < 0) {
            EngineStop(kEngineTagBadIndex);
        }
        const int32_t left = Findledg_Left(i);
        const int32_t right = Findledg_Right(i);
        const int32_t half = Scale_StavePercent(info.stave, 50);
        const bool below = info.position >= 0;
        s.bands.push_back({left, right, info.stave, info.position, 1, info.y});
        s.bands.push_back(
            {left, right, info.stave, info.position + (below ? 1 : -1), 1, info.y + (below ? half : -half)});
    }
    // No head may touch the page's outer columns: its edges there could not be seen.
    for (HeadBand& b : s.bands) {
        b.left = std::max(b.left, 1);
        b.right = std::min(b.right, page.width - 1);
    }
}

void Findhead_CollectEdges(const HeadBand& band) {
    HeadFinderState& s = Findhead_State();
    const EnginePageImage& page = Onebpp_Page();
    const int32_t r = Scale_SpacePercent(60);
    s.edges[kLeft].clear();
    s.edges[kRight].clear();
    if (band.right <= band.left) {
        return;
    }
    // The band line's row at every column of the band.
    const size_t span = static_cast<size_t>(band.right - band.left);
    std::vector<int32_t>& lineRow = s.lineRows;
    lineRow.resize(span);
    int32_t top = INT32_MAX;
    int32_t bottom = INT32_MIN;
    for (int x = band.left; x < band.right; ++x) {
        const int32_t row = PixelOf(Findhead_BandYFine(band, x));
        lineRow[static_cast<size_t>(x - band.left)] = row;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    auto rowAt = [&](int32_t x) { return lineRow[static_cast<size_t>(x - band.left)]; };
    // Only the runs that start or end inside the band within r rows of its line give edges; a row's runs
    // lie left to right, so their ends ascend too.
    const int32_t firstRow = std::max(top - r + 1, 0);
    const int32_t endRow = std::min(bottom + r, page.height);
    bool full = false;
    for (int32_t y = firstRow; y < endRow && !full; ++y) {
        const auto rowBegin = s.runs.begin() + static_cast<std::ptrdiff_t>(s.rowRuns[static_cast<size_t>(y)]);
        const auto rowEnd =
            s.runs.begin() + static_cast<std::ptrdiff_t>(s.rowRuns[static_cast<size_t>(y) + 1]);
        auto it = std::lower_bound(rowBegin, rowEnd, band.left,
                                   [](const HeadRun& run, int32_t x) { return run.end < x; });
        for (; it != rowEnd && it->start < band.right; ++it) {
            const HeadRun& run = *it;
            if (run.start >= band.left && std::abs(run.row - rowAt(run.start)) < r) {
                s.edges[kLeft].push_back({run.start, run.end - run.start, run.row - rowAt(run.start)});
            }
            if (run.end < band.right && std::abs(run.row - rowAt(run.end)) < r) {
                s.edges[kRight].push_back({run.end, run.end - run.start, run.row - rowAt(run.end)});
            }
            if (s.edges[kLeft].size() >= s.edgeCapacity || s.edges[kRight].size() >= s.edgeCapacity) {
                full = true;
                break;
            }
        }
    }
    for (std::vector<HeadEdge>& list : s.edges) {
        // Gathered row by row, the edges of a level band are in order already.
        const auto order = [](const HeadEdge& a, const HeadEdge& b) {
            return a.offset != b.offset ? a.offset < b.offset : a.column < b.column;
        };
        if (!std::is_sorted(list.begin(), list.end(), order)) {
            std::sort(list.begin(), list.end(), order);
        }
    }
}

void Findhead_RefreshTemplates(int stave) {
    HeadFinderState& s = Findhead_State();
    for (int pair = 0; pair < 3; ++pair) {
        for (int side = 0; side < 2; ++side) {
            if (s.tables[pair][side].stave != stave) {
                Findhead_BuildTable(&s.tables[pair][side], kPairs[pair], side == kRight, stave);
            }
        }
    }
}

void Findhead_Responses(const HeadBand& band, int pair, int side) {
    Accumulate(band, Findhead_State().tables[pair][side], side);
}

// A peak is a local maximum that also stands above a falling cone of its neighbours' values: a weaker
// column near a much stronger one is no edge of its own.
void Findhead_Peaks(const HeadBand& band, int side) {
    HeadColumns& c = Findhead_State().columns;
    const std::vector<int32_t>& v = c.summed[side];
    std::vector<int32_t>& peaks = c.peaks[side];
    const int32_t n = Scale_StavePercent(band.stave, 60);
    for (int32_t x = band.left; x < band.right; ++x) {
        const int32_t here = v[x];
        bool peak = here >= 20 && (!Inside(band, x - 1) || here > v[x - 1]) &&
                    (!Inside(band, x + 1) || here >= v[x + 1]);
        for (int32_t t = 2; peak && n >= 3 && t < n; ++t) {
            for (int64_t at : {int64_t{x} - t, int64_t{x} + t}) {
                if (Inside(band, at) && (2 * int64_t{n - t} * v[at] + n) / (2 * n) > here) {
                    peak = false;
                }
            }
        }
        peaks[x] = peak ? here : 0;
    }
}

void Findhead_Pair(const HeadBand& band, int type) {
    HeadFinderState& s = Findhead_State();
    const HeadTypeConstants& k = Findhead_Constants(type);
    if (!k.paired) {
        EngineStop(kEngineTagBadArgument);
    }
    const std::vector<int32_t>& leftPeaks = s.columns.peaks[kLeft];
    const std::vector<int32_t>& rightPeaks = s.columns.peaks[kRight];
    const int32_t low = Scale_StavePercent(band.stave, k.pairLow);
    const int32_t high = Scale_StavePercent(band.stave, k.pairHigh);
    HeadCandidateList& list = s.lists[type];
    for (int32_t i = band.left; i < band.right; ++i) {
        const int32_t l = leftPeaks[i];
        if (l <= 0) {
            continue;
        }
        for (int32_t w = low - 1; w <= high && i + w < band.right; ++w) {
            if (i + w < band.left) {
                continue;
            }
            const int32_t r = rightPeaks[i + w];
            if (r <= 0 || std::min(l, r) <= 100 || l + r <= 180) {
                continue;
            }
            list.items.push_back({band.stave, band.position, i, i + w, Findhead_BandYFine(band, i + w / 2), 0,
                                  static_cast<uint8_t>(type)});
        }
    }
}

void Findhead_DetectBand(const HeadBand& band) {
    Findhead_RefreshTemplates(band.stave);
    auto search = [&band](int pair, std::initializer_list<int> types) {
        Findhead_Responses(band, pair, kLeft);
        Findhead_Responses(band, pair, kRight);
        Findhead_Peaks(band, kLeft);
        Findhead_Peaks(band, kRight);
        for (int type : types) {
            Findhead_Pair(band, type);
        }
    };
    search(kPairHead, {kHeadSolid, kHeadMinim});
    search(kPairSemibreve, {kHeadSemibreve});
    if (kHeadSmallSearch) {
        search(kPairSmall, {5, 6, 7});
    }
    if (kHeadGraceSearch) {
        search(kPairSmall, {kHeadGrace});
    }
}

void Findhead_Run() {
    Findhead_Free();
    HeadFinderState& s = Findhead_State();
    const EnginePageImage& page = Onebpp_Page();
    if (page.rows == nullptr || page.width <= 0 || page.height <= 0) {
        return;
    }
    BuildRightTemplates();
    Findhead_FindRuns();
    for (auto& pair : s.tables) {
        for (HeadTemplateTable& t : pair) {
            t.stave = -1;
        }
    }
    Findhead_MakeBands();
    s.edgeCapacity = static_cast<size_t>(page.width) * static_cast<size_t>(Scale_SpacePercent(60));
    s.edges[0].reserve(s.edgeCapacity);
    s.edges[1].reserve(s.edgeCapacity);
    AllocateColumns(page.width);
    for (HeadCandidateList& list : s.lists) {
        list.items.reserve(kHeadCandidateStep);
    }
    for (const HeadBand& band : s.bands) {
        Findhead_CollectEdges(band);
        Findhead_DetectBand(band);
    }
    Findhead_ClassifySolidAndMinim();
    Findhead_ClassifyList(kHeadSemibreve);
    if (kHeadGraceSearch) {
        Findhead_ClassifyList(kHeadGrace);
    }
    if (kHeadSmallSearch) {
        for (int type : {5, 6, 7}) {
            Findhead_ClassifyList(type);
        }
    }
    Findhead_RejectUprightStrokes();
    Findhead_SortLists();
    Findhead_SizeStatistics();
    size_t live = 0;
    for (const HeadCandidateList& list : s.lists) {
        live += list.items.size();
    }
    s.heads.reserve(live);
    for (int type : {kHeadSolid, kHeadMinim, kHeadSemibreve}) {
        Findhead_EmitHeads(type, type);
    }
    if (kHeadSmallSearch) {
        for (int type : {5, 6, 7}) {
            Findhead_EmitHeads(type, type - 5);
        }
    }
    if (kHeadGraceSearch) {
        Findhead_EmitHeads(kHeadGrace, kHeadGrace);
    }
    Findhead_RegisterPoints();
}
