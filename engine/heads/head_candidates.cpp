// Judging the notehead candidates: each is cut from the page and classified by its edge features against
// the learned notehead references of its type; the lists are sorted and the rejected dropped; then the
// typical head widths of the page, learned from the confident candidates, penalise widths far from them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/edge_features.h"
#include "engine/engine_fatal.h"
#include "engine/heads/head_finder_steps.h"
#include "engine/music_references.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"

namespace {

constexpr int kModelWords = 45;
constexpr int kFirstModelWord = 5;  // value 6 of a reference
constexpr int kKindWord = 1;        // value 2 of a reference
constexpr int kNeighbours = 10;

int64_t Nearest(double x) {
    return static_cast<int64_t>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

// References of kinds 0, 1 and 3 take part; kind 2 does not.
bool Eligible(const HeadRef& r, int type) {
    const int32_t kind = r.words[kKindWord];
    return r.kind == type && (kind == 0 || kind == 1 || kind == 3);
}

std::vector<const HeadRef*> EligibleRefs(int type) {
    std::vector<const HeadRef*> refs;
    for (int32_t j = 0; j < Muslref_HeadCount(); ++j) {
        const HeadRef* r = Muslref_HeadAt(j);
        if (Eligible(*r, type)) {
            refs.push_back(r);
        }
    }
    return refs;
}

bool Live(const HeadCandidate& c) {
    return c.cost < kHeadRejected;
}

bool PlaceOrder(const HeadCandidate& a, const HeadCandidate& b) {
    if (a.stave != b.stave)
        return a.stave < b.stave;
    if (a.position != b.position)
        return a.position < b.position;
    if (a.left != b.left)
        return a.left < b.left;
    return a.right < b.right;
}

// Integer division with the half taken with the sign of the numerator.
int64_t DivideRounded(int64_t a, int64_t b) {
    return a >= 0 ? (a + b / 2) / b : (a - b / 2) / b;
}

}  // namespace

HeadPatchRect Findhead_PatchRect(int32_t spacingFine, int type, int32_t left, int32_t right, int32_t yFine) {
    const HeadTypeConstants& k = Findhead_Constants(type);
    const int64_t h = Nearest(double(spacingFine) * k.halfHeight);
    const double m = double(right - left) * k.margin;
    HeadPatchRect r;
    r.top = (int64_t{yFine} + 512 - h) >> 10;
    r.rows = ((int64_t{yFine} + 512 + h) >> 10) - r.top;
    r.left = Nearest(left - m);
    r.columns = Nearest(right + m) - r.left;
    return r;
}

bool Findhead_CutPatch(const HeadCandidate& c, int type, std::vector<uint8_t>* patch, int* width,
                       int* height) {
    const HeadPatchRect r = Findhead_PatchRect(Findstav_Spacing(c.stave), type, c.left, c.right, c.y);
    if (r.rows < 0 || r.columns < 0 || r.rows * r.columns > kHeadPatchBytes) {
        return false;
    }
    patch->resize(kHeadPatchBytes);
    Onebpp_RowsToBytes(patch->data(), static_cast<int>(r.top), static_cast<int>(r.left),
                       static_cast<int>(r.rows), static_cast<int>(r.columns));
    *width = static_cast<int>(r.columns);
    *height = static_cast<int>(r.rows);
    return true;
}

namespace {

// The features of a candidate's patch; false when the patch would be too large.
bool Features(const HeadCandidate& c, int type, uint8_t* features) {
    HeadFinderState& s = Findhead_State();
    int width = 0;
    int height = 0;
    if (!Findhead_CutPatch(c, type, &s.patch, &width, &height)) {
        return false;
    }
    Edgefeat_Features(features, s.patch.data(), width, height);
    return true;
}

uint32_t Nearest(const uint8_t* features, const std::vector<const HeadRef*>& refs) {
    if (refs.empty()) {
        EngineStop(kEngineTagFatal);
    }
    // A reference's sum stops once it reaches the best so far: it could not win (the first wins ties).
    uint32_t best = UINT32_MAX;
    for (const HeadRef* r : refs) {
        const uint32_t d = Edgefeat_DistanceBelow(
            features, reinterpret_cast<const uint32_t*>(r->words + kFirstModelWord), 2 * kModelWords, best);
        best = std::min(best, d);
    }
    return best;
}

uint32_t BestDistance(const HeadCandidate& c, int type, const std::vector<const HeadRef*>& refs) {
    if (refs.empty()) {
        EngineStop(kEngineTagFatal);
    }
    uint8_t features[kEdgeFeatureCount];
    return Features(c, type, features) ? Nearest(features, refs) : UINT32_MAX;
}

int32_t Judge(uint32_t best, int type) {
    return best > static_cast<uint32_t>(Findhead_LargestCost(type)) ? kHeadRejected
                                                                    : static_cast<int32_t>(best);
}

// Whether each candidate of the list (in place order) stands in an upright stroke: on a stave of three
// lines or more, live candidates over its columns at every position from the stave's top line to its
// bottom line (the candidate itself may lie beyond them, where a bar line joins the next stave). A bar
// line as wide as a head (a final thick one) is such a stroke; a chord's heads a second apart stand on
// either side of their stem, never all over the same columns.
std::vector<bool> InUprightStrokes(const std::vector<HeadCandidate*>& placed) {
    std::vector<bool> upright(placed.size(), false);
    const auto overlapping = [](const HeadCandidate& a, const HeadCandidate& b) {
        const int32_t shared = std::min(a.right, b.right) - std::max(a.left, b.left);
        return 2 * shared >= std::min(a.right - a.left, b.right - b.left);
    };
    size_t staveBegin = 0;
    while (staveBegin < placed.size()) {
        const int32_t stave = placed[staveBegin]->stave;
        size_t staveEnd = staveBegin;
        while (staveEnd < placed.size() && placed[staveEnd]->stave == stave) {
            ++staveEnd;
        }
        const int reach = Findstav_NumLines(stave) - 1;  // the outer lines' positions, either side of 0
        if (reach >= 2) {
            // Each position's candidates, as a range of the list.
            std::map<int32_t, std::pair<size_t, size_t>> atPosition;
            for (size_t i = staveBegin; i < staveEnd; ++i) {
                auto [it, added] = atPosition.try_emplace(placed[i]->position, i, i + 1);
                it->second.second = i + 1;
            }
            for (size_t i = staveBegin; i < staveEnd; ++i) {
                const HeadCandidate& c = *placed[i];
                bool everywhere = true;
                for (int32_t p = -reach; p <= reach && everywhere; ++p) {
                    const auto it = atPosition.find(p);
                    everywhere = it != atPosition.end() &&
                                 std::any_of(placed.begin() + ptrdiff_t(it->second.first),
                                             placed.begin() + ptrdiff_t(it->second.second),
                                             [&](const HeadCandidate* o) { return overlapping(c, *o); });
                }
                upright[i] = everywhere;
            }
        }
        staveBegin = staveEnd;
    }
    return upright;
}

// A small C clef set among a bar's notes has a thick bar about half a space wide and three spaces tall, and
// on a grey scan its edges pair as a grace head's at the lines and spaces it crosses. Taken, two of them
// make a grace note of the clef's thin bar, which is erased with them as sure, and the clef falls to
// pieces the symbol reader cannot read. A grace head's middle ends within its own height, and a chord's
// heads stacked a third apart narrow to their tips between them: a grace candidate whose middle columns
// are inked in every row over two spaces through its own row stands in a solid stroke.
constexpr int32_t kStrokeRows = 200;  // percent of a space
constexpr int32_t kStrokeMiddle = 4;  // the middle columns leave a quarter of the width each side

bool RowInked(int32_t row, int32_t from, int32_t to) {
    return Onebpp_RowCount(row, from, to) == to - from;
}

bool InSolidStroke(const HeadCandidate& c) {
    const int32_t width = c.right - c.left;
    const int32_t from = c.left + width / kStrokeMiddle, to = c.right - width / kStrokeMiddle;
    const int32_t row = static_cast<int32_t>((int64_t{c.y} + 512) >> 10);
    const int32_t need = Scale_StavePercent(c.stave, kStrokeRows);
    if (to <= from || !RowInked(row, from, to)) {
        return false;
    }
    int32_t top = row, bottom = row;
    while (bottom - top + 1 < need && RowInked(top - 1, from, to)) {
        --top;
    }
    while (bottom - top + 1 < need && RowInked(bottom + 1, from, to)) {
        ++bottom;
    }
    return bottom - top + 1 >= need;
}

constexpr uint32_t kStackedSemibreveDistance = 3900;
constexpr uint32_t kStackedMinimDistance = 4500;
// Inner heads of a stack that a chain may pass before it reaches an accepted head: a stack of up to six.
constexpr int32_t kStackedInnerMost = 3;
// The outer head of a stack of three or more in thirds has one neighbour's rim cut into it, and on a ledger
// line the line through its hollow: a semibreve's measured 3153 at 20 points. A minim's is left alone.
constexpr uint32_t kStackedEndSemibreveDistance = 3400;
// Passes of the stacks' middles and outer heads, each taking what the last one's heads end.
constexpr int32_t kStackedRounds = 4;
// A minim on a ledger line a third beyond a taken head over the same columns, the two a chord's pair in a
// third: the ledger line runs through its hollow and the neighbour's rim cuts into it, and a heavy font's
// minim measured 3418 and 3516 at 20 points, against some 2200 for the heads clear of them. A ledger line
// is drawn for a note, so a minim's reading on one beside a taken head is seldom other ink.
constexpr uint32_t kStackedEndMinimOnLedgerDistance = 3600;
constexpr int32_t kStaveLinePositionMost = 4;  // the outer lines' positions; past them, ledger lines

uint32_t StackedEndDistance(int type) {
    return type == kHeadSemibreve ? kStackedEndSemibreveDistance : 0;
}

bool MinimOnALedgerLine(const HeadCandidate& c) {
    return c.type == kHeadMinim && std::abs(c.position) > kStaveLinePositionMost && c.position % 2 == 0;
}

// How far from the references the middle of three heads stacked in thirds may measure, by its type: a
// minim's neighbours cut into its narrow hole as well as its outline, and it measures farther than a
// semibreve's middle does. A semibreve's middle on a ledger line, the line through its hollow, measured
// 3779 at 16 points.
uint32_t StackedMiddleDistance(int type) {
    return type == kHeadMinim ? kStackedMinimDistance : kStackedSemibreveDistance;
}

// How far two heads' edges may lie apart and still be over the same columns: a tenth of a space, two pixels
// at least. Edges guessed from another head's width are tried as far either way.
int32_t ColumnSlack() {
    return std::max(2, Scale_SpacePercent(10));
}

// Whether a head stands a head's width aside from another, give or take a quarter of it, apart being the
// distance between their middles (or between edges on one side): the two heads of a second.
bool AHeadAside(int32_t apart, int32_t width) {
    return 4 * apart >= 3 * width && 4 * apart <= 5 * width;
}

// The list a step over the candidates and their distances works on: a missing list, or distances of
// another length, is an engine stop.
std::vector<HeadCandidate>& CheckedList(std::vector<HeadCandidate>* items,
                                        const std::vector<uint32_t>& distances) {
    EngineCheckPointer(items);
    if (distances.size() != items->size()) {
        EngineStop(kEngineTagBadArgument);
    }
    return *items;
}

}  // namespace

void Findhead_AcceptStackedMiddles(std::vector<HeadCandidate>* items,
                                   const std::vector<uint32_t>& distances) {
    std::vector<HeadCandidate>& list = CheckedList(items, distances);
    const int32_t slack = ColumnSlack();
    // A rejected head that measures near enough to stand between two others of a stack.
    const auto middling = [&](size_t i) {
        return list[i].cost == kHeadRejected && distances[i] <= StackedMiddleDistance(list[i].type);
    };
    // The stack beyond c one way (step -2 above, +2 below), in thirds over the same columns: the heads,
    // taken or middling, that follow one another from c on; the cost of the first taken one, kHeadRejected
    // when a chain of middling heads does not reach one within an inner stack's reach (the inner heads of
    // four or more heads stacked in thirds each touch another inner one); and the best cost among the
    // taken ones.
    struct Beyond {
        int32_t nearest = kHeadRejected, best = kHeadRejected, heads = 0;
    };
    const auto stackBeyond = [&](const HeadCandidate& c, int32_t step) {
        Beyond b;
        for (int32_t position = c.position + step; b.heads <= kStackedInnerMost + 1; position += step) {
            int32_t taken = kHeadRejected;
            bool found = false;
            for (size_t k = 0; k < list.size(); ++k) {
                const HeadCandidate& o = list[k];
                if (o.stave != c.stave || o.position != position || std::abs(o.left - c.left) > slack ||
                    std::abs(o.right - c.right) > slack || (o.cost == kHeadRejected && !middling(k))) {
                    continue;
                }
                found = true;
                taken = std::min(taken, o.cost);
            }
            if (!found) {
                break;
            }
            if (b.best == kHeadRejected && b.heads <= kStackedInnerMost) {
                b.nearest = taken;
            }
            b.best = std::min(b.best, taken);
            ++b.heads;
        }
        return b;
    };
    // The best cost of an accepted head a fourth beyond c over the same columns.
    const auto fourthAway = [&](const HeadCandidate& c, int32_t step) {
        int32_t best = kHeadRejected;
        for (const HeadCandidate& o : list) {
            if (o.cost != kHeadRejected && o.stave == c.stave && o.position == c.position + step &&
                std::abs(o.left - c.left) <= slack && std::abs(o.right - c.right) <= slack) {
                best = std::min(best, o.cost);
            }
        }
        return best;
    };
    // Middles first; the outer heads of stacks then, and the middles again that those end.
    for (int32_t round = 0; round < kStackedRounds; ++round) {
        std::vector<std::pair<size_t, int32_t>> taken;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!middling(i)) {
                continue;
            }
            int32_t above = stackBeyond(list[i], -2).nearest, below = stackBeyond(list[i], 2).nearest;
            // A chord's head between a third and a fourth, the heads beyond it on either side.
            if (above == kHeadRejected && below != kHeadRejected) {
                above = fourthAway(list[i], -3);
            } else if (below == kHeadRejected && above != kHeadRejected) {
                below = fourthAway(list[i], 3);
            }
            if (above != kHeadRejected && below != kHeadRejected) {
                taken.emplace_back(i, std::max(above, below));
            }
        }
        for (size_t i = 0; i < list.size() && taken.empty(); ++i) {
            const HeadCandidate& c = list[i];
            const bool onLedger = MinimOnALedgerLine(c) && distances[i] <= kStackedEndMinimOnLedgerDistance;
            if (c.cost != kHeadRejected || (!onLedger && distances[i] > StackedEndDistance(c.type))) {
                continue;
            }
            // The stack beyond an outer head holds two heads or more, one of them taken; beyond a minim on
            // a ledger line, one taken head alone (the outer minim of a longer stack is left alone).
            const auto outer = [&](const Beyond& b) {
                return (onLedger ? b.heads == 1 : b.heads >= 2) ? b.best : kHeadRejected;
            };
            const int32_t cost = std::min(outer(stackBeyond(c, -2)), outer(stackBeyond(c, 2)));
            if (cost != kHeadRejected) {
                taken.emplace_back(i, cost);
            }
        }
        if (taken.empty()) {
            break;
        }
        for (const auto& [i, cost] : taken) {
            list[i].cost = cost;
        }
    }
}

