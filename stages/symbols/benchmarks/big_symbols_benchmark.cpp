// Speed of the large-symbol stage: every stave of the first page of the test suite's 32a (LilyPond, 300
// dpi; tools/symbol_test_pages/make_symbol_test_pages.sh), its staves found and the engine's description
// read and the stave lines taken out of the working copy outside the timing, swept as the recognition task
// sweeps them, against ImageMagick's verbose labelling of the same page's 8-connected components
// (`convert page.pbm -define connected-components:verbose=true -connected-components 8 null:`), measured in
// the same run. The ratio printed at the end is the stage's time over the labelling's; the aim is at most 1.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "engine/engine_driver.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "recognition/line_removal/stave_line_erasure.h"
#include "recognition/recog_state.h"
#include "recognition/staves/stave_finding.h"
#include "recognition/templates/template_files.h"
#include "stages/symbols/big_symbols.h"
#include "tools/benchmark_support/convert_reference.h"
#include "tools/benchmark_support/one_bit_page.h"

namespace {

// The compiler names this file relative to the build folder, the program's folder's parent, when the
// build is made with relative paths.
const OneBitPage& Page() {
    static const OneBitPage page = [] {
        std::filesystem::path source = __FILE__;
        if (source.is_relative()) {
            std::error_code ec;
            source = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / source;
        }
        return ReadOneBitTiff((source.parent_path() / "data" / "32a.tif").string());
    }();
    return page;
}

struct ReadPage {
    bool ready = false;
    std::vector<uint8_t> copy;  // the working copy with the stave lines taken out, which the stage reads
    StaveRecord staves[kMaxPageStaves + 1] = {};
    int32_t count = 0;
};

// The page's staves and the engine's description of it, as the recognition task has them when the
// per-stave stages start.
ReadPage& Prepared() {
    static ReadPage read;
    static bool tried = false;
    if (tried) {
        return read;
    }
    tried = true;
    const OneBitPage& page = Page();
    if (page.width == 0) {
        return read;
    }
    RecogState.suppressProgress = true;
    RecogPageBuffer.picture = {page.rows.data(), page.rowBytes, page.width, page.height};
    RecogPageBuffer.pictureInfo = {page.width, page.height, 0};
    RecogPageBuffer.resolution = 300;
    Templates_LoadIfPresent();
    if (TemplateStore_Block(8, 16) == nullptr || TemplateStore_Block(8, 16)->records == nullptr ||
        !FindStaves(page.rows.data(), page.rowBytes / 4 - 1, page.height - 1, read.staves, &read.count,
                    &RecogPageBuffer) ||
        read.count == 0 || EngineInit() != 0 ||
        EngineLoadPageImage(page.rows.data(), page.width, page.height, 0) != nullptr) {
        return read;
    }
    EngineImportStaves(read.staves, &RecogPageBuffer.lineShapes[0][0][0], read.count, nullptr, nullptr);
    read.ready = EngineReadPage(1.0f, nullptr, nullptr) == 0;
    read.copy = page.rows;
    for (int32_t l = 0; l < read.count; ++l) {
        Stave_EraseLines(page.rows.data(), read.copy.data(), nullptr, page.rowBytes / 4 - 1, 0, read.staves,
                         read.count, l);
    }
    return read;
}

void BM_BigSymbolStage(benchmark::State& state) {
    ReadPage& read = Prepared();
    if (!read.ready) {
        state.SkipWithError("the page could not be read");
        return;
    }
    const OneBitPage& page = Page();
    const BitPage bits{read.copy.data(), page.rowBytes / 4 - 1, page.width, page.height};
    std::vector<SymbolRecord> symbols(kSymbolsAllocated);
    std::vector<NoteRecord> notes(kNotesAllocated);
    int32_t found = 0;
    for (auto _ : state) {
        int32_t count = 0;
        int32_t noteCount = 0;
        int32_t first = 0;
        for (int32_t l = 0; l < read.count; ++l) {
            if (l > 0 && read.staves[l].system != read.staves[l - 1].system) {
                first = l;
            }
            RecogniseBigSymbols(bits, read.staves, read.count, l, symbols.data(), &count, l - first,
                                notes.data(), &noteCount, first);
        }
        found = count;
    }
    state.counters["staves"] = read.count;
    state.counters["symbols"] = found;
}
BENCHMARK(BM_BigSymbolStage)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    // The verbose labelling prints every component; its output goes nowhere.
    RunConnectedComponentsReference(state, "big-symbols-bench", Page(),
                                    {"-define", "connected-components:verbose=true"}, true);
}
BENCHMARK(BM_ConvertConnectedComponents)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatio(argc, argv,
                                  {"BM_BigSymbolStage", "BM_ConvertConnectedComponents",
                                   [] {
                                       return PageSizeLabel(Page().width, Page().height) +
                                              ": large-symbol stage / connected-component labelling";
                                   },
                                   2, "1"},
                                  [] { EngineFreeAll(true); });
}
