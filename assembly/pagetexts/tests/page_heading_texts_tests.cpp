// Titles, credits by their place on the page, copyright notices and page foot texts, and how a copyright
// or foot text takes in what stands below it.
#include "assembly/pagetexts/page_heading_texts.h"
#include "assembly/pagetexts/tests/page_texts_test_support.h"
#include "assembly/texts/word_lists.h"

namespace {

using pagetexts_test::PageTextsTest;
using pagetexts_test::Text;

using HeadingTextsTest = PageTextsTest;

// The table keeps the text's left and right sides fixed and varies its letters, its bottom edge
// and the engine flag. "A1b" passes although one of its three units is a digit, while "ab" fails;
// "IV" and "(IX" pass as numerals despite their two letters. In the last entry the hex escape ends
// before the L, because L is no hex digit; a word starting with A to F there would be swallowed by
// it.
TEST_F(HeadingTextsTest, TitleNeedsThreeLettersOrARomanNumeralAndStandsAboveTheMusic) {
    const struct {
        std::u16string text;
        int bottom;
        bool engine;
        bool read;
    } cases[] = {
        {u"Sonata", 300, false, true},    {u"ab", 300, false, false},     {u"IV", 300, false, true},
        {u"(IX", 300, false, true},       {u"y", 300, false, false},      {u"", 300, false, false},
        {u"A1b", 300, false, true},       {u"Sonata", 420, false, false}, {u"Sonata", 300, true, false},
        {u"\x0FLargo", 300, false, true},
    };
    for (const auto& c : cases) {
        // The top follows the bottom, so each box is 80 high and a refusal cannot come from a
        // change in height.
        TextLine line = Text<TextLine>(c.text, 500, c.bottom - 80, 1500, c.bottom, 0, c.engine ? 1 : 0);
        EXPECT_EQ(ReadTitleText(TextOf(&line), staves.data(), StaveCount(), true), c.read)
            << std::string(c.text.begin(), c.text.end());
        // A refused text must keep kind 0, so the kind is checked for both outcomes.
        EXPECT_EQ(line.kind, c.read ? kTextKindTitle : 0);
    }
}

// The return value says that the text reads as a title; the kind says what became of it. Held
// back, consumed and title therefore all come with true.
TEST_F(HeadingTextsTest, TitleWaitsForTheLastGroupAndObeysItsSwitch) {
    TextItem early = Text<TextItem>(u"Sonata", 500, 200, 1500, 300);
    EXPECT_TRUE(ReadTitleText(TextOf(&early), staves.data(), StaveCount(), false));
    EXPECT_EQ(early.kind, kTextKindHeldBack);
    ReadingSettings.readTextType[kSwitchTitles] = 0;
    TextItem off = Text<TextItem>(u"Sonata", 500, 200, 1500, 300);
    EXPECT_TRUE(ReadTitleText(TextOf(&off), staves.data(), StaveCount(), true));
    EXPECT_EQ(off.kind, kTextKindConsumed);
    // The title switch is still off here. With the switch alone the call returned true, so the
    // false below comes from the handwriting pass, which refuses the text outright.
    RecogScale.HandwritingPass = true;
    TextItem written = Text<TextItem>(u"Sonata", 500, 200, 1500, 300);
    EXPECT_FALSE(ReadTitleText(TextOf(&written), staves.data(), StaveCount(), true));
}

// The page is 2480 wide, so a text from 100 to 700 has margins of 100 and 1780, a ratio of 17.8,
// and counts as a lyricist. The table fixes ratio 1 as no credit and ratio 10 as one, but not the
// limit between them. A margin of 0 must still give an answer, so the ratio needs care with a zero
// divisor.
TEST_F(HeadingTextsTest, CreditsAtAMarginAreComposerOrLyricist) {
    const struct {
        int left, right;
        bool composer, lyricist;
    } cases[] = {
        {1800, 2300, true, false},   // left margin 1,800 against 180 on the right: ratio 10
        {1000, 1480, false, false},  // centred
        {100, 700, false, true},     // right margin 1,780 against 100
        {0, 300, false, true},       // no left margin at all
        {2000, 2480, true, false},   // no right margin at all
    };
    for (const auto& c : cases) {
        TextLine composer = Text<TextLine>(u"J. Brahms", c.left, 300, c.right, 350);
        EXPECT_EQ(ReadComposerByPosition(TextOf(&composer), staves.data(), StaveCount(), true), c.composer)
            << c.left;
        EXPECT_EQ(composer.kind, c.composer ? kTextKindComposer : 0);
        // A second text is built because the composer reader may already have set the kind of the
        // first.
        TextLine lyricist = Text<TextLine>(u"J. Brahms", c.left, 300, c.right, 350);
        EXPECT_EQ(ReadLyricistByPosition(TextOf(&lyricist), staves.data(), StaveCount(), true), c.lyricist)
            << c.left;
        EXPECT_EQ(lyricist.kind, c.lyricist ? kTextKindLyricist : 0);
    }
    // Before the last group the composer keeps its kind and the lyricist is held back.
    TextItem composer = Text<TextItem>(u"Brahms", 1800, 300, 2300, 350);
    EXPECT_TRUE(ReadComposerByPosition(TextOf(&composer), staves.data(), StaveCount(), false));
    EXPECT_EQ(composer.kind, 0);
    TextItem lyricist = Text<TextItem>(u"Goethe", 100, 300, 700, 350);
    EXPECT_TRUE(ReadLyricistByPosition(TextOf(&lyricist), staves.data(), StaveCount(), false));
    EXPECT_EQ(lyricist.kind, kTextKindHeldBack);
    // Too few letters, or below the first stave's top line.
    TextItem two = Text<TextItem>(u"J.B", 1800, 300, 2300, 350);
    // Three units but two letters: the full stop does not count. The box is the one accepted for
    // "Brahms" above, so the letters alone decide.
    EXPECT_FALSE(ReadComposerByPosition(TextOf(&two), staves.data(), StaveCount(), true));
    TextItem low = Text<TextItem>(u"Brahms", 1800, 380, 2300, 410);
    EXPECT_FALSE(ReadComposerByPosition(TextOf(&low), staves.data(), StaveCount(), true));
}

// Each bracketed form shrinks from three units to one sign, so the rest of the text moves up:
// "Text (cj 2001" loses two units. The third entry shows that the replacement does not stop after
// the first sign.
TEST_F(HeadingTextsTest, BracketedCAndAtSignMakeACopyrightUnderTheLastStave) {
    const struct {
        std::u16string text;
        int top;
        bool read;
        std::u16string after;
    } cases[] = {
        {u"(C) 1999 Y. Z.", 1300, true, u"\u00A9 1999 Y. Z."},
        {u"Text (cj 2001", 1300, true, u"Text \u00A9 2001"},
        {u"@ 2001 (\u0106)", 1300, true, u"\u00A9 2001 \u00A9"},
        {u"(C) 1999", 1200, false, u"(C) 1999"},  // beside the last stave
        {u"Fine", 1300, false, u"Fine"},
    };
    for (const auto& c : cases) {
        TextLine line = Text<TextLine>(c.text, 200, c.top, 1200, c.top + 40);
        EXPECT_EQ(ReadCopyrightText(TextOf(&line), staves.data(), StaveCount(), true), c.read);
        // The text is compared for refused entries too: a refusal must leave "(C) 1999" as it was.
        EXPECT_EQ(std::u16string(line.text), c.after);
        EXPECT_EQ(line.kind, c.read ? kTextKindCopyright : 0);
    }
    // Before the last group the answer is true, but neither kind nor text changes, so a later call
    // still finds the brackets to read.
    TextItem early = Text<TextItem>(u"(C) 1999", 200, 1300, 1200, 1340);
    EXPECT_TRUE(ReadCopyrightText(TextOf(&early), staves.data(), StaveCount(), false));
    EXPECT_EQ(early.kind, 0);
    EXPECT_EQ(std::u16string(early.text), u"(C) 1999");
    ReadingSettings.readTextType[kSwitchCopyrights] = 0;
    TextItem off = Text<TextItem>(u"(C) 1999", 200, 1300, 1200, 1340);
    EXPECT_TRUE(ReadCopyrightText(TextOf(&off), staves.data(), StaveCount(), true));
    EXPECT_EQ(off.kind, kTextKindConsumed);
    // With the switch off the text is consumed without the sign being put in.
    EXPECT_EQ(std::u16string(off.text), u"(C) 1999");
}

// Whole words are matched: "Texts" is not "Text" and "Musical" is not "Music". The end of the text
// closes a word as well as a space does.
TEST_F(HeadingTextsTest, CreditWordsMakeALyricistBeforeAComposer) {
    // The words are separated by zeros, and the literal adds one more at its end. sizeof counts
    // them all, 6 + 10 + 1 = 17 bytes here, where strlen would stop at 5. A word starting with a
    // digit from 0 to 7 would be taken into the octal escape before it.
    const char composers[] = "Music\0Komponist\0";
    const char lyricists[] = "Words\0Text\0";
    TextWordList_Set(kWordListComposer, reinterpret_cast<const uint8_t*>(composers), sizeof composers);
    TextWordList_Set(kWordListLyricist, reinterpret_cast<const uint8_t*>(lyricists), sizeof lyricists);
    const struct {
        std::u16string text;
        uint8_t kind;
    } cases[] = {
        {u"Music by J. Brahms", kTextKindComposer},
        {u"Words by Goethe", kTextKindLyricist},
        {u"Words and Music", kTextKindLyricist},
        {u"Music: J. Brahms", 0},  // a colon does not end a credit word
        {u"music by Brahms", 0},   // case counts
        {u"Texts, Komponist", kTextKindComposer},
        {u"Musical", 0},
        {u"Text", kTextKindLyricist},
    };
    for (const auto& c : cases) {
        TextLine line = Text<TextLine>(c.text, 200, 300, 900, 340);
        EXPECT_EQ(ReadCreditWords(TextOf(&line), staves.data(), StaveCount(), true), c.kind != 0)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(line.kind, c.kind);
    }
    TextItem early = Text<TextItem>(u"Words", 200, 300, 900, 340);
    EXPECT_TRUE(ReadCreditWords(TextOf(&early), staves.data(), StaveCount(), false));
    EXPECT_EQ(early.kind, kTextKindHeldBack);
    // Unlike a title, a lyricist that is switched off does not consume the text: the search goes
    // on to the composer words, and "Music" decides.
    ReadingSettings.readTextType[kSwitchLyricists] = 0;
    TextItem both = Text<TextItem>(u"Words, Music", 200, 300, 900, 340);
    EXPECT_TRUE(ReadCreditWords(TextOf(&both), staves.data(), StaveCount(), true));
    EXPECT_EQ(both.kind, kTextKindComposer);
    // "Music" is a composer word, so the lyricist switch, still off, plays no part in the refusal
    // below; the emptied lists do.
    TextWordLists_Free();
    TextItem none = Text<TextItem>(u"Music", 200, 300, 900, 340);
    EXPECT_FALSE(ReadCreditWords(TextOf(&none), staves.data(), StaveCount(), true));
}

// None of these texts holds a bracketed C or an at sign, so the wording or the finished sign must
// be enough by itself.
TEST_F(HeadingTextsTest, CopyrightWordsFromTheMessageTables) {
    for (const std::u16string text : {u"Copyright 2020 Y", u"all rights reserved", u"\u00A9 2020"}) {
        TextLine line = Text<TextLine>(text, 200, 1300, 1200, 1340);
        EXPECT_TRUE(ReadCopyrightText(TextOf(&line), staves.data(), StaveCount(), true))
            << std::string(text.begin(), text.end());
    }
}

TEST_F(HeadingTextsTest, CopyrightTakesEverythingFromItsTopDown) {
    std::vector<TextItem> items = {
        Text<TextItem>(u"(C) 1999", 200, 1300, 1000, 1340, kTextKindCopyright),
        Text<TextItem>(u"3", 2400, 1400, 2420, 1440, kTextKindPageNumber),
        Text<TextItem>(u"ff", 300, 1350, 340, 1380, 0, kTextFromEngine),
        Text<TextItem>(u"Title", 300, 100, 800, 150, kTextKindTitle),
        Text<TextItem>(u"", 300, 1350, 340, 1380, 53),
        Text<TextItem>(u"x", 300, 1350, 340, 1380, kTextKindConsumed),
    };
    std::vector<TextLine> lines = {Text<TextLine>(u"All rights reserved", 200, 1290, 1500, 1320, 0)};
    ExtendCopyright(items.data(), static_cast<int32_t>(items.size()), lines.data(), 1);
    // The line's top lies above the copyright's: it stays.
    EXPECT_EQ(lines[0].kind, 0);
    const uint8_t expected[] = {kTextKindCopyright, kTextKindCopyright, kTextKindConsumed, kTextKindTitle, 53,
                                kTextKindConsumed};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].kind, expected[i]) << i;
    }
    // Without a copyright nothing changes.
    items[0].kind = items[1].kind = 0;
    // The count of 2 limits the call to the two items just reset.
    ExtendCopyright(items.data(), 2, lines.data(), 1);
    EXPECT_EQ(items[1].kind, 0);
}