void Findhead_AcceptSecondsBeside(std::vector<HeadCandidate>* items, const std::vector<uint32_t>& distances) {
    std::vector<HeadCandidate>& list = CheckedList(items, distances);
    const int32_t slack = ColumnSlack();
    std::vector<std::pair<size_t, int32_t>> taken;
    for (size_t i = 0; i < list.size(); ++i) {
        const HeadCandidate& c = list[i];
        if (c.cost != kHeadRejected || distances[i] > StackedMiddleDistance(c.type)) {
            continue;
        }
        const int32_t width = c.right - c.left;
        int32_t best = kHeadRejected;
        for (const HeadCandidate& o : list) {
            if (o.cost == kHeadRejected || o.stave != c.stave || std::abs(o.position - c.position) != 1 ||
                std::abs((o.right - o.left) - width) > slack) {
                continue;
            }
            // The heads of a second stand either side of the stem, a head's width apart, touching.
            const int32_t apart = std::abs((o.left + o.right) - (c.left + c.right)) / 2;
            if (AHeadAside(apart, width)) {
                best = std::min(best, o.cost);
            }
        }
        if (best != kHeadRejected) {
            taken.emplace_back(i, best);
        }
    }
    for (const auto& [i, cost] : taken) {
        list[i].cost = cost;
    }
}

