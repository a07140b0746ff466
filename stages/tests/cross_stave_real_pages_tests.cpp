// Heads of a beam that crosses between the staves of a grand staff, on real pages: one system each of 43d
// as LilyPond sets it and of 43i as MuseScore sets it (tools/grand_staff_pages/make_grand_staff_pages.sh),
// and of 43d as MuseScore sets it (tools/cut_test_pages/make_cut_test_pages.sh), read whole by read_dump.
// Every head must stand, before the group is written, on the stave it is drawn on and at its place there,
// whichever stave's chord the engine gave it to: a head left with its chord's stave is spelt with that
// stave's clef. Beside them, generated pieces for piano whose right hand's beamed semiquavers and quavers
// dip onto the bass stave (piano-piece-semiquavers-beamed-across-the-staves.xml,
// piano-piece-quavers-beamed-onto-the-bass-stave-over-crotchets.xml,
// piano-piece-quavers-beamed-onto-the-bass-stave-stemmed-up-and-down.xml,
// piano-piece-quavers-beamed-onto-the-bass-stave-under-minims.xml,
// piano-piece-in-three-four-quavers-beamed-onto-the-bass-stave-under-a-minim.xml,
// piano-piece-in-six-eight-semiquavers-beamed-to-semiquavers-on-the-other-stave.xml and
// piano-piece-dotted-quavers-and-semiquavers-beamed-onto-the-bass-stave.xml) or whose left hand's beams
// rise onto the treble stave (piano-piece-semiquavers-beamed-onto-the-treble-stave-under-minims.xml and
// piano-piece-semiquavers-beamed-onto-the-treble-stave-to-the-bars-end.xml), and one whose left hand's beams
// leap across its own stave, stemmed up from the low heads and down from the high ones
// (piano-piece-left-hand-beamed-in-leaps-across-its-stave.xml) or whose right hand's beams leap above its
// stave at a staff size of 16 points (piano-piece-right-hand-beamed-in-leaps-above-its-stave-16pt.xml), set
// by LilyPond by the same script, are read by the program and scored against their files. The pages are read
// side by side, each in a home of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"

