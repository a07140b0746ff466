// Resource identifiers: loading 'STR ' texts for the string classes, the argument forms, raw data and
// the switching of resource files.
#include <gtest/gtest.h>

#include <string>

#include "foundation/res_id.h"
#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"

namespace {

// Checks how resource identifiers become texts, raw bytes and switches of the current file, with a
// folder of test data as the resource root. The fixture sets the root and resets the string
// resources before each test. Afterwards it puts back the root, the switching flag and the default
// file, because these outlive a test and would change the next one. The tests build ResId values,
// hand them to the string constructors or the ResId_ functions and compare the answers with fixed
// texts and bytes.
std::u16string Units(const UString& text) {
    return std::u16string(text.Text(), text.Length());
}

class ResIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/foundation/tests/data/res_id");
        StringResources_Reset();
    }
    void TearDown() override {
        Roots_SetResources("");
        StringResources_Reset();
        ResId_SetSwitching(false);
        ResId_SetDefaultFile(0);
    }
};

TEST_F(ResIdTest, ConstructionAndAccessors) {
    // The default file is set before the identifiers are built: those made without a file take 7
    // from it, while a file given outright, such as 4, is kept.
    ResId_SetDefaultFile(7);
    const ResId empty;
    EXPECT_EQ(empty.Number(), 0);
    EXPECT_EQ(empty.File(), 7);
    EXPECT_TRUE(empty.Type().IsEmpty());
    const ResId typed(UString(u"STR "));
    EXPECT_EQ(Units(typed.Type()), u"STR ");
    EXPECT_EQ(typed.Number(), 0);
    ResId numbered(128);
    EXPECT_EQ(numbered.Number(), 128);
    EXPECT_EQ(numbered.File(), 7);
    numbered.SetNumber(129);
    numbered.SetFile(3);
    EXPECT_EQ(numbered.Number(), 129);
    EXPECT_EQ(numbered.File(), 3);
    const ResId inFile(4, UString(u"PICT"));
    EXPECT_EQ(inFile.File(), 4);
    const ResId inFileNumbered(4, 130);
    EXPECT_EQ(inFileNumbered.Number(), 130);
    ResId copy = inFileNumbered;
    EXPECT_EQ(copy.Number(), 130);
    EXPECT_EQ(copy.File(), 4);
}

TEST_F(ResIdTest, GetStringAnswersANewTextEvenWhenMissing) {
    // The caller owns the array and must free it with delete[], also when nothing was found.
    char16_t* text = ResId(133).GetString();
    EXPECT_EQ(std::u16string(text), u"Pr\u00E9lude");
    delete[] text;
    for (int missing : {999, 131}) {  // no such resource; an empty one
        char16_t* none = ResId(missing).GetString();
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none[0], 0);
        delete[] none;
    }
}

TEST_F(ResIdTest, StringsFromIdentifiers) {
    EXPECT_EQ(Units(UString(ResId(132))), u"Caf\u00E9 \u3042");
    EXPECT_TRUE(UString(ResId(999)).IsEmpty());
    EXPECT_EQ(UString(ResId(999)).GetBody(), UString().GetBody());
    // AString holds Mac Roman bytes: e acute becomes 0x8E, and the hiragana letter, which that
    // encoding lacks, becomes a question mark.
    EXPECT_EQ(std::string(AString(ResId(132)).Text()), "Caf\x8E ?");
    EXPECT_TRUE(UString(u"Pr\u00E9lude") == ResId(133));
    EXPECT_FALSE(UString(u"Prelude") == ResId(133));
}

