/*
 * Settles places where a note and another symbol claim the same spot on a stave. Each symbol open
 * to question gets a cost, which is weighed against the cost of the notes whose boxes overlap it,
 * and the lower cost wins. A losing note is removed, while a symbol that loses is removed only if
 * it is a rest. Linked notes lower a note's cost, so one that belongs to a consistent group
 * resists removal. Both arrays and their counts change in place, so indexes a caller holds may be
 * stale afterwards.
 */
#include "stages/notes/note_symbol_overlaps.h"

#include <algorithm>

#include "assembly/note_relations.h"
#include "assembly/stave_group_lookups.h"

namespace {

constexpr uint16_t kCrotchetRest = 69;
constexpr int32_t kStackedDigitCost = -63;

bool NeverCompared(uint16_t kind) {
    return kind == 48 || kind == 70 || kind == 71 || kind == 73 || kind == 74;
}

bool IsRest(uint16_t kind) {
    return kind >= 64 && kind <= 72;
}

// Gives the index into stemLength and stemShape; it relies on each right corner's index being one
// above that of its left corner.
int32_t StemCorner(const NoteRecord& note) {
    return (note.stemDown ? kStemDownLeft : kStemUpLeft) + (note.stemRight ? 1 : 0);
}

}  // namespace

// Starts from the note's own support and adds 1, 2, 4 and so on for the linked notes of the same
// value and stave: a support of 3 with four linked notes gives 3 + 15 = 18. A note of value 7 gets
// 0 whatever its support.
int32_t CountLinkedNotes(const NoteRecord* notes, const int32_t* count, int32_t i, const StaveRecord* staves,
                         int32_t staveCount, int32_t group) {
    const NoteRecord& note = notes[i];
    if (note.value == 7) {
        return 0;
    }
    int64_t score = note.support;
    int64_t power = 1;
    for (int32_t j = 0; j < *count && score < kUnbeatableCost; ++j) {
        const NoteRecord& other = notes[j];
        if (j == i || other.doubt > kDoubtValid || other.staveInGroup != note.staveInGroup ||
            other.value != note.value || NotesLinked(notes, staves, staveCount, group, i, j) == 0) {
            continue;
        }
        // Thirty-one linked notes would overflow the doubling: the score stops where no cost can reach.
        score += power;
        power = std::min<int64_t>(power * 2, kUnbeatableCost);
    }
    return static_cast<int32_t>(std::min<int64_t>(score, kUnbeatableCost));
}

