// The stave-group pipeline and its clean-up passes.
#include "recognition/reading/stave_group.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "recognition/reading/arcs_lines.h"
#include "recognition/reading/recog_task.h"
#include "recognition/recog_state.h"

// Cleans and completes what was read from one group of staves by running a fixed sequence of
// stages over shared arrays of symbols, notes, arcs and texts. StaveGroup_Run wraps the caller's
// arrays in a context and hands it to each stage, which is either a pass written below or a hook
// from this table. The passes delete records in place and later records move down, so an index
// held across a removal has to be corrected. The overlap pass addresses symbols, notes and heads
// alike by a kind number and an index, and the count, stave, cost, clash and removal functions all
// share that numbering.
StaveGroupHooks StaveGroupStages;

namespace {

// A symbol's contextScore or a note's support at or above this exempts it from the clash test and
// from several of the removal passes.
constexpr int16_t kProtected = 100;
// In the overlap pass the dearer side loses. These two values swamp the ordinary costs built from
// doubt, so they mean a near certain loss and a near certain win.
constexpr int32_t kCostHigh = 65536;
constexpr int32_t kCostLow = -65536;
constexpr int32_t kBarlineSlots = 16;
// More than 7 of the 16 slots, so from 8 on, stems must cover at least half of the barline's
// height.
constexpr int32_t kBarlineCoveredAbove = 7;
constexpr uint8_t kTextKindTempo = 8;

bool IsClef(int kind) {
    return kind >= 1 && kind <= 8;
}
bool IsKey(int kind) {
    return kind == 16 || kind == 17;
}
bool IsBarline(int kind) {
    return kind >= 48 && kind <= 57;
}
bool IsTimeDigit(int kind) {
    return kind >= 32 && kind <= 41;
}
bool IsTimeElement(int kind) {
    return kind >= 32 && kind <= 43;
}
// Kinds 2 to 5 all index the notes array. They differ only in the rules applied to them, such as
// cost and which pairs may clash.
bool IsNoteRole(int kind) {
    return kind >= 2 && kind <= 5;
}
// Objects that are removed together share a class: the four note roles are one array.
int ClassOf(int kind) {
    return IsNoteRole(kind) ? 2 : kind;
}

PageArrays& Arrays(const StaveGroupContext* g) {
    return *g->arrays;
}

// Records carry their stave's number within the group, while the stave table is indexed for the
// whole page. Callers treat a negative result as a stave that was not found and must test it
// before reading the table.
int32_t StaveIndex(const StaveGroupContext* g, int32_t inGroup) {
    return FindStaveInGroup(g->staves, *g->staveCount, g->first, inGroup);
}

// The stave scale unit: about 4 % of the stave height, at least 1.
int32_t ScaleUnit(const StaveRecord& s) {
    // Adding 12 before dividing by 25 rounds to the nearest unit: a height of 100 gives 112 / 25 =
    // 4, and a height of 10 gives 0, which is raised to 1.
    return std::max(1, (s.bottomY - s.topY + 12) / 25);
}

// A note has stem lengths for both sides, and stemRight picks the one that counts. The length is
// in stave spaces, so callers multiply it by a space in pixels.
int32_t UpLength(const NoteRecord& n) {
    return n.stemRight ? n.stemLength[kStemUpRight] : n.stemLength[kStemUpLeft];
}
int32_t DownLength(const NoteRecord& n) {
    return n.stemRight ? n.stemLength[kStemDownRight] : n.stemLength[kStemDownLeft];
}

// Type 1 is a symbol, type 3 a note with its stem, and other types a note's bare box. The hook,
// when set, replaces the whole calculation. An x0 of -1 is read by the clash test as having no
// extent.
ObjectExtent Extent(const StaveGroupContext* g, int type, int32_t index) {
    if (StaveGroupStages.symbolExtent != nullptr) {
        return StaveGroupStages.symbolExtent(g, type, index);
    }
    ObjectExtent e;
    const PageArrays& a = Arrays(g);
    if (type == 1) {
        const SymbolRecord& s = a.symbols[index];
        const int32_t t = StaveIndex(g, s.staveInGroup);
        if (t < 0)
            return e;
        e.x0 = s.left;
        e.x1 = s.right;
        // Symbols store their height as stave codes, which are turned into page positions at the
        // symbol's left edge.
        e.y0 = Stave_YOfQuarterStep(g->staves, *g->staveCount, t, s.left, s.topCode);
        e.y1 = Stave_YOfQuarterStep(g->staves, *g->staveCount, t, s.left, s.bottomCode);
        // The overlap tests compare y0 with y1 and need them in ascending order.
        if (e.y1 < e.y0)
            std::swap(e.y0, e.y1);
        return e;
    }
    const NoteRecord& n = a.notes[index];
    e.x0 = n.left;
    e.x1 = n.right;
    e.y0 = n.top;
    e.y1 = n.bottom;
    if (type == 3 && n.value < 7) {
        const int32_t h = std::max<int32_t>(n.space, 1);
        if (n.stemDown) {
            // The head takes one space and the stem its length in further spaces: with top 100,
            // space 10 and length 3 the box ends at 140. An upward stem of the same length would
            // start it at 70.
            e.y1 = n.top + h + h * DownLength(n);
        } else {
            e.y0 = n.top - h * UpLength(n);
        }
    }
    return e;
}

struct HeadRef {
    int32_t note = -1;
    int32_t head = -1;
};

// Heads are numbered through all notes in order. With 2, 0 and 3 heads on the first three notes,
// index 3 is head 1 of the third note. A number past the last head gives a note of -1.
HeadRef HeadAt(const StaveGroupContext* g, int32_t index) {
    const PageArrays& a = Arrays(g);
    for (int32_t n = 0; n < a.noteCount; ++n) {
        const int32_t heads = std::clamp<int32_t>(a.notes[n].markCount, 0, kMaxMarks);
        if (index < heads)
            return HeadRef{n, index};
        index -= heads;
    }
    return HeadRef{};
}

// A head has its own left and right edges but borrows top and bottom from its note. The note roles
// all use the box without the stem.
ObjectExtent ObjectExtentOf(const StaveGroupContext* g, int kind, int32_t index) {
    if (kind == 1)
        return Extent(g, 1, index);
    if (IsNoteRole(kind))
        return Extent(g, 2, index);
    const HeadRef h = HeadAt(g, index);
    ObjectExtent e;
    if (h.note < 0)
        return e;
    const NoteRecord& n = Arrays(g).notes[h.note];
    e.x0 = n.marks[h.head].left;
    e.x1 = n.marks[h.head].right;
    e.y0 = n.top;
    e.y1 = n.bottom;
    return e;
}

// Gives null for a symbol and for a head number that no note holds, so callers have to check
// before using it.
const NoteRecord* NoteOf(const StaveGroupContext* g, int kind, int32_t index) {
    if (IsNoteRole(kind))
        return &Arrays(g).notes[index];
    if (kind == 6) {
        const HeadRef h = HeadAt(g, index);
        return h.note >= 0 ? &Arrays(g).notes[h.note] : nullptr;
    }
    return nullptr;
}

// One entry of a removal log. Each index is the one that was valid at the moment of that removal,
// so the entries must be replayed in order.
struct Removed {
    int cls;
    int32_t index;
};

// Removes one object and whatever depends on it, and logs every removal so that the caller can
// correct the indices it still holds. An index outside the array removes and logs nothing.
void RemoveTracked(StaveGroupContext* g, int kind, int32_t index, std::vector<Removed>* removed) {
    PageArrays& a = Arrays(g);
    if (kind == 6) {
        const HeadRef h = HeadAt(g, index);
        if (h.note < 0)
            return;
        NoteRecord& n = a.notes[h.note];
        std::move(n.marks + h.head + 1, n.marks + n.markCount, n.marks + h.head);
        --n.markCount;
        removed->push_back({6, index});
        return;
    }
    if (IsNoteRole(kind)) {
        if (index < 0 || index >= a.noteCount)
            return;
        Notes_RemoveAt(a.notes, &a.noteCount, index);
        removed->push_back({2, index});
        return;
    }
    if (index < 0 || index >= a.symbolCount)
        return;
    // A copy is needed, because the removal puts another record in this slot while the kind, stave
    // and position are still used below.
    const SymbolRecord gone = a.symbols[index];
    Symbols_RemoveAt(a.symbols, &a.symbolCount, index);
    removed->push_back({1, index});
    if (!IsClef(gone.kind) && gone.kind != 56)
        return;
    // The key signature that follows a clef belongs to it: up to the next clef (or kind 56) on the stave.
    int32_t limit = INT32_MAX;
    // Finds the nearest following clef or kind 56 on the same stave. With the removed clef at 10
    // and the next at 200, a key signature from 30 to 60 goes too, while one starting at 210
    // stays.
    for (int32_t i = 0; i < a.symbolCount; ++i) {
        const SymbolRecord& s = a.symbols[i];
        if (s.staveInGroup == gone.staveInGroup && (IsClef(s.kind) || s.kind == 56) && s.left > gone.left) {
            limit = std::min<int32_t>(limit, s.left);
        }
    }
    for (int32_t i = 0; i < a.symbolCount;) {
        const SymbolRecord& s = a.symbols[i];
        if (IsKey(s.kind) && s.staveInGroup == gone.staveInGroup && s.left > gone.left && s.right < limit) {
            Symbols_RemoveAt(a.symbols, &a.symbolCount, i);
            // The index is not advanced, since the next symbol now stands in this slot.
            removed->push_back({1, i});
            continue;
        }
        ++i;
    }
}

// A clashing object with its cost as it was when the rivals were gathered. Its index turns to -1
// once it has been removed along with another object.
struct Rival {
    int kind;
    int32_t index;
    int32_t cost;
};

}  // namespace