void Findhead_AcceptStackedPairs(std::vector<HeadCandidate>* items, const std::vector<uint32_t>& distances) {
    std::vector<HeadCandidate>& list = CheckedList(items, distances);
    const int32_t slack = ColumnSlack();
    std::vector<size_t> taken;
    for (size_t i = 0; i < list.size(); ++i) {
        const HeadCandidate& c = list[i];
        if (c.cost != kHeadRejected || distances[i] > StackedMiddleDistance(c.type)) {
            continue;
        }
        // The rejected head of the step between the two, set beside them: its far edge a head's width out
        // from theirs, give or take a quarter, and its near edge against or inside them (the candidate's
        // width may be off where a ledger line runs on from its far side): a cluster of seconds.
        const auto between = [&](const HeadCandidate& o) {
            const int32_t width = c.right - c.left;
            for (size_t k = 0; k < list.size(); ++k) {
                const HeadCandidate& m = list[k];
                if (m.cost != kHeadRejected || m.stave != c.stave ||
                    2 * m.position != c.position + o.position ||
                    distances[k] > StackedMiddleDistance(m.type)) {
                    continue;
                }
                const bool left = m.left + m.right < c.left + c.right;
                const int32_t apart = left ? c.left - m.left : m.right - c.right;
                const bool against = left ? m.right >= c.left - slack && m.right < c.right
                                          : m.left <= c.right + slack && m.left > c.left;
                if (against && AHeadAside(apart, width)) {
                    return k;
                }
            }
            return list.size();
        };
        for (size_t j = 0; j < list.size(); ++j) {
            const HeadCandidate& o = list[j];
            if (o.cost != kHeadRejected || o.stave != c.stave || std::abs(o.position - c.position) != 2 ||
                std::abs(o.left - c.left) > slack || std::abs(o.right - c.right) > slack ||
                distances[j] > StackedMiddleDistance(o.type)) {
                continue;
            }
            if (std::min(distances[i], distances[j]) <= StackedEndDistance(c.type)) {
                taken.push_back(i);
                break;
            }
            if (StackedEndDistance(c.type) > 0) {
                if (const size_t k = between(o); k < list.size()) {
                    taken.push_back(i);
                    taken.push_back(k);
                    break;
                }
            }
        }
    }
    for (size_t i : taken) {
        list[i].cost = Findhead_LargestCost(list[i].type) - 1;
    }
}

