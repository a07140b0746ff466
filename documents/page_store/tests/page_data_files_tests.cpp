// Page data files: the bytes of the code-6 file, the older codes the reader takes, the origin, the
// code-7 round trip of a score page, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include "documents/page_store/page_data_files.h"
#include "documents/score_document/score_settings.h"
#include "documents/tests/page_store_test_support.h"
#include "score/editing/caret.h"
#include "score/editing/score_view_services.h"

namespace {

using namespace page_store_test;
namespace fs = std::filesystem;

// Puts one store record, number 0x21 with identifier 500, in place as the shown page. The tests
// work through shared globals: they fill MainPageBuffer or ScorePageStaffTable, write a file or
// lay down its bytes by hand, change the globals, and load again to see what the file brings back.
class PageDataTest : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        PageRecord& record = AddRecord(0x21, u"page", 500);
        (void)record;
        // The record just added has index 0, the same index the tests hand to LoadPageData when
        // they load from the store.
        PageStore_SetShownPage(0);
        fs::create_directories(Store() + "Dir0001");
    }
    // Number 0x21 is 33, and 33 / 32 gives folder 1; the file name holds the number itself in hex.
    std::string KeptFile() { return Store() + "Dir0001/Data0021"; }

    // The right edge lies 1000 past the left and rightY one below topY, so a swapped or shifted
    // field shows. linkA is negative so that widening it to 32 bits in the file is tested with its
    // sign.
    static PageStaffRecord Stave(int16_t left, int16_t top, int16_t lines) {
        PageStaffRecord record = {};
        record.leftX = left;
        record.topY = top;
        record.rightX = static_cast<int16_t>(left + 1000);
        record.bottomY = static_cast<int16_t>(top + 40);
        record.valueA = 3;
        record.system = 1;
        record.lines = lines;
        record.valueB = 2;
        record.middleX = static_cast<int16_t>(left + 500);
        record.middleY = top;
        record.rightY = static_cast<int16_t>(top + 1);
        record.kind = 0;
        record.linkA = -1;
        record.linkB = 4;
        return record;
    }

    // A stave block of code 0 (eleven int32 fields) for hand-made files.
    static void PutOldStave(std::string* bytes, int32_t left, int32_t top) {
        // The order is that of the file: both x values, both y values, four small values, then the
        // middle x and two more heights, 44 bytes in all. The right edge is only 100 past the left
        // here, not 1000 as in Stave().
        for (int32_t value : {left, left + 100, top, top + 40, 0, 0, 5, 1, left + 50, top, top}) {
            Put32(bytes, static_cast<uint32_t>(value));
        }
    }
};

// The size is a head of 4 bytes, two staves of 68 bytes and a tail of 24: 4 + 136 + 24 = 164.
TEST_F(PageDataTest, CodeSixFileWithTwoUnsampledStavesIs164Bytes) {
    MainPageBuffer.staveCount = 2;
    MainPageBuffer.staves[0] = Stave(10, 100, 5);
    MainPageBuffer.staves[1] = Stave(10, 300, 5);
    MainPageBuffer.sampled[0] = MainPageBuffer.sampled[1] = 0;
    ASSERT_TRUE(WriteEmptyPageData(false, nullptr));
    const std::string bytes = ReadBytes(KeptFile());
    ASSERT_EQ(bytes.size(), 164u);
    // The high byte is the code and the low byte the stave count, so 0x0602 means code 6 with two
    // staves.
    EXPECT_EQ(Get32(bytes, 0), 0x0602u);
    // Both x values first, then the y values.
    EXPECT_EQ(Get32(bytes, 4), 10u);
    EXPECT_EQ(Get32(bytes, 8), 1010u);
    EXPECT_EQ(Get32(bytes, 12), 100u);
    // The first stave starts at 4, which puts link A 60 bytes into it when the stave has no
    // samples.
    EXPECT_EQ(Get32(bytes, 64), 0xFFFFFFFFu);  // link A, sign-extended
    // The tail starts at 4 + 2 * 68 = 140. The hand-made files of codes 2 and 4 below end in 24
    // bytes as well: item count, data id, page width and height, and the origin.
    EXPECT_EQ(bytes.substr(140), std::string(24, '\0'));

    // Read back by store index.
    MainPageBuffer.staveCount = 0;
    int32_t index = 0;
    EXPECT_EQ(LoadPageData(true, true, nullptr, &index), 1);
    ASSERT_EQ(MainPageBuffer.staveCount, 2);
    EXPECT_EQ(MainPageBuffer.staves[1].topY, 300);
    EXPECT_EQ(MainPageBuffer.staves[1].linkB, 4);
    EXPECT_EQ(MainPageBuffer.staves[1].rightY, 301);
}

