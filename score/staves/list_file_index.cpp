/*
 * Loads lists of 0-terminated words into a byte vector, from a resources file or from memory, and
 * finds where the entries begin. The index holds offsets into those bytes, not pointers, so it
 * fits only the contents it was built from. The caller fills the vector first, then indexes it.
 */
#include "score/staves/list_file_index.h"

#include <cstring>

#include "foundation/files/paths.h"
#include "platform/data_files/data_file_load.h"

bool ListFile_Read(const char16_t* name, long maxBytes, std::vector<char>* bytes) {
    char16_t path[kPathCapacity];
    ResourcesPath(path, name);
    return DataFile_ReadWhole(path, 1, maxBytes, bytes) == DataFileRead::kRead;
}

bool ListFile_Take(const uint8_t* from, long length, long maxBytes, std::vector<char>* bytes) {
    // Clearing comes first so that a refusal also leaves the vector empty; from must therefore not
    // point into it.
    bytes->clear();
    if (from == nullptr || length <= 0 || length > maxBytes) {
        return false;
    }
    bytes->assign(reinterpret_cast<const char*>(from), reinterpret_cast<const char*>(from) + length);
    return true;
}

std::vector<size_t> ListFile_Index(const std::vector<char>& bytes, const ListEntryTail& tail) {
    std::vector<size_t> starts;
    const size_t size = bytes.size();
    size_t pos = 0;
    while (pos < size && bytes[pos] != 0) {
        const void* end = std::memchr(bytes.data() + pos, 0, size - pos);
        // A last word without its 0 is dropped: the bytes "ab", 0, "cd" give only offset 0.
        if (end == nullptr) {
            break;
        }
        const size_t afterWord = static_cast<size_t>(static_cast<const char*>(end) - bytes.data()) + 1;
        const size_t next = tail ? tail(pos, afterWord) : afterWord;
        // A tail that does not move on would read the same entry for ever.
        if (next == kListFileEnd || next <= pos) {
            break;
        }
        starts.push_back(pos);
        pos = next;
    }
    return starts;
}
