// Rests and bar lengths on real pages, one system each, as LilyPond sets it unless said
// (tools/rhythm_test_pages/make_rhythm_test_pages.sh): the third system of 02a, a dotted rest of every
// value, read by read_dump, and the same rests as MuseScore sets them; and the first system of 03a, written
// out, whose first bar holds a lone semibreve under a signature that asks for more (so it is taken for a
// pickup) and whose second bar holds a note of every value; and the system of 11c, written out, whose
// signatures are sums (3+2/8, 5+3+1/4) that the signature shapes read as one of their terms; and the page of
// 11d as MuseScore sets it (tools/score_notes/pages/), written out, whose second bar prints the sum
// 5/2+1/8 as its last term alone. The pages are read side by side, each in a home of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

class RestsAndPickupsRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built({"read_dump", "tessarelle"})) {
            return;
        }
        ReadDumpRunner runner("rests-and-pickups-pages");
        ASSERT_TRUE(runner.Ready());
        const std::string data = ReadDump_SourceDir() + "/stages/tests/data/";
        const std::string xml = runner.Dir() + "/03a.xml";
        const std::string sums = runner.Dir() + "/11c.xml";
        const std::string lastTerm = runner.Dir() + "/11d-musescore.xml";
        std::vector<PageRun> runs = {
            {"02a", {ReadDump_Tool(), data + "02a-cut.tif"}, ""},
            {"02a-musescore", {ReadDump_Tool(), data + "02a-musescore.tif"}, ""},
            ReadDump_MusicXmlRun("03a", data + "03a-cut.tif", xml),
            ReadDump_MusicXmlRun("11c", data + "11c-cut.tif", sums),
            ReadDump_MusicXmlRun(
                "11d-musescore",
                ReadDump_SourceDir() +
                    "/tools/score_notes/pages/musescore/11d-TimeSignatures-ComplexMultiple.tif",
                lastTerm),
        };
        for (const auto& [key, text] : runner.Run(runs)) {
            if (key == "03a") {
                export03a_ = text;
            } else if (key == "11c") {
                export11c_ = text;
            } else if (key == "11d-musescore") {
                export11dMuseScore_ = text;
            } else if (key == "02a-musescore") {
                page02aMuseScore_ = ReadDump_Parse(text);
            } else {
                page02a_ = ReadDump_Parse(text);
            }
        }
    }
    void SetUp() override {
        if (page02a_.empty() && export03a_.empty()) {
            GTEST_SKIP() << "read_dump or the program is not built";
        }
    }

    static DumpPage page02a_;
    static DumpPage page02aMuseScore_;
    static std::string export03a_;
    static std::string export11c_;
    static std::string export11dMuseScore_;
};
DumpPage RestsAndPickupsRealPages::page02a_;
DumpPage RestsAndPickupsRealPages::page02aMuseScore_;
std::string RestsAndPickupsRealPages::export03a_;
std::string RestsAndPickupsRealPages::export11c_;
std::string RestsAndPickupsRealPages::export11dMuseScore_;

TEST_F(RestsAndPickupsRealPages, ShortRestsKeepTheDotsOfTheirTopHook) {
    // Rest kinds 64 to 71 are the values 0 to 7; a rest's value field holds its dots. The semiquaver and
    // demisemiquaver rests have their dot in the space of the top hook, well above their middle.
    ASSERT_EQ(page02a_.size(), 1u);
    std::map<int, int> dotsByKind;
    for (const DumpSymbol& s : page02a_[0].symbols) {
        if (s.kind >= 64 && s.kind <= 71 && dotsByKind.count(s.kind) == 0) {
            dotsByKind[s.kind] = s.value;
        }
    }
    // The sixty-fourth and hundred-and-twenty-eighth rests are the stave templates', not the engine's:
    // their dots are found beside their top hook by the dot search of the templates' rests.
    for (int kind : {70, 69, 68, 67, 66, 65, 64}) {
        ASSERT_EQ(dotsByKind.count(kind), 1u) << "no rest of kind " << kind;
        EXPECT_EQ(dotsByKind[kind], 1) << "rest of kind " << kind;
    }
}

