// Timing a stave's bar from its candidate table: note lengths, tuplet scaling, voice counts and stems.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "assembly/rhythm/voice_times.h"
#include "shell/reading_settings.h"

namespace {

struct Bar {
    std::unique_ptr<CandidateTable> table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;

    CandidateRecord& Add(int row, uint16_t voice, int valueCode, uint16_t flags, int dots = 0) {
        CandidateRecord& r = table->rows[row][counts[row]++];
        r.voice = voice;
        r.valueCode = static_cast<uint16_t>(valueCode);
        r.dots = static_cast<uint16_t>(dots);
        r.ticks = NoteTicks(valueCode, dots);
        r.flags = flags;
        rows = row + 1 > rows ? row + 1 : rows;
        return r;
    }
};

TEST(VoiceTimeRange, NoteTicksOfValuesAndDots) {
    struct Case {
        int code, dots, ticks;
    };
    const Case cases[] = {{5, 0, 256},  {5, 1, 384}, {5, 2, 448}, {7, 0, 1024}, {0, 0, 8},
                          {8, 0, 2048}, {15, 0, 1},  {15, 3, 1},  {4, 3, 240}};
    for (const Case& c : cases) {
        EXPECT_EQ(NoteTicks(c.code, c.dots), c.ticks) << c.code << "/" << c.dots;
    }
}

TEST(VoiceTimeRange, EighthTripletScalesToTheQuarterItSpans) {
    Bar bar;
    CandidateRecord& first = bar.Add(0, 0, 4, kCandChord | kCandBeamed);
    first.tupletCount = 3;
    first.tupletUnit = 15;
    first.tupletSpan = 32;
    bar.Add(1, 0, 4, kCandChord | kCandBeamed | kCandJoined);
    bar.Add(2, 0, 4, kCandChord | kCandBeamed | kCandJoined);
    bar.Add(3, 0, 5, kCandChord);
    // Each row's end position shows the scaled length: 85, 85, then the remaining 86.
    const int32_t expected[] = {85, 170, 256, 512};
    for (int rows = 1; rows <= 4; ++rows) {
        int32_t times[4] = {};
        int32_t most = 0;
        EXPECT_FALSE(VoiceTimeRange(*bar.table, bar.counts, rows, times, &most));
        EXPECT_EQ(times[0], expected[rows - 1]) << rows;
        EXPECT_EQ(most, rows);
    }
}

TEST(VoiceTimeRange, VoicesAlignAndUntimedChordsTakeNoTime) {
    Bar bar;
    bar.Add(0, 0, 6, kCandChord);
    bar.Add(0, 1, 6, kCandChord);
    bar.Add(1, 0, 15, kCandChord | kCandUntimed);  // grace: counted, but takes no time
    bar.Add(2, 0, 7, kCandChord);                  // a whole note sets the answer
    bar.Add(2, 1, 6, 0);
    int32_t times[4] = {};
    int32_t most = 0;
    EXPECT_TRUE(VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, &most));
    EXPECT_EQ(times[0], 512 + 1024);
    EXPECT_EQ(times[1], 1024);
    EXPECT_EQ(most, 3);
    // A dropped record is not timed.
    bar.table->rows[2][0].voice = kDroppedVoice;
    EXPECT_FALSE(VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, nullptr));
    EXPECT_EQ(times[0], 512);
}

