// The file layer's streams: the error record, opening and closing, positions, raw bytes and the typed
// numbers in both byte orders. A value goes through the stream's byte cache when it has one, else
// byte by byte through the standard stream; the texts and whole-file routines build on these.
#include <stdio_ext.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/files/file_layer.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/text/formatter.h"
#include "foundation/text/wide_adapters.h"

// Opens streams from 16-bit paths and moves raw bytes and typed numbers through them. Typed reads
// wider than a byte meet in ReadValue and typed writes in PutValue, which look for the stream's
// cache first; the _fget and _fput helpers go straight to the stream. Calls that answer a
// FileError share this one record, so a caller reads it before making the next such call. A stream
// from File_Open has to end in File_Close, which also drops its cache entry.
FileError fl_error;
FileError* file_lasterror = &fl_error;

namespace {

// Must equal the length of FileError::message, since the text lookup is told it has this much
// room.
constexpr int kMessageCapacity = 252;
constexpr int kOpenAlertKeyCapacity = 64;
constexpr int kOpenAlertCapacity = 512;
constexpr size_t kModeCapacity = 8;

// The mode decides what happens to an existing file: "wb" empties it, "ab+" writes at its end
// wherever the stream was moved, and "rb+" needs it to exist.
const char* ModeOf(int access) {
    switch (access & 0xFF) {
        case kFileRead:
            return "rb";
        case kFileWrite:
            return "wb";
        case kFileAppend:
            return "ab+";
        case kFileUpdate:
            return "rb+";
        default:
            return nullptr;
    }
}

// Bytes in file order, little-endian (low byte first) or big-endian.
void ToBytes(uint64_t value, int n, bool bigEndian, unsigned char* bytes) {
    for (int i = 0; i < n; ++i) {
        // For 0x1234 in two bytes, little-endian shifts of 0 and 8 give 34 12, big-endian shifts
        // of 8 and 0 give 12 34. Bits above the n bytes are dropped.
        int shift = 8 * (bigEndian ? n - 1 - i : i);
        bytes[i] = static_cast<unsigned char>(value >> shift);
    }
}

uint64_t FromBytes(const unsigned char* bytes, int n, bool bigEndian) {
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        int shift = 8 * (bigEndian ? n - 1 - i : i);
        value |= static_cast<uint64_t>(bytes[i]) << shift;
    }
    return value;
}

// Through the read cache: a value cut short by the end of the file has 0 for its missing bytes.
bool CachedValue(FILE* stream, int n, bool bigEndian, uint64_t* value) {
    FileCacheEntry* entry = FileCache_FindRead(stream);
    if (entry == nullptr) {
        return false;
    }
    // Room for n up to 8. With only the byte 12 left, a two-byte value reads as 0x0012
    // little-endian and 0x1200 big-endian.
    unsigned char bytes[8] = {};
    FileCache_Read(entry, bytes, n);
    *value = FromBytes(bytes, n, bigEndian);
    return true;
}

// Byte by byte on the stream. Answers 0, or -1 when a byte could not be stored; the stream's error
// flag then also makes File_Close report it.
int PutStreamBytes(FILE* stream, const unsigned char* bytes, int n) {
    int result = 0;
    for (int i = 0; i < n; ++i) {
        if (std::fputc(bytes[i], stream) == EOF) {
            result = -1;
        }
    }
    return result;
}

// Goes past the write cache, so on a stream that has one these bytes could land ahead of those
// still held there.
int PutUncached(FILE* stream, uint32_t value, int n, bool bigEndian) {
    if (stream == nullptr) {
        return -1;
    }
    unsigned char bytes[4];
    ToBytes(value, n, bigEndian, bytes);
    return PutStreamBytes(stream, bytes, n);
}

// Through the write cache when the stream has one, else on the stream.
int PutBytes(FILE* stream, const unsigned char* bytes, int n) {
    if (FileCacheEntry* entry = FileCache_FindWrite(stream)) {
        return FileCache_Write(entry, bytes, n) == nullptr ? 0 : -1;
    }
    return PutStreamBytes(stream, bytes, n);
}

