// The counted string classes: bodies and their sharing, the text operations of both widths, numbers,
// code-page conversions, four-character codes, classes and file status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "foundation/text/ustring.h"

namespace {

// Copies a string's units by its stored length, so the checks below do not depend on the
// comparison operators under test. The tests then exercise UString, its 8-bit counterpart AString
// and the array of strings. Strings hold counted bodies, and copying one shares its body, so many
// checks compare GetBody addresses to show that an operation which changes nothing returns the
// same body. Operations that do change the text leave other holders of the old body as they were.
std::u16string Units(const UString& text) {
    return std::u16string(text.Text(), text.Length());
}

TEST(UString, BodiesAreSharedAndReleasedByTheLastHolder) {
    const UString empty;
    // A length of -1 means that the text runs to its terminator.
    const UString alsoEmpty(u"", -1);
    // Empty strings share one body, whether they come from no argument, an empty text, null or a
    // length of 0.
    EXPECT_EQ(empty.GetBody(), alsoEmpty.GetBody());
    EXPECT_EQ(UString(nullptr).GetBody(), empty.GetBody());
    EXPECT_EQ(UString(u"abc", 0).GetBody(), empty.GetBody());

    // Created with new so that this holder can be destroyed at a chosen point while its copy lives
    // on.
    auto* first = new UString(u"Partita");
    // A plain pointer adds nothing to the count. It can be read below only because some string
    // still holds the body.
    const UStringBody* body = first->GetBody();
    EXPECT_EQ(body->refCount, 1);
    EXPECT_EQ(body->isInline, 1u);
    UString copy(*first);
    EXPECT_EQ(copy.GetBody(), body);
    EXPECT_EQ(body->refCount, 2);
    delete first;
    EXPECT_EQ(body->refCount, 1);
    EXPECT_EQ(Units(copy), u"Partita");

    UString other(u"Chaconne");
    other = copy;
    // Assignment gives up the body of "Chaconne" and joins the one held by copy, which now has two
    // holders.
    EXPECT_EQ(body->refCount, 2);
    // Assigning a string to itself must leave the count unchanged; a lost or extra reference would
    // free the body too early or keep it forever.
    other = other;
    EXPECT_EQ(body->refCount, 2);
}

TEST(UString, ConstructionForms) {
    const char16_t withZero[] = {u'a', u'b', 0, u'c', u'd'};
    // The length given is an upper limit: the zero at index 2 ends the text before the five units
    // are used.
    const UString cut(withZero, 5);
    EXPECT_EQ(cut.Length(), 2u);
    EXPECT_EQ(UString(u"Sarabande", 4), UString(u"Sara"));
    EXPECT_EQ(Units(UString::Repeat(u'-', 3)), u"---");
    EXPECT_TRUE(UString::Repeat(u'-', 0).IsEmpty());
    EXPECT_EQ(Units(UString::FromUnit(u'\u00E9')), u"\u00E9");
    EXPECT_EQ(Units(UString::FromFlag(true)), u"1");
    EXPECT_EQ(Units(UString::FromFlag(false)), u"0");

    auto* array = new char16_t[4]{u'B', u'W', u'V', 0};
    // The string takes over the array and uses it directly, as the equal address shows. The test
    // therefore does not delete it, and the array has to come from new[].
    const UString adopted = UString::Adopt(array);
    EXPECT_EQ(adopted.Text(), array);
    EXPECT_EQ(adopted.GetBody()->isInline, 0u);
    EXPECT_EQ(adopted.Length(), 3u);
    EXPECT_TRUE(UString::Adopt(nullptr).IsEmpty());
}

TEST(UString, HashLengthAndUnits) {
    const UString a(u"Invention");
    const UString b(u"Invention");
    EXPECT_NE(a.GetBody(), b.GetBody());
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_TRUE(a == b);
    uint32_t hash = 0;
    // The hash is the exclusive or of the units, so it does not depend on their order. Equal
    // hashes are only a hint that two texts may be equal.
    for (char16_t unit : std::u16string(u"Invention")) {
        hash ^= unit;
    }
    EXPECT_EQ(a.Hash(), hash);
    EXPECT_EQ(a.At(0), u'I');
    // The index equal to the length and a negative index both answer 0 instead of reading outside
    // the text.
    EXPECT_EQ(a.At(9), 0);
    EXPECT_EQ(a.At(-1), 0);
    EXPECT_EQ(a[2], u'v');
}

TEST(UString, ComparisonsUseTheCollationAfterCheapTests) {
    const UString abc(u"abc");
    EXPECT_TRUE(abc == u"abc");
    EXPECT_FALSE(abc == UString(u"ABC"));
    // The same letters in another order have the same hash and length, so the cheap tests pass and
    // the comparison of the texts has to decide.
    EXPECT_FALSE(abc == UString(u"acb"));
    // Same hash and length but different texts: the collation tells them apart.
    EXPECT_FALSE(UString(u"ab-c") == UString(u"a-bc"));
    EXPECT_TRUE(abc != UString(u"abd"));
    EXPECT_TRUE(UString(u"e") < UString(u"\u00E9"));
    EXPECT_TRUE(UString(u"\u00E9") < UString(u"f"));
    EXPECT_EQ(abc.CompareIgnoreCase(UString(u"ABC")), 0);
    EXPECT_EQ(abc.CompareNoCase(UString(u"\uFF21\uFF22\uFF23")), 0);
    EXPECT_NE(abc.CompareNoCase(UString(u"abc,")), 0);
}

TEST(UString, ConcatenationAndCase) {
    UString text(u"Air");
    // Shares the body before the appends. It must still read "Air" afterwards, so appending has to
    // give the changed string a body of its own.
    const UString original = text;
    text += u" on";
    text += UString(u" the G");
    text += u'!';
    EXPECT_EQ(Units(text), u"Air on the G!");
    EXPECT_EQ(Units(original), u"Air");
    EXPECT_EQ(Units(original + u'x' + u"yz"), u"Airxyz");
    EXPECT_EQ(Units(UString(u"\u00C9tude mIXed").ToUpper()), u"\u00C9TUDE MIXED");
    EXPECT_EQ(Units(UString(u"\u00C9tude mIXed").ToLower()), u"\u00E9tude mixed");
}

TEST(UString, SubStringsAndSearch) {
    const UString text(u"Goldberg Variations");
    EXPECT_EQ(Units(text.Mid(9, 3)), u"Var");
    EXPECT_EQ(Units(text.Mid(9)), u"Variations");
    // The text has 19 units, so a request for 100 from index 15 is cut to the four that remain.
    EXPECT_EQ(Units(text.Mid(15, 100)), u"ions");
    // A start at or beyond the end gives an empty string, not an error.
    EXPECT_TRUE(text.Mid(19).IsEmpty());
    EXPECT_TRUE(text.Mid(40, 2).IsEmpty());
    // Asking for the whole text returns the same body without a copy.
    EXPECT_EQ(text.Mid(0).GetBody(), text.GetBody());
    EXPECT_EQ(text.Find(u'o'), 1);
    // The start index takes part in the search: the "o" at 1 is passed over and the one at 16 is
    // found.
    EXPECT_EQ(text.Find(u'o', 2), 16);
    EXPECT_EQ(text.FindLast(u'a'), 13);
    EXPECT_EQ(text.Find(u'z'), -1);
    EXPECT_EQ(text.Find(UString(u"berg")), 4);
    EXPECT_EQ(text.Find(UString(u"a"), 12), 13);
    EXPECT_EQ(text.Find(UString(u"Goldbergs")), -1);
    EXPECT_EQ(text.FindBlank(0), 8);
    // The search starts on the blank itself at 8 and moves to the first unit after it.
    EXPECT_EQ(text.FindNonBlank(8), 9);
    EXPECT_EQ(UString(u"   ").FindNonBlank(0), -1);
}

TEST(UString, ReplaceAllAndItsEdges) {
    const UString text(u"la la land");
    EXPECT_EQ(Units(text.ReplaceAll(UString(u"la"), UString(u"do"))), u"do do dond");
    // Matches are taken from left to right without overlapping: units 0 and 1, then 2 and 3, which
    // gives two replacements and not three.
    EXPECT_EQ(Units(UString(u"aaaa").ReplaceAll(UString(u"aa"), UString(u"b"))), u"bb");
    EXPECT_EQ(text.ReplaceAll(UString(u"%1"), UString(u"x")).GetBody(), text.GetBody());
    // An empty pattern matches nothing, so the string comes back unchanged.
    EXPECT_EQ(text.ReplaceAll(UString(), UString(u"x")).GetBody(), text.GetBody());
    const UString gone = UString(u"lala").ReplaceAll(UString(u"la"), UString());
    EXPECT_TRUE(gone.IsEmpty());
    // A result with no units left goes back to the shared empty body.
    EXPECT_EQ(gone.GetBody(), UString().GetBody());
}

TEST(UString, UnitEditing) {
    const UString lines(u"one\r\ntwo\r");
    // Only the carriage returns go; the line feed between the words stays.
    EXPECT_EQ(Units(lines.RemoveReturns()), u"one\ntwo");
    const UString plain(u"one");
    EXPECT_EQ(plain.RemoveReturns().GetBody(), plain.GetBody());
    EXPECT_EQ(Units(UString(u"a.b.c").ReplaceUnit(u'.', u'/')), u"a/b/c");
    EXPECT_EQ(plain.ReplaceUnit(u'x', u'y').GetBody(), plain.GetBody());
    // Blanks inside the text are removed too, including the no-break space, whereas Trim below
    // works on the ends only.
    EXPECT_EQ(Units(UString(u" a b\u00A0c ").RemoveBlanks()), u"abc");
    EXPECT_EQ(Units(UString(u"  Menuet  ").Trim()), u"Menuet");
    EXPECT_TRUE(UString(u"   ").Trim().IsEmpty());
}

TEST(UString, NumberParsing) {
    struct Case {
        const char16_t* text;
        int32_t hex;
        uint32_t binary;
        int32_t integer;
    };
    // Parsing stops at the first unit that does not fit the base: "1F" is 31 in hex but 1 in
    // binary and decimal, and "101x" gives 0x101, 5 and 101. More than eight hex digits give -1,
    // the same answer as "ffffffff". Leading blanks and a minus sign are accepted by ToInt alone,
    // which stops at INT32_MAX when the number is too large.
    const Case kCases[] = {
        {u"1F", 31, 1, 1},
        {u"ffffffff", -1, 0, 0},
        {u"123456789", -1, 1, 123456789},
        {u"101x", 0x101, 5, 101},
        {u"-42", 0, 0, -42},
        {u"  7", 0, 0, 7},
        {u"99999999999", -1, 0, INT32_MAX},
        {u"", 0, 0, 0},
    };
    for (const Case& c : kCases) {
        const UString text(c.text);
        EXPECT_EQ(text.ParseHex(), c.hex) << Units(text).size();
        EXPECT_EQ(text.ParseBinary(), c.binary);
        EXPECT_EQ(text.ToInt(), c.integer);
    }
    EXPECT_DOUBLE_EQ(UString(u"2.75 bars").ToFloat(), 2.75);
    EXPECT_TRUE(UString(u"0123").IsAllDigits());
    EXPECT_FALSE(UString(u"12a").IsAllDigits());
    EXPECT_FALSE(UString(u"\uFF11").IsAllDigits());
}

TEST(UString, NumbersToText) {
    EXPECT_EQ(Units(UString::FromInt(-17)), u"-17");
    EXPECT_EQ(Units(UString::FromUnsigned(4000000000u)), u"4000000000");
    struct Case {
        double value;
        int decimals;
        bool strip;
        const char16_t* text;
    };
    // Stripping removes zeros after the decimal point, and the point when nothing follows it, so
    // 120 with no decimals keeps its last zero. 0.125 is an exact half and rounds to the even
    // digit, 0.12. A negative number of decimals acts like none.
    const Case kCases[] = {
        {2.5, 3, true, u"2.5"},   {3.0, 3, true, u"3"},       {2.5, 3, false, u"2.500"},
        {120.0, 0, true, u"120"}, {0.125, 2, false, u"0.12"}, {-1.10, 2, true, u"-1.1"},
        {1.0, -3, true, u"1"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Units(UString::FromDouble(c.value, c.decimals, c.strip)), std::u16string(c.text));
    }
    // This value has 301 digits before the point and 100 after it, more than 400 units in all, so
    // the check is about length and not about the digits.
    EXPECT_FALSE(UString::FromDouble(1e300, 100, false).IsEmpty());
}

TEST(UString, CodePageConversions) {
    UString text;
    text.AssignBytes("caf\x8E", 4, kCodePageApplication);
    EXPECT_EQ(Units(text), u"caf\u00E9");
    // Two bytes of this code page make one unit.
    text.AssignBytes("\x82\xA0", 2, kCodePageWindows932);
    EXPECT_EQ(Units(text), u"\u3042");
    // Null bytes, and a count of 0 further down, leave the old text in place instead of emptying
    // it.
    text.AssignBytes(nullptr, 3, kCodePageMacRoman);
    EXPECT_EQ(Units(text), u"\u3042");  // unchanged
    text.AssignBytes("x", 0, kCodePageMacRoman);
    EXPECT_EQ(Units(text), u"\u3042");
    const unsigned char pstring[] = {3, 0xE9, 'a', 'u'};
    text.AssignPString(pstring, kCodePageWindowsLatin1);
    EXPECT_EQ(Units(text), u"\u00E9au");

    // Units 0xF000 to 0xF0FF stand for raw bytes between encoded runs.
    const char16_t mixed[] = {u'a', 0xF0A5, u'\u00E9', 0xF000, u'b', 0};
    char bytes[16];
    // 0xF0A5 becomes the byte 0xA5 and 0xF000 a zero byte, so the five bytes contain a zero.
    // Callers must go by the returned length; the comparison of six bytes covers the terminator as
    // well.
    EXPECT_EQ(UString(mixed).ToCString(bytes, sizeof bytes, kCodePageMacRoman), 5);
    EXPECT_EQ(0, memcmp(bytes, "a\xA5\x8E\0b", 6));

    // A bounded copy never cuts a double-byte character.
    const UString kana(u"a\u3042\u3044");
    // Capacity 4 holds "a", one character of two bytes and the terminator. The second kana would
    // need two more bytes and is left out whole.
    EXPECT_EQ(kana.ToCString(bytes, 4, kCodePageMacJapanese), 3);
    EXPECT_STREQ(bytes, "a\x82\xA0");
    unsigned char pbytes[8];
    // One of the three bytes is the length, so two are left for text. After "a" a single byte
    // remains, too little for the kana, and the result is one byte long.
    EXPECT_EQ(kana.ToPString(pbytes, 3, kCodePageWindows932), 1);
    EXPECT_EQ(pbytes[0], 1);
    EXPECT_EQ(pbytes[1], 'a');
    EXPECT_EQ(kana.ToCString(bytes, 0, kCodePageWindows932), 0);
    int length = 0;
    // The caller owns this array and releases it with delete[]. Its length is 1 + 2 + 2 bytes,
    // without the terminator.
    char* all = kana.ToNewBytes(kCodePageWindows932, &length);
    EXPECT_EQ(length, 5);
    EXPECT_STREQ(all, "a\x82\xA0\x82\xA2");
    delete[] all;
    unsigned char longP[300];
    // The buffer has room for 299 bytes of text, but the length byte limits the copy to 255.
    EXPECT_EQ(UString::Repeat(u'z', 400).ToPString(longP, sizeof longP, kCodePageMacRoman), 255);
    EXPECT_EQ(longP[0], 255);
}

TEST(UString, DamagedBytesDecodeWithoutFault) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        char bytes[24];
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
        // The range starts at -1, so a code page number below zero also has to be handled. Nothing
        // is compared: random bytes have no expected text, and the round passes if the calls
        // complete.
        for (int codePage = -1; codePage <= 4; ++codePage) {
            UString text;
            // The count is 1 to 24, the size of the array, and the bytes may include zeros.
            text.AssignBytes(bytes, 1 + static_cast<int>(random() % sizeof bytes), codePage);
            char out[16];
            text.ToCString(out, sizeof out, codePage);
            delete[] text.ToNewBytes(codePage);
        }
    }
}

