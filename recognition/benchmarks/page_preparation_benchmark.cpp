// Speed of page preparation: a 300 dpi A4 grey page of real engraved music, turned 1.5 degrees, is
// prepared (grey conversion, skew measurement, rotation, clean-up) and compared with ImageMagick
// deskewing and thresholding the same page, measured in the same run. The page is built from the small
// test picture (150 dpi, three systems): doubled in size and stacked to fill the sheet.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/pictures/sprite_area.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "recognition/page_image_holder.h"
#include "recognition/page_preparation.h"
#include "shell/scan_settings.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

// Builds a grey page, writes it as a JPEG in a temporary folder and times its preparation with and
// without decoding that JPEG. Setup keeps the decoded page for the whole run; each timed pass
// hands a fresh image to the globals LoadedImage and PageSpriteArea, which the preparation works
// on. main must fill Setup before the benchmarks run, and afterwards sets their times against
// ImageMagick on the same file.
constexpr int kWidth = 2480;   // 210 mm at 300 dpi
constexpr int kHeight = 3508;  // 297 mm
constexpr int kResolution = 300;

namespace fs = std::filesystem;

std::u16string U16(const std::string& utf8) {
    std::u16string text;
    Path_FromFileSystem(utf8, &text);
    return text;
}

// Loads a picture file into a new sprite area held by anchor.
bool LoadArea(const std::string& path, void** anchor) {
    const std::u16string name = U16(path);
    int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
    // The first call supplies the size needed for the block; a non-null result from either sprite
    // call counts as failure.
    if (Sprite_PreLoad(name.c_str(), &size, &width, &height, &mode, &resolution, 0) != nullptr ||
        !Mem_Alloc(anchor, size + 8)) {
        return false;
    }
    auto* area = static_cast<sprite_areainfo*>(*anchor);
    area->size = size + 8;
    return Sprite_Load(area, name.c_str(), 0) == nullptr;
}

// The A4 page: the test picture doubled (bilinear) and repeated down the sheet on white.
std::vector<uint8_t> BuildPage(const std::string& fixture) {
    void* small = nullptr;
    // Pixels to the right of the doubled picture keep this value, since the loop below stops at
    // the picture's edge.
    std::vector<uint8_t> page(size_t(kWidth) * kHeight, 209);
    if (!LoadArea(fixture, &small)) {
        return {};
    }
    auto* area = static_cast<sprite_areainfo*>(small);
    sprite_info info;
    Sprite_ReadInfo(area, area->sprite.name, &info);
    // The header holds the row width in four-byte words less one: a field of 309 gives rows of
    // 1240 bytes.
    const int stride = (area->sprite.width + 1) * 4;
    const uint8_t* rows = Sprite_Pixels(area);
    const int tileHeight = info.height * 2;
    for (int y = 0; y < kHeight; ++y) {
        // Source rows repeat every tileHeight rows. With a picture 500 rows high, y = 999 gives
        // 499.5, held to the last row 499, and y = 1000 starts again at row 0.
        const double sy = std::min((y % tileHeight) / 2.0, info.height - 1.0);
        const int y0 = int(sy);
        const int y1 = std::min(y0 + 1, info.height - 1);
        const double fy = sy - y0;
        for (int x = 0; x < std::min(kWidth, info.width * 2); ++x) {
            // Each source pixel covers two output pixels: x = 3 gives 1.5, so pixels 1 and 2 count
            // half each. The limits on sx and x1 keep the last column from reading past the row.
            const double sx = std::min(x / 2.0, info.width - 1.0);
            const int x0 = int(sx);
            const int x1 = std::min(x0 + 1, info.width - 1);
            const double fx = sx - x0;
            const double v = (1 - fx) * (1 - fy) * rows[y0 * stride + x0] +
                             fx * (1 - fy) * rows[y0 * stride + x1] + (1 - fx) * fy * rows[y1 * stride + x0] +
                             fx * fy * rows[y1 * stride + x1];
            // The four weights add up to 1, so v stays within 0 to 255 and adding a half rounds it
            // without overflowing the byte.
            page[size_t(y) * kWidth + size_t(x)] = uint8_t(v + 0.5);
        }
    }
    Mem_Free(&small);
    return page;
}

bool WriteJpeg(const std::string& path, const std::vector<uint8_t>& page) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the colour space set above and reset the density fields, so this call
    // has to stand between the two.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    // Unit 1 means dots per inch, so the file itself carries the 300 dpi.
    cinfo.density_unit = 1;
    cinfo.X_density = kResolution;
    cinfo.Y_density = kResolution;
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both picks the row and ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(page.data() + size_t(cinfo.next_scanline) * kWidth);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

