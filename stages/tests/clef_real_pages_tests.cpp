// Clef changes on a cut of a real page (tools/cut_test_pages/), on a generated duet (data/
// clef-after-an-accent.xml) and on generated pieces for piano whose left hand changes clef among a bar's
// notes, at 16 points in a line's first bar (data/piano-piece-treble-clef-in-a-lines-first-bar-16pt.xml) and
// at 20 with a chord close after the clef (data/piano-piece-chord-right-after-a-clef-change.xml), set by
// LilyPond by data/make_clef_pages.sh, read by the program into MusicXML in a home of its own: what the
// notes around the clefs are spelt as; and generated pieces whose octave lines the clef takes on
// (data/piano-piece-with-octave-lines-over-and-under-its-staves.xml and four more). The alto clefs of a
// generated viola part (data/viola-part-key-changes-16pt.xml) are read with the key changes they carry
// (stages/keys/tests/key_change_real_pages_tests.cpp). A scanned cello study's small tenor clef among a bar's
// notes is read (data/cello-study-tenor-clef-in-a-bar-16pt-scanned.tif), and so is the minim under the tenor
// clef that opens a bar of a generated bassoon part set by MuseScore 3
// (data/bassoon-part-minim-under-the-tenor-clef-that-opens-its-bar.xml), and the minim of a violin part's
// short bar between the clef that opens its line and a key change
// (data/violin-part-minim-in-a-lines-short-first-bar-before-a-key-change.xml).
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

// The generated page data/<name>.tif read by the runner into <name>.xml in its folder: the file's text, empty
// when the page was not read.
std::string ReadGeneratedPage(ReadDumpRunner& runner, const std::string& name) {
    const auto out =
        runner.Run({ReadDump_MusicXmlRun(name, ReadDump_SourceDir() + "/stages/tests/data/" + name + ".tif",
                                         runner.Dir() + "/" + name + ".xml")});
    return out.count(name) == 1 ? out.at(name) : std::string();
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
    ASSERT_FALSE(ReadGeneratedPage(runner, "clef-after-an-accent").empty());
    ExpectScoredAgainst(runner.Dir(), "clef-after-an-accent", "stages/tests/data/clef-after-an-accent.xml",
                        107, 106, 107);
}

// The piano's left hand changes to the treble clef in a line's first bar, after a chord in the bass clef:
// the change stands within the room a line's clef, key and time take, and its smaller sign, starting a
// line lower than a line's first clef, was written as a G clef on the bottom line; the next bars of the left
// hand were read a third too high (211 of 220 notes right). A clef after another on its stave is a change;
// the chord close after it stays, as in the test below.
TEST(ClefRealPages, AChangeToTheTrebleClefInALinesFirstBarIsNoFrenchClef) {
    if (!ReadDump_Built({"read_dump", "tessarelle"})) {
        GTEST_SKIP() << "the program is not built";
    }
    ReadDumpRunner runner("clef-pages-first-bar");
    ASSERT_TRUE(runner.Ready());
    const std::string name = "piano-piece-treble-clef-in-a-lines-first-bar-16pt";
    const std::string xml = ReadGeneratedPage(runner, name);
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(xml.find("<line>1</line>"), std::string::npos);
    ExpectScoredAgainst(runner.Dir(), name, "stages/tests/data/" + name + ".xml", 220, 220, 220);
}

// The piano's left hand changes back to the bass clef after a bar's first beat, and the next chord stands
// close after the clef, less than half a space on: that room was kept for a key or time after the clef, and
// the chord went as something in it; the bar was filled with a rest (184 of 187 notes right, 185 read). Only
// a line's first clef keeps that room free of notes.
TEST(ClefRealPages, AChordCloseAfterAClefChangeStays) {
    if (!ReadDump_Built({"read_dump", "tessarelle"})) {
        GTEST_SKIP() << "the program is not built";
    }
    ReadDumpRunner runner("clef-pages-close-chord");
    ASSERT_TRUE(runner.Ready());
    const std::string name = "piano-piece-chord-right-after-a-clef-change";
    ASSERT_FALSE(ReadGeneratedPage(runner, name).empty());
    ExpectScoredAgainst(runner.Dir(), name, "stages/tests/data/" + name + ".xml", 187, 187, 187);
}

// A cello study whose second line changes to a small tenor clef after a bar's first beat, set at 16 points
// and scanned (data/cello-study-tenor-clef-in-a-bar-16pt-scanned.tif): the scan's thick bar of the clef was
// taken for grace heads on the clef's thin bar, whose erasing broke the clef apart, and the rest of that line
// was read in the bass clef, four steps low (78 of 94 notes right). A grace head standing in a solid stroke
// two spaces tall is no head, and the clef is read.
TEST(ClefRealPages, ASmallTenorClefAmongABarsNotesOnAScanIsRead) {
    if (!ReadDump_Built({"read_dump", "tessarelle"})) {
        GTEST_SKIP() << "the program is not built";
    }
    ReadDumpRunner runner("clef-pages-scanned-tenor-clef");
    ASSERT_TRUE(runner.Ready());
    const std::string name = "cello-study-tenor-clef-in-a-bar-16pt";
    ASSERT_FALSE(ReadGeneratedPage(runner, name + "-scanned").empty());
    ExpectScoredAgainst(runner.Dir(), name + "-scanned", "stages/tests/data/" + name + ".xml", 94, 93, 94);
}

