// The staff pre-pass of a loaded page. The engine keeps one global state; a caller starts it (the
// driver), loads a page image, runs the pre-pass, reads the staves and releases it again.
#pragma once

#include "engine/driver/engine_driver.h"
#include "engine/engine_callbacks.h"

// Staff pre-pass results.
inline constexpr int kPrepassFound = 0;
inline constexpr int kPrepassStopped = 1;
inline constexpr int kPrepassFailed = 9999;

int EngineFindStaves(EngineProgressFn progress, EnginePollFn poll);
// Five-line staves only; with a non-null six-line switch the six-line family too.
int EngineFindStavesQuick(const int* sixLines, EngineProgressFn progress, EnginePollFn poll);
// Releases the staff finder's and the object finders' tables (final: also what they keep across
// pages); the driver's EngineFreeAll calls it.
void EngineFreeFinders(bool final);
