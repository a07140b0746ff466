// Coda, segno and ending marks with the words joined into them, "D.S." texts, and pedal and ornament marks
// on the stave they belong to.
#include "assembly/pagetexts/repeat_texts.h"
#include "assembly/pagetexts/tests/page_texts_test_support.h"

namespace {

using pagetexts_test::PageTextsTest;
using pagetexts_test::Text;

// Runs the readers of repeat, pedal and ornament texts on hand-made pages and checks what they
// leave behind. A test places notes and symbols, fills items, then calls Repeat or Pedal with the
// index of one item. The readers change the shared records in place: the item's text, box and
// kind, the kinds of neighbouring words, and the marks of the note or symbol that takes the mark.
// Calls within one test therefore build on each other, and an item already consumed stays so for
// the next call.
class RepeatTextsTest : public PageTextsTest {
protected:
    // The context holds bare pointers and counts taken at the moment of the call, so it is built
    // anew for each one: assigning items or adding a note afterwards would leave an older context
    // out of date. The argument first is the index of the stave from which the group begins.
    RepeatTextContext Page(int32_t first = 0) {
        RepeatTextContext page;
        page.staves = staves.data();
        page.staveCount = StaveCount();
        page.notes = notes.get();
        page.noteCount = noteCount;
        page.symbols = symbols.get();
        page.symbolCount = symbolCount;
        page.items = items.data();
        page.itemCount = static_cast<int32_t>(items.size());
        page.lines = lines.data();
        page.lineCount = static_cast<int32_t>(lines.size());
        page.first = first;
        return page;
    }
    bool Repeat(int32_t i, int32_t first = 0) { return AttachRepeatText(TextOf(&items[i]), i, Page(first)); }
    bool Pedal(int32_t i) { return AttachPedalOrnamentText(TextOf(&items[i]), i, Page()); }
    std::u16string TextAt(int32_t i) const { return items[i].text; }

