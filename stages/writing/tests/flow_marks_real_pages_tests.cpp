// The flow-control signs of real engraved pages: the segno, the coda and the volta numbers that the engine
// reads as symbols and passes on as marker words, followed through read_dump to the marks on the notes.
// The pages are pieces of the public MusicXML test suite rendered at 300 dpi by LilyPond, which sets the
// segno and coda a size larger than the stave's glyphs and the volta numbers as small upright digits:
// the engine's references must take both, not only the drawing of one font size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

class FlowMarksRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("flow-mark-pages");
        ASSERT_TRUE(runner.Ready());
        const std::string& source = ReadDump_SourceDir();
        const std::map<std::string, std::string> paths = {
            {"31d", source + "/stages/writing/tests/text_pages/31d.tif"},
            {"45b", source + "/tools/score_notes/pages/lilypond/45b-RepeatWithAlternatives.tif"},
        };
        for (const auto& [name, dump] : runner.DumpPages(paths)) {
            pages_[name] = ReadDump_Parse(dump);
        }
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }

    static std::map<std::string, DumpPage> pages_;
};
std::map<std::string, DumpPage> FlowMarksRealPages::pages_;

constexpr int kSegnoMark = 26;
constexpr int kSegnoKind = 20;
constexpr int kEndingMark = 27;
constexpr int kEndingKind = 21;
// The engine's marker words begin with the unit 0xFFFF (UTF-8 EF BF BF).
const std::string kCodaMarker =
    "\xEF\xBF\xBF"
    "CODA";

// The first and second endings of 45b stand over the second and third bars: their numbers become ending
// marks on the first note under each bracket, and no other note takes one.
TEST_F(FlowMarksRealPages, VoltaNumbersBecomeEndingMarks) {
    const DumpPage& page = pages_.at("45b");
    ASSERT_EQ(page.size(), 1u);
    const std::vector<DumpNote> notes = ReadDump_LiveNotes(page[0], 0);
    ASSERT_EQ(notes.size(), 4u);
    const std::vector<std::set<std::string>> expected = {{}, {"1"}, {"2"}, {}};
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(ReadDump_MarkedWords(page[0], notes[i], kEndingMark, kEndingKind), expected[i])
            << "note " << i + 1;
    }
}

// 31d's segno stands at the bar line of the second system: the engine reads the sign, the marker becomes
// a segno text over it and the segno mark goes on the note after that bar line. The coda sign is read
// too (its marker word is among the page's texts).
TEST_F(FlowMarksRealPages, SegnoAndCodaSignsAreRead) {
    const DumpPage& page = pages_.at("31d");
    ASSERT_GE(page.size(), 2u);
    int segnos = 0;
    for (const DumpGroup& group : page) {
        for (const DumpNote& note : group.notes) {
            for (const DumpTextMark& m : note.textMarks) {
                if (m.code != kSegnoMark) {
                    continue;
                }
                ++segnos;
                ASSERT_EQ(group.texts.count(m.text), 1u);
                const DumpText& text = group.texts.at(m.text);
                EXPECT_EQ(text.kind, kSegnoKind);
                // The sign is about 2.6 spaces wide and stands above the stave, near its note.
                EXPECT_LT(std::abs((text.left + text.right) / 2 - (note.left + note.right) / 2), 150);
                EXPECT_GT(text.right - text.left, 40);
                EXPECT_EQ(note.stave, 1);
            }
        }
    }
    EXPECT_EQ(segnos, 1);
    bool coda = false;
    for (const DumpGroup& group : page) {
        for (const auto& [id, text] : group.texts) {
            coda = coda || text.words == kCodaMarker;
        }
    }
    EXPECT_TRUE(coda);
}

}  // namespace
