// Score documents transcribing pieces of the MusicXML test suite (made by
// tools/musicxml_corpus/make_corpus_scores.py) are opened and exported: each export passes the checker,
// is read by musicxml2ly, holds the suite file's notes in order and has measures that add up. The same
// documents serve the headless export command.
#include <fstream>
#include <sstream>

#include "documents/score_document/score_document.h"
#include "output/tests/musicxml_reading.h"
#include "output/tests/output_test_support.h"

namespace output_test {
namespace {

// Each stem names three files: the suite's .xml, and the .opt document and .notes flags in the
// corpus folder. A new entry needs all of them, and its first three characters must differ from
// the others' because they become the test's name.
const std::vector<std::string> kPieces = {"01a-Pitches-Pitches",
                                          "03a-Rhythm-Durations",
                                          "13a-KeySignatures",
                                          "21a-Chord-Basic",
                                          "23a-Tuplets",
                                          "33b-Spanners-Tie",
                                          "45b-RepeatWithAlternatives",
                                          "61a-Lyrics",
                                          "71a-Chordnames",
                                          "72a-TransposingInstruments",
                                          "73a-Percussion"};

std::string SuiteDir() {
    return SourceDir() + "/tools/musicxml_corpus/testsuite";
}

std::string CorpusDir() {
    return SourceDir() + "/output/musicxml/tests/data/corpus";
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a failed
// export shows up in the comparisons that follow.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a shell command with its error output merged into what is collected. The result is the raw
// wait status from pclose, not the exit code: an exit of 1 arrives as 256 on Linux, so callers
// compare with 0 only. If the pipe cannot be made the result is -1 and the caller's string is
// untouched.
int RunCommand(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::string text;
    char buffer[512];
    // Reading to the end before pclose keeps a talkative command from blocking on a full pipe or
    // writing to a closed one.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        text += buffer;
    }
    if (output != nullptr) {
        *output = text;
    }
    return pclose(pipe);
}

// Voice-1 durations of every measure of every part against the time signature in force. Where the
// transcription had to leave notes out, a measure may stay short by less than the shortest rest (1/128).
std::vector<std::string> MeasuresThatDoNotAddUp(const std::string& xml, bool notesLeftOut) {
    std::vector<std::string> bad;
    for (const std::string& part : Blocks(xml, "part")) {
        // These hold from measure to measure, since MusicXML states them only where they change,
        // and start afresh for each part.
        int divisions = 1;
        long beats = 4;
        long beatType = 4;
        for (const std::string& measure : Blocks(part, "measure")) {
            const std::string d = ElementText(measure, "divisions");
            if (!d.empty()) {
                divisions = std::stoi(d);
            }
            const std::string b = ElementText(measure, "beats");
            if (!b.empty()) {
                beats = std::stol(b);
                beatType = std::stol(ElementText(measure, "beat-type"));
            }
            long total = 0;
            for (const std::string& note : Blocks(measure, "note")) {
                const std::string voice = Trim(ElementText(note, "voice"));
                // A chord's further notes sound with its first and grace notes take no time, so
                // neither adds to the length. A note without a voice counts as voice 1.
                if (HasElement(note, "chord") || HasElement(note, "grace") ||
                    (!voice.empty() && voice != "1")) {
                    continue;
                }
                total += std::stol(Trim(ElementText(note, "duration")));
            }
            // total / (4 d) whole notes against beats / beatType.
            // Shortfall in whole notes: beats / beatType - total / (4 d).
            const long shortfall = beats * 4L * divisions - total * beatType;
            // The shortfall is scaled by 4 * divisions * beatType. In 4/4 with 64 divisions a full
            // bar gives 1024: a total of 255 falls short by 4, and 4 * 128 = 512 is below 1024, so
            // it passes; 254 falls short by 8 and reaches 1024, so it is reported. An overfull bar
            // gives a negative shortfall and is never tolerated.
            const bool tolerated =
                notesLeftOut && shortfall > 0 && shortfall * 128 < 4L * divisions * beatType;
            if (shortfall != 0 && !tolerated) {
                bad.push_back(measure.substr(0, measure.find('>') + 1) + " holds " + std::to_string(total));
            }
        }
    }
    return bad;
}

class CorpusScoresTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // A skip during SetUp also keeps the test body from running, here and in the derived
        // fixture.
        if (!std::filesystem::exists(SuiteDir())) {
            GTEST_SKIP() << "no MusicXML test suite at " << SuiteDir();
        }
    }

    // Works on a temporary copy, so the committed document is not the one opened. The checks do
    // not stop the test, and the path is returned even when the export failed.
    std::string ExportPiece(const std::string& piece) {
        const std::string document = TempPath(piece + ".opt");
        std::filesystem::copy_file(CorpusDir() + "/" + piece + ".opt", document);
        EXPECT_EQ(OpenScoreDocument(U16(document).c_str(), true, false), 1);
        const std::string path = TempPath(piece + ".xml");
        EXPECT_TRUE(ExportMusicXml(U16(path).c_str()));
        return path;
    }
};

