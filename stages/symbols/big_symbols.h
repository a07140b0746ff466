// The per-stave large-symbol stage: clefs and clef changes, key-signature accidentals, time-signature
// digits and signs and rests, found by sliding sample windows over the stave's candidate regions and
// matching them against the 8 x 16 symbol templates, then cleaned up into the stave's symbol records.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// Last accepted x, score and created symbol of every code (0-127) and class (0-3) in the current band.
struct BigSymbolMatch {
    int32_t x = -100;
    int16_t score = 0;
    int16_t index = -1;
};
struct BigSymbolMatchTable {
    BigSymbolMatch entries[128][4];
};
// x back to -100 and the indexes to -1; the scores stay.
void BigSymbols_ResetMatchTable(BigSymbolMatchTable* table);

// The services of neighbouring stages that the large-symbol stage calls; unset ones add nothing.
struct BigSymbolHooks {
    // The handwriting objects of the stave as symbols (the stave's system and its index within it find the
    // parser's results); false ends the page.
    bool (*addHandwrittenSymbols)(const StaveRecord* staves, int32_t staveCount, SymbolRecord* symbols,
                                  int32_t* count, int32_t staveInGroup, int32_t stave) = nullptr;
    // The stave's bar lines; false when the user cancelled.
    bool (*findStaveBarlines)(const BitPage& page, int32_t rowBytes, const StaveRecord* staves,
                              int32_t staveCount, int32_t stave, SymbolRecord* symbols, int32_t* count,
                              int32_t staveInGroup, bool lines) = nullptr;
    void (*addEngineSymbols)(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                             int32_t indexInSystem, SymbolRecord* symbols, int32_t* count,
                             int32_t staveInGroup) = nullptr;
    void (*match40Templates)(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                             int32_t stave, SymbolRecord* symbols, int32_t* count, NoteRecord* notes,
                             int32_t* noteCount) = nullptr;
};
extern BigSymbolHooks BigSymbolStages;

// False when the user cancelled (the page then ends), else true.
bool RecogniseBigSymbols(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                         SymbolRecord* symbols, int32_t* symbolCount, int32_t staveInGroup, NoteRecord* notes,
                         int32_t* noteCount, int32_t groupFirstStave);

// The stage in the form the recognition task calls per stave.
bool BigSymbols_StaveStage(const uint8_t* copy, int32_t width, int32_t height, StaveRecord* staves,
                           int32_t count, int32_t stave, PageArrays* arrays, int32_t inGroup, int32_t first);

// Accepts a match unless the same code and class was accepted within 1.5 half gaps with at least this
// score; a weaker earlier one is removed. False when refused.
bool BigSymbols_AcceptMatch(int32_t x, int32_t score, int32_t* symbolCount, int32_t code, int32_t cls,
                            float h, BigSymbolMatchTable* table, SymbolRecord* symbols);
// When the classes of the code accepted within 1.5 half gaps before x score a mean of at least
// minimumMean, moves x on by advance and answers true.
bool BigSymbols_SkipIfAllClassesSeen(int32_t* x, int32_t code, float h, int32_t minimumMean,
                                     const BigSymbolMatchTable* table, int32_t advance);