TEST(UString, FourCharacterCodes) {
    EXPECT_EQ(Units(UString::FromFourCC(0x54455854)), u"TEXT");
    // The first character is in the highest byte. A zero byte in the code is shown as the pad
    // character, a blank unless another is given.
    EXPECT_EQ(Units(UString::FromFourCC(0x53545200)), u"STR ");
    EXPECT_EQ(Units(UString::FromFourCC(0x8E000000, '_')), u"\u00E9___");
    EXPECT_EQ(UString(u"TEXT").ToFourCC(), 0x54455854u);
    // A text shorter than four characters is filled up with the pad: "a", "b" and two '*' bytes of
    // 0x2A.
    EXPECT_EQ(UString(u"ab").ToFourCC('*'), 0x61622A2Au);
    // Characters are encoded before they are packed, so e acute takes one byte, and the fifth
    // letter is ignored.
    EXPECT_EQ(UString(u"\u00E9tude").ToFourCC(), 0x8E747564u);
    EXPECT_EQ(AString("STR").ToFourCC(), 0x53545220u);
    EXPECT_EQ(std::string(AString::FromFourCC(0x4D546864).Text()), "MThd");
}

TEST(UString, CharacterClassesGoThroughTheSystemEncoding) {
    EXPECT_TRUE(UString::IsDigit(u'4'));
    EXPECT_FALSE(UString::IsDigit(u'\u0664'));
    EXPECT_TRUE(UString::IsLetter(u'\u00F1'));
    EXPECT_FALSE(UString::IsLetter(u'\u0101'));  // a with macron: the encoding cannot hold it
    EXPECT_TRUE(UString::IsLetterOrDigit(u'9'));
    EXPECT_TRUE(UString::IsBlank(u' '));
    EXPECT_FALSE(UString::IsBlank(u'x'));
    EXPECT_TRUE(AString::IsLetter('\x8E'));
    // In Mac Roman 0xCA is the no-break space, which counts as blank although it is outside ASCII.
    EXPECT_TRUE(AString::IsBlank('\xCA'));
    EXPECT_FALSE(AString::IsLetter('\xB9'));
}

