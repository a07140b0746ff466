// Speed of the notehead finder: Findhead_Run on a real engraved 300 dpi A4 page (2,480 x 3,508, 01a, four
// systems) whose staves, ledger lines and bar lines are already found, against ImageMagick's labelling of
// the same page's 8-connected components, measured in the same run. The ratio printed at the end is the
// labelling's time over the finder's; the aim is five.
#include <benchmark/benchmark.h>

#include "engine/engine_driver.h"
#include "engine/heads/head_finder.h"
#include "tools/benchmark_support/engine_start.h"
#include "tools/benchmark_support/engraved_page.h"

namespace {

void BM_FindHeads(benchmark::State& state) {
    int found = 0;
    RunEngineRounds(
        state, [] { FindLedgerAndBarLines(); },
        [&] {
            Findhead_Run();
            found = Findhead_Count();
        });
    state.counters["heads"] = found;
}
BENCHMARK(BM_FindHeads)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    RunConnectedComponentsReference(state, "heads-bench", {"-negate"});
}
BENCHMARK(BM_ConvertConnectedComponents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return RunAgainstLabelling(argc, argv, "BM_FindHeads", "notehead finder", 5);
}
