// The page's lists of text lines and lyric lines, and the words on them, as the object graph and the
// score description read them. A word is named by one reference, line x 1000 + word. Until the engine
// reads text lines itself, the run finds no lines: both lists stay empty and every line or word
// reference is out of range.
#pragma once

#include <cstdint>

#include "engine/geometry.h"

// The page pipeline's text stage; both switches on in this system. Empties both lists.
void Findtext_Run(bool lyricsOn, bool chordsOn);
// Frees both lists at the end of a page.
void Findtext_Reset();

int32_t Findtext_LyricCount();
int32_t Findtext_TextCount();
// The words of a line; a line out of range is a fatal stop.
int32_t Findtext_LyricWordCount(int line);
int32_t Findtext_TextWordCount(int line);
// The box (left, top, right, bottom) of a word; a reference out of range is a fatal stop.
EngineBox Findtext_LyricWordBox(int32_t reference);
EngineBox Findtext_TextWordBox(int32_t reference);
// Empties a word's text.
void Findtext_LyricWordClear(int32_t reference);
void Findtext_TextWordClear(int32_t reference);

int32_t Findtext_WordRef(int line, int word);
int32_t Findtext_RefLine(int32_t reference);
void Findtext_SplitRef(int32_t reference, int* line, int* word);