TEST(VoiceTimeRange, MergeVoiceCandidates) {
    struct Case {
        int32_t values[4];
        int32_t v, result;
    };
    const Case cases[] = {{{1024, 0, 1024, 0}, 1024, 1024},
                          {{1024, 768, 0, 0}, -1, -1},
                          {{0, 0, 0, 0}, 1024, 0},
                          {{0, 768, 0, 0}, -1, 768},
                          {{0, 768, 0, 0}, 1024, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(MergeVoiceCandidates(c.values, c.v), c.result);
    }
}

TEST(VoiceTimeRange, SpreadDeviationAndSum) {
    const int32_t times[4] = {1024, 768, 0, 1280};
    EXPECT_EQ(VoiceTimeSpread(times, 1024), 0 + 256 + 256);
    EXPECT_EQ(VoiceTimeSpread(times, -1), 512 + 256);  // 768 is 256 and 512 from the others
    EXPECT_EQ(VoiceTimeDeviation(times, 1024), 256);
    EXPECT_EQ(SumVoiceTimes(times), 3072);
    const int32_t none[4] = {};
    EXPECT_EQ(VoiceTimeSpread(none, -1), 0);
    EXPECT_EQ(VoiceTimeDeviation(none, 1024), 0);
}

TEST(VoiceTimeRange, CountBarVoices) {
    Bar bar;
    bar.Add(0, 0, 5, kCandChord);
    bar.Add(0, 1, 5, 0);
    bar.Add(1, 0, 5, kCandChord | kCandLoose);
    bar.Add(1, 1, 5, kCandChord | kCandLoose);
    bar.Add(1, 2, 5, kCandChord | kCandLoose);
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, bar.rows, false, false), 2);
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, bar.rows, false, true), 3);
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, bar.rows, true, false), 3);
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, 0, true, false), 1);
    ReadingSettings.readInOneVoiceOnly = 1;
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, bar.rows, true, true), 1);
    ReadingSettings.readInOneVoiceOnly = 0;

    // A lone joined eighth whose previous chord row held no beamed chord on its side needs a second voice.
    Bar joined;
    joined.Add(0, 0, 4, kCandChord | kCandBeamed | kCandStemSide);
    joined.Add(1, 0, 4, kCandChord | kCandBeamed | kCandJoined);
    EXPECT_EQ(CountBarVoices(*joined.table, joined.counts, joined.rows, false, false), 2);
    joined.table->rows[1][0].flags |= kCandStemSide;
    EXPECT_EQ(CountBarVoices(*joined.table, joined.counts, joined.rows, false, false), 1);
}

TEST(VoiceTimeRange, SameStemSide) {
    CandidateRecord up, down, forcedDown, rest, whole;
    up.flags = kCandChord | kCandStemSide;
    up.valueCode = down.valueCode = forcedDown.valueCode = 5;
    down.flags = kCandChord;
    forcedDown.flags = kCandChord | kCandStemSide;
    forcedDown.forcedStem = -1;
    rest.valueCode = 5;
    whole = up;
    whole.valueCode = 7;
    struct Case {
        const CandidateRecord *a, *b;
        int voices;
        bool same;
    };
    const Case cases[] = {{&up, &up, 2, true},           {&up, &down, 2, false},
                          {&forcedDown, &down, 2, true}, {&forcedDown, &up, 2, false},
                          {&forcedDown, &up, 1, true},   {&rest, &rest, 2, false},
                          {&whole, &up, 2, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SameStemSide(*c.a, *c.b, c.voices), c.same);
    }
}

TEST(VoiceTimeRange, VoiceStemsConsistent) {
    // One voice alone may turn its stems freely.
    Bar alone;
    alone.Add(0, 0, 5, kCandChord | kCandStemSide);
    alone.Add(1, 0, 5, kCandChord);
    EXPECT_TRUE(VoiceStemsConsistent(*alone.table, alone.counts, alone.rows));
    // Once two voices sound together, voice 0 turning down is inconsistent.
    Bar two;
    two.Add(0, 0, 5, kCandChord | kCandStemSide);
    two.Add(0, 1, 5, kCandChord);
    two.Add(1, 0, 5, kCandChord | kCandStemSide);
    EXPECT_TRUE(VoiceStemsConsistent(*two.table, two.counts, two.rows));
    two.table->rows[1][0].flags = kCandChord;
    EXPECT_FALSE(VoiceStemsConsistent(*two.table, two.counts, two.rows));
    // A joined beamed chord must follow a beamed one of its voice.
    two.table->rows[1][0].flags = kCandChord | kCandStemSide | kCandBeamed | kCandJoined;
    two.table->rows[1][0].valueCode = 4;
    EXPECT_FALSE(VoiceStemsConsistent(*two.table, two.counts, two.rows));
    two.table->rows[0][0].flags |= kCandBeamed;
    two.table->rows[0][0].valueCode = 4;
    EXPECT_TRUE(VoiceStemsConsistent(*two.table, two.counts, two.rows));
}