TEST(UString, FileStatusOfAPath) {
    // A folder of this run's own, ending in e acute so that the 8-bit path differs from the UTF-8 one.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ustring-status-" + std::to_string(getpid()) + "-\u00E9");
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Pr\u00E9lude.txt";
    std::ofstream(file) << "x";
    const std::u16string path = file.u16string();
    struct stat status {};
    EXPECT_EQ(UString::FileStatus(UString(path.c_str()), &status), 0);
    EXPECT_EQ(status.st_size, 1);
    EXPECT_EQ(UString::FileStatus(UString(u"/no/such/file"), &status), -1);
    const char16_t lone[] = {u'/', 0xD800, 0};
    // Cleared first, so that a value left by the previous failed call cannot satisfy the check
    // below. A lone surrogate has no valid form in a path and is reported like a missing file.
    errno = 0;
    EXPECT_EQ(UString::FileStatus(UString(lone), &status), -1);
    EXPECT_EQ(errno, ENOENT);
    // The e acute ends the folder name as two bytes of UTF-8. They are replaced with the single
    // system byte 0x8E, so the call succeeds only if the path is converted before the file system
    // sees it.
    const std::string systemPath =
        std::string(folder.string()).substr(0, folder.string().size() - 2) + "\x8E";
    EXPECT_EQ(AString::FileStatus(AString(systemPath.c_str()), &status), 0);
    std::filesystem::remove_all(folder);
}

