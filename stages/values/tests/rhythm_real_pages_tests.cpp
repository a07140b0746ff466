// Voices, tuplets and multi-bar rests on real engraved pages of the public MusicXML test suite (LilyPond,
// 300 dpi): the program's --read gives the MusicXML that 23f and 42a become after the rhythm correction of
// every bar and that 02c is exported as, and read_dump gives the symbols of 02c as its stave group is
// written. 23b-ms is a system of 23b as MuseScore sets it, without a time signature; 23b-end the last two
// systems of 23b as LilyPond sets it (no signature printed on the cut), the second of them a single bar;
// 23e the whole page of tremolos under tuplet numbers, as LilyPond and as MuseScore set it; 23c the whole
// page of quaver triplets and triplets of dotted crotchets, as both set it; 23a one bar of crotchet tuplets
// under 14/4, as both set it; 23d-ms the whole page of tuplets within tuplets as MuseScore sets it;
// 33a-musescore the two systems of 33a as MuseScore sets them, in 3/4, one bar of which holds a two-note
// tremolo. Generated pages, set by LilyPond by data/make_rhythm_pages.sh from the
// MusicXML files beside them in data/:
//   triplet-before-a-rest  a tune in 2/4 with triplets of beamed quavers under a 3, one followed by a rest;
//   hook-at-line-end       a trio at 16 points whose cello's first line ends with a dotted quaver and a
//                          semiquaver;
// and orchestral parts of one stave with multi-bar rests:
//   part-with-long-rests       a bassoon's part with two rests of twelve bars;
//   part-with-church-rests     a trombone's part whose rests of two to eight bars are set as church rests;
//   part-with-ten-bar-rest     a bassoon's part at 16 points with a rest of ten bars, two blocks of four and
//                              one of two;
//   part-ending-on-a-fermata   a viola's part in 6/8 ending on a dotted crotchet under a fermata;
//   part-scanned-church-rests  a flute's part with a rest of eight bars, made to look scanned (turned,
//                              blurred, grainy);
//   part-scanned-long-rest     a viola's part at 16 points with a rest of twelve bars, made to look scanned;
//   part-with-eleven-bar-rests a viola's part in the alto and treble clefs with rests of eleven and ten bars;
//   part-with-rests-before-clef-changes
//                              a cello's part in the bass and tenor clefs whose rests of four and three bars
//                              are each followed by a change of clef;
//   part-with-a-long-rest-before-a-clef
//                              a bassoon's part whose rest of eleven bars is followed by the tenor clef;
//   part-with-a-six-bar-rest-16pt
//                              a flute's part at 16 points whose rest of six bars is set as church rests;
// a hymn for four voices in open score at 16 points that opens with a pickup (hymn-with-a-pickup); a
// melody at 16 points with fingering, slurs, articulations and dynamics (melody-with-dynamics-16pt); two
// voices on one stave at 16 points, each in its own rhythm with its own rests
// (two-voices-rest-over-a-whole-note-16pt); two pieces for keyboard with two such voices on each stave
// (keyboard-piece-lower-voices-rest-alone, keyboard-piece-lower-voices-rests-after-a-minim); tunes in
// simple time whose triplets are numbered under their beams or bracketed, one of them at 20 and at 16
// points (tune-with-bracketed-triplets, tune-with-bracketed-triplets-16pt,
// tune-with-triplet-brackets-read-as-letters, tune-with-an-unnumbered-triplet-before-a-rest,
// tune-with-bracket-numbers-over-no-note, tune-with-short-triplet-brackets); and two voices on one stave in
// 2/4, the upper in beamed quaver triplets among crotchets and crotchet rests
// (two-voices-triplet-after-a-crotchet-rest); a tune and a song whose beamed quintuplet and sextuplet of
// semiquavers have their number between two heads (tune-with-a-quintuplet-numbered-between-two-heads,
// song-with-a-sextuplet-numbered-between-two-heads). And, set by MuseScore 3 by the same script where it is
// installed, generated pieces for piano whose long slurs cross the stems of the bass's crotchets
// (piano-piece-slurs-across-crotchet-stems-musescore) and lie along stave lines where they cross stems
// (piano-piece-slurs-along-stave-lines-across-stems-musescore).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "recognition/tests/data_page_runs.h"
#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

// One note or rest of the MusicXML, in file order.
struct XmlNote {
    int part = 0, measure = 0, voice = 0, duration = 0, tuplet = 0, divisions = 0, dots = 0;
    std::string type, stem;
    bool rest = false, chord = false;
};

std::string Field(const std::string& note, const std::string& name) {
    std::smatch m;
    const std::regex field("<" + name + ">([^<]*)</" + name + ">");
    return std::regex_search(note, m, field) ? m[1].str() : "";
}

