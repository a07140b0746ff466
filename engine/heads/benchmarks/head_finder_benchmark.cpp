// Speed of the notehead finder: Findhead_Run on a real engraved 300 dpi A4 page (2,480 x 3,508, 01a, four
// systems) whose staves, ledger lines and bar lines are already found, against ImageMagick's labelling of
// the same page's 8-connected components, measured in the same run. The ratio printed at the end is the
// labelling's time over the finder's; the aim is five.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/engine_driver.h"
#include "engine/heads/head_finder.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "tools/benchmark_support/engine_start.h"
#include "tools/benchmark_support/engraved_page.h"

namespace {

void BM_FindHeads(benchmark::State& state) {
    const OneBitPage& page = EngravedPage();
    if (page.width == 0) {
        state.SkipWithError("the page could not be read");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!StartEngineOnPage(page)) {
            state.SkipWithError("the engine did not start or the staves were not found");
            break;
        }
        Scale_MeasureSlope();
        Scale_MeasurePerspective();
        Lnheadpt_Init();
        Findledg_Find();
        Findbarl_Find();
        state.ResumeTiming();
        Findhead_Run();
        found = Findhead_Count();
        state.PauseTiming();
        EngineFreeAll(true);
        state.ResumeTiming();
    }
    state.counters["heads"] = found;
}
BENCHMARK(BM_FindHeads)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    RunConnectedComponentsReference(state, "heads-bench", {"-negate"});
}
BENCHMARK(BM_ConvertConnectedComponents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double finder = reporter.Time("BM_FindHeads");
    const double labelling = reporter.Time("BM_ConvertConnectedComponents");
    if (finder > 0 && labelling > 0) {
        std::printf("page %d x %d: connected-component labelling / notehead finder: %.1f (aim: 5)\n",
                    EngravedPage().width, EngravedPage().height, labelling / finder);
    }
    benchmark::Shutdown();
    return 0;
}
