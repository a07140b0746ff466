// The text records' writers: the choice between TextItem and TextLine at the arrays' limits, the
// handwriting mode's tempo, ending, coda and ornament texts, and handwritten tuplet numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "assembly/texts/text_records.h"
#include "handwriting/bar_results.h"
#include "handwriting/handwritten_objects.h"
#include "score/staves/stave_records.h"

namespace {

// Tests the writers that turn handwritten texts, tempo marks, endings, signs and tuplet numbers
// into text records. Each writer gets both arrays with their counts, picks an array by length and
// free room, and raises the count it used; the tests then read the records back by index. Setting
// a count by hand stands for a full or emptied page, and the old records stay in place until
// overwritten. RecogScale and the bar results are global, so the fixture restores the one and
// clears the other around each test.
std::u16string Text(const char16_t* t) {
    return std::u16string(t);
}

// The rectangle is in the order top, left, bottom, right: the default gives a record with top 100,
// left 200 and baseline 140. A text beyond the field is cut, and one that fills it has no
// terminator.
HandwrittenTextObject Object(const std::u16string& text, LongRect rect = {100, 200, 140, 260}) {
    HandwrittenTextObject o;
    std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), kHandwrittenTextUnits), o.text);
    o.rect = rect;
    return o;
}

class TextRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = RecogScale;
        // The arrays get their allocated size, which is beyond the limits kMaxTextItems and
        // kMaxTextLines, so the first record past a limit can be inspected. Resizing also zeroes
        // the records.
        items_.resize(kTextItemsAllocated);
        lines_.resize(kTextLinesAllocated);
        BarResults_Clear();
    }
    void TearDown() override {
        RecogScale = saved_;
        BarResults_Clear();
    }
    TextItem* items() { return items_.data(); }
    TextLine* lines() { return lines_.data(); }

    RecognitionScaleSettings saved_;
    std::vector<TextItem> items_;
    std::vector<TextLine> lines_;
    int32_t itemCount_ = 0;
    int32_t lineCount_ = 0;
};

TEST_F(TextRecordsTest, ShortTextsGoToItemsLongOnesToLinesAndAFullPageDropsThem) {
    // Fifteen units are the longest text that goes to an item; one more sends it to a line.
    EXPECT_TRUE(
        AddHandwrittenText(Object(std::u16string(15, u'a')), items(), &itemCount_, lines(), &lineCount_));
    EXPECT_TRUE(
        AddHandwrittenText(Object(std::u16string(16, u'b')), items(), &itemCount_, lines(), &lineCount_));
    ASSERT_EQ(itemCount_, 1);
    ASSERT_EQ(lineCount_, 1);
    EXPECT_EQ(Text(items_[0].text), std::u16string(15, u'a'));
    EXPECT_EQ(Text(lines_[0].text), std::u16string(16, u'b'));
    EXPECT_EQ(items_[0].classByte, kTextClassLyric);
    EXPECT_EQ(items_[0].style, 16);
    EXPECT_EQ(items_[0].baseline, 140);
    EXPECT_EQ(items_[0].left, 200);
    EXPECT_EQ(items_[0].top, 100);

    // An object text that fills its whole field without a terminator is cut at 255 units.
    HandwrittenTextObject full;
    std::fill(std::begin(full.text), std::end(full.text), u'c');
    EXPECT_TRUE(AddHandwrittenText(full, items(), &itemCount_, lines(), &lineCount_));
    EXPECT_EQ(Text(lines_[1].text), std::u16string(255, u'c'));

    // With the items full, even a short text moves to the lines, here as the third one.
    itemCount_ = kMaxTextItems;
    EXPECT_TRUE(AddHandwrittenText(Object(u"la"), items(), &itemCount_, lines(), &lineCount_));
    EXPECT_EQ(lineCount_, 3);
    EXPECT_EQ(Text(lines_[2].text), u"la");

    lineCount_ = kMaxTextLines;
    // The z marks the line just past the limit, so a write there would show; for the items the
    // untouched 0 serves the same end. A dropped text still returns true, so the result does not
    // tell whether it was stored.
    lines_[kMaxTextLines].text[0] = u'z';
    EXPECT_TRUE(AddHandwrittenText(Object(u"la"), items(), &itemCount_, lines(), &lineCount_));
    EXPECT_EQ(itemCount_, kMaxTextItems);
    EXPECT_EQ(lineCount_, kMaxTextLines);
    EXPECT_EQ(items_[kMaxTextItems].text[0], 0);
    EXPECT_EQ(lines_[kMaxTextLines].text[0], u'z');
}