int PutValue(FILE* stream, uint64_t value, int n, bool bigEndian) {
    if (stream == nullptr) {
        return -1;
    }
    unsigned char bytes[8];
    ToBytes(value, n, bigEndian, bytes);
    return PutBytes(stream, bytes, n);
}

// The uncached readers combine what fgetc answers, -1 at the end of the file included, so a value read
// past the end has all its bits set where bytes were missing: callers test File_AtEnd or know the length.
uint32_t GetUncached(FILE* stream, int n, bool bigEndian) {
    if (stream == nullptr) {
        return 0xFFFFFFFFu;
    }
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        // The cast spreads -1 over 32 bits: with only the byte 34 left, two bytes give 0xFFFFFF34
        // little-endian and 0xFFFFFFFF big-endian.
        uint32_t c = static_cast<uint32_t>(std::fgetc(stream));
        int shift = 8 * (bigEndian ? n - 1 - i : i);
        value |= c << shift;
    }
    return value;
}

uint64_t ReadValue(FILE* stream, int n, bool bigEndian) {
    if (stream == nullptr) {
        return 0;
    }
    uint64_t value;
    if (CachedValue(stream, n, bigEndian, &value)) {
        return value;
    }
    if (n <= 4) {
        return GetUncached(stream, n, bigEndian);
    }
    // GetUncached holds 32 bits, so eight bytes take two reads in file order; the first is the
    // high half only when big-endian.
    uint64_t first = GetUncached(stream, 4, bigEndian);
    uint64_t second = GetUncached(stream, 4, bigEndian);
    return bigEndian ? (first << 32) | second : (second << 32) | first;
}

// An empty answer means refusal (null mode, a character outside ASCII, more than eight
// characters), and File_FOpen then opens nothing.
std::string NarrowMode(const char16_t* mode) {
    std::string narrow;
    for (size_t i = 0; mode != nullptr && mode[i] != 0; ++i) {
        if (mode[i] > 0x7F || narrow.size() >= kModeCapacity) {
            return std::string();
        }
        narrow.push_back(static_cast<char>(mode[i]));
    }
    return narrow;
}

void ReportOpenFailure(const char16_t* path) {
    char16_t intro[kOpenAlertKeyCapacity];
    LoadStringByKey(nullptr, "ER_noopen_", intro, kOpenAlertKeyCapacity);
    char16_t text[kOpenAlertCapacity];
    Str_Format(text, kOpenAlertCapacity, u"%s%s", intro, path != nullptr ? path : u"");
    Error_ReportKeyText("ER_noopen_", text);
}

}  // namespace

// Answers null so that callers can keep it as their success result. The old message text stays;
// the empty key marks it as out of date.
FileError* FileLayer_Begin() {
    fl_error.number = 0;
    fl_error.key[0] = '\0';
    file_lasterror = &fl_error;
    return nullptr;
}

// Sets neither number nor file_lasterror, so FileLayer_Begin has to run first.
FileError* FileLayer_Fail(const char* key) {
    LoadStringByKey(nullptr, key, fl_error.message, kMessageCapacity);
    Msgs_CopyKey(fl_error.key, kErrorKeyBytes, key);
    return &fl_error;
}

FileError* File_MakeError(const char* key) {
    FileLayer_Begin();
    return FileLayer_Fail(key);
}

FILE* File_FOpen(const char16_t* path, const char16_t* mode) {
    std::string narrow = NarrowMode(mode);
    if (path == nullptr || narrow.empty()) {
        return nullptr;
    }
    // Descriptors of the program's files are not handed on to the programs it starts.
    if (narrow.find('e') == std::string::npos) {
        narrow.push_back('e');
    }
    return std::fopen(Path_ToFileSystem(path).c_str(), narrow.c_str());
}

FILE* File_Open(const char16_t* path, int access, bool report, int cacheSize) {
    access &= 0xFF;
    const char* mode = ModeOf(access);
    // An unknown access answers null without an alert, even when report is set.
    if (mode == nullptr) {
        return nullptr;
    }
    char16_t wideMode[kModeCapacity];
    u16from_ascii(wideMode, kModeCapacity, mode);
    FILE* stream = File_FOpen(path, wideMode);
    if (stream == nullptr) {
        if (report) {
            ReportOpenFailure(path);
        }
        return nullptr;
    }
    // A file read and written in place gets no cache; a full table leaves the file uncached.
    if (cacheSize > 0 && access != kFileUpdate) {
        // A read cache is filled right here, so the standard stream may stand up to cacheSize
        // bytes ahead before the caller has read anything.
        FileCache_Attach(stream, cacheSize, access);
    }
    return stream;
}

