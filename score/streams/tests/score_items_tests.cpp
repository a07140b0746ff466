// Item lengths under every stream version, bar codes and the item decoders, with the damaged and
// truncated streams that the walkers and text readers must survive.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/messages/check_or_throw.h"
#include "score/streams/score_items.h"
#include "view/niff_writer_error.h"

namespace {

// Sets the process-wide stream version for one test and puts the old one back.
class VersionScope {
public:
    // The old version is saved in the initialiser list, before the body sets the new one. Scopes
    // must therefore nest and not overlap, as each restores what it found.
    explicit VersionScope(uint8_t version) : saved_(StreamVersion()) { SetStreamVersion(version); }
    // Running in the destructor, the restore also happens when an ASSERT leaves the test early, so
    // a failing test does not hand its version to the next.
    ~VersionScope() { SetStreamVersion(saved_); }

private:
    uint8_t saved_;
};

// An exactly sized heap copy, so that the sanitizer sees any read past the last byte.
class ExactBytes {
public:
    explicit ExactBytes(const std::vector<uint8_t>& bytes)
        : size_(bytes.size()), data_(new uint8_t[size_ ? size_ : 1]) {
        // The data pointer of an empty vector may be null, which memcpy must not be given even for
        // zero bytes.
        if (size_ > 0) {
            std::memcpy(data_.get(), bytes.data(), size_);
        }
    }
    uint8_t* data() { return data_.get(); }
    int32_t size() const { return static_cast<int32_t>(size_); }

private:
    // Must stay declared before data_: members are initialised in declaration order, and the size
    // of the allocation is read from this one.
    size_t size_;
    std::unique_ptr<uint8_t[]> data_;
};

// Answers the read-ahead questions with fixed values and counts them.
class FakeReadAhead : public ScoreReadAhead {
public:
    int ReadTuplet(const ScoreItem*, int) override {
        ++calls;
        return tupletNotes;
    }
    CBeatCounter NextNoteLength(const ScoreItem*, int) override {
        ++calls;
        return nextNote;
    }
    CBeatCounter ReadSlur(const ScoreItem*, int) override {
        ++calls;
        return slurEnd;
    }
    bool FindTieEnd(const ScoreItem*, int, int, int) override {
        ++calls;
        return true;
    }
    int ReadBeam(const ScoreItem*, int, int) override {
        ++calls;
        return 0;
    }