namespace {

constexpr const char* kSemiquavers = "piano-piece-semiquavers-beamed-across-the-staves.tif";
constexpr const char* kOverCrotchets = "piano-piece-quavers-beamed-onto-the-bass-stave-over-crotchets.tif";
constexpr const char* kUpAndDown = "piano-piece-quavers-beamed-onto-the-bass-stave-stemmed-up-and-down.tif";
constexpr const char* kUnderMinims = "piano-piece-quavers-beamed-onto-the-bass-stave-under-minims.tif";
constexpr const char* kThreeFour =
    "piano-piece-in-three-four-quavers-beamed-onto-the-bass-stave-under-a-minim.tif";
constexpr const char* kSixEight =
    "piano-piece-in-six-eight-semiquavers-beamed-to-semiquavers-on-the-other-stave.tif";
constexpr const char* kDotted = "piano-piece-dotted-quavers-and-semiquavers-beamed-onto-the-bass-stave.tif";
constexpr const char* kRisingToTheEnd =
    "piano-piece-semiquavers-beamed-onto-the-treble-stave-to-the-bars-end.tif";
constexpr const char* kRisingUnderMinims =
    "piano-piece-semiquavers-beamed-onto-the-treble-stave-under-minims.tif";
constexpr const char* kLeaping = "piano-piece-left-hand-beamed-in-leaps-across-its-stave.tif";
constexpr const char* kLeapingAbove = "piano-piece-right-hand-beamed-in-leaps-above-its-stave-16pt.tif";

// The generated pieces the program reads and the tests score against their files.
const std::vector<std::string> kScoredPages = {
    kSemiquavers, kOverCrotchets, kUpAndDown, kUnderMinims, kRisingUnderMinims, kRisingToTheEnd,
    kThreeFour,   kSixEight,      kDotted,    kLeaping,     kLeapingAbove};

class CrossStaveRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        runner_ = std::make_unique<ReadDumpRunner>("cross-stave-pages");
        const ReadDumpRunner& runner = *runner_;
        ASSERT_TRUE(runner.Ready());
        std::vector<PageRun> runs;
        for (const auto& [page, file] : {std::pair{"43d", "43d-cut"}, std::pair{"43i", "43i-cut"},
                                         std::pair{"43d-musescore", "43d-musescore"}}) {
            runs.push_back(
                {page, {ReadDump_Tool(), ReadDump_SourceDir() + "/stages/tests/data/" + file + ".tif"}, ""});
        }
        // The whole 43i page as MuseScore sets it, written out: its one bar is the beam's eight quavers.
        if (ReadDump_Built({"read_dump", "tessarelle"})) {
            const std::string xml = runner.Dir() + "/43i.xml";
            runs.push_back(ReadDump_MusicXmlRun(
                "export 43i",
                ReadDump_SourceDir() +
                    "/tools/score_notes/pages/musescore/43i-MultiStaff-StaffChange-SingleVoice.tif",
                xml));
        }
        // The 43d cut written out: the lower stave's first bar shares one beam with the upper stave.
        if (ReadDump_Built({"read_dump", "tessarelle"})) {
            const std::string xml = runner.Dir() + "/43d.xml";
            runs.push_back(ReadDump_MusicXmlRun(
                "export 43d", ReadDump_SourceDir() + "/stages/tests/data/43d-cut.tif", xml));
        }
        if (ReadDump_Built({"read_dump", "tessarelle"})) {
            dir_ = runner.Dir();
            for (PageRun& run : DataPageRuns(kScoredPages, dir_, "stages/tests/data")) {
                runs.push_back(std::move(run));
            }
        }
        for (const auto& [key, text] : runner.Run(runs)) {
            if (key == "export 43d") {
                export43d_ = text;
            } else if (key == "export 43i") {
                export43i_ = text;
            } else if (std::find(kScoredPages.begin(), kScoredPages.end(), key) != kScoredPages.end()) {
                continue;
            } else {
                pages_[key] = ReadDump_Parse(text);
            }
        }
    }
    // The runner's folder, with the program's written files in it, goes with the suite.
    static void TearDownTestSuite() { runner_.reset(); }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }

    // The staff positions of the live heads of one stave, left to right (heads of a column low to high),
    // as "position@left".
    static std::string Heads(const std::string& page, int stave) {
        std::map<std::pair<int, int>, int> byPlace;
        for (const DumpGroup& group : pages_[page]) {
            for (const DumpNote& n : ReadDump_LiveNotes(group, stave)) {
                byPlace[{n.left / 10, n.position}] = n.left;
            }
        }
        std::string text;
        for (const auto& [place, left] : byPlace) {
            text += std::to_string(place.second) + "@" + std::to_string(left) + " ";
        }
        return text;
    }

    // The rests of one stave, hidden or drawn, left to right, as "kind@left".
    static std::string Rests(const std::string& page, int stave) {
        std::string text;
        for (const DumpGroup& group : pages_[page]) {
            for (const DumpSymbol& s : group.symbols) {
                if (s.stave == stave && s.kind >= kFirstRestKind && s.kind <= kLastRestKind) {
                    text += std::to_string(s.kind) + "@" + std::to_string(s.left) + " ";
                }
            }
        }
        return text;
    }

    static constexpr int kFirstRestKind = 64;  // a rest of value v is kind 64 + v
    static constexpr int kLastRestKind = 72;
    static std::map<std::string, DumpPage> pages_;
    static std::string export43i_;
    static std::string export43d_;
    static std::string dir_;  // where the program's runs wrote, when it is built
    static std::unique_ptr<ReadDumpRunner> runner_;
};
std::map<std::string, DumpPage> CrossStaveRealPages::pages_;
std::string CrossStaveRealPages::export43i_;
std::string CrossStaveRealPages::export43d_;
std::string CrossStaveRealPages::dir_;
std::unique_ptr<ReadDumpRunner> CrossStaveRealPages::runner_;