FileError* File_Close(FILE* stream) {
    FileError* result = FileLayer_Begin();
    if (stream == nullptr) {
        return FileLayer_Fail("ER_noclose");
    }
    // A write that failed earlier, in the cache's flushes or in a typed write nobody checked, is
    // reported here at the latest: the caller must not take the file for complete.
    bool stored = FileCache_Detach(stream);
    // Tested after the detach, whose last fwrite may be what sets the error flag. A stream opened
    // only for reading is left out, as its flag says nothing about stored bytes.
    if (__fwritable(stream) && std::ferror(stream)) {
        stored = false;
    }
    // Runs even after a failed write, so the stream is still released. The detach came first
    // because it writes to the stream and takes its pointer out of the table.
    int closed = std::fclose(stream);
    if (!stored) {
        return FileLayer_Fail("ER_nobytesstored");
    }
    if (closed != 0) {
        return FileLayer_Fail("ER_noclose");
    }
    return result;
}

// A file that is there but cannot be opened for reading counts as missing.
bool FileExists(const char16_t* path) {
    FILE* stream = File_FOpen(path, u"rb");
    if (stream == nullptr) {
        return false;
    }
    std::fclose(stream);
    return true;
}

FileError* File_Delete(const char16_t* path) {
    FileError* result = FileLayer_Begin();
    if (path == nullptr || std::remove(Path_ToFileSystem(path).c_str()) != 0) {
        return FileLayer_Fail("ER_nodelete");
    }
    return result;
}

FileError* File_Seek(FILE* stream, long offset) {
    FileError* result = FileLayer_Begin();
    if (stream == nullptr) {
        return FileLayer_Fail("ER_noseek");
    }
    // Cached bytes belong to the old position: pending writes go out first, unread ones are forgotten.
    if (FileCacheEntry* entry = FileCache_FindWrite(stream)) {
        // After a failed flush the unsaved bytes stay in the cache and the entry is marked failed,
        // so File_Close still reports them; here ER_noseek replaces the flush's own key.
        if (FileCache_Flush(entry) != nullptr) {
            return FileLayer_Fail("ER_noseek");
        }
    } else if (FileCacheEntry* entry = FileCache_FindRead(stream)) {
        FileCache_Discard(entry);
    }
    if (std::fseek(stream, offset, SEEK_SET) != 0) {
        return FileLayer_Fail("ER_noseek");
    }
    return result;
}

long File_ReturnPos(FILE* stream) {
    return stream == nullptr ? -1 : std::ftell(stream);
}

long File_ReadExtent(FILE* stream) {
    if (stream == nullptr) {
        return -1;
    }
    long position = std::ftell(stream);
    if (position < 0 || std::fseek(stream, 0, SEEK_END) != 0) {
        return -1;
    }
    long length = std::ftell(stream);
    // Back to where it stood, so the next fill follows on from the bytes a read cache already
    // holds.
    std::fseek(stream, position, SEEK_SET);
    return length;
}

bool File_AtEnd(FILE* stream) {
    if (stream == nullptr) {
        return true;
    }
    // The cache is asked first because a fill can meet the end before the caller does: a 10-byte
    // file under a 4096-byte cache sets feof on attachment with 10 bytes unread. Without a cache,
    // feof turns true only once a read has run past the end.
    if (FileCacheEntry* entry = FileCache_FindRead(stream)) {
        if (FileCache_HasUnread(entry)) {
            return false;
        }
    }
    return std::feof(stream) != 0;
}

int File_ReadBytes(FILE* stream, void* buffer, int n) {
    if (n <= 0) {
        return 0;
    }
    if (stream == nullptr || buffer == nullptr) {
        return n;
    }
    if (FileCacheEntry* entry = FileCache_FindRead(stream)) {
        FileCache_Read(entry, buffer, n);
        return 0;
    }
    return n - static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(n), stream));
}