TEST(AString, SameDesignOnBytes) {
    const AString text("Caf\x8E Noir");
    // The length counts bytes, and the accented letter is one byte in this encoding.
    EXPECT_EQ(text.Length(), 9u);
    EXPECT_EQ(std::string(text.ToUpper().Text()), "CAF\x83 NOIR");
    EXPECT_EQ(std::string(text.ToLower().Text()), "caf\x8E noir");
    EXPECT_EQ(text.CompareNoCase(AString("CAF\x83 NOIR")), 0);
    EXPECT_EQ(text.CompareIgnoreCase(AString("caf\x8E noir")), 0);
    EXPECT_TRUE(AString("e") < AString("\x8E"));
    EXPECT_TRUE(AString("\x8E") < AString("f"));
    EXPECT_TRUE(text == "Caf\x8E Noir");
    EXPECT_EQ(std::string(text.Mid(5).Text()), "Noir");
    EXPECT_EQ(std::string(AString(" x y ").Trim().Text()), "x y");
    EXPECT_EQ(std::string(AString("a%1b").ReplaceAll(AString("%1"), AString("--")).Text()), "a--b");
    EXPECT_EQ(AString("7f").ParseHex(), 0x7F);
    EXPECT_EQ(AString(" -12").ToInt(), -12);
    EXPECT_DOUBLE_EQ(AString("0.5").ToFloat(), 0.5);
    EXPECT_EQ(std::string(AString::FromDouble(2.500, 3, true).Text()), "2.5");
    EXPECT_EQ(std::string((AString("ab") + 'c').Text()), "abc");
}