// Head counts are clamped exactly as in HeadAt, so each number below the total leads to a head
// there.
int32_t StaveGroup_ObjectCount(const StaveGroupContext* g, int kind) {
    const PageArrays& a = Arrays(g);
    if (kind == 1)
        return a.symbolCount;
    if (IsNoteRole(kind))
        return a.noteCount;
    int32_t heads = 0;
    for (int32_t n = 0; n < a.noteCount; ++n)
        heads += std::clamp<int32_t>(a.notes[n].markCount, 0, kMaxMarks);
    return heads;
}

int32_t StaveGroup_ObjectStave(const StaveGroupContext* g, int kind, int32_t index) {
    if (kind == 1)
        return Arrays(g).symbols[index].staveInGroup;
    const NoteRecord* n = NoteOf(g, kind, index);
    return n != nullptr ? n->staveInGroup : -1;
}

// Objects on the same stave or on directly neighbouring staves can clash, and those further apart
// are not compared.
bool StaveGroup_StavesNear(const StaveGroupContext* g, int kindA, int32_t a, int kindB, int32_t b) {
    return std::abs(StaveGroup_ObjectStave(g, kindA, a) - StaveGroup_ObjectStave(g, kindB, b)) < 2;
}

// Ranks an object for the overlap pass: the higher the cost, the readier it is to go. Doubt raises
// it, while support from the surroundings lowers it.
int32_t StaveGroup_ObjectCost(const StaveGroupContext* g, int kind, int32_t i) {
    const PageArrays& a = Arrays(g);
    switch (kind) {
        case 1: {
            const SymbolRecord& s = a.symbols[i];
            if (s.doubt > 5)
                return kCostHigh;
            if (IsKey(s.kind))
                return kCostLow;
            if (IsClef(s.kind)) {
                const int32_t t = StaveIndex(g, s.staveInGroup);
                // The start of a stave is taken as one stave height from its left end: with leftX
                // 100 and a height of 80, a clef up to 180 qualifies.
                if (t >= 0 && s.left <= g->staves[t].leftX + (g->staves[t].bottomY - g->staves[t].topY)) {
                    return kCostLow;  // a clef at the start of its stave always stays
                }
            }
            if (s.kind >= 70 && s.kind <= 74)
                return 5;
            const int32_t context = StaveGroupStages.symbolContextScore != nullptr
                                        ? StaveGroupStages.symbolContextScore(a.symbols, a.symbolCount, i)
                                        : 0;
            return s.doubt - context;
        }
        case 2: {
            const NoteRecord& n = a.notes[i];
            if (n.doubt >= 6)
                return kCostHigh;
            if (n.doubt == -4096)
                return kCostLow;
            // Each linked note reported by the hook lowers the cost by one, so a note tied into
            // its surroundings outlasts an isolated one of equal doubt.
            const int32_t linked =
                StaveGroupStages.countLinkedNotes != nullptr ? StaveGroupStages.countLinkedNotes(g, i) : 0;
            return n.doubt - linked;
        }
        case 3:
            // Twice kCostLow, which ranks this role below the other note roles and below key
            // signatures.
            return -131072;
        case 4:
        case 5:
            return kCostLow;
        default: {
            const HeadRef h = HeadAt(g, i);
            if (h.note < 0)
                return 0;
            const NoteRecord& n = a.notes[h.note];
            const int32_t hl = n.marks[h.head].left, hr = n.marks[h.head].right;
            // The cost grows with the head's distance from its note, on whichever side it lies.
            // For a note from 100 to 112, a head starting at 120 costs -32760 and one starting at
            // 130 costs -32750, so the farther one yields first. The offset keeps heads well below
            // ordinary doubts.
            return hl <= n.left ? n.left - 32768 - hr : hl - 32768 - n.right;
        }
    }
}

