// Lyric syllables: a word under a stave that holds a vowel is sung on the note above it (mark 19, text
// kind 13). Once a group's texts are all seen, the rows of syllables that share a baseline (one row a
// verse) get one baseline and one style, and note texts standing on such a row become syllables too.
#pragma once

#include <cstdint>

#include "assembly/texts/text_records.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

constexpr int16_t kMarkLyric = 19;
// AlignLyricLines handles at most this many rows of a page.
constexpr int32_t kMaxLyricRows = 128;

// Set while the handwriting mode builds the main score from its bars; syllables then move to their note.
extern bool HandwritingExportBuild;

struct LyricTextContext {
    TextItem* items = nullptr;
    int32_t itemCount = 0;
    TextLine* lines = nullptr;
    int32_t lineCount = 0;
    const StaveRecord* staves = nullptr;
    int32_t staveCount = 0;
    NoteRecord* notes = nullptr;
    int32_t noteCount = 0;
    SymbolRecord* symbols = nullptr;  // rests; may be null
    int32_t symbolCount = 0;
    int32_t first = 0;  // the group's first stave
};

// True when the text is read as a syllable (attached, or dropped while lyrics are not read).
bool AttachLyricText(const LyricTextContext& page, int32_t textId);
void AlignLyricLines(const LyricTextContext& page);
bool InUsedBaselineBand(uint32_t y, const uint32_t* lows, const uint32_t* highs, int32_t n);
