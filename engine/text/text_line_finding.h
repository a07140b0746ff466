// The printed words of a page: which connected components are characters, how they group into blocks and
// into lines between the staves, and the readings kept as two lists: lyric lines (one record a line under
// a stave) and text lines (free text blocks, and single chord-symbol words). A word is named by one
// reference, line x 1000 + word. The lists stay until the page ends.
#pragma once

#include <cstdint>

#include "engine/maths/geometry.h"

inline constexpr int kTextWordChars = 32;

inline constexpr uint8_t kTextLineFree = 0;
inline constexpr uint8_t kTextLineChord = 1;
inline constexpr uint8_t kTextLineLyric = 2;

struct EngineTextWord {
    int32_t left, top, right, bottom;  // page coordinates
    int32_t cost;                      // weighted by the word's letters and digits
    char text[kTextWordChars];         // empty once a later stage has claimed the word
};

struct EngineTextLine {
    int32_t startY, startX;  // page point on the baseline under the start of the first word
    int32_t endY, endX;      // and under the end of the last word
    int32_t size;            // x-height of the reading
    int32_t reserved;
    uint8_t kind;
    int32_t wordCount;
    EngineTextWord* words;
};

struct TextPoint {
    int32_t y, x;
};

// The page pipeline's text stage; both switches on in this system. Empties both lists first.
void Findtext_Run(bool lyricsOn, bool chordsOn);
// Frees both lists and the stage's work arrays at the end of a page.
void Findtext_Reset();

// Accessors; a line or word reference out of range is a fatal stop.
int32_t Findtext_LyricCount();
int32_t Findtext_TextCount();
TextPoint Findtext_LyricStart(int line);
TextPoint Findtext_TextStart(int line);
TextPoint Findtext_LyricEnd(int line);
TextPoint Findtext_TextEnd(int line);
// The x-height x 1741.
int32_t Findtext_LyricSize(int line);
int32_t Findtext_TextSize(int line);
int32_t Findtext_LyricReserved(int line);
int32_t Findtext_TextReserved(int line);
uint8_t Findtext_TextKind(int line);
int32_t Findtext_LyricWordCount(int line);
int32_t Findtext_TextWordCount(int line);
const char* Findtext_LyricWordText(int32_t reference);
const char* Findtext_TextWordText(int32_t reference);
int32_t Findtext_LyricWordMidX(int32_t reference);
int32_t Findtext_TextWordMidX(int32_t reference);
// The box (left, top, right, bottom) of a word.
EngineBox Findtext_LyricWordBox(int32_t reference);
EngineBox Findtext_TextWordBox(int32_t reference);
int32_t Findtext_LyricWordCost(int32_t reference);
int32_t Findtext_TextWordCost(int32_t reference);
// Empties a word's text; answers the line's word array.
EngineTextWord* Findtext_LyricWordClear(int32_t reference);
EngineTextWord* Findtext_TextWordClear(int32_t reference);

int32_t Findtext_WordRef(int line, int word);
int32_t Findtext_RefLine(int32_t reference);
void Findtext_SplitRef(int32_t reference, int* line, int* word);

// The stage's own tests, for the tests: the character size test (width and height in pixels against the
// page's stave space), the conversion of a read word's text, and the evidence a block's words add.
bool Findtext_IsCharSize(int32_t width, int32_t height);
void Findtext_ConvertText(const char* read, char out[kTextWordChars]);
int32_t Findtext_WeightedCost(int32_t cost, const char* convertedText);
// What one block of n characters, m of them "mustbeword", read at that x-height adds for a word of that
// length; 0 when the block adds nothing.
uint32_t Findtext_Evidence(int32_t n, int32_t m, int32_t xheight, int32_t length);