std::vector<HeadCandidate> Findhead_SecondTwins(const std::vector<HeadCandidate>& items) {
    const int32_t slack = ColumnSlack();
    std::vector<HeadCandidate> twins;
    // A candidate over the twin's columns, give or take the slack, stands for it already.
    const auto present = [&](const HeadCandidate& t) {
        const auto same = [&](const HeadCandidate& o) {
            return o.stave == t.stave && o.position == t.position && std::abs(o.left - t.left) <= slack &&
                   std::abs(o.right - t.right) <= slack;
        };
        return std::any_of(items.begin(), items.end(), same) || std::any_of(twins.begin(), twins.end(), same);
    };
    for (const HeadCandidate& c : items) {
        if (c.cost != kHeadRejected) {
            continue;
        }
        for (const HeadCandidate& o : items) {
            const int32_t width = o.right - o.left;
            if (o.cost == kHeadRejected || o.stave != c.stave || std::abs(o.position - c.position) != 1 ||
                c.right - c.left <= width + slack) {
                continue;
            }
            // The near edge inside the taken head, the far one beyond it by about a head's width.
            HeadCandidate twin = c;
            int32_t apart = 0;
            if (c.left > o.left && c.left < o.right && c.right > o.right) {
                twin.left = c.right - width;
                apart = c.right - o.right;
            } else if (c.right > o.left && c.right < o.right && c.left < o.left) {
                twin.right = c.left + width;
                apart = o.left - c.left;
            } else {
                continue;
            }
            if (AHeadAside(apart, width) && !present(twin)) {
                twins.push_back(twin);
            }
        }
    }
    return twins;
}

