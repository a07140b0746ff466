// The bad-word search. A first try of 10 paths priced by cuts and gaps alone; when no reading settles,
// spans are priced by how well they classified (and letter groups that are often misread are raised), and
// up to two tries of 80 paths follow, the second trusting the shapes more. Each try stops as soon as the
// best reading's confidence is good enough for the work spent on it.
#include "engine/text/bad_words.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/objects/text_candidates.h"
#include "engine/text/character_cuts.h"
#include "engine/text/spelling_data.h"
#include "engine/text/text_position_scale.h"

namespace {

constexpr int kFirstTryPaths = 10;
constexpr int kLaterTryPaths = 80;
// Handed to Segspell_Word for each path as its limit, whatever the size of the try.
constexpr int kSpellLimit = 30;

// One search's working state, shared by the helpers below and kept between calls, so one search
// runs at a time. The lattice refers to cells by their place in the cut finder's table, and
// firstCell turns such a place into a lattice start. best means something only while hasBest is
// true.
struct BadwordsState {
    std::vector<LatticeEntry> lattice;
    int cells = 0;
    int firstCell = 0;
    BadwordsCostFn gap = nullptr;
    WordResult best{};
    WordResult current{};
    bool hasBest = false;
    int32_t classified = 0;
    int32_t tried = 0;
    bool settled = false;
};

BadwordsState g_bad;

// Spans lie by length first, then by start: with 6 cells, start 2 and length 3 is entry 2 + 6 x 2
// = 14. Spans that would run past the last cell still have a slot, left at zero, so callers ask
// SpanExists before they use one.
LatticeEntry& Span(int start, int length) {
    return g_bad.lattice[static_cast<size_t>(start) + static_cast<size_t>(g_bad.cells) * (length - 1)];
}

bool SpanExists(int start, int length) {
    return length >= 1 && length <= kBadwordsMaxCells && start >= 0 && start + length <= g_bad.cells;
}

// Null covers two cases: the cache has no record of the span, or its record has candidates. Just a
// span that was read and gave nothing returns its record.
const CandRecord* CachedEmpty(const LatticeEntry& e) {
    const CandRecord* record = Cand_Lookup(e.firstCell, e.endCell);
    return record != nullptr && record->count <= 0 ? record : nullptr;
}

int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Used as a divisor in both cost formulas, hence the floor of 1.
int64_t WidthUnit() {
    return std::max<int64_t>(1, Posnscal_WidthUnit());
}

// The reading's left-to-right extent on the page, in pixels.
int64_t WordWidth(const WordResult& w) {
    EngineArray<CutCell>& cells = Findcuts_Cells();
    return int64_t{cells.At(w.cuts[w.nchars] - 1).right} - cells.At(w.cuts[0]).left;
}

// The accepted cost grows with the work done per character. After 12 classified spans and 3 tried
// paths, a reading of 5 characters gives q = (360 + 30) / 6 = 65, so it passes below 571 + 300 =
// 871, or below 971 when settled. It needs a best reading; both callers have one by then.
bool Done() {
    const int64_t q = (30 * int64_t{g_bad.classified} + 10 * int64_t{g_bad.tried}) / (g_bad.best.nchars + 1);
    return g_bad.best.confcost < q * 9000 / 1024 + (g_bad.settled ? 400 : 300);
}

// Raises the spans of the word as it was first read, so that the next try prefers other cuts
// there. Byte i of the text is taken as character i, whose cells run from cuts[i] to cuts[i + 1].
// A character inside two matching groups is raised twice.
void PenaliseUnsafe(const WordResult& w) {
    int count = 0;
    const SpellSegment* unsafe = Spell_UnsafeSegments(&count);
    const int length = static_cast<int>(strnlen(w.text, sizeof w.text));
    for (int i = 0; i < length && i < w.nchars; ++i) {
        for (int u = 0; u < count; ++u) {
            const int n = static_cast<int>(std::strlen(unsafe[u]));
            if (n == 0 || i + n > length || i + n > w.nchars || std::strncmp(w.text + i, unsafe[u], n) != 0)
                continue;
            for (int c = i; c < i + n; ++c) {
                const int start = w.cuts[c] - g_bad.firstCell;
                const int cells = w.cuts[c + 1] - w.cuts[c];
                if (SpanExists(start, cells))
                    Span(start, cells).extraCost =
                        Saturated(int64_t{Span(start, cells).extraCost} + kBadwordsUnsafeCost);
            }
        }
    }
}

// One try of k paths; true when it ended the search.
bool TryPaths(PathTable* paths, int k, int mode) {
    Segpaths_Run(paths, g_bad.lattice.data(), g_bad.cells, kBadwordsMaxCells, k, kBadwordsMaxCuts);
    for (int p = 0; p < paths->count; ++p) {
        const SegPath& path = paths->paths[p];
        const CandCutList cuts{path.count, path.cuts};
        // Once there is a reading to fall back on, a path through a span known to hold no
        // character is passed over without classifying or spelling it. It still counts as tried,
        // which loosens the limit in Done, so the test is made again. The first path is read in
        // any case.
        if (g_bad.hasBest) {
            bool empty = false;
            for (int i = 0; i < path.count && !empty; ++i) {
                const CandRecord* record = Cand_Get(&cuts, i);
                empty = record != nullptr && record->count <= 0;
            }
            if (empty) {
                g_bad.tried += 1;
                if (Done())
                    return true;
                continue;
            }
        }
        for (int i = 0; i < path.count; ++i) {
            const int result = Cand_Classify(&cuts, i);
            if (result < 0)
                return true;  // the cache is full: keep what was found
            g_bad.classified += result;
        }
        Segspell_Word(&path, 0, path.count, kSpellLimit, &g_bad.current, mode);
        // Adds up just the cut and join costs of the spans. Width and class costs steer the path
        // search but stay out of the comparison of readings.
        int64_t pathCost = 0;
        for (int i = 0; i < path.count; ++i)
            pathCost += Span(path.cuts[i] - g_bad.firstCell, path.cuts[i + 1] - path.cuts[i]).joinCost;
        g_bad.current.pathcost = Saturated(pathCost);
        // A tie keeps the earlier reading, since Badwords_IsBetter asks for a strictly lower
        // score.
        if (!g_bad.hasBest || Badwords_IsBetter(g_bad.current, g_bad.best)) {
            g_bad.best = g_bad.current;
            g_bad.hasBest = true;
        }
        g_bad.settled = Badwords_IsSafe(g_bad.best);
        g_bad.tried += 1;
        if (Done())
            return true;
    }
    return false;
}

}  // namespace

