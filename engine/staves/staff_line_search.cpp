// The search for staves of one line count and their building into staff table records. The line
// thickness and slope come first, from chains of vertical runs that follow one another column to column;
// then each column is cut into runs, sets of n equally spaced runs (cross-sections) are chained column to
// column, chains are joined across gaps (stems, notes, bar lines cut them) and the long ones become staves.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/line_fit.h"
#include "engine/maths/merger.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder_steps.h"
#include "foundation/bit_count_clones.h"
#include "foundation/tasks/column_slices.h"

struct ChainPair {
    CrossSection first;
    CrossSection last;
    int32_t count;
};

namespace {

constexpr int kSpacingBins = 70;
constexpr int kFiveLineLargestSpacing = 49;
constexpr int kLargestSpacing = 69;
constexpr int kSmallestSpacing = 4;
constexpr int kSamplingStep = 10;
// The columns, and the sampled columns, that the column search hands out at a time.
constexpr int32_t kColumnPiece = 32;
constexpr int32_t kSamplePiece = 4;
constexpr int32_t kRunJoinLimit = 4;
constexpr int32_t kGapJoinLimit = 2730;
constexpr int32_t kWideGapJoinLimit = 19456;
constexpr double kWideGapSpacings = 48.0;  // the wide gap joining's window length
constexpr int32_t kOverlapCost = 163840;
constexpr int32_t kMismatchLimit = 16384;

struct RunChain {
    int32_t begin;  // into the run list
    int32_t count;
};

// Columns (or samples) [0, count) cut into pieces of pieceLength, handed out one at a time to whichever
// column thread asks next: the threads that start first, or whose columns hold little, take more pieces,
// where fixed slices would leave the whole job waiting for the slowest. work(slice, piece, begin, end) for
// every piece; a slice's own lists may be kept from piece to piece, the slices being as many as
// ColumnSlices_Run(count, leastPerSlice) makes. Answers that number.
int RunInPieces(int32_t count, int32_t leastPerSlice, int32_t pieceLength,
                const std::function<void(int slice, int32_t piece, int32_t begin, int32_t end)>& work) {
    const int32_t pieces = (count + pieceLength - 1) / pieceLength;
    std::atomic<int32_t> next{0};
    return ColumnSlices_Run(count, leastPerSlice, [&](int slice, int32_t, int32_t) {
        for (int32_t piece = next.fetch_add(1); piece < pieces; piece = next.fetch_add(1)) {
            const int32_t begin = piece * pieceLength;
            work(slice, piece, begin, std::min(count, begin + pieceLength));
        }
    });
}

// What one thread of the column search works with: its lists, kept from column to column so that each
// column takes no memory, and its own counts of the spacings sampled.
struct ColumnWork {
    std::vector<StaveRun> runs;
    std::vector<uint8_t> onFoundLine;
    std::vector<int32_t> mids;
    std::vector<CrossSection> group;
    std::vector<CrossSection> found;
    std::vector<int> narrowEnough;
    // The found staves at the column being searched; made anew for each family, whose search leaves the
    // table as it is.
    ColumnLines foundLines;
    int32_t spacingCounts[kSpacingBins] = {};
};

// Junction costs measured so far, by the two pieces' places in the chain pair table. The gap joining's
// searches for every chain's nearest run on several threads at once, so the memo is cut into shards,
// each behind a lock of its own; a cost two threads measure at once is the same, whichever is kept.
class JunctionMemo {
public:
    bool Find(uint64_t key, int64_t* cost) {
        Shard& shard = ShardOf(key);
        const std::lock_guard<std::mutex> guard(shard.lock);
        const auto known = shard.costs.find(key);
        if (known == shard.costs.end()) {
            return false;
        }
        *cost = known->second;
        return true;
    }
    void Keep(uint64_t key, int64_t cost) {
        Shard& shard = ShardOf(key);
        const std::lock_guard<std::mutex> guard(shard.lock);
        shard.costs.emplace(key, cost);
    }
    // Empties the memo and gives its memory back.
    void Clear() {
        for (Shard& shard : shards_) {
            const std::lock_guard<std::mutex> guard(shard.lock);
            shard.costs = {};
        }
    }

private:
    static constexpr int kShardBits = 6;
    struct Shard {
        std::mutex lock;
        std::unordered_map<uint64_t, int64_t> costs;
    };
    Shard& ShardOf(uint64_t key) {
        return shards_[size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kShardBits))];
    }
    std::array<Shard, size_t{1} << kShardBits> shards_;
};

struct SearchState {
    // Chains of vertical runs of the line estimate.
    std::vector<const VertSeg*> runs;
    std::vector<RunChain> chains;
    // The family being searched.
    int32_t lines = 0;
    int32_t spacingCounts[kSpacingBins] = {};
    // One for each slice of the column search, kept from family to family.
    std::vector<ColumnWork> works = std::vector<ColumnWork>(kColumnThreadsMost);
    // The cross-sections of each piece of columns of the family's search, kept from family to family.
    std::vector<std::vector<CrossSection>> pieceFound;
    // The kept chains and their new stave records, while the family's staves are built.
    std::vector<std::pair<const MergeNode*, EngineStave*>> building;
    double windowSpacings = 8.0;  // the gap joining's window length in spacings
    JunctionMemo junctions;
};
SearchState g_search;

int32_t Mid2(const StaveRun& r) {
    return r.first + r.end;
}

double SpacingOf(const CrossSection& c) {
    if (c.lines <= 1) {
        return 20.0;
    }
    return (Mid2(c.runs[c.lines - 1]) - Mid2(c.runs[0])) / double(2 * c.lines - 2);
}

int32_t RoundToInt(double v) {
    return static_cast<int32_t>(Findstav_RoundHalfAway(v));
}

bool WithinTenPercent(double a, double b) {
    return !(a > 1.1 * b) && !(b > 1.1 * a);
}

// --- Chains of vertical runs ---

void NoMerge(MergeNode*, MergeNode*) {}

const VertSeg& FirstRun(const RunChain& c) {
    return *g_search.runs[c.begin];
}
const VertSeg& LastRun(const RunChain& c) {
    return *g_search.runs[c.begin + c.count - 1];
}

template <typename Keep>
void KeepChains(Keep keep) {
    std::vector<RunChain> kept;
    for (const RunChain& c : g_search.chains) {
        if (keep(c)) {
            kept.push_back(c);
        }
    }
    g_search.chains.swap(kept);
}

// The runs of two neighbouring columns joined: a run of column c and one of column c + 1 whose tops and
// ends differ by less than kRunJoinLimit in all, the closest pairs first, each run joined at most once on
// either side. right[i] is set for the runs of column c, left[j] for those of column c + 1.
struct RunPairing {
    int32_t cost;
    int32_t from;
    int32_t to;
};

void PairColumnRuns(const VertSeg* table, int32_t b0, int32_t e0, int32_t b1, int32_t e1, int32_t* right,
                    int32_t* left, std::vector<RunPairing>& pairings) {
    pairings.clear();
    int32_t first = b1;
    for (int32_t i = b0; i < e0; ++i) {
        const VertSeg& a = table[i];
        // Tops come in order down a column: the runs of c + 1 that can pair lie within the limit of a's.
        while (first < e1 && table[first].top <= a.top - kRunJoinLimit) {
            ++first;
        }
        for (int32_t j = first; j < e1 && table[j].top < a.top + kRunJoinLimit; ++j) {
            const int32_t cost = std::abs(table[j].top - a.top) + std::abs(table[j].end - a.end);
            if (cost < kRunJoinLimit) {
                pairings.push_back({cost, i, j});
            }
        }
    }
    if (pairings.size() > 1) {
        std::stable_sort(pairings.begin(), pairings.end(),
                         [](const RunPairing& p, const RunPairing& q) { return p.cost < q.cost; });
    }
    for (const RunPairing& p : pairings) {
        if (right[p.from] < 0 && left[p.to] < 0) {
            right[p.from] = p.to;
            left[p.to] = p.from;
        }
    }
}

