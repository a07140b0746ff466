// Symbol records from the engine's score description. The description has already settled what these
// symbols are, so its records are certain; the stages' own passes only add what it missed.
#include "stages/engine_symbols.h"

#include <algorithm>
#include <string>

#include "assembly/stave_group_lookups.h"
#include "engine/engine_driver.h"
#include "engine/staves/staff_finder.h"
#include "stages/engine_description_view.h"
#include "stages/symbol_arrays.h"

namespace {

constexpr uint8_t kNoClef = 255;
constexpr int32_t kLastClefType = 6;
constexpr int32_t kFirstRestShape = 5;  // breve rest
constexpr int32_t kMultiBarRestShape = 13;
constexpr int16_t kDroppedDoubt = 100;
// A repeat's dots reach about a stave space (six scale units) beyond its lines; a signature set before the
// repeat stands within two spaces of it.
constexpr int32_t kRepeatDotsUnits = 6;
constexpr int32_t kBeforeRepeatUnits = 12;

// The marks a chord's articulation bytes give, in byte order.
constexpr int16_t kArticulationMarkKinds[kChordArticulationBytes] = {152, 149, 153, 150, 155, 144, 156, 157};

// Whether the chord has a head on its own stave: a chord of rests carries no stem.
bool HeadDrawnHere(const ScoreChord& chord) {
    for (int32_t n = 0; n < std::clamp(chord.nnotes, 0, kChordNotes); ++n) {
        if (chord.notes[n].shape < kFirstRestShape && chord.notes[n].staveoffset == 0) {
            return true;
        }
    }
    return false;
}

bool Full(const int32_t* count) {
    return *count < 0 || *count >= kMaxSymbols;
}

// Where the engine keeps the stave: its system and its place there.
struct DescriptionPlace {
    int32_t system = 0;
    int32_t staveInSystem = 0;
};

uint16_t ClefKind(uint8_t type, int32_t line) {
    switch (type) {
        case 0:
        case 3:
        case 4:
            return line == 4 ? 1 : 2;  // French treble on the bottom line, else treble
        case 1:
        case 5:
        case 6:
            return line == 0 ? 7 : 8;  // baritone on the middle line, else bass
        case 2:
            switch (line) {
                case -2:
                    return 6;
                case 2:
                    return 4;
                case 4:
                    return 3;
                default:
                    return 5;
            }
        default:
            return 0;
    }
}

// The top code of a G clef's record. The clef's tip is a hairline, and at small print sizes the erasing
// of a ledger line that passed for one under it takes its last rows away: a usual clef whose tip ends
// within a sixth of a space below the line a space over the stave still reaches that line (code 0). A
// clef set a line lower, on the bottom line, ends a third of a space or more below it and keeps code 2.
int16_t GClefTopCode(const SymbolRecord& r, const EngineBox& box, int32_t stave) {
    if (r.topCode != 2 || r.staveSpace < 1) {
        return r.topCode;
    }
    const int32_t lineAbove = Findstav_LineY(stave, 0, r.left) - r.staveSpace;
    return box.top < lineAbove + std::max(2, r.staveSpace / 6) ? int16_t{0} : r.topCode;
}

int32_t ClefVariant(uint8_t type) {
    switch (type) {
        case 3:
        case 5:
            return 2;
        case 4:
        case 6:
            return 1;
        default:
            return 0;
    }
}

void AddClefs(DescriptionPlace where, int32_t bar, SymbolRecord* symbols, int32_t* count,
              int32_t staveInGroup, int32_t stave) {
    int32_t n = 0;
    const ScoreClef* clefs = Mscript_GetBarClefs(0, where.system, where.staveInSystem, bar, &n);
    for (int32_t k = 0; k < n && !Full(count); ++k) {
        const auto type = static_cast<uint8_t>(clefs[k].shape);
        if (type == kNoClef) {
            continue;
        }
        const ObjectRef ref{clefs[k].objtype, clefs[k].objindex};
        if (!SymbolRecord_FromEngine(symbols, count, &ref, staveInGroup, stave)) {
            continue;
        }
        SymbolRecord& r = symbols[*count];
        r.kind = type > kLastClefType ? 0 : ClefKind(type, clefs[k].pitchposn);
        r.value = type > kLastClefType ? 0 : ClefVariant(type);
        if (r.kind == 1 || r.kind == 2) {
            r.topCode = GClefTopCode(r, Mscript_ObjectBox(ref.type, ref.index), stave);
        }
        ++*count;
    }
}

std::string Digits(int32_t value) {
    return std::to_string(value < 0 ? -int64_t{value} : int64_t{value});
}

// Where a signature printed close before the start repeat that opens its bar is read (one engraver sets a
// time that changes at a start repeat before the repeat): right after that repeat's lines and dots, where the
// bar it sets begins; INT32_MIN for a signature within its bar.
int32_t TimeSignatureStart(DescriptionPlace where, int32_t bar, const ObjectRef& ref) {
    int32_t found = 0;
    const ScoreBarline opening =
        bar > 0 ? Mscript_GetBarBarline(0, where.system, where.staveInSystem, bar - 1, &found)
                : ScoreBarline{};
    const EngineBox box = Mscript_ObjectBox(ref.type, ref.index);
    const auto type = static_cast<BarlineType>(opening.type);
    if (found == 0 || (type != BarlineType::Rightrepeat && type != BarlineType::Backtobackrepeat) ||
        box.right >= opening.pixelleft || opening.pixelleft - box.right > kBeforeRepeatUnits * ScaleUnit()) {
        return INT32_MIN;
    }
    return opening.pixelright + kRepeatDotsUnits * ScaleUnit();
}

void AddTimeSignature(DescriptionPlace where, int32_t bar, SymbolRecord* symbols, int32_t* count,
                      int32_t staveInGroup, int32_t stave) {
    int32_t found = 0;
    const ScoreTimeSig sig = Mscript_GetBarTimeSig(0, where.system, where.staveInSystem, bar, &found);
    if (found == 0) {
        return;
    }
    const ObjectRef ref{sig.objtype, sig.objindex};
    const int32_t start = *count;
    const int32_t moved = TimeSignatureStart(where, bar, ref);
    const auto place = [&] {
        for (int32_t i = std::max(start, 0); moved != INT32_MIN && i < *count; ++i) {
            symbols[i].left = symbols[i].right = static_cast<int16_t>(std::clamp(moved, 0, INT16_MAX + 0));
        }
    };
    const bool common = sig.top == 4 && sig.bottom == 4;
    const bool cut = sig.top == 2 && sig.bottom == 2;
    if (sig.showasalpha != 0 && (common || cut)) {
        if (!Full(count) && SymbolRecord_FromEngine(symbols, count, &ref, staveInGroup, stave)) {
            SymbolRecord& r = symbols[*count];
            r.kind = common ? kSymbolCommonTime : kSymbolCutTime;
            r.topCode = 6;
            r.bottomCode = 10;
            ++*count;
        }
        place();
        return;
    }
    // The digits go in together or not at all: half a signature would read as another one.
    const std::string numerator = Digits(sig.top);
    const std::string denominator = Digits(sig.bottom);
    const auto needed = static_cast<int32_t>(numerator.size() + denominator.size());
    if (*count < 0 || *count > kMaxSymbols - needed) {
        return;
    }
    auto addDigits = [&](const std::string& digits, int16_t topCode, int16_t bottomCode) {
        for (const char digit : digits) {
            if (!SymbolRecord_FromEngine(symbols, count, &ref, staveInGroup, stave)) {
                return;
            }
            SymbolRecord& r = symbols[*count];
            r.kind = static_cast<uint16_t>(kSymbolDigitZero + (digit - '0'));
            r.topCode = topCode;
            r.bottomCode = bottomCode;
            ++*count;
        }
    };
    addDigits(numerator, 4, 8);
    addDigits(denominator, 8, 12);
    place();
}

uint16_t RestKind(int32_t shape) {
    // Breve rest (shape 5) to sixty-fourth rest (shape 12): value codes 8 down to 1.
    return static_cast<uint16_t>(kSymbolRestBase + 8 - (shape - kFirstRestShape));
}

void AddRests(DescriptionPlace where, int32_t bar, SymbolRecord* symbols, int32_t* count,
              int32_t staveInGroup, int32_t stave) {
    int32_t n = 0;
    const ScoreChord* chords = Mscript_GetBarChords(0, where.system, where.staveInSystem, bar, &n);
    for (int32_t c = 0; c < n; ++c) {
        const ScoreChord& chord = chords[c];
        const int32_t notes = std::clamp(chord.nnotes, 0, kChordNotes);
        for (int32_t j = 0; j < notes && !Full(count); ++j) {
            const ScoreNote& note = chord.notes[j];
            if (note.shape < kFirstRestShape || note.shape > kMultiBarRestShape) {
                continue;
            }
            const ObjectRef ref{note.objtype, note.objindex};
            if (!SymbolRecord_FromEngine(symbols, count, &ref, staveInGroup, stave)) {
                continue;
            }
            SymbolRecord& r = symbols[*count];
            r.value = chord.naugdots;
            if (note.shape == kMultiBarRestShape) {
                r.kind = kSymbolMultiRest;
                r.value = chord.nofmmrestbars;
            } else {
                r.kind = RestKind(note.shape);
            }
            for (int32_t b = 0; b < kChordArticulationBytes; ++b) {
                if (ChordArticulationByte(chord, b) != 0) {
                    Symbol_AddEngineMark(kArticulationMarkKinds[b], symbols, *count, chord);
                }
            }
            ++*count;
        }
    }
}

uint16_t BarlineKind(uint8_t style) {
    constexpr uint16_t kinds[] = {kSymbolBarSingle,      kSymbolBarDouble,         kSymbolBarEndRepeat,
                                  kSymbolBarStartRepeat, kSymbolBarEndStartRepeat, kSymbolBarFinal};
    return style < std::size(kinds) ? kinds[style] : 0;
}

bool IsRepeatKind(uint16_t kind) {
    return kind >= kSymbolBarStartRepeat && kind <= kSymbolBarEndStartRepeat;
}

void AddClosingBarline(DescriptionPlace where, int32_t bar, SymbolRecord* symbols, int32_t* count,
                       int32_t staveInGroup, int32_t stave) {
    int32_t found = 0;
    const ScoreBarline line = Mscript_GetBarBarline(0, where.system, where.staveInSystem, bar, &found);
    if (found == 0 || (line.invented & 1) != 0 || Full(count)) {
        return;
    }
    SymbolRecord_FromEngine(symbols, count, nullptr, staveInGroup, stave);
    SymbolRecord& r = symbols[*count];
    r.confidence = 100;
    r.doubt = -5;
    int64_t left = line.pixelleft;
    int64_t right = line.pixelright;
    // Repeat dots lie beside the lines the engine measured.
    if (line.type == 2 || line.type == 4) {
        left -= ScaleUnit();
    }
    if (line.type == 4) {
        right += ScaleUnit();
    }
    r.left = static_cast<int16_t>(std::clamp<int64_t>(left, INT16_MIN, INT16_MAX));
    r.right = static_cast<int16_t>(std::clamp<int64_t>(right, INT16_MIN, INT16_MAX));
    r.topCode = 4;
    r.bottomCode = 12;
    r.kind = BarlineKind(line.type);
    // A repeat that an earlier pass already put here is the same bar line seen twice: one record spans
    // both, the earlier one is dropped. The earlier pass ends a line where its columns stop being dark, so
    // on a blurred page it may end a unit short of the line the engine measured. Where the earlier pass saw
    // a repeat on both sides and the engine an end repeat, with no dots after its lines, the line the
    // earlier pass saw after the thick one is none of it (the stem of a note set close after the repeat):
    // the record ends where the engine's does.
    for (int32_t k = 0; k < *count; ++k) {
        SymbolRecord& old = symbols[k];
        if (old.staveInGroup != r.staveInGroup || !IsRepeatKind(old.kind) || !(old.left < r.right) ||
            old.right < r.right - ScaleUnit()) {
            continue;
        }
        if (!IsRepeatKind(r.kind)) {
            r.kind = old.kind;
        }
        r.left = std::min(r.left, old.left);
        if (r.kind != kSymbolBarEndRepeat || old.kind != kSymbolBarEndStartRepeat) {
            r.right = std::max(r.right, old.right);
        }
        old.doubt = kDroppedDoubt;
        break;
    }
    ++*count;
}

}  // namespace

