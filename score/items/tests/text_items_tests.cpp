// Text items at the caret: reading the text of both families in both stream layouts, building items with
// their offsets and positions, refusing texts that overflow the length field, and replacing the caret's
// text within its family or moving it into the other one.
#include <gtest/gtest.h>

#include <string>

#include "score/items/text_items.h"
#include "score/tests/editing_test_support.h"

namespace {

using namespace editing_test;

// A dynamic "p" after stave 1's first chord, offsets (4, -4).
const Bytes kDynamic = TextItem(kTextDynamic, {0x04, 0x84, 'p', 0});

std::u16string Text(const std::unique_ptr<char16_t[]>& text) {
    return text ? std::u16string(text.get()) : u"<null>";
}

class TextItemsTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        MakeScore();
        Bytes stave = Stave1();
        stave.insert(stave.begin() + 11, kDynamic.begin(), kDynamic.end());
        SetStream(1, stave);
        ASSERT_TRUE(ScorePages_Index());
        LayOut();
    }
    void TearDown() override {
        SetStreamVersion(kStreamVersionCurrent);
        EditingTest::TearDown();
    }
    // The dynamic's entry (stave 1, offset 11).
    static int32_t DynamicEntry() { return Selection_Find(1, 11); }
};

TEST_F(TextItemsTest, GetTextReadsBothFamiliesAndNothingElse) {
    EXPECT_EQ(Item_GetText(Chord(16).data(), 6), nullptr);
    EXPECT_EQ(Text(Item_GetText(kDynamic.data(), int32_t(kDynamic.size()))), u"p");
    const Bytes ending = TextItem(kTextEnding, {0x00, 0x00, 2, '1', 0, '.', 0});
    EXPECT_EQ(Text(Item_GetText(ending.data(), int32_t(ending.size()))), u"1.");
    const Bytes title = TextItem(kTextTitle, Join({Le16(10), Le16(20), {'A', 0, 0x3B, 0x26}}));
    EXPECT_EQ(Text(Item_GetText(title.data(), int32_t(title.size()))), u"A\u263B");
    const Bytes hairpin = TextItem(kTextCrescendo, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Item_GetText(hairpin.data(), int32_t(hairpin.size())), nullptr);
    // An item longer than the bytes it stands in.
    EXPECT_EQ(Item_GetText(kDynamic.data(), int32_t(kDynamic.size()) - 1), nullptr);

    // An empty text leaves room for the caller to type 1,023 characters.
    const Bytes empty = TextItem(kTextMisc, {0, 0});
    auto text = Item_GetText(empty.data(), int32_t(empty.size()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], 0);
    for (int i = 0; i < kTextEditingRoom; ++i) {
        text[i] = u'x';
    }
    text[kTextEditingRoom] = 0;

    // Below version 3: one byte per character in the system encoding.
    SetStreamVersion(2);
    const Bytes old = {static_cast<uint8_t>(kTextMisc * 8 + 7), 4, 0, 0, 'a', 0x8A};
    EXPECT_EQ(Text(Item_GetText(old.data(), int32_t(old.size()))), u"a\u00E4");
}

TEST_F(TextItemsTest, BuildWritesOffsetsPositionsAndLengths) {
    ScoreItem buffer[kTextBufferBytes];
    // 300 drawing units at scale 100, zoom 100 and 300 dpi are 50.8 units of 1/50.8 inch; far offsets stop
    // at 127.
    ASSERT_TRUE(TextItem_Build(buffer, kTextDynamic, u"mf", 300, -1000));
    EXPECT_EQ(Bytes(buffer, buffer + itemLength(buffer)), TextItem(kTextDynamic, {50, 0xFF, 'm', 0, 'f', 0}));
    ASSERT_TRUE(TextItem_Build(buffer, kTextEnding, u"2", 1000, 0));
    EXPECT_EQ(Bytes(buffer, buffer + itemLength(buffer)), TextItem(kTextEnding, {127, 0, 1, '2', 0}));
    // Page texts: x and y over 48 / v, v the document's size value (4 here).
    ASSERT_TRUE(TextItem_Build(buffer, kTextTitle, u"T", 1200, 240));
    EXPECT_EQ(Bytes(buffer, buffer + itemLength(buffer)),
              TextItem(kTextTitle, Join({Le16(100), Le16(20), {'T', 0}})));
    EXPECT_DOUBLE_EQ(EditingServices.pageTextMetric120, 30.0);

    SetStreamVersion(2);
    ASSERT_TRUE(TextItem_Build(buffer, kTextMisc, u"a\u00E4", 0, 0));
    EXPECT_EQ(Bytes(buffer, buffer + itemLength(buffer) + 1),
              (Bytes{kTextMisc * 8 + 7, 4, 0, 0, 'a', 0x8A, 0}));
}

TEST_F(TextItemsTest, TextsThatOverflowTheLengthFieldAreRefused) {
    struct Case {
        uint8_t version;
        int subKind;
        size_t units;
        bool fits;
    };
    const Case cases[] = {
        {5, kTextMisc, 32766, true},   {5, kTextMisc, 32767, false}, {5, kTextTitle, 32765, true},
        {5, kTextTitle, 32766, false}, {2, kTextMisc, 253, true},    {2, kTextMisc, 254, false},
        {2, kTextEnding, 252, true},   {2, kTextEnding, 253, false},
    };
    static ScoreItem buffer[kTextBufferBytes];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.version) << " " << c.subKind << " " << c.units);
        SetStreamVersion(c.version);
        Headless().ClearLog();
        buffer[0] = 0;
        const std::u16string text(c.units, u'a');
        EXPECT_EQ(TextItem_Build(buffer, c.subKind, text.c_str(), 0, 0), c.fits);
        EXPECT_EQ(Reported(kErrTextTooLong), !c.fits);
        if (!c.fits) {
            EXPECT_EQ(buffer[0], 0);
        }
    }
}

