// Slurs, ties, hairpins and chord frames through the whole reading road on real engraved pages (33a, 33b
// and 33c of the public MusicXML test suite, and 71c set with arabic fret labels): read_dump gives the
// notes with their marks just before each stave group is written, the program's --read gives the MusicXML
// the page becomes. The pages are read side by side, each process in a home of its own.
//
// Where the reading differs from the engraving, the figures asserted are what it gives now:
//  - 33a bars 2 and 3: each slur joins three heads of one pitch, which page finishing makes a tie to the
//    next note;
//  - 33c bar 1: the MusicXML loses the slur from note 2 to 3, since the slur ending on note 2 clears the
//    pending start of the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Note {
    int stave = 0, left = 0, bar = 0;
    std::vector<int> marks;
    bool Has(int code) const { return std::find(marks.begin(), marks.end(), code) != marks.end(); }
};

const std::string kSource = TESSARELLE_SOURCE_DIR;
const std::string kBin = TESSARELLE_BIN_DIR;

struct PageRun {
    std::string key;
    std::vector<std::string> argv;
    std::string out;
};

class CurveReadPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(kBin + "/read_dump") || !fs::exists(kBin + "/tessarelle")) {
            return;
        }
        char pattern[] = "/tmp/curve-pages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const std::string curves = kSource + "/stages/curves/tests/data/";
        std::vector<PageRun> runs;
        for (const char* page : {"33a", "33c"}) {
            runs.push_back({std::string("dump ") + page, {kBin + "/read_dump", curves + page + ".tif"}, ""});
        }
        runs.push_back(
            {"dump 71c", {kBin + "/read_dump", kSource + "/stages/tablature/tests/data/71c.tif"}, ""});
        for (const char* page : {"33a", "33b", "33c"}) {
            const std::string xml = dir_ + "/" + page + ".xml";
            runs.push_back(
                {std::string("xml ") + page,
                 {kBin + "/tessarelle", "--read", "--export-musicxml", xml, curves + page + ".tif"},
                 xml});
        }
        std::map<pid_t, size_t> running;
        for (size_t i = 0; i < runs.size(); ++i) {
            PageRun& r = runs[i];
            const std::string home = dir_ + "/home" + std::to_string(i);
            fs::create_directories(home);
            std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                            "XDG_CONFIG_HOME=" + home + "/config", "LANG=C.UTF-8"};
            for (char** e = environ; *e != nullptr; ++e) {
                const std::string v = *e;
                if (v.rfind("HOME=", 0) != 0 && v.rfind("XDG_", 0) != 0 && v.rfind("LANG=", 0) != 0) {
                    env.push_back(v);
                }
            }
            std::vector<char*> envp, argv;
            for (std::string& v : env)
                envp.push_back(v.data());
            envp.push_back(nullptr);
            for (std::string& a : r.argv)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            if (r.out.empty()) {
                r.out = dir_ + "/dump" + std::to_string(i) + ".txt";
            }
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, (r.key[0] == 'd' ? r.out : "/dev/null").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
                running[pid] = i;
            }
            posix_spawn_file_actions_destroy(&actions);
        }
        for (const auto& [pid, i] : running) {
            int status = 0;
            waitpid(pid, &status, 0);
            std::ifstream in(runs[i].out);
            std::stringstream text;
            text << in.rdbuf();
            outputs_[runs[i].key] = text.str();
        }
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }
    void SetUp() override {
        if (outputs_.empty()) {
            GTEST_SKIP() << "read_dump or the program is not built";
        }
    }

    // The notes of a dumped page with the bar (from 1) each stands in, counted from the bar lines (kinds
    // 48 to 57) left of it on its stave, bars running on from one system to the next.
    static std::vector<Note> Notes(const std::string& page) {
        std::vector<Note> notes;
        std::vector<std::pair<int, int>> bars;  // stave, right x
        std::vector<Note> group;
        int firstBar = 1, groupBars = 0;
        auto close = [&]() {
            for (Note& n : group) {
                n.bar = firstBar;
                for (const auto& [stave, right] : bars) {
                    n.bar += stave == n.stave && right < n.left ? 1 : 0;
                }
                notes.push_back(n);
            }
            firstBar += groupBars;
            group.clear();
            bars.clear();
            groupBars = 0;
        };
        std::istringstream in(outputs_["dump " + page]);
        int groupFirstStave = -1;
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string what;
            fields >> what;
            if (what == "group") {
                close();
                fields >> groupFirstStave;
            } else if (what == "symbol") {
                int stave = 0, kind = 0, value = 0, left = 0, right = 0;
                fields >> stave >> kind >> value >> left >> right;
                if (kind >= 48 && kind <= 57) {
                    bars.emplace_back(stave, right);
                    groupBars += stave == groupFirstStave ? 1 : 0;
                }
            } else if (what == "note") {
                Note n;
                int right = 0, position = 0, value = 0, dots = 0, doubt = 0, confidence = 0;
                std::string marks;
                fields >> n.stave >> n.left >> right >> position >> value >> dots >> doubt >> confidence >>
                    marks;
                std::istringstream list(marks);
                for (std::string mark; std::getline(list, mark, ',');) {
                    if (mark != "-") {
                        n.marks.push_back(std::stoi(mark));
                    }
                }
                group.push_back(n);
            }
        }
        close();
        std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
            return a.stave != b.stave ? a.stave < b.stave : a.bar != b.bar ? a.bar < b.bar : a.left < b.left;
        });
        return notes;
    }

    // The notes of one bar of a stave, left to right.
    static std::vector<Note> Bar(const std::vector<Note>& notes, int stave, int bar) {
        std::vector<Note> out;
        for (const Note& n : notes) {
            if (n.stave == stave && n.bar == bar) {
                out.push_back(n);
            }
        }
        return out;
    }

    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    // The MusicXML of one measure of the first part.
    static std::string Measure(const std::string& page, int number) {
        const std::string& xml = outputs_["xml " + page];
        const size_t at = xml.find("<measure number=\"" + std::to_string(number) + "\"");
        if (at == std::string::npos) {
            return "";
        }
        return xml.substr(at, xml.find("</measure>", at) - at);
    }

    static std::string dir_;
    static std::map<std::string, std::string> outputs_;
};

