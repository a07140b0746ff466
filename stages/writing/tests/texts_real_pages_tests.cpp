// The words of real engraved pages read whole by read_dump (the recognition run with every stage), as the
// text passes leave them on the notes just before each stave group is written: lyric syllables, dynamics
// and directions of pieces of the public MusicXML test suite rendered at 300 dpi by LilyPond
// (tools/road_text_pages/make_road_text_pages.sh). The pages are read side by side, each in a home of its
// own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kSource = TESSARELLE_SOURCE_DIR;

struct Text {
    int kind = 0;
    int baseline = 0;
    std::string words;
};
struct Mark {
    int code = 0;
    int text = -1;
};
struct Note {
    int stave = 0;
    int left = 0;
    int doubt = 0;
    std::vector<Mark> marks;
};
struct Group {
    std::vector<Note> notes;  // in read_dump's order
    std::map<int, Text> texts;
};
using Page = std::vector<Group>;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        out.push_back(field);
    }
    return out;
}

Page ParseDump(std::istream& in) {
    Page page;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) {
            continue;
        }
        if (f[0] == "group") {
            page.emplace_back();
        } else if (page.empty()) {
            continue;
        } else if (f[0] == "note" && f.size() >= 8) {
            page.back().notes.push_back(Note{std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[7]), {}});
        } else if (f[0] == "mark" && f.size() >= 5) {
            // The n-th note of the stave in the dump's order; 0 names a rest.
            const int stave = std::stoi(f[1]), number = std::stoi(f[2]);
            int seen = 0;
            for (Note& n : page.back().notes) {
                if (n.stave == stave && ++seen == number) {
                    n.marks.push_back(Mark{std::stoi(f[3]), std::stoi(f[4])});
                    break;
                }
            }
        } else if (f[0] == "text" && f.size() >= 10) {
            page.back().texts[std::stoi(f[1])] =
                Text{std::stoi(f[2]), std::stoi(f[8]), f.size() > 10 ? f[10] : std::string()};
        }
    }
    return page;
}

class TextsRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string tool = std::string(TESSARELLE_BIN_DIR) + "/read_dump";
        if (!fs::exists(tool)) {
            return;
        }
        char pattern[] = "/tmp/text-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string out = pattern;
        const std::map<std::string, std::string> paths = {
            {"61a", kSource + "/recognition/ocr/tests/pages/61a.tif"},
            {"21d", kSource + "/stages/writing/tests/text_pages/21d.tif"},
            {"31d", kSource + "/stages/writing/tests/text_pages/31d.tif"},
        };
        std::map<std::string, pid_t> running;
        for (const auto& [name, path] : paths) {
            std::string page = path;
            std::vector<char*> argv = {const_cast<char*>(tool.c_str()), page.data(), nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, (out + "/" + name + ".txt").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
                running[name] = pid;
            }
            posix_spawn_file_actions_destroy(&actions);
        }
        for (const auto& [name, pid] : running) {
            int status = 0;
            waitpid(pid, &status, 0);
            std::ifstream in(out + "/" + name + ".txt");
            pages_[name] = ParseDump(in);
        }
        fs::remove_all(out);
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }

    // The live notes of one stave of a group (doubt 5 or below), left to right.
    static std::vector<Note> StaveNotes(const Group& g, int stave) {
        std::vector<Note> out;
        for (const Note& n : g.notes) {
            if (n.stave == stave && n.doubt <= 5) {
                out.push_back(n);
            }
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const Note& a, const Note& b) { return a.left < b.left; });
        return out;
    }

    // The words of the live texts (not dropped nor used up) that marks of the code name on the note.
    static std::set<std::string> MarkedWords(const Group& g, const Note& n, int code, int kind) {
        std::set<std::string> out;
        for (const Mark& m : n.marks) {
            const auto t = g.texts.find(m.text);
            if (m.code == code && t != g.texts.end() && t->second.kind == kind) {
                out.insert(t->second.words);
            }
        }
        return out;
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
    const std::vector<Note> notes = StaveNotes(page[0], 0);
    ASSERT_EQ(notes.size(), 11u);
    std::vector<int> sung;
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto lyrics = std::count_if(notes[i].marks.begin(), notes[i].marks.end(),
                                          [](const Mark& m) { return m.code == kLyricMark; });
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
    const std::vector<std::pair<int, std::string>> syllables = {{2, "la-"},  {3, "li"},  {4, "Ja!"},
                                                                {6, "Tra-"}, {8, "ra!"}, {10, "Bah!"}};
    for (const auto& [number, words] : syllables) {
        EXPECT_EQ(MarkedWords(page[0], notes[size_t(number - 1)], kLyricMark, kLyricKind),
                  std::set<std::string>{words})
            << "note " << number;
    }
}

// The engine's dynamics stand on the notes above them: fp under the first chord, p under the second.
TEST_F(TextsRealPages, DynamicsOfAChordPiece) {
    const Page& page = pages_.at("21d");
    ASSERT_EQ(page.size(), 1u);
    const std::vector<Note> notes = StaveNotes(page[0], 0);
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(MarkedWords(page[0], notes[0], kExpressionMark, kExpressionKind), std::set<std::string>{"fp"});
    EXPECT_EQ(MarkedWords(page[0], notes[1], kExpressionMark, kExpressionKind), std::set<std::string>{"p"});
}

// Dynamics of two systems, the printed ppp and fff among them, and the cresc. over the second system's
// first note.
TEST_F(TextsRealPages, DirectionsOnTwoSystems) {
    const Page& page = pages_.at("31d");
    ASSERT_EQ(page.size(), 2u);
    const std::vector<Note> first = StaveNotes(page[0], 0);
    ASSERT_EQ(first.size(), 6u);
    const std::vector<std::set<std::string>> dynamics = {{}, {"f"}, {"p"}, {"f"}, {"ppp"}, {"fff"}};
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(MarkedWords(page[0], first[i], kExpressionMark, kExpressionKind), dynamics[i])
            << "note " << i + 1;
    }
    const std::vector<Note> second = StaveNotes(page[1], 1);
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(MarkedWords(page[1], second[0], kExpressionMark, kExpressionKind),
              std::set<std::string>{"cresc."});
    EXPECT_EQ(MarkedWords(page[1], second[1], kExpressionMark, kExpressionKind), std::set<std::string>{"f"});
}

}  // namespace
