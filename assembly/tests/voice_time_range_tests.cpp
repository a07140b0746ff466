// Timing a stave's bar from its candidate table: note lengths, tuplet scaling, voice counts and stems.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "assembly/voice_times.h"
#include "shell/reading_settings.h"

namespace {

// Each test builds one bar by hand, calls the timing, voice-count or stem routines on it, and
// compares the results with worked figures. Bar holds what those routines take: a candidate table,
// the number of records in each row, and the number of rows in use. Rows follow one another in
// time, and the records within a row sound together. Several tests change a record or a flag after
// the first check and call again, so the statements inside a test depend on their order. Only the
// voice-count test touches the global ReadingSettings.
struct Bar {
    std::unique_ptr<CandidateTable> table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;

    // Appends to the row and answers the stored record, so a test can set tuplet or stem fields
    // afterwards. Neither the row nor its fill is checked, so callers must stay within the table.
    // The ticks stored are unscaled, and rows grows to the highest row used plus one.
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
    // Codes 0 to 8 follow 8 << code, so 5 gives 256 and 8 gives 2048, while 15 gives 1. Each dot
    // adds half of the previous addition: code 4 with three dots is 128 + 64 + 32 + 16 = 240. A
    // length of 1 has no half to add, so its dots change nothing.
    const Case cases[] = {{5, 0, 256},  {5, 1, 384}, {5, 2, 448}, {7, 0, 1024}, {0, 0, 8},
                          {8, 0, 2048}, {15, 0, 1},  {15, 3, 1},  {4, 3, 240}};
    for (const Case& c : cases) {
        EXPECT_EQ(NoteTicks(c.code, c.dots), c.ticks) << c.code << "/" << c.dots;
    }
}

TEST(VoiceTimeRange, EighthTripletScalesToTheQuarterItSpans) {
    Bar bar;
    CandidateRecord& first = bar.Add(0, 0, 4, kCandChord | kCandBeamed);
    // Only the first chord carries the tuplet fields; the two after it are tied to the group by
    // kCandJoined alone. The closing quarter is outside the group and keeps its full 256, taking
    // the total from 256 to 512.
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
    // Without kCandChord this record is a rest, yet it still adds its 512 to voice 1, giving 512 +
    // 512 = 1024.
    bar.Add(2, 1, 6, 0);
    int32_t times[4] = {};
    int32_t most = 0;
    EXPECT_TRUE(VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, &most));
    EXPECT_EQ(times[0], 512 + 1024);
    EXPECT_EQ(times[1], 1024);
    EXPECT_EQ(most, 3);
    // A dropped record is not timed.
    bar.table->rows[2][0].voice = kDroppedVoice;
    // With the whole note dropped the answer turns false and voice 0 keeps only its first half
    // note. The array still held 1536 from the call before, so 512 also shows that times are
    // written afresh. The count may be left out by passing null.
    EXPECT_FALSE(VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, nullptr));
    EXPECT_EQ(times[0], 512);
}

TEST(VoiceTimeRange, MergeVoiceCandidates) {
    struct Case {
        int32_t values[4];
        int32_t v, result;
    };
    // Zeros stand for voices without a time and are passed over. The remaining values must agree
    // with each other, and with v unless v is -1; a clash gives -1, and no values at all give 0.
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
    // The zero entry is skipped; counted as a time, it would add another 1024.
    EXPECT_EQ(VoiceTimeSpread(times, 1024), 0 + 256 + 256);
    // Without a reference the voices are measured against each other: 1024 would give 256 + 256 =
    // 512, while 768 and 1280 each give 768, the sum expected here.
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
    // With both switches off, the three loose chords of row 1 do not count and row 0 decides with
    // two voices. Either switch alone lets them count and gives three. A bar without rows still
    // answers one voice.
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, bar.rows, false, false), 2);
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, bar.rows, false, true), 3);
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, bar.rows, true, false), 3);
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, 0, true, false), 1);
    ReadingSettings.readInOneVoiceOnly = 1;
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, bar.rows, true, true), 1);
    // The setting is global to the process, so leaving it at 1 would change the voice counts of
    // tests that run later.
    ReadingSettings.readInOneVoiceOnly = 0;

    // A lone joined eighth whose previous chord row held no beamed chord on its side needs a second voice.
    Bar joined;
    joined.Add(0, 0, 4, kCandChord | kCandBeamed | kCandStemSide);
    joined.Add(1, 0, 4, kCandChord | kCandBeamed | kCandJoined);
    EXPECT_EQ(CountBarVoices(*joined.table, joined.counts, joined.rows, false, false), 2);
    // With both chords on the same stem side the join has its partner, and one voice is enough.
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
    // A forced stem overrides the side flag, so forcedDown pairs with down although its flag
    // matches up. With one voice the forced and the flagged chord count as the same side. Rests,
    // and whole notes with code 7, match nothing here because they have no stem.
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
    // The row number exceeds the length of both the table and counts, so it has to be bounded
    // before either is indexed.
    VoiceTimeRange(*bar.table, bar.counts, kCandidateRows + 40, times, &most);
    EXPECT_EQ(times[0], 256);  // the empty slots 2 and 3 are rests of no length; slot 1 has no voice
    EXPECT_EQ(CountBarVoices(*bar.table, bar.counts, -5, false, false), 1);
    EXPECT_TRUE(VoiceStemsConsistent(*bar.table, bar.counts, kCandidateRows + 40));
}

TEST(VoiceTimeRange, VoiceInUseFlagsBelongToTheirThread) {
    // Reading and playback may time bars at once: one thread's flags must not steer the other's.
    int32_t p[4] = {0, 0, 0, 0};
    const int32_t n[4] = {256, 256, 0, 0};
    const int32_t none[4] = {};
    AlignVoiceTimes(p, n, none, nullptr);
    // Starts as true so that the false values checked below can only have been written by the
    // other thread's call. The join ends that thread before the array is read.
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
