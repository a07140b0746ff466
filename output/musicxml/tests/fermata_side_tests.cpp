// A fermata is written upright or inverted as the chord's mark says: a fermata under its note written
// as upright would turn it over in every program that reads the file.
#include <fstream>
#include <sstream>

#include "output/tests/output_test_support.h"
#include "score/items/chord_item.h"

namespace output_test {
namespace {

class FermataSideTest : public OutputTest {};

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(FermataSideTest, ChordsWriteTheSideOfTheirFermata) {
    struct Case {
        int markCode;  // byte 2 bits 5-7
        bool below;    // byte 2 bit 0
        const char* written;
    };
    const Case cases[] = {
        {1, false, "<fermata type=\"upright\"/>"},
        {1, true, "<fermata type=\"inverted\"/>"},
        {4, true, "<fermata type=\"inverted\"/>"},
        {5, true, "<staccato/>"},  // no fermata: the side bit means nothing
    };
    for (const Case& c : cases) {
        ResetScoreState();
        ScoreSettings.staveSize = 4;
        ScorePages.pageWidth = 2100;
        ScorePages.pageHeight = 2970;
        ChordSpec chord;
        chord.positions = {16};
        chord.value = 7;
        chord.markByte2 = c.markCode;
        Bytes item = Chord(chord);
        item[2] = static_cast<uint8_t>(item[2] | (c.below ? kChordFermataBelow : 0));
        MakeScore({StaveSpec{Join({Clef(1), Time(4, 5), item, Bar(0), kSystemEnd, kStreamEnd})}});
        const std::string path = TempPath("fermata.xml");
        ASSERT_TRUE(ExportMusicXml(U16(path).c_str())) << c.written;
        const std::string xml = ReadWhole(path);
        EXPECT_TRUE(PassesCheckMusicXml(path)) << c.written;
        EXPECT_NE(xml.find(c.written), std::string::npos) << c.written;
        EXPECT_EQ(Count(xml, "<fermata"), c.markCode <= 4 ? 1 : 0) << c.written;
    }
}

}  // namespace
}  // namespace output_test
