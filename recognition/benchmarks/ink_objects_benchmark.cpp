// Speed of the ink object tracer: the whole 300 dpi render of a real score page (the MusicXML test suite's
// 01a, engraved with LilyPond) traced with the text finder's limits, against ImageMagick labelling the
// 8-connected components of the same page, measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "recognition/page_image_holder.h"
#include "recognition/reading/ink_objects.h"
#include "recognition/recog_state.h"
#include "tools/benchmark_support/ratio_reporter.h"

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
    return BestOfThreeSeconds({"convert", pbm.string(), "-connected-components", "8", "null:"}, g_folder,
                              /*quiet=*/true);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path source = fs::absolute(fs::path(__FILE__).parent_path() / ".." / "..");
    // The public test suite kept in the tree (TESSARELLE_CORPUS names another copy of it).
    fs::path suite = source / "tools" / "musicxml_corpus" / "testsuite";
    if (const char* named = std::getenv("TESSARELLE_CORPUS")) {
        suite = named;
    }
    const fs::path score = suite / "01a-Pitches-Pitches.xml";
    char pattern[] = "/tmp/tessarelle-trace-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    g_folder = pattern;
    // The page as the engraver renders it at 300 dpi, made two-level for both readers.
    if (!RunProgram({"musicxml2ly", "-o", "page.ly", score.string()}, g_folder, /*quiet=*/true) ||
        !RunProgram({"lilypond", "--png", "-dresolution=300", "-o", "page", "page.ly"}, g_folder,
                    /*quiet=*/true)) {
        std::fprintf(stderr, "the page could not be engraved (musicxml2ly and lilypond are needed)\n");
        return 1;
    }
    const fs::path png =
        fs::exists(g_folder / "page.png") ? g_folder / "page.png" : g_folder / "page-page1.png";
    const fs::path pbm = g_folder / "page.pbm";
    if (!RunProgram({"convert", png.string(), "-threshold", "50%", pbm.string()}, g_folder, /*quiet=*/true) ||
        !ReadPbm(pbm, &g_page)) {
        std::fprintf(stderr, "the page could not be converted\n");
        return 1;
    }
    InitRunScanTable();
    std::ifstream table(source / "resources" / "otable", std::ios::binary);
    table.read(reinterpret_cast<char*>(OutlineStepTable), kOutlineStepTableBytes);
    RecogPageImage.resolution = kResolution;
    RecogState.running = true;  // no key polls, as on the recognition task

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double trace = reporter.Time("BM_TracePage") / 1000.0;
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