TEST_F(CrossStaveRealPages, HeadsStandOnTheStaveTheyAreDrawnOn) {
    struct Case {
        const char* page;
        int stave;
        const char* heads;
    };
    // Positions count half spaces upwards, 12 the bottom line and 20 the top line of the stave. 43d:
    // the upper stave (treble, bass from bar 2) holds E4 E4 C5 E4 B4 and the chord C4 E4 G4 above the
    // bass lines; the lower stave (treble throughout) holds three A3 and the chords C3 E3 G3 C4 below
    // it. 43i: E4 E4 C5 E4 B4 above, the three A3 on the top line of the bass stave below.
    const Case cases[] = {
        {"43d", 0, "12@619 12@857 17@981 12@1095 16@1333 22@1700 24@1700 26@1700 "},
        {"43d", 1,
         "8@476 8@714 8@1190 3@1557 5@1557 7@1557 10@1557 3@1795 5@1795 7@1795 10@1795 7@1914 10@1914 "
         "12@1914 14@1914 "},
        {"43i", 0, "12@449 12@675 17@788 12@901 16@1127 "},
        {"43i", 1, "20@336 20@562 20@1014 "},
        // 43d as MuseScore sets it, bass clef on the lower stave from bar 2: the chord at 1421 is
        // C3 E3 G3 with C4 on the ledger line above, the head the beam starts from and touches.
        {"43d-musescore", 1, "8@341 8@590 8@1087 15@1421 17@1421 19@1421 22@1421 "},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(pages_[c.page].size(), 1u) << c.page << ": one system of two staves";
        EXPECT_EQ(pages_[c.page][0].staves, 2) << c.page;
        EXPECT_EQ(Heads(c.page, c.stave), c.heads) << c.page << " stave " << c.stave;
    }
}

TEST_F(CrossStaveRealPages, AFirstBarSharedByABeamAcrossTheStavesKeepsAllItsNotes) {
    // Each stave holds only part of the beam's time, the upper one with hidden rests for the heads drawn
    // below; the bar is whole all the same, not a pickup cut after three quavers.
    if (export43i_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    const std::string firstPart = export43i_.substr(0, export43i_.find("<part id=\"P2\""));
    const std::regex pitch("<step>([A-G])</step>\\s*(?:<alter>[^<]*</alter>\\s*)?<octave>(\\d)</octave>");
    std::string pitches;
    for (auto it = std::sregex_iterator(firstPart.begin(), firstPart.end(), pitch);
         it != std::sregex_iterator(); ++it) {
        pitches += (*it)[1].str() + (*it)[2].str() + " ";
    }
    EXPECT_EQ(pitches, "E4 E4 C5 E4 B4 ");
}

TEST_F(CrossStaveRealPages, EachStaveKeepsTheTimeOfTheBeamsHeadsDrawnOnTheOther) {
    // 43d: the engine gives both beams to the upper stave. Each stave gets a hidden quaver rest for every
    // chord of a shared beam that has no head on it, so the heads of either stave keep their beats:
    // the upper stave for the A3s and the chords drawn below (with the whole rest of bar 2, drawn at 1911,
    // put beside the bar's first event at 1557: it sounds from there),
    // the lower one for the upper heads of bar 1 and the chord at 1700 (with its half rest at 2033).
    struct Case {
        int stave;
        const char* rests;
    };
    const Case cases[] = {
        {0, "68@476 68@714 68@1190 68@1557 68@1795 71@1558 68@1914 "},
        {1, "68@619 68@857 68@981 68@1095 68@1333 68@1700 70@2033 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rests("43d", c.stave), c.rests) << "43d stave " << c.stave;
    }
}

TEST_F(CrossStaveRealPages, AStaveSharingABeamGetsNoFillingRests) {
    // The lower stave's first bar holds only three of the beam's eight quavers; the others are drawn
    // above, so the bar is whole with hidden time and no rest is printed in it.
    if (export43d_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    const size_t lower = export43d_.find("<part id=\"P2\"");
    ASSERT_NE(lower, std::string::npos);
    const size_t start = export43d_.find("<measure number=\"1\"", lower);
    const size_t end = export43d_.find("</measure>", start);
    ASSERT_NE(end, std::string::npos);
    const std::string bar = export43d_.substr(start, end - start);
    EXPECT_EQ(bar.find("<rest"), std::string::npos) << bar;
    size_t heads = 0;
    for (size_t at = bar.find("<octave>3</octave>"); at != std::string::npos;
         at = bar.find("<octave>3</octave>", at + 1)) {
        ++heads;
    }
    EXPECT_EQ(heads, 3u) << bar;
}

TEST_F(CrossStaveRealPages, HiddenRestsForSemiquaversDrawnOnTheOtherStaveLastASemiquaver) {
    // Each semiquaver of the right hand drawn on the bass stave leaves a hidden rest on the treble stave
    // for its time there (and each drawn on the treble stave one on the bass stave). The engine counts
    // one beam where two run between the staves, and the rests were made eighths from that: the right
    // hand's time ran long on both staves, and in the fifth bar its three semiquavers drawn on the bass
    // stave were dropped to fit the bar (132 of the 135 notes right among 134 read). The rests take the
    // value the stem scans give their heads, and every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(dir_, kSemiquavers,
                        "stages/tests/data/piano-piece-semiquavers-beamed-across-the-staves.xml", 135, 135,
                        136);
}

TEST_F(CrossStaveRealPages, AQuaverBeamedOntoTheBassStaveIsTheRightHandsThere) {
    // The right hand's quaver drawn on the treble stave over the left hand's crotchet, beamed down to its
    // second quaver drawn on the bass stave, both stemmed down as the left hand is: on the bass stave the
    // first is a hidden rest beside the crotchet, and the second, taken by its stem side into the left
    // hand's voice, ran on from the crotchet; the bar ran over, and three crotchets were cut to quavers and
    // a semiquaver dropped to fit (100 of the 104 notes right). The quaver beamed from the hidden rest is
    // the rest's voice, and every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(dir_, kOverCrotchets,
                        "stages/tests/data/piano-piece-quavers-beamed-onto-the-bass-stave-over-crotchets.xml",
                        104, 104, 104);
}

TEST_F(CrossStaveRealPages, QuaversBeamedOntoTheBassStaveMayBeStemmedEitherWay) {
    // In the seventeenth bar the right hand's two beams cross down from the treble stave, each to a quaver
    // on the bass stave, the first stemmed up and the second down, over the left hand's minim. The two
    // quavers and the hidden rests of their beams are one voice, which a voice's one stem side refused:
    // the bar fell back to its voices by stem side and lost both quavers (128 of the 130 notes right).
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(
        dir_, kUpAndDown,
        "stages/tests/data/piano-piece-quavers-beamed-onto-the-bass-stave-stemmed-up-and-down.xml", 130, 130,
        130);
}

TEST_F(CrossStaveRealPages, ABeamDippingUnderTheOtherHandsMinimStartsWhereItStands) {
    // In the seventh bar the right hand's beam crosses down onto the bass stave while the left hand's
    // minim sounds: its first quaver, drawn on the treble stave, is a hidden rest on the bass stave, alone
    // in its column. Timed after the minim, that voice pushed the left hand's next crotchets past the bar,
    // and the minim was cut to a crotchet and a crotchet to a quaver to fit (191 of the 193 notes right).
    // It starts where the spacing of its beam puts it, a hidden rest sounding with the minim keeps that
    // start in the written bar, and every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(dir_, kUnderMinims,
                        "stages/tests/data/piano-piece-quavers-beamed-onto-the-bass-stave-under-minims.xml",
                        193, 193, 193);
}

