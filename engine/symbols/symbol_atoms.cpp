// The atom and pair tables. Pairs are looked up far more often than they are added, so the table is kept
// sorted by (a, b) and sorted again only on the first search after an addition.
#include "engine/symbols/symbol_atoms.h"

#include <algorithm>

#include "engine/engine_array.h"
#include "engine/heap_arena.h"

namespace {

// The order matters: (a, b) and (b, a) are different pairs.
struct AtomPair {
    int32_t a, b, cost;
};

struct AtomState {
    EngineArray<FssAtom> atoms;
    EngineArray<AtomPair> pairs;
    // True while the pairs stand in (a, b) order, as an empty table does. Fssatoms_AddPair clears
    // it and FindPair sets it again.
    bool pairsSorted = true;
};
AtomState g_atoms;

// The slot answered is a reference into the table, to be filled at once: the next append may move
// the records.
template <typename Record>
Record& Append(EngineArray<Record>& t, int32_t step) {
    if (t.records == nullptr || t.count >= t.capacity) {
        const int32_t grown = t.capacity + step;
        const bool ok = t.records == nullptr ? Heap_AllocZeroOf(t.records, int64_t{grown} * sizeof(Record))
                                             : Heap_ResizeOf(t.records, t.capacity, grown);
        if (!ok) {
            EngineStop(kEngineTagNoMemory);
        }
        t.capacity = grown;
    }
    return t.AppendSlot();
}

const AtomPair* FindPair(int32_t a, int32_t b) {
    EngineArray<AtomPair>& t = g_atoms.pairs;
    if (t.count == 0) {
        return nullptr;
    }
    const auto before = [](const AtomPair& x, const AtomPair& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    };
    if (!g_atoms.pairsSorted) {
        // Stable, so a pair registered twice keeps its order of arrival and the search below finds
        // the earliest cost.
        std::stable_sort(t.records, t.records + t.count, before);
        g_atoms.pairsSorted = true;
    }
    const AtomPair key{a, b, 0};
    const AtomPair* end = t.records + t.count;
    const AtomPair* found = std::lower_bound(static_cast<const AtomPair*>(t.records), end, key, before);
    // The search gives the first pair not before the key, which may be the end or another pair:
    // looking for (2, 5) may land on (2, 7).
    return found != end && found->a == a && found->b == b ? found : nullptr;
}

}  // namespace

// The atom takes over the pixels, which Fssatoms_FreeAll later frees: they must come from the
// engine heap and belong to no other atom.
int32_t Fssatoms_Add(int32_t top, int32_t left, int32_t height, int32_t width, uint32_t* pixels,
                     int32_t ownerKind, int32_t ownerIndex, int32_t forcedCost, int32_t known) {
    FssAtom& atom = Append(g_atoms.atoms, kFssAtomStep);
    const int32_t number = g_atoms.atoms.count - 1;
    atom = FssAtom{top, left, height, width, pixels, ownerKind, ownerIndex, forcedCost, known, number};
    return number;
}

void Fssatoms_AddPair(int32_t a, int32_t b, int32_t cost) {
    Append(g_atoms.pairs, kFssAtomStep) = AtomPair{a, b, cost};
    g_atoms.pairsSorted = false;
}

int32_t Fssatoms_Count() {
    return g_atoms.atoms.count;
}

const FssAtom& Fssatoms_Get(int32_t i) {
    return g_atoms.atoms.At(i);
}

EngineBox Fssatoms_Box(int32_t i) {
    const FssAtom& a = g_atoms.atoms.At(i);
    return EngineBox{a.left, a.top, a.left + a.width, a.top + a.height};
}

bool Fssatoms_IsKnown(int32_t i) {
    return g_atoms.atoms.At(i).known == 1;
}

bool Fssatoms_HasPair(int32_t a, int32_t b) {
    return FindPair(a, b) != nullptr;
}

// Stops on a pair that was never registered, so ask Fssatoms_HasPair first where that can happen.
int32_t Fssatoms_PairValue(int32_t a, int32_t b) {
    const AtomPair* p = FindPair(a, b);
    if (p == nullptr) {
        EngineStop(kEngineTagBadArgument);
    }
    return p->cost;
}

int Fssatoms_PixelAt(const FssAtom& atom, int32_t row, int32_t column) {
    const int32_t r = row - atom.top, c = column - atom.left;
    if (atom.pixels == nullptr || r < 0 || c < 0 || r >= atom.height || c >= atom.width) {
        return 0;
    }
    // Rows follow one another without padding: at width 10, row 3 and column 4 make bit 34, which
    // is bit 2 of word 1.
    const int64_t bit = int64_t{r} * atom.width + c;
    return (atom.pixels[bit >> 5] >> (bit & 31)) & 1;
}

void Fssatoms_FreeAll() {
    EngineArray<FssAtom>& t = g_atoms.atoms;
    // The pixels go first, since the records about to be freed hold the only pointers to them kept
    // here.
    for (int32_t i = 0; i < t.count; ++i) {
        Heap_FreeOf(t.records[i].pixels);
    }
    Heap_FreeOf(t.records);
    Heap_FreeOf(g_atoms.pairs.records);
    g_atoms = AtomState{};
}
