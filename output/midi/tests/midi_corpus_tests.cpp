// Real scores: the transcriptions of MusicXML test-suite pieces (made by
// tools/musicxml_corpus/make_corpus_scores.py for the MusicXML export) are opened and exported as MIDI;
// mido and timidity read every file, and the headless command does the same from the command line.
#include <filesystem>
#include <fstream>

#include "documents/score_document/score_document.h"
#include "output/midi/tests/midi_test_support.h"

namespace midi_test {
namespace {

// Exports transcribed scores to MIDI and checks both the files and the notes in them. Export
// copies a piece, opens the copy, writes the MIDI file and has mido and timidity read it; Read
// then parses that file for the checks on keys, times and channels. The piece stays open
// afterwards, which the trumpet test needs when it renames a stave and writes again. The last test
// runs the program itself instead of calling the writer.
std::string CorpusDir() {
    return SourceDir() + "/output/musicxml/tests/data/corpus";
}

class MidiCorpusTest : public MidiTest {
protected:
    // Opens the piece as the open score and exports it to a file; answers the file's path.
    std::string Export(const std::string& piece) {
        // The piece is opened from a temporary copy, so the corpus file is only read; overwriting
        // lets a copy left by an earlier run be replaced.
        const std::string document = TempPath(piece + ".opt");
        std::filesystem::copy_file(CorpusDir() + "/" + piece + ".opt", document,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(OpenScoreDocument(U16(document).c_str(), true, false), 1);
        const std::string path = TempPath(piece + ".mid");
        EXPECT_TRUE(WriteScoreMidiFile(U16(path).c_str(), nullptr, nullptr, nullptr, false, nullptr))
            << (LastMidiExportError() ? LastMidiExportError() : "");
        int status = 0;
        const std::string summary = MidoCheck(path, &status);
        EXPECT_EQ(status, 0) << piece << ": " << summary;
        EXPECT_TRUE(TimidityRenders(path)) << piece;
        return path;
    }
    MidiFile Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return ParseMidi(
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
};

TEST_F(MidiCorpusTest, RepeatWithAlternativesPlaysFiveWholeNotes) {
    const MidiFile f = Read(Export("45b-RepeatWithAlternatives"));
    ASSERT_GE(f.tracks, 2);
    const std::vector<MidiNote> notes = f.Notes(1);
    ASSERT_EQ(notes.size(), 5u);
    // A whole note is 1024 ticks, so the starts must be 0, 1024, 2048, 3072 and 4096. A pass left
    // out or played twice would change the count, and a gap would shift a start.
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].key, 72) << i;
        EXPECT_EQ(notes[i].on, static_cast<long>(i) * 1024) << i;
    }
}

TEST_F(MidiCorpusTest, TheTrumpetSoundsAToneBelowItsWrittenNotes) {
    const MidiFile f = Read(Export("72a-TransposingInstruments"));
    // Zero can stand for not found because track 0 is the conductor and the search begins at 1.
    size_t trumpet = 0;
    for (size_t t = 1; t < f.names.size(); ++t) {
        if (f.names[t].rfind("Trumpet", 0) == 0) {
            trumpet = t;
        }
    }
    // The names are gathered only to show in the failure message which tracks the file did hold.
    std::string names;
    for (const std::string& n : f.names) {
        names += "[" + n + "]";
    }
    ASSERT_NE(trumpet, 0u) << names;
    const std::vector<MidiNote> sounding = f.Notes(trumpet);
    ASSERT_FALSE(sounding.empty());
    // The same stave under a name without transposition gives the written pitches.
    int slot = 0;
    // The stave is looked up by name again, because its slot in the page buffer need not equal its
    // track number.
    for (int s = 1; s < MainPageBuffer.streamCount; ++s) {
        if (std::u16string(MainPageBuffer.staveNames[s]).rfind(u"Trumpet", 0) == 0) {
            slot = s;
        }
    }
    ASSERT_NE(slot, 0);
    // Renaming changes the open score in memory, so the next write uses the new name while the
    // notes stay the same.
    u16copy_bounded(MainPageBuffer.staveNames[slot], kStaveNameUnits, u"Piano");
    const MidiFile written = Write();
    const std::vector<MidiNote> plain = written.Notes(trumpet);
    // Equal counts are required first, since the loop pairs the two lists by index.
    ASSERT_EQ(plain.size(), sounding.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        // A tone is two semitones: a written key of 74 must sound as 72.
        EXPECT_EQ(sounding[i].key, plain[i].key - 2) << i;
    }
}

TEST_F(MidiCorpusTest, TheTrianglePlaysOnTheDrumChannel) {
    const MidiFile f = Read(Export("73a-Percussion"));
    // Without this flag the test would pass with nothing checked if no track were named after the
    // triangle.
    bool found = false;
    for (size_t t = 1; t < f.names.size(); ++t) {
        if (f.names[t].find("Triangle") == std::string::npos) {
            continue;
        }
        found = true;
        ASSERT_FALSE(f.Notes(t).empty());
        for (const MidiNote& n : f.Notes(t)) {
            // Channels are counted from 1 here, so the General MIDI percussion channel is 10.
            EXPECT_EQ(n.channel, 10);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(MidiCorpusTest, TheHeadlessCommandExports) {
    const std::string program = std::string(TESSARELLE_BIN_DIR) + "/tessarelle";
    // The program may not have been built along with the tests; that skips the test instead of
    // failing it.
    if (!std::filesystem::exists(program)) {
        GTEST_SKIP() << "no program";
    }
    const std::string document = CorpusDir() + "/45b-RepeatWithAlternatives.opt";
    const std::string out = TempPath("command.mid");
    // Both directories point at the test's own home, so the command does not pick up the settings
    // of whoever runs the tests.
    const std::string env = "XDG_DATA_HOME='" + Home() + "' XDG_CONFIG_HOME='" + Home() + "' ";
    int status = 0;
    std::string output =
        RunCommand(env + "'" + program + "' --export-midi '" + out + "' '" + document + "'", &status);
    EXPECT_EQ(status, 0) << output;
    output = MidoCheck(out, &status);
    EXPECT_EQ(status, 0) << output;
    // A damaged document: the message key on standard error, exit 1, nothing written.
    const std::string damaged = TempPath("damaged.opt");
    std::ifstream in(document, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the first 40 bytes are kept, which cuts the document off early.
    WriteFile(damaged, bytes.substr(0, 40));
    const std::string none = TempPath("none.mid");
    output = RunCommand(env + "'" + program + "' --export-midi '" + none + "' '" + damaged + "'", &status);
    EXPECT_NE(status, 0);
    // Only the common start of the message keys is checked, not which key it is.
    EXPECT_NE(output.find("ER_"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(none));
}

}  // namespace
}  // namespace midi_test
