// Low disc space and the page data writers: writing a score page's layout warns when the volume is
// nearly full and writes all the same; the stave-only writer does not ask.
#include <gtest/gtest.h>

#include "documents/page_store/page_data_files.h"
#include "documents/tests/page_store_test_support.h"
#include "foundation/files/file_refs.h"

namespace {

using namespace page_store_test;

// Static storage lets the captureless lambda in SetUp read the value at each call, so a test can
// change it after SetUp.
uint32_t FreeSpace = 0;

class PageDataDiscSpaceTest : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        // Page number 0x21 is 33, and 33 / 32 gives folder 1, hence the path TDir0001/Data0021
        // checked below.
        AddRecord(0x21, u"page", 500);
        PageStore_SetShownPage(0);
        PageStartTable.pageCount = 1;
        PageStartTable.currentPage = 1;
        ScorePages.table[0] = ScorePageEntry{0x21, 300, 500};
        ScorePages.pageIds[0] = -1;
        // The value 77 is what WritePageData is expected to return for this page.
        ScorePages.dataIds[0] = 77;
        ScorePageStaffTable.count = 0;
        MainPageBuffer.itemCount = 1;
        MainPageBuffer.itemRects[0] = PageItemRect{1, 2, 3, 4};
        File_SetFreeSpaceSource([](const char16_t*) { return FreeSpace; });
    }
    void TearDown() override {
        // Removes the fake source before the base teardown, so later tests do not get this
        // fixture's figure.
        File_SetFreeSpaceSource(nullptr);
        PageStoreTest::TearDown();
    }
};

TEST_F(PageDataDiscSpaceTest, ANearlyFullVolumeIsReportedAndTheLayoutWrittenAllTheSame) {
    struct Case {
        uint32_t free;
        bool reported;
    };
    // The first and last cases sit on either side of the limit: 0x3FFFFF is reported, 0x400000 is
    // not.
    for (const Case c : {Case{0x3FFFFF, true}, Case{0, true}, Case{0x400000, false}}) {
        SCOPED_TRACE(c.free);
        FreeSpace = c.free;
        Headless().ClearLog();
        // Without the removal, a file left by the previous case could satisfy the content check
        // below.
        std::filesystem::remove(Store() + "TDir0001/Data0021");
        EXPECT_EQ(WritePageData(false, true, nullptr), 77);
        EXPECT_EQ(Reported("ER_discspcr"), c.reported);
        EXPECT_EQ(AlertCount(), c.reported ? 1u : 0u);
        EXPECT_EQ(Get32(ReadBytes(Store() + "TDir0001/Data0021"), 0), 0x0700u);
    }
}

TEST_F(PageDataDiscSpaceTest, TheStaveOnlyWriterDoesNotAskTheVolume) {
    // Zero raises the alert in the layout writer's test, so silence here comes from the writer,
    // not from the figure.
    FreeSpace = 0;
    ASSERT_TRUE(WriteEmptyPageData(true, nullptr));
    EXPECT_EQ(AlertCount(), 0u);
}

}  // namespace
