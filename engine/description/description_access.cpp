// Reading the score description: the accessors through which the recognition task turns the page into
// score items, with the bar accessors' static result arrays, and the boxes and costs of the recognised
// objects that the description's elements name.
#include <algorithm>
#include <cstring>

#include "engine/description/score_description.h"
#include "engine/engine_fatal.h"
#include "engine/heads/head_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

// The bar accessors copy into these so that callers need no memory of their own; each call overwrites
// the previous one's result.
struct BarResults {
    ScoreChord chords[kBarChordResults];
    ScoreClef clefs[kBarClefResults];
    ScoreKeySig keysigs[kBarKeySigResults];
};
BarResults g_results;

const ScorePage& Page(int32_t page) {
    const ScoreDescription& d = Mscript_Description();
    EngineCheckIndex(page, d.pages != nullptr ? d.npages : 0);
    return d.pages[page];
}

const ScoreSystem& System(int32_t page, int32_t system) {
    const ScorePage& p = Page(page);
    EngineCheckIndex(system, p.systems != nullptr ? p.nsystems : 0);
    return p.systems[system];
}

const ScoreStave& Stave(int32_t page, int32_t system, int32_t stave) {
    const ScoreSystem& s = System(page, system);
    EngineCheckIndex(stave, s.staves != nullptr ? s.nstaves : 0);
    return s.staves[stave];
}

const ScoreBar& Bar(int32_t page, int32_t system, int32_t stave, int32_t bar) {
    const ScoreStave& s = Stave(page, system, stave);
    EngineCheckIndex(bar, s.bars != nullptr ? s.nbars : 0);
    return s.bars[bar];
}

template <typename T>
T Entry(const T* entries, int32_t count, int32_t i) {
    EngineCheckIndex(i, entries != nullptr ? count : 0);
    return entries[i];
}

EngineBox EmptyBox() {
    return {kEmptyBoxValue, kEmptyBoxValue, kEmptyBoxValue, kEmptyBoxValue};
}

// Only an accidental may be built from more than one symbol, and then from at most two.
bool AccidentalRefs(const ObjectRef* refs, int32_t n) {
    if (refs == nullptr || n < 1) {
        EngineStop(kEngineTagBadArgument);
    }
    if (!Fixsym_IsAccidental(refs[0].index)) {
        return false;
    }
    if (n > 2) {
        EngineStop(kEngineTagBadArgument);
    }
    return true;
}

}  // namespace

// The counting accessors that the Part leaves unchecked still check: an index outside the tree must not
// read memory that is not the description's.
int32_t Mscript_NumSystems(int32_t page) {
    return Page(page).nsystems;
}

const ScoreSystem* Mscript_GetSystem(int32_t page, int32_t system) {
    return &System(page, system);
}

int32_t Mscript_NumSlurs(int32_t page, int32_t system) {
    return System(page, system).nslurs;
}

ScoreSlur Mscript_GetSlur(int32_t page, int32_t system, int32_t i) {
    const ScoreSystem& s = System(page, system);
    return Entry(s.slurs, s.nslurs, i);
}

int32_t Mscript_NumStaves(int32_t page, int32_t system) {
    return System(page, system).nstaves;
}

const ScoreStave* Mscript_GetStave(int32_t page, int32_t system, int32_t stave) {
    return &Stave(page, system, stave);
}

int32_t Mscript_NumDynamics(int32_t page, int32_t system, int32_t stave) {
    return Stave(page, system, stave).ndynamics;
}

int32_t Mscript_NumFlowControls(int32_t page, int32_t system, int32_t stave) {
    return Stave(page, system, stave).nflowcontrols;
}

int32_t Mscript_NumFloatingSymbols(int32_t page, int32_t system, int32_t stave) {
    return Stave(page, system, stave).nfloatingsymbols;
}

int32_t Mscript_NumBars(int32_t page, int32_t system, int32_t stave) {
    return Stave(page, system, stave).nbars;
}