// The id given back is the index for an item and kTextLineIdBase plus the index for a line, and
// TextById reverses this.
TEST_F(TextRecordsTest, TextIdsNameItemsAndLines) {
    TextRecordFields f;
    EXPECT_EQ(TextRecords_Add(u"mf", 2, f, items(), &itemCount_, lines(), &lineCount_), 0);
    EXPECT_EQ(
        TextRecords_Add(std::u16string(20, u'x').c_str(), 20, f, items(), &itemCount_, lines(), &lineCount_),
        kTextLineIdBase);
    EXPECT_EQ(TextById(0, items(), itemCount_, lines(), lineCount_).Length(), 2);
    EXPECT_EQ(TextById(kTextLineIdBase, items(), itemCount_, lines(), lineCount_).Length(), 20);
    // An id below zero, one past the only item, one past the only line and one far beyond both
    // must give a reference that is not valid.
    for (int32_t bad : {-1, 1, kTextLineIdBase + 1, 2 * kTextLineIdBase}) {
        EXPECT_FALSE(TextById(bad, items(), itemCount_, lines(), lineCount_).Valid()) << bad;
    }
}

TEST_F(TextRecordsTest, HandwrittenTempoTextsBecomeMetronomeMarksOnlyInTheHandwritingMode) {
    const std::u16string quarter120 = std::u16string(1, kNoteGlyphQuarter) + u"120";
    const std::u16string quarter90 = std::u16string(1, kNoteGlyphQuarter) + u"90";
    struct Case {
        std::u16string text;
        // A leading equals sign or full stop is dropped unless it is the whole text. The note
        // glyph is added only to plausible tempos: 90 and 120 get it, while 9, 1000 and 5000 stay
        // bare numbers, so "=5000" becomes "5000".
        std::u16string handwriting;
    } cases[] = {
        {u"=120", quarter120}, {u"=5000", u"5000"}, {u".Allegro", u"Allegro"},
        {u"90", quarter90},    {u"=", u"="},        {u"9", u"9"},
        {u".", u"."},          {u"1000", u"1000"},
    };
    for (const Case& c : cases) {
        for (bool handwriting : {true, false}) {
            RecogScale.HandwritingPass = handwriting;
            // Starting again at 0 puts every case into items_[0]; the class must be tempo in
            // either mode.
            itemCount_ = 0;
            AddHandwrittenText8(Object(c.text), items(), &itemCount_, lines(), &lineCount_, 4, 4);
            ASSERT_EQ(itemCount_, 1);
            EXPECT_EQ(Text(items_[0].text), handwriting ? c.handwriting : c.text)
                << std::string(c.text.begin(), c.text.end()) << " handwriting " << handwriting;
            EXPECT_EQ(items_[0].classByte, kTextClassTempo);
        }
    }
}

