// Staves and voices of one system on real pages, read whole by the program and written out as MusicXML:
// two staves in different keys (43b), a second voice that enters with a rest beside the first voice's
// quaver and goes on with a chord (42b), and a second voice whose first quaver is set a second below the
// first voice's crotchet, heads side by side (33k), a second voice that enters on the second beat under a
// semibreve with no rest before it (46e), each as LilyPond sets it (tools/score_notes/pages/), and a whole
// rest in a bar whose other voice is a beam crossing the staves (the cut of 43d in data/).
// The pages are read side by side, each in a home of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

class VoicesAndKeysRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built({"read_dump", "tessarelle"})) {
            return;
        }
        ReadDumpRunner runner("voices-keys-pages");
        ASSERT_TRUE(runner.Ready());
        const std::map<std::string, std::string> pages = {
            {"43b", "43b-MultiStaff-DifferentKeys"},
            {"42b", "42b-MultiVoice-MidMeasureClefChange"},
            {"33k", "33k-Tie-Types"},
            {"46e", "46e-PickupMeasure-SecondVoiceStartsLater"},
        };
        std::vector<PageRun> runs;
        for (const auto& [key, name] : pages) {
            runs.push_back(ReadDump_MusicXmlRun(
                key, ReadDump_SourceDir() + "/tools/score_notes/pages/lilypond/" + name + ".tif",
                runner.Dir() + "/" + key + ".xml"));
        }
        // The grand staff of 43d cut to its system: a whole rest above a beam that crosses the staves.
        runs.push_back(ReadDump_MusicXmlRun("43d", ReadDump_SourceDir() + "/stages/tests/data/43d-cut.tif",
                                            runner.Dir() + "/43d.xml"));
        exports_ = runner.Run(runs);
    }
    void SetUp() override {
        if (exports_.empty()) {
            GTEST_SKIP() << "the program or read_dump is not built";
        }
    }

    // The text of one part's measure ("" when there is none).
    static std::string Measure(const std::string& page, int part, int measure) {
        const std::string& xml = exports_[page];
        const size_t at = xml.find("<part id=\"P" + std::to_string(part) + "\"");
        if (at == std::string::npos) {
            return "";
        }
        const size_t start = xml.find("<measure number=\"" + std::to_string(measure) + "\"", at);
        const size_t end = start == std::string::npos ? start : xml.find("</measure>", start);
        return end == std::string::npos ? "" : xml.substr(start, end - start);
    }

    // The notes of a measure in file order: "+" before a chord's further heads, "R" for a rest, then the
    // pitch (step, "#" or "b", octave) and "/" the voice.
    static std::string Notes(const std::string& page, int part, int measure) {
        const std::string bar = Measure(page, part, measure);
        static const std::regex note("<note>([\\s\\S]*?)</note>");
        static const std::regex step("<step>([A-G])</step>");
        static const std::regex alter("<alter>(-?\\d)</alter>");
        static const std::regex octave("<octave>(\\d)</octave>");
        static const std::regex voice("<voice>(\\d)</voice>");
        std::string text;
        for (auto it = std::sregex_iterator(bar.begin(), bar.end(), note); it != std::sregex_iterator();
             ++it) {
            const std::string body = (*it)[1].str();
            std::smatch m;
            text += body.find("<chord/>") != std::string::npos ? "+" : " ";
            if (body.find("<rest") != std::string::npos) {
                text += "R";
            } else if (std::regex_search(body, m, step)) {
                text += m[1].str();
                if (std::regex_search(body, m, alter)) {
                    text += m[1].str() == "1" ? "#" : (m[1].str() == "-1" ? "b" : "?");
                }
                text += std::regex_search(body, m, octave) ? m[1].str() : "?";
            }
            text += "/" + (std::regex_search(body, m, voice) ? m[1].str() : std::string("?"));
        }
        return text;
    }

    // The key of a part's first measure, as its fifths.
    static std::string Fifths(const std::string& page, int part) {
        const std::string bar = Measure(page, part, 1);
        std::smatch m;
        static const std::regex fifths("<fifths>(-?\\d)</fifths>");
        return std::regex_search(bar, m, fifths) ? m[1].str() : "none";
    }

    static std::map<std::string, std::string> exports_;
};
std::map<std::string, std::string> VoicesAndKeysRealPages::exports_;

