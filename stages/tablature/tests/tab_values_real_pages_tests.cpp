// The tablature page of the public MusicXML test suite (71e, eight staves of two bars, 300 dpi) as the
// program reads it and writes it out, in both engravings of the corpus: LilyPond's, with bold numbers and
// no rhythm at all, and the light-serif one, whose numbers stand in gaps of the string lines and of whose
// staves some print bare stems. Per stave and bar, each note's pitch and value as the MusicXML gives them.
//
// No stave prints a rhythm the reading uses, so every value comes from the spacing of the system's
// numbers; the file's values are all met: crotchets, the quavers of staves 3 and 4, and the rests that
// end their first bars. Where the pitches differ from the file, the page does not show what the file says:
//  - the frets are read in the standard tuning of the stave's line count (six lines E A D G B E, four
//    lines E A D G): the file retunes staves 3 and 4 (a low D), the lute and the ukulele (G C E A);
//  - sharps and flats are spelt as the score's note class spells a pitch without a key: E flat, A flat
//    and B flat where the file writes D sharp, G sharp and A sharp;
//  - stave 4 bar 1: the file's five-note chord on two strings prints two numbers;
//  - the banjo's five-line stave is a normal stave to the reading (a stave is tablature by its four or
//    six lines): two bars of rest;
//  - the light-serif engraving prints its own frets for some notes (12 for the file's 17, 21 for 24) and
//    other strings for the same pitches.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"
#include "tools/read_dump/read_dump_suite.h"

namespace {

// Per part, its bars joined by " | ": each note "pitch/type" (a rest "r"), a chord's notes joined by "+".
std::vector<std::string> StaveLines(const std::string& xml) {
    static const std::map<std::string, std::string> kTypes = {
        {"whole", "1"}, {"half", "2"}, {"quarter", "4"}, {"eighth", "8"}, {"16th", "16"}};
    std::vector<std::string> staves;
    const std::regex element("<part id=|<measure |<note>([\\s\\S]*?)</note>");
    bool barOpen = false;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator();
         ++it) {
        const std::string text = (*it)[0].str();
        if (text.rfind("<part id=", 0) == 0) {
            staves.emplace_back();
            barOpen = false;
            continue;
        }
        if (staves.empty()) {
            continue;
        }
        std::string& line = staves.back();
        if (text.rfind("<measure ", 0) == 0) {
            line += barOpen ? " |" : "";
            barOpen = true;
            continue;
        }
        const std::string body = (*it)[1].str();
        std::smatch m;
        std::string entry = "r";
        if (std::regex_search(body, m,
                              std::regex("<step>(\\w)</step>(?:\\s*<alter>(-?\\d)</alter>)?\\s*"
                                         "<octave>(\\d)</octave>"))) {
            entry = m[1].str() + (m[2].str() == "-1" ? "b" : m[2].str() == "1" ? "#" : "") + m[3].str();
        }
        const auto type = std::regex_search(body, m, std::regex("<type>(\\w+)</type>"))
                              ? kTypes.find(m[1].str())
                              : kTypes.end();
        entry += "/" + (type != kTypes.end() ? type->second : std::string("?")) +
                 (body.find("<dot") != std::string::npos ? "." : "");
        line += (body.find("<chord/>") != std::string::npos ? "+" : " ") + entry;
    }
    for (std::string& line : staves) {
        if (!line.empty() && line[0] == ' ') {
            line.erase(0, 1);
        }
    }
    return staves;
}

class TabValuesRealPages : public ReadDumpSuite<TabValuesRealPages> {
public:
    static constexpr const char* kFolder = "tab-values-pages";
    static std::vector<PageRun> Runs(const std::string& dir) {
        std::vector<PageRun> runs;
        for (const char* engraver : {"lilypond", "musescore"}) {
            runs.push_back(ReadDump_MusicXmlRun(
                engraver,
                ReadDump_SourceDir() + "/tools/score_notes/pages/" + engraver + "/71e-TabStaves.tif",
                dir + "/" + engraver + ".xml"));
        }
        return runs;
    }

protected:
    static void Expect(const std::string& engraver, const std::vector<std::string>& want) {
        const std::vector<std::string> got = StaveLines(Output(engraver));
        ASSERT_EQ(got.size(), want.size()) << engraver << ": staves written";
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i], want[i]) << engraver << ", stave " << i + 1;
        }
    }
};

TEST_F(TabValuesRealPages, BoldNumbersWithoutRhythm) {
    Expect("lilypond", {
                           "G3/4 E5/4 C4/4 E3/4 | Ab2/4+F#3/4+G3/4 D3/4 Ab3/4 E4/4",
                           "Eb4/4 Ab3/4 C3/4 r/4 | F#4/4 G3/4 G3/4 F#2/4",
                           "C4/4 B2/8 A3/8 r/2 | Ab4/4 E4/4 Bb2/4 D3/4",
                           "B3/8 E2/8+D3/8 r/4 r/2 | E4/4 D3/4 A2/4 E2/4",
                           "G2/4 E1/4 D2/4 Bb2/4 | A1/4 A1/4 A1/4 A1/4",
                           "r/1 | r/1",
                           "B3/4 Bb2/4 F#4/4 D4/4 | B3/4 D3/4 E2/4 A2/4",
                           "A3/4 B2/4 D2/4 A1/4 | D2/4 D2/4 D2/4 D2/4",
                       });
}

TEST_F(TabValuesRealPages, LightNumbersInBrokenLines) {
    Expect("musescore", {
                            "G3/4 E5/4 C4/4 E3/4 | Ab2/4+F#3/4+G3/4 D3/4 Ab3/4 E4/4",
                            "Eb4/4 Ab3/4 C3/4 r/4 | F#4/4 G3/4 G3/4 F#2/4",
                            "C4/4 B2/8 B3/8 r/2 | Ab4/4 E4/4 Bb2/4 D3/4",
                            "B3/8 B2/8+A2/8+D3/8 r/4 r/2 | E4/4 D3/4 A2/4 E2/4",
                            "G2/4 E1/4 D2/4 Bb2/4 | A1/4 A1/4 A1/4 A1/4",
                            "r/1 | r/1",
                            "B3/4 Bb2/4 F#4/4 C#4/4 | B3/4 D3/4 E2/4 A2/4",
                            "E4/4 B2/4 D2/4 F#2/4 | D2/4 D2/4 D2/4 D2/4",
                        });
}

}  // namespace
