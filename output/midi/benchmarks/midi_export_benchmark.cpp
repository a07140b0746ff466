// The playback file of a 40-page score of eight staves (4,800 notes) with its timing tables, against the
// time mido takes to read the file it writes, measured in the same run; the ratio (mido / writer) is
// printed at the end. Aim: ten or more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "documents/score_document/score_pages.h"
#include "documents/score_document/score_settings.h"
#include "foundation/text/wide_adapters.h"
#include "output/midi/midi_file_writer.h"
#include "output/midi/playback_timing.h"
#include "platform/roots/roots.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"
#include "tools/benchmark_support/ratio_reporter.h"
#include "tools/benchmark_support/score_streams.h"

namespace {

// 40 pages of three systems of 5 bars (or fewer): 150 bars of four quarters, a tempo and a dynamic text now
// and then, a repeat on every page.
Bytes Stave(int clef, int base) {
    Bytes items;
    Append(&items, {static_cast<uint8_t>(0x01 | (clef << 3)), 0, 0x12, 0x23, 0x05});
    for (int bar = 0; bar < 150; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            Note(&items, base + (bar + beat) % 7, 5, beat % 2 == 0 ? 0xC0 : 0x40);
        }
        if (bar % 10 == 0) {
            Append(&items, {0xAF, 6, 0, 0, 0x84, 'm', 0, 'f', 0});
        }
        items.push_back(0x00);
        if (bar % 5 == 4 && bar % 15 != 14) {
            items.push_back(0x80);
        }
        if (bar % 15 == 14) {
            Append(&items, {0x80, 0x88});
        }
    }
    items.push_back(0x90);
    return items;
}

bool NoLocation(int32_t, int32_t, int32_t, PlaybackItemPlace*) {
    return false;
}

bool Located(int32_t, int32_t stream, int32_t position, PlaybackItemPlace* out) {
    *out = PlaybackItemPlace{position % 2000, position % 2000 + 20, 100 * stream, 100 * stream + 80,
                             static_cast<int16_t>(stream)};
    return true;
}

struct Fixture {
    std::string path;
    Fixture() {
        const std::filesystem::path source =
            std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
        Roots_SetResources((source / "resources").string());
        SetEightStaveScore([](int clef, int base, int) { return Stave(clef, base); });
        // Item places come from a stand-in for the page layout, so that the timing table fills.
        PlaybackTiming_SetLocator(Located);
        path = (std::filesystem::temp_directory_path() / "tessarelle-benchmark-playback.mid").string();
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_WritePlaybackMidi(benchmark::State& state) {
    Fixture& f = TheFixture();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        if (!WriteScoreMidiToBytes(&bytes, nullptr, nullptr, nullptr, true, nullptr)) {
            state.SkipWithError("write failed");
            return;
        }
        std::ofstream(f.path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["timing entries"] = static_cast<double>(PlaybackTables.timing.size());
}

// mido's read of the same file, timed inside Python so that the interpreter's start does not count.
void BM_MidoRead(benchmark::State& state) {
    Fixture& f = TheFixture();
    const std::string command =
        "/usr/bin/python3 -c \"import sys, time, mido; t = time.perf_counter(); mido.MidiFile(sys.argv[1]); "
        "print(time.perf_counter() - t)\" '" +
        f.path + "'";
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = -1;
        if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1 || pclose(pipe) != 0 || seconds < 0) {
            state.SkipWithError("mido failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK(BM_WritePlaybackMidi)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MidoRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TheFixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double written = reporter.Time("BM_WritePlaybackMidi");
    const double mido = reporter.Time("BM_MidoRead");
    if (written > 0) {
        std::printf("mido read / playback file written = %.1f (aim: at least 10)\n", mido / written);
    }
    PlaybackTiming_SetLocator(NoLocation);
    benchmark::Shutdown();
    return 0;
}
