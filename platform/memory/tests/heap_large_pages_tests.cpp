// The heap's fresh top on large pages: blocks taken from the heap after start-up lie in a stretch marked
// for large pages, except in the checked build, where the heap is the address checker's own, and where
// the kernel gives no large pages.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/memory/heap_large_pages.h"
#include "platform/memory/large_blocks.h"

namespace {

// The kernel's flags of the mapping that holds address ("hg": marked for large pages); empty when none.
std::string MappingFlags(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (line.find("VmFlags:") == 0) {
            if (inside) {
                return line;
            }
        } else if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = at >= from && at < to;
        }
    }
    return "";
}

TEST(HeapLargePages, BlocksTakenAfterwardsLieOnLargePagesOnceTheHeapIsMarked) {
    // As at the program's start-up: the heap keeps blocks up to 16 MiB itself.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    HeapTop_UseLargePages();
    HeapTop_UseLargePages();  // a second call changes nothing
    // Blocks below the size the heap maps on its own, enough of them to reach past the first large page
    // boundary after the probe.
    std::vector<void*> blocks;
    for (int i = 0; i < 48; ++i) {
        blocks.push_back(std::malloc(64 << 10));
        ASSERT_NE(blocks.back(), nullptr);
    }
    const std::string flags = MappingFlags(blocks.back());
    // Marked exactly where large blocks suit: not in the checked build, nor where the kernel has no
    // large pages to give.
    EXPECT_EQ(flags.find(" hg") != std::string::npos, LargeBlock_Suits(kLargeBlockLeast)) << flags;
    for (void* block : blocks) {
        std::free(block);
    }
}

}  // namespace
