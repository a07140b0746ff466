// Note values on real engraved pages: pieces of the public MusicXML test suite rendered at 300 dpi by
// LilyPond (tools/value_test_pages/make_value_test_pages.sh; 01a is the sample page) and systems cut out of
// the corpus pages of both engravers (tools/value_test_pages/cut_corpus_pages.sh), each read whole by
// read_dump, whose live notes of each stave before the group is written are compared with what LilyPond
// set. The pages are read side by side, each in a home of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

using Note = DumpNote;

// "01a" is the sample page; an engraver's folder name before a piece names a corpus page.
std::string PagePath(const std::string& page) {
    const std::string& source = ReadDump_SourceDir();
    if (page == "01a") {
        return source + "/samples/page.tif";
    }
    if (page.find('/') != std::string::npos) {
        return source + "/tools/score_notes/pages/" + page + ".tif";
    }
    return source + "/stages/values/tests/data/" + page + ".tif";
}

class ValueRealPages : public ::testing::Test {
protected:
    // The live notes of each page, group after group.
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("value-pages");
        ASSERT_TRUE(runner.Ready());
        std::map<std::string, std::string> paths;
        for (const char* page :
             {"01a", "23f", "23f-ms", "21g", "21g-ms", "21g-bowed", "lilypond/23e-Tuplets-Tremolo"}) {
            paths[page] = PagePath(page);
        }
        for (const auto& [page, dump] : runner.DumpPages(paths)) {
            std::vector<Note>& notes = pages_[page];
            for (const DumpGroup& group : ReadDump_Parse(dump)) {
                for (const Note& n : group.notes) {
                    if (n.doubt <= kDumpLiveDoubt) {
                        notes.push_back(n);
                    }
                }
            }
        }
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

    // The values of the live heads of one stave, left to right and top to bottom within a chord.
    static std::string ChordValues(const std::vector<Note>& notes, int stave) {
        std::map<std::pair<int, int>, int> byPlace;
        for (const Note& n : notes) {
            if (n.stave == stave) {
                byPlace[{n.left, -n.position}] = n.value;
            }
        }
        std::string text;
        for (const auto& [place, value] : byPlace) {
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

// 23f: five crotchets above; below five beamed quavers, then ten beamed semiquavers (the tuplets). As
// MuseScore sets it, the stem of the first semiquaver (the lowest head of a rising beam) ends in the
// second beam, which the scan sees only up to that end.
TEST_F(ValueRealPages, BeamedTupletsReadOneAndTwoBeams) {
    for (const char* page : {"23f", "23f-ms"}) {
        SCOPED_TRACE(page);
        const std::vector<Note>& notes = pages_[page];
        EXPECT_EQ(Values(notes, 0), "5 5 5 5 5 ");
        EXPECT_EQ(Values(notes, 1), "4 4 4 4 4 3 3 3 3 3 3 3 3 3 3 ");
    }
}

// 21g, as LilyPond and MuseScore set it: a crotchet chord with four tremolo strokes on its stem, two
// quaver chords under one beam with strokes across both stems (two and one, or one each), a quaver chord
// with its flag and three strokes, and a plain crotchet chord. A stroke across a stem is no beam and no
// flag: the values stay those of the beams and flags alone. On the LilyPond page bowed as a book's page
// curls (21g-bowed, the whole page), the crotchet's strokes slant further past the stem: beside some
// heads' runs only the end of a stroke's far part lay within the rows looked at, and a falling flag
// reading from the bare stem above the top stroke met that stroke. The chord was read as a quaver.
TEST_F(ValueRealPages, TremoloStrokesAcrossStemsAreNeitherBeamsNorFlags) {
    for (const char* page : {"21g", "21g-ms", "21g-bowed"}) {
        EXPECT_EQ(ChordValues(pages_[page], 0), "5 5 5 5 4 4 4 4 4 4 4 4 4 4 4 4 5 5 5 ") << page;
    }
}

// 23e as LilyPond sets it: nine quavers, then crotchets and minims, dotted, with three tremolo strokes
// across each stem. The top stroke of the second dotted crotchet touches the top stave line, whose stub
// beside the stem then passes for a flag unless it is seen for the line it is.
TEST_F(ValueRealPages, AStaveLineStubBesideATremoloIsNoFlag) {
    EXPECT_EQ(Values(pages_["lilypond/23e-Tuplets-Tremolo"], 0), "4 4 4 4 4 4 4 4 4 5 5 5 6 5 4 4 4 6 6 5 ");
}

}  // namespace
