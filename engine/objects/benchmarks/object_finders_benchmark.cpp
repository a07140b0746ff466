// Speed of the symbol finders: on a real engraved 300 dpi A4 page (2,480 x 3,508, four systems) whose
// staves are already found, the ledger-line, bar-line, beam and slur finders and both labellings of the
// connected components with the hairpin finder, against ImageMagick's labelling of the same page's
// 8-connected components, measured in the same run. The ratio printed at the end is the labelling's time
// over the finders'; the aim is ten.
#include <benchmark/benchmark.h>

#include "engine/engine_driver.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/hairpin_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/page/one_bit_page_image.h"
#include "tools/benchmark_support/engine_start.h"
#include "tools/benchmark_support/engraved_page.h"

namespace {

void BM_FindSymbols(benchmark::State& state) {
    int found = 0;
    RunEngineRounds(
        state, [] {},
        [&] {
            FindLedgerAndBarLines();
            Onebpp_SaveCopy();
            Concomp_Init();
            Concomp_Label(5000, 500, 500);
            Findhpin_Find();
            Concomp_Free();
            Onebpp_RestoreCopy();
            Findbeam_Find();
            Findslur_Find();
            Onebpp_SaveCopy();
            Concomp_Init();
            Concomp_Label(1000, 900, 1600);
            found =
                Findledg_Count() + Findbarl_Count() + Findbeam_Count() + Findslur_Count() + Concomp_Count();
            Onebpp_RestoreCopy();
        });
    state.counters["found"] = found;
}
BENCHMARK(BM_FindSymbols)->Unit(benchmark::kMillisecond);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    RunConnectedComponentsReference(state, "objects-bench", {"-negate"});
}
BENCHMARK(BM_ConvertConnectedComponents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return RunAgainstLabelling(argc, argv, "BM_FindSymbols", "symbol finders", 10);
}
