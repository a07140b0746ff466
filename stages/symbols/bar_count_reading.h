// The counts over multi-bar rests read again in the music font's figures. Engravers set the count in the
// time signature's figures, which text recognition reads poorly once a page is turned or coarse (a "12"
// read as "42", a "15" as "bs"); the figures are read as the time signature's are, and a count read so
// replaces the text's.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Reads the number in the page's box (left, top, right, bottom inclusive) on the stave; -1 when it is
// none.
using BarCountReader = int32_t (*)(void* context, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   int32_t stave);

// For every multi-bar rest of the group (kind 74) whose count came from a text over it (kind 22), or that
// found no number there, the nearest text over it is read again with the reader; a count of 2 to 1,023 read
// so becomes the rest's, and the text is the rest's number.
void BarCounts_ReadAgain(const StaveRecord* staves, int32_t staveCount, int32_t first, SymbolRecord* symbols,
                         int32_t symbolCount, TextItem* texts, int32_t textCount, BarCountReader read,
                         void* context);

// The reader of the group's page (a BitPage as context): the box cut from the one-bit page and read with
// the music-symbol classifier.
int32_t BarCounts_ReadFromPage(void* page, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t stave);
