// File references as the dialogs, open requests and exports hand them over: a small value that names a
// file by its file-system path, with conversions to and from the system's 16-bit paths, the free space
// of a volume, and raw data-fork access.
#pragma once

#include <cstdint>
#include <string>

// A reference to a file or folder, which need not exist yet. The path is the file system's (UTF-8).
struct FileRef {
    std::string path;
};
// The two reference kinds of the platform are the same value here.
using FSSpec = FileRef;
using FSRef = FileRef;

// Result codes, as the platform's file calls answer them.
constexpr int kRefOk = 0;
constexpr int kRefBadName = -37;       // the path has no 16-bit form, or does not fit the buffer
constexpr int kRefFileNotFound = -43;  // neither the file nor its folder exists
constexpr int kRefFolderNotFound = -120;
constexpr int kRefAppNotFound = -10814;  // no application with that creator

int Path_FromFSSpec(const FSSpec& spec, char16_t* out, int capacity);
int Path_FromFSRef(const FSRef& ref, char16_t* out, int capacity);
// 0 when the path names an existing file or folder, or a file yet to be made in an existing folder.
int Path_ToFSSpec(FSSpec* specOut, const char16_t* path);

// Bytes free to the user on the volume of path (the page store's when null); 0xFFFFFFFF when that does
// not fit 32 bits, 0x80000000 when the volume cannot be asked.
uint32_t File_FreeSpace(const char16_t* path);
// Tests can answer the free space themselves (a full disc cannot be had on demand); null asks the
// volume again.
void File_SetFreeSpaceSource(uint32_t (*source)(const char16_t* path));

// An open data fork: a descriptor open for reading and writing, -1 when none.
typedef int FileFork;
bool File_OpenDataFork(const char* fileSystemPath, FileFork* forkOut);
bool File_SetForkSize(FileFork fork, int64_t size);
bool File_CloseFork(FileFork fork);

// The application with that creator code. No application registry exists here: every code answers
// kRefAppNotFound.
int GetFSSpecFromAppCreator(uint32_t creator, FSSpec* specOut);
