// Numbers printed on a page: the page number (a page text kept at the page's edge), bar numbers over the
// first note of a bar and tuplet numbers over the notes they count. Bar and tuplet numbers become marks
// of the note they belong to.
#pragma once

#include <cstdint>

#include "assembly/texts/text_records.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Mark kinds of the numbers.
constexpr int16_t kMarkBarNumber = 23;
constexpr int16_t kMarkTupletNumber = 31;
// Bar and page numbers beyond this are misreadings.
constexpr int32_t kLargestPrintedNumber = 9999;

// The first run of digits of a page number candidate is its number; its style becomes its distance from
// the nearer side edge of the page, by which the group's text pass keeps one page number a page.
bool ReadPageNumber(const TextRef& text, const StaveRecord* staves, int32_t staveCount, bool lastGroup);
bool ReadBarNumber(const TextRef& text, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                   int32_t noteCount, int32_t first, int32_t textId, const SymbolRecord* symbols,
                   int32_t symbolCount);
// The page's symbols are asked for its bar lines when the number overlaps no note.
bool ReadTupletNumber(TextItem* text, const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                      int32_t noteCount, int32_t first, int32_t textId, const SymbolRecord* symbols = nullptr,
                      int32_t symbolCount = 0);

// A tuplet number set in a bracket comes with the bracket's pieces beside it, each read as whatever it
// looks like: its left hook and line as "L", "r", "u" or a dash, the right ones as "4", "7", "5", "H" and
// the like, and such a text (width by height in pixels) is wider than a number of its few digits would
// be. When it reads as one tuplet digit with only such pieces before and after it, the answer is that
// digit, else 0; a first digit that a right piece may be read as ("74") counts only after a left piece, and
// a "g" after a single left piece ("Lg") is the italic three.
char16_t BracketedTupletDigit(const char16_t* text, int32_t width, int32_t height);

// The number that digits spell, or -1 when they spell more than kLargestPrintedNumber: a read number of
// many digits must never overflow.
int32_t SmallNumberOf(const char16_t* digits, int32_t count);
