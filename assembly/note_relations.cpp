// Relations between note records and the conversion of placeholders, on the page's note array. Relations
// are measured in the recognition scale of the stave last set (ScaleUnit).
#include "assembly/note_relations.h"

#include <algorithm>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"
#include "stages/symbol_arrays.h"

namespace {

// A record counts as live while its doubt is no higher than kDoubtValid; the passes below skip the
// others as sources and partners.
bool Live(const NoteRecord& n) {
    return n.doubt <= kDoubtValid;
}

// Stem lengths are kept per corner of the head, and zero or a negative length means no stem there.
bool HasStem(const NoteRecord& n, int corner) {
    return n.stemLength[corner] >= 1;
}

bool HasAnyStem(const NoteRecord& n) {
    return std::any_of(std::begin(n.stemLength), std::end(n.stemLength), [](int16_t l) { return l >= 1; });
}

// Measures the box's top and bottom against the stave lines at the box's left edge, with topY
// added to bring the line heights into page coordinates. r.staveSpace must be filled in before the
// call, since both the extended lines and the codes are worked out from it.
void PlaceholderCodes(const StaveRecord* staves, int32_t stave, const NoteRecord& n, SymbolRecord& r) {
    const StaveRecord& s = staves[stave];
    const int32_t x = n.left;
    auto inStave = [&](int32_t i) { return s.topY + Stave_LineYRounded(staves, stave, i, x); };
    auto lineY = [&](int32_t i) { return ExtendedLineY(inStave, s.lines, r.staveSpace, i); };
    const SymbolCodes codes = SymbolCodesOfBox(lineY, s.lines, r.staveSpace, n.top, n.bottom, -1);
    r.topCode = codes.top;
    r.bottomCode = codes.bottom;
}

}  // namespace

// Walks the array once, appending a symbol for each placeholder it can convert and removing the
// placeholder either way. One with a value outside 0..8, with no stave found, or met when the
// symbol array is full therefore goes without leaving a rest.
void NoteRest_ToSymbols(const StaveRecord* staves, int32_t group, int32_t staveCount, NoteRecord* notes,
                        int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount) {
    for (int32_t i = 0; i < *noteCount;) {
        const NoteRecord& n = notes[i];
        if (n.headStyle != kHeadPlaceholder) {
            ++i;
            continue;
        }
        const int32_t stave = FindStaveInGroup(staves, staveCount, group, n.staveInGroup);
        if (*symbolCount >= 0 && *symbolCount < kMaxSymbols && n.value >= 0 && n.value <= 8 && stave >= 0) {
            SymbolRecord& r = symbols[*symbolCount];
            // The slot is reset first, so that fields not set below don't keep what an earlier
            // symbol left there.
            r = SymbolRecord{};
            r.kind = static_cast<uint16_t>(kSymbolRestBase + n.value);
            r.staveSpace = n.space;
            r.confidence = n.confidence;
            r.doubt = n.doubt;
            r.left = n.left;
            r.right = n.right;
            // This mark is what HiddenRests_TakeHeadValues later knows these rests by.
            r.originFlag = 1;
            // For a rest the kind carries the note value, so the value field is free to hold the
            // dots.
            r.value = n.dots;
            r.staveInGroup = n.staveInGroup;
            r.contextScore = n.support;
            r.topLineY = n.top;
            r.voice = n.voice;
            PlaceholderCodes(staves, stave, n, r);
            ++*symbolCount;
        }
        // n refers into the array, so everything needed from it has to be copied before this. i
        // stays put because the next record moves into its place.
        Notes_RemoveAt(notes, noteCount, i);
    }
    Symbols_SortByStaveAndX(symbols, symbolCount);
}

// Pairs a rest with its head by an exact match of left and right edges on a different stave, so
// neither box may have been changed across since the rest was made. A rest without a match keeps
// its kind and dots.
void HiddenRests_TakeHeadValues(const NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                                int32_t symbolCount) {
    for (int32_t k = 0; k < std::min(symbolCount, kMaxSymbols); ++k) {
        SymbolRecord& rest = symbols[k];
        if (rest.originFlag != 1 || rest.kind < kSymbolRestBase || rest.kind > kSymbolRestBase + 8) {
            continue;
        }
        for (int32_t i = 0; i < noteCount; ++i) {
            const NoteRecord& n = notes[i];
            if (Live(n) && n.headStyle != kHeadPlaceholder && n.staveInGroup != rest.staveInGroup &&
                n.left == rest.left && n.right == rest.right && n.value >= 0 && n.value <= 8) {
                // A rest made as kSymbolRestBase + 4 whose head now measures 3 becomes
                // kSymbolRestBase + 3. The first matching head in array order decides.
                rest.kind = static_cast<uint16_t>(kSymbolRestBase + n.value);
                rest.value = n.dots;
                break;
            }
        }
    }
}

