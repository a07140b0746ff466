// The chaining of a family's cross-sections by pairs of neighbouring columns. A join links a chain's last
// section to the first of a chain one column on, and uses up only those two sections: the last of a chain
// ending in column c can only join a first section of column c + 1, which no other column pair reaches.
// The merger's queue takes the cheapest free join of the page each time; within one column pair that is
// the cheapest free join of the pair, so each pair is chained alone and the pairs share the column threads.
// Joins of one cost are taken together when they share no section: then the order the queue takes them in
// changes nothing. When they do share one, the queue's order decides, and the merger does the chaining.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/staves/staff_finder_steps.h"
#include "foundation/tasks/column_slices.h"

namespace {

struct SectionJoin {
    int32_t cost;
    int32_t tail;  // index in the column's sections
    int32_t head;  // index in the next column's sections
};

// What one thread keeps from column pair to column pair.
struct PairWork {
    std::vector<int32_t> headsByTop;  // the next column's sections by their top run's first row
    std::vector<SectionJoin> joins;
    std::vector<int32_t> tailLevel, headLevel;  // the cost level that took each section, -1 while free
    std::vector<SectionJoin> level;
};

// Chains the sections [t0, t1) of one column to the sections [h0, h1) of the next; false when two free joins
// of one cost share a section.
bool ChainColumnPair(std::span<const CrossSection> sections, int32_t t0, int32_t t1, int32_t h0, int32_t h1,
                     std::vector<int32_t>& next, PairWork& work) {
    const int32_t tails = t1 - t0, heads = h1 - h0;
    std::vector<int32_t>& byTop = work.headsByTop;
    byTop.resize(size_t(heads));
    for (int32_t h = 0; h < heads; ++h) {
        byTop[size_t(h)] = h;
    }
    const auto top = [&sections, h0](int32_t h) { return sections[size_t(h0 + h)].runs[0].first; };
    std::stable_sort(byTop.begin(), byTop.end(), [&top](int32_t a, int32_t b) { return top(a) < top(b); });

    std::vector<SectionJoin>& joins = work.joins;
    joins.clear();
    for (int32_t t = 0; t < tails; ++t) {
        const CrossSection& last = sections[size_t(t0 + t)];
        const int32_t low = last.runs[0].first - 8;
        auto h = std::lower_bound(byTop.begin(), byTop.end(), low,
                                  [&top](int32_t k, int32_t row) { return top(k) < row; });
        for (; h != byTop.end() && top(*h) < last.runs[0].first + 8; ++h) {
            const int32_t cost = Findstav_SectionJoinCost(last, sections[size_t(h0 + *h)]);
            if (cost < kSectionChainLimit) {
                joins.push_back({cost, t, *h});
            }
        }
    }
    std::sort(joins.begin(), joins.end(), [](const SectionJoin& a, const SectionJoin& b) {
        return a.cost != b.cost ? a.cost < b.cost : (a.tail != b.tail ? a.tail < b.tail : a.head < b.head);
    });

    work.tailLevel.assign(size_t(tails), -1);
    work.headLevel.assign(size_t(heads), -1);
    for (size_t i = 0, end = 0; i < joins.size(); i = end) {
        end = i;
        while (end < joins.size() && joins[end].cost == joins[i].cost) {
            ++end;
        }
        const int32_t cost = joins[i].cost;
        work.level.clear();
        for (size_t k = i; k < end; ++k) {
            const SectionJoin& j = joins[k];
            const int32_t tailTaken = work.tailLevel[size_t(j.tail)];
            const int32_t headTaken = work.headLevel[size_t(j.head)];
            if ((tailTaken >= 0 && tailTaken < cost) || (headTaken >= 0 && headTaken < cost)) {
                continue;  // a cheaper join used one of its sections
            }
            if (tailTaken == cost || headTaken == cost) {
                return false;  // it shares a section with another free join of its cost
            }
            work.tailLevel[size_t(j.tail)] = cost;
            work.headLevel[size_t(j.head)] = cost;
            work.level.push_back(j);
        }
        for (const SectionJoin& j : work.level) {
            next[size_t(t0 + j.tail)] = h0 + j.head;
        }
    }
    return true;
}

}  // namespace

bool Findstav_ChainSectionsByColumns(std::span<const CrossSection> sections, std::vector<int32_t>& next) {
    next.assign(sections.size(), -1);
    // Where each column's sections begin; the sections must come in column order.
    std::vector<int32_t> starts;
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i > 0 && sections[i].column < sections[i - 1].column) {
            return false;
        }
        if (i == 0 || sections[i].column != sections[i - 1].column) {
            starts.push_back(int32_t(i));
        }
    }
    starts.push_back(int32_t(sections.size()));
    const int32_t columns = int32_t(starts.size()) - 1;
    if (columns < 2) {
        return true;
    }
    // The column pairs are handed out a few at a time to whichever thread asks next (their sections vary
    // much in number); once a pair is undecided the rest are left.
    constexpr int32_t kPairsAtATime = 16;
    const int32_t pairs = columns - 1;
    std::atomic<int32_t> nextPairs{0};
    std::atomic<bool> decided{true};
    ColumnSlices_Run(pairs, 64, [&](int, int32_t, int32_t) {
        PairWork work;
        for (int32_t first = nextPairs.fetch_add(kPairsAtATime); first < pairs && decided.load();
             first = nextPairs.fetch_add(kPairsAtATime)) {
            for (int32_t k = first; k < std::min(pairs, first + kPairsAtATime) && decided.load(); ++k) {
                if (sections[size_t(starts[size_t(k) + 1])].column !=
                    sections[size_t(starts[size_t(k)])].column + 1) {
                    continue;  // no sections in the next column
                }
                if (!ChainColumnPair(sections, starts[size_t(k)], starts[size_t(k) + 1],
                                     starts[size_t(k) + 1], starts[size_t(k) + 2], next, work)) {
                    decided.store(false);
                }
            }
        }
    });
    return decided.load();
}