bool SymbolRecord_FromEngine(SymbolRecord* symbols, const int32_t* symbolCount, const ObjectRef* object,
                             int32_t staveInGroup, int32_t stave) {
    SymbolRecord& r = symbols[*symbolCount];
    r = SymbolRecord{};
    const int32_t space = (Findstav_Spacing(stave) + 512) >> 10;
    r.staveSpace = static_cast<int16_t>(space);
    int32_t x = 0;
    if (object != nullptr) {
        const EngineBox box = Mscript_ObjectBox(object->type, object->index);
        if (EngineBoxIsEmpty(box)) {
            return false;
        }
        r.confidence =
            static_cast<int16_t>(EngineConfidence(Mscript_ObjectCost(object->type, object->index)));
        r.doubt = static_cast<int16_t>(std::min(5, 95 - r.confidence));
        r.left = static_cast<int16_t>(box.left);
        r.right = static_cast<int16_t>(box.right);
        x = r.left;
        const int32_t lines = Findstav_NumLines(stave);
        auto inStave = [&](int32_t i) { return Findstav_LineY(stave, i, x); };
        auto lineY = [&](int32_t i) { return ExtendedLineY(inStave, lines, space, i); };
        // Lines above the one of code 0 clamp to 0 as well: the upward search ends there.
        const int32_t lastUp = -2 - SymbolCodeBase(lines) / 2;
        const SymbolCodes codes = SymbolCodesOfBox(lineY, lines, space, box.top, box.bottom, lastUp);
        r.topCode = codes.top;
        r.bottomCode = codes.bottom;
    }
    r.staveInGroup = static_cast<int16_t>(staveInGroup);
    r.contextScore = kCertain;
    r.topLineY = static_cast<int16_t>(Findstav_LineY(stave, 0, x));
    return true;
}

