// The MusicXML export of a 1,000-bar score of four staves against the time xmllint takes to parse the file it
// writes, measured in the same run; the ratio (export / parse) is printed at the end. Aim: at most 2.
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
#include "output/musicxml/musicxml_export.h"
#include "platform/roots/roots.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"
#include "tools/benchmark_support/ratio_reporter.h"
#include "tools/benchmark_support/score_streams.h"

namespace {

// A stave of 1,000 bars of 4/4 in four systems of 250 bars: two half notes a bar, the first of them a
// chord every fourth bar, a lyric every eighth bar and a dynamic every sixteenth (a file of about 2 MB for
// the four staves).
Bytes Stave(int clef, int base) {
    Bytes items;
    Append(&items, {static_cast<uint8_t>(0x01 | (clef << 3)), 0, 0x12, 0x23, 0x05});
    for (int bar = 0; bar < 1000; ++bar) {
        if (bar % 4 == 0) {
            Append(&items, {0x14, 0x18, 0, 0, 0, static_cast<uint8_t>(base), static_cast<uint8_t>(base + 4)});
        } else {
            Note(&items, base + bar % 5, 6);
        }
        if (bar % 8 == 0) {
            Append(&items, {0x0F, 6, 0, 0, 10, 'l', 0, 'a', 0});
        }
        if (bar % 16 == 0) {
            Append(&items, {0xAF, 6, 0, 0, 0x84, 'm', 0, 'f', 0});
        }
        Note(&items, base + 1, 6);
        items.push_back(0x00);
        if (bar % 250 == 249) {
            items.push_back(0x80);
        }
    }
    items.push_back(0x90);
    return items;
}

struct Fixture {
    std::string path;
    Fixture() {
        const std::filesystem::path source =
            std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
        Roots_SetResources((source / "resources").string());
        SetScore({{u"Flute", 1}, {u"Violin", 1}, {u"Cello", 7}, {u"Piano", 7}}, 12,
                 [](int clef, int base, int) { return Stave(clef, base); });
        path = (std::filesystem::temp_directory_path() / "tessarelle-benchmark-export.xml").string();
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_ExportMusicXml(benchmark::State& state) {
    Fixture& f = TheFixture();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string xml;
        if (!ExportMusicXmlToString(&xml)) {
            state.SkipWithError("export failed");
            return;
        }
        std::ofstream(f.path, std::ios::binary) << xml;
        bytes = xml.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_XmllintParse(benchmark::State& state) {
    Fixture& f = TheFixture();
    const std::vector<std::string> args = {"xmllint", "--noout", f.path};
    for (auto _ : state) {
        if (!RunProgram(args)) {
            state.SkipWithError("xmllint failed");
            return;
        }
    }
}

}  // namespace

BENCHMARK(BM_ExportMusicXml)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_XmllintParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TheFixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double exported = reporter.Time("BM_ExportMusicXml");
    const double parsed = reporter.Time("BM_XmllintParse");
    if (parsed > 0) {
        std::printf("export / xmllint --noout = %.2f (aim: at most 2)\n", exported / parsed);
    }
    benchmark::Shutdown();
    return 0;
}
