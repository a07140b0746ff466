// Conversions to and from the system encoding with their per-task result slots, the collation compares,
// word search, numbers in recognised text and the character classes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text/text_conversion.h"
#include "platform/text/text_codec.h"

namespace {

// Checks the text helpers with fixed examples, random bytes and concurrent tasks. The conversions
// return pointers into numbered result slots, which the next conversion into the same slot
// overwrites, so a result is compared or copied before its slot is used again. The system encoding
// is Mac Roman, where e acute is 0x8E; passing true to Str_FromSystemText reads Windows Latin-1,
// where it is 0xE9. A unit the encoding cannot hold becomes '?', and the slot forms turn null into
// an empty text. The later tests build on this for comparing, searching and classifying text.
TEST(SystemText, CafeIsFourBytesEndingIn8E) {
    const std::string bytes = Str_ToSystemText(u"caf\u00E9", 0);
    EXPECT_EQ(bytes, "caf\x8E");
    EXPECT_STREQ(Str_ToSystemText(nullptr, 0), "");
    EXPECT_STREQ(Str_ToSystemText(u"\u4E00 Suite", 1), "? Suite");
    EXPECT_EQ(std::u16string(Str_FromSystemText("caf\x8E", false, 0)), u"caf\u00E9");
    EXPECT_EQ(std::u16string(Str_FromSystemText("caf\xE9", true, 0)), u"caf\u00E9");
    EXPECT_EQ(std::u16string(Str_FromSystemText(nullptr, false, 0)), u"");
}

// Both results are taken before either is compared, so sharing one buffer between the slots would
// show as "Fugue" in the first.
TEST(SystemText, SlotsKeepResultsApart) {
    const char16_t* first = Str_FromSystemText("Prelude", false, 0);
    const char16_t* second = Str_FromSystemText("Fugue", false, 1);
    EXPECT_EQ(std::u16string(first), u"Prelude");  // slot 1 left slot 0 alone
    EXPECT_EQ(std::u16string(second), u"Fugue");
    const char* a = Str_ToSystemText(u"Aria", 0);
    const char* b = Str_ToSystemText(u"Gigue", 1);
    EXPECT_STREQ(a, "Aria");
    EXPECT_STREQ(b, "Gigue");
    // Slot 0 again: the new result replaces the old one (which is gone).
    EXPECT_STREQ(Str_ToSystemText(u"Coda", 0), "Coda");
    // Replacing slot 0 must not disturb slot 1. The pointer held in a is not read again, since its
    // text has been replaced.
    EXPECT_STREQ(b, "Gigue");
}

// More tasks than the tables register, all converting at once: each keeps results of its own.
TEST(SystemText, EveryTaskKeepsItsOwnResultsBeyondSixteen) {
    constexpr int kTasks = 24;
    std::vector<std::thread> tasks;
    // Sized before the tasks start, and every task writes only its own element, so no lock is
    // needed. The counts are read after the joins.
    std::vector<int> failures(kTasks, 0);
    for (int t = 0; t < kTasks; ++t) {
        // The index is captured by value because the loop goes on changing its own copy while the
        // task runs.
        tasks.emplace_back([t, &failures] {
            for (int round = 0; round < 50; ++round) {
                const std::string mine = "task " + std::to_string(t) + " round " + std::to_string(round);
                // The slot alternates with the round. On even rounds the wide result and the
                // narrow one below both use slot 0, and the wide text is still compared
                // afterwards, so the two directions need separate storage.
                const char16_t* wide = Str_FromSystemText(mine.c_str(), false, round & 1);
                const std::u16string expected(mine.begin(), mine.end());
                const char* narrow = Str_ToSystemText(wide, 0);
                // Failures are counted here and turned into expectations on the main task, one for
                // every task, so a collision does not flood the output.
                if (std::u16string(wide) != expected || mine != narrow) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& task : tasks) {
        task.join();
    }
    for (int t = 0; t < kTasks; ++t) {
        EXPECT_EQ(failures[t], 0) << "task " << t;
    }
}

TEST(SystemText, StaticAndPascalForms) {
    // The static forms hand null back for null, unlike the slot forms, which answer with an empty
    // text.
    EXPECT_EQ(Str_ToSystemTextStatic(nullptr), nullptr);
    EXPECT_STREQ(Str_ToSystemTextStatic(u"\u00C9tude"), "\x83tude");
    EXPECT_EQ(Str_FromSystemTextStatic(nullptr), nullptr);
    EXPECT_EQ(std::u16string(Str_FromSystemTextStatic("\x83tude")), u"\u00C9tude");

    // The first byte holds the length and the text starts at index 1.
    const unsigned char* pstring = c2pstrnew(u"Ballade");
    EXPECT_EQ(pstring[0], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pstring + 1), 7), "Ballade");
    EXPECT_EQ(std::u16string(Str_FromPString(pstring)), u"Ballade");
    const std::u16string longText(300, u'x');
    // One byte cannot count beyond 255, so a text of 300 units is cut to that.
    EXPECT_EQ(c2pstrnew(longText.c_str())[0], 255);
    const unsigned char full[256] = {255, 'a'};
    EXPECT_EQ(std::u16string(Str_FromPString(full)), u"a");  // the zero bytes after it end the text
    EXPECT_EQ(std::u16string(Str_FromPString(nullptr)), u"");
}

TEST(SystemText, StringObjects) {
    const std::u16string object = Str_ToCFString(u"Nocturne");
    EXPECT_EQ(object, u"Nocturne");
    EXPECT_EQ(Str_ToCFString(nullptr), u"");
    const std::u16string longText(600, u'k');
    // The copy out of a string object is limited to 511 units, so 600 units lose their last 89.
    const char16_t* cut = Str_FromCFString(longText);
    EXPECT_EQ(std::u16string(cut), std::u16string(511, u'k'));
}

TEST(SystemText, DamagedAndRandomBytesConvertWithoutFault) {
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(77);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            // The range is 1 to 255. A zero byte would end the C string early and break the length
            // comparison below.
            bytes.push_back(static_cast<char>(1 + random() % 255));
        }
        const char16_t* wide = Str_FromSystemText(bytes.c_str(), round & 1, 0);
        EXPECT_EQ(std::u16string(wide).size(), bytes.size());  // one unit a byte in both encodings
        Str_ToSystemText(wide, 1);
        std::vector<unsigned char> pstring(256, 0);
        // The count may be any byte value. The array has 256 bytes, so even a count of 255 stays
        // inside it.
        pstring[0] = static_cast<unsigned char>(random());
        for (size_t i = 1; i < pstring.size(); ++i) {
            pstring[i] = static_cast<unsigned char>(random());
        }
        Str_FromPString(pstring.data());
        // The results of this call and the previous one are ignored: they are here to run over
        // arbitrary bytes, which have no expected text.
        StrA_CompareNoCase(bytes.c_str(), "abc");
    }
}

