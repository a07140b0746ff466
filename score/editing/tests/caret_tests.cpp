// Placing the caret: on a given entry (copying its item into the buffer of its kind), or from a click
// (the entry left of it, columns, texts and spans passed over, hidden staves, the start of a line), the
// preparation of the chord and rest buffers, and the index corrections of a moved entry.
#include <gtest/gtest.h>

#include "score/tests/layout_test_support.h"

namespace {

using namespace layout_test;

// Stave 1, one line: slur, chord A (voice 0), its dynamic, chord B (voice 1, in A's column), chord C
// further right, a bar line, the end markers. Stave 2 (hidden in some tests) on the same line.
class CaretTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        Bytes b = Chord(1);
        b[1] |= 0x01;
        items_ = {Slur(), Chord(0), Text(21, {1, 2, 'f', 0}), b, Chord(2, 4), Bar(), End()};
        Bytes stream;
        for (const Bytes& item : items_) {
            stream.insert(stream.end(), item.begin(), item.end());
        }
        SetStream(1, stream);
        SetStream(2, Join({Chord(0), End()}));
        at_ = Offsets(items_);
        slur_ = AddEntry(1, at_[0], 0, 90, 150, 100, 110);
        a_ = AddEntry(1, at_[1], 0, 100, 110);
        text_ = AddEntry(1, at_[2], 0, 98, 120, 140, 150);
        b_ = AddEntry(1, at_[3], 0, 100, 110);
        c_ = AddEntry(1, at_[4], 0, 300, 310);
        bar_ = AddEntry(1, at_[5], 0, 400, 402);
        other_ = AddEntry(2, 0, 0, 200, 210, 300, 320);
        EndLine(0);
        end_ = AddEntry(1, at_[6] + 1, 1, 500, 510);
        EndLine(1);
        Editing.clickLine = 0;
        ScoreViewServices.DrawingScale = 100.0;
    }

    void Click(int32_t x, int32_t line = 0) {
        Editing.clickX = x;
        Editing.clickY = 105;
        Editing.clickLine = line;
        Editing.itemToShow = -1;
        Selection_ComputeRect(false);
    }

public:
    std::vector<Bytes> items_;
    std::vector<int32_t> at_;
    int32_t slur_ = 0, a_ = 0, text_ = 0, b_ = 0, c_ = 0, bar_ = 0, other_ = 0, end_ = 0;
};

TEST_F(CaretTest, ClickPlacesTheCaretOnTheItemLeftOfIt) {
    struct Case {
        int32_t x;
        int32_t line;
        int32_t CaretTest::*want;
        bool atStart;
    };
    const Case kCases[] = {
        // Right of the column of A and B: the column's last chord, past the dynamic, never the slur.
        {150, 0, &CaretTest::b_, false},
        {301, 0, &CaretTest::c_, false},
        {250, 0, &CaretTest::other_, false},
        {1000, 0, &CaretTest::bar_, false},
        // Left of everything: the first usable entry (the slur is passed over).
        {50, 0, &CaretTest::a_, true},
        // Exactly on a left edge: strictly left of the click only.
        {100, 0, &CaretTest::a_, true},
        // The whole page: the later line's entry is found too.
        {1000, kLineWholePage, &CaretTest::end_, false},
    };
    for (const Case& c : kCases) {
        Editing.currentItemLength = 9;
        Click(c.x, c.line);
        EXPECT_EQ(Editing.caret, this->*c.want) << c.x;
        EXPECT_EQ(Editing.caretAtStart, c.atStart) << c.x;
        EXPECT_EQ(Editing.currentItemLength, 0) << c.x;
        EXPECT_EQ(Editing.caretRect.left, c.x + 1) << c.x;
        EXPECT_EQ(Editing.caretRect.right, c.x + 1 + 30) << c.x;
        EXPECT_EQ(Editing.clickPageX, c.x + 1) << c.x;
    }
}

TEST_F(CaretTest, HiddenStavesAndUnrecordedLines) {
    ScoreViewServices.StaveHidden[2] = 1;
    Click(250);
    EXPECT_EQ(Editing.caret, b_);  // stave 2's chord is passed over: the column of A and B is left of it
    Click(250, 1);
    EXPECT_EQ(Editing.caret, end_);  // the line's only entry lies right of the click: the line's start
    EXPECT_TRUE(Editing.caretAtStart);
    Click(1000, 7);  // a line that was never recorded
    EXPECT_EQ(Editing.caret, -1);
    EXPECT_FALSE(Editing.caretAtStart);
    ScoreViewServices.StaveHidden[1] = 1;
    Click(50, 0);
    EXPECT_EQ(Editing.caret, -1);
}

