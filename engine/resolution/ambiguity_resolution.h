// Ambiguity resolution on the object graph. The finders over-generate: a page yields candidates that
// explain the same ink in incompatible ways. These stages prune objects that lack a partner they need,
// decide conflicts between alternatives by their probabilities (clearest first, a neighbourhood frozen
// until the next cycle once something in it changed), hand the unsure objects to symbol recognition as
// atoms with everything sure erased from the page, drop what stays improbable, and last cut the stems
// that serve two voices at once and share noteheads out between an up-stem and a down-stem.
//
// Page pipeline order: Ambig_Prune(1) on the new graph; (page copy saved, stave lines erased)
// Ambig_SeparateUnsure; (components labelled, page restored, symbols recognised and linked)
// Ambig_Resolve(1); Ambig_DropImprobable; Ambig_Final. Ambig_Free with the page's other data.
#pragma once

#include <cstdint>

struct MocgNode;

// Node marks: A (the graph's mark) sets an object apart as unsure; B (the graph's visited flag) freezes the
// neighbourhood of a decision for the rest of its cycle.

// The conflict rules look at no more noteheads on one stem, nor stems on one notehead.
inline constexpr int kAmbigMostStemHeads = 30;

// Pruning passes until one deletes nothing; with deleteObjects the objects go with their nodes.
void Ambig_Prune(int deleteObjects);
// Prunes, then resolves conflicts cycle by cycle until a cycle finds none.
void Ambig_ResolveConflicts(int deleteObjects);
void Ambig_Resolve(int deleteObjects);
// Deletes (with their objects) the nodes of probability below one half, then prunes.
void Ambig_DropImprobable();
// Erases the sure objects from the page image and makes atoms of the unsure ones; the graph is left as
// it was.
void Ambig_SeparateUnsure();
// Splits double stems, shares noteheads out between two stems and resolves a last time in final mode.
void Ambig_Final();
// Frees the page's resolution state and leaves final mode.
void Ambig_Free();

struct AmbigStemHead {
    MocgNode* head;
    int32_t row;
    int16_t fromStem;  // the class the stem gives the notehead: 9 top end, 10 bottom end, 11 between
    int16_t toStem;    // the class the notehead gives the stem: 4 at its left, 6 at its right
    int32_t weight;
};
// The stem's noteheads of positive weight, the first kAmbigMostStemHeads in link order, sorted by row
// (equal rows keep their link order); answers how many were written.
int Ambig_StemHeads(const MocgNode* stem, AmbigStemHead* out);
bool Ambig_IsDoubleStem(const MocgNode* stem);
// Notehead a left of the stem's middle, b right of it, b on a's stave position or one below.
bool Ambig_IsStraddlingPair(const MocgNode* a, const MocgNode* stem, const MocgNode* b);
// Whether the stem rises from a notehead at row y: decided by its best noteheads at either end, else by
// whether its middle lies above y.
bool Ambig_IsUpStem(const MocgNode* stem, int32_t y);

// What a page run leaves behind, for tests and the probe.
bool Ambig_IsFinalMode();
int32_t Ambig_PairCount();
struct AmbigPair {
    int32_t stem;
    int32_t head;
};
AmbigPair Ambig_Pair(int32_t i);
// The largest number of conflicts one cycle held so far on this page.
int32_t Ambig_ConflictCapacity();