TEST_F(CorpusScoresTest, TheGeneratorGivesTheCommittedDocuments) {
    const std::string command = "python3 '" + SourceDir() +
                                "/tools/musicxml_corpus/make_corpus_scores.py' '" + SuiteDir() + "' '" +
                                CorpusDir() + "' --check";
    std::string output;
    EXPECT_EQ(RunCommand(command, &output), 0) << output;
}

class CorpusPieceTest : public CorpusScoresTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusPieceTest, ExportHoldsTheSuiteNotes) {
    // Where the converter is not installed only its own step is left out; the other checks still
    // run.
    const bool haveMusicXml2ly = RunCommand("command -v musicxml2ly") == 0;
    {
        const std::string piece = GetParam();
        const std::string path = ExportPiece(piece);
        const std::string xml = Slurp(path);
        EXPECT_TRUE(PassesCheckMusicXml(path));
        if (haveMusicXml2ly) {
            std::string output;
            const std::string ly = TempPath(piece + ".ly");
            EXPECT_EQ(RunCommand("musicxml2ly --no-beaming -o '" + ly + "' '" + path + "'", &output), 0)
                << output;
            EXPECT_TRUE(std::filesystem::exists(ly));
        }
        const std::string suite = Slurp(SuiteDir() + "/" + piece + ".xml");
        std::vector<std::string> expected = NoteLines(suite);
        const std::string skipped = Slurp(CorpusDir() + "/" + piece + ".notes");
        std::string flags;
        // One flag for each note line of the suite file, '1' for a note the transcription left
        // out; line breaks and other characters are ignored.
        for (char c : skipped) {
            if (c == '0' || c == '1') {
                flags += c;
            }
        }
        // Must stop the test on a mismatch, because the loop below indexes the flags by note line.
        ASSERT_EQ(flags.size(), expected.size());
        std::vector<std::string> kept;
        for (size_t i = 0; i < expected.size(); ++i) {
            if (flags[i] == '0') {
                kept.push_back(expected[i]);
            }
        }
        // Every kept suite note in order; the export may add rests where a bar had to be padded.
        const std::vector<std::string> actual = NoteLines(xml);
        // Index of the next kept note still to be found. With C4, D4 kept and C4, rest, D4
        // exported, it goes to 1, stays there over the rest and ends at 2. A wrong note fails at
        // once and does not advance it.
        size_t at = 0;
        for (const std::string& line : actual) {
            if (at < kept.size() && line == kept[at]) {
                ++at;
            } else {
                EXPECT_EQ(line.rfind("rest", 0), 0u)
                    << "unexpected note " << line << " before " << (at < kept.size() ? kept[at] : "the end");
            }
        }
        // The loop catches only additions; notes missing from the export show here.
        EXPECT_EQ(at, kept.size()) << "missing from " << (at < kept.size() ? kept[at] : "");
        EXPECT_EQ(HarmonyLines(xml), HarmonyLines(suite));
        EXPECT_EQ(MeasuresThatDoNotAddUp(xml, flags.find('1') != std::string::npos),
                  std::vector<std::string>());
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, CorpusPieceTest, ::testing::ValuesIn(kPieces),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest allows no hyphens in these names, so
                             // "01a-Pitches-Pitches" becomes "01a".
                             std::string name = info.param.substr(0, 3);
                             return name;
                         });

TEST_F(CorpusScoresTest, TheHeadlessCommandExports) {
    const std::string program = std::string(TESSARELLE_BIN_DIR) + "/tessarelle";
    if (!std::filesystem::exists(program)) {
        GTEST_SKIP() << "no program";
    }
    const std::string document = CorpusDir() + "/21a-Chord-Basic.opt";
    const std::string out = TempPath("command.xml");
    // Points the program's data and configuration folders at the test's home, away from those of
    // the user running the tests.
    const std::string env = "XDG_DATA_HOME='" + Home() + "' XDG_CONFIG_HOME='" + Home() + "' ";
    std::string output;
    EXPECT_EQ(
        RunCommand(env + "'" + program + "' --export-musicxml '" + out + "' '" + document + "'", &output), 0)
        << output;
    EXPECT_TRUE(PassesCheckMusicXml(out));
    // A damaged document: the message key and its text, exit 1, nothing written.
    const std::string damaged = TempPath("damaged.opt");
    // The first 40 bytes alone make a document that is cut short.
    WriteFile(damaged, Slurp(document).substr(0, 40));
    const std::string none = TempPath("none.xml");
    const int status =
        RunCommand(env + "'" + program + "' --export-musicxml '" + none + "' '" + damaged + "'", &output);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("ER_"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(none));
}

}  // namespace
}  // namespace output_test