// The links of Findstav_RunLinks into right, and into left the other way (for every run the run of the
// column before that it follows, -1 for none), both with room for every run of the vertical segment table.
// Every entry is written: each slice first fills its own with -1, so the arrays need not be filled before
// (and their pages are first written on the column threads).
void LinkRuns(int32_t* right, int32_t* left) {
    const int32_t count = Vertsegs_Count();
    const int width = Findstav_ImageWidth();
    if (count <= 0) {
        return;
    }
    if (width < 2) {
        std::fill(right, right + count, -1);
        std::fill(left, left + count, -1);
        return;
    }
    const VertSeg* table = Vertsegs_Table();
    // The column index is built here, before any slice reads it.
    int32_t begin = 0, end = 0;
    Findstav_ColumnRuns(0, &begin, &end);
    const int32_t* columnStart = Findstav_PageValues().columnStart;
    // What no slice writes: right of the runs before column 0 and from the last column on, left of those
    // before column 1 and from the column after the last on.
    std::fill(right, right + columnStart[0], -1);
    std::fill(right + columnStart[width - 1], right + count, -1);
    std::fill(left, left + columnStart[1], -1);
    std::fill(left + columnStart[width], left + count, -1);
    // Slice k pairs columns c and c + 1 for c in its range: it writes right of its own columns and left
    // of the columns one further on, which no other slice writes.
    ColumnSlices_Run(width - 1, 64, [&](int, int32_t c0, int32_t c1) {
        std::fill(right + columnStart[c0], right + columnStart[c1], -1);
        std::fill(left + columnStart[c0 + 1], left + columnStart[c1 + 1], -1);
        std::vector<RunPairing> pairings;
        for (int32_t c = c0; c < c1; ++c) {
            PairColumnRuns(table, columnStart[c], columnStart[c + 1], columnStart[c + 1], columnStart[c + 2],
                           right, left, pairings);
        }
    });
}

// The page thickness and spread from the run lengths of the chains.
void MeasureThickness() {
    int64_t bins[16] = {};
    for (const RunChain& c : g_search.chains) {
        for (int i = 0; i < c.count; ++i) {
            const int32_t length = g_search.runs[c.begin + i]->end - g_search.runs[c.begin + i]->top;
            if (length >= 0 && length <= 15) {
                bins[length] += 1;
            }
        }
    }
    int a = 1;
    for (int b = 2; b <= 15; ++b) {
        if (bins[b] > bins[a]) {
            a = b;
        }
    }
    const int last = std::min(15, (3 * a + 4) / 2);
    int64_t n = 0, sum = 0;
    for (int b = 1; b <= last; ++b) {
        n += bins[b];
        sum += bins[b] * b;
    }
    StaffFinderPage& page = Findstav_PageValues();
    EngineStaffTable& table = Findstav_Table();
    if (n == 0) {
        // Nothing on the page looks like a staff line: values that let the search run and find nothing.
        table.pageThickness = 1024;
        page.spread = 512;
        return;
    }
    const double m = double(sum) / double(n);
    double squares = 0;
    for (int b = 1; b <= last; ++b) {
        squares += double(bins[b]) * (b - m) * (b - m);
    }
    const double d = std::sqrt(squares / double(n));
    table.pageThickness = RoundToInt(1024 * m);
    page.spread = std::max({table.pageThickness / 8, RoundToInt(1024 * d), 512});
}

void MeasureRunSlope() {
    int64_t s = 0, x = 0;
    for (const RunChain& c : g_search.chains) {
        const VertSeg& f = FirstRun(c);
        const VertSeg& l = LastRun(c);
        s += int64_t{l.top + l.end} - (f.top + f.end);
        x += l.column - f.column;
    }
    StaffFinderPage& page = Findstav_PageValues();
    page.runSlope = x == 0 ? 0 : RoundToInt(1024.0 * double(s) / (2.0 * double(x)));
    Scale_SetSlope(page.runSlope);
}

// --- Cross-sections ---

struct ColumnRuns {
    std::vector<StaveRun> runs;
};

void CollectColumnRuns(int x, int32_t shortest, int32_t longest, std::vector<StaveRun>& out) {
    out.clear();
    int32_t begin = 0, end = 0;
    Findstav_ColumnRuns(x, &begin, &end);
    const VertSeg* table = Vertsegs_Table();
    for (int32_t i = begin; i < end; ++i) {
        const int32_t length = table[i].end - table[i].top;
        if (length >= shortest && length <= longest) {
            out.push_back({table[i].top, table[i].end});
        }
    }
}

// A run of a cross-section of fewer than five lines must not lie on a line of a stave already found.
bool OnFoundLine(const ColumnLines& lines, const StaveRun& run) {
    const int64_t m = int64_t{run.first + run.end} * 512;
    const StaveLineHit hit = lines.Holding(m);
    const int64_t lineY = Findstav_Px(lines.LineY(hit));
    return std::llabs(2 * lineY - (run.first + run.end)) <
           2 * int64_t{Findstav_Px(Findstav_Stave(hit.stave).spacing)};
}

// A section of two to four lines at spacing s is too wide for the page's five-line staves.
bool WideForFewLines(int n, int s) {
    return n >= 2 && n <= 4 && 2 * s > ((4 * int64_t{Findstav_PageValues().fiveLineEstimate} + 512) >> 10);
}

// The fit of the last runs tested: the spacings of one top run often find the very same runs, whose fit
// is then not made again.
struct ResidualMemo {
    int lines = 0;
    int index[kStaveMaxLines] = {};
    double residual = 0;
};

// onFoundLine: per run of the column, 1 when it lies on a found line (empty when no test applies).
// mids: the middles (Mid2) of the column's runs; index: the n runs of the cross-section.
bool PassesStraightness(int n, int s, const int32_t* mids, const int* index,
                        const std::vector<uint8_t>& onFoundLine, ResidualMemo& memo) {
    if (!onFoundLine.empty()) {
        for (int i = 0; i < n; ++i) {
            if (onFoundLine[index[i]]) {
                return false;
            }
        }
    }
    if (WideForFewLines(n, s)) {
        return false;
    }
    if (n == 1) {
        return true;
    }
    if (memo.lines != n || !std::equal(index, index + n, memo.index)) {
        int32_t ys[kStaveMaxLines];
        for (int i = 0; i < n; ++i) {
            ys[i] = mids[index[i]];
        }
        memo.lines = n;
        std::copy(index, index + n, memo.index);
        memo.residual = Lsq_EvenResidual(ys, n);
    }
    const double limit = 2.0 * s * 0.0707;
    return memo.residual / n < limit * limit;
}

// The first run from `from` on whose middle lies nearest to target, and that distance; -1 when there is
// none. The runs are taken in order until one lies more than 10 past the target.
int NearestInOrder(const int32_t* mids, int from, int r, int32_t target, int32_t* distanceOut) {
    int best = -1;
    int32_t bestDistance = 0;
    for (int j = from; j < r; ++j) {
        const int32_t d = mids[j] - target;
        const int32_t distance = d < 0 ? -d : d;
        if (best < 0 || distance < bestDistance) {
            best = j;
            bestDistance = distance;
        }
        if (d > 10) {
            break;
        }
    }
    *distanceOut = bestDistance;
    return best;
}

// The same answer for middles that rise: the nearest is the first middle at or past the target or the
// one before it, the earlier on a tie. *after is where the walk to the first middle at or past the target
// starts (at least from); it is left there for a search of a greater target.
int NearestRising(const int32_t* mids, int from, int r, int32_t target, int* after, int32_t* distanceOut) {
    int j = std::max(*after, from);
    while (j < r && mids[j] < target) {
        ++j;
    }
    *after = j;
    if (from >= r) {
        *distanceOut = 0;
        return -1;
    }
    if (j == from) {
        *distanceOut = mids[j] - target;
        return j;
    }
    const int32_t below = target - mids[j - 1];
    if (j == r || below <= mids[j] - target) {
        *distanceOut = below;
        return j - 1;
    }
    *distanceOut = mids[j] - target;
    return j;
}

