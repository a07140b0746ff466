// A beam read as a row of heads, or a rest under a beam, gives notes that are not there. For each stem
// corner whose beams or flag reach out far enough, the heads and symbols lying on an element's line are
// taken out, unless the head carries a beam of its own that reaches back and makes the first note the
// doubtful one.
#include "stages/values/heads_under_beams.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/messages/messages.h"
#include "stages/symbol_arrays.h"

using namespace note_values;

namespace {

constexpr int16_t kMarkedDoubt = 256;
constexpr int16_t kMarkableDoubt = 127;

void Mark(int16_t& doubt) {
    if (doubt <= kMarkableDoubt) {
        doubt = static_cast<int16_t>(doubt + kMarkedDoubt);
    }
}

bool IsBeamHalf(const StemEvidence& e, int32_t half) {
    return (e.flags & (half == 0 ? kCornerBeams0 : kCornerBeams1)) != 0;
}
bool IsDoubtfulHalf(const StemEvidence& e, int32_t half) {
    return (e.flags & (half == 0 ? kCornerCross0 : kCornerCross1)) != 0;
}

// Clefs, key and time signatures and bar lines never lie under a beam.
bool SymbolCanLieUnderBeam(uint16_t kind) {
    return !((kind >= 1 && kind <= kSymbolKeyNone) || (kind >= kSymbolDigitZero && kind <= kSymbolCutTime) ||
             (kind >= kSymbolBarSingle && kind <= kSymbolBarLast));
}

// One element of a half: where it runs and its rows at the stem; beams follow their slope, a flag block
// is taken level.
struct Element {
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t slope = 0;
    int32_t stemX = 0;
    int32_t half = 0;
    bool beam = false;

    int32_t Shift(int32_t x) const {
        if (!beam) {
            return 0;
        }
        const int64_t dx = half == 1 ? int64_t{x} - stemX : int64_t{stemX} - x;
        return static_cast<int32_t>(dx * slope / 4096);
    }
};

bool HalfUsed(const StemEvidence& e, int32_t half, int32_t reachMin) {
    const StemCornerSide& s = e.side[half];
    if (s.count == 0) {
        return false;
    }
    if (!IsBeamHalf(e, half)) {
        return true;
    }
    const int32_t last = std::min<int32_t>(s.count, kMaxLongBeams) - 1;
    return s.beamLength[last] >= reachMin;
}

// A beam ends at its stave's bar lines: ink measured along a beam that runs on into a stave line goes on
// to the line's end, and the element stops at the first bar line beyond the stem on its side.
void StopAtBarLines(Element& element, int32_t stemX, int32_t staveInGroup, const SymbolRecord* symbols,
                    int32_t symbolCount) {
    for (int32_t s = 0; s < symbolCount; ++s) {
        const SymbolRecord& bar = symbols[s];
        if (bar.kind < kSymbolBarSingle || bar.kind > kSymbolBarLast || bar.staveInGroup != staveInGroup) {
            continue;
        }
        if (element.half == 0 && bar.right < stemX) {
            element.rangeStart = std::max<int32_t>(element.rangeStart, bar.right);
        } else if (element.half == 1 && bar.left > stemX) {
            element.rangeEnd = std::min<int32_t>(element.rangeEnd, bar.left);
        }
    }
}

// What became of the note whose beam is followed.
enum class Owner { kGoOn, kTaken, kKept };

struct Pass {
    const StaveRecord* staves;
    int32_t staveCount;
    int32_t group;
    NoteRecord* notes;
    int32_t* noteCount;
    SymbolRecord* symbols;
    int32_t* symbolCount;
    const EvidenceArrays& evidence;
    BeamCoverMode mode;

    // Whether j carries a beam that reaches e's head; its half and thickness, and whether that half is
    // doubtful.
    bool Reaches(int32_t j, int32_t e, int32_t* thickness, bool* doubtful) const {
        const int32_t stave = NoteStave(staves, staveCount, group, notes[j]);
        if (stave < 0) {
            return false;
        }
        SetStaffScale(staves, stave);
        const EvidenceArrays& a = evidence;
        for (int32_t parity = 0; parity < 2; ++parity) {
            int32_t half = 0;
            int32_t corner = 0;
            if (NoteValues_BeamOverHead(staves, staveCount, notes, a.corner[0], a.corner[1], a.corner[2],
                                        a.corner[3], stave, &half, thickness, j, e, parity, &corner)) {
                *doubtful = IsDoubtfulHalf(a.corner[corner][j], half);
                return true;
            }
        }
        return false;
    }

    void Take(int32_t j) const {
        if (mode == BeamCoverMode::kMark) {
            Mark(notes[j].doubt);
        } else {
            RemoveNote(notes, noteCount, evidence, j);
        }
    }

    // The heads on the element. e follows removals below it.
    Owner Heads(int32_t& e, const Element& element, bool ownDoubtful) const {
        for (int32_t j = 0; j < *noteCount;) {
            const NoteRecord& head = notes[j];
            const NoteRecord& owner = notes[e];
            // A slash is no piece of a beam: it leans as no beam can, and its box is wider than a head's.
            if (j == e || std::abs(head.staveInGroup - owner.staveInGroup) > 1 || !Live(head) ||
                head.support > 99 || head.headStyle == kHeadSlash || head.left > element.rangeEnd ||
                head.right < element.rangeStart) {
                ++j;
                continue;
            }
            const int32_t shift = element.Shift((head.left + head.right) / 2);
            if (!(head.bottom >= element.top + shift && element.bottom + shift >= head.top)) {
                ++j;
                continue;
            }
            int32_t thickness = 0;
            bool theirsDoubtful = false;
            if (Reaches(j, e, &thickness, &theirsDoubtful)) {
                const bool ownFalse = element.bottom - element.top < thickness ||
                                      owner.doubt > head.doubt + 2 || (ownDoubtful && !theirsDoubtful);
                if (ownFalse) {
                    // The engine's notes are never taken for pieces of a beam.
                    if (Settled(owner)) {
                        return Owner::kKept;
                    }
                    Take(e);
                    return Owner::kTaken;
                }
            }
            Take(j);
            if (mode == BeamCoverMode::kRemove) {
                if (j < e) {
                    --e;
                }
            } else {
                ++j;
            }
        }
        return Owner::kGoOn;
    }

