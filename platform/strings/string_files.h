// Pieces shared by the two readers of text data files in Resources (the localized string tables and the
// numbered string resources): quoted texts with escapes and whole-file reading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Files larger than this are taken as damaged; the biggest table the program ships is far smaller.
constexpr size_t kStringFileMaxBytes = 16 * 1024 * 1024;

// Reads a whole file; false when it is missing, unreadable or larger than kStringFileMaxBytes.
bool StringFile_Read(const std::string& path, std::string* bytes);

// Reads the quoted text that starts at text[*pos] (a '"'). Escapes: \n, \" and \\; any other backslash
// stands for itself. A line break or the end of the data before the closing quote makes it damaged
// (false). On success *pos is just past the closing quote.
bool QuotedText_Read(std::string_view text, size_t* pos, std::string* out);

// Each reader forgets what it has read (StringResources_Reset calls both).
void StringTables_Reset();
void StringResourceFile_Reset();
