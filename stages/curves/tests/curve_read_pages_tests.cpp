// Slurs, ties, hairpins and chord frames through the whole reading road on real engraved pages (33a, 33b
// and 33c of the public MusicXML test suite, and 71c set with arabic fret labels): read_dump gives the
// notes with their marks just before each stave group is written, the program's --read gives the MusicXML
// the page becomes. The pages are read side by side, each process in a home of its own.
//
// Where the reading differs from the engraving, the figures asserted are what it gives now: 33c bar 1,
// whose MusicXML loses the slur from note 2 to 3, since the slur ending on note 2 clears the pending start
// of the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

struct Note {
    int stave = 0, left = 0, bar = 0;
    DumpNote dumped;
    bool Has(int code) const { return dumped.Has(code); }
};

class CurveReadPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built({"read_dump", "tessarelle"})) {
            return;
        }
        ReadDumpRunner runner("curve-pages");
        ASSERT_TRUE(runner.Ready());
        const std::string& dir = runner.Dir();
        const std::string curves = ReadDump_SourceDir() + "/stages/curves/tests/data/";
        std::vector<PageRun> runs;
        for (const char* page : {"33a", "33c"}) {
            runs.push_back({std::string("dump ") + page, {ReadDump_Tool(), curves + page + ".tif"}, ""});
        }
        runs.push_back({"dump 71c",
                        {ReadDump_Tool(), ReadDump_SourceDir() + "/stages/tablature/tests/data/71c.tif"},
                        ""});
        for (const char* page : {"33a", "33b", "33c"}) {
            runs.push_back(ReadDump_MusicXmlRun(std::string("xml ") + page, curves + page + ".tif",
                                                dir + "/" + page + ".xml"));
        }
        outputs_ = runner.Run(runs);
    }
    void SetUp() override {
        if (outputs_.empty()) {
            GTEST_SKIP() << "read_dump or the program is not built";
        }
    }

    // The notes of a dumped page with the bar (from 1) each stands in, counted from the bar lines (kinds
    // 48 to 57) left of it on its stave, bars running on from one system to the next.
    static std::vector<Note> Notes(const std::string& page) {
        std::vector<Note> notes;
        int firstBar = 1;
        for (const DumpGroup& group : ReadDump_Parse(outputs_["dump " + page])) {
            int groupBars = 0;
            for (const DumpSymbol& s : group.symbols) {
                groupBars += ReadDump_IsBarLine(s) && s.stave == group.firstStave ? 1 : 0;
            }
            for (const DumpNote& d : group.notes) {
                Note n{d.stave, d.left, firstBar, d};
                for (const DumpSymbol& s : group.symbols) {
                    n.bar += ReadDump_IsBarLine(s) && s.stave == n.stave && s.right < n.left ? 1 : 0;
                }
                notes.push_back(n);
            }
            firstBar += groupBars;
        }
        std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
            return a.stave != b.stave ? a.stave < b.stave : a.bar != b.bar ? a.bar < b.bar : a.left < b.left;
        });
        return notes;
    }

    // The notes of one bar of a stave, left to right.
    static std::vector<Note> Bar(const std::vector<Note>& notes, int stave, int bar) {
        std::vector<Note> out;
        for (const Note& n : notes) {
            if (n.stave == stave && n.bar == bar) {
                out.push_back(n);
            }
        }
        return out;
    }

    // The MusicXML of one measure of the first part.
    static std::string Measure(const std::string& page, int number) {
        return ReadDump_Measure(outputs_["xml " + page], number);
    }

    static std::map<std::string, std::string> outputs_;
};

std::map<std::string, std::string> CurveReadPages::outputs_;

TEST_F(CurveReadPages, SpannersMarksLandOnTheirNotes) {
    const std::vector<Note> notes = Notes("33a");
    // Bar 2: the solid slur from the first note to the third.
    const std::vector<Note> slurred = Bar(notes, 0, 2);
    ASSERT_EQ(slurred.size(), 3u);
    EXPECT_TRUE(slurred[0].Has(162));
    EXPECT_FALSE(slurred[1].Has(162) || slurred[1].Has(167));
    EXPECT_TRUE(slurred[2].Has(167));
    // Bars 4 and 5: the crescendo and the diminuendo on their first notes, and on no other note.
    const std::vector<Note> crescendo = Bar(notes, 0, 4), diminuendo = Bar(notes, 0, 5);
    ASSERT_FALSE(crescendo.empty());
    ASSERT_FALSE(diminuendo.empty());
    EXPECT_TRUE(crescendo[0].Has(160));
    EXPECT_TRUE(diminuendo[0].Has(161));
    int hairpins = 0;
    for (const Note& n : notes) {
        hairpins += n.Has(160) || n.Has(161) ? 1 : 0;
    }
    EXPECT_EQ(hairpins, 2);
}