TEST_F(VoicesAndKeysRealPages, StavesOfOneSystemKeepTheirOwnKeys) {
    // The upper stave shows no key where the lower one shows two sharps: it writes none, and its F stays
    // an F.
    const std::string upper = Fifths("43b", 1);
    EXPECT_TRUE(upper == "none" || upper == "0") << upper;
    EXPECT_EQ(Fifths("43b", 2), "2");
    EXPECT_EQ(Notes("43b", 1, 1), " F4/1");
    EXPECT_EQ(Notes("43b", 2, 1), " B2/1");
}

TEST_F(VoicesAndKeysRealPages, ASecondVoiceThatEntersWithARestKeepsItsChord) {
    // 6/8: F4 D4 B3 | bass clef | G3 F3 above; below them a crotchet rest and the chord B3 D4 F4, one voice.
    const std::string bar = Notes("42b", 1, 1);
    EXPECT_TRUE(std::regex_search(bar, std::regex(" R/(\\d) .* B3/\\1\\+D4/\\1\\+F4/\\1$"))) << bar;
    EXPECT_NE(bar.find(" F4/1 D4/1 B3/1 G3/1"), std::string::npos) << bar;
}

TEST_F(VoicesAndKeysRealPages, AVoiceASecondBelowTheOtherStartsBesideIt) {
    // 4/4: G4 A4 B4 A#4 above; G4 F#4 G4 C#4 and a quaver rest below, from the second beat. Every note
    // of the bar is there, the lower voice's in order.
    const std::string bar = Notes("33k", 1, 1);
    for (const char* note : {"G4/1", "A4/1", "B4/1", "A#4/1", "G4/2", "F#4/2", "C#4/2", "R/2"}) {
        EXPECT_NE(bar.find(note), std::string::npos) << note << " in" << bar;
    }
    EXPECT_NE(bar.find(" G4/2 F#4/2 G4/2"), std::string::npos) << bar;
}

TEST_F(VoicesAndKeysRealPages, AVoiceThatEntersLaterStartsWhereItStands) {
    // 4/4 after a crotchet pickup: a semibreve C5 and, a beat in, a crotchet C4 stemmed down. The crotchet
    // is written in a voice of its own after a beat's forward, and every note of the page scores.
    const std::string bar = Measure("46e", 1, 2);
    const std::string notes = Notes("46e", 1, 2);
    EXPECT_TRUE(std::regex_search(notes, std::regex("^ C5/(\\d) C4/(?!\\1)\\d"))) << notes;
    const size_t forward = bar.find("<forward>");
    ASSERT_NE(forward, std::string::npos) << bar;
    EXPECT_LT(forward, bar.find("<octave>4</octave>")) << bar;
    ReadDumpRunner runner("voices-46e");
    ASSERT_TRUE(runner.Ready());
    const std::string path = runner.Dir() + "/46e.xml";
    std::ofstream(path, std::ios::binary) << exports_["46e"];
    EXPECT_TRUE(ReadDump_CheckMusicXml(path));
    const std::string figures = ReadDump_ScoreAgainstSuite(path, "46e-PickupMeasure-SecondVoiceStartsLater");
    EXPECT_NE(figures.find("overall: notes 5 read 5 matched 5"), std::string::npos) << figures;
}

TEST_F(VoicesAndKeysRealPages, AWholeRestBesideAnotherVoiceFillsTheBarFromItsStart) {
    // The upper stave's second bar: the engraver centres the whole rest over the beam's last chord; it is
    // the bar's rest in a voice of its own, written, and the bar gets no filling rests.
    const std::string bar = Measure("43d", 1, 2);
    size_t rests = 0;
    for (size_t at = bar.find("<rest"); at != std::string::npos; at = bar.find("<rest", at + 1)) {
        ++rests;
    }
    EXPECT_EQ(rests, 1u) << bar;
    EXPECT_NE(bar.find("<type>whole</type>"), std::string::npos) << bar;
    const std::string notes = Notes("43d", 1, 2);
    EXPECT_TRUE(std::regex_search(notes, std::regex("^ R/(\\d) C4/(?!\\1)\\d\\+E4/\\d\\+G4/\\d$"))) << notes;
}

}  // namespace
