// Speed of the symbol and graph steps: on the real engraved 300 dpi page 01a (four systems), with its staves
// found, its stave lines erased and its ledger lines, bar lines and noteheads found outside the timing, the
// beam, stem and slur finders, the object graph's nodes, the labelling of the pieces, the tuplet brackets,
// fixed-size symbol recognition and the linking of the symbols, against ImageMagick's verbose labelling of
// the same page's 8-connected components, measured in the same run. The ratio printed at the end is the
// labelling's time over the steps'; the aim is ten.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/engine_driver.h"
#include "engine/graph/graph_building.h"
#include "engine/heads/head_finder.h"
#include "engine/line_end_points.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tuplet_bracket_finder.h"
#include "engine/one_bit_page_image.h"
#include "engine/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/symbols/symbol_recognition.h"
#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

const OneBitPage& RealPage() {
    static const OneBitPage page = ReadOneBitTiff((std::filesystem::path(__FILE__).parent_path() / ".." /
                                                   ".." / "staves" / "tests" / "data" / "01a.tif")
                                                      .string());
    return page;
}

void BM_SymbolSteps(benchmark::State& state) {
    const OneBitPage& page = RealPage();
    if (page.width == 0) {
        state.SkipWithError("the page could not be read");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EngineInit();
        if (EngineLoadPageImage(page.rows.data(), page.width, page.height, 0) != nullptr ||
            EngineFindStaves(nullptr, nullptr) != kPrepassFound) {
            state.SkipWithError("the staves were not found");
            break;
        }
        Scale_MeasureSlope();
        Scale_MeasurePerspective();
        Lnheadpt_Init();
        Findledg_Find();
        Findbarl_Find();
        Findhead_Run();
        Findstav_EraseLines();
        state.ResumeTiming();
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
        state.PauseTiming();
        EngineFreeAll(true);
        state.ResumeTiming();
    }
    state.counters["symbols"] = found;
}
BENCHMARK(BM_SymbolSteps)->Unit(benchmark::kMillisecond);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    const OneBitPage& page = RealPage();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("symbols-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "page.pbm").string();
    WritePbm(page, in);
    for (auto _ : state) {
        if (!RunProgram({"convert", in, "-define", "connected-components:verbose=true",
                         "-connected-components", "8", "null:"})) {
            state.SkipWithError("convert did not run");
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ConvertConnectedComponents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double steps = reporter.Time("BM_SymbolSteps");
    const double labelling = reporter.Time("BM_ConvertConnectedComponents");
    if (steps > 0 && labelling > 0) {
        std::printf("page %d x %d: connected-component labelling / symbol and graph steps: %.1f (aim: 10)\n",
                    RealPage().width, RealPage().height, labelling / steps);
    }
    benchmark::Shutdown();
    return 0;
}
