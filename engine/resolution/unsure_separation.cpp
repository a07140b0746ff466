// Setting the unsure objects apart before symbol recognition. The graph is resolved tentatively on a
// saved copy; what stays sure is erased from the page image, what stays unsure goes to the recogniser as
// atoms, so that a notehead that may be part of a clef or a rest, or a stem that may be a flat's stroke,
// is read again with its neighbours. The graph itself is put back as it was.
#include <algorithm>
#include <cstdlib>

#include "engine/engine_fatal.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heap_arena.h"
#include "engine/maths/bit_streams.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/pixel_erase.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/staff_space_scale.h"
#include "engine/resolution/ambiguity_resolution.h"
#include "engine/resolution/object_probabilities.h"
#include "engine/resolution/resolution_state.h"
#include "engine/symbols/symbol_atoms.h"

namespace {

constexpr int32_t kPartCost = 50000;  // an atom that is only read together with its partner
constexpr int32_t kWholeAtom = 1;
constexpr int32_t kPartAtom = 2;
// Both updates of a stem and its notehead must lie strictly above this probability, so a pair at
// exactly 0.9 is still unsure.
constexpr double kSure = 0.9;
// Percent of a space: the farthest a grace note's head lies from its stem's end.
constexpr int32_t kGraceHeadFromStemEndPercent = 50;

MocgId IdOf(const MocgNode* node) {
    return Mocg_NodeId(node);
}
int KindOf(const MocgNode* node) {
    return Mocg_NodeId(node).kind;
}

// First marks, for objects that can be judged without walking the stems. Noteheads joined to a
// stem are left to ExamineStem, and beams, ledger lines and words are never marked here. A kind
// outside the list stops the engine, so a new kind in the graph needs a case here and in
// EraseSure.
void MarkUnsure(MocgNode* node, void*) {
    const MocgId id = IdOf(node);
    switch (id.kind) {
        case kMocgNotehead: {
            bool anyStem = false;
            for (int i = 0; i < Mocg_EdgeCount(node) && !anyStem; ++i) {
                // A link of weight zero or less does not count as a stem, so a notehead with only
                // such links is marked as stemless.
                anyStem = Mocg_EdgeCost(node, i) > 0 && KindOf(Mocg_EdgeTarget(node, i)) == kMocgStem;
            }
            if (!anyStem) {
                Mocg_SetMark(node);
            }
            return;
        }
        case kMocgSlur:
            // A slur is unsure when it spans at most three spaces from end to end: with a space of
            // 20, one 60 columns wide is marked and one 61 wide is not.
            if (std::abs(Findslur_End(id.index).column - Findslur_Start(id.index).column) <=
                Scale_SpacePercent(300)) {
                Mocg_SetMark(node);
            }
            return;
        case kMocgBarLine:
            if (!Findbarl_IsLinked(id.index)) {
                Mocg_SetMark(node);
            }
            return;
        case kMocgStem:
        case kMocgBeam:
        case kMocgLedger:
        case kMocgTextWord:
        case kMocgLyricWord:
            return;
        default:
            EngineStop(kEngineTagBadArgument);
    }
}

void CountStem(MocgNode* node, void*) {
    g_ambig.stemCount += KindOf(node) == kMocgStem ? 1 : 0;
}

// The list starts with a slot a live stem and grows when unsure stems hold more noteheads than that.
void AppendPair(int32_t stem, int32_t head) {
    if (g_ambig.pairCount >= g_ambig.pairCapacity) {
        // The step keeps the growth above zero even when no live stem was counted; with many stems
        // the list grows by a slot for each of them at once.
        const int32_t grown = g_ambig.pairCapacity + std::max(g_ambig.stemCount, kAmbigListStep);
        // StartPairs leaves the list null when there are no live stems, so the first growth has to
        // allocate rather than resize.
        const bool ok = g_ambig.pairs == nullptr
                            ? Heap_AllocZeroOf(g_ambig.pairs, int64_t{grown} * int64_t{sizeof(AmbigPair)})
                            : Heap_ResizeOf(g_ambig.pairs, g_ambig.pairCapacity, grown);
        if (!ok) {
            EngineStop(kEngineTagNoMemory);
        }
        g_ambig.pairCapacity = grown;
    }
    g_ambig.pairs[g_ambig.pairCount++] = AmbigPair{stem, head};
}

// Drops the list of an earlier run and sizes the new one from the stems still live, so it has to
// run after the conflicts are resolved and before ExamineStem appends.
void StartPairs() {
    Heap_FreeOf(g_ambig.pairs);
    g_ambig.pairCapacity = 0;
    g_ambig.pairCount = 0;
    g_ambig.stemCount = 0;
    Mocg_ForEachLive(CountStem, nullptr);
    if (g_ambig.stemCount > 0) {
        if (!Heap_AllocZeroOf(g_ambig.pairs, int64_t{g_ambig.stemCount} * int64_t{sizeof(AmbigPair)})) {
            EngineStop(kEngineTagNoMemory);
        }
        g_ambig.pairCapacity = g_ambig.stemCount;
    }
}

// The head type of the best notehead at an end of the stem, else of the best notehead on it; -1 without
// noteheads.
int MainHeadType(const MocgNode* stem) {
    AmbigStemHead heads[kAmbigMostStemHeads];
    const int n = Ambig_StemHeads(stem, heads);
    int best = -1, bestAtEnd = -1;
    int32_t bestCost = 0, bestAtEndCost = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t cost = Findhead_NormCost(IdOf(heads[i].head).index);
        if (best < 0 || cost < bestCost) {
            best = i;
            bestCost = cost;
        }
        // Labels 9 and 10 are a notehead at the stem's top and bottom. One of these wins over a
        // cheaper notehead between them: an end head of cost 300 is chosen before a middle one of
        // 100. On equal costs the first found stays.
        if ((heads[i].fromStem == 9 || heads[i].fromStem == 10) && (bestAtEnd < 0 || cost < bestAtEndCost)) {
            bestAtEnd = i;
            bestAtEndCost = cost;
        }
    }
    const int chosen = bestAtEnd >= 0 ? bestAtEnd : best;
    return chosen < 0 ? -1 : Findhead_Type(IdOf(heads[chosen].head).index);
}