std::vector<XmlNote> ParseNotes(const std::string& xml) {
    std::vector<XmlNote> notes;
    const std::regex element(
        "<part id=\"P(\\d+)\"|<measure "
        "number=\"(\\d+)\"|<divisions>(\\d+)</divisions>|<note>([\\s\\S]*?)</note>");
    int part = 0, measure = 0, divisions = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            part = std::stoi(m[1].str());
        } else if (m[2].matched) {
            measure = std::stoi(m[2].str());
        } else if (m[3].matched) {
            divisions = std::stoi(m[3].str());
        } else {
            const std::string body = m[4].str();
            XmlNote n;
            n.part = part;
            n.divisions = divisions;
            n.measure = measure;
            n.voice = std::atoi(Field(body, "voice").c_str());
            n.duration = std::atoi(Field(body, "duration").c_str());
            n.tuplet = std::atoi(Field(body, "actual-notes").c_str());
            n.type = Field(body, "type");
            n.stem = Field(body, "stem");
            n.rest = body.find("<rest") != std::string::npos;
            n.chord = body.find("<chord/>") != std::string::npos;
            for (size_t at = body.find("<dot/>"); at != std::string::npos; at = body.find("<dot/>", at + 1)) {
                ++n.dots;
            }
            notes.push_back(n);
        }
    }
    return notes;
}

// Each bar's notes as written (value, dots, and "/n" under a tuplet of n: "quarter./3 ") and its length in
// twelfths of a crotchet.
void BarsAsWritten(const std::vector<XmlNote>& notes, std::map<int, std::string>* bars,
                   std::map<int, int>* twelfths) {
    for (const XmlNote& n : notes) {
        ASSERT_GT(n.divisions, 0);
        (*twelfths)[n.measure] += n.duration * 12 / n.divisions;
        (*bars)[n.measure] += n.type + std::string(size_t(n.dots), '.') + (n.tuplet ? "/" : "") +
                              (n.tuplet ? std::to_string(n.tuplet) : "") + " ";
    }
}

// The counts of the multi-bar rests a written file holds, in its order.
std::vector<int> MultiRestCounts(const std::string& xml) {
    std::vector<int> counts;
    const std::regex style("<multiple-rest>(\\d+)</multiple-rest>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), style); it != std::sregex_iterator(); ++it) {
        counts.push_back(std::stoi((*it)[1].str()));
    }
    return counts;
}

class RhythmRealPages : public ReadDumpSuite<RhythmRealPages> {
public:
    static constexpr const char* kFolder = "rhythm-pages";
    static constexpr bool kSharesRuns = true;
    static std::vector<std::string> Programs() { return {"read_dump", "tessarelle"}; }
    static std::vector<PageRun> Runs(const std::string& dir) {
        const std::string data = ReadDump_SourceDir() + "/stages/values/tests/data/";
        std::vector<PageRun> runs = {{"dump 02c", {ReadDump_Tool(), data + "02c.tif"}, ""}};
        const std::string corpus = ReadDump_SourceDir() + "/tools/score_notes/pages/";
        const std::map<std::string, std::string> whole = {
            {"23e", "lilypond/23e-Tuplets-Tremolo.tif"},
            {"23e-ms", "musescore/23e-Tuplets-Tremolo.tif"},
            {"23c", "lilypond/23c-Tuplet-Display-NonStandard.tif"},
            {"23c-ms", "musescore/23c-Tuplet-Display-NonStandard.tif"},
            {"23a", "lilypond/23a-Tuplets.tif"},
            {"23a-ms", "musescore/23a-Tuplets.tif"},
            {"23d-ms", "musescore/23d-Tuplets-Nested.tif"}};
        auto add = [&](const std::string& page) {
            const auto found = whole.find(page);
            const std::string tif = found != whole.end() ? corpus + found->second : data + page + ".tif";
            runs.push_back(ReadDump_MusicXmlRun(page, tif, dir + "/" + page + ".xml"));
        };
        for (const char* page :
             {"23f", "42a", "02c", "23b-ms", "23b-end", "23e", "23e-ms", "23c", "23c-ms", "23a", "23a-ms",
              "33a-musescore", "triplet-before-a-rest", "hook-at-line-end"}) {
            add(page);
        }
        // The generated orchestral parts.
        for (const char* part :
             {"part-with-long-rests", "part-with-church-rests", "part-with-ten-bar-rest",
              "part-ending-on-a-fermata", "part-scanned-church-rests", "part-scanned-long-rest",
              "part-with-eleven-bar-rests", "part-with-rests-before-clef-changes",
              "part-with-a-long-rest-before-a-clef", "part-with-a-six-bar-rest-16pt"}) {
            add(part);
        }
        add("hymn-with-a-pickup");
        add("melody-with-dynamics-16pt");
        add("two-voices-rest-over-a-whole-note-16pt");
        add("keyboard-piece-lower-voices-rest-alone");
        add("keyboard-piece-lower-voices-rests-after-a-minim");
        add("tune-with-bracketed-triplets");
        add("tune-with-bracketed-triplets-16pt");
        add("tune-with-triplet-brackets-read-as-letters");
        add("tune-with-an-unnumbered-triplet-before-a-rest");
        add("tune-with-bracket-numbers-over-no-note");
        add("tune-with-short-triplet-brackets");
        add("23d-ms");
        add("two-voices-triplet-after-a-crotchet-rest");
        add("tune-with-a-quintuplet-numbered-between-two-heads");
        add("song-with-a-sextuplet-numbered-between-two-heads");
        add("piano-piece-triplet-under-a-dynamic");
        add("piano-piece-slurs-across-crotchet-stems-musescore");
        add("piano-piece-slurs-along-stave-lines-across-stems-musescore");
        return runs;
    }

protected:
    static void SetUpTestSuite() {
        ReadDumpSuite::SetUpTestSuite();
        for (const auto& [key, text] : outputs_) {
            if (key == "dump 02c") {
                dump02c_ = ReadDump_Parse(text);
            } else {
                xml_[key] = ParseNotes(text);
                text_[key] = text;
            }
        }
    }
    void SetUp() override {
        if (runner_ == nullptr || xml_.size() != 42 || dump02c_.empty()) {
            GTEST_SKIP() << "read_dump or the program is not built, or a page was not read";
        }
    }

