// The engine's face towards the rest of the program: starting it, the staff pre-pass of a loaded page and
// releasing everything it holds. The engine keeps one global state; a caller starts it, loads a page
// image, runs the pre-pass, reads the staves and releases it again.
#pragma once

#include "engine/engine_callbacks.h"

// Staff pre-pass results.
inline constexpr int kPrepassFound = 0;
inline constexpr int kPrepassStopped = 1;
inline constexpr int kPrepassFailed = 9999;

inline constexpr int kEngineDataFolderBytes = 264;

// Writes the engine data folder's path ("Resources/Velnor" in the program folder, UTF-8) into out, which
// holds kEngineDataFolderBytes; a path that does not fit leaves out empty. Answers out.
char* EngineDataFolder(char* out);
// 0 started, 1 failed.
int EngineInit();
int EngineFindStaves(EngineProgressFn progress, EnginePollFn poll);
// Five-line staves only; with a non-null six-line switch the six-line family too.
int EngineFindStavesQuick(const int* sixLines, EngineProgressFn progress, EnginePollFn poll);
// Always 0.
int EngineRelease(int final);
void EngineFreeAll(bool final);
