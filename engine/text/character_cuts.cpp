// The cut finder. Candidate cuts are runs that touch the column before them only thinly; the strongest
// survive, the ink is flooded into cells along the uncut joints, and the cuts that were made become links
// between the cells they separated. The links say how strongly each boundary was joined (cut cost); the
// white gap beside each uncut boundary is measured row by row.
#include "engine/text/character_cuts.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/music_references.h"

namespace {

constexpr int kLinksPerCell = 20;
constexpr int kChainLimit = 200;
// The flood list is fixed in size. From 1800 entries on, up to 1000 processed ones are dropped at
// a time, so that it seldom has to make room in the middle of a visit.
constexpr int kFloodList = 2000;
constexpr int kFloodCompactAt = 1800;
constexpr int kFloodCompactMost = 1000;
constexpr int kOrderLookahead = 19;
constexpr int kOrderLinkBack = 8;

// Bits of CutCandidate::flags. Weaker marks the poorer cut of a chain, which is the joint with the
// higher strength. Forked marks a run that touches two or more runs of the column before it.
constexpr int32_t kFlagVisited = 1;
constexpr int32_t kFlagWeaker = 2;
constexpr int32_t kFlagForked = 4;

// A possible cut between columns x - 1 and x, along the left side of one run. end is exclusive and
// run is the index in the run table. strength says how firmly the joint holds, in 1/1024 rows at
// first, so the lowest values make the best cuts.
struct CutCandidate {
    int32_t x, top, end;
    int32_t strength;
    int32_t flags;
    int32_t run;
};

// cell is an index into the cell table as Label filled it, so links can be followed only until
// PutInOrder moves the cells.
struct CellLink {
    int32_t cell;
    int32_t weight;
};

struct FindcutsState {
    EngineArray<CutCell> cells;
    CutSummary summary{};
};
FindcutsState g_cuts;

// b must be positive. Round(-5, 2) gives -3, where plain division would give -2.
int32_t Round(int64_t a, int64_t b) {
    // Half away from zero, as everywhere in the cut finder.
    return static_cast<int32_t>(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b));
}

// Ends are exclusive. Rows 3..8 and 6..12 share 2; 3..5 and 8..10 give -3, the gap between them
// with its sign turned; runs that just meet give 0.
int32_t Overlap(int32_t top1, int32_t end1, int32_t top2, int32_t end2) {
    return std::min(end1, end2) - std::max(top1, top2);
}

// The runs of every column: column x holds runs start[x] .. start[x + 1] - 1.
struct Columns {
    // Counts go one place to the right and are then summed: columns with 2, 0 and 1 runs give 0,
    // 2, 2, 3. First and End of the empty middle column are both 2, so loops over it do nothing.
    std::vector<int32_t> start;
    Columns(const TextRun* runs, int32_t count, int32_t width) : start(static_cast<size_t>(width) + 1, 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (runs[i].x < 0 || runs[i].x >= width || (i > 0 && runs[i].x < runs[i - 1].x)) {
                EngineStop(kEngineTagBadArgument);  // the run table must be sorted and inside the picture
            }
            start[static_cast<size_t>(runs[i].x) + 1] += 1;
        }
        for (int32_t x = 0; x < width; ++x) {
            start[static_cast<size_t>(x) + 1] += start[static_cast<size_t>(x)];
        }
    }
    int32_t First(int32_t x) const { return start[static_cast<size_t>(x)]; }
    int32_t End(int32_t x) const { return start[static_cast<size_t>(x) + 1]; }
};

// One object serves one run of the finder. It writes the cut and label fields of the caller's
// runs, fills the caller's column array and leaves its cells in g_cuts, while its other arrays go
// with it. h_, set by ColumnMeasures, is the yardstick for nearly every limit that follows.
class CutFinder {
public:
    CutFinder(TextRun* runs, int32_t runCount, int32_t width, int32_t height, int32_t* columns,
              int32_t maxCells)
        : runs_(runs),
          runCount_(runCount),
          w_(width),
          r_(height),
          readerColumns_(columns),
          maxCells_(maxCells),
          cols_(runs, runCount, width),
          ink_(width),
          smoothed_(width) {}

