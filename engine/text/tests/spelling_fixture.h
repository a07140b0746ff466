// A small spelling data set made in code for the word cost and spelling tests: letters are word
// characters, digits number characters, parentheses and the comma stand beside words, and every letter
// n-gram has one fixed cost, so that a cost can be worked out by hand.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/text/spelling_data.h"
#include "engine/text/word_cost.h"

namespace spelling_fixture {

constexpr int kSingle = 3, kPair = 7, kTriple = 10;
constexpr int kWierdTgram = 120, kInUserDict = 4, kWierd = 40, kWierdPerLen = 30, kNoDict = 10,
              kNoDictPerLen = 15;
constexpr int kKnownPunc = 2, kUnknownPunc = 15, kBadPunc = 40;

inline void Flag(SpellingData* d, const std::string& chars, uint32_t flags) {
    for (unsigned char c : chars)
        d->classes[c] |= flags;
}

inline void List(SpellSegment* list, int* count, std::initializer_list<const char*> entries) {
    for (const char* e : entries)
        std::strcpy(list[(*count)++], e);
}

// Puts the data in place; the lists are given sorted.
inline void Install() {
    SpellingData d;
    const std::string lower = "abcdefghijklmnopqrstuvwxyz", upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string digits = "0123456789";
    Flag(&d, lower + upper + digits + "(),'-#", kSpellKnownSymbol);
    Flag(&d, lower + upper, kSpellWordStart | kSpellWordEnd | kSpellWordMiddle | kSpellMustBeWord);
    Flag(&d, "'", kSpellWordMiddle);
    Flag(&d, upper, kSpellUpperCase);
    Flag(&d, lower, kSpellLowerCase);
    Flag(&d, digits, kSpellNumberStart | kSpellNumberEnd | kSpellNumberMiddle | kSpellMustBeNumber);
    Flag(&d, "(", kSpellOkBeforeWord);
    Flag(&d, "),", kSpellOkAfterWord);
    for (uint32_t& c : d.classes) {
        if (!(c & (kSpellWordStart | kSpellNumberStart)))
            c |= kSpellCannotStart;
        if (!(c & (kSpellWordEnd | kSpellNumberEnd)))
            c |= kSpellCannotEnd;
    }
    List(d.punctuation[kPuncBeforeWord], &d.punctuationCount[kPuncBeforeWord], {"("});
    List(d.punctuation[kPuncAfterWord], &d.punctuationCount[kPuncAfterWord], {")", ","});
    d.costs[kCostWierdTgramChar] = kWierdTgram;
    d.costs[kCostInUserDict] = kInUserDict;
    d.costs[kCostWierd] = kWierd;
    d.costs[kCostWierdPerLen] = kWierdPerLen;
    d.costs[kCostNoDictWord] = kNoDict;
    d.costs[kCostNoDictWordPerLen] = kNoDictPerLen;
    d.costs[kCostKnownPuncPer1] = kKnownPunc;
    d.costs[kCostUnknownPuncPer1] = kUnknownPunc;
    d.costs[kCostBadPuncPer1] = kBadPunc;
    for (unsigned char c : lower + upper + digits + "(),'-#")
        d.loneCosts[c] = 25;
    d.loneCosts['a'] = 9;
    List(d.unsafeSegments, &d.unsafeSegmentCount, {"cl", "rn"});
    List(d.unsafeInGoodWord, &d.unsafeInGoodWordCount, {"rn"});
    std::memset(d.letterOf, kSpellNoLetter, sizeof d.letterOf);
    for (int i = 0; i < 26; ++i)
        d.letterOf['a' + i] = d.letterOf['A' + i] = static_cast<uint8_t>(i);
    std::memset(d.singles, kSingle, sizeof d.singles);
    std::memset(d.pairs, kPair, sizeof d.pairs);
    std::memset(d.triples, kTriple, sizeof d.triples);
    Spell_SetData(d);
}

}  // namespace spelling_fixture