bool IsMainTypeHead(const MocgNode* node, int mainType) {
    const MocgId id = IdOf(node);
    return id.kind == kMocgNotehead && Findhead_Type(id.index) == mainType;
}

bool Excludes(const MocgNode* a, const MocgNode* b) {
    for (int i = 0; i < Mocg_EdgeCount(a); ++i) {
        if (Mocg_EdgeTarget(a, i) == b && Mocg_EdgeLabel(a, i) == kMocgAssociation) {
            return true;
        }
    }
    return false;
}

// A grace note's head lies at its stem's end. A small head further along a stem with no other head on it (the
// thick middle stroke of a crotchet rest, read as a head and a stem through it) is read again with its
// neighbours.
bool GraceHeadOffItsStemsEnds(const MocgNode* stem, const MocgNode* head) {
    const StemRecord& s = Findstem_Record(IdOf(stem).index);
    const int32_t row = Findhead_Row(IdOf(head).index);
    const int32_t reach = Scale_SpacePercent(kGraceHeadFromStemEndPercent);
    // Both distances must exceed the reach. On a stem from row 60 to 150 with a space of 20 the
    // reach is 10: a head at row 70 is exactly 10 from the top and counts as at the end, while one
    // at row 78 is 18 and 72 away and is off both ends.
    return std::abs(row - s.topRow) > reach && std::abs(s.bottomRow - row) > reach;
}

// A stem is sure when it is double, carries two noteheads that can stand together, or has a beam
// that is not short. Failing these, it is judged with its first notehead of the main type alone.
// Nodes of another head type have no say.
bool IsSureStem(const MocgNode* stem, int mainType) {
    if (Ambig_IsDoubleStem(stem)) {
        return true;
    }
    const MocgNode* first = nullptr;
    int32_t firstWeight = 0;
    int compatible = 0;
    bool longBeam = false;
    for (int i = 0; i < Mocg_EdgeCount(stem); ++i) {
        const MocgNode* other = Mocg_EdgeTarget(stem, i);
        if (IsMainTypeHead(other, mainType)) {
            if (first == nullptr) {
                first = other;
                firstWeight = Mocg_EdgeCost(stem, i);
            }
            // The first notehead is compared with itself too and so counts as one. Later ones are
            // tested against the first only: a chord of two gives 2 and makes the stem sure, three
            // that exclude each other give 1 and do not.
            compatible += Excludes(first, other) ? 0 : 1;
        } else if (KindOf(other) == kMocgBeam && Mocg_EdgeCost(stem, i) > 0 &&
                   !Findbeam_IsShort(IdOf(other).index)) {
            longBeam = true;
        }
    }
    if (compatible > 1 || longBeam) {
        return true;
    }
    // A stem with no notehead of the main type gets here unless it is double or has a long beam,
    // and it stops the engine. Stems without noteheads must therefore be pruned before the
    // marking.
    if (first == nullptr) {
        EngineStop(kEngineTagFatal);
    }
    // This comes after the chord and beam tests, so a small head on a beamed stem or in a chord is
    // not sent back, and before the probabilities, so a high one cannot keep it.
    if (mainType == kHeadGrace && GraceHeadOffItsStemsEnds(stem, first)) {
        return false;
    }
    const double ps = Ambig_OwnProbability(stem), ph = Ambig_OwnProbability(first);
    // Each of the two is updated by the other over the same link weight, and both results must
    // pass: a strong stem does not carry a doubtful notehead.
    return Ambig_Update(ps, ph, firstWeight) > kSure && Ambig_Update(ph, ps, firstWeight) > kSure;
}