TEST_F(CaretTest, ClickPreparesTheChordAndRestBuffersForAnInsertion) {
    ScoreItem* chord = ItemBuffer(kItemChord);
    ScoreItem* rest = ItemBuffer(kItemRest);
    const Bytes shared = {0x0C, 0x15, 0x04, 0, 0x18, 16};
    std::copy(shared.begin(), shared.end(), chord);
    rest[0] = 0xD5;  // single rest with its column flag
    rest[1] = 0x00;
    Editing.currentVoice = 2;
    Click(150);
    EXPECT_EQ(chord[1], 0x14);
    EXPECT_EQ(chord[4], (0x18 & 0xE7) | (2 << 3));
    EXPECT_EQ(rest[0], 0x55);
    EXPECT_EQ(rest[1], 2 << 6);

    // A multi-bar rest keeps byte 0; keepItemBuffers leaves both alone.
    rest[0] = 0x8D;
    chord[1] = 0x15;
    Editing.itemToShow = -1;
    Selection_ComputeRect(true);
    EXPECT_EQ(chord[1], 0x15);
    Click(150);
    EXPECT_EQ(rest[0], 0x8D);
}

TEST_F(CaretTest, ShowingAnEntryCopiesItsItem) {
    ScoreViewServices.imageViewScaleX = 2;
    ScoreViewServices.imageViewScaleY = 3;
    Editing.itemToShow = c_;
    Selection_ComputeRect(false);
    EXPECT_EQ(Editing.caret, c_);
    EXPECT_EQ(Editing.currentKind, kItemChord);
    EXPECT_EQ(Editing.currentItem, ItemBuffer(kItemChord));
    EXPECT_EQ(Editing.currentItemLength, 6);
    EXPECT_TRUE(std::equal(items_[4].begin(), items_[4].end(), Editing.currentItem));
    EXPECT_EQ(Editing.caretRect.left, 300);
    EXPECT_EQ(Editing.caretCentreX, 305);
    EXPECT_EQ(Editing.caretCentreY, 110);
    EXPECT_EQ(Editing.imageViewRect.left, (300 - 8) * 2);
    EXPECT_EQ(Editing.imageViewRect.top, 100 * 3 - 16);
    EXPECT_EQ(Editing.drawingRect.left, 300 - 8);
    EXPECT_EQ(Editing.drawingRect.bottom, 120 + 8);

    Editing.itemToShow = text_;
    Selection_ComputeRect(false);
    EXPECT_EQ(Editing.currentKind, kItemText);
    EXPECT_EQ(Editing.currentItemLength, static_cast<int32_t>(items_[2].size()));

    // The end marker reaches the stream's end: kind and buffer change, the length and bytes do not.
    Editing.itemToShow = AddEntry(1, at_[6] + 1, 1, 600, 610);
    Selection_ComputeRect(false);
    EXPECT_EQ(Editing.currentKind, kItemBar);
    EXPECT_EQ(Editing.currentItemLength, static_cast<int32_t>(items_[2].size()));

    // An entry beyond the count, or one whose position lies outside its stream, is never read.
    Editing.caret = 3;
    Editing.itemToShow = 4000;
    Selection_ComputeRect(false);
    EXPECT_EQ(Editing.caret, 3);
    LayoutItemTable.entries[c_].position = 5000;
    Editing.itemToShow = c_;
    Selection_ComputeRect(false);
    EXPECT_EQ(Editing.caret, c_);
    EXPECT_EQ(Editing.currentKind, kItemBar);
}

TEST_F(CaretTest, MovedEntriesTakeEveryIndexAlong) {
    Editing.caret = 4;
    Editing.itemToShow = 2;
    Editing.selectionCount = 4;
    Editing.selection[0] = 1;
    Editing.selection[1] = 4;
    Editing.selection[2] = -1;
    Editing.selection[3] = 5;
    Editing.selection[4] = 4;  // beyond the count: untouched
    int32_t other = 3;
    const LayoutEntry moved = LayoutItemTable.entries[4];
    MainPageBuffer.itemValues[4] = 7.5f;
    LayoutEntries_Move(4, 1, &other);
    EXPECT_EQ(LayoutItemTable.entries[1].position, moved.position);
    EXPECT_EQ(MainPageBuffer.itemRects[1].left, 300);
    EXPECT_EQ(MainPageBuffer.itemValues[1], 7.5f);
    EXPECT_EQ(LayoutItemTable.entries[2].position, at_[1]);
    EXPECT_EQ(Editing.caret, 1);
    EXPECT_EQ(Editing.itemToShow, 3);
    EXPECT_EQ(other, 4);
    EXPECT_EQ(Editing.selection[0], 2);
    EXPECT_EQ(Editing.selection[1], 1);
    EXPECT_EQ(Editing.selection[2], -1);
    EXPECT_EQ(Editing.selection[3], 5);
    EXPECT_EQ(Editing.selection[4], 4);

    // And back: everything returns.
    LayoutEntries_Move(1, 4, &other);
    EXPECT_EQ(LayoutItemTable.entries[4].position, moved.position);
    EXPECT_EQ(Editing.caret, 4);
    EXPECT_EQ(Editing.itemToShow, 2);
    EXPECT_EQ(other, 3);
    EXPECT_EQ(Editing.selection[0], 1);

    // Indices outside the count move nothing.
    LayoutEntries_Move(4, 4000, &other);
    LayoutEntries_Move(-1, 2, &other);
    EXPECT_EQ(LayoutItemTable.entries[4].position, moved.position);
    EXPECT_EQ(other, 3);
}

}  // namespace
