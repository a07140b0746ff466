// The engine's data folder and the files under it: the folder's path record (set once per engine start),
// the builders of each data file's path, the wrappers through which every engine file is opened, removed
// and read, and the whitespace token readers of the engine's text files. Paths are 8-bit (UTF-8) texts of
// at most 263 bytes in a 264-byte record.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

inline constexpr int kEnginePathBytes = 264;

// A path record, passed and returned by value; the empty path is all zeros.
struct EnginePath {
    std::array<char, kEnginePathBytes> text{};
    const char* c_str() const { return text.data(); }
    bool empty() const { return text[0] == 0; }
};

// Copies the path into the data-folder record; always 0. A path that does not end within the record is
// a fatal stop.
int Data_SetFolder(const char* path);
// The data-folder record's text (empty until set).
const char* Data_Folder();

// path + "/" + name; the empty path when name is null or the result would not fit with its NUL.
EnginePath Datapath_Join(const EnginePath& path, const char* name);
EnginePath Datapath_Of(const char* text);

// Each builder keeps its own path buffer and rebuilds it at every call: the pointer stays valid until the
// same builder runs again. A non-zero selector picks the "OLD" reference file, zero the "STD" one.
const char* Datapath_SymbolRefs(uint8_t selector);
const char* Datapath_HeadRefs(uint8_t selector);
const char* Datapath_TextRefs();
const char* Datapath_LangData(const char* language);
const char* Datapath_SyllableGrams(const char* language);
const char* Datapath_UserDict();
const char* Datapath_Magangs();
const char* Datapath_Vdisttab();
const char* Datapath_TagMessages();
const char* Datapath_SymbolMaps();
const char* Datapath_Scrap();
const char* Datapath_ScrapInput();
const char* Datapath_ScrapOutput();
const char* Datapath_ScrapConfig();
const char* Datapath_ScrapScan();
const char* Datapath_UserChoices();

// The stream, or null when path is null or the open fails.
FILE* Efile_Open(const char* path, const char* mode);
// The system's remove result; 1 when path is null.
int Efile_Remove(const char* path);
// Four bytes in file order, b0 + 256 b1 + 65536 b2 + 16777216 b3; a byte read at the end counts as -1.
int Efile_ReadInt32LE(FILE* stream);
const void* Efile_Identity(const void* pointer);
// A 264-byte block holding a copy of the path; null when path is null or longer than 263 characters.
char* Efile_DupPath(const char* path);
void Efile_FreePath(char* path);
// Cuts the path at its last "/"; null, or "Xgfpinit" when there is none.
const char* Efile_StripName(char* path);
// The length of the open file in bytes (-1 when it cannot be told); the position is kept.
long Efile_Length(FILE* stream);

// The next whitespace-separated word into buffer (capacity n, NUL included); the number stored.
int Token_ReadWord(FILE* stream, char* buffer, int n);
// The same with line ends as the only separators.
int Token_ReadLine(FILE* stream, char* buffer, int n);
