// Speed of the ink object tracer: the whole 300 dpi render of a real score page (the MusicXML test suite's
// 01a, engraved with LilyPond) traced with the text finder's limits, against ImageMagick labelling the
// 8-connected components of the same page, measured in the same run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "recognition/page_image_holder.h"
#include "recognition/reading/ink_objects.h"
#include "recognition/recog_state.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kResolution = 300;
constexpr int kBoxes = 6000;

struct Page {
    int width = 0, height = 0, rowWords = 0;
    std::vector<uint8_t> bytes;
};
Page g_page;
fs::path g_folder;
int g_found = 0;

bool Run(std::vector<std::string> args, const fs::path& folder) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    const std::string cwd = fs::current_path().string();
    fs::current_path(folder);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A raw PBM (P4): rows of bits, 1 black, the leftmost pixel in the high bit.
bool ReadPbm(const fs::path& path, Page* page) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> page->width >> page->height;
    in.get();
    if (magic != "P4" || page->width <= 0 || page->height <= 0)
        return false;
    const int pbmRow = (page->width + 7) / 8;
    page->rowWords = (page->width + 31) / 32;
    page->bytes.assign(size_t(page->rowWords) * 4 * page->height, 0);
    std::vector<uint8_t> row(static_cast<size_t>(pbmRow));
    for (int y = 0; y < page->height; ++y) {
        in.read(reinterpret_cast<char*>(row.data()), pbmRow);
        for (int b = 0; b < pbmRow; ++b) {
            uint8_t reversed = 0;
            for (int k = 0; k < 8; ++k)
                reversed |= ((row[size_t(b)] >> (7 - k)) & 1) << k;
            page->bytes[size_t(y) * page->rowWords * 4 + size_t(b)] = reversed;
        }
    }
    return bool(in);
}

void BM_TracePage(benchmark::State& state) {
    std::vector<InkObjectBox> boxes(kBoxes);
    for (auto _ : state) {
        InkTraceParams = InkTraceParamsRecord{};
        const int margin = kResolution / 50;
        InkTraceParams.left = margin;
        InkTraceParams.top = margin;
        InkTraceParams.right = g_page.width - margin;
        InkTraceParams.bottom = g_page.height - margin;
        InkTraceParams.maxWidth = kResolution;
        InkTraceParams.maxHeight = kResolution / 4;
        InkTraceParams.stepLimit = 3 * (kResolution + kResolution / 4);
        InkTraceParams.found = boxes.data();
        InkTraceParams.foundCapacity = kBoxes;
        InkTraceParams.stepTable = OutlineStepTable;
        InkTraceParams.imageWidth = g_page.width;
        InkTraceParams.imageHeight = g_page.height;
        InkObjects_Trace(nullptr, DirectionClassTable, g_page.rowWords, g_page.bytes.data());
        g_found = InkTraceParams.foundCount;
    }
}
BENCHMARK(BM_TracePage)->Unit(benchmark::kMillisecond)->UseRealTime();

double ImageMagickSeconds(const fs::path& pbm) {
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!Run({"convert", pbm.string(), "-connected-components", "8", "null:"}, g_folder))
            return 0;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path source = fs::path(__FILE__).parent_path() / ".." / "..";
    // The corpus beside the checkout (TESSARELLE_CORPUS names another).
    fs::path corpus = source / ".." / "shared" / "corpus";
    if (const char* named = std::getenv("TESSARELLE_CORPUS")) {
        corpus = named;
    } else if (!fs::exists(corpus)) {
        corpus = source / ".." / ".." / "shared" / "corpus";
    }
    const fs::path score = corpus / "musicxml-testsuite" / "01a-Pitches-Pitches.xml";
    char pattern[] = "/tmp/tessarelle-trace-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    g_folder = pattern;
    // The page as the engraver renders it at 300 dpi, made two-level for both readers.
    if (!Run({"musicxml2ly", "-o", "page.ly", score.string()}, g_folder) ||
        !Run({"lilypond", "--png", "-dresolution=300", "-o", "page", "page.ly"}, g_folder)) {
        std::fprintf(stderr, "the page could not be engraved (musicxml2ly and lilypond are needed)\n");
        return 1;
    }
    const fs::path png =
        fs::exists(g_folder / "page.png") ? g_folder / "page.png" : g_folder / "page-page1.png";
    const fs::path pbm = g_folder / "page.pbm";
    if (!Run({"convert", png.string(), "-threshold", "50%", pbm.string()}, g_folder) ||
        !ReadPbm(pbm, &g_page)) {
        std::fprintf(stderr, "the page could not be converted\n");
        return 1;
    }
    InitRunScanTable();
    std::ifstream table(source / "resources" / "otable", std::ios::binary);
    table.read(reinterpret_cast<char*>(OutlineStepTable), kOutlineStepTableBytes);
    RecogPageImage.resolution = kResolution;
    RecogState.running = true;  // no key polls, as on the recognition task

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double trace = reporter.times["BM_TracePage"] / 1000.0;
    std::printf("page %d x %d at %d dpi: %d objects traced\n", g_page.width, g_page.height, kResolution,
                g_found);
    const double reference = ImageMagickSeconds(pbm);
    if (reference <= 0) {
        std::printf("ImageMagick's convert failed: no reference time\n");
    } else if (trace > 0) {
        std::printf("convert page.pbm -connected-components 8 null:: %.3f s\n", reference);
        std::printf("tracer / ImageMagick: %.4f (%.1f times faster)\n", trace / reference, reference / trace);
    }
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
    return 0;
}