ScoreDynamic Mscript_GetDynamic(int32_t page, int32_t system, int32_t stave, int32_t i) {
    const ScoreStave& s = Stave(page, system, stave);
    return Entry(s.dynamics, s.ndynamics, i);
}

ScoreFlowControl Mscript_GetFlowControl(int32_t page, int32_t system, int32_t stave, int32_t i) {
    const ScoreStave& s = Stave(page, system, stave);
    return Entry(s.flowcontrols, s.nflowcontrols, i);
}

ScoreFloatingSymbol Mscript_GetFloatingSymbol(int32_t page, int32_t system, int32_t stave, int32_t i) {
    const ScoreStave& s = Stave(page, system, stave);
    return Entry(s.floatingsymbols, s.nfloatingsymbols, i);
}

const ScoreBar* Mscript_GetBar(int32_t page, int32_t system, int32_t stave, int32_t bar) {
    return &Bar(page, system, stave, bar);
}

const ScoreChord* Mscript_GetBarChords(int32_t page, int32_t system, int32_t stave, int32_t bar, int32_t* n) {
    const ScoreBar& b = Bar(page, system, stave, bar);
    int32_t count = 0;
    for (int i = 0; i < b.nelements && count < kBarChordResults; ++i) {
        if (b.elements[i].kind == kElementChord) {
            g_results.chords[count++] = b.elements[i].chord;
        }
    }
    if (n != nullptr) {
        *n = count;
    }
    return g_results.chords;
}

const ScoreClef* Mscript_GetBarClefs(int32_t page, int32_t system, int32_t stave, int32_t bar, int32_t* n) {
    const ScoreBar& b = Bar(page, system, stave, bar);
    int32_t count = 0;
    for (int i = 0; i < b.nelements && count < kBarClefResults; ++i) {
        if (b.elements[i].kind == kElementClef) {
            g_results.clefs[count++] = b.elements[i].clef;
        }
    }
    if (n != nullptr) {
        *n = count;
    }
    return g_results.clefs;
}

const ScoreKeySig* Mscript_GetBarKeySigs(int32_t page, int32_t system, int32_t stave, int32_t bar,
                                         int32_t* n) {
    const ScoreBar& b = Bar(page, system, stave, bar);
    int32_t count = 0;
    for (int i = 0; i < b.nelements && count < kBarKeySigResults; ++i) {
        if (b.elements[i].kind == kElementKeySig) {
            g_results.keysigs[count++] = b.elements[i].keysig;
        }
    }
    if (n != nullptr) {
        *n = count;
    }
    return g_results.keysigs;
}

ScoreTimeSig Mscript_GetBarTimeSig(int32_t page, int32_t system, int32_t stave, int32_t bar, int32_t* found) {
    const ScoreBar& b = Bar(page, system, stave, bar);
    ScoreTimeSig result{};
    int32_t hit = 0;
    for (int i = 0; i < b.nelements; ++i) {
        if (b.elements[i].kind == kElementTimeSig) {
            result = b.elements[i].timesig;
            hit = 1;
            break;
        }
    }
    if (found != nullptr) {
        *found = hit;
    }
    return result;
}

ScoreBarline Mscript_GetBarBarline(int32_t page, int32_t system, int32_t stave, int32_t bar, int32_t* found) {
    const ScoreBar& b = Bar(page, system, stave, bar);
    ScoreBarline result{};
    int32_t hit = 0;
    if (b.nelements > 0) {
        const ScoreElement& last = b.elements[b.nelements - 1];
        // A bar line added only to close the last bar was never on the page.
        if (last.kind == kElementBarline && !last.barline.invented) {
            result = last.barline;
            hit = 1;
        }
    }
    if (found != nullptr) {
        *found = hit;
    }
    return result;
}

