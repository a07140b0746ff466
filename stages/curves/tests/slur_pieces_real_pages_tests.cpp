// Slurs that reach their notes only when the stage pieces them together, on real engraved pages of the
// public MusicXML test suite: 33a's dashed slur over bar 3, whose dashes are each too short to fit, and
// 33c's first slur, whose steep left end the engine's circle misses. read_dump gives the notes with their
// marks just before each stave group is written; the program's --read gives the MusicXML.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

class SlurPiecesRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built({"read_dump", "tessarelle"})) {
            return;
        }
        ReadDumpRunner runner("slur-pieces");
        ASSERT_TRUE(runner.Ready());
        const std::string pages = ReadDump_SourceDir() + "/stages/curves/tests/data/";
        const std::string xml = runner.Dir() + "/33a.xml";
        outputs_ = runner.Run({{"dump 33a", {ReadDump_Tool(), pages + "33a.tif"}, ""},
                               {"dump 33c", {ReadDump_Tool(), pages + "33c.tif"}, ""},
                               ReadDump_MusicXmlRun("xml 33a", pages + "33a.tif", xml)});
    }
    void SetUp() override {
        if (outputs_.empty()) {
            GTEST_SKIP() << "read_dump or the program is not built";
        }
    }

    // The notes of the first stave's bar (from 1), left to right; bars run on from system to system.
    static std::vector<DumpNote> Bar(const std::string& page, int bar) {
        std::vector<DumpNote> out;
        int firstBar = 1;
        for (const DumpGroup& group : ReadDump_Parse(outputs_["dump " + page])) {
            std::vector<int> lines;
            for (const DumpSymbol& s : group.symbols) {
                if (ReadDump_IsBarLine(s) && s.stave == group.firstStave) {
                    lines.push_back(s.right);
                }
            }
            for (const DumpNote& n : group.notes) {
                const int at = firstBar + int(std::count_if(lines.begin(), lines.end(),
                                                            [&](int right) { return right < n.left; }));
                if (n.stave == group.firstStave && at == bar) {
                    out.push_back(n);
                }
            }
            firstBar += int(lines.size());
        }
        std::sort(out.begin(), out.end(),
                  [](const DumpNote& a, const DumpNote& b) { return a.left < b.left; });
        return out;
    }

    static std::map<std::string, std::string> outputs_;
};

std::map<std::string, std::string> SlurPiecesRealPages::outputs_;

constexpr int kSlurStart = 162;
constexpr int kSlurEnd = 167;

TEST_F(SlurPiecesRealPages, TheDashedSlurOfBar3LandsOnItsFirstAndLastNote) {
    const std::vector<DumpNote> notes = Bar("33a", 3);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_TRUE(notes[0].Has(kSlurStart));
    EXPECT_FALSE(notes[1].Has(kSlurStart) || notes[1].Has(kSlurEnd));
    EXPECT_TRUE(notes[2].Has(kSlurEnd));
    // As bar 2's solid slur, it joins three heads of one pitch, and stays a slur over them all.
    const std::string& xml = outputs_["xml 33a"];
    const size_t at = xml.find("<measure number=\"3\"");
    ASSERT_NE(at, std::string::npos);
    const std::string measure = xml.substr(at, xml.find("</measure>", at) - at);
    EXPECT_NE(measure.find("<slur type=\"stop\""), std::string::npos);
    EXPECT_EQ(measure.find("<tied "), std::string::npos);
}

TEST_F(SlurPiecesRealPages, EveryLilyPondSlurOfBar1LandsOnItsNotes) {
    // Note 1 to 2 (the engine's slur taken on to its steep end), 2 to 3 and 3 to 4.
    const std::vector<DumpNote> notes = Bar("33c", 1);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_TRUE(notes[0].Has(kSlurStart));
    EXPECT_FALSE(notes[0].Has(kSlurEnd));
    for (size_t i : {1u, 2u}) {
        EXPECT_TRUE(notes[i].Has(kSlurEnd) && notes[i].Has(kSlurStart)) << "note " << i + 1;
    }
    EXPECT_TRUE(notes[3].Has(kSlurEnd));
    EXPECT_FALSE(notes[3].Has(kSlurStart));
}

}  // namespace
