// Clef changes on a cut of a real page (tools/cut_test_pages/) and on a generated duet (data/
// clef-after-an-accent.xml, set by LilyPond by data/make_clef_pages.sh), and the alto clefs opening the lines
// of a generated viola part (data/viola-part-key-changes-16pt.xml), read by the program into MusicXML in a
// home of its own: what the notes around the clefs are spelt as.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"

namespace {

// The pitches ("C4", rests as "r") of each measure of the exported file, by measure number.
std::map<std::string, std::vector<std::string>> MeasurePitches(const std::string& xml) {
    std::map<std::string, std::vector<std::string>> out;
    auto between = [&](const std::string& open, const std::string& close, size_t from, size_t to) {
        const size_t a = xml.find(open, from);
        if (a == std::string::npos || a >= to) {
            return std::string();
        }
        const size_t b = xml.find(close, a);
        return b == std::string::npos ? std::string() : xml.substr(a + open.size(), b - a - open.size());
    };
    for (size_t at = xml.find("<measure number=\""); at != std::string::npos;
         at = xml.find("<measure number=\"", at + 1)) {
        const size_t nameEnd = xml.find('"', at + 17);
        const size_t end = xml.find("</measure>", at);
        if (nameEnd == std::string::npos || end == std::string::npos) {
            break;
        }
        std::vector<std::string>& notes = out[xml.substr(at + 17, nameEnd - at - 17)];
        for (size_t note = xml.find("<note", at); note != std::string::npos && note < end;
             note = xml.find("<note", note + 1)) {
            const size_t noteEnd = xml.find("</note>", note);
            if (xml.compare(note, 6, "<notes") == 0 || noteEnd == std::string::npos) {
                continue;
            }
            const std::string step = between("<step>", "</step>", note, noteEnd);
            notes.push_back(step.empty() ? "r" : step + between("<octave>", "</octave>", note, noteEnd));
        }
    }
    return out;
}

// One system of clef changes as MuseScore engraves them: in bars 4 and 8 the bar's whole note (C4 both
// times) stands above the bass or baritone clef that opens the bar, in the clef's columns but clear of its
// rows. The note is the bar's own, not a stroke of the clef, and the clef under it spells it.
TEST(ClefRealPages, ANoteOverTheClefThatOpensItsBarIsKeptAndSpeltByIt) {
    if (!ReadDump_Built({"read_dump", "tessarelle"})) {
        GTEST_SKIP() << "the program is not built";
    }
    ReadDumpRunner runner("clef-pages");
    ASSERT_TRUE(runner.Ready());
    const std::string xml = runner.Dir() + "/12a.xml";
    const auto out = runner.Run(
        {ReadDump_MusicXmlRun("12a", ReadDump_SourceDir() + "/stages/tests/data/12a-cut.tif", xml)});
    ASSERT_EQ(out.count("12a"), 1u);
    const auto measures = MeasurePitches(out.at("12a"));
    ASSERT_EQ(measures.size(), 14u);
    const std::vector<std::string> c4 = {"C4"};
    for (const char* bar : {"2", "3", "4", "8", "9"}) {
        EXPECT_EQ(measures.at(bar), c4) << "measure " << bar;
    }
}

// A cello's change to the bass clef right after an accented dotted crotchet, before a double bar line: the
// clef stands in the columns of the accent over the note, but in the stave's rows, not the accent's. The
// articulation stage, which lets the surer of a symbol and a mark in the same columns stand, dropped the
// clef, and the rest of the cello's part was read a fifth too high (86 of 107 notes right).
TEST(ClefRealPages, AClefChangedRightAfterAnAccentedNoteStays) {
    if (!ReadDump_Built({"read_dump", "tessarelle"})) {
        GTEST_SKIP() << "the program is not built";
    }
    ReadDumpRunner runner("clef-pages-accent");
    ASSERT_TRUE(runner.Ready());
    const std::string xml = runner.Dir() + "/clef-after-an-accent.xml";
    const auto out = runner.Run({ReadDump_MusicXmlRun(
        "accent", ReadDump_SourceDir() + "/stages/tests/data/clef-after-an-accent.tif", xml)});
    ASSERT_EQ(out.count("accent"), 1u);
    ExpectScoredAgainst(runner.Dir(), "clef-after-an-accent", "stages/tests/data/clef-after-an-accent.xml",
                        107, 106, 107);
}

// At 16 points the upper curl of the alto clef opening the viola part's second and last lines, with the
// curl's right edge below it, read as a grace note on its stem: taken for sure, it was cut out of the clef,
// which went unread with the key after it. The line's key changes after it went unread too (they cancel
// that key), and its notes were read in the key before (154 of 182 notes right). Every line's clef and key
// are read: the key changes in bars 16, 21 and 22, and 178 notes are right (a double flat's note and three
// whole-bar rests printed for dotted minim rests are not).
TEST(ClefRealPages, AnAltoClefsUpperCurlIsNoGraceNote) {
    if (!ReadDump_Built({"read_dump", "tessarelle"})) {
        GTEST_SKIP() << "the program is not built";
    }
    ReadDumpRunner runner("clef-pages-viola");
    ASSERT_TRUE(runner.Ready());
    const std::string xml = runner.Dir() + "/viola-part-key-changes-16pt.xml";
    const auto out = runner.Run({ReadDump_MusicXmlRun(
        "viola", ReadDump_SourceDir() + "/stages/tests/data/viola-part-key-changes-16pt.tif", xml)});
    ASSERT_EQ(out.count("viola"), 1u);
    const std::string& read = out.at("viola");
    for (const auto& [measure, fifths] : {std::pair{"16", "-1"}, {"21", "3"}, {"22", "-3"}}) {
        const size_t at = read.find("<measure number=\"" + std::string(measure) + "\"");
        ASSERT_NE(at, std::string::npos) << measure;
        const size_t end = read.find("</measure>", at);
        const size_t key = read.find("<fifths>", at);
        EXPECT_LT(key, end) << "measure " << measure;
        if (key < end) {
            EXPECT_EQ(read.substr(key + 8, read.find('<', key + 8) - key - 8), fifths)
                << "measure " << measure;
        }
    }
    ExpectScoredAgainst(runner.Dir(), "viola-part-key-changes-16pt",
                        "stages/tests/data/viola-part-key-changes-16pt.xml", 182, 178, 184);
}

}  // namespace
