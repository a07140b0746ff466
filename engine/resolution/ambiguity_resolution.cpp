// Pruning, conflict cycles and the dropping of improbable objects. A cycle gathers every conflict of the
// graph as it stands, applies at once all decisions nearly as clear as the clearest one, and freezes the
// neighbourhood of each change so that nothing is decided there on probabilities that just went stale.
#include "engine/resolution/ambiguity_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/engine_fatal.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heap_arena.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/finder_support.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/staff_space_scale.h"
#include "engine/resolution/object_probabilities.h"
#include "engine/resolution/resolution_state.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"

// The working state shared by the functions below: the conflict list of the current cycle, the
// stem and head pairs, the final mode switch and a flag that DeleteNode raises. The conflict rules
// read finalMode, so the same graph can yield different conflicts before and after it is set.
AmbigState g_ambig;

namespace {

constexpr int kMostStemBeams = 10;
constexpr int kMostSupportCandidates = 10;
// Limits how far support may be passed from one short beam to another, so that two short beams
// which name each other as candidates cannot recurse without end.
constexpr int kSupportDepth = 4;
// A stem is unbroken while its longest gap stays below this share of its stave's spacing (percent).
constexpr int32_t kUnbrokenGap = 16;

int32_t Sp(int32_t percent) {
    return Scale_SpacePercent(percent);
}
// Measures by the nearest stave where staves are known, since their sizes may differ; with no
// stave on the page there is no nearest one, and the page-wide scale is used.
int32_t Near(int32_t row, int32_t column, int32_t percent) {
    return Findstav_Count() > 0 ? Scale_NearestStavePercent(row, column, percent) : Sp(percent);
}

// Divides and rounds to the nearest integer, halves away from zero, by working on absolute values
// and restoring the sign last: -5 / 2 gives (10 + 2) / 4 = 3, so -3. The divisor must not be zero;
// BeamRowAt tests for that first.
int32_t DivRound(int64_t a, int64_t b) {
    const int64_t q = (std::abs(a) * 2 + std::abs(b)) / (2 * std::abs(b));
    return static_cast<int32_t>((a < 0) != (b < 0) ? -q : q);
}

MocgId IdOf(const MocgNode* node) {
    return Mocg_NodeId(node);
}
int KindOf(const MocgNode* node) {
    return Mocg_NodeId(node).kind;
}
// A strict order on kind, then index. It lets a link that is met from both of its nodes be handled
// from one of them only.
bool KeyGreater(const MocgNode* a, const MocgNode* b) {
    const MocgId x = IdOf(a), y = IdOf(b);
    return x.kind != y.kind ? x.kind > y.kind : x.index > y.index;
}
bool IsFlag(int kind) {
    return (kind >= 61 && kind <= 64) || (kind >= 71 && kind <= 74);
}
bool IsArticulation(int kind) {
    return (kind >= 100 && kind <= 110) || (kind >= 120 && kind <= 122);
}

int32_t StemMidColumn(int stem) {
    return (Findstem_Top(stem).column + Findstem_Bottom(stem).column) / 2;
}
int32_t HeadCentre(int head) {
    return (Findhead_Left(head) + Findhead_Right(head)) / 2;
}
// The beam's row at a column, on the line between its ends, rounded.
int32_t BeamRowAt(int beam, int32_t column) {
    const ObjectPoint a = Findbeam_Left(beam), b = Findbeam_Right(beam);
    if (b.column == a.column) {
        return a.row;
    }
    // Columns outside the beam extend the same line. With ends at row 100, column 0 and row 110,
    // column 40, column 10 gives 100 + 100 / 40, rounded to 103. The product is taken in 64 bits
    // so that it cannot overflow on the way.
    return a.row + DivRound(int64_t{b.row - a.row} * (column - a.column), b.column - a.column);
}

// Passes the link's index as well, because the target arrives as const: a callback that needs the
// node for changing, or the label from the other side, fetches it by index. The callbacks must not
// add or remove links of this node, which would shift the indices under the loop.
template <typename Fn>
void ForEachEdge(const MocgNode* node, Fn fn) {
    for (int i = 0; i < Mocg_EdgeCount(node); ++i) {
        fn(Mocg_EdgeTarget(node, i), Mocg_EdgeLabel(node, i), Mocg_EdgeCost(node, i), i);
    }
}

// The id is copied before the deletion, and deletions made here go through this function so that
// the changed flag is raised with them.
void DeleteNode(MocgNode* node, int deleteObjects) {
    const MocgId id = IdOf(node);
    Mocg_DeleteNode(id.kind, id.index, deleteObjects != 0);
    g_ambig.changed = true;
}

// ---- stems ----

bool IsUnbroken(int stem) {
    return Findstem_Record(stem).gap < kUnbrokenGap;
}

// Nothing at its top end, or nothing at its bottom end, among all its links.
bool HasFreeEnd(const MocgNode* stem) {
    // Labels 1 and 9 fill the top end, 3 and 10 the bottom one. Links count here whatever their
    // cost, unlike in most rules below, which ask for a positive cost.
    bool top = false, bottom = false;
    ForEachEdge(stem, [&](const MocgNode*, int label, int32_t, int) {
        top = top || label == 1 || label == 9;
        bottom = bottom || label == 3 || label == 10;
    });
    return !top || !bottom;
}

// Flags and beams use this test in opposite ways: a flag needs a free stem to hang on, while a
// beam is rejected as soon as one of its stems is free.
bool IsFreeStem(const MocgNode* stem) {
    return !Ambig_IsDoubleStem(stem) && IsUnbroken(IdOf(stem).index) && HasFreeEnd(stem);
}

// ---- pruning ----

// Whether two noteheads or more lie along the stem between its ends, all on one side, and the stem runs on
// past the outermost of them, at the end where the chord's last head hangs (the bottom for heads left of
// it, the top for heads right of it), by no more than a space and a half: a chord whose end head the
// notehead search lost (the outer minim of a stack on a ledger line), and none of those heads has another
// stem: without this one they would go too.
bool HoldsAChordWithoutItsEnd(const MocgNode* stem) {
    const int index = IdOf(stem).index;
    const int32_t column = StemMidColumn(index);
    int left = 0, right = 0;
    int32_t lowest = INT32_MIN, highest = INT32_MAX;
    bool otherStem = false;
    ForEachEdge(stem, [&](const MocgNode* other, int label, int32_t cost, int) {
        if (cost <= 0 || KindOf(other) != kMocgNotehead || label != 11) {
            return;
        }
        // A head that also hangs on another stem would survive the loss of this one, so a single
        // such head is enough to refuse the exception.
        ForEachEdge(other, [&](const MocgNode* of, int, int32_t c, int) {
            otherStem = otherStem || (c > 0 && of != stem && KindOf(of) == kMocgStem);
        });
        // Compares doubled values, which avoids rounding the head's centre; a head centred exactly
        // on the stem counts as right of it.
        const int h = IdOf(other).index;
        (Findhead_Left(h) + Findhead_Right(h) < 2 * column ? left : right) += 1;
        lowest = std::max(lowest, Findhead_Row(h));
        highest = std::min(highest, Findhead_Row(h));
    });
    if (otherStem || left + right < 2 || (left > 0 && right > 0)) {
        return false;
    }
    // Rows grow downwards, so both differences measure how far the stem runs past its outermost
    // head. With a space of 20 rows, heads on the left down to row 200 keep a stem whose bottom is
    // at row 230 or above. The extreme rows hold real values here, since fewer than two heads have
    // already returned.
    return left > 0 ? Findstem_Bottom(index).row - lowest <= Sp(150)
                    : highest - Findstem_Top(index).row <= Sp(150);
}

bool KeepStem(const MocgNode* stem) {
    bool atEnd = false;
    ForEachEdge(stem, [&](const MocgNode* other, int label, int32_t cost, int) {
        atEnd = atEnd || (cost > 0 && KindOf(other) == kMocgNotehead && (label == 9 || label == 10));
    });
    return atEnd || Ambig_IsDoubleStem(stem) || HoldsAChordWithoutItsEnd(stem);
}

// Another notehead of the stem, linked with the given class, a step away or beside on a double stem.
bool HasNeighbourSecond(const MocgNode* stem, const MocgNode* head, int label) {
    AmbigStemHead heads[kAmbigMostStemHeads];
    const int n = Ambig_StemHeads(stem, heads);
    const int32_t position = Findhead_Place(IdOf(head).index).position;
    bool doubleChecked = false, isDouble = false;
    for (int i = 0; i < n; ++i) {
        if (heads[i].head == head || heads[i].toStem != label) {
            continue;
        }
        const int32_t other = Findhead_Place(IdOf(heads[i].head).index).position;
        if (std::abs(other - position) == 1) {
            return true;
        }
        if (other == position) {
            // The double stem test gathers the heads again and compares them in pairs, so it is
            // made only when a head at the same position turns up, and at most once.
            if (!doubleChecked) {
                isDouble = Ambig_IsDoubleStem(stem);
                doubleChecked = true;
            }
            if (isDouble) {
                return true;
            }
        }
    }
    return false;
}

// Solid, minim and grace heads need a stem, and its direction must suit the side it stands on:
// down at the head's left, up at its right. The opposite is accepted only for a head displaced by
// a neighbour on the normal side, and never for a grace head. If there are stems on both sides,
// both must pass.
bool KeepHead(const MocgNode* head) {
    const int index = IdOf(head).index;
    const int type = Findhead_Type(index);
    if (type != kHeadSolid && type != kHeadMinim && type != kHeadGrace) {
        return true;
    }
    const bool grace = type == kHeadGrace;
    const int32_t row = Findhead_Row(index);
    const MocgNode* left = Ambig_BestStemOfHead(head, 4);
    const MocgNode* right = Ambig_BestStemOfHead(head, 6);
    if (left == nullptr && right == nullptr) {
        return false;
    }
    if (left != nullptr && Ambig_IsUpStem(left, row) && (grace || !HasNeighbourSecond(left, head, 6))) {
        return false;
    }
    if (right == nullptr || Ambig_IsUpStem(right, row)) {
        return true;
    }
    return !grace && HasNeighbourSecond(right, head, 4);
}

// Decides whether a short beam has a longer one to belong to. The beam's end must lie within 80
// percent of a space of the stem, and another beam of that stem must run half to one and a half
// spaces away, on the outer side. A short neighbour does not settle it but must find support
// itself, one level deeper.
bool ShortBeamSupported(int beam, const MocgNode* stem, int label, int reverse, int depth) {
    if (depth <= 0) {
        return false;
    }
    const ObjectPoint e = label == 4 ? Findbeam_Left(beam) : Findbeam_Right(beam);
    const int32_t m = StemMidColumn(IdOf(stem).index);
    if (std::abs(e.column - m) >= Sp(80)) {
        return false;
    }
    int candidates[kMostSupportCandidates];
    int n = 0;
    ForEachEdge(stem, [&](const MocgNode* other, int, int32_t cost, int) {
        const MocgId id = IdOf(other);
        if (n >= kMostSupportCandidates || cost <= 0 || id.kind != kMocgBeam || id.index == beam) {
            return;
        }
        const int32_t v = BeamRowAt(id.index, m);
        // Back label 3 puts the beam at the stem's bottom and 1 at its top; beams on the inner
        // side, towards the middle of the stem, give no support.
        if ((reverse == 3 && v < e.row) || (reverse == 1 && v > e.row)) {
            return;
        }
        // With a space of 20 rows, beams 10 to 30 rows away qualify; nearer ones are likely the
        // same ink read twice.
        const int32_t d = std::abs(e.row - v);
        if (d >= Sp(50) && d <= Sp(150)) {
            candidates[n++] = id.index;
        }
    });
    // Full-length beams are tried first, because one of them ends the search without recursion.
    for (int i = 0; i < n; ++i) {
        if (!Findbeam_IsShort(candidates[i])) {
            return true;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (ShortBeamSupported(candidates[i], stem, label, reverse, depth - 1)) {
            return true;
        }
    }
    return false;
}

bool KeepBeam(const MocgNode* node) {
    const int beam = IdOf(node).index;
    const bool isShort = Findbeam_IsShort(beam) != 0;
    bool open = false, left = false, right = false, light = false, supported = false;
    ForEachEdge(node, [&](const MocgNode* stem, int label, int32_t cost, int i) {
        if (cost <= 0 || KindOf(stem) != kMocgStem) {
            return;
        }
        open = open || IsFreeStem(stem);
        left = left || label == 4;
        right = right || label == 6;
        light = cost < 256;
        if (isShort && !supported && (label == 4 || label == 6)) {
            supported = ShortBeamSupported(beam, stem, label, Mocg_BackLabel(node, i), kSupportDepth);
        }
    });
    // A beam with no stem at either end is bad however many stems cross its middle.
    const bool bad = (left || right) ? open : true;
    if (isShort) {
        return !bad && supported;
    }
    if (left && right) {
        return !bad;
    }
    // A full-length beam with a stem at one end only must make up for the missing one by its own
    // evidence: it has to be long, cheap and clearly thicker than a stave line.
    const int32_t length = Findbeam_Right(beam).column - Findbeam_Left(beam).column;
    const bool strong = length > Sp(250) && light && Findbeam_Cost(beam) <= 255 &&
                        Findbeam_Thickness(beam) > Findstav_PageThickness() + Scale_Space() / 5;
    return !bad && strong;
}

// A ledger needs a notehead or another ledger linked with label 7. One held only by another ledger
// is judged again after that ledger has gone, so a chain without a head can come apart over
// several pruning passes.
bool KeepLedger(const MocgNode* ledger) {
    bool kept = false;
    ForEachEdge(ledger, [&](const MocgNode* other, int label, int32_t cost, int) {
        const int kind = KindOf(other);
        kept = kept || (cost > 0 && ((kind == kMocgLedger && label == 7) || kind == kMocgNotehead));
    });
    return kept;
}

template <typename Test>
bool LinkedTo(const MocgNode* node, Test test) {
    bool found = false;
    ForEachEdge(node, [&](const MocgNode* other, int, int32_t cost, int) {
        found = found || (cost > 0 && test(other));
    });
    return found;
}

// States what each kind of object cannot do without. Kinds with no rule here are kept. The answer
// depends on the links at this moment, so deleting one object can turn the answer for its
// neighbours, and Ambig_Prune has to repeat.
bool Keep(const MocgNode* node) {
    const MocgId id = IdOf(node);
    switch (id.kind) {
        case kMocgStem:
            return KeepStem(node);
        case kMocgNotehead:
            return KeepHead(node);
        case kMocgBeam:
            return KeepBeam(node);
        case kMocgLedger:
            return KeepLedger(node);
        default:
            break;
    }
    if (id.kind == kFixtypeRepeatDot) {
        // A repeat dot needs both a bar line and a second dot; when one dot of a pair goes, the
        // other follows in a later test.
        return LinkedTo(node, [](const MocgNode* n) { return KindOf(n) == kMocgBarLine; }) &&
               LinkedTo(node, [](const MocgNode* n) { return KindOf(n) == kFixtypeRepeatDot; });
    }
    if (id.kind == kFixtypeAugDot) {
        return Mocg_RestOrNoteOf(id.kind, id.index).kind >= 0;
    }
    if (IsArticulation(id.kind)) {
        return LinkedTo(
            node, [](const MocgNode* n) { return KindOf(n) == kMocgNotehead || KindOf(n) == kMocgStem; });
    }
    if (IsFlag(id.kind)) {
        return LinkedTo(node, [](const MocgNode* n) { return KindOf(n) == kMocgStem && IsFreeStem(n); });
    }
    return true;
}

// Carried through the graph walk: the caller's choice about objects goes in, and whether this pass
// deleted anything comes out.
struct PrunePass {
    int deleteObjects;
    bool deleted;
};

void PruneNode(MocgNode* node, void* data) {
    PrunePass& pass = *static_cast<PrunePass*>(data);
    if (!Keep(node)) {
        DeleteNode(node, pass.deleteObjects);
        pass.deleted = true;
    }
}

// ---- conflicts ----

double LogOdds(double p) {
    return std::log(1 / p - 1);
}

// Kind 0 deletes the node and has no second; kind 1 cuts the link between node and second. The
// list grows by a fixed step when full, and running out of memory stops the engine.
void AddConflict(uint8_t kind, MocgNode* node, MocgNode* second, double score) {
    if (g_ambig.conflictCount >= g_ambig.conflictCapacity) {
        const int32_t grown = g_ambig.conflictCapacity + kAmbigListStep;
        const bool ok =
            g_ambig.conflicts == nullptr
                ? Heap_AllocZeroOf(g_ambig.conflicts, int64_t{grown} * int64_t{sizeof(AmbigConflict)})
                : Heap_ResizeOf(g_ambig.conflicts, g_ambig.conflictCapacity, grown);
        if (!ok) {
            EngineStop(kEngineTagNoMemory);
        }
        g_ambig.conflictCapacity = grown;
    }
    g_ambig.conflicts[g_ambig.conflictCount++] = AmbigConflict{kind, node, second, score};
}

// The less probable of the two goes; on equal probabilities the first.
void AddDeleteConflict(MocgNode* a, MocgNode* b) {
    const double pa = Ambig_Probability(a), pb = Ambig_Probability(b);
    // Probabilities of 0.8 and 0.5 delete the second object with a score of about 1.39; near-equal
    // ones score near 0 and wait until clearer cases are settled.
    AddConflict(0, pa <= pb ? a : b, nullptr, std::abs(LogOdds(pa) - LogOdds(pb)));
}

// A notehead on two probable stems loses its weaker link rather than one stem being deleted.
void AddSharedHeadConflict(MocgNode* a, MocgNode* head, MocgNode* b) {
    const double pa = Ambig_Probability(a), pb = Ambig_Probability(b);
    // Turns a link cost into a strength between 0 and 1: cost 0 gives 1, and cost 1024 gives 0.5.
    const double f = 1024.0 / (Mocg_CostTo(head, a) + 1024.0);
    const double h = 1024.0 / (Mocg_CostTo(head, b) + 1024.0);
    // The link to a is cut only if it is weaker than the other link and than both stems. Its rival
    // is worth no more than its weakest part, hence the minimum. With costs 1024 and 256 and both
    // stems at 0.9, f is 0.5 and h is 0.8, so a's link goes with a score of about 1.39.
    if (pb > f && pa > f && f < h) {
        AddConflict(1, head, a, std::abs(LogOdds(f) - LogOdds(std::min(h, pb))));
    } else if (pa > h && pb > h && f > h) {
        AddConflict(1, head, b, std::abs(LogOdds(h) - LogOdds(std::min(f, pa))));
    } else {
        AddDeleteConflict(a, b);
    }
}

void ExclusionConflicts(MocgNode* node, void*) {
    ForEachEdge(node, [node](const MocgNode* other, int label, int32_t, int i) {
        // An association is met from both of its nodes; the order on ids records it once.
        if (label == kMocgAssociation && KeyGreater(node, other)) {
            AddDeleteConflict(node, Mocg_EdgeTarget(node, i));
        }
    });
}

// A linked stem that the notehead's own row reads as an up-stem, and another that it does not.
bool HasBothStemDirections(const MocgNode* head) {
    const int32_t row = Findhead_Row(IdOf(head).index);
    bool up = false, down = false;
    ForEachEdge(head, [&](const MocgNode* stem, int, int32_t, int) {
        if (KindOf(stem) == kMocgStem) {
            (Ambig_IsUpStem(stem, row) ? up : down) = true;
        }
    });
    return up && down;
}

// A notehead that meets a beam, as the outer head of a chord whose beam crosses to the other stave does,
// inks its own centre column for more rows than the beam is thick; a stretch of beam read as a head
// inks only the beam's band there. Counted over the head's rows, half a space either side of its row.
bool ShowsBeyondBeam(int head, int beam) {
    const int32_t column = HeadCentre(head);
    const int32_t row = Findhead_Row(head);
    const int32_t half = Near(row, column, 50);
    // Thickness is kept in 1024ths of a row, so the ink count is scaled to match. For a beam 8
    // rows thick and a space of 20, the scan covers 20 rows and needs at least 8 + 5 = 13 of ink.
    int32_t ink = 0;
    for (int32_t y = row - half; y < row + half; ++y) {
        ink += Finder_Ink(y, column);
    }
    return int64_t{ink} * 1024 >= int64_t{Findbeam_Thickness(beam)} + int64_t{Near(row, column, 25)} * 1024;
}

// A head lying on a beam of its stem is in conflict with the beam, except that a head showing beyond the
// beam is not taken out by it (the conflict stays when it would take out the beam).
void StemConflicts(MocgNode* stem) {
    AmbigStemHead heads[kAmbigMostStemHeads];
    const int n = Ambig_StemHeads(stem, heads);
    // A double stem may serve two voices with different heads, so its heads are not set against
    // one another until final mode.
    if (!(Ambig_IsDoubleStem(stem) && !g_ambig.finalMode)) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < i; ++j) {
                const int ti = Findhead_Type(IdOf(heads[i].head).index);
                const int tj = Findhead_Type(IdOf(heads[j].head).index);
                const bool solidAndGrace =
                    (ti == kHeadSolid && tj == kHeadGrace) || (ti == kHeadGrace && tj == kHeadSolid);
                // Heads of one chord should share a type, apart from solid with grace. A head with
                // both an up-stem and a down-stem is excused, since its type may belong to the
                // other voice.
                if (ti != tj && !solidAndGrace && !HasBothStemDirections(heads[i].head) &&
                    !HasBothStemDirections(heads[j].head)) {
                    AddDeleteConflict(heads[i].head, heads[j].head);
                }
                const int fi = heads[i].fromStem, fj = heads[j].fromStem;
                // Heads at opposite ends cannot both be the start of the stem. A pair that also
                // differs in type is recorded twice, which does no harm: both records name the
                // same loser, and the second is skipped once it is deleted.
                if ((fi == 9 && fj == 10) || (fi == 10 && fj == 9)) {
                    AddDeleteConflict(heads[i].head, heads[j].head);
                }
            }
        }
    }
    const int index = IdOf(stem).index;
    int32_t beams[kMostStemBeams];
    const int nb = Mocg_BeamsOfStem(index, beams);
    const int32_t m = StemMidColumn(index);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < nb; ++k) {
            const int32_t v = BeamRowAt(beams[k], m);
            if (std::abs(v - heads[i].row) < Near(v, m, 125)) {
                MocgNode* beam = Mocg_FindNode(kMocgBeam, beams[k]);
                // The comparison must match the tie rule of AddDeleteConflict, where the first
                // argument, here the head, loses on equal probabilities. Otherwise the exception
                // would cover cases in which the beam is the loser.
                if (Ambig_Probability(heads[i].head) <= Ambig_Probability(beam) &&
                    ShowsBeyondBeam(IdOf(heads[i].head).index, beams[k])) {
                    continue;
                }
                AddDeleteConflict(heads[i].head, beam);
            }
        }
    }
}