TEST_F(RestsAndPickupsRealPages, MuseScoresDottedSixtyFourthRestIsARestNotAChord) {
    // MuseScore's short rests lean further right at their top than at the middle of the stave: the 64th
    // rest's window started a pixel too far right for the sweep, the heads found in its hooks stood as a
    // chord of three minims, and the bar lost the rest and the 128th rests after it. The 128th rests
    // (and the 256th to 1024th, which read as 128th) must not turn into 64ths read on their lower hooks.
    ASSERT_EQ(page02aMuseScore_.size(), 1u);
    std::string kinds;
    for (const DumpSymbol& s : page02aMuseScore_[0].symbols) {
        if (s.kind >= 64 && s.kind <= 71) {
            kinds += std::to_string(s.kind) + (s.value == 1 ? ". " : " ");
        }
    }
    EXPECT_EQ(kinds, "70. 69. 68. 67. 66. 65. 64. 64. 64. 64. 64. ");
    for (const DumpNote& n : page02aMuseScore_[0].notes) {
        EXPECT_GT(n.doubt, 5) << "a head at x " << n.left;
    }
}

TEST_F(RestsAndPickupsRealPages, TheBarAfterAPickupKeepsItsNotes) {
    // The second bar: semibreve, minim, crotchet and on down to two 128th notes, then a semibreve. Held
    // to the pickup's length, it kept its first semibreve alone.
    ASSERT_FALSE(export03a_.empty());
    const std::string second = ReadDump_Measure(export03a_, 2);
    ASSERT_FALSE(second.empty());
    EXPECT_GE(ReadDump_Count(second, "<pitch>"), 10) << second;
    EXPECT_EQ(ReadDump_Count(second, "<rest"), 0) << second;
}

TEST_F(RestsAndPickupsRealPages, ASignatureReadFromOneTermOfASumCutsNoBar) {
    // Read as 2/8 and 3/4, the sums cut the first bar's five quavers to two and emptied the second bar of
    // its semibreve, crotchet, dotted minim and crotchet. Read as no signature, each bar keeps its notes.
    ASSERT_FALSE(export11c_.empty());
    const std::string first = ReadDump_Measure(export11c_, 1), second = ReadDump_Measure(export11c_, 2);
    EXPECT_EQ(ReadDump_Count(first, "<pitch>"), 5) << first;
    EXPECT_EQ(ReadDump_Count(second, "<pitch>"), 4) << second;
    EXPECT_EQ(ReadDump_Count(second, "<rest"), 0) << second;
    for (const std::string& bar : {first, second}) {
        EXPECT_EQ(ReadDump_Count(bar, "<beats>2</beats>") + ReadDump_Count(bar, "<beats>3</beats>"), 0)
            << bar;
    }
}

TEST_F(RestsAndPickupsRealPages, ABarPastTheSignatureItPrintsKeepsItsNotes) {
    // 11d's second bar holds a breve, a minim and a quaver under the 1/8 it prints after the first bar's
    // 3/4. Measured against the 3/4, the bar lost its breve; under the 1/8 it was then written as a
    // whole-bar rest. It keeps its three notes, and its printed 1/8.
    ASSERT_FALSE(export11dMuseScore_.empty());
    const std::string second = ReadDump_Measure(export11dMuseScore_, 2);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(ReadDump_Count(second, "<pitch>"), 3) << second;
    for (const char* type : {"<type>breve</type>", "<type>half</type>", "<type>eighth</type>"}) {
        EXPECT_EQ(ReadDump_Count(second, type), 1) << type << second;
    }
    EXPECT_EQ(ReadDump_Count(second, "<rest"), 0) << second;
    EXPECT_EQ(ReadDump_Count(second, "<beats>1</beats>"), 1) << second;
    EXPECT_EQ(ReadDump_Count(second, "<beat-type>8</beat-type>"), 1) << second;
}

}  // namespace
