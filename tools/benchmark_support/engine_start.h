// How the engine benchmarks begin a round: the engine started afresh, the page loaded into it and its staves
// found.
#pragma once

#include "engine/engine_driver.h"
#include "tools/benchmark_support/one_bit_page.h"

// False when the engine does not start, the page does not load or no staves are found on it.
inline bool StartEngineOnPage(const OneBitPage& page) {
    return EngineInit() == 0 &&
           EngineLoadPageImage(page.rows.data(), page.width, page.height, 0) == nullptr &&
           EngineFindStaves(nullptr, nullptr) == kPrepassFound;
}
