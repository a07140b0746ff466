// Voice alignment and completion inside a bar, and the stripping of control characters.
#include <gtest/gtest.h>

#include "assembly/rhythm/voice_times.h"
#include "assembly/text_control_chars.h"

namespace {

TEST(VoiceTimes, RaiseVoicePositionsCompletesTheVoicesThatHaveBegun) {
    struct Case {
        int32_t in[4];
        int32_t out[4];
    };
    const Case cases[] = {{{1024, 512, 0, 768}, {1024, 1024, 0, 1024}},
                          {{768, 1024, 0, 0}, {1024, 1024, 0, 0}},
                          {{1024, 1280, 0, 512}, {1024, 1280, 0, 512}},
                          {{512, 768, 0, 0}, {512, 768, 0, 0}}};
    for (const Case& c : cases) {
        int32_t t[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        RaiseVoicePositions(t, 1024);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(t[v], c.out[v]) << v;
        }
    }
}

TEST(VoiceTimes, AlignVoiceTimesAtTheStartOfABarMovesNothing) {
    int32_t p[4] = {0, 0, 0, 0};
    const int32_t n[4] = {256, 0, 128, 0};
    const int32_t r[4] = {0, 0, 0, 64};
    EXPECT_EQ(AlignVoiceTimes(p, n, r, nullptr), 0);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(p[v], 0);
    }
    bool flags[4];
    VoiceTimes_Flags(flags);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    EXPECT_TRUE(flags[2]);
    EXPECT_TRUE(flags[3]);
}

TEST(VoiceTimes, AVoiceEnteringLateStartsWhereTheVoicesInUseStand) {
    int32_t p[4] = {0, 0, 0, 0};
    const int32_t first[4] = {256, 0, 0, 0};
    const int32_t none[4] = {0, 0, 0, 0};
    AlignVoiceTimes(p, first, none, nullptr);
    p[0] = 256;
    const int32_t both[4] = {256, 256, 0, 0};
    int32_t adjust[4] = {-5, -5, -5, -5};
    EXPECT_EQ(AlignVoiceTimes(p, both, none, adjust), 256);
    EXPECT_EQ(p[1], 256);
    EXPECT_EQ(adjust[1], 0);
    EXPECT_EQ(adjust[0], -5);
}

// A bar of the bass stave in 2/4: the left hand's minim, stemmed down, and the right hand's two beams
// crossing down from the treble stave, each a hidden rest for its first quaver, drawn above, and its second
// quaver drawn here, the first stemmed up and the second down. The right hand's voice keeps its stems on
// either side of its beams; a voice of drawn rests keeps its stem side.
TEST(VoiceTimes, AVoiceOfHiddenRestsMayStemItsChordsEitherWay) {
    for (const bool hidden : {true, false}) {
        CandidateTable table{};
        int32_t counts[kCandidateRows] = {};
        const auto add = [&](int row, uint16_t voice, uint16_t flags, int valueCode) {
            CandidateRecord& r = table.rows[row][counts[row]++];
            r.voice = voice;
            r.flags = flags;
            r.valueCode = static_cast<uint16_t>(valueCode);
            r.ticks = NoteTicks(valueCode, 0);
        };
        const uint16_t rest = hidden ? kCandRestMark | kCandProtected : kCandProtected;
        const uint16_t quaver = kCandChord | kCandShortChord | kCandBeamed | kCandJoined;
        add(0, 1, kCandChord | kCandShortChord | kCandStemSide, 6);
        add(0, 3, rest, 4);
        add(1, 3, quaver, 4);
        add(2, 3, rest, 4);
        add(3, 3, quaver | kCandStemSide, 4);
        EXPECT_EQ(VoiceStemsConsistent(table, counts, 4), hidden)
            << (hidden ? "hidden rests" : "drawn rests");
    }
}

TEST(TextControlChars, RemovesControlUnitsInPlace) {
    char16_t text[] =
        u"\x0F"
        u"Al\x01le\x7Fgro\x0D";
    EXPECT_EQ(std::u16string(Text_StripControlChars(text, text)), u"Allegro");
    char16_t out[8];
    EXPECT_EQ(std::u16string(Text_StripControlChars(u"\x02", out)), u"");
}

}  // namespace