// Each span is built from the one a cell shorter, so lengths grow within a start. Its joinCost is
// the cut price of its first cell plus the join price of each boundary it swallows: three cells
// from cell 4 cost cut(4) + join(5) + join(6). The last two fields stay 0 until the loop below
// sets them.
void Badwords_BuildLattice(const WordResult& w, BadwordsCostFn gap, BadwordsCostFn cut, BadwordsCostFn join) {
    EngineCheckCallback(gap);
    EngineCheckCallback(cut);
    EngineCheckCallback(join);
    EngineArray<CutCell>& cells = Findcuts_Cells();
    g_bad.cells = w.cuts[w.nchars] - w.cuts[0];
    g_bad.firstCell = w.cuts[0];
    g_bad.gap = gap;
    g_bad.lattice.assign(static_cast<size_t>(std::max(0, g_bad.cells)) * kBadwordsMaxCells, LatticeEntry{});
    for (int s = 0; s < g_bad.cells; ++s) {
        const CutCell& cell = cells.At(g_bad.firstCell + s);
        Span(s, 1) = {cell.top,
                      cell.bottom,
                      cell.left,
                      cell.right,
                      g_bad.firstCell + s,
                      g_bad.firstCell + s + 1,
                      cut(cell.cutCost),
                      0,
                      0};
        for (int length = 2; SpanExists(s, length); ++length) {
            const LatticeEntry& shorter = Span(s, length - 1);
            const CutCell& added = cells.At(g_bad.firstCell + s + length - 1);
            Span(s, length) = {std::min(shorter.top, added.top),
                               std::max(shorter.bottom, added.bottom),
                               std::min(shorter.left, added.left),
                               std::max(shorter.right, added.right),
                               shorter.firstCell,
                               shorter.endCell + 1,
                               Saturated(int64_t{shorter.joinCost} + join(added.gapMeasure)),
                               0,
                               0};
        }
    }
    for (int length = 1; length <= kBadwordsMaxCells; ++length) {
        for (int s = 0; SpanExists(s, length); ++s) {
            LatticeEntry& e = Span(s, length);
            e.widthCost = gap(e.right - e.left);
            // What the cache already knows counts from the first try on: an empty span starts at
            // the highest price.
            e.extraCost = CachedEmpty(e) != nullptr ? kBadwordsNoCandidatesCost : 0;
        }
    }
}

const LatticeEntry* Badwords_Lattice(int* cells) {
    *cells = g_bad.cells;
    return g_bad.lattice.data();
}

