// The words of real engraved pages read whole by read_dump (the recognition run with every stage), as the
// text passes leave them on the notes just before each stave group is written: lyric syllables, dynamics
// and directions of pieces of the public MusicXML test suite rendered at 300 dpi by LilyPond
// (tools/road_text_pages/make_road_text_pages.sh). The pages are read side by side, each in a home of its
// own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

using Note = DumpNote;
using Group = DumpGroup;
using Page = DumpPage;

class TextsRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("text-pages");
        ASSERT_TRUE(runner.Ready());
        const std::string& source = ReadDump_SourceDir();
        const std::map<std::string, std::string> paths = {
            {"61a", source + "/recognition/ocr/tests/pages/61a.tif"},
            {"21d", source + "/stages/writing/tests/text_pages/21d.tif"},
            {"31d", source + "/stages/writing/tests/text_pages/31d.tif"},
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

    static std::map<std::string, Page> pages_;
};
std::map<std::string, Page> TextsRealPages::pages_;

constexpr int kLyricMark = 19;
constexpr int kLyricKind = 13;
constexpr int kExpressionMark = 20;
constexpr int kExpressionKind = 6;

// The syllables under the first verse's notes: each sung note carries one lyric mark, the notes held
// through a hyphen or a melisma carry none, and the syllables share one baseline. The engine reads the
// hyphens as pedal lines: the syllable stays on its note and takes the hyphen that follows it.
TEST_F(TextsRealPages, LyricSyllablesStandOnTheirNotes) {
    const Page& page = pages_.at("61a");
    ASSERT_EQ(page.size(), 1u);
    const std::vector<Note> notes = ReadDump_LiveNotes(page[0], 0);
    ASSERT_EQ(notes.size(), 11u);
    std::vector<int> sung;
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto lyrics = std::count_if(notes[i].textMarks.begin(), notes[i].textMarks.end(),
                                          [](const DumpTextMark& m) { return m.code == kLyricMark; });
        EXPECT_LE(lyrics, 1) << "note " << i + 1;
        if (lyrics > 0) {
            sung.push_back(int(i) + 1);
        }
    }
    EXPECT_EQ(sung, (std::vector<int>{1, 2, 3, 4, 6, 8, 10}));
    std::set<int> baselines;
    for (const auto& [id, t] : page[0].texts) {
        if (t.kind == kLyricKind) {
            baselines.insert(t.baseline);
        }
    }
    EXPECT_EQ(baselines.size(), 1u);
    // The first syllable, read as "1.Tra-", loses its verse number.
    const std::vector<std::pair<int, std::string>> syllables = {
        {1, "Tra-"}, {2, "la-"}, {3, "li"}, {4, "Ja!"}, {6, "Tra-"}, {8, "ra!"}, {10, "Bah!"}};
    for (const auto& [number, words] : syllables) {
        EXPECT_EQ(ReadDump_MarkedWords(page[0], notes[size_t(number - 1)], kLyricMark, kLyricKind),
                  std::set<std::string>{words})
            << "note " << number;
    }
}

// The engine's dynamics stand on the notes above them: fp under the first chord, p under the second.
TEST_F(TextsRealPages, DynamicsOfAChordPiece) {
    const Page& page = pages_.at("21d");
    ASSERT_EQ(page.size(), 1u);
    const std::vector<Note> notes = ReadDump_LiveNotes(page[0], 0);
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(ReadDump_MarkedWords(page[0], notes[0], kExpressionMark, kExpressionKind),
              std::set<std::string>{"fp"});
    EXPECT_EQ(ReadDump_MarkedWords(page[0], notes[1], kExpressionMark, kExpressionKind),
              std::set<std::string>{"p"});
}

// Dynamics of two systems, the printed ppp and fff among them, and the cresc. over the second system's
// first note.
TEST_F(TextsRealPages, DirectionsOnTwoSystems) {
    const Page& page = pages_.at("31d");
    ASSERT_EQ(page.size(), 2u);
    const std::vector<Note> first = ReadDump_LiveNotes(page[0], 0);
    ASSERT_EQ(first.size(), 6u);
    const std::vector<std::set<std::string>> dynamics = {{}, {"f"}, {"p"}, {"f"}, {"ppp"}, {"fff"}};
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(ReadDump_MarkedWords(page[0], first[i], kExpressionMark, kExpressionKind), dynamics[i])
            << "note " << i + 1;
    }
    const std::vector<Note> second = ReadDump_LiveNotes(page[1], 1);
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(ReadDump_MarkedWords(page[1], second[0], kExpressionMark, kExpressionKind),
              std::set<std::string>{"cresc."});
    EXPECT_EQ(ReadDump_MarkedWords(page[1], second[1], kExpressionMark, kExpressionKind),
              std::set<std::string>{"f"});
}

// The syllables under the page's last system stay syllables on their notes: the words of their rows that
// the lyric reader leaves ("reh.", standing beside its note) do not make them the page foot.
TEST_F(TextsRealPages, SyllablesUnderTheLastSystem) {
    const Page& page = pages_.at("31d");
    ASSERT_EQ(page.size(), 2u);
    const std::vector<Note> notes = StaveNotes(page[1], 1);
    ASSERT_EQ(notes.size(), 6u);
    const std::vector<std::pair<int, std::set<std::string>>> syllables = {
        {1, {"cresc.-", "dashes-"}}, {2, {"meno ft", "to"}}, {3, {"(square)"}}, {5, {"segno"}}};
    for (const auto& [number, words] : syllables) {
        EXPECT_EQ(MarkedWords(page[1], notes[size_t(number - 1)], kLyricMark, kLyricKind), words)
            << "note " << number;
    }
}

// The tempo words over the first notes are tempo texts on them ("Largo"; "Adagio" with its metronome
// mark, whose note the OCR kit reads as letters), not credits of the page.
TEST_F(TextsRealPages, TempoWordsOverTheFirstNote) {
    constexpr int kTempoMark = 22;
    constexpr int kTempoKind = 8;
    const std::vector<std::pair<std::string, std::string>> words = {{"21d", "Largo"}, {"31d", "Adagio"}};
    for (const auto& [name, tempo] : words) {
        const Page& page = pages_.at(name);
        ASSERT_FALSE(page.empty()) << name;
        const std::vector<Note> notes = ReadDump_LiveNotes(page[0], page[0].firstStave);
        ASSERT_FALSE(notes.empty()) << name;
        const std::set<std::string> marked = ReadDump_MarkedWords(page[0], notes[0], kTempoMark, kTempoKind);
        ASSERT_EQ(marked.size(), 1u) << name;
        EXPECT_EQ(marked.begin()->substr(0, tempo.size()), tempo) << name;
    }
}

}  // namespace
