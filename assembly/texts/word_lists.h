// The word lists that the text readers look words up in: credit words ("compotext", "lyrictext") and
// expression, technique and tempo words ("exprtext", "techntext", "tempotext"). Each file of the
// resources is a run of 0-terminated 8-bit words in Windows Latin 1 ended by an empty word; it is loaded
// once at start-up beside the instrument name lists. A list that fails to load is absent, and the reader
// that needs it then reads nothing.
#pragma once

#include <cstdint>

enum TextWordList : int {
    kWordListComposer = 0,  // "compotext"
    kWordListLyricist,      // "lyrictext"
    kWordListExpression,    // "exprtext"
    kWordListTechnique,     // "techntext"
    kWordListTempo,         // "tempotext"
    kTextWordListCount
};
// A list file larger than this is not a word list.
constexpr long kMaxWordListBytes = 1 << 20;

// The file name of a list in the resources.
const char16_t* TextWordList_FileName(int list);
// Loads the five lists from the resources folder; answers how many loaded.
int TextWordLists_Load();
// Forgets the lists (at shut-down, and in tests).
void TextWordLists_Free();
// Takes a list from the bytes of a list file (Windows Latin 1). A word that runs off the end of the
// bytes is dropped; the words before it stay.
void TextWordList_Set(int list, const uint8_t* bytes, long length);

bool TextWordList_Loaded(int list);
int32_t TextWordList_Count(int list);
// Word n of the list, from 0, in the system encoding and as 16-bit text; null when there is none.
const char* TextWordList_Entry(int list, int32_t n);
const char16_t* TextWordList_Entry16(int list, int32_t n);