TEST(VoiceTimeRange, DamagedCountsAndRowNumbersStayInsideTheTable) {
    Bar bar;
    bar.Add(0, 0, 5, kCandChord);
    bar.counts[0] = 9;  // more records than a row holds
    bar.counts[1] = -3;
    bar.table->rows[0][1].voice = 7;  // no such voice
    int32_t times[4] = {};
    int32_t most = 0;
    VoiceTimeRange(*bar.table, bar.counts, kCandidateRows + 40, times, &most);
    EXPECT_EQ(times[0], 256);  // the empty slots 2 and 3 are rests of no length; slot 1 has no voice
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, -5, false, false), 1);
    EXPECT_TRUE(VoiceStemsConsistent(*bar.table, bar.counts, kCandidateRows + 40));
}

// A bar of the bass stave in 4/4: the left hand's crotchet, minim and crotchet, and a beam of the right
// hand dipping down under the minim: its first quaver drawn on the treble stave, kept in time here by a
// hidden rest, its second drawn here. Aligned after the minim, the rest's voice pushed the last crotchet
// past the bar; it starts where the spacing of its beam puts it before the crotchet (or, with no second
// head, where it stands between the minim and the crotchet; or, with no crotchet after it, so that it ends
// with the minim), and a hidden rest sounding with the minim gives it that start in the written bar.
TEST(VoiceTimeRange, AVoiceOfHiddenRestsEnteringUnderAMinimStartsWhereItStands) {
    constexpr uint16_t kDown = kCandChord | kCandShortChord | kCandStemSide | kCandProtected;
    constexpr uint16_t kHidden = kCandRestMark | kCandProtected;
    const struct {
        const char* what;
        uint16_t restFlags;
        int valueCode;                     // of the rest and the quaver
        int32_t restColumn, quaverColumn;  // quaverColumn 0: the rest alone
        bool crotchetAfter;                // else the minim ends the bar
        int32_t restVoiceTime, handTime;
        int leadRow;
        int32_t leadTicks;
    } cases[] = {
        {"hidden rest halfway under the minim", kHidden, 4, 1354, 1428, true, 768, 1024, 1, 256},
        {"hidden rest alone halfway under the minim", kHidden, 4, 1354, 0, true, 640, 1024, 1, 256},
        {"a close-set beam: its own spacing decides", kHidden, 4, 1418, 1455, true, 768, 1024, 1, 256},
        // Where the rest's voice was aligned before: after the minim, and the crotchet after the rest.
        {"drawn rest", kCandProtected, 4, 1354, 1428, true, 1024, 1280, -1, 0},
        {"hidden rest right before the crotchet", kHidden, 4, 1480, 0, true, 896, 1152, -1, 0},
        // A semiquaver rest five semiquavers into the minim: no one rest value before it.
        {"no single rest value before it", kHidden, 3, 1389, 0, true, 832, 1088, -1, 0},
        // With nothing of the left hand's after it, the beam ends with the minim, at the bar's end.
        {"nothing after the beam", kHidden, 4, 1354, 1428, false, 768, 768, 1, 256},
        {"nothing after a semiquaver beam", kHidden, 3, 1389, 1426, false, 768, 768, 1, 384},
    };
    for (const auto& c : cases) {
        Bar bar;
        int row = 0;
        bar.Add(row++, 1, 5, kDown).column = 1085;
        bar.Add(row++, 1, 6, kDown).column = 1216;
        bar.Add(row++, 3, c.valueCode, c.restFlags).column = c.restColumn;
        if (c.quaverColumn != 0) {
            bar.Add(row++, 3, c.valueCode,
                    kCandChord | kCandShortChord | kCandBeamed | kCandJoined | kCandProtected)
                .column = c.quaverColumn;
        }
        if (c.crotchetAfter) {
            bar.Add(row++, 1, 5, kDown).column = 1492;
        }
        int32_t times[4] = {};
        VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, nullptr);
        const std::vector<HiddenLead> leads = HiddenVoiceLeads(*bar.table, bar.counts, bar.rows);
        EXPECT_EQ(times[3], c.restVoiceTime) << c.what;
        EXPECT_EQ(times[1], c.handTime) << c.what;
        ASSERT_EQ(leads.size(), c.leadRow >= 0 ? 1u : 0u) << c.what;
        if (c.leadRow >= 0) {
            EXPECT_EQ(leads[0].voice, 3) << c.what;
            EXPECT_EQ(leads[0].row, c.leadRow) << c.what;
            EXPECT_EQ(leads[0].ticks, c.leadTicks) << c.what;
        }
    }
}

