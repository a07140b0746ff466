// Slurs and ties on real engraved pages, read by the program into MusicXML in a home of its own, each page
// set by LilyPond from its MusicXML file in data/ (made by data/make_slur_pages.sh), one-bit: a study for
// violin whose slurs run from a note over its neighbour to a note on the first one's line, or join a
// sharpened note to the next one with a natural, beside two true ties, at 20 points and at 16; and a study
// for flute whose slur rises from a semiquaver's stem along the beam over the next notes; and five bars of
// a study for guitar whose tie runs over a change of key into the figure of the new time signature.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

constexpr const char* kStudy = "violin-study-slurs-over-a-neighbour.tif";
constexpr const char* kStudy16 = "violin-study-slurs-over-a-neighbour-16pt.tif";
constexpr const char* kTruth = "stages/tests/data/violin-study-slurs-over-a-neighbour.xml";
constexpr const char* kFlute = "flute-study-slur-from-a-beam.tif";
constexpr const char* kFluteTruth = "stages/tests/data/flute-study-slur-from-a-beam.xml";
constexpr const char* kTieIntoTime = "guitar-study-tie-into-a-time-change.tif";
constexpr const char* kTieIntoTimeTruth = "stages/tests/data/guitar-study-tie-into-a-time-change.xml";

class SlurRealPages : public ReadDumpSuite<SlurRealPages> {
public:
    static constexpr const char* kFolder = "slur-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<PageRun> Runs(const std::string& dir) {
        return DataPageRuns({kStudy, kStudy16, kFlute, kTieIntoTime}, dir, "stages/tests/data");
    }
};

// A written alteration as the sign printed for it.
std::string Alter(const std::string& alter) {
    return alter == "1" ? "#" : alter == "-1" ? "b" : alter == "0" ? "" : alter;
}

// The ties of the written file of a page in one voice that do not join a note to the very next one at
// its pitch, as "bar pitch" of the note the tie starts from, one a line.
std::string TiesToAnotherNote(const std::string& path) {
    std::ifstream in(path);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex note("<measure number=\"(\\d+)\"|<note>([\\s\\S]*?)</note>");
    const std::regex pitch("<step>([A-G])</step>\\s*(?:<alter>([^<]*)</alter>\\s*)?<octave>(\\d)</octave>");
    std::string bar, wrong, tieFrom, tieFromPitch;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), note); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched) {
            bar = (*it)[1].str();
            continue;
        }
        const std::string body = (*it)[2].str();
        std::smatch p;
        const std::string here = std::regex_search(body, p, pitch)
                                     ? p[1].str() + Alter(p[2].str()) + p[3].str()
                                     : std::string("rest");
        if (!tieFrom.empty() &&
            (body.find("<tie type=\"stop\"/>") == std::string::npos || here != tieFromPitch)) {
            wrong += tieFrom + "\n";
        }
        tieFrom.clear();
        if (body.find("<tie type=\"start\"/>") != std::string::npos) {
            tieFrom = bar + " " + here;
            tieFromPitch = here;
        }
    }
    return wrong;
}

// A slur from a bar's closing G sharp over the next bar's B to its G, whose sharp the bar line cancels, was
// taken for a tie by the two heads' common line, and the G read as G sharp (38 of the 41 notes right at 20
// points, 40 at 16); so were the slurs over a neighbour within a bar, to a note with its natural printed.
// A tie joins a note to the voice's very next one only. At 20 points the natural of the E after an E sharp
// touches the slur under them and is not read, and that slur is still a tie.
TEST_F(SlurRealPages, ASlurOverANeighbourToANoteOnTheSameLineIsNoTie) {
    ExpectScoredAgainst(Dir(), kStudy, kTruth, 41, 39, 41);
    ExpectScoredAgainst(Dir(), kStudy16, kTruth, 41, 41, 41);
}

// The slurs written as ties ran over other notes, or from an E sharp to the next note's E natural (eight
// ties at 16 points where the study has two). A tie joins a note to the voice's next one at its pitch; a
// printed accidental of the second that changes it makes the curve a slur.
TEST_F(SlurRealPages, EveryTieJoinsANoteToTheNextAtItsPitch) {
    EXPECT_EQ(TiesToAnotherNote(Dir() + "/" + kStudy + ".xml"), "");
    EXPECT_EQ(TiesToAnotherNote(Dir() + "/" + kStudy16 + ".xml"), "");
}

// The fifth bar ends in a beam of two semiquavers and a quaver, and a slur starts at the first semiquaver's
// stem, on the beam, and rises over the quaver's stem. The slur crossed the beam's run along the quaver's
// stem two spaces out, the run was taken for the slur and dropped, and the quaver read as a crotchet: the
// bar a quaver too long, the opening dotted crotchet lost its dot (52 of the 54 notes right). A run is
// now the slur's only where the slur crosses it within a space of the stem.
TEST_F(SlurRealPages, ASlurRisingFromABeamLeavesTheBeamOnTheNextStem) {
    ExpectScoredAgainst(Dir(), kFlute, kFluteTruth, 54, 54, 54);
}

// The study goes from five flats and 6/8 to six sharps and 2/4, and the tie from the first bar's closing C
// runs along the top line over the naturals and sharps and touches the 2 of the 2/4; past the 2 it lies on
// the line, a row off the row its walk predicted, and the walk stopped at the figure. The curve left was
// too flat for a tie, so no tie was found and its ink stayed on the 2: no time signature was read at the
// change, the bar after it was read in 6/8 (its C, the tie lost, as C sharp, and the A as a duplet) and the
// next one filled out with two quaver rests (21 of the 22 notes right, 24 read). The walk now takes the
// curve's run one row beside its prediction.
TEST_F(SlurRealPages, ATieTouchingATimeSignaturesFigureLeavesTheFigureReadable) {
    ExpectScoredAgainst(Dir(), kTieIntoTime, kTieIntoTimeTruth, 22, 22, 22);
}

}  // namespace
