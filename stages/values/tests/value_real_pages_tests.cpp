// Note values on real engraved pages: pieces of the public MusicXML test suite rendered at 300 dpi by
// LilyPond (tools/value_test_pages/make_value_test_pages.sh; 01a is the sample page), each read whole by
// read_dump, whose live notes of each stave before the group is written are compared with what LilyPond
// set. The pages are read side by side, each in a home of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Note {
    int stave, left, right, position, value, dots, doubt;
};

const std::string kSource = TESSARELLE_SOURCE_DIR;

std::string PagePath(const std::string& page) {
    return page == "01a" ? kSource + "/samples/page.tif"
                         : kSource + "/stages/values/tests/data/" + page + ".tif";
}

class ValueRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string tool = std::string(TESSARELLE_BIN_DIR) + "/read_dump";
        if (!fs::exists(tool)) {
            return;
        }
        char pattern[] = "/tmp/value-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string out = pattern;
        std::map<std::string, pid_t> running;
        for (const char* page : {"01a", "23f"}) {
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
            std::vector<Note> notes;
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                std::string what;
                fields >> what;
                Note n{};
                if (what == "note" &&
                    (fields >> n.stave >> n.left >> n.right >> n.position >> n.value >> n.dots >> n.doubt) &&
                    n.doubt <= 5) {
                    notes.push_back(n);
                }
            }
            pages_[page] = notes;
        }
        fs::remove_all(out);
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }

    // The values of the live heads of one stave, left to right, as "value@left".
    static std::string Values(const std::vector<Note>& notes, int stave) {
        std::map<int, int> byLeft;
        for (const Note& n : notes) {
            if (n.stave == stave) {
                byLeft[n.left] = n.value;
            }
        }
        std::string text;
        for (const auto& [left, value] : byLeft) {
            text += std::to_string(value) + " ";
        }
        return text;
    }

    static std::map<std::string, std::vector<Note>> pages_;
};
std::map<std::string, std::vector<Note>> ValueRealPages::pages_;

// 01a: 108 crotchets with plain stems, crossing stave and ledger lines; none may read as a quaver.
TEST_F(ValueRealPages, CrotchetsStayCrotchetsWhereTheirStemsCrossLines) {
    int crotchets = 0;
    std::string others;
    for (const Note& n : pages_["01a"]) {
        if (n.value == 5) {
            ++crotchets;
        } else if (n.value < 5) {
            others +=
                std::to_string(n.value) + "@" + std::to_string(n.stave) + ":" + std::to_string(n.left) + " ";
        }
    }
    EXPECT_EQ(crotchets, 108);
    EXPECT_EQ(others, "") << "shorter values on 01a";
}

// 23f: five crotchets above; below five beamed quavers, then ten beamed semiquavers (the tuplets).
TEST_F(ValueRealPages, BeamedTupletsReadOneAndTwoBeams) {
    const std::vector<Note>& notes = pages_["23f"];
    EXPECT_EQ(Values(notes, 0), "5 5 5 5 5 ");
    EXPECT_EQ(Values(notes, 1), "4 4 4 4 4 3 3 3 3 3 3 3 3 3 3 ");
}

}  // namespace
