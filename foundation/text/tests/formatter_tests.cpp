// The formatter: the conversions of the format table, the unsupported-letter alert, the capacity cut to
// 511, and writes that never pass the destination's capacity and always end the text.
#include <clocale>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/tests/headless_test_support.h"
#include "foundation/text/formatter.h"

namespace {

// Drives the formatter through two small variadic helpers and through the public entry points,
// then compares the resulting text, the alerts logged and the units left around it. Buffers start
// full of '#', so a unit the formatter did not touch is still recognisable. The helpers read the
// result up to its terminator and therefore need a capacity that is not 0. Alerts are counted from
// the headless log of the fixture, which grows during a test, so the checks compare running
// totals.
constexpr char16_t kUnsupported[] = u"Unsupported Format passed in to fb_swprintf";

std::u16string Format(int capacity, const char16_t* format, ...) {
    std::vector<char16_t> buffer(1024, u'#');
    va_list args;
    va_start(args, format);
    fb_swprintf(buffer.data(), capacity, format, args);
    va_end(args);
    return std::u16string(buffer.data());
}

class Formatter : public HeadlessTest {
protected:
    // Counts over the whole log without clearing it, so a second call in the same test includes
    // the alerts of the first. The title and severity of every matching entry are checked on the
    // way.
    int UnsupportedAlerts() {
        int count = 0;
        for (const HeadlessLogEntry& entry : Headless().Log()) {
            if (entry.message == kUnsupported) {
                ++count;
                EXPECT_EQ(entry.title, u"Error");
                EXPECT_EQ(entry.severity, AlertSeverity::kCritical);
            }
        }
        return count;
    }
};

TEST_F(Formatter, ConversionTable) {
    // Static storage lets the lambda in the table use the array without capturing it.
    static const char16_t kTwoLetters[] = u"ab";
    struct Case {
        const char* what;
        std::function<std::u16string()> run;
        std::u16string expected;
    };
    // A variadic call cannot be stored as data, so every row wraps its own in a lambda. In
    // "%%.%if" with 2, "%%" gives a sign, the point is copied, "%i" gives 2 and "f" is literal:
    // "%.2f", which the next row uses as a format. The value 2.25 lies exactly between 2.2 and 2.3
    // and rounds to the even digit, then is padded to five units. For "%c", 0x100E9 keeps its low
    // 16 bits, 0x00E9.
    const Case kCases[] = {
        {"page of", [] { return Format(100, u"Page %d of %d", 3, 12); }, u"Page 3 of 12"},
        {"percent then number", [] { return Format(100, u"%%.%if", 2); }, u"%.2f"},
        {"that as a format", [] { return Format(100, u"%.2f", 3.14159); }, u"3.14"},
        {"hex with flags", [] { return Format(100, u"&#x%04x;", 233); }, u"&#x00e9;"},
        {"upper hex", [] { return Format(100, u"%X", 0xBEEFu); }, u"BEEF"},
        {"unsigned", [] { return Format(100, u"%u", -1); }, u"4294967295"},
        {"octal", [] { return Format(100, u"%o", 8); }, u"10"},
        {"width and left", [] { return Format(100, u"[%-4d|%5.1f]", 7, 2.25); }, u"[7   |  2.2]"},
        {"exponent", [] { return Format(100, u"%.2e", 1234.5); }, u"1.23e+03"},
        {"general", [] { return Format(100, u"%g", 0.5); }, u"0.5"},
        {"text width ignored", [] { return Format(100, u"%10s", kTwoLetters); }, u"ab"},
        {"two texts", [] { return Format(100, u"%s.%s", u"name", u"tif"); }, u"name.tif"},
        {"one unit", [] { return Format(100, u"<%c>", 0x100E9); }, u"<é>"},
        {"unit width ignored", [] { return Format(100, u"<%-5c>", 'q'); }, u"<q>"},
        {"percent between", [] { return Format(100, u"100%5%"); }, u"100%"},
        {"empty", [] { return Format(10, u""); }, u""},
        {"ends in a sign", [] { return Format(100, u"abc%"); }, u"abc"},
        {"ends in flags", [] { return Format(100, u"abc%-05"); }, u"abc"},
        {"null text", [] { return Format(100, u"[%s]", static_cast<const char16_t*>(nullptr)); }, u"[]"},
        {"non-ASCII literal", [] { return Format(100, u"é𝄞%d", 1); }, u"é𝄞1"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.run(), c.expected) << c.what;
    }
    // The address is only printed, so it need not point at anything. The expected text includes
    // the "0x" that the platform's own conversion writes.
    std::u16string pointer = Format(100, u"%p", reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(pointer, u"0x1234");
    // Checked once for the whole table: a null text or a format that ends inside a conversion
    // yields shorter text but raises no alert.
    EXPECT_EQ(UnsupportedAlerts(), 0);
}

TEST_F(Formatter, UnsupportedLetterAlertsSkipsItsArgumentAndStaysLiteral) {
    struct Case {
        const char16_t* format;
        std::u16string expected;
    };
    // Each format is given 5 and then 6.
    const Case kCases[] = {
        {u"%ld", u"%ld"},         // the 5 is skipped; "d" is literal text
        {u"%ld %d", u"%ld 6"},    // the 6 goes to the next conversion
        {u"a%qb", u"a%qb"},       // an unknown letter
        {u"%n|%d", u"%n|6"},      // never writes through an argument
        {u"%*d|%d", u"%*d|6"},    // a width from the arguments is refused
        {u"%1$d|%d", u"%1$d|6"},  // so is a numbered argument
    };
    int expectedAlerts = 0;
    for (const Case& c : kCases) {
        // The failure label copies four units. The shortest format, "%ld", has three units and its
        // terminator, so the copy stays inside the literal.
        EXPECT_EQ(Format(100, c.format, 5, 6), c.expected) << std::string(c.format, c.format + 4);
        // The log is cumulative, so the expected total rises by one for every row. This also shows
        // that the valid "%d" later in a row adds no alert.
        EXPECT_EQ(UnsupportedAlerts(), ++expectedAlerts);
    }
    // On a worker task the text is the same and nothing is shown.
    std::u16string fromWorker;
    // The result is captured by reference and read on the next line, so the call has to return
    // only after the task has finished.
    OnWorker([&] { fromWorker = Format(100, u"%ld", 5); });
    EXPECT_EQ(fromWorker, u"%ld");
    EXPECT_EQ(UnsupportedAlerts(), expectedAlerts);
}

// With room for ten units, a text that is too long must come out as nine units and a terminator.
// The rows reach that limit by different routes: a copied text, the literal part of the format,
// one padded number and a run of single units.
TEST_F(Formatter, NeverWritesPastTheCapacityAndAlwaysEnds) {
    const std::u16string longText(3000, u'x');
    const std::u16string longLiteral(3000, u'y');
    struct Case {
        const char* what;
        std::function<void(char16_t*, int)> run;
        std::u16string expected;
    };
    const Case kCases[] = {
        {"long text", [&](char16_t* d, int n) { Str_Format(d, n, u"%s", longText.c_str()); }, u"xxxxxxxxx"},
        {"long literal", [&](char16_t* d, int n) { Str_Format(d, n, longLiteral.c_str()); }, u"yyyyyyyyy"},
        {"wide number", [](char16_t* d, int n) { Str_Format(d, n, u"%03000d", 7); }, u"000000000"},
        // A conversion wider than any text of the system produces nothing.
        {"absurd width", [](char16_t* d, int n) { Str_Format(d, n, u"a%0100000db", 7); }, u"ab"},
        {"many units",
         [](char16_t* d, int n) {
             // Twelve separate conversions of one unit: the space left has to be tracked from one
             // conversion to the next, because no single one is too long.
             Str_Format(d, n, u"%c%c%c%c%c%c%c%c%c%c%c%c", 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z',
                        'z', 'z');
         },
         u"zzzzzzzzz"},
    };
    for (const Case& c : kCases) {
        // Ten units of destination with guards after them.
        std::vector<char16_t> buffer(40, u'#');
        c.run(buffer.data(), 10);
        EXPECT_EQ(std::u16string(buffer.data()), c.expected) << c.what;
        // Index 9 holds the terminator, so the guards begin at 10. The assertion ends the test at
        // the first damaged guard instead of reporting up to thirty of them.
        for (size_t i = 10; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], u'#') << c.what << " wrote past the capacity at " << i;
        }
    }
}

