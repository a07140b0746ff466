// The bar-line pass and the key-signature search on real engraved pages: pieces of the public MusicXML
// test suite rendered at 300 dpi by LilyPond (tools/barline_test_pages/make_barline_test_pages.sh; 01a
// is the sample page), each read whole by read_dump, whose records of each stave group before it is
// written are compared with what LilyPond set. The pages are read side by side, each in a home of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
// The records of each group (system) of a page, in order.
using Systems = std::vector<std::vector<Symbol>>;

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
        for (const char* page : {"01a", "33a", "13a", "45b", "45c"}) {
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
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                std::string what;
                fields >> what;
                if (what == "group") {
                    systems.emplace_back();
                } else if (what == "symbol" && !systems.empty()) {
                    Symbol s{};
                    fields >> s.stave >> s.kind >> s.value >> s.left >> s.right;
                    systems.back().push_back(s);
                }
            }
            pages_[page] = systems;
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

    static std::map<std::string, Systems> pages_;
};
std::map<std::string, Systems> RealPages::pages_;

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
