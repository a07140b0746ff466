// Lyric syllables on their notes, the OCR faults mended in them, and rows of syllables that share a
// baseline.
#include "assembly/pagetexts/lyric_texts.h"
#include "assembly/pagetexts/tests/page_texts_test_support.h"
#include "recognition/reading/arcs_lines.h"
#include "stages/tests/engine_test_page.h"

namespace {

using pagetexts_test::PageTextsTest;
using pagetexts_test::Text;

constexpr int16_t kNoteTextMark = 24;

class LyricTextsTest : public PageTextsTest {
protected:
    LyricTextContext Page() {
        LyricTextContext page;
        page.items = items.data();
        page.itemCount = static_cast<int32_t>(items.size());
        page.lines = lines.data();
        page.lineCount = static_cast<int32_t>(lines.size());
        page.staves = staves.data();
        page.staveCount = StaveCount();
        page.notes = notes.get();
        page.noteCount = noteCount;
        page.symbols = symbols.get();
        page.symbolCount = symbolCount;
        return page;
    }
    // A syllable under the first stave, on the note at 505.
    TextItem Syllable(const std::u16string& text, int left = 500, int width = 30, int baseline = 485) {
        TextItem t = Text<TextItem>(text, left, baseline - 25, left + width, baseline + 5);
        t.baseline = static_cast<int16_t>(baseline);
        return t;
    }

