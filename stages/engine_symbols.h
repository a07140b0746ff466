// The symbols of one stave taken from the engine's score description of a printed page: its clefs, time
// signatures, rests (with their articulation marks) and closing bar lines become certain symbol records,
// and the column bar-line finder asks whether the description has a bar line at a place.
#pragma once

#include <cstdint>

#include "engine/description/score_description.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Appends the stave's records; false when the description does not hold the stave.
bool SymbolsFromEngineStave(const StaveRecord* staves, int32_t staveInSystem, SymbolRecord* symbols,
                            int32_t* symbolCount, int32_t staveInGroup, int32_t stave);

// Fills record *symbolCount from an engine object (or from none) on the engine's stave; the caller sets
// the kind and counts it. False, with nothing to count, when the object has no box.
bool SymbolRecord_FromEngine(SymbolRecord* symbols, const int32_t* symbolCount, const ObjectRef* object,
                             int32_t staveInGroup, int32_t stave);

// Adds an articulation mark (kinds 144-159) to record i with the box of the chord's next articulation
// object; false when refused.
bool Symbol_AddEngineMark(int32_t kind, SymbolRecord* symbols, int32_t i, const ScoreChord& chord);

// True when the description has a closing bar line on the stave that reaches into xMin..xMax.
bool EngineBarlineInRange(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t xMin,
                          int32_t xMax);

// True when the description has a chord on the stave whose stem (not a semibreve's, which has none) stands
// in xMin..xMax: the column of its up stem right of its heads, or of its down stem left of them.
bool EngineStemInRange(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t xMin,
                       int32_t xMax);