struct HeadStem {
    MocgNode* stem;
    int label;
};

// Sets stems on the same side of a head against one another. In final mode it also settles heads
// still held by two stems, by cutting a link or deleting a stem.
void HeadConflicts(MocgNode* head) {
    HeadStem stems[kAmbigMostStemHeads];
    int n = 0;
    ForEachEdge(head, [&](const MocgNode*, int label, int32_t cost, int i) {
        MocgNode* stem = Mocg_EdgeTarget(head, i);
        if (n < kAmbigMostStemHeads && cost > 0 && KindOf(stem) == kMocgStem) {
            stems[n++] = HeadStem{stem, label};
        }
    });
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            if (stems[i].label != stems[j].label) {
                continue;
            }
            if (!g_ambig.finalMode &&
                (Ambig_IsDoubleStem(stems[i].stem) || Ambig_IsDoubleStem(stems[j].stem))) {
                continue;
            }
            const int a = IdOf(stems[i].stem).index, b = IdOf(stems[j].stem).index;
            // Only stems that overlap in rows compete, and pieces that meet end to end are let
            // through, as they may be one stem in two parts.
            if (Findstem_Bottom(a).row >= Findstem_Top(b).row &&
                Findstem_Bottom(b).row >= Findstem_Top(a).row && !Findstem_MeetEndToEnd(a, b)) {
                AddDeleteConflict(stems[i].stem, stems[j].stem);
            }
        }
    }
    if (!g_ambig.finalMode || n < 2) {
        return;
    }
    // If none of the stems has another head, nothing says which voice the head belongs to, and it
    // may keep them all; one further head on any of them opens the contest.
    bool shared = false;
    for (int i = 0; i < n && !shared; ++i) {
        AmbigStemHead heads[kAmbigMostStemHeads];
        const int count = Ambig_StemHeads(stems[i].stem, heads);
        for (int k = 0; k < count && !shared; ++k) {
            shared = heads[k].head != head;
        }
    }
    if (!shared) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            AddSharedHeadConflict(stems[i].stem, head, stems[j].stem);
        }
    }
}

