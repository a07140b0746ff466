// Expression, technique, tempo and note texts: three word readers judge a text by its size, style marks
// and words and give back a cleaned copy; four attachers tie an accepted text to the note or rest it
// belongs to with a mark that names the text. Three small tests on texts serve the stave-group text pass
// and the note-value stage.
#pragma once

#include <cstdint>

#include "assembly/texts/text_records.h"

struct StaveRecord;

// Room the readers' out buffer needs, terminator included.
constexpr int kReadTextUnits = 256;
// The text of "MGS_space" is used up to this many units.
constexpr int kSpaceTextUnits = 8;

// Each answers whether the text (16-bit, style marks included) with the given box is a word of its kind,
// and writes the cleaned text into out (kReadTextUnits units).
bool ReadExpressionText(const char16_t* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        char16_t* out);
bool ReadTechniqueText(const char16_t* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       char16_t* out);
// A metronome mark's "j" (a quarter note read as a letter) becomes the quarter-note code in the text itself.
bool ReadTempoText(char16_t* text, int32_t left, int32_t top, int32_t right, int32_t bottom, char16_t* out);

// The attachers: true when the text is dealt with (attached, or left for another group) and must not be
// offered to other readers; false when it is no text of this kind.
bool AttachExpressionText(TextItem* items, int32_t itemCount, TextLine* lines, int32_t lineCount, bool isLine,
                          const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t noteCount,
                          SymbolRecord* symbols, int32_t symbolCount, int32_t firstStave, int32_t textId);
bool AttachTechniqueText(const TextRef& text, const StaveRecord* staves, int32_t staveCount,
                         NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols, int32_t symbolCount,
                         int32_t firstStave, int32_t textId);
bool AttachTempoText(const TextRef& text, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                     int32_t noteCount, SymbolRecord* symbols, int32_t symbolCount, int32_t firstStave,
                     int32_t textId);
bool AttachNoteText(const TextRef& text, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                    int32_t noteCount, int32_t firstStave, int32_t textId);

// True when some text overlaps the box horizontally and reaches more than a quarter of its own height
// into it vertically.
bool TextOverlapsBox(int32_t left, int32_t top, int32_t right, int32_t bottom, const TextItem* items,
                     int32_t itemCount, const TextLine* lines, int32_t lineCount);
// True when a coda, segno, ending, pedal or ornament text overlaps the box and is more than three
// quarters as wide as it.
bool OverlapsSymbolText(int32_t left, int32_t top, int32_t right, int32_t bottom, const TextItem* items,
                        int32_t itemCount, const TextLine* lines, int32_t lineCount);
// 1 for a text that reads like a word or a number (or is empty) and has fewer than two letters, 0 for
// such a text of two letters or more, 2 for a text without vowels, digits or a single hyphen.
int TextWordShape(const char16_t* text);
// The C library's letter class.
bool IsAlphaChar(char16_t c);
