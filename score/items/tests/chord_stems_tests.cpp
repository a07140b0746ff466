// The stem rule on small hand-made systems: beam groups found within their system and voice, the
// average that picks the direction (exactly the middle line points down), tie curves following the stems,
// bars of two voices left alone, and damaged streams left alone without reading past them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "score/items/chord_item.h"
#include "score/items/chord_stems.h"
#include "score/streams/stream_tables.h"

namespace {

constexpr uint8_t kDown = 0x20;
constexpr uint8_t kBeam = 0x40;
constexpr uint8_t kStart = 0xC0;  // beamed and first of its group
constexpr int kEighth = 4;
constexpr int kQuarter = 5;

using Bytes = std::vector<uint8_t>;

Bytes Chord(std::vector<uint8_t> heads, int value, uint8_t byte4, int voice = 0, uint8_t byte2 = 0) {
    Bytes chord = {uint8_t(kItemChord | (heads.size() << 3)), uint8_t(value << 2), byte2, 0,
                   uint8_t(byte4 | (voice << 3))};
    chord.insert(chord.end(), heads.begin(), heads.end());
    return chord;
}

Bytes Tie(int voice, uint8_t byte4 = 0) {
    return {uint8_t(kItemSpan | (kSpanTie << 3)), 0, uint8_t(voice << 6), 0, byte4};
}

// Joins items and answers the offset of each.
struct Stream {
    Bytes bytes;
    std::vector<int32_t> at;
    Stream(std::initializer_list<Bytes> items) {
        for (const Bytes& item : items) {
            at.push_back(int32_t(bytes.size()));
            bytes.insert(bytes.end(), item.begin(), item.end());
        }
    }
    int32_t used() const { return int32_t(bytes.size()); }
    bool down(int i) const { return (bytes[size_t(at[size_t(i)]) + 4] & kDown) != 0; }
    bool curve(int i) const { return (bytes[size_t(at[size_t(i)]) + 4] & 0x80) != 0; }
    void Rearrange(int i) { ChordItem_Rearrange(bytes.data(), used(), at[size_t(i)]); }
};

const Bytes kBar = {0x00};
const Bytes kSystemEnd = {kEndOfSystem};

TEST(StemRule, AverageOnTheMiddleLinePointsDown) {
    Stream s({kBar, Chord({14}, kEighth, kStart), Chord({18}, kEighth, kBeam), Tie(0), kBar, kSystemEnd});
    s.Rearrange(2);
    EXPECT_TRUE(s.down(1));
    EXPECT_TRUE(s.down(2));
    EXPECT_TRUE(s.curve(3));
}

TEST(StemRule, AverageBelowTheMiddleLinePointsUp) {
    Stream s({kBar, Chord({14}, kEighth, kStart | kDown), Chord({17}, kEighth, kBeam | kDown), Tie(0, 0x80),
              Tie(1, 0x80), kBar, kSystemEnd});
    s.Rearrange(1);
    EXPECT_FALSE(s.down(1));
    EXPECT_FALSE(s.down(2));
    EXPECT_FALSE(s.curve(3));
    EXPECT_TRUE(s.curve(4));  // a tie of another voice keeps its curve
}

TEST(StemRule, WholeNotesAndBrevesKeepTheirStemBits) {
    for (int value : {7, 8}) {
        Stream s({kBar, Chord({25}, value, 0), Chord({2}, value, kDown), kBar});
        Bytes before = s.bytes;
        s.Rearrange(1);
        s.Rearrange(2);
        EXPECT_EQ(s.bytes, before) << value;
    }
    // A half note is still stemmed.
    Stream half({kBar, Chord({25}, 6, 0), kBar});
    half.Rearrange(1);
    EXPECT_TRUE(half.down(1));
}

TEST(StemRule, BarOfTwoVoicesKeepsEveryDirection) {
    Stream s({kBar, Chord({25}, kQuarter, 0, 0), Chord({3}, kQuarter, kDown, 1), kBar,
              Chord({25}, kQuarter, 0, 0), kBar});
    Bytes before = s.bytes;
    s.Rearrange(1);
    s.Rearrange(2);
    EXPECT_EQ(s.bytes, before);
    // The next bar holds one voice only.
    s.Rearrange(4);
    EXPECT_TRUE(s.down(4));
}

TEST(StemRule, GroupsEndAtTheNextGroupStartAndAtLongerValues) {
    Stream s({kBar, Chord({20}, kEighth, kStart), Chord({22}, kEighth, kBeam),
              Chord({4}, kEighth, kStart | kDown), Chord({5}, kEighth, kBeam | kDown),
              Chord({24}, kQuarter, kBeam), kBar});
    s.Rearrange(1);
    EXPECT_TRUE(s.down(1));
    EXPECT_TRUE(s.down(2));
    EXPECT_TRUE(s.down(3));  // the second group is not touched
    EXPECT_TRUE(s.down(4));
    EXPECT_FALSE(s.down(5));
    s.Rearrange(4);
    EXPECT_FALSE(s.down(3));
    EXPECT_FALSE(s.down(4));
    EXPECT_TRUE(s.down(1));
    // A quarter ends a group even with its beam bit set: it stands alone.
    s.Rearrange(5);
    EXPECT_TRUE(s.down(5));
    EXPECT_FALSE(s.down(4));
}

TEST(StemRule, CrossStaveHeadsCountFromTheOtherStave) {
    // 20 on the stave below counts as 20 - 32; 4 on the stave above as 4 + 32.
    Stream s({kBar, Chord({20}, kQuarter, kDown, 0, 1 << 3), kBar, Chord({4}, kQuarter, 0, 0, 2 << 3), kBar,
              Chord({20}, kQuarter, 0, 0, 3 << 3), kBar});
    s.Rearrange(1);
    s.Rearrange(3);
    s.Rearrange(5);
    EXPECT_FALSE(s.down(1));
    EXPECT_TRUE(s.down(3));
    EXPECT_TRUE(s.down(5));  // placement 3 counts as the chord's own stave
}

TEST(StemRule, GroupsStayInsideTheirSystem) {
    Stream s({Chord({4}, kEighth, kStart), Chord({4}, kEighth, kBeam), kSystemEnd,
              Chord({28}, kEighth, kBeam), Chord({28}, kEighth, kBeam), kSystemEnd});
    s.Rearrange(3);
    EXPECT_TRUE(s.down(3));
    EXPECT_TRUE(s.down(4));
    EXPECT_FALSE(s.down(0));
    EXPECT_FALSE(s.down(1));
}

TEST(StemRule, OnlyTheFirst256ItemsOfASystemAreLookedAt) {
    Bytes bytes;
    std::vector<int32_t> at;
    for (int i = 0; i < 300; ++i) {
        at.push_back(int32_t(bytes.size()));
        Bytes chord = Chord({26}, kQuarter, 0);
        bytes.insert(bytes.end(), chord.begin(), chord.end());
    }
    ChordItem_Rearrange(bytes.data(), int32_t(bytes.size()), at[100]);
    ChordItem_Rearrange(bytes.data(), int32_t(bytes.size()), at[280]);
    EXPECT_TRUE(bytes[size_t(at[100]) + 4] & kDown);
    EXPECT_FALSE(bytes[size_t(at[280]) + 4] & kDown);
}

TEST(StemRule, DamagedStreamsAreLeftAlone) {
    Stream s({kBar, Chord({25}, kQuarter, 0), kBar});
    // A last chord that claims more heads than the stream holds.
    s.bytes.push_back(uint8_t(kItemChord | (9 << 3)));
    s.bytes.push_back(uint8_t(kQuarter << 2));
    Bytes before = s.bytes;
    const int32_t damaged = s.used() - 2;
    ChordItem_Rearrange(s.bytes.data(), s.used(), damaged);
    ChordItem_Rearrange(s.bytes.data(), s.used(), s.at[1] + 1);  // not where an item starts
    ChordItem_Rearrange(s.bytes.data(), s.used(), -4);
    ChordItem_Rearrange(s.bytes.data(), s.used(), s.used() + 10);
    EXPECT_EQ(s.bytes, before);
    // The intact chord before the damage is still served.
    s.Rearrange(1);
    EXPECT_TRUE(s.down(1));
}

class FixChordsTest : public testing::Test {
protected:
    static constexpr int kSlot = 9;
    void Install(const Bytes& bytes) {
        ScoreStream_Free(kSlot);
        ScoreStreamTable.used[kSlot] = 0;
        ASSERT_TRUE(ScoreStream_Reserve(kSlot, int32_t(bytes.size())));
        std::memcpy(ScoreStreamTable.base[kSlot], bytes.data(), bytes.size());
        ScoreStreamTable.used[kSlot] = int32_t(bytes.size());
    }
    void TearDown() override {
        ScoreStream_Free(kSlot);
        ScoreStreamTable.used[kSlot] = 0;
    }
    bool Down(int32_t offset) const { return (ScoreStreamTable.base[kSlot][offset + 4] & kDown) != 0; }
};

TEST_F(FixChordsTest, EveryChordFromThePositionOn) {
    Stream s({Chord({25}, kQuarter, 0),
              kBar,
              Chord({25}, kQuarter, 0),
              kSystemEnd,
              Chord({26}, kEighth, kStart),
              Chord({26}, kEighth, kBeam),
              kSystemEnd,
              {kEndOfStream},
              Chord({26}, kQuarter, 0)});
    Install(s.bytes);
    ScoreStream_FixChordsFrom(kSlot, s.at[2]);
    EXPECT_FALSE(Down(s.at[0]));
    EXPECT_TRUE(Down(s.at[2]));
    EXPECT_TRUE(Down(s.at[4]));
    EXPECT_TRUE(Down(s.at[5]));
    EXPECT_FALSE(Down(s.at[8]));  // after the end of the stream
}

TEST_F(FixChordsTest, TablatureStavesAreNotTouched) {
    Stream s({Chord({25}, kQuarter, 0), kBar});
    Install(s.bytes);
    MainPageBuffer.tablatureFlags[kSlot] = 1;
    ScoreStream_FixChordsFrom(kSlot, 0);
    MainPageBuffer.tablatureFlags[kSlot] = 0;
    EXPECT_FALSE(Down(s.at[0]));
    ScoreStream_FixChordsFrom(99, 0);  // no such slot
}

TEST_F(FixChordsTest, StopsAtADamagedItem) {
    Stream s({Chord({25}, kQuarter, 0), kBar});
    s.bytes.push_back(uint8_t(kItemChord | (30 << 3)));
    Install(s.bytes);
    ScoreStream_FixChordsFrom(kSlot, 0);
    EXPECT_TRUE(Down(s.at[0]));
}

}  // namespace