// A sampled stave carries a second flag and five rows of line shapes that a stave without samples
// leaves out, so the sampled flag decides how long a stave is in the file.
TEST_F(PageDataTest, SampledLineShapesGoOutBigEndianAndComeBack) {
    MainPageBuffer.staveCount = 1;
    MainPageBuffer.staves[0] = Stave(0, 50, 5);
    MainPageBuffer.sampled[0] = 1;
    MainPageBuffer.second[0] = 1;
    for (int line = 0; line < 5; ++line) {
        for (int column = 0; column < kLineShapeColumns; ++column) {
            MainPageBuffer.lineShapes[0][line][column] = static_cast<int16_t>(line * 10 + column % 3 - 1);
        }
    }
    ASSERT_TRUE(WriteEmptyPageData(false, nullptr));
    const std::string bytes = ReadBytes(KeptFile());
    // This is the 164-byte file less one stave of 68, plus 4 bytes for the second flag and five
    // lines of 1024 two-byte values: 96 + 4 + 10240 = 10340.
    EXPECT_EQ(bytes.size(), 164u - 68u + 4u + 5u * 2048u);
    EXPECT_EQ(Get32(bytes, 4 + 60), 1u);                             // the second flag
    EXPECT_EQ(bytes.substr(4 + 64, 2), std::string("\xFF\xFF", 2));  // line 0, column 0: -1
    // Cleared so that the shapes checked below can only come from the file.
    std::memset(MainPageBuffer.lineShapes, 0, sizeof MainPageBuffer.lineShapes);
    int32_t index = 0;
    ASSERT_EQ(LoadPageData(true, true, nullptr, &index), 1);
    EXPECT_EQ(MainPageBuffer.sampled[0], 1);
    EXPECT_EQ(MainPageBuffer.second[0], 1);
    EXPECT_EQ(MainPageBuffer.lineShapes[0][4][1021], 40);
    EXPECT_EQ(MainPageBuffer.lineShapes[0][0][0], -1);
}

// Older codes hold less than code 6, and the load has to fill the gaps: code 0 has no kind and no
// page size, and code 4 has no links, so linkA must come out as -1.
TEST_F(PageDataTest, ReadsOlderCodesWithTheirDefaults) {
    struct Case {
        const char* what;
        std::string bytes;
        int32_t staves;
    };
    // Head 0x0041: 65 staves of code 0, then no items and a data id.
    std::string code0;
    Put32(&code0, 0x0041);
    // 65 is one more than the 64 staves the load keeps; the surplus one does not make the load
    // fail.
    for (int i = 0; i < 65; ++i) {
        PutOldStave(&code0, i, 10 * i);
    }
    Put32(&code0, 0);
    Put32(&code0, 0);
    // A code-4 stave with its sampled flag set: 256 big-endian values per line.
    std::string code4;
    Put32(&code4, 0x0401);
    PutOldStave(&code4, 7, 20);
    Put32(&code4, 1);  // kind
    // Eight bytes that are neither 0 nor 0xFF: if the reader took them for link A, it would not
    // come out as the default of -1.
    code4 += std::string(8, '\x01');
    code4.push_back(1);  // sampled, 8 bits
    // The second flag is a single byte here, where code 6 writes it as 32 bits.
    code4.push_back(0);  // second
    for (int line = 0; line < 5; ++line) {
        for (int column = 0; column < 256; ++column) {
            Put16R(&code4, static_cast<uint16_t>(line * 8 + (column == 255 ? 1 : 0)));
        }
    }
    Put32(&code4, 0);   // items
    Put32(&code4, 42);  // data id
    // Page width, page height and origin; an origin of zero leaves the stave's leftX at 7.
    for (int i = 0; i < 4; ++i) {
        Put32(&code4, 0);
    }
    const Case cases[] = {
        {"65 staves of code 0", code0, 64},
        {"a sampled code-4 stave", code4, 1},
    };
    // The code-4 file has to come last: the checks behind the loop look at what its load left in
    // MainPageBuffer.
    for (const Case& c : cases) {
        WriteBytes(KeptFile(), c.bytes);
        int32_t index = 0;
        EXPECT_EQ(LoadPageData(true, true, nullptr, &index), 1) << c.what;
        EXPECT_EQ(MainPageBuffer.staveCount, c.staves) << c.what;
    }
    EXPECT_EQ(MainPageBuffer.staves[0].leftX, 7);
    EXPECT_EQ(MainPageBuffer.staves[0].kind, 1);
    EXPECT_EQ(MainPageBuffer.staves[0].linkA, -1);
    EXPECT_EQ(MainPageBuffer.sampled[0], 1);
    EXPECT_EQ(MainPageBuffer.lineShapes[0][2][254], 16);
    EXPECT_EQ(MainPageBuffer.lineShapes[0][2][255], 17);
}