    // The three canned answers differ from each other, so a length or count in a test shows which
    // question it came from.
    int tupletNotes = 3;
    CBeatCounter nextNote{1, 8};
    CBeatCounter slurEnd{5, 16};
    // Lets a test prove that a decoder did not walk ahead at all, which the returned values alone
    // could not show.
    int calls = 0;
};

// Compares both parts as they stand and not the value of the fraction, so 6/8 and 3/4 count as
// different. The time signature tests rely on this.
bool Fraction(const CBeatCounter& value, int32_t numerator, int32_t denominator) {
    return value.Numerator() == numerator && value.Denominator() == denominator;
}

// ---- Lengths -----------------------------------------------------------------------------------------

TEST(ItemLength, EveryKindUnderEveryStreamVersion) {
    struct Case {
        std::vector<uint8_t> item;
        int32_t shortTexts;  // stream versions 0 to 2
        int32_t longTexts;   // stream versions 3 to 5
    };
    // The low three bits of byte 0 give the kind and the high five a count or sub-type. 0x1C is
    // kind 4 with 3 heads, so 5 + 3 = 8 bytes, and 0xFC has 31 heads, so 36. Text 0x07, 0x0A, 0x01
    // is 2 + 10 = 12 bytes with the short header and 3 + 10 + 256 = 269 with the long one. Most
    // long items are given by their leading bytes alone, since itemLength needs no more.
    const Case kCases[] = {
        {{0x00}, 1, 1},                       // normal bar line
        {{0x48}, 1, 1},                       // bar line code 9
        {{kEndOfSystem}, 1, 1},               //
        {{kPageBreak}, 1, 1},                 //
        {{kEndOfStream}, 1, 1},               //
        {{0x09, 0x00}, 2, 2},                 // treble clef
        {{0x3A}, 1, 1},                       // key, three sharps
        {{0x23, 0x05}, 2, 2},                 // time 4/4
        {{0x04, 0, 0, 0, 0}, 5, 5},           // chord without noteheads
        {{0x1C, 0, 0, 0, 0, 1, 2, 3}, 8, 8},  // three noteheads
        {{0xFC, 0, 0, 0, 0}, 36, 36},         // 31 noteheads
        {{0x75, 0x00}, 2, 2},                 // rest
        {{0x06, 0, 0, 0, 0}, 5, 5},           // span sub-type 0 (tuplet)
        {{0x7E, 0, 0, 0, 0}, 5, 5},           // span sub-type 15
        {{0x07, 0x00, 0x00}, 2, 3},           // empty text body
        {{0x07, 0x0A, 0x01}, 12, 269},        // byte 2 counts only from version 3
        {{0xFF, 0xFF, 0xFF}, 257, 65538},     // longest texts
    };
    // The scope is built anew on each pass, so each version is put back before the next is set.
    for (uint8_t version = 0; version <= kStreamVersionCurrent; ++version) {
        VersionScope scope(version);
        EXPECT_EQ(StreamHasLongTexts(), version >= 3);
        EXPECT_EQ(TextItemHeaderSize(), version >= 3 ? 3 : 2);
        for (const Case& c : kCases) {
            const int32_t expected = version >= 3 ? c.longTexts : c.shortTexts;
            EXPECT_EQ(itemLength(c.item.data()), expected)
                << "version " << int(version) << " byte 0x" << std::hex << int(c.item[0]);
        }
    }
}

TEST(ItemLength, CurrentVersionIsFive) {
    // The length test above expects the same results from version 3 up to this constant, so a
    // changed constant has to be met here as well as in that table.
    EXPECT_EQ(kStreamVersionCurrent, 5);
}

TEST(ItemLength, BoundedByTheUsedLength) {
    VersionScope scope(5);
    // A chord claiming three heads with two present, and a text whose length bytes are cut off.
    ExactBytes chord({0x80, 0x1C, 0, 0, 0, 0, 1, 2});
    // Byte 0 is a complete one-byte item. The chord at 1 needs 5 + 3 = 8 bytes, but only 7 are
    // left, so its length is 0.
    EXPECT_EQ(ScoreStream_ItemLength(chord.data(), chord.size(), 0), 1);
    EXPECT_EQ(ScoreStream_ItemLength(chord.data(), chord.size(), 1), 0);
    ExactBytes text({0x90, 0x07, 0x02});
    // Version 5 needs three header bytes and two are left, so the length cannot even be read.
    // Position 3 is the used length itself, where no item starts, and a negative position is
    // refused likewise.
    EXPECT_EQ(ScoreStream_ItemLength(text.data(), text.size(), 1), 0);
    EXPECT_EQ(ScoreStream_ItemLength(text.data(), text.size(), 3), 0);
    EXPECT_EQ(ScoreStream_ItemLength(text.data(), text.size(), -1), 0);

    int32_t bad = 0;
    // The check answers a message key and gives the offset of the item that failed, here the chord
    // at byte 1 and not the end of the buffer.
    EXPECT_STREQ(ScoreStream_Check(chord.data(), chord.size(), &bad), kErrStreamTruncated);
    EXPECT_EQ(bad, 1);
    // The last byte, 0xFF, would be a cut-off text item. The check still passes because it stops
    // at the end-of-stream item before it, and it reports -1 for no bad position.
    ExactBytes whole({0x09, 0x00, 0x00, 0x07, 0x02, 0x00, 0x01, 0x02, kEndOfSystem, kEndOfStream, 0xFF});
    EXPECT_EQ(ScoreStream_Check(whole.data(), whole.size(), &bad), nullptr);
    EXPECT_EQ(bad, -1);
}

// ---- Kind 0 ------------------------------------------------------------------------------------------

TEST(BarItems, CodesNamesAndRepeats) {
    struct Case {
        uint8_t byte;
        int code;
        bool barLine;
        const char* style;
        const char* repeat;
    };
    // Up to 0x48 the code is byte 0 shifted right by three. The three marks 0x80, 0x88 and 0x90
    // have codes 10 to 12 of their own, not 16 to 18. That is why 0x50, which would shift to 10,
    // must give 0: otherwise a stray byte would pass for an end of system.
    const Case kCases[] = {
        {0x00, 0, true, "", ""},
        {0x08, 1, true, "light-light", ""},
        {0x10, 2, true, "heavy-light", "forward"},
        {0x18, 3, true, "light-heavy", "backward"},
        {0x20, 4, true, "heavy-heavy", "backward"},
        {0x28, 5, true, "light-heavy", ""},
        {0x30, 6, true, "light-light", ""},
        {0x38, 7, true, "light-heavy", ""},
        {0x40, 8, true, "light-light", ""},
        {0x48, 9, false, "", ""},
        {kEndOfSystem, 10, false, "", ""},
        {kPageBreak, 11, false, "", ""},
        {kEndOfStream, 12, false, "", ""},
        {0x98, 0, true, "", ""},  // any other byte is a normal bar line
        {0x50, 0, true, "", ""},
        {0xF8, 0, true, "", ""},
    };
    for (const Case& c : kCases) {
        const int code = BarItem_Code(&c.byte);
        EXPECT_EQ(code, c.code) << std::hex << int(c.byte);
        EXPECT_EQ(BarItem_IsBarLine(code), c.barLine) << code;
        EXPECT_STREQ(BarLine_StyleName(code), c.style) << code;
        EXPECT_STREQ(BarLine_RepeatDirection(code), c.repeat) << code;
    }
    // No byte in the table above yields 13, yet the direction lookup has an answer for it, so it
    // is asked directly.
    EXPECT_STREQ(BarLine_RepeatDirection(13), "forward");
    EXPECT_EQ(kEndOfSystem, 0x80);
    EXPECT_EQ(kPageBreak, 0x88);
    EXPECT_EQ(kEndOfStream, 0x90);
}

// ---- Kind 1 to 3 -------------------------------------------------------------------------------------

TEST(ClefItems, ShapesStepsAndOctaves) {
    struct Case {
        int code;
        int shape;
        int step;
    };
    // Each row is code, shape and step. The code sits in the high five bits, so 0x09 is code 1
    // (treble) and 0x51 is code 10 (percussion). The rows cover each code from 0 to 10; the next
    // one fails in the test below.
    const Case kCases[] = {{0, 1, 0}, {1, 1, 2}, {2, 3, 0}, {3, 3, 2}, {4, 3, 4}, {5, 3, 6},
                           {6, 2, 4}, {7, 2, 6}, {8, 6, 6}, {9, 6, 8}, {10, 4, 4}};
    for (const Case& c : kCases) {
        const uint8_t item[2] = {static_cast<uint8_t>(0x01 | (c.code << 3)), 0x00};
        int shape = -1, step = -1, octave = -1;
        ClefItem_Decode(item, &shape, &step, &octave, 5);
        EXPECT_EQ(shape, c.shape) << c.code;
        EXPECT_EQ(step, c.step) << c.code;
        EXPECT_EQ(octave, 0);
    }
    // The variant is in the low three bits of byte 1 and does not map in order: 1 gives 2, 2 gives
    // 1, 3 gives 4 and 4 gives 3. Bit 0x08 is set as well to show that it has no part in the
    // result.
    const int kOctaves[] = {0, 2, 1, 4, 3};
    for (int variant = 0; variant < 5; ++variant) {
        const uint8_t item[2] = {0x09, static_cast<uint8_t>(variant | 0x08)};
        int shape = 0, step = 0, octave = -1;
        ClefItem_Decode(item, &shape, &step, &octave, 5);
        EXPECT_EQ(octave, kOctaves[variant]) << variant;
    }
    // Percussion takes its reference from the stave's line count.
    const uint8_t percussion[2] = {0x51, 0x00};
    // The step is the line count less one: 1 line gives 0 and 6 lines give 5, in line with the 4
    // that the table above expects for five lines.
    int shape = 0, step = 0, octave = 0;
    ClefItem_Decode(percussion, &shape, &step, &octave, 1);
    EXPECT_EQ(step, 0);
    ClefItem_Decode(percussion, &shape, &step, &octave, 6);
    EXPECT_EQ(step, 5);

    EXPECT_TRUE(ClefShape_IsPitched(1));
    EXPECT_TRUE(ClefShape_IsPitched(6));
    EXPECT_FALSE(ClefShape_IsPitched(4));
}

TEST(ClefItems, UnexportableValuesFailTheCheck) {
    // 0x59 shifted right by three is 11, one past the last clef code.
    const uint8_t badCode[2] = {0x59, 0x00};  // code 11
    const uint8_t treble[2] = {0x09, 0x00};
    int shape = 0, step = 0, octave = 0;
    EXPECT_THROW(ClefItem_Decode(badCode, &shape, &step, &octave, 5), CNiffWriterError);
    // The line count is checked even for a treble clef, whose step does not depend on it. Counts
    // of 1 and 6 are accepted in the test above, so 0 and 7 lie just outside on either side.
    EXPECT_THROW(ClefItem_Decode(treble, &shape, &step, &octave, 0), CNiffWriterError);
    EXPECT_THROW(ClefItem_Decode(treble, &shape, &step, &octave, 7), CNiffWriterError);
}

// Bytes the item format gives no meaning fail the check as a damaged item; nothing is made up for them.
uint8_t DamageCheckCode(void (*decode)(const uint8_t*), const uint8_t* item) {
    // Only the writer's own error is caught; any other exception leaves the helper and fails the
    // test.
    try {
        decode(item);
    } catch (const CNiffWriterError& e) {
        return e.Code();
    }
    // Stands for no error thrown, so it has to differ from kDamagedItemCheckCode for the
    // comparisons to mean anything.
    return 0xFF;
}

TEST(ClefItems, OctaveVariantsAboveFourAreDamage) {
    // Three bits hold 0 to 7 and the test above covers 0 to 4, so these three values complete the
    // range.
    for (uint8_t variant = 5; variant < 8; ++variant) {
        const uint8_t item[2] = {0x09, variant};
        // The lambda captures nothing, which is what lets it convert to the plain function pointer
        // the helper takes.
        EXPECT_EQ(DamageCheckCode(
                      [](const uint8_t* i) {
                          int shape = 0, step = 0, octave = 0;
                          ClefItem_Decode(i, &shape, &step, &octave, 5);
                      },
                      item),
                  kDamagedItemCheckCode)
            << int{variant};
    }
}

TEST(KeyItems, KeyIndex) {
    struct Case {
        uint8_t byte;
        int index;
    };
    // Bits 4 to 6 hold the number of accidentals, bit 3 is set for sharps and bit 7 for hidden.
    // Sharps index as their number, flats as 7 plus it, and hidden adds 64. 0x72 has seven flats,
    // so 14, and 0xF2 is the same hidden, so 64 + 14 = 78. With no accidentals the 7 is not added.
    const Case kCases[] = {
        {0x02, 0},   // no accidentals, flats: 0, not 7
        {0x0A, 0},   // no accidentals, sharps
        {0x3A, 3},   // three sharps
        {0x7A, 7},   // seven sharps
        {0x12, 8},   // one flat
        {0x72, 14},  // seven flats
        {0xF2, 78},  // hidden, seven flats
        {0x82, 64},  // hidden, none
    };
    for (const Case& c : kCases) {
        int index = -1;
        KeyItem_Decode(&c.byte, &index);
        EXPECT_EQ(index, c.index) << std::hex << int(c.byte);
    }
}

TEST(TimeSigItems, SignatureAndFlags) {
    // The numerator is the high five bits of byte 0, and the denominator is 128 shifted right by
    // the low three bits of byte 1. 0x33 gives 6 and 4 gives 128 >> 4 = 8, hence 6/8.
    const uint8_t sixEight[2] = {0x33, 0x04};
    FileExporting::CTimeSig sig;
    // Both flags start as true so that the false results below must have been written by the
    // decoder.
    bool notReported = true, pickup = true;
    TimeSigItem_Decode(sixEight, &notReported, &sig, &pickup);
    EXPECT_TRUE(Fraction(sig, 6, 8));  // not reduced
    EXPECT_FALSE(sig.Symbol());
    EXPECT_FALSE(notReported);
    EXPECT_FALSE(pickup);

    // The low three bits are still 5, giving 128 >> 5 = 4, so the bits set above them raise the
    // flags without disturbing the denominator.
    const uint8_t common[2] = {0x23, 0x25 | 0x08 | 0x80};
    TimeSigItem_Decode(common, &notReported, &sig, &pickup);
    EXPECT_TRUE(Fraction(sig, 4, 4));
    EXPECT_TRUE(sig.Symbol());
    EXPECT_TRUE(notReported);
    EXPECT_TRUE(pickup);

    const uint8_t extremes[2] = {0xFB, 0x00};  // 31/128
    TimeSigItem_Decode(extremes, &notReported, &sig, &pickup);
    EXPECT_TRUE(Fraction(sig, 31, 128));
    // The other end of the denominator range: 7 gives 128 >> 7 = 1, so the numerator 2 reads as
    // 2/1.
    const uint8_t whole[2] = {0x13, 0x07};
    TimeSigItem_Decode(whole, &notReported, &sig, &pickup);
    EXPECT_TRUE(Fraction(sig, 2, 1));
}

// ---- Kind 5 ------------------------------------------------------------------------------------------

TEST(NoteValues, LengthsAndRestShapes) {
    struct Case {
        int value;
        int dots;
        int32_t numerator;
        int32_t denominator;
    };
    // The plain length is 2 to the power of value, over 128, and d dots multiply it by (2^(d+1) -
    // 1) / 2^d. Value 5 is 32/128 = 1/4; two dots make it 1/4 x 7/4 = 7/16. Value 0 with three
    // dots is 1/128 x 15/8 = 15/1024. Value 9 is out of range and gives 0/1 and not an error.
    const Case kCases[] = {
        {0, 0, 1, 128}, {4, 0, 1, 8}, {5, 0, 1, 4}, {5, 1, 3, 8},     {5, 2, 7, 16}, {5, 3, 15, 32},
        {7, 0, 1, 1},   {8, 0, 2, 1}, {8, 1, 3, 1}, {0, 3, 15, 1024}, {9, 0, 0, 1},  // not a note value
    };
    for (const Case& c : kCases) {
        EXPECT_TRUE(Fraction(NoteValue_Length(c.value, c.dots), c.numerator, c.denominator))
            << c.value << " " << c.dots;
    }
    // Shapes run against the lengths: a quarter, value 5, has shape 4 and a whole, value 7, has
    // shape 2, as the rest items below expect.
    for (int value = 0; value < 8; ++value) {
        EXPECT_EQ(NoteValue_RestShape(value), 9 - value);
    }
}

TEST(RestItems, SingleRests) {
    const FileExporting::CTimeSig threeFour(3, 4, false);
    const FileExporting::CTimeSig twoFour(2, 4, false);
    const FileExporting::CTimeSig sixEight(6, 8, false);
    struct Case {
        uint8_t b0, b1;
        const FileExporting::CTimeSig* bar;
        int voice, shape, dots;
        bool aligned;
        int32_t numerator, denominator;
    };
    // Byte 0 holds the value in bits 4 to 6 and the aligned flag in bit 7; byte 1 holds the voice
    // in its top two bits and the dots in its lowest. 0xD5, 0xC2 is value 5, aligned, voice 3 with
    // two dots, so 7/16. The 3/4 exception needs exactly that signature and an undotted whole
    // rest, and the rows around it change one condition at a time.
    const Case kCases[] = {
        {0x75, 0x00, &threeFour, 0, 2, 0, false, 3, 4},  // whole rest fills a 3/4 bar
        {0x75, 0x00, &twoFour, 0, 2, 0, false, 1, 1},    // but counts 1/1 in 2/4
        {0x75, 0x00, &sixEight, 0, 2, 0, false, 1, 1},   // 6/8 is not 3/4
        {0x75, 0x01, &threeFour, 0, 2, 1, false, 3, 2},  // dotted: no exception
        {0xD5, 0xC2, &twoFour, 3, 4, 2, true, 7, 16},    // quarter, two dots, voice 3, aligned
        {0x05, 0x40, &twoFour, 1, 9, 0, false, 1, 128},
    };
    for (const Case& c : kCases) {
        const uint8_t item[2] = {c.b0, c.b1};
        int voice = -1, shape = -1, dots = -1, bars = -1;
        // Starts as the opposite of the expected answer, so a decoder that left the flag unset
        // would fail in each row.
        bool aligned = !c.aligned;
        CBeatCounter length;
        RestItem_Decode(item, &voice, &length, &shape, &dots, &aligned, *c.bar, &bars);
        EXPECT_EQ(voice, c.voice);
        EXPECT_EQ(shape, c.shape);
        EXPECT_EQ(dots, c.dots);
        EXPECT_EQ(aligned, c.aligned);
        // Zero bars marks a single rest; the multi-bar form in the next test gives its count here.
        EXPECT_EQ(bars, 0);
        EXPECT_TRUE(Fraction(length, c.numerator, c.denominator))
            << length.Numerator() << "/" << length.Denominator();
    }
}

TEST(RestItems, MultiBarRests) {
    const FileExporting::CTimeSig sixEight(6, 8, false);
    // 1,023 bars: byte 1 = 0x3F plus the voice, byte 0 high nibble 0xF.
    const uint8_t longest[2] = {0xFD, 0x3F | 0x80};
    int voice = 0, shape = 0, dots = -1, bars = 0;
    bool aligned = true;
    CBeatCounter length;
    RestItem_Decode(longest, &voice, &length, &shape, &dots, &aligned, sixEight, &bars);
    EXPECT_EQ(bars, 1023);
    EXPECT_EQ(voice, 2);
    EXPECT_EQ(shape, kRestShapeMultiBar);
    // The length does not grow with the count: 1,023 bars still answer 6/8, so a caller wanting
    // the full duration has to multiply by bars.
    EXPECT_TRUE(Fraction(length, 6, 8));  // one whole bar, as written
    EXPECT_EQ(dots, 0);
    EXPECT_FALSE(aligned);

    // Bit 3 of byte 0 marks the multi-bar form. The high nibble holds the low four bits of the
    // count and byte 1 the six above them, so 0xCD, 0x00 is 12, and the item before is 63 x 16 +
    // 15 = 1,023.
    const uint8_t twelve[2] = {0xCD, 0x00};
    RestItem_Decode(twelve, &voice, &length, &shape, &dots, &aligned, sixEight, &bars);
    EXPECT_EQ(bars, 12);
    EXPECT_EQ(voice, 0);
}

// ---- Kind 6 ------------------------------------------------------------------------------------------

TEST(SpanItems, TupletDecoding) {
    // Three eighths in the time of two, voice 1, with a bracket.
    const uint8_t tuplet[5] = {0x06, 32, 0x40, 0x83, 15};
    FakeReadAhead reader;
    FileExporting::CTimeSig ratio;
    CBeatCounter span;
    int bracket = 0, voice = 0, count = -1;
    // Bytes 1 and 2 hold the span in 128ths with the voice in the top two bits: 32/128 = 1/4 and
    // 0x40 is voice 1. The low bits of byte 3 give three notes, and byte 4 is the note unit less
    // one, so (15 + 1)/128 = 1/8 and the ratio is 3/8.
    Kind6Item_DecodeSpan(tuplet, 1, &reader, &ratio, &span, &bracket, &voice, &count);
    EXPECT_EQ(Kind6Item_SubType(tuplet), kSpanTuplet);
    EXPECT_TRUE(Fraction(ratio, 3, 8));
    EXPECT_TRUE(Fraction(span, 1, 4));
    EXPECT_EQ(bracket, 7);
    EXPECT_EQ(voice, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(reader.calls, 1);

    // The count is walked only when asked, and never without a reader.
    const uint8_t plain[5] = {0x06, 0x00, 0x01, 0x06, 31};  // six sixteenths over 256/128
    // Byte 2 is the high part of the span: 0x01 over 0x00 is 256/128 = 2/1. Byte 4 gives (31 +
    // 1)/128 = 1/4, hence a ratio of 6/4 for six notes. The null count pointer keeps the call
    // total at 1.
    Kind6Item_DecodeSpan(plain, 1, &reader, &ratio, &span, &bracket, &voice, nullptr);
    EXPECT_EQ(reader.calls, 1);
    EXPECT_TRUE(Fraction(ratio, 6, 4));
    EXPECT_TRUE(Fraction(span, 2, 1));
    EXPECT_EQ(bracket, 1);
    // With a count wanted but no reader, the count is written as 0, so the 3 left from the first
    // decode does not linger.
    Kind6Item_DecodeSpan(plain, 1, nullptr, &ratio, &span, &bracket, &voice, &count);
    EXPECT_EQ(count, 0);
}

TEST(SpanItems, UnusableTupletsFailWithDetailFour) {
    // The first two rows fail on a zero field. In the last two the note unit exceeds a whole note:
    // the largest usable byte is 127, for 128/128, and from 128 on the whole-number division
    // leaves a denominator of 0.
    const uint8_t kBad[][5] = {
        {0x06, 32, 0x00, 0x00, 15},   // no notes
        {0x06, 0, 0x00, 0x03, 15},    // no span
        {0x06, 32, 0x00, 0x03, 128},  // note unit of 129/128: denominator 0
        {0x06, 32, 0x00, 0x03, 255},
    };
    FakeReadAhead reader;
    for (const auto& item : kBad) {
        FileExporting::CTimeSig ratio;
        CBeatCounter span;
        int bracket = 0, voice = 0, count = 0;
        // A decode that returns reaches ADD_FAILURE, so an item accepted by mistake cannot slip
        // through; the row is told apart by its byte 4.
        try {
            Kind6Item_DecodeSpan(item, 1, &reader, &ratio, &span, &bracket, &voice, &count);
            ADD_FAILURE() << "no check for byte 4 = " << int(item[4]);
        } catch (const CNiffWriterError& error) {
            // Code and detail are both compared, as the code alone would not tell this check from
            // another one raised under the same code.
            EXPECT_EQ(error.Code(), kTupletCheckCode);
            EXPECT_EQ(error.Detail(), kTupletCheckDetail);
        }
    }
    EXPECT_EQ(reader.calls, 0);  // nothing is walked for an unusable tuplet
}

TEST(SpanItems, SlursPedalsAndOrnaments) {
    const uint8_t slur[5] = {0x0E, 48, 0x80, 0xAB, 0xCD};
    FakeReadAhead reader;
    CBeatCounter length;
    int voice = 0;
    // 48/128 is 3/8 and 0x80 is voice 2. Both read-ahead flags are on, but without a reader the
    // stored length stands as it is.
    SlurItem_Decode(slur, 2, nullptr, &length, &voice, true, true);
    EXPECT_TRUE(Fraction(length, 3, 8));
    EXPECT_EQ(voice, 2);
    SlurItem_Decode(slur, 2, &reader, &length, &voice, true, false);
    EXPECT_TRUE(Fraction(length, 1, 2));  // 3/8 and the next note's 1/8
    SlurItem_Decode(slur, 2, &reader, &length, &voice, true, true);
    // The two flags do not add up: the slur's end, 5/16, takes the place of the sum 3/8 + 1/8 that
    // the call before produced, even though that makes the length shorter.
    EXPECT_TRUE(Fraction(length, 5, 16));  // the slur walk's end replaces it
    // The length has 14 bits, so 0xFF, 0x3F is 16,383. The two bits above are the voice and must
    // not leak into it.
    const uint8_t longest[5] = {0x0E, 0xFF, 0x3F, 0, 0};
    SlurItem_Decode(longest, 2, nullptr, &length, &voice, false, false);
    EXPECT_TRUE(Fraction(length, 16383, 128));
    EXPECT_EQ(voice, 0);

    // Byte 3 tells the two pedal items apart: zero is kind 1, and the nonzero value here is kind
    // 2.
    const uint8_t release[5] = {0x56, 0, 0, 1, 0};
    const uint8_t down[5] = {0x56, 0, 0, 0, 0};
    EXPECT_EQ(Kind6Item_SubType(release), kSpanPedal);
    EXPECT_EQ(PedalItem_Kind(release), 2);
    EXPECT_EQ(PedalItem_Kind(down), 1);

    // Indexed by byte 3 of the item. The last entry is a real answer of 0, so a caller cannot take
    // 0 as a sign of failure; unknown bytes throw, as the loop below shows.
    const int kOrnaments[] = {7, 2, 1, 5, 6, 0};
    for (int b = 0; b < 6; ++b) {
        const uint8_t item[5] = {0x66, 0, 0, static_cast<uint8_t>(b), 0};
        EXPECT_EQ(Kind6Item_SubType(item), kSpanOrnament);
        EXPECT_EQ(OrnamentItem_Kind(item), kOrnaments[b]) << b;
    }
    for (const uint8_t b : {6, 7, 8, 200}) {
        const uint8_t unknown[5] = {0x66, 0, 0, b, 0};
        EXPECT_EQ(DamageCheckCode([](const uint8_t* i) { OrnamentItem_Kind(i); }, unknown),
                  kDamagedItemCheckCode)
            << int{b};
    }
}

// ---- Kind 7 ------------------------------------------------------------------------------------------

std::vector<uint8_t> TextItem(int subKind, const std::vector<uint8_t>& body, uint8_t version) {
    // The sub-kind goes into the high five bits above kind 7. The version is passed in and not
    // read from the process, so a caller must pass the one its VersionScope has set or the reader
    // will expect another header size.
    std::vector<uint8_t> item = {static_cast<uint8_t>(0x07 | (subKind << 3)),
                                 static_cast<uint8_t>(body.size())};
    if (version >= 3) {
        item.push_back(static_cast<uint8_t>(body.size() >> 8));
    }
    // Under the short header only the low byte of the size is stored, so a body for versions 0 to
    // 2 must stay within 255 bytes.
    item.insert(item.end(), body.begin(), body.end());
    return item;
}

TEST(TextItems, CodaAndSegnoTexts) {
    {
        // Each half has a block of its own so that the first scope ends before the second begins.
        VersionScope scope(2);
        // Mac OS Roman 0x8A is a-umlaut.
        ExactBytes item(TextItem(kTextSegno, {0x01, 0x82, 'D', '.', 0x8A}, 2));
        int style = 0;
        char16_t text[16];
        ASSERT_TRUE(TextItem_Decode(item.data(), item.size(), &style, text, 16));
        // The same two leading bytes, 0x01 and 0x82, give style 1 for the segno here and 2 for the
        // coda below, so they do not set the style. The text begins after them, one byte a
        // character in this version.
        EXPECT_EQ(style, 1);
        EXPECT_EQ(std::u16string(text), u"D.\u00e4");
    }
    {
        VersionScope scope(5);
        // From version 3 a character takes two bytes, low byte first: 0x1D, 0x01 is U+011D. The
        // zero bytes are the high halves of C and o and do not end the text.
        ExactBytes item(TextItem(kTextCoda, {0x01, 0x82, 'C', 0, 0x1D, 0x01, 'o', 0}, 5));
        int style = 0;
        char16_t text[16];
        ASSERT_TRUE(TextItem_Decode(item.data(), item.size(), &style, text, 16));
        EXPECT_EQ(style, 2);
        EXPECT_EQ(std::u16string(text), u"C\u011do");
        // Cut to the capacity, always terminated.
        ASSERT_TRUE(TextItem_Decode(item.data(), item.size(), &style, text, 2));
        // The capacity counts the terminator, so 2 leaves room for a single character, and the cut
        // still counts as success.
        EXPECT_EQ(std::u16string(text), u"C");
    }
}

TEST(TextItems, EndingsOffsetsAndHairpins) {
    // Versions 2 and 5 stand for the two text forms, one-byte characters under a 2-byte header and
    // two-byte characters under a 3-byte one.
    for (uint8_t version : {uint8_t(2), uint8_t(5)}) {
        VersionScope scope(version);
        const bool wide = version >= 3;
        // The bar count is body byte 2 and the label follows it. Only the label changes with the
        // version: its characters are widened with a zero high byte.
        std::vector<uint8_t> body = {0x00, 0x00, 4};
        for (char c : std::string("1.-2.")) {
            body.push_back(static_cast<uint8_t>(c));
            if (wide) {
                body.push_back(0);
            }
        }
        ExactBytes ending(TextItem(kTextEnding, body, version));
        int number = 0, bars = 0;
        ASSERT_TRUE(EndingItem_Decode(ending.data(), ending.size(), &number, &bars));
        // The label 1.-2. names two endings and the reader answers the second number, not the
        // first.
        EXPECT_EQ(number, 2);
        EXPECT_EQ(bars, 4);
        // The shortest body the reader takes, bar count and no label; the number then falls back
        // to 1.
        ExactBytes unlabelled(TextItem(kTextEnding, {0x00, 0x00, 1}, version));
        ASSERT_TRUE(EndingItem_Decode(unlabelled.data(), unlabelled.size(), &number, &bars));
        EXPECT_EQ(number, 1);
        EXPECT_EQ(bars, 1);

        ExactBytes mark(TextItem(kTextPositionedMark, {0x34, 0x12, 0xFF, 0xFF}, version));
        int first = 0, second = 0;
        ASSERT_TRUE(Kind7Item_Offsets(mark.data(), mark.size(), &first, &second));
        // Offsets are stored low byte first and are unsigned, so 0xFF, 0xFF is 65,535 and not -1.
        EXPECT_EQ(first, 0x1234);
        EXPECT_EQ(second, 0xFFFF);

        ExactBytes hairpin(TextItem(kTextCrescendo, {0x10, 0x81, 0x83, 0x02, 0x00, 0x04, 3}, version));
        CBeatCounter length;
        int sx = 0, sy = 0, ex = 0, ey = 0, opening = 0;
        ASSERT_TRUE(
            Kind7Item_DecodeLine(hairpin.data(), hairpin.size(), &length, &sx, &sy, &ex, &ey, &opening));
        // Horizontal offsets take two bytes with the sign in the top bit: 0x10, 0x81 is -(256 +
        // 16) = -272, times 5 is -1,360. Vertical ones take one byte and are negated as well: 0x83
        // is -3 and gives 15, while 0x04 gives -20. The last byte, 3, becomes an opening of 30.
        EXPECT_EQ(sx, -(0x10 + 256) * 5);
        EXPECT_EQ(sy, 15);
        EXPECT_EQ(ex, 10);
        EXPECT_EQ(ey, -20);
        EXPECT_EQ(opening, 30);
        EXPECT_TRUE(Fraction(length, 1, 1));
    }
    EXPECT_EQ(Kind7Item_HairpinType(kTextCrescendo), 2);
    EXPECT_EQ(Kind7Item_HairpinType(kTextDiminuendo), 1);
    // Sign and magnitude, not two's complement: the top bit only negates the low seven, so 0x83 is
    // -3 and not -125.
    EXPECT_EQ(TextItem_SignedOffset(0x83), -3);
    EXPECT_EQ(TextItem_SignedOffset(0x03), 3);
}

TEST(TextItems, PositionFormsBySubKind) {
    // The sub-kind has five bits, so this loop covers each value an item can hold, including those
    // without a name.
    for (int subKind = 0; subKind < 32; ++subKind) {
        const TextPositionForm form = Kind7Item_PositionForm(subKind);
        // The order of the branches matters, as page texts are settled before the numeric ranges
        // are looked at. A number added to a later branch has no effect if the page text test
        // already claims it.
        if (Kind7Item_IsPageText(subKind) || subKind == 13 || subKind == 16) {
            EXPECT_EQ(form, kTextPosXY) << subKind;
        } else if (subKind == 18 || subKind == 19) {
            EXPECT_EQ(form, kTextPosHairpin);
        } else if (subKind == 11 || subKind == 15 || subKind >= 26) {
            EXPECT_EQ(form, kTextPosNone) << subKind;
        } else {
            EXPECT_EQ(form, kTextPosOffsets) << subKind;
        }
    }
    // 0x2F shifted right by three is 5, with kind 7 in the low bits.
    const uint8_t title[3] = {0x2F, 0, 0};
    EXPECT_EQ(Kind7Item_SubKind(title), kTextTitle);
}

TEST(TextItems, ShortOrOverlongItemsAreDamaged) {
    for (uint8_t version : {uint8_t(2), uint8_t(5)}) {
        VersionScope scope(version);
        int style = 0, number = 0, bars = 0, first = 0, second = 0;
        // Left unset on purpose of the call: DecodeLine must refuse the item below, and none of
        // these is read afterwards.
        int sx, sy, ex, ey, opening;
        CBeatCounter length;
        char16_t text[8];
        // Bodies too short for the fields each reader wants.
        ExactBytes empty(TextItem(kTextCoda, {}, version));
        EXPECT_FALSE(TextItem_Decode(empty.data(), empty.size(), &style, text, 8));
        // A refused decode still leaves an empty, terminated string, so a caller that prints the
        // buffer does not read stale characters.
        EXPECT_EQ(text[0], 0);
        // Each body from here on is one byte short of what its reader needs: 2 of 3 for an ending,
        // 3 of 4 for the offsets and 6 of 7 for a line.
        ExactBytes shortEnding(TextItem(kTextEnding, {0, 0}, version));
        EXPECT_FALSE(EndingItem_Decode(shortEnding.data(), shortEnding.size(), &number, &bars));
        ExactBytes shortMark(TextItem(kTextPositionedMark, {1, 2, 3}, version));
        EXPECT_FALSE(Kind7Item_Offsets(shortMark.data(), shortMark.size(), &first, &second));
        ExactBytes shortLine(TextItem(kTextDiminuendo, {1, 2, 3, 4, 5, 6}, version));
        EXPECT_FALSE(
            Kind7Item_DecodeLine(shortLine.data(), shortLine.size(), &length, &sx, &sy, &ex, &ey, &opening));

        // A length field that claims more than the stream holds.
        std::vector<uint8_t> claim = TextItem(kTextCoda, {0, 0, 'a', 0, 'b', 0}, version);
        // Overwrites the low length byte, which is at index 1 in both header forms. The high byte
        // of the long form stays 0, so the item claims 200 body bytes under either version while
        // it holds six.
        claim[1] = 200;
        ExactBytes overlong(claim);
        EXPECT_FALSE(TextItem_Decode(overlong.data(), overlong.size(), &style, text, 8));
        EXPECT_FALSE(Kind7Item_Offsets(overlong.data(), overlong.size(), &first, &second));
        EXPECT_FALSE(EndingItem_Decode(overlong.data(), overlong.size(), &number, &bars));
        // Not even the header is there.
        EXPECT_FALSE(TextItem_Decode(overlong.data(), 1, &style, text, 8));
    }
}

// ---- Damaged streams ---------------------------------------------------------------------------------

std::vector<uint8_t> SampleStream(uint8_t version) {
    // One item of each kind but the texts, which are added below. These bytes read the same in
    // both versions, so only the text items make the two samples differ in length.
    std::vector<uint8_t> s = {
        0x09, 0x00,                                      // treble clef
        0x3A,                                            // three sharps
        0x33, 0x04,                                      // 6/8
        0x1C, 0x14, 0x00, 0x00, 0x08, 0x10, 0x2E, 0x74,  // chord of three heads
        0x55, 0x40,                                      // rest
        0x06, 32,   0x40, 0x83, 15,                      // tuplet
        0x0E, 48,   0x80, 0,    0,                       // slur
        0x16, 0,    0,    0,    0x80,                    // tie
        0x56, 0,    0,    1,    0,                       // pedal
        0x66, 0,    0,    3,    0,                       // ornament
        0x10,                                            // start repeat
        0xFD, 0x3F,                                      // multi-bar rest
    };
    auto append = [&](int subKind, const std::vector<uint8_t>& body) {
        const std::vector<uint8_t> item = TextItem(subKind, body, version);
        s.insert(s.end(), item.begin(), item.end());
    };
    // The bodies are the same bytes for both versions; just the header differs. Under version 2
    // the zero bytes in the text are characters of their own.
    append(kTextSegno, {0x81, 0x02, 'S', 0, 'e', 0});
    append(kTextEnding, {0, 0, 2, '1', 0, '2', 0});
    append(kTextPositionedMark, {1, 2, 3, 4});
    append(kTextCrescendo, {1, 2, 3, 4, 5, 6, 7});
    append(kTextChordSymbol, {0, 0, 1, 2, 3, 4, 5});
    // The end-of-stream item comes last, so each proper prefix taken by the truncation test lacks
    // it.
    s.push_back(kEndOfSystem);
    s.push_back(kPageBreak);
    s.push_back(kEndOfStream);
    return s;
}

// Walks a stream as the score readers do: every item that fits is copied into a buffer of exactly its
// length and handed to every decoder of its kind. Answers the message key that ended the walk.
const char* WalkWithEveryDecoder(const std::vector<uint8_t>& bytes) {
    ExactBytes stream(bytes);
    FakeReadAhead reader;
    int32_t pos = 0;
    while (pos < stream.size()) {
        const int32_t length = ScoreStream_ItemLength(stream.data(), stream.size(), pos);
        // Also keeps the loop finite, since adding a zero length would visit the same item
        // forever.
        if (length == 0) {
            return kErrStreamTruncated;
        }
        // The copy ends where the item does, so a decoder that reads into the following item is
        // caught as well, which the whole-stream buffer could not show.
        ExactBytes one(std::vector<uint8_t>(stream.data() + pos, stream.data() + pos + length));
        const ScoreItem* item = one.data();
        EXPECT_EQ(itemLength(item), length);
        try {
            int a = 0, b = 0, c = 0, d = 0, e = 0;
            bool x = false, y = false;
            CBeatCounter len;
            FileExporting::CTimeSig sig;
            char16_t text[32];
            switch (ScoreItem_Kind(item)) {
                case kItemBar:
                    BarItem_Code(item);
                    break;
                case kItemClef:
                    ClefItem_Decode(item, &a, &b, &c, 5);
                    break;
                case kItemKey:
                    KeyItem_Decode(item, &a);
                    break;
                case kItemTimeSig:
                    TimeSigItem_Decode(item, &x, &sig, &y);
                    break;
                case kItemRest:
                    RestItem_Decode(item, &a, &len, &b, &c, &x, sig, &d);
                    break;
                // All span decoders run whatever the sub-type, as a damaged stream may bring any
                // bytes to any of them. DecodeSpan is last because it throws for each item that
                // makes no usable tuplet.
                case kItemSpan:
                    Kind6Item_SubType(item);
                    SlurItem_Decode(item, 1, &reader, &len, &a, true, false);
                    PedalItem_Kind(item);
                    // Has its own try because most spans hold no valid ornament byte; the outer
                    // handler would skip DecodeSpan after it.
                    try {
                        OrnamentItem_Kind(item);
                    } catch (const CNiffWriterError&) {
                    }
                    Kind6Item_DecodeSpan(item, 1, &reader, &sig, &len, &a, &b, &c);
                    break;
                case kItemText:
                    Kind7Item_SubKind(item);
                    // The answers are ignored, since false is a proper result for a body too short
                    // for one reader. The item's own length is passed as the used length, so no
                    // reader may count on bytes beyond it.
                    TextItem_Decode(item, length, &a, text, 32);
                    EndingItem_Decode(item, length, &a, &b);
                    Kind7Item_Offsets(item, length, &a, &b);
                    Kind7Item_DecodeLine(item, length, &len, &a, &b, &c, &d, &e);
                    break;
                // Chords come here: they are measured by ScoreStream_ItemLength but have no
                // decoder in this walk.
                default:
                    break;
            }
        } catch (const CNiffWriterError&) {
            // An unexportable value: the exporters report it; the walk goes on here.
        }
        // Tested after decoding and before the step, so bytes behind the end-of-stream item are
        // never looked at, just as in ScoreStream_Check.
        if (stream.data()[pos] == kEndOfStream) {
            break;
        }
        pos += length;
    }
    // Also reached when the bytes run out exactly at an item's end, so a missing end-of-stream
    // item is not an error here.
    return nullptr;
}

TEST(DamagedStreams, IntactSampleWalksCleanly) {
    for (uint8_t version : {uint8_t(2), uint8_t(5)}) {
        VersionScope scope(version);
        EXPECT_EQ(WalkWithEveryDecoder(SampleStream(version)), nullptr);
    }
}

TEST(DamagedStreams, EveryTruncationEndsWithAnErrorOrCleanly) {
    for (uint8_t version : {uint8_t(2), uint8_t(5)}) {
        VersionScope scope(version);
        const std::vector<uint8_t> whole = SampleStream(version);
        // The cut runs from 0, an empty stream that walks without error, up to one byte short of
        // the whole.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
            const char* key = WalkWithEveryDecoder(part);
            if (key != nullptr) {
                EXPECT_STREQ(key, kErrStreamTruncated);
            }
            int32_t bad = 0;
            const char* checked = ScoreStream_Check(part.data(), static_cast<int32_t>(part.size()), &bad);
            // The walk and the check must agree at each cut. At 2 the clef is whole and both
            // answer null; at 1 it is cut in half and both name an error.
            EXPECT_EQ(checked == nullptr, key == nullptr) << cut;
        }
    }
}

TEST(DamagedStreams, RandomMutationsNeverReadOutside) {
    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // comes back on each run.
    std::mt19937 random(20240611u);
    int damaged = 0;
    int walked = 0;
    for (uint8_t version : {uint8_t(2), uint8_t(5)}) {
        VersionScope scope(version);
        const std::vector<uint8_t> whole = SampleStream(version);
        for (int round = 0; round < 3000; ++round) {
            std::vector<uint8_t> bytes = whole;
            const int mutations = 1 + static_cast<int>(random() % 6);
            for (int m = 0; m < mutations; ++m) {
                // The same place can be hit twice and the new byte can equal the old, so a round
                // may change fewer bytes than it counts.
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            }
            // About one round in three is shortened too. The remainder is always below the current
            // size, so the stream does shrink, possibly to nothing.
            if (random() % 3 == 0) {
                bytes.resize(random() % bytes.size());
            }
            const char* key = WalkWithEveryDecoder(bytes);
            if (key != nullptr) {
                // Truncation is the only error the walk may name. Reads outside the buffers show
                // through the exactly sized copies and not through this comparison.
                EXPECT_STREQ(key, kErrStreamTruncated);
                ++damaged;
            } else {
                ++walked;
            }
        }
    }
    // Both outcomes occur, so the walk above is not vacuous either way.
    EXPECT_GT(damaged, 100);
    // Each of the 2 x 3,000 rounds adds to one of the two counters. A change to SampleStream, the
    // seed or the mutation count shifts the split, so these floors leave a wide margin.
    EXPECT_GT(walked, 100);
}

}  // namespace