    CutSummary Run() {
        ColumnMeasures();
        if (summary_.ink == 0) {
            return summary_;  // nothing to cut: no cells
        }
        // The smoothing width comes from h_, so the column measures have to be taken first.
        Muslref_Smooth(ink_.get(), smoothed_.get(), w_, h_ * 32);
        Candidates();
        Strength();
        Chains();
        KeepBest();
        // The scaling makes strengths comparable between text sizes: at size 24 they stay, at 48
        // they are halved. The cut flags must be set before Label, whose flood stops at them. A
        // run that arrives with cut already set counts as cut too, since nothing here clears the
        // flag.
        for (CutCandidate& c : candidates_) {
            c.strength = static_cast<int32_t>(int64_t{c.strength} * 24 / h_);
            runs_[c.run].cut = 1;
        }
        Label();
        Link();
        MergeSpecks();
        Order();
        // Links name cells by their place in the table, so the costs are summed before PutInOrder
        // moves the cells. Slivers are merged afterwards because they are judged against their
        // neighbours in reading order, and gaps come last because each merge removes a boundary.
        CutCosts();
        PutInOrder();
        MergeSlivers();
        Gaps();
        summary_.cells = g_cuts.cells.count;
        return summary_;
    }

private:
    void ColumnMeasures() {
        std::memset(ink_.get(), 0, sizeof(int32_t) * static_cast<size_t>(w_));
        std::memset(readerColumns_, 0, sizeof(int32_t) * static_cast<size_t>(w_));
        int64_t ink = 0, inked = 0;
        int32_t largest = 0;
        std::vector<int32_t> extents(static_cast<size_t>(w_), -1);
        for (int32_t x = 0; x < w_; ++x) {
            if (cols_.First(x) == cols_.End(x)) {
                continue;
            }
            int32_t d = 0;
            for (int32_t i = cols_.First(x); i < cols_.End(x); ++i) {
                d += runs_[i].end - runs_[i].top;
            }
            // Reaches from the first run's top to the last run's end, so the runs of a column must
            // be listed from top to bottom.
            const int32_t extent = runs_[cols_.End(x) - 1].end - runs_[cols_.First(x)].top;
            // Half of each column's ink goes to itself and half to the next, so ink_[x] is the
            // mean of columns x - 1 and x in 1/1024 rows, which describes the joint between them.
            // Columns of 6 and 2 rows give 3072 + 1024 = 4096, or 4 rows.
            ink_[x] += d * 512;
            if (x + 1 < w_) {
                ink_[x + 1] += d * 512;
            }
            readerColumns_[x] = d + extent;
            extents[static_cast<size_t>(x)] = extent;
            largest = std::max(largest, extent);
            ink += d;
            inked += 1;
        }
        summary_.ink = static_cast<int32_t>(ink);
        summary_.inkedColumns2 = static_cast<int32_t>(2 * inked);
        int64_t sum = 0, counted = 0;
        for (int32_t e : extents) {
            // Columns under a quarter of the largest extent, such as those of a dash or a dot,
            // would pull the size down and are left out. Extents 20, 24 and 3 give 2 x 44 / 2 =
            // 44, twice the mean of the first two. The floor of 4 keeps later divisions by h_
            // valid.
            if (e >= 0 && e >= largest / 4) {
                sum += e;
                counted += 1;
            }
        }
        h_ = counted > 0 ? std::max<int32_t>(4, static_cast<int32_t>(2 * sum / counted)) : 4;
        summary_.size = h_;
    }

    // Takes each run that shares few enough rows with the column before it. With h_ 40, 1200 ink
    // pixels and 60 inked columns, the limit is the larger of 6000 and 8000 over 1024, rounded to
    // 8 rows. The margin is at least 1, so column 0 gives no candidate and x - 1 exists for each
    // of them.
    void Candidates() {
        const int32_t margin = h_ < 32 ? 1 : h_ / 16;
        const int64_t d = std::max(1, summary_.inkedColumns2);
        const int32_t limit =
            std::max(1, Round(std::max<int64_t>(int64_t{summary_.ink} * 600 / d, int64_t{h_} * 200), 1024));
        for (int32_t i = 0; i < runCount_; ++i) {
            const TextRun& run = runs_[i];
            int32_t e = 0, k = 0;
            if (run.x > 0) {
                for (int32_t j = cols_.First(run.x - 1); j < cols_.End(run.x - 1); ++j) {
                    const int32_t o = Overlap(run.top, run.end, runs_[j].top, runs_[j].end);
                    if (o > 0) {
                        e += o;
                        k += 1;
                    }
                }
            }
            if (run.x >= margin && run.x < w_ - margin && e <= limit &&
                static_cast<int64_t>(candidates_.size()) < 2 * int64_t{w_}) {
                candidates_.push_back({run.x, run.top, run.end, e * 1024, k >= 2 ? kFlagForked : 0, i});
            }
        }
    }

    // Rows from the run's top down to the first ink of column c at or below it, and from the end of the
    // last ink of c above the run's end up to that end; each at most the run's height.
    void Clearance(const CutCandidate& c, int32_t column, int32_t* upper, int32_t* lower) const {
        // A column without ink gives the full height both ways. For a joint at rows 10..20 and a
        // run at 13..16, upper is 3 and lower is 4.
        const int32_t height = c.end - c.top;
        int32_t u = height, l = height;
        for (int32_t j = cols_.First(column); j < cols_.End(column); ++j) {
            const TextRun& run = runs_[j];
            if (run.end > c.top) {
                u = std::min(u, std::max(0, run.top - c.top));
            }
            if (run.top < c.end) {
                l = std::min(l, std::max(0, c.end - run.end));
            }
        }
        *upper = u;
        *lower = l;
    }