void ResolveNoteSymbolOverlaps(NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols,
                               int32_t* symbolCount, const StaveRecord* staves, int32_t staveCount,
                               int32_t group, SymbolScoreFunction score) {
    if (notes == nullptr || symbols == nullptr || *noteCount <= 0 || *symbolCount <= 0) {
        return;
    }
    for (int32_t si = 0; si < *symbolCount;) {
        const SymbolRecord& sym = symbols[si];
        const uint16_t kind = sym.kind;
        if (NeverCompared(kind) || !(kind == 72 || kind == 16 || kind == 17 || sym.contextScore < kCertain)) {
            ++si;
            continue;
        }
        const int32_t stave = FindStaveInGroup(staves, staveCount, group, sym.staveInGroup);
        if (stave < 0) {
            ++si;
            continue;
        }
        SetStaffScale(staves, stave);
        const int32_t unit = ScaleUnit();
        const double gap = Stave_Gap(staves, staveCount, stave);
        const int32_t g = Stave_GapRounded(staves, staveCount, stave);
        const int32_t y0 = Stave_YOfQuarterStep(staves, staveCount, stave, sym.left, sym.topCode);
        const int32_t y1 = Stave_YOfQuarterStep(staves, staveCount, stave, sym.left, sym.bottomCode);
        const int32_t symTop = std::min(y0, y1);
        const int32_t symBottom = std::max(y0, y1);
        const int32_t context = score != nullptr ? score(symbols, *symbolCount, si) : sym.contextScore;
        // Lower is stronger: the context score is taken off the doubt, just as linked is taken off
        // a note's doubt below. kUnbeatableCost therefore makes the symbol the weaker side, not
        // the stronger.
        int32_t strength = sym.doubt - context;
        if (sym.doubt == 6 || (kind >= 70 && kind <= 74)) {
            strength = kUnbeatableCost;
        }
        bool symbolRemoved = false;
        for (int32_t j = 0; j < *noteCount && !symbolRemoved;) {
            const NoteRecord& note = notes[j];
            if (note.doubt > kDoubtValid || note.support >= kCertain ||
                note.staveInGroup != sym.staveInGroup) {
                ++j;
                continue;
            }
            const int32_t noteTop = note.top;
            const int32_t noteBottom = note.top + g;
            if (kind == kCrotchetRest) {
                if (note.value <= 6) {
                    const int32_t corner = StemCorner(note);
                    if (note.stemLength[corner] >= 1) {
                        // stemLength counts stave gaps: with gap = 10 and a length of 3 the stem
                        // reaches 5 + 30 = 35 rows from the head. A full-size note whose stem
                        // crosses the rest's box removes the rest without any comparison of costs.
                        const int32_t reach = static_cast<int32_t>(gap / 2 + note.stemLength[corner] * gap);
                        const int32_t top = note.stemDown ? noteTop : noteTop - reach;
                        const int32_t bottom = note.stemDown ? noteBottom + reach : noteBottom;
                        const int32_t offset = note.stemShape[corner] & 0xff;
                        const int32_t stemX =
                            note.stemRight ? note.right + 4 * unit - offset : note.left + offset - 4 * unit;
                        if (top <= symBottom && symTop <= bottom && stemX >= sym.left && stemX <= sym.right &&
                            !note.small) {
                            symbolRemoved = true;
                            break;
                        }
                    }
                } else if (note.value == 7 || note.value == 8) {
                    if (note.left <= sym.right && sym.left <= note.right && noteTop <= symBottom &&
                        symTop <= noteBottom && !note.small) {
                        symbolRemoved = true;
                        break;
                    }
                }
            }
            // Such a symbol and a note of value 6 or less are let stand together, so neither is
            // removed for the overlap.
            if (kind >= 32 && kind <= 41 && sym.doubt < kStackedDigitCost && note.value <= 6) {
                ++j;
                continue;
            }
            if (note.left <= sym.right && sym.left <= note.right && noteTop <= symBottom &&
                symTop <= noteBottom) {
                const int32_t linked = CountLinkedNotes(notes, noteCount, j, staves, staveCount, group);
                // Equal costs go to the symbol: a doubt of 2 and a context of 5 give it -3, so a
                // note of doubt 0 is removed with linked = 3 and stays with 7. A small note goes
                // on any overlap that gets this far. j stays put, as the next note has moved into
                // its place.
                if (note.doubt - linked >= strength || note.small) {
                    Notes_RemoveAt(notes, noteCount, j);
                    continue;
                }
                if (IsRest(kind)) {
                    symbolRemoved = true;
                    break;
                }
            }
            ++j;
        }
        if (symbolRemoved) {
            Symbols_RemoveAt(symbols, symbolCount, si);
        } else {
            ++si;
        }
    }
}

bool Notes_CrowdedColumn(const NoteRecord* notes, int32_t count, int32_t i) {
    const NoteRecord& note = notes[i];
    if (note.value > 6) {
        return false;
    }
    int32_t overlapping = 0;
    for (int32_t j = 0; j < count; ++j) {
        const NoteRecord& other = notes[j];
        if (j != i && other.doubt <= 0 && other.staveInGroup == note.staveInGroup && other.position >= 10 &&
            other.position <= 18 && other.left <= note.right && note.left <= other.right) {
            ++overlapping;
        }
    }
    // Note i itself is not counted, so it takes at least three others overlapping it.
    return overlapping > 2;
}
