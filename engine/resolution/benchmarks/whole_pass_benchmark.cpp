// Speed of the whole engine pass on the real engraved 300 dpi page 01a (four systems): from the loaded page
// image, through the staff search and every stage of the page pipeline (ambiguity resolution included), to
// the filled score description, against ImageMagick's labelling of the same page's 8-connected components
// (`convert page.pbm -negate -connected-components 8 null:`), measured in the same run. The ratio printed
// at the end is the pass's time over the labelling's; the aim is at most one half.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/engine_driver.h"
#include "engine/graph/object_graph.h"
#include "engine/one_bit_page_image.h"
#include "tools/benchmark_support/engraved_page.h"

namespace {

void BM_WholePass(benchmark::State& state) {
    const OneBitPage& page = EngravedPage();
    if (page.width == 0) {
        state.SkipWithError("the page could not be read");
        return;
    }
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineInit();
        if (EngineLoadPageImage(page.rows.data(), page.width, page.height, 0) != nullptr) {
            state.SkipWithError("the page was not loaded");
            break;
        }
        state.ResumeTiming();
        if (EngineFindStaves(nullptr, nullptr) != kPrepassFound) {
            state.SkipWithError("the staves were not found");
            break;
        }
        EngineReadPage(1.0f, nullptr, nullptr);
        state.PauseTiming();
        kept = Mocg_LiveCount();
        EngineFreeAll(true);
        state.ResumeTiming();
    }
    state.counters["kept"] = kept;
}
BENCHMARK(BM_WholePass)->Unit(benchmark::kMillisecond);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    RunConnectedComponentsReference(state, "whole-pass-bench", {"-negate"});
}
BENCHMARK(BM_ConvertConnectedComponents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.Time("BM_WholePass");
    const double labelling = reporter.Time("BM_ConvertConnectedComponents");
    if (pass > 0 && labelling > 0) {
        std::printf(
            "page %d x %d: whole engine pass / connected-component labelling: %.2f (aim: at most 0.5)\n",
            EngravedPage().width, EngravedPage().height, pass / labelling);
    }
    benchmark::Shutdown();
    return 0;
}