    std::vector<TextItem> items;
    std::vector<TextLine> lines;
};

TEST_F(LyricTextsTest, SyllablesAreMendedAndAttached) {
    Note(505, 517, 0);
    const struct {
        std::u16string text, after;
    } cases[] = {
        {u"\x11la-", u"la-_"},
        {u"0h", u"Oh"},
        {u"\x0F\x11"
         u"a",
         u"\x0F"
         u"a_"},
        {u"la", u"la"},
        // A verse number in front of the verse's first syllable goes; its style marks stay.
        {u"1.Tra-", u"Tra-"},
        {u"2. long", u"long"},
        {u"\x0D"
         u"10.\x0E"
         u"la",
         u"\x0D\x0E"
         u"la"},
        {u"123.la", u"123.la"},
        {u"1.-", u"1.-"},
    };
    for (const auto& c : cases) {
        items = {Syllable(c.text)};
        notes[0].markCount = 0;
        ASSERT_TRUE(AttachLyricText(Page(), 0)) << std::string(c.after.begin(), c.after.end());
        EXPECT_EQ(std::u16string(items[0].text), c.after);
        EXPECT_EQ(items[0].kind, kTextKindLyric);
        ASSERT_EQ(notes[0].markCount, 1);
        EXPECT_EQ(notes[0].marks[0].code, kMarkLyric);
    }
}

TEST_F(LyricTextsTest, WhatIsNoSyllable) {
    Note(505, 517, 0);
    const struct {
        std::u16string text;
        int width;
        bool read;
    } cases[] = {
        {u"I", 8, true},     // a narrow capital I is still a word
        {u"a", 8, false},    // narrower than a 25th of an inch
        {u"12", 30, false},  // digits
        {u"", 30, false},
        {u"st", 30, false},  // no vowel
        {u"-", 30, true},
        {u"by", 30, true},
        {u"0h", 30, true},  // the zero is read as O
        {u"00", 30, false},
        // A tuplet number read with its bracket's pieces, wider than such units would be, is left to the
        // tuplet reader.
        {u"3-", 60, false},
        {u"L34", 70, false},
        {u"3-", 30, true},
    };
    for (const auto& c : cases) {
        items = {Syllable(c.text, 500, c.width)};
        EXPECT_EQ(AttachLyricText(Page(), 0), c.read) << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(LyricTextsTest, ToBeforeCodaIsNoSyllable) {
    Note(505, 517, 0);
    items = {Syllable(u"to"), Syllable(u"Coda", 540, 40)};
    EXPECT_FALSE(AttachLyricText(Page(), 0));
    items = {Syllable(u"to")};
    EXPECT_TRUE(AttachLyricText(Page(), 0));
}

TEST_F(LyricTextsTest, SyllableGoesToARestOrTheNextStaveWhenNoNoteIsOverIt) {
    Symbol(69, 505, 517, 0);
    items = {Syllable(u"la")};
    ASSERT_TRUE(AttachLyricText(Page(), 0));
    EXPECT_EQ(symbols[0].markCount, 1);
    symbolCount = 0;
    Note(505, 517, 1);
    items = {Syllable(u"la")};
    ASSERT_TRUE(AttachLyricText(Page(), 0));
    EXPECT_EQ(notes[0].markCount, 1);
    // Over a stave of another group: nothing.
    items = {Syllable(u"la", 500, 30, 1285)};
    EXPECT_FALSE(AttachLyricText(Page(), 0));
}

// Heads on ledger lines over the next stave, with their accidentals, read as "he" or "bo": a word whose foot
// comes within a space of the next stave's top line (600, gap 10) is that stave's ink and no syllable; a
// second verse lower down under its own stave still is one.
TEST_F(LyricTextsTest, AWordOnTheNextStavesLedgerLinesIsNoSyllable) {
    Note(505, 517, 0);
    const struct {
        int top, bottom;
        const char* what;
        bool syllable;
    } cases[] = {
        {560, 598, "foot two pixels over the next stave", false},
        {570, 612, "reaching into the next stave", false},
        {551, 591, "foot a space less a pixel over it", false},
        {549, 589, "foot a space and a pixel over it", true},
        {460, 490, "a first verse under its own stave", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes[0].markCount = 0;
        items = {Text<TextItem>(u"he", 500, c.top, 530, c.bottom)};
        ASSERT_TRUE(AttachLyricText(Page(), 0));
        EXPECT_EQ(items[0].kind, c.syllable ? kTextKindLyric : kTextKindConsumed);
        EXPECT_EQ(notes[0].markCount, c.syllable ? 1 : 0);
    }
    // Under the page's last stave there is no next stave to come close to.
    LyricTextContext last = Page();
    last.first = 2;
    Note(505, 517, 1);
    items = {Text<TextItem>(u"he", 500, 1250, 530, 1290)};
    last.items = items.data();
    last.noteCount = noteCount;
    ASSERT_TRUE(AttachLyricText(last, 0));
    EXPECT_EQ(items[0].kind, kTextKindLyric);
}

// Two single-stave systems of the engine's description, the second stave's top line at 190 (gap 20), on a
// 300 dpi page; a note of the first stave under the words.
class LyricsOverEngineHeadsTest : public EngineTestPage {
protected:
    void SetUp() override {
        savedResolution_ = MainPageBuffer.resolution;
        savedPicture_ = MainPageBuffer.pictureInfo;
        MainPageBuffer.resolution = 300;
        MainPageBuffer.pictureInfo = PagePictureInfo{700, 1000, 0};
        RecogScale = RecognitionScaleSettings{};
        MakePage({0, 1});
        note_.left = 300;
        note_.right = 320;
        note_.value = 5;
    }
    void TearDown() override {
        MainPageBuffer.resolution = savedResolution_;
        MainPageBuffer.pictureInfo = savedPicture_;
        RecogScale = RecognitionScaleSettings{};
        EngineTestPage::TearDown();
    }

    // A head of the second stave between columns left and left + 20, centred on row y.
    static void HeadOfTheSecondStave(int left, int y) {
        ScoreChord c;
        Mscript_InitChord(c);
        const ObjectRef head = Object(left, y - 10, left + 20, y + 10, kRestType);
        c.notes[0].objtype = head.type;
        c.notes[0].objindex = head.index;
        c.boxLeft = left, c.boxRight = left + 20, c.boxTop = y - 10, c.boxBottom = y + 60;
        Mscript_NewBar(1, 0);
        Mscript_AddChords(1, 0, &c, 1);
    }

    // Whether a word over the note, from row 112 to 150 (two spaces over the second stave), is read as
    // its syllable.
    bool ReadAsSyllable() {
        TextItem word = pagetexts_test::Text<TextItem>(u"he", 300, 112, 340, 150);
        note_.markCount = 0;
        LyricTextContext page;
        page.items = &word;
        page.itemCount = 1;
        page.staves = staves_.data();
        page.staveCount = StaveCount();
        page.notes = &note_;
        page.noteCount = 1;
        return AttachLyricText(page, 0) && word.kind == kTextKindLyric && note_.markCount == 1;
    }

    NoteRecord note_{};
    int32_t savedResolution_ = 0;
    PagePictureInfo savedPicture_{};
};

// A head higher up on the ledger lines over the next stave stands too far above it for its foot to come
// within a space, but it is the engine's head of that stave: the word read from it is no syllable.
TEST_F(LyricsOverEngineHeadsTest, AWordHoldingAHeadOfTheNextStaveIsNoSyllable) {
    EXPECT_TRUE(ReadAsSyllable());
    HeadOfTheSecondStave(400, 130);  // beside the word
    EXPECT_TRUE(ReadAsSyllable());
    HeadOfTheSecondStave(310, 130);
    EXPECT_FALSE(ReadAsSyllable());
}

// A tie under the first stave, nearly straight along row 470, read as the word "ed": a word less tall than
// a twelfth of an inch (25 rows) that the engine's tie or slur crosses is the curve's ink. A syllable of
// full height over the same tie, or a low word beside it, is still one.
TEST_F(LyricTextsTest, AFlatWordOnATieIsNoSyllable) {
    static const ScriptSlur tie{480, 470, 560, 470, 100000};
    const ArcServiceHooks saved = ArcServices;
    ArcServices.numSlurs = [](int32_t, int32_t system) { return system == 0 ? int32_t{1} : int32_t{0}; };
    ArcServices.getSlur = [](int32_t, int32_t, int32_t) { return tie; };
    Note(505, 517, 0);
    Note(605, 617, 0);
    const struct {
        int left, top, bottom;
        const char* what;
        bool syllable;
    } cases[] = {
        {500, 464, 478, "fourteen rows on the tie", false},
        {500, 446, 490, "full height on the tie", true},
        {600, 464, 478, "fourteen rows beside the tie", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        items = {Text<TextItem>(u"ed", c.left, c.top, c.left + 30, c.bottom)};
        ASSERT_TRUE(AttachLyricText(Page(), 0));
        EXPECT_EQ(items[0].kind, c.syllable ? kTextKindLyric : kTextKindConsumed);
    }
    ArcServices = saved;
}

TEST_F(LyricTextsTest, LyricsSwitchedOffAreDropped) {
    Note(505, 517, 0);
    ReadingSettings.readTextType[kSwitchLyrics] = 0;
    items = {Syllable(u"la")};
    EXPECT_TRUE(AttachLyricText(Page(), 0));
    EXPECT_EQ(items[0].kind, kTextKindConsumed);
    EXPECT_EQ(notes[0].markCount, 0);
}

TEST_F(LyricTextsTest, EngineSyllableClaimsItsBoxAndTakesTheHyphen) {
    Note(505, 517, 0);
    items = {Syllable(u"la"), Syllable(u"la-")};
    items[0].flags = kTextFromEngine;
    items[0].classByte = kTextClassLyric;
    ASSERT_TRUE(AttachLyricText(Page(), 0));
    EXPECT_EQ(std::u16string(items[0].text), u"la-");
    EXPECT_EQ(items[0].kind, kTextKindLyric);
    EXPECT_EQ(items[1].kind, kTextKindConsumed);
}

TEST_F(LyricTextsTest, RowsShareOneBaselineAndTheirNoteTextsBecomeSyllables) {
    Note(505, 517, 0);
    Note(605, 617, 0);
    Note(705, 717, 0);
    NoteRecord& n = Note(805, 817, 0);
    n.marks[0].code = kNoteTextMark;
    n.marks[0].reference = kTextLineIdBase;
    n.marks[1].code = kNoteTextMark;
    n.marks[1].reference = 9;
    n.markCount = 2;
    items = {Syllable(u"\x0Fla", 500, 30, 490), Syllable(u"\x0Fli", 600, 30, 492),
             Syllable(u"rne", 700, 30, 488),
             // A second verse.
             Syllable(u"do", 500, 30, 540), Syllable(u"re", 600, 30, 542)};
    for (TextItem& t : items) {
        t.kind = kTextKindLyric;
    }
    TextLine noteText = Text<TextLine>(u"uo", 800, 466, 830, 496, kTextKindNote);
    noteText.baseline = 491;
    lines = {noteText};
    AlignLyricLines(Page());
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(items[i].baseline, 490) << i;
    }
    EXPECT_EQ(items[3].baseline, 541);
    EXPECT_EQ(items[4].baseline, 541);
    EXPECT_EQ(lines[0].baseline, 490);
    EXPECT_EQ(lines[0].kind, kTextKindLyric);
    // Italic on two of the row's four: not more than half, so the marks go.
    EXPECT_EQ(std::u16string(items[0].text), u"la");
    EXPECT_EQ(std::u16string(items[2].text), u"me");
    EXPECT_EQ(std::u16string(lines[0].text), u"no");
    // The line's note-text mark is gone, the other text's stays, and the syllable mark is added.
    ASSERT_EQ(n.markCount, 2);
    EXPECT_EQ(n.marks[0].reference, 9);
    EXPECT_EQ(n.marks[1].code, kMarkLyric);
}

TEST_F(LyricTextsTest, RowMostlyItalicMakesEveryMemberItalic) {
    Note(505, 517, 0);
    items = {Syllable(u"\x0Fla", 500, 30, 490), Syllable(u"\x0F\x0Dli", 600, 30, 490),
             Syllable(u"lo", 700, 30, 490), Syllable(u"fifteen units..", 800, 30, 490),
             Syllable(u"\x0F"
                      u"da",
                      900, 30, 490)};
    for (TextItem& t : items) {
        t.kind = kTextKindLyric;
    }
    ReadingSettings.instrumentLanguage = 1;
    AlignLyricLines(Page());
    EXPECT_EQ(std::u16string(items[0].text), u"\x0Fla");
    EXPECT_EQ(std::u16string(items[1].text), u"\x0Fli");  // three of five are italic, one bold
    EXPECT_EQ(std::u16string(items[2].text), u"\x0Flo");
    EXPECT_EQ(std::u16string(items[3].text), u"fifteen units..");
}

TEST_F(LyricTextsTest, AtMost128RowsAreHandled) {
    for (int row = 0; row < 130; ++row) {
        TextItem t = Syllable(u"\x11la", 500, 30, 100 + row * 30);
        t.kind = kTextKindLyric;
        items.push_back(t);
    }
    AlignLyricLines(Page());
    EXPECT_EQ(std::u16string(items[127].text), u"la");
    EXPECT_EQ(std::u16string(items[128].text), u"\x11la");
    EXPECT_EQ(std::u16string(items[129].text), u"\x11la");
    // No lyric at all: nothing to do.
    items.clear();
    AlignLyricLines(Page());
}

TEST_F(LyricTextsTest, HandwrittenSyllablesMoveToTheirNoteInTheExportBuild) {
    RecogScale.HandwritingPass = true;
    RecogScale.handwriting = HandwritingPageContext{2480, 3508, 300};
    Note(505, 517, 0);
    // A written syllable above its stave's centre line and wider than the note's reach still counts.
    TextItem written = Syllable(u"sing", 520, 60, 425);
    written.classByte = kTextClassLyric;
    TextItem read = Syllable(u"sing", 520, 60, 425);
    items = {written, read};
    EXPECT_FALSE(AttachLyricText(Page(), 1));  // only written lyrics in the handwriting mode
    HandwritingExportBuild = true;
    ASSERT_TRUE(AttachLyricText(Page(), 0));
    HandwritingExportBuild = false;
    EXPECT_EQ(items[0].left, 505);
    EXPECT_EQ(items[0].right, 565);
    EXPECT_EQ(items[0].kind, kTextKindLyric);
    // A written number is a syllable only when written as a lyric.
    items = {Syllable(u"12")};
    items[0].classByte = kTextClassLyric;
    EXPECT_TRUE(AttachLyricText(Page(), 0));
}

TEST(UsedBaselineBands, ABaselineInsideAnyBand) {
    const uint32_t lows[] = {100, 300};
    const uint32_t highs[] = {120, 320};
    EXPECT_TRUE(InUsedBaselineBand(100, lows, highs, 2));
    EXPECT_TRUE(InUsedBaselineBand(320, lows, highs, 2));
    EXPECT_FALSE(InUsedBaselineBand(200, lows, highs, 2));
    EXPECT_FALSE(InUsedBaselineBand(310, lows, highs, 1));
}

}  // namespace