// Tests the exemptions first and compares the boxes last. The indices must be valid for their
// kinds, as symbols and notes are read without a range check.
bool StaveGroup_ObjectsClash(const StaveGroupContext* g, int kindA, int32_t a, int kindB, int32_t b) {
    const PageArrays& arr = Arrays(g);
    // Objects that take no part in clashes: protected symbols and notes, time digits with a doubt
    // below -63, barlines, and heads without a note.
    auto blocked = [&](int kind, int32_t i) {
        if (kind == 1) {
            const SymbolRecord& s = arr.symbols[i];
            return s.contextScore >= kProtected || (IsTimeDigit(s.kind) && s.doubt < -63) ||
                   IsBarline(s.kind);
        }
        const NoteRecord* n = NoteOf(g, kind, i);
        return n == nullptr || n->support >= kProtected;
    };
    if (blocked(kindA, a) || blocked(kindB, b))
        return false;
    // Non-symbols get -1, which falls outside every kind range, so the symbol rules below can be
    // asked about either side.
    auto symKind = [&](int kind, int32_t i) { return kind == 1 ? arr.symbols[i].kind : -1; };
    const int sa = symKind(kindA, a), sb = symKind(kindB, b);
    auto restVsStemless = [&](int sk, int nk, int32_t ni) {
        return sk >= 70 && sk <= 74 && nk == 2 && arr.notes[ni].value < 6;
    };
    if (restVsStemless(sb, kindA, a) || restVsStemless(sa, kindB, b))
        return false;
    // A clef clashes only with another clef. Against anything else, overlap is accepted.
    if (IsClef(sa) != IsClef(sb) && (IsClef(sa) || IsClef(sb)))
        return false;
    if (kindA >= 2 && kindA <= 4 && kindB >= 2 && kindB <= 4)
        return false;
    // Two time digits at different heights are stacked parts of one signature and may share their
    // horizontal span.
    if (IsTimeDigit(sa) && IsTimeDigit(sb) && arr.symbols[a].topCode != arr.symbols[b].topCode)
        return false;
    // Heads whose notes share a stave and overlap sideways are left together. This also covers two
    // heads of the same note.
    if (kindA == 6 && kindB == 6) {
        const NoteRecord* na = NoteOf(g, 6, a);
        const NoteRecord* nb = NoteOf(g, 6, b);
        if (na->staveInGroup == nb->staveInGroup && na->left < nb->right && nb->left < na->right)
            return false;
    }
    const ObjectExtent ea = ObjectExtentOf(g, kindA, a), eb = ObjectExtentOf(g, kindB, b);
    if (ea.x0 == -1 || eb.x0 == -1)
        return false;
    // A head threatens a note only when it covers the note's middle. For a note from 100 to 112
    // the middle is 106, so a head from 104 to 110 counts and one from 108 to 114 does not.
    if (kindA == 2 && kindB == 6) {
        const int32_t middle = (ea.x0 + ea.x1) / 2;
        if (!(eb.x0 <= middle && middle <= eb.x1))
            return false;
    }
    // The comparisons are strict, so boxes that merely touch, such as 10 to 20 and 20 to 30, do
    // not clash.
    return ea.x0 < eb.x1 && eb.x0 < ea.x1 && ea.y0 < eb.y1 && eb.y0 < ea.y1;
}

