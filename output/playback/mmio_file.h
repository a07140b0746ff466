// RIFF audio files through a chunk interface in the shape of a multimedia file interface: a file object
// with an optional read/write buffer, numeric error codes, and chunks created, descended into and ascended
// out of. Every number is little-endian. The WAVE reader and converter (wave_converter.h) stand on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Open flags.
constexpr uint32_t kMmioWrite = 0x1;
constexpr uint32_t kMmioReadWrite = 0x2;
constexpr uint32_t kMmioDelete = 0x200;
constexpr uint32_t kMmioCreate = 0x1000;
constexpr uint32_t kMmioAllocBuffer = 0x10000;
// The dirty bit of a buffer, and the bit of a chunk whose size must be patched on ascent.
constexpr uint32_t kMmioDirty = 0x10000000;
// Flush flag that also empties the buffer.
constexpr uint32_t kMmioEmptyBuffer = 0x10;
// Descend and create flags.
constexpr uint32_t kMmioFindChunk = 0x10;
constexpr uint32_t kMmioFindRiff = 0x20;
constexpr uint32_t kMmioFindList = 0x40;
constexpr uint32_t kMmioCreateRiff = 0x20;
constexpr uint32_t kMmioCreateList = 0x40;

constexpr int32_t kMmioDefaultBuffer = 8192;

// Error codes of the chunk interface.
constexpr int kMmioErrInfoOutsideBuffer = 11;
constexpr int kMmioErrCannotGrow = 258;
constexpr int kMmioErrCannotWrite = 262;
constexpr int kMmioErrCannotSeek = 263;
constexpr int kMmioErrNoStream = 264;
constexpr int kMmioErrChunkNotFound = 265;
constexpr int kMmioErrUnbuffered = 266;

constexpr uint32_t MmioFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// The buffer of a buffered file. Positions are 64-bit so that no sum of a chunk's offset and size wraps.
class CMMIOStream {
public:
    CMMIOStream(FILE* stream, char* callerBuffer, int32_t length, int64_t fileSize, uint32_t flags);
    virtual ~CMMIOStream();

    bool valid() const { return start != nullptr; }
    int64_t position() const { return bufferOffset + (next - start); }
    int32_t Read(void* dest, int32_t count);
    int32_t Write(const void* data, int32_t count);
    int64_t Seek(int64_t target);
    // Writes dirty bytes back; empty also forgets what the buffer holds. False after a stream error.
    bool Flush(bool empty);
    // Writes dirty bytes back at the buffer's file offset. False when they could not be stored.
    bool WriteBack();
    // Reads the buffer anew at the current position.
    void Refill();

    bool filled = false;
    char* allocated = nullptr;
    char* start = nullptr;
    char* next = nullptr;
    char* endRead = nullptr;  // end of the valid bytes, read or written
    char* endWrite = nullptr;
    int32_t length = 0;
    int64_t bufferOffset = 0;
    int64_t filePosition = 0;
    int64_t fileSize = 0;
    bool ownsBuffer = false;
    uint32_t flags = 0;
    FILE* stream = nullptr;
};

class CMmFile {
public:
    CMmFile() = default;
    virtual ~CMmFile();
    CMmFile(const CMmFile&) = delete;
    CMmFile& operator=(const CMmFile&) = delete;

    // Opens path (file-system form) by the open flags; info may give the caller's buffer.
    bool Open(const char* path, uint32_t openFlags, char* callerBuffer, int32_t bufferLength);
    int32_t Read(void* dest, int32_t count);
    int32_t Write(const void* data, int32_t count);
    int64_t Seek(int64_t offset, int origin);
    int64_t Tell() const;
    bool Flush(uint32_t flushFlags);

    char mode[8] = {};
    std::string path;
    uint32_t flags = 0;
    int64_t position = 0;  // of unbuffered access
    int64_t fileSize = 0;
    CMMIOStream* buffer = nullptr;
    FILE* stream = nullptr;
};

using MmioHandle = CMmFile*;

struct MmioChunkInfo {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t type = 0;
    int64_t dataOffset = 0;
    uint32_t flags = 0;
};

// Laid out like the multimedia information record: the four words after the flags are left alone.
struct MmioInfo {
    uint32_t flags = 0;
    uint32_t untouched[4] = {};
    int32_t bufferLength = 0;
    char* buffer = nullptr;
    char* next = nullptr;
    char* endRead = nullptr;
    char* endWrite = nullptr;
    int64_t bufferOffset = 0;
    int64_t diskOffset = 0;
    void* info[3] = {};  // the buffer stream in the first
};

MmioHandle Mmio_Open(const char16_t* path, MmioInfo* info, uint32_t flags);
int Mmio_Close(MmioHandle handle);
int32_t Mmio_Read(MmioHandle handle, void* buffer, int32_t count);
int32_t Mmio_Write(MmioHandle handle, const void* data, int32_t count);
// Origins: 0 from the start, 1 from the current position, 2 back from the end (size - offset).
int64_t Mmio_Seek(MmioHandle handle, int64_t offset, int origin);
int Mmio_Flush(MmioHandle handle, uint32_t flags);
int Mmio_GetInfo(MmioHandle handle, MmioInfo* info);
int Mmio_SetInfo(MmioHandle handle, const MmioInfo* info);
// flag 0 reads the next buffer, 1 writes the buffer back first.
int Mmio_Advance(MmioHandle handle, MmioInfo* info, int flag);
bool Mmio_AtEnd(MmioHandle handle);
void Mmio_Skip(MmioHandle handle, int count);
int Mmio_CreateChunk(MmioHandle handle, MmioChunkInfo* chunk, uint32_t flags);
int Mmio_Descend(MmioHandle handle, MmioChunkInfo* chunk, const MmioChunkInfo* parent, uint32_t flags);
int Mmio_Ascend(MmioHandle handle, MmioChunkInfo* chunk);
// The size of the open file as far as it is known (what was found at open and written since).
int64_t Mmio_FileSize(MmioHandle handle);
