// Fret numbers on a tablature stave: each string line is scanned for ink crossing it, the one or two
// characters there are isolated, cleaned of the line and read with the character templates; each number
// read becomes a tablature note. After the group's texts and frames the notes take the rhythm of the
// nearest note of a normal stave, and the tablature stave gets the rests of the stave above.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// What ReadTabNumber answers for a dead note ('x').
constexpr int32_t kTabDeadNote = 256;
constexpr int32_t kTabNoteValue = 15;
// A classifier score from which a character is taken.
constexpr int32_t kTabAcceptScore = 90;

// Mode 0 reads a fret (0 to 31, or kTabDeadNote) on string line `line` from column x; mode 1 reads one
// character on the line at staff position line + 1 and answers kTabDeadNote for an 'x', else 0. right is
// written even when nothing was read: the right edge of the last region tried.
int32_t ReadTabNumber(const BitPage& image, int32_t x, int32_t yTop, int32_t yBottom, float halfGap,
                      const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t line,
                      int32_t rowStep, int32_t* top, int32_t* bottom, int32_t* left, int32_t* right,
                      int32_t* confidence, int32_t scaleUnit, int32_t mode);

// Appends the tablature notes of one stave; false when the user cancelled.
bool RecogniseGuitarTabNumbers(const BitPage& image, const StaveRecord* staves, const int32_t* staveCount,
                               int32_t stave, NoteRecord* notes, int32_t* noteCount, int32_t staveInGroup);

// Tablature notes take value, dots and stem of the nearest overlapping note of a normal stave.
void FixTabStaveNotes(const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t noteCount,
                      int32_t group);
// Numbers standing against a bar line of their stave (within a quarter gap) are pieces of that line, cut
// off where a bent page's thin and thick lines run together: they are dropped.
void DropTabNumbersAtBarlines(const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                              int32_t noteCount, const SymbolRecord* symbols, int32_t symbolCount,
                              int32_t group);
// A tablature stave without rests of its own takes those of the stave above, and a rest for each note
// there that has nothing below it.
void PairTabStaveSymbols(const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t noteCount,
                         SymbolRecord* symbols, int32_t* symbolCount, int32_t group);