    // The page's written file passes the outside checker, and all its notes score against the suite's file.
    static void ExpectCheckedAndAllMatched(const std::string& page, const std::string& suite, int notes) {
        const std::string path = Dir() + "/" + page + ".xml";
        EXPECT_TRUE(ReadDump_CheckMusicXml(path));
        const std::string figures = ReadDump_ScoreAgainstSuite(path, suite);
        const std::string n = std::to_string(notes);
        EXPECT_NE(figures.find("overall: notes " + n + " read " + n + " matched " + n + " "),
                  std::string::npos)
            << figures;
    }

    static inline std::map<std::string, std::vector<XmlNote>> xml_;
    static inline std::map<std::string, std::string> text_;
    static inline DumpPage dump02c_;
};

// 23f, upper stave: two crotchets, then a crotchet triplet without bracket or number, the last two stems
// turned down. One voice; the triplet is on the last three, where the page gives the notes less room.
// Lower stave: two quavers, a quaver triplet, four semiquavers, a semiquaver sextuplet.
TEST_F(RhythmRealPages, TupletsWithoutBracketsSitWhereTheSpacingPutsThem) {
    std::string upper, lower;
    std::map<int, int> twelfths;  // part -> the bar's length in twelfths of a quarter
    for (const XmlNote& n : xml_["23f"]) {
        ASSERT_GT(n.divisions, 0);
        EXPECT_EQ(n.duration * 12 % n.divisions, 0);
        twelfths[n.part] += n.duration * 12 / n.divisions;
        const std::string entry = std::to_string(n.voice) + ":" + n.type + (n.tuplet ? "/" : "") +
                                  (n.tuplet ? std::to_string(n.tuplet) : "") + " ";
        (n.part == 1 ? upper : lower) += entry;
    }
    EXPECT_EQ(upper, "1:quarter 1:quarter 1:quarter/3 1:quarter/3 1:quarter/3 ");
    EXPECT_EQ(lower,
              "1:eighth 1:eighth 1:eighth/3 1:eighth/3 1:eighth/3 1:16th 1:16th 1:16th 1:16th "
              "1:16th/6 1:16th/6 1:16th/6 1:16th/6 1:16th/6 1:16th/6 ");
    EXPECT_EQ(twelfths[1], 48);  // both staves fill the bar of 4/4
    EXPECT_EQ(twelfths[2], 48);
}

// 42a, bars 1 and 2: two voices on one stave, up stems in voice 1 and down stems in voice 2, each filling
// its bar of 4/4 (bar 2 opens with a crotchet rest in each voice).
TEST_F(RhythmRealPages, TwoVoicesOnOneStaveFollowTheirStems) {
    std::map<int, int> length;  // bar * 10 + voice -> divisions
    for (const XmlNote& n : xml_["42a"]) {
        if (n.measure > 2 || n.chord) {
            continue;
        }
        if (n.stem == "up") {
            EXPECT_EQ(n.voice, 1) << "bar " << n.measure;
        } else if (n.stem == "down") {
            EXPECT_EQ(n.voice, 2) << "bar " << n.measure;
        }
        length[n.measure * 10 + n.voice] += n.duration;
    }
    for (int bar = 1; bar <= 2; ++bar) {
        EXPECT_GT(length[bar * 10 + 1], 0) << "bar " << bar;
        EXPECT_EQ(length[bar * 10 + 1], length[bar * 10 + 2]) << "bar " << bar;
    }
    EXPECT_EQ(length[11], length[21]);
}

// 02c: multi-bar rests of 3, 16, 12 and 3 bars, the counts read from the numbers above them (the short
// ones drawn as rest symbols).
TEST_F(RhythmRealPages, MultiBarRestsTakeTheNumbersAboveThem) {
    std::vector<int> counts;
    for (const DumpGroup& g : dump02c_) {
        for (const DumpSymbol& s : g.symbols) {
            if (s.kind == 74) {
                counts.push_back(s.value);
            }
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 16, 12, 3}));
}

// 02c exported: each multi-bar rest is as many measures as it counts (34 in all), the first of them with
// its measure-style; the file passes the outside checker and scores every bar of the suite's own file.
TEST_F(RhythmRealPages, MultiBarRestsAreWrittenAsTheirBars) {
    EXPECT_EQ(MultiRestCounts(text_["02c"]), (std::vector<int>{3, 16, 12, 3}));
    int measures = 0;
    for (const XmlNote& n : xml_["02c"]) {
        EXPECT_TRUE(n.rest) << "measure " << n.measure;
        EXPECT_EQ(n.measure, measures + 1);
        measures = n.measure;
    }
    EXPECT_EQ(measures, 34);

    ExpectCheckedAndAllMatched("02c", "02c-Rests-MultiMeasureRests", 34);
}

