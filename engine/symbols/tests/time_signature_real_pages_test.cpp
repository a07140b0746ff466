// Time signatures on real engraved pages, read by the program into MusicXML in a home of its own: a tune in
// three sharps and 4/4 (data/tie-across-a-bar-line.xml, set by LilyPond at 24 points by
// data/make_tie_across_a_bar_line.sh), one of whose ties crosses a bar line between the stave's two lowest
// lines; and a flute part whose time becomes 2/4 where a repeat starts
// (data/flute-part-time-changing-before-a-start-repeat.xml, set by MuseScore 3 in its own music font and in
// Bravura, and the Bravura page scanned grey, by data/make_time_before_a_start_repeat.sh); and a trumpet part
// in 6/8 set in Bravura and scanned grey (data/trumpet-part-in-six-eight-bravura-grey-scan.xml, by
// data/make_six_eight_grey_scan.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kTie = "tie-across-a-bar-line.tif";
constexpr const char* kBeforeRepeat[] = {
    "flute-part-time-changing-before-a-start-repeat-musescore.tif",
    "flute-part-time-changing-before-a-start-repeat-bravura.tif",
    "flute-part-time-changing-before-a-start-repeat-bravura-grey-scan.jpg"};
constexpr const char* kSixEight = "trumpet-part-in-six-eight-bravura-grey-scan.jpg";

class TimeSignatureRealPages : public ReadDumpSuite<TimeSignatureRealPages> {
public:
    static constexpr const char* kFolder = "time-signature-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kTie, kBeforeRepeat[0], kBeforeRepeat[1], kBeforeRepeat[2], kSixEight}, dir,
                            "engine/symbols/tests/data");
    }
};

// The bar line's piece between the two upper lines stands as upright as a one, and the tie's ends below
// took the place of a four: the bar line was read as a time signature of 1/4, and two bars as one (202 of
// the 207 notes right, five fewer read). A one has its flag; the bar line stays, and every bar is read.
TEST_F(TimeSignatureRealPages, ABarLineCrossedByATieIsNoTimeSignature) {
    ExpectScoredAgainst(Dir(), kTie, "engine/symbols/tests/data/tie-across-a-bar-line.xml", 207, 207, 207);
    EXPECT_EQ(ReadDump_Count(Output(kTie), "<measure "), 20);
    EXPECT_EQ(ReadDump_Count(Output(kTie), "<beats>"), 1);
}

// MuseScore sets the flute's change to 2/4 at a start repeat before the repeat's lines, after the last note
// of the bar before. A time was taken only before a bar's first chord: the 2/4 went unread, and the 18 bars
// in 2/4 were each read as 4/4 with rests to fill them (in MuseScore's font 206 of the 209 notes right and
// 218 read; in Bravura 207 right and 234 read). The time printed against the repeat is the time of the bar
// the repeat opens. On the Bravura page scanned grey the blurred 2 came just past the limit of the nearest
// reference figure, and the signature went unread again (206 right, 233 read): the upper figure of a
// signature whose lower figure reads is the nearest upper numeral within a tenth past its limit.
TEST_F(TimeSignatureRealPages, ATimeSetBeforeAStartRepeatIsTheTimeOfTheBarItOpens) {
    const std::string truth = "engine/symbols/tests/data/flute-part-time-changing-before-a-start-repeat.xml";
    struct Case {
        const char* page;
        int matched;
    } const cases[] = {{kBeforeRepeat[0], 206}, {kBeforeRepeat[1], 208}, {kBeforeRepeat[2], 208}};
    for (const Case& c : cases) {
        const std::string out = Output(c.page);
        const size_t tenth = out.find("<measure number=\"10\"");
        ASSERT_NE(tenth, std::string::npos) << c.page;
        EXPECT_EQ(out.find("<beats>2</beats>"), out.find("<beats>", tenth)) << c.page;
        ExpectScoredAgainst(Dir(), c.page, truth, 209, c.matched, 210);
    }
}

// On the grey scan the trumpet's 6/8 falls into eight pieces: the bowl of the 6 and parts of the 8 are read
// as unsure heads, and come back to the symbol reading as pieces of their own. The pieces read as 6/8 only
// all together, but the ways of grouping eight pieces were cut off before that one, and the signature was
// read as 3/8 (198 of the 231 notes right, 214 read). The whole cluster, its pieces touching, is always
// among the groupings.
TEST_F(TimeSignatureRealPages, ASignatureBrokenIntoEightPiecesIsReadWhole) {
    ExpectScoredAgainst(Dir(), kSixEight,
                        "engine/symbols/tests/data/trumpet-part-in-six-eight-bravura-grey-scan.xml", 231, 231,
                        231);
    EXPECT_EQ(ReadDump_Count(Output(kSixEight), "<beats>6</beats>"), 1);
}

}  // namespace
