// The reading side of the storage library over a whole file held in memory, as the damaged-input tests
// and the fuzz target use it: every list is descended, the chunk length table read, every chunk's fixed
// part and tags read and every chunk ascended. It answers what it met; nothing it reads may crash it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "output/niff/niff_storage.h"
#include "output/niff/niff_writers.h"

namespace niff_read {

// Borrows the bytes, so the buffer must outlive the stream. The position may lie past size after a
// seek; MemoryRead then gives 0 bytes.
struct MemoryStream {
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t at = 0;
};

inline int32_t MemoryRead(void* user, void* buffer, int32_t count) {
    MemoryStream* m = static_cast<MemoryStream*>(user);
    if (count <= 0 || m->at >= m->size) {
        return 0;
    }
    // A read near the end comes back short: with size 10, position 8 and count 4 it copies 2 bytes
    // and returns 2.
    const int64_t n = std::min<int64_t>(count, m->size - m->at);
    std::memcpy(buffer, m->data + m->at, static_cast<size_t>(n));
    m->at += n;
    return static_cast<int32_t>(n);
}

inline int32_t MemoryWrite(void*, const void*, int32_t) {
    return -1;
}

inline bool MemorySeek(void* user, int32_t offset, int origin) {
    MemoryStream* m = static_cast<MemoryStream*>(user);
    const int64_t base = origin == 2 ? m->size : (origin == 1 ? m->at : 0);
    const int64_t to = base + offset;
    // A target past the end of the data is accepted, but one above INT32_MAX is refused because
    // MemoryTell has to return the position as 32 bits.
    if (to < 0 || to > INT32_MAX) {
        return false;
    }
    m->at = to;
    return true;
}

inline int32_t MemoryTell(void* user) {
    return static_cast<int32_t>(static_cast<MemoryStream*>(user)->at);
}

struct WalkResult {
    // Cleared when a descend, an ascend or the length table fails; a bad tag or unreadable fields
    // leave it true.
    bool complete = true;
    int chunks = 0;
    int lists = 0;
    int tags = 0;
    int fieldsRead = 0;
};

constexpr int kMaxDepth = 64;

// Handles the chunks from the current position up to end. A list recurses with its own end, and
// the ascend below then moves past it even if the nested walk stopped early.
inline void WalkChunks(NIFFIOFile* file, int64_t end, int depth, WalkResult* result) {
    while (RIFFIOTell(file) < end) {
        RIFFIOChunk chunk;
        if (!RIFFIOChunkDescend(file, &chunk)) {
            result->complete = false;
            return;
        }
        if (RIFFIOChunkIsList(&chunk)) {
            ++result->lists;
            // Bounds the recursion: a list met at depth 64 is still counted, but its contents are
            // skipped by the ascend.
            if (depth < kMaxDepth) {
                // The sum is made in 64 bits, since a 32-bit offset plus a size near 4 GB would
                // wrap.
                WalkChunks(file, static_cast<int64_t>(chunk.dataOffset) + chunk.size, depth + 1, result);
            }
        } else if (chunk.id == RIFFIOFOURCCOf("clt ")) {
            ++result->chunks;
            if (!NIFFIOFileReadCLT(file, &chunk)) {
                result->complete = false;
                return;
            }
            // Reading the table already leaves the position at the next chunk, so the ascend is
            // skipped.
            continue;
        } else {
            ++result->chunks;
            NIFFIOFields fields;
            result->fieldsRead += NIFFIOReadChunkFields(file, &chunk, &fields) ? 1 : 0;
            // Where tags begin depends on the fixed length in the table, so chunks before it get
            // no tag count.
            if (file->clt != nullptr && NIFFIOSeekChunkTags(file, &chunk)) {
                const int64_t stop = static_cast<int64_t>(chunk.dataOffset) + chunk.size;
                // A tag header takes two bytes, id and length; a single byte left over cannot
                // start one.
                while (RIFFIOTell(file) + 2 <= stop) {
                    NIFFIOTag tag;
                    if (!NIFFIOTagDescend(file, &tag)) {
                        // Leaves only the tag loop: the chunk's size is still known, so the walk
                        // can go on after it.
                        break;
                    }
                    ++result->tags;
                    result->fieldsRead += NIFFIOReadTagFields(file, &tag, &fields) ? 1 : 0;
                    if (!NIFFIOTagAscend(file, &tag)) {
                        break;
                    }
                }
            }
        }
        if (!RIFFIOChunkAscend(file, &chunk)) {
            result->complete = false;
            return;
        }
    }
}

// Reads a whole NIFF file from memory.
inline WalkResult ReadAll(const uint8_t* data, size_t size) {
    MemoryStream stream{data, static_cast<int64_t>(size), 0};
    WalkResult result;
    NIFFIOFile* file = NIFFIOFileNew();
    if (file == nullptr) {
        result.complete = false;
        return result;
    }
    NIFFIOFileInit(file, &stream, MemoryRead, MemoryWrite, MemorySeek, MemoryTell);
    WalkChunks(file, static_cast<int64_t>(size), 0, &result);
    NIFFIOFileDelete(file);
    return result;
}

}  // namespace niff_read
