// Speed of the engine's whole pass over a page: on the real engraved 300 dpi page 01a (four systems),
// loaded into the engine outside the timing, the staff search and the page pipeline up to the filled bars
// of the score description, against ImageMagick's labelling of the same page's 8-connected components
// (`convert page.pbm -negate -connected-components 8 null:`), measured in the same run. The ratio printed
// at the end is the pass's time over the labelling's; the aim is at most one half.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/description/score_description.h"
#include "engine/engine_driver.h"
#include "engine/page/one_bit_page_image.h"
#include "tools/benchmark_support/engraved_page.h"

namespace {

void BM_WholePagePass(benchmark::State& state) {
    const OneBitPage& page = EngravedPage();
    if (page.width == 0) {
        state.SkipWithError("the page could not be read");
        return;
    }
    if (EngineInit() != 0) {
        state.SkipWithError("the engine did not start");
        return;
    }
    int32_t bars = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (EngineLoadPageImage(page.rows.data(), page.width, page.height, 0) != nullptr) {
            state.SkipWithError("the page was not loaded");
            break;
        }
        state.ResumeTiming();
        if (EngineFindStaves(nullptr, nullptr) != kPrepassFound ||
            EngineReadPage(1.0f, nullptr, nullptr) != 0) {
            state.SkipWithError("the page was not read");
            break;
        }
        state.PauseTiming();
        bars = 0;
        for (int32_t g = 0; g < Mscript_NumSystems(0); ++g) {
            bars += Mscript_NumBars(0, g, 0);
        }
        EngineFreeAll(false);
        state.ResumeTiming();
    }
    state.counters["bars"] = bars;
    EngineFreeAll(true);
}
BENCHMARK(BM_WholePagePass)->Unit(benchmark::kMillisecond);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    RunConnectedComponentsReference(state, "whole-pass-bench", {"-negate"});
}
BENCHMARK(BM_ConvertConnectedComponents)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatio(argc, argv,
                                  {"BM_WholePagePass", "BM_ConvertConnectedComponents",
                                   [] {
                                       return PageSizeLabel(EngravedPage().width, EngravedPage().height) +
                                              ": whole page pass / connected-component labelling";
                                   },
                                   2, "0.5"});
}
