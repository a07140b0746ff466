// Allocation with a report: the one way the program's long operations get a large block and tell the
// user, by message key, when it cannot be had.
#pragma once

// Allocates bytes into the anchor (freeing what it held) and answers 1. When the block cannot be had
// answers 0 and, unless key is null, shows the key's message (followed by the advice to quit when
// addQuit is 1); the message shows on the main task only.
int AllocOrReport(void** anchor, long bytes, const char* key, int addQuit);
