// The per-stream byte cache: a table of at most eight entries, kept in the order of attachment, each a
// buffer that is filled by one fread (read caches) or emptied by one fwrite (write caches). Only the main
// task opens cached files, but every task's reads look the table up, so the table itself is locked.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/files/file_layer.h"

struct FileCacheEntry {
    unsigned char* buffer = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;     // write cache: its capacity; read cache: the valid bytes
    int32_t position = 0;  // next byte in the buffer
    FILE* stream = nullptr;
    int access = 0;
    bool failed = false;  // a flush could not store everything
};

namespace {

struct CacheTable {
    std::mutex lock;
    FileCacheEntry* entries[kFileCacheEntries] = {};
    int inUse = 0;
    std::atomic<int> anyInUse{0};  // lets uncached streams skip the lock
};

CacheTable& Table() {
    static CacheTable table;
    return table;
}

bool IsReadAccess(int access) {
    return access == kFileRead;
}
bool IsWriteAccess(int access) {
    return access == kFileWrite || access == kFileAppend;
}

FileCacheEntry* Find(FILE* stream, bool (*direction)(int)) {
    CacheTable& table = Table();
    if (stream == nullptr || table.anyInUse.load(std::memory_order_acquire) == 0) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(table.lock);
    for (int i = 0; i < table.inUse; ++i) {
        if (table.entries[i]->stream == stream) {
            return direction(table.entries[i]->access) ? table.entries[i] : nullptr;
        }
    }
    return nullptr;
}

// A short read is not the end of the file for every stream, so the next fill asks for the whole
// buffer again rather than for the count of the last one.
void Fill(FileCacheEntry* entry) {
    entry->count = static_cast<int32_t>(
        std::fread(entry->buffer, 1, static_cast<size_t>(entry->capacity), entry->stream));
    entry->position = 0;
}

}  // namespace

bool FileCache_Attach(FILE* stream, int size, int access) {
    if (stream == nullptr || size <= 0 || !(IsReadAccess(access) || IsWriteAccess(access))) {
        return false;
    }
    CacheTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.inUse >= kFileCacheEntries) {
        return false;
    }
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (buffer == nullptr) {
        return false;
    }
    FileCacheEntry* entry = new FileCacheEntry;
    entry->buffer = buffer;
    entry->capacity = size;
    entry->count = size;
    entry->stream = stream;
    entry->access = access;
    if (IsReadAccess(access)) {
        Fill(entry);
    }
    table.entries[table.inUse++] = entry;
    table.anyInUse.store(table.inUse, std::memory_order_release);
    return true;
}

FileCacheEntry* FileCache_FindRead(FILE* stream) {
    return Find(stream, IsReadAccess);
}
FileCacheEntry* FileCache_FindWrite(FILE* stream) {
    return Find(stream, IsWriteAccess);
}

bool FileCache_Detach(FILE* stream) {
    CacheTable& table = Table();
    FileCacheEntry* entry = nullptr;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        for (int i = 0; i < table.inUse; ++i) {
            if (table.entries[i]->stream == stream) {
                entry = table.entries[i];
                for (int k = i + 1; k < table.inUse; ++k) {
                    table.entries[k - 1] = table.entries[k];
                }
                table.entries[--table.inUse] = nullptr;
                table.anyInUse.store(table.inUse, std::memory_order_release);
                break;
            }
        }
    }
    if (entry == nullptr) {
        return true;
    }
    bool stored = true;
    if (IsWriteAccess(entry->access)) {
        stored = FileCache_Flush(entry) == nullptr && !entry->failed;
    }
    std::free(entry->buffer);
    delete entry;
    return stored;
}

int FileCache_Read(FileCacheEntry* entry, void* dest, int n) {
    unsigned char* out = static_cast<unsigned char*>(dest);
    int copied = 0;
    while (copied < n) {
        if (entry->position >= entry->count) {
            Fill(entry);
            if (entry->count == 0) {
                break;
            }
        }
        int k = entry->count - entry->position;
        if (k > n - copied) {
            k = n - copied;
        }
        std::memcpy(out + copied, entry->buffer + entry->position, static_cast<size_t>(k));
        entry->position += k;
        copied += k;
    }
    return copied;
}

int FileCache_NextByte(FileCacheEntry* entry) {
    if (entry->position >= entry->count) {
        Fill(entry);
        if (entry->count == 0) {
            return -1;
        }
    }
    return entry->buffer[entry->position++];
}

bool FileCache_HasUnread(const FileCacheEntry* entry) {
    return entry->position < entry->count;
}

void FileCache_Discard(FileCacheEntry* entry) {
    entry->count = 0;
    entry->position = 0;
}

FileError* FileCache_Write(FileCacheEntry* entry, const void* src, int n) {
    const unsigned char* in = static_cast<const unsigned char*>(src);
    int written = 0;
    while (written < n) {
        if (entry->position != 0 && entry->count - entry->position < n - written) {
            if (FileError* error = FileCache_Flush(entry)) {
                return error;  // the bytes stay in the cache; retrying here would never end
            }
        }
        int k = entry->count - entry->position;
        if (k > n - written) {
            k = n - written;
        }
        std::memcpy(entry->buffer + entry->position, in + written, static_cast<size_t>(k));
        entry->position += k;
        written += k;
    }
    return nullptr;
}

FileError* FileCache_Flush(FileCacheEntry* entry) {
    FileError* result = FileLayer_Begin();
    if (!IsWriteAccess(entry->access) || entry->position == 0) {
        return result;
    }
    size_t stored = std::fwrite(entry->buffer, 1, static_cast<size_t>(entry->position), entry->stream);
    if (stored == static_cast<size_t>(entry->position)) {
        entry->position = 0;
        return result;
    }
    // What did reach the file leaves the cache, so a later flush does not write it a second time.
    std::memmove(entry->buffer, entry->buffer + stored, static_cast<size_t>(entry->position) - stored);
    entry->position -= static_cast<int32_t>(stored);
    entry->failed = true;
    return FileLayer_Fail("ER_nobytesstored");
}