// The n runs of the cross-section from run r0 at spacing s when the middles rise, each the nearest to the
// one before it plus 2s (NearestRising); false when one lies beyond the spacing's tolerance. The second
// run's walk starts at *secondAfter and leaves it there, for a greater spacing of the same top run.
bool ChainRising(const int32_t* mids, int r, int n, int r0, int s, int* secondAfter, int* index) {
    const int32_t accept = (2 * s + 12) / 8;
    index[0] = r0;
    for (int k = 1; k < n; ++k) {
        const int from = index[k - 1] + 1;
        const int32_t target = mids[index[k - 1]] + 2 * s;
        int j = k == 1 ? std::max(*secondAfter, from) : from;
        while (j < r && mids[j] < target) {
            ++j;
        }
        if (k == 1) {
            *secondAfter = j;
        }
        if (from >= r) {
            return false;
        }
        int best = j;
        int32_t distance = j < r ? mids[j] - target : 0;
        if (j > from) {
            const int32_t below = target - mids[j - 1];
            if (j == r || below <= distance) {
                best = j - 1;
                distance = below;
            }
        }
        if (distance >= accept) {
            return false;
        }
        index[k] = best;
    }
    return true;
}

// A set of spacings below 128 pixels, as two words of bits.
class SpacingSet {
public:
    // The most by which a run of a chain at spacing s may miss its place, 2s below the one before it.
    static constexpr int32_t Tolerance(int s) { return (2 * s + 12) / 8 - 1; }

    SpacingSet() = default;
    explicit SpacingSet(const std::vector<int>& spacings) {
        for (int s : spacings) {
            words_[s / 64] |= uint64_t{1} << (s % 64);
        }
    }
    // True when the spacings rise and lie in 0 .. 127, so that a set tries them in their own order.
    static bool Holds(const std::vector<int>& spacings) {
        for (size_t i = 0; i < spacings.size(); ++i) {
            if (spacings[i] < 0 || spacings[i] > 127 || (i > 0 && spacings[i] <= spacings[i - 1])) {
                return false;
            }
        }
        return true;
    }
    // The spacings s that accept a second run d half pixels below the top one: |d - 2s| < (2s + 12) / 8.
    static const SpacingSet& SecondRunAt(int32_t d) { return RunAt(1, d); }
    // How far below the top run the k-th run of a chain can lie at the largest spacing, in half pixels.
    static constexpr int32_t Reach(int k) { return k * (2 * 127 + Tolerance(127)); }
    // The spacings s at which a run d half pixels below the top one can be the k-th run of a chain (k from
    // 1 to kStaveMaxLines - 1). Each step of a chain lies less than (2s + 12) / 8 from 2s, so the k-th run
    // lies within k times that tolerance of 2ks: a spacing outside this set has no chain through the run.
    static const SpacingSet& RunAt(int k, int32_t d) {
        static const std::vector<std::vector<SpacingSet>> tables = [] {
            std::vector<std::vector<SpacingSet>> byStep(kStaveMaxLines);
            for (int step = 1; step < kStaveMaxLines; ++step) {
                std::vector<SpacingSet>& sets = byStep[size_t(step)];
                sets.resize(size_t(Reach(step)) + 1);
                for (int s = 0; s <= 127; ++s) {
                    const int32_t spread = step * Tolerance(s);
                    for (int32_t d = std::max(2 * step * s - spread, 0); d <= 2 * step * s + spread; ++d) {
                        sets[size_t(d)].words_[s / 64] |= uint64_t{1} << (s % 64);
                    }
                }
            }
            return byStep;
        }();
        static const SpacingSet none;
        return k >= 1 && k < kStaveMaxLines && d >= 0 && d <= Reach(k) ? tables[size_t(k)][size_t(d)] : none;
    }
    // The nearest and farthest that the k-th run can lie below the top one at spacings from low to high.
    static int32_t Nearest(int k, int low) { return 2 * k * low - k * Tolerance(low); }
    static int32_t Farthest(int k, int high) { return 2 * k * high + k * Tolerance(high); }
    void Add(const SpacingSet& other) {
        words_[0] |= other.words_[0];
        words_[1] |= other.words_[1];
    }
    void Keep(const SpacingSet& other) {
        words_[0] &= other.words_[0];
        words_[1] &= other.words_[1];
    }
    // Calls f with each spacing of the set, smallest first.
    template <typename F>
    void ForEach(F f) const {
        for (int w = 0; w < 2; ++w) {
            for (uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
                f(w * 64 + std::countr_zero(bits));
            }
        }
    }

private:
    uint64_t words_[2] = {};
};

// The spacings of a top run within reach of the runs that could be the k-th run of its chain: runs from
// *start on, which is left at the first run that is near enough for this top run and so for every later
// one (the middles rise).
SpacingSet ReachableAt(int k, const int32_t* mids, int r, int r0, int lowest, int highest, int* start) {
    const int32_t nearest = SpacingSet::Nearest(k, lowest);
    const int32_t farthest = SpacingSet::Farthest(k, highest);
    int j = std::max(*start, r0 + 1);
    while (j < r && mids[j] - mids[r0] < nearest) {
        ++j;
    }
    *start = j;
    SpacingSet reachable;
    for (; j < r && mids[j] - mids[r0] <= farthest; ++j) {
        reachable.Add(SpacingSet::RunAt(k, mids[j] - mids[r0]));
    }
    return reachable;
}

