// Spelling one word of a text line: from the character candidates of the word's segments (the candidate
// cache), the cheapest character strings are built segment by segment in a beam, each is priced with the
// word cost, and the best is kept with its costs and a confidence. Text-line reading and the bad-word
// search call it; the segments come from the best-path search (segmentation_paths.h).
#pragma once

#include <cstdint>

#include "engine/text/segmentation_paths.h"

constexpr int kWordResultCuts = 34;
constexpr int kWordResultChars = 36;
constexpr int kSpellMaxWordChars = 31;
constexpr int kSpellBeamEntries = 101;
constexpr int kSpellBeamStringChars = 32;
constexpr int32_t kSpellNoString = 0x3fffffff;

struct WordResult {
    int16_t cuts[kWordResultCuts];  // the word's cut positions (cell indices), first to last
    int32_t pathcost;
    int32_t charcost;
    int32_t spellcost;
    int32_t confcost;
    int32_t nchars;
    char text[kWordResultChars];
};

// Spells segments first to end - 1 of the path, keeping at most limit (1 to 100) strings a step, and
// prices the result in the word cost's mode.
void Segspell_Word(const SegPath* path, int first, int end, int limit, WordResult* w, int mode);
// The beam's test of a string: letters and digits may not mix inside a word, nor capitals follow lower case.
bool Segspell_IsPlausible(const char* text);
