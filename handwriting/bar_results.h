// The notation parser's results for the bar being transcribed, as the recognition code reads them: the
// counts of a stave's symbols and its chords and rests. Until the parser itself is in, the results come
// from a table that the transcription (or a test) fills per stave.
#pragma once

#include <cstdint>
#include <vector>

#include "view/long_rect.h"

constexpr int kParserChordStems = 8;
constexpr int kParserChordHeads = 32;

// A head's sub-object (an accidental-like mark drawn at the head): its type 1..7 and its box.
struct ParserHeadObject {
    uint8_t type = 0;
    LongRect box;
};

struct ParserHead {
    uint8_t staffStep = 0;  // the staff step + 16
    ParserHeadObject subObject;
    int8_t staveOffset = 0;  // +1 / -1: drawn on the next / previous stave
    LongRect box;
    uint8_t side = 0;  // 2 left of the stem, 3 right of it
};

// One stem record; the first also carries the chord's stem direction, beam and flag side and its heads.
struct ParserStem {
    uint8_t code = 0;       // 1, 2, 4 ... 64: a mark on the stem
    uint8_t direction = 0;  // 1 up
    uint8_t beam = 0;       // 1 beamed
    uint8_t flagSide = 0;   // 3 right
    uint8_t headCount = 0;
};

struct ParserChord {
    uint8_t kind = 0;  // 16..20 small notes; 3 and 19 take the rest flag
    int32_t valueCode = 0;
    int32_t dots = 0;
    uint8_t articulation = 0;  // 1, 5 or 6
    int32_t stemCount = 0;
    ParserStem stems[kParserChordStems];
    ParserHead heads[kParserChordHeads];
    LongRect stem;  // upper end y, left x, lower end y, right x
    int32_t confidence = 0;
};

struct ParserRest {
    uint8_t multiBar = 0;
    int32_t barsOrValue = 0;
    uint8_t dots = 0;
    uint8_t attachment = 0;
    LongRect box;
    int32_t confidence = 0;
};

struct ParserTuplet {
    uint8_t number = 0;
    LongRect rect;
};

// The numbers of results on a stave, in the parser's order.
struct ParserSymbolCounts {
    int32_t keySignatures = 0;
    int32_t timeSignatures = 0;
    int32_t clefs = 0;
    int32_t barlines = 0;
    int32_t rests = 0;
    int32_t chords = 0;
    int32_t arcs = 0;
    int32_t tuplets = 0;
    int32_t hairpins = 0;
};

void BarResults_CountSymbols(void* ignored, int32_t stave, ParserSymbolCounts* counts);
// Chord or rest n of the stave; false when it cannot be fetched.
bool BarResults_GetChord(void* ignored, int32_t stave, int32_t n, ParserChord* chord);
bool BarResults_GetRest(void* ignored, int32_t stave, int32_t n, ParserRest* rest);
bool BarResults_GetTuplet(void* ignored, int32_t stave, int32_t n, ParserTuplet* tuplet);

// The results of one stave; a stave never given has none.
void BarResults_SetStave(int32_t stave, std::vector<ParserChord> chords, std::vector<ParserRest> rests);
// The tuplets of one stave, beside its chords and rests.
void BarResults_SetTuplets(int32_t stave, std::vector<ParserTuplet> tuplets);
void BarResults_Clear();

// ---- Clefs, key signatures, time signatures and bar lines -------------------------------------------
// The parser does not give these yet: the accessors below answer "none" (false; no bar line in any bar).

struct ParserClef {
    uint8_t type = 0;  // 0..9
    uint8_t variant = 0;
    LongRect box;
    int32_t confidence = 0;
};

constexpr int kParserKeyAccidentals = 7;

struct ParserKeySignature {
    uint8_t sign = 0;                               // 0 none, 1 sharps, 2 flats
    uint8_t positions[kParserKeyAccidentals] = {};  // staff position of each accidental
    uint8_t count = 0;
    LongRect box;
    int32_t confidence = 0;
};

struct ParserTimeSignature {
    uint8_t type = 0;  // 1 common time, 2 cut time, otherwise numeric
    uint16_t numerator = 0;
    uint16_t denominator = 0;
    LongRect box;
    int32_t confidence = 0;
};

struct ParserBarline {
    uint8_t subType = 0;
    uint8_t type = 0;
    uint8_t repeat = 0;  // 1 and 2 mark the two sides of a repeat
    LongRect box;
    int32_t confidence = 0;
};

bool BarResults_GetClef(void* ignored, int32_t stave, int32_t n, ParserClef* clef);
// Key signatures come from the table, which holds none unless a stave's were set (tests stand in for
// the parser so).
bool BarResults_GetKeySignature(void* ignored, int32_t stave, int32_t n, ParserKeySignature* key);
void BarResults_SetStaveKeys(int32_t stave, std::vector<ParserKeySignature> keys);
bool BarResults_GetBarline(void* ignored, int32_t stave, int32_t n, ParserBarline* barline);
// The bar-line object of a bar of the part being transcribed: 1 with the object, 0 when the bar has none,
// -1 past the part's last bar.
int BarLineOfBar(int32_t bar, ParserBarline* barline);
