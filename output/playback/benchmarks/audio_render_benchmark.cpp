// The movie export's render of a three-minute score of eight staves (90 bars of 4/4 at 120) to a 16-bit
// stereo WAVE file, against timidity rendering the same MIDI file with the same SoundFont to WAVE, measured
// in the same run; the ratio (render / timidity) is printed at the end. Aim: at most 1.
#include <benchmark/benchmark.h>

#include <cstdio>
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
#include "platform/audio/midi_synth.h"
#include "platform/roots/roots.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"
#include "tools/benchmark_support/ratio_reporter.h"
#include "tools/benchmark_support/score_streams.h"

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kBars = 90;

// 90 bars on six systems of a page each: a time signature of 4/4 and a metronome mark of 120 first, then
// four quarters a bar, or two halves on the lower staves.
Bytes Stave(int clef, int base, bool halves) {
    Bytes items;
    // The clef goes above the low three bits of the first byte, so clef 2 gives 0x01 | 0x10 =
    // 0x11.
    Append(&items, {static_cast<uint8_t>(0x01 | (clef << 3)), 0, 0x23, 0x05});
    for (int bar = 0; bar < kBars; ++bar) {
        const int notes = halves ? 2 : 4;
        for (int n = 0; n < notes; ++n) {
            // The second byte holds 5 << 2 = 20 for quarters and 6 << 2 = 24 for halves. The last
            // byte runs through seven steps above base: bar 5, n 3 gives 8 % 7 = 1, so base + 1.
            Append(&items, {0x0C, static_cast<uint8_t>((halves ? 6 : 5) << 2), 0, 0, 0,
                            static_cast<uint8_t>(base + (bar + n) % 7)});
        }
        items.push_back(0x00);
        // True for bars 14, 29 and so on to 89, six times in 90 bars, so the last 0x80 stands
        // directly before the closing 0x90.
        if (bar % 15 == 14) {
            items.push_back(0x80);
        }
    }
    items.push_back(0x90);
    return items;
}

bool NoLocation(int32_t, int32_t, int32_t, PlaybackItemPlace*) {
    return false;
}

// Holds what both benchmarks share: the score, the MIDI file and the folder for their output. The
// score, locator and tempo are set before the MIDI is written from them.
struct Fixture {
    std::filesystem::path folder;
    std::string midi;
    bool ready = false;
    Fixture() {
        // Four steps up from this source file: benchmarks, playback, output, then the root that
        // holds "resources". Moving the file to another depth changes the count.
        const std::filesystem::path source =
            std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
        Roots_SetResources((source / "resources").string());
        SetEightStaveScore([](int clef, int base, int slot) { return Stave(clef, base, slot > 5); });
        PlaybackTiming_SetLocator(NoLocation);
        MidiWriterSettings.defaultTempo = 120;
        MidiSynth_SetSoundFont(kSoundFont);
        folder = std::filesystem::temp_directory_path() / "tessarelle-benchmark-audio";
        std::filesystem::create_directories(folder);
        midi = (folder / "score.mid").string();
        Bytes bytes;
        // Records the outcome of the MIDI write for BM_RenderWave, which gives up with an error
        // when it is false.
        ready = WriteScoreMidiToBytes(&bytes, nullptr, nullptr, nullptr, true, nullptr);
        // The temporary stream is destroyed at the end of this statement, so the MIDI file is
        // closed before a benchmark opens it.
        std::ofstream(midi, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(folder / "timidity.cfg") << "soundfont " << kSoundFont << "\n";
    }
    ~Fixture() {
        // With an error code the removal reports failure by value, so no filesystem error is
        // thrown out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& TheFixture() {
    // Built on the first call and destroyed at program exit, so the folder outlasts both
    // benchmarks.
    static Fixture fixture;
    return fixture;
}

void BM_RenderWave(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.ready) {
        state.SkipWithError("MIDI write failed");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        if (MidiSynth_RenderToWave(f.midi, (f.folder / "ours.wav").string(), nullptr, &seconds) !=
            MidiSynthResult::kOk) {
            state.SkipWithError("render failed");
            return;
        }
    }
    state.counters["seconds of music"] = seconds;
}

void BM_TimidityWave(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        // The program is launched anew in every iteration, so its start-up counts in the time. The
        // configuration file names the same SoundFont that the fixture gives the synthesiser.
        if (!RunProgram({"timidity", "-c", (f.folder / "timidity.cfg").string(), "-s", "44100", "-Ow", "-o",
                         (f.folder / "timidity.wav").string(), f.midi},
                        {}, true)) {
            state.SkipWithError("timidity failed");
            return;
        }
    }
}

}  // namespace

BENCHMARK(BM_RenderWave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TimidityWave)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Builds the fixture before any benchmark function is entered.
    TheFixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_RenderWave");
    const double timidity = reporter.Time("BM_TimidityWave");
    // Without a positive timidity time there is nothing to divide by and no ratio is printed.
    // Times of 300 and 400 print 0.75.
    if (timidity > 0) {
        std::printf("render / timidity = %.2f (aim: at most 1)\n", ours / timidity);
    }
    benchmark::Shutdown();
    return 0;
}
