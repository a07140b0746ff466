// Large blocks straight from the system: each block is a mapping of its own, starting on a large-page
// boundary and marked for large pages, so that a fresh picture buffer or table that is written whole is
// faulted in 2 MiB at a time rather than 4 KiB at a time. A released block goes back to the system at once.
#pragma once

#include <cstddef>

// The processor's large page; every large block starts on one and spans whole ones.
inline constexpr size_t kLargeBlockAlignment = size_t{2} << 20;
// Below this a block costs too few first-touch faults for a mapping of its own to pay.
inline constexpr size_t kLargeBlockLeast = size_t{1} << 20;
// How many large blocks can be out at once; when they all are, a request is refused and the caller
// takes its block from the ordinary heap.
inline constexpr int kLargeBlocksMost = 256;

// Whether a block of this size should come from here: not below kLargeBlockLeast, never in a build with
// the address checker (which watches only the ordinary heap), and only where the system gives large pages
// (elsewhere the heap, which keeps freed blocks for the next page, serves better).
bool LargeBlock_Suits(size_t bytes);
// For tests: blocks of kLargeBlockLeast bytes or more suit whatever the build and the machine, so that
// the code that takes and moves large blocks runs in the checked build too.
void LargeBlock_SuitAlways(bool always);
// A zeroed block of at least bytes bytes (1 for 0) starting on a kLargeBlockAlignment boundary; null when the
// system has no memory for it or kLargeBlocksMost blocks are out.
void* LargeBlock_Take(size_t bytes);
// The size a large block was taken with; 0 when block is not the start of a large block.
size_t LargeBlock_Size(const void* block);
// Gives a large block back to the system; false, and nothing done, when block is not the start of one.
bool LargeBlock_Release(void* block);

// A block that is written from its start and mostly left untouched (the engine arena and its block
// tables, of which a page's run writes under a megabyte of 44 MiB) is a mapping of its own on ordinary
// pages, faulted in only where it is written: on large pages each first write would zero two megabytes.
// SparseBlock_Take answers a zeroed block of bytes bytes (1 for 0), null when the system has no memory
// for it; in a build with the address checker it is a zeroed heap block, which the checker watches.
void* SparseBlock_Take(size_t bytes);
// Gives back a block of SparseBlock_Take with the size it was taken with; a null block is ignored.
void SparseBlock_Release(void* block, size_t bytes);
