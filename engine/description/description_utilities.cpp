// What the score description and the bar calculation share: the chord tests and note values, the order of
// a bar's elements and its beam numbers, the deskew of page points, the records' initial values and the
// release of the whole tree. Nothing here keeps state.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/description/score_description.h"
#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"

namespace {

bool IsRestShape(uint8_t shape) {
    return shape >= static_cast<uint8_t>(NoteShape::BreveRest) &&
           shape <= static_cast<uint8_t>(NoteShape::MultiBarRest);
}

bool Is(uint8_t shape, NoteShape s) {
    return shape == static_cast<uint8_t>(s);
}

int32_t Shifted(int64_t v) {
    return static_cast<int32_t>((v + 512) >> 10);
}

}  // namespace

bool Chord_IsRest(const ScoreChord& chord) {
    return IsRestShape(chord.notes[0].shape);
}

bool Chord_IsGrace(const ScoreChord& chord) {
    for (int i = 0; i < chord.nnotes && i < kChordNotes; ++i) {
        if (!Is(chord.notes[i].shape, NoteShape::Grace)) {
            return false;
        }
    }
    return true;
}

int32_t Chord_HeadColumn(const ScoreChord& chord) {
    if (chord.virtualstem) {
        return chord.flagposn.column;
    }
    return chord.stemup ? chord.flagposn.column - 10 : chord.flagposn.column + 10;
}

int32_t Chord_HeadEnd(const ScoreChord& chord) {
    const int n = std::min(chord.nnotes, kChordNotes);
    if (n <= 1) {
        return chord.notes[0].p;
    }
    int32_t best = chord.notes[0].p;
    for (int i = 1; i < n; ++i) {
        best = chord.stemup ? std::max(best, chord.notes[i].p) : std::min(best, chord.notes[i].p);
    }
    return best;
}

Fraction Chord_Duration(const ScoreChord& chord) {
    const int n = std::min(chord.nnotes, kChordNotes);
    uint8_t s = chord.notes[0].shape;
    // A grace note beside a real one does not set the chord's value.
    for (int i = 1; i < n; ++i) {
        if (!Is(chord.notes[i].shape, NoteShape::Grace)) {
            s = chord.notes[i].shape;
        }
    }
    int64_t num = 0, den = 0;
    switch (static_cast<NoteShape>(s)) {
        case NoteShape::Breve:
        case NoteShape::BreveRest:
            num = 2, den = 1;
            break;
        case NoteShape::SBreve:
        case NoteShape::SBreveRest:
            num = 1, den = 1;
            break;
        case NoteShape::Minim:
        case NoteShape::MinimRest:
            num = 1, den = 2;
            break;
        case NoteShape::Solid:
        case NoteShape::CrotchetRest:
            num = 1, den = 4;
            break;
        case NoteShape::Grace:
            num = 0, den = 1;
            break;
        case NoteShape::QuaverRest:
            num = 1, den = 8;
            break;
        case NoteShape::SQuaverRest:
            num = 1, den = 16;
            break;
        case NoteShape::DSQuaverRest:
            num = 1, den = 32;
            break;
        case NoteShape::HDSQuaverRest:
            num = 1, den = 64;
            break;
        case NoteShape::MultiBarRest:
            num = chord.nofmmrestbars, den = 1;
            break;
        default:
            EngineStop(kEngineTagBadArgument);
    }
    const uint8_t head = chord.notes[0].shape;
    if (Is(head, NoteShape::Minim) || Is(head, NoteShape::Solid)) {
        if (chord.beam.nofnodes > 1) {
            // A beamed head is at most a crotchet, halved once for every beam on its busier side.
            if (Is(head, NoteShape::Minim)) {
                num = 1, den = 4;
            }
            const int32_t f = std::max(chord.beam.nofleft, chord.beam.nofright);
            if (f > 0) {
                den <<= std::min(f, 16);
            }
        } else if (Is(head, NoteShape::Solid) && chord.nflags > 0) {
            den <<= std::min(chord.nflags, 16);
        }
    }
    switch (chord.naugdots) {
        case 1:
            num *= 3, den *= 2;
            break;
        case 2:
            num *= 7, den *= 4;
            break;
        case 3:
            num *= 15, den *= 8;
            break;
        default:
            break;
    }
    return static_cast<Fraction>((static_cast<uint32_t>(den & 0xFFFF) << 16) |
                                 static_cast<uint32_t>(num & 0xFFFF));
}

void Chord_SortNotes(ScoreChord& chord) {
    const int n = std::clamp(chord.nnotes, 0, kChordNotes);
    std::sort(chord.notes, chord.notes + n, [](const ScoreNote& a, const ScoreNote& b) { return a.p < b.p; });
}