// Every cross-section of n runs of one column at the spacings given.
// everySpacing: try each spacing in turn, never only the spacings a run lies near (the tests compare).
void SearchColumn(int x, int n, const std::vector<int>& spacings, const std::vector<StaveRun>& runs,
                  bool sampling, std::vector<CrossSection>& out, ColumnWork& work,
                  bool everySpacing = false) {
    const int r = static_cast<int>(runs.size());
    std::vector<uint8_t>& onFoundLine = work.onFoundLine;
    onFoundLine.clear();
    if (n < 5 && Findstav_Table().count > 0) {
        ColumnLines& lines = work.foundLines;
        lines.At(x);
        for (const StaveRun& run : runs) {
            onFoundLine.push_back(OnFoundLine(lines, run) ? 1 : 0);
        }
    }
    std::vector<int32_t>& midList = work.mids;
    midList.resize(size_t(r));
    for (int i = 0; i < r; ++i) {
        midList[i] = Mid2(runs[i]);
    }
    const int32_t* mids = midList.data();
    // The runs of a column come in order down it and never overlap, so their middles rise; the nearest
    // middle is then found by halving.
    bool rising = true;
    for (int i = 1; i < r; ++i) {
        rising = rising && mids[i] > mids[i - 1];
    }
    // A spacing whose second run lies nowhere near can be passed over: when the spacings rise, the set of
    // those within reach of some run below the top one is taken first and only they are tried.
    const bool bySet = !everySpacing && rising && n >= 2 && SpacingSet::Holds(spacings);
    // A section of two to four lines wider than the five-line estimate allows is refused by the
    // straightness test whatever its runs, so such spacings are not searched at all (the largest come
    // last, and no other spacing's search depends on theirs).
    std::vector<int>& narrowEnough = work.narrowEnough;
    narrowEnough.clear();
    if (bySet) {
        for (int s : spacings) {
            if (!WideForFewLines(n, s)) {
                narrowEnough.push_back(s);
            }
        }
        if (narrowEnough.empty()) {
            return;
        }
    }
    const SpacingSet searched = bySet ? SpacingSet(narrowEnough) : SpacingSet();
    const int lowest = bySet ? narrowEnough.front() : 0;
    const int highest = bySet ? narrowEnough.back() : 0;
    int secondStart = 0, lastStart = 0;
    // Top run outside, spacing inside: the cross-sections come out in the order of their first run, and
    // only those of one top run need sorting among themselves.
    std::vector<CrossSection>& group = work.group;
    ResidualMemo memo;
    for (int r0 = 0; r0 < r; ++r0) {
        // Every section from a top run that lies on a found line is refused by the straightness test.
        if (!onFoundLine.empty() && onFoundLine[size_t(r0)] != 0) {
            continue;
        }
        group.clear();
        // The second run's search moves down the column as the spacing grows.
        int secondAfter = r0 + 1;
        int32_t lastTarget = INT32_MIN;
        // A cross-section found at spacing s: tested, then counted or kept.
        const auto take = [&](int s, const int* index) {
            for (int k = 0; k < n; ++k) {
                if (index[k] < 0) {
                    EngineStop(kEngineTagBadIndex);
                }
            }
            // The section is made only once it passes, and not at all when only counted.
            if (!PassesStraightness(n, s, mids, index, onFoundLine, memo)) {
                return;
            }
            if (sampling) {
                work.spacingCounts[s] += 1;
                return;
            }
            CrossSection c{};
            c.lines = n;
            c.column = x;
            for (int k = 0; k < n; ++k) {
                c.runs[k] = runs[index[k]];
            }
            group.push_back(c);
        };
        const auto trySpacing = [&](int s) {
            const int32_t accept = (2 * s + 12) / 8;
            int index[kStaveMaxLines];
            index[0] = r0;
            bool found = true;
            for (int k = 1; k < n && found; ++k) {
                const int32_t target = mids[index[k - 1]] + 2 * s;
                int32_t bestDistance = 0;
                int best = -1;
                if (!rising) {
                    best = NearestInOrder(mids, index[k - 1] + 1, r, target, &bestDistance);
                } else if (k == 1) {
                    if (target < lastTarget) {
                        secondAfter = r0 + 1;
                    }
                    lastTarget = target;
                    best = NearestRising(mids, r0 + 1, r, target, &secondAfter, &bestDistance);
                } else {
                    int after = index[k - 1] + 1;
                    best = NearestRising(mids, index[k - 1] + 1, r, target, &after, &bestDistance);
                }
                found = best >= 0 && bestDistance < accept;
                index[k] = best;
            }
            if (found) {
                take(s, index);
            }
        };
        if (bySet) {
            // Only the spacings with a run in reach for the second line and for the last are tried: a
            // chain is found at no other.
            SpacingSet near = ReachableAt(1, mids, r, r0, lowest, highest, &secondStart);
            near.Keep(searched);
            if (n >= 3) {
                near.Keep(ReachableAt(n - 1, mids, r, r0, lowest, highest, &lastStart));
            }
            near.ForEach([&](int s) {
                int index[kStaveMaxLines];
                if (ChainRising(mids, r, n, r0, s, &secondAfter, index)) {
                    take(s, index);
                }
            });
        } else {
            for (int s : spacings) {
                trySpacing(s);
            }
        }
        std::sort(group.begin(), group.end(), [](const CrossSection& a, const CrossSection& b) {
            const StaveRun& al = a.runs[a.lines - 1];
            const StaveRun& bl = b.runs[b.lines - 1];
            return al.first != bl.first ? al.first < bl.first : al.end < bl.end;
        });
        out.insert(out.end(), group.begin(), group.end());
    }
}

bool Similar(const CrossSection& a, const CrossSection& b) {
    const int32_t d = RoundToInt(2 * std::max(SpacingOf(a), SpacingOf(b)));
    const auto close = [d](const StaveRun& p, const StaveRun& q) {
        return std::abs(p.first - q.first) + std::abs(p.end - q.end) <= d;
    };
    return close(a.runs[0], b.runs[0]) && close(a.runs[a.lines - 1], b.runs[b.lines - 1]);
}

// The list comes sorted by SectionBefore from the column search.
void RemoveDuplicates(std::vector<CrossSection>& list) {
    for (bool removedSome = true; removedSome;) {
        removedSome = false;
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k].removed) {
                continue;
            }
            for (size_t e = k; e-- > 0;) {
                if (!list[e].removed && Similar(list[e], list[k])) {
                    list[e].removed = 1;
                    removedSome = true;
                    break;
                }
                if (list[e].runs[0].first < list[k].runs[0].first - 70) {
                    break;
                }
            }
        }
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const CrossSection& c) { return c.removed != 0; }),
               list.end());
}

// --- Chaining cross-sections ---

const CrossSection& SectionOf(const MergeNode* node) {
    return *static_cast<const CrossSection*>(node->item);
}

int32_t SectionJoinCost(const MergeNode* a, const MergeNode* b) {
    return Findstav_SectionJoinCost(SectionOf(a->last), SectionOf(b));
}

GrangeKey SectionKey(const MergeNode* node) {
    return {SectionOf(node).column, SectionOf(node).runs[0].first};
}

MergerBox SectionWindow(const MergeNode* node) {
    const CrossSection& last = SectionOf(node->last);
    return {last.column + 1, last.runs[0].first - 8, last.column + 2, last.runs[0].first + 8};
}

// The chains of the family's sections, as next gives them, into the chain pair table in the order of
// their first sections (those no section leads to); chains of one section are left out.
void CollectChainPairs(std::span<const CrossSection> sections, const std::vector<int32_t>& next) {
    EngineStaffTable& table = Findstav_Table();
    std::vector<uint8_t> followsOne(sections.size(), 0);
    for (const int32_t k : next) {
        if (k >= 0) {
            followsOne[size_t(k)] = 1;
        }
    }
    const int64_t chains = std::count(followsOne.begin(), followsOne.end(), uint8_t{0});
    if (!Heap_AllocZeroOf(table.chainPairs, (chains + 1) * int64_t{sizeof(ChainPair)})) {
        EngineStop(kEngineTagNoMemory);
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        if (followsOne[i] != 0 || next[i] < 0) {
            continue;
        }
        int32_t last = int32_t(i), length = 0;
        for (int32_t k = int32_t(i); k >= 0; k = next[size_t(k)]) {
            const CrossSection& c = sections[size_t(k)];
            table.spacingSum += Mid2(c.runs[c.lines - 1]) - Mid2(c.runs[0]);
            table.spacingSamples += 2 * (c.lines - 1);
            last = k;
            length += 1;
        }
        ChainPair& pair = table.chainPairs[table.chainPairCount++];
        pair.first = sections[i];
        pair.last = sections[size_t(last)];
        pair.count = length;
    }
}

// --- Joining chains across gaps ---

const ChainPair& PairOf(const MergeNode* node) {
    return *static_cast<const ChainPair*>(node->item);
}

double ChainSpacing(const MergeNode* head) {
    return (SpacingOf(PairOf(head).first) + SpacingOf(PairOf(head->last).last)) / 2;
}

// The line cost (Findstav_LineCostOn) summed over columns c0 to c1 (not c1), which lie in one word of the
// page and share their window rows: the windows' ink is taken for the word's columns at once and the
// columns counted by how many windows miss ink, as bits of a counter per column.
TESSARELLE_COUNTS_BITS int64_t LineCostOfColumns(const EnginePageImage& p, int64_t c0, int64_t c1,
                                                 const int32_t* windowRows, int n) {
    if (p.rows == nullptr || c0 < 0 || c1 > p.width || c1 - c0 > 32 || (c0 >> 5) != ((c1 - 1) >> 5)) {
        int64_t sum = 0;
        for (int64_t c = c0; c < c1; ++c) {
            sum += Findstav_LineCostOn(p, static_cast<int>(c), windowRows, n);
        }
        return sum;
    }
    const uint32_t columns = static_cast<uint32_t>((uint64_t{1} << (c1 - c0)) - 1) << (c0 & 31);
    const uint32_t* word = p.rows + c0 / 32;
    const int64_t step = p.wordsPerRow;
    uint32_t count[3] = {0, 0, 0};  // the missing windows of each column, bit by bit
    for (int k = 0; k < n; ++k) {
        // Rows first to first + 2, those inside the page.
        const int y0 = std::max(windowRows[k], 0);
        const int y1 = std::min(windowRows[k] + 2, p.height - 1);
        uint32_t ink = 0;
        for (int y = y0; y <= y1; ++y) {
            ink |= word[int64_t{y} * step];
        }
        uint32_t carry = ~ink & columns;
        for (uint32_t& bit : count) {
            const uint32_t next = bit & carry;
            bit ^= carry;
            carry = next;
        }
    }
    int64_t sum = 0;
    for (int missing = 0; missing <= n; ++missing) {
        uint32_t these = columns;
        for (int b = 0; b < 3; ++b) {
            these &= (missing >> b & 1) != 0 ? count[b] : ~count[b];
        }
        sum += int64_t{kFindstavLineCosts[n - 1][missing]} * std::popcount(these);
    }
    return sum;
}

