// The spelling data of the engine's text language: the character classes, punctuation lists, costs and
// lone-character costs of "Langs/<language>/langdata.txt", and the letter n-gram tables of "sylngram.bin"
// beside it. Loaded when the engine's text reading starts, with the user dictionary after them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSpellAlphabet = 27;
constexpr int kSyllableFileBytes = 20962;
constexpr int kSpellCosts = 22;

// Character class flags.
constexpr uint32_t kSpellKnownSymbol = 0x40000000;
constexpr uint32_t kSpellMustBeWord = 0x100;
constexpr uint32_t kSpellMustBeNumber = 0x200;
constexpr uint32_t kSpellCannotStart = 0x4000;
constexpr uint32_t kSpellCannotEnd = 0x8000;

struct SpellingData {
    uint32_t classes[256] = {};
    uint8_t toLower[256] = {};
    uint8_t toUpper[256] = {};
    std::vector<std::string> punctuation[4];  // before and after a word, before and after a number
    int32_t costs[kSpellCosts] = {};
    int32_t loneCosts[256] = {};
    std::vector<std::string> unsafeSegments;
    std::vector<std::string> unsafeInGoodWord;
    uint8_t letterOf[256] = {};
    uint8_t singles[kSpellAlphabet] = {};
    uint8_t pairs[kSpellAlphabet * kSpellAlphabet] = {};
    uint8_t triples[kSpellAlphabet * kSpellAlphabet * kSpellAlphabet] = {};
};

// Reads both files of the engine's text language, then the user dictionary. Null, "Xspllinit" when either
// file is missing or does not parse whole (a damaged file never stops the engine), else the user
// dictionary's result.
const char* Spell_Init();
void Spell_Free();
const SpellingData& Spell_Data();
uint8_t Spell_ToLower(uint8_t c);
bool Spell_HasClass(uint8_t c, uint32_t flag);