// No wording is asked for here, just a place below the last stave, so this reader would also
// accept a text that a more exact one could claim.
TEST_F(HeadingTextsTest, PageFootLiesBelowTheLastStaveAndTakesTheLyricsUnderIt) {
    TextLine foot = Text<TextLine>(u"Printed somewhere", 200, 1300, 1200, 1340);
    EXPECT_TRUE(ReadPageFootText(TextOf(&foot), staves.data(), StaveCount(), true));
    EXPECT_EQ(foot.kind, kTextKindPageFoot);
    TextLine beside = Text<TextLine>(u"words", 200, 1240, 1200, 1270);
    EXPECT_FALSE(ReadPageFootText(TextOf(&beside), staves.data(), StaveCount(), true));
    TextLine engine = Text<TextLine>(u"sfz", 200, 1300, 260, 1340, 0, kTextFromEngine);
    EXPECT_FALSE(ReadPageFootText(TextOf(&engine), staves.data(), StaveCount(), true));
    TextLine probe = Text<TextLine>(u"x y z", 200, 1300, 1200, 1340);
    EXPECT_TRUE(ReadPageFootText(TextOf(&probe), staves.data(), StaveCount(), false));
    EXPECT_EQ(probe.kind, 0);
    ReadingSettings.readTextType[kSwitchNoteTexts] = 0;
    // The same text can be read again because the call before the last group left its kind at 0.
    EXPECT_TRUE(ReadPageFootText(TextOf(&probe), staves.data(), StaveCount(), true));
    EXPECT_EQ(probe.kind, kTextKindConsumed);

    std::vector<TextItem> items = {
        Text<TextItem>(u"la", 200, 1360, 240, 1390, kTextKindLyric),
        Text<TextItem>(u"la", 300, 1360, 340, 1390, kTextKindLyric, kTextFromEngine),
        Text<TextItem>(u"la", 300, 1250, 340, 1280, kTextKindLyric),
        Text<TextItem>(u"mf", 300, 1360, 340, 1390, kTextKindExpression),
    };
    // The copy carries the page foot kind set by the first call, while the switch was still on.
    // The extension works from that kind, although the switch is off by now.
    std::vector<TextLine> lines = {foot};
    ExtendPageFoot(items.data(), static_cast<int32_t>(items.size()), lines.data(), 1);
    EXPECT_EQ(items[0].kind, kTextKindPageFoot);
    EXPECT_EQ(items[1].kind, kTextKindConsumed);
    EXPECT_EQ(items[2].kind, kTextKindLyric);
    EXPECT_EQ(items[3].kind, kTextKindExpression);
}

