// Speed of the page pipeline from the stems to the key signatures (its steps 13 to 26: stems, slurs, the
// object graph with its settling pass, the component labelling with the page copy around it, the tuplet
// brackets, the fixed-size symbols and their links, the key signatures) on a real engraved 300 dpi A4 page
// whose staves, ledger lines, bar lines, noteheads and beams are already found, against ImageMagick's
// verbose labelling of the same page's 8-connected components, measured in the same run. The ratio
// printed at the end is the labelling's time over the steps'; the aim is ten.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/engine_driver.h"
#include "engine/graph/object_graph.h"
#include "engine/objects/stem_finder.h"
#include "engine/one_bit_page_image.h"
#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

const OneBitPage& RealPage() {
    static const OneBitPage page = ReadOneBitTiff((std::filesystem::path(__FILE__).parent_path() / ".." /
                                                   ".." / "staves" / "tests" / "data" / "01a.tif")
                                                      .string());
    return page;
}

template <typename Stage, typename... Args>
void Run(Stage stage, Args... args) {
    if (stage != nullptr) {
        stage(args...);
    }
}

// Steps 1 to 12, which the measured steps build on.
bool Prepare(const OneBitPage& page) {
    EngineInit();
    if (EngineLoadPageImage(page.rows.data(), page.width, page.height, 0) != nullptr ||
        EngineFindStaves(nullptr, nullptr) != kPrepassFound) {
        return false;
    }
    const EnginePipelineStages& s = EngineStages;
    Run(s.Findscal_MeanSkew);
    Run(s.Findscal_Keystone);
    Run(s.Lnheadpt_Init);
    Run(s.Findledg_Find);
    Run(s.Findbarl_Find);
    Run(s.Findhead_Find);
    Run(s.Onebpp_ComponentPass);
    Run(s.Findtext_Run, true, true);
    Run(s.Makemocg_AddTextNodes);
    Run(s.Findhpin_Find);
    Run(s.Onebpp_FreeComponents);
    Run(s.Findbeam_Find);
    return true;
}

void BM_GraphSteps(benchmark::State& state) {
    const OneBitPage& page = RealPage();
    if (page.width == 0) {
        state.SkipWithError("the page could not be read");
        return;
    }
    int stems = 0, nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Prepare(page)) {
            state.SkipWithError("the staves were not found");
            break;
        }
        state.ResumeTiming();
        const EnginePipelineStages& s = EngineStages;
        Run(s.Findstem_Find);
        Run(s.Findslur_Find);
        Run(s.Makemocg_AddObjects);
        Run(s.Ambigres_Settle, 1);
        Run(s.Onebpp_SaveCopy);
        Run(s.Findstav_Refine);
        Run(s.Ambigres_Resolve);
        Run(s.Components_Init);
        Run(s.Components_Find, 1000, 900, 1600);
        Run(s.Onebpp_RestoreCopy);
        Run(s.Tuplets_Find);
        Run(s.Fixsyms_Find);
        Run(s.Makemocg_LinkSymbols);
        Run(s.Makemocg_KeySignatures);
        stems = Findstem_Count();
        nodes = Mocg_NodeCount();
        state.PauseTiming();
        EngineFreeAll(true);
        state.ResumeTiming();
    }
    state.counters["stems"] = stems;
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_GraphSteps)->Unit(benchmark::kMillisecond);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    const OneBitPage& page = RealPage();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("graph-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "page.pbm").string();
    WritePbm(page, in);
    for (auto _ : state) {
        if (!RunProgram({"convert", in, "-define", "connected-components:verbose=true",
                         "-connected-components", "8", "null:"},
                        {}, /*quiet=*/true)) {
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
    const double steps = reporter.Time("BM_GraphSteps");
    const double labelling = reporter.Time("BM_ConvertConnectedComponents");
    if (steps > 0 && labelling > 0) {
        std::printf("page %d x %d: connected-component labelling / steps 13 to 26: %.1f (aim: 10)\n",
                    RealPage().width, RealPage().height, labelling / steps);
    }
    benchmark::Shutdown();
    return 0;
}
