// Small routines on recognised texts that every text reader shares: the style marks at a text's start, a
// text's claim on its box against the texts it overlaps, and the re-casing of a word from a list after
// the way the page wrote it. (Control units: assembly/text_control_chars.h.)
#pragma once

#include <cstdint>

#include "assembly/text_control_chars.h"
#include "recognition/reading/recognised_records.h"

constexpr int kStyleMarkBytes = 5;
constexpr int kStyleMarkItalic = 0;
constexpr int kStyleMarkBold = 2;
// The shared buffer of Text_MatchWordCase, terminator included.
constexpr int kMatchWordCaseUnits = 512;

// Clears out (five bytes) and reads the run of control units that starts the text: 15 sets the italic
// byte, 13 the bold byte.
void TextStyleMarks(const char16_t* text, uint8_t out[kStyleMarkBytes]);

// Lets a text (the claimer, of capacity 16 or 256 units) claim the box against every text that is not an
// engine text and overlaps it by more than a quarter of its own height. Without a mode every such text
// is consumed (kind 255). mergeMode: a copyright text (unless keepCopyright) or a much longer text makes
// the claim fail; a claimer gains the closing "_" or "-" of a text it swallows while it has room.
// lengthMode: a text of more than 3 units makes the claim fail. True when the claim failed; texts
// consumed before the failure stay consumed.
bool ResolveOverlappingTexts(TextItem* items, int32_t itemCount, TextLine* lines, int32_t lineCount,
                             int32_t left, int32_t top, int32_t right, int32_t bottom, char16_t* claimer,
                             int32_t capacity, bool mergeMode, bool lengthMode, bool keepCopyright);

// The word re-cased after the text read from the page: capitalised when the page wrote mostly lower
// case, else upper case; a roman numeral that stands last (after a space) in upper case. The result lives
// in one buffer of kMatchWordCaseUnits units, valid until the next call; longer words are cut.
const char16_t* Text_MatchWordCase(const char16_t* read, const char16_t* word);
