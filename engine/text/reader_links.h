// What the text reader calls in the reference patterns, the spelling and the bad-word search, declared as
// those units declare it.
#pragma once

#include <cstdint>

#include "engine/objects/text_candidates.h"
#include "engine/segmentation_paths.h"
#include "engine/text/text_references.h"

const TextRefClass* Textlref_Class(int32_t r);
void Textlref_Classify(CandRecord* record, const uint8_t* image, int width, int height);
int32_t Textlref_ClassCost(int32_t r, const int32_t features[5], const int32_t weights[5]);
void Textlref_DensityCost(int32_t density, int32_t r, int32_t out[2]);

bool Spell_IsChordName(const char* text);

constexpr int kWordResultCuts = 34;
constexpr int kWordResultChars = 36;
// Character i covers the cells cuts[i] to cuts[i + 1] - 1, so a word takes one cut more than it
// has characters: "me" read from three cells has nchars 2 and cuts 0, 2, 3. The 34 cuts thus allow
// 33 characters.
struct WordResult {
    int16_t cuts[kWordResultCuts];
    int32_t pathcost;
    int32_t charcost;
    int32_t spellcost;
    int32_t confcost;
    int32_t nchars;
    char text[kWordResultChars];
};
void Segspell_Word(const SegPath* path, int first, int end, int limit, WordResult* w, int mode);

using BadwordsCostFn = int32_t (*)(int32_t);
// w comes in as the first reading and goes out as the chosen one.
void Badwords_Search(PathTable* paths, WordResult* w, BadwordsCostFn gap, BadwordsCostFn cut,
                     BadwordsCostFn join, int32_t limit, int mode);
