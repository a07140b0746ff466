// The chunk interface over stdio. A buffered file keeps one window of the file in memory: reads refill it a
// whole buffer at a time, writes mark it dirty and a dirty buffer goes back to its file offset before the
// window moves. Chunk offsets and sizes are added in 64 bits, so a damaged size can only move forward.
#include "output/playback/mmio_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/files/paths.h"

namespace {

// Every read or write of the stream comes after a call to this. That also meets stdio's rule that
// an update stream must be repositioned between reading and writing.
bool SeekStream(FILE* stream, int64_t offset) {
    return offset >= 0 && fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// Measures by seeking to the end and back, so the stream's position is kept. A failure counts as
// size 0.
int64_t StreamSize(FILE* stream) {
    const off_t here = ftello(stream);
    if (fseeko(stream, 0, SEEK_END) != 0) {
        return 0;
    }
    const off_t size = ftello(stream);
    fseeko(stream, here, SEEK_SET);
    return size < 0 ? 0 : size;
}

// Reads the low byte first: 24 00 00 00 in hexadecimal gives 36. On a short read the value is left
// alone, but the position has moved past the bytes that were there.
bool ReadLe32(MmioHandle handle, uint32_t* value) {
    uint8_t b[4];
    if (Mmio_Read(handle, b, 4) != 4) {
        return false;
    }
    *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool WriteLe32(MmioHandle handle, uint32_t value) {
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return Mmio_Write(handle, b, 4) == 4;
}

const uint32_t kRiff = MmioFourCC('R', 'I', 'F', 'F');
const uint32_t kList = MmioFourCC('L', 'I', 'S', 'T');

}  // namespace

// ---- The buffer ------------------------------------------------------------------------------------------

CMMIOStream::CMMIOStream(FILE* file, char* callerBuffer, int32_t bufferLength, int64_t size,
                         uint32_t openFlags)
    : fileSize(size), flags(openFlags & ~kMmioDirty), stream(file) {
    // A caller's buffer is used just with a positive length and stays the caller's, so it has to
    // outlive this object.
    if (callerBuffer != nullptr && bufferLength > 0) {
        start = callerBuffer;
        length = bufferLength;
    } else {
        length = bufferLength > 0 ? bufferLength : kMmioDefaultBuffer;
        // A failed allocation leaves start null; CMmFile::Open asks valid() before the buffer is
        // used.
        allocated = new (std::nothrow) char[static_cast<size_t>(length)];
        start = allocated;
        ownsBuffer = allocated != nullptr;
    }
    // From here on start <= next <= endRead <= endWrite holds, and the bytes from start to endRead
    // stand for the file from bufferOffset on.
    next = endRead = start;
    endWrite = start != nullptr ? start + length : nullptr;
}

// Unsaved bytes are dropped here, not written. Mmio_Close flushes first for this reason.
CMMIOStream::~CMMIOStream() {
    if (ownsBuffer) {
        delete[] allocated;
    }
}

// Saves the bytes from start to endRead at bufferOffset and leaves the window where it is. On
// failure the dirty flag stays set, so a later call tries again.
bool CMMIOStream::WriteBack() {
    if ((flags & kMmioDirty) == 0) {
        return true;
    }
    const size_t count = static_cast<size_t>(endRead - start);
    if (!SeekStream(stream, bufferOffset) || std::fwrite(start, 1, count, stream) != count) {
        return false;
    }
    flags &= ~kMmioDirty;
    filePosition = bufferOffset + static_cast<int64_t>(count);
    // Writing inside the file leaves its size alone; writing past the old end raises it.
    fileSize = std::max(fileSize, filePosition);
    return true;
}

// Moves the window to the current position and fills it from there. The old contents are
// overwritten, so a dirty buffer must have been written back before.
void CMMIOStream::Refill() {
    // Read before next is reset, because the position depends on where next stands in the window.
    const int64_t at = position();
    bufferOffset = at;
    next = endRead = start;
    filled = false;
    if (!SeekStream(stream, at)) {
        return;
    }
    const size_t got = std::fread(start, 1, static_cast<size_t>(length), stream);
    endRead = start + got;
    filePosition = at + static_cast<int64_t>(got);
    filled = got > 0;
}

// Copies from the window and refills it when it runs out. With 100 bytes left and 300 asked for,
// it copies 100, refills and copies 200. The result is smaller than count at the end of the file
// or after a failed write-back.
int32_t CMMIOStream::Read(void* dest, int32_t count) {
    char* out = static_cast<char*>(dest);
    int32_t done = 0;
    while (done < count) {
        const int32_t available = static_cast<int32_t>(endRead - next);
        if (available <= 0) {
            if (!WriteBack()) {
                break;
            }
            Refill();
            // A refill that brings no bytes means the end of the file or a read error; without
            // this test the loop would not end.
            if (endRead == next) {
                break;
            }
            continue;
        }
        const int32_t n = std::min(available, count - done);
        std::memcpy(out + done, next, static_cast<size_t>(n));
        next += n;
        done += n;
    }
    return done;
}

// Fills the window up to endWrite, so it may go beyond the bytes read from the file. When the
// window is full it is saved and a new one begins right after it.
int32_t CMMIOStream::Write(const void* data, int32_t count) {
    const char* in = static_cast<const char*>(data);
    int32_t done = 0;
    while (done < count) {
        int32_t room = static_cast<int32_t>(endWrite - next);
        if (room <= 0) {
            if (!WriteBack()) {
                break;
            }
            // The new window is not read from the file first. That loses nothing, because
            // WriteBack stops at endRead and so leaves the file's bytes behind it untouched.
            bufferOffset = position();
            next = endRead = start;
            room = length;
        }
        const int32_t n = std::min(room, count - done);
        std::memcpy(next, in + done, static_cast<size_t>(n));
        next += n;
        // Overwriting earlier bytes keeps endRead; writing past it extends the part that WriteBack
        // saves.
        endRead = std::max(endRead, next);
        flags |= kMmioDirty;
        done += n;
    }
    // Counts bytes that are still in memory, so the size is right before they reach the file.
    fileSize = std::max(fileSize, bufferOffset + (endRead - start));
    return done;
}

// A target inside the window just moves next, without file access and with unsaved bytes kept. Any
// other target saves the window and reads a new one. A target past the end of the file is accepted
// and leaves the window empty.
int64_t CMMIOStream::Seek(int64_t target) {
    if (target < 0) {
        return -1;
    }
    // The end of the window is included, so a seek to the end of the written bytes lets the next
    // write append to them.
    if (target >= bufferOffset && target <= bufferOffset + (endRead - start)) {
        next = start + (target - bufferOffset);
        return target;
    }
    if (!WriteBack()) {
        return -1;
    }
    // The offset and next are set first, because Refill takes the place to read from the current
    // position.
    bufferOffset = target;
    next = endRead = start;
    Refill();
    return target;
}

// Saves the window and hands stdio's own buffer on. Emptying it as well keeps the position but
// makes the next read fetch the bytes from the file again.
bool CMMIOStream::Flush(bool empty) {
    if (!WriteBack() || std::fflush(stream) != 0) {
        return false;
    }
    if (empty) {
        bufferOffset = position();
        next = endRead = start;
        filled = false;
    }
    return true;
}

// ---- The file ------------------------------------------------------------------------------------------

CMmFile::~CMmFile() {
    // The buffer uses this stream without owning it, so it goes first and the stream is closed
    // last.
    delete buffer;
    if (stream != nullptr) {
        std::fclose(stream);
    }
}

// Chooses the stdio mode, opens the file and sets up the buffer if asked. When the buffer fails,
// the stream stays open until the destructor, so the caller deletes the object after a false
// result, as Mmio_Open does.
bool CMmFile::Open(const char* filePath, uint32_t openFlags, char* callerBuffer, int32_t bufferLength) {
    path = filePath;
    flags = openFlags;
    const bool create = (openFlags & kMmioCreate) != 0;
    const bool readWrite = (openFlags & kMmioReadWrite) != 0;
    const char* chosen = "rb";
    if (create) {
        chosen = readWrite ? "wb+" : "wb";
    } else if ((openFlags & (kMmioWrite | kMmioReadWrite)) != 0) {
        // Writing without the create flag uses "rb+", which keeps the contents and fails when the
        // file is missing; a "wb" mode would empty it.
        chosen = "rb+";
    }
    std::strncpy(mode, chosen, sizeof mode - 1);
    stream = std::fopen(filePath, mode);
    if (stream == nullptr) {
        return false;
    }
    fileSize = StreamSize(stream);
    // Without this flag the file stays unbuffered, even if the caller supplied a buffer.
    if ((openFlags & kMmioAllocBuffer) != 0) {
        buffer = new (std::nothrow) CMMIOStream(stream, callerBuffer, bufferLength, fileSize, openFlags);
        if (buffer == nullptr || !buffer->valid()) {
            return false;
        }
    }
    return true;
}

int32_t CMmFile::Read(void* dest, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    if (buffer != nullptr) {
        return buffer->Read(dest, count);
    }
    // The unbuffered file keeps its own position and moves the stream there before each transfer.
    if (!SeekStream(stream, position)) {
        return 0;
    }
    const size_t got = std::fread(dest, 1, static_cast<size_t>(count), stream);
    position += static_cast<int64_t>(got);
    return static_cast<int32_t>(got);
}

int32_t CMmFile::Write(const void* data, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    if (buffer != nullptr) {
        const int32_t done = buffer->Write(data, count);
        // The buffer tracks growth by itself; the larger size is copied here so that both agree.
        fileSize = std::max(fileSize, buffer->fileSize);
        return done;
    }
    if (!SeekStream(stream, position)) {
        return 0;
    }
    const size_t put = std::fwrite(data, 1, static_cast<size_t>(count), stream);
    position += static_cast<int64_t>(put);
    fileSize = std::max(fileSize, position);
    return static_cast<int32_t>(put);
}

int64_t CMmFile::Tell() const {
    return buffer != nullptr ? buffer->position() : position;
}

// Works out an absolute target from the three origins and refuses a negative one or an unknown
// origin with -1.
int64_t CMmFile::Seek(int64_t offset, int origin) {
    // The buffer may hold growth that the file object has not taken over yet, so the larger size
    // counts.
    const int64_t size = buffer != nullptr ? std::max(fileSize, buffer->fileSize) : fileSize;
    int64_t target;
    switch (origin) {
        case 0:
            target = offset;
            break;
        case 1:
            target = Tell() + offset;
            break;
        case 2:
            // The offset counts backwards from the end, unlike fseek: size 100 and offset 10 give
            // 90.
            target = size - offset;
            break;
        default:
            return -1;
    }
    if (target < 0) {
        return -1;
    }
    if (buffer != nullptr) {
        return buffer->Seek(target);
    }
    // Just the position is noted; the stream itself moves at the next read or write.
    position = target;
    return target;
}

bool CMmFile::Flush(uint32_t flushFlags) {
    if (buffer != nullptr) {
        const bool ok = buffer->Flush((flushFlags & kMmioEmptyBuffer) != 0);
        fileSize = std::max(fileSize, buffer->fileSize);
        return ok;
    }
    return std::fflush(stream) == 0;
}

// ---- The interface ---------------------------------------------------------------------------------------

MmioHandle Mmio_Open(const char16_t* path, MmioInfo* info, uint32_t flags) {
    if (path == nullptr) {
        return nullptr;
    }
    char fileSystemPath[4 * kPathCapacity];
    Filename_MacToPosix(path, fileSystemPath, sizeof fileSystemPath);
    if (fileSystemPath[0] == 0) {
        return nullptr;
    }
    // Deleting opens nothing, so the null result does not tell whether the file was removed.
    if ((flags & kMmioDelete) != 0) {
        std::remove(fileSystemPath);
        return nullptr;
    }
    CMmFile* file = new (std::nothrow) CMmFile();
    if (file == nullptr) {
        return nullptr;
    }
    char* callerBuffer = info != nullptr ? info->buffer : nullptr;
    const int32_t length = info != nullptr ? info->bufferLength : 0;
    if (!file->Open(fileSystemPath, flags, callerBuffer, length)) {
        delete file;
        return nullptr;
    }
    return file;
}

// The flush has to come before the delete, as the buffer's destructor drops unsaved bytes. The
// result is 0 even if the flush fails; a caller that needs to know calls Mmio_Flush first.
int Mmio_Close(MmioHandle handle) {
    if (handle != nullptr) {
        handle->Flush(0);
        delete handle;
    }
    return 0;
}

int32_t Mmio_Read(MmioHandle handle, void* buffer, int32_t count) {
    return handle != nullptr && buffer != nullptr ? handle->Read(buffer, count) : 0;
}

int32_t Mmio_Write(MmioHandle handle, const void* data, int32_t count) {
    return handle != nullptr && data != nullptr ? handle->Write(data, count) : 0;
}

int64_t Mmio_Seek(MmioHandle handle, int64_t offset, int origin) {
    return handle != nullptr ? handle->Seek(offset, origin) : -1;
}

int Mmio_Flush(MmioHandle handle, uint32_t flags) {
    return handle != nullptr && handle->Flush(flags) ? 0 : -1;
}

int64_t Mmio_FileSize(MmioHandle handle) {
    if (handle == nullptr) {
        return 0;
    }
    return handle->buffer != nullptr ? std::max(handle->fileSize, handle->buffer->fileSize)
                                     : handle->fileSize;
}

// Fills the record from the file and, for a buffered one, lends pointers into the window. They
// describe the window as it stands now, so they go stale when a read, write or seek moves it.
int Mmio_GetInfo(MmioHandle handle, MmioInfo* info) {
    if (handle == nullptr || info == nullptr) {
        return 0;
    }
    // Saved across the reset below, so these four words keep what the caller put there.
    const uint32_t untouched[4] = {info->untouched[0], info->untouched[1], info->untouched[2],
                                   info->untouched[3]};
    *info = MmioInfo();
    std::memcpy(info->untouched, untouched, sizeof untouched);
    info->flags = handle->flags;
    info->diskOffset = handle->Tell();
    if (CMMIOStream* b = handle->buffer) {
        info->flags |= b->flags & kMmioDirty;
        info->bufferLength = b->length;
        info->buffer = b->start;
        info->next = b->next;
        info->endRead = b->endRead;
        info->endWrite = b->endWrite;
        info->bufferOffset = b->bufferOffset;
        info->diskOffset = b->filePosition;
        // Marks the record with its stream; Mmio_Advance refuses a record marked by another one.
        info->info[0] = b;
    }
    return 0;
}

// Takes back the pointers after the caller has worked in the buffer directly. An unbuffered file
// or a null argument changes nothing and returns 0.
int Mmio_SetInfo(MmioHandle handle, const MmioInfo* info) {
    if (handle == nullptr || info == nullptr || handle->buffer == nullptr) {
        return 0;
    }
    CMMIOStream* b = handle->buffer;
    const char* low = b->start;
    const char* high = b->start + b->length;
    // Both pointers may equal the end of the buffer, which stands for a fully used one.
    if (info->next < low || info->next > high || info->endRead < low || info->endRead > high) {
        return kMmioErrInfoOutsideBuffer;
    }
    b->next = info->next;
    // A caller that wrote 40 bytes and moved just next still has them counted: endRead is raised
    // to 40 and WriteBack saves them all.
    b->endRead = std::max(info->endRead, info->next);
    // The flag is set here but not cleared, so a record without it cannot discard earlier unsaved
    // bytes.
    if ((info->flags & kMmioDirty) != 0) {
        b->flags |= kMmioDirty;
        b->fileSize = std::max(b->fileSize, b->bufferOffset + (b->endRead - b->start));
    }
    return 0;
}

// Moves the window on for a caller that works in the buffer directly: flag 0 reads the next
// stretch, flag 1 provides an empty window for writing. The record is taken in first and filled
// again at the end.
int Mmio_Advance(MmioHandle handle, MmioInfo* info, int flag) {
    if (handle == nullptr || handle->buffer == nullptr || (flag != 0 && flag != 1)) {
        return kMmioErrUnbuffered;
    }
    if (info != nullptr && info->info[0] != nullptr && info->info[0] != handle->buffer) {
        return kMmioErrNoStream;
    }
    if (info != nullptr && Mmio_SetInfo(handle, info) != 0) {
        return kMmioErrInfoOutsideBuffer;
    }
    CMMIOStream* b = handle->buffer;
    if (flag == 1 && (b->flags & kMmioDirty) != 0 && !b->WriteBack()) {
        return kMmioErrCannotWrite;
    }
    // Flush writes a dirty window back whichever the flag, so changed bytes are saved before a
    // read replaces them too.
    if (!b->Flush(false)) {
        return kMmioErrCannotWrite;
    }
    b->fileSize = std::max(b->fileSize, b->bufferOffset + (b->endRead - b->start));
    handle->fileSize = std::max(handle->fileSize, b->fileSize);
    // The window moves on to the bytes after it: read them when reading, an empty buffer when writing.
    b->next = b->endRead;
    if (flag == 0) {
        b->Refill();
    } else {
        // The position is taken while next still stands at the old end: a window at 0 holding 8192
        // bytes moves to 8192.
        b->bufferOffset = b->position();
        b->next = b->endRead = b->start;
    }
    if (info != nullptr) {
        Mmio_GetInfo(handle, info);
        if (flag == 1) {
            info->endRead = info->endWrite;
        }
    }
    return 0;
}

// Tries to read one byte and steps back over it, so the position is unchanged when there is more.
// A null handle counts as the end.
bool Mmio_AtEnd(MmioHandle handle) {
    if (handle == nullptr) {
        return true;
    }
    uint8_t byte;
    if (Mmio_Read(handle, &byte, 1) != 1) {
        return true;
    }
    Mmio_Seek(handle, -1, 1);
    return false;
}

// Moves forward by 1 to 255 bytes; other counts are ignored.
void Mmio_Skip(MmioHandle handle, int count) {
    if (count > 0 && count <= 255) {
        Mmio_Seek(handle, count, 1);
    }
}

// Writes the chunk's header at the current position and leaves the position where its data goes
// on. Each created chunk needs a matching Mmio_Ascend, which puts in the real size.
int Mmio_CreateChunk(MmioHandle handle, MmioChunkInfo* chunk, uint32_t flags) {
    // Seeking by 0 from the current position asks where it is; a null handle gives -1 and ends
    // here as well.
    const int64_t at = Mmio_Seek(handle, 0, 1);
    if (at < 0 || chunk == nullptr) {
        return kMmioErrCannotSeek;
    }
    if ((flags & kMmioCreateRiff) != 0) {
        chunk->id = kRiff;
    } else if ((flags & kMmioCreateList) != 0) {
        chunk->id = kList;
    }
    // The data begins after the id and the size, four bytes each. The type of a form or list lies
    // inside the data and counts in its size.
    chunk->dataOffset = at + 8;
    bool ok = WriteLe32(handle, chunk->id) && WriteLe32(handle, chunk->size);
    if (ok && (flags & (kMmioCreateRiff | kMmioCreateList)) != 0 && chunk->type != 0) {
        ok = WriteLe32(handle, chunk->type);
    }
    if (!ok) {
        return kMmioErrCannotWrite;
    }
    // Tells Mmio_Ascend that the size just written is provisional.
    chunk->flags |= kMmioDirty;
    return 0;
}

// Walks from chunk to chunk until one fits the flags. The position must stand at a chunk header
// when it is called. The walk is bounded by the end of the file, and the record changes just when
// a chunk is found.
int Mmio_Descend(MmioHandle handle, MmioChunkInfo* chunk, const MmioChunkInfo* parent, uint32_t flags) {
    (void)parent;
    int64_t at = Mmio_Seek(handle, 0, 1);
    if (at < 0 || chunk == nullptr) {
        return kMmioErrChunkNotFound;
    }
    const int64_t fileSize = Mmio_FileSize(handle);
    for (;;) {
        uint32_t id = 0;
        uint32_t size = 0;
        if (!ReadLe32(handle, &id) || !ReadLe32(handle, &size)) {
            return kMmioErrChunkNotFound;
        }
        const int64_t dataOffset = at + 8;
        // Only a form or a list carries a type: a short final chunk of another kind is still found.
        uint32_t type = 0;
        const bool container = id == kRiff || id == kList;
        if (container && !ReadLe32(handle, &type)) {
            return kMmioErrChunkNotFound;
        }
        bool wanted;
        // The flags are tested in this order, so the form search wins over the list search and
        // that over the id. With none of them the first chunk is taken.
        if ((flags & kMmioFindRiff) != 0) {
            wanted = id == kRiff && type == chunk->type;
        } else if ((flags & kMmioFindList) != 0) {
            wanted = id == kList && type == chunk->type;
        } else if ((flags & kMmioFindChunk) != 0) {
            wanted = id == chunk->id;
        } else {
            wanted = true;
        }
        if (wanted) {
            chunk->id = id;
            chunk->size = size;
            chunk->type = type;
            chunk->dataOffset = dataOffset;
            // Clears the dirty flag, so that ascending from a chunk that was found does not
            // rewrite its size.
            chunk->flags = 0;
            // For a form or list the position goes past the type, ready to descend to the first
            // chunk inside: a form at 0 has its data at 8 and leaves the position at 12.
            return Mmio_Seek(handle, dataOffset + (container ? 4 : 0), 0) < 0 ? kMmioErrChunkNotFound : 0;
        }
        // Chunks start at even offsets, so an odd size is followed by one pad byte: data at 20
        // with size 5 puts the next header at 26.
        const int64_t following = dataOffset + int64_t(size) + int64_t(size & 1);
        // A chunk that claims to run past the end of the file ends the search.
        if (following >= fileSize || Mmio_Seek(handle, following, 0) != following) {
            return kMmioErrChunkNotFound;
        }
        at = following;
    }
}

// Leaves a chunk and stands behind it. For one made by Mmio_CreateChunk the size is filled in
// first, from the current position, so that has to be the end of its data.
int Mmio_Ascend(MmioHandle handle, MmioChunkInfo* chunk) {
    if (handle == nullptr || chunk == nullptr) {
        return kMmioErrCannotSeek;
    }
    if ((chunk->flags & kMmioDirty) != 0) {
        const int64_t at = Mmio_Seek(handle, 0, 1);
        // A position before the data, or more data than the 32-bit size field can hold, gives no
        // valid size.
        if (at < chunk->dataOffset || at - chunk->dataOffset > int64_t(UINT32_MAX)) {
            return kMmioErrCannotSeek;
        }
        // With data from 20 to 25 the size is 5. The pad byte written at 25 is not counted in it.
        chunk->size = static_cast<uint32_t>(at - chunk->dataOffset);
        if ((chunk->size & 1) != 0) {
            const uint8_t pad = 0;
            if (Mmio_Write(handle, &pad, 1) != 1) {
                return kMmioErrCannotWrite;
            }
        }
        // The size field is the four bytes just before the data, so at 16 for data at 20.
        if (Mmio_Seek(handle, chunk->dataOffset - 4, 0) < 0) {
            return kMmioErrCannotSeek;
        }
        if (!WriteLe32(handle, chunk->size)) {
            return kMmioErrCannotWrite;
        }
        // Once cleared, ascending from the same chunk again just seeks.
        chunk->flags &= ~kMmioDirty;
    }
    // Measured from the start of the data, so it does not matter how much of the chunk was read.
    // With data at 20 and size 5 the position becomes 26.
    const int64_t end = chunk->dataOffset + int64_t(chunk->size) + int64_t(chunk->size & 1);
    return Mmio_Seek(handle, end, 0) < 0 ? kMmioErrCannotSeek : 0;
}