int32_t Mscript_ElementColumn(const ScoreElement& element) {
    switch (element.kind) {
        case kElementChord:
            return Chord_HeadColumn(element.chord);
        case kElementClef:
            return element.clef.centre.column;
        case kElementKeySig:
            return element.keysig.centre.column;
        case kElementTimeSig:
            return element.timesig.centre.column;
        case kElementBarline:
            return element.barline.leftlinex;
        default:
            EngineStop(kEngineTagBadArgument);
    }
}

int32_t Mscript_ElementColumnOf(const ScoreElement& element) {
    return Mscript_ElementColumn(element);
}

int Mscript_CompareElements(const ScoreElement& a, const ScoreElement& b) {
    const bool barA = a.kind == kElementBarline;
    const bool barB = b.kind == kElementBarline;
    if (barA != barB) {
        return barA ? 1 : -1;
    }
    const int64_t d = int64_t{Mscript_ElementColumn(a)} - Mscript_ElementColumn(b);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

void Mscript_SortElements(ScoreBar& bar) {
    if (bar.nelements <= 1) {
        return;
    }
    std::sort(bar.elements, bar.elements + bar.nelements,
              [](const ScoreElement& a, const ScoreElement& b) { return Mscript_CompareElements(a, b) < 0; });
}

int32_t Mscript_RenumberBeams(ScoreBar& bar) {
    std::vector<int32_t> ids;
    for (int i = 0; i < bar.nelements; ++i) {
        const ScoreElement& e = bar.elements[i];
        if (e.kind == kElementChord && ids.size() < kMaxBeamIds &&
            std::find(ids.begin(), ids.end(), e.chord.beam.id) == ids.end()) {
            ids.push_back(e.chord.beam.id);
        }
    }
    for (int i = 0; i < bar.nelements; ++i) {
        ScoreElement& e = bar.elements[i];
        if (e.kind != kElementChord) {
            continue;
        }
        const auto at = std::find(ids.begin(), ids.end(), e.chord.beam.id);
        if (at != ids.end()) {
            e.chord.beam.id = static_cast<int32_t>(at - ids.begin());
        }
    }
    return static_cast<int32_t>(ids.size());
}

ScorePoint Mscript_DeskewPoint(int32_t row, int32_t column, int32_t skew, int32_t rowoffset,
                               int32_t coloffset) {
    const int64_t r = row + int64_t{Shifted(int64_t{rowoffset} - int64_t{column} * skew)};
    const int64_t c = column + int64_t{Shifted(int64_t{row} * skew + coloffset)};
    if (r < 0 || c < 0 || r > INT32_MAX || c > INT32_MAX) {
        EngineStop(kEngineTagBadArgument);
    }
    return {static_cast<int32_t>(r), static_cast<int32_t>(c)};
}

ScorePoint Mscript_ReskewPoint(int32_t row, int32_t column, int32_t skew, int32_t rowoffset,
                               int32_t coloffset) {
    const int64_t r = row - int64_t{Shifted(int64_t{rowoffset} - int64_t{column} * skew)};
    const int64_t c = column - int64_t{Shifted(int64_t{row} * skew + coloffset)};
    return {static_cast<int32_t>(std::clamp<int64_t>(r, 0, INT32_MAX)),
            static_cast<int32_t>(std::clamp<int64_t>(c, 0, INT32_MAX))};
}

int32_t Mscript_OffsetToRow(int32_t p) {
    return 8 * p + 32;
}

int32_t Mscript_RowToOffset(int32_t row) {
    return row < 32 ? (row - 36) / 8 : (row - 28) / 8;
}

namespace {
int32_t SyllableKey(const ScoreLyricElement& e) {
    return e.extender ? static_cast<int32_t>((int64_t{e.c0} + e.c1) / 2) : e.midc;
}
}  // namespace

int Mscript_CompareSyllables(const ScoreLyricElement& a, const ScoreLyricElement& b) {
    const int32_t ka = SyllableKey(a), kb = SyllableKey(b);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

void Mscript_SortSyllables(ScoreLyricLine& line) {
    if (line.nelements <= 1) {
        return;
    }
    std::sort(line.elements, line.elements + line.nelements,
              [](const ScoreLyricElement& a, const ScoreLyricElement& b) {
                  return Mscript_CompareSyllables(a, b) < 0;
              });
}

void Mscript_ClearScore(ScoreDescription& score) {
    score = ScoreDescription{};
    score.miditempo = 120;
    score.midivelocity = 64;
}

void Mscript_InitStaveRecord(ScoreStave& stave) {
    stave = ScoreStave{};
    stave.stavelink = -1;
    stave.size = 64;
}

void Mscript_ClearSystem(ScoreSystem& system) {
    system = ScoreSystem{};
}

void Mscript_InitBar(ScoreBar& bar) {
    bar = ScoreBar{};
}

void Mscript_InitLyricLine(ScoreLyricLine& line) {
    line = ScoreLyricLine{};
    line.height = 60;
    line.style = 4;
}

void Mscript_InitText(ScoreText& text) {
    text = ScoreText{};
    text.style = 5;
    text.type = 0;
}

void Mscript_InitSlur(ScoreSlur& slur) {
    slur = ScoreSlur{};
    slur.attachIndex0 = slur.attachIndex1 = slur.attachIndex2 = slur.attachIndex3 = -1;
}

void Mscript_InitChord(ScoreChord& chord) {
    chord = ScoreChord{};
    chord.fraction0 = chord.fraction1 = kFractionNull;
    chord.tupletNum = 1;
    chord.tupletDen = 1;
    chord.tupletID = -1;
    chord.nnotes = 1;
    chord.notes[0].shape = static_cast<uint8_t>(NoteShape::Solid);
    chord.notes[0].normalside = 1;
    chord.beam.nofnodes = 1;
    chord.stemup = 1;
    chord.workIndex0 = chord.workIndex1 = -1;
}

void Mscript_InitDynamic(ScoreDynamic& dynamic) {
    dynamic = ScoreDynamic{};
    dynamic.type = static_cast<uint8_t>(DynamicType::Dyn_f);
    dynamic.ref0 = dynamic.ref1 = kNoObject;
}

void Mscript_InitFlowControl(ScoreFlowControl& flow) {
    flow = ScoreFlowControl{};
    flow.type = 0;
    flow.ref0 = flow.ref1 = kNoObject;
}

void Mscript_InitFloatingSymbol(ScoreFloatingSymbol& symbol) {
    symbol = ScoreFloatingSymbol{};
    symbol.type = 0;
    symbol.ref = kNoObject;
}

void Mscript_FreeBarElements(ScoreBar& bar) {
    Heap_FreeOf(bar.elements);
    bar.nelements = 0;
    bar.elementcapacity = 0;
}

void Mscript_FreeLyricElements(ScoreLyricLine& line) {
    Heap_FreeOf(line.elements);
    line.nelements = 0;
}

void Mscript_FreeStave(ScoreStave& stave) {
    for (int i = 0; stave.bars != nullptr && i < stave.nbars; ++i) {
        Mscript_FreeBarElements(stave.bars[i]);
    }
    Heap_FreeOf(stave.bars);
    stave.nbars = stave.barcapacity = 0;
    for (int i = 0; stave.lyriclines != nullptr && i < stave.nlyriclines; ++i) {
        Mscript_FreeLyricElements(stave.lyriclines[i]);
    }
    Heap_FreeOf(stave.lyriclines);
    stave.nlyriclines = 0;
    Heap_FreeOf(stave.texts);
    stave.ntexts = 0;
    Heap_FreeOf(stave.dynamics);
    stave.ndynamics = 0;
    Heap_FreeOf(stave.flowcontrols);
    stave.nflowcontrols = 0;
    Heap_FreeOf(stave.floatingsymbols);
    stave.nfloatingsymbols = 0;
}

void Mscript_FreeSystem(ScoreSystem& system) {
    for (int i = 0; system.staves != nullptr && i < system.nstaves; ++i) {
        Mscript_FreeStave(system.staves[i]);
    }
    Heap_FreeOf(system.slurs);
    system.nslurs = system.slurcapacity = 0;
    Heap_FreeOf(system.staves);
    system.nstaves = 0;
}

void Mscript_FreePage(ScorePage& page) {
    for (int i = 0; page.systems != nullptr && i < page.nsystems; ++i) {
        Mscript_FreeSystem(page.systems[i]);
    }
    Heap_FreeOf(page.systems);
    page.nsystems = 0;
}

void Mscript_FreeScore(ScoreDescription& score) {
    for (int i = 0; score.pages != nullptr && i < score.npages; ++i) {
        Mscript_FreePage(score.pages[i]);
    }
    Heap_FreeOf(score.pages);
    // Cleared whole, the MIDI defaults included: the next page's title sets them again.
    score = ScoreDescription{};
}

void Mscript_FreeScoreIfAny(ScoreDescription& score) {
    if (score.pages != nullptr) {
        Mscript_FreeScore(score);
    }
}

void Mscript_DeleteSystem(ScoreDescription& score, int32_t page, int32_t system) {
    if (score.npages == 1 && score.pages != nullptr && score.pages[0].nsystems < 2) {
        return;
    }
    EngineCheckIndex(page, score.npages);
    ScorePage& p = score.pages[page];
    EngineCheckIndex(system, p.nsystems);
    Mscript_FreeSystem(p.systems[system]);
    std::memmove(&p.systems[system], &p.systems[system + 1],
                 sizeof(ScoreSystem) * static_cast<size_t>(p.nsystems - system - 1));
    --p.nsystems;
    p.systems[p.nsystems] = ScoreSystem{};
    if (p.nsystems == 0) {
        Mscript_FreePage(p);
        std::memmove(&score.pages[page], &score.pages[page + 1],
                     sizeof(ScorePage) * static_cast<size_t>(score.npages - page - 1));
        --score.npages;
    }
}