// Octave lines over and under the staves: the notes under a line sound an octave higher (8 over the stave)
// or lower (8 under it), or two (15), and were read as written. A piece for piano whose right hand climbs
// under an 8 in its first and second lines and whose left hand goes down under an 8 in its second (64 of 87
// notes right; the 8 over the second line's treble stave is also under the first line's bass stave, and is
// the nearer stave's); a melody under three lines of 15 (64 of 80); and a piece for piano whose line
// starts on a crotchet close after a quaver, which the writing of chords took on with the quaver before
// the line's clef (64 of 67, and 66 of 67 with the line read but its clef written after that crotchet).
// A melody in quavers under a line marked 8va that runs over three lines of the page, its figure again at
// the start of each (123 of 192 notes right): the figure over the third line, under the second line's
// stave, was taken for a word of the second line while that line was read (167 of 192). A piece for piano
// whose 8 over two quavers was read with its dashes and hook as one word, the hook as a 4 (50 of 59 notes
// right with no lines read, 57 with that line missed).
TEST(ClefRealPages, AnOctaveLineMovesTheNotesUnderItByItsOctaves) {
    if (!ReadDump_Built({"read_dump", "tessarelle"})) {
        GTEST_SKIP() << "the program is not built";
    }
    ReadDumpRunner runner("clef-pages-octave-lines");
    ASSERT_TRUE(runner.Ready());
    struct Page {
        const char* name;
        int notes;
    };
    for (const Page& page : {Page{"piano-piece-with-octave-lines-over-and-under-its-staves", 87},
                             Page{"melody-with-lines-two-octaves-up", 80},
                             Page{"piano-piece-octave-line-from-a-note-close-after-another", 67},
                             Page{"melody-under-a-long-line-marked-8va", 192},
                             Page{"piano-piece-short-octave-line-read-with-its-hook", 59}}) {
        ASSERT_FALSE(ReadGeneratedPage(runner, page.name).empty()) << page.name;
        ExpectScoredAgainst(runner.Dir(), page.name, std::string("stages/tests/data/") + page.name + ".xml",
                            page.notes, page.notes, page.notes);
    }
}

// Lines of 15 over and under a single note as LilyPond sets them in 33da and 33db (tools/score_notes/pages/):
// the hook stands so close to the figure that both were read as one word, the hook as a stroke of
// punctuation, and the note was read two octaves off (9 of 10 notes right on each page).
TEST(ClefRealPages, AShortLineWhoseHookIsReadWithItsFigure) {
    if (!ReadDump_Built({"read_dump", "tessarelle"})) {
        GTEST_SKIP() << "the program is not built";
    }
    ReadDumpRunner runner("clef-pages-hook-with-figure");
    ASSERT_TRUE(runner.Ready());
    const std::vector<std::string> pages = {"33da-Spanners-OctaveShifts-before",
                                            "33db-Spanners-OctaveShifts-after"};
    std::vector<std::string> files;
    for (const std::string& page : pages) {
        files.push_back(page + ".tif");
    }
    const auto out = runner.Run(DataPageRuns(files, runner.Dir(), "tools/score_notes/pages/lilypond"));
    for (const std::string& page : pages) {
        ASSERT_EQ(out.count(page + ".tif"), 1u) << page;
        ExpectScored(runner.Dir(), page + ".tif", page, 10, 10, 10);
    }
}

// Page data/<name>-musescore.tif, read by a runner of its own in folder, scored against data/<name>.xml.
void ExpectMuseScorePageScored(const std::string& folder, const std::string& name, int notes, int matched,
                               int read) {
    if (!ReadDump_Built({"read_dump", "tessarelle"})) {
        GTEST_SKIP() << "the program is not built";
    }
    ReadDumpRunner runner(folder);
    ASSERT_TRUE(runner.Ready());
    const std::string page = name + "-musescore";
    ASSERT_FALSE(ReadGeneratedPage(runner, page).empty());
    ExpectScoredAgainst(runner.Dir(), page, "stages/tests/data/" + name + ".xml", notes, matched, read);
}

// A bassoon part's bar opens with a tenor clef, and its minim, a D on the ledger line under the stave, stands
// so close after it that its head reaches five pixels back under the clef's columns. The room after a clef
// changed among the bar's notes took the head for one of the clef's strokes and removed it, and the bar was
// written as a bar's rest (201 of the 202 notes right). Its rows are clear of the clef's: it is the bar's
// note.
TEST(ClefRealPages, AMinimReachingBackUnderTheClefThatOpensItsBarIsKept) {
    ExpectMuseScorePageScored("clef-pages-minim-under-a-clef",
                              "bassoon-part-minim-under-the-tenor-clef-that-opens-its-bar", 202, 202, 202);
}

// A violin part's fifth line opens with a bar of one minim, after the clef and its key of one flat, and the
// key becomes three sharps after the bar line. The room after the clef, kept for its key and time, reached
// over the sharps within eight spaces of it, and took the minim with it: the bar was written as a bar's rest
// (197 of the 200 notes right). That room ends at the stave's next bar line.
TEST(ClefRealPages, TheMinimOfALinesShortFirstBarBeforeAKeyChangeIsKept) {
    ExpectMuseScorePageScored("clef-pages-short-first-bar",
                              "violin-part-minim-in-a-lines-short-first-bar-before-a-key-change", 200, 198,
                              200);
}

}  // namespace