    void Symbols(int32_t e, const Element& element) const {
        const NoteRecord& owner = notes[e];
        for (int32_t s = 0; s < *symbolCount;) {
            SymbolRecord& symbol = symbols[s];
            const int32_t stave = FindStaveInGroup(staves, staveCount, group, symbol.staveInGroup);
            if (symbol.contextScore > 99 || !SymbolCanLieUnderBeam(symbol.kind) ||
                std::abs(symbol.staveInGroup - owner.staveInGroup) > 1 || stave < 0) {
                ++s;
                continue;
            }
            const int32_t top = Stave_YOfQuarterStep(staves, staveCount, stave, symbol.left, symbol.topCode);
            const int32_t bottom =
                Stave_YOfQuarterStep(staves, staveCount, stave, symbol.left, symbol.bottomCode);
            // Rests of a bar or more sit on the beam's line itself; others must lie well inside it.
            const int32_t margin = symbol.kind >= 70 && symbol.kind <= 74 ? 0 : (bottom - top) / 3;
            const int32_t shift = element.Shift((symbol.left + symbol.right) / 2);
            const bool covered = bottom >= margin + element.top + shift && element.rangeEnd >= symbol.left &&
                                 symbol.right >= element.rangeStart && element.bottom + shift - margin >= top;
            if (!covered) {
                ++s;
            } else if (mode == BeamCoverMode::kMark) {
                Mark(symbol.doubt);
                ++s;
            } else {
                Symbols_RemoveAt(symbols, symbolCount, s);
            }
        }
    }
};

}  // namespace

void RemoveHeadsUnderBeams(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                           int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount,
                           const EvidenceArrays& evidence, int32_t k, BeamCoverMode mode) {
    if (k < 0 || k > 3) {
        return;
    }
    const Pass pass{staves, staveCount, group, notes, noteCount, symbols, symbolCount, evidence, mode};
    const StemEvidence* own = evidence.corner[k];
    for (int32_t e = 0; e < *noteCount;) {
        const NoteRecord& n = notes[e];
        const int32_t stave = NoteStave(staves, staveCount, group, n);
        if (!Live(n) || !(n.value <= 5 || n.value == 15) || (n.small != 0 && n.support <= 99) ||
            (own[e].side[0].count == 0 && own[e].side[1].count == 0) || !HasStem(n, k) || stave < 0) {
            ++e;
            continue;
        }
        SetStaffScale(staves, stave);
        const int32_t gap = Stave_GapRounded(staves, staveCount, stave);
        const int32_t reachMin = gap * 3 / 2;
        const int32_t x = LeftCorner(k) ? n.left : n.right;
        const int32_t stemX = StemX(n, k, ScaleUnit());
        Owner owner = Owner::kGoOn;
        for (int32_t half = 0; half < 2 && owner == Owner::kGoOn; ++half) {
            const StemEvidence& record = own[e];
            if (!HalfUsed(record, half, reachMin)) {
                continue;
            }
            const StemCornerSide& side = record.side[half];
            const bool beams = IsBeamHalf(record, half);
            if (half == 0 && !beams) {
                Msgs_Report(0, "ER_dodgylf1");
            }
            const int32_t elements = beams ? std::min<int32_t>(side.count, kMaxLongBeams) : 1;
            for (int32_t i = 0; i < elements && owner == Owner::kGoOn; ++i) {
                const StemEvidence& current = own[e];
                Element element;
                element.half = half;
                element.beam = beams;
                element.slope = current.side[half].slope;
                element.stemX = stemX;
                element.top = std::min(current.side[half].firstRow[i], current.side[half].lastRow[i]);
                element.bottom = std::max(current.side[half].firstRow[i], current.side[half].lastRow[i]);
                const int32_t length = current.side[half].beamLength[i];
                element.rangeStart = half == 0 ? x - length : x;
                element.rangeEnd = half == 0 ? x : x + length;
                StopAtBarLines(element, x, n.staveInGroup, symbols, *symbolCount);
                if (half == 0 && !beams) {
                    Msgs_Report(0, "ER_dodgylf2");
                }
                owner = pass.Heads(e, element, IsDoubtfulHalf(current, half));
                if (owner == Owner::kGoOn) {
                    pass.Symbols(e, element);
                }
            }
        }
        // A removed owner leaves its index to the next note; a marked one is passed like any other.
        if (!(owner == Owner::kTaken && mode == BeamCoverMode::kRemove)) {
            ++e;
        }
    }
}

void UnmarkBeamCovered(NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols, int32_t symbolCount) {
    for (int32_t i = 0; i < noteCount; ++i) {
        if (notes[i].doubt >= 128) {
            notes[i].doubt = static_cast<int16_t>(notes[i].doubt - kMarkedDoubt);
        }
    }
    for (int32_t i = 0; i < symbolCount; ++i) {
        if (symbols[i].doubt >= 128) {
            symbols[i].doubt = static_cast<int16_t>(symbols[i].doubt - kMarkedDoubt);
        }
    }
}
