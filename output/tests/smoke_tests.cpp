/*
 * Builds a two-bar stave in 3/4 with two flats, exports it as MusicXML text and has the outside
 * checker judge the file written from it.
 */
#include "output/tests/output_test_support.h"

namespace output_test {
namespace {

class SmokeTest : public OutputTest {};

TEST_F(SmokeTest, SimpleScoreExports) {
    MakeStave(Join({Clef(1), Key(-2), Time(3, 5), Note(16), Note(18), Note(20), Bar(), Note(16, 6), Note(14),
                    kSystemEnd, kStreamEnd}));
    const std::string xml = ExportText();
    const std::string path = TempPath("smoke.xml");
    WriteFile(path, xml);
    EXPECT_TRUE(PassesCheckMusicXml(path));
}

}  // namespace
}  // namespace output_test
