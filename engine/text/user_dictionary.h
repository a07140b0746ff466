// The user dictionary, "User/dict.txt" of the engine data folder: a sorted list of words that the word
// cost treats as known. Loaded after the spelling data when the engine's text reading starts; words are
// compared through the spelling data's to-lower map, so the list holds each word once in any letter case.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kUserDictWordChars = 31;
constexpr int kUserDictWordBlock = 12000;   // bytes the word block starts with and grows by
constexpr int kUserDictOffsetBlock = 6000;  // entries the offset array starts with and grows by

// Null, or "Xudicinit" when the blocks cannot be had or the file cannot be opened, "Xudicfile" when it
// cannot be read, "Xmemudic" when memory runs out while loading.
const char* Userdict_Init();
void Userdict_Free();
// Reads white-space separated words (at most 31 characters each) from the open file and adds them.
const char* Userdict_Load(FILE* file);
// Opens the file ("Xudicfile" when it cannot be) and loads it.
const char* Userdict_LoadFile(const char* path);
// Writes every word, one a line in sorted order, over the dictionary file (through a temporary file, so a
// failed write leaves the old file whole). Null or "Xsavudict".
const char* Userdict_Save();

// Index of the word, letter case ignored; -1 when absent, or with nearest the index of the word that
// shares the longest beginning with it.
int32_t Userdict_Find(const char* word, bool nearest = false);
int32_t Userdict_FindNearest(const char* word);
bool Userdict_Has(const char* word);
// True when the dictionary holds the word for its word class (word_cost.h): a capitalised word matches
// an entry of any case in its first letter, capitals match any entry, other words only as written.
bool Userdict_Contains(const char* word, int wordClass);
// Adds the word, trimmed of what can be neither word nor number, unless it is held already (added 0).
// Null or "Xmemudic".
const char* Userdict_AddWord(const char* word, int* added);
const char* Userdict_Add(const char* word, int* added);
bool Userdict_Remove(const char* word);
int32_t Userdict_Count();
// Copies word index (at most length - 1 characters) into dst; empty for a bad index.
void Userdict_GetWord(char* dst, int length, int32_t index);