// The notehead is held by another stem well enough: the last other stem it links to, whatever the link.
bool OtherStemSupports(const MocgNode* head, const MocgNode* stem) {
    int last = -1;
    for (int i = 0; i < Mocg_EdgeCount(head); ++i) {
        const MocgNode* other = Mocg_EdgeTarget(head, i);
        if (other != stem && KindOf(other) == kMocgStem) {
            last = i;
        }
    }
    if (last < 0) {
        return false;
    }
    // Only the notehead's own update counts here; the other stem need not be sure itself.
    const double x = Ambig_OwnProbability(head);
    return Ambig_Update(x, Ambig_OwnProbability(Mocg_EdgeTarget(head, last)), Mocg_EdgeCost(head, last)) >
           kSure;
}

// Turns the verdict on one stem into marks and pairs. Noteheads of another type than the main one
// are passed over, keeping whatever mark they have.
void ExamineStem(MocgNode* stem, void*) {
    if (KindOf(stem) != kMocgStem) {
        return;
    }
    const int mainType = MainHeadType(stem);
    const bool sure = IsSureStem(stem, mainType);
    for (int i = 0; i < Mocg_EdgeCount(stem); ++i) {
        MocgNode* head = Mocg_EdgeTarget(stem, i);
        if (!IsMainTypeHead(head, mainType)) {
            continue;
        }
        if (sure) {
            Mocg_ClearMark(head);
            continue;
        }
        // The stem is marked even if other stems hold all its noteheads. It then gets no pair, so
        // it is neither erased nor made an atom and its ink stays on the page.
        Mocg_SetMark(stem);
        if (!OtherStemSupports(head, stem)) {
            Mocg_SetMark(head);
            AppendPair(IdOf(stem).index, IdOf(head).index);
        }
    }
}

void EraseObject(int kind, int index) {
    EraseShape shape;
    Pixerase_Outline(kind, index, &shape);
    Pixerase_EraseShape(shape.runCount, shape.runs, shape.triangleCount, shape.triangles);
    Pixerase_FreeShape(&shape);
}

// Takes the unmarked objects' ink off the page. It must run before the atoms are cut, or strokes
// of sure objects that cross an unsure one would be cut out with it. Words keep their ink.
void EraseSure(MocgNode* node, void*) {
    if (Mocg_IsMarked(node)) {
        return;
    }
    const MocgId id = IdOf(node);
    switch (id.kind) {
        case kMocgStem:
        case kMocgNotehead:
        case kMocgSlur:
        case kMocgBarLine:
            EraseObject(id.kind, id.index);
            return;
        case kMocgBeam:
            Findbeam_Erase(id.index);
            return;
        case kMocgLedger:
            Findledg_Erase(id.index);
            return;
        case kMocgTextWord:
        case kMocgLyricWord:
            return;
        default:
            EngineStop(kEngineTagBadArgument);
    }
}

// The atom takes the picture's pixels over.
int32_t AddAtom(ObjectImage& image, int32_t cost, int32_t kind) {
    const int32_t atom = Fssatoms_Add(image.top, image.left, image.height, image.width, image.pixels,
                                      image.kind, image.index, cost, kind);
    // The buffer now has one owner, the atom; clearing the pointer keeps it from being freed
    // through the picture as well.
    image.pixels = nullptr;
    return atom;
}