    void Strength() {
        for (CutCandidate& c : candidates_) {
            const int32_t x = c.x;
            // Dense surroundings make a joint firmer. The two reductions below, for a dip in the
            // ink and for notches, each take at most three quarters of what is left, so strength
            // does not fall below zero.
            c.strength += smoothed_[x] / 16;
            if (x > 0 && x + 1 < w_ && ink_[x - 1] >= ink_[x] && ink_[x + 1] >= ink_[x]) {
                c.strength -= std::min((ink_[x - 1] + ink_[x + 1] - 2 * ink_[x]) / 16, c.strength * 3 / 4);
            }
            int32_t u1 = 0, l1 = 0, u2 = 0, l2 = 0;
            // Columns x - 2 and x + 1 are the outer neighbours of the two columns the cut parts.
            // White counts as a notch when it shows on both sides, and then by the smaller amount:
            // 3 and 5 rows above with 0 and 4 below give v = 3, which takes off up to 1200.
            if (x > 1) {
                Clearance(c, x - 2, &u1, &l1);
            }
            if (x + 1 < w_) {
                Clearance(c, x + 1, &u2, &l2);
            }
            const int32_t v =
                (u1 > 0 && u2 > 0 ? std::min(u1, u2) : 0) + (l1 > 0 && l2 > 0 ? std::min(l1, l2) : 0);
            c.strength -= static_cast<int32_t>(std::min<int64_t>(int64_t{400} * v, c.strength * 3 / 4));
        }
    }

    // A thin joint several columns long gives a chain of candidates; only its locally weakest joints stay.
    void Chains() {
        const size_t n = candidates_.size();
        std::vector<size_t> chain;
        for (size_t i = 0; i < n; ++i) {
            if (candidates_[i].flags & kFlagVisited) {
                continue;
            }
            chain.assign(1, i);
            candidates_[i].flags |= kFlagVisited;
            // Candidates are in column order here, so the search can stop at the first one that
            // lies beyond the next column. A forked candidate may begin a chain but does not
            // extend one.
            for (size_t j = i + 1; j < n && chain.size() < kChainLimit; ++j) {
                const CutCandidate& last = candidates_[chain.back()];
                const CutCandidate& next = candidates_[j];
                if (next.x > last.x + 1) {
                    break;
                }
                if (next.x == last.x + 1 && !(next.flags & (kFlagVisited | kFlagForked)) &&
                    Overlap(last.top, last.end, next.top, next.end) > 0) {
                    chain.push_back(j);
                    candidates_[j].flags |= kFlagVisited;
                }
            }
            for (size_t k = 0; k < chain.size(); ++k) {
                const int32_t s = candidates_[chain[k]].strength;
                const bool hasBefore = k > 0, hasAfter = k + 1 < chain.size();
                const int32_t before = hasBefore ? candidates_[chain[k - 1]].strength : 0;
                const int32_t after = hasAfter ? candidates_[chain[k + 1]].strength : 0;
                // Strengths are compared, not flags, so the order of marking does not matter. In a
                // chain of 5, 3, 3, 3, 6 the ends go because a neighbour is lower, and the middle
                // 3 goes as the inside of a level stretch; the outer two 3s stay.
                if ((hasBefore && s > before) || (hasAfter && s > after) ||
                    (hasBefore && hasAfter && s == before && s == after)) {
                    candidates_[chain[k]].flags |= kFlagWeaker;
                }
            }
        }
        candidates_.erase(std::remove_if(candidates_.begin(), candidates_.end(),
                                         [](const CutCandidate& c) { return (c.flags & kFlagWeaker) != 0; }),
                          candidates_.end());
    }

    void KeepBest() {
        // The number of cuts allowed grows with the inked width measured in text sizes: 100 inked
        // columns at size 40 allow 2000 / 40 = 50. The sort runs just when there are too many and
        // leaves the candidates by strength, which is why Link sorts them by column again.
        const int32_t k = Round(int64_t{summary_.inkedColumns2} * 10, h_);
        if (static_cast<int64_t>(candidates_.size()) > k) {
            std::stable_sort(
                candidates_.begin(), candidates_.end(),
                [](const CutCandidate& a, const CutCandidate& b) { return a.strength < b.strength; });
            candidates_.resize(static_cast<size_t>(std::max(0, k)));
        }
    }

    // Two runs of neighbouring columns join unless the right one was cut.
    bool Joins(const TextRun& left, const TextRun& right) const {
        // The flag on the right run parts it from all runs of the column before it. Touching at a
        // corner is an overlap of 0 and does not join.
        return !right.cut && Overlap(left.top, left.end, right.top, right.end) >= 1;
    }