// Drops one object for callers that hold no other indices. Removing a clef or kind 56 also takes
// the key signatures that depend on it, so the symbol count may fall by more than one.
void StaveGroup_RemoveObject(StaveGroupContext* g, int kind, int32_t index) {
    std::vector<Removed> removed;
    RemoveTracked(g, kind, index, &removed);
}

// Weighs each object against the mean cost of everything it clashes with. If it is cheaper than
// the mean, its rivals go, otherwise it goes itself, also on a tie. With rivals costing 3 and 5
// the mean is 4: an object costing 2 stays and removes them, and one costing 4 is removed.
void StaveGroup_ResolveOverlaps(StaveGroupContext* g) {
    // The order matters: clashes among symbols are settled first, so the later pairs are judged
    // against the survivors only.
    static constexpr int kPairs[][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 6}, {2, 6}, {4, 6}, {6, 6}};
    const PageArrays& arr = Arrays(g);
    std::vector<Rival> rivals;
    std::vector<Removed> removed;
    for (const auto& pair : kPairs) {
        const int A = pair[0], B = pair[1];
        // The count is asked for again on every turn because removals shrink the arrays.
        for (int32_t i = 0; i < StaveGroup_ObjectCount(g, A); ++i) {
            const int32_t own = StaveGroup_ObjectCost(g, A, i);
            // Every object of the kind may be a rival: the list is sized to their number.
            rivals.clear();
            const int32_t countB = StaveGroup_ObjectCount(g, B);
            rivals.reserve(static_cast<size_t>(countB));
            int64_t sum = 0;
            for (int32_t j = 0; j < countB; ++j) {
                if ((A == B && j == i) || !StaveGroup_StavesNear(g, A, i, B, j) ||
                    !StaveGroup_ObjectsClash(g, A, i, B, j)) {
                    continue;
                }
                rivals.push_back({B, j, StaveGroup_ObjectCost(g, B, j)});
                sum += rivals.back().cost;
            }
            if (rivals.empty())
                continue;
            // The list is known to be non-empty here, so the division is defined. The sum is 64
            // bits wide because many large costs may add up.
            const int64_t m = sum / static_cast<int64_t>(rivals.size());
            bool selfGone = false;
            // Replays the latest removals on the rivals still waiting and on i. If symbol 4 goes,
            // waiting rivals 4, 7 and 9 become -1, 6 and 8. Without this, the next turn would
            // remove the wrong objects.
            auto correct = [&](size_t from) {
                for (size_t k = from; k < removed.size(); ++k) {
                    const Removed& r = removed[k];
                    for (Rival& later : rivals) {
                        if (ClassOf(later.kind) == r.cls && later.index > r.index)
                            --later.index;
                        else if (ClassOf(later.kind) == r.cls && later.index == r.index)
                            later.index = -1;
                    }
                    // The current object shifts too when something of its own class was removed
                    // before it, and it can itself go, for instance as the key signature of a
                    // removed clef.
                    if (ClassOf(A) == r.cls) {
                        if (r.index == i)
                            selfGone = true;
                        if (r.index < i)
                            --i;
                    }
                }
            };
            if (own < m) {
                for (size_t k = 0; k < rivals.size(); ++k) {
                    const Rival r = rivals[k];
                    if (r.index < 0)
                        continue;
                    // Key signatures and barlines are spared, though their cost has already
                    // counted in the mean.
                    if (r.kind == 1 &&
                        (IsKey(arr.symbols[r.index].kind) || IsBarline(arr.symbols[r.index].kind)))
                        continue;
                    // Symbols and kind 2 notes do not remove heads. A head can go only in the
                    // pairs with kind 4 and with other heads.
                    if ((A == 1 || A == 2) && r.kind == 6)
                        continue;
                    // The log is emptied for each removal, otherwise earlier ones would be applied
                    // to the indices twice.
                    removed.clear();
                    RemoveTracked(g, r.kind, r.index, &removed);
                    correct(0);
                    if (selfGone)
                        break;
                }
                // Another object now stands at i, and stepping back lets the loop's increment land
                // on it.
                if (selfGone)
                    --i;
            } else if (!(A == 1 && (IsKey(arr.symbols[i].kind) || IsBarline(arr.symbols[i].kind)))) {
                removed.clear();
                RemoveTracked(g, A, i, &removed);
                selfGone = false;
                // i itself went: the next object moved into its place.
                for (size_t k = 1; k < removed.size(); ++k) {
                    if (ClassOf(A) == removed[k].cls && removed[k].index < i)
                        --i;
                }
                --i;
            }
        }
    }
}

