// The playback timing tables: entries from the notes written, merged across staves, the bar table of
// playback files, and the lookups.
#include "output/midi/tests/midi_test_support.h"

namespace midi_test {
namespace {

// Items of stave 1 stand at x = 100 + position, in the system band 50..150; stave 2's in 140..260. Items at
// position 0 of either stream are not on the page.
bool FakeLocator(int32_t page, int32_t stream, int32_t position, PlaybackItemPlace* out) {
    if (position == 0) {
        return false;
    }
    *out = stream == 1 ? PlaybackItemPlace{100 + position, 120 + position, 50, 150, 0}
                       : PlaybackItemPlace{102 + position, 118 + position, 140, 260, 1};
    return page == 1;
}

class TimingTest : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        PlaybackTiming_SetLocator(FakeLocator);
    }
};

TEST_F(TimingTest, AChordOnTwoStavesGivesOneEntryCoveringTheSystem) {
    // A leading item keeps the chords off position 0.
    const output_test::Bytes stave = Join({Clef(1), Time(4, 5), Note(14, 6), Note(15, 6), Bar()});
    MakeScore({StaveSpec{stave}, StaveSpec{stave}});
    Write(true);
    ASSERT_EQ(PlaybackTables.timing.size(), 2u);
    const PlaybackTimingEntry& e = PlaybackTables.timing[0];
    EXPECT_EQ(e.time, 0.0f);
    EXPECT_EQ(e.left, 104);
    EXPECT_EQ(e.right, 122);  // the smaller right
    EXPECT_EQ(e.top, 50);
    EXPECT_EQ(e.bottom, 260);
    EXPECT_NEAR(PlaybackTables.timing[1].time, 1.2f, 1e-5);  // a half note at 100 quarters a minute
}

TEST_F(TimingTest, BarTableForPlaybackOnly) {
    MidiWriterSettings.defaultTempo = 120;
    output_test::Bytes items = Join({Clef(1), Time(4, 5)});
    for (int i = 0; i < 12; ++i) {
        items = Join({items, Note(14, 7), Bar()});
    }
    MakeStave(items);
    Write(true);
    ASSERT_EQ(PlaybackTables.bars.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(PlaybackTables.bars[i].time, 2.0 * static_cast<double>(i + 1));
        EXPECT_EQ(PlaybackTables.bars[i].barLines, static_cast<int32_t>(i));
    }
    Write(false);
    EXPECT_TRUE(PlaybackTables.bars.empty());
}

TEST_F(TimingTest, ASystemTheFirstStaveLeavesOutStillCountsItsBars) {
    MakeScore(
        {StaveSpec{Join({Clef(1), Time(4, 5), Note(14, 7), Bar(), kSystemEnd, kSystemEnd, Note(15, 7), Bar(),
                         kSystemEnd, kStreamEnd})},
         StaveSpec{Join({Clef(1), Time(4, 5), Note(14, 7), Bar(), kSystemEnd, Note(16, 7), Bar(), Note(16, 7),
                         Bar(), kSystemEnd, Note(17, 7), Bar(), kSystemEnd, kStreamEnd})}});
    const MidiFile f = Write(true);
    ASSERT_EQ(PlaybackTables.bars.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(PlaybackTables.bars[i].time, 2.4 * static_cast<double>(i + 1), 1e-9);
    }
    ASSERT_EQ(f.Notes(1).size(), 2u);
    EXPECT_EQ(f.Notes(1)[1].on, 3 * 1024);
}

TEST_F(TimingTest, LookupsByTimeAndPlace) {
    int32_t page = -1;
    int32_t rect[4] = {-1, -1, -1, -1};
    float time = -1;
    PlaybackTables.timing.clear();
    PlaybackPositionAtTime(3.0, &page, rect, &time);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(rect[0] | rect[1] | rect[2] | rect[3], 0);
    EXPECT_EQ(time, 0.0f);
    PlaybackTables.timing = {{300, 320, 10, 90, 1, 0, 0.0f},
                             {200, 220, 10, 90, 1, 0, 0.001f},
                             {100, 120, 10, 90, 1, 0, 0.001f},
                             {400, 420, 10, 90, 2, 0, 0.5f}};
    PlaybackPositionAtTime(0.0005, &page, rect, &time);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(rect[1], 100);  // the smaller left among the equally late
    EXPECT_FLOAT_EQ(time, 0.001f);
    PlaybackPositionAtBar(250, 50, 1, rect, &time, false, -1, -1);
    EXPECT_EQ(rect[1], 200);
    PlaybackPositionAtBar(240, 50, 1, rect, &time, true, -1, -1);
    EXPECT_EQ(rect[1], 200);
    PlaybackPositionAtBar(250, 50, 1, rect, &time, true, 5, -1);
    EXPECT_EQ(rect[1], 0);  // exactly stave 5: none
    PlaybackPositionAtBar(50, 50, 1, rect, &time, false, -1, -1);
    EXPECT_EQ(rect[1], 100);  // nothing to the left: the nearest to the right
    PlaybackPositionAtBar(250, 95, 1, rect, &time, false, -1, -1);
    EXPECT_EQ(rect[1], 0);
    PlaybackTables.timing.clear();
}

TEST_F(TimingTest, ANoteNotOnThePageMakesNoEntry) {
    // The first item of the stream stands at position 0: the locator does not know it.
    MakeStave(Join({Note(14, 6), Note(15, 6), Bar()}));
    Write(true);
    ASSERT_EQ(PlaybackTables.timing.size(), 1u);
    EXPECT_GT(PlaybackTables.timing[0].time, 0.0f);
}

}  // namespace
}  // namespace midi_test
