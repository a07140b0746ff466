// The settings store: named values of three kinds (texts, 32-bit integers, byte strings kept as
// hexadecimal text) read with a default and written at once, for the current user or for any user.
// A value's key is its name followed by "." and the key suffix; the group names are not part of it.
#pragma once

#include <cstdint>

// The handle that Prefs_OpenGroup answers; the other routines take it and ignore it.
constexpr int kPrefsGroup = 1;

// Prefs_GetBytes answers.
constexpr int kPrefsBytesOk = 0;
constexpr int kPrefsBytesDefaultTooLong = 1;  // dest cannot hold the default bytes; nothing changed
constexpr int kPrefsBytesStoredTooLong = 2;   // dest cannot hold the stored bytes; length tells their count

// Sets the key suffix to the empty text; group (may be null) and mode are not used. Answers kPrefsGroup.
int Prefs_OpenGroup(const char16_t* group, int mode);
// true: the suffix "8.0.0", answering 1; false: the empty suffix, answering 0.
int Prefs_SelectVersion(bool flag);

// The stored text (at most 511 units) or a copy of defaultText, in one result buffer that the next text
// read overwrites. An integer reads as its decimal text, bytes as their hexadecimal text.
const char16_t* Prefs_GetString(int group, const char16_t* name, const char16_t* defaultText,
                                bool currentUser);
void Prefs_SetString(int group, const char16_t* name, const char16_t* text, bool currentUser);
// The stored integer, or defaultValue when the key holds nothing. A text that is a decimal number in
// 32 bits reads as that number; any other text and a byte string read as defaultValue.
int32_t Prefs_GetInt(int group, const char16_t* name, int32_t defaultValue, bool currentUser);
void Prefs_SetInt(int group, const char16_t* name, int32_t value, bool currentUser);
// length: on entry the capacity of dest in bytes, on return the number of bytes. When the key holds
// nothing the default bytes are returned and stored. Answers one of kPrefsBytes*.
int Prefs_GetBytes(int group, const char16_t* name, uint8_t* dest, int* length, const uint8_t* defaultBytes,
                   int defaultLength, bool currentUser);
// Stores the n bytes as text of two upper-case hexadecimal digits each ("01AB").
void Prefs_SetBytes(int group, const char16_t* name, const uint8_t* bytes, int n, bool currentUser);
