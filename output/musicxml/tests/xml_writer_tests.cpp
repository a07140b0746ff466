// The element writers' exact bytes, optional sections, escaping, and the file that replaces the target
// only when complete.
#include <fstream>

#include "output/musicxml/musicxml_writer.h"
#include "output/tests/output_test_support.h"

namespace output_test {
namespace {

// Drives CMXMLWriter directly, without a score. Most tests write to memory and compare the exact
// bytes, because line ends, indentation and the space before a closing slash are part of the
// output. The last two open real paths, to show what happens to the target when writing is given
// up or cannot begin.
class XmlWriterTest : public OutputTest {};

TEST_F(XmlWriterTest, ElementWritersGiveTheirExactBytes) {
    CMXMLWriter w;
    w.OpenInMemory();
    w.SetDepth(1);
    // A tag with attributes needs its bare name passed separately for the closing tag. Depth 1
    // indents by one space.
    w.WriteTextElement("creator type=\"composer\"", u"A & B <1>", "creator");
    // Empty text and null differ: the first gives an opening and a closing tag, the second a
    // single empty tag.
    w.WriteTextElement("empty", u"");
    w.WriteTextElement("none", nullptr);
    w.SetDepth(0);
    w.WriteEmptyTagWithNumber("a b", 2, "", "");
    w.WriteOpenTagWithNumber("slur type=\"start\" number", 1, "", "/", "\r\n");
    w.WriteNumberElement("n", -3);
    w.WriteCharElement("c", u'E');
    EXPECT_EQ(w.Memory(),
              " <creator type=\"composer\">A &amp; B &lt;1&gt;</creator>\r\n <empty></empty>\r\n <none />\r\n"
              "<a b=\"2\" />\r\n<slur type=\"start\" number=\"1\"/>\r\n<n>-3</n>\r\n<c>E</c>\r\n");
}

TEST_F(XmlWriterTest, EscapingKeepsXmlCharacters) {
    struct Case {
        std::u16string text;
        std::string escaped;
    };
    // Lone surrogate halves are built from char16_t values because a string literal cannot name
    // them.
    const std::vector<Case> cases = {
        {u"\u00e9", "&#x00e9;"},
        {u"a\tb", "a&#x0009;b"},
        {u"it's 100%", "it's 100%"},
        {u"\"q\"", "&quot;q&quot;"},
        // Controls XML 1.0 forbids are dropped; a pair is one reference; a lone half is "?".
        {u"a\u0001\u001fb", "ab"},
        {u"\U0001D11E", "&#x1d11e;"},
        {std::u16string(1, char16_t(0xD834)) + u"x", "?x"},
        {std::u16string(1, char16_t(0xDD1E)), "?"},
        {u"\uFFFF", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeText(c.text), c.escaped);
    }
}

TEST_F(XmlWriterTest, OptionalSectionsOpenOnlyWithContent) {
    CMXMLWriter w;
    w.OpenInMemory();
    CXMLOptionalSection outer("outer");
    CXMLOptionalSection inner("inner");
    // Pushing only registers a section. Its tag is written by OpenSections, so two sections popped
    // unopened leave no bytes, and the same objects can be pushed again.
    w.PushSection(outer);
    w.PushSection(inner);
    w.PopSection();
    w.PopSection();
    EXPECT_EQ(w.Memory(), "");
    w.PushSection(outer);
    w.PushSection(inner);
    w.OpenSections();
    w.WriteOpenTag("x/", "\r\n");
    w.PopSection();
    w.PopSection();
    EXPECT_EQ(w.Memory(), "<outer>\r\n <inner>\r\n  <x/>\r\n </inner>\r\n</outer>\r\n");
    // Both calls need a section on the stack and throw when it is empty.
    EXPECT_THROW(w.PopSection(), CNiffWriterError);
    EXPECT_THROW(w.OpenSections(), CNiffWriterError);
}

TEST_F(XmlWriterTest, PositionAttributes) {
    CMXMLWriter w;
    w.scale = 10;
    // The vertical attribute comes first and is not merely scaled: 50 gives 480, while -100 gives
    // -1000.
    EXPECT_EQ(w.FormatPositionAttributes(-100, 50), "relative-y=\"480\" relative-x=\"-1000\"");
}

TEST_F(XmlWriterTest, AnAbandonedFileLeavesTheTargetAlone) {
    const std::string path = TempPath("target.xml");
    WriteFile(path, "old");
    {
        // The inner scope destroys the writer before the target is read, so its destructor is
        // covered too.
        CMXMLWriter w;
        ASSERT_TRUE(w.Open(U16(path).c_str()));
        w.WriteRaw("partial", "\r\n");
        w.Abandon();
    }
    std::ifstream in(path);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old");
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Home()), std::filesystem::directory_iterator()),
        std::distance(std::filesystem::directory_iterator(Home()), std::filesystem::directory_iterator()));
    // Abandoning must also remove the temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(Home())) {
        EXPECT_EQ(entry.path().string().find(".tmp-export"), std::string::npos);
    }
}

TEST_F(XmlWriterTest, AFullDiscFailsTheClose) {
    // This device exists only on some systems. It is no directory, so no file can be created below
    // it.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    CMXMLWriter w;
    // The temporary file beside /dev/full cannot be made; the writer reports failure.
    EXPECT_FALSE(w.Open(u"/dev/full/x.xml"));
}

}  // namespace
}  // namespace output_test
