// The last resolution stage. A vertical line between the noteheads of two voices (one voice's up-stem on
// the left notehead, the other's down-stem on the right) is cut in two at the split between them; noteheads
// hanging on both an up-stem and a down-stem are shared out so that each voice keeps its own; then the
// conflict rules run once more with double stems and shared noteheads no longer exempt.
#include <algorithm>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/graph/junctions.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/staff_space_scale.h"
#include "engine/resolution/ambiguity_resolution.h"
#include "engine/resolution/resolution_state.h"
#include "engine/staves/staff_finder.h"

namespace {

MocgId IdOf(const MocgNode* node) {
    return Mocg_NodeId(node);
}

bool IsFlag(int kind) {
    return (kind >= 61 && kind <= 64) || (kind >= 71 && kind <= 74);
}

int32_t Near(int32_t row, int32_t column, int32_t percent) {
    return Findstav_Count() > 0 ? Scale_NearestStavePercent(row, column, percent)
                                : Scale_SpacePercent(percent);
}

// A joint that gives no class makes no link.
void LinkJunction(int kindA, int indexA, int kindB, int indexB, JointResult r) {
    if (Joints_FirstLabel(r) != 0) {
        Mocg_Link(kindA, indexA, Joints_FirstLabel(r), kindB, indexB, Joints_SecondLabel(r), Joints_Cost(r));
    }
}

void CollectDoubleStem(MocgNode* node, void* data) {
    if (IdOf(node).kind == kMocgStem && Ambig_IsDoubleStem(node)) {
        static_cast<std::vector<int>*>(data)->push_back(IdOf(node).index);
    }
}

struct SplitHead {
    int head;
    int32_t row;
    int toStem;
};

void SplitDoubleStem(int stem) {
    const MocgNode* node = Mocg_FindNode(kMocgStem, stem);
    AmbigStemHead heads[kAmbigMostStemHeads];
    const int n = Ambig_StemHeads(node, heads);
    bool found = false;
    int32_t ys = 0;
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            if (a != b && Ambig_IsStraddlingPair(heads[a].head, node, heads[b].head)) {
                ys = (heads[a].row + heads[b].row) / 2;
                found = true;
            }
        }
    }
    if (!found) {
        EngineStop(kEngineTagFatal);
    }
    const ObjectPoint top = Findstem_Top(stem), bottom = Findstem_Bottom(stem);
    // The noteheads of a double stem sit between its ends, so the split row lies on it; a row off the stem
    // would leave one part running backwards, and the stem is then left whole.
    if (ys < top.row || ys >= bottom.row) {
        return;
    }
    const int32_t ds = Near(ys, top.column, 25);
    std::vector<SplitHead> split;
    for (int i = 0; i < n; ++i) {
        split.push_back(SplitHead{IdOf(heads[i].head).index, heads[i].row, heads[i].toStem});
    }
    std::vector<MocgId> beams, flags;
    for (int i = 0; i < Mocg_EdgeCount(node); ++i) {
        const MocgId other = IdOf(Mocg_EdgeTarget(node, i));
        if (other.kind == kMocgBeam) {
            beams.push_back(other);
        } else if (IsFlag(other.kind)) {
            flags.push_back(other);
        }
    }
    int upper = -1, lower = -1;
    Findstem_Split(stem, ys, &upper, &lower);
    Mocg_DeleteNode(kMocgStem, stem, false);
    Mocg_AddNode(kMocgStem, upper);
    Mocg_AddNode(kMocgStem, lower);
    for (const SplitHead& h : split) {
        const bool up = h.row <= ys - ds || (h.row < ys + ds && h.toStem == 6);
        const int target = up ? upper : lower;
        LinkJunction(kMocgNotehead, h.head, kMocgStem, target, Joints_NoteheadStem(h.head, target));
    }
    for (const MocgId& beam : beams) {
        for (int part : {lower, upper}) {
            LinkJunction(beam.kind, beam.index, kMocgStem, part, Joints_BeamStem(beam.index, part));
        }
    }
    for (const MocgId& flag : flags) {
        for (int part : {lower, upper}) {
            LinkJunction(flag.kind, flag.index, kMocgStem, part, Joints_FlagStem(flag.index, part));
        }
    }
}

bool Holds(const AmbigStemHead* heads, int n, const MocgNode* head) {
    for (int i = 0; i < n; ++i) {
        if (heads[i].head == head) {
            return true;
        }
    }
    return false;
}

void Cut(const MocgNode* head, const MocgNode* stem) {
    const MocgId h = IdOf(head), s = IdOf(stem);
    Mocg_Unlink(h.kind, h.index, s.kind, s.index);
}

