// Fresh heap pages cost a fault each the first time they are written, on the thread that writes them:
// on a page's run that is the picture buffers, written one after the other by the one thread that
// prepares the page. A run that will open pages has a block of the heap written through, page by page,
// on a thread of its own while the start-up goes on; the block goes back to the heap before the first
// picture buffer is taken, and the buffers are then cut from pages that are already there.
#pragma once

// Enough for the page buffers of an A4 page at 300 dpi and what the stave search takes beside them.
inline constexpr long kHeapWarmUpBytes = 8L << 20;

// Takes a block of bytes from the heap and starts writing through it; nothing when a block is out
// already or no thread can be had. Mem_KeepFreedBlocks must have been called: the block has to come
// from the heap and stay in it once freed.
void HeapWarmUp_Start(long bytes);

// Stops the writing where it has got to and gives the block back to the heap; nothing when no block is
// out. Also called when the program ends.
void HeapWarmUp_Finish();
