// Speed of taking a page into the page store: the 300 dpi A4 one-bit sample page (CCITT group 4 TIFF) is
// loaded into the page sprite area and stored as a page (packed page image file and page index), and
// compared with libtiff alone decoding the same file, measured in the same run. The documents folder is
// a temporary one. Usage: page_store_benchmark [benchmark flags] [picture.tif]
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/page_store/page_file_name.h"
#include "documents/page_store/page_store.h"
#include "documents/pictures/sprite_area.h"
#include "documents/pictures/sprite_support.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "foundation/text/wide_adapters.h"
#include "platform/roots/roots.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

std::string g_picture;

std::u16string U16(const std::string& utf8) {
    std::u16string text;
    Path_FromFileSystem(utf8, &text);
    return text;
}

void BM_LibtiffDecode(benchmark::State& state) {
    Tiff_Quiet();
    std::vector<uint8_t> strip;
    for (auto _ : state) {
        TIFF* tiff = TIFFOpen(g_picture.c_str(), "r");
        if (tiff == nullptr) {
            state.SkipWithError("the picture did not open");
            break;
        }
        strip.resize(static_cast<size_t>(TIFFStripSize(tiff)));
        const tstrip_t strips = TIFFNumberOfStrips(tiff);
        for (tstrip_t s = 0; s < strips; ++s) {
            benchmark::DoNotOptimize(TIFFReadEncodedStrip(tiff, s, strip.data(), -1));
        }
        TIFFClose(tiff);
    }
}
BENCHMARK(BM_LibtiffDecode)->Unit(benchmark::kMillisecond);

// Measures and loads the picture into the page sprite area, then stores it as a new page; the page is
// deleted again between rounds, so that every round writes a new page image file and an index of one
// record.
void BM_LoadAndStorePage(benchmark::State& state) {
    const std::u16string path = U16(g_picture);
    u16copy_bounded(PageFileName, kPathCapacity, path.c_str());
    for (auto _ : state) {
        int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
        TiffPageIndex = 0;
        if (Sprite_PreLoad(path.c_str(), &size, &width, &height, &mode, &resolution, 0) != nullptr ||
            !Mem_Alloc(&PageSpriteArea, long(size) + 8)) {
            state.SkipWithError("the picture could not be measured");
            break;
        }
        static_cast<sprite_areainfo*>(PageSpriteArea)->size = size + 8;
        if (Sprite_Load(static_cast<sprite_areainfo*>(PageSpriteArea), path.c_str(), 0) != nullptr) {
            state.SkipWithError("the picture did not load");
            break;
        }
        AddScannedPage(true);
        if (PageTable.count != 1) {
            state.SkipWithError("the page was not stored");
            break;
        }
        // A new page is always a new file: the stored one goes, outside the timing.
        state.PauseTiming();
        DeleteStoredPage(0, false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndStorePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_picture =
        argc > 1
            ? argv[1]
            : (fs::path(__FILE__).parent_path().parent_path().parent_path() / "samples/page.tif").string();
    char pattern[] = "/tmp/tessarelle-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 1;
    }
    Roots_SetDataHome(pattern);
    File_InitFolders();
    MusicPages_Setup(false);
    ReadPagesIndex();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double store = reporter.Time("BM_LoadAndStorePage");
    const double decode = reporter.Time("BM_LibtiffDecode");
    if (store > 0 && decode > 0) {
        std::printf("picture %s\n", g_picture.c_str());
        std::printf("load into the sprite area and store as a page / libtiff decode: %.2f\n", store / decode);
    }
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return 0;
}
