// Speed of the note values and the page's rhythm correction on a real engraved 300 dpi page (23b, tuplets
// in several styles, stages/values/tests/data/23b.tif). The page is read the whole way as the read command
// reads it, and only the time spent in the note-value stage of each stave group and in the rhythm
// correction of each bar at the page's end counts. The reference, measured in the same run, is ImageMagick
// thresholding the same page and opening it with a tall rectangle, one thread
// (`MAGICK_THREAD_LIMIT=1 convert page.png -colorspace Gray -threshold 50% -morphology Open rectangle:1x25
// out.pbm`). The ratio printed at the end is the stages' time over the reference's; the aim is a tenth.
// The page is found from this file's path as the compiler gives it: run it from the build folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "assembly/angle_tables.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_lock.h"
#include "documents/page_store/page_store_services.h"
#include "engine/engine_driver.h"
#include "engine/staves/staff_finder.h"
#include "foundation/files/paths.h"
#include "platform/roots/roots.h"
#include "platform/toolbox/headless_toolbox.h"
#include "recognition/reading/read_command.h"
#include "recognition/reading/reading_steps.h"
#include "recognition/reading/stave_group.h"
#include "recognition/staves/stave_finding.h"
#include "recognition/templates/recognition_data.h"
#include "score/staves/stave_services.h"
#include "stages/writing/group_writer.h"
#include "tools/benchmark_support/convert_reference.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kPage = fs::path(__FILE__).parent_path() / ".." / "tests" / "data" / "23b.tif";

// Time spent inside the two timed steps since the last reset, and how often each ran.
struct Timed {
    Clock::duration spent{};
    int groups = 0;
    int bars = 0;
};
Timed g_timed;

StaveGroupHooks::Stage g_noteValues = nullptr;
int32_t (*g_pageBar)(int, int32_t, int32_t, int32_t, int32_t, int32_t, int) = nullptr;

bool TimedNoteValues(StaveGroupContext* group) {
    const auto start = Clock::now();
    const bool ok = g_noteValues == nullptr || g_noteValues(group);
    g_timed.spent += Clock::now() - start;
    ++g_timed.groups;
    return ok;
}

int32_t TimedPageBar(int slot, int32_t start, int32_t end, int32_t firstMark, int32_t numerator,
                     int32_t denominatorCode, int staveSlot) {
    const auto begin = Clock::now();
    const int32_t newEnd = g_pageBar(slot, start, end, firstMark, numerator, denominatorCode, staveSlot);
    g_timed.spent += Clock::now() - begin;
    ++g_timed.bars;
    return newEnd;
}

// The reading road set up once, in a home of its own (removed at the end), with the two steps wrapped.
struct Reader {
    std::string home;
    bool ready = false;

    Reader() {
        char pattern[] = "/tmp/values-rhythm-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        home = pattern;
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        Roots_SetDataHome(home + "/data");
        auto toolbox = std::make_unique<HeadlessToolbox>();
        Toolbox_Install(std::move(toolbox));
        PageStoreServices.findStaves = FindStavesForPageStore;
        StaveServices.findstavLineY = Findstav_LineY;
        File_InitFolders();
        MusicPages_Setup(false);
        if (!RecognitionData_Load()) {
            return;
        }
        InitAngleTables();
        PageStore_Lock(nullptr);
        ClearTempFolders();
        ReadPagesIndex();
        Reading_InstallSteps();
        g_noteValues = StaveGroupStages.recogniseNoteValues;
        StaveGroupStages.recogniseNoteValues = TimedNoteValues;
        g_pageBar = WritingServices.bestCombinationForPage;
        WritingServices.bestCombinationForPage = TimedPageBar;
        ready = g_pageBar != nullptr;
    }
    ~Reader() {
        RecognitionData_Free();
        std::error_code ignored;
        if (!home.empty()) {
            fs::remove_all(home, ignored);
        }
    }
};

Reader& TheReader() {
    static Reader reader;
    return reader;
}

void BM_NoteValuesAndRhythm(benchmark::State& state) {
    Reader& reader = TheReader();
    if (!reader.ready || !fs::exists(kPage)) {
        state.SkipWithError("the page or the recognition data could not be read");
        return;
    }
    const std::string page = fs::absolute(kPage).lexically_normal().string();
    for (auto _ : state) {
        g_timed = Timed{};
        if (ReadCommandLineFiles({page}) != 0 || g_timed.groups == 0 || g_timed.bars == 0) {
            state.SkipWithError("the page was not read");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(g_timed.spent).count());
    }
    state.counters["groups"] = g_timed.groups;
    state.counters["bars"] = g_timed.bars;
}
BENCHMARK(BM_NoteValuesAndRhythm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ConvertThresholdOpen(benchmark::State& state) {
    const auto png = [](const fs::path& folder, std::string* input) {
        *input = (folder / "page.png").string();
        return RunProgram({"convert", fs::absolute(kPage).string(), *input}, {}, true);
    };
    const auto open = [](const std::string& input, const fs::path& folder) {
        return std::vector<std::string>{input,
                                        "-colorspace",
                                        "Gray",
                                        "-threshold",
                                        "50%",
                                        "-morphology",
                                        "Open",
                                        "rectangle:1x25",
                                        (folder / "out.pbm").string()};
    };
    RunConvertReference(state, ConvertReference{"values-rhythm-convert", png, open, false, true});
}
BENCHMARK(BM_ConvertThresholdOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithRatio(
        argc, argv,
        {"BM_NoteValuesAndRhythm", "BM_ConvertThresholdOpen",
         [] { return std::string("23b: note values and rhythm correction / convert threshold and opening"); },
         3, "0.1"});
}
