// Chord symbols among the texts of a page: a text read near a stave that parses as a chord symbol is tied
// to the note or rest it stands over; a handwritten chord symbol becomes a text of its own class.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"

struct StaveRecord;
struct HandwrittenChordObject;

// The text is ChordSymbolText of the object's root, kind and bass, with the object's box; class 10.
bool AddHandwrittenChordSymbol(const HandwrittenChordObject& chord, TextItem* items, int32_t* itemCount,
                               TextLine* lines, int32_t* lineCount);

// Offers text textId to the chord-symbol reader for the group that starts at firstStave. True when the
// text is dealt with: made a chord symbol (kind 10, mark 16 on its note or rest), or left for the group
// of the stave it belongs to.
bool AttachChordSymbolText(TextItem* items, int32_t itemCount, TextLine* lines, int32_t lineCount,
                           bool isLine, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                           int32_t noteCount, SymbolRecord* symbols, int32_t symbolCount, int32_t firstStave,
                           int32_t textId);
