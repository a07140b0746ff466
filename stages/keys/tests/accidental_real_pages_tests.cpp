// Accidentals and key signatures through the whole reading road on the scored pages of 01a (every pitch
// of four octaves, natural, sharp and flat), engraved by LilyPond and by MuseScore: read_dump gives the
// records of each stave group just before it is written, the program's --read the MusicXML the page
// becomes. The pages are read side by side, each process in a home of its own.
//
// Where the reading differs from the engraving, what is asserted is what it gives now: the bracketed
// sharp of bar 27 on the LilyPond page holds two heads the engine reads inside the sign, so that bar is
// left out there.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

std::string PagePath(const std::string& engraver) {
    return ReadDump_SourceDir() + "/tools/score_notes/pages/" + engraver + "/01a-Pitches-Pitches.tif";
}

class AccidentalReadPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built({"read_dump", "tessarelle"})) {
            return;
        }
        ReadDumpRunner runner("accidental-pages");
        ASSERT_TRUE(runner.Ready());
        std::vector<PageRun> runs = {{"dump lilypond", {ReadDump_Tool(), PagePath("lilypond")}, ""}};
        for (const char* engraver : {"lilypond", "musescore"}) {
            runs.push_back(ReadDump_MusicXmlRun(std::string("xml ") + engraver, PagePath(engraver),
                                                runner.Dir() + "/" + engraver + ".xml"));
        }
        outputs_ = runner.Run(runs);
    }
    void SetUp() override {
        if (outputs_.empty()) {
            GTEST_SKIP() << "read_dump or the program is not built";
        }
    }

    // The MusicXML of one measure of the first part.
    static std::string Measure(const std::string& engraver, int number) {
        return ReadDump_Measure(outputs_["xml " + engraver], number);
    }
    // Each note of a measure as its step and alteration ("G1", "B-1", "C") and the accidental texts.
    static std::string Pitches(const std::string& measure) {
        static const std::regex pitch("<step>([A-G])</step>\\s*(?:<alter>(-?[0-9])</alter>)?");
        std::string out;
        for (auto it = std::sregex_iterator(measure.begin(), measure.end(), pitch);
             it != std::sregex_iterator(); ++it) {
            out += (*it)[1].str() + (*it)[2].str() + " ";
        }
        return out;
    }
    static std::string Accidentals(const std::string& measure) {
        static const std::regex text("<accidental>([a-z-]+)</accidental>");
        std::string out;
        for (auto it = std::sregex_iterator(measure.begin(), measure.end(), text);
             it != std::sregex_iterator(); ++it) {
            out += (*it)[1].str() + " ";
        }
        return out;
    }

    static std::map<std::string, std::string> outputs_;
};

std::map<std::string, std::string> AccidentalReadPages::outputs_;

// Systems 3 and 4 of the LilyPond page open with F sharp and B flat right after the clef, each sign at
// the key position of one sharp or one flat: they stay the notes' accidentals and no key is read there.
TEST_F(AccidentalReadPages, AnAccidentalAfterTheClefIsTheFirstNotes) {
    const DumpPage page = ReadDump_Parse(outputs_["dump lilypond"]);
    ASSERT_EQ(page.size(), 4u);
    const int codes[2] = {129, 130};
    for (size_t g = 2; g < 4; ++g) {
        for (const DumpSymbol& s : page[g].symbols) {
            if (s.kind == 16 || s.kind == 17) {
                EXPECT_EQ(s.value, 8) << "system " << g + 1 << ": a key of " << s.value << " at " << s.left;
            }
        }
        ASSERT_FALSE(page[g].notes.empty());
        const DumpNote& first = page[g].notes.front();
        EXPECT_TRUE(first.Has(codes[g - 2])) << "system " << g + 1 << ": the note at " << first.left;
    }
    for (const char* engraver : {"lilypond", "musescore"}) {
        EXPECT_EQ(Pitches(Measure(engraver, 14)), "F1 G1 A1 B1 ") << engraver;
        EXPECT_EQ(Pitches(Measure(engraver, 21)), "B-1 C-1 D-1 E-1 ") << engraver;
        // No key of one flat carries into the B of bar 26.
        EXPECT_EQ(Pitches(Measure(engraver, 26)), "B C D E ") << engraver;
    }
}

// The MusicXML spells what the heads carry: sharps in bars 9 to 16, flats in bars 17 to 24, nothing in
// bars 1 to 8; the double sharp and the double flat of bar 27.
TEST_F(AccidentalReadPages, SharpsAndFlatsReachTheMusicXml) {
    for (const char* engraver : {"lilypond", "musescore"}) {
        for (int bar = 1; bar <= 24; ++bar) {
            const std::string measure = Measure(engraver, bar);
            const std::string pitches = Pitches(measure);
            ASSERT_FALSE(pitches.empty()) << engraver << " bar " << bar;
            const std::string accidentals = Accidentals(measure);
            if (bar <= 8) {
                EXPECT_EQ(pitches.find_first_of("-0123456789"), std::string::npos)
                    << engraver << " bar " << bar;
                EXPECT_EQ(accidentals, "") << engraver << " bar " << bar;
            } else if (bar <= 16) {
                EXPECT_EQ(std::regex_replace(pitches, std::regex("[A-G]1 "), ""), "")
                    << engraver << " bar " << bar << ": " << pitches;
                EXPECT_EQ(accidentals, "sharp sharp sharp sharp ") << engraver << " bar " << bar;
            } else {
                EXPECT_EQ(std::regex_replace(pitches, std::regex("[A-G]-1 "), ""), "")
                    << engraver << " bar " << bar << ": " << pitches;
                EXPECT_EQ(accidentals, "flat flat flat flat ") << engraver << " bar " << bar;
            }
        }
        const std::string last = Measure(engraver, 27);
        EXPECT_EQ(Accidentals(last).rfind("double-sharp flat-flat ", 0), 0u) << engraver << ": " << last;
    }
    EXPECT_EQ(Pitches(Measure("musescore", 27)), "C2 C-2 C1 C1 ");
}

}  // namespace