// The bytes are converted in place by count, with no terminator. 0xE9 becomes 0x8E, while 0xF0 and
// 0xD7 get the look-alikes '8' and 'x'. 0x80 stays as it is and 0xC4 also becomes 0x80, so the
// original bytes cannot be recovered from the result.
TEST(WinToMac, LettersMoveToMacRomanAndLookAlikesStandIn) {
    unsigned char bytes[] = {0xE9, 0xF0, 0x91, 0x80, 0xC4, 0xD7, 0xFF, 'a'};
    Str_WinToMac(bytes, sizeof bytes);
    const unsigned char expected[] = {0x8E, '8', '\'', 0x80, 0x80, 'x', 0xD8, 'a'};
    EXPECT_EQ(0, memcmp(bytes, expected, sizeof bytes));
}

// The table agrees with the converters for every letter that both encodings hold.
TEST(WinToMac, TableMatchesTheConverters) {
    // These bytes are left out because the table may answer with a look-alike instead of the exact
    // character, as the previous test shows for 0xF0 and 0xD7.
    const unsigned char lookAlikes[] = {0xD0, 0xD7, 0xDD, 0xDE, 0xF0, 0xF7, 0xFD, 0xFE};
    // An int counter can pass 0xFF and end the loop; an unsigned char would wrap to 0.
    for (int byte = 0xC0; byte <= 0xFF; ++byte) {
        if (memchr(lookAlikes, byte, sizeof lookAlikes) != nullptr) {
            continue;
        }
        unsigned char converted = static_cast<unsigned char>(byte);
        Str_WinToMac(&converted, 1);
        const char in = static_cast<char>(byte);
        std::u16string unit;
        // The expected byte goes by way of Unicode: 0xE9 decodes to U+00E9, which Mac Roman
        // encodes as 0x8E.
        TextCodec_Decode(TextEncoding::kWindowsLatin1, &in, 1, &unit);
        EXPECT_EQ(converted, TextCodec_EncodeUnit(TextEncoding::kMacRoman, unit[0])) << std::hex << byte;
    }
}