// 23b as MuseScore sets it prints no time signature: one bar of fifteen beamed quavers in five triplets.
// The bar is longer than the 4/4 a score without a signature is read in; it keeps all fifteen, under a
// hidden signature (none is written into the MusicXML).
TEST_F(RhythmRealPages, ABarWithoutATimeSignatureKeepsAllItsNotes) {
    int quavers = 0, others = 0;
    for (const XmlNote& n : xml_["23b-ms"]) {
        EXPECT_EQ(n.measure, 1);
        (n.type == "eighth" && !n.rest ? quavers : others) += 1;
    }
    EXPECT_EQ(quavers, 15);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(text_["23b-ms"].find("<time"), std::string::npos);
}

// 23b-end: fifteen quavers, then a last system of one bar that holds twenty-three (a 4:3 group, a group
// of 17 and two plain quavers). Each bar is longer than the one before it and keeps its length, hidden;
// the last system's own length must hold for its bar, or the notes past fifteen are lost.
TEST_F(RhythmRealPages, ALastSystemOfOneLongerBarKeepsAllItsNotes) {
    std::map<int, int> quavers;  // measure -> quavers
    int others = 0;
    for (const XmlNote& n : xml_["23b-end"]) {
        (n.type == "eighth" && !n.rest ? quavers[n.measure] : others) += 1;
    }
    EXPECT_EQ(quavers, (std::map<int, int>{{1, 15}, {2, 23}}));
    EXPECT_EQ(others, 0);
    EXPECT_EQ(text_["23b-end"].find("<time"), std::string::npos);
}

// 23e: tremolo notes under tuplet numbers in 3/4. A dotted crotchet under a 3 and a dotted minim under a 6
// each play as a tuplet by themselves, in the time of their undotted length: every bar keeps its notes and
// their dots (before, the dots came off, or the bar of three dotted crotchets was overfull and lost one).
// 23e-ms is the page as MuseScore sets it: the number of each tremolo stands between the hooks of a bracket
// as short as its note, which are read with it ("13|", "16,").
TEST_F(RhythmRealPages, DottedTremolosUnderTheirOwnNumbersKeepTheirDots) {
    for (const std::string page : {"23e", "23e-ms"}) {
        SCOPED_TRACE(page);
        std::map<int, std::string> bars;
        std::map<int, int> twelfths;
        ASSERT_NO_FATAL_FAILURE(BarsAsWritten(xml_[page], &bars, &twelfths));
        const std::map<int, std::string> expected = {
            {1, "eighth/3 eighth/3 eighth/3 eighth/3 eighth/3 eighth/3 eighth/3 eighth/3 eighth/3 "},
            {2, "quarter./3 quarter./3 quarter./3 "},
            {3, "half./6 quarter./3 "},
            {4, "eighth/3 eighth/3 eighth/3 half./6 "},
            {5, "half./6 quarter./3 "}};
        EXPECT_EQ(bars, expected);
        for (const auto& [bar, length] : twelfths) {
            EXPECT_EQ(length, 36) << "bar " << bar;  // 3/4
        }
        // The outside checker takes the one-note tuplets, and every note scores against the file.
        ExpectCheckedAndAllMatched(page, "23e-Tuplets-Tremolo", 20);
    }
}

// 23c: in 4/4, three quavers under a 3 and three dotted crotchets under a 3 (LilyPond adds the note value
// to the number, which is not read). The dotted crotchets play in the time of two, held as nine semiquavers
// in the time of six: every bar keeps its six notes (before, two dotted crotchets of each bar were lost).
TEST_F(RhythmRealPages, ThreeDottedCrotchetsPlayInTheTimeOfTwo) {
    for (const std::string page : {"23c", "23c-ms"}) {
        SCOPED_TRACE(page);
        std::map<int, std::string> bars;
        std::map<int, int> twelfths;
        ASSERT_NO_FATAL_FAILURE(BarsAsWritten(xml_[page], &bars, &twelfths));
        ASSERT_EQ(bars.size(), 5u);
        for (const auto& [bar, notes] : bars) {
            EXPECT_EQ(notes, "eighth/3 eighth/3 eighth/3 quarter./9 quarter./9 quarter./9 ") << "bar " << bar;
            EXPECT_EQ(twelfths[bar], 48) << "bar " << bar;  // 4/4
        }
        ExpectCheckedAndAllMatched(page, "23c-Tuplet-Display-NonStandard", 30);
    }
}

// 23a: one bar of 14/4 of thirty crotchets under 3, 3, 3, 4, 4, 7 and 6, most of them in ratios the page
// does not show (four in the time of two, and of one; seven in the time of three). No reading fits the bar
// to its signature; it keeps all thirty at its own length rather than losing the sixteen past the
// fourteenth beat.
TEST_F(RhythmRealPages, AnOverfullLastBarOfTupletsKeepsAllItsNotes) {
    for (const std::string page : {"23a", "23a-ms"}) {
        SCOPED_TRACE(page);
        int crotchets = 0;
        for (const XmlNote& n : xml_[page]) {
            EXPECT_EQ(n.measure, 1);
            crotchets += n.type == "quarter" && !n.rest ? 1 : 0;
        }
        EXPECT_EQ(crotchets, 30);
        ExpectCheckedAndAllMatched(page, "23a-Tuplets", 30);
    }
}

