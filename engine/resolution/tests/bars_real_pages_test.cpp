// The bars and chords of real engraved pages after the engine's whole page pipeline, read from the engine
// probe's output as outside checks read it (21b and 21c rendered by tools/bar_test_pages/
// make_bar_test_pages.sh, 01a by the staff finder's script; 41g200 is the committed LilyPond page of 41g
// taken to 200 dots per inch with ImageMagick: convert -resample 200 -threshold 50% -compress Group4). Each
// test prints its figures beside the engraving's, and holds the engraving's: on these pages every figure
// comes out as engraved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/engine_probe_run.h"

namespace {

using Line = engine_probe::Line;

std::vector<Line> OfKind(const std::vector<Line>& lines, const std::string& kind) {
    std::vector<Line> out;
    for (const Line& l : lines) {
        if (!l.empty() && l[0] == kind) {
            out.push_back(l);
        }
    }
    return out;
}

int Field(const Line& l, int i) {
    return std::atoi(l.at(i).c_str());
}

// Bars: stave 1, left 2, right 4, system 6, bar 8, chords 9, type 14, invented 15.
// Chords: stave 1, left 2, right 4, system 6, bar 8, notes 9.
void CheckBarsHoldTheirChords(const std::string& page, const std::vector<Line>& bars,
                              const std::vector<Line>& chords) {
    std::map<std::pair<int, int>, const Line*> byBar;
    for (const Line& b : bars) {
        byBar[{Field(b, 1), Field(b, 8)}] = &b;
    }
    for (const Line& c : chords) {
        const auto at = byBar.find({Field(c, 1), Field(c, 8)});
        ASSERT_NE(at, byBar.end()) << page << ": a chord of no bar";
        const Line& b = *at->second;
        EXPECT_GE(Field(c, 9), 1) << page;
        EXPECT_LE(Field(c, 9), 10) << page;
        // A chord's stem lies in its bar, give or take a head's width at the bar's edges.
        EXPECT_GE(Field(c, 2), Field(b, 2) - 30) << page << " bar " << Field(b, 8);
        EXPECT_LE(Field(c, 2), Field(b, 4) + 30) << page << " bar " << Field(b, 8);
    }
}

TEST(BarsRealPages, PitchesAreCutIntoBarsAtEveryEngravedLine) {
    const auto lines = engine_probe::ProbeLines("engine/staves/tests/data/01a.tif", "bars");
    const auto bars = OfKind(lines, "bar");
    const auto chords = OfKind(lines, "chord");
    std::map<int, int> perSystem;
    for (const Line& b : bars) {
        perSystem[Field(b, 6)] += 1;
    }
    std::string figures;
    for (const auto& [system, n] : perSystem) {
        figures += " " + std::to_string(n);
    }
    std::printf("01a: %zu bars (engraved 27: 6 7 7 7), a system:%s; %zu chords (engraved 108 of 1)\n",
                bars.size(), figures.c_str(), chords.size());
    EXPECT_EQ(perSystem, (std::map<int, int>{{0, 6}, {1, 7}, {2, 7}, {3, 7}}));
    EXPECT_EQ(chords.size(), 108u);
    for (const Line& c : chords) {
        EXPECT_EQ(Field(c, 9), 1) << "01a: a chord in bar " << Field(c, 8) << " of stave " << Field(c, 1);
    }
    for (const auto& [system, n] : perSystem) {
        const Line* last = nullptr;
        for (const Line& b : bars) {
            if (Field(b, 6) == system && Field(b, 8) == n - 1) {
                last = &b;
            }
        }
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(Field(*last, 15), 0) << "01a: system " << system << " ends on its own line";
        EXPECT_EQ(Field(*last, 14), system == 3 ? 5 : 0) << "01a: system " << system << ", 5 thin-thick";
    }
    CheckBarsHoldTheirChords("01a", bars, chords);
}

// Eight staves of one bar each: a treble clef, common time and a rest of two bars. At 200 dots per inch
// the strokes where a clef crosses its top line passed for a grace note on the clef's spine, and the
// common time after that "first chord" was passed over on six of the eight staves.
TEST(BarsRealPages, EveryStaveKeepsItsTimeAfterItsClef) {
    const auto lines = engine_probe::ProbeLines("engine/resolution/tests/data/41g200.tif", "bars");
    const auto bars = OfKind(lines, "bar");
    int timed = 0;
    for (const Line& b : bars) {
        timed += Field(b, 12) == 4 && Field(b, 13) == 4;
    }
    int notes = 0;
    for (const Line& c : OfKind(lines, "chord")) {
        notes += Field(c, 10) < 5;  // shapes 5 and on are rests
    }
    std::printf("41g200: %zu bars, %d of them in 4/4, %d chords of notes (engraved 8, 8, 0)\n", bars.size(),
                timed, notes);
    EXPECT_EQ(bars.size(), 8u);
    EXPECT_EQ(timed, 8);
    EXPECT_EQ(notes, 0);
}

TEST(BarsRealPages, ChordPagesGiveChordsOfTheirNotes) {
    struct Page {
        const char* path;
        int notes;   // a chord's notes as engraved
        int chords;  // chords of that many notes as engraved
        size_t bars;
    };
    for (const Page& p : {Page{"engine/resolution/tests/data/21b.tif", 2, 12, 3},
                          Page{"engine/resolution/tests/data/21c.tif", 3, 7, 2}}) {
        const auto lines = engine_probe::ProbeLines(p.path, "bars");
        const auto bars = OfKind(lines, "bar");
        const auto chords = OfKind(lines, "chord");
        std::map<int, int> bySize;
        for (const Line& c : chords) {
            bySize[Field(c, 9)] += 1;
        }
        std::string sizes;
        for (const auto& [notes, n] : bySize) {
            sizes += " " + std::to_string(n) + " of " + std::to_string(notes);
        }
        std::printf("%s: %zu bars, %zu chords:%s (engraved %zu bars, %d chords of %d)\n", p.path, bars.size(),
                    chords.size(), sizes.c_str(), p.bars, p.chords, p.notes);
        EXPECT_EQ(bars.size(), p.bars) << p.path;
        EXPECT_EQ(bySize, (std::map<int, int>{{p.notes, p.chords}})) << p.path;
        CheckBarsHoldTheirChords(p.path, bars, chords);
    }
}

}  // namespace
