// Speed of the slur, tie and hairpin stage: both systems of the real 300 dpi page 33a (the public test
// suite's spanners, rendered by tools/curve_test_pages/make_curve_test_pages.sh) traced around every stave,
// against potrace tracing every outline of the same page into SVG, measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "engine/description/score_description.h"
#include "engine/engine_driver.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "recognition/reading/arcs_lines.h"
#include "recognition/reading/stave_bands.h"
#include "stages/curves/slurs_ties_hairpins.h"
#include "tools/benchmark_support/engine_start.h"
#include "tools/benchmark_support/engine_stave_records.h"
#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

// Times the curve stage and potrace on one page and prints the ratio of the two. Page() reads the
// TIFF on first use and keeps it for both benchmarks and for main. FindPageStaves runs the engine
// on it and turns the engine's staves into the records that the stage takes, all before the timed
// loop. The potrace benchmark writes the same page to a temporary folder and runs the program on
// it.
const OneBitPage& Page() {
    static const OneBitPage page =
        ReadOneBitTiff((fs::path(__FILE__).parent_path() / ".." / "tests" / "data" / "33a.tif").string());
    return page;
}

// The engine's staves of the page, and its description built without objects.
bool FindPageStaves(std::vector<StaveRecord>* staves) {
    const OneBitPage& page = Page();
    // A width of 0 counts as a page that could not be read, and the engine is then not started.
    if (page.width == 0 || !StartEngineOnPage(page)) {
        return false;
    }
    Mscript_SetTitle("page");
    Mscript_Build("unknown");
    const EngineStaffTable& table = Findstav_Table();
    for (int32_t i = 0; i < table.count; ++i) {
        const EngineStave& e = table.staves[i];
        StaveRecord s = StaveRecordFromEngine(e);
        // Whole pixels, at least 1: a thickness of 3000 gives 2 and one of 500 gives 1. The tracer
        // uses this value as its margin around a stave line.
        s.valueB = static_cast<int16_t>(std::max(1, e.thickness / 1024));
        s.system = static_cast<int16_t>(e.group);
        staves->push_back(s);
    }
    return !staves->empty();
}

void BM_SlursTiesHairpins(benchmark::State& state) {
    std::vector<StaveRecord> staves;
    if (!FindPageStaves(&staves)) {
        state.SkipWithError("the page could not be read or its staves were not found");
        return;
    }
    const OneBitPage& page = Page();
    // RecogScale and the stave bands are state outside this function, so they are set before the
    // stage runs and stay out of the timing.
    RecogScale.HandwritingPass = true;
    RecogScale.handwriting = {page.width, page.height, 300};
    StaveBands_FromStaves(staves.data(), int32_t(staves.size()));
    std::unique_ptr<ArcRecord[]> arcs(new ArcRecord[kArcsAllocated]);
    std::unique_ptr<LineRecord[]> lines(new LineRecord[kLinesAllocated]);
    // The page is traced without notes or symbols: the counts are 0, and the arrays only provide
    // valid pointers.
    NoteRecord notes[1];
    SymbolRecord symbols[1];
    int32_t count = int32_t(staves.size()), noteCount = 0, symbolCount = 0, found = 0;
    for (auto _ : state) {
        // Starting again each pass makes the counter report one pass over the page, not a sum that
        // grows with the iterations.
        found = 0;
        int32_t lineCount = 0;
        for (int32_t first = 0; first < count; ++first) {
            // One call for each system, made at its first stave: systems 1, 1, 2, 2 give calls
            // with first = 0 and first = 2. This relies on the staves of a system being neighbours
            // in the list.
            if (first > 0 && staves[size_t(first)].system == staves[size_t(first) - 1].system) {
                continue;
            }
            // The arc count starts at 0 for each system, so it is added up inside the loop; the
            // line count runs on over the systems and is added once after it.
            int32_t arcCount = 0;
            RecogniseSlursTiesHairpins(page.rows.data(), page.rowBytes / 4 - 1, page.width, page.height,
                                       staves.data(), &count, notes, &noteCount, symbols, &symbolCount,
                                       arcs.get(), &arcCount, lines.get(), &lineCount, first, nullptr, 0,
                                       nullptr, 0);
            found += arcCount;
        }
        found += lineCount;
    }
    state.counters["curves and lines"] = found;
    EngineFreeAll(true);
}
BENCHMARK(BM_SlursTiesHairpins)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Potrace(benchmark::State& state) {
    // The process number keeps two runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("curves-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string in = (folder / "page.pbm").string();
    // Written before the loop, so the conversion is not timed; starting potrace and writing its
    // SVG are.
    WritePbm(Page(), in);
    for (auto _ : state) {
        if (!RunProgram({"potrace", "-b", "svg", "-o", (folder / "page.svg").string(), in})) {
            state.SkipWithError("potrace did not run");
            break;
        }
    }
    // The error code overload keeps a failed removal from throwing.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_Potrace)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double stage = reporter.Time("BM_SlursTiesHairpins");
    const double potrace = reporter.Time("BM_Potrace");
    // Both times must be positive, which also keeps the division from a zero divisor.
    if (stage > 0 && potrace > 0) {
        std::printf("page 33a, %d x %d: slur, tie and hairpin stage / potrace: %.2f (aim: at most 5)\n",
                    Page().width, Page().height, stage / potrace);
    }
    benchmark::Shutdown();
    return 0;
}