// 33a-musescore, bar 19: a two-note tremolo of two minims, each played in a crotchet's time, and a crotchet
// rest, in 3/4. No reading fits the bar to its signature: it keeps both minims at a hidden length of its
// own rather than losing the second, and every bar after it is read in 3/4 again, as every bar before it.
TEST_F(RhythmRealPages, AnOverfullBarWithinThePieceKeepsItsNotesAndTheNextBarsTheirMetre) {
    std::map<int, std::string> bars;
    std::map<int, int> twelfths;
    ASSERT_NO_FATAL_FAILURE(BarsAsWritten(xml_["33a-musescore"], &bars, &twelfths));
    ASSERT_EQ(bars.size(), 23u);
    EXPECT_EQ(bars[19], "half half quarter ");
    for (const auto& [bar, length] : twelfths) {
        EXPECT_EQ(length, bar == 19 ? 60 : 36) << "bar " << bar;
    }
    EXPECT_TRUE(ReadDump_CheckMusicXml(Dir() + "/33a-musescore.xml"));
}

// A triplet of beamed quavers under its 3, followed by a quaver rest after the beam's end: the search for the
// tuplet took the rest into the run, which then counted four, a count the 3 does not confirm, and the bar
// was cut to fit at the cost of its last two events (75 of the 77 notes right). The triplet ends at its
// beam's end, and every note is right.
TEST_F(RhythmRealPages, ARestAfterABeamedTripletIsNoPartOfIt) {
    ExpectScoredAgainst(Dir(), "triplet-before-a-rest", "stages/values/tests/data/triplet-before-a-rest.xml",
                        77, 77, 77);
}

// A semiquaver after a dotted quaver right before the last bar line of a line, its hook on a stave line: the
// line runs on past the stem only to the stave's end, short of a beam's reach, and the stem scan took the
// hook for a stroke drawn across the stem; the semiquaver was read a quaver and the dot before it dropped to
// fit the bar (193 of 195 notes right). A line reaching the stave's end runs on through the stem.
TEST_F(RhythmRealPages, AHookOnAStaveLineAtTheLineEndIsABeam) {
    ExpectScoredAgainst(Dir(), "hook-at-line-end", "stages/values/tests/data/hook-at-line-end.xml", 195, 195,
                        195);
}

// A bassoon's part whose two rests of twelve bars each lie on the stave's middle line, where the ink measured
// along a later beam ran on into the line to the stave's start: the rests were taken for ink under that beam
// and their bars went (103 of 125 notes right). A beam stops at the bar lines of its stave.
TEST_F(RhythmRealPages, MultiBarRestsBeyondABarLineAreNoInkUnderABeam) {
    EXPECT_EQ(MultiRestCounts(text_["part-with-long-rests"]), (std::vector<int>{12, 12}));
    ExpectScoredAgainst(Dir(), "part-with-long-rests", "stages/values/tests/data/part-with-long-rests.xml",
                        125, 125, 125);
}

// A trombone's part whose rest of eight bars is set as two blocks of four side by side: the gap between them,
// outlined by their sides, was read as a minim over the middle line, which took both blocks' place, and the
// eight bars became one bar of a note (189 of 197 notes right). A hollow head across the join of two
// church rests is their gap.
TEST_F(RhythmRealPages, TheGapBetweenTwoFourBarRestsIsNoMinim) {
    ExpectScoredAgainst(Dir(), "part-with-church-rests",
                        "stages/values/tests/data/part-with-church-rests.xml", 197, 197, 197);
}

// A bassoon's part at 16 points whose rest of ten bars is set as two blocks of four bars and one of two: the
// church rests were merged only while each after the first was a bar shorter, so the blocks gave a rest of
// eight bars and one of two in one bar, and the eight went (116 of 124 notes right). Blocks of four bars
// follow one another before the shorter ones.
TEST_F(RhythmRealPages, ARestOfTenBarsIsTwoBlocksOfFourAndOneOfTwo) {
    EXPECT_EQ(MultiRestCounts(text_["part-with-ten-bar-rest"]), (std::vector<int>{2, 3, 5, 12, 10}));
    ExpectScoredAgainst(Dir(), "part-with-ten-bar-rest",
                        "stages/values/tests/data/part-with-ten-bar-rest.xml", 124, 124, 124);
}

// A viola's part in 6/8 that ends on a dotted crotchet under a fermata: the fermata's box reached down into
// the rows searched for the dot, and the dot was taken for part of it (120 of 121 notes right). Only a mark
// over the dot's own ink holds it.
TEST_F(RhythmRealPages, TheDotUnderAFermataIsTheNotes) {
    ExpectScoredAgainst(Dir(), "part-ending-on-a-fermata",
                        "stages/values/tests/data/part-ending-on-a-fermata.xml", 121, 121, 121);
}

// The flute's part made to look scanned: each block of its rest of eight bars was matched as a two-bar rest
// as well, so the blocks no longer stood side by side for the search for a head read across their join, and
// the minim read there took their place (205 of 213 notes right). A two-bar rest on a block of four is that
// block.
TEST_F(RhythmRealPages, ABlurredBlockOfFourBarsIsNoTwoBarRest) {
    ExpectScoredAgainst(Dir(), "part-scanned-church-rests",
                        "stages/values/tests/data/part-scanned-church-rests.xml", 213, 213, 213);
}

