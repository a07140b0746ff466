// The byte encodings: round trips, "?" for what an encoding cannot hold, damaged input, UTF-8.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/text_codec.h"

namespace {

// Checks the conversion between UTF-16 units and bytes in both directions. Encode and Decode wrap
// the codec calls, expect them to report success and hand back the result, so a test can compare
// it in one line; success here includes text in which question marks replaced characters. Encode
// also passes on an optional list that receives, for each output byte, the index of the unit it
// came from. Fixed examples come first, then whole byte ranges, damaged and random input, and
// finally the null and ASCII cases.
std::string Encode(TextEncoding encoding, const std::u16string& text,
                   std::vector<int32_t>* offsets = nullptr) {
    std::string bytes;
    EXPECT_TRUE(TextCodec_Encode(encoding, text.data(), text.size(), &bytes, offsets));
    return bytes;
}

// The length is passed explicitly, so a zero byte inside the input is decoded like the others; the
// ASCII test below relies on this.
std::u16string Decode(TextEncoding encoding, const std::string& bytes) {
    std::u16string units;
    EXPECT_TRUE(TextCodec_Decode(encoding, bytes.data(), bytes.size(), &units));
    return units;
}

TEST(TextCodec, EncodesEachEncodingAndSubstitutesWhatItCannotHold) {
    struct Case {
        TextEncoding encoding;
        std::u16string text;
        std::string bytes;
    };
    // The euro sign shows why the encoding matters: it is DB in Mac Roman but 80 in Windows Latin
    // 1. The clef is two UTF-16 units yet must give a single question mark.
    const Case kCases[] = {
        {TextEncoding::kMacRoman, u"caf\u00E9", "caf\x8E"},
        {TextEncoding::kMacRoman, u"\u20AC\u00DF\u00A0", "\xDB\xA7\xCA"},
        {TextEncoding::kMacRoman, u"a\u4E00b", "a?b"},
        {TextEncoding::kMacRoman, u"\U0001D11E", "?"},  // a clef outside the encoding, one "?"
        {TextEncoding::kWindowsLatin1, u"caf\u00E9\u20AC", "caf\xE9\x80"},
        {TextEncoding::kWindowsLatin1, u"\u3042", "?"},
        {TextEncoding::kWindows31J, u"a\u3042\u4E00", "a\x82\xA0\x88\xEA"},
        {TextEncoding::kWindows31J, u"\u00E9", "?"},
        {TextEncoding::kMacJapanese, u"\u3042", "\x82\xA0"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Encode(c.encoding, c.text), c.bytes);
    }
}

TEST(TextCodec, LoneSurrogatesBecomeQuestionMarks) {
    const std::u16string text = {u'a', 0xD834, u'b', 0xDD1E};
    EXPECT_EQ(Encode(TextEncoding::kMacRoman, text), "a?b?");
    std::string utf8;
    EXPECT_FALSE(TextCodec_ToUtf8(text.data(), text.size(), &utf8));
}

TEST(TextCodec, EveryMacRomanByteRoundTrips) {
    std::string all;
    // Starts at 1, so the unit for a byte sits at index byte - 1; the loop further down covers
    // zero as well.
    for (int byte = 1; byte < 256; ++byte) {
        all.push_back(static_cast<char>(byte));
    }
    const std::u16string units = Decode(TextEncoding::kMacRoman, all);
    ASSERT_EQ(units.size(), all.size());
    EXPECT_EQ(units[0x8E - 1], u'\u00E9');
    EXPECT_EQ(Encode(TextEncoding::kMacRoman, units), all);
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t unit = TextCodec_DecodeByte(TextEncoding::kMacRoman, static_cast<unsigned char>(byte));
        EXPECT_EQ(TextCodec_EncodeUnit(TextEncoding::kMacRoman, unit), byte);
    }
    // Unlike the text functions, the single-unit call reports a character it cannot hold as -1
    // instead of a question mark, so its result has to stay an int to keep -1 apart from the bytes
    // 0 to 255.
    EXPECT_EQ(TextCodec_EncodeUnit(TextEncoding::kMacRoman, 0x4E00), -1);
    EXPECT_EQ(TextCodec_EncodeUnit(TextEncoding::kMacRoman, 0xD800), -1);
    EXPECT_EQ(TextCodec_EncodeUnit(TextEncoding::kWindowsLatin1, 0x20AC), 0x80);
}