    // Floods runs into cells, where a cell's label is its index plus one and 0 means no cell. When
    // maxCells cells exist the flood stops, and the runs left over keep label 0 and belong to
    // nothing.
    void Label() {
        EngineArray<CutCell>& cells = g_cuts.cells;
        if (!Heap_AllocZeroOf(cells.records, int64_t{std::max(1, maxCells_)} * int64_t{sizeof(CutCell)})) {
            EngineStop(kEngineTagNoMemory);
        }
        cells.capacity = std::max(0, maxCells_);
        cells.count = 0;
        for (int32_t i = 0; i < runCount_; ++i) {
            runs_[i].label = 0;
        }
        int32_t list[kFloodList];
        for (int32_t seed = 0; seed < runCount_ && cells.count < cells.capacity; ++seed) {
            if (runs_[seed].label != 0) {
                continue;
            }
            const int32_t label = cells.count + 1;
            CutCell& cell = cells.AppendSlot();
            cell = CutCell{
                label, seed, seed + 1, runs_[seed].top, runs_[seed].end, runs_[seed].x, runs_[seed].x + 1, 0,
                0,     0,    0};
            int32_t head = 0, size = 0;
            list[size++] = seed;
            runs_[seed].label = label;
            while (head < size) {
                const TextRun& run = runs_[list[head]];
                Absorb(cell, list[head]);
                // The entry counts as processed before its neighbours are visited, so making room
                // may drop it from the list. run stays valid because it refers to the run table,
                // not to the list.
                head += 1;
                auto visit = [&](int32_t j) {
                    if (runs_[j].label != 0) {
                        return;
                    }
                    if (size == kFloodList) {
                        // Entries already processed make room; a run that still finds none starts a
                        // cell of its own later.
                        std::memmove(list, list + head, sizeof(int32_t) * static_cast<size_t>(size - head));
                        size -= head;
                        head = 0;
                        if (size == kFloodList) {
                            return;
                        }
                    }
                    // Labelled when queued, not when processed; otherwise a run reached from two
                    // neighbours would enter the list twice.
                    runs_[j].label = label;
                    list[size++] = j;
                };
                if (run.x > 0 && !run.cut) {
                    for (int32_t j = cols_.First(run.x - 1); j < cols_.End(run.x - 1); ++j) {
                        if (Joins(runs_[j], run)) {
                            visit(j);
                        }
                    }
                }
                if (run.x + 1 < w_) {
                    for (int32_t j = cols_.First(run.x + 1); j < cols_.End(run.x + 1); ++j) {
                        if (Joins(run, runs_[j])) {
                            visit(j);
                        }
                    }
                }
                if (size >= kFloodCompactAt && head > 0) {
                    const int32_t drop = std::min(head, kFloodCompactMost);
                    std::memmove(list, list + drop, sizeof(int32_t) * static_cast<size_t>(size - drop));
                    size -= drop;
                    head -= drop;
                }
            }
        }
        links_.assign(static_cast<size_t>(cells.count) * kLinksPerCell, CellLink{0, 0});
        for (int32_t c = 0; c < cells.count; ++c) {
            cells.At(c).linkBase = c * kLinksPerCell;
        }
    }

    void Absorb(CutCell& cell, int32_t runIndex) const {
        const TextRun& run = runs_[runIndex];
        // firstRun to endRun is just the range that encloses the cell's runs. Runs of other cells
        // can lie inside it, so whoever walks the range must compare labels.
        cell.firstRun = std::min(cell.firstRun, runIndex);
        cell.endRun = std::max(cell.endRun, runIndex + 1);
        cell.top = std::min(cell.top, run.top);
        cell.bottom = std::max(cell.bottom, run.end);
        cell.left = std::min(cell.left, run.x);
        cell.right = std::max(cell.right, run.x + 1);
    }

    // Several cuts between the same two cells add up in one link. A cell keeps up to 20
    // neighbours, and a further one is dropped.
    void AddLink(int32_t from, int32_t to, int32_t weight) {
        CutCell& cell = g_cuts.cells.At(from);
        CellLink* links = &links_[static_cast<size_t>(cell.linkBase)];
        for (int32_t i = 0; i < cell.linkCount; ++i) {
            if (links[i].cell == to) {
                links[i].weight += weight;
                return;
            }
        }
        if (cell.linkCount < kLinksPerCell) {
            links[cell.linkCount++] = {to, weight};
        }
    }

    void Link() {
        std::stable_sort(candidates_.begin(), candidates_.end(),
                         [](const CutCandidate& a, const CutCandidate& b) { return a.x < b.x; });
        EngineArray<CutCell>& cells = g_cuts.cells;
        // A cut links cells whose centres lie within one text size of it, so a long connected
        // shape is not tied to a cut at its far end. Label 0 is refused before it is used as an
        // index.
        auto near = [&](int32_t label, int32_t x) {
            if (label <= 0) {
                return false;
            }
            const CutCell& c = cells.At(label - 1);
            const int32_t centre = (c.left + c.right) / 2;
            return centre >= x - h_ && centre <= x + h_;
        };
        for (const CutCandidate& c : candidates_) {
            const int32_t cutCell = runs_[c.run].label;
            if (c.x == 0 || !near(cutCell, c.x - 1)) {
                continue;
            }
            int64_t total = 0;
            for (int32_t j = cols_.First(c.x - 1); j < cols_.End(c.x - 1); ++j) {
                total += std::max(0, Overlap(c.top, c.end, runs_[j].top, runs_[j].end));
            }
            if (total == 0) {
                continue;  // a cut that joined nothing separates nothing
            }
            for (int32_t j = cols_.First(c.x - 1); j < cols_.End(c.x - 1); ++j) {
                const int32_t o = Overlap(c.top, c.end, runs_[j].top, runs_[j].end);
                const int32_t other = runs_[j].label;
                // The same label on both sides means the ink is still joined some other way, as
                // round a ring, so the cut made no boundary there.
                if (o <= 0 || other == cutCell || !near(other, c.x - 1)) {
                    continue;
                }
                // The strength is shared out by overlap: 600 over overlaps of 2 and 1 rows gives
                // weights of 400 and 200. Both directions are stored, and the merging and cost
                // steps rely on that.
                const int32_t weight = static_cast<int32_t>(int64_t{o} * c.strength / total);
                AddLink(other - 1, cutCell - 1, weight);
                AddLink(cutCell - 1, other - 1, weight);
            }
        }
    }

