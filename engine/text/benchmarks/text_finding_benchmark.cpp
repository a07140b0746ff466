// Speed of the engine's text reading: Findtext_Run on two real 300 dpi pages (61a, a line of lyrics under
// one stave; 51a, header credits around one stave) whose staves and small components are already found,
// against the outside OCR program tesseract reading the same page on one thread, measured in the same run.
// The ratios printed at the end are tesseract's time over the text stage's; the aim is five.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine_driver.h"
#include "engine/objects/connected_components.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/text/text_line_finding.h"
#include "tools/benchmark_support/engine_start.h"
#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

const char* const kPages[] = {"61a", "51a"};

// The pages beside the tests, found from this file's place, so that the benchmark runs from any folder.
const OneBitPage& Page(int i) {
    const auto path = [](const char* name) {
        return (std::filesystem::path(__FILE__).parent_path() / ".." / "tests" / "pages" / name).string();
    };
    static const OneBitPage pages[2] = {ReadOneBitTiff(path("61a.tif")), ReadOneBitTiff(path("51a.tif"))};
    return pages[i];
}

void FindText(benchmark::State& state, int i) {
    const OneBitPage& page = Page(i);
    if (page.width == 0) {
        state.SkipWithError("the page could not be read");
        return;
    }
    int words = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!StartEngineOnPage(page)) {
            state.SkipWithError("the engine did not start or the staves were not found");
            break;
        }
        Scale_MeasureSlope();
        EngineStages.Onebpp_ComponentPass();
        state.ResumeTiming();
        Findtext_Run(true, true);
        state.PauseTiming();
        words = 0;
        for (int line = 0; line < Findtext_LyricCount(); ++line) {
            words += Findtext_LyricWordCount(line);
        }
        for (int line = 0; line < Findtext_TextCount(); ++line) {
            words += Findtext_TextWordCount(line);
        }
        EngineFreeAll(true);
        state.ResumeTiming();
    }
    state.counters["words"] = words;
}
void BM_FindText61a(benchmark::State& state) {
    FindText(state, 0);
}
BENCHMARK(BM_FindText61a)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FindText51a(benchmark::State& state) {
    FindText(state, 1);
}
BENCHMARK(BM_FindText51a)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// tesseract on the same pixels, one thread, best of three runs.
double TesseractSeconds(int i) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("text-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "page.pbm").string();
    double seconds = 0;
    if (WritePbm(Page(i), in)) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        seconds = BestOfThreeSeconds({"tesseract", in, (folder / "out").string()}, folder, true);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int i = 0; i < 2; ++i) {
        const double stage = reporter.Time(std::string("BM_FindText") + kPages[i]) / 1000.0;  // milliseconds
        const double outside = TesseractSeconds(i);
        std::printf("%s: tesseract %.3f s, text stage %.3f s", kPages[i], outside, stage);
        if (stage > 0 && outside > 0) {
            std::printf(": tesseract / text stage %.1f (aim: 5)", outside / stage);
        }
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
