// The ordinary heap's fresh memory on large pages. The heap grows at its top; padding every growth and
// marking the padded top for large pages lets the many mid-sized blocks of a page's run (stave rows,
// tables of a few kilobytes to a megabyte) be faulted in 2 MiB at a time, as large blocks are.
#pragma once

#include <cstddef>

// How far the heap grows beyond what it is asked for each time it grows.
inline constexpr size_t kHeapTopPad = size_t{32} << 20;

// Called once at start-up, on the main task before other threads allocate and after the size the heap
// maps blocks of on their own is raised: pads the heap's growth and marks the fresh top for large pages. Does
// nothing in a build with the address checker (which keeps a heap of its own) or where the heap does not grow
// at the program break; calling it again does nothing.
void HeapTop_UseLargePages();