int32_t Mscript_NumLyricLines(int32_t page, int32_t system, int32_t stave) {
    return Stave(page, system, stave).nlyriclines;
}

int32_t Mscript_NumTexts(int32_t page, int32_t system, int32_t stave) {
    return Stave(page, system, stave).ntexts;
}

ScoreLyricLine Mscript_GetLyricLine(int32_t page, int32_t system, int32_t stave, int32_t i) {
    const ScoreStave& s = Stave(page, system, stave);
    return Entry(s.lyriclines, s.nlyriclines, i);
}

ScoreText Mscript_GetText(int32_t page, int32_t system, int32_t stave, int32_t i) {
    const ScoreStave& s = Stave(page, system, stave);
    return Entry(s.texts, s.ntexts, i);
}

int32_t Mscript_NumLyricElements(int32_t page, int32_t system, int32_t stave, int32_t line) {
    const ScoreStave& s = Stave(page, system, stave);
    EngineCheckIndex(line, s.lyriclines != nullptr ? s.nlyriclines : 0);
    return s.lyriclines[line].nelements;
}

ScoreLyricElement Mscript_GetLyricElement(int32_t page, int32_t system, int32_t stave, int32_t line,
                                          int32_t i) {
    const ScoreStave& s = Stave(page, system, stave);
    EngineCheckIndex(line, s.lyriclines != nullptr ? s.nlyriclines : 0);
    const ScoreLyricLine& l = s.lyriclines[line];
    return Entry(l.elements, l.nelements, i);
}

bool Mscript_IsFixedSizeType(int32_t t) {
    const auto in = [t](int32_t a, int32_t b) { return t >= a && t <= b; };
    return in(500, 507) || in(510, 517)                                    // key signatures
           || in(90, 96)                                                   // accidentals
           || in(61, 64) || in(71, 74)                                     // flags
           || in(1001, 1999) || t == 490 || t == 491                       // time signatures
           || in(80, 82)                                                   // clefs
           || in(100, 110) || in(120, 122)                                 // articulations
           || in(40, 46) || in(700, 706) || in(710, 716) || in(720, 726);  // rests
}

EngineBox Mscript_ObjectBox(int32_t type, int32_t index) {
    if (Mscript_IsFixedSizeType(type)) {
        return Fixsym_Box(index);
    }
    if (type == kObjectHead) {
        const int32_t l = Findhead_Left(index);
        const int32_t r = Findhead_Right(index);
        const HeadPlace place = Findhead_Place(index);
        const int32_t y = (Findstav_PosnY(place.stave, place.position, (l + r) / 2) + 512) >> 10;
        const int32_t h = ((Findstav_Spacing(place.stave) + 512) >> 10) / 2;
        return {l, y - h, r, y + h};
    }
    return EmptyBox();
}

int32_t Mscript_ObjectCost(int32_t type, int32_t index) {
    if (Mscript_IsFixedSizeType(type)) {
        return Fixsym_Cost(index);
    }
    switch (type) {
        case kObjectStem:
            return Findstem_Cost(index);
        case kObjectHead:
            return Findhead_NormCost(index);
        case kObjectBeam:
            return Findbeam_Cost(index);
        case kObjectSlur:
            return Findslur_Cost(index);
        default:
            return 0;
    }
}

EngineBox Mscript_UnionBox(const ObjectRef* refs, int32_t n) {
    if (!AccidentalRefs(refs, n)) {
        return EmptyBox();
    }
    EngineBox box = Fixsym_Box(refs[0].index);
    for (int i = 1; i < n; ++i) {
        box = Geom_RectUnion(box, Fixsym_Box(refs[i].index));
    }
    return box;
}

int32_t Mscript_AverageCost(const ObjectRef* refs, int32_t n) {
    if (!AccidentalRefs(refs, n)) {
        return 0;
    }
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += Fixsym_Cost(refs[i].index);
    }
    return static_cast<int32_t>(sum / n);
}
