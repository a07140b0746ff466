// The handwriting mode's project files as the open commands reach them: ".qcx", ".svt" and ".rip"
// projects, and ".tsi" image-project packages. The mode's score and page store are not here yet, so for
// now no project is read: each call reports that its file cannot be opened and fails.
#pragma once

#include <cstdint>

// (path, backupOnly, keepName, lockHeld, newScore, name, keepParts, mode) -> index of the first part
// read, or -1. mode < 0 is a full open, which reports its failures; mode >= 0 a silent probe.
int32_t OpenCantavoxProject(const char16_t* path, int backupOnly, int keepName, int lockHeld, int newScore,
                            const char16_t* name, int keepParts, int mode);
// True when the handwriting score has bars to transcribe.
bool HandwritingScore_HasBars();
// Starts transcription of the handwriting score's bars.
void transcribeBars(int first, int all, int flags);
// Reads a ".tsi" image-project package as a new page; false, after a report, when it was not read.
bool ImportImageProjectFile(const char16_t* path);