// In 4/4 under the left hand's two minims, the right hand's beam dips down twice, each a hidden rest and a
// quaver on the bass stave: the first is timed up to the second minim, the second to the bar's end, and
// each has its lead.
TEST(VoiceTimeRange, TwoEntriesOfOneVoiceOfHiddenRestsEachHaveTheirLead) {
    constexpr uint16_t kDown = kCandChord | kCandShortChord | kCandStemSide | kCandProtected;
    constexpr uint16_t kQuaver = kCandChord | kCandShortChord | kCandBeamed | kCandJoined | kCandProtected;
    Bar bar;
    bar.Add(0, 1, 6, kDown).column = 1000;
    bar.Add(1, 3, 4, kCandRestMark | kCandProtected).column = 1130;
    bar.Add(2, 3, 4, kQuaver).column = 1180;
    bar.Add(3, 1, 6, kDown).column = 1240;
    bar.Add(4, 3, 4, kCandRestMark | kCandProtected).column = 1370;
    bar.Add(5, 3, 4, kQuaver).column = 1420;
    int32_t times[4] = {};
    VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, nullptr);
    EXPECT_EQ(times[1], 1024);
    EXPECT_EQ(times[3], 1024);
    const std::vector<HiddenLead> leads = HiddenVoiceLeads(*bar.table, bar.counts, bar.rows);
    ASSERT_EQ(leads.size(), 2u);
    EXPECT_EQ(leads[0].row, 0);
    EXPECT_EQ(leads[0].ticks, 256);
    EXPECT_EQ(leads[1].row, 3);
    EXPECT_EQ(leads[1].ticks, 256);
    EXPECT_EQ(leads[0].voice, 3);
    EXPECT_EQ(leads[1].voice, 3);
}

// The right hand's crotchet, then a dotted quaver beamed to a semiquaver drawn on the other stave, whose
// hidden rest ends the bar here: the rest follows the dotted quaver of its own beam, and gets no lead.
TEST(VoiceTimeRange, AHiddenRestAfterAChordOfItsOwnBeamEntersAfterIt) {
    Bar bar;
    bar.Add(0, 0, 5, kCandChord | kCandShortChord).column = 1000;
    bar.Add(1, 0, 4, kCandChord | kCandShortChord | kCandBeamed, 1).column = 1100;
    bar.Add(2, 3, 3, kCandRestMark | kCandProtected).column = 1180;
    int32_t times[4] = {};
    VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, nullptr);
    EXPECT_EQ(times[0], 448);
    EXPECT_EQ(times[3], 512);
    EXPECT_TRUE(HiddenVoiceLeads(*bar.table, bar.counts, bar.rows).empty());
}

TEST(VoiceTimeRange, VoiceInUseFlagsBelongToTheirThread) {
    // Reading and playback may time bars at once: one thread's flags must not steer the other's.
    int32_t p[4] = {0, 0, 0, 0};
    const int32_t n[4] = {256, 256, 0, 0};
    const int32_t none[4] = {};
    AlignVoiceTimes(p, n, none, nullptr);
    bool other[4] = {true, true, true, true};
    std::thread([&] { VoiceTimes_Flags(other); }).join();
    bool mine[4] = {};
    VoiceTimes_Flags(mine);
    EXPECT_TRUE(mine[0] && mine[1]);
    for (bool f : other) {
        EXPECT_FALSE(f);
    }
}

}  // namespace