void StemAndHeadConflicts(MocgNode* node, void*) {
    const int kind = KindOf(node);
    if (kind == kMocgStem) {
        StemConflicts(node);
    } else if (kind == kMocgNotehead) {
        HeadConflicts(node);
    }
}

// Marks the nodes linked to this one but not the node itself. It has to run before the deletion or
// unlinking, while the links can still be followed.
void MarkNeighbours(const MocgNode* node) {
    ForEachEdge(node,
                [node](const MocgNode*, int, int32_t, int i) { Mocg_SetVisited(Mocg_EdgeTarget(node, i)); });
}

// Applies the sorted conflicts down to the threshold; answers whether anything changed.
bool ApplyDecisions(double threshold, int deleteObjects) {
    Mocg_ClearAllVisited();
    bool changed = false;
    // The list must be sorted by falling score, so the first record under the threshold ends the
    // walk. Records keep pointers to nodes that an earlier record may have deleted, so the deleted
    // mark must stay readable until the cycle ends.
    for (int32_t k = 0; k < g_ambig.conflictCount; ++k) {
        const AmbigConflict& c = g_ambig.conflicts[k];
        if (c.score < threshold) {
            break;
        }
        // Only the loser is tested for a frozen neighbourhood. A mark on it means that something
        // linked to it changed in this cycle, so its score is out of date; the next cycle computes
        // it afresh.
        if (c.kind == 0) {
            if (c.node->deleted || Mocg_IsVisited(c.node)) {
                continue;
            }
            MarkNeighbours(c.node);
            DeleteNode(c.node, deleteObjects);
            changed = true;
        } else {
            if (c.node->deleted || c.second->deleted || Mocg_IsVisited(c.node) || Mocg_IsVisited(c.second)) {
                continue;
            }
            MarkNeighbours(c.node);
            MarkNeighbours(c.second);
            const MocgId a = IdOf(c.node), b = IdOf(c.second);
            Mocg_Unlink(a.kind, a.index, b.kind, b.index);
            changed = true;
        }
    }
    return changed;
}

