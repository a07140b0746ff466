// The spelling data of the engine's text language: the character classes, punctuation lists, costs and
// lone-character costs of "Langs/<language>/langdata.txt", and the letter n-gram tables of "sylngram.bin"
// beside it. Loaded when the engine's text reading starts, with the user dictionary after them. The word
// cost that judges a candidate word with these tables is in word_cost.h.
#pragma once

#include <cstdint>

constexpr int kSpellAlphabet = 27;
constexpr int kSyllableFileBytes = 20962;
constexpr int kSpellCosts = 22;
constexpr int kSpellPunctuationLists = 4;
constexpr int kSpellPunctuationEntries = 250;
constexpr int kSpellUnsafeSegments = 64;
constexpr int kSpellUnsafeInGoodWord = 32;
constexpr uint8_t kSpellNoLetter = 255;

// Character class flags.
constexpr uint32_t kSpellKnownSymbol = 0x40000000;
constexpr uint32_t kSpellWordStart = 0x1;
constexpr uint32_t kSpellWordEnd = 0x2;
constexpr uint32_t kSpellWordMiddle = 0x4;
constexpr uint32_t kSpellNumberStart = 0x8;
constexpr uint32_t kSpellNumberEnd = 0x10;
constexpr uint32_t kSpellNumberMiddle = 0x20;
constexpr uint32_t kSpellMustBeWord = 0x100;
constexpr uint32_t kSpellMustBeNumber = 0x200;
constexpr uint32_t kSpellWordSeparator = 0x400;
constexpr uint32_t kSpellHyphenator = 0x800;
constexpr uint32_t kSpellStyleIndicator = 0x1000;
constexpr uint32_t kSpellWidthIndicator = 0x2000;
constexpr uint32_t kSpellCannotStart = 0x4000;
constexpr uint32_t kSpellCannotEnd = 0x8000;
constexpr uint32_t kSpellCouldBeGraphic = 0x10000;
constexpr uint32_t kSpellUpperCase = 0x20000;
constexpr uint32_t kSpellLowerCase = 0x40000;
constexpr uint32_t kSpellOkBeforeWord = 0x80000;
constexpr uint32_t kSpellOkAfterWord = 0x100000;
constexpr uint32_t kSpellOkBeforeNumber = 0x200000;
constexpr uint32_t kSpellOkAfterNumber = 0x400000;

// The costs, in the order of the data file.
enum SpellCost {
    kCostTgramToWordFreqLen3,
    kCostTgramToWordFreqLen4,
    kCostTgramToWordFreqPer1,
    kCostNotInDict,
    kCostWierdTgramChar,
    kCostUcForNonUc,
    kCostBlockCaps,
    kCostTwoLetterWord,
    kCostWordTooLong,
    kCostInUserDict,
    kCostWierd,
    kCostWierdPerLen,
    kCostNoDictWord,
    kCostNoDictWordPerLen,
    kCostNumber,
    kCostNumberPerLen,
    kCostNumberPerLenSqX10,
    kCostWordSeparator,
    kCostApostropheEss,
    kCostKnownPuncPer1,
    kCostUnknownPuncPer1,
    kCostBadPuncPer1,
};

// Punctuation lists: before and after a word, before and after a number.
enum SpellPunctuationList { kPuncBeforeWord, kPuncAfterWord, kPuncBeforeNumber, kPuncAfterNumber };

using SpellSegment = char[5];  // at most 4 characters and a NUL

struct SpellingData {
    uint32_t classes[256] = {};
    uint8_t toLower[256] = {};
    uint8_t toUpper[256] = {};
    SpellSegment punctuation[kSpellPunctuationLists][kSpellPunctuationEntries] = {};
    int punctuationCount[kSpellPunctuationLists] = {};
    int32_t costs[kSpellCosts] = {};
    int32_t loneCosts[256] = {};
    SpellSegment unsafeSegments[kSpellUnsafeSegments] = {};
    int unsafeSegmentCount = 0;
    SpellSegment unsafeInGoodWord[kSpellUnsafeInGoodWord] = {};
    int unsafeInGoodWordCount = 0;
    uint8_t letterOf[256] = {};
    uint8_t singles[kSpellAlphabet] = {};
    uint8_t pairs[kSpellAlphabet * kSpellAlphabet] = {};
    uint8_t triples[kSpellAlphabet * kSpellAlphabet * kSpellAlphabet] = {};
};

// Reads both files of the engine's text language, then the user dictionary. Null, "Xspllinit" when either
// file is missing or does not parse whole (a damaged file never stops the engine; the earlier data stay),
// else the user dictionary's result.
const char* Spell_Init();
void Spell_Free();
const SpellingData& Spell_Data();
// Puts data in place of the loaded tables (the case maps are set here), for tests that need classes of
// their own.
void Spell_SetData(const SpellingData& data);
void Spell_SetCaseMaps(SpellingData* data);

uint8_t Spell_ToLower(uint8_t c);
uint8_t Spell_ToUpper(uint8_t c);
bool Spell_HasClass(uint8_t c, uint32_t flag);
bool Spell_IsWordMiddle(uint8_t c);
bool Spell_IsMustBeWord(uint8_t c);
bool Spell_IsNumberMiddle(uint8_t c);
bool Spell_IsMustBeNumber(uint8_t c);
bool Spell_IsHyphenator(uint8_t c);
bool Spell_IsStyleIndicator(uint8_t c);
bool Spell_IsWidthIndicator(uint8_t c);
bool Spell_CouldBeGraphic(uint8_t c);
bool Spell_IsUpper(uint8_t c);
bool Spell_IsLower(uint8_t c);

// The sorted lists of letter groups that a misread often makes ("rn" for "m"), with their counts.
const SpellSegment* Spell_UnsafeSegments(int* count);
const SpellSegment* Spell_UnsafeInGoodWord(int* count);
// True when the text, compared on its first 3 characters, is in the punctuation list.
bool Spell_InPunctuationList(SpellPunctuationList list, const char* text);