bool Symbol_AddEngineMark(int32_t kind, SymbolRecord* symbols, int32_t i, const ScoreChord& chord) {
    SymbolRecord& r = symbols[i];
    if (kind < 144 || kind > 159 || r.markCount < 0 || r.markCount >= kMaxMarks) {
        return false;
    }
    const int32_t k = r.markCount;
    SymbolMark& m = r.marks[k];
    m = SymbolMark{};
    EngineBox box{};
    bool fromObject = false;
    if (k < ChordArticulationObjectCount(chord)) {
        const ObjectRef& ref = chord.articulations[k];
        box = Mscript_ObjectBox(ref.type, ref.index);
        fromObject = !EngineBoxIsEmpty(box);
        if (fromObject) {
            const int32_t confidence = EngineConfidence(Mscript_ObjectCost(ref.type, ref.index));
            m.doubt = static_cast<int16_t>(std::min(5, 95 - confidence));
        }
    }
    if (fromObject) {
        m.left = static_cast<int16_t>(box.left);
        m.top = static_cast<int16_t>(box.top);
        m.right = static_cast<int16_t>(box.right);
        m.bottom = static_cast<int16_t>(box.bottom);
    } else {
        // No object for this mark: it covers the symbol itself, from its top code to its bottom code.
        m.left = r.left;
        m.right = r.right;
        m.top = static_cast<int16_t>(r.topLineY + (r.topCode - 4) * r.staveSpace / 2);
        m.bottom = static_cast<int16_t>(r.topLineY + (r.bottomCode - 4) * r.staveSpace / 2);
        m.doubt = static_cast<int16_t>(std::min(5, 95 - r.confidence));
    }
    m.kind = static_cast<int16_t>(kind);
    m.stave = r.staveInGroup;
    m.link = 0;
    m.confidence = 100;
    ++r.markCount;
    return true;
}

