// The file as a whole: header and conductor bytes, the variable-length quantities, tracks and channels,
// the outside readers, damaged streams and failed writes.
#include <sys/stat.h>

#include <filesystem>

#include "foundation/settings_store.h"
#include "foundation/text/wide_adapters.h"
#include "output/midi/tests/midi_test_support.h"

namespace midi_test {
namespace {

// Checks the MIDI writer from single encoded numbers up to finished files on disk. Most tests
// build a small score, export it to memory or to a file, and compare exact bytes, parsed events or
// the state of the folder. Slice and Find serve the byte comparisons, while channel and voice
// checks use the parsed file. This one bar of four quarter notes is the ordinary stave that many
// of the tests share.
const output_test::Bytes kOneBar = Join({Clef(1), Time(4, 5), Note(14), Note(15), Note(16), Note(17), Bar()});

// The range from to from + n must lie inside the bytes; nothing here checks it.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t from, size_t n) {
    return std::vector<uint8_t>(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

// The answer is an offset from the start of the bytes, even when the search begins later, so it
// can be passed on to Slice.
size_t Find(const std::vector<uint8_t>& b, const std::vector<uint8_t>& part, size_t from = 0) {
    auto it = std::search(b.begin() + static_cast<long>(from), b.end(), part.begin(), part.end());
    return it == b.end() ? std::string::npos : static_cast<size_t>(it - b.begin());
}

TEST(MidiVarLen, EncodesSevenBitsAByteMostSignificantFirst) {
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    // The values sit where the length changes: 127 is the last to fit one byte, and 128 becomes
    // 0x81 0x00, a one with the continuation bit followed by a zero. The largest 32-bit value
    // needs five bytes, the first holding only its top four bits.
    const Case cases[] = {{0, {0x00}},
                          {127, {0x7F}},
                          {128, {0x81, 0x00}},
                          {0x3FFF, {0xFF, 0x7F}},
                          {268435455, {0xFF, 0xFF, 0xFF, 0x7F}},
                          {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_EQ(WriteMidiVarLen(&out, c.value), static_cast<int>(c.bytes.size())) << c.value;
        EXPECT_EQ(out, c.bytes) << c.value;
    }
}

TEST(MidiClocks, ClocksPerClickAndTempoValues) {
    EXPECT_EQ(Midi_ClocksPerClick(3, 5), 24);
    // The second argument is a note value code: 5 is a quarter, 4 an eighth, 6 a half. At 24
    // clocks a quarter, 6/8 clicks on the dotted quarter, 36, while 5/8 stays at 24.
    EXPECT_EQ(Midi_ClocksPerClick(6, 4), 36);
    EXPECT_EQ(Midi_ClocksPerClick(2, 6), 48);
    EXPECT_EQ(Midi_ClocksPerClick(5, 4), 24);
    EXPECT_EQ(Midi_TempoMicroseconds(100), 600000);
    // 60000000 / 110 is 545454.5, so the expected value also fixes rounding to nearest instead of
    // truncation.
    EXPECT_EQ(Midi_TempoMicroseconds(110), 545455);
    // Below 4 quarters a minute the value would leave FF 51's 24 bits.
    EXPECT_EQ(Midi_TempoMicroseconds(0), 15000000);
    EXPECT_EQ(Midi_TempoMicroseconds(1), 15000000);
}

TEST_F(MidiTest, HeaderAndConductorBytes) {
    MakeScore({StaveSpec{kOneBar, u"Piano"}},
              Join({PageText(kTextTitle, u"Song"), PageText(kTextComposer, u"Me"),
                    PageText(kTextPageNumber, u"1"), kStreamEnd}));
    const std::vector<uint8_t> b = Bytes();
    // After the chunk length of 6 come format 1, two tracks (conductor and piano) and 0x0100,
    // which is 256 ticks to the quarter.
    EXPECT_EQ(Slice(b, 0, 14),
              (std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0x00}));
    EXPECT_EQ(Slice(b, 14, 4), (std::vector<uint8_t>{'M', 'T', 'r', 'k'}));
    EXPECT_EQ(Slice(b, 22, 28),
              (std::vector<uint8_t>{0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0xF0,
                                    0x07, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7, 0x00, 0xF0,
                                    0x07, 0x7F, 0x7F, 0x04, 0x02, 0x00, 0x40, 0xF7}));
    const std::string produced = "Produced by Tessarelle";
    std::vector<uint8_t> copyright = {0x00, 0xFF, 0x02, static_cast<uint8_t>(produced.size())};
    copyright.insert(copyright.end(), produced.begin(), produced.end());
    EXPECT_EQ(Slice(b, 50, copyright.size()), copyright);
    // 4/4 writes no FF 58; the title and composer follow, the page number does not.
    size_t at = 50 + copyright.size();
    EXPECT_EQ(Slice(b, at, 8), (std::vector<uint8_t>{0x00, 0xFF, 0x03, 4, 'S', 'o', 'n', 'g'}));
    EXPECT_EQ(Slice(b, at + 8, 6), (std::vector<uint8_t>{0x00, 0xFF, 0x01, 2, 'M', 'e'}));
    // The tempo value 09 27 C0 is split between this check and the next; together it is 600000
    // microseconds, or 100 quarters a minute.
    EXPECT_EQ(Slice(b, at + 14, 6), (std::vector<uint8_t>{0x00, 0xFF, 0x51, 0x03, 0x09, 0x27}));
    EXPECT_EQ(Slice(b, at + 20, 5), (std::vector<uint8_t>{0xC0, 0x00, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(Find(b, {0xFF, 0x58}), std::string::npos);
    // Chunk lengths are stored with the most significant byte first and do not count the tag and
    // length fields themselves, hence the 22 taken off below.
    const uint32_t conductorLength = b[18] << 24 | b[19] << 16 | b[20] << 8 | b[21];
    EXPECT_EQ(conductorLength, at + 25 - 22);
    // The instrument track: name, reverb 60, pan 61, bank 0, programme 0 (piano), key, ..., 01 FF 2F 00.
    const size_t track = 22 + conductorLength;
    EXPECT_EQ(Slice(b, track, 4), (std::vector<uint8_t>{'M', 'T', 'r', 'k'}));
    EXPECT_EQ(Slice(b, track + 8, 34),
              (std::vector<uint8_t>{0x00, 0xFF, 0x03, 5,    'P',  'i',  'a',  'n',  'o',  0x00, 0xB0, 0x5B,
                                    60,   0x00, 0xB0, 0x0A, 0x3D, 0x00, 0xB0, 0x00, 0x00, 0x00, 0xB0, 0x20,
                                    0x00, 0x00, 0xC0, 0x00, 0x00, 0xFF, 0x59, 0x02, 0x00, 0x00}));
    EXPECT_EQ(Slice(b, b.size() - 4, 4), (std::vector<uint8_t>{0x01, 0xFF, 0x2F, 0x00}));
    const uint32_t trackLength = b[track + 4] << 24 | b[track + 5] << 16 | b[track + 6] << 8 | b[track + 7];
    // The last track must end exactly at the end of the file, with no stray bytes after it.
    EXPECT_EQ(track + 8 + trackLength, b.size());
}

TEST_F(MidiTest, ThreeFourWritesItsTimeSignatureAndOnlyOnce) {
    const std::vector<uint8_t> b = [&] {
        MakeStave(Join({Clef(1), Time(3, 5), Note(14), Note(15), Note(16), Bar()}));
        return Bytes();
    }();
    // The bytes after the length are numerator 3, denominator as a power of two (2 for quarters),
    // 24 clocks a click and 8 thirty-seconds to the quarter.
    const size_t at = Find(b, {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08});
    ASSERT_NE(at, std::string::npos);
    // Starting three bytes on skips the FF 58 already found, so a hit here would be a second time
    // signature.
    EXPECT_EQ(Find(b, {0xFF, 0x58}, at + 3), std::string::npos);
}

TEST_F(MidiTest, StavesWithoutChordsGiveTheConductorOnly) {
    MakeScore(
        {StaveSpec{Join({Clef(1), RestItem(7), Bar()})}, StaveSpec{Join({Clef(1), RestItem(7), Bar()})}});
    const MidiFile f = Write();
    // The first check reads the count in the header, the second the tracks parsed; both must leave
    // out staves that hold only rests.
    EXPECT_EQ(f.tracks, 1);
    EXPECT_EQ(f.track.size(), 1u);
}

TEST_F(MidiTest, PlaybackFilesStopAtFifteenInstrumentTracks) {
    std::vector<StaveSpec> staves(20, StaveSpec{kOneBar, u"Flute"});
    MakeScore(staves);
    // The conductor is counted too: 15 + 1 for playback, 20 + 1 for an ordinary export.
    EXPECT_EQ(Write(true).tracks, 16);
    EXPECT_EQ(Write(false).tracks, 21);
}

TEST_F(MidiTest, ChannelsSkipTenAndShareSixteen) {
    std::vector<StaveSpec> staves(17, StaveSpec{kOneBar, u"Flute"});
    staves[1] = StaveSpec{Join({Clef(10), Time(4, 5), Note(12), Bar()}), u"Triangle", 1};
    MakeScore(staves);
    const MidiFile f = Write();
    ASSERT_EQ(f.tracks, 18);
    std::vector<int> channels;
    std::vector<int> programs;
    for (size_t t = 1; t < f.track.size(); ++t) {
        for (const MidiEvent& e : f.track[t]) {
            // Only the first programme change of each track is taken, so both lists have one
            // element per track. The low four bits count channels from 0, hence the added 1.
            if ((e.status & 0xF0) == 0xC0) {
                channels.push_back((e.status & 0x0F) + 1);
                programs.push_back(e.data[0]);
                break;
            }
        }
    }
    // The one-line stave: channel 10, programme 0; the next ordinary stave still takes channel 2.
    const std::vector<int> expected = {1, 10, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 16};
    // Sixteen ordinary staves have fifteen channels to share once 10 is set aside, so the last two
    // both end on 16.
    EXPECT_EQ(channels, expected);
    EXPECT_EQ(programs[1], 0);
    EXPECT_EQ(channels[11], 12);  // the eleventh ordinary stave
}

TEST_F(MidiTest, OneVoicePerTrackSplitsTheVoices) {
    // The setting is a global that the writer consults, so it has to be set before the first
    // write.
    MidiWriterSettings.oneVoicePerTrack = true;
    MakeStave(Join({Clef(1), Time(4, 5), Note(14, 7, 0),
                    [] {
                        ChordSpec c;
                        c.positions = {17};
                        c.value = 7;
                        c.voice = 2;
                        c.aligned = true;
                        return Chord(c);
                    }(),
                    Bar()}));
    const MidiFile f = Write();
    // One stave gives three tracks: the conductor and one for each of the two voices.
    ASSERT_EQ(f.tracks, 3);
    ASSERT_EQ(f.Notes(1).size(), 1u);
    // Position 14 sounds as key 67 and position 17, three steps higher, as 72, so the keys show
    // which voice went to which track.
    EXPECT_EQ(f.Notes(1)[0].key, 67);
    ASSERT_EQ(f.Notes(2).size(), 1u);
    EXPECT_EQ(f.Notes(2)[0].key, 72);
    // For playback the voices stay together.
    EXPECT_EQ(Write(true).tracks, 2);
}

TEST_F(MidiTest, AStreamThatRunsPastItsEndStopsTheExport) {
    MakeStave(kOneBar);
    // A chord head that claims five heads but holds one.
    output_test::Bytes damaged = Join({kOneBar, {0x2C, 0x14, 0, 0, 0}});
    // The damage follows a complete bar, so the failure comes after good items and a partial
    // result must still be refused.
    score_document_test::SetStream(1, damaged);
    std::vector<uint8_t> out;
    EXPECT_FALSE(WriteScoreMidiToBytes(&out, nullptr, nullptr, nullptr, false, nullptr));
    EXPECT_STREQ(LastMidiExportError(), "ER_streamtrunc");
    const std::string path = TempPath("damaged.mid");
    std::u16string path16;
    ASSERT_TRUE(Path_FromFileSystem(path, &path16));
    EXPECT_FALSE(WriteScoreMidiFile(path16.c_str(), nullptr, nullptr, nullptr, false, nullptr));
    // A failed export must not leave even an empty file at the target.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MidiTest, ExportWritesTheFileAndAFailureLeavesTheEarlierOne) {
    MakeStave(kOneBar);
    const std::string path = TempPath("song.mid");
    std::u16string path16;
    ASSERT_TRUE(Path_FromFileSystem(path, &path16));
    ASSERT_TRUE(WriteScoreMidiFile(path16.c_str(), nullptr, nullptr, nullptr, false, nullptr));
    // A successful write also sets the document name to the file's name without folder and
    // extension.
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentName), u"song");
    const auto size = std::filesystem::file_size(path);
    EXPECT_GT(size, 60u);
    // A folder that cannot be written to: the file stays as it was and nothing else is left.
    const std::string folder = TempPath("locked");
    std::filesystem::create_directories(folder);
    const std::string inside = folder + "/song.mid";
    WriteFile(inside, "earlier");
    ::chmod(folder.c_str(), 0500);
    std::u16string inside16;
    ASSERT_TRUE(Path_FromFileSystem(inside, &inside16));
    // Root ignores the folder's permission bits, so the write would succeed there and the check is
    // left out.
    if (::geteuid() != 0) {
        EXPECT_FALSE(WriteScoreMidiFile(inside16.c_str(), nullptr, nullptr, nullptr, false, nullptr));
        // Seven bytes is the length of the word written above, so the earlier contents were not
        // cut or replaced.
        EXPECT_EQ(std::filesystem::file_size(inside), 7u);
    }
    ::chmod(folder.c_str(), 0700);
    // The temporary name is taken by a folder: the file cannot be made, the earlier one stays.
    std::filesystem::create_directories(inside + ".tmp-midi");
    EXPECT_FALSE(WriteScoreMidiFile(inside16.c_str(), nullptr, nullptr, nullptr, false, nullptr));
    EXPECT_EQ(std::filesystem::file_size(inside), 7u);
    std::filesystem::remove(inside + ".tmp-midi");
    // A folder in the target's place (one that holds something) is not a file to write: it cannot be
    // opened, which is reported, and nothing is left beside it.
    const std::string blocked = TempPath("blocked.mid");
    // The inner folder makes the target non-empty, and finding it afterwards shows that nothing
    // was cleared away.
    std::filesystem::create_directories(blocked + "/inside");
    std::u16string blocked16;
    ASSERT_TRUE(Path_FromFileSystem(blocked, &blocked16));
    EXPECT_FALSE(WriteScoreMidiFile(blocked16.c_str(), nullptr, nullptr, nullptr, false, nullptr));
    EXPECT_STREQ(LastMidiExportError(), "ER_noopen_");
    EXPECT_FALSE(std::filesystem::exists(blocked + ".tmp-midi"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
    // A full device is written straight to, never replaced by a file of its name: the writes fail.
    if (std::filesystem::is_character_file("/dev/full")) {
        std::u16string full;
        ASSERT_TRUE(Path_FromFileSystem("/dev/full", &full));
        EXPECT_FALSE(WriteScoreMidiFile(full.c_str(), nullptr, nullptr, nullptr, false, nullptr));
        EXPECT_STREQ(LastMidiExportError(), "ER_nobytesstored");
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
        EXPECT_FALSE(std::filesystem::exists("/dev/full.tmp-midi"));
    }
}

TEST_F(MidiTest, SettingsAreReadFromTheStore) {
    const int group = Prefs_OpenGroup(u"Global settings", 0);
    Prefs_SetString(group, u"Optimise MIDI for playback", u"False", true);
    Prefs_SetString(group, u"One voice per MIDI track", u"True", true);
    // Loading has to follow the store writes, because the settings record is filled from the store
    // at this call.
    MidiWriterSettings_Load();
    EXPECT_FALSE(MidiWriterSettings.optimiseForPlayback);
    EXPECT_TRUE(MidiWriterSettings.oneVoicePerTrack);
    // This setting and the reverb level are not written by the test, so the values expected here
    // are those used without a stored entry.
    EXPECT_FALSE(MidiWriterSettings.ignoreRepeats);
    EXPECT_EQ(MidiWriterSettings.reverbLevel, 60);
}

TEST_F(MidiTest, OutsideReadersAcceptTheFile) {
    MakeScore({StaveSpec{Join({Clef(1), Time(3, 4), Note(14, 4), Note(15, 4), Note(16, 4), Bar(),
                               RelativeText(kTextMetronome, u"Più mosso"), Note(17, 5), Note(18, 4), Bar()}),
                         u"Flute"},
               StaveSpec{Join({Clef(7), Time(3, 4), Note(12, 5), RestItem(4), Bar(), Note(13, 6), Bar()}),
                         u"Cello"}});
    const std::string path = TempPath("readers.mid");
    std::u16string path16;
    ASSERT_TRUE(Path_FromFileSystem(path, &path16));
    ASSERT_TRUE(WriteScoreMidiFile(path16.c_str(), nullptr, nullptr, nullptr, false, nullptr));
    int status = 0;
    const std::string summary = MidoCheck(path, &status);
    EXPECT_EQ(status, 0) << summary;
    // The tempos are 50 and 55 quarters a minute: the text in the second bar speeds the music up
    // by a tenth, and 60000000 / 55 gives 1090909.
    EXPECT_NE(summary.find("tempos:1200000,1090909"), std::string::npos) << summary;
    EXPECT_TRUE(TimidityRenders(path));
}

}  // namespace
}  // namespace midi_test