// Two notes on neighbouring staves that nearly coincide are treated as one note read for both. The
// stem test decides first, then the origin, then the stem direction, and each later test is used
// only when the earlier ones leave both standing.
void StaveGroup_ResolveNeighbourStaveNotes(StaveGroupContext* g, bool stemTest) {
    PageArrays& arr = Arrays(g);
    // Only notes on ordinary staves, neither too doubtful nor protected, are compared. Those
    // accepted by the nearLedgerBelow hook are left out as well.
    auto takesPart = [&](const NoteRecord& n) {
        const int32_t t = StaveIndex(g, n.staveInGroup);
        if (t < 0 || g->staves[t].kind != kStaveOrdinary || n.doubt >= 6 || n.support >= kProtected)
            return false;
        return !(StaveGroupStages.nearLedgerBelow != nullptr &&
                 StaveGroupStages.nearLedgerBelow(n.position, g->staves[t].lines));
    };
    for (int32_t ai = 0; ai < arr.noteCount; ++ai) {
        bool aRemoved = false;
        for (int32_t bi = 0; bi < arr.noteCount && !aRemoved; ++bi) {
            if (bi == ai)
                continue;
            const NoteRecord& a = arr.notes[ai];
            const NoteRecord& b = arr.notes[bi];
            if (!takesPart(a) || !takesPart(b) || std::abs(a.staveInGroup - b.staveInGroup) != 1 ||
                ((a.value < 7) != (b.value < 7))) {
                continue;
            }
            // Half a space is the tolerance in both directions: with a space of 12, the tops and
            // left edges may differ by up to 6 pixels.
            const int32_t h = a.space / 2;
            if (std::abs(a.top - b.top) > h || std::abs(a.left - b.left) > h)
                continue;
            // The greater stave number is the lower stave on the page, whichever of the two notes
            // the outer loop holds.
            const bool aLower = a.staveInGroup > b.staveInGroup;
            const int32_t li = aLower ? ai : bi, ui = aLower ? bi : ai;
            const NoteRecord& lower = arr.notes[li];
            const NoteRecord& upper = arr.notes[ui];
            bool lowerLoses = false, upperLoses = false;
            if (stemTest && a.value < 7 && b.value < 7) {
                // The head plus its stem, with half a space added to the stem. With space 12, top
                // 100 and an upward length of 3, the span runs from 100 - 6 - 36 = 58 to 112.
                auto span = [&](const NoteRecord& n, int32_t* top, int32_t* bottom) {
                    *top = n.top;
                    *bottom = n.top + a.space;
                    if (!n.stemDown && UpLength(n) >= 1)
                        *top -= h + 2 * h * UpLength(n);
                    if (n.stemDown && DownLength(n) >= 1)
                        *bottom += h + 2 * h * DownLength(n);
                };
                const int32_t sl = StaveIndex(g, lower.staveInGroup), su = StaveIndex(g, upper.staveInGroup);
                int32_t lt, lb, ut, ub;
                span(lower, &lt, &lb);
                span(upper, &ut, &ub);
                // The lower note loses when it reaches the upper stave yet ends above its own
                // stave. The next test is the mirror image for the upper note.
                lowerLoses = lt <= g->staves[su].bottomY && lb < g->staves[sl].topY;
                upperLoses = ub <= g->staves[sl].topY && ut > g->staves[su].bottomY;
            }
            // The note with the greater origin loses. The nested choice turns a and b into lower
            // and upper.
            if (!lowerLoses && !upperLoses && a.origin != b.origin) {
                (a.origin > b.origin ? (aLower ? lowerLoses : upperLoses)
                                     : (aLower ? upperLoses : lowerLoses)) = true;
            }
            if (!lowerLoses && !upperLoses) {
                auto upOnly = [](const NoteRecord& n) {
                    return (n.stemLength[kStemUpLeft] >= 1 || n.stemLength[kStemUpRight] >= 1) &&
                           n.stemLength[kStemDownLeft] < 1 && n.stemLength[kStemDownRight] < 1;
                };
                auto downOnly = [](const NoteRecord& n) {
                    return (n.stemLength[kStemDownLeft] >= 1 || n.stemLength[kStemDownRight] >= 1) &&
                           n.stemLength[kStemUpLeft] < 1 && n.stemLength[kStemUpRight] < 1;
                };
                // A lower note with only upward stems, or an upper one with only downward stems,
                // points at the other stave and so is taken to belong there.
                lowerLoses = upOnly(lower);
                upperLoses = downOnly(upper);
            }
            if (lowerLoses == upperLoses)
                continue;  // both or neither: both stay
            const int32_t loser = lowerLoses ? li : ui;
            Notes_RemoveAt(arr.notes, &arr.noteCount, loser);
            if (loser == ai) {
                aRemoved = true;
            } else if (loser < ai) {
                // With a at 5 and note 2 removed, a moves to 4. The step back after the inner loop
                // and the outer increment then lead to 4 again, and a is compared afresh with all
                // notes.
                --ai;
                aRemoved = true;  // a moved down: go on from its new place
            } else {
                --bi;
            }
        }
        if (aRemoved)
            --ai;
    }
}