// The file holds the staves without the origin, and the load adds it: x goes from 10 to 10 + 5 =
// 15 and from 110 to 115, y from 30 to 30 + 7 = 37.
TEST_F(PageDataTest, StavesAreMovedByTheOriginAndTheEmptyFileLeavesStepOne) {
    std::string bytes;
    Put32(&bytes, 0x0201);  // code 2, one stave
    PutOldStave(&bytes, 10, 30);
    Put32(&bytes, 0);  // kind
    Put32(&bytes, 0);  // items
    Put32(&bytes, 9);  // data id
    Put32(&bytes, 2100);
    Put32(&bytes, 2970);
    Put32(&bytes, 5);
    Put32(&bytes, 7);
    WriteBytes(KeptFile(), bytes);
    int32_t index = 0;
    ASSERT_EQ(LoadPageData(true, true, nullptr, &index), 1);
    EXPECT_EQ(MainPageBuffer.staves[0].leftX, 15);
    EXPECT_EQ(MainPageBuffer.staves[0].rightX, 115);
    EXPECT_EQ(MainPageBuffer.staves[0].topY, 37);
    EXPECT_EQ(MainPageBuffer.originX, 5);
    EXPECT_EQ(MainPageBuffer.pageWidth, 2100);

    std::string empty;
    // 256 is 0x0100, code 1 with no staves. The file ends after the item count and the data id, so
    // the page size is taken from ScorePages, and the origin of the load before must go back to 0.
    Put32(&empty, 256);
    Put32(&empty, 0);
    Put32(&empty, 0);
    WriteBytes(KeptFile(), empty);
    ScorePages.pageWidth = 2159;
    ScorePages.pageHeight = 2794;
    ASSERT_EQ(LoadPageData(true, true, nullptr, &index), 1);
    EXPECT_EQ(MainPageBuffer.staveCount, 0);
    EXPECT_EQ(MainPageBuffer.itemCount, 0);
    EXPECT_EQ(MainPageBuffer.pageWidth, 2159);
    EXPECT_EQ(MainPageBuffer.originX, 0);

    // The working copy is read before the kept file.
    fs::create_directories(Store() + "TDir0001");
    WriteBytes(Store() + "TDir0001/Data0021", bytes);
    ASSERT_EQ(LoadPageData(true, true, nullptr, &index), 1);
    // The kept file is still the empty one, so a count of 1 shows that the working copy was
    // chosen.
    EXPECT_EQ(MainPageBuffer.staveCount, 1);
}

// WritePageData takes the staves from ScorePageStaffTable but the items, page size and origin from
// MainPageBuffer. It returns the data id and also notes it in ScorePages, where the next load
// compares it with the id in the file.
TEST_F(PageDataTest, ScorePageLayoutRoundTripsInCodeSeven) {
    PageStartTable.pageCount = 1;
    // Pages count from 1 here, so page 1 is entry 0 of the ScorePages arrays.
    PageStartTable.currentPage = 1;
    ScorePages.table[0] = ScorePageEntry{0x21, 300, 500};
    ScorePages.pageIds[0] = -1;
    ScorePages.dataIds[0] = -1;
    ScorePageStaffTable.count = 1;
    ScorePageStaffTable.records[0] = Stave(20, 40, 5);
    MainPageBuffer.sampled[0] = 0;
    MainPageBuffer.itemCount = 3;
    for (int i = 0; i < 3; ++i) {
        MainPageBuffer.itemRects[i] = PageItemRect{i, i + 10, i + 20, i + 30};
        MainPageBuffer.itemValues[i] = 0.5f * i;
    }
    MainPageBuffer.pageWidth = 2100;
    MainPageBuffer.pageHeight = 2970;
    MainPageBuffer.originX = 2;
    MainPageBuffer.originY = 3;
    // The second argument chooses the working copy under TDir0001, a folder that SetUp() does not
    // make; with false the kept file is written.
    const int32_t dataId = WritePageData(true, true, nullptr);
    ASSERT_NE(dataId, -1);
    EXPECT_EQ(ScorePages.dataIds[0], dataId);
    EXPECT_EQ(ScorePages.pageIds[0], 500);
    const std::string bytes = ReadBytes(Store() + "TDir0001/Data0021");
    EXPECT_EQ(Get32(bytes, 0), 0x0701u);

    // Both counts are cleared so that the load has to restore them. ScorePages.dataIds[0] stays as
    // the write left it, because the layout is only kept when that id matches.
    MainPageBuffer.itemCount = 0;
    ScorePageStaffTable.count = 0;
    ASSERT_EQ(LoadPageData(false, false, nullptr, nullptr), 1);
    EXPECT_EQ(MainPageBuffer.itemCount, 3);  // same data id, items and staves read: the layout is kept
    EXPECT_EQ(MainPageBuffer.itemRects[2].bottom, 32);
    EXPECT_FLOAT_EQ(MainPageBuffer.itemValues[2], 1.0f);
    EXPECT_EQ(ScorePageStaffTable.count, 1);
    EXPECT_EQ(ScorePageStaffTable.records[0].leftX, 20);  // the score page's table keeps no origin
    EXPECT_EQ(MainPageBuffer.staves[0].leftX, 22);
    EXPECT_EQ(MainPageBuffer.resolution, 300);
    EXPECT_STREQ(MainPageBuffer.pictureName, "NoScan");

    // Staves and origin change together: leftX goes from 22 back to 20 as the origin goes from 2
    // to 0.
    ResetStaffTable(true);
    EXPECT_EQ(MainPageBuffer.staves[0].leftX, 20);
    EXPECT_EQ(MainPageBuffer.originX, 0);

    // A page without items, or without a number, writes nothing.
    MainPageBuffer.itemCount = 0;
    EXPECT_EQ(WritePageData(false, true, nullptr), -1);
    MainPageBuffer.itemCount = 1;
    // 0xFFFF is -1 as a signed 16-bit value and marks an entry without a page number.
    ScorePages.table[0].number = static_cast<int16_t>(0xFFFF);
    EXPECT_EQ(WritePageData(false, true, nullptr), -1);
}

