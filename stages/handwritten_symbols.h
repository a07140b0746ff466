// Handwritten music's clefs, key and time signatures, bar lines and rests, as the notation parser reads
// them, turned into symbol records so that the stave-group finishing handles them as it handles printed
// ones; the completion of a transcribed bar (keys on every stave, one-bar rests on empty staves, the
// closing bar line); and the small conversions the handwriting layout shares.
#pragma once

#include <cstdint>

#include "handwriting/bar_results.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Where the parser's results come from. The defaults are the bar results; a test installs a source of
// its own. partInstrumentName gives the instrument name of a part of the handwritten score (null: none).
struct HandwrittenResultSource {
    void (*countSymbols)(void* ignored, int32_t stave, ParserSymbolCounts* counts) = BarResults_CountSymbols;
    bool (*getClef)(void* ignored, int32_t stave, int32_t n, ParserClef* clef) = BarResults_GetClef;
    bool (*getKeySignature)(void* ignored, int32_t stave, int32_t n,
                            ParserKeySignature* key) = BarResults_GetKeySignature;
    bool (*getBarline)(void* ignored, int32_t stave, int32_t n,
                       ParserBarline* barline) = BarResults_GetBarline;
    bool (*getRest)(void* ignored, int32_t stave, int32_t n, ParserRest* rest) = BarResults_GetRest;
    int (*barLineOfBar)(int32_t bar, ParserBarline* barline) = BarLineOfBar;
    const char16_t* (*partInstrumentName)(int32_t part) = nullptr;
};
extern HandwrittenResultSource HandwrittenResults;

// The stave's clefs, key signatures, rests and bar lines appended in that order; false when a parser
// accessor failed or the array filled up while bar lines were added.
bool AddHandwrittenSymbols(const StaveRecord* staves, int32_t staveCount, SymbolRecord* symbols,
                           int32_t* count, int32_t staveInGroup, int32_t stave);

bool AddClefSymbol(const ParserClef& clef, const StaveRecord* staves, SymbolRecord* symbols, int32_t* count,
                   int32_t staveInGroup, int32_t stave);
bool AddKeySignatureSymbols(const ParserKeySignature& key, const StaveRecord* staves, SymbolRecord* symbols,
                            int32_t* count, int32_t staveInGroup, int32_t stave);
// One record per digit (or one for common and cut time), every record marked hidden when asked.
bool AddTimeSignatureSymbols(const ParserTimeSignature& time, const StaveRecord* staves,
                             SymbolRecord* symbols, int32_t* count, int32_t staveInGroup, int32_t stave,
                             bool hidden);
// The bar line on every stave of the stave's system; false when the array fills up first.
bool AddBarlineSymbols(const ParserBarline& barline, const StaveRecord* staves, int32_t staveCount,
                       SymbolRecord* symbols, int32_t* count, int32_t staveInGroup, int32_t stave);
// The rests of the parser's staff; false when an accessor fails.
bool AddRestSymbols(const StaveRecord* staves, int32_t staff, SymbolRecord* symbols, int32_t* count,
                    int32_t staveInGroup, int32_t stave);
bool Symbol_AddBoxMark(int16_t kind, SymbolRecord* symbols, int32_t i, const LongRect& box);

// Completes a transcribed bar of the system whose first stave is `first`. key may be null.
void BuildHandwrittenGroupSymbols(SymbolRecord* symbols, int32_t* count, const StaveRecord* staves,
                                  int32_t first, int32_t staveCount, const NoteRecord* notes,
                                  const int32_t* noteCount, const ParserKeySignature* key, bool addRests,
                                  int32_t barEnd);

// Symbol kinds of parser objects: bar lines 48..57 (barline may be null), clefs.
int32_t BarlineObjectBaseKind(const ParserBarline* barline);
// As the base kind, but a start-repeat line that a later bar's closing repeat answers is a repeat (51).
int32_t BarlineObjectKind(const ParserBarline* barline, int32_t bar);
int32_t ClefTypeToSymbolKind(int32_t clefType);
// The key as the part toPart writes it when fromPart wrote it.
void TransposeKeySignature(ParserKeySignature* key, int32_t fromPart, int32_t toPart);
