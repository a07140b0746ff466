// The three collation orders on the root collation, whatever the C library's locale says.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/text_collation.h"

namespace {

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
        SCOPED_TRACE(std::string(c.a.begin(), c.a.end()));
        EXPECT_EQ(Compare(CollationKind::kIgnoreCase, c.a, c.b), c.ignoreCase);
        EXPECT_EQ(Compare(CollationKind::kIgnoreCase, c.b, c.a), -c.ignoreCase);
        EXPECT_EQ(Compare(CollationKind::kCase, c.a, c.b), c.withCase);
    }
}

TEST(TextCollation, DefaultOrderSeesEveryDifference) {
    EXPECT_NE(Compare(CollationKind::kDefault, u"abc", u"ABC"), 0);
    EXPECT_NE(Compare(CollationKind::kDefault, u"\uFF21", u"A"), 0);
    EXPECT_NE(Compare(CollationKind::kDefault, u"a,b", u"ab,"), 0);
    EXPECT_EQ(Compare(CollationKind::kDefault, u"Bach", u"Bach"), 0);
    EXPECT_LT(Compare(CollationKind::kDefault, u"b", u"C"), 0);
}

TEST(TextCollation, NullTextsAreEmpty) {
    EXPECT_EQ(TextCollation_Compare(CollationKind::kIgnoreCase, nullptr, 5, u"", 0), 0);
    EXPECT_LT(TextCollation_Compare(CollationKind::kCase, nullptr, 0, u"a", 1), 0);
}

}  // namespace
