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

#include "tools/read_dump/read_dump_runner.h"

namespace {

constexpr int kTitleKind = 1;
constexpr int kComposerKind = 2;
constexpr int kCopyrightKind = 4;
constexpr int kExpressionKind = 6;
constexpr int kTempoKind = 8;
constexpr int kExpressionMark = 20;
constexpr int kTempoMark = 22;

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

    static std::vector<DumpNote> LiveNotes(const DumpGroup& g, int stave) {
        std::vector<DumpNote> out;
        for (const DumpNote& n : g.notes) {
            if (n.stave == stave && n.doubt <= 5) {
                out.push_back(n);
            }
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const DumpNote& a, const DumpNote& b) { return a.left < b.left; });
        return out;
    }

    static std::set<std::string> MarkedWords(const DumpGroup& g, const DumpNote& n, int code, int kind) {
        std::set<std::string> out;
        for (const DumpTextMark& m : n.textMarks) {
            const auto t = g.texts.find(m.text);
            if (m.code == code && t != g.texts.end() && t->second.kind == kind) {
                out.insert(t->second.words);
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
    const std::vector<DumpNote> notes = LiveNotes(page[0], 0);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].value, 7);
    EXPECT_EQ(notes[1].value, 7);
    EXPECT_EQ(MarkedWords(page[0], notes[0], kTempoMark, kTempoKind), std::set<std::string>{"Lento"});
    EXPECT_EQ(MarkedWords(page[0], notes[1], kExpressionMark, kExpressionKind), std::set<std::string>{"f"});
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

}  // namespace