// The weight of a junction's mismatch and line cost: the inverse of the two ends' mean spacing.
int64_t JunctionWeight(const CrossSection& a, const CrossSection& b) {
    return RoundToInt(16384.0 / ((SpacingOf(a) + SpacingOf(b)) / 2));
}

// How far the runs of the section after a gap lie from those before it, moved along the run slope.
int64_t JunctionMismatch(const CrossSection& a, const CrossSection& b, int64_t w) {
    const int64_t gap = b.column - a.column;
    const int64_t e = (gap * Findstav_PageValues().runSlope + 512) >> 10;
    int64_t mismatch = 0;
    for (int i = 0; i < a.lines; ++i) {
        const int64_t d =
            std::llabs(a.runs[i].first + e - b.runs[i].first) + std::llabs(a.runs[i].end + e - b.runs[i].end);
        mismatch = std::max(mismatch, w * d);
    }
    return mismatch;
}

// The junctions whose cost needs no lines drawn across the gap: pieces that overlap, and ends whose runs
// lie too far apart. True with the cost for those.
bool JunctionSettledUndrawn(const ChainPair& p, const ChainPair& q, int64_t* cost) {
    const CrossSection& a = p.last;
    const CrossSection& b = q.first;
    if (a.column >= b.column) {
        *cost = kOverlapCost;
        return true;
    }
    const int64_t mismatch = JunctionMismatch(a, b, JunctionWeight(a, b));
    if (mismatch > kMismatchLimit) {
        *cost = mismatch;
        return true;
    }
    return false;
}

int64_t MeasureJunction(const ChainPair& p, const ChainPair& q) {
    int64_t settled = 0;
    if (JunctionSettledUndrawn(p, q, &settled)) {
        return settled;
    }
    const CrossSection& a = p.last;
    const CrossSection& b = q.first;
    const int n = a.lines;
    const int64_t w = JunctionWeight(a, b);
    const int64_t gap = b.column - a.column;
    const int64_t mismatch = JunctionMismatch(a, b, w);
    // Each line's row moves from r0 to r1 across the gap, (r1 - r0) * t / gap rounded half away from zero
    // at t columns in: the quotient and its remainder are carried along, not divided anew.
    struct LineStep {
        int64_t r0, sign, quotient, remainder, quotientStep, remainderStep;
    };
    LineStep steps[kStaveMaxLines];
    for (int i = 0; i < n; ++i) {
        const int64_t r0 = (Mid2(a.runs[i]) - 3) / 2;
        const int64_t r1 = (Mid2(b.runs[i]) - 3) / 2;
        const int64_t rise = std::llabs(r1 - r0);
        steps[i] = {r0, r1 < r0 ? -1 : 1, (gap / 2) / gap, (gap / 2) % gap, rise / gap, rise % gap};
    }
    int64_t g = 0;
    int32_t rows[kStaveMaxLines];
    if (n < 1 || n > kStaveMaxLines) {
        EngineStop(kEngineTagFatal);  // as the line cost would
    }
    const EnginePageImage& page = Onebpp_Page();
    // The columns are costed in runs that share their rows and one word of the page: a line's row stays
    // until its remainder reaches the gap, which is counted out rather than stepped to.
    for (int64_t c = a.column; c < b.column;) {
        int64_t length = std::min<int64_t>(b.column - c, 32 - (c & 31));
        for (int i = 0; i < n; ++i) {
            const LineStep& step = steps[i];
            rows[i] = static_cast<int32_t>(step.r0 + step.sign * step.quotient);
            if (step.quotientStep > 0) {
                length = 1;
            } else if (step.remainderStep > 0) {
                length =
                    std::min(length, (gap - step.remainder + step.remainderStep - 1) / step.remainderStep);
            }
        }
        g += LineCostOfColumns(page, c, c + length, rows, n);
        for (int i = 0; i < n; ++i) {
            LineStep& step = steps[i];
            const int64_t remainder = step.remainder + length * step.remainderStep;
            step.quotient += length * step.quotientStep + remainder / gap;
            step.remainder = remainder % gap;
        }
        c += length;
    }
    const int64_t drawn = (g * ((6 * w) / 4)) / 1024;
    return static_cast<int64_t>(
        std::sqrt(double(mismatch) * double(mismatch) + double(drawn) * double(drawn)));
}

// The cost of one junction depends only on its two pieces (and the page), while the merging asks for it
// again each time either chain searches for its nearest: each drawn one is measured once a family (the
// others cost less to work out than to look up).
int64_t JunctionCost(const ChainPair& p, const ChainPair& q) {
    int64_t settled = 0;
    if (JunctionSettledUndrawn(p, q, &settled)) {
        return settled;
    }
    const EngineStaffTable& table = Findstav_Table();
    const int64_t i = &p - table.chainPairs;
    const int64_t j = &q - table.chainPairs;
    if (i < 0 || i >= table.chainPairCount || j < 0 || j >= table.chainPairCount) {
        return MeasureJunction(p, q);
    }
    const uint64_t key = uint64_t(i) << 32 | uint64_t(j);
    int64_t cost = 0;
    if (g_search.junctions.Find(key, &cost)) {
        return cost;
    }
    cost = MeasureJunction(p, q);
    g_search.junctions.Keep(key, cost);
    return cost;
}

// Whether two chains may join at all: b starts after a, at a spacing within a tenth of a's.
bool MayJoin(const MergeNode* a, const MergeNode* b) {
    return PairOf(a).first.column < PairOf(b).first.column &&
           WithinTenPercent(ChainSpacing(a), ChainSpacing(b));
}

