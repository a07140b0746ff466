// The user dictionary, "User/dict.txt" of the engine data folder: a sorted list of words that the word
// cost treats as known. Loaded after the spelling data when the engine's text reading starts.
#pragma once

#include <cstdint>

constexpr int kUserDictWordChars = 31;

// Null, or "Xudicinit" when the file cannot be opened, "Xudicfile" when it cannot be read, "Xmemudic" when
// memory runs out.
const char* Userdict_Init();
void Userdict_Free();
int32_t Userdict_Count();
// Index of the word, letter case ignored; -1 when absent.
int32_t Userdict_Find(const char* word);
