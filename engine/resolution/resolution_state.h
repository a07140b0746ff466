// The state the resolution stages share across their files: the conflict list of the current cycle, the
// pair list of the unsure stems and their noteheads, and the flags of the page run.
#pragma once

#include <cstdint>

#include "engine/resolution/ambiguity_resolution.h"

struct AmbigConflict {
    uint8_t kind;      // 0 delete node, 1 cut the link between node and second
    MocgNode* node;    // the loser, or the first node of the link
    MocgNode* second;  // the link's second node; null for a deletion
    double score;      // how clearly the decision stands
};

inline constexpr int32_t kAmbigListStep = 1000;

struct AmbigState {
    AmbigConflict* conflicts = nullptr;
    int32_t conflictCapacity = 0;
    int32_t conflictCount = 0;
    AmbigPair* pairs = nullptr;
    int32_t pairCapacity = 0;
    int32_t pairCount = 0;
    int32_t stemCount = 0;
    bool changed = false;    // a prune pass deleted something
    bool finalMode = false;  // double stems lose their exemption, shared noteheads are weighed
};
extern AmbigState g_ambig;

// One conflict cycle in two halves: gathering every conflict of the live graph into the list, then
// sorting it and applying the decisions down to the threshold 0.9 x (largest score) - 0.1. The second
// answers whether anything changed.
void Ambig_FindConflicts();
bool Ambig_ApplyConflicts(int deleteObjects);

// The middle of setting the unsure objects apart, on the live graph as it stands: marks the unsure
// objects (mark A) and fills the pair list of unsure stems and their noteheads.
void Ambig_MarkUnsureObjects();

// The first two steps of the final stage: cutting every double stem in two, and sharing the noteheads of
// an up-stem and a down-stem out between them.
void Ambig_SplitDoubleStems();
void Ambig_SeparateVoices();

// The notehead's best stem linked with the given class from the notehead (4 stem at its left, 6 at its
// right): the first of lowest positive weight; null when none.
MocgNode* Ambig_BestStemOfHead(const MocgNode* head, int label);