void DropIfImprobable(MocgNode* node, void*) {
    // A probability of exactly one half stays.
    if (Ambig_Probability(node) < 0.5) {
        DeleteNode(node, 1);
    }
}

}  // namespace

// The cheapest link wins, and on equal costs the first in link order. Answers null if no stem of
// that label has a positive cost.
MocgNode* Ambig_BestStemOfHead(const MocgNode* head, int label) {
    MocgNode* best = nullptr;
    int32_t bestCost = 0;
    ForEachEdge(head, [&](const MocgNode*, int l, int32_t cost, int i) {
        MocgNode* stem = Mocg_EdgeTarget(head, i);
        if (cost > 0 && l == label && KindOf(stem) == kMocgStem && (best == nullptr || cost < bestCost)) {
            best = stem;
            bestCost = cost;
        }
    });
    return best;
}

// The array must have room for kAmbigMostStemHeads records. The limit applies before the sort, so
// on a fuller stem the heads left out are the last linked, not the lowest.
int Ambig_StemHeads(const MocgNode* stem, AmbigStemHead* out) {
    int n = 0;
    ForEachEdge(stem, [&](const MocgNode*, int label, int32_t cost, int i) {
        MocgNode* head = Mocg_EdgeTarget(stem, i);
        if (n < kAmbigMostStemHeads && cost > 0 && KindOf(head) == kMocgNotehead) {
            out[n++] = AmbigStemHead{head, Findhead_Row(IdOf(head).index), static_cast<int16_t>(label),
                                     static_cast<int16_t>(Mocg_BackLabel(stem, i)), cost};
        }
    });
    std::stable_sort(out, out + n,
                     [](const AmbigStemHead& a, const AmbigStemHead& b) { return a.row < b.row; });
    return n;
}