// The part at 16 points made to look scanned: the left end of its rest of twelve bars, closed by its upright
// stroke, was read as a black head on the middle line whose box took in the stroke, outside the bar as
// measured; the head was not taken for the bar's own, and it took the rest's place (127 of 139 notes right,
// now 138).
TEST_F(RhythmRealPages, AHeadReadOnTheEndOfALongRestIsTheRests) {
    EXPECT_EQ(MultiRestCounts(text_["part-scanned-long-rest"]), (std::vector<int>{5, 12, 5, 3}));
    ExpectScoredAgainst(Dir(), "part-scanned-long-rest",
                        "stages/values/tests/data/part-scanned-long-rest.xml", 139, 138, 139);
}

// A viola's part whose rest of eleven bars carries its count in the music font's figures, read again from
// the page: the figures have no one of their own, the right one came closest to a four and the rest was read
// as one of fourteen bars (85 notes read for 82). A right figure that repeats the left one is a one.
TEST_F(RhythmRealPages, ARestOfElevenBarsIsNoRestOfFourteen) {
    EXPECT_EQ(MultiRestCounts(text_["part-with-eleven-bar-rests"]), (std::vector<int>{11, 10}));
    ExpectScoredAgainst(Dir(), "part-with-eleven-bar-rests",
                        "stages/values/tests/data/part-with-eleven-bar-rests.xml", 82, 82, 82);
}

// A cello's part whose rests of four and three bars (a block of four; a block of two and a bar of one) are
// each followed by a change of clef, set before the bar line: a multi-bar rest followed by anything but a bar
// line was taken for one inside a bar and dropped, and each became a single bar's rest (79 of 84 notes
// right). Kept, the block of four was merged with the bar of the tenor clef after it, read as a second
// block, into a rest of eight. A rest's bar may end with a change of clef, and a block is no part of a
// taller bar.
TEST_F(RhythmRealPages, AMultiBarRestBeforeAChangeOfClefStays) {
    EXPECT_EQ(MultiRestCounts(text_["part-with-rests-before-clef-changes"]), (std::vector<int>{9, 4, 3, 2}));
    ExpectScoredAgainst(Dir(), "part-with-rests-before-clef-changes",
                        "stages/values/tests/data/part-with-rests-before-clef-changes.xml", 84, 84, 84);
}

// A bassoon's part whose rest of eleven bars, a bar between two upright strokes, is followed by the tenor
// clef: the rest was dropped and its bars lost (107 of 118 notes right). The one left wrong is the part's
// bar of a dotted minim's rest in 3/4, which LilyPond sets as the whole bar's rest.
TEST_F(RhythmRealPages, ALongRestBeforeATenorClefKeepsItsBars) {
    EXPECT_EQ(MultiRestCounts(text_["part-with-a-long-rest-before-a-clef"]), (std::vector<int>{3, 11, 2}));
    ExpectScoredAgainst(Dir(), "part-with-a-long-rest-before-a-clef",
                        "stages/values/tests/data/part-with-a-long-rest-before-a-clef.xml", 118, 117, 118);
}

// A flute's part at 16 points whose rest of six bars is set as a block of four bars and one of two, the
// count over them: the six's bowl, over the stave between the blocks, was read as a minim, which kept the
// blocks apart and dropped them, and the six bars became one of a minim and two rests (83 of 89 notes
// right, 86 read). A head over the stave, beyond the first ledger line's place, in a rest's bar is the
// count's.
TEST_F(RhythmRealPages, TheCountOverChurchRestsIsNoMinim) {
    EXPECT_EQ(MultiRestCounts(text_["part-with-a-six-bar-rest-16pt"]), (std::vector<int>{5, 9, 5, 6}));
    ExpectScoredAgainst(Dir(), "part-with-a-six-bar-rest-16pt",
                        "stages/values/tests/data/part-with-a-six-bar-rest-16pt.xml", 89, 89, 89);
}

// The hymn opens with a quaver's pickup and gives it back in its last bar, five quavers of 6/8 in every
// part. The correction brought the soprano's last bar to the signature by reading its two quavers as a
// duplet, which made the bar's length six quavers, and the other parts were filled with a quaver rest each
// (226 notes read for 222). A last bar that every part reads at one length short of the signature, and that
// the correction could not bring to it in some part, is that length in all.
TEST_F(RhythmRealPages, AHymnsLastBarGivesBackItsPickup) {
    ExpectScoredAgainst(Dir(), "hymn-with-a-pickup", "stages/values/tests/data/hymn-with-a-pickup.xml", 222,
                        222, 222);
}

// The melody with dynamics: the dot of a dotted crotchet, with an mf set close under it, stood inside
// the box the text reading gave the mf, in the upper half of its letters, and was passed over as a letter's
// dot (an i's); the bar read a quaver short and was filled with a rest (124 of 125 notes right, 126 read).
TEST_F(RhythmRealPages, TheDotOverADynamicIsTheNotes) {
    ExpectScoredAgainst(Dir(), "melody-with-dynamics-16pt",
                        "stages/values/tests/data/melody-with-dynamics-16pt.xml", 125, 125, 125);
}