TEST_F(TextRecordsTest, HandwrittenWordsLoseALeadingFullStopInTheHandwritingMode) {
    RecogScale.HandwritingPass = true;
    AddHandwrittenText6(Object(u".dolce"), items(), &itemCount_, lines(), &lineCount_);
    AddHandwrittenText7(Object(u".pizz."), items(), &itemCount_, lines(), &lineCount_);
    AddHandwrittenText6(Object(u"."), items(), &itemCount_, lines(), &lineCount_);
    // The mode is read at each call, so the same text that lost its full stop above now keeps it.
    RecogScale.HandwritingPass = false;
    AddHandwrittenText6(Object(u".dolce"), items(), &itemCount_, lines(), &lineCount_);
    ASSERT_EQ(itemCount_, 4);
    EXPECT_EQ(Text(items_[0].text), u"dolce");
    EXPECT_EQ(items_[0].classByte, kTextClassExpression);
    EXPECT_EQ(Text(items_[1].text), u"pizz.");
    EXPECT_EQ(items_[1].classByte, kTextClassTechnique);
    EXPECT_EQ(Text(items_[2].text), u".");
    EXPECT_EQ(Text(items_[3].text), u".dolce");
}

TEST(TempoMarkText, TheBeatFollowsTheTimeSignature) {
    struct Case {
        int32_t numerator, denominator;
        std::u16string glyphs;
    } cases[] = {
        {4, 4, {4}},     {3, 4, {4}}, {2, 2, {5}}, {3, 8, {3}}, {6, 8, {4, 7}}, {12, 8, {4, 7}},
        {9, 16, {3, 7}}, {0, 0, {4}}, {4, 5, {4}}, {5, 4, {4}}, {1, 1, {6}},    {4, 32, {1}},
    };
    for (const Case& c : cases) {
        char16_t out[kTempoMarkTextUnits];
        FormatTempoMarkText(96, out, c.numerator, c.denominator);
        EXPECT_EQ(Text(out), c.glyphs + u"96") << c.numerator << "/" << c.denominator;
    }
    char16_t out[kTempoMarkTextUnits];
    // The longest text possible: two glyphs and eleven characters of number must fit with the
    // terminator. The value is written as a subtraction because 2147483648 itself does not fit in
    // an int.
    FormatTempoMarkText(-2147483647 - 1, out, 6, 8);
    EXPECT_EQ(Text(out), (std::u16string{4, 7} + u"-2147483648"));
}

TEST_F(TextRecordsTest, EndingsCodasAndOrnamentWords) {
    const LongRect box = {50, 300, 70, 320};
    EXPECT_TRUE(AddHandwrittenEnding(u"1", 3, box, items(), &itemCount_, lines(), &lineCount_));
    // The word after the marker may have 14 units to stay a TextItem.
    EXPECT_TRUE(AddHandwrittenEnding(u"12345678", 1, box, items(), &itemCount_, lines(), &lineCount_));
    // ENDING and nine digits make 15 units, 16 with the marker, so this one goes to a line and the
    // item count stays at 2.
    EXPECT_TRUE(AddHandwrittenEnding(u"123456789", 1, box, items(), &itemCount_, lines(), &lineCount_));
    ASSERT_EQ(itemCount_, 2);
    ASSERT_EQ(lineCount_, 1);
    EXPECT_EQ(Text(items_[0].text), std::u16string(1, kFlowWordMarker) + u"ENDING1");
    // The number passed with the ending is stored as the style, and the baseline is the bottom of
    // the box.
    EXPECT_EQ(items_[0].style, 3);
    EXPECT_EQ(items_[0].classByte, kTextClassEnding);
    EXPECT_EQ(items_[0].baseline, 70);

    const std::u16string flow(1, kFlowWordMarker);
    const std::u16string pedal(1, kPedalWordMarker);
    itemCount_ = 0;
    EXPECT_TRUE(
        AddHandwrittenCodaSegno(Object(flow + u"CODA", box), items(), &itemCount_, lines(), &lineCount_));
    EXPECT_TRUE(
        AddHandwrittenCodaSegno(Object(flow + u"SEGNO", box), items(), &itemCount_, lines(), &lineCount_));
    // Another word behind the flow marker, or the marker alone, is refused with false and adds no
    // record, as is CODA behind the pedal marker below. That leaves four records from seven calls.
    EXPECT_FALSE(
        AddHandwrittenCodaSegno(Object(flow + u"FINE", box), items(), &itemCount_, lines(), &lineCount_));
    EXPECT_FALSE(AddHandwrittenCodaSegno(Object(flow, box), items(), &itemCount_, lines(), &lineCount_));
    EXPECT_TRUE(AddHandwrittenOrnamentWord(Object(pedal + u"TRILL", box), items(), &itemCount_, lines(),
                                           &lineCount_));
    EXPECT_TRUE(AddHandwrittenOrnamentWord(Object(pedal + u"TURNINVERTED", box), items(), &itemCount_,
                                           lines(), &lineCount_));
    EXPECT_FALSE(
        AddHandwrittenOrnamentWord(Object(pedal + u"CODA", box), items(), &itemCount_, lines(), &lineCount_));
    ASSERT_EQ(itemCount_, 4);
    EXPECT_EQ(Text(items_[0].text), flow + u"CODA");
    EXPECT_EQ(items_[0].classByte, kTextClassCoda);
    // A coda takes the top of its box, 50, as its baseline, whereas the ornament words below take
    // the bottom, 70.
    EXPECT_EQ(items_[0].baseline, 50);
    EXPECT_EQ(items_[1].classByte, kTextClassSegno);
    EXPECT_EQ(items_[2].classByte, 53);
    EXPECT_EQ(items_[2].baseline, 70);
    EXPECT_EQ(items_[3].classByte, 57);
    EXPECT_EQ(items_[3].style, 16);
}