std::string CurveReadPages::dir_;
std::map<std::string, std::string> CurveReadPages::outputs_;

TEST_F(CurveReadPages, SpannersMarksLandOnTheirNotes) {
    const std::vector<Note> notes = Notes("33a");
    // Bar 2: the solid slur from the first note to the third.
    const std::vector<Note> slurred = Bar(notes, 0, 2);
    ASSERT_EQ(slurred.size(), 3u);
    EXPECT_TRUE(slurred[0].Has(162));
    EXPECT_FALSE(slurred[1].Has(162) || slurred[1].Has(167));
    EXPECT_TRUE(slurred[2].Has(167));
    // Bars 4 and 5: the crescendo and the diminuendo on their first notes, and on no other note.
    const std::vector<Note> crescendo = Bar(notes, 0, 4), diminuendo = Bar(notes, 0, 5);
    ASSERT_FALSE(crescendo.empty());
    ASSERT_FALSE(diminuendo.empty());
    EXPECT_TRUE(crescendo[0].Has(160));
    EXPECT_TRUE(diminuendo[0].Has(161));
    int hairpins = 0;
    for (const Note& n : notes) {
        hairpins += n.Has(160) || n.Has(161) ? 1 : 0;
    }
    EXPECT_EQ(hairpins, 2);
}

TEST_F(CurveReadPages, SlursOfTheEngineAndTheTracerLandOnTheirNotes) {
    const std::vector<Note> notes = Notes("33c");
    const std::vector<Note> one = Bar(notes, 0, 1), two = Bar(notes, 0, 2);
    ASSERT_EQ(one.size(), 4u);
    ASSERT_EQ(two.size(), 4u);
    // Bar 1: 1 to 2 (the engine's slur, taken on to its steep left end), 2 to 3 and 3 to 4.
    EXPECT_TRUE(one[0].Has(162));
    EXPECT_TRUE(one[1].Has(167) && one[1].Has(162));
    EXPECT_TRUE(one[2].Has(167) && one[2].Has(162));
    EXPECT_TRUE(one[3].Has(167));
    // Bar 2: one slur from the first note to the third, as LilyPond draws it.
    EXPECT_TRUE(two[0].Has(162));
    EXPECT_FALSE(two[1].Has(162) || two[1].Has(167));
    EXPECT_TRUE(two[2].Has(167));
    EXPECT_FALSE(two[3].Has(167));
}

TEST_F(CurveReadPages, ChordFramesAreTiedToTheirNotes) {
    // Three frames over the first three notes of each bar.
    const std::vector<Note> notes = Notes("71c");
    for (int bar : {1, 2}) {
        const std::vector<Note> b = Bar(notes, 0, bar);
        ASSERT_EQ(b.size(), 4u) << bar;
        for (size_t i = 0; i < b.size(); ++i) {
            EXPECT_EQ(b[i].Has(176), i < 3) << "bar " << bar << " note " << i;
        }
    }
}

TEST_F(CurveReadPages, MusicXmlCarriesTiesSlursAndWedges) {
    // 33b: the tie from the note of bar 1 to that of bar 2.
    EXPECT_EQ(Count(Measure("33b", 1), "<tied type=\"start\"/>"), 1);
    EXPECT_EQ(Count(Measure("33b", 2), "<tied type=\"stop\"/>"), 1);
    EXPECT_EQ(Count(outputs_["xml 33b"], "<slur "), 0);
    // 33a: the wedges of bars 4 and 5, each opened and stopped in its bar.
    const std::string four = Measure("33a", 4), five = Measure("33a", 5);
    EXPECT_EQ(Count(four, "<wedge type=\"crescendo\""), 1);
    EXPECT_EQ(Count(four, "<wedge type=\"stop\""), 1);
    EXPECT_EQ(Count(five, "<wedge type=\"diminuendo\""), 1);
    EXPECT_EQ(Count(five, "<wedge type=\"stop\""), 1);
    EXPECT_EQ(Count(Measure("33a", 2), "<tied type=\"start\"/>"), 1);
    // 33c: the slurs from note 1 to 2 and from 3 to 4 of bar 1 and that of bar 2, each started and stopped
    // in its bar.
    for (const auto [bar, slurs] : {std::pair{1, 2}, std::pair{2, 1}}) {
        const std::string m = Measure("33c", bar);
        EXPECT_EQ(Count(m, "<slur type=\"start\""), slurs) << bar;
        EXPECT_EQ(Count(m, "<slur type=\"stop\""), slurs) << bar;
    }
}

}  // namespace
