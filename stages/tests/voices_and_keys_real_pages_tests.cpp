// Staves and voices of one system on real pages, read whole by the program and written out as MusicXML:
// two staves in different keys (43b), a second voice that enters with a rest beside the first voice's
// quaver and goes on with a chord (42b), and a second voice whose first quaver is set a second below the
// first voice's crotchet, heads side by side (33k), each as LilyPond sets it (tools/score_notes/pages/).
// The pages are read side by side, each in a home of its own.
#include <gtest/gtest.h>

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
        };
        std::vector<PageRun> runs;
        for (const auto& [key, name] : pages) {
            const std::string xml = runner.Dir() + "/" + key + ".xml";
            runs.push_back({key,
                            {ReadDump_BinDir() + "/tessarelle", "--read", "--export-musicxml", xml,
                             ReadDump_SourceDir() + "/tools/score_notes/pages/lilypond/" + name + ".tif"},
                            xml});
        }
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

}  // namespace