TEST(Collation, NoCaseIgnoresCaseWidthAndCompositionButNotPunctuation) {
    EXPECT_EQ(Str_CompareNoCase(u"abc", u"ABC"), 0);
    EXPECT_EQ(Str_CompareNoCase(u"\uFF21\uFF22\uFF23", u"abc"), 0);
    EXPECT_EQ(Str_CompareNoCase(u"e\u0301", u"\u00E9"), 0);
    EXPECT_NE(Str_CompareNoCase(u"abc", u"abc,"), 0);
    // Together with the next line this fixes the order e, e acute, f: an accent separates
    // otherwise equal letters but does not move them past the next letter.
    EXPECT_LT(Str_CompareNoCase(u"e", u"\u00E9"), 0);
    EXPECT_LT(Str_CompareNoCase(u"\u00E9", u"f"), 0);
    EXPECT_NE(Str_CompareCase(u"abc", u"ABC"), 0);
    EXPECT_EQ(Str_CompareCase(u"abc", u"abc"), 0);
    EXPECT_EQ(Str_CompareCase(u"\uFF41", u"a"), 0);  // width still ignored
    // Null compares as an empty text.
    EXPECT_EQ(Str_CompareNoCase(nullptr, u""), 0);
}

TEST(Collation, BoundedAndEightBitForms) {
    EXPECT_EQ(Str_CompareNoCaseN(u"Menuett", u"MENUET", 6), 0);
    // The seventh position sets a "t" against the end of the other text, so the limit of 7 finds a
    // difference that 6 does not reach.
    EXPECT_NE(Str_CompareNoCaseN(u"Menuett", u"MENUET", 7), 0);
    EXPECT_EQ(Str_CompareCaseN(u"Menuett", u"Menu", 4), 0);
    EXPECT_NE(Str_CompareCaseN(u"menu", u"Menu", 4), 0);
    EXPECT_EQ(Str_CompareNoCaseN(u"a", u"b", 0), 0);
    EXPECT_EQ(StrA_CompareNoCase("caf\x8E", "CAF\x83"), 0);
    EXPECT_LT(StrA_CompareNoCase("e", "\x8E"), 0);
    EXPECT_EQ(StrA_CompareNoCaseN("Largo", "LARGHETTO", 4), 0);
    // The first four letters agree apart from case; the fifth compares "o" with "H".
    EXPECT_NE(StrA_CompareNoCaseN("Largo", "LARGHETTO", 5), 0);
    // The 8-bit compares leave the caller's slot results alone.
    const char16_t* kept = Str_FromSystemText("kept", false, 0);
    StrA_CompareNoCase("x", "y");
    EXPECT_EQ(std::u16string(kept), u"kept");
}

TEST(Find, WholeWordsCaseAndPositions) {
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        bool caseSensitive;
        bool wholeWord;
        int start;
        bool found;
        int position;
    };
    // The position is where the search starts and, on success, where the match was found. As a
    // whole word "the" skips the one inside "other" and is found at 6, otherwise at 1. A hyphen
    // bounds a word but an accented letter does not. A start of -4 still searches from the
    // beginning.
    const Case kCases[] = {
        {u"other the", u"the", false, true, 0, true, 6},   {u"other the", u"the", false, false, 0, true, 1},
        {u"other THE", u"the", true, false, 2, false, 2},  {u"other THE", u"the", false, false, 2, true, 6},
        {u"caf\u00E9s", u"caf", false, true, 0, false, 0},  // e acute is a letter
        {u"ab", u"abc", false, false, 0, false, 0},        {u"abc", u"c", false, false, 3, false, 3},
        {u"x-ray", u"ray", false, true, -4, true, 2},
    };
    for (const Case& c : kCases) {
        int position = c.start;
        EXPECT_EQ(Str_Find(c.text, c.pattern, c.caseSensitive, c.wholeWord, &position), c.found);
        // A failed search must leave the caller's position as it was.
        EXPECT_EQ(position, c.found ? c.position : c.start);
    }
    EXPECT_TRUE(Str_Find(u"in the hall", u"HALL", false, true, nullptr));
    EXPECT_FALSE(Str_Find(nullptr, u"a", false, false, nullptr));
}