TEST_F(Formatter, NumbersIgnoreTheProcessLocale) {
    // A desktop library may set the user's locale for the whole process; numbers keep their point.
    const char* comma = nullptr;
    // The same locale is installed under different names on different systems. A failed setlocale
    // returns null and changes nothing, so the loop can go on to the next name.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
        if ((comma = setlocale(LC_ALL, name)) != nullptr) {
            break;
        }
    }
    if (comma == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed (./build.sh setup makes de_DE.UTF-8)";
    }
    // Copied into a string at once, because the storage behind localeconv may change with the next
    // setlocale.
    const std::string point = localeconv()->decimal_point;
    // The quote flag asks for the digit grouping of the locale, so the second number would show it
    // if the locale leaked in.
    std::u16string text = Format(100, u"%.2f|%'d", 3.14159, 1234567);
    // The locale belongs to the whole process, so it is put back before the checks and later tests
    // do not inherit it.
    setlocale(LC_ALL, "C");
    EXPECT_EQ(point, ",") << "the locale set does not write a decimal comma";
    EXPECT_EQ(text, u"3.14|1234567");
}

TEST_F(Formatter, CapacityIsCutTo511) {
    const std::u16string longText(3000, u'x');
    std::vector<char16_t> buffer(2048, u'#');
    struct Case {
        int capacity;
        size_t length;
    };
    // The length is one less than the capacity in force, which leaves room for the terminator: 100
    // gives 99 and 1 gives an empty text. A capacity of -1 behaves like the maximum.
    const Case kCases[] = {{1000, 510}, {-1, 510}, {511, 510}, {512, 510}, {100, 99}, {1, 0}};
    for (const Case& c : kCases) {
        // Refilled for every row, otherwise the longer text of an earlier row would hide or fake a
        // stray write.
        std::fill(buffer.begin(), buffer.end(), u'#');
        Str_Format(buffer.data(), c.capacity, u"%s", longText.c_str());
        EXPECT_EQ(std::u16string(buffer.data()).size(), c.length) << c.capacity;
        // The text ends at index length - 1 and the terminator is at length, so length + 1 is the
        // first unit that must be untouched.
        EXPECT_EQ(buffer[c.length + 1], u'#') << c.capacity;
    }
    // A number conversion is cut the same way.
    std::fill(buffer.begin(), buffer.end(), u'#');
    Str_Format(buffer.data(), 1000, u"%0700d", 1);
    EXPECT_EQ(std::u16string(buffer.data()), std::u16string(510, u'0'));

    // A capacity of 0 writes nothing at all.
    buffer[0] = u'#';
    // There is no terminator in this case, so the first unit is examined directly and no string is
    // built from the buffer.
    Str_Format(buffer.data(), 0, u"abc");
    EXPECT_EQ(buffer[0], u'#');
}