// Two voices at 16 points: the lower voice's whole note opens a bar under the upper voice's dotted crotchet
// rest, and the upper voice's quaver follows close after the whole note. The quaver came near enough for the
// whole note's run to write it next, before the rest, which is timed with the note it stands over: the rest
// was timed with the quaver, the bar read as one voice, and its rhythm mended down to the whole note (134 of
// the 140 notes right among 135 read). The rest is written before the quaver.
TEST_F(RhythmRealPages, ARestOverAWholeNoteIsTimedWithIt) {
    ExpectScoredAgainst(Dir(), "two-voices-rest-over-a-whole-note-16pt",
                        "stages/values/tests/data/two-voices-rest-over-a-whole-note-16pt.xml", 140, 140, 140);
}

// A keyboard piece's first bar in 3/4: the lower voice's dotted crotchet under the upper voice's crotchet,
// the upper voice's second crotchet, and the lower voice's quaver rest, set low and alone in its slot. Placed
// by its x alone the rest fell to the upper voice, which ran a quaver past the bar while the lower voice
// ended a quaver short, and the bar's last chord was dropped (169 of the 171 notes right). The rest moves to
// the voice that lacks it, and every note is right. In another piece's bar in 3/4 the bass stave's upper
// voice runs in semiquavers to a minim over the lower voice's dotted crotchet rest, and the lower voice's
// quaver and crotchet rests follow, each alone in its slot: both fell to the upper voice, and the minim was
// dropped (244 of the 247 notes right, 246 read). Only the two together make the voices end with the bar,
// and both move.
TEST_F(RhythmRealPages, LoneRestsTheLowerVoiceLacksAreItsRests) {
    ExpectScoredAgainst(Dir(), "keyboard-piece-lower-voices-rest-alone",
                        "stages/values/tests/data/keyboard-piece-lower-voices-rest-alone.xml", 171, 171, 171);
    ExpectScoredAgainst(Dir(), "keyboard-piece-lower-voices-rests-after-a-minim",
                        "stages/values/tests/data/keyboard-piece-lower-voices-rests-after-a-minim.xml", 247,
                        247, 247);
}

// Bracketed triplets of a tune in 4/4: the number between the bracket's halves is read with the line and
// the hooks beside it, as "L34", "r35" or "3-". Such a text was no number: the notes under the bracket took
// no tuplet, the bars ran long and their rhythm was mended by dropping their last notes (111 of the 121
// notes right among 112 read, at both sizes). The digit between such pieces is the tuplet number. At 16
// points a bracket over the first bar of a line, read "3-", was then still taken as a syllable of the line
// above, as the lines' texts are offered before the tuplet reader of the line below is asked (118 of 121);
// a text read as a bracketed number is no syllable, and the tune reads right at both sizes.
TEST_F(RhythmRealPages, BracketedTripletsTakeTheirNumber) {
    ExpectScoredAgainst(Dir(), "tune-with-bracketed-triplets",
                        "stages/values/tests/data/tune-with-bracketed-triplets.xml", 121, 121, 121);
    ExpectScoredAgainst(Dir(), "tune-with-bracketed-triplets-16pt",
                        "stages/values/tests/data/tune-with-bracketed-triplets-16pt.xml", 121, 121, 121);
}

// Two more readings of a bracket's pieces in another such tune: a short bracket over a crotchet and a quaver
// read "r34" in a box 71 pixels wide and 49 high, and a bracket's three read as a "g" after its left hook
// ("ug"). Both stayed no number, and each bar was mended by dropping notes (117 of the 120 notes right).
TEST_F(RhythmRealPages, TripletBracketsReadAsLettersTakeTheirNumber) {
    ExpectScoredAgainst(Dir(), "tune-with-triplet-brackets-read-as-letters",
                        "stages/values/tests/data/tune-with-triplet-brackets-read-as-letters.xml", 120, 120,
                        120);
}

// A bracket as short as a quaver and a crotchet in 3/4, its number read "L34" in a box 68 pixels wide and
// 53 high, a little narrower than the bracket rule then asked (1.3 times the height): no tuplet, and the
// bar lost the last two quavers of its closing triplet to fit (114 of the 116 notes right). 1.25 times the
// height is enough.
TEST_F(RhythmRealPages, AShortTripletBracketTakesItsNumber) {
    ExpectScoredAgainst(Dir(), "tune-with-short-triplet-brackets",
                        "stages/values/tests/data/tune-with-short-triplet-brackets.xml", 116, 116, 116);
}

// A bar in 4/4 of two bracketed triplets, each a quaver, a rest and a quaver, then three quavers under one
// beam whose 3, set on the stave's bottom line, is not read, then a quaver rest and a quaver. The search for
// the beamed triplet took the rest after the beam into the run, which then counted four, no tuplet, and the
// bar was mended by dropping its last rest and quaver (113 of the 116 notes right). Three under one beam in
// simple time end at the beam's end.
TEST_F(RhythmRealPages, AnUnnumberedBeamedTripletEndsBeforeTheRest) {
    ExpectScoredAgainst(Dir(), "tune-with-an-unnumbered-triplet-before-a-rest",
                        "stages/values/tests/data/tune-with-an-unnumbered-triplet-before-a-rest.xml", 116,
                        116, 116);
}

