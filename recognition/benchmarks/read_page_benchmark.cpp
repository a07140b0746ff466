// A page read from file to MusicXML by the whole program (`tessarelle --read --export-musicxml`, a fresh
// store each round), compared with Tesseract reading the text of the same page on one thread, measured in
// the same run. The program is the tessarelle beside this benchmark.
// Usage: read_page_benchmark [benchmark flags] [picture.tif]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/benchmark_support/program_setup.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

constexpr double kAim = 3.0;

// The page as a PNG file, for Tesseract.
std::string g_png;
ProgramBenchmarkSetup g_setup;

void BM_TesseractPage(benchmark::State& state) {
    const std::string out = g_setup.scratch + "/text";
    for (auto _ : state) {
        if (!RunProgram({"tesseract", g_png, out}, {}, true)) {
            state.SkipWithError("tesseract failed");
            break;
        }
    }
}
BENCHMARK(BM_TesseractPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadPageToMusicXml(benchmark::State& state) {
    const std::string home = g_setup.scratch + "/home";
    const std::string out = g_setup.scratch + "/page.musicxml";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(home);
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        state.ResumeTiming();
        if (!RunProgram({g_setup.program, "--read", "--export-musicxml", out, g_setup.picture}, {}, true)) {
            state.SkipWithError("the program did not read the page and write the file");
            break;
        }
    }
}
BENCHMARK(BM_ReadPageToMusicXml)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!g_setup.Begin(argc, argv, "read")) {
        return 1;
    }
    g_png = g_setup.scratch + "/page.png";
    // Tesseract reads the same page as a PNG, on one thread as the program reads it.
    setenv("OMP_THREAD_LIMIT", "1", 1);
    setenv("LANG", "C.UTF-8", 1);
    if (!RunProgram({"convert", g_setup.picture, g_png}, {}, true)) {
        std::fprintf(stderr, "convert could not make %s\n", g_png.c_str());
        g_setup.End();
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("picture %s\n", g_setup.picture.c_str());
    const double tesseract = reporter.Time("BM_TesseractPage");
    const double read = reporter.Time("BM_ReadPageToMusicXml");
    if (tesseract > 0 && read > 0) {
        std::printf("page read to MusicXML / tesseract: %.2f (aim: at most %.0f)\n", read / tesseract, kAim);
    }
    benchmark::Shutdown();
    g_setup.End();
    return 0;
}