// Spans the cache has read are priced by their best candidate, others by the unclassified rate; both
// scaled by the span's width in width units. The product passes 2^31 on wide spans, so it is taken in
// 64 bits before the cap.
void Badwords_SetClassCosts(int32_t factor, int32_t unclassified) {
    const int64_t U = WidthUnit();
    for (int length = 1; length <= kBadwordsMaxCells; ++length) {
        for (int s = 0; SpanExists(s, length); ++s) {
            LatticeEntry& e = Span(s, length);
            const int64_t d = int64_t{e.right} - e.left;
            const CandRecord* record = Cand_Lookup(e.firstCell, e.endCell);
            int64_t h = 0;
            if (record != nullptr) {
                e.widthCost = 0;
                if (record->count <= 0) {
                    // A span that read as nothing stays as dear as the lattice made it.
                    e.extraCost = kBadwordsNoCandidatesCost;
                    continue;
                }
                // With factor 256, a best candidate of cost 400, 30 pixels and a width unit of 10:
                // 256 x 400 / 1024 = 100, times 30 is 3000, q is 300 and the extra cost 351. With
                // factor 784 the same span costs 1075.
                h = d * (int64_t{factor} * Cand_Cost(record, 0) / 1024);
            } else {
                e.widthCost = g_bad.gap(static_cast<int32_t>(d));
                h = int64_t{unclassified} * d;
            }
            const int64_t q = h / U;
            const int64_t extra = q * 1200 / 1024;
            e.extraCost = extra > kBadwordsNoCandidatesCost || extra < 0 ? kBadwordsNoCandidatesCost
                                                                         : static_cast<int32_t>(extra);
        }
    }
}

// The character cost is weighted by the reading's width and shared among its characters: 120
// pixels, cost 500, unit 10 and 6 characters give 1000, scaled to 1171 before the spelling and
// path costs are added. Lower is better.
bool Badwords_IsBetter(const WordResult& current, const WordResult& best) {
    const int64_t U = WidthUnit();
    auto score = [U](const WordResult& w) {
        const int64_t q = WordWidth(w) * w.charcost / (U * std::max(1, w.nchars));
        return q * 1200 / 1024 + w.spellcost + w.pathcost;
    };
    return score(current) < score(best);
}

bool Badwords_IsSafe(const WordResult& best) {
    int count = 0;
    const SpellSegment* unsafe = Spell_UnsafeInGoodWord(&count);
    for (int u = 0; u < count; ++u) {
        // An empty segment is skipped because strstr finds it in every text, which would make each
        // reading unsafe.
        if (unsafe[u][0] != 0 && std::strstr(best.text, unsafe[u]) != nullptr)
            return false;
    }
    return true;
}

int32_t Badwords_PathsTried() {
    return g_bad.tried;
}

int32_t Badwords_SegmentsClassified() {
    return g_bad.classified;
}

void Badwords_Search(PathTable* paths, WordResult* w, BadwordsCostFn gap, BadwordsCostFn cut,
                     BadwordsCostFn join, int32_t limit, int mode) {
    EngineCheckPointer(paths);
    EngineCheckPointer(w);
    // Later tries ask for 80 paths, and the word's end is read from cuts[nchars], so both bounds
    // are checked before the first access.
    if (paths->capacity < kBadwordsMinPaths || w->nchars < 1 || w->nchars >= kWordResultCuts)
        EngineStop(kEngineTagBadArgument);
    g_bad.classified = 0;
    g_bad.tried = 0;
    g_bad.settled = false;
    g_bad.hasBest = false;
    g_bad.best = {};
    if (w->cuts[w->nchars] - w->cuts[0] <= 0)
        return;
    Badwords_BuildLattice(*w, gap, cut, join);
    if (TryPaths(paths, kFirstTryPaths, mode)) {
        g_bad.settled = true;
    } else {
        Badwords_SetClassCosts(256, Saturated(2 * int64_t{limit}));
        // Has to follow the class costs, which assign extraCost and would wipe the raise out.
        PenaliseUnsafe(*w);
        const bool ended = TryPaths(paths, kLaterTryPaths, mode);
        g_bad.settled = true;
        if (!ended) {
            Badwords_SetClassCosts(784, Saturated(6 * int64_t{limit}));
            TryPaths(paths, kLaterTryPaths, mode);
        }
    }
    // Without a reading, for instance when the cache was full at the first path, the caller's word
    // stays as it came.
    if (g_bad.hasBest)
        *w = g_bad.best;
    g_bad.lattice.clear();
    g_bad.lattice.shrink_to_fit();
}

void Badwords_Reset() {
    g_bad = {};
}