    void Relabel(const CutCell& from, int32_t label) {
        for (int32_t i = from.firstRun; i < from.endRun; ++i) {
            if (runs_[i].label == from.label) {
                runs_[i].label = label;
            }
        }
    }

    static void UnionBox(CutCell& into, const CutCell& from) {
        into.firstRun = std::min(into.firstRun, from.firstRun);
        into.endRun = std::max(into.endRun, from.endRun);
        into.top = std::min(into.top, from.top);
        into.bottom = std::max(into.bottom, from.bottom);
        into.left = std::min(into.left, from.left);
        into.right = std::max(into.right, from.right);
    }

    // A speck cut off a character goes back into it; its single link is dropped on both sides.
    void MergeSpecks() {
        EngineArray<CutCell>& cells = g_cuts.cells;
        const int32_t heightLimit = Round(int64_t{h_} * 400, 1024);
        const int32_t widthLimit = Round(int64_t{h_} * 100, 1024);
        // Taking a speck's link away can leave its neighbour with a single link, so the passes
        // repeat until nothing changes. Each merge retires a cell, so they come to an end. At size
        // 40 a speck is at most 16 rows high and 4 columns wide.
        for (bool changed = true; changed;) {
            changed = false;
            for (int32_t c = 0; c < cells.count; ++c) {
                CutCell& cell = cells.At(c);
                if (cell.linkCount != 1 || cell.bottom - cell.top > heightLimit ||
                    cell.right - cell.left > widthLimit) {
                    continue;
                }
                const int32_t target = links_[static_cast<size_t>(cell.linkBase)].cell;
                CutCell& into = cells.At(target);
                Relabel(cell, into.label);
                UnionBox(into, cell);
                CellLink* links = &links_[static_cast<size_t>(into.linkBase)];
                for (int32_t i = 0; i < into.linkCount; ++i) {
                    if (links[i].cell == c) {
                        links[i] = links[--into.linkCount];
                        break;
                    }
                }
                // -1 marks a cell that has been merged away. Order sorts such cells behind the
                // live ones and PutInOrder drops them.
                cell.linkCount = -1;
                changed = true;
            }
        }
    }

    int32_t LinkWeight(int32_t a, int32_t b) const {
        const CutCell& cell = g_cuts.cells.At(a);
        for (int32_t i = 0; i < cell.linkCount; ++i) {
            const CellLink& link = links_[static_cast<size_t>(cell.linkBase) + static_cast<size_t>(i)];
            if (link.cell == b) {
                return link.weight;
            }
        }
        return 0;
    }

    void Order() {
        EngineArray<CutCell>& cells = g_cuts.cells;
        order_.clear();
        for (int32_t c = 0; c < cells.count; ++c) {
            order_.push_back(c);
        }
        std::stable_sort(order_.begin(), order_.end(), [&](int32_t a, int32_t b) {
            const CutCell& ca = cells.At(a);
            const CutCell& cb = cells.At(b);
            const bool la = ca.linkCount >= 0, lb = cb.linkCount >= 0;
            if (la != lb) {
                return la;
            }
            // Left plus right is twice the centre, which avoids rounding. The stable sort leaves
            // cells with equal centres in table order.
            return ca.left + ca.right < cb.left + cb.right;
        });
        live_ = static_cast<int32_t>(std::count_if(order_.begin(), order_.end(),
                                                   [&](int32_t c) { return cells.At(c).linkCount >= 0; }));
        const int64_t linkFactor = int64_t{h_} * 100 / 1024;
        // Starting from left to right, the cheapest of the next 19 cells is brought forward to
        // follow each cell. Sideways distance weighs seven times as much as height, and links to
        // the last nine placed cells make a cell cheaper. At size 40, a cell 6 pixels on costs 12
        // x 896 = 10752, but a link of 1500 lowers that to 6252, ahead of an unlinked cell 4
        // pixels on at 7168.
        for (int32_t i = 0; i + 1 < live_; ++i) {
            const CutCell& a = cells.At(order_[static_cast<size_t>(i)]);
            int32_t best = -1;
            int64_t bestCost = 0;
            for (int32_t p = i + 1; p <= i + kOrderLookahead && p < live_; ++p) {
                const int32_t b = order_[static_cast<size_t>(p)];
                const CutCell& cb = cells.At(b);
                int64_t linked = 0;
                for (int32_t q = std::max(0, i - kOrderLinkBack); q <= i; ++q) {
                    linked += LinkWeight(b, order_[static_cast<size_t>(q)]);
                }
                const int64_t cost = 128 * (int64_t{cb.top} + cb.bottom - a.top - a.bottom) +
                                     896 * (int64_t{cb.left} + cb.right - a.left - a.right) -
                                     linkFactor * linked;
                if (best < 0 || cost < bestCost) {
                    best = p;
                    bestCost = cost;
                }
            }
            // Moves the chosen cell to place i + 1 and shifts the ones it passed back by one, with
            // their order unchanged.
            std::rotate(order_.begin() + i + 1, order_.begin() + best, order_.begin() + best + 1);
        }
    }

