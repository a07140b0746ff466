// Stave finding of the shown page: nothing without a picture, nothing (and a word to the user when asked)
// while a recognition run is active, and otherwise the found staves copied into the page buffer, their
// count bounded, and the page's data written to the kept folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "documents/page_store/page_data_files.h"
#include "documents/tests/page_store_test_support.h"
#include "score/staves/stave_records.h"
#include "score/staves/stave_services.h"

namespace {

using namespace page_store_test;
namespace fs = std::filesystem;

// What the stand-in stave finder answers, and how often it was asked.
struct FinderScript {
    int32_t answer = 0;
    int calls = 0;
};
FinderScript Finder;

// The edges depend on the index, so staves copied in the wrong order or twice show up when
// compared: stave 0 runs from y 100 to 140, stave 1 from 200 to 240.
StaveRecord FoundStave(int i) {
    StaveRecord record = {};
    record.leftX = static_cast<int16_t>(10 + i);
    record.rightX = static_cast<int16_t>(900 + i);
    record.topY = static_cast<int16_t>(100 * (i + 1));
    record.bottomY = static_cast<int16_t>(100 * (i + 1) + 40);
    record.lines = 5;
    record.valueB = 2;
    // Staves pair up: 0 and 1 fall in system 0, 2 and 3 in system 1.
    record.system = static_cast<int16_t>(i / 2);
    record.middleX = 450;
    record.middleY = record.topY;
    record.rightY = static_cast<int16_t>(record.topY + 1);
    record.kind = 0;
    record.measuredSpacing = 10.5;
    record.linkA = -1;
    record.linkB = static_cast<int16_t>(i);
    return record;
}

// Like the real finder, it writes each found stave's line-shape flags into the buffer: these staves
// have no line shapes.
int32_t FindStavesStandIn(const uint8_t*, int32_t, int32_t, StaveRecord* staves, PageBuffer* page) {
    ++Finder.calls;
    // Only the writing is bounded here. The answer goes back as scripted, so 70 or -3 reaches the
    // caller unchanged and the caller has to bound it.
    for (int32_t i = 0; i < std::min<int32_t>(Finder.answer, kPageMaxStaves); ++i) {
        staves[i] = FoundStave(i);
        page->sampled[i] = 0;
        page->second[i] = 0;
    }
    return Finder.answer;
}

class ShownPageStavesTest : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        AddRecord(0x21, u"page", 500);
        PageStore_SetShownPage(0);
        fs::create_directories(Store() + "Dir0001");
        Finder = FinderScript{};
        PageStoreServices.findStaves = FindStavesStandIn;
    }
    // The digits 0021 are the record number 0x21 that SetUp adds, so the two must change together.
    std::string KeptFile() { return Store() + "Dir0001/Data0021"; }
    static void MakePicture() {
        MakePagePicture(64, 32, [](int32_t x, int32_t y) { return y == 10 && x > 4; });
    }
};

TEST_F(ShownPageStavesTest, WithoutAPictureNoStavesAreLookedFor) {
    // A count left over from before shows that the call itself sets it to zero.
    MainPageBuffer.staveCount = 3;
    Finder.answer = 2;
    FindStavesOfShownPage(true);
    EXPECT_EQ(MainPageBuffer.staveCount, 0);
    EXPECT_EQ(Finder.calls, 0);
    EXPECT_FALSE(fs::exists(KeptFile()));
    // Even with the report asked for, a missing picture raises no alert.
    EXPECT_EQ(AlertCount(), 0u);
}

TEST_F(ShownPageStavesTest, DuringARecognitionRunNothingIsFoundAndTheUserIsToldWhenAsked) {
    struct Case {
        const char* name;
        bool report;
        uint8_t secondState;
        bool told;
    };
    const Case kCases[] = {
        {"asked", true, 0, true},
        {"not asked", false, 0, false},
        {"the read driver's second state", true, 1, false},
    };
    // With a picture in place, the active run is what keeps the finder from being called.
    MakePicture();
    StaveServices.recognitionActive = true;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The first case raises an alert, which would otherwise still be counted in the second.
        Headless().ClearLog();
        MainPageBuffer.staveCount = 3;
        PageStoreServices.readDriverSecondState = c.secondState;
        Finder.answer = 2;
        FindStavesOfShownPage(c.report);
        EXPECT_EQ(MainPageBuffer.staveCount, 0);
        EXPECT_EQ(Finder.calls, 0);
        EXPECT_EQ(Reported("ER_nofindstavesinread"), c.told);
        EXPECT_EQ(AlertCount(), c.told ? 1u : 0u);
        EXPECT_FALSE(fs::exists(KeptFile()));
    }
}

TEST_F(ShownPageStavesTest, FoundStavesFillTheBufferAndThePageDataIsWritten) {
    MakePicture();
    // Flags set beforehand show that the zeros checked below were written during the call.
    MainPageBuffer.sampled[0] = 1;
    MainPageBuffer.second[0] = 1;
    Finder.answer = 2;
    FindStavesOfShownPage(true);
    EXPECT_EQ(Finder.calls, 1);
    ASSERT_EQ(MainPageBuffer.staveCount, 2);
    for (int i = 0; i < 2; ++i) {
        const PageStaffRecord expected = StaveRecord_ToPageStaff(FoundStave(i));
        EXPECT_EQ(std::memcmp(&MainPageBuffer.staves[i], &expected, sizeof expected), 0) << "stave " << i;
        EXPECT_EQ(MainPageBuffer.sampled[i], 0) << "stave " << i;
        EXPECT_EQ(MainPageBuffer.second[i], 0) << "stave " << i;
    }
    const std::string bytes = ReadBytes(KeptFile());
    ASSERT_EQ(bytes.size(), 164u);  // two unsampled staves in code 6
    // The lowest byte is the stave count and the one above it the code: 0x0600 + 2.
    EXPECT_EQ(Get32(bytes, 0), 0x0602u);

    // What was written reads back as the same staves.
    MainPageBuffer.staveCount = 0;
    int32_t index = 0;
    ASSERT_EQ(LoadPageData(true, true, nullptr, &index), 1);
    ASSERT_EQ(MainPageBuffer.staveCount, 2);
    EXPECT_EQ(MainPageBuffer.staves[1].topY, 200);
    EXPECT_EQ(MainPageBuffer.staves[1].linkB, 1);
    EXPECT_EQ(AlertCount(), 0u);
}

TEST_F(ShownPageStavesTest, AFinderAnswerOutsideTheTableIsBounded) {
    struct Case {
        int32_t answer;
        int32_t kept;
        uint32_t head;
    };
    MakePicture();
    // A negative answer counts as no staves, yet the page data is still written, with a head of
    // 0x0600. The file from the first case is still there, so the second head also shows that it
    // was replaced.
    for (const Case& c : {Case{70, kPageMaxStaves, 0x0600u + kPageMaxStaves}, Case{-3, 0, 0x0600u}}) {
        SCOPED_TRACE(c.answer);
        MainPageBuffer.staveCount = 5;
        Finder.answer = c.answer;
        FindStavesOfShownPage(false);
        EXPECT_EQ(MainPageBuffer.staveCount, c.kept);
        EXPECT_EQ(Get32(ReadBytes(KeptFile()), 0), c.head);
    }
}

}  // namespace
