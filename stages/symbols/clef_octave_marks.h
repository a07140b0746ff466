// The small figure 8 printed under or over a treble or bass clef (a tenor part's treble clef, a piccolo's,
// a double bass's bass clef): it moves every note of the stave by an octave, and the clef's record carries
// it as its octave variant.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// Octave variants of a clef record's value, as the clef item keeps them.
constexpr int32_t kClefEightBelow = 1;
constexpr int32_t kClefEightAbove = 2;

// Which side of the clef of stave `stave` spanning columns [left, right] an 8 is printed on: the variant
// above, or 0 when neither side shows one. An 8 is two small enclosed white holes, one over the other,
// about the middle of the clef's columns (a bar number stands at the stave's start), beyond the stave's
// lines by the clef's own reach (the treble clef reaches further above and below than the bass clef).
int32_t ClefOctave_Find(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                        int32_t left, int32_t right, bool treble);

// A clef that neither the templates nor the engine read, its figure attached to it (a tenor's treble clef
// at a system's start): the figure tells a treble clef when it lies beyond a treble clef's ends, a bass
// clef when it lies just beyond the stave. Kind 0 when no figure is found.
struct OctaveClef {
    uint16_t kind = 0;
    int32_t variant = 0;
};
OctaveClef ClefOctave_ForUnreadClef(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                                    int32_t stave, int32_t left, int32_t right);

// The same from the texts the reading found: a text that reads 8 (or B), alone, about the middle of the
// clef's columns, with its middle in the rows where the figure is looked for, no taller than a figure.
// With the picture, the height of a box up to two and a half gaps tall and wide is that of the text's ink:
// a read word's box reaches above its letters, by more of a gap the lower the resolution. Also gives the
// text's index in *text (-1 for none).
int32_t ClefOctave_FromTexts(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t left,
                             int32_t right, bool treble, const TextItem* texts, int32_t textCount,
                             int32_t* text, const BitPage* page = nullptr);

// Sets the octave variant of each treble and bass clef record among [first, count) whose figure is found.
void BigSymbols_MarkOctaveClefs(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                                int32_t stave, SymbolRecord* symbols, int32_t first, int32_t count);

// The same for the clefs of the stave group whose first stave is `group` that the picture gave no figure,
// from the group's texts; a text so taken is used up, as is the text of a figure that the picture gave when
// it lies on that figure's side. The picture, when given, measures the texts' ink. A figure that the
// picture gave a drawn clef under a word of several letters (a text or a line of them) reaching across
// the clef was a letter's loops, and is taken away; an octave line's clefs keep theirs.
void ClefOctave_MarkFromTexts(const StaveRecord* staves, int32_t staveCount, int32_t group,
                              SymbolRecord* symbols, int32_t symbolCount, TextItem* texts, int32_t textCount,
                              const BitPage* page = nullptr, const TextLine* lines = nullptr,
                              int32_t lineCount = 0);
