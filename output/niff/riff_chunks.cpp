// Chunks, ids, numbers in either byte order, the error handler and the stdio callbacks. Positions are
// worked out in 64 bits: a size read from a damaged file may point far beyond what a 32-bit position can
// hold, and such a seek fails instead of wrapping round to an earlier place.
#include "output/niff/riff_chunks.h"

#include <cstdint>
#include <limits>
#include <new>

namespace {

// State behind RIFFIOError, shared by every file object in the program. A null handler silences
// the messages, but the count keeps rising.
struct RiffErrors {
    RIFFIOErrorHandler handler = RIFFIODefaultErrorHandler;
    uint64_t count = 0;
};
RiffErrors g_riffErrors;

// A short write counts as failure, and so does the -1 that RIFFIOWrite gives without a callback,
// since neither equals count. Bytes that did go out are not taken back.
bool WriteAll(RIFFIOFile* file, const uint8_t* bytes, int32_t count) {
    return RIFFIOWrite(file, bytes, count) == count;
}

bool ReadAll(RIFFIOFile* file, uint8_t* bytes, int32_t count) {
    return RIFFIORead(file, bytes, count) == count;
}

// An order that is still unknown counts as big-endian here, so numbers handled before a RIFF or
// RIFX id has been met go high byte first.
bool LittleEndian(const RIFFIOFile* file) {
    return file->byteOrder == kRiffOrderLittle;
}

// Seeks to an absolute position that was worked out in 64 bits; beyond what the callbacks can reach it
// fails like any other seek.
bool SeekTo(RIFFIOFile* file, int64_t position) {
    // Offsets taken from a damaged size end up here: dataOffset 100 with size 0xFFFFFFF0 gives
    // 4294967380, which the cast below would turn into 84.
    if (position < 0 || position > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    return RIFFIOSeek(file, static_cast<int32_t>(position), 0);
}

// Chunks start at even distances, so odd contents are followed by one byte that the size field
// leaves out: size 5 takes 6 bytes, size 6 takes 6.
int64_t PadOf(uint32_t size) {
    return (size & 1) != 0 ? 1 : 0;
}

// Plain range tests keep the answer independent of the C locale, which isalnum would follow.
bool IsIdCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// ---- File objects -----------------------------------------------------------------------------------

RIFFIOFile* RIFFIOFileNew() {
    // The nothrow form turns lack of memory into a null result, so callers must test the pointer;
    // the error has been reported by then.
    RIFFIOFile* file = new (std::nothrow) RIFFIOFile();
    if (file == nullptr) {
        RIFFIOError("RIFFIOFileNew", "Failed to allocate memory");
    }
    return file;
}

void RIFFIOFileDelete(RIFFIOFile* file) {
    delete file;
}

// Only stores its arguments, so it cannot fail. The user pointer is handed unchanged to each
// callback and must stay usable as long as the file object is in use. Resetting the byte order
// lets one object be used again for another stream.
bool RIFFIOFileInit(RIFFIOFile* file, void* user, RIFFIOReadProc read, RIFFIOWriteProc write,
                    RIFFIOSeekProc seek, RIFFIOTellProc tell) {
    file->user = user;
    file->read = read;
    file->write = write;
    file->seek = seek;
    file->tell = tell;
    file->byteOrder = kRiffOrderUnknown;
    return true;
}

uint8_t RIFFIOFileGetByteOrder(const RIFFIOFile* file) {
    return file->byteOrder;
}

// Gives the number of bytes read, which may be less than count, or -1 if no callback is set.
// Callers that need the full count go through ReadAll.
int32_t RIFFIORead(RIFFIOFile* file, void* buffer, int32_t count) {
    return file->read != nullptr ? file->read(file->user, buffer, count) : -1;
}

int32_t RIFFIOWrite(RIFFIOFile* file, const void* buffer, int32_t count) {
    return file->write != nullptr ? file->write(file->user, buffer, count) : -1;
}

bool RIFFIOSeek(RIFFIOFile* file, int32_t offset, int origin) {
    return file->seek != nullptr && file->seek(file->user, offset, origin);
}

int32_t RIFFIOTell(RIFFIOFile* file) {
    return file->tell != nullptr ? file->tell(file->user) : -1;
}

// ---- Numbers ----------------------------------------------------------------------------------------

bool RIFFIOWrite8(RIFFIOFile* file, uint8_t value) {
    return WriteAll(file, &value, 1);
}

bool RIFFIOWrite16(RIFFIOFile* file, uint16_t value) {
    uint8_t bytes[2];
    if (LittleEndian(file)) {
        bytes[0] = static_cast<uint8_t>(value);
        bytes[1] = static_cast<uint8_t>(value >> 8);
    } else {
        bytes[0] = static_cast<uint8_t>(value >> 8);
        bytes[1] = static_cast<uint8_t>(value);
    }
    return WriteAll(file, bytes, 2);
}

bool RIFFIOWrite32(RIFFIOFile* file, uint32_t value) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        // The shift picks the byte for place i: 0x01020304 goes out as 04 03 02 01 in
        // little-endian order and as 01 02 03 04 otherwise.
        const int shift = LittleEndian(file) ? 8 * i : 8 * (3 - i);
        bytes[i] = static_cast<uint8_t>(value >> shift);
    }
    return WriteAll(file, bytes, 4);
}