// Two voices in 2/4: the upper voice's crotchet rest, then three quavers under one beam and a 3, over the
// lower voice's two crotchets. The search for tuplets took the rest, a crotchet, and the first two quavers
// for a tuplet of a longer event and shorter ones that the 3 confirmed, and the third quaver was dropped (75
// of the 76 notes right). A rest before a beam is none of its notes: the beamed three are the triplet.
TEST_F(RhythmRealPages, ARestBeforeABeamedTripletIsNoneOfItsNotes) {
    ExpectScoredAgainst(Dir(), "two-voices-triplet-after-a-crotchet-rest",
                        "stages/values/tests/data/two-voices-triplet-after-a-crotchet-rest.xml", 76, 76, 76);
}

// A bracket's 3 stands between the crotchet and the quaver it spans, and over the rest of a quaver, a rest
// and a quaver: it overlaps no note, no note took it, and the bracket over the rest was read as a bar number
// at the bar line near it (91 of the 93 notes right). The nearer of the notes beside it takes it, unless a
// bar line stands between them.
TEST_F(RhythmRealPages, ABracketsNumberOverNoNoteTakesANoteBesideIt) {
    ExpectScoredAgainst(Dir(), "tune-with-bracket-numbers-over-no-note",
                        "stages/values/tests/data/tune-with-bracket-numbers-over-no-note.xml", 93, 93, 93);
}

// 23d as MuseScore sets it: tuplets within tuplets, one bracket's 3 over two quavers of one value with
// nothing between them. Given to the nearer of the two, the 3 stood for no tuplet the bar could hold, and the
// bar lost its second quaver and last five semiquavers (20 of the 26 notes right among 21 read). Two notes
// of one value with no rest between them leave such a number alone, and the bar reads as before: every
// note right, the first bar keeping its notes past its printed 2/4 under a hidden length, as the second does.
TEST_F(RhythmRealPages, ABracketsNumberOverTwoLikeNotesIsLeftAlone) {
    ExpectScoredAgainst(Dir(), "23d-ms", "tools/musicxml_corpus/testsuite/23d-Tuplets-Nested.xml", 26, 26,
                        26);
}

// A beam's 5 over a quintuplet of semiquavers, one of them sharpened, and a beam's 6 over a sextuplet, each
// between two heads: no note under it took the number, the two like notes beside it left it alone, and it
// was read as a bar number; the bar, a tuplet's time too long, lost a dot and a value (112 of the 113 notes
// right in the tune, 261 of the 263 in the song). Beamed notes beside a number take it.
TEST_F(RhythmRealPages, ABeamsNumberBetweenTwoHeadsIsTheTuplets) {
    ExpectScoredAgainst(Dir(), "tune-with-a-quintuplet-numbered-between-two-heads",
                        "stages/values/tests/data/tune-with-a-quintuplet-numbered-between-two-heads.xml", 113,
                        113, 113);
    ExpectScoredAgainst(Dir(), "song-with-a-sextuplet-numbered-between-two-heads",
                        "stages/values/tests/data/song-with-a-sextuplet-numbered-between-two-heads.xml", 263,
                        263, 263);
}

// The first twelve bars of a piano piece in 3/4. In the last bar the bass's triplet of quavers has its 3
// over the bass stave beside the treble's forte, and the two were read as one line of text, whose box, as
// tall as both, was too tall for a tuplet's number: the triplet read as plain quavers, and the crotchet
// after it was shortened to a quaver to fit the bar (201 of the 202 notes right). A single figure as narrow
// as a tuplet's is its number whatever its line's height.
TEST_F(RhythmRealPages, ATripletsNumberBesideADynamicIsRead) {
    ExpectScoredAgainst(Dir(), "piano-piece-triplet-under-a-dynamic",
                        "stages/values/tests/data/piano-piece-triplet-under-a-dynamic.xml", 202, 202, 202);
}

// A piano piece as MuseScore 3 sets it. Its long slurs, flat and thick in their middle, cross the stems of
// the bass's crotchets in bars 14 to 16, low on the stave: the stem scan took each crossing for a beam, the
// crotchets read as quavers, and rests made up their bars (266 of the 269 notes right, 273 read). A run as
// thin as a slur is no beam, and every note is right.
TEST_F(RhythmRealPages, ASlurAcrossACrotchetsStemIsNoBeam) {
    ExpectScoredAgainst(Dir(), "piano-piece-slurs-across-crotchet-stems-musescore",
                        "stages/values/tests/data/piano-piece-slurs-across-crotchet-stems-musescore.xml", 269,
                        269, 269);
}

// MuseScore's long slurs run close over the stave and may lie along one of its lines where they cross a
// stem: the line and the slur make one run at the stem, thicker than a line, and the stem runs on past it.
// The run was read as a beam, so crotchets became quavers and rests filled out their bars (248 of the 250
// notes right, 253 read). A run that thin, the stem's last, holding a line, with the stem running on past it,
// is a slur.
TEST_F(RhythmRealPages, ASlurAlongAStaveLineAcrossAStemIsNoBeam) {
    ExpectScoredAgainst(
        Dir(), "piano-piece-slurs-along-stave-lines-across-stems-musescore",
        "stages/values/tests/data/piano-piece-slurs-along-stave-lines-across-stems-musescore.xml", 250, 250,
        250);
}

}  // namespace