// Removes barlines that are really stems. The barline's height is cut into 16 slots, each nearby
// note marks those its head and stem cover, and the barline goes when enough are marked.
void StaveGroup_DropBarlinesOnStems(StaveGroupContext* g) {
    PageArrays& arr = Arrays(g);
    for (int32_t si = 0; si < arr.symbolCount; ++si) {
        const SymbolRecord& s = arr.symbols[si];
        const int32_t t = StaveIndex(g, s.staveInGroup);
        if (t < 0 || !(s.kind == 48 || (s.classFlag && g->staves[t].lines == 1)))
            continue;
        const int32_t u = ScaleUnit(g->staves[t]);
        // The outer lines are taken at the symbol's own x, so a sloping stave is followed.
        const int32_t top = g->staves[t].topY + Stave_LineYRounded(g->staves, t, 0, s.left);
        const int32_t bottom =
            g->staves[t].topY + Stave_LineYRounded(g->staves, t, g->staves[t].lines - 1, s.left);
        // The floor of 1 keeps the divisions below defined on a one-line stave, where top and
        // bottom are the same line.
        const int32_t h = std::max(1, bottom - top);
        bool slots[kBarlineSlots] = {};
        for (int32_t ni = 0; ni < arr.noteCount; ++ni) {
            const NoteRecord& n = arr.notes[ni];
            // Small, doubtful and protected notes do not count as evidence. Value 6 counts only
            // with a doubt below -2, and value 15 is admitted besides the values under 7.
            if (n.staveInGroup != s.staveInGroup || n.doubt >= 6 || n.support >= kProtected ||
                !(n.value < 7 || n.value == 15) || (n.value == 6 && n.doubt >= -2) || n.small) {
                continue;
            }
            const ObjectExtent e = Extent(g, 3, ni);
            if (!(e.y0 < bottom && e.y1 > top && e.x0 <= s.right + u && e.x1 >= s.left - u))
                continue;
            // With top 100 and h 80, a note from 120 to 160 marks slots 4 to 12, nine in all,
            // which is enough to drop the barline. The clamp keeps stems that run past the stave
            // inside the array.
            const int32_t from = std::clamp<int32_t>((e.y0 - top) * kBarlineSlots / h, 0, kBarlineSlots - 1);
            const int32_t to = std::clamp<int32_t>((e.y1 - top) * kBarlineSlots / h, 0, kBarlineSlots - 1);
            for (int32_t k = from; k <= to; ++k)
                slots[k] = true;
        }
        if (std::count(slots, slots + kBarlineSlots, true) > kBarlineCoveredAbove) {
            Symbols_RemoveAt(arr.symbols, &arr.symbolCount, si);
            --si;
        }
    }
}

// Drops rests of kinds 69 to 72 that overlap a note on their stave. The exception is kind 69 lying
// on two matching notes with opposite stems: there the notes go and the rest stays.
void StaveGroup_DropRestsOverNotes(StaveGroupContext* g) {
    PageArrays& arr = Arrays(g);
    for (int32_t si = 0; si < arr.symbolCount; ++si) {
        const SymbolRecord s = arr.symbols[si];
        if (s.doubt >= 6 || s.originFlag != 0 || s.kind < 69 || s.kind > 72)
            continue;
        const int32_t t = StaveIndex(g, s.staveInGroup);
        if (t < 0)
            continue;
        const int32_t u = ScaleUnit(g->staves[t]);
        const int32_t gap = Stave_GapRounded(g->staves, *g->staveCount, t);
        const int32_t y1 = Stave_YOfQuarterStep(g->staves, *g->staveCount, t, s.left, s.topCode);
        const int32_t y2 = Stave_YOfQuarterStep(g->staves, *g->staveCount, t, s.left, s.bottomCode);
        // With a gap of 20 the allowance is 5. A rest from 100 to 120 is then not hit by a note
        // whose top is 116, but is hit by one whose top is 110.
        const int32_t touch = gap / 4;
        int32_t hit = -1;
        for (int32_t ni = 0; ni < arr.noteCount && hit < 0; ++ni) {
            const NoteRecord& n = arr.notes[ni];
            if (n.staveInGroup != s.staveInGroup || n.doubt >= 6 || n.small)
                continue;
            // The note's box is one gap tall from its top, lengthened by the stem for values below
            // 7.
            int32_t top = n.top, bottom = n.top + gap;
            if (n.value < 7) {
                if (n.stemDown)
                    bottom += gap * DownLength(n);
                else
                    top -= gap * UpLength(n);
            }
            const int32_t x =
                StaveGroupStages.noteX != nullptr ? StaveGroupStages.noteX(arr.notes, ni, u) : n.left;
            // The rest's box runs from line to line and the note's from its top to a space below, so a
            // rest set in the space under a head (or over it) meets the head's box at their shared line;
            // they clash only where they share more than the rounding at that line.
            const bool spans = y1 + touch < bottom && top + touch < y2;
            // Either the note's reference x lies within the rest or the two boxes overlap
            // sideways. Both cases also need the shared height.
            if ((x >= s.left && x <= s.right && spans) || (s.left <= n.right && n.left <= s.right && spans)) {
                hit = ni;
            }
        }
        if (hit < 0)
            continue;
        const NoteRecord n = arr.notes[hit];
        if (s.kind == 69 && n.value == 5 && n.support < kProtected) {
            int32_t pairNote = -1;
            for (int32_t mi = 0; mi < arr.noteCount; ++mi) {
                const NoteRecord& m = arr.notes[mi];
                if (mi == hit || m.staveInGroup != s.staveInGroup || m.doubt >= 6 ||
                    m.support >= kProtected || m.value != 5 || m.small ||
                    !(m.left < n.right && n.left < m.right)) {
                    continue;
                }
                // The two stems must point opposite ways, and the note with the downward stem must
                // have the position that is greater by 2.
                if ((!n.stemDown && m.stemDown && m.position == n.position + 2) ||
                    (n.stemDown && !m.stemDown && m.position == n.position - 2)) {
                    pairNote = mi;
                    break;
                }
            }
            if (pairNote >= 0) {
                // A rest on two opposite-stem notes a step apart: those notes are the rest's own strokes.
                Notes_RemoveAt(arr.notes, &arr.noteCount, std::max(hit, pairNote));
                // The larger index went first, so the smaller one still names its note. With 3 and
                // 7, removing 3 first would have moved the other to 6.
                Notes_RemoveAt(arr.notes, &arr.noteCount, std::min(hit, pairNote));
                continue;
            }
        }
        Symbols_RemoveAt(arr.symbols, &arr.symbolCount, si);
        --si;
    }
}

