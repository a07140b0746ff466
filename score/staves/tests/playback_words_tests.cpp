// Playback words found in score texts (phrases, single words, prefixes, accented and plain spellings),
// metronome marks with note-value symbols and the resources' note words, and the MIDI value clamp.
#include <gtest/gtest.h>

#include <string>

#include "score/staves/playback_words.h"

namespace {

TEST(PlaybackWordsTest, TableHasItsSize) {
    // The division gives the entry count because kPlaybackWords is a real array here, not a
    // pointer. Entry 18 and the last entry, 128, pin positions too, so a word moved across either
    // place shows even when the count stays at 129.
    EXPECT_EQ(sizeof kPlaybackWords / sizeof kPlaybackWords[0], 129u);
    EXPECT_EQ(std::u16string(kPlaybackWords[18].text), u"Pi\u00f9 mosso");
    EXPECT_EQ(std::u16string(kPlaybackWords[128].text), u"Xyl");
}

TEST(PlaybackWordsTest, WordsInTexts) {
    struct Case {
        const char16_t* text;
        bool found;
        uint8_t category;
        int32_t value;
    };
    // Case, a missing accent and surrounding blanks do not prevent a match. The fuller wording
    // decides where a shorter word is also contained: "decresc." gives -10 although "cresc." gives
    // 10, and "Andante con moto" gives 80 although "Con moto" alone gives 120.
    const Case cases[] = {
        {u"pi\u00f9 mosso", true, 7, 110},
        {u"PI\u00d9 MOSSO", true, 7, 110},
        {u"piu mosso", true, 7, 110},
        {u"Allegro ma non troppo", true, 6, 120},
        {u"cresc.", true, 3, 10},
        {u"poco a poco cresc.", true, 3, 10},
        {u"decresc.", true, 3, -10},
        {u"dim.", true, 3, -10},
        {u"Andante con moto", true, 6, 80},
        {u"Con moto", true, 6, 120},
        {u"(Molto allarg.)", true, 7, 70},
        {u"p", true, 1, 48},
        {u"pp", true, 1, 40},
        {u"pppp", true, 1, 34},
        {u"mf", true, 1, 66},
        {u"sfz", true, 4, 30},
        {u"fp", true, 1, 48},
        {u"pi\u00f9 f", true, 1, 83},
        {u"Notes in\u00e9gales", true, 9, 4},
        {u"M\u00e4ssig", true, 6, 100},
        {u"pizz.", true, 8, 45},
        {u"arco", true, 8, -1},
        {u"  Slowly  ", true, 6, 60},
        {u"Tempo I", false, 0, 0},
        {u"12 3", false, 0, 0},
        {u"", false, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t category = 0;
        int32_t value = 0;
        EXPECT_EQ(Tempo_FromWord(c.text, &category, &value), c.found);
        if (c.found) {
            EXPECT_EQ(category, c.category);
            EXPECT_EQ(value, c.value);
        }
    }
    // Null text counts as not found, and the null outputs must not be written on that path.
    EXPECT_FALSE(Tempo_FromWord(nullptr, nullptr, nullptr));
}

TEST(PlaybackWordsTest, MetronomeMarks) {
    struct Case {
        const char16_t* text;
        bool found;
        int32_t tempo;    // quarter notes a minute
        int32_t unit;     // beat unit
        int32_t written;  // the number as written
    };
    // The tempo is the written number times the beat's length in quarters: a half at 50 gives 100,
    // and a dotted quarter at 120 gives 180. A dot adds 7 to the unit, so 2 becomes 9. The dotted
    // sixteenth at 100 gives 37.5, rounded to 38, and a range such as 120-132 takes its upper
    // number.
    const Case cases[] = {
        {u"\x04\x07 = 120", true, 180, 9, 120},
        {u"\x04 = 96", true, 96, 2, 96},
        {u"\x03=132", true, 66, 3, 132},
        {u"\x05 = 60", true, 120, 1, 60},
        {u"\x06 = 40", true, 160, 0, 40},
        {u"\x01 = 200", true, 25, 5, 200},
        {u"\x02\x07 = 100", true, 38, 11, 100},
        {u"= 72", true, 72, 2, 72},
        {u"quarter = 88", true, 88, 2, 88},
        {u"Dotted quarter = 60", true, 90, 9, 60},
        {u"Half note = 50", true, 100, 1, 50},
        {u"Allegro (\x04 = 120-132)", true, 132, 2, 132},
        {u"\x04 = 5", false, 0, 0, 0},
        {u"\x04 = 1000", false, 0, 0, 0},
        {u"\x04 = 99999999999999999999", false, 0, 0, 0},
        {u"Allegro", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t tempo = 0;
        // A null unit pointer changes the result: this call converts to quarter notes, while the
        // call with a unit returns the number as written.
        EXPECT_EQ(Tempo_ParseMark(c.text, &tempo, nullptr), c.found);
        int32_t written = 0;
        int32_t unit = -1;
        EXPECT_EQ(Tempo_ParseMark(c.text, &written, &unit), c.found);
        if (c.found) {
            EXPECT_EQ(tempo, c.tempo);
            EXPECT_EQ(unit, c.unit);
            EXPECT_EQ(written, c.written);
        }
    }
}

TEST(PlaybackWordsTest, MidiClamp) {
    // Zero is raised to 1 like the negatives, so the result lies in 1 to 127.
    EXPECT_EQ(Midi_ClampValue(0), 1);
    EXPECT_EQ(Midi_ClampValue(-40), 1);
    EXPECT_EQ(Midi_ClampValue(64), 64);
    EXPECT_EQ(Midi_ClampValue(127), 127);
    EXPECT_EQ(Midi_ClampValue(300), 127);
}

}  // namespace