void PairAtoms() {
    for (int32_t k = 0; k < g_ambig.pairCount; ++k) {
        const AmbigPair pair = g_ambig.pairs[k];
        // Cutting takes the ink off the page, so the order matters: pixels shared by the two go to
        // the stem. When a stem has several pairs, the first takes its ink and the later noteheads
        // come out as whole atoms with their own cost.
        ObjectImage stem = Pixerase_CutObject(kMocgStem, pair.stem);
        ObjectImage head = Pixerase_CutObject(kMocgNotehead, pair.head);
        const int32_t stemCost = Findstem_Cost(pair.stem), headCost = Findhead_NormCost(pair.head);
        if (stem.pixels != nullptr && head.pixels != nullptr) {
            const int32_t a = AddAtom(stem, kPartCost, kPartAtom);
            const int32_t b = AddAtom(head, kPartCost, kPartAtom);
            // Each part alone carries the high part cost, and the real cost sits on the pair: a
            // stem of 1100 with a notehead of 1000 gives 1050.
            Fssatoms_AddPair(a, b, (headCost + stemCost) / 2);
        } else if (stem.pixels != nullptr) {
            AddAtom(stem, stemCost, kWholeAtom);
        } else if (head.pixels != nullptr) {
            AddAtom(head, headCost, kWholeAtom);
        }
    }
}

void HeadAtoms(int head) {
    ObjectImage image = Pixerase_CutObject(kMocgNotehead, head);
    if (image.pixels == nullptr) {
        // No ink is left for a notehead that PairAtoms has already cut; it is still marked, and
        // this return keeps it from becoming a second atom.
        return;
    }
    const int32_t cost = Findhead_NormCost(head);
    const ConcompRecord whole{image.top, image.left, image.height, image.width, image.pixels, -1, -1};
    ConcompRecord left{}, right{};
    if (Bits_SplitAtGap(whole, &left, &right) != 1) {
        AddAtom(image, cost, kWholeAtom);
        return;
    }
    // The two halves have buffers of their own, which the atoms take over, so the uncut picture
    // can go. Without a split it is the picture's own buffer that the atom keeps.
    Pixerase_FreeImage(&image);
    const int32_t a = Fssatoms_Add(left.top, left.left, left.height, left.width, left.bits, kMocgNotehead,
                                   head, kPartCost, kPartAtom);
    const int32_t b = Fssatoms_Add(right.top, right.left, right.height, right.width, right.bits,
                                   kMocgNotehead, head, kPartCost, kPartAtom);
    // Both parts belong to the same notehead, so the pair carries its full cost, not a mean.
    Fssatoms_AddPair(a, b, cost);
}

void SingleAtoms(MocgNode* node, void*) {
    if (!Mocg_IsMarked(node)) {
        return;
    }
    const MocgId id = IdOf(node);
    if (id.kind < 1 || id.kind > 7) {
        EngineStop(kEngineTagBadArgument);
    }
    // Marked stems pass through without an atom, because PairAtoms has already dealt with them.
    if (id.kind == kMocgNotehead) {
        HeadAtoms(id.index);
    } else if (id.kind == kMocgSlur || id.kind == kMocgBarLine) {
        ObjectImage image = Pixerase_CutObject(id.kind, id.index);
        if (image.pixels != nullptr) {
            AddAtom(image, Ambig_NormCost(id.kind, id.index), kWholeAtom);
        }
    }
}

void ClearMarks(MocgNode* node, void*) {
    Mocg_ClearMark(node);
}

}  // namespace

// Works on the graph as it stands, so the conflicts should be resolved first. Old marks are
// cleared before new ones are set, since the later stages read a mark as unsure whatever set it.
void Ambig_MarkUnsureObjects() {
    Mocg_ForEachLive(ClearMarks, nullptr);
    Mocg_ForEachLive(MarkUnsure, nullptr);
    EngineTrace();
    StartPairs();
    Mocg_ForEachLive(ExamineStem, nullptr);
    EngineTrace();
}

// The order is fixed: save, resolve, mark, erase the sure objects, cut the pairs, cut the single
// objects, restore. Pairs go before single objects so that a notehead is read with its stem and
// not alone. Restoring brings back deleted nodes and old marks, while the changed page and the
// atoms remain; atoms name their owners by kind and index, which stay valid in the restored graph.
void Ambig_SeparateUnsure() {
    Mocg_Save();
    Ambig_ResolveConflicts(0);
    Ambig_MarkUnsureObjects();
    Mocg_ForEachLive(EraseSure, nullptr);
    EngineTrace();
    PairAtoms();
    Mocg_ForEachLive(SingleAtoms, nullptr);
    EngineTrace();
    Mocg_Restore();
}
