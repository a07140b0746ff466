// What the text passes make of the words of real engraved pages: the heading, credit and copyright texts
// of a page, and a tempo word and a dynamic over semibreves that the OCR kit also reads as letters. Pages
// of the public MusicXML test suite rendered at 300 dpi by LilyPond (tools/score_notes/pages/), read whole
// by read_dump side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assembly/chord_symbol_texts.h"
#include "tools/read_dump/read_dump_runner.h"

namespace {

constexpr int kTitleKind = 1;
constexpr int kComposerKind = 2;
constexpr int kCopyrightKind = 4;
constexpr int kExpressionKind = 6;
constexpr int kTempoKind = 8;
constexpr int kExpressionMark = 20;
constexpr int kTempoMark = 22;
constexpr int kChordKind = 10;
constexpr int kChordMark = 16;

class PageTextsRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("page-texts");
        ASSERT_TRUE(runner.Ready());
        const std::string pages = ReadDump_SourceDir() + "/tools/score_notes/pages/lilypond/";
        const std::map<std::string, std::string> paths = {
            {"31b", pages + "31b-Directions-Order.tif"},
            {"51b", pages + "51b-Header-Quotes.tif"},
            {"51c", pages + "51c-MultipleMetadata.tif"},
            {"71a", pages + "71a-Chordnames.tif"},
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

    // The page's texts as the last group leaves them.
    static const std::map<int, DumpText>& LastTexts(const std::string& name) {
        static const std::map<int, DumpText> none;
        const DumpPage& page = pages_.at(name);
        return page.empty() ? none : page.back().texts;
    }

    // The words of the texts of a kind, as the last group leaves them.
    static std::set<std::string> WordsOfKind(const std::string& name, int kind) {
        std::set<std::string> out;
        for (const auto& [id, t] : LastTexts(name)) {
            if (t.kind == kind) {
                out.insert(t.words);
            }
        }
        return out;
    }

    static std::map<std::string, DumpPage> pages_;
};
std::map<std::string, DumpPage> PageTextsRealPages::pages_;

bool HoldsWords(const std::set<std::string>& texts, const std::string& words) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(words) != std::string::npos; });
}

// The bold "Lento" over the first bar is a tempo word on the first note, the f under the second bar a
// dynamic on the second. The OCR kit reads the first semibreve, on its ledger line, as the letter "o":
// the lone letter gives way, and the note stays to carry the tempo.
TEST_F(PageTextsRealPages, TempoWordAndDynamicOverSemibreves) {
    const DumpPage& page = pages_.at("31b");
    ASSERT_EQ(page.size(), 1u);
    const std::vector<DumpNote> notes = ReadDump_LiveNotes(page[0], 0);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].value, 7);
    EXPECT_EQ(notes[1].value, 7);
    EXPECT_EQ(ReadDump_MarkedWords(page[0], notes[0], kTempoMark, kTempoKind),
              std::set<std::string>{"Lento"});
    EXPECT_EQ(ReadDump_MarkedWords(page[0], notes[1], kExpressionMark, kExpressionKind),
              std::set<std::string>{"f"});
}

// Title over the page and the composer at the right margin, each kept whole with its quotation marks.
TEST_F(PageTextsRealPages, TitleAndComposerWithQuotes) {
    const std::set<std::string> titles = WordsOfKind("51b", kTitleKind);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_TRUE(HoldsWords(titles, "Quotes\" in header fields")) << *titles.begin();
    const std::set<std::string> composers = WordsOfKind("51b", kComposerKind);
    ASSERT_EQ(composers.size(), 1u);
    EXPECT_TRUE(HoldsWords(composers, "Tester\" Name")) << *composers.begin();
}

// A credit at the right margin is the composer; the copyright line with its sign, and the line under it,
// are the page's copyright.
TEST_F(PageTextsRealPages, CreditAndCopyrightLines) {
    EXPECT_EQ(WordsOfKind("51c", kComposerKind), std::set<std::string>{"Joe User"});
    EXPECT_EQ(WordsOfKind("51c", kCopyrightKind),
              (std::set<std::string>{"Copyright \u00A9 XXXX by Y. ZZZZ.", "Released to the public domain."}));
}

// Chord names set over the notes with their suffixes raised: C5, Clyd, B7#5#9, Ebsus2, G5, D#(triangle),
// A(circle)7 and A#5, one a note. The four of them that the chord tables hold become chord symbols on
// their notes; the lydian, the triangle and the diminished circle are no chord texts.
TEST_F(PageTextsRealPages, ChordNamesWithRaisedSuffixes) {
    const DumpPage& page = pages_.at("71a");
    ASSERT_EQ(page.size(), 1u);
    const std::vector<DumpNote> notes = ReadDump_LiveNotes(page[0], 0);
    ASSERT_EQ(notes.size(), 8u);
    struct Chord {
        size_t note;
        int root, suffix;  // -1: no chord symbol on the note
    };
    const Chord kChords[] = {{0, 0, 4},  {1, -1, -1}, {2, 16, 12}, {3, 5, 5},
                             {4, 10, 4}, {5, -1, -1}, {6, -1, -1}};
    for (const Chord& c : kChords) {
        const std::set<std::string> words =
            ReadDump_MarkedWords(page[0], notes[c.note], kChordMark, kChordKind);
        if (c.root < 0) {
            EXPECT_TRUE(words.empty())
                << "note " << c.note + 1 << ": " << (words.empty() ? "" : *words.begin());
            continue;
        }
        ASSERT_EQ(words.size(), 1u) << "note " << c.note + 1;
        const std::u16string text(words.begin()->begin(), words.begin()->end());
        char16_t cleaned[kChordTextUnits] = {};
        ASSERT_GE(ParseChordText(text.c_str(), cleaned), 0) << *words.begin();
        int rootLength = 0, suffixLength = 0;
        EXPECT_EQ(ParseChordNoteName(cleaned, &rootLength), c.root) << *words.begin();
        EXPECT_EQ(ParseChordSuffix(cleaned + rootLength, &suffixLength), c.suffix) << *words.begin();
    }
}

}  // namespace
