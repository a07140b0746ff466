// Speed of the symbol and graph steps: on the real engraved 300 dpi page 01a (four systems), with its staves
// found, its stave lines erased and its ledger lines, bar lines and noteheads found outside the timing, the
// beam, stem and slur finders, the object graph's nodes, the labelling of the pieces, the tuplet brackets,
// fixed-size symbol recognition and the linking of the symbols, against ImageMagick's verbose labelling of
// the same page's 8-connected components, measured in the same run. The ratio printed at the end is the
// labelling's time over the steps'; the aim is ten.
#include <benchmark/benchmark.h>

#include "engine/engine_driver.h"
#include "engine/graph/graph_building.h"
#include "engine/heads/head_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tuplet_bracket_finder.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/symbols/symbol_recognition.h"
#include "tools/benchmark_support/engine_start.h"
#include "tools/benchmark_support/engraved_page.h"

namespace {

void BM_SymbolSteps(benchmark::State& state) {
    int found = 0;
    RunEngineRounds(
        state,
        [] {
            FindLedgerAndBarLines();
            Findhead_Run();
            Findstav_EraseLines();
        },
        [&] {
            Findbeam_Find();
            Findstem_Find();
            Findslur_Find();
            Makemocg_AddObjects();
            Onebpp_SaveCopy();
            Concomp_Init();
            Concomp_Label(1000, 900, 1600);
            Onebpp_RestoreCopy();
            Findtupb_Find();
            Fssrecog_Run();
            Makemocg_LinkSymbols();
            Makemocg_KeySignatures();
            found = Fixsym_Count();
        });
    state.counters["symbols"] = found;
}
BENCHMARK(BM_SymbolSteps)->Unit(benchmark::kMillisecond);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    RunConnectedComponentsReference(state, "symbols-bench", {"-define", "connected-components:verbose=true"});
}
BENCHMARK(BM_ConvertConnectedComponents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return RunAgainstLabelling(argc, argv, "BM_SymbolSteps", "symbol and graph steps", 10);
}
