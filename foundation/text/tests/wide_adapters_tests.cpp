// The wide adapters' copy-in and write-back rules, and the 16-bit forms of the wide routines.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "foundation/text/wide_adapters.h"

namespace {

// Pins down how the wide adapters carry 16-bit text into wchar_t buffers and back, and how the
// 16-bit routines behave at their edges. The write-back tests follow one path: build the adapter
// over a char16_t array, change its buffer, close the inner block so that the adapter's
// destruction writes back, then check the array. Several arrays start out filled with a marker
// such as 1, 9 or 'x', so that a unit left alone can be told from one that was written.
TEST(WideAdapters, WideInCopiesTheTextOrExactlyCountUnits) {
    WideIn empty(u"");
    EXPECT_EQ(empty.Get()[0], L'\0');
    WideIn whole(u"Sonata");
    EXPECT_EQ(wcslen(whole.Get()), 6u);
    EXPECT_EQ(std::wstring(whole.Get()), L"Sonata");
    const char16_t text[] = u"Sonata";
    WideIn three(text, 3);
    EXPECT_EQ(std::wstring(three.Get(), 3), L"Son");
    WideIn null(nullptr);
    EXPECT_EQ(null.Get()[0], L'\0');
}

TEST(WideAdapters, SurrogatesWidenAndNarrowUnchanged) {
    const char16_t text[] = {0xD834, 0xDD1E, 0};
    // The ones make the terminator count: the string built from out stops after two units only if
    // the write-back stored the 0 at index 2.
    char16_t out[4] = {1, 1, 1, 1};
    {
        WideIn in(text);
        EXPECT_EQ(in.Get()[0], static_cast<wchar_t>(0xD834));
        EXPECT_EQ(in.Get()[1], static_cast<wchar_t>(0xDD1E));
        WideOut wide(out, 4);
        wcscpy(wide.Get(), in.Get());
    }
    EXPECT_EQ(std::u16string(out), std::u16string(text));
}

TEST(WideAdapters, WideOutWritesBackUpToCapacity) {
    char16_t dest[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
    {
        WideOut out(dest, 4);
        wcsncpy(out.Get(), L"Allegro", 4);
    }
    EXPECT_EQ(std::u16string(dest, 6), u"Allexx");  // four units and no terminator
    {
        WideOut out(dest, 0);  // default capacity; the destination must hold it, but only one unit is written
    }
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(dest[1], u'l');
    WideOut none(nullptr, 10);
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(WideAdapters, WideInOutAppendsAndKeepsTheTerminator) {
    char16_t dest[kWideDefaultCapacity] = u"ab";
    {
        WideInOut io(dest);
        wcscat(io.Get(), L"cd");
    }
    EXPECT_EQ(std::u16string(dest), u"abcd");
    // With no terminator in the array, the capacity of 3 is what ends the copy-in.
    char16_t exact[3] = {u'p', u'q', u'r'};
    {
        WideInOut io(exact, 3);
        EXPECT_EQ(io.Get()[2], L'r');
        io.Get()[1] = 0x10041;  // low half 0x0041, high bits set: stored as 'A' and the copy goes on
    }
    EXPECT_EQ(std::u16string(exact, 3), u"pAr");
    WideInOut none(nullptr, 5);
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(WideAdapters, WriteBackStoresAZeroLow16AndGoesOn) {
    // The last element keeps its 1 because the copy ends with the full wide 0 at index 2.
    char16_t dest[4] = {1, 1, 1, 1};
    {
        WideOut out(dest, 4);
        out.Get()[0] = 0x20000;  // low 16 bits 0, but not the terminator
        out.Get()[1] = L'b';
        out.Get()[2] = 0;
    }
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(dest[1], u'b');
    EXPECT_EQ(dest[2], 0);
    EXPECT_EQ(dest[3], 1);
}

TEST(WideAdapters, DefaultCapacityCutsATooLongText) {
    // Ten units over the default capacity; the wide buffer gives one place to its terminator,
    // hence the minus one below.
    std::u16string longText(kWideDefaultCapacity + 10, u'a');
    WideInOut io(longText.data());
    EXPECT_EQ(wcslen(io.Get()), static_cast<size_t>(kWideDefaultCapacity - 1));
}

TEST(U16Routines, AgreeWithTheWideRoutines) {
    char16_t buffer[16];
    // The positions checked below count in "Fuge in C": 'u' at 1, "in" at 5, 'C' at 8 and the
    // terminator at 9.
    u16cpy(buffer, u"Fuge");
    EXPECT_EQ(u16len(buffer), 4u);
    u16cat(buffer, u" in C");
    EXPECT_EQ(std::u16string(buffer), u"Fuge in C");
    EXPECT_EQ(u16chr(buffer, u'C') - buffer, 8);
    EXPECT_EQ(u16chr(buffer, u'z'), nullptr);
    EXPECT_EQ(u16chr(buffer, 0), buffer + 9);
    EXPECT_EQ(u16rchr(buffer, u'u') - buffer, 1);
    EXPECT_EQ(u16str(buffer, u"in") - buffer, 5);
    EXPECT_EQ(u16str(buffer, u"inx"), nullptr);
    EXPECT_EQ(u16str(buffer, u""), buffer);
    EXPECT_LT(u16cmp(u"a", u"b"), 0);
    EXPECT_GT(u16cmp(u"\u00E9", u"z"), 0);  // unit order, not collation
    EXPECT_EQ(u16cmp(u"ab", u"ab"), 0);
    EXPECT_LT(u16cmp(u"ab", u"abc"), 0);
    EXPECT_EQ(u16ncmp(u"abX", u"abY", 2), 0);

    char16_t padded[6] = {9, 9, 9, 9, 9, 9};
    u16ncpy(padded, u"ab", 5);
    EXPECT_EQ(std::u16string(padded, 6), std::u16string(u"ab\0\0\0", 5) + char16_t(9));
    // A source longer than the limit gets no terminator; the 0 at padded[3] is left over from the
    // call before.
    u16ncpy(padded, u"abcdefg", 3);
    EXPECT_EQ(padded[2], u'c');
    EXPECT_EQ(padded[3], 0);
}

TEST(U16Routines, BoundedFormsAlwaysTerminate) {
    char16_t small[4];
    // The bounded forms answer the length the destination holds afterwards, not the length asked
    // for: capacity 4 leaves room for 3 units.
    EXPECT_EQ(u16copy_bounded(small, 4, u"Rondo"), 3u);
    EXPECT_EQ(std::u16string(small), u"Ron");
    EXPECT_EQ(u16cat_bounded(small, 4, u"x"), 3u);
    EXPECT_EQ(std::u16string(small), u"Ron");
    char16_t room[8] = u"ab";
    EXPECT_EQ(u16cat_bounded(room, 8, u"cdefghij"), 7u);
    EXPECT_EQ(std::u16string(room), u"abcdefg");
    char16_t full[3] = {u'a', u'b', u'c'};  // no terminator within capacity
    EXPECT_EQ(u16cat_bounded(full, 3, u"d"), 2u);
    EXPECT_EQ(std::u16string(full), u"ab");
    EXPECT_EQ(u16copy_bounded(small, 0, u"x"), 0u);
    EXPECT_EQ(u16from_ascii(small, 4, "Trio"), 3u);
    EXPECT_EQ(std::u16string(small), u"Tri");
    EXPECT_EQ(u16copy_bounded(small, 4, nullptr), 0u);
    EXPECT_EQ(small[0], 0);
}

}  // namespace