    void CutCosts() {
        EngineArray<CutCell>& cells = g_cuts.cells;
        std::vector<int32_t> position(static_cast<size_t>(cells.count), -1);
        for (int32_t p = 0; p < live_; ++p) {
            position[static_cast<size_t>(order_[static_cast<size_t>(p)])] = p;
        }
        cutCosts_.assign(static_cast<size_t>(live_), 0);
        for (int32_t p = 0; p < live_; ++p) {
            const CutCell& cell = cells.At(order_[static_cast<size_t>(p)]);
            for (int32_t i = 0; i < cell.linkCount; ++i) {
                const CellLink& link = links_[static_cast<size_t>(cell.linkBase) + static_cast<size_t>(i)];
                const int32_t q = position[static_cast<size_t>(link.cell)];
                // A link adds its weight to each boundary between its two cells: places 2 and 5
                // raise boundaries 3, 4 and 5. The same link seen from its right end has q below p
                // and adds nothing, so it is not counted twice.
                for (int32_t k = p + 1; k <= q; ++k) {
                    cutCosts_[static_cast<size_t>(k)] += link.weight;
                }
            }
        }
    }

    void PutInOrder() {
        EngineArray<CutCell>& cells = g_cuts.cells;
        std::vector<CutCell> ordered;
        for (int32_t p = 0; p < live_; ++p) {
            // Collected in a separate list first, since writing in place would overwrite cells not
            // yet copied. The label travels with its cell and from here on no longer tells its
            // place in the table.
            ordered.push_back(cells.At(order_[static_cast<size_t>(p)]));
            ordered.back().cutCost = cutCosts_[static_cast<size_t>(p)];
            ordered.back().gapMeasure = 0;
        }
        std::copy(ordered.begin(), ordered.end(), cells.records);
        cells.count = live_;
    }

    // How close cells a - 1 and a are: their sideways overlap, negative when apart, counts four
    // times, less the white between them in height, plus a fifth of the cut cost. At size 40, an
    // overlap of 3, a height gap of 2 and a cut cost of 50 give 128 + 10 = 138. The floor of 0
    // matters to MergeSlivers, which uses -1 for a missing neighbour.
    int32_t Closeness(int32_t a) const {
        const EngineArray<CutCell>& cells = g_cuts.cells;
        const CutCell& l = cells.At(a - 1);
        const CutCell& r = cells.At(a);
        const int32_t narrower = std::min(l.right - l.left, r.right - r.left);
        const int32_t o = std::min(std::min(l.right - r.left, r.right - l.left), narrower);
        const int32_t g = std::max(r.top - l.bottom, l.top - r.bottom);
        const int64_t v = 4 * int64_t{o} - std::max(0, g);
        return std::max<int32_t>(0, Round(v * 1024, 2 * int64_t{h_}) + r.cutCost / 5);
    }

    // Cells p and p + 1 become one at position p, with the cut cost of the boundary before p.
    void MergePair(int32_t p) {
        // Cell p + 1 must exist. from refers to a record that the move overwrites, so its runs and
        // box are taken over first.
        EngineArray<CutCell>& cells = g_cuts.cells;
        CutCell& into = cells.At(p);
        const CutCell& from = cells.At(p + 1);
        Relabel(from, into.label);
        UnionBox(into, from);
        std::memmove(&cells.records[p + 1], &cells.records[p + 2],
                     sizeof(CutCell) * static_cast<size_t>(cells.count - p - 2));
        cells.count -= 1;
    }

    void MergeSlivers() {
        EngineArray<CutCell>& cells = g_cuts.cells;
        int32_t widthLimit = Round(int64_t{h_} * 80, 1024);
        int32_t heightLimit = Round(int64_t{h_} * 400, 1024);
        const int32_t target = std::min(maxCells_, Round(int64_t{summary_.inkedColumns2} * 5, h_));
        for (;;) {
            for (int32_t j = 0; j < cells.count; ++j) {
                const CutCell& cell = cells.At(j);
                const int32_t width = cell.right - cell.left, height = cell.bottom - cell.top;
                if (width > widthLimit || height > heightLimit || cells.count < 2) {
                    continue;
                }
                // The closeness a small cell needs grows with its size: 2 wide and 6 high at size
                // 40 asks for 16 x 1024 / 40 = 410. With 500 on the left and 100 on the right it
                // joins the left, since 410 is below 500 - 50.
                const int32_t n = Round((int64_t{height} + 5 * int64_t{width}) * 1024, h_);
                const int32_t cl = j > 0 ? Closeness(j) : -1;
                const int32_t cr = j + 1 < cells.count ? Closeness(j + 1) : -1;
                // The first cell has cl = -1 and a right closeness of at least 0, so it goes this
                // way and the merge to the left is not reached with j = 0.
                if (cl < cr) {
                    if (n < cr - cl / 2) {
                        MergePair(j);
                    }
                } else if (n < cl - cr / 2) {
                    MergePair(j - 1);
                    // The cell after the merged pair has moved into place j, so stepping back lets
                    // the loop look at it next.
                    j -= 1;
                }
            }
            // While too many cells are left, the limits widen by 1 column and 4 rows a round,
            // until the width nears an eighth of the size. At size 40 that makes two rounds, with
            // widths 3 and 4.
            if (cells.count <= target || widthLimit + 1 >= h_ / 8) {
                break;
            }
            widthLimit += 1;
            heightLimit += 4;
        }
    }