// Compares each live head with all the others from first on, since only r's own flags are written
// in a pass. Of like heads at positions 3, 5 and 7 in one column, 7 keeps clearAbove, 3 keeps
// clearBelow and 5 keeps neither. Heads at the same position don't clear each other, and boxes
// that merely touch at an edge are not one column.
void MarkDuplicateHeads(NoteRecord* notes, const int32_t* noteCount, int32_t first) {
    const int32_t from = std::max(first, 0);
    for (int32_t i = from; i < *noteCount; ++i) {
        NoteRecord& r = notes[i];
        if (!Live(r)) {
            continue;
        }
        r.clearAbove = r.clearBelow = 1;
        for (int32_t k = from; k < *noteCount && (r.clearAbove != 0 || r.clearBelow != 0); ++k) {
            const NoteRecord& q = notes[k];
            if (k == i || !Live(q) || q.staveInGroup != r.staveInGroup || q.value != r.value ||
                q.stemDown != r.stemDown || !(q.left < r.right && r.left < q.right)) {
                continue;
            }
            if (q.position > r.position) {
                r.clearAbove = 0;
            } else if (q.position < r.position) {
                r.clearBelow = 0;
            }
        }
    }
}

bool NotesAdjacent(const NoteRecord* notes, const StaveRecord* staves, int32_t staveCount, int32_t group,
                   int32_t i, int32_t j) {
    const NoteRecord& a = notes[i];
    const NoteRecord& b = notes[j];
    if (a.staveInGroup != b.staveInGroup) {
        return false;
    }
    // On equal left edges the lower position counts as the left head, so the answer doesn't hang
    // on the order of i and j unless both are equal.
    const bool aLeft = a.left < b.left || (a.left == b.left && a.position <= b.position);
    const NoteRecord& left = aLeft ? a : b;
    const NoteRecord& right = aLeft ? b : a;
    // Widened to 64 bits so that the sums and differences of coordinates below can't overflow.
    const int64_t u2 = 2 * int64_t{ScaleUnit()};
    if (left.stemRight == right.stemRight && std::abs(int64_t{left.left} - right.left) <= u2) {
        return true;
    }
    // Heads on both sides of a stem: the left one has it on its right, the right one on its left.
    // With a scale unit of 5, a left head ending at 100 reaches a right head that starts at 110 or
    // before.
    return left.stemRight != 0 && right.stemRight == 0 && int64_t{left.right} >= right.left - u2;
}

int32_t NotesLinked(const NoteRecord* notes, const StaveRecord* staves, int32_t staveCount, int32_t group,
                    int32_t i, int32_t j) {
    const NoteRecord& a = notes[i];
    const NoteRecord& b = notes[j];
    if (a.staveInGroup != b.staveInGroup) {
        return 0;
    }
    // On equal positions i counts as the lower note; on equal x the lower note as the left one.
    const bool aLower = a.position <= b.position;
    const NoteRecord& lower = aLower ? a : b;
    const NoteRecord& higher = aLower ? b : a;
    const bool aLeft = a.left < b.left || (a.left == b.left && aLower);
    const NoteRecord& left = aLeft ? a : b;
    const NoteRecord& right = aLeft ? b : a;
    bool same = false;
    // A stem at the same corner of both heads suggests a chord stacked on one side of it.
    for (int corner = 0; corner < 4; ++corner) {
        same = same || (HasStem(a, corner) && HasStem(b, corner));
    }
    // Here the stem runs between the heads, and both must have it in the same direction, down or
    // up.
    bool shared = (HasStem(left, kStemDownRight) && HasStem(right, kStemDownLeft)) ||
                  (HasStem(left, kStemUpRight) && HasStem(right, kStemUpLeft));
    // A semibreve has no stem to share: it goes with whatever it stands beside.
    if ((lower.value == 7 && !HasAnyStem(lower)) || (higher.value == 7 && !HasAnyStem(higher))) {
        // With both flags set, distance alone decides between the two answers below.
        same = shared = true;
    }
    const int64_t u = ScaleUnit();
    // Tested before the shared stem, so a pair that meets both conditions answers 1. With a unit
    // of 5, left edges 14 apart pass and 15 apart don't.
    if (same && std::abs(int64_t{a.left} - b.left) < 3 * u) {
        return 1;
    }
    if (shared && int64_t{left.right} >= right.left - 2 * u) {
        return b.left >= a.left ? 3 : 2;
    }
    return 0;
}

// Builds for each eligible note an area beside its stem, on the side where beamFlags[1] puts the
// beams or flags, and tests it against the box. A valueShift of 0 admits crotchets (5) and shorter
// values, 1 only values up to 4.
bool FindSlurEndNote(const NoteRecord* notes, int32_t noteCount, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t valueShift, bool beamedOnly) {
    for (int32_t i = 0; i < noteCount; ++i) {
        const NoteRecord& n = notes[i];
        if (!Live(n) || n.value > 5 - valueShift || (beamedOnly && n.beamFlags[0] == 0)) {
            continue;
        }
        const bool elementsRight = n.beamFlags[1] != 0;
        const int64_t space = n.space;
        int64_t areaLeft = 0;
        int64_t areaRight = 0;
        if (n.stemRight != 0) {
            areaLeft = elementsRight ? n.right : n.right - 4 * space;
            areaRight = n.right;
        } else if (elementsRight) {
            areaLeft = n.left;
            areaRight = n.left + 4 * space;
        } else {
            // With a space of 10 and a left edge at 180, the area runs from 150 to 180 here, and
            // from 180 to 220 when the elements lie to the right.
            areaLeft = n.left - 3 * space;
            areaRight = n.left;
        }
        // Up and down the page the note's whole extent is compared, not just the stem's end. The
        // comparisons are strict, so a box that only touches the area doesn't count.
        if (n.extentTop < bottom && top < n.extentBottom && areaLeft < right && left < areaRight) {
            return true;
        }
    }
    return false;
}