// Ids are text and keep their character order whatever the byte order, which is why a form's id
// can be written before the order is known.
bool RIFFIOWriteFOURCC(RIFFIOFile* file, RIFFIOFOURCC id) {
    char text[5];
    RIFFIOFOURCCToString(id, text);
    return WriteAll(file, reinterpret_cast<const uint8_t*>(text), 4);
}

bool RIFFIORead8(RIFFIOFile* file, uint8_t* value) {
    return ReadAll(file, value, 1);
}

// On failure the value is left untouched, but bytes already read stay consumed; the position is
// not put back.
bool RIFFIORead16(RIFFIOFile* file, uint16_t* value) {
    uint8_t bytes[2];
    if (!ReadAll(file, bytes, 2)) {
        return false;
    }
    *value = LittleEndian(file) ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8)
                                : static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    return true;
}

bool RIFFIORead32(RIFFIOFile* file, uint32_t* value) {
    uint8_t bytes[4];
    if (!ReadAll(file, bytes, 4)) {
        return false;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = LittleEndian(file) ? 8 * i : 8 * (3 - i);
        // The cast comes before the shift because a byte promoted to int would overflow when a
        // value of 0x80 or more moves up by 24 bits.
        v |= static_cast<uint32_t>(bytes[i]) << shift;
    }
    *value = v;
    return true;
}

bool RIFFIOReadFOURCC(RIFFIOFile* file, RIFFIOFOURCC* id) {
    uint8_t bytes[4];
    if (!ReadAll(file, bytes, 4)) {
        return false;
    }
    *id = RIFFIOMakeFOURCC(static_cast<char>(bytes[0]), static_cast<char>(bytes[1]),
                           static_cast<char>(bytes[2]), static_cast<char>(bytes[3]));
    return true;
}

// ---- Chunks -----------------------------------------------------------------------------------------

bool RIFFIOChunkIsList(const RIFFIOChunk* chunk) {
    return chunk->id == kFourccRIFF || chunk->id == kFourccRIFX || chunk->id == kFourccLIST;
}

// dataOffset is the place right behind the size field. In a list the four bytes there are the
// type, so its first child starts 4 later; the size still counts those bytes.
int64_t RIFFIOChunkDataOffset(const RIFFIOChunk* chunk) {
    return static_cast<int64_t>(chunk->dataOffset) + (RIFFIOChunkIsList(chunk) ? 4 : 0);
}

// True at the end of the counted contents, ahead of any pad byte. With dataOffset 20 and size 5
// this holds at 25, while RIFFIOChunkEnd holds at 26.
bool RIFFIOChunkDataEnd(RIFFIOFile* file, const RIFFIOChunk* chunk) {
    return static_cast<int64_t>(RIFFIOTell(file)) == static_cast<int64_t>(chunk->dataOffset) + chunk->size;
}

bool RIFFIOChunkEnd(RIFFIOFile* file, const RIFFIOChunk* chunk) {
    return static_cast<int64_t>(RIFFIOTell(file)) ==
           static_cast<int64_t>(chunk->dataOffset) + chunk->size + PadOf(chunk->size);
}

