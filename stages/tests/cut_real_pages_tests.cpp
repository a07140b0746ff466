// Single faults of the corpus pages, each on a cut of a real page (tools/cut_test_pages/), read whole by
// read_dump side by side, each in a home of its own: what the stages make of the heads before the group
// is written; and small whole pages read by the program into MusicXML.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

class CutRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("cut-pages");
        ASSERT_TRUE(runner.Ready());
        std::vector<PageRun> runs;
        for (const char* page : {"71f", "41c", "41g"}) {
            runs.push_back(
                {page,
                 {ReadDump_Tool(), ReadDump_SourceDir() + "/stages/tests/data/" + page + "-cut.tif"},
                 ""});
        }
        runs.push_back(
            {"03a", {ReadDump_Tool(), ReadDump_SourceDir() + "/stages/tests/data/03a-musescore.tif"}, ""});
        runs.push_back(
            {"03a courtesy", {ReadDump_Tool(), ReadDump_SourceDir() + "/stages/tests/data/03a-courtesy.tif"}, ""});
        // A one-bar piece that LilyPond ends without a bar line: a chord and a crotchet rest under 4/4.
        if (ReadDump_Built({"read_dump", "tessarelle"})) {
            const std::string xml = runner.Dir() + "/21a.xml";
            runs.push_back(ReadDump_MusicXmlRun(
                "export 21a", ReadDump_SourceDir() + "/tools/score_notes/pages/lilypond/21a-Chord-Basic.tif",
                xml));
        }
        // 22a's shape notes (bars 22 to 32), cut for the notehead stage's tests.
        if (ReadDump_Built({"read_dump", "tessarelle"})) {
            const std::string xml = runner.Dir() + "/22a.xml";
            runs.push_back(ReadDump_MusicXmlRun(
                "export 22a", ReadDump_SourceDir() + "/stages/heads/tests/data/22a-shapes.tif", xml));
        }
        for (const auto& [key, text] : runner.Run(runs)) {
            if (key == "export 22a") {
                export22a_ = text;
            } else if (key == "export 21a") {
                export21a_ = text;
            } else {
                pages_[key] = ReadDump_Parse(text);
            }
        }
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }

    // The live notes of the page's one group, its first stave, sorted left to right.
    static std::vector<DumpNote> FirstStaveLeftToRight(const std::string& page) {
        const DumpGroup& group = pages_[page][0];
        std::vector<DumpNote> notes = ReadDump_LiveNotes(group, group.firstStave);
        std::sort(notes.begin(), notes.end(),
                  [](const DumpNote& a, const DumpNote& b) { return a.left < b.left; });
        return notes;
    }

    // The live notes of every group's stave 0 as "position:value.dots@left", left to right.
    static std::vector<std::string> Notes(const std::string& page) {
        std::vector<std::string> out;
        for (const DumpGroup& group : pages_[page]) {
            std::string line;
            for (const DumpNote& n : ReadDump_LiveNotes(group, group.firstStave)) {
                line += std::to_string(n.position) + ":" + std::to_string(n.value) + "." +
                        std::to_string(n.dots) + "@" + std::to_string(n.left) + " ";
            }
            out.push_back(line);
        }
        return out;
    }

    static std::map<std::string, DumpPage> pages_;
    static std::string export21a_;
    static std::string export22a_;
};
std::map<std::string, DumpPage> CutRealPages::pages_;
std::string CutRealPages::export21a_;
std::string CutRealPages::export22a_;

// Crotchets on the ledger line under the stave with lyrics right below them: the dots of the i's of
// "half-diminished", "major-minor", "major-sixth", "minor-sixth" ... stand in the space below the heads,
// where a dot of a note on a line may stand, but they are letters of the words the text reading found.
TEST_F(CutRealPages, TheDotOfAnIInALyricIsNoAugmentationDot) {
    const std::vector<std::string> expected = {
        "10:5.0@337 10:5.0@841 10:5.0@1346 10:5.0@1850 ",
        "10:5.0@241 10:5.0@770 10:5.0@1298 10:5.0@1826 ",
    };
    EXPECT_EQ(Notes("71f"), expected);
}