int32_t GapJoinCost(const MergeNode* a, const MergeNode* b) {
    if (!MayJoin(a, b)) {
        return INT32_MAX;
    }
    // Each chain is kept in order of first column. When all of a comes first (the usual case of a gap
    // between two chains), the one junction is a's last piece to b's first.
    const ChainPair& lastOfA = PairOf(a->last);
    if (lastOfA.first.column <= PairOf(b).first.column) {
        return static_cast<int32_t>(
            std::min<int64_t>(std::max<int64_t>(0, JunctionCost(lastOfA, PairOf(b))), INT32_MAX - 1));
    }
    // Otherwise walk the two chains' pieces in order of first column; every change of chain is a junction.
    const MergeNode* p = a;
    const MergeNode* q = b;
    const ChainPair* previous = nullptr;
    bool previousFromA = true;
    int64_t cost = 0;
    while (p != nullptr || q != nullptr) {
        const bool takeA = q == nullptr || (p != nullptr && PairOf(p).first.column <= PairOf(q).first.column);
        const ChainPair& piece = takeA ? PairOf(p) : PairOf(q);
        if (previous != nullptr && previousFromA != takeA) {
            cost = std::max(cost, JunctionCost(*previous, piece));
        }
        previous = &piece;
        previousFromA = takeA;
        if (takeA) {
            p = p->next;
        } else {
            q = q->next;
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(cost, INT32_MAX - 1));
}

// The thickest vertical run that a column's cut through a line can be, in pixels.
int32_t LongestLineRun() {
    return (Findstav_Table().pageThickness + 3 * Findstav_PageValues().spread + 1024) >> 10;
}

// Whether the ink that a line's window (rows row to row + 2) holds at column x runs on over more than
// longest rows: a beam or a head on the line, a stem through it.
bool ThickAt(int x, int row, int32_t longest) {
    int y = row;
    while (y < row + 2 && !Findstav_ColumnInk(x, y, y)) {
        ++y;
    }
    int32_t length = 1;
    for (int u = y - 1; length <= longest && Findstav_ColumnInk(x, u, u); --u) {
        ++length;
    }
    for (int d = y + 1; length <= longest && Findstav_ColumnInk(x, d, d); ++d) {
        ++length;
    }
    return length > longest;
}

// Whether the lines of a gap's two end sections hold ink across it, drawn as the junction cost draws them:
// every line's window in all but one column in 32, and the two outer lines, no thicker than longest, in
// three columns of four. A beam along an outer line, seen as that line only where it ends, cannot be told
// from a beam beyond a stave of fewer lines; such a stave is left to the record's test for a lost edge
// line.
bool GapHoldsTheLines(const CrossSection& a, const CrossSection& b, int32_t longest) {
    const int64_t gap = int64_t{b.column} - a.column;
    const int64_t allowedMissing = gap / 32;
    const int64_t allowedThick = gap / 4;
    int64_t missing = 0, thick = 0;
    for (int64_t t = 0; t < gap; ++t) {
        const int x = static_cast<int>(a.column + t);
        bool outerThick = false;
        for (int k = 0; k < a.lines; ++k) {
            const int64_t r0 = (Mid2(a.runs[k]) - 3) / 2;
            const int64_t r1 = (Mid2(b.runs[k]) - 3) / 2;
            const int row = static_cast<int>(
                r0 + static_cast<int64_t>(Findstav_RoundHalfAway(double(r1 - r0) * t / gap)));
            if (!Findstav_ColumnInk(x, row, row + 2)) {
                missing += 1;
                break;
            }
            outerThick = outerThick || ((k == 0 || k == a.lines - 1) && ThickAt(x, row, longest));
        }
        thick += outerThick ? 1 : 0;
        if (missing > allowedMissing || thick > allowedThick) {
            return false;
        }
    }
    return true;
}

// Beams laid along a stave's lines can hide them from the column search for longer than the wide window
// reaches, and the drawn cost of so long a gap passes the wide limit however well it is inked. Chains of
// four lines or more that stand farther apart than that window join on their mismatch alone when their
// gap holds their lines (GapHoldsTheLines); nearer ones the gap joining has judged.
int32_t InkedGapJoinCost(const MergeNode* a, const MergeNode* b) {
    if (!MayJoin(a, b)) {
        return INT32_MAX;
    }
    const CrossSection& end = PairOf(a->last).last;
    const CrossSection& start = PairOf(b).first;
    if (end.column >= start.column ||
        start.column - end.column <= RoundToInt(kWideGapSpacings * (SpacingOf(end) + SpacingOf(start)) / 2)) {
        return INT32_MAX;
    }
    const int64_t mismatch = JunctionMismatch(end, start, JunctionWeight(end, start));
    if (mismatch > kMismatchLimit || !GapHoldsTheLines(end, start, LongestLineRun())) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(mismatch);
}

GrangeKey PairKey(const MergeNode* node) {
    return {PairOf(node).first.column, PairOf(node).first.runs[0].first};
}

MergerBox PairWindow(const MergeNode* node) {
    const ChainPair& first = PairOf(node);
    const ChainPair& last = PairOf(node->last);
    const double spacing = (SpacingOf(first.first) + SpacingOf(last.last)) / 2;
    const int32_t reach = RoundToInt(2 * spacing);
    const int32_t y0 = std::min(first.first.runs[0].first, last.last.runs[0].first) - reach;
    const int32_t y1 = std::max(first.first.runs[0].first, last.last.runs[0].first) + reach;
    const int32_t x1 = std::min<int64_t>(
        Findstav_ImageWidth(), int64_t{last.last.column} + RoundToInt(g_search.windowSpacings * spacing));
    return {first.first.column, y0, x1, y1};
}

int PairOrder(const void* a, const void* b) {
    const int32_t ca = static_cast<const ChainPair*>(a)->first.column;
    const int32_t cb = static_cast<const ChainPair*>(b)->first.column;
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

// Whether the lines of an end cross-section go on past the chain's end, step -1 to the left and +1 to the
// right: over the next 8 spacings of columns, more than half hold ink on at least two of the lines (each
// line's three-row window, moved along the run slope). Lines end where every window holds paper for half
// a spacing of columns: lines that end so within the 8 spacings do not go on (the chain stops short of its
// stave's end under a clef and a time signature the blur of a photograph has run together with the lines),
// and what lies beyond (a brace, the next stave's clef) is none of theirs.
bool LinesGoOn(const CrossSection& end, int step, double spacing) {
    const int32_t columns = RoundToInt(8 * spacing);
    const int32_t ended = std::max(2, RoundToInt(spacing / 2));
    const int32_t slope = Findstav_PageValues().runSlope;
    int32_t inked = 0, paper = 0;
    for (int32_t d = 1; d <= columns && paper < ended; ++d) {
        const int x = end.column + step * d;
        const int32_t shift = static_cast<int32_t>((int64_t{step} * d * slope + 512) >> 10);
        int lines = 0;
        for (int k = 0; k < end.lines; ++k) {
            const int32_t row = (Mid2(end.runs[k]) - 1) / 2 + shift;
            lines += Findstav_ColumnInk(x, row, row + 2) ? 1 : 0;
        }
        inked += lines >= 2 ? 1 : 0;
        paper = lines == 0 ? paper + 1 : 0;
    }
    return paper < ended && 2 * inked > columns;
}

uint8_t LongEnough(MergeNode* node) {
    const CrossSection& first = PairOf(node).first;
    const CrossSection& last = PairOf(node->last).last;
    const double x = (SpacingOf(first) + SpacingOf(last)) / 2;
    int32_t firstColumn = INT32_MAX, lastColumn = INT32_MIN;
    const CrossSection* leftEnd = &first;
    const CrossSection* rightEnd = &last;
    int64_t sections = 0;
    for (const MergeNode* n = node; n != nullptr; n = n->next) {
        if (PairOf(n).first.column < firstColumn) {
            firstColumn = PairOf(n).first.column;
            leftEnd = &PairOf(n).first;
        }
        if (PairOf(n).last.column > lastColumn) {
            lastColumn = PairOf(n).last.column;
            rightEnd = &PairOf(n).last;
        }
        sections += PairOf(n).count;
    }
    const int64_t span = int64_t{lastColumn} - firstColumn;
    if (span >= RoundToInt(32 * x) && sections >= RoundToInt(8 * x)) {
        return 1;
    }
    // A stave of one short bar (a page of a single bar, a part of one bar) is shorter than 32 spacings. Four
    // to six equally spaced lines (four where the picture lost a stave's thinnest line) are evidence enough
    // for a stave of half that length, as long as it stands alone: a short chain whose lines go on past an
    // end is a piece of a longer stave that beams or chords cut, which the other line counts may find
    // whole.
    return g_search.lines >= kShortStaveLeastLines && span >= RoundToInt(kShortStaveSpacings * x) &&
                   sections >= RoundToInt(kShortStaveSpacings / 4 * x) && !LinesGoOn(*leftEnd, -1, x) &&
                   !LinesGoOn(*rightEnd, 1, x)
               ? 1
               : 0;
}

// A stave record for every chain the gap joining kept, in node order: the records are appended here, one
// after another, and drawn once their arrays are cleared. A full table drops the chains after it.
void AppendStaveFor(MergeNode* node) {
    EngineStave* s = Findstav_AppendStaveUncleared(g_search.lines);
    if (s != nullptr) {
        g_search.building.push_back({node, s});
    }
}

// Draws a chain's stave, its arrays cleared: each line through the middles of the runs at the ends of the
// chain's pieces, and between those.
void BuildStave(const MergeNode* node, EngineStave* s) {
    const int n = g_search.lines;
    const EngineStaffTable& table = Findstav_Table();
    const StaffFinderPage& page = Findstav_PageValues();
    int32_t left = INT32_MAX, right = INT32_MIN;
    for (const MergeNode* m = node; m != nullptr; m = m->next) {
        const ChainPair& piece = PairOf(m);
        left = std::min(left, piece.first.column);
        right = std::max(right, piece.last.column + 1);
        for (int k = 0; k < n; ++k) {
            s->lineY[k][piece.first.column] = Mid2(piece.first.runs[k]) * 512;
            s->lineY[k][piece.last.column] = Mid2(piece.last.runs[k]) * 512;
        }
    }
    s->left = left;
    s->right = right;
    for (int k = 0; k < n; ++k) {
        Findstav_Interpolate(s->lineY[k], left, right);
    }
    s->thickness = table.pageThickness;
    s->thicknessSpread = page.spread + 512;
    s->joinedtobelow = 0;
}

}  // namespace

int Findstav_EstimateLines(EnginePollFn poll) {
    const auto stopped = [poll]() { return poll != nullptr && poll(1) == 0; };
    EngineStaffTable& table = Findstav_Table();
    for (int i = 0; i < table.count; ++i) {
        Findstav_FreeStave(table.staves[i]);
    }
    table.count = 0;
    // A new page: its vertical runs are indexed afresh.
    StaffFinderPage& values = Findstav_PageValues();
    Heap_FreeOf(values.columnStart);
    values.indexedWidth = -1;
    g_search.runs.clear();
    g_search.chains.clear();

    if (stopped()) {
        return 1;
    }
    const VertSeg* segments = Vertsegs_Table();
    const int32_t count = Vertsegs_Count();
    if (count > 0) {
        // Not filled here: the linking writes every entry, on the column threads.
        const std::unique_ptr<int32_t[]> right(new int32_t[size_t(count)]);
        const std::unique_ptr<int32_t[]> left(new int32_t[size_t(count)]);
        LinkRuns(right.get(), left.get());
        // Chains in the order of their first runs, those that could be staff lines only: longer than 4
        // runs and about level from end to end. A chain is followed to its end before its runs are kept.
        g_search.runs.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            if (left[size_t(i)] >= 0) {
                continue;
            }
            int32_t length = 1, last = i;
            while (right[size_t(last)] >= 0) {
                last = right[size_t(last)];
                length += 1;
            }
            const VertSeg& f = segments[i];
            const VertSeg& l = segments[last];
            const int64_t dc = l.column - f.column;
            if (!(length > 4 && 20 * std::llabs(int64_t{l.top} - f.top) <= dc + 20 &&
                  20 * std::llabs(int64_t{l.end} - f.end) <= dc + 20)) {
                continue;
            }
            const int32_t begin = static_cast<int32_t>(g_search.runs.size());
            for (int32_t k = i; k >= 0; k = right[size_t(k)]) {
                g_search.runs.push_back(&segments[k]);
            }
            g_search.chains.push_back({begin, length});
        }
    }
    if (stopped()) {
        return 1;
    }
    MeasureThickness();
    if (stopped()) {
        return 1;
    }
    const int32_t thick = (table.pageThickness + 3 * Findstav_PageValues().spread + 1024) >> 10;
    KeepChains([thick](const RunChain& c) {
        int64_t thickRuns = 0;
        for (int i = 0; i < c.count; ++i) {
            thickRuns += g_search.runs[c.begin + i]->end - g_search.runs[c.begin + i]->top > thick ? 1 : 0;
        }
        return 100 * thickRuns < c.count;
    });
    MeasureRunSlope();
    if (stopped()) {
        return 1;
    }
    const int32_t slope = Findstav_PageValues().runSlope;
    KeepChains([slope](const RunChain& c) {
        const VertSeg& f = FirstRun(c);
        const VertSeg& l = LastRun(c);
        const int64_t dc = l.column - f.column;
        const int64_t rise = int64_t{l.top + l.end} - (f.top + f.end) - ((2 * dc * slope + 512) >> 10);
        return 50 * std::llabs(rise) < 2 * dc + 200;
    });
    MeasureThickness();
    if (stopped()) {
        return 1;
    }
    MeasureRunSlope();
    g_search.runs.clear();
    g_search.chains.clear();
    table.count = 0;
    return stopped() ? 1 : 0;
}

