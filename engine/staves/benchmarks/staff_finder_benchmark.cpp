// Speed of the staff pre-pass: loading a real engraved 300 dpi A4 page (2,480 x 3,508, four systems) into
// the engine and finding its staves, against ImageMagick's morphological opening of the same page with a
// 60 x 1 line (the plain way of picking out long horizontal lines), measured in the same run. The ratio
// printed at the end is the opening's time over the pre-pass's; the aim is ten.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "tools/benchmark_support/engine_start.h"
#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

const OneBitPage& RealPage() {
    static const OneBitPage page = ReadOneBitTiff(
        (std::filesystem::path(__FILE__).parent_path() / ".." / "tests" / "data" / "01a.tif").string());
    return page;
}

void BM_LoadPageAndFindStaves(benchmark::State& state) {
    const OneBitPage& page = RealPage();
    if (page.width == 0) {
        state.SkipWithError("the page could not be read");
        return;
    }
    int staves = 0;
    for (auto _ : state) {
        if (!StartEngineOnPage(page)) {
            state.SkipWithError("the engine did not start or the staves were not found");
            break;
        }
        staves = Findstav_Count();
        EngineFreeAll(true);
    }
    state.counters["staves"] = staves;
}
BENCHMARK(BM_LoadPageAndFindStaves)->Unit(benchmark::kMillisecond);

void BM_ConvertMorphologyOpen(benchmark::State& state) {
    const OneBitPage& page = RealPage();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("staff-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "page.pbm").string();
    const std::string out = (folder / "out.pbm").string();
    WritePbm(page, in);
    for (auto _ : state) {
        if (!RunProgram({"convert", in, "-morphology", "Open", "rectangle:60x1", out})) {
            state.SkipWithError("convert did not run");
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ConvertMorphologyOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double finder = reporter.Time("BM_LoadPageAndFindStaves");
    const double opening = reporter.Time("BM_ConvertMorphologyOpen");
    if (finder > 0 && opening > 0) {
        std::printf("page %d x %d: morphological opening / staff pre-pass: %.1f (aim: 10)\n",
                    RealPage().width, RealPage().height, opening / finder);
    }
    benchmark::Shutdown();
    return 0;
}