// Seven staves of one-pixel lines, five of which the one-bit rendering robbed of one or two lines from margin
// to margin (two so badly that the line search found nothing there). Every stave is still read as a
// five-line stave: its clef, a crotchet at its pitch, a crotchet rest and a minim rest.
TEST_F(CutRealPages, StavesThatLostLinesAreReadWhole) {
    ASSERT_EQ(pages_["41c"].size(), 1u);
    const DumpGroup& group = pages_["41c"][0];
    ASSERT_EQ(group.staves, 7);
    const int clefs[7] = {2, 2, 2, 2, 8, 8, 8};
    const int positions[7] = {19, 14, 13, 15, 14, 17, 17};  // E5 G4 F4 A4 on treble, B2 E3 E3 on bass
    for (int n = 0; n < 7; ++n) {
        std::vector<int> kinds;
        for (const DumpSymbol& s : group.symbols) {
            if (s.stave == group.firstStave + n) {
                kinds.push_back(s.kind);
            }
        }
        ASSERT_FALSE(kinds.empty()) << "stave " << n;
        EXPECT_EQ(kinds.front(), clefs[n]) << "stave " << n;
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), 69), kinds.end()) << "crotchet rest, stave " << n;
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), 70), kinds.end()) << "minim rest, stave " << n;
        const std::vector<DumpNote> notes = ReadDump_LiveNotes(group, group.firstStave + n);
        ASSERT_EQ(notes.size(), 1u) << "stave " << n;
        EXPECT_EQ(notes[0].position, positions[n]) << "stave " << n;
        EXPECT_EQ(notes[0].value, 5) << "stave " << n;
    }
}

// Double-dotted notes from the breve down to the hemidemisemiquaver, their two dots set half a space
// apart: each is read with both dots (the window after the first dot must not start inside the second).
// The breve is the notehead stage's, which the engine does not read: its second dot counts all the same.
TEST_F(CutRealPages, CloseDoubleDotsAreBothCounted) {
    ASSERT_EQ(pages_["03a"].size(), 1u);
    const std::vector<DumpNote> notes = FirstStaveLeftToRight("03a");
    ASSERT_GE(notes.size(), 10u);
    EXPECT_EQ(notes[0].value, 8);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(notes[i].dots, 2) << "note " << i << " at " << notes[i].left;
        EXPECT_TRUE(notes[i].Has(33)) << "note " << i << " at " << notes[i].left;
    }
}

// The same bar's beamed run, quaver to semihemidemisemiquaver: each stem ends on the one beam that spans the
// run, which starts at the quaver some forty spaces left of the last stems, and each note adds a beam
// nearer the heads. Every stem is read down to that outermost beam, one beam more a note.
TEST_F(CutRealPages, StemsOfALongBeamedRunReachItsOutermostBeam) {
    ASSERT_EQ(pages_["03a"].size(), 1u);
    const std::vector<DumpNote> notes = FirstStaveLeftToRight("03a");
    // Breve, semibreve, minim and crotchet first; then the run, whose notes past the fifth are shorter than the
    // shortest value a note takes.
    ASSERT_GE(notes.size(), 9u);
    const int expected[] = {8, 7, 6, 5, 4, 3, 2, 1, 0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(notes[i].value, expected[i]) << "note " << i << " at " << notes[i].left;
    }
}

// A system of dotted notes on C5 that ends in a 28/2 announcing the next system's metre, flush with the
// stave's right end after the last bar line. The engine has no shape for 28, and under the 8 the centred 2
// below it leaves the inner columns of a head box white on a quarter of the rows: the stack is still no
// head, so nothing is read after the bar line and the system's bars stay as they are.
TEST_F(CutRealPages, ASignatureAtTheStavesEndIsNoHead) {
    ASSERT_EQ(pages_["03a courtesy"].size(), 1u);
    const DumpGroup& group = pages_["03a courtesy"][0];
    int32_t lastBarLine = -1;
    for (const DumpSymbol& s : group.symbols) {
        if (s.stave == group.firstStave && s.kind == 48) {
            lastBarLine = std::max(lastBarLine, s.left);
        }
    }
    ASSERT_GT(lastBarLine, 2000);
    const std::vector<DumpNote> notes = ReadDump_LiveNotes(group, group.firstStave);
    ASSERT_GE(notes.size(), 12u);
    for (const DumpNote& n : notes) {
        EXPECT_LT(n.left, lastBarLine) << "note at " << n.left;
        EXPECT_EQ(n.position, 17) << "note at " << n.left;
    }
}