std::vector<int32_t> Findstav_RunLinks() {
    const size_t count = size_t(std::max(Vertsegs_Count(), 0));
    // Zeros, not -1: an entry the linking failed to write would show as a link to the first run.
    std::vector<int32_t> right(count, 0), left(count, 0);
    LinkRuns(right.data(), left.data());
    return right;
}

std::vector<std::vector<StaveRun>> Findstav_ColumnSections(int x, int n, const std::vector<int>& spacings,
                                                           const std::vector<StaveRun>& runs,
                                                           bool everySpacing) {
    std::vector<CrossSection> found;
    ColumnWork work;
    SearchColumn(x, n, spacings, runs, false, found, work, everySpacing);
    std::vector<std::vector<StaveRun>> sections;
    for (const CrossSection& c : found) {
        sections.emplace_back(c.runs, c.runs + c.lines);
    }
    return sections;
}

int32_t Findstav_SectionJoinCost(const CrossSection& last, const CrossSection& next) {
    if (next.column != last.column + 1) {
        return INT32_MAX;
    }
    const double sa = SpacingOf(last), sb = SpacingOf(next);
    if (!WithinTenPercent(sa, sb)) {
        return INT32_MAX;
    }
    const int64_t w = RoundToInt(32768.0 / (sa + sb));
    int64_t cost = 0;
    for (int i = 0; i < last.lines; ++i) {
        const int64_t d =
            std::abs(last.runs[i].first - next.runs[i].first) + std::abs(last.runs[i].end - next.runs[i].end);
        cost = std::max(cost, w * d);
    }
    return static_cast<int32_t>(std::min<int64_t>(cost, INT32_MAX - 1));
}

void Findstav_ChainSectionsByMerger(std::span<CrossSection> sections, std::vector<int32_t>& next) {
    next.assign(sections.size(), -1);
    if (sections.empty()) {
        return;
    }
    Merger_Begin();
    for (CrossSection& c : sections) {
        Merger_AddItem(&c);
    }
    // The chaining costs only read the cross-sections.
    Merger_ClusterInSlices(SectionJoinCost, NoMerge, SectionKey, SectionWindow, nullptr, 4, 32,
                           kSectionChainLimit);
    for (size_t i = 0; i < sections.size(); ++i) {
        const MergeNode* following = Merger_Node(int(i))->next;
        if (following != nullptr) {
            next[i] = int32_t(static_cast<const CrossSection*>(following->item) - sections.data());
        }
    }
    Merger_FreeAll();
}