TEST_F(CrossStaveRealPages, ABeamRisingUnderTheOtherHandsMinimKeepsItsTimeAndItsVoice) {
    // The left hand's semiquavers and quavers rise onto the treble stave while the right hand's minim
    // sounds there. Timed after the minim, their voice pushed the right hand's crotchet after it out of
    // five bars, in three of them with a quaver of the left hand's drawn there (258 of the 266 notes
    // right); timed where they stand, three bars still went wrong, where the heads drawn on the treble
    // stave begin a beam of their own there right after the hidden rest of the beam's first head, and
    // were taken by their stem side into the right hand's voice (263 right, among 267 read). Such a beam
    // follows the hidden rest into its voice, and every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(
        dir_, kRisingUnderMinims,
        "stages/tests/data/piano-piece-semiquavers-beamed-onto-the-treble-stave-under-minims.xml", 266, 266,
        266);
}

TEST_F(CrossStaveRealPages, ABeamRisingToTheEndOfTheBarEndsWithTheOtherHandsMinim) {
    // In the first bar the left hand's semiquavers rise onto the treble stave under the right hand's minim
    // and run to the bar's end, with nothing of the right hand's after them there. Timed after the minim,
    // they ran past the bar and were dropped (124 of the 127 notes right). They end with the minim, a
    // hidden rest sounding with it gives them their start, and every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(
        dir_, kRisingToTheEnd,
        "stages/tests/data/piano-piece-semiquavers-beamed-onto-the-treble-stave-to-the-bars-end.xml", 127,
        127, 127);
}

