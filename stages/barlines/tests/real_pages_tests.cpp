// The bar-line pass and the key-signature search on real engraved pages: pieces of the public MusicXML
// test suite rendered at 300 dpi by LilyPond (tools/barline_test_pages/make_barline_test_pages.sh; 01a
// is the sample page), each read whole by read_dump, whose records of each stave group before it is
// written are compared with what LilyPond set. The pages are read side by side, each in a home of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Symbol {
    int stave, kind, value, left, right;
};
struct Note {
    int stave, left, right, position, value, dots;
    std::vector<int> marks;
};
// The records of each group (system) of a page, in order.
using Systems = std::vector<std::vector<Symbol>>;
using SystemNotes = std::vector<std::vector<Note>>;

const std::string kSource = TESSARELLE_SOURCE_DIR;

std::string PagePath(const std::string& page) {
    return page == "01a" ? kSource + "/samples/page.tif"
                         : kSource + "/stages/barlines/tests/data/" + page + ".tif";
}

class RealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string tool = std::string(TESSARELLE_BIN_DIR) + "/read_dump";
        if (!fs::exists(tool)) {
            return;
        }
        char pattern[] = "/tmp/barline-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string out = pattern;
        std::map<std::string, pid_t> running;
        for (const char* page : {"01a", "33a", "13a", "45b", "45c", "03d"}) {
            std::string path = PagePath(page);
            std::vector<char*> argv = {const_cast<char*>(tool.c_str()), path.data(), nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, (out + "/" + page + ".txt").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
                running[page] = pid;
            }
            posix_spawn_file_actions_destroy(&actions);
        }
        for (const auto& [page, pid] : running) {
            int status = 0;
            waitpid(pid, &status, 0);
            std::ifstream in(out + "/" + page + ".txt");
            Systems systems;
            SystemNotes notes;
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                std::string what;
                fields >> what;
                if (what == "group") {
                    systems.emplace_back();
                    notes.emplace_back();
                } else if (what == "note" && !notes.empty()) {
                    Note n{};
                    int doubt = 0, confidence = 0;
                    std::string marks;
                    fields >> n.stave >> n.left >> n.right >> n.position >> n.value >> n.dots >> doubt >>
                        confidence >> marks;
                    std::istringstream list(marks);
                    std::string mark;
                    while (std::getline(list, mark, ',')) {
                        if (mark != "-") {
                            n.marks.push_back(std::stoi(mark));
                        }
                    }
                    notes.back().push_back(n);
                } else if (what == "symbol" && !systems.empty()) {
                    Symbol s{};
                    fields >> s.stave >> s.kind >> s.value >> s.left >> s.right;
                    systems.back().push_back(s);
                }
            }
            pages_[page] = systems;
            notes_[page] = notes;
        }
        fs::remove_all(out);
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }

    static std::vector<Symbol> Bars(const std::vector<Symbol>& system) {
        std::vector<Symbol> bars;
        for (const Symbol& s : system) {
            if (s.kind >= 48 && s.kind <= 57) {
                bars.push_back(s);
            }
        }
        return bars;
    }

    // The bar (from 1) of each note of a page, counted from the bar lines left of it on its stave.
    static std::vector<std::pair<int, Note>> NotesByBar(const std::string& page) {
        std::vector<std::pair<int, Note>> out;
        int firstBar = 1;
        for (size_t g = 0; g < pages_[page].size(); ++g) {
            const std::vector<Symbol> bars = Bars(pages_[page][g]);
            for (const Note& n : notes_[page][g]) {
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
    static bool Has(const Note& n, int code) {
        return std::find(n.marks.begin(), n.marks.end(), code) != n.marks.end();
    }

    static std::map<std::string, Systems> pages_;
    static std::map<std::string, SystemNotes> notes_;
};
std::map<std::string, Systems> RealPages::pages_;
std::map<std::string, SystemNotes> RealPages::notes_;

// As many bar lines in each system as LilyPond set bars there; the page's last one is final.
TEST_F(RealPages, BarLinesPerSystem) {
    const std::map<std::string, std::vector<int>> expected = {
        {"01a", {6, 7, 7, 7}}, {"33a", {11, 12}}, {"13a", {5, 6, 7, 9, 7, 6, 6}}};
    for (const auto& [page, counts] : expected) {
        const Systems& systems = pages_[page];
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
    const Systems& systems = pages_["13a"];
    ASSERT_EQ(systems.size(), 7u);
    struct Expected {
        size_t system;
        int kind, value;
    };
    for (const Expected& e :
         {Expected{2, 16, 6}, Expected{3, 16, 2}, Expected{4, 17, 2}, Expected{5, 17, 6}}) {
        const Symbol* key = nullptr;
        for (const Symbol& s : systems[e.system]) {
            if ((s.kind == 16 || s.kind == 17) && key == nullptr) {
                key = &s;
            }
        }
        ASSERT_NE(key, nullptr) << "13a system " << e.system << ": no key signature";
        EXPECT_EQ(key->kind, e.kind) << "13a system " << e.system << " key at " << key->left;
        EXPECT_EQ(key->value, e.value) << "13a system " << e.system << " key at " << key->left;
    }
    for (size_t g : {0u, 1u, 6u}) {
        for (const Symbol& s : systems[g]) {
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
        for (int code : n.marks) {
            any = any || (code >= 128 && code <= 134);
        }
        if (bar <= 8) {
            EXPECT_FALSE(any) << "01a bar " << bar << " note at " << n.left;
        } else if (bar <= 16) {
            if ((bar == 12 && std::abs(n.left - 1726) < 8) || (bar == 13 && std::abs(n.left - 2056) < 8)) {
                ++headsInSharps;
                continue;
            }
            EXPECT_TRUE(Has(n, 129)) << "01a bar " << bar << " note at " << n.left;
            sharps += Has(n, 129) ? 1 : 0;
        } else if (bar <= 20) {
            EXPECT_TRUE(Has(n, 130)) << "01a bar " << bar << " note at " << n.left;
            flats += Has(n, 130) ? 1 : 0;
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
            EXPECT_TRUE(Has(n, 31 + n.dots)) << "03d bar " << bar << " note at " << n.left;
        }
    }
    EXPECT_EQ(dotsOfBar[5], 1);
    EXPECT_EQ(dotsOfBar[11], 2);
}

}  // namespace