// The caller sets id, and for a list also type, beforehand. Afterwards the position is where the
// contents begin, and RIFFIOChunkFinalize must follow once they are written.
bool RIFFIOChunkCreate(RIFFIOFile* file, RIFFIOChunk* chunk) {
    if (!RIFFIOWriteFOURCC(file, chunk->id)) {
        RIFFIOError("RIFFIOChunkCreate", "Failed to write chunk id");
        return false;
    }
    // The form's own size is written in the order it announces.
    if (chunk->id == kFourccRIFF) {
        file->byteOrder = kRiffOrderLittle;
    } else if (chunk->id == kFourccRIFX) {
        file->byteOrder = kRiffOrderBig;
    }
    // The placeholder is replaced by finalize in every case.
    chunk->size = 0;
    if (!RIFFIOWrite32(file, chunk->size)) {
        RIFFIOError("RIFFIOChunkCreate", "Failed to write chunk size");
        return false;
    }
    // Taken before the type is written, so that the size finalize works out from it includes those
    // four bytes.
    chunk->dataOffset = RIFFIOTell(file);
    if (RIFFIOChunkIsList(chunk) && !RIFFIOWriteFOURCC(file, chunk->type)) {
        RIFFIOError("RIFFIOChunkCreate", "Failed to write chunk type");
        return false;
    }
    chunk->dirty = 1;
    return true;
}

// Must be called with the position at the end of the contents, because the size is the distance
// from dataOffset. Nested chunks are finalized from the inside out: each leaves the position
// behind its pad byte, so the parent's size takes that byte in. With dataOffset 20 and position
// 25, size 5 is stored at 16, a pad byte goes to 25 and the position ends at 26.
bool RIFFIOChunkFinalize(RIFFIOFile* file, RIFFIOChunk* chunk) {
    const int64_t size = static_cast<int64_t>(RIFFIOTell(file)) - chunk->dataOffset;
    if (size < 0 || size > std::numeric_limits<uint32_t>::max()) {
        RIFFIOError("RIFFIOChunkFinalize", "Failed to update chunk size");
        return false;
    }
    // The pad has to be written now, while the position is still at the end; the seek below moves
    // back to the size field.
    if ((size & 1) != 0 && !RIFFIOWrite8(file, 0)) {
        RIFFIOError("RIFFIOChunkFinalize", "Failed to write pad byte at end of chunk");
        return false;
    }
    // An empty chunk that is not a list still matches the 0 written by create, so it needs no seek
    // back.
    if (static_cast<uint32_t>(size) != chunk->size) {
        if (!SeekTo(file, static_cast<int64_t>(chunk->dataOffset) - 4)) {
            RIFFIOError("RIFFIOChunkFinalize", "Failed seek to update chunk size");
            return false;
        }
        if (!RIFFIOWrite32(file, static_cast<uint32_t>(size))) {
            RIFFIOError("RIFFIOChunkFinalize", "Failed to write updated chunk size");
            return false;
        }
        // Must be updated before the ascend below, which works out its target from this field.
        chunk->size = static_cast<uint32_t>(size);
    }
    chunk->dirty = 0;
    if (!RIFFIOChunkAscend(file, chunk)) {
        RIFFIOError("RIFFIOChunkFinalize", "Failed to ascend past new chunk");
        return false;
    }
    return true;
}

// The target is absolute, so this works from any position inside the chunk, whether its contents
// were read in full, in part or not at all.
bool RIFFIOChunkAscend(RIFFIOFile* file, const RIFFIOChunk* chunk) {
    if (!SeekTo(file, static_cast<int64_t>(chunk->dataOffset) + chunk->size + PadOf(chunk->size))) {
        RIFFIOError("RIFFIOChunkAscend", "Failed to seek past chunk");
        return false;
    }
    return true;
}

// The position must be at a chunk's id. On success it is at the first child of a list or at the
// data of another chunk, whose type field is left as it was. A failure does not move the position
// back.
bool RIFFIOChunkDescend(RIFFIOFile* file, RIFFIOChunk* chunk) {
    if (!RIFFIOReadFOURCC(file, &chunk->id)) {
        RIFFIOError("RIFFIOChunkDescend", "Failed to read chunk id");
        return false;
    }
    // The order has to be settled between id and size, since the form's own size is already stored
    // in it. It then holds for the chunks inside.
    if (chunk->id == kFourccRIFF) {
        file->byteOrder = kRiffOrderLittle;
    } else if (chunk->id == kFourccRIFX) {
        file->byteOrder = kRiffOrderBig;
    }
    if (!RIFFIORead32(file, &chunk->size)) {
        RIFFIOError("RIFFIOChunkDescend", "Failed to read chunk size");
        return false;
    }
    chunk->dataOffset = RIFFIOTell(file);
    if (RIFFIOChunkIsList(chunk)) {
        // The size must at least cover the type; without this test the type would be read from
        // bytes belonging to whatever follows.
        if (chunk->size < 4) {
            RIFFIOError("RIFFIOChunkDescend", "Found list data size less than four bytes");
            return false;
        }
        if (!RIFFIOReadFOURCC(file, &chunk->type)) {
            RIFFIOError("RIFFIOChunkDescend", "Failed to read chunk type");
            return false;
        }
    }
    chunk->dirty = 0;
    return true;
}