    // The columns a run of a cell could show next to the gap, from the gap outwards.
    void RightEdges(int32_t j, int32_t hi, std::vector<int32_t>& edge) const {
        // p and q are the nearest fronts seen from above and from below, along lines that move one
        // column in three rows. A run more than one column behind both is hidden and skipped.
        // After a run at column 50, rows 10..20, one at column 60 with the same rows is hidden,
        // while one at rows 30..50 reaches the lower front and counts.
        const EngineArray<CutCell>& cells = g_cuts.cells;
        int64_t p = INT64_MAX, q = INT64_MAX;
        for (int32_t c = j; c < std::min(hi, j + 3); ++c) {
            const CutCell& cell = cells.At(c);
            int taken = 0;
            for (int32_t i = cell.firstRun; i < cell.endRun && taken < 3; ++i) {
                const TextRun& run = runs_[i];
                if (run.label == cell.label) {
                    p = std::min<int64_t>(p, 3 * int64_t{run.x} + run.top);
                    q = std::min<int64_t>(q, 3 * int64_t{run.x} - run.end);
                    taken += 1;
                }
            }
        }
        for (int32_t c = j; c < hi; ++c) {
            const CutCell& cell = cells.At(c);
            // No run of the cell can lie nearer than its box does, so a box behind both fronts
            // rules out the whole cell.
            if (3 * int64_t{cell.left} + cell.top > p + 3 && 3 * int64_t{cell.left} - cell.bottom > q + 3) {
                continue;
            }
            for (int32_t i = cell.firstRun; i < cell.endRun; ++i) {
                const TextRun& run = runs_[i];
                const int64_t a = 3 * int64_t{run.x} + run.top, b = 3 * int64_t{run.x} - run.end;
                if (run.label != cell.label || (a > p + 3 && b > q + 3)) {
                    continue;
                }
                p = std::min(p, a);
                q = std::min(q, b);
                for (int32_t y = std::max(0, run.top); y < std::min(r_, run.end); ++y) {
                    edge[static_cast<size_t>(y)] = std::min(edge[static_cast<size_t>(y)], run.x);
                }
            }
        }
    }

    // The mirror image of RightEdges, walking backwards from the cell before the gap. The edge is
    // run.x + 1, the first white column, so right minus left is the white width itself.
    void LeftEdges(int32_t lo, int32_t j, std::vector<int32_t>& edge) const {
        const EngineArray<CutCell>& cells = g_cuts.cells;
        int64_t s = INT64_MIN, u = INT64_MIN;
        for (int32_t c = j - 1; c >= std::max(lo, j - 3); --c) {
            const CutCell& cell = cells.At(c);
            int taken = 0;
            for (int32_t i = cell.endRun - 1; i >= cell.firstRun && taken < 3; --i) {
                const TextRun& run = runs_[i];
                if (run.label == cell.label) {
                    s = std::max<int64_t>(s, 3 * int64_t{run.x} + run.end);
                    u = std::max<int64_t>(u, 3 * int64_t{run.x} - run.top);
                    taken += 1;
                }
            }
        }
        for (int32_t c = j - 1; c >= lo; --c) {
            const CutCell& cell = cells.At(c);
            if (3 * int64_t{cell.right} - cell.top < u - 3 && 3 * int64_t{cell.right} + cell.bottom < s - 3) {
                continue;
            }
            for (int32_t i = cell.endRun - 1; i >= cell.firstRun; --i) {
                const TextRun& run = runs_[i];
                const int64_t a = 3 * int64_t{run.x} - run.top, b = 3 * int64_t{run.x} + run.end;
                if (run.label != cell.label || (a < u - 3 && b < s - 3)) {
                    continue;
                }
                u = std::max(u, a);
                s = std::max(s, b);
                for (int32_t y = std::max(0, run.top); y < std::min(r_, run.end); ++y) {
                    edge[static_cast<size_t>(y)] = std::max(edge[static_cast<size_t>(y)], run.x + 1);
                }
            }
        }
    }

