// How the engine benchmarks begin a round: the engine started afresh, the page loaded into it and its staves
// found, then the lines and bar lines that every later step stands on.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/engine_driver.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "tools/benchmark_support/engraved_page.h"
#include "tools/benchmark_support/one_bit_page.h"

// False when the engine does not start, the page does not load or no staves are found on it.
inline bool StartEngineOnPage(const OneBitPage& page) {
    return EngineInit() == 0 &&
           EngineLoadPageImage(page.rows.data(), page.width, page.height, 0) == nullptr &&
           EngineFindStaves(nullptr, nullptr) == kPrepassFound;
}

// The engine's steps between the staves and the noteheads: the page's slope and perspective, the index of
// line ends, the ledger lines and the bar lines.
inline void FindLedgerAndBarLines() {
    Scale_MeasureSlope();
    Scale_MeasurePerspective();
    Lnheadpt_Init();
    Findledg_Find();
    Findbarl_Find();
}

// Rounds on the engraved page: each starts the engine afresh and finds the staves, runs `prepare` untimed
// and `measure` timed, then frees the engine's page untimed.
template <typename Prepare, typename Measure>
void RunEngineRounds(benchmark::State& state, Prepare prepare, Measure measure) {
    const OneBitPage& page = EngravedPage();
    if (page.width == 0) {
        state.SkipWithError("the page could not be read");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!StartEngineOnPage(page)) {
            state.SkipWithError("the engine did not start or the staves were not found");
            break;
        }
        prepare();
        state.ResumeTiming();
        measure();
        state.PauseTiming();
        EngineFreeAll(true);
        state.ResumeTiming();
    }
}