FileError* File_WriteBytes(FILE* stream, const void* data, int n) {
    FileError* result = FileLayer_Begin();
    // Tested before the pointers, so an empty write succeeds even with null data.
    if (n <= 0) {
        return result;
    }
    if (stream == nullptr || data == nullptr) {
        return FileLayer_Fail("ER_nobytesstored");
    }
    if (FileCacheEntry* entry = FileCache_FindWrite(stream)) {
        return FileCache_Write(entry, data, n);
    }
    if (std::fwrite(data, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n)) {
        return FileLayer_Fail("ER_nobytesstored");
    }
    return result;
}

int File_Skip(FILE* stream, int n) {
    for (int i = 1; i <= n; ++i) {
        if (File_Read8(stream) == -1) {
            // The byte that failed counts as not skipped: n = 5 with the end met at i = 3 answers
            // 5 - 3 + 1 = 3.
            return n - i + 1;
        }
    }
    return 0;
}

bool File_CopyStream(FILE* destination, FILE* source, long count, int blockSize) {
    if (destination == nullptr || source == nullptr || blockSize <= 0) {
        return false;
    }
    if (count < 0) {
        // This is the file's full length, not what is left after the current position, so a
        // negative count suits a source standing at its start.
        count = File_ReadExtent(source);
        if (count < 0) {
            return false;
        }
    }
    std::vector<unsigned char> block(
        static_cast<size_t>(count < blockSize ? (count > 0 ? count : 1) : blockSize));
    while (count > 0) {
        int chunk = count < static_cast<long>(block.size()) ? static_cast<int>(count)
                                                            : static_cast<int>(block.size());
        // Ten bytes with a blockSize of 4 go as 4, 4 and 2. Blocks written before a failure remain
        // in the destination.
        if (File_ReadBytes(source, block.data(), chunk) != 0 ||
            File_WriteBytes(destination, block.data(), chunk) != nullptr) {
            return false;
        }
        count -= chunk;
    }
    return true;
}

int File_Read8(FILE* stream) {
    if (stream == nullptr) {
        return -1;
    }
    if (FileCacheEntry* entry = FileCache_FindRead(stream)) {
        int c = FileCache_NextByte(entry);
        // At the end a cached stream answers 0, in line with the zero bytes of wider cached reads,
        // while an uncached one answers -1. Callers that may meet either kind ask File_AtEnd.
        return c < 0 ? 0 : c;
    }
    return std::fgetc(stream);
}

int File_Read16(FILE* stream) {
    // The mask cuts off the high bits GetUncached sets past the end, so the answer is 0 to 65535:
    // 0xFFFFFF34 becomes 0xFF34. A stored -1 reads as 65535, and signed callers convert it
    // themselves.
    return static_cast<int>(ReadValue(stream, 2, false) & 0xFFFF);
}
int File_Read16R(FILE* stream) {
    return static_cast<int>(ReadValue(stream, 2, true) & 0xFFFF);
}
int File_Read24(FILE* stream) {
    return static_cast<int>(ReadValue(stream, 3, false) & 0xFFFFFF);
}
int File_Read24R(FILE* stream) {
    return static_cast<int>(ReadValue(stream, 3, true) & 0xFFFFFF);
}
uint32_t File_Read32(FILE* stream) {
    return static_cast<uint32_t>(ReadValue(stream, 4, false));
}
uint32_t File_Read32R(FILE* stream) {
    return static_cast<uint32_t>(ReadValue(stream, 4, true));
}
uint64_t File_Read64(FILE* stream) {
    return ReadValue(stream, 8, false);
}
uint64_t File_Read64R(FILE* stream) {
    return ReadValue(stream, 8, true);
}