bool RIFFIOChunkSeekData(RIFFIOFile* file, const RIFFIOChunk* chunk) {
    if (!SeekTo(file, RIFFIOChunkDataOffset(chunk))) {
        RIFFIOError("RIFFIOChunkSeekData", "Failed to seek to chunk contents");
        return false;
    }
    return true;
}

// ---- Ids --------------------------------------------------------------------------------------------

bool RIFFIOFOURCCIsValid(RIFFIOFOURCC id) {
    char text[5];
    RIFFIOFOURCCToString(id, text);
    int i = 0;
    while (i < 4 && IsIdCharacter(text[i])) {
        ++i;
    }
    // What follows the letters and digits may only be spaces.
    for (; i < 4; ++i) {
        if (text[i] != ' ') {
            return false;
        }
    }
    return true;
}

void RIFFIOFOURCCToString(RIFFIOFOURCC id, char out[5]) {
    for (int i = 0; i < 4; ++i) {
        // The first character sits in the lowest byte of the id, so the result does not depend on
        // the machine's own byte order.
        out[i] = static_cast<char>((id >> (8 * i)) & 0xFF);
    }
    out[4] = 0;
}

// Orders ids as text, which comparing the integers would not do: "AB  " sorts before "BA  ", yet
// its integer is larger because the first character is the lowest byte. The result is negative,
// zero or positive, as with strcmp.
int RIFFIOFOURCCCompare(RIFFIOFOURCC a, RIFFIOFOURCC b) {
    for (int i = 0; i < 4; ++i) {
        const int ca = static_cast<int>((a >> (8 * i)) & 0xFF);
        const int cb = static_cast<int>((b >> (8 * i)) & 0xFF);
        if (ca != cb) {
            return ca - cb;
        }
    }
    return 0;
}

// ---- Errors -----------------------------------------------------------------------------------------

void RIFFIOError(const char* function, const char* format, ...) {
    // Counted before the handler is looked at, so a caller can compare RIFFIOErrorCount before and
    // after a step even with messages switched off.
    ++g_riffErrors.count;
    if (g_riffErrors.handler == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    g_riffErrors.handler(function, format, args);
    va_end(args);
}

// Returns the handler it replaces, so a caller can put that one back later. Null is accepted and
// silences the messages.
RIFFIOErrorHandler RIFFIOInstallErrorHandler(RIFFIOErrorHandler handler) {
    const RIFFIOErrorHandler previous = g_riffErrors.handler;
    g_riffErrors.handler = handler;
    return previous;
}

void RIFFIODefaultErrorHandler(const char* function, const char* format, va_list args) {
    std::fprintf(stderr, "RIFFIO:ERROR:%s:", function);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

uint64_t RIFFIOErrorCount() {
    return g_riffErrors.count;
}

// ---- stdio ------------------------------------------------------------------------------------------

int32_t STDCRead(void* user, void* buffer, int32_t count) {
    FILE* stream = static_cast<FILE*>(user);
    // At the end of the stream this gives 0 rather than an error; ReadAll still treats that as
    // failure, because it is short of the count asked for.
    if (std::feof(stream) || count <= 0) {
        return 0;
    }
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), stream);
    // The stream's error flag stays set until it is cleared, so later reads also give -1 even if
    // they deliver bytes.
    if (std::ferror(stream)) {
        return -1;
    }
    return static_cast<int32_t>(got);
}

int32_t STDCWrite(void* user, const void* buffer, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    return static_cast<int32_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), static_cast<FILE*>(user)));
}

bool STDCSeek(void* user, int32_t offset, int origin) {
    // Origin 0, like any value other than 1 or 2, counts from the start of the stream.
    const int whence = origin == 2 ? SEEK_END : (origin == 1 ? SEEK_CUR : SEEK_SET);
    return std::fseek(static_cast<FILE*>(user), offset, whence) == 0;
}

int32_t STDCTell(void* user) {
    const long position = std::ftell(static_cast<FILE*>(user));
    // Beyond a 32-bit position the file cannot be addressed here.
    return position < 0 || position > std::numeric_limits<int32_t>::max() ? -1
                                                                          : static_cast<int32_t>(position);
}
