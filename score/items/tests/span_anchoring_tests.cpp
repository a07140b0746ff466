// Anchoring spans and texts: a slur to the chord it starts on and the count of chords it spans, pedal
// marks by their left edge, slurs with no chord of their voice to follow, dynamics with and without
// texts, hairpins, and a layout table that no longer matches its stream.
#include <gtest/gtest.h>

#include "score/tests/layout_test_support.h"

namespace {

using namespace layout_test;

class SpanAnchoringTest : public LayoutTest {
protected:
    // Puts the items into stave 1 and returns their offsets.
    std::vector<int32_t> Stave(const std::vector<Bytes>& items) {
        Bytes stream;
        for (const Bytes& item : items) {
            stream.insert(stream.end(), item.begin(), item.end());
        }
        SetStream(1, stream);
        return Offsets(items);
    }
};

int32_t CountSeen = -1;
int32_t VoiceSeen = -1;

TEST_F(SpanAnchoringTest, SlurMovesBeforeItsFirstChordAndCountsTheChordsItSpans) {
    const std::vector<Bytes> items = {Chord(1), Slur(), Chord(1), Chord(1), Bar(), End()};
    auto layOut = [&] {
        const std::vector<int32_t> at = Stave(items);
        LayoutItemTable_Clear();
        AddEntry(1, at[0], 0, 100, 110, 100, 120);
        const int32_t slur = AddEntry(1, at[1], 0, 105, 305, 90, 98);
        AddEntry(1, at[2], 0, 200, 210, 100, 120);
        AddEntry(1, at[3], 0, 300, 310, 100, 120);
        AddEntry(1, at[4], 0, 400, 402, 100, 120);
        EndLine(0);
        Editing.caret = slur;
    };
    layOut();
    CountSeen = VoiceSeen = -1;
    SpanAnchorServices.SlurItems_SetLengths = [](uint8_t* stream, int32_t first, int32_t* end) {
        EXPECT_EQ(*end, first + 5);
        CountSeen = stream[first + 1];
        VoiceSeen = stream[first + 2] >> 6;
    };
    Line_AnchorSpans(1, 0, true);
    EXPECT_EQ(CountSeen, 1);  // ends on the third chord of the voice, counted from the anchor
    EXPECT_EQ(VoiceSeen, 1);
    const Bytes bytes = StreamBytes(1);
    EXPECT_EQ(bytes[0], 0x8E);
    EXPECT_EQ(bytes[2], 0x40);
    EXPECT_TRUE(std::equal(items[0].begin(), items[0].end(), bytes.begin() + 5));
    EXPECT_EQ(LayoutItemTable.entries[0].position, 0);
    EXPECT_EQ(LayoutItemTable.entries[1].position, 5);
    EXPECT_EQ(MainPageBuffer.itemRects[0].left, 105);
    EXPECT_EQ(Editing.caret, 0);  // the caret follows the slur

    // The score model's own conversion: the two quarter chords before the end chord, 64/128.
    SpanAnchorServices.SlurItems_SetLengths = nullptr;
    layOut();
    Line_AnchorSpans(1, 0, true);
    EXPECT_EQ(StreamBytes(1)[0], 0x8E);
    EXPECT_EQ(StreamBytes(1)[1], 64);
    EXPECT_EQ(StreamBytes(1)[2], 0x40);
}

TEST_F(SpanAnchoringTest, PedalMarkGoesToTheChordNearestItsLeftEdge) {
    const std::vector<Bytes> items = {Pedal(), Chord(0), Chord(2), Chord(0), Bar(), End()};
    const std::vector<int32_t> at = Stave(items);
    AddEntry(1, at[0], 0, 170, 180);
    AddEntry(1, at[1], 0, 100, 110);
    AddEntry(1, at[2], 0, 200, 210);
    AddEntry(1, at[3], 0, 400, 410);
    EndLine(0);
    Line_AnchorSpans(1, 0, false);
    Bytes pedal = Pedal();
    pedal[2] = 2 << 6;
    EXPECT_EQ(StreamBytes(1), Join({items[1], pedal, items[2], items[3], items[4], items[5]}));
    EXPECT_EQ(LayoutItemTable.entries[1].position, 6);
    EXPECT_EQ(LayoutItemTable.entries[2].position, 11);
    EXPECT_EQ(MainPageBuffer.itemRects[1].left, 170);
}

// An ornament (span sub-type 12) of trill shape.
Bytes Ornament() {
    return {0xE6, 0, 0, 0, 0};
}

TEST_F(SpanAnchoringTest, OrnamentGoesToTheChordNearestItsCentre) {
    // Its left edge lies on the first chord, its centre nearest the second: the centre decides.
    const std::vector<Bytes> items = {Ornament(), Chord(0), Chord(2), Bar(), End()};
    const std::vector<int32_t> at = Stave(items);
    AddEntry(1, at[0], 0, 110, 270);
    AddEntry(1, at[1], 0, 100, 110);
    AddEntry(1, at[2], 0, 200, 210);
    EndLine(0);
    Line_AnchorSpans(1, 0, false);
    Bytes ornament = Ornament();
    ornament[2] = 2 << 6;
    EXPECT_EQ(StreamBytes(1), Join({items[1], ornament, items[2], items[3], items[4]}));
    EXPECT_EQ(MainPageBuffer.itemRects[1].left, 110);
}

TEST_F(SpanAnchoringTest, ASpanStaysBeforeANoteOfItsAnchorsVoiceInTheAnchorsColumn) {
    // The ornament is drawn over the second chord; the chord directly after it is the first.
    struct Case {
        const char* name;
        int firstVoice;
        int32_t secondLeft;
        bool stays;
    };
    const Case kCases[] = {
        {"same voice, same column", 1, 104, true},
        {"another voice, same column", 0, 104, false},
        {"same voice, another column", 1, 130, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<Bytes> items = {Ornament(), Chord(c.firstVoice), Chord(1), Bar(), End()};
        const std::vector<int32_t> at = Stave(items);
        LayoutItemTable_Clear();
        AddEntry(1, at[0], 0, c.secondLeft, c.secondLeft + 10);
        AddEntry(1, at[1], 0, 100, 110);
        AddEntry(1, at[2], 0, c.secondLeft, c.secondLeft + 10);
        EndLine(0);
        Line_AnchorSpans(1, 0, false);
        Bytes ornament = Ornament();
        ornament[2] = 1 << 6;  // the anchor's voice, moved or not
        if (c.stays) {
            EXPECT_EQ(StreamBytes(1), Join({ornament, items[1], items[2], items[3], items[4]}));
        } else {
            EXPECT_EQ(StreamBytes(1), Join({items[1], ornament, items[2], items[3], items[4]}));
        }
    }
}

TEST_F(SpanAnchoringTest, SlurWithoutAFollowingChordOfItsVoiceIsNotAnchored) {
    Bytes slur = Slur();
    slur[1] = 7;
    const std::vector<Bytes> items = {Chord(0), slur, Chord(1), Bar(), End()};
    const std::vector<int32_t> at = Stave(items);
    AddEntry(1, at[0], 0, 100, 110);
    AddEntry(1, at[1], 0, 190, 250, 90, 95);
    AddEntry(1, at[2], 0, 200, 210);
    EndLine(0);
    Line_AnchorSpans(1, 0, true);
    slur[1] = 0;
    EXPECT_EQ(StreamBytes(1), Join({items[0], slur, items[2], items[3], items[4]}));
}

TEST_F(SpanAnchoringTest, DynamicFollowsTheChordItLiesUnderOnlyWithTexts) {
    const Bytes dynamic = Text(21, {0, 0, 'p', 0});
    const std::vector<Bytes> items = {Chord(0), dynamic, Chord(0), Bar(), End()};
    const std::vector<int32_t> at = Stave(items);
    AddEntry(1, at[0], 0, 100, 110);
    const int32_t text = AddEntry(1, at[1], 0, 201, 230, 150, 160);
    AddEntry(1, at[2], 0, 200, 210);
    EndLine(0);
    const Bytes before = StreamBytes(1);
    Line_AnchorSpans(1, 0, false);
    EXPECT_EQ(StreamBytes(1), before);

    Editing.selectionCount = 1;
    Editing.selection[0] = static_cast<int16_t>(text);
    Line_AnchorSpans(1, 0, true);
    EXPECT_EQ(StreamBytes(1), Join({items[0], items[2], dynamic, items[3], items[4]}));
    EXPECT_EQ(Editing.selection[0], 2);
    EXPECT_EQ(LayoutItemTable.entries[2].position, 12);
    // Anchored: the next pass leaves it there.
    Line_AnchorSpans(1, 0, true);
    EXPECT_EQ(StreamBytes(1), Join({items[0], items[2], dynamic, items[3], items[4]}));
}

TEST_F(SpanAnchoringTest, HairpinGoesBeforeItsChord) {
    const Bytes hairpin = Text(18, {0, 0, 0, 0, 0, 0, 0});
    const std::vector<Bytes> items = {hairpin, Chord(0), Chord(0), Bar(), End()};
    const std::vector<int32_t> at = Stave(items);
    AddEntry(1, at[0], 0, 198, 300);
    AddEntry(1, at[1], 0, 100, 110);
    AddEntry(1, at[2], 0, 200, 210);
    EndLine(0);
    Line_AnchorSpans(1, 0, false);
    EXPECT_EQ(StreamBytes(1), Join({items[1], hairpin, items[2], items[3], items[4]}));
}

TEST_F(SpanAnchoringTest, EntriesThatNoLongerMatchTheStreamEmptyTheTable) {
    const std::vector<Bytes> items = {Pedal(), Chord(0), Chord(0), Bar(), End()};
    const std::vector<int32_t> at = Stave(items);
    const Bytes before = StreamBytes(1);
    struct Case {
        int32_t position;
        bool openCheck;
    };
    const Case kCases[] = {{1000, false}, {-3, false}, {static_cast<int32_t>(before.size()), false}};
    for (const Case& c : kCases) {
        LayoutItemTable_Clear();
        AddEntry(1, at[0], 0, 170, 180);
        AddEntry(1, c.position, 0, 100, 110);
        AddEntry(1, at[2], 0, 200, 210);
        EndLine(0);
        scoreOpenCheck = true;
        Line_AnchorSpans(1, 0, true);
        EXPECT_EQ(LayoutItemTable.count, 0) << c.position;
        EXPECT_FALSE(scoreOpenCheck);
        EXPECT_EQ(StreamBytes(1), before);
    }

    // Right after an open, an item of 512 bytes or more also counts as a damaged entry.
    const Bytes long_text = Text(0, Bytes(520, 'x'));
    SetStream(1, Join({Chord(0), long_text, End()}));
    LayoutItemTable_Clear();
    AddEntry(1, 0, 0, 100, 110);
    AddEntry(1, 6, 0, 90, 110);
    EndLine(0);
    Line_AnchorSpans(1, 0, true);
    EXPECT_EQ(LayoutItemTable.count, 2);
    scoreOpenCheck = true;
    Line_AnchorSpans(1, 0, true);
    EXPECT_EQ(LayoutItemTable.count, 0);

    // Negative slot or line: nothing at all.
    AddEntry(1, 5000, 0, 100, 110);
    Line_AnchorSpans(-1, 0, true);
    Line_AnchorSpans(1, -1, true);
    EXPECT_EQ(LayoutItemTable.count, 1);
}

}  // namespace
