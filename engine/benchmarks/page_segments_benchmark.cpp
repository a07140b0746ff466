// Speed of loading a page into the engine: a 300 dpi A4 one-bit page is loaded into the engine's page
// image, which builds its vertical segments, and compared with a plain pass that counts the page's black
// pixels, measured in the same run. Two pages: one generated here (twelve staves of five lines with
// noteheads, stems and beams) and the engraved sample page shipped in samples/.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/page/one_bit_page_image.h"
#include "engine/page/vertical_segments.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

constexpr int kWidth = 2480;   // 210 mm at 300 dpi
constexpr int kHeight = 3508;  // 297 mm

struct Page {
    int words = (kWidth + 31) / 32;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(words) * kHeight, 0);

    void Set(int y, int x) {
        if (y >= 0 && y < kHeight && x >= 0 && x < kWidth) {
            pixels[static_cast<size_t>(y) * words + x / 32] |= uint32_t{1} << (x % 32);
        }
    }
    void Box(int top, int left, int height, int width) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                Set(y, x);
            }
        }
    }
};

const Page& SyntheticPage() {
    static const Page page = [] {
        Page p;
        std::mt19937 random(300);
        const int space = 24, left = 150, right = kWidth - 150;
        for (int stave = 0; stave < 12; ++stave) {
            const int top = 220 + stave * 270;
            for (int line = 0; line < 5; ++line) {
                p.Box(top + line * space, left, 3, right - left);
            }
            p.Box(top, left, 4 * space + 3, 4);  // bar lines
            p.Box(top, right - 4, 4 * space + 3, 4);
            for (int x = left + 120; x < right - 60; x += 34 + static_cast<int>(random() % 30)) {
                const int centre = top + static_cast<int>(random() % 9) * space / 2;
                for (int dy = -10; dy <= 10; ++dy) {  // a notehead: a filled ellipse 28 x 21
                    for (int dx = -14; dx <= 14; ++dx) {
                        if (dx * dx * 100 + dy * dy * 178 <= 19600) {
                            p.Set(centre + dy, x + dx);
                        }
                    }
                }
                const bool up = random() % 2 == 0;
                p.Box(up ? centre - 80 : centre, up ? x + 12 : x - 14, 80, 3);  // stem
                if (random() % 3 == 0) {
                    p.Box(up ? centre - 80 : centre + 72, up ? x + 12 : x - 14, 9, 40);  // beam
                }
            }
        }
        return p;
    }();
    return page;
}

// The sample page, read with libtiff into the engine's row form (pixel x at bit x mod 32 of word x / 32,
// 1 for ink); empty when it cannot be read or is not an A4 one-bit page at 300 dpi.
const Page& SamplePage() {
    static const Page page = [] {
        Page p;
        const std::string path =
            (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "samples" / "page.tif").string();
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        if (tiff == nullptr) {
            p.pixels.clear();
            return p;
        }
        uint32_t width = 0, height = 0;
        uint16_t bits = 0, photometric = PHOTOMETRIC_MINISWHITE;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tiff)));
        bool ok = width == kWidth && height == kHeight && bits == 1 && row.size() * 8 >= kWidth;
        // One bits are ink when the smallest value is white; a page stored the other way round is turned.
        const uint8_t flip = photometric == PHOTOMETRIC_MINISWHITE ? 0x00 : 0xFF;
        for (uint32_t y = 0; ok && y < height; ++y) {
            ok = TIFFReadScanline(tiff, row.data(), y, 0) == 1;
            for (int x = 0; ok && x < kWidth; ++x) {
                if ((((row[x / 8] ^ flip) >> (7 - x % 8)) & 1) != 0) {
                    p.Set(static_cast<int>(y), x);
                }
            }
        }
        TIFFClose(tiff);
        if (!ok) {
            p.pixels.clear();
        }
        return p;
    }();
    return page;
}

void LoadPageAndBuildSegments(benchmark::State& state, const Page& page) {
    if (page.pixels.empty()) {
        state.SkipWithError("the page could not be read");
        return;
    }
    const auto* pixels = reinterpret_cast<const uint8_t*>(page.pixels.data());
    for (auto _ : state) {
        if (EngineLoadPageImage(pixels, kWidth, kHeight, 0) != nullptr) {
            state.SkipWithError("the page did not load");
            break;
        }
        benchmark::DoNotOptimize(Vertsegs_Count());
        EngineFreePageImage();
        Vertsegs_Free();
    }
}

void BM_LoadPageAndBuildSegments(benchmark::State& state) {
    LoadPageAndBuildSegments(state, SyntheticPage());
}
BENCHMARK(BM_LoadPageAndBuildSegments)->Unit(benchmark::kMicrosecond);

void BM_LoadSamplePageAndBuildSegments(benchmark::State& state) {
    LoadPageAndBuildSegments(state, SamplePage());
}
BENCHMARK(BM_LoadSamplePageAndBuildSegments)->Unit(benchmark::kMicrosecond);

void BM_CountBlackPixels(benchmark::State& state) {
    const Page& page = SyntheticPage();
    for (auto _ : state) {
        int64_t black = 0;
        for (uint32_t word : page.pixels) {
            black += std::popcount(word);
        }
        benchmark::DoNotOptimize(black);
    }
}
BENCHMARK(BM_CountBlackPixels)->Unit(benchmark::kMicrosecond);

// The same count with a 64-bit bit-twiddling population count that the compiler inlines: the fastest
// plain pass on a machine whose build does not assume a population-count instruction.
void BM_CountBlackPixelsInline(benchmark::State& state) {
    const Page& page = SyntheticPage();
    const size_t pairs = page.pixels.size() / 2;
    for (auto _ : state) {
        int64_t black = 0;
        for (size_t i = 0; i < pairs; ++i) {
            uint64_t v = uint64_t{page.pixels[2 * i]} | uint64_t{page.pixels[2 * i + 1]} << 32;
            v = v - ((v >> 1) & 0x5555555555555555ull);
            v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
            v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
            black += static_cast<int64_t>((v * 0x0101010101010101ull) >> 56);
        }
        if (page.pixels.size() % 2 != 0) {
            black += std::popcount(page.pixels.back());
        }
        benchmark::DoNotOptimize(black);
    }
}
BENCHMARK(BM_CountBlackPixelsInline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.Time("BM_CountBlackPixels");
    const double inlined = reporter.Time("BM_CountBlackPixelsInline");
    const double count = plain > 0 && inlined > 0 ? std::min(plain, inlined) : std::max(plain, inlined);
    // Both pages have the same size, so one count serves as the reference for both.
    struct Measured {
        const char* name;
        const Page& page;
        double load;
    };
    const Measured pages[] = {
        {"generated page", SyntheticPage(), reporter.Time("BM_LoadPageAndBuildSegments")},
        {"sample page (samples/page.tif)", SamplePage(), reporter.Time("BM_LoadSamplePageAndBuildSegments")},
    };
    for (const Measured& m : pages) {
        if (m.load <= 0 || count <= 0 || m.page.pixels.empty()) {
            continue;
        }
        EngineLoadPageImage(reinterpret_cast<const uint8_t*>(m.page.pixels.data()), kWidth, kHeight, 0);
        std::printf("%s: %d x %d, %d vertical segments\n", m.name, kWidth, kHeight, Vertsegs_Count());
        std::printf("%s: load and segments / black pixel count (the faster count): %.2f\n", m.name,
                    m.load / count);
        EngineFreePageImage();
        Vertsegs_Free();
    }
    benchmark::Shutdown();
    return 0;
}