TEST_F(TextItemsTest, ATextChangedWithinItsFamilyIsRewrittenInPlace) {
    CaretOn(DynamicEntry());
    ASSERT_TRUE(Item_SetText(u"mf", kTextDynamic, false));
    Bytes expected = Stave1();
    const Bytes mf = TextItem(kTextDynamic, {0x04, 0x84, 'm', 0, 'f', 0});
    expected.insert(expected.begin() + 11, mf.begin(), mf.end());
    EXPECT_EQ(StreamOf(1), expected);
    EXPECT_EQ(Editing.currentItemLength, static_cast<int32_t>(mf.size()));
    ExpectConsistent();

    // Into an ending: one bar.
    CaretOn(DynamicEntry());
    ASSERT_TRUE(Item_SetText(u"1.", kTextEnding, false));
    const Bytes ending = TextItem(kTextEnding, {0x04, 0x84, 1, '1', 0, '.', 0});
    expected = Stave1();
    expected.insert(expected.begin() + 11, ending.begin(), ending.end());
    EXPECT_EQ(StreamOf(1), expected);
    ExpectConsistent();

    // Too long: nothing changes.
    CaretOn(DynamicEntry());
    const std::u16string longText(40000, u'a');
    EXPECT_FALSE(Item_SetText(longText.c_str(), kTextEnding, false));
    EXPECT_TRUE(Reported(kErrTextTooLong));
    EXPECT_EQ(StreamOf(1), expected);
}

TEST_F(TextItemsTest, ADynamicBecomesATitleAtTheEndOfThePagesTexts) {
    const int32_t entry = DynamicEntry();
    const LayoutEntry drawn = LayoutItemTable.entries[entry];
    CaretOn(entry);
    ASSERT_TRUE(Item_SetText(u"Title", kTextTitle, false));
    EXPECT_EQ(StreamOf(1), Stave1());
    // Drawn at (left, top) in drawing units; page text positions are in 48 / v = 12 of them.
    const Bytes title = TextItem(
        kTextTitle,
        Join({Le16(drawn.left / 12), Le16(drawn.top / 12), {'T', 0, 'i', 0, 't', 0, 'l', 0, 'e', 0}}));
    Bytes texts = PageTexts();
    const size_t pageBreak = TextItem(kTextTitle, Join({Le16(100), Le16(40), {'T', 0}})).size();
    texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(pageBreak), title.begin(), title.end());
    EXPECT_EQ(StreamOf(0), texts);
    EXPECT_EQ(LayoutItemTable.entries[Editing.caret].stream, 0);
    EXPECT_EQ(LayoutItemTable.entries[Editing.caret].position, static_cast<int32_t>(pageBreak));
    EXPECT_EQ(Editing.currentLine, kLineUnknown);
    ExpectConsistent();
}

TEST_F(TextItemsTest, ATitleBecomesALyricOfTheNearestLineAboveIt) {
    // The title (the last entry) drawn just below stave line 1 (stave 2's first system).
    const int32_t title = LayoutCount() - 1;
    LayoutItemTable.entries[title].top = 400;
    LayoutItemTable.entries[title].bottom = 420;
    ASSERT_EQ(LayoutItemTable.entries[title].left, 100);
    CaretOn(title);
    ASSERT_TRUE(Item_SetText(u"la", kTextLyric, false));
    // Line 1's first chord or rest is stave 2's rest at offset 5 (drawn 280 .. 300, line y 350): the
    // offsets are 100 - 300 = -200 and 350 - 420 = -70 drawing units, -33 and -11 in 1/50.8 inch.
    const Bytes lyric = TextItem(kTextLyric, {0x80 | 33, 0x80 | 11, 'l', 0, 'a', 0});
    Bytes expected = Stave2();
    expected.insert(expected.begin() + 7, lyric.begin(), lyric.end());
    EXPECT_EQ(StreamOf(2), expected);
    EXPECT_EQ(StreamOf(0),
              Join({kPageEnd, TextItem(kTextPageNumber, Join({Le16(200), Le16(20), {'2', 0}})), kStreamEnd}));
    EXPECT_EQ(Editing.currentLine, 1);
    ExpectConsistent();
}

TEST_F(TextItemsTest, APageTextWithNoLineOrNoteToGoToStays) {
    const int32_t title = LayoutCount() - 1;
    MeasuredLineList.count = 0;
    CaretOn(title);
    EXPECT_FALSE(Item_SetText(u"la", kTextLyric, false));
    EXPECT_EQ(StreamOf(0), PageTexts());

    Editing.caret = -1;
    EXPECT_FALSE(Item_SetText(u"la", kTextLyric, false));
    CaretOn(0);  // a clef
    EXPECT_FALSE(Item_SetText(u"la", kTextLyric, false));
    EXPECT_EQ(StreamOf(1)[0], kTreble[0]);
}

}  // namespace