// Removes small notes that lie on a symbol. Symbols that are doubtful, protected, of kind 48 or of
// kinds 70 to 74 do not cause removals.
void StaveGroup_DropNotesUnderSymbols(StaveGroupContext* g) {
    PageArrays& arr = Arrays(g);
    for (int32_t si = 0; si < arr.symbolCount; ++si) {
        const SymbolRecord& s = arr.symbols[si];
        if (s.doubt >= 6 || s.contextScore >= kProtected || s.kind == 48 || (s.kind >= 70 && s.kind <= 74))
            continue;
        const int32_t t = StaveIndex(g, s.staveInGroup);
        if (t < 0)
            continue;
        const int32_t gap = Stave_GapRounded(g->staves, *g->staveCount, t);
        const int32_t y1 = Stave_YOfQuarterStep(g->staves, *g->staveCount, t, s.left, s.topCode);
        const int32_t y2 = Stave_YOfQuarterStep(g->staves, *g->staveCount, t, s.left, s.bottomCode);
        for (int32_t ni = 0; ni < arr.noteCount;) {
            const NoteRecord& n = arr.notes[ni];
            // The vertical test is widened by a third of a gap, 6 pixels for a gap of 18, while
            // the horizontal one has no margin.
            if (n.doubt <= 5 && n.support <= 99 && n.small && n.top <= y2 + gap / 3 &&
                n.bottom >= y1 - gap / 3 && n.left <= s.right && s.left <= n.right) {
                Notes_RemoveAt(arr.notes, &arr.noteCount, ni);
                continue;
            }
            ++ni;
        }
    }
}

// Takes limits from the middles of texts and text lines: the lowest middle of kind 4 and the
// highest of kind 100. Without either kind, no arc is touched.
void StaveGroup_MarkArcsBeyondTexts(StaveGroupContext* g) {
    PageArrays& arr = Arrays(g);
    bool any = false;
    int32_t b = 0, t = 65536;
    auto visit = [&](uint8_t kind, int32_t top, int32_t bottom) {
        const int32_t middle = (top + bottom) / 2;
        if (kind == 4) {
            b = any && b > middle ? b : std::max(b, middle);
            any = true;
        } else if (kind == 100) {
            t = std::min(t, middle);
            any = true;
        }
    };
    for (int32_t i = 0; i < arr.textCount; ++i)
        visit(arr.texts[i].kind, arr.texts[i].top, arr.texts[i].bottom);
    for (int32_t i = 0; i < arr.textLineCount; ++i) {
        visit(arr.textLines[i].kind, arr.textLines[i].top, arr.textLines[i].bottom);
    }
    if (!any)
        return;
    for (int32_t i = 0; i < arr.arcCount; ++i) {
        ArcRecord& arc = arr.arcs[i];
        // Both ends must lie beyond the same limit. A b of 0 sets no limit.
        if ((arc.y0 <= t && arc.y1 <= t) || (b != 0 && arc.y0 >= b && arc.y1 >= b)) {
            // The arc is marked instead of removed, so the indices of the other arcs stay valid.
            arc.peakPosition = kArcUnused;
        }
    }
}

