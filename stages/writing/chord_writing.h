// Chords: gathering the notes that sound together with a selected note into one packed chord item, the
// chord's attachments before it (hairpins, slur and tie spans, tuplets, marks, fingerings) and its chord
// names and texts after it, and the per-voice beam groups from which tuplet items are made.
#pragma once

#include <cstdint>

#include "stages/writing/group_writer.h"

// ---- Note readings --------------------------------------------------------------------------------------
// The x by which notes are ordered and compared: the x of the note's chosen stem, else its left.
int32_t NoteX(const NoteRecord* notes, int32_t index, int32_t unit);
// 1 to 7 for the note's first accidental mark, else 0.
int Note_AccidentalCode(const NoteRecord* notes, int32_t index);
// The next attachment code at or after *position (advanced past it) of the given pass, or -1. Pass 0: the
// ends 165 to 168; pass 1: marks, hairpins, spans, frames, tuplets.
int Note_NextAttachment(const GroupWriter& w, int32_t index, int32_t* reference, int pass, int32_t* position);
int Symbol_NextAttachment(const GroupWriter& w, int32_t index, int32_t* reference, int pass,
                          int32_t* position);
// The next pending text attached to the note, classified by the text's type; -1 when none is left.
int Note_NextText(const GroupWriter& w, int32_t index, int32_t* reference, int32_t* position);
// The next pending text attached to the symbol, by its attachment code; -1 when none is left.
int Symbol_NextText(const GroupWriter& w, int32_t index, int32_t* reference, int32_t* position);

// Duration in units where value code v lasts 2^v; value 15 lasts 1, negative dots nothing.
int32_t NoteDurationUnits(int32_t value, int32_t dots);
int32_t ScaledDottedLength(int32_t value, int32_t dots, int32_t unit);

// Sorts bytes[first .. last] ascending by key (modes 0 and 2: bits 0-4; mode 1: bits 5-7) with passes of
// neighbour swaps; headSelection (may be null: the chord writer's sort) is the editor's per-head table,
// whose entries i - 5 and i - 4 follow each swap of bytes i and i + 1. Modes above 2 do nothing.
void SortCharsByKey(uint8_t* bytes, int32_t first, int32_t last, int mode, uint8_t* headSelection);

// ---- Note comparisons -----------------------------------------------------------------------------------
// 0: B cannot sound with A; 1: near; 2: overlapping (A the chord's first note, B the candidate).
int Notes_OverlapTest(const GroupWriter& w, int32_t a, int32_t b, int32_t unit, int mode, int staveKind);
// Whether both notes are stemmed the same way on stems too far apart to be one chord's.
bool Notes_OnStemsApart(const NoteRecord* notes, int32_t a, int32_t b, int32_t unit);
bool Notes_StemsOverlap(const NoteRecord* notes, int32_t a, int32_t b, double halfSpace);
bool Notes_CloseTogether(const NoteRecord* notes, int32_t a, int32_t b, double halfSpace);

// ---- Items ----------------------------------------------------------------------------------------------
// Closes the voice's beam group: a remembered tuplet-number text whose digit is the group's note count
// becomes a tuplet item inserted before the group. The group and the text are cleared in every case.
bool BeamGroup_CloseTuplet(GroupWriter& w, int voice);
// A kind-6 mark item of code 208 to 215 with the mark's box; the text it refers to is marked written.
bool WriteMarkItem(GroupWriter& w, int code, int32_t reference, int16_t left, int16_t right, int16_t top,
                   int16_t bottom);
// The tuplet item of a recognised tuplet mark's packed value.
bool WriteTupletMarkItem(GroupWriter& w, int32_t packed, int voice, int32_t left, int32_t right, int32_t top,
                         int32_t bottom);
// The two time-signature placeholders before the stream's first rest or chord ("Advanced Correction").
bool WriteStartPlaceholders(GroupWriter& w);
// One placeholder and its zero-size rectangle after the previous entry.
bool WritePlaceholder(GroupWriter& w, bool atStaveStart);

// Writes the chord of the selected note and, while notes were held back, the chords that continue it.
// False when the stream could not grow.
bool WriteChordRun(GroupWriter& w, int32_t selected);
