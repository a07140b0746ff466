// Conversions between 16-bit text and the system encoding (Mac OS Roman) or Windows Latin 1, collation
// order comparisons, search, numbers in recognised text and character classes. Results without a caller's
// buffer live in per-task result slots or in one static buffer per routine.
#pragma once

#include <string>

const char* Str_ToSystemText(const char16_t* text, int slot);
const char16_t* Str_FromSystemText(const char* text, bool windowsLatin1, int slot);
const char* Str_ToSystemTextStatic(const char16_t* text);
const char16_t* Str_FromSystemTextStatic(const char* text);
const unsigned char* c2pstrnew(const char16_t* text);
const char16_t* Str_FromPString(const unsigned char* pstring);
// The platform string object is a std::u16string here.
std::u16string Str_ToCFString(const char16_t* text);
const char16_t* Str_FromCFString(const std::u16string& string);
void Str_WinToMac(unsigned char* buffer, int length);

int Str_CompareNoCase(const char16_t* a, const char16_t* b);
int Str_CompareNoCaseN(const char16_t* a, const char16_t* b, int n);
int Str_CompareCase(const char16_t* a, const char16_t* b);
int Str_CompareCaseN(const char16_t* a, const char16_t* b, int n);
int StrA_CompareNoCase(const char* a, const char* b);
int StrA_CompareNoCaseN(const char* a, const char* b, int n);
bool Str_Find(const char16_t* text, const char16_t* pattern, bool caseSensitive, bool wholeWord, int* position);
const char16_t* Path_LeafName(const char16_t* path);

int Str_ParseNumbers(const char16_t* text, int* numbers, int count);
void Str_LettersToDigits(char16_t* text);
void WStr_ToLowerInPlace(char16_t* text);

bool Char_IsLower(char16_t unit);
bool Char_IsUpper(char16_t unit);
bool Char_IsAlpha(char16_t unit);
bool Char_IsAlnum(char16_t unit);
bool Char_InCJKBlock(char16_t unit);
bool Char_IsCJK(char16_t unit);
bool Str_HasCJK(const char16_t* text);
bool Char_IsVowel(char16_t unit);

void Str_NullHook(const char16_t* text, int length);
