// The lowest layer of the NIFF storage library: chunk files in the RIFF form (little-endian numbers) or the
// RIFX form (big-endian), read and written through four callbacks. It knows chunk ids, sizes, lists, the
// pad byte that keeps chunks at even lengths and the patching of sizes; every operation answers true or
// false and reports its failure through one process-wide error handler.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

using RIFFIOFOURCC = uint32_t;

// The four characters in memory order: 'RIFF' is the bytes R, I, F, F whatever the machine.
constexpr RIFFIOFOURCC RIFFIOMakeFOURCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
constexpr RIFFIOFOURCC RIFFIOFOURCCOf(const char (&id)[5]) {
    return RIFFIOMakeFOURCC(id[0], id[1], id[2], id[3]);
}

constexpr RIFFIOFOURCC kFourccRIFF = RIFFIOMakeFOURCC('R', 'I', 'F', 'F');
constexpr RIFFIOFOURCC kFourccRIFX = RIFFIOMakeFOURCC('R', 'I', 'F', 'X');
constexpr RIFFIOFOURCC kFourccLIST = RIFFIOMakeFOURCC('L', 'I', 'S', 'T');

enum RIFFIOByteOrder : uint8_t { kRiffOrderUnknown = 0, kRiffOrderLittle = 1, kRiffOrderBig = 2 };

using RIFFIOReadProc = int32_t (*)(void* user, void* buffer, int32_t count);
using RIFFIOWriteProc = int32_t (*)(void* user, const void* buffer, int32_t count);
using RIFFIOSeekProc = bool (*)(void* user, int32_t offset, int origin);
using RIFFIOTellProc = int32_t (*)(void* user);

struct RIFFIOFile {
    void* user = nullptr;
    RIFFIOReadProc read = nullptr;
    RIFFIOWriteProc write = nullptr;
    RIFFIOSeekProc seek = nullptr;
    RIFFIOTellProc tell = nullptr;
    uint8_t byteOrder = kRiffOrderUnknown;
};

struct RIFFIOChunk {
    RIFFIOFOURCC id = 0;
    RIFFIOFOURCC type = 0;
    // Data bytes without the pad byte; a list's size includes its 4-byte type.
    uint32_t size = 0;
    // The file position just behind the size field.
    int32_t dataOffset = 0;
    uint32_t dirty = 0;
};

RIFFIOFile* RIFFIOFileNew();
void RIFFIOFileDelete(RIFFIOFile* file);
bool RIFFIOFileInit(RIFFIOFile* file, void* user, RIFFIOReadProc read, RIFFIOWriteProc write,
                    RIFFIOSeekProc seek, RIFFIOTellProc tell);
uint8_t RIFFIOFileGetByteOrder(const RIFFIOFile* file);

int32_t RIFFIORead(RIFFIOFile* file, void* buffer, int32_t count);
int32_t RIFFIOWrite(RIFFIOFile* file, const void* buffer, int32_t count);
bool RIFFIOSeek(RIFFIOFile* file, int32_t offset, int origin);
int32_t RIFFIOTell(RIFFIOFile* file);

// Numbers in the file's byte order: little-endian for a RIFF form, big-endian otherwise (also while the
// order is not known yet). Chunk ids are always their four characters in order.
bool RIFFIOWrite8(RIFFIOFile* file, uint8_t value);
bool RIFFIOWrite16(RIFFIOFile* file, uint16_t value);
bool RIFFIOWrite32(RIFFIOFile* file, uint32_t value);
bool RIFFIOWriteFOURCC(RIFFIOFile* file, RIFFIOFOURCC id);
bool RIFFIORead8(RIFFIOFile* file, uint8_t* value);
bool RIFFIORead16(RIFFIOFile* file, uint16_t* value);
bool RIFFIORead32(RIFFIOFile* file, uint32_t* value);
bool RIFFIOReadFOURCC(RIFFIOFile* file, RIFFIOFOURCC* id);

bool RIFFIOChunkCreate(RIFFIOFile* file, RIFFIOChunk* chunk);
bool RIFFIOChunkFinalize(RIFFIOFile* file, RIFFIOChunk* chunk);
bool RIFFIOChunkAscend(RIFFIOFile* file, const RIFFIOChunk* chunk);
bool RIFFIOChunkDescend(RIFFIOFile* file, RIFFIOChunk* chunk);
bool RIFFIOChunkSeekData(RIFFIOFile* file, const RIFFIOChunk* chunk);
bool RIFFIOChunkIsList(const RIFFIOChunk* chunk);
// Where the contents begin: behind the size, and behind the type for a list.
int64_t RIFFIOChunkDataOffset(const RIFFIOChunk* chunk);
bool RIFFIOChunkDataEnd(RIFFIOFile* file, const RIFFIOChunk* chunk);
bool RIFFIOChunkEnd(RIFFIOFile* file, const RIFFIOChunk* chunk);

bool RIFFIOFOURCCIsValid(RIFFIOFOURCC id);
void RIFFIOFOURCCToString(RIFFIOFOURCC id, char out[5]);
int RIFFIOFOURCCCompare(RIFFIOFOURCC a, RIFFIOFOURCC b);

using RIFFIOErrorHandler = void (*)(const char* function, const char* format, va_list args);
void RIFFIOError(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));
RIFFIOErrorHandler RIFFIOInstallErrorHandler(RIFFIOErrorHandler handler);
void RIFFIODefaultErrorHandler(const char* function, const char* format, va_list args);
// How many failures the library has reported since the process started: a writer compares it before and
// after its work to know that nothing failed on the way, whatever results it did not look at.
uint64_t RIFFIOErrorCount();

// Callbacks over a stdio stream (the user data is the FILE*).
int32_t STDCRead(void* user, void* buffer, int32_t count);
int32_t STDCWrite(void* user, const void* buffer, int32_t count);
bool STDCSeek(void* user, int32_t offset, int origin);
int32_t STDCTell(void* user);