// Loading a score page's data sets the score view's two scale factors (100 without staves, else the
// scale of the score's stave size at the page's resolution) unless the score page's table is kept, and
// clears the caret whenever the layout is to be rebuilt: a missing file, or a layout of another data id.
TEST_F(PageDataTest, LoadingAScorePageSetsTheViewScalesAndClearsTheCaretOfAStaleLayout) {
    PageStartTable.pageCount = 1;
    PageStartTable.currentPage = 1;
    ScorePages.table[0] = ScorePageEntry{0x21, 300, 500};
    ScorePages.pageIds[0] = -1;
    ScorePages.dataIds[0] = -1;
    // Stave size 4 at resolution 300 gives 2400 / (300 / 254 * 4) = 508 for both factors.
    ScoreSettings.staveSize = 4;
    ScorePageStaffTable.count = 1;
    ScorePageStaffTable.records[0] = Stave(20, 40, 5);
    MainPageBuffer.sampled[0] = 0;
    MainPageBuffer.itemCount = 2;
    MainPageBuffer.itemRects[0] = MainPageBuffer.itemRects[1] = PageItemRect{1, 2, 3, 4};
    ASSERT_NE(WritePageData(true, true, nullptr), -1);

    // The same data id with items and staves: the layout and the caret stay.
    ScoreViewServices.scaleFactorX = ScoreViewServices.scaleFactorY = 1.0;
    Editing.caret = 1;
    ASSERT_EQ(LoadPageData(false, false, nullptr, nullptr), 1);
    EXPECT_EQ(Editing.caret, 1);
    EXPECT_DOUBLE_EQ(ScoreViewServices.scaleFactorX, 2400.0 / (300.0 / 254.0 * 4));
    EXPECT_DOUBLE_EQ(ScoreViewServices.scaleFactorY, 2400.0 / (300.0 / 254.0 * 4));

    // With the score page's table kept the scales are not touched.
    ScoreViewServices.scaleFactorX = ScoreViewServices.scaleFactorY = 1.0;
    ASSERT_EQ(LoadPageData(false, true, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(ScoreViewServices.scaleFactorX, 1.0);

    // Another data id: the layout read is dropped, and the caret with it.
    ScorePages.dataIds[0] += 1;
    Editing.caret = 1;
    ASSERT_EQ(LoadPageData(false, false, nullptr, nullptr), 1);
    EXPECT_EQ(MainPageBuffer.itemCount, 0);
    EXPECT_EQ(Editing.caret, -1);

    // A page without staves is drawn at 100.
    MainPageBuffer.staveCount = 0;
    // This goes to the kept file. The working copy is read first, so it has to be removed before a
    // load can reach the file without staves.
    ASSERT_TRUE(WriteEmptyPageData(false, nullptr));
    fs::remove(Store() + "TDir0001/Data0021");
    ScoreViewServices.scaleFactorX = ScoreViewServices.scaleFactorY = 1.0;
    ASSERT_EQ(LoadPageData(false, false, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(ScoreViewServices.scaleFactorX, 100.0);
    EXPECT_DOUBLE_EQ(ScoreViewServices.scaleFactorY, 100.0);

    // No data file at all: the caret is cleared too.
    fs::remove(KeptFile());
    Editing.caret = 1;
    EXPECT_EQ(LoadPageData(false, false, nullptr, nullptr), 0);
    EXPECT_EQ(Editing.caret, -1);
    // These globals outlive the test, so they are put back for the tests that run after it.
    ScoreViewServices = ScoreViewServiceState{};
    ScoreSettings.staveSize = 0;
}

// SetUp() makes the folder but no file. A page without data is an ordinary case: the load returns
// 0 without an alert, and clears the counts so that another page's staves and items are not taken
// for this one's.
TEST_F(PageDataTest, AMissingFileClearsTheBuffer) {
    MainPageBuffer.staveCount = 3;
    MainPageBuffer.itemCount = 3;
    int32_t index = 0;
    EXPECT_EQ(LoadPageData(true, true, nullptr, &index), 0);
    EXPECT_EQ(MainPageBuffer.staveCount, 0);
    EXPECT_EQ(MainPageBuffer.itemCount, 0);
    EXPECT_EQ(AlertCount(), 0u);
}

TEST_F(PageDataTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    MainPageBuffer.staveCount = 1;
    MainPageBuffer.staves[0] = Stave(10, 100, 5);
    ASSERT_TRUE(WriteEmptyPageData(false, nullptr));
    const std::string before = ReadBytes(KeptFile());
    // The writer fills a temporary file first. A folder of that name blocks it, so the write fails
    // before the kept file is touched.
    fs::create_directory(KeptFile() + ".tmp");
    // Without the stave the new content would differ from the old, so the comparison at the end
    // can tell which of the two is on disc.
    MainPageBuffer.staveCount = 0;
    EXPECT_FALSE(WriteEmptyPageData(false, nullptr));
    EXPECT_TRUE(Reported("ER_pagedatanotsaved"));
    EXPECT_EQ(ReadBytes(KeptFile()), before);
}

TEST_F(PageDataTest, DamagedFilesAreReportedAndLeaveNoStaves) {
    PageStartTable.pageCount = 1;
    PageStartTable.currentPage = 1;
    ScorePages.table[0] = ScorePageEntry{0x21, 300, 500};
    // Two sampled staves and four items give the file staves, line shapes and items, so damage can
    // fall in each of these parts.
    ScorePageStaffTable.count = 2;
    ScorePageStaffTable.records[0] = Stave(20, 40, 5);
    ScorePageStaffTable.records[1] = Stave(20, 240, 9);
    MainPageBuffer.sampled[0] = 1;
    MainPageBuffer.sampled[1] = 1;
    MainPageBuffer.itemCount = 4;
    // This writes the kept file, and with no working copy present it is also the file the loads
    // below read.
    ASSERT_NE(WritePageData(true, false, nullptr), -1);
    const std::string good = ReadBytes(KeptFile());
    int damaged = 0;
    for (const std::string& copy : MutatedCopies(good, 23, 400)) {
        WriteBytes(KeptFile(), copy);
        Headless().ClearLog();
        const int32_t read = LoadPageData(false, false, nullptr, nullptr);
        ASSERT_LE(MainPageBuffer.staveCount, kPageMaxStaves);
        ASSERT_GE(MainPageBuffer.staveCount, 0);
        ASSERT_LE(MainPageBuffer.itemCount, kPageItemsLoaded);
        ASSERT_GE(MainPageBuffer.itemCount, 0);
        // Not every copy has to be reported: a changed coordinate, for example, still makes a
        // readable file. The count limits above hold either way, but once damage is reported both
        // stave tables must be empty.
        if (Reported("ER_badpagedata")) {
            ++damaged;
            EXPECT_EQ(read, 0);
            EXPECT_EQ(MainPageBuffer.staveCount, 0);
            EXPECT_EQ(ScorePageStaffTable.count, 0);
        }
        int32_t index = 0;
        // The same bytes are read once more by store index, without LoadPageData around the
        // reader, and the stave limit must hold there too.
        ReadPageDataFile(nullptr, &index);
        ASSERT_LE(MainPageBuffer.staveCount, kPageMaxStaves);
    }
    // Guards the test itself: if the copies were hardly ever refused, the checks inside the
    // condition would prove nothing.
    EXPECT_GT(damaged, 50);
}

}  // namespace