void Findstav_FindFamily(int n) {
    if (n < 1 || n > kStaveMaxLines) {
        EngineStop(kEngineTagBadArgument);
    }
    EngineStaffTable& table = Findstav_Table();
    const StaffFinderPage& page = Findstav_PageValues();
    g_search.lines = n;
    std::fill(std::begin(g_search.spacingCounts), std::end(g_search.spacingCounts), 0);
    Heap_FreeOf(table.chainPairs);
    table.chainPairCount = 0;

    const int width = Findstav_ImageWidth();
    const int32_t shortest = (table.pageThickness - 3 * page.spread) >> 10;
    const int32_t longest = LongestLineRun();
    const int largest = n == 5 ? kFiveLineLargestSpacing : kLargestSpacing;
    // The columns are searched on several threads, each over a slice of its own with its own lists and
    // counts; the slices' sections are then taken in slice order and their counts summed, which gives
    // what one thread walking every column would.
    int32_t columnBegin = 0, columnEnd = 0;
    Findstav_ColumnRuns(0, &columnBegin, &columnEnd);  // the column index, built before any slice reads it
    std::vector<ColumnWork>& works = g_search.works;
    for (ColumnWork& work : works) {
        std::fill(std::begin(work.spacingCounts), std::end(work.spacingCounts), 0);
        work.foundLines = ColumnLines();
    }

    // The family's cross-sections in column order.
    std::unique_ptr<CrossSection[]> sectionArray;
    size_t sectionCount = 0;
    std::vector<int> spacings;
    if (n == 1) {
        // One line has no spacing to sample; the full pass tries the smallest one only.
        spacings.push_back(kSmallestSpacing);
    } else {
        std::vector<int> all;
        for (int s = kSmallestSpacing; s <= largest; ++s) {
            all.push_back(s);
        }
        const int32_t samples = (width + kSamplingStep - 1) / kSamplingStep;
        const int slices =
            RunInPieces(samples, 16, kSamplePiece, [&](int slice, int32_t, int32_t k0, int32_t k1) {
                ColumnWork& work = works[size_t(slice)];
                for (int32_t k = k0; k < k1; ++k) {
                    const int x = k * kSamplingStep;
                    CollectColumnRuns(x, shortest, longest, work.runs);
                    SearchColumn(x, n, all, work.runs, true, work.found, work);
                }
            });
        for (int slice = 0; slice < slices; ++slice) {
            for (int s = 0; s < kSpacingBins; ++s) {
                g_search.spacingCounts[s] += works[size_t(slice)].spacingCounts[s];
            }
        }
        for (int s : all) {
            if (10 * g_search.spacingCounts[s] >= 4 * s) {
                spacings.push_back(s);
            }
        }
    }

    if (!spacings.empty()) {
        // Each piece of columns keeps its sections apart; they are then taken in piece order.
        const int32_t pieces = (width + kColumnPiece - 1) / kColumnPiece;
        std::vector<std::vector<CrossSection>>& pieceFound = g_search.pieceFound;
        if (pieceFound.size() < size_t(pieces)) {
            pieceFound.resize(size_t(pieces));
        }
        RunInPieces(width, 64, kColumnPiece, [&](int slice, int32_t piece, int32_t x0, int32_t x1) {
            ColumnWork& work = works[size_t(slice)];
            std::vector<CrossSection>& found = pieceFound[size_t(piece)];
            std::vector<CrossSection>& column = work.found;
            found.clear();
            for (int x = x0; x < x1; ++x) {
                CollectColumnRuns(x, shortest, longest, work.runs);
                column.clear();
                SearchColumn(x, n, spacings, work.runs, false, column, work);
                RemoveDuplicates(column);
                found.insert(found.end(), column.begin(), column.end());
            }
        });
        // The pieces' sections one after another, copied on the column threads into an array that
        // nothing wrote before.
        std::vector<size_t> starts(size_t(pieces) + 1, 0);
        for (int32_t piece = 0; piece < pieces; ++piece) {
            starts[size_t(piece) + 1] = starts[size_t(piece)] + pieceFound[size_t(piece)].size();
        }
        sectionCount = starts.back();
        sectionArray.reset(new CrossSection[sectionCount]);
        ColumnSlices_Run(pieces, 4, [&](int, int32_t first, int32_t last) {
            for (int32_t piece = first; piece < last; ++piece) {
                const std::vector<CrossSection>& found = pieceFound[size_t(piece)];
                std::copy(found.begin(), found.end(), sectionArray.get() + starts[size_t(piece)]);
            }
        });
    }

    table.spacingSum = 20;
    table.spacingSamples = 1;
    if (sectionCount > 0) {
        // Filled whole before the merger takes pointers into it.
        const std::span<CrossSection> sections(sectionArray.get(), sectionCount);
        std::vector<int32_t> next;
        if (!Findstav_ChainSectionsByColumns(sections, next)) {
            Findstav_ChainSectionsByMerger(sections, next);
        }
        CollectChainPairs(sections, next);
    }
    table.meanSpacing = double(table.spacingSum) / double(table.spacingSamples);
    sectionArray.reset();

    if (table.chainPairCount == 0) {
        return;
    }
    Merger_Begin();
    for (int i = 0; i < table.chainPairCount; ++i) {
        Merger_AddItem(&table.chainPairs[i]);
    }
    g_search.junctions.Clear();
    g_search.windowSpacings = 8.0;
    // The joining costs read the pieces and the page, and guard their memo: the searches of every
    // chain's nearest share the column threads.
    Merger_ClusterInSlices(GapJoinCost, NoMerge, PairKey, PairWindow, PairOrder, 32, 8, kGapJoinLimit);
    g_search.windowSpacings = kWideGapSpacings;
    Merger_RefreshNearestInSlices(GapJoinCost, PairWindow);
    Merger_Merge(GapJoinCost, NoMerge, PairWindow, PairOrder, kWideGapJoinLimit);
    if (n >= kShortStaveLeastLines) {
        g_search.windowSpacings = double(width);  // the window reaches the page's right edge
        Merger_RefreshNearestInSlices(InkedGapJoinCost, PairWindow);
        Merger_Merge(InkedGapJoinCost, NoMerge, PairWindow, PairOrder, kMismatchLimit + 1);
    }
    Merger_Filter(LongEnough);
    g_search.junctions.Clear();
}

void Findstav_BuildFamily(int n) {
    EngineStaffTable& table = Findstav_Table();
    g_search.lines = n;
    if (table.chainPairCount > 0) {
        g_search.building.clear();
        Merger_ForEach(AppendStaveFor);
        // The new arrays are cleared (their first writes, a fresh page of memory each few columns) on the
        // column threads, then each stave drawn from its own chain.
        const std::vector<std::pair<int, int>> ranges(g_search.building.size(),
                                                      {0, Findstav_StaveArrayWidth()});
        Findstav_ShareColumns(ranges, [](int, int item, int x0, int x1) {
            Findstav_ClearStaveColumns(*g_search.building[size_t(item)].second, x0, x1);
        });
    }
    // Each stave of the family is drawn (when new), measured and straightened on its own, as the staves
    // share the column threads; one-line staves all take the spacing of the others, which none of them
    // changes.
    std::vector<EngineStave*> staves;
    std::vector<const MergeNode*> chains;
    size_t built = 0;
    for (int i = 0; i < table.count; ++i) {
        EngineStave* s = &table.staves[i];
        if (s->lineCount != n) {
            continue;
        }
        staves.push_back(s);
        const bool isNew = built < g_search.building.size() && g_search.building[built].second == s;
        chains.push_back(isNew ? g_search.building[built++].first : nullptr);
    }
    const int32_t oneLine = n == 1 ? Findstav_OneLineSpacing() : 0;
    Findstav_ForEachStave(staves, [&chains, oneLine](int i, EngineStave& s) {
        if (chains[size_t(i)] != nullptr) {
            BuildStave(chains[size_t(i)], &s);
        }
        Findstav_ComputeSpacing(s, oneLine);
        Findstav_Straighten(s, 0, 2.0);
    });
    g_search.building.clear();
    if (table.chainPairCount > 0) {
        Merger_FreeAll();
    }
    Heap_FreeOf(table.chainPairs);
    table.chainPairCount = 0;
}

void Findstav_ComputeSpacings(int n) {
    EngineStaffTable& table = Findstav_Table();
    const int32_t oneLine = n == 1 ? Findstav_OneLineSpacing() : 0;
    for (int i = 0; i < table.count; ++i) {
        if (table.staves[i].lineCount == n) {
            Findstav_ComputeSpacing(table.staves[i], oneLine);
        }
    }
}

int32_t Findstav_OneLineSpacing() {
    const EngineStaffTable& table = Findstav_Table();
    int64_t sum = 20480, number = 1;
    for (int i = 0; i < table.count; ++i) {
        if (table.staves[i].lineCount > 1) {
            sum += table.staves[i].spacing;
            number += 1;
        }
    }
    return std::max<int32_t>(1, RoundToInt(double(sum) / double(number)));
}

void Findstav_ComputeSpacing(EngineStave& s, int32_t oneLineSpacing) {
    const int n = s.lineCount;
    if (n == 1) {
        s.spacing = oneLineSpacing;
        return;
    }
    if (s.right <= s.left) {
        return;
    }
    int64_t sum = 0;
    for (int x = s.left; x < s.right; ++x) {
        sum += (int64_t{s.lineY[n - 1][x]} - s.lineY[0][x]) / (n - 1);
    }
    s.spacing = std::max<int32_t>(1, RoundToInt(double(sum) / double(s.right - s.left)));
}
