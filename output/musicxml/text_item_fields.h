// The fields of a kind-7 text item as the exporters read them: its length, where its characters start
// for a text placed from its note (two offset bytes) or on the page (x and y), their count, the two
// position forms, and the filter that leaves out formatting runs (0x13 or 0x15 up to 0x14 or 0x16) and
// control characters.
#pragma once

#include <cstdint>
#include <string>

#include "score/streams/score_items.h"

int32_t TextItemLength(const ScoreItem* item);
int TextUnitSize();
// Counts never below 0: an item too short for its position bytes has no characters.
int32_t RelativeTextUnits(const ScoreItem* item);
int32_t AbsoluteTextUnits(const ScoreItem* item);
int32_t RelativeTextStart(int32_t position);
int32_t AbsoluteTextStart(int32_t position);
// Tenths of a millimetre: sign-magnitude offsets x 5; page positions x 2.
void ReadRelativeOffset(const ScoreItem* item, int32_t* x, int32_t* y);
void ReadAbsolutePosition(const ScoreItem* item, int32_t* x, int32_t* y);

// count units of item text from text (16-bit little-endian units from stream version 3, else bytes in the
// system encoding); 8-bit texts are always filtered.
std::u16string CopyItemText(const ScoreItem* text, int32_t count, bool filter);
std::u16string FilterText16(const char16_t* text, int32_t count);
std::string FilterText8(const char* text, int32_t count);
// The text in the system's 8-bit encoding; false (and nothing) for a null text.
bool ToSystemTextCopy(const char16_t* text, std::string* out);