    std::vector<TextItem> items;
    std::vector<TextLine> lines;
};

// A true result does not mean that a mark was set: the first two texts return true and yet stay as
// they are. That is why the kinds, the text and the note's mark count are checked too.
TEST_F(RepeatTextsTest, PrintedCodaIsLeftForItsMarkAndDalSegnoNeedsItsWords) {
    Note(505, 517, 0);
    // The bar line ends at 483, just left of the text at 500 and the note at 505, so the text
    // stands at the start of a bar.
    Symbol(48, 480, 483, 0);
    items = {Text<TextItem>(u"To Coda", 500, 340, 600, 380),
             Text<TextItem>(u"D.S. al Coda", 500, 340, 600, 380),
             Text<TextItem>(u"Fine", 500, 340, 600, 380)};
    EXPECT_TRUE(Repeat(0));
    EXPECT_TRUE(Repeat(1));
    EXPECT_FALSE(Repeat(2));
    for (const TextItem& t : items) {
        EXPECT_EQ(t.kind, 0);
    }
    EXPECT_EQ(TextAt(0), u"To Coda");
    EXPECT_EQ(notes[0].markCount, 0);
}

// The gap from "D.S." to "al Coda" is 548 - 540 = 8 px, well within the text height of 40, so they
// join with a space between them. From the joined right edge 620 to "al Fine" it is 80 px, which
// is too far.
TEST_F(RepeatTextsTest, DalSegnoJoinsTheWordsBesideIt) {
    Note(505, 517, 0);
    Symbol(48, 480, 483, 0);
    items = {Text<TextItem>(u"D.S.", 500, 340, 540, 380), Text<TextItem>(u"al Coda", 548, 342, 620, 378),
             Text<TextItem>(u"al Fine", 700, 342, 770, 378)};
    ASSERT_TRUE(Repeat(0));
    EXPECT_EQ(TextAt(0), u"D.S. al Coda");
    EXPECT_EQ(items[0].kind, kTextKindSegno);
    // The box grows with the joined words, so the next gap is measured from 620 and no longer from
    // 540.
    EXPECT_EQ(items[0].right, 620);
    EXPECT_EQ(items[1].kind, kTextKindConsumed);
    EXPECT_EQ(items[2].kind, 0);  // more than a text height away
    ASSERT_EQ(notes[0].markCount, 1);
    EXPECT_EQ(notes[0].marks[0].code, kMarkSegno);
    // The mark refers back to its text by the index in items.
    EXPECT_EQ(notes[0].marks[0].reference, 0);
}

TEST_F(RepeatTextsTest, DalSegnoJoinsStopWithinAShortText) {
    Note(505, 517, 0);
    Symbol(48, 480, 483, 0);
    // "D.S. al" fills 7 units; "dal Fine coda" would take it past 15.
    items = {Text<TextItem>(u"D.S.", 500, 340, 540, 380), Text<TextItem>(u"al", 545, 342, 560, 378),
             Text<TextItem>(u"dal Fine coda", 565, 342, 600, 378)};
    ASSERT_TRUE(Repeat(0));
    EXPECT_EQ(TextAt(0), u"D.S. al");
    EXPECT_EQ(items[2].kind, 0);
}

// The only bar line ends at 203, almost 700 px before the text, so the same "D.S." that is taken
// elsewhere is refused here.
TEST_F(RepeatTextsTest, DalSegnoInTheMiddleOfABarIsNoRepeat) {
    Note(905, 917, 0);
    Symbol(48, 200, 203, 0);
    items = {Text<TextItem>(u"D.S.", 900, 340, 940, 380)};
    EXPECT_FALSE(Repeat(0));
    EXPECT_EQ(notes[0].markCount, 0);
}

TEST_F(RepeatTextsTest, CodaMarkTakesItsPrintedWordsAsItsText) {
    Note(505, 517, 0);
    Symbol(48, 480, 483, 0);
    // The literal is split because a hex escape swallows every hex digit that follows, and the C
    // of CODA is one; the E of ENDING1 needs the same split.
    items = {Text<TextItem>(u"\xFFFF"
                            u"CODA",
                            500, 340, 540, 380, 0, kTextFromEngine),
             Text<TextItem>(u"Coda.", 505, 345, 560, 375), Text<TextItem>(u"To", 470, 345, 495, 375)};
    ASSERT_TRUE(Repeat(0));
    // "Coda." overlaps the mark and "To" ends 5 px before it. Both go into the text in reading
    // order, although "To" comes later in items, and the full stop is dropped.
    EXPECT_EQ(TextAt(0), u"To Coda");
    EXPECT_EQ(items[0].kind, kTextKindCoda);
    EXPECT_EQ(items[1].kind, kTextKindConsumed);
    EXPECT_EQ(items[2].kind, kTextKindConsumed);
    ASSERT_EQ(notes[0].markCount, 1);
    EXPECT_EQ(notes[0].marks[0].code, kMarkCoda);
}

// The number comes from the engine's word, "ENDING1" giving "1". The printed "1." inside the
// mark's box is only consumed, while "2." starts at 700, beyond the right edge of 600, and stays a
// text.
TEST_F(RepeatTextsTest, EndingMarkKeepsItsNumberAndConsumesTheReadNumber) {
    Note(505, 517, 0);
    Symbol(48, 480, 483, 0);
    items = {Text<TextItem>(u"\xFFFF"
                            u"ENDING1",
                            500, 340, 600, 380, 0, kTextFromEngine),
             Text<TextItem>(u"1.", 505, 345, 520, 375), Text<TextItem>(u"2.", 700, 345, 720, 375),
             Text<TextItem>(u"\xFFFF"
                            u"SEGNO",
                            500, 340, 600, 380, 0, kTextFromEngine)};
    ASSERT_TRUE(Repeat(0));
    EXPECT_EQ(TextAt(0), u"1");
    EXPECT_EQ(items[0].kind, kTextKindEnding);
    EXPECT_EQ(items[1].kind, kTextKindConsumed);
    EXPECT_EQ(items[2].kind, 0);
    EXPECT_EQ(notes[0].marks[0].code, kMarkEnding);
    // The segno stands in the same place and goes to the same note, so its mark is appended as the
    // second one. With no printed words of its own to take, its text ends up empty.
    ASSERT_TRUE(Repeat(3));
    EXPECT_EQ(items[3].kind, kTextKindSegno);
    EXPECT_EQ(TextAt(3), u"");
    EXPECT_EQ(notes[0].marks[1].code, kMarkSegno);
}

TEST_F(RepeatTextsTest, MarkOfAnEarlierSystemIsLeftForItsGroup) {
    Note(505, 517, 0);
    Symbol(48, 480, 483, 0);
    items = {
        Text<TextItem>(u"\xFFFF"
                       u"CODA",
                       500, 340, 540, 380, 0, kTextFromEngine)};
    // The group starts at stave 2, the top stave of the second system, but the mark stands above
    // stave 0. It is reported as dealt with and left untouched, so that the call for its own group
    // can still take it.
    EXPECT_TRUE(Repeat(0, 2));
    EXPECT_EQ(items[0].kind, 0);
    EXPECT_EQ(notes[0].markCount, 0);
}

// The words stand 10 px below the first stave and 120 px above the second. By distance both would
// go to the first, but the trill goes to the second: the sort of mark decides the stave.
TEST_F(RepeatTextsTest, PedalMarksGoUnderTheirStaveAndOrnamentsOverTheirs) {
    Note(505, 517, 0);
    Note(505, 517, 1);
    // Both words stand between the two staves of the first system.
    items = {Text<TextItem>(u"\xFFFE"
                            u"PEDALRELEASE",
                            500, 450, 540, 480, 0, kTextFromEngine),
             Text<TextItem>(u"\xFFFE"
                            u"TRILL",
                            500, 450, 540, 480, 0, kTextFromEngine),
             Text<TextItem>(u"\xFFFE"
                            u"SOMETHING",
                            500, 450, 540, 480, 0, kTextFromEngine)};
    ASSERT_TRUE(Pedal(0));
    EXPECT_EQ(items[0].kind, 51);
    EXPECT_EQ(TextAt(0), u"");
    ASSERT_EQ(notes[0].markCount, 1);
    EXPECT_EQ(notes[0].marks[0].code, kMarkPedalRelease);
    // The mark keeps the box of its text, not that of the note.
    EXPECT_EQ(notes[0].marks[0].left, 500);
    EXPECT_EQ(notes[0].marks[0].bottom, 480);
    ASSERT_TRUE(Pedal(1));
    EXPECT_EQ(items[1].kind, 53);
    ASSERT_EQ(notes[1].markCount, 1);
    EXPECT_EQ(notes[1].marks[0].code, kMarkTrill);
    // An unknown engine word is still accepted, with the general kind 50 in place of a kind of its
    // own.
    ASSERT_TRUE(Pedal(2));
    EXPECT_EQ(items[2].kind, 50);
}

// The mark's box overlaps both words. The short "Pd" is consumed along with the mark, the longer
// "Ped. sim." stays a text, and the note gets nothing.
TEST_F(RepeatTextsTest, PedalMarkOverAPrintedWordGivesWayToIt) {
    Note(505, 517, 0);
    items = {Text<TextItem>(u"\xFFFE"
                            u"PEDALENGAGE",
                            500, 450, 540, 480, 0, kTextFromEngine),
             Text<TextItem>(u"Pd", 500, 452, 530, 478), Text<TextItem>(u"Ped. sim.", 500, 452, 600, 478)};
    EXPECT_TRUE(Pedal(0));
    EXPECT_EQ(items[0].kind, kTextKindConsumed);
    EXPECT_EQ(items[1].kind, kTextKindConsumed);
    EXPECT_EQ(items[2].kind, 0);
    EXPECT_EQ(notes[0].markCount, 0);
}

// On a real page the engine reads a lyric hyphen as a pedal line; the short syllable it overlaps ("la-",
// already on its note) stays, and the mark gives way. A word not yet read as a syllable is still taken.
TEST_F(RepeatTextsTest, PedalMarkOverASyllableGivesWayToIt) {
    Note(505, 517, 0);
    items = {Text<TextItem>(u"\xFFFE"
                            u"PEDALVARIABLE",
                            527, 464, 541, 467, 0, kTextFromEngine),
             Text<TextItem>(u"la-", 434, 421, 541, 492),
             Text<TextItem>(u"\xFFFE"
                            u"PEDALVARIABLE",
                            527, 464, 541, 467, 0, kTextFromEngine)};
    items[1].kind = kTextKindLyric;
    EXPECT_TRUE(Pedal(0));
    EXPECT_EQ(items[0].kind, kTextKindConsumed);
    EXPECT_EQ(items[1].kind, kTextKindLyric);
    EXPECT_EQ(TextAt(1), u"la-");
    EXPECT_EQ(notes[0].markCount, 0);
    // Item 2 repeats the mark because item 0 is already consumed. The word's box is unchanged, so
    // its kind alone turns the outcome round.
    items[1].kind = 0;
    EXPECT_TRUE(Pedal(2));
    EXPECT_EQ(items[1].kind, kTextKindConsumed);
}

// A flat pedal line of the engine on a row of syllables is a sign of the lyrics. Between a syllable and
// a word ("Tra - ra!") it is their hyphen: the left syllable takes it, once. Beside a syllable, or low
// inside one, it is consumed all the same (the full stop of a verse number "1." read as a page number).
// Standing upright, read as an ornament, or with no syllable beside it, it is no sign of the lyrics.
TEST_F(RepeatTextsTest, PedalLineOnARowOfSyllablesIsASignOfTheLyrics) {
    // One note stands near each word, so a mark that landed on either of them would be noticed.
    Note(505, 517, 0);
    Note(705, 717, 0);
    const struct {
        std::u16string word, left;
        uint8_t leftKind;
        int leftRight;
        std::u16string right;
        uint8_t rightKind;
        // The engine's box is always 620 to 634 wide, so these heights decide whether it is flat:
        // 464 to 467 is a line, 450 to 480 is upright. At 474 to 478 it lies low inside "Tralala",
        // which reaches to 650.
        int top, bottom;
        bool consumed;
        // The left word after the call. "Tra" becomes "Tra-", "la-" gets no second hyphen, and an
        // empty right word gives none at all.
        std::u16string after;
    } cases[] = {
        {u"PEDALVARIABLE", u"Tra", kTextKindLyric, 560, u"ra!", kTextKindLyric, 464, 467, true, u"Tra-"},
        {u"PEDALVARIABLE", u"la-", kTextKindLyric, 560, u"li", kTextKindLyric, 464, 467, true, u"la-"},
        {u"PEDALENGAGE", u"Tra", kTextKindLyric, 560, u"ra!", 0, 464, 467, true, u"Tra-"},
        {u"PEDALVARIABLE", u"Tra", kTextKindLyric, 560, u"", kTextKindLyric, 464, 467, true, u"Tra"},
        {u"PEDALVARIABLE", u"1.", kTextKindPageNumber, 560, u"This", kTextKindLyric, 460, 469, true, u"1."},
        {u"PEDALVARIABLE", u"1.", kTextKindPageNumber, 560, u"This", 0, 460, 469, false, u"1."},
        {u"PEDALVARIABLE", u"Tralala", kTextKindLyric, 650, u"", 0, 474, 478, true, u"Tralala"},
        {u"PEDALVARIABLE", u"Tra", kTextKindLyric, 560, u"ra!", kTextKindLyric, 450, 480, false, u"Tra"},
        {u"TRILL", u"Tra", kTextKindLyric, 560, u"ra!", kTextKindLyric, 464, 467, false, u"Tra"},
    };
    for (const auto& c : cases) {
        items = {Text<TextItem>(c.left, 480, 440, c.leftRight, 480, c.leftKind),
                 Text<TextItem>(c.right, 690, 440, 760, 480, c.rightKind),
                 Text<TextItem>(u"\xFFFE" + c.word, 620, c.top, 634, c.bottom, 0, kTextFromEngine)};
        // The items are rebuilt for each case but the notes are not, so marks left by a case that
        // is not consumed have to be cleared.
        notes[0].markCount = notes[1].markCount = 0;
        const std::string name(c.word.begin(), c.word.end());
        // The result is ignored on purpose: the cases differ in whether the item is consumed,
        // which its kind shows.
        Pedal(2);
        EXPECT_EQ(items[2].kind == kTextKindConsumed, c.consumed) << name << " " << int(c.leftKind);
        EXPECT_EQ(TextAt(0), c.after) << name;
        if (c.consumed) {
            EXPECT_EQ(notes[0].markCount + notes[1].markCount, 0) << name;
        }
    }
}

// The mark spans 500 to 540, right over the first note, but that note's list is full, so the mark
// goes to the next note at 560 and the full count stays unchanged.
TEST_F(RepeatTextsTest, ANoteWithoutRoomPassesTheMarkOn) {
    NoteRecord& full = Note(505, 517, 0);
    full.markCount = kMaxMarks;
    Note(560, 572, 0);
    items = {
        Text<TextItem>(u"\xFFFE"
                       u"TRILL",
                       500, 340, 540, 380, 0, kTextFromEngine)};
    ASSERT_TRUE(Pedal(0));
    EXPECT_EQ(notes[1].markCount, 1);
    EXPECT_EQ(full.markCount, kMaxMarks);
}

TEST_F(RepeatTextsTest, WrittenMarksInTheHandwritingMode) {
    RecogScale.HandwritingPass = true;
    RecogScale.handwriting = HandwritingPageContext{2480, 3508, 300};
    Note(600, 612, 0);
    Symbol(1, 500, 530, 0);  // a clef nearer the pedal release than the note
    TextItem release = Text<TextItem>(
        u"\xFFFE"
        u"PEDALRELEASE",
        505, 450, 525, 480);
    // The class byte is all that tells this item from the printed one below, where it stays 0. It
    // has to be set before the list is built, since items takes copies.
    release.classByte = 51;
    TextItem printed = Text<TextItem>(
        u"\xFFFE"
        u"PEDALRELEASE",
        505, 450, 525, 480);
    TextItem coda = Text<TextItem>(
        u"\xFFFF"
        u"CODA",
        590, 340, 630, 380);
    coda.classByte = 19;
    items = {release, printed, coda, Text<TextItem>(u"D.S.", 590, 340, 630, 380)};
    EXPECT_FALSE(Pedal(1));  // printed words are not read in the handwriting mode
    ASSERT_TRUE(Pedal(0));
    ASSERT_EQ(symbols[0].markCount, 1);
    // Marks on a symbol name their sort in kind, where marks on a note use code.
    EXPECT_EQ(symbols[0].marks[0].kind, kMarkPedalRelease);
    // "D.S." has no class byte and so counts as printed: it is refused just like the printed pedal
    // word.
    EXPECT_FALSE(Repeat(3));
    ASSERT_TRUE(Repeat(2));  // no bar line needed for a written coda
    EXPECT_EQ(items[2].kind, kTextKindCoda);
    EXPECT_EQ(notes[0].markCount, 1);
}

}  // namespace
