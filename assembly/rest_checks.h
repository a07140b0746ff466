// Rests against notes and multi-bar rest counts: a rest at the place of a note or an earlier rest of its
// stave is moved just behind them (one stave stream cannot hold two events at one place), an unread
// multi-bar rest takes its count from the number above it, and the boxes of symbols and note parts.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

constexpr int32_t kNoExtent = -65536;

enum SymbolExtentType : int32_t {
    kExtentSymbol = 1,
    kExtentHead = 2,
    kExtentStem = 3,
    kExtentNone = 4,
    kExtentDots = 5,
    kExtentNoteMark = 6,  // the i-th mark counted over all notes in order
};

// The box (page pixels) of item i of the type; group is the group's first stave. Types outside 1..6
// write nothing; an item whose stave is not in the group, or a mark index beyond the notes' marks, gives
// kNoExtent in all four.
void SymbolExtent(const NoteRecord* notes, int32_t noteCount, const SymbolRecord* symbols,
                  const StaveRecord* staves, int32_t staveCount, int32_t group, int32_t type, int32_t i,
                  int32_t* x0, int32_t* x1, int32_t* y0, int32_t* y1);

// Moves every rest that stands at a note or an earlier rest of its stave to one pixel right of the
// leftmost-reaching of them and flags it; answers the symbol count.
int32_t CheckRestsAgainstNotes(const StaveRecord* staves, int32_t staveCount, int32_t group,
                               SymbolRecord* symbols, int32_t* symbolCount, const NoteRecord* notes,
                               const int32_t* noteCount);

// Unread multi-bar rests (value 1000) take the nearest number text (2..1023) just above their stave,
// else 10; the text taken becomes kind kTextMultiRestNumber. The text lines are not read.
constexpr uint8_t kTextMultiRestNumber = 22;
constexpr int32_t kFewestRestBars = 2;
constexpr int32_t kMostRestBars = 1023;
constexpr int32_t kUnreadRestBarsDefault = 10;
// Whether the text stands where a multi-bar rest's count does: within the rest's columns, above its stave
// (the page's stave `stave`) and below the stave before, its foot within a quarter of the page's scale of
// the stave's top line.
bool TextStandsOverRest(const TextItem& text, const SymbolRecord& rest, const StaveRecord* staves,
                        int32_t stave);
void ClassifyGroupTexts(const StaveRecord* staves, int32_t staveCount, int32_t group, SymbolRecord* symbols,
                        const int32_t* symbolCount, TextItem* texts, const int32_t* textCount,
                        const TextLine* lines, const int32_t* lineCount);