TEST_F(TextRecordsTest, HandwrittenTupletNumbersOfTheGroupBecomeTexts) {
    std::vector<StaveRecord> staves(3, StaveRecord{});
    staves[0].system = 0;
    staves[1].system = 0;
    staves[2].system = 1;
    // Only 3 and 12 are to survive. The number 1 is no tuplet, the 5 has a box of no width (left
    // and right both 100), and the 7 belongs to the third stave, which is in another system.
    BarResults_SetTuplets(0, {{3, {10, 100, 30, 140}}, {1, {10, 200, 30, 240}}});
    BarResults_SetTuplets(1, {{5, {60, 100, 80, 100}}, {12, {60, 300, 80, 330}}});
    BarResults_SetTuplets(2, {{7, {60, 100, 80, 130}}});
    EXPECT_TRUE(AddHandwrittenTupletTexts(staves.data(), 3, 0, items(), &itemCount_, lines(), &lineCount_));
    ASSERT_EQ(itemCount_, 2);
    EXPECT_EQ(Text(items_[0].text), u"3");
    EXPECT_EQ(Text(items_[1].text), u"12");
    EXPECT_EQ(items_[1].classByte, kTextClassTuplet);
    EXPECT_EQ(items_[1].baseline, 80);
    EXPECT_EQ(items_[1].bottom, 80);
    EXPECT_EQ(items_[1].left, 300);

    // Unlike other short texts, tuplet numbers do not move to the lines when the items are full:
    // they are dropped, and the result is still true.
    itemCount_ = kMaxTextItems;
    EXPECT_TRUE(AddHandwrittenTupletTexts(staves.data(), 3, 0, items(), &itemCount_, lines(), &lineCount_));
    EXPECT_EQ(itemCount_, kMaxTextItems);
    EXPECT_EQ(lineCount_, 0);
}

// Bold adds 1 and italic adds 2, so both give 19; the third argument, 99, does not alter an italic
// text's 18.
TEST(TextStyleCodes, BoldAndItalicAddToSixteen) {
    EXPECT_EQ(TextStyleCode(false, false), 16);
    EXPECT_EQ(TextStyleCode(true, false), 17);
    EXPECT_EQ(TextStyleCode(false, true, 99), 18);
    EXPECT_EQ(TextStyleCode(true, true), 19);
}

}  // namespace
