// Character classes through the system encoding, and simple case mapping.
#include <gtest/gtest.h>

#include "platform/text/text_classes.h"

namespace {

TEST(TextClasses, UnitsAreClassifiedThroughTheSystemEncoding) {
    struct Case {
        char16_t unit;
        unsigned classes;
    };
    const Case kCases[] = {
        {u'a', kClassLetter | kClassLower},
        {u'Q', kClassLetter | kClassUpper},
        {u'7', kClassDigit},
        {u' ', kClassBlank},
        {0x00A0, kClassBlank},
        {0x00E9, kClassLetter | kClassLower},  // in Mac OS Roman
        {0x0152, kClassLetter | kClassUpper},
        {0x00DF, kClassLetter | kClassLower},
        {0x03C0, 0},  // pi is a symbol of the Roman script
        {0x0101, 0},  // a with macron: not in the encoding
        {0x4E00, 0},
        {0xFF21, 0},  // full-width A
        {0x0661, 0},  // Arabic-Indic one
        {0xD834, 0},
        {u',', 0},
        {u'\t', 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TextClass_OfUnit(c.unit), c.classes) << std::hex << static_cast<unsigned>(c.unit);
    }
    EXPECT_EQ(TextClass_OfSystemByte(0x8E), kClassLetter | kClassLower);
    EXPECT_EQ(TextClass_OfSystemByte(0xCA), kClassBlank);
    EXPECT_EQ(TextClass_OfSystemByte(0xB9), 0u);
}

TEST(TextClasses, CaseMapping) {
    EXPECT_EQ(TextCase_Upper(u'\u00E9'), u'\u00C9');
    EXPECT_EQ(TextCase_Lower(u'\u0178'), u'\u00FF');
    EXPECT_EQ(TextCase_Upper(u'\uFF41'), u'\uFF21');
    EXPECT_EQ(TextCase_Upper(u'\u00DF'), u'\u00DF');  // no one-unit upper case
    EXPECT_EQ(TextCase_Upper(0xD834), 0xD834);
    EXPECT_EQ(TextCase_UpperSystemByte(0x8E), 0x83);  // e acute to E acute in Mac OS Roman
    EXPECT_EQ(TextCase_LowerSystemByte(0xD9), 0xD8);  // Y diaeresis
    EXPECT_EQ(TextCase_UpperSystemByte('q'), 'Q');
    EXPECT_EQ(TextCase_UpperSystemByte(0xB5), 0xB5);  // micro sign: its capital is not in the encoding
}

}  // namespace