    void Gaps() {
        EngineArray<CutCell>& cells = g_cuts.cells;
        const int32_t n = cells.count;
        std::vector<int32_t> white;
        for (int32_t j = 1; j < n; ++j) {
            // A boundary with a cut cost has ink joined across it and keeps the gap measure of 0
            // from PutInOrder.
            if (cells.At(j).cutCost == 0) {
                white.push_back(j);
            }
        }
        std::vector<int32_t> left(static_cast<size_t>(r_)), right(static_cast<size_t>(r_));
        for (size_t g = 0; g < white.size(); ++g) {
            const int32_t j = white[g];
            // The window reaches back five cells, or to the previous white boundary if that is
            // further: for j = 8 a boundary at 6 gives 3, and one at 1 gives 1. hi does the same
            // to the right and is exclusive.
            const int32_t lo = std::min(std::max(0, j - 5), g > 0 ? white[g - 1] : 0);
            const int32_t hi = std::max(std::min(n - 1, j + 5), g + 1 < white.size() ? white[g + 1] : n);
            // Rows without ink start from the outer limits of the window, and the passes below
            // then pull them in towards the ink of nearby rows.
            std::fill(left.begin(), left.end(), cells.At(lo).left);
            std::fill(right.begin(), right.end(), cells.At(hi - 1).right);
            LeftEdges(lo, j, left);
            RightEdges(j, hi, right);
            // A gap narrows away from the ink rows at the slope of a slanted stroke.
            for (int32_t y = 1; y < r_; ++y) {
                // One pass runs down and one up, so that each row is bounded by the ink above it
                // as well as below it. The uneven steps, one column in three rows or in four,
                // favour one direction of slant.
                left[y] = std::max(left[y], left[y - 1] - (y % 3 == 0 ? 1 : 0));
                right[y] = std::min(right[y], right[y - 1] + (y % 4 == 0 ? 1 : 0));
            }
            for (int32_t y = r_ - 2; y >= 0; --y) {
                left[y] = std::max(left[y], left[y + 1] - (y % 4 == 0 ? 1 : 0));
                right[y] = std::min(right[y], right[y + 1] + (y % 3 == 0 ? 1 : 0));
            }
            int64_t sum = 0;
            int32_t smallest = INT32_MAX;
            for (int32_t y = 0; y < r_; ++y) {
                const int32_t clearance = right[y] - left[y];
                sum += clearance;
                smallest = std::min(smallest, clearance);
            }
            const int64_t mean = r_ > 0 ? Round(sum, r_) : 0;
            // The narrowest row outweighs the mean: at size 40, a mean of 12 and a smallest of 6
            // give (12 - 4 + 15 x 6) / 8 = 12. Shapes that overlap give negative clearances, which
            // count as 0.
            cells.At(j).gapMeasure = static_cast<int32_t>(
                (std::max<int64_t>(0, mean - h_ / 10) + 15 * int64_t{std::max(0, r_ > 0 ? smallest : 0)}) /
                8);
        }
    }

    TextRun* runs_;
    int32_t runCount_;
    int32_t w_, r_;
    int32_t* readerColumns_;
    int32_t maxCells_;
    Columns cols_;
    HeapWorkBlock<int32_t> ink_;
    HeapWorkBlock<int32_t> smoothed_;
    int32_t h_ = 4;
    CutSummary summary_{};
    std::vector<CutCandidate> candidates_;
    std::vector<CellLink> links_;
    std::vector<int32_t> order_;
    std::vector<int32_t> cutCosts_;
    int32_t live_ = 0;
};

}  // namespace

CutSummary Findcuts_Run(TextRun* runs, int32_t runCount, int32_t width, int32_t height, int32_t* columns,
                        int32_t maxCells) {
    if (width <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
    EngineCheckPointer(columns);
    if (runCount > 0) {
        EngineCheckPointer(runs);
    }
    // Releases the previous cells before Label allocates a new table, and makes sure that a
    // picture without ink leaves an empty one.
    Findcuts_FreeAll();
    CutFinder finder(runs, std::max(0, runCount), width, std::max(0, height), columns, maxCells);
    g_cuts.summary = finder.Run();
    return g_cuts.summary;
}

// Clears the summary but leaves the cells, which later steps still read; Findcuts_FreeAll drops
// both.
void Findcuts_Free() {
    // The finder's work arrays live only while it runs.
    g_cuts.summary = CutSummary{};
}

void Findcuts_FreeAll() {
    Findcuts_Free();
    Heap_FreeOf(g_cuts.cells.records);
    g_cuts.cells = {};
}

CutSummary Findcuts_Summary() {
    return g_cuts.summary;
}

// Raises the cut cost where even the lowest column between two cells holds more than half the
// mean. With a mean of 20, a lowest value of 14 and a cost of 40, it becomes (4 x 5120 / 20 + 40)
// / 2 = 532. Other boundaries keep their cost.
void Findcuts_GapInk(const int32_t* columns, int32_t width) {
    EngineCheckPointer(columns);
    EngineArray<CutCell>& cells = g_cuts.cells;
    int64_t total = 0;
    for (int32_t x = 0; x < width; ++x) {
        total += columns[x];
    }
    const int64_t m = width > 0 ? total / width : 0;
    if (m <= 0) {
        return;
    }
    for (int32_t j = 1; j < cells.count; ++j) {
        const int32_t a = cells.At(j - 1).right - 1, b = cells.At(j).left;
        // Neighbouring cells may overlap sideways, so the two edges are put in order before the
        // columns between them are scanned.
        const int32_t from = std::clamp(std::min(a, b), 0, width - 1);
        const int32_t to = std::clamp(std::max(a, b), 0, width - 1);
        int32_t lowest = INT32_MAX;
        for (int32_t x = from; x <= to; ++x) {
            lowest = std::min(lowest, columns[x]);
        }
        if (lowest > m / 2) {
            CutCell& cell = cells.At(j);
            cell.cutCost = static_cast<int32_t>(((lowest - m / 2) * 5120 / m + cell.cutCost) / 2);
        }
    }
}

// The live table itself, not a copy: the next run or Findcuts_FreeAll releases its records, so
// references to cells must not be kept across either.
EngineArray<CutCell>& Findcuts_Cells() {
    return g_cuts.cells;
}
