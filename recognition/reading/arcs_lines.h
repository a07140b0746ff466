// The arc and line lists of a page: slurs, ties and hairpins collected from the notation parser or the
// engine's score description, then matched with the notes of each stave. A match is a head entry of the
// note whose link is the arc's or line's index in its list.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// A slur of the engine's score description: its ends and the signed radius of its circle (negative: the
// slur is the top of its circle).
struct ScriptSlur {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t h = 0;
};
// A hairpin dynamic of the score description: kind 0 diminuendo, 1 crescendo, higher other dynamics.
struct ScriptDynamic {
    uint8_t kind = 0;
    int32_t left = 0, firstY = 0, right = 0, secondY = 0;
};
struct ParserArc {
    int32_t kind = 0;
    int32_t x0 = 0, y0 = 0, px = 0, py = 0, x1 = 0, y1 = 0;
};
// Kind 0: the lines meet at the left; 1: at the right.
struct ParserHairpin {
    int32_t kind = 0;
    int32_t ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0;
    int32_t bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
};

// What the matchers read of the engine's score description, the parser's results and the score
// assembly. Unset hooks find nothing (no slurs, no dynamics, no parser results, no note regions) and
// the scale value is the active page's resolution (PageScaleValue).
struct ArcServiceHooks {
    int32_t (*numSlurs)(int32_t page, int32_t system) = nullptr;
    ScriptSlur (*getSlur)(int32_t page, int32_t system, int32_t i) = nullptr;
    int32_t (*numDynamics)(int32_t page, int32_t system, int32_t stave) = nullptr;
    ScriptDynamic (*getDynamic)(int32_t page, int32_t system, int32_t stave, int32_t i) = nullptr;
    // BarResults_CountSymbols: the stave's arc and hairpin counts.
    void (*countSymbols)(int32_t which, int32_t stave, int32_t* arcs, int32_t* hairpins) = nullptr;
    bool (*getArc)(int32_t which, int32_t stave, int32_t i, ParserArc* out) = nullptr;
    bool (*getHairpin)(int32_t which, int32_t stave, int32_t i, ParserHairpin* out) = nullptr;
    bool (*findSlurEndNote)(const NoteRecord* notes, int32_t count, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1, int32_t e, int32_t f) = nullptr;
    double (*pageScaleValue)() = nullptr;
};
extern ArcServiceHooks ArcServices;

bool Arcs_CollectFromParser(const StaveRecord* staves, int32_t staveCount, int32_t first, int32_t group,
                            ArcRecord* arcs, int32_t* arcCount);
bool Lines_CollectFromParser(const StaveRecord* staves, int32_t staveCount, int32_t first, int32_t group,
                             LineRecord* lines, int32_t* lineCount);
void Arcs_CollectFromScript(int32_t system, ArcRecord* arcs, int32_t* arcCount);
void Lines_CollectFromScript(int32_t system, int32_t stave, LineRecord* lines, int32_t* lineCount);
// The centre of the slur's circle; false (centre untouched) for a slur without one (radius 0, or both
// ends at one point).
bool Arcs_CircleCentre(const ScriptSlur& slur, int32_t* cx, int32_t* cy);
bool Arcs_ScriptSlurCrossesBox(int32_t system, int32_t left, int32_t top, int32_t right, int32_t bottom);
void Arcs_MakeSlurs(NoteRecord* notes, int32_t* noteCount, ArcRecord* arcs, int32_t firstArc,
                    int32_t* arcCount, int32_t stave, int32_t a, const StaveRecord* staves,
                    int32_t staveCount, int32_t first);
void Lines_MakeHairpins(LineRecord* lines, int32_t firstLine, int32_t firstNewLine, int32_t* lineCount,
                        int32_t u, NoteRecord* notes, int32_t* noteCount, const StaveRecord* staves,
                        int32_t staveCount, int32_t first);