TEST(TextCodec, OffsetsNameTheUnitOfEachByte) {
    std::vector<int32_t> offsets;
    const std::u16string text = {u'a', 0x3042, 0xD834, 0xDD1E, u'b'};
    EXPECT_EQ(Encode(TextEncoding::kWindows31J, text, &offsets), "a\x82\xA0?b");
    // Both bytes of U+3042 name unit 1. The surrogate pair fills units 2 and 3 but gives one
    // question mark, which names its first unit, so b follows with 4.
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 1, 1, 2, 4}));
}

// The pair 82 A0 gives U+3042, FF gives a question mark, a is kept, and the final 82 has no second
// byte and gives another. The literal is split because a hex escape takes in all hex digits that
// follow, so FF and the letter a would otherwise run together.
TEST(TextCodec, DamagedShiftJisDecodesWithQuestionMarks) {
    // A lone trail byte, an unassigned lead byte and a lead byte cut off at the end.
    EXPECT_EQ(Decode(TextEncoding::kWindows31J,
                     "\x82\xA0"
                     "\xFF"
                     "a\x82"),
              u"\u3042?a?");
}

TEST(TextCodec, LongTextsCrossTheChunks) {
    std::u16string text(5000, u'\u00E9');
    // Puts a character Mac Roman cannot hold after 5000 that it can, so substitution must still
    // work at the very end of a long text.
    text += u"\u3042";
    const std::string bytes = Encode(TextEncoding::kMacRoman, text);
    EXPECT_EQ(bytes, std::string(5000, '\x8E') + "?");
    EXPECT_EQ(Decode(TextEncoding::kMacRoman, std::string(5000, '\x8E')), std::u16string(5000, u'\u00E9'));
}

TEST(TextCodec, Utf8BothWays) {
    const std::u16string text = u"Tr\u00E4umerei \U0001D11E";
    std::string utf8;
    ASSERT_TRUE(TextCodec_ToUtf8(text.data(), text.size(), &utf8));
    // The pair D834 DD1E must join into U+1D11E and become one four-byte sequence, not two of
    // three bytes.
    EXPECT_EQ(utf8, "Tr\xC3\xA4umerei \xF0\x9D\x84\x9E");
    std::u16string back;
    TextCodec_FromUtf8(utf8.data(), utf8.size(), &back);
    EXPECT_EQ(back, text);
    TextCodec_FromUtf8(
        "a\xC3"
        "b\xFF",
        4, &back);
    // C3 opens a two-byte sequence, but b does not continue it, so C3 alone is replaced and b is
    // kept. FF does not occur in UTF-8 and is replaced too.
    EXPECT_EQ(back, u"a?b?");
}