TEST_F(CurveReadPages, SlursOfTheEngineAndTheTracerLandOnTheirNotes) {
    const std::vector<Note> notes = Notes("33c");
    const std::vector<Note> one = Bar(notes, 0, 1), two = Bar(notes, 0, 2);
    ASSERT_EQ(one.size(), 4u);
    ASSERT_EQ(two.size(), 4u);
    // Bar 1: 2 to 3 (the engine's slur) and 3 to 4 (traced).
    EXPECT_TRUE(one[1].Has(162));
    EXPECT_TRUE(one[2].Has(167) && one[2].Has(162));
    EXPECT_TRUE(one[3].Has(167));
    // Bar 2: one slur from the first note to the third, as LilyPond draws it.
    EXPECT_TRUE(two[0].Has(162));
    EXPECT_FALSE(two[1].Has(162) || two[1].Has(167));
    EXPECT_TRUE(two[2].Has(167));
    EXPECT_FALSE(two[3].Has(167));
}

TEST_F(CurveReadPages, ChordFramesAreTiedToTheirNotes) {
    // Three frames over the first three notes of each bar.
    const std::vector<Note> notes = Notes("71c");
    for (int bar : {1, 2}) {
        const std::vector<Note> b = Bar(notes, 0, bar);
        ASSERT_EQ(b.size(), 4u) << bar;
        for (size_t i = 0; i < b.size(); ++i) {
            EXPECT_EQ(b[i].Has(176), i < 3) << "bar " << bar << " note " << i;
        }
    }
}

TEST_F(CurveReadPages, MusicXmlCarriesTiesSlursAndWedges) {
    // 33b: the tie from the note of bar 1 to that of bar 2.
    EXPECT_EQ(ReadDump_Count(Measure("33b", 1), "<tied type=\"start\"/>"), 1);
    EXPECT_EQ(ReadDump_Count(Measure("33b", 2), "<tied type=\"stop\"/>"), 1);
    EXPECT_EQ(ReadDump_Count(outputs_["xml 33b"], "<slur "), 0);
    // 33a: the wedges of bars 4 and 5, each opened and stopped in its bar.
    const std::string four = Measure("33a", 4), five = Measure("33a", 5);
    EXPECT_EQ(ReadDump_Count(four, "<wedge type=\"crescendo\""), 1);
    EXPECT_EQ(ReadDump_Count(four, "<wedge type=\"stop\""), 1);
    EXPECT_EQ(ReadDump_Count(five, "<wedge type=\"diminuendo\""), 1);
    EXPECT_EQ(ReadDump_Count(five, "<wedge type=\"stop\""), 1);
    // 33a: the slurs of bars 2 and 3, each over three heads of one pitch, stay slurs: a tie would join
    // only the first two.
    for (int bar : {2, 3}) {
        const std::string m = Measure("33a", bar);
        EXPECT_EQ(ReadDump_Count(m, "<slur type=\"start\""), 1) << bar;
        EXPECT_EQ(ReadDump_Count(m, "<slur type=\"stop\""), 1) << bar;
        EXPECT_EQ(ReadDump_Count(m, "<tied "), 0) << bar;
    }
    // 33c: the slurs from note 1 to 2 and from 3 to 4 of bar 1 and that of bar 2, each started and stopped
    // in its bar.
    for (const auto& [bar, slurs] : {std::pair{1, 2}, std::pair{2, 1}}) {
        const std::string m = Measure("33c", bar);
        EXPECT_EQ(ReadDump_Count(m, "<slur type=\"start\""), slurs) << bar;
        EXPECT_EQ(ReadDump_Count(m, "<slur type=\"stop\""), slurs) << bar;
    }
}

}  // namespace
