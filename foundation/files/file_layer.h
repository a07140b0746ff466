// Shared only between the sources of the file layer (file_stream, file_cache, file_text, whole_files):
// the helpers that fill the one error record, and the per-stream byte cache that turns many small reads
// or writes of a large file into a few block transfers.
#pragma once

#include <cstdio>

#include "foundation/files/file_stream.h"

// Clears the record's number and points file_lasterror at it; answers null (success).
FileError* FileLayer_Begin();
// Fills the record with the text of key and answers it.
FileError* FileLayer_Fail(const char* key);

struct FileCacheEntry;

constexpr int kFileCacheEntries = 8;

// Attaches a cache of size bytes to a stream opened with access (a read cache for 0x40, a write cache
// for 0x80 and 0xC0); false when the table is full or the buffer cannot be had.
bool FileCache_Attach(FILE* stream, int size, int access);
// The stream's cache of that direction, or null.
FileCacheEntry* FileCache_FindRead(FILE* stream);
FileCacheEntry* FileCache_FindWrite(FILE* stream);
// Flushes a write cache and drops the stream's entry; false when bytes could not be stored, now or
// by an earlier flush.
bool FileCache_Detach(FILE* stream);

// Copies n bytes out of a read cache, refilling it as needed; bytes missing at the end of the file are
// left as the caller set them. Answers the bytes copied.
int FileCache_Read(FileCacheEntry* entry, void* dest, int n);
// The next byte of a read cache, or -1 at the end of the file.
int FileCache_NextByte(FileCacheEntry* entry);
bool FileCache_HasUnread(const FileCacheEntry* entry);
// Forgets what a read cache holds, so the next read starts at the stream's position.
void FileCache_Discard(FileCacheEntry* entry);

// Puts n bytes into a write cache, flushing it when full; null, or the record with "ER_nobytesstored"
// when a flush failed (the write then ends there).
FileError* FileCache_Write(FileCacheEntry* entry, const void* src, int n);
FileError* FileCache_Flush(FileCacheEntry* entry);