// Random and mutated byte strings through every decoder and back: no crash, no sanitizer finding.
TEST(TextCodec, MutatedInputNeverCrashes) {
    std::mt19937 random(1234);
    // Mixes byte sequences from Windows-31J, Mac Roman, Windows Latin 1 and UTF-8, so whichever
    // decoder runs meets bytes meant for another.
    const std::string seed = "Sonate \x82\xA0\x88\xEA caf\x8E \xE9\x80 \xC3\xA9";
    const TextEncoding kEncodings[] = {TextEncoding::kMacRoman, TextEncoding::kWindowsLatin1,
                                       TextEncoding::kWindows31J, TextEncoding::kMacJapanese};
    for (int round = 0; round < 400; ++round) {
        std::string bytes = seed;
        const int mutations = 1 + static_cast<int>(random() % 6);
        for (int m = 0; m < mutations; ++m) {
            const size_t at = random() % bytes.size();
            switch (random() % 3) {
                case 0:
                    bytes[at] = static_cast<char>(random());
                    break;
                case 1:
                    // Setting the top bit keeps the inserted byte in the range 80 to FF, beyond
                    // ASCII.
                    bytes.insert(at, 1, static_cast<char>(0x80 | random()));
                    break;
                default:
                    // Keeps at least one byte, so the modulo by the size above stays valid for the
                    // next mutation.
                    bytes.resize(at + 1);
                    break;
            }
        }
        for (TextEncoding encoding : kEncodings) {
            std::u16string units;
            ASSERT_TRUE(TextCodec_Decode(encoding, bytes.data(), bytes.size(), &units));
            std::string again;
            // The bytes are not compared with the input, since damaged parts have already turned
            // into question marks.
            ASSERT_TRUE(TextCodec_Encode(encoding, units.data(), units.size(), &again));
        }
        std::u16string units;
        TextCodec_FromUtf8(bytes.data(), bytes.size(), &units);
        // Random units, lone surrogates among them.
        std::u16string noise;
        for (int i = 0; i < 20; ++i) {
            noise.push_back(static_cast<char16_t>(random()));
        }
        for (TextEncoding encoding : kEncodings) {
            std::string out;
            ASSERT_TRUE(TextCodec_Encode(encoding, noise.data(), noise.size(), &out));
        }
        std::string utf8;
        // The result is ignored because a lone surrogate in the noise makes the call return false.
        TextCodec_ToUtf8(noise.data(), noise.size(), &utf8);
    }
}

TEST(TextCodec, NullAndEmptyInputs) {
    std::string bytes = "x";
    // A null pointer counts as empty text even with a length of 3, and the x placed in the output
    // beforehand shows that it is cleared.
    EXPECT_TRUE(TextCodec_Encode(TextEncoding::kMacRoman, nullptr, 3, &bytes));
    EXPECT_TRUE(bytes.empty());
    std::u16string units = u"x";
    EXPECT_TRUE(TextCodec_Decode(TextEncoding::kWindows31J, nullptr, 3, &units));
    EXPECT_TRUE(units.empty());
}

// A text wholly within ASCII is copied across without a converter; it must read and write exactly as the
// converter does, which the same characters followed by one beyond ASCII (through the converter) show.
TEST(TextCodec, AsciiTextsOfTheSingleByteEncodingsAreWhatTheConverterGives) {
    for (TextEncoding encoding : {TextEncoding::kMacRoman, TextEncoding::kWindowsLatin1}) {
        std::string ascii;
        std::u16string asciiUnits;
        for (int code = 0; code < 0x80; ++code) {
            ascii.push_back(static_cast<char>(code));
            asciiUnits.push_back(static_cast<char16_t>(code));
        }
        // The added byte E9 sends the whole text through the converter; its one unit is cut off
        // again before the comparison.
        const std::u16string converted = Decode(encoding, ascii + "\xE9");
        ASSERT_EQ(converted.size(), ascii.size() + 1);
        EXPECT_EQ(Decode(encoding, ascii), converted.substr(0, ascii.size()));
        EXPECT_EQ(converted.substr(0, ascii.size()), asciiUnits);

        std::vector<int32_t> offsets;
        const std::string bytes = Encode(encoding, asciiUnits + u"\u00E9", &offsets);
        ASSERT_EQ(bytes.size(), ascii.size() + 1);
        std::vector<int32_t> plainOffsets;
        EXPECT_EQ(Encode(encoding, asciiUnits, &plainOffsets), bytes.substr(0, ascii.size()));
        // The last offset belongs to the added character, so it is dropped to leave one entry for
        // each of the 128 ASCII bytes.
        EXPECT_EQ(plainOffsets, std::vector<int32_t>(offsets.begin(), offsets.end() - 1));
        for (int code = 0; code < 0x80; ++code) {
            EXPECT_EQ(TextCodec_DecodeByte(encoding, static_cast<unsigned char>(code)), code);
        }
    }
    // The null decode in the test above uses a double-byte encoding; this one repeats it for a
    // single-byte encoding, where ASCII text takes the direct copy.
    std::u16string none = u"x";
    EXPECT_TRUE(TextCodec_Decode(TextEncoding::kMacRoman, nullptr, 3, &none));
    EXPECT_EQ(none, u"");
}

}  // namespace
