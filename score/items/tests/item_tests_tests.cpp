// The single-item tests: which items are drawn, the mark bit, heads all selected, the two text families
// and the voices a stave's chords use (also on a stream that ends inside an item).
#include <gtest/gtest.h>

#include "score/items/item_tests.h"
#include "score/tests/layout_test_support.h"

namespace {

using namespace layout_test;

TEST(ItemTests, ShownAndMarkBitByKind) {
    struct Case {
        Bytes item;
        bool shown;
        bool mark;
    };
    const Case kCases[] = {
        {{0x00}, true, false},             // bar line
        {{0x80}, false, false},            // end of system
        {{0x88}, false, false},            // page break
        {{0x90}, false, false},            // end of stream
        {{0x01, 0x00}, true, false},       // clef
        {{0x01, 0x08}, false, false},      // hidden clef
        {{0x12}, true, false},             // key signature
        {{0x82}, false, false},            // hidden key signature
        {{0x23, 0x05}, true, false},       // time signature
        {{0x23, 0x0D}, false, false},      // pickup signature
        {{0x23, 0x85}, false, true},       // hidden signature, mark bit
        {Chord(), true, false},            // chord
        {Rest(), true, false},             // single rest
        {{0x85, 0x20}, true, false},       // a single rest is always shown
        {MultiRest(4), true, false},       // multi-bar rest
        {MultiRest(512), false, false},    // 512 bars: bit 9 of the count is byte 1 bit 5
        {Slur(), true, false},             // span
        {{0xFE, 0, 0, 0, 0}, true, true},  // sub-type 15
        {{0x7E, 0, 0, 0, 0}, true, true},  // sub-type 15 without bit 7
        {Text(21, {}), true, false},       // text
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Item_IsShown(c.item.data()), c.shown) << std::hex << int(c.item[0]);
        EXPECT_EQ(Item_TestMarkBit(c.item.data()), c.mark) << std::hex << int(c.item[0]);
    }
}

TEST(ItemTests, AllHeadsMarkedCountsTheChordsHeadsOnly) {
    Editing = EditingStateRecord{};
    Bytes chord = {static_cast<uint8_t>((3 << 3) | 4), 0, 0, 0, 0, 16, 18, 20};
    const Bytes empty = {0x04, 0, 0, 0, 0};
    EXPECT_TRUE(Selection_AllHeadsMarked(empty.data()));
    EXPECT_FALSE(Selection_AllHeadsMarked(chord.data()));
    Editing.headFlags[0] = Editing.headFlags[1] = Editing.headFlags[2] = 1;
    EXPECT_TRUE(Selection_AllHeadsMarked(chord.data()));
    // A rest (or no item) needs all 31.
    const Bytes rest = Rest();
    EXPECT_FALSE(Selection_AllHeadsMarked(rest.data()));
    EXPECT_FALSE(Selection_AllHeadsMarked(nullptr));
    std::fill(std::begin(Editing.headFlags), std::end(Editing.headFlags), 1);
    EXPECT_TRUE(Selection_AllHeadsMarked(rest.data()));
    EXPECT_TRUE(Selection_AllHeadsMarked(nullptr));
    Editing.headFlags[30] = 0;
    EXPECT_FALSE(Selection_AllHeadsMarked(nullptr));
    EXPECT_TRUE(Selection_AllHeadsMarked(chord.data()));
    Editing = EditingStateRecord{};
}

TEST(ItemTests, TextFamilies) {
    const int kAnchored[] = {0, 1, 2, 3, 4, 9, 10, 12, 21, 22, 23};
    const int kPage[] = {5, 6, 7, 8, 17, 20, 25};
    for (int subKind = -2; subKind <= 40; ++subKind) {
        const bool anchored =
            std::find(std::begin(kAnchored), std::end(kAnchored), subKind) != std::end(kAnchored);
        const bool page = std::find(std::begin(kPage), std::end(kPage), subKind) != std::end(kPage);
        EXPECT_EQ(Item_IsTextKind(subKind), anchored) << subKind;
        EXPECT_EQ(Item_IsPageTextKind(subKind), page) << subKind;
    }
}

TEST(ItemTests, VoicesUsedByTheChordsOfAStream) {
    const uint8_t saved = StreamVersion();
    SetStreamVersion(kStreamVersionCurrent);
    ScoreStream bases[kStreamTableEntries] = {};
    int32_t lengths[kStreamTableEntries] = {};
    Bytes voice0 = Join({Chord(0), Rest(2), Chord(0), End()});
    Bytes voices02 = Join({Chord(0), Text(21, {1, 2}), Chord(2), End()});
    Bytes all = Join({Chord(3), Chord(1), Chord(0), Chord(2), Chord(1), End()});
    // The last chord is cut off: the walk stops before it.
    Bytes cut = Join({Chord(1), Chord(3)});
    cut.resize(cut.size() - 2);
    bases[1] = voice0.data();
    lengths[1] = static_cast<int32_t>(voice0.size());
    bases[2] = voices02.data();
    lengths[2] = static_cast<int32_t>(voices02.size());
    bases[3] = all.data();
    lengths[3] = static_cast<int32_t>(all.size());
    bases[4] = cut.data();
    lengths[4] = static_cast<int32_t>(cut.size());
    bases[5] = voice0.data();
    lengths[5] = 0;
    EXPECT_EQ(ScoreStream_VoicesUsed(bases, lengths, 1), 1u);
    EXPECT_EQ(ScoreStream_VoicesUsed(bases, lengths, 2), 5u);
    EXPECT_EQ(ScoreStream_VoicesUsed(bases, lengths, 3), 15u);
    EXPECT_EQ(ScoreStream_VoicesUsed(bases, lengths, 4), 2u);
    EXPECT_EQ(ScoreStream_VoicesUsed(bases, lengths, 5), 0u);
    EXPECT_EQ(ScoreStream_VoicesUsed(bases, lengths, 6), 0u);   // empty slot
    EXPECT_EQ(ScoreStream_VoicesUsed(bases, lengths, -1), 0u);  // no slot
    EXPECT_EQ(ScoreStream_VoicesUsed(bases, lengths, 99), 0u);
    SetStreamVersion(saved);
}

}  // namespace