// Three units are looked at, so the "x" after "(c)" does no harm. A J in either case passes for
// the closing bracket, a square bracket does not. Accented forms of C are accepted up to U+010D;
// U+010E is already a D.
TEST(BracketedC, FormsOfTheLetterAndTheClosingMark) {
    const struct {
        std::u16string text;
        bool bracketed;
    } cases[] = {{u"(C)", true},      {u"(c)x", true},     {u"(\u00C7J", true},  {u"(\u00E7j", true},
                 {u"(\u0109)", true}, {u"(\u010D)", true}, {u"(\u010E)", false}, {u"(D)", false},
                 {u"(C", false},      {u"C)", false},      {u"(C]", false},      {u"", false}};
    for (const auto& c : cases) {
        // The terminating zero from c_str is what ends the texts shorter than three units. The
        // narrowed string serves the failure message alone and garbles units above 255.
        EXPECT_EQ(IsBracketedC(c.text.c_str()), c.bracketed) << std::string(c.text.begin(), c.text.end());
    }
    // Starting from -1 shows that the 5, the index of the opening bracket, was written by the
    // call. What the index holds after a failed search is not checked.
    int32_t at = -1;
    EXPECT_TRUE(FindBracketedC(u"Copy (c) 2", &at));
    EXPECT_EQ(at, 5);
    EXPECT_FALSE(FindBracketedC(u"(c", &at));
}

}  // namespace
