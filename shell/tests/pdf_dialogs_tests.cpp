// The PDF import's dialogs: the page-range text, the resolution with its floor, and the password put
// into the import's buffer while the dialog names the PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "documents/pictures/pdf_import.h"
#include "documents/tests/page_store_test_support.h"
#include "shell/pdf_dialogs.h"
#include "shell/scan_settings.h"

namespace {

using namespace page_store_test;

// Checks the page-range parser directly, and the dialogs by queueing an answer on the headless
// toolbox, running the dialog and looking at the globals it fills and the log. Answer 1 accepts
// and 2 cancels. ScanSettings and PdfImport outlive a single call, so the tests set the fields
// they depend on first.
TEST(PdfPageRange, ChoosesThePagesNamedAmongTheFirstCount) {
    struct Case {
        const char16_t* text;
        std::string chosen;  // one character a page of ten: 1 chosen
    };
    // A range is cut to the page count and may run backwards, but a number too large to read voids
    // its whole item: "8-12" gives 8 to 10, "9-99999999999999" nothing. A malformed item such as
    // "3y" drops out alone.
    const Case kCases[] = {
        {u"1-10", "1111111111"},
        {u"2, 4-5", "0101100000"},
        {u"3;1 7", "1010001000"},
        {u"8-12", "0000000111"},
        {u"5-3", "0011100000"},
        {u" 2 - 4 ", "0111000000"},
        {u"0, 11, 99", "0000000000"},
        {u"x, 2, 3y, -4, 6", "0100010000"},
        {u"", "0000000000"},
        {u"99999999999999-2", "0000000000"},
        {u"9-99999999999999", "0000000000"},
    };
    for (const Case& c : kCases) {
        // Page n is held at index n - 1; the two entries past the tenth page must stay zero.
        unsigned char selected[12] = {};
        PdfPageRange_Select(c.text, 10, selected);
        std::string chosen;
        for (int i = 0; i < 10; ++i) {
            chosen += selected[i] ? '1' : '0';
        }
        EXPECT_EQ(chosen, c.chosen) << std::string(c.text,
                                                   c.text + std::char_traits<char16_t>::length(c.text));
        // An uncut "8-12" would mark page 11 here.
        EXPECT_EQ(selected[10], 0);
    }
}

class PdfDialogTest : public PageStoreTest {};

TEST_F(PdfDialogTest, TheResolutionIsConfirmedChangedOrRaisedTo200) {
    struct Case {
        int answer;
        const char16_t* text;
        int32_t resolution;
    };
    // 150 is raised to the floor of 200, while text that is not wholly a usable number, or a
    // cancel, keeps the 300 set before each case.
    const Case kCases[] = {
        {1, u"600", 600},    {1, u"150", 200},         {1, u" 250 ", 250}, {1, u"abc", 300},
        {1, u"300dpi", 300}, {1, u"99999999999", 300}, {2, u"600", 300},
    };
    for (const Case& c : kCases) {
        ScanSettings.resolution = 300;
        Headless().ClearLog();
        Headless().QueueAnswer(c.answer, c.text);
        PdfProcessingDialog();
        EXPECT_EQ(ScanSettings.resolution, c.resolution);
        ASSERT_EQ(Headless().Log().size(), 1u);
        EXPECT_EQ(Headless().Log()[0].kind, HeadlessLogEntry::Kind::kTextAlert);
    }
    // Unattended: the setting stays.
    ScanSettings.resolution = 400;
    // No answer is queued for this call; 400 differs from the loop's 300, so a reset to that value
    // would show.
    PdfProcessingDialog();
    EXPECT_EQ(ScanSettings.resolution, 400);
}

TEST_F(PdfDialogTest, ThePasswordGoesIntoTheImportsBufferAndNowhereElse) {
    std::u16string path = u"/music/Sonata.pdf";
    std::copy(path.begin(), path.end(), PdfImport.path);
    // The copied range brings no terminator of its own.
    PdfImport.path[path.size()] = 0;
    Headless().QueueAnswer(1, u"open sesame");
    ASSERT_TRUE(PdfPasswordDialog());
    EXPECT_EQ(std::u16string(PdfImport.password), u"open sesame");
    ASSERT_EQ(Headless().Log().size(), 1u);
    EXPECT_EQ(Headless().Log()[0].key, "MGS_pdfpassword");
    EXPECT_NE(Headless().Log()[0].message.find(u"\"Sonata.pdf\""), std::u16string::npos);

    // Cancel leaves the buffer empty; so does a password too long to hold.
    Headless().QueueAnswer(2, u"ignored");
    // The buffer still held the accepted password, so Cancel has to clear it.
    EXPECT_FALSE(PdfPasswordDialog());
    EXPECT_EQ(PdfImport.password[0], 0);
    // A text of this length is dropped whole, not shortened, yet the dialog still returns true.
    Headless().QueueAnswer(1, std::u16string(kPdfPasswordUnits, u'p'));
    EXPECT_TRUE(PdfPasswordDialog());
    EXPECT_EQ(PdfImport.password[0], 0);
}

TEST_F(PdfDialogTest, ThePageSelectionOffersEveryPage) {
    PdfImport.pageCount = 7;
    std::fill(std::begin(PdfImport.selected), std::end(PdfImport.selected), 0);
    // No text goes with this answer, so the proposed range "1-7" is what gets accepted.
    Headless().QueueAnswer(1);
    ASSERT_TRUE(PdfPageSelectionDialog());
    EXPECT_EQ(Headless().Log()[0].informative, u"1-7");
    EXPECT_EQ(std::count(std::begin(PdfImport.selected), std::end(PdfImport.selected), 1), 7);
    Headless().QueueAnswer(2);
    EXPECT_FALSE(PdfPageSelectionDialog());
}

}  // namespace