// Adds a tempo text only for the first group of score page 0, and only if no text or text line
// already has the tempo kind. It also needs at least one stave to place it by and a free text
// slot.
void StaveGroup_AddDefaultTempo(StaveGroupContext* g) {
    PageArrays& arr = Arrays(g);
    const int32_t page =
        StaveGroupStages.currentScorePage != nullptr ? StaveGroupStages.currentScorePage() : 0;
    if (g->first != 0 || page != 0 || arr.textCount >= kMaxTextItems || *g->staveCount < 1)
        return;
    for (int32_t i = 0; i < arr.textCount; ++i) {
        if (arr.texts[i].kind == kTextKindTempo)
            return;
    }
    for (int32_t i = 0; i < arr.textLineCount; ++i) {
        if (arr.textLines[i].kind == kTextKindTempo)
            return;
    }
    const StaveRecord& s = g->staves[0];
    const int32_t h = s.bottomY - s.topY;
    TextItem& text = arr.texts[arr.textCount++];
    // The slot may still hold an earlier text, so it is cleared before the fields are set.
    text = TextItem{};
    text.kind = kTextKindTempo;
    // Placed above the first stave in proportion to its height: with topY 200 and h 40 the text
    // spans 150 to 170, and runs from 40 to 140 right of the stave's left end. The floor of 1
    // keeps it on the page.
    text.top = static_cast<int16_t>(std::max(1, s.topY - 5 * h / 4));
    text.bottom = static_cast<int16_t>(text.top + h / 2);
    text.baseline = text.bottom;
    text.left = static_cast<int16_t>(s.leftX + h);
    text.right = static_cast<int16_t>(s.leftX + 14 * h / 4);
    // "~%c%c = 100" with the codes 8 and 4: the tempo mark's crotchet, then the figure.
    const char16_t tempo[] = {u'~', 8, 4, u' ', u'=', u' ', u'1', u'0', u'0', 0};
    std::copy(std::begin(tempo), std::end(tempo), text.text);
    if (StaveGroupStages.readTempoText != nullptr) {
        StaveGroupStages.readTempoText(g, &text);
    }
}

// Removes what was read from the given stave downwards: all notes, but only symbols outside kinds
// 1 to 18, the time elements and the barlines. It removes singly, so no key signature goes along
// with another symbol.
void StaveGroup_DropFromStave(SymbolRecord* symbols, int32_t* symbolCount, NoteRecord* notes,
                              int32_t* noteCount, int32_t stave) {
    for (int32_t i = 0; i < *noteCount;) {
        if (notes[i].staveInGroup >= stave) {
            Notes_RemoveAt(notes, noteCount, i);
            continue;
        }
        ++i;
    }
    for (int32_t i = 0; i < *symbolCount;) {
        const int kind = symbols[i].kind;
        if (symbols[i].staveInGroup >= stave && !(kind >= 1 && kind <= 18) && !IsTimeElement(kind) &&
            !IsBarline(kind)) {
            Symbols_RemoveAt(symbols, symbolCount, i);
            continue;
        }
        ++i;
    }
}

// Runs the stages in order and returns false as soon as one whose result is checked fails. In that
// case the arrays keep their contents and pageHasResults is not set here.
bool StaveGroup_Run(const uint8_t* pixels, uint8_t* copy, int32_t width, int32_t height, StaveRecord* staves,
                    int32_t* staveCount, PageArrays* arrays, int32_t first) {
    StaveGroupContext group{pixels, copy, width, height, staves, staveCount, arrays, first};
    const StaveGroupHooks& s = StaveGroupStages;
    // An unset hook counts as success, so a stage can be left out without stopping the run.
    auto stage = [&group](StaveGroupHooks::Stage hook) { return hook == nullptr || hook(&group); };
    RecogState.buildingFromInk = false;
    RecogScale.ScoreBuilderPass = false;
    stage(s.noteRestToSymbols);
    if (!stage(s.recogniseNoteValues))
        return false;
    stage(s.removeClashesWithRests);
    // These passes run before articulations and slurs are read, so those stages work with the
    // surviving notes and symbols.
    StaveGroup_ResolveNeighbourStaveNotes(&group, true);
    StaveGroup_DropBarlinesOnStems(&group);
    StaveGroup_DropRestsOverNotes(&group);
    StaveGroup_DropNotesUnderSymbols(&group);
    // The general cost contest comes last of the clean-up passes, after the specific rules have
    // removed the clashes they can settle on firmer grounds.
    StaveGroup_ResolveOverlaps(&group);
    stage(s.findBarlines);
    stage(s.resolveNoteSymbolOverlaps);
    stage(s.markDuplicateHeads);
    if (!stage(s.recogniseArticulations))
        return false;
    if (!stage(s.recogniseAppenditures))
        return false;
    if (!stage(s.recogniseSlursTiesHairpins))
        return false;
    // The hook is called only when the parser is in use, and only then can it fail the run.
    if (RecogState.useParser && !stage(s.addHandwrittenTupletTexts))
        return false;
    stage(s.classifyGroupTexts);
    stage(s.averageNoteFlag);
    stage(s.interpretGroupTexts);
    if (!stage(s.recogniseGuitarFrames))
        return false;
    stage(s.fixTabStaveNotes);
    stage(s.pairTabStaveSymbols);
    stage(s.combineBarRests);
    // Depends on the kinds of the texts, so it follows the stages that classify and interpret
    // them.
    StaveGroup_MarkArcsBeyondTexts(&group);
    stage(s.checkRestsAgainstNotes);
    // Comes before the finishing stage, so that stage already finds the added tempo among the
    // texts.
    StaveGroup_AddDefaultTempo(&group);
    if (!stage(s.finishStaveGroup))
        return false;
    RecogState.pageHasResults = true;
    if (!RecogState.useParser) {
        Recog_PostProgress(-1);
    }
    // Empties these arrays for the next group by resetting their counts, so the finishing stage
    // must have taken what it needs by now. The text counts are not reset here.
    arrays->lineCount = 0;
    arrays->arcCount = 0;
    arrays->symbolCount = 0;
    arrays->noteCount = 0;
    return true;
}
