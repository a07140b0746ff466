// Texts, chord names and chord frames as kind-7 items: page texts into stream 0, attached texts with
// their offsets, the length field of both stream versions, the default metronome texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "stages/writing/tests/writing_fixture.h"
#include "stages/writing/text_writing.h"

namespace {

class TextWritingTest : public WritingTest {};

// Each UTF-16 unit becomes two bytes, low byte first, so u"S" gives 0x53, 0x00. Expected streams
// are built with it so that only the item heads need spelling out by hand.
ByteList Utf16(const std::u16string& s) {
    ByteList out;
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// Each expected item has a three-byte head whose length counts what follows it: two 16-bit
// coordinates and the characters, so "Song" gives 4 + 4 * 2 = 12. The coordinates are the left
// edge and the baseline, low byte first, with 300 px as 127. Left 1500 gives 635 (0x027B), and
// baseline 330 gives 139.7, stored as 139 (0x8B).
TEST_F(TextWritingTest, PageTextsGoToStreamZeroInArrayOrder) {
    AddText(u"Song", 1, 300, 270, 400, 300);
    AddText(u"lyric", 5, 300, 900, 400, 930);  // not a page text: left pending
    AddText(u"Op. 2", 18, 600, 270, 700, 300);
    AddTextLine(u"A Composer", 3, 1500, 330);
    ASSERT_TRUE(
        TextItems_Collect(texts_.data(), &arrays_.textCount, textLines_.data(), &arrays_.textLineCount));
    const ByteList expected = Concat({{0x2F, 12, 0, 0x7F, 0, 0x7F, 0},
                                      Utf16(u"Song"),
                                      {0x8F, 14, 0, 0xFE, 0, 0x7F, 0},
                                      Utf16(u"Op. 2"),
                                      {0x3F, 24, 0, 0x7B, 0x02, 0x8B, 0},
                                      Utf16(u"A Composer")});
    EXPECT_EQ(Stream(0), expected);
    // The changed kind is what marks a text as consumed; the second collection below adds nothing
    // because of it.
    EXPECT_EQ(texts_[0].kind, kTextWritten);
    EXPECT_EQ(texts_[1].kind, 5);
    EXPECT_EQ(RecogPageBuffer.itemCount, 3);
    // PageItemRect is ordered left, right, top, bottom, while AddText takes left, top, right,
    // bottom, so the middle two numbers trade places here.
    EXPECT_EQ(Rect(0), (PageItemRect{300, 400, 270, 300}));
    // Written texts are not written again by the next group.
    ASSERT_TRUE(
        TextItems_Collect(texts_.data(), &arrays_.textCount, textLines_.data(), &arrays_.textLineCount));
    EXPECT_EQ(Stream(0), expected);
}

// In version 2 the length is a single byte and each character of this title takes one byte. The
// item is therefore a two-byte head and 228 counted bytes: four for the position and 224 of the
// 250 characters.
TEST_F(TextWritingTest, ShortStreamTitleLineIsCutTo224Characters) {
    SetStreamVersion(2);
    AddTextLine(std::u16string(250, u'a'), 1, 300, 300);
    ASSERT_TRUE(
        TextItems_Collect(texts_.data(), &arrays_.textCount, textLines_.data(), &arrays_.textLineCount));
    const ByteList stream = Stream(0);
    ASSERT_EQ(stream.size(), 2u + 228u);
    EXPECT_EQ(stream[0], 0x2F);
    EXPECT_EQ(stream[1], 228);
    EXPECT_EQ(stream.back(), 'a');
    EXPECT_EQ(ScoreStream_Check(stream.data(), static_cast<int32_t>(stream.size()), nullptr), nullptr);
}

// Has the signature of realloc so that it can replace StreamBlockRealloc, and refuses every
// request.
void* FailAlways(void*, size_t) {
    return nullptr;
}

// A failed reservation must leave no half-written item: the stream stays empty, the text keeps its
// kind so that it is still pending, no page rectangle is counted, and the user is alerted once.
// SetUp has freed the stream blocks, so the writer has to ask for storage here.
TEST_F(TextWritingTest, PageTextsWithoutRoomWriteNothing) {
    AddText(u"Song", 1, 300, 270, 400, 300);
    StreamBlockRealloc = FailAlways;
    EXPECT_FALSE(
        TextItems_Collect(texts_.data(), &arrays_.textCount, textLines_.data(), &arrays_.textLineCount));
    // Put back before the checks; TearDown does it again for a test that ends early.
    StreamBlockRealloc = std::realloc;
    EXPECT_EQ(RecogStreamTable.used[0], 0);
    EXPECT_EQ(texts_[0].kind, 1);
    EXPECT_EQ(RecogPageBuffer.itemCount, 0);
    EXPECT_EQ(Alerts(), 1u);
}

// Offsets are a sign bit and a magnitude, positive to the right and upwards. The first text is 500
// - 381 = 119 px to the left, about 20 half millimetres, so 0x80 | 20 = 0x94; its baseline 676 is
// 36 px below the middle, so 0x80 | 6 = 0x86. The second is 20 px to the right (3) and 36 px above
// (6), with no sign bit in either byte.
TEST_F(TextWritingTest, AttachedTextOffsetsInHalfMillimetres) {
    // Owner at 500; text 119 px (10 mm) to its left, baseline 36 px (3 mm) below the stave's middle 640.
    const int32_t below = AddText(u"pp", 13, 381, 650, 420, 676);
    const int32_t above = AddText(u"mf", 13, 520, 580, 560, 604);
    GroupWriter w = Writer();
    ASSERT_TRUE(WriteAttachedText(w, 19, below, 500, true));
    ASSERT_TRUE(WriteAttachedText(w, 19, above, 500, true));
    const ByteList expected =
        Concat({{0x0F, 6, 0, 0x94, 0x86}, Utf16(u"pp"), {0x0F, 6, 0, 0x03, 0x06}, Utf16(u"mf")});
    EXPECT_EQ(Stream(1), expected);
    EXPECT_EQ(texts_[below].kind, kTextWritten);
    EXPECT_EQ(Rect(0), (PageItemRect{381, 420, 650, 676}));
}

// The text lies 2000 px right of its owner and 860 px below the middle, about 339 and 146 half
// millimetres, both past the seven bits of magnitude. Clamped to -127 the byte is 0xFF, since the
// sign is a separate bit; two's complement would give 0x81.
TEST_F(TextWritingTest, OffsetsBeyondTheByteAreClamped) {
    const int32_t far = AddText(u"x", 13, 2000, 1480, 2010, 1500);
    GroupWriter w = Writer();
    ASSERT_TRUE(WriteAttachedText(w, 24, far, 0, true));
    const ByteList stream = Stream(1);
    EXPECT_EQ(stream[0], 0x07);
    EXPECT_EQ(stream[3], 0x7F);  // +127
    EXPECT_EQ(stream[4], 0xFF);  // -127
}

// The style byte sits between the offsets and the characters, and the length counts it: seven
// characters in 14 bytes, plus dx, dy and style.
TEST_F(TextWritingTest, StyledTextCarriesItsStyleByte) {
    const int32_t t = AddText(u"Allegro", 21, 500, 560, 600, 590);
    texts_[t].style = 3;
    GroupWriter w = Writer();
    ASSERT_TRUE(WriteAttachedText(w, 27, t, 500, false));
    const ByteList stream = Stream(1);
    ASSERT_GE(stream.size(), 6u);
    EXPECT_EQ(stream[0], 0x67);
    EXPECT_EQ(stream[1], 14 + 3);
    EXPECT_EQ(stream[5], 3);
}

// The first item's 255 counted bytes are two offsets and 253 one-byte characters. With the
// two-byte head it ends at 257, which is where the second item's head must stand; a length that
// disagreed with the bytes written would put the reader in the middle of the text.
TEST_F(TextWritingTest, ShortStreamTextIsCutToWhatItsLengthCounts) {
    // Below the long-text version a text line of 255 characters cannot be counted by a one-byte length:
    // the item holds 253 of them, so the item after it is read where it begins.
    SetStreamVersion(2);
    const int32_t longText = AddTextLine(std::u16string(255, u'z'), 13, 400, 700);
    const int32_t next = AddText(u"ff", 13, 400, 720, 440, 740);
    GroupWriter w = Writer();
    ASSERT_TRUE(WriteAttachedText(w, 19, longText, 400, true));
    ASSERT_TRUE(WriteAttachedText(w, 19, next, 400, true));
    const ByteList stream = Stream(1);
    ASSERT_EQ(stream.size(), (2u + 255u) + (2u + 4u));
    EXPECT_EQ(stream[1], 255);
    EXPECT_EQ(stream[257], 0x0F);
    EXPECT_EQ(stream[258], 4);
    EXPECT_EQ(ScoreStream_Check(stream.data(), static_cast<int32_t>(stream.size()), nullptr), nullptr);
}

// The code falls by one each time the denominator doubles: 6 is a half, 5 a quarter, 4 an eighth.
// So {6, 4} is 6/8 and gets the extra \x07, as 9/4 does, while 3/4 and 6/2 do not. With no known
// denominator (-1) the text stays as it was.
TEST_F(TextWritingTest, DefaultMetronomeTextsByTimeSignature) {
    struct Case {
        int32_t numerator, code;
        std::u16string text;
    };
    const Case cases[] = {
        {3, 5, u"~\x08\x04 = 100"}, {6, 4, u"~\x08\x04\x07 = 66"},
        {4, 4, u"~\x08\x03 = 200"}, {9, 5, u"~\x08\x05\x07 = 33"},
        {2, 6, u"~\x08\x05 = 50"},  {6, 6, u"~\x08\x05 = 50"},
        {4, -1, u"\x08"},
    };
    for (const Case& c : cases) {
        TextItem t;
        t.text[0] = 8;
        TempoMark_DefaultText(&t, c.numerator, c.code);
        EXPECT_EQ(std::u16string(t.text), c.text) << c.numerator << "/" << c.code;
    }
}

// The metre comes from the writer's own state, left there by the last time signature, and not from
// the text. The characters begin at byte 5, after the three-byte head and the two offsets.
TEST_F(TextWritingTest, TempoMarkOfANoteSignGetsTheMetronomeText) {
    const int32_t t = AddText(u"\x08", 8, 500, 560, 520, 590);
    GroupWriter w = Writer();
    w.numerator = 6;
    w.denominatorCode = 4;
    ASSERT_TRUE(WriteAttachedText(w, kTextCodeTempo, t, 500, true));
    const ByteList stream = Stream(1);
    EXPECT_EQ(stream[0], 0xBF);
    EXPECT_EQ(ByteList(stream.begin() + 5, stream.end()), Utf16(u"~\x08\x04\x07 = 66"));
}

// Stand-ins for the chord-name readers: roots C (0) and G (10), suffix "m7" (9), bass after "/".
int FakeRoot(const char16_t* text, int* length) {
    *length = 1;
    // The length is set to 1 even when the letter is unknown, so a caller has to look at the
    // result before using it. B (16) is there for the bass of "Gm7/B".
    return text[0] == u'C' ? 0 : text[0] == u'G' ? 10 : text[0] == u'B' ? 16 : -1;
}
int FakeSuffix(const char16_t* text, int* length) {
    if (text[0] == u'm' && text[1] == u'7') {
        *length = 2;
        return 9;
    }
    return -1;
}
// The length includes the slash: "/B" gives 16 with length 2.
int FakeBass(char16_t* text, int* length) {
    if (text[0] != u'/') {
        return -1;
    }
    int n = 0;
    const int root = FakeRoot(text + 1, &n);
    *length = 1 + n;
    return root;
}

// The two bytes pack root, suffix and bass. For "Gm7/B" (10, 9, 16) the first is 10 | (9 & 7) << 5
// = 42 and the second 16 << 3 | 9 >> 3 = 129. Without a bass the root stands in for it, so "G"
// gives 10 and 10 << 3 = 80. A plain C comes out the same as an empty or unreadable name: both
// bytes zero.
TEST_F(TextWritingTest, ChordNameBytesFromRootSuffixAndBass) {
    WritingServices.parseChordNoteName = FakeRoot;
    WritingServices.parseChordSuffix = FakeSuffix;
    WritingServices.parseChordBass = FakeBass;
    struct Case {
        std::u16string name;
        uint8_t n1, n2;
    };
    const Case cases[] = {
        {u"Gm7/B", 42, 129}, {u"C", 0, 0}, {u"G", 10, 80}, {u"", 0, 0}, {u"x", 0, 0},
    };
    for (const Case& c : cases) {
        char16_t name[kTextItemUnits] = {};
        std::copy(c.name.begin(), c.name.end(), name);
        // Starting from 1 shows that the zeros of an empty or unknown name are really written.
        uint8_t n1 = 1, n2 = 1;
        ChordNameBytes(name, kTextItemUnits, &n1, &n2);
        EXPECT_EQ(n1, c.n1) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(n2, c.n2) << std::string(c.name.begin(), c.name.end());
    }
}

// The length 7 counts two offsets, three frame bytes and the two name bytes. Read low byte first,
// 0x4F, 0x34, 0xE2 is a 24-bit number with the strings 1, 2, 3, 4, 0, 7 in three bits each from
// bit 6 upwards, above a low six bits of 15. The text's dy is (640 - 540) px, 16.9 half
// millimetres, stored as 16.
TEST_F(TextWritingTest, ChordSymbolFromTextAndFromFrames) {
    WritingServices.parseChordNoteName = FakeRoot;
    WritingServices.parseChordSuffix = FakeSuffix;
    WritingServices.parseChordBass = FakeBass;
    const int32_t text = AddText(u"G", 10, 500, 500, 520, 540);
    frames_[0] = ChordFrameRecord{};
    frames_[0].baseFret = 255;
    frames_[0].left = 500, frames_[0].top = 450, frames_[0].right = 560, frames_[0].bottom = 520;
    // The copy shares the box, so both frames must come out with the same offsets.
    frames_[1] = frames_[0];
    frames_[1].baseFret = 3;
    const uint8_t strings[6] = {1, 2, 3, 4, 0, 7};
    std::copy(strings, strings + 6, frames_[1].strings);
    frames_[1].name[0] = u'C';
    arrays_.frameCount = 2;
    GroupWriter w = Writer();
    ASSERT_TRUE(WriteAttachedText(w, kTextCodeChordSymbol, text, 500, true));
    ASSERT_TRUE(WriteChordFrameItem(w, 0, 500));
    ASSERT_TRUE(WriteChordFrameItem(w, 1, 500));
    // An index past frameCount counts as success, so the item count below stays at 3.
    ASSERT_TRUE(WriteChordFrameItem(w, 7, 500));  // no such frame: nothing
    // dy of the frames: (640 - 520) px = 20.3 half millimetres, rounded.
    const ByteList expected = {0x77, 7, 0, 0x00, 0x10, 2,    0,    0,    10, 80,  //
                               0x77, 7, 0, 0x00, 0x14, 0,    0,    0,    0,  0,   //
                               0x77, 7, 0, 0x00, 0x14, 0x4F, 0x34, 0xE2, 0,  0};
    EXPECT_EQ(Stream(1), expected);
    EXPECT_EQ(RecogPageBuffer.itemCount, 3);
    EXPECT_EQ(Rect(1), (PageItemRect{500, 560, 450, 520}));
}

}  // namespace
