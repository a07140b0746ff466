// The bars that open and end a piece on real pages (tools/score_notes/pages/), as LilyPond sets them
// unless named. 21e ends with two crotchet chords whose stems turn, with no bar
// line after them; 46d ends with two crotchets and a crotchet rest before its final bar line. Both bars
// are short of the page's 4/4, and the search times each in two voices that end apart, so the staves
// agreed on no length and the export filled the bar out with rests that the page does not show. 46d opens
// with a pickup of a crotchet and a quaver, which the correction dotted to come nearer to 4/4. MuseScore
// prints no signature on 21e: its one-crotchet pickup and two-crotchet bar were filled out to 4/4. Two
// pages end in a bar that no standard signature gives: 11h in five quaver chords under 4/4, before its
// final bar line, and 99a in five demisemiquavers and a quaver under 3/4, with no bar line after them
// (MuseScore closes it with a plain bar line, the page's last).
// Each page is read to MusicXML in a home of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

// Engraver and page; the written file is named by the page and the engraver's initial.
struct Page {
    const char* engraver;
    const char* name;
    int notes;   // the entries of the true file
    bool exact;  // the file reads no entry more (11h pads a free bar of its middle to its 4/4)
};
const Page kPages[] = {{"lilypond", "21e-Chords-PickupMeasures", 6, true},
                       {"lilypond", "46d-PickupMeasure-ImplicitMeasures", 9, true},
                       {"musescore", "21e-Chords-PickupMeasures", 6, true},
                       {"lilypond", "11h-TimeSignatures-SenzaMisura", 22, false},
                       {"lilypond", "99a-Sibelius5-IgnoreBeaming", 6, true},
                       {"musescore", "99a-Sibelius5-IgnoreBeaming", 6, true}};
std::string Key(const Page& page) {
    return std::string(page.name) + "-" + page.engraver[0];
}

class PieceEndsRealPages : public ReadDumpSuite<PieceEndsRealPages> {
public:
    static constexpr const char* kFolder = "piece-ends-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<PageRun> runs;
        for (const Page& page : kPages) {
            runs.push_back(ReadDump_MusicXmlRun(
                Key(page),
                ReadDump_SourceDir() + "/tools/score_notes/pages/" + page.engraver + "/" + page.name + ".tif",
                dir + "/" + Key(page) + ".xml"));
        }
        return runs;
    }

protected:
    // The last measure of the written file, "" when it has none.
    static std::string LastMeasure(const std::string& xml) {
        const size_t from = xml.rfind("<measure ");
        if (from == std::string::npos) {
            return "";
        }
        return xml.substr(from, xml.find("</measure>", from) - from);
    }
    // The scorer's lines for the page's written file against its truth.
    static std::string Score(const Page& page) {
        return ReadDump_ScoreAgainstSuite(Dir() + "/" + Key(page) + ".xml", page.name);
    }
};

TEST_F(PieceEndsRealPages, ALastBarShortOfItsSignatureGetsNoFillingRests) {
    struct Case {
        Page page;
        int pitches;
        int rests;  // the rests the page prints in the bar
    };
    for (const Case& c : {Case{kPages[0], 5, 0}, Case{kPages[1], 2, 1}, Case{kPages[2], 5, 0},
                          Case{kPages[3], 10, 0}, Case{kPages[4], 6, 0}, Case{kPages[5], 6, 0}}) {
        SCOPED_TRACE(Key(c.page));
        const std::string last = LastMeasure(Output(Key(c.page)));
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(ReadDump_Count(last, "<pitch>"), c.pitches) << last;
        EXPECT_EQ(ReadDump_Count(last, "<rest"), c.rests) << last;
    }
}

TEST_F(PieceEndsRealPages, APickupKeepsItsValuesAsRead) {
    struct Case {
        Page page;
        int pitches;
    };
    for (const Case& c : {Case{kPages[1], 2}, Case{kPages[2], 1}}) {
        SCOPED_TRACE(Key(c.page));
        const std::string xml = Output(Key(c.page));
        const size_t from = xml.find("<measure ");
        ASSERT_NE(from, std::string::npos);
        const std::string first = xml.substr(from, xml.find("</measure>", from) - from);
        EXPECT_EQ(ReadDump_Count(first, "<pitch>"), c.pitches) << first;
        EXPECT_EQ(ReadDump_Count(first, "<dot"), 0) << first;
        EXPECT_EQ(ReadDump_Count(first, "<rest"), 0) << first;
    }
}

TEST_F(PieceEndsRealPages, TheWrittenFileIsValidAndScoresEveryNote) {
    // Nothing the page does not print, every value as printed.
    for (const Page& page : kPages) {
        SCOPED_TRACE(Key(page));
        const std::string path = Dir() + "/" + Key(page) + ".xml";
        EXPECT_TRUE(ReadDump_CheckMusicXml(path));
        const std::string figures = Score(page);
        const std::string notes = std::to_string(page.notes);
        EXPECT_NE(figures.find("overall: notes " + notes + " read " + (page.exact ? notes + " " : "")),
                  std::string::npos)
            << figures;
        EXPECT_NE(figures.find(" matched " + notes + " "), std::string::npos) << figures;
    }
}

}  // namespace