// Each notehead of the list is linked to the stem only.
bool HoldAlone(const AmbigStemHead* heads, int n, const MocgNode* up, const MocgNode* down) {
    for (int i = 0; i < n; ++i) {
        const MocgNode* right = Ambig_BestStemOfHead(heads[i].head, 6);
        const MocgNode* left = Ambig_BestStemOfHead(heads[i].head, 4);
        if ((right != nullptr && right != up) || (left != nullptr && left != down)) {
            return false;
        }
    }
    return true;
}

// Moves the notehead's link to the stem's end: cut and linked again with the end's classes and the
// same weight.
void Reanchor(MocgNode* head, MocgNode* stem, int headLabel, int stemLabel) {
    const int32_t weight = Mocg_CostTo(head, stem);
    Cut(head, stem);
    const MocgId h = IdOf(head), s = IdOf(stem);
    Mocg_Link(h.kind, h.index, headLabel, s.kind, s.index, stemLabel, weight);
}

void SplitSharedHeads(MocgNode* up, const AmbigStemHead* hu, int nu, MocgNode* down, const AmbigStemHead* hd,
                      int nd) {
    if (Holds(hd, nd, hu[0].head)) {
        Cut(hu[0].head, down);
    }
    for (int i = 1; i < nu; ++i) {
        MocgNode* head = hu[i].head;
        if (!Holds(hd, nd, head)) {
            continue;
        }
        const bool toDown = head == hd[nd - 1].head || Mocg_CostTo(head, down) < Mocg_CostTo(head, up);
        Cut(head, toDown ? up : down);
    }
    // The lists as the cuts left them: a notehead just given to one stem is never linked back to the other.
    AmbigStemHead now[kAmbigMostStemHeads];
    int count = Ambig_StemHeads(up, now);
    if (count > 0) {
        MocgNode* lowest = now[count - 1].head;
        Reanchor(lowest, up, 6, 10);
        Findstem_SetBottom(IdOf(up).index, now[count - 1].row);
    }
    count = Ambig_StemHeads(down, now);
    if (count > 0) {
        MocgNode* highest = now[0].head;
        Reanchor(highest, down, 4, 9);
        Findstem_SetTop(IdOf(down).index, now[0].row);
    }
}

void AssignSharedHeads(MocgNode* up, const AmbigStemHead* hu, int nu, MocgNode* down, const AmbigStemHead* hd,
                       int nd) {
    for (int i = 0; i < nu; ++i) {
        MocgNode* head = hu[i].head;
        if (Holds(hd, nd, head)) {
            Cut(head, Mocg_CostTo(head, down) < Mocg_CostTo(head, up) ? up : down);
        }
    }
}

void SeparateVoices(MocgNode* node, void*) {
    if (IdOf(node).kind != kMocgNotehead) {
        return;
    }
    MocgNode* up = Ambig_BestStemOfHead(node, 6);
    MocgNode* down = Ambig_BestStemOfHead(node, 4);
    if (up == nullptr || down == nullptr) {
        return;
    }
    AmbigStemHead hu[kAmbigMostStemHeads], hd[kAmbigMostStemHeads];
    const int nu = Ambig_StemHeads(up, hu), nd = Ambig_StemHeads(down, hd);
    if ((nu <= 1 && nd <= 1) || nu == 0 || nd == 0) {
        return;
    }
    const int32_t ytop = std::min(hu[0].row, hd[0].row);
    const int32_t ybot = std::max(hu[nu - 1].row, hd[nd - 1].row);
    const int32_t reach = Scale_SpacePercent(150);
    if (ytop - Findstem_Top(IdOf(up).index).row < reach ||
        Findstem_Bottom(IdOf(down).index).row - ybot < reach) {
        return;
    }
    if (HoldAlone(hu, nu, up, down) && HoldAlone(hd, nd, up, down)) {
        SplitSharedHeads(up, hu, nu, down, hd, nd);
    } else {
        AssignSharedHeads(up, hu, nu, down, hd, nd);
    }
}

}  // namespace

void Ambig_SplitDoubleStems() {
    std::vector<int> doubles;
    Mocg_ForEachLive(CollectDoubleStem, &doubles);
    for (int stem : doubles) {
        SplitDoubleStem(stem);
    }
}

void Ambig_SeparateVoices() {
    Mocg_ForEachLive(SeparateVoices, nullptr);
}

void Ambig_Final() {
    Ambig_SplitDoubleStems();
    EngineTrace();
    Ambig_SeparateVoices();
    EngineTrace();
    g_ambig.finalMode = true;
    Ambig_ResolveConflicts(1);
}
