// The cost of a candidate word as printed text, from the spelling data (spelling_data.h) and the user
// dictionary: the word is split into punctuation before it, a core and punctuation after it; the core's
// shape (capitalised, capitals, lower case, number) and its letter n-grams or dictionary entry set the cost.
// Also the test for chord names such as "Am7/G", which count as known words.
#pragma once

#include <cstdint>

constexpr int kSpellWordChars = 30;
constexpr int kSpellCostScale = 102;

// Word classes of a core.
enum SpellWordClass {
    kWordLowerCase = 0,
    kWordCapitalised = 1,
    kWordCapitals = 2,
    kWordNumber = 3,
    kWordOther = 4,
};

// Cost modes: letters, dictionary, chord symbols; anything higher prices the length alone.
enum SpellMode { kSpellLetters = 0, kSpellDictionary = 1, kSpellChords = 2 };

struct SpellSplit {
    char before[4];  // up to 3 leading characters that cannot start a word or number
    char after[4];   // up to 3 trailing characters that cannot end one
    char core[kSpellWordChars + 2];
    int coreLength;  // 0 when the two parts overlap
};

// The cost of the text in the mode, times 102.
int32_t Spell_WordCost(const char* text, int mode);
void Spell_Split(const char* text, SpellSplit* split);
SpellWordClass Spell_WordClass(const char* core, int length);
int32_t Spell_LetterCost(const char* core, int length);
bool Spell_IsChordName(const char* text);
bool Spell_IsChord(const char* text);
bool Spell_IsNoteName(const char* text);
