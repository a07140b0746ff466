// Speed of the text pass: character finding and the OCR of the found lines on the 300 dpi render of the
// test suite's 43f (two staves of lyrics, committed with its stave records), against the OCR engine's own
// program reading the whole page (one thread, automatic page segmentation) in the same run; once with the
// engine loaded from the page before, once loading it as the first page of a run does.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/roots/roots.h"
#include "recognition/ocr/ocr_languages.h"
#include "recognition/ocr/ocr_text_pass.h"
#include "recognition/ocr/tests/erase_stave_lines.h"
#include "recognition/ocr/text_char_finding.h"
#include "recognition/page_image_holder.h"
#include "recognition/reading/ink_objects.h"
#include "recognition/recog_state.h"
#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

OneBitPage g_page;
std::vector<StaveRecord> g_staves;
int32_t g_texts = 0;

void NoProgress(int) {}
int NoCancel(int) {
    return 1;
}

// first: each page loads the engine's language data, as the first page of a run does; otherwise the
// engine stays loaded from the page before.
void TextPass(benchmark::State& state, bool first) {
    std::vector<TextItem> items(kTextItemsAllocated);
    std::vector<TextLine> lines(kTextLinesAllocated);
    for (auto _ : state) {
        if (first) {
            OcrKit_ReleaseEngines();
        }
        int32_t staveCount = int32_t(g_staves.size());
        int32_t itemCount = 0, lineCount = 0;
        Findchars(g_page.rows.data(), g_page.rowBytes / 4 - 1, g_page.height - 1, g_staves.data(),
                  &staveCount);
        ReadPageTexts(g_page.rows.data(), nullptr, g_page.rowBytes / 4 - 1, 0, g_staves.data(), &staveCount,
                      items.data(), &itemCount, lines.data(), &lineCount);
        g_texts = itemCount + lineCount;
    }
}
void BM_TextPass(benchmark::State& state) {
    TextPass(state, false);
}
void BM_TextPassFirstPage(benchmark::State& state) {
    TextPass(state, true);
}
BENCHMARK(BM_TextPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_TextPassFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

double EngineProgramSeconds(const fs::path& folder) {
    return BestOfThreeSeconds({"tesseract", "page.pbm", "-", "--psm", "3"}, folder, /*quiet=*/true);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path source = fs::absolute(fs::path(__FILE__).parent_path() / ".." / ".." / "..");
    const fs::path pages = source / "recognition" / "ocr" / "tests" / "pages";
    g_page = ReadOneBitTiff((pages / "43f.tif").string());
    std::ifstream in(pages / "43f.staves", std::ios::binary);
    uint8_t bytes[kStaveRecordSize];
    while (in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
        g_staves.push_back(StaveRecord_Decode(bytes));
    }
    if (g_page.width == 0 || g_staves.empty()) {
        std::fprintf(stderr, "the page 43f or its staves could not be read\n");
        return 1;
    }
    char pattern[] = "/tmp/tessarelle-ocr-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 1;
    }
    const fs::path folder = pattern;
    // The reference reads the page as rendered; the pass reads the working copy without stave lines.
    WritePbm(g_page, (folder / "page.pbm").string());
    ocr_test::EraseStaveLines(g_page.rows.data(), g_page.rowBytes, g_page.width, g_page.height,
                              g_staves.data(), int32_t(g_staves.size()));

    Roots_SetResources((source / "resources").string());
    if (!OutlineStepTable_Load()) {
        std::fprintf(stderr, "the outline step table could not be read\n");
        return 1;
    }
    ScanOcrLanguages();
    RecogPageImage.width = g_page.width;
    RecogPageImage.height = g_page.height;
    RecogPageImage.resolution = 300;
    RecogState.running = true;  // no key polls, as on the recognition task
    TextPassServices.postProgress = NoProgress;
    TextPassServices.pollUserCancel = NoCancel;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.Time("BM_TextPass") / 1000.0;
    const double firstPage = reporter.Time("BM_TextPassFirstPage") / 1000.0;
    std::printf("page 43f, %d x %d at 300 dpi: %d texts stored\n", g_page.width, g_page.height, g_texts);
    // One thread for the reference as for the pass.
    setenv("OMP_THREAD_LIMIT", "1", 1);
    const double reference = EngineProgramSeconds(folder);
    if (reference <= 0) {
        std::printf("tesseract could not be run: no reference time\n");
    } else if (pass > 0) {
        std::printf("OMP_THREAD_LIMIT=1 tesseract page.pbm - --psm 3: %.3f s\n", reference);
        std::printf("text pass / whole-page OCR: %.3f (first page of a run, loading the engine: %.3f)\n",
                    pass / reference, firstPage / reference);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