float File_ReadFloat(FILE* stream) {
    uint32_t bits = File_Read32(stream);
    float value;
    // Copies the bit pattern, not the number: 0x3F800000 becomes 1.0. An uncached read wholly past
    // the end has all bits set, which is a NaN; a cached one gives 0.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float File_ReadFloatR(FILE* stream) {
    uint32_t bits = File_Read32R(stream);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double File_ReadDouble(FILE* stream) {
    uint64_t bits = File_Read64(stream);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double File_ReadDoubleR(FILE* stream) {
    uint64_t bits = File_Read64R(stream);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int File_Write8(FILE* stream, int value) {
    return PutValue(stream, static_cast<uint32_t>(value), 1, false);
}
int File_Write16(FILE* stream, int value) {
    // The range is not checked, only the low two bytes are stored: -2 goes out as FE FF, and 65537
    // as 1.
    return PutValue(stream, static_cast<uint32_t>(value), 2, false);
}
int File_Write16R(FILE* stream, int value) {
    return PutValue(stream, static_cast<uint32_t>(value), 2, true);
}
int File_Write24(FILE* stream, int value) {
    return PutValue(stream, static_cast<uint32_t>(value), 3, false);
}
int File_Write24R(FILE* stream, int value) {
    return PutValue(stream, static_cast<uint32_t>(value), 3, true);
}
int File_Write32(FILE* stream, uint32_t value) {
    return PutValue(stream, value, 4, false);
}
int File_Write32R(FILE* stream, uint32_t value) {
    return PutValue(stream, value, 4, true);
}
int File_Write64(FILE* stream, uint64_t value) {
    return PutValue(stream, value, 8, false);
}
int File_Write64R(FILE* stream, uint64_t value) {
    return PutValue(stream, value, 8, true);
}

int File_WriteFloat(FILE* stream, float value) {
    uint32_t bits;
    // A cast would convert the number to an integer; the copy keeps its bits, so 1.0 is stored as
    // 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return File_Write32(stream, bits);
}

int File_WriteFloatR(FILE* stream, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return File_Write32R(stream, bits);
}

FileRect File_ReadRect(FILE* stream) {
    FileRect rect;
    // Each call takes the next four bytes, so the order of these lines is the file format; it
    // differs from the order of the struct's fields.
    rect.top = static_cast<int32_t>(File_Read32(stream));
    rect.left = static_cast<int32_t>(File_Read32(stream));
    rect.bottom = static_cast<int32_t>(File_Read32(stream));
    rect.right = static_cast<int32_t>(File_Read32(stream));
    return rect;
}

int File_WriteRect(FILE* stream, const FileRect& rect) {
    int result = 0;
    for (int32_t value : {rect.top, rect.left, rect.bottom, rect.right}) {
        // Since 0 | -1 is -1, one failed write marks the whole result, and the remaining values
        // are still attempted.
        result |= File_Write32(stream, static_cast<uint32_t>(value));
    }
    return result;
}

FilePoint File_ReadPoint(FILE* stream) {
    FilePoint point;
    // x comes first here, whereas a rectangle stores its vertical value first.
    point.x = static_cast<int32_t>(File_Read32(stream));
    point.y = static_cast<int32_t>(File_Read32(stream));
    return point;
}

int File_WritePoint(FILE* stream, const FilePoint& point) {
    int result = File_Write32(stream, static_cast<uint32_t>(point.x));
    result |= File_Write32(stream, static_cast<uint32_t>(point.y));
    return result;
}

// Reads past any cache, so on a stream with a read cache it would start behind the block already
// taken in. A null stream answers 0xFFFFFFFF.
uint32_t _fgetw(FILE* stream) {
    return GetUncached(stream, 4, false);
}
uint32_t _fgetwr(FILE* stream) {
    return GetUncached(stream, 4, true);
}
int _fgetd(FILE* stream) {
    // Not masked, unlike File_Read16: a whole value is 0 to 65535, while one wholly past the end
    // is -1, so callers can tell the two apart.
    return static_cast<int32_t>(GetUncached(stream, 2, false));
}
int _fgetdr(FILE* stream) {
    return static_cast<int32_t>(GetUncached(stream, 2, true));
}

int _fputw(uint32_t value, FILE* stream) {
    return PutUncached(stream, value, 4, false);
}
int _fputwr(uint32_t value, FILE* stream) {
    return PutUncached(stream, value, 4, true);
}
int _fputd(int value, FILE* stream) {
    // Only the low 16 bits are stored, so -1 goes out as FF FF and _fgetd reads it back as 65535.
    return PutUncached(stream, static_cast<uint32_t>(value), 2, false);
}
int _fputdr(int value, FILE* stream) {
    return PutUncached(stream, static_cast<uint32_t>(value), 2, true);
}