uint32_t Findhead_BestDistance(const HeadCandidate& c, int type) {
    return BestDistance(c, type, EligibleRefs(type));
}

int32_t Findhead_Classify(const HeadCandidate& c, int type) {
    return Judge(BestDistance(c, type, EligibleRefs(type)), type);
}

namespace {

// Bands of overlapping ledger lines, and the stave's band at the same place, pair the same columns on
// the same row again and again: a patch is measured once and its distances kept by place.
struct PatchPlace {
    int32_t stave;
    int32_t left;
    int32_t right;
    int32_t y;
    bool operator==(const PatchPlace& o) const {
        return stave == o.stave && left == o.left && right == o.right && y == o.y;
    }
};
struct PatchPlaceHash {
    size_t operator()(const PatchPlace& p) const {
        uint64_t h = static_cast<uint32_t>(p.stave);
        for (int32_t v : {p.left, p.right, p.y}) {
            h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(v);
        }
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

PatchPlace PlaceOf(const HeadCandidate& c) {
    return {c.stave, c.left, c.right, c.y};
}

// The best distances of a patch against up to two sets of references (UINT32_MAX when it cannot be cut).
struct PatchDistances {
    uint32_t first;
    uint32_t second;
};

template <typename Measure>
PatchDistances Remembered(std::unordered_map<PatchPlace, PatchDistances, PatchPlaceHash>* seen,
                          const HeadCandidate& c, Measure measure) {
    const auto [it, added] = seen->try_emplace(PlaceOf(c), PatchDistances{});
    if (added) {
        it->second = measure();
    }
    return it->second;
}

// The twins of the too-wide other heads of seconds, measured and added to the list with their distances. A
// twin's edges are guessed from the other head's width: each is tried up to the slack either way, and the
// cut nearest the references kept.
void AddSecondTwins(std::vector<HeadCandidate>* items, std::vector<uint32_t>* distances, int type,
                    const std::vector<const HeadRef*>& refs) {
    const int32_t slack = ColumnSlack();
    for (HeadCandidate& twin : Findhead_SecondTwins(*items)) {
        const HeadCandidate guess = twin;
        uint32_t d = UINT32_MAX;
        for (int32_t left = -slack; left <= slack; ++left) {
            for (int32_t right = -slack; right <= slack; ++right) {
                HeadCandidate cut = guess;
                cut.left += left;
                cut.right += right;
                const uint32_t e = BestDistance(cut, type, refs);
                if (e < d) {
                    d = e;
                    twin = cut;
                }
            }
        }
        twin.cost = Judge(d, type);
        items->push_back(twin);
        distances->push_back(d);
    }
}

}  // namespace

void Findhead_ClassifyList(int type) {
    HeadCandidateList& list = Findhead_State().lists[type];
    if (list.items.empty()) {
        return;
    }
    const std::vector<const HeadRef*> refs = EligibleRefs(type);
    std::unordered_map<PatchPlace, PatchDistances, PatchPlaceHash> seen;
    std::vector<uint32_t> distances;
    distances.reserve(list.items.size());
    for (HeadCandidate& c : list.items) {
        const PatchDistances d = Remembered(&seen, c, [&] {
            return PatchDistances{BestDistance(c, type, refs), UINT32_MAX};
        });
        c.cost = Judge(d.first, type);
        distances.push_back(d.first);
    }
    if (type == kHeadSemibreve || type == kHeadMinim) {
        Findhead_AcceptStackedMiddles(&list.items, distances);
        if (type == kHeadSemibreve) {
            Findhead_AcceptStackedPairs(&list.items, distances);
            AddSecondTwins(&list.items, &distances, type, refs);
            // A second's other head taken may end a stack in the column beside it.
            Findhead_AcceptSecondsBeside(&list.items, distances);
            Findhead_AcceptStackedMiddles(&list.items, distances);
        }
    }
}

// Solid and minim heads are cut alike and paired from the same peaks, the minims over a narrower range
// of widths: each patch is measured once and compared with both sets of references.
void Findhead_ClassifySolidAndMinim() {
    HeadFinderState& s = Findhead_State();
    std::vector<HeadCandidate>& solid = s.lists[kHeadSolid].items;
    std::vector<HeadCandidate>& minim = s.lists[kHeadMinim].items;
    if (Findhead_Constants(kHeadSolid).halfHeight != Findhead_Constants(kHeadMinim).halfHeight ||
        Findhead_Constants(kHeadSolid).margin != Findhead_Constants(kHeadMinim).margin) {
        Findhead_ClassifyList(kHeadSolid);
        Findhead_ClassifyList(kHeadMinim);
        return;
    }
    if (solid.empty() && minim.empty()) {
        return;
    }
    const std::vector<const HeadRef*> solidRefs = EligibleRefs(kHeadSolid);
    const std::vector<const HeadRef*> minimRefs = EligibleRefs(kHeadMinim);
    std::unordered_map<PatchPlace, PatchDistances, PatchPlaceHash> seen;
    auto measure = [&](const HeadCandidate& c) {
        return Remembered(&seen, c, [&] {
            uint8_t features[kEdgeFeatureCount];
            if (!Features(c, kHeadSolid, features)) {
                return PatchDistances{UINT32_MAX, UINT32_MAX};
            }
            return PatchDistances{Nearest(features, solidRefs), Nearest(features, minimRefs)};
        });
    };
    for (HeadCandidate& c : solid) {
        c.cost = Judge(measure(c).first, kHeadSolid);
    }
    std::vector<uint32_t> minimDistances, openDistances;
    minimDistances.reserve(minim.size());
    openDistances.reserve(minim.size());
    for (HeadCandidate& c : minim) {
        const PatchDistances d = measure(c);
        c.cost = Judge(d.second, kHeadMinim);
        minimDistances.push_back(d.second);
        // A filled head of the other voice a second beside a minim is no minim's other head.
        openDistances.push_back(Judge(d.first, kHeadSolid) == kHeadRejected ? d.second : UINT32_MAX);
    }
    Findhead_AcceptStackedMiddles(&minim, minimDistances);
    Findhead_AcceptSecondsBeside(&minim, openDistances);
    Findhead_AcceptStackedMiddles(&minim, minimDistances);
}

void Findhead_RejectUprightStrokes() {
    HeadFinderState& s = Findhead_State();
    // Every live candidate of every list, in place order.
    std::vector<HeadCandidate*> sources;
    for (HeadCandidateList& list : s.lists) {
        for (HeadCandidate& c : list.items) {
            if (Live(c)) {
                sources.push_back(&c);
            }
        }
    }
    std::stable_sort(sources.begin(), sources.end(),
                     [](const HeadCandidate* a, const HeadCandidate* b) { return PlaceOrder(*a, *b); });
    const std::vector<bool> upright = InUprightStrokes(sources);
    for (size_t i = 0; i < sources.size(); ++i) {
        if (upright[i]) {
            sources[i]->cost = kHeadRejected;
        }
    }
    for (HeadCandidate& c : s.lists[kHeadGrace].items) {
        if (Live(c) && InSolidStroke(c)) {
            c.cost = kHeadRejected;
        }
    }
}

void Findhead_SortLists() {
    for (HeadCandidateList& list : Findhead_State().lists) {
        std::stable_sort(list.items.begin(), list.items.end(),
                         [](const HeadCandidate& a, const HeadCandidate& b) {
                             if (Live(a) != Live(b))
                                 return Live(a);
                             return PlaceOrder(a, b);
                         });
        const auto firstDead = std::find_if(list.items.begin(), list.items.end(),
                                            [](const HeadCandidate& c) { return !Live(c); });
        list.items.erase(firstDead, list.items.end());
    }
}

int32_t Findhead_WidthUnits(const HeadCandidate& c) {
    const int64_t d = Scale_StavePercent(c.stave, 1000);
    return static_cast<int32_t>(DivideRounded((int64_t{c.right} - c.left) * 320, d));
}

// The width histogram of the confident candidates of a type: a candidate counts by how far its cost lies
// under the type's ceiling, and not at all when a better candidate of any type overlaps it.
HeadWidthStats Findhead_WidthHistogram(int type) {
    HeadFinderState& s = Findhead_State();
    const HeadTypeConstants& k = Findhead_Constants(type);
    const int64_t ceiling = k.ceiling;
    std::vector<HeadCandidate> gathered;
    for (int t = 0; t < kHeadTypes; ++t) {
        if (t == kHeadBreve) {
            continue;
        }
        for (const HeadCandidate& c : s.lists[t].items) {
            if (Live(c)) {
                HeadCandidate g = c;
                g.type = static_cast<uint8_t>(t >= kHeadGrace ? kHeadGrace : t);
                gathered.push_back(g);
            }
        }
    }
    std::stable_sort(gathered.begin(), gathered.end(), PlaceOrder);
    int64_t histogram[kHeadWidthBins] = {};
    size_t i = 0;
    while (i < gathered.size()) {
        size_t end = i;
        while (end < gathered.size() && gathered[end].stave == gathered[i].stave &&
               gathered[end].position == gathered[i].position) {
            ++end;
        }
        const int lines = Findstav_NumLines(gathered[i].stave);
        const int32_t position = gathered[i].position;
        if (position >= Findstav_MinPosn(lines) && position <= Findstav_MaxPosn(lines)) {
            for (size_t j = i; j < end; ++j) {
                const HeadCandidate& c = gathered[j];
                if (c.type != type) {
                    continue;
                }
                int64_t weight = 0;
                if (c.cost < ceiling) {
                    bool beaten = false;
                    const size_t from = j - std::min<size_t>(j - i, kNeighbours);
                    const size_t to = std::min(end, j + kNeighbours + 1);
                    for (size_t o = from; o < to && !beaten; ++o) {
                        const HeadCandidate& other = gathered[o];
                        beaten = o != j && other.left < c.right && other.right > c.left &&
                                 other.cost - Findhead_Constants(other.type).floor < c.cost - k.floor;
                    }
                    if (!beaten) {
                        const int64_t m = ceiling - c.cost;
                        const int64_t q = (m * m + ceiling / 2) / ceiling;
                        weight = DivideRounded(300 * q, ceiling);
                    }
                }
                const int32_t wu = Findhead_WidthUnits(c);
                if (wu < 1 || wu > kHeadWidthBins - 1 || weight > 1000) {
                    EngineStop(kEngineTagFatal);
                }
                histogram[wu] += weight;
            }
        }
        i = end;
    }
    int mode = 1;
    for (int b = 2; b < kHeadWidthBins; ++b) {
        if (histogram[b] > histogram[mode]) {
            mode = b;
        }
    }
    const int64_t half = histogram[mode] / 2;
    int low = mode;
    for (int b = 0; b < mode; ++b) {
        if (histogram[b] >= half) {
            low = b;
            break;
        }
    }
    int high = mode;
    for (int b = kHeadWidthBins - 1; b > mode; --b) {
        if (histogram[b] >= half) {
            high = b;
            break;
        }
    }
    // The strength: the weights 1, 2, 3, 4, 3, 2, 1 over the seven bins centred on the mode.
    static constexpr int kStrength[7] = {1, 2, 3, 4, 3, 2, 1};
    int64_t strength = 0;
    for (int j = 0; j < 7; ++j) {
        const int b = mode - 3 + j;
        if (b >= 0 && b < kHeadWidthBins) {
            strength += kStrength[j] * histogram[b];
        }
    }
    const double x = 1 - 3.0 * (high - low) / mode;
    int32_t score = 0;
    if (x > 0 && strength > 6431) {
        score = static_cast<int32_t>(std::trunc(x * double(strength / 32 - 200)));
    }
    return {low + high, score};
}

void Findhead_SizePenalty(int32_t score, HeadCandidateList* list, int32_t low, int32_t centre, int32_t high) {
    list->penaltySum += score;
    for (HeadCandidate& c : list->items) {
        const double g = double(Findhead_WidthUnits(c)) * 200;
        double penalty = 0;
        if (g < centre && low > 0) {
            const double r = (centre - g) / (centre - low);
            penalty = score * r * r;
        } else if (g > centre && high > 0) {
            const double r = (g - centre) / (high - centre);
            penalty = score * r * r;
        }
        c.cost = static_cast<int32_t>(std::min<double>(c.cost + std::trunc(penalty), kHeadRejected));
    }
}

void Findhead_SizeStatistics() {
    HeadFinderState& s = Findhead_State();
    const HeadWidthStats solid = Findhead_WidthHistogram(kHeadSolid);
    const HeadWidthStats grace =
        kHeadGraceSearch ? Findhead_WidthHistogram(kHeadGrace) : HeadWidthStats{0, 0};
    const HeadWidthStats minim = Findhead_WidthHistogram(kHeadMinim);
    const HeadWidthStats semibreve = Findhead_WidthHistogram(kHeadSemibreve);
    for (HeadCandidateList& list : s.lists) {
        list.penaltySum = 0;
    }
    int64_t s0 = solid.score;
    int64_t s4 = grace.score;
    int64_t s1 = minim.score;
    int64_t s2 = semibreve.score;
    const int64_t e0 = solid.extent;
    const int64_t e4 = grace.extent;
    const int64_t e1 = minim.extent;
    const int64_t e2 = semibreve.extent;
    // Grace heads and solid heads differ by size alone: each side of the width between the two kinds
    // costs the other kind.
    if (kHeadGraceSearch) {
        const int64_t p = std::clamp<int64_t>(s0 + s4, 0, 2000);
        if (p > 0) {
            const int64_t t = DivideRounded(s0 * e0 * 80 + s4 * e4 * 125, s0 + s4);
            for (HeadCandidate& c : s.lists[kHeadGrace].items) {
                if (int64_t{Findhead_WidthUnits(c)} * 200 > t) {
                    c.cost = static_cast<int32_t>(std::min<int64_t>(c.cost + p, kHeadRejected));
                }
            }
            for (HeadCandidate& c : s.lists[kHeadSolid].items) {
                if (int64_t{Findhead_WidthUnits(c)} * 200 < t) {
                    c.cost = static_cast<int32_t>(std::min<int64_t>(c.cost + p, kHeadRejected));
                }
            }
        }
    }
    s0 = std::clamp<int64_t>(s0, 0, 1000);
    s4 = std::clamp<int64_t>(s4, 0, 1000);
    s1 = std::clamp<int64_t>(s1, 0, 1000);
    s2 = std::clamp<int64_t>(s2, 0, 1000);
    auto penalise = [&s](int type, int64_t score, int64_t low, int64_t centre, int64_t high) {
        Findhead_SizePenalty(static_cast<int32_t>(score), &s.lists[type], static_cast<int32_t>(low),
                             static_cast<int32_t>(centre), static_cast<int32_t>(high));
    };
    if (s0 > 0) {
        penalise(kHeadSolid, s0, e0 * 80, e0 * 100, e0 * 125);
    }
    if (kHeadGraceSearch && s4 > 0) {
        penalise(kHeadGrace, s4, e4 * 80, e4 * 100, e4 * 125);
    }
    if (s1 > 0) {
        penalise(kHeadMinim, s1, e1 * 80, e1 * 100, e1 * 125);
    }
    if (s2 > 0) {
        penalise(kHeadSemibreve, s2, e2 * 80, e2 * 100, e2 * 125);
    }
    // Without confident open heads of their own, minims and semibreves are judged against the solid
    // heads' width, more loosely.
    if (s0 > 0 && s1 <= 0) {
        penalise(kHeadMinim, s0 / 2, e0 * 80, e0 * 110, e0 * 170);
    }
    if (s0 > 0 && s2 <= 0) {
        penalise(kHeadSemibreve, s0 / 2, e0 * 90, e0 * 120, e0 * 210);
    }
}
