// Control units and style marks, the claim of a text on its box and the re-casing of list words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/texts/shared_text_routines.h"
#include "assembly/texts/text_records.h"

namespace {

// Tests of the shared text routines on small hand-made inputs: which units count as control units,
// which style marks lead a text, how a text claims its box, and how a list word takes the page's
// case. The claim tests put records into items_ and lines_, call Resolve with a fixed box, then
// read back the records' kinds and claimer_, since a claim changes both in place. Those changes
// last within one test, so a later call works on what an earlier one left.
template <typename Record>
Record Text(const std::u16string& text, int16_t left, int16_t top, int16_t right, int16_t bottom,
            uint8_t kind = 0, uint8_t flags = 0) {
    Record r;
    std::copy(text.begin(), text.end(), r.text);
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    r.kind = kind;
    r.flags = flags;
    return r;
}

TEST(ControlChars, C0AndDeleteAndC1AreControlUnits) {
    // The values sit on both sides of each edge: 31 is a control unit and 32 is not, 126 is not
    // and 127 is, 159 is and 160 is not.
    const struct {
        char16_t unit;
        bool control;
    } cases[] = {{0, true},   {13, true},   {31, true},  {32, false},  {126, false},
                 {127, true}, {0x85, true}, {159, true}, {160, false}, {0xFFFF, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsControlChar(c.unit), c.control) << int(c.unit);
    }
    // The literal is split after \x0F because a hex escape takes every hex digit that follows, and
    // the A of Allegro is one.
    char16_t text[] =
        u"\x0F"
        u"Al\x85le\x9Fgro\x0D\x00A0";
    // Source and destination are the same buffer, so this also requires that stripping works in
    // place. U+00A0 stays because it is the first unit above the control range.
    EXPECT_EQ(std::u16string(Text_StripControlChars(text, text)), u"Allegro\u00A0");
}

TEST(StyleMarks, OnlyTheLeadingRunCounts) {
    // Unit 15 sets italic and 13 sets bold. Another control unit such as 1 sets nothing but does
    // not end the run, so the 15 after it still counts; the first ordinary unit ends it, so a mark
    // after "p" is ignored.
    const struct {
        std::u16string text;
        uint8_t italic, bold;
    } cases[] = {{u"\x0F\x0D"
                  u"ff",
                  1, 1},
                 {u"\x0Dmf", 0, 1},
                 {u"\x01\x0Fp", 1, 0},
                 {u"p\x0F", 0, 0},
                 {u"", 0, 0},
                 {u"\x11\x12", 0, 0}};
    for (const auto& c : cases) {
        // Filled with 9 so that a byte the routine leaves unwritten shows up: the sum of bytes 1,
        // 3 and 4 below is 0 only if each was set to 0.
        uint8_t out[kStyleMarkBytes] = {9, 9, 9, 9, 9};
        TextStyleMarks(c.text.c_str(), out);
        EXPECT_EQ(out[kStyleMarkItalic], c.italic);
        EXPECT_EQ(out[kStyleMarkBold], c.bold);
        EXPECT_EQ(out[1] + out[3] + out[4], 0);
    }
}

// The claimer's box is (100, 100) - (200, 140) throughout.
class ResolveTest : public ::testing::Test {
protected:
    // Returns true when a text refuses to give way to the claimer, false when the claim goes
    // through.
    bool Resolve(bool merge, bool length, bool keepCopyright = false) {
        return ResolveOverlappingTexts(items_.data(), static_cast<int32_t>(items_.size()), lines_.data(),
                                       static_cast<int32_t>(lines_.size()), 100, 100, 200, 140, claimer_,
                                       kTextItemUnits, merge, length, keepCopyright);
    }
    std::vector<TextItem> items_;
    std::vector<TextLine> lines_;
    char16_t claimer_[kTextItemUnits] = u"la";
};

// The second item is spared for its engine flag alone, as its box equals the first one's. The
// fourth starts at x 200, the claimer's right edge, and touching is not overlapping. The line is
// consumed although it is long and reaches beyond the box on both sides, since no mode limits the
// length here.
TEST_F(ResolveTest, WithoutAModeEveryOverlappingReadTextIsConsumed) {
    items_ = {Text<TextItem>(u"ab", 150, 110, 180, 130),
              Text<TextItem>(u"ab", 150, 110, 180, 130, 0, kTextFromEngine),
              // Reaches 10 px into the box: less than a quarter of its 41 px height.
              Text<TextItem>(u"ab", 150, 130, 180, 171), Text<TextItem>(u"ab", 200, 110, 240, 130)};
    lines_ = {Text<TextLine>(u"a long line of text", 50, 120, 400, 140)};
    EXPECT_FALSE(Resolve(false, false));
    EXPECT_EQ(items_[0].kind, kTextKindConsumed);
    EXPECT_EQ(items_[1].kind, 0);
    EXPECT_EQ(items_[2].kind, 0);
    EXPECT_EQ(items_[3].kind, 0);
    EXPECT_EQ(lines_[0].kind, kTextKindConsumed);
}

// Records are taken in array order and the first refusal ends the claim. "abc" is already consumed
// by then and stays so, while "x" behind the refusing "abcd" is never reached.
TEST_F(ResolveTest, LengthModeFailsOnTextsOfMoreThanThreeUnits) {
    items_ = {Text<TextItem>(u"abc", 150, 110, 180, 130), Text<TextItem>(u"abcd", 150, 110, 180, 130),
              Text<TextItem>(u"x", 150, 110, 180, 130)};
    EXPECT_TRUE(Resolve(false, true));
    EXPECT_EQ(items_[0].kind, kTextKindConsumed);
    EXPECT_EQ(items_[1].kind, 0);
    EXPECT_EQ(items_[2].kind, 0);
}

TEST_F(ResolveTest, MergeModeKeepsCopyrightsAndLongTextsAndTakesATrailingHyphen) {
    // At three units the text is within the length limit, so it is its kind that refuses the
    // claim. The same record is then consumed once the last argument is true.
    items_ = {Text<TextItem>(u"(c)", 150, 110, 180, 130, kTextKindCopyright)};
    EXPECT_TRUE(Resolve(true, false));
    EXPECT_FALSE(Resolve(true, false, true));
    EXPECT_EQ(items_[0].kind, kTextKindConsumed);

    // Two units claim against at most 2 + 4.
    items_ = {Text<TextItem>(u"abcdef", 150, 110, 180, 130)};
    EXPECT_FALSE(Resolve(true, false));
    items_ = {Text<TextItem>(u"abcdefg", 150, 110, 180, 130)};
    EXPECT_TRUE(Resolve(true, false));

    // Three overlapping texts together add one hyphen and nothing else: "la" becomes "la-",
    // however many of them end in a joining mark.
    items_ = {Text<TextItem>(u"la-", 150, 110, 180, 130), Text<TextItem>(u"_", 150, 110, 180, 130),
              Text<TextItem>(u"a_", 150, 110, 180, 130)};
    EXPECT_FALSE(Resolve(true, false));
    EXPECT_EQ(std::u16string(claimer_), u"la-");
}

TEST_F(ResolveTest, AFullClaimerGainsNothing) {
    // With the terminator in the last unit there is no room for the hyphen; the overlapping text
    // must still be consumed.
    std::fill(claimer_, claimer_ + kTextItemUnits - 1, u'a');
    claimer_[kTextItemUnits - 1] = 0;
    items_ = {Text<TextItem>(u"la-", 150, 110, 180, 130)};
    EXPECT_FALSE(Resolve(true, false));
    EXPECT_EQ(std::u16string(claimer_), std::u16string(kTextItemUnits - 1, u'a'));
    EXPECT_EQ(items_[0].kind, kTextKindConsumed);

    // One short of full: the unit and the terminator still fit.
    claimer_[kTextItemUnits - 2] = 0;
    // The item is still marked consumed from the call before, and its hyphen is taken all the
    // same.
    EXPECT_FALSE(Resolve(true, false));
    EXPECT_EQ(std::u16string(claimer_), std::u16string(kTextItemUnits - 2, u'a') + u"-");
}

// A read text without a lower-case letter raises the whole list word, so even "123" turns "pizz."
// into "PIZZ.". Otherwise the list word's own case is kept, except that a word all in capitals is
// lowered to one capital. A closing i, ii or vi is raised as a numeral, but xi is not.
TEST(MatchWordCase, FollowsThePageAndCapitalisesRomanNumerals) {
    const struct {
        std::u16string read, word, result;
    } cases[] = {
        {u"allegro", u"ALLEGRO", u"Allegro"},
        {u"Allegro", u"allegro", u"allegro"},
        {u"ALLEGRO", u"allegro", u"ALLEGRO"},
        {u"AlLEgro", u"Allegro", u"Allegro"},
        {u"123", u"pizz.", u"PIZZ."},
        {u"Sonata ii", u"Sonata ii", u"Sonata II"},
        {u"vi", u"vi", u"VI"},
        {u"Tempo i", u"tempo i", u"tempo I"},
        {u"Tempo x", u"tempo xi", u"tempo xi"},
        {u"Dolce", u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::u16string(Text_MatchWordCase(c.read.c_str(), c.word.c_str())), c.result)
            << std::string(c.word.begin(), c.word.end());
    }
    // A word longer than the result buffer is cut, leaving one unit for the terminator.
    const std::u16string longWord(600, u'a');
    EXPECT_EQ(std::u16string(Text_MatchWordCase(u"a", longWord.c_str())).size(),
              size_t(kMatchWordCaseUnits - 1));
}

}  // namespace
