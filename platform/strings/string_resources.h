// Numbered string resources ('STR ' texts and 'STR#' lists, Resources/StringResources.txt) and the
// localized string tables (Resources/<language>.lproj/<table>.strings), read from the program's Resources
// folder; the language comes from LANG, else English. Every routine may run on any task.
#pragma once

#include <string>

// The 'STR ' resource with that number, as UTF-8; false when there is none.
bool StringResource_Get(int id, std::string* utf8);
// The same as 16-bit text; damaged UTF-8 becomes "?".
bool StringResource_GetText(int id, std::u16string* text);
// The same in the system encoding (Mac OS Roman); a character it cannot hold becomes "?".
bool StringResource_GetSystemText(int id, std::string* bytes);
// Item index (counting from 1) of the 'STR#' list with that number, as UTF-8; false when missing.
bool StringListResource_Get(int id, int index, std::string* utf8);
// Number of items of a 'STR#' list; 0 when missing.
int StringListResource_Count(int id);
// The text of key in the named table ("BrindleafCommon", "Common") of the current language, falling
// back to English; false when neither holds it.
bool StringTable_Lookup(const char* table, const char* key, std::u16string* text);
// Forgets everything read, so that a changed Resources root is read afresh (tests).
void StringResources_Reset();
