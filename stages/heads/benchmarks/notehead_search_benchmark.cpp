// Speed of the notehead search: every stave of the real engraved 300 dpi page 01a (four systems), its staves
// found and the engine's description read outside the timing, searched as the recognition task searches
// them, against ImageMagick's labelling of the same page's 8-connected components
// (`convert page.pbm -connected-components 8 null:`), measured in the same run. The ratio printed at the
// end is the search's time over the labelling's; the aim is at most one half.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "engine/engine_driver.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "recognition/recog_state.h"
#include "recognition/staves/stave_finding.h"
#include "recognition/templates/template_files.h"
#include "stages/heads/notehead_search.h"
#include "tools/benchmark_support/engraved_page.h"

namespace {

struct ReadPage {
    bool ready = false;
    StaveRecord staves[kMaxPageStaves + 1] = {};
    int32_t count = 0;
};

// The page's staves and the engine's description of it, as the recognition task has them when the
// per-stave stages start.
ReadPage& Prepared() {
    static ReadPage read;
    static bool tried = false;
    if (tried)
        return read;
    tried = true;
    const OneBitPage& page = EngravedPage();
    if (page.width == 0)
        return read;
    RecogState.suppressProgress = true;
    RecogPageBuffer.picture = {page.rows.data(), page.rowBytes, page.width, page.height};
    RecogPageBuffer.pictureInfo = {page.width, page.height, 0};
    RecogPageBuffer.resolution = 300;
    Templates_LoadIfPresent();
    if (!FindStaves(page.rows.data(), page.rowBytes / 4 - 1, page.height - 1, read.staves, &read.count,
                    &RecogPageBuffer) ||
        read.count == 0 || EngineInit() != 0 ||
        EngineLoadPageImage(page.rows.data(), page.width, page.height, 0) != nullptr) {
        return read;
    }
    EngineImportStaves(read.staves, &RecogPageBuffer.lineShapes[0][0][0], read.count, nullptr, nullptr);
    read.ready = EngineReadPage(1.0f, nullptr, nullptr) == 0;
    return read;
}

void BM_NoteheadSearch(benchmark::State& state) {
    ReadPage& read = Prepared();
    if (!read.ready) {
        state.SkipWithError("the page could not be read");
        return;
    }
    const OneBitPage& page = EngravedPage();
    const NoteheadPage bits{page.rows.data(), page.rowBytes, page.width, page.height};
    std::vector<NoteRecord> notes(kNotesAllocated);
    int32_t found = 0;
    int32_t searched = 0;
    for (auto _ : state) {
        int32_t count = 0;
        int32_t first = 0;
        for (int32_t l = 0; l < read.count; ++l) {
            if (l > 0 && read.staves[l].system != read.staves[l - 1].system)
                first = l;
            RecogniseNoteheads(bits, read.staves, &read.count, l, notes.data(), &count, l - first, first);
        }
        found = count;
        searched = 0;
        for (int32_t i = 0; i < count; ++i) {
            searched += notes[size_t(i)].origin == 1 && notes[size_t(i)].doubt <= kDoubtValid ? 1 : 0;
        }
    }
    // The page's notes, and those of them that the pixel search found beside the engine's.
    state.counters["notes"] = found;
    state.counters["searched"] = searched;
}
BENCHMARK(BM_NoteheadSearch)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ConvertConnectedComponents(benchmark::State& state) {
    RunConnectedComponentsReference(state, "notehead-search-bench", {});
}
BENCHMARK(BM_ConvertConnectedComponents)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatio(argc, argv,
                                  {"BM_NoteheadSearch", "BM_ConvertConnectedComponents",
                                   [] {
                                       return PageSizeLabel(EngravedPage().width, EngravedPage().height) +
                                              ": notehead search / connected-component labelling";
                                   },
                                   2, "0.5"},
                                  [] { EngineFreeAll(true); });
}
