// The files of the other tables, written again and handed to the outside readers: mido reads each as
// format 1 at 256 ticks a beat with every note-on matched by its off, and timidity renders each.
#include "output/midi/tests/midi_test_support.h"

namespace midi_test {
namespace {

TEST_F(MidiTest, MidoAndTimidityReadTheFilesOfEveryTable) {
    ChordSpec grace;
    grace.positions = {16};
    grace.value = 4;
    grace.grace = true;
    ChordSpec staccato;
    staccato.positions = {14, 18};
    staccato.markByte2 = 5;
    const output_test::Bytes A = Note(14, 7);
    const output_test::Bytes B = Note(15, 7);
    const std::vector<std::pair<std::string, std::vector<StaveSpec>>> files = {
        {"notes",
         {StaveSpec{Join({Clef(1), Key(1), Time(4, 5), Note(14, 4), Tuplet(3, 15, 32), Note(15, 4),
                          Note(16, 4), Chord(grace), Note(14, 6), Bar(), Chord(staccato), Note(13, 5),
                          TieMark(), Note(13, 6), Bar(), Note(13, 7), Bar()})},
          StaveSpec{Join({Clef(10), Time(4, 5), Note(12), Note(31), Note(0), Note(12), Bar()}), u"Triangle",
                    1}}},
        {"play order",
         {StaveSpec{Join({RelativeText(kTextSegno, u""), A, Bar(2), B, RelativeText(kTextCoda, u"To Coda"),
                          Bar(3), A, RelativeText(kTextSegno, u"D.S. al coda"), Bar(),
                          RelativeText(kTextCoda, u"Coda"), B, Bar(), kSystemEnd, kStreamEnd})}}},
        {"tempo and dynamics",
         {StaveSpec{Join({Clef(1), Time(6, 4), Note(14, 6, 0), RelativeText(kTextDynamic, u"Swing"),
                          Hairpin(kTextCrescendo), Note(15, 4), Note(16, 4), Note(17, 4), Bar(),
                          RelativeText(kTextMetronome, u"Più mosso"), Note(14, 6, 0), Note(14, 4),
                          RelativeText(kTextDynamic, u"sf"), Note(15, 4), Note(15, 4), Note(15, 4), Bar()})},
          StaveSpec{Join({Clef(7), Time(6, 4), MultiRest(2), Bar()}), u"Cello"}}},
    };
    std::vector<std::string> paths;
    for (const auto& [name, staves] : files) {
        MakeScore(staves);
        const std::string path = TempPath(name + ".mid");
        ASSERT_TRUE(WriteScoreMidiFile(U16(path).c_str(), nullptr, nullptr, nullptr, false, nullptr)) << name;
        paths.push_back(path);
        const std::string playback = TempPath(name + " playback.mid");
        ASSERT_TRUE(WriteScoreMidiFile(U16(playback).c_str(), nullptr, nullptr, nullptr, true, nullptr))
            << name;
        paths.push_back(playback);
    }
    int status = 0;
    const std::string summary = MidoCheck(paths, &status);
    EXPECT_EQ(status, 0) << summary;
    EXPECT_NE(summary.find("tempos:400000,363636"), std::string::npos) << summary;
    // Rendering is slow: the exports only (the playback files differ in their touches, not in form).
    for (size_t i = 0; i < paths.size(); i += 2) {
        EXPECT_TRUE(TimidityRenders(paths[i])) << paths[i];
    }
}

}  // namespace
}  // namespace midi_test
