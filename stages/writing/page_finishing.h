// The page as a whole once its last stave group is written: the bar length the staves agree on bar by
// bar, the time signatures that fill the placeholders, the rhythm correction of every bar against its
// time signature, and slur and tie spans turned into durations, with ties told from slurs.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Systems and bars of a page that the consensus tables keep; later bars keep their placeholders.
constexpr int kFinishSystems = 65;
constexpr int kFinishBars = 64;

bool FinishPage();
// The recognition task's form.
bool FinishPage_Stage(PageArrays* arrays, StaveRecord* staves, int32_t count);

// Span lengths from the chord counts the chord writer left: a span never closed becomes void.
void ResolveSpanLengths(uint8_t* bytes, int32_t start, int32_t* end);
// Slurs between chords with the same heads become ties; every remaining 0xF6 span becomes 0x8E.
void ConvertTieSlurs(uint8_t* bytes, int32_t start, int32_t end, int slot);
// Turns every slur span 0x8E of [start, end) into a void span.
void Slurs_DeleteAll(uint8_t* bytes, int32_t start, int32_t end);

// Page texts written into stream 0 at the end of each stave group, by group (system) of the page being
// read, so that page finishing can count the page's item rectangles in their order of writing.
void PageFinishing_NoteGroupTexts(int32_t system, int32_t entries);
void PageFinishing_Reset();
