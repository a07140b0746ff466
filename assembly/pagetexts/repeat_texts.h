// Flow-control and ornament words as marks on notes and rests: the coda, segno and ending words that the
// engine writes behind a 0xFFFF unit and printed "D.S." texts become marks 25 to 27; the pedal and
// ornament words behind a 0xFFFE unit become marks 208 to 215 that carry the word's box.
#pragma once

#include <cstdint>

#include "assembly/texts/text_records.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

constexpr int16_t kMarkCoda = 25;
constexpr int16_t kMarkSegno = 26;
constexpr int16_t kMarkEnding = 27;
constexpr int16_t kMarkPedalEngage = 208;
constexpr int16_t kMarkPedalRelease = 209;
constexpr int16_t kMarkTrill = 211;
constexpr int16_t kMarkTurnInverted = 215;

// The page arrays and the group that a flow-control or ornament reader works on.
struct RepeatTextContext {
    const StaveRecord* staves = nullptr;
    int32_t staveCount = 0;
    NoteRecord* notes = nullptr;
    int32_t noteCount = 0;
    SymbolRecord* symbols = nullptr;
    int32_t symbolCount = 0;
    TextItem* items = nullptr;
    int32_t itemCount = 0;
    TextLine* lines = nullptr;
    int32_t lineCount = 0;
    int32_t first = 0;  // the group's first stave
};

// True when the text is dealt with: attached, or left for the group it belongs to. A printed text that
// holds "coda" answers true at once and is left as it is, to become the partner of a coda mark.
bool AttachRepeatText(const TextRef& text, int32_t textId, const RepeatTextContext& page);
bool AttachPedalOrnamentText(const TextRef& text, int32_t textId, const RepeatTextContext& page);
