// Page numbers, bar numbers and tuplet numbers: what reads as a number, where it must stand and which
// note takes it.
#include "assembly/pagetexts/number_texts.h"
#include "assembly/pagetexts/tests/page_texts_test_support.h"

namespace {

using pagetexts_test::PageTextsTest;
using pagetexts_test::Text;

class NumberTextsTest : public PageTextsTest {
protected:
    // The text read as a tuplet number over a lone note at 500-510 on the first stave.
    bool ReadOverOneNote(TextItem& t) {
        noteCount = 0;
        Note(500, 510, 0);
        return ReadTupletNumber(&t, staves.data(), StaveCount(), notes.get(), noteCount, 0, 1);
    }
};

TEST_F(NumberTextsTest, PageNumberIsAShortNumberOutsideTheStaves) {
    const struct {
        std::u16string text;
        int top, height;
        bool read;
    } cases[] = {
        {u"12", 100, 30, true},
        {u"- 12 -", 100, 30, true},           // four other units
        {u"Page 12 of the", 100, 30, false},  // too many other units
        {u"S", 1400, 30, true},               // a look-alike digit
        {u"- S -", 1400, 30, true},           // standing alone between dashes
        {u"Suite", 100, 30, false},           // a word whose look-alike is no number
        {u"Dances", 100, 30, false},
        {u"p. 5", 100, 30, true},  // a written digit beside letters
        {u"l5", 100, 30, true},    // a written digit beside a look-alike
        {u"0", 100, 30, false},
        {u"9999", 100, 30, true},
        {u"12345", 100, 30, false},
        {u"123456789012345", 100, 30, false},  // never overflows
        {u"1234567890123456", 100, 30, false},
        {u"abc", 100, 30, false},
        {u"12", 100, 14, false},  // shorter than a twentieth of an inch
        {u"12", 700, 30, false},  // between the staves
    };
    for (const auto& c : cases) {
        TextLine line = Text<TextLine>(c.text, 40, c.top, 80, c.top + c.height);
        EXPECT_EQ(ReadPageNumber(TextOf(&line), staves.data(), StaveCount(), true), c.read)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(line.kind, c.read ? kTextKindPageNumber : 0);
    }
}

TEST_F(NumberTextsTest, PageNumberStyleIsItsDistanceFromTheNearerEdge) {
    TextItem left = Text<TextItem>(u"3", 40, 100, 60, 130);
    TextItem right = Text<TextItem>(u"4", 2400, 100, 2455, 130);
    EXPECT_TRUE(ReadPageNumber(TextOf(&left), staves.data(), StaveCount(), false));
    EXPECT_TRUE(ReadPageNumber(TextOf(&right), staves.data(), StaveCount(), false));
    EXPECT_EQ(left.style, 40);
    EXPECT_EQ(right.style, 25);
    EXPECT_EQ(left.kind, 0);  // decided only in the last group
    TextItem engine = Text<TextItem>(u"3", 40, 100, 60, 130, 0, kTextFromEngine);
    EXPECT_FALSE(ReadPageNumber(TextOf(&engine), staves.data(), StaveCount(), true));
}

TEST_F(NumberTextsTest, BarNumberGoesToTheNoteBeforeItAtABarLineOrTheStaveStart) {
    Note(300, 312, 0);
    Note(500, 512, 0);
    Note(505, 517, 1);
    Symbol(48, 488, 491, 0);
    // Over the bar line at 490: the note at 500 is the nearest left of the text's left x 505.
    TextItem n = Text<TextItem>(u"1O", 505, 350, 530, 380);
    EXPECT_TRUE(ReadBarNumber(TextOf(&n), staves.data(), StaveCount(), notes.get(), noteCount, 0, 7,
                              symbols.get(), symbolCount));
    EXPECT_EQ(std::u16string(n.text), u"10");
    EXPECT_EQ(n.kind, kTextKindConsumed);
    ASSERT_EQ(notes[1].markCount, 1);
    EXPECT_EQ(notes[1].marks[0].code, kMarkBarNumber);
    EXPECT_EQ(notes[1].marks[0].reference, 7);
    // At the stave's start no bar line is needed; with no note to its left the leftmost note takes it.
    TextItem start = Text<TextItem>(u"5", 110, 350, 130, 380);
    EXPECT_TRUE(ReadBarNumber(TextOf(&start), staves.data(), StaveCount(), notes.get(), noteCount, 0, 8,
                              symbols.get(), symbolCount));
    EXPECT_EQ(notes[0].markCount, 1);
}

TEST_F(NumberTextsTest, BarNumberRefusals) {
    Note(300, 312, 0);
    Note(900, 912, 0);
    Symbol(48, 200, 203, 0);
    const struct {
        std::u16string text;
        int left, top, first;
    } cases[] = {
        {u"12", 900, 350, 0},     // mid-bar, away from every bar line and the stave's start
        {u"12345", 110, 350, 0},  // too large
        {u"12a", 110, 350, 0},    // not all digits
        {u"12", 110, 410, 0},     // beside the stave, not above it
        {u"12", 110, 350, 2},     // its stave belongs to another group
        {u"12", 110, 150, 0},     // too far above
    };
    for (const auto& c : cases) {
        TextItem t = Text<TextItem>(c.text, c.left, c.top, c.left + 30, c.top + 30);
        EXPECT_FALSE(ReadBarNumber(TextOf(&t), staves.data(), StaveCount(), notes.get(), noteCount, c.first,
                                   1, symbols.get(), symbolCount))
            << std::string(c.text.begin(), c.text.end()) << " at " << c.left;
        EXPECT_EQ(t.kind, 0);
    }
}

TEST_F(NumberTextsTest, TupletNumberBetweenGrandStaffStavesCountsTheSecondStaveOneGapFarther) {
    // The text (centre y 550) lies nearest the lower stave S, and nearer the middle between S's top line
    // and the upper stave's bottom line than S's centre: notes of the upper stave count 10 px farther.
    const struct {
        int upperOffset, lowerOffset;
        int chosen;
    } cases[] = {{3, 10, 1}, {3, 15, 0}, {0, 9, 1}};
    for (const auto& c : cases) {
        noteCount = 0;
        Note(500 + c.upperOffset, 510 + c.upperOffset, 0);
        Note(500 + c.lowerOffset, 510 + c.lowerOffset, 1);
        TextItem t = Text<TextItem>(u"b3", 495, 540, 515, 560);
        ASSERT_TRUE(ReadTupletNumber(&t, staves.data(), StaveCount(), notes.get(), noteCount, 0, 4));
        EXPECT_EQ(std::u16string(t.text), u"3");
        EXPECT_EQ(t.kind, kTextKindTuplet);
        EXPECT_EQ(notes[c.chosen].markCount, 1) << c.upperOffset << " " << c.lowerOffset;
        EXPECT_EQ(notes[c.chosen].marks[0].code, kMarkTupletNumber);
        EXPECT_EQ(notes[1 - c.chosen].markCount, 0);
    }
}

TEST_F(NumberTextsTest, TupletNumberRefusals) {
    Note(500, 510, 0);
    const struct {
        std::u16string text;
        int top, bottom, left;
        uint8_t flags;
        int width = 15;
    } cases[] = {
        {u"10", 360, 380, 495, 0},     // beyond 9
        {u"3", 330, 380, 495, 0, 30},  // taller than four gaps, and wider than a tuplet's figure
        {u"33", 330, 380, 495, 0},     // taller than four gaps, and more than one figure
        {u"3", 360, 380, 700, 0},      // over no note
        {u"3", 360, 380, 495, 1},      // the engine's own reading
        {u"3x", 360, 380, 495, 0},     // not all digits
        {u"3", 100, 120, 495, 0},      // too far from every stave
    };
    for (const auto& c : cases) {
        TextItem t = Text<TextItem>(c.text, c.left, c.top, c.left + c.width, c.bottom, 0, c.flags);
        EXPECT_FALSE(ReadTupletNumber(&t, staves.data(), StaveCount(), notes.get(), noteCount, 0, 1))
            << std::string(c.text.begin(), c.text.end()) << " " << c.top;
    }
    EXPECT_EQ(notes[0].markCount, 0);
}

// A text's box is as tall as its line: a tuplet's figure read in one line with a dynamic beside it stands in
// a box taller than four gaps. A single figure as narrow as a tuplet's is still the tuplet's number.
TEST_F(NumberTextsTest, ANarrowFigureInATallLineIsATupletNumber) {
    TextItem t = Text<TextItem>(u"3", 495, 330, 510, 380, 0, 0);
    EXPECT_TRUE(ReadOverOneNote(t));
    EXPECT_EQ(t.kind, kTextKindTuplet);
}

TEST_F(NumberTextsTest, TupletNumberBetweenTheHooksOfAShortBracketLosesThem) {
    // The hooks of a bracket as short as its note touch the number and are read as strokes at its ends.
    const struct {
        std::u16string text, number;
    } read[] = {{u"13|", u"3"}, {u"16,", u"6"}, {u"13{", u"3"}, {u"131", u"3"}, {u"[5]", u"5"}};
    for (const auto& c : read) {
        TextItem t = Text<TextItem>(c.text, 495, 360, 515, 380);
        ASSERT_TRUE(ReadOverOneNote(t)) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(std::u16string(t.text), c.number);
        EXPECT_EQ(notes[0].markCount, 1);
    }
    // A stroke at one end only, a one or a count of 10 or more between strokes, or another letter stays
    // no tuplet number.
    for (const std::u16string text : {u"13", u"3|", u"111", u"1310", u"x3|", u"13x"}) {
        TextItem t = Text<TextItem>(text, 495, 360, 515, 380);
        EXPECT_FALSE(ReadOverOneNote(t)) << std::string(text.begin(), text.end());
    }
}

TEST_F(NumberTextsTest, TupletNumberReadWithItsBracketsPiecesIsItsDigit) {
    // A bracket's line and hooks beside the number are read as letters, dashes and digits, and make the text
    // wider than a number of its units would be: 60 pixels by 30 here.
    const struct {
        std::u16string text, number;
    } read[] = {
        {u"L34", u"3"},          {u"r35", u"3"}, {u"3-", u"3"},  {u"u34", u"3"},   {u"L3H", u"3"},
        {u"374", u"3"},          {u"37", u"3"},  {u"r54", u"5"}, {u"wu 34", u"3"}, {u"-6-", u"6"},
        {u"Lg", u"3"},           {u"ug", u"3"},  {u"Lg4", u"3"}, {u"Lg!", u"3"},   {u"\u20143\u2014", u"3"},
        {u"\u20135\u2013", u"5"}};
    for (const auto& c : read) {
        TextItem t = Text<TextItem>(c.text, 475, 355, 535, 385);
        ASSERT_TRUE(ReadOverOneNote(t)) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(std::u16string(t.text), c.number);
        EXPECT_EQ(t.kind, kTextKindTuplet);
        EXPECT_EQ(notes[0].markCount, 1);
    }
    // A bracket as short as a crotchet and a quaver: 38 pixels by 30.
    TextItem narrow = Text<TextItem>(u"r34", 485, 355, 523, 385);
    EXPECT_TRUE(ReadOverOneNote(narrow));
    EXPECT_EQ(std::u16string(narrow.text), u"3");
    // A first digit that a right hook is also read as, a unit that is no bracket piece, two digits as wide
    // as two digits are, a "g" after two letters ("rug") or before any, or no digit at all stays no tuplet
    // number.
    const struct {
        std::u16string text;
        int width;
    } refused[] = {{u"74", 60}, {u"54", 60}, {u"L3x", 60}, {u"x34", 60},
                   {u"34", 36}, {u"L-", 60}, {u"rug", 60}, {u"gH", 60}};
    for (const auto& c : refused) {
        TextItem t = Text<TextItem>(c.text, 475, 355, 475 + c.width, 385);
        EXPECT_FALSE(ReadOverOneNote(t)) << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(NumberTextsTest, TupletNumberOverNoNoteGoesToTheNearerNoteBesideIt) {
    // A crotchet and a quaver under a bracket, or a quaver, a rest and a quaver: the number at 522-532
    // overlaps neither note; the notes beside it lie at most two gaps (20 px) away.
    const struct {
        int secondLeft, secondValue;
        int16_t between;  // the symbol kind between the notes, 0 for none
        int chosen;       // -1: not read
    } cases[] = {
        {540, 4, 0, 1},    // the right note's centre is the nearer
        {546, 4, 0, 0},    // now the left note's is
        {554, 4, 0, -1},   // the right note lies more than two gaps away
        {540, 4, 48, -1},  // a bar line between the two: a bar number's place
        {540, 5, 0, -1},   // two crotchets with nothing between them are no tuplet of their own
        {540, 5, 69, 1},   // notes of one value with a rest between them
    };
    for (const auto& c : cases) {
        noteCount = 0;
        symbolCount = 0;
        Note(500, 510, 0).value = 5;
        Note(c.secondLeft, c.secondLeft + 10, 0).value = c.secondValue;
        if (c.between != 0) {
            Symbol(static_cast<uint16_t>(c.between), 525, 530, 0);
        }
        TextItem t = Text<TextItem>(u"3", 522, 360, 532, 380);
        EXPECT_EQ(ReadTupletNumber(&t, staves.data(), StaveCount(), notes.get(), noteCount, 0, 1,
                                   symbols.get(), symbolCount),
                  c.chosen >= 0)
            << c.secondLeft << " " << c.between;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(notes[i].markCount, i == c.chosen ? 1 : 0) << c.secondLeft << " " << c.between;
        }
    }
    // A beam's number over its middle, between two of its semiquavers: the nearer takes it. Unbeamed, two
    // semiquavers with nothing between them are no tuplet of their own.
    for (const bool beamed : {true, false}) {
        noteCount = 0;
        symbolCount = 0;
        for (const int left : {500, 540}) {
            NoteRecord& n = Note(static_cast<int16_t>(left), static_cast<int16_t>(left + 10), 0);
            n.value = 3;
            n.beamFlags[0] = beamed ? 1 : 0;
        }
        TextItem t = Text<TextItem>(u"5", 522, 360, 532, 380);
        EXPECT_EQ(ReadTupletNumber(&t, staves.data(), StaveCount(), notes.get(), noteCount, 0, 1,
                                   symbols.get(), symbolCount),
                  beamed);
        EXPECT_EQ(notes[1].markCount, beamed ? 1 : 0);
    }
}

TEST_F(NumberTextsTest, WrittenTupletNumberMayNotStandLeftOfItsFirstNote) {
    RecogScale.HandwritingPass = true;
    RecogScale.HandwrittenPage = true;
    RecogScale.handwriting = HandwritingPageContext{2480, 3508, 300};
    Note(500, 510, 0);
    Note(600, 610, 0);
    TextItem ten = Text<TextItem>(u"10", 560, 360, 580, 380);
    ten.classByte = kTextClassLyric;
    EXPECT_TRUE(ReadTupletNumber(&ten, staves.data(), StaveCount(), notes.get(), noteCount, 0, 2));
    EXPECT_EQ(notes[1].markCount, 1);
    TextItem early = Text<TextItem>(u"3", 480, 360, 490, 380);
    early.classByte = kTextClassLyric;
    EXPECT_FALSE(ReadTupletNumber(&early, staves.data(), StaveCount(), notes.get(), noteCount, 0, 3));
    TextItem read = Text<TextItem>(u"3", 480, 360, 490, 380);
    EXPECT_FALSE(ReadTupletNumber(&read, staves.data(), StaveCount(), notes.get(), noteCount, 0, 3));
}

TEST(SmallNumber, StopsPastTheLargestPrintedNumber) {
    EXPECT_EQ(SmallNumberOf(u"0042", 4), 42);
    EXPECT_EQ(SmallNumberOf(u"9999", 4), 9999);
    EXPECT_EQ(SmallNumberOf(u"10000", 5), -1);
    EXPECT_EQ(SmallNumberOf(u"999999999999999", 15), -1);
}

}  // namespace