bool Ambig_IsStraddlingPair(const MocgNode* a, const MocgNode* stem, const MocgNode* b) {
    const int ha = IdOf(a).index, hb = IdOf(b).index;
    const int32_t m = StemMidColumn(IdOf(stem).index);
    const int32_t pa = Findhead_Place(ha).position, pb = Findhead_Place(hb).position;
    // The test is not symmetric, as a must be the left head; Ambig_IsDoubleStem therefore tries
    // its pairs in both orders.
    return HeadCentre(ha) < m && m < HeadCentre(hb) && (pb == pa || pb == pa + 1);
}

bool Ambig_IsDoubleStem(const MocgNode* stem) {
    AmbigStemHead heads[kAmbigMostStemHeads];
    const int n = Ambig_StemHeads(stem, heads);
    for (int i = 0; i < n; ++i) {
        // A head at either end marks an ordinary stem, whatever pairs lie along it.
        if (heads[i].fromStem == 9 || heads[i].fromStem == 10) {
            return false;
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i != j && Ambig_IsStraddlingPair(heads[i].head, stem, heads[j].head)) {
                return true;
            }
        }
    }
    return false;
}

bool Ambig_IsUpStem(const MocgNode* stem, int32_t y) {
    // -1 stands for an end without a notehead; real costs are taken to be zero or more.
    int32_t top = -1, bottom = -1;  // normalised costs of the best noteheads at either end
    ForEachEdge(stem, [&](const MocgNode* head, int label, int32_t, int) {
        if (KindOf(head) != kMocgNotehead || (label != 9 && label != 10)) {
            return;
        }
        const int32_t cost = Findhead_NormCost(IdOf(head).index);
        int32_t& best = label == 9 ? top : bottom;
        if (best < 0 || cost < best) {
            best = cost;
        }
    });
    // With heads at both ends the cheaper one is taken as the true start, and equal costs read as
    // a down-stem. With one end filled, a head at the bottom means up.
    if (bottom >= 0 && top >= 0) {
        return bottom < top;
    }
    if (bottom >= 0 || top >= 0) {
        return bottom >= 0;
    }
    const int index = IdOf(stem).index;
    // With no head at either end the middle decides: a stem from row 100 to 160 has its middle at
    // 130, so for a head at row 158 it is an up-stem.
    return (Findstem_Top(index).row + Findstem_Bottom(index).row) / 2 < y;
}