TEST(UStringArray, GrowsAndAnswersTheLastElementBeyondTheCount) {
    UStringArray doubling;
    // Even reading can allocate: the capacity becomes 1, while the count stays 0.
    EXPECT_TRUE(doubling[5].IsEmpty());  // an empty array grows once
    EXPECT_EQ(doubling.Capacity(), 1);
    EXPECT_EQ(doubling.Count(), 0);
    for (const char16_t* text : {u"a", u"b", u"c"}) {
        doubling.Add(UString(text));
    }
    // Without a step the capacity doubles as it fills: 1, 2, then 4 for the third element.
    EXPECT_EQ(doubling.Capacity(), 4);
    EXPECT_EQ(Units(doubling[1]), u"b");
    // An index past the end or below zero answers with the last element, so a wrong index does not
    // show up as an empty string once the array has content.
    EXPECT_EQ(Units(doubling[3]), u"c");
    EXPECT_EQ(Units(doubling.At(-1)), u"c");

    UStringArray stepped(5);
    stepped.Add(UString(u"x"));
    EXPECT_EQ(stepped.Capacity(), 5);
    for (int i = 0; i < 5; ++i) {
        stepped.Add(UString(u"y"));
    }
    // With a step of 5 the sixth element adds five more places instead of doubling by need.
    EXPECT_EQ(stepped.Capacity(), 10);
    EXPECT_EQ(stepped.Count(), 6);
    const UStringArray none;
    // A constant array cannot grow, yet reading from it while it is empty still gives an empty
    // string.
    EXPECT_TRUE(none.At(0).IsEmpty());
}

}  // namespace
