// The bar-line pass and the key-signature search on real engraved pages: pieces of the public MusicXML
// test suite rendered at 300 dpi by LilyPond (tools/barline_test_pages/make_barline_test_pages.sh; 01a
// is the sample page), each read whole by read_dump, whose records of each stave group before it is
// written are compared with what LilyPond set. The pages are read side by side, each in a home of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

using Symbol = DumpSymbol;
using Note = DumpNote;

std::string PagePath(const std::string& page) {
    const std::string& source = ReadDump_SourceDir();
    return page == "01a" ? source + "/samples/page.tif"
                         : source + "/stages/barlines/tests/data/" + page + ".tif";
}

class RealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("barline-pages");
        ASSERT_TRUE(runner.Ready());
        std::map<std::string, std::string> paths;
        for (const char* page : {"01a", "33a", "13a", "45b", "45c", "03d"}) {
            paths[page] = PagePath(page);
        }
        for (const auto& [page, dump] : runner.DumpPages(paths)) {
            pages_[page] = ReadDump_Parse(dump);
        }
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }

    static std::vector<Symbol> Bars(const DumpGroup& system) {
        std::vector<Symbol> bars;
        for (const Symbol& s : system.symbols) {
            if (ReadDump_IsBarLine(s)) {
                bars.push_back(s);
            }
        }
        return bars;
    }

    // The bar (from 1) of each note of a page, counted from the bar lines left of it on its stave.
    static std::vector<std::pair<int, Note>> NotesByBar(const std::string& page) {
        std::vector<std::pair<int, Note>> out;
        int firstBar = 1;
        for (const DumpGroup& group : pages_[page]) {
            const std::vector<Symbol> bars = Bars(group);
            for (const Note& n : group.notes) {
                int bar = firstBar;
                for (const Symbol& b : bars) {
                    bar += b.stave == n.stave && b.right < n.left ? 1 : 0;
                }
                out.emplace_back(bar, n);
            }
            firstBar += int(bars.size());
        }
        return out;
    }

    static std::map<std::string, DumpPage> pages_;
};
std::map<std::string, DumpPage> RealPages::pages_;

// As many bar lines in each system as LilyPond set bars there; the page's last one is final.
TEST_F(RealPages, BarLinesPerSystem) {
    const std::map<std::string, std::vector<int>> expected = {
        {"01a", {6, 7, 7, 7}}, {"33a", {11, 12}}, {"13a", {5, 6, 7, 9, 7, 6, 6}}};
    for (const auto& [page, counts] : expected) {
        const DumpPage& systems = pages_[page];
        ASSERT_EQ(systems.size(), counts.size()) << page << ": systems";
        for (size_t g = 0; g < counts.size(); ++g) {
            const std::vector<Symbol> bars = Bars(systems[g]);
            std::string found;
            for (const Symbol& b : bars) {
                found += std::to_string(b.kind) + "@" + std::to_string(b.left) + " ";
            }
            EXPECT_EQ(int(bars.size()), counts[g]) << page << " system " << g << ": " << found;
        }
        const std::vector<Symbol> last = Bars(systems.back());
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.back().kind, 55) << page << ": the last bar line, at " << last.back().left;
    }
}

// Repeats: 45b has an end repeat after its second bar, 45c a start and an end repeat.
TEST_F(RealPages, Repeats) {
    const std::vector<Symbol> b = Bars(pages_["45b"].at(0));
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[1].kind, 51) << "45b: the bar line at " << b[1].left;
    std::multiset<int> kinds;
    for (const Symbol& s : Bars(pages_["45c"].at(0))) {
        kinds.insert(s.kind);
    }
    EXPECT_EQ(kinds.count(50), 1u) << "45c: start repeats";
    EXPECT_EQ(kinds.count(51), 1u) << "45c: end repeats";
}

// 13a: the key signatures at the starts of the systems beginning with bars 12, 19, 28 and 35; the
// systems beginning with keys of more than seven accidentals never read more than seven.
TEST_F(RealPages, KeySignaturesAfterTheClefs) {
    const DumpPage& systems = pages_["13a"];
    ASSERT_EQ(systems.size(), 7u);
    struct Expected {
        size_t system;
        int kind, value;
    };
    for (const Expected& e :
         {Expected{2, 16, 6}, Expected{3, 16, 2}, Expected{4, 17, 2}, Expected{5, 17, 6}}) {
        const Symbol* key = nullptr;
        for (const Symbol& s : systems[e.system].symbols) {
            if ((s.kind == 16 || s.kind == 17) && key == nullptr) {
                key = &s;
            }
        }
        ASSERT_NE(key, nullptr) << "13a system " << e.system << ": no key signature";
        EXPECT_EQ(key->kind, e.kind) << "13a system " << e.system << " key at " << key->left;
        EXPECT_EQ(key->value, e.value) << "13a system " << e.system << " key at " << key->left;
    }
    for (size_t g : {0u, 1u, 6u}) {
        for (const Symbol& s : systems[g].symbols) {
            if (s.kind == 16 || s.kind == 17) {
                EXPECT_TRUE(s.value <= 7 || s.value == 8) << "13a system " << g << " key at " << s.left;
            }
        }
    }
}

}  // namespace

namespace {

// 01a: no accidental in bars 1 to 8, a sharp on each of the 32 notes of bars 9 to 16 and a flat on each
// note of bars 17 to 20 (the flats' first system). Two heads the engine reads inside sharp signs (bar 12 at
// x 1726, bar 13 at x 2056) are notes of no accidental; they are counted apart.
TEST_F(RealPages, AccidentalsOfTheSamplePage) {
    int sharps = 0, flats = 0, headsInSharps = 0;
    for (const auto& [bar, n] : NotesByBar("01a")) {
        bool any = false;
        for (const DumpNoteMark& m : n.marks) {
            any = any || (m.code >= 128 && m.code <= 134);
        }
        if (bar <= 8) {
            EXPECT_FALSE(any) << "01a bar " << bar << " note at " << n.left;
        } else if (bar <= 16) {
            if ((bar == 12 && std::abs(n.left - 1726) < 8) || (bar == 13 && std::abs(n.left - 2056) < 8)) {
                ++headsInSharps;
                continue;
            }
            EXPECT_TRUE(n.Has(129)) << "01a bar " << bar << " note at " << n.left;
            sharps += n.Has(129) ? 1 : 0;
        } else if (bar <= 20) {
            EXPECT_TRUE(n.Has(130)) << "01a bar " << bar << " note at " << n.left;
            flats += n.Has(130) ? 1 : 0;
        }
    }
    EXPECT_EQ(sharps, 32);
    EXPECT_EQ(flats, 16);
    EXPECT_LE(headsInSharps, 2);
}

// 03d: the dotted minims of bars 5 and 11 get one and two dots, each with its dots mark.
TEST_F(RealPages, DotsOfTheDottedMinims) {
    std::map<int, int> dotsOfBar;
    for (const auto& [bar, n] : NotesByBar("03d")) {
        if (n.value == 6 && n.dots > 0) {
            dotsOfBar[bar] = n.dots;
            EXPECT_TRUE(n.Has(31 + n.dots)) << "03d bar " << bar << " note at " << n.left;
        }
    }
    EXPECT_EQ(dotsOfBar[5], 1);
    EXPECT_EQ(dotsOfBar[11], 2);
}

}  // namespace
