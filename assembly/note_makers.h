// Note records of one stave from the engine's score description (printed pages) and from the notation
// parser's results (handwritten staves), with the marks they carry: the records every later stage works
// on. An engine head is made on the stave it is drawn on; a chord left without heads on its own stave
// keeps its time there by a placeholder, which later becomes a hidden rest, and so does each chord of a beam
// on the stave where others of the beam's heads are drawn (the parser's heads stay on their chord's stave
// and leave the placeholder on the neighbouring one).
#pragma once

#include <cstdint>

#include "engine/description/score_description.h"
#include "handwriting/bar_results.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Appends the engine's notes of the stave; false when the description does not hold it.
bool StaveItemsFromEngine(const StaveRecord* staves, int32_t staveInSystem, int32_t staveCount,
                          NoteRecord* notes, int32_t* noteCount, int32_t staveInGroup, int32_t stave);

// Adds a head mark (128-134) or an articulation mark (144-159) to record i; false when refused.
bool AddEngineMark(int32_t kind, NoteRecord* notes, int32_t i, const ScoreChord& chord, int32_t noteInChord);

// Removes each head that the pixel search found where the engine's reading of the same stave already has
// one (same staff position, boxes side by side): a head that a beam carried over from another stave
// arrives after the stave's own search, which only compares with the stave's own chords.
void Notes_DropSearchedTwins(NoteRecord* notes, int32_t* noteCount);

// Appends the parser's chords of the stave; always true.
bool NoteHeadsFromParser(const StaveRecord* staves, int32_t group, int32_t staveInSystem, int32_t staveCount,
                         NoteRecord* notes, int32_t* noteCount, int32_t staveInGroup, int32_t stave);

// A mark with a box given as (top, left, bottom, right); false when the record has ten.
bool AddParserMark(int32_t kind, NoteRecord* notes, int32_t i, const LongRect& box);
// The head's sub-object as a head mark 128..134; false for a type outside 1..7.
bool AddParserHeadMark(const ParserHeadObject& subObject, NoteRecord* notes, int32_t i);

// Reads and discards the parser's counts, chords and rests of the stave; always true.
bool CountHandwrittenNotes(void* ignored, int32_t stave);
