// The three collation orders on the root collation, whatever the C library's locale says.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <unicode/ucol.h>

#include "platform/text/text_collation.h"

namespace {

// Passes lengths with the texts, so nothing here relies on a terminating zero, and the exact -1, 0
// or 1 can be tested.
int Compare(CollationKind kind, const std::u16string& a, const std::u16string& b) {
    return TextCollation_Compare(kind, a.data(), a.size(), b.data(), b.size());
}

TEST(TextCollation, IgnoreCaseIgnoresCaseWidthAndCompositionButNotPunctuationOrAccents) {
    struct Case {
        std::u16string a;
        std::u16string b;
        int ignoreCase;
        int withCase;
    };
    // The last two numbers are the results expected without and with case. "a-b" against "ab" is
    // -1 because the hyphen keeps a weight of its own below the letters; if it were skipped, the
    // two would tie.
    const Case kCases[] = {
        {u"abc", u"ABC", 0, -1},
        {u"\uFF21\uFF22\uFF23", u"abc", 0, 1},  // full width
        {u"\uFF21\uFF22\uFF23", u"ABC", 0, 0},
        {u"e\u0301", u"\u00E9", 0, 0},  // composed and decomposed
        {u"abc", u"abc,", -1, -1},
        {u"a-b", u"ab", -1, -1},
        {u"e", u"\u00E9", -1, -1},
        {u"\u00E9", u"f", -1, -1},
        {u"", u"a", -1, -1},
        {u"", u"", 0, 0},
    };
    for (const Case& c : kCases) {
        // Cuts each unit down to a char, which will do for a label in a failure message but loses
        // text outside ASCII.
        SCOPED_TRACE(std::string(c.a.begin(), c.a.end()));
        EXPECT_EQ(Compare(CollationKind::kIgnoreCase, c.a, c.b), c.ignoreCase);
        // Swapping the texts must flip the sign, so each row also proves the opposite order.
        EXPECT_EQ(Compare(CollationKind::kIgnoreCase, c.b, c.a), -c.ignoreCase);
        EXPECT_EQ(Compare(CollationKind::kCase, c.a, c.b), c.withCase);
    }
}

TEST(TextCollation, DefaultOrderSeesEveryDifference) {
    EXPECT_NE(Compare(CollationKind::kDefault, u"abc", u"ABC"), 0);
    EXPECT_NE(Compare(CollationKind::kDefault, u"\uFF21", u"A"), 0);
    EXPECT_NE(Compare(CollationKind::kDefault, u"a,b", u"ab,"), 0);
    EXPECT_EQ(Compare(CollationKind::kDefault, u"Bach", u"Bach"), 0);
    // Tells alphabetical order from code order: by code "b" (0x62) would come after "C" (0x43).
    EXPECT_LT(Compare(CollationKind::kDefault, u"b", u"C"), 0);
}

TEST(TextCollation, NullTextsAreEmpty) {
    // The length of 5 must be ignored, because there is nothing behind the null pointer to read.
    EXPECT_EQ(TextCollation_Compare(CollationKind::kIgnoreCase, nullptr, 5, u"", 0), 0);
    EXPECT_LT(TextCollation_Compare(CollationKind::kCase, nullptr, 0, u"a", 1), 0);
}

// Texts of letters, digits and full stops are ordered without opening a collator; the order must be the
// root collator's own, so every such pair is checked against one opened here with the same settings.
TEST(TextCollation, LettersDigitsAndStopsWithoutCaseKeepTheCollatorsOrder) {
    UErrorCode error = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &error);
    ASSERT_TRUE(U_SUCCESS(error));
    // These settings must match the ones OpenCollator makes for kIgnoreCase, or the comparison
    // below would measure the wrong order.
    ucol_setStrength(collator, UCOL_SECONDARY);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &error);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &error);
    ASSERT_TRUE(U_SUCCESS(error));
    auto collatorOrder = [&](const std::u16string& a, const std::u16string& b) {
        const UCollationResult result = ucol_strcoll(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                     static_cast<int32_t>(b.size()));
        return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
    };
    // Every text of up to three units over the edges of each class, then longer random ones.
    const std::u16string kUnits = u".09aAbzZ";
    std::vector<std::u16string> texts = {u""};
    // Each round extends only the texts of the round before, those from begin to end. With 8 units
    // that gives 1 + 8 + 64 + 512 = 585 texts.
    for (size_t begin = 0, length = 1; length <= 3; ++length) {
        const size_t end = texts.size();
        for (size_t i = begin; i < end; ++i) {
            for (char16_t unit : kUnits) {
                texts.push_back(texts[i] + unit);
            }
        }
        begin = end;
    }
    const std::u16string kAll = u".0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The fixed seed gives the same texts on every run, so a difference can be reproduced.
    std::mt19937 random(17);
    for (int i = 0; i < 400; ++i) {
        std::u16string text;
        for (size_t n = random() % 12; n > 0; --n) {
            text += kAll[random() % kAll.size()];
        }
        texts.push_back(text);
    }
    texts.push_back(u".TIF");
    texts.push_back(u".tiff");
    int differing = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Takes every seventh partner, starting at i % 7, so that a text also meets itself and
        // each pair is met in both orders. The 987 texts have 141 partners each, 139,167 compares
        // in place of nearly a million.
        for (size_t j = i % 7; j < texts.size(); j += 7) {
            if (Compare(CollationKind::kIgnoreCase, texts[i], texts[j]) != collatorOrder(texts[i], texts[j])) {
                ++differing;
            }
        }
    }
    ucol_close(collator);
    // Differences are counted and tested once, so a broken order gives one failure, not thousands.
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Compare(CollationKind::kIgnoreCase, u".TIF", u".tif"), 0);
    EXPECT_LT(Compare(CollationKind::kIgnoreCase, u".tif", u".tiff"), 0);
    EXPECT_LT(Compare(CollationKind::kIgnoreCase, u"a.b", u"ab"), 0);
    EXPECT_LT(Compare(CollationKind::kIgnoreCase, u"9", u"a"), 0);
}

}  // namespace
