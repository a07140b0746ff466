// The appendage stage of a stave group: every note of a printed page gets the accidental written left
// of its head (matched against the accidental templates, told apart by the ink above and below) and
// the augmentation dots right of it, and then the record passes settle what was found twice or belongs
// to something else.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "recognition/reading/stave_group.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// The words the page's text reading found before the stage (either array may be absent).
struct AppendageWords {
    const TextItem* texts = nullptr;
    int32_t textCount = 0;
    const TextLine* lines = nullptr;
    int32_t lineCount = 0;
};

// False when the user cancelled; what was attached so far stays. first: the group's first stave. A dot
// inside one of the words is a letter's (the i of a lyric under a low note), never a note's.
bool RecogniseAppenditures(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                           NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount,
                           int32_t first, const AppendageWords& words = {});

// The x range left of note i in which its accidental is looked for, narrowed by the notes beside it.
void AccidentalWindowLimits(int32_t* x0, int32_t* x1, int32_t i, const NoteRecord* notes,
                            const int32_t* count, double h);
// The right end of the dot search of note i, lowered to the next note that stands in its way.
void DotWindowLimit(int32_t* x1, int32_t i, const NoteRecord* notes, const int32_t* count, double h);
// The largest right x of another live note of the same stave, value and size overlapping note i, or -1.
int32_t ChordNeighbourRight(const NoteRecord* notes, const int32_t* count, int32_t i);
// A small blob with empty rows above and below it inside the box, inking most of its rows; its x extent in
// left and right, and when asked its rows in top and bottom.
bool DotFinder(const BitPage& page, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t maxWidth,
               int32_t maxHeight, int32_t* left, int32_t* right, int32_t* top = nullptr,
               int32_t* bottom = nullptr);
// Whether the dot (its box) lies in the upper half of the letters of a word of two or more characters,
// one of them a letter, that
// stands clear of the stave's lines (above the top line or below the bottom line) and holds none of the
// live notes' heads whole.
bool DotInWord(const AppendageWords& words, int32_t left, int32_t right, int32_t top, int32_t bottom,
               int32_t staveTop, int32_t staveBottom, double gap, const NoteRecord* notes, int32_t noteCount);
// Whether the middle of an accidental's box lies in a word spelled with the letters of dynamics alone (mf,
// sfz), two or more of them and at least half a stave space tall: a letter of the dynamic, not a sign.
bool AccidentalInDynamic(const AppendageWords& words, int32_t left, int32_t right, int32_t top,
                         int32_t bottom, double gap);
// Whether something already placed (a sure symbol, a head, an accidental or articulation) meets the box.
bool AppendageTaken(int32_t x0, int32_t x1, int32_t y0, int32_t y1, const NoteRecord* notes,
                    const int32_t* count, const SymbolRecord* symbols, const int32_t* symbolCount,
                    int32_t staveInGroup, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                    int32_t position);

// The stage in the form the stave-group pipeline calls.
bool Appendages_GroupStage(StaveGroupContext* group);
// The dot counts of linked notes made to agree, as the pipeline runs it after the multi-bar rest counts.
bool Appendages_AverageDotsStage(StaveGroupContext* group);