struct Setup {
    fs::path folder;
    std::string jpeg;
    void* loaded = nullptr;  // the decoded page, copied into LoadedImage for each run
    long loadedBytes = 0;
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// Prepares a fresh copy of the decoded page, so the timed work includes the copying but no JPEG
// decoding. The previous input and result are freed before the globals are used again.
void PrepareOnce() {
    Setup& s = TheSetup();
    void* copy = nullptr;
    Mem_Alloc(&copy, s.loadedBytes);
    std::memcpy(copy, s.loaded, size_t(s.loadedBytes));
    Mem_Free(&LoadedImage);
    LoadedImage = copy;
    Mem_Free(&PageSpriteArea);
    ScanSettings.resolution = kResolution;
    if (!PreparePageImage(256, false)) {
        std::fprintf(stderr, "the page was not prepared\n");
    }
}

void BM_PreparePage(benchmark::State& state) {
    for (auto _ : state) {
        PrepareOnce();
    }
}
BENCHMARK(BM_PreparePage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decodes the JPEG anew in every pass; the new block then belongs to LoadedImage and is freed by
// the next pass or at the end of main.
void BM_LoadAndPreparePage(benchmark::State& state) {
    for (auto _ : state) {
        void* area = nullptr;
        LoadArea(TheSetup().jpeg, &area);
        Mem_Free(&LoadedImage);
        LoadedImage = area;
        Mem_Free(&PageSpriteArea);
        ScanSettings.resolution = kResolution;
        PreparePageImage(256, false);
    }
}
BENCHMARK(BM_LoadAndPreparePage)->Unit(benchmark::kMillisecond)->UseRealTime();

// ImageMagick on the same page, started without a shell; 0 when convert is not installed or fails.
double ImageMagickSeconds(const std::string& jpeg, const fs::path& folder) {
    const std::string out = (folder / "out.pbm").string();
    // convert applies these in order: the page is straightened in grey, +repage drops the canvas
    // offset this leaves, and only then is it made two-level.
    const std::vector<std::string> args = {"convert", jpeg,         "-deskew", "40%",
                                           "+repage", "-threshold", "50%",     out};
    return BestOfThreeSeconds(args);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The test picture is found from this source file's own path, so the source tree must be
    // present at run time.
    const fs::path source = fs::absolute(fs::path(__FILE__).parent_path());
    const std::string fixture = (source / ".." / "tests" / "data" / "skewed_grey_page.jpg").string();
    Setup& s = TheSetup();
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/tessarelle-prep-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    s.folder = pattern;
    s.jpeg = (s.folder / "page.jpg").string();
    const std::vector<uint8_t> page = BuildPage(fixture);
    // The page is read back from the JPEG, so PrepareOnce starts from the same compressed picture
    // that ImageMagick reads.
    if (page.empty() || !WriteJpeg(s.jpeg, page) || !LoadArea(s.jpeg, &s.loaded)) {
        std::fprintf(stderr, "the test page %s could not be made\n", fixture.c_str());
        return 1;
    }
    s.loadedBytes = Mem_Size(&s.loaded);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both benchmarks are registered in milliseconds; the division gives seconds, as the reference
    // has: 250 becomes 0.25.
    const double prepare = reporter.Time("BM_PreparePage") / 1000.0;
    const double loadAndPrepare = reporter.Time("BM_LoadAndPreparePage") / 1000.0;
    // One more run outside the timing leaves a prepared page to report on, even when a filter on
    // the command line skipped the benchmarks.
    PrepareOnce();
    std::printf("page %d x %d grey at %d dpi, prepared to %d x %d one-bit\n", kWidth, kHeight, kResolution,
                ShownPageImage.width, ShownPageImage.height);
    const double reference = ImageMagickSeconds(s.jpeg, s.folder);
    if (reference <= 0) {
        std::printf("ImageMagick's convert is not installed (or failed): no reference time\n");
    } else {
        std::printf("ImageMagick convert -deskew 40%% +repage -threshold 50%%: %.3f s\n", reference);
        // A benchmark without a time is left out, as the speed-up divides by it.
        if (prepare > 0) {
            std::printf("preparation / ImageMagick: %.3f (%.1f times faster)\n", prepare / reference,
                        reference / prepare);
        }
        if (loadAndPrepare > 0) {
            std::printf("JPEG load and preparation / ImageMagick: %.3f (%.1f times faster)\n",
                        loadAndPrepare / reference, reference / loadAndPrepare);
        }
    }
    Mem_Free(&s.loaded);
    Mem_Free(&LoadedImage);
    Mem_Free(&PageSpriteArea);
    std::error_code ignored;
    // With an error code passed, a folder that cannot be removed raises no exception.
    fs::remove_all(s.folder, ignored);
    benchmark::Shutdown();
    return 0;
}
