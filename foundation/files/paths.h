// Paths, folders, file types and the documents tree. Paths inside the program are absolute 16-bit texts;
// the program folder holds Resources/, and the documents folder ($XDG_DATA_HOME/Quorvalen) holds the
// page store "MusicPages_v5/".
#pragma once

#include <cstdint>
#include <string>

constexpr int kPathCapacity = 1024;  // units; every path buffer of the system holds this many

// Writes the file-system path (UTF-8) for a 16-bit path; relative paths go under "/volumes/".
// A path that does not fit capacity bytes is written as the empty text, never cut.
void Filename_MacToPosix(const char16_t* path, char* output, int capacity);
// The same path as a string, for callers inside the program that call POSIX themselves.
std::string Path_ToFileSystem(const char16_t* path);
// A file-system path (UTF-8) as 16-bit text. False when it is not valid UTF-8: such a name has no
// 16-bit form, and out then holds U+FFFD in place of each bad byte.
bool Path_FromFileSystem(const std::string& path, std::u16string* out);
// A file named on the command line, as the program's own path: made absolute against the current
// folder. False, the name reported by key, when it can name no file: an empty argument (a file not
// found) or a name that is not UTF-8 (its bad bytes shown as replacement characters).
bool Path_FromArgument(const std::string& argument, std::u16string* out);
// The text as UTF-8 in one 512-byte buffer of the calling thread, overwritten by its next call.
const char* Str_ToUTF8Static(const char16_t* text);
int File_Remove(const char16_t* path);
int File_MakeDir(const char16_t* path);
int File_Access(const char16_t* path, int mode);
int File_Rename(const char16_t* from, const char16_t* to);  // 0 on success, else -1
int File_Truncate(const char16_t* path, long length);

void File_InitFolders();
bool MusicPages_Setup(bool clear);

// Each writes a path of at most kPathCapacity units into out.
void SupportFileName(char16_t* out, const char16_t* name);
void ResourcesPath(char16_t* out, const char16_t* name);
void MakeMusicPagesFileName(char16_t* out, const char16_t* name);
void MakeMusicPagesFileName2(char16_t* out, const char16_t* name);
void DocumentsFileName(char16_t* out, const char16_t* name);
void BackupFilePath(char16_t* out);
void BackupScorePath(char16_t* out);
void StateFilePath(char16_t* out);
void ScoreFilePath(char16_t* out, const char16_t* name, bool projectFlag);
// The file of a handwriting score list entry, from the entry's name and its flags word (0x800: project).
void ScoreFilePathOf(char16_t* out, const char16_t* entryName, uint32_t entryFlags);

// The program folder (with "/" at the end) and the documents folder (without).
const char16_t* File_ProgramFolder();
const char16_t* File_DocumentsFolder();

int File_SplitPath(const char16_t* path, char16_t* drive, char16_t* folder, char16_t* name,
                   char16_t* extension);
int Path_ExtensionOf(const char16_t* path);
int File_KindFromExtension(const char16_t* path);

bool Path_ExecutableFolder(int capacity, char16_t* out);
bool Path_ApplicationSupport(char16_t* out);
bool Path_DocumentsFolder(char16_t* out);
bool Path_TemporaryFolder(char16_t* out);

int File_DeleteFolder(const char16_t* path);
int File_DeleteFolderContents(const char16_t* path);
bool File_CopyFolder(const char16_t* source, const char16_t* destination);
int PageFolders_Delete(const char16_t* base);
void PageFolder_DeleteDataFiles(const char16_t* folder);

// File kinds that the exports and saves pass to File_SetType.
constexpr int kKindScore = 315;
constexpr int kKindPict = 1693;
constexpr int kKindTiff = 1695;
constexpr int kKindMusicXml = 1696;
constexpr int kKindNiff = 2822;
constexpr int kKindMidi = 4052;
constexpr int kKindMovie = 4053;
// The application's own signature, the creator of the files it writes.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}
constexpr uint32_t kAppSignature = FourCharCode("Tsrl");
// Type and creator are kept as the extended attributes "user.quorvalen.type" and "user.quorvalen.creator"
// (four bytes each, first character first); 0 on success, non-zero for an unknown kind or a file system that
// keeps no such attributes.
int File_SetType(const char16_t* path, int kind);
// Gives a file the type and creator it is created with, where no kind of File_SetType names them; 0 on
// success.
int File_SetTypeAndCreator(const char16_t* path, uint32_t type, uint32_t creator);
// Reads back the type and creator that File_SetType stored (0 when none).
bool File_GetType(const char16_t* path, uint32_t* type, uint32_t* creator);
// What the transfer code needs to know of the outside notation program. No application registry
// exists here, so the one look-up finds nothing; it is still made once per run.
struct OstinelFacts {
    bool tested = false;
    bool found = false;
    double majorVersion = 0;  // of the program found
    int transferFormat = 0;   // newest transfer format, 5 once tested
    int lookups = 0;          // look-ups made this run
    bool otherProgramTested = false;
};
const OstinelFacts& Ostinel_Facts();
bool OstinelInstalled();
bool OtherNotationProgramInstalled();