// The page's one bar has no bar line after it; it is written as the half bar it is, not padded with two
// crotchet rests that the page does not show.
TEST_F(CutRealPages, AnOpenLastBarIsNotPaddedWithRests) {
    if (export21a_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    EXPECT_EQ(ReadDump_Count(export21a_, "<measure "), 1);
    EXPECT_EQ(ReadDump_Count(export21a_, "<pitch>"), 2);
    EXPECT_EQ(ReadDump_Count(export21a_, "<rest"), 1);
}

// The fa shape note, a filled right triangle, drawn stem down: read as a crotchet at its pitch like the
// other shape notes. Bar 25 (the cut's fourth bar) holds two on C5 in the third space; bar 31 (its
// tenth) ends its scale with one on F5, the top line.
TEST_F(CutRealPages, StemDownFaHeadsAreCrotchetsAtTheirPitch) {
    if (export22a_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    // Each measure's notes as "step octave type" in order.
    std::vector<std::string> measures;
    for (size_t at = export22a_.find("<measure "); at != std::string::npos;) {
        const size_t end = export22a_.find("</measure>", at);
        ASSERT_NE(end, std::string::npos);
        const std::string m = export22a_.substr(at, end - at);
        std::string notes;
        auto between = [](const std::string& text, size_t from, const std::string& tag) {
            const size_t a = text.find("<" + tag + ">", from);
            const size_t b = a == std::string::npos ? a : text.find("</" + tag + ">", a);
            return b == std::string::npos ? std::string()
                                          : text.substr(a + tag.size() + 2, b - a - tag.size() - 2);
        };
        for (size_t n = m.find("<note"); n != std::string::npos; n = m.find("<note", n + 1)) {
            const size_t close = m.find("</note>", n);
            const std::string note = m.substr(n, close - n);
            notes += note.find("<pitch>") == std::string::npos
                         ? "rest "
                         : between(note, 0, "step") + between(note, 0, "octave") + ":" +
                               between(note, 0, "type") + " ";
        }
        measures.push_back(notes);
        at = export22a_.find("<measure ", end);
    }
    ASSERT_GE(measures.size(), 10u);
    EXPECT_EQ(std::count(measures[3].begin(), measures[3].end(), 'C'), 2) << measures[3];
    EXPECT_NE(measures[3].find("C5:quarter"), std::string::npos) << measures[3];
    EXPECT_EQ(measures[9], "C5:quarter D5:quarter E5:quarter F5:quarter ");
}

// Four small staves (15-pixel gaps) inside nested brackets and braces. Each starts right of the bracket,
// so the bracket's line opens no bar and the treble clef's foot is no note: each stave reads its clef, the
// common-time sign, its two-bar rest and its final bar line, and no note.
TEST_F(CutRealPages, SmallStavesStartRightOfTheirBracket) {
    ASSERT_EQ(pages_["41g"].size(), 1u);
    const DumpGroup& group = pages_["41g"][0];
    ASSERT_EQ(group.staves, 4);
    for (int n = 0; n < 4; ++n) {
        std::string kinds;
        for (const DumpSymbol& s : group.symbols) {
            if (s.stave == group.firstStave + n && s.kind != 16) {
                kinds += std::to_string(s.kind) + (s.kind == 74 ? "x" + std::to_string(s.value) : "") + " ";
            }
        }
        EXPECT_EQ(kinds, "2 42 74x2 55 ") << "stave " << n;
        EXPECT_TRUE(ReadDump_LiveNotes(group, group.firstStave + n).empty()) << "stave " << n;
    }
}

}  // namespace