// The flag starts true to let the first pass run. Another pass follows only after a deletion and
// nothing here adds nodes, so the loop ends. PruneNode deletes the node it is visiting, which the
// graph walk has to allow.
void Ambig_Prune(int deleteObjects) {
    PrunePass pass{deleteObjects, true};
    while (pass.deleted) {
        pass.deleted = false;
        Mocg_ForEachLive(PruneNode, &pass);
        EngineTrace();
    }
}

void Ambig_FindConflicts() {
    // Only the count is reset; the storage is reused by the next cycle and released in Ambig_Free.
    g_ambig.conflictCount = 0;
    Mocg_ForEachLive(ExclusionConflicts, nullptr);
    Mocg_ForEachLive(StemAndHeadConflicts, nullptr);
}

bool Ambig_ApplyConflicts(int deleteObjects) {
    if (g_ambig.conflictCount == 0) {
        return false;
    }
    std::stable_sort(g_ambig.conflicts, g_ambig.conflicts + g_ambig.conflictCount,
                     [](const AmbigConflict& a, const AmbigConflict& b) { return a.score > b.score; });
    // A best score of 2.0 gives a threshold of 1.7. Taking off 0.1 keeps the threshold below the
    // best score even at 0, where it is -0.1, so the first record passes.
    const double threshold = 0.9 * std::max(0.0, g_ambig.conflicts[0].score) - 0.1;
    return ApplyDecisions(threshold, deleteObjects);
}