TEST(LeafName, AfterTheLastSeparator) {
    EXPECT_EQ(std::u16string(Path_LeafName(u"/scores/bach/fugue.qcx")), u"fugue.qcx");
    EXPECT_EQ(std::u16string(Path_LeafName(u"fugue.qcx")), u"fugue.qcx");
    EXPECT_EQ(std::u16string(Path_LeafName(u"/a")), u"a");
    EXPECT_EQ(std::u16string(Path_LeafName(u"dir/")), u"");
    const char16_t* empty = u"";
    // Compares addresses: for an empty text the answer is the argument itself and not a copy.
    EXPECT_EQ(Path_LeafName(empty), empty);
}

TEST(RecognisedText, NumbersAndLookAlikeLetters) {
    int numbers[4] = {};
    // The text holds three numbers but there is room for two, so parsing stops there. The hyphen
    // separates the numbers and does not make 14 negative.
    EXPECT_EQ(Str_ParseNumbers(u"12-14, 3", numbers, 2), 2);
    EXPECT_EQ(numbers[0], 12);
    EXPECT_EQ(numbers[1], 14);
    EXPECT_EQ(Str_ParseNumbers(u"bar 12345678901234567890 and 7", numbers, 4), 2);
    // Of the twenty digits the first sixteen count, and their value is reduced to its low 32 bits,
    // here 1015724736. The remaining digits are not taken for another number, so 7 comes second.
    EXPECT_EQ(numbers[0], static_cast<int>(static_cast<uint32_t>(1234567890123456LL)));
    EXPECT_EQ(numbers[1], 7);
    EXPECT_EQ(Str_ParseNumbers(u"none", numbers, 4), 0);
    EXPECT_EQ(Str_ParseNumbers(u"5", numbers, 0), 0);

    // An array and not a pointer to a literal, because the letters are replaced in place. The "q"
    // becomes 9 while the capital "Q" stays.
    char16_t text[] = u"1O5 BoSsZzqQ";
    Str_LettersToDigits(text);
    EXPECT_EQ(std::u16string(text), u"105 8055229Q");
    char16_t mixed[] = u"\u00C9TUDE Nr";
    WStr_ToLowerInPlace(mixed);
    EXPECT_EQ(std::u16string(mixed), u"\u00E9tude nr");
}

TEST(CharacterClasses, ThroughTheSystemEncoding) {
    EXPECT_TRUE(Char_IsLower(u'a'));
    EXPECT_FALSE(Char_IsLower(u'A'));
    EXPECT_TRUE(Char_IsUpper(u'\u00C9'));
    EXPECT_TRUE(Char_IsAlpha(u'\u00E9'));
    EXPECT_FALSE(Char_IsAlpha(u'\u4E00'));  // not in the system encoding
    EXPECT_FALSE(Char_IsAlpha(u'3'));
    EXPECT_TRUE(Char_IsAlnum(u'3'));
    // The wide forms that the collation treats as equal to plain ones are not accepted here, since
    // the system encoding does not hold them.
    EXPECT_FALSE(Char_IsAlnum(u'\uFF13'));  // full-width digit
    EXPECT_FALSE(Char_IsAlnum(u'-'));
}

TEST(CharacterClasses, EastAsianBlocksAndVowels) {
    // The two range tests differ: 0x3021 counts for Char_IsCJK but lies outside the blocks of
    // Char_InCJKBlock.
    EXPECT_TRUE(Char_IsCJK(0x3021));
    EXPECT_TRUE(Char_IsCJK(0x4E00));
    EXPECT_FALSE(Char_IsCJK(0x3030));
    EXPECT_FALSE(Char_InCJKBlock(0x3021));
    EXPECT_TRUE(Char_InCJKBlock(0xFF21));
    EXPECT_FALSE(Char_InCJKBlock(0xFFF0));
    EXPECT_TRUE(Str_HasCJK(u"Op. \u3042"));
    EXPECT_FALSE(Str_HasCJK(u"Op. 27"));
    EXPECT_FALSE(Str_HasCJK(nullptr));
    // Accented vowels count up to U+01FF; the next list shows that U+0200 no longer does, and that
    // Y and the signs among the accented letters do not either.
    for (char16_t vowel : std::u16string(u"AEIOUaeiou\u00C0\u00E9\u0152\u01FF")) {
        EXPECT_TRUE(Char_IsVowel(vowel)) << static_cast<int>(vowel);
    }
    for (char16_t other : std::u16string(u"bYy\u00C7\u00D7\u00F7\u0200")) {
        EXPECT_FALSE(Char_IsVowel(other)) << static_cast<int>(other);
    }
}

}  // namespace