TEST_F(ResIdTest, ArgumentsArePutInOnePass) {
    EXPECT_EQ(Units(UString(ResId(128), UString(u"Fugue.tif"))), u"Cannot open Fugue.tif.");
    // Markers are numbered, so the text decides the order: the second argument, 3, comes out
    // first.
    EXPECT_EQ(Units(UString(ResId(129), UString(u"12"), UString(u"3"))), u"3 of 12");
    // An argument's own "%2" is text, not a marker.
    EXPECT_EQ(Units(UString(ResId(129), UString(u"50%2"), UString(u"x"))), u"x of 50%2");
    UStringArray arguments;
    arguments.Add(UString(u"A"));
    arguments.Add(UString(u"B"));
    arguments.Add(UString(u"C"));
    // A marker may occur more than once: three arguments fill four places here.
    EXPECT_EQ(Units(UString(ResId(130), arguments)), u"A then B then C then A");
    EXPECT_EQ(std::string(AString(ResId(128), AString("x.tif")).Text()), "Cannot open x.tif.");
    // A text without markers keeps its body.
    const UString plain(ResId(133));
    EXPECT_EQ(Units(UString(ResId(133), UString(u"x"))), Units(plain));
}

TEST_F(ResIdTest, RawDataOfStringResourcesOnly) {
    ResourceHandle handle = nullptr;
    int32_t size = 0;
    const unsigned char* data = ResId_LoadData(ResId(133), UString(u"STR "), &handle, &size);
    ASSERT_NE(data, nullptr);
    // The resource is a length byte of 7 followed by seven characters, hence 8 bytes.
    EXPECT_EQ(size, 8);
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 1), 7), "Pr\x8Elude");
    ResId_ReleaseData(handle);

    EXPECT_EQ(ResId_LoadData(ResId(133), UString(u"STR"), &handle, &size), nullptr);  // fewer than 4
    // The variable still held the handle of the successful load, so null shows that a failed load
    // overwrites it.
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(ResId_LoadData(ResId(133), UString(u"PICT"), &handle, &size), nullptr);
    EXPECT_EQ(ResId_LoadData(ResId(999), UString(u"STR "), &handle, &size), nullptr);
    EXPECT_EQ(size, 0);
    // Null is accepted, so a caller may release after a failed load without testing the handle.
    ResId_ReleaseData(nullptr);

    EXPECT_EQ(ResId_GetShort(ResId(133), UString(u"STR ")), 0x0750);  // length byte and "P"
    int16_t first = 1;
    int16_t second = 1;
    EXPECT_TRUE(ResId_GetPair(ResId(133), UString(u"STR "), &first, &second));
    EXPECT_EQ(second, 0x728E);  // "r" and e acute, big-endian
    EXPECT_FALSE(ResId_GetPair(ResId(999), UString(u"STR "), &first, &second));
    // The successful call left 0x0750 here, so zero shows that a failed one clears it.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(ResId_GetShort(ResId(999), UString(u"DATA")), 0);
    EXPECT_EQ(ResId_GetData(ResId(999), UString(u"STR ")).Length(), 0u);
    EXPECT_EQ(ResId_GetData(ResId(133), UString(u"STR ")).Length(), 4u);  // 8 bytes, little-endian pairs
}

TEST_F(ResIdTest, LoadsSwitchToTheIdentifiersFileAndBack) {
    ResId_SetDefaultFile(1);
    EXPECT_EQ(ResId_CurrentFile(), 1);
    ResourceHandle handle = nullptr;
    int32_t size = 0;
    ResId_LoadData(ResId(5, 133), UString(u"STR "), &handle, &size);
    EXPECT_EQ(ResId_CurrentFile(), 1);  // switching is off
    ResId_ReleaseData(handle);

    ResId_SetSwitching(true);
    // With switching on, the identifier's file stays current from the load until the release,
    // which brings back file 1. A load without its release would leave 5 current.
    ASSERT_NE(ResId_LoadData(ResId(5, 133), UString(u"STR "), &handle, &size), nullptr);
    EXPECT_EQ(ResId_CurrentFile(), 5);
    ResId_ReleaseData(handle);
    EXPECT_EQ(ResId_CurrentFile(), 1);
    ResId_LoadData(ResId(0, 133), UString(u"STR "), &handle, &size);  // file 0: the current one
    EXPECT_EQ(ResId_CurrentFile(), 1);
    ResId_ReleaseData(handle);
    EXPECT_EQ(ResId_LoadData(ResId(6, 999), UString(u"STR "), &handle, &size), nullptr);
    EXPECT_EQ(ResId_CurrentFile(), 1);  // a failed load leaves the current file as it was
}

}  // namespace