void Ambig_ResolveConflicts(int deleteObjects) {
    Ambig_Prune(deleteObjects);
    for (;;) {
        Ambig_FindConflicts();
        EngineTrace();
        // The first record always applies, so every cycle with conflicts changes the graph; one that did
        // not would repeat for ever.
        if (!Ambig_ApplyConflicts(deleteObjects)) {
            return;
        }
        // A decision can leave objects without the partner they need; they are removed before the
        // next cycle, so that they raise no conflicts of their own.
        Ambig_Prune(deleteObjects);
    }
}

void Ambig_Resolve(int deleteObjects) {
    Ambig_ResolveConflicts(deleteObjects);
}

void Ambig_DropImprobable() {
    Mocg_ForEachLive(DropIfImprobable, nullptr);
    EngineTrace();
    // Objects that leaned on a dropped one may still be probable themselves; pruning takes them
    // out with their objects.
    Ambig_Prune(1);
}

void Ambig_Free() {
    Heap_FreeOf(g_ambig.conflicts);
    // Both lists are freed before the state is overwritten, since the reset discards the only
    // pointers to them here. The cleared capacity makes the next AddConflict allocate from
    // nothing.
    Heap_FreeOf(g_ambig.pairs);
    // A page starts out of final mode whatever the page before it reached.
    g_ambig = AmbigState{};
}

bool Ambig_IsFinalMode() {
    return g_ambig.finalMode;
}

int32_t Ambig_PairCount() {
    return g_ambig.pairCount;
}

AmbigPair Ambig_Pair(int32_t i) {
    EngineCheckIndex(i, g_ambig.pairCount);
    return g_ambig.pairs[i];
}

int32_t Ambig_ConflictCapacity() {
    // Capacity grows in steps of kAmbigListStep, so this is the peak rounded up to a whole step,
    // not an exact count.
    return g_ambig.conflictCapacity;
}
