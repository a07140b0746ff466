// Speed of the handwritten line removal: the lines of every stave of a real engraved 300 dpi A4 page
// (2,480 x 3,508), by the pixel-map method with its clean-up walk and by the marked-page method, against
// ImageMagick taking off every horizontal run of 101 pixels or more (a morphological opening, added back
// to the page) in the same run. The ratios printed at the end are each method's time over ImageMagick's;
// the aim is 0.1 or less.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "recognition/recog_state.h"
#include "score/staves/stave_records.h"
#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

struct Page : OneBitPage {
    std::vector<StaveRecord> staves;
};

// The page, and its staves as the rows more than half inked show them, five lines a stave.
const Page& RealPage() {
    // A function-local static runs this once, so decoding and stave finding happen on the first
    // call and stay out of the timed loops, which fetch the page beforehand.
    static const Page page = [] {
        Page p;
        const std::string path = (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / ".." /
                                  "engine" / "staves" / "tests" / "data" / "01a.tif")
                                     .string();
        static_cast<OneBitPage&>(p) = ReadOneBitTiff(path);
        std::vector<int32_t> rowInk(size_t(p.height), 0);
        for (int32_t y = 0; y < p.height; ++y) {
            for (int32_t b = 0; b < (p.width + 7) / 8; ++b) {
                rowInk[size_t(y)] += std::popcount(p.rows[size_t(y) * size_t(p.rowBytes) + size_t(b)]);
            }
        }
        std::vector<std::pair<int32_t, int32_t>> lines;
        for (int32_t y = 0; y < p.height; ++y) {
            // A line starts at a row over half ink whose upper neighbour is not, so a line several
            // rows thick gives one entry. At 2,480 columns a row needs at least 1,241 ink pixels.
            if (rowInk[size_t(y)] * 2 > p.width && (y == 0 || rowInk[size_t(y - 1)] * 2 <= p.width)) {
                int32_t end = y;
                while (end + 1 < p.height && rowInk[size_t(end + 1)] * 2 > p.width) {
                    ++end;
                }
                lines.push_back({y, end});
            }
        }
        // Lines are grouped in fives from the top and a remainder is dropped: 12 lines give staves
        // starting at entries 0 and 5, and the last two go unused.
        for (size_t s = 0; s + 4 < lines.size(); s += 5) {
            StaveRecord r{};
            const int32_t top = (lines[s].first + lines[s].second) / 2;
            auto ink = [&](int32_t x) {
                return (p.rows[size_t(top) * size_t(p.rowBytes) + size_t(x / 8)] >> (x % 8) & 1) != 0;
            };
            // The stave's ends are the outermost ink pixels on the middle row of its top line;
            // right is inclusive here but is stored as one past the last ink column.
            int32_t left = 0, right = p.width - 1;
            while (left < p.width && !ink(left)) {
                ++left;
            }
            while (right > 0 && !ink(right)) {
                --right;
            }
            r.leftX = int16_t(left), r.rightX = int16_t(right + 1);
            r.topY = int16_t(top), r.bottomY = int16_t((lines[s + 4].first + lines[s + 4].second) / 2);
            // The thickness counts both end rows: a top line on rows 400 to 403 gives 4, with topY
            // at 401.
            r.lines = 5, r.valueB = int16_t(lines[s].second - lines[s].first + 1);
            // Equal heights at the left, middle and right record the stave as level.
            r.middleX = int16_t((left + right) / 2), r.middleY = r.topY, r.rightY = r.topY;
            r.linkA = r.linkB = -1;
            p.staves.push_back(r);
        }
        return p;
    }();
    return page;
}

void RemoveAll(benchmark::State& state, bool marked) {
    const Page& page = RealPage();
    if (page.width == 0 || page.staves.empty()) {
        state.SkipWithError("the page could not be read");
        return;
    }
    // The removal takes the page's size and resolution from these globals, so they must be set
    // before the first call. The picture points into the static page, which stays alive for the
    // whole run.
    RecogPageBuffer.resolution = 300;
    RecogPageBuffer.picture = PagePicture{page.rows.data(), page.rowBytes, page.width, page.height};
    RecogState.pageIsHandwritten = marked ? 1 : 0;
    std::vector<uint8_t> work;
    for (auto _ : state) {
        // Removal changes the working copy, so each iteration starts again from the untouched
        // page; this copying is part of the measured time.
        work = page.rows;
        for (size_t s = 0; s < page.staves.size(); ++s) {
            int32_t rows = 0;
            // Row length is passed as words less one: 312 bytes give 77, and 4 x (77 + 1) is 312
            // again. With a null band anchor the staves are erased one after another in the same
            // page copy.
            Stave_EraseLinesHandwritten(page.rows.data(), work.data(), page.rowBytes / 4 - 1, nullptr,
                                        page.staves.data(), int32_t(page.staves.size()), int32_t(s), &rows);
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["staves"] = double(page.staves.size());
}

// The function's name is the key main uses to look up its time, so a rename has to be made there
// too.
void BM_PixelMapRemoval(benchmark::State& state) {
    RemoveAll(state, false);
}
BENCHMARK(BM_PixelMapRemoval)->Unit(benchmark::kMillisecond);

void BM_MarkedPageRemoval(benchmark::State& state) {
    RemoveAll(state, true);
}
BENCHMARK(BM_MarkedPageRemoval)->Unit(benchmark::kMillisecond);

void BM_ConvertOpening(benchmark::State& state) {
    const Page& page = RealPage();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("line-removal-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "page.pbm").string();
    const std::string out = (folder / "out.pbm").string();
    WritePbm(page, in);
    for (auto _ : state) {
        // Negating the clone makes ink white, so the opening keeps just the long ink runs as
        // white; adding them turns those runs to paper. A 100-pixel run does not survive the
        // opening and so stays on the page. Starting the program and its file reading and writing
        // are timed as well.
        if (!RunProgram({"convert", in, "(", "+clone", "-negate", "-morphology", "Open", "rectangle:101x1",
                         ")", "-compose", "plus", "-composite", out})) {
            state.SkipWithError("convert did not run");
            break;
        }
    }
    // The error_code form keeps a failed clean-up from throwing; it is reached after a failed
    // convert too.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ConvertOpening)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Times can be looked up only once the run has filled the reporter, hence a main of its own
    // here.
    const double reference = reporter.Time("BM_ConvertOpening");
    for (const char* name : {"BM_PixelMapRemoval", "BM_MarkedPageRemoval"}) {
        const double ours = reporter.Time(name);
        if (ours > 0 && reference > 0) {
            std::printf("%s / ImageMagick opening, %zu staves: %.3f (aim: 0.1 or less)\n", name,
                        RealPage().staves.size(), ours / reference);
        }
    }
    benchmark::Shutdown();
    return 0;
}
