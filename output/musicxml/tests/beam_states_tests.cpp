// The beams of beamed groups mixing eighths and sixteenths, exported and checked by the outside MusicXML
// checker: each beam of a note begins, continues or ends with the notes beside it that share it, and a
// sixteenth's second beam that no neighbour shares is a hook.
#include <fstream>

#include "output/tests/musicxml_reading.h"
#include "output/tests/output_test_support.h"

namespace output_test {
namespace {

constexpr int kEighth = 4;
constexpr int kSixteenth = 3;

Bytes Beamed(int position, int value, bool starts, int dots = 0) {
    ChordSpec c;
    c.positions = {position};
    c.value = value;
    c.dots = dots;
    c.beam = starts ? 2 : 1;
    return Chord(c);
}

class BeamStatesTest : public OutputTest {};

// Every beam level once had the state of the eighths' beam: a sixteenth after a dotted eighth ended a second
// beam that nothing had begun, and two sixteenths after an eighth continued one.
TEST_F(BeamStatesTest, ShorterValuesBeamsBeginEndOrHookWhereTheirNeighboursHaveFewer) {
    ResetScoreState();
    ScoreSettings.staveSize = 4;
    ScorePages.pageWidth = 2100;
    ScorePages.pageHeight = 2970;
    MakeScore({StaveSpec{
        Join({Clef(1), Time(4, 5),
              // a dotted eighth and a sixteenth
              Beamed(16, kEighth, true, 1), Beamed(17, kSixteenth, false),
              // an eighth and two sixteenths
              Beamed(16, kEighth, true), Beamed(17, kSixteenth, false), Beamed(18, kSixteenth, false),
              // a sixteenth and a dotted eighth
              Beamed(16, kSixteenth, true), Beamed(17, kEighth, false, 1),
              // a sixteenth, an eighth and a sixteenth
              Beamed(16, kSixteenth, true), Beamed(17, kEighth, false), Beamed(18, kSixteenth, false), Bar(0),
              kSystemEnd, kStreamEnd})}});
    const std::string path = TempPath("beams.xml");
    ASSERT_TRUE(ExportMusicXml(U16(path).c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(PassesCheckMusicXml(path));
    const std::vector<std::string> expected = {
        "1 begin",
        "1 end, 2 backward hook",  //
        "1 begin",
        "1 continue, 2 begin",
        "1 end, 2 end",  //
        "1 begin, 2 forward hook",
        "1 end",  //
        "1 begin, 2 forward hook",
        "1 continue",
        "1 end, 2 backward hook",
    };
    EXPECT_EQ(BeamLines(xml), expected);
}

}  // namespace
}  // namespace output_test