TEST_F(CrossStaveRealPages, KeepingTheHiddenRestsOfABeamIsNoDropOfThem) {
    // In the first bar the right hand's quaver beam dips onto the bass stave under the left hand's minim
    // and is timed right in its own voice. The rhythm search offered it the move that drops the bar's
    // hidden rests, which keeps those of heads drawn on another stave and so changed nothing, yet counted
    // as a drop: the voices were assigned afresh as one, and the minim was cut to a crotchet to fit (163 of
    // the 164 notes right). Keeping every such rest is no move, and every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(
        dir_, kThreeFour,
        "stages/tests/data/piano-piece-in-three-four-quavers-beamed-onto-the-bass-stave-under-a-minim.xml",
        164, 164, 164);
}

TEST_F(CrossStaveRealPages, ASemiquaverBeamedToOneOnTheOtherStaveKeepsItsSecondBeam) {
    // In 6/8 the right hand's quaver, two semiquavers and quaver under one beam, the second semiquaver
    // drawn on the bass stave: the first semiquaver's beams on the side of its partner meet only the other
    // stave's stem, and the stem's reading gave way to its other side's one beam; read as a quaver, it
    // made the bar run long on both staves, and notes after it on the bass stave were dropped (134 of the
    // 140 notes right, among 141 read). Beams that run on from the other side's beam and add one are the
    // head's own, and every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(
        dir_, kSixEight,
        "stages/tests/data/piano-piece-in-six-eight-semiquavers-beamed-to-semiquavers-on-the-other-stave.xml",
        140, 140, 140);
}

TEST_F(CrossStaveRealPages, AHiddenRestAfterAChordOfItsOwnBeamComesAfterIt) {
    // In the tenth bar the right hand's dotted quaver on the treble stave is beamed to a semiquaver drawn
    // on the bass stave, the last event of the bar there, whose hidden rest stands alone after the dotted
    // quaver. Read as a voice entering under another's note, to end with it, the rest was started a
    // semiquaver early; the bar fell short, and the semiquaver before the dotted quaver was made a quaver to
    // fill it (174 of the 175 notes right, among 176 read). The note it enters after is one of its own beam,
    // and every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(
        dir_, kDotted,
        "stages/tests/data/piano-piece-dotted-quavers-and-semiquavers-beamed-onto-the-bass-stave.xml", 175,
        175, 175);
}

TEST_F(CrossStaveRealPages, HeadsOfABeamLeapingAcrossItsStaveKeepTheirValuesAndTheirOrder) {
    // The left hand's beams join low heads stemmed up to them with high heads stemmed down. A head's second
    // beam may lie beyond its first, on the far side from the head, where the stem's end, walked half a
    // space past its length in whole spaces, did not reach: semiquavers read as quavers (129 of the 140
    // notes right, among 139 read). A high head's next note on the beam, its head overlapping on the right
    // with the stem on its far side, was taken for a second voice sounding with it (131 right, among 142
    // read). And the short beam between two such stems was dropped for meeting no head beyond this one's,
    // and semiquavers read as quavers again (133 right, among 138 read). Each figure is with the other two
    // mended; with all three every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(dir_, kLeaping,
                        "stages/tests/data/piano-piece-left-hand-beamed-in-leaps-across-its-stave.xml", 140,
                        140, 140);
}

TEST_F(CrossStaveRealPages, AShortSteepBeamReachesTheStemItRunsTo) {
    // In the fourteenth bar a dotted quaver high above the stave is beamed steeply down to a semiquaver on
    // its bottom line, both stemmed down. Walked along the nearest beam angle, the beam's ink gave out
    // before the semiquaver's stem, more than half a space short, and the beam was dropped as reaching no
    // stem: the dotted quaver was read as a dotted crotchet (126 of the 129 notes right, among 128 read). A
    // stem a quarter of the run's length beyond its end is the one it reaches, and every note is right.
    if (dir_.empty()) {
        GTEST_SKIP() << "the program is not built";
    }
    ExpectScoredAgainst(dir_, kLeapingAbove,
                        "stages/tests/data/piano-piece-right-hand-beamed-in-leaps-above-its-stave-16pt.xml",
                        129, 129, 129);
}

}  // namespace
