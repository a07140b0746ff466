// The file layer: buffered streams opened from 16-bit paths, typed reads and writes in both byte orders
// (names ending in R are big-endian), text lines, whole-file load and copy, and the per-file byte cache.
// Failures answer the one static FileError record carrying the looked-up text of a message key; success
// answers null.
#pragma once

#include <cstdint>
#include <cstdio>

// The key travels with its text so that a run without windows can name it beside the text it reports.
constexpr int kErrorKeyBytes = 64;
struct FileError {
    int32_t number;
    char16_t message[252];
    char key[kErrorKeyBytes];  // the message key behind message, empty when there is none
};

constexpr int kFileRead = 0x40;
constexpr int kFileWrite = 0x80;
constexpr int kFileAppend = 0xC0;
constexpr int kFileUpdate = 0xF0;

extern FileError fl_error;
extern FileError* file_lasterror;

// Fills fl_error with the text of key and answers it; for callers outside the layer that report
// their own failures in the same record.
FileError* File_MakeError(const char* key);

FILE* File_FOpen(const char16_t* path, const char16_t* mode);
FILE* File_Open(const char16_t* path, int access, bool report, int cacheSize);
// Also reports a write that failed earlier on the stream ("ER_nobytesstored"): a failed cache flush, or a
// typed write whose result nobody checked.
FileError* File_Close(FILE* stream);
bool FileExists(const char16_t* path);
FileError* File_Delete(const char16_t* path);
FileError* File_Seek(FILE* stream, long offset);
long File_ReturnPos(FILE* stream);
long File_ReadExtent(FILE* stream);
bool File_AtEnd(FILE* stream);

int File_ReadBytes(FILE* stream, void* buffer, int n);  // answers the bytes NOT read
FileError* File_WriteBytes(FILE* stream, const void* data, int n);
int File_Skip(FILE* stream, int n);
bool File_CopyStream(FILE* destination, FILE* source, long count, int blockSize);

int File_Read8(FILE* stream);
int File_Read16(FILE* stream);
int File_Read16R(FILE* stream);
int File_Read24(FILE* stream);
int File_Read24R(FILE* stream);
uint32_t File_Read32(FILE* stream);
uint32_t File_Read32R(FILE* stream);
float File_ReadFloat(FILE* stream);
float File_ReadFloatR(FILE* stream);
uint64_t File_Read64(FILE* stream);
uint64_t File_Read64R(FILE* stream);
double File_ReadDouble(FILE* stream);
double File_ReadDoubleR(FILE* stream);

// The writers answer 0, or -1 when the bytes could not be stored.
int File_Write8(FILE* stream, int value);
int File_Write16(FILE* stream, int value);
int File_Write16R(FILE* stream, int value);
int File_Write24(FILE* stream, int value);
int File_Write24R(FILE* stream, int value);
int File_Write32(FILE* stream, uint32_t value);
int File_Write32R(FILE* stream, uint32_t value);
int File_WriteFloat(FILE* stream, float value);
int File_WriteFloatR(FILE* stream, float value);
int File_Write64(FILE* stream, uint64_t value);
int File_Write64R(FILE* stream, uint64_t value);

// {left, top, right, bottom}, stored as top, left, bottom, right.
struct FileRect {
    int32_t left, top, right, bottom;
};
struct FilePoint {
    int32_t x, y;
};
FileRect File_ReadRect(FILE* stream);
int File_WriteRect(FILE* stream, const FileRect& rect);
FilePoint File_ReadPoint(FILE* stream);
int File_WritePoint(FILE* stream, const FilePoint& point);

// Byte-by-byte helpers that the picture files use directly.
uint32_t _fgetw(FILE* stream);
uint32_t _fgetwr(FILE* stream);
int _fgetd(FILE* stream);
int _fgetdr(FILE* stream);
int _fputw(uint32_t value, FILE* stream);
int _fputwr(uint32_t value, FILE* stream);
int _fputd(int value, FILE* stream);
int _fputdr(int value, FILE* stream);

void File_ReadString(FILE* stream, char* dest, int capacity);
void File_ReadLine(FILE* stream, char* dest, int capacity);
void File_ReadStringW(FILE* stream, char16_t* dest, int capacity);
void File_ReadLineW(FILE* stream, char16_t* dest, int capacity);
int File_WriteLine(FILE* stream, const char* text);
int File_WriteLineW(FILE* stream, const char16_t* text);
int File_WriteStringW(FILE* stream, const char16_t* text);

// Loads the whole file into buffer, never writing more than capacity bytes.
FileError* File_Load(const char16_t* path, void* buffer, long capacity, long* lengthOut);
FileError* File_Copy(const char16_t* source, const char16_t* destination);
bool File_Compare(const char16_t* path1, const char16_t* path2);
FileError* File_MakeFolder(const char16_t* path);
