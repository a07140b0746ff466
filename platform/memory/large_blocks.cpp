// Large blocks as anonymous mappings. A mapping is made one large page longer than the block needs and
// trimmed to an aligned start, so that the kernel can back every 2 MiB of it with one large page. Where
// the kernel offers no large pages, large blocks do not suit and callers keep to the heap.
// The blocks out are kept in a small table: a pointer that does not start on a large page is never
// looked up, so the ordinary heap's frees pass by without taking the lock.
#include "platform/memory/large_blocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressChecked = true;
#else
constexpr bool kAddressChecked = false;
#endif
#else
constexpr bool kAddressChecked = false;
#endif

constexpr const char* kLargePageSetting = "/sys/kernel/mm/transparent_hugepage/enabled";

struct LargeBlockEntry {
    void* start;       // null in an unused entry
    size_t requested;  // the bytes asked for, at least 1
    size_t mapped;     // the mapping's length, whole large pages
};

struct LargeBlockState {
    std::mutex lock;
    LargeBlockEntry entries[kLargeBlocksMost];
    int used = 0;
    std::atomic<bool> suitAlways{false};
};
LargeBlockState g_large;

bool OnLargePage(const void* block) {
    return block != nullptr && (reinterpret_cast<uintptr_t>(block) & (kLargeBlockAlignment - 1)) == 0;
}

// The entry of a block out; null when there is none. Called under the lock.
LargeBlockEntry* EntryOf(const void* block) {
    for (LargeBlockEntry& entry : g_large.entries) {
        if (entry.start == block) {
            return &entry;
        }
    }
    return nullptr;
}

// Whether the kernel backs memory marked for it with large pages: its setting names the mode in use in
// brackets, and "never" (or no setting, a kernel without them) means ordinary pages only.
bool LargePagesOffered() {
    std::FILE* setting = std::fopen(kLargePageSetting, "re");
    if (setting == nullptr) {
        return false;
    }
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, setting) != nullptr;
    std::fclose(setting);
    return read && std::strstr(line, "[never]") == nullptr && std::strchr(line, '[') != nullptr;
}

// An aligned mapping of length bytes (whole large pages), or null.
void* MapAligned(size_t length) {
    const size_t extended = length + kLargeBlockAlignment;
    void* raw = mmap(nullptr, extended, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto base = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (base + kLargeBlockAlignment - 1) & ~uintptr_t{kLargeBlockAlignment - 1};
    const size_t head = start - base;
    const size_t tail = extended - head - length;
    if (head > 0) {
        munmap(raw, head);
    }
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(start + length), tail);
    }
    void* block = reinterpret_cast<void*>(start);
    // Only a hint: a kernel without large pages refuses it, and the block is ordinary pages.
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

}  // namespace

bool LargeBlock_Suits(size_t bytes) {
    if (bytes < kLargeBlockLeast) {
        return false;
    }
    // Read once: the setting is the machine's and does not change under a run.
    static const bool kLargePages = LargePagesOffered();
    return g_large.suitAlways || (!kAddressChecked && kLargePages);
}

void LargeBlock_SuitAlways(bool always) {
    g_large.suitAlways = always;
}

void* LargeBlock_Take(size_t bytes) {
    const size_t wanted = bytes > 0 ? bytes : 1;
    // Whole large pages, with room for the aligning page beside them.
    if (wanted > SIZE_MAX / 4) {
        return nullptr;
    }
    const size_t length = (wanted + kLargeBlockAlignment - 1) & ~(kLargeBlockAlignment - 1);
    const std::lock_guard<std::mutex> hold(g_large.lock);
    if (g_large.used >= kLargeBlocksMost) {
        return nullptr;
    }
    LargeBlockEntry* entry = EntryOf(nullptr);
    void* block = MapAligned(length);
    if (block == nullptr) {
        return nullptr;
    }
    *entry = LargeBlockEntry{block, wanted, length};
    g_large.used += 1;
    return block;
}

size_t LargeBlock_Size(const void* block) {
    if (!OnLargePage(block)) {
        return 0;
    }
    const std::lock_guard<std::mutex> hold(g_large.lock);
    const LargeBlockEntry* entry = EntryOf(block);
    return entry != nullptr ? entry->requested : 0;
}

bool LargeBlock_Release(void* block) {
    if (!OnLargePage(block)) {
        return false;
    }
    const std::lock_guard<std::mutex> hold(g_large.lock);
    LargeBlockEntry* entry = EntryOf(block);
    if (entry == nullptr) {
        return false;
    }
    munmap(entry->start, entry->mapped);
    *entry = LargeBlockEntry{};
    g_large.used -= 1;
    return true;
}

void* SparseBlock_Take(size_t bytes) {
    const size_t length = bytes > 0 ? bytes : 1;
    if (kAddressChecked) {
        return std::calloc(length, 1);
    }
    void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        return nullptr;
    }
    // Only a hint: where the kernel would back a mapping this size with large pages of its own accord.
    madvise(block, length, MADV_NOHUGEPAGE);
    return block;
}

void SparseBlock_Release(void* block, size_t bytes) {
    if (block == nullptr) {
        return;
    }
    if (kAddressChecked) {
        std::free(block);
        return;
    }
    munmap(block, bytes > 0 ? bytes : 1);
}
