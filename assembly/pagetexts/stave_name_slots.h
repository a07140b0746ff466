// Which score stream each stave of a page feeds. The instrument names printed left of the staves name the
// streams on a score's first page and find them again on later pages; staves without a name are fitted
// to the streams by line count, size and tablature kind, in order. The stream slot a stave feeds is
// written into its StaveRecord's indexInSystem (-1 for none).
#pragma once

#include <cstdint>

#include "assembly/texts/text_records.h"
#include "score/staves/stave_records.h"

// Names in the stave-name table hold at most this many units.
constexpr int32_t kStaveNameMaxUnits = 127;

// The small-stave flag of each stream slot of the score (the line count and the tablature flag of a slot
// are the shown page buffer's staveLineCounts and tablatureFlags).
extern int16_t ScoreStaveSmallFlags[65];

bool InterpretPageTexts(TextItem* texts, int32_t* textCount, TextLine* lines, int32_t* lineCount,
                        StaveRecord* staves, int32_t* staveCount);

// Reads a text left of a stave as the stave's name; kind becomes 255 when it is one. True when the text
// named that stave.
bool ReadStaveName(const char16_t* text, int32_t top, int32_t right, int32_t bottom, StaveRecord* staves,
                   int32_t staveCount, uint8_t* kind, int32_t stave);

// The next letter of units from position on (the position is left on it); a line feed when there is none.
char16_t NextLetter(const char16_t* units, int32_t count, int32_t* position);
// 0 when the next letters of both texts are the same letter (upper and lower case alike), else 2.
int32_t CompareNextLetters(const char16_t* read, int32_t readLength, int32_t* readPosition,
                           const char16_t* name, int32_t nameLength, int32_t* namePosition);