bool SymbolsFromEngineStave(const StaveRecord* staves, int32_t staveInSystem, SymbolRecord* symbols,
                            int32_t* symbolCount, int32_t staveInGroup, int32_t stave) {
    const DescriptionPlace where{staves[stave].system, staveInSystem};
    if (!EngineDescriptionHolds(where.system, where.staveInSystem) || stave < 0 ||
        stave >= Findstav_Count()) {
        return false;
    }
    const uint16_t kind = staves[stave].kind;
    const bool notes = kind == kStaveOrdinary || kind == kStaveFewLines;
    const int32_t bars = Mscript_NumBars(0, where.system, where.staveInSystem);
    for (int32_t bar = 0; bar < bars; ++bar) {
        if (notes) {
            AddClefs(where, bar, symbols, symbolCount, staveInGroup, stave);
            AddTimeSignature(where, bar, symbols, symbolCount, staveInGroup, stave);
            AddRests(where, bar, symbols, symbolCount, staveInGroup, stave);
        }
        AddClosingBarline(where, bar, symbols, symbolCount, staveInGroup, stave);
    }
    return true;
}

namespace {

// Whether the test holds for a bar of the stave in the engine's description; false for a stave beyond it.
template <typename BarTest>
bool AnyBarOfStave(const StaveRecord* staves, int32_t staveCount, int32_t stave, BarTest test) {
    if (stave < 0 || stave >= staveCount) {
        return false;
    }
    const DescriptionPlace where{staves[stave].system, Stave_IndexInSystem(staves, staveCount, stave)};
    if (!EngineDescriptionHolds(where.system, where.staveInSystem)) {
        return false;
    }
    const int32_t bars = Mscript_NumBars(0, where.system, where.staveInSystem);
    for (int32_t bar = 0; bar < bars; ++bar) {
        if (test(where, bar)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool EngineBarlineInRange(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t xMin,
                          int32_t xMax) {
    return AnyBarOfStave(staves, staveCount, stave, [&](const DescriptionPlace& where, int32_t bar) {
        int32_t found = 0;
        const ScoreBarline line = Mscript_GetBarBarline(0, where.system, where.staveInSystem, bar, &found);
        return found != 0 && (line.invented & 1) == 0 && line.pixelleft <= xMax && line.pixelright > xMin;
    });
}

bool EngineStemInRange(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t xMin,
                       int32_t xMax) {
    return AnyBarOfStave(staves, staveCount, stave, [&](const DescriptionPlace& where, int32_t bar) {
        int32_t n = 0;
        const ScoreChord* chords = Mscript_GetBarChords(0, where.system, where.staveInSystem, bar, &n);
        for (int32_t c = 0; c < std::clamp(n, 0, kBarChordResults); ++c) {
            const ScoreChord& chord = chords[c];
            const int32_t x = chord.stemup != 0 ? ChordUpStemX(chord) : ChordDownStemX(chord);
            if (chord.virtualstem == 0 && x >= xMin && x <= xMax && HeadDrawnHere(chord)) {
                return true;
            }
        }
        return false;
    });
}