// The clef takes two units, so "ab" and the clef need five with the terminator. At a capacity of 4
// only its first half would fit, and the pair is dropped whole. The last check covers literal text
// in the format as well as a "%s" argument.
TEST_F(Formatter, APairOfSurrogatesIsNeverCutInTwo) {
    EXPECT_EQ(Format(4, u"%s", u"ab𝄞"), u"ab");
    EXPECT_EQ(Format(5, u"%s", u"ab𝄞"), u"ab𝄞");
    EXPECT_EQ(Format(4, u"ab𝄞"), u"ab");
}

// Like Format, but enters through Str_FormatV, which has its own limit on the length of the
// format.
std::u16string FormatV(int capacity, const char16_t* format, ...) {
    std::vector<char16_t> buffer(1024, u'#');
    va_list args;
    va_start(args, format);
    Str_FormatV(buffer.data(), capacity, format, args);
    va_end(args);
    return std::u16string(buffer.data());
}

TEST_F(Formatter, ArgumentListFormCopiesAtMost511UnitsOfTheFormat) {
    EXPECT_EQ(FormatV(384, u"%s has %d pages", u"Score", 4), u"Score has 4 pages");
    std::u16string longFormat(600, u'f');
    // The conversion sits at index 600, well past the part of the format that is used, so the
    // argument 5 is not printed.
    longFormat += u"%d";
    // Only the first 511 units of the format are used; its conversion is cut off.
    EXPECT_EQ(FormatV(1000, longFormat.c_str(), 5), std::u16string(510, u'f'));
}

}  // namespace
