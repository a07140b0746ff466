// The text pass of a stave group: every text of the page not yet decided is offered to the text readers in
// a fixed order; neighbouring words of one page text are joined; texts of implausible size are dropped;
// and clashes between texts and the music are settled (a word over notes removes notes that were really
// letters, a text over certain music is a misreading and goes).
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

struct StaveGroupContext;

// A joined text keeps at most this many units: a long one 157, a short one 14.
constexpr int32_t kJoinedLineUnits = 157;
constexpr int32_t kJoinedItemUnits = 14;
// A title less tall than this share of the tallest title (in percent) is a subtitle.
constexpr int32_t kSubtitlePercent = 79;

// Changes texts' kinds, their text and their box, never the counts of the text arrays; may remove notes,
// symbols and marks of notes. Always true.
bool InterpretGroupTexts(TextItem* texts, int32_t* textCount, TextLine* lines, int32_t* lineCount,
                         const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t* noteCount,
                         int32_t first, SymbolRecord* symbols, int32_t* symbolCount, ArcRecord* arcs,
                         int32_t* arcCount, LineRecord* lineRecords, int32_t* lineRecordCount);
// The same as a stage of the stave-group pipeline.
bool InterpretGroupTexts_Stage(StaveGroupContext* group);
