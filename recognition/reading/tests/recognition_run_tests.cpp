// A page read on the recognition task, from the read queue through the events to the page's record:
// the events and their order, early ends that must not loop, the engine's fatal stop, the scale of a
// low-resolution page, the stage phase's progress and the parser page's band.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_file_name.h"
#include "documents/page_store/page_image_files.h"
#include "documents/pictures/picture_files.h"
#include "documents/score_document/score_settings.h"
#include "documents/tests/page_store_test_support.h"
#include "engine/engine_driver.h"
#include "engine/engine_fatal.h"
#include "platform/toolbox/event_queue.h"
#include "recognition/reading/read_command.h"
#include "recognition/reading/read_queue.h"
#include "recognition/reading/recog_events.h"
#include "recognition/reading/recog_task.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"

using namespace page_store_test;

namespace {

// Stores a small page, queues it and runs the read with hooked stages, then compares the event
// kinds and the page's record with what such a run must leave. The event handler and the stage
// hooks capture nothing, so they share data with the tests through these globals: g_events holds
// the kinds in the order they were handled, while the stave count and top steer FindTwoStaves. A
// test sets its hooks and globals before ReadQueued, which returns only when reading is idle
// again.
std::vector<uint32_t> g_events;
int g_staveCount = 2;
int g_staveTop = 200;
// Atomic because the notehead hook writes them from the recognition task and the test body reads
// them afterwards.
std::atomic<int32_t> g_progressTotalSeen{0};
std::atomic<int32_t> g_progressDoneSeen{0};
std::vector<uint8_t> g_band;

// Progress events stay out of the log, since the tests compare g_events with exact lists. They are
// still passed on like the others, so the page's record and the queue move on as in an ordinary
// read.
int32_t LoggingHandler(const ToolboxEvent& event, void* data) {
    if (event.kind != kRecogProgress) {
        g_events.push_back(event.kind);
    }
    return Recog_HandleEvent(event, data);
}

// Ignores the pixels and reports g_staveCount staves, two unless a test sets another number. With
// g_staveTop at 200 they run from 200 to 280 and from 350 to 430.
bool FindTwoStaves(const uint8_t*, int32_t, int32_t, StaveRecord* staves, int32_t* count) {
    for (int i = 0; i < g_staveCount; ++i) {
        StaveRecord& s = staves[i];
        s = StaveRecord{};
        s.leftX = 50;
        s.rightX = 500;
        s.topY = static_cast<int16_t>(g_staveTop + 150 * i);
        s.bottomY = static_cast<int16_t>(s.topY + 80);
        s.middleY = s.rightY = s.topY;
        s.lines = 5;
        // A system for each stave: this makes the groups 0 and 1 that the progress test counts.
        s.system = static_cast<int16_t>(i);
        s.valueB = 2;
        s.linkA = s.linkB = -1;
    }
    *count = g_staveCount;
    return true;
}

class RecognitionRunTest : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        RecogState = RecogStateRecord{};
        RecogStages = RecogStageHooks{};
        RecogStages.findStaves = FindTwoStaves;
        RecogEvents = RecogEventServices{};
        EngineStages = EnginePipelineStages{};
        ReadingSettings = ReadingSettingsRecord{};
        ReadingSettings.showBWWarning = 0;
        // Events left over from an earlier test would otherwise be handled here and end up in
        // g_events.
        EventQueue_Flush();
        ASSERT_TRUE(Reading_Startup());
        // Installed after Reading_Startup, so that this is the handler in place for the class when
        // a page is read.
        EventQueue_InstallHandler(kRecogEventClass, LoggingHandler, nullptr);
        g_events.clear();
        g_staveCount = 2;
        g_staveTop = 200;
        ScoreSettings.staveSize = 40;
    }
    void TearDown() override {
        // Joined before anything is cleared, because a running task may still call the stage
        // hooks, write RecogState and post events. The flush then drops its last events before the
        // handler goes.
        Recog_JoinTask();
        EventQueue_Flush();
        EventQueue_InstallHandler(kRecogEventClass, nullptr, nullptr);
        RecogStages = RecogStageHooks{};
        EngineStages = EnginePipelineStages{};
        RecogState = RecogStateRecord{};
        PageStoreTest::TearDown();
    }
    // A stored page of 600 x 800 pixels, queued for reading.
    int32_t StorePage(int16_t resolution = 300) {
        // Black where x + y is a multiple of 97, so each row of 600 pixels holds at least six
        // black ones. The band test needs this: a row of zeros there must have been cleared.
        MakePagePicture(600, 800, [](int32_t x, int32_t y) { return (x + y) % 97 == 0; });
        AddScannedPage(true);
        const int32_t index = PageTable.count - 1;
        PageRecord& page = PageTable.records[index];
        page.resolution = resolution;
        // The 1 shifted by 16 goes into the queue position bits, which count from 1.
        page.flags |= kPageSelected | kPageQueued | (1u << 16);
        return index;
    }
    void ReadQueued() {
        ReadQueue_StartNext();
        Reading_RunUntilIdle();
    }
};

TEST_F(RecognitionRunTest, APageWithStavesIsRecognisedThenFinished) {
    const int32_t page = StorePage();
    ReadQueued();
    EXPECT_EQ(g_events, (std::vector<uint32_t>{kRecogPageRecognised, kRecogPageFinished}));
    EXPECT_EQ(PageTable.records[page].state, kPageRead);
    // A page still selected would be taken from the queue again.
    EXPECT_EQ(PageTable.records[page].flags & kPageSelected, 0u);
    EXPECT_FALSE(RecogState.running);
    // The page's data file got the staves it was read with.
    MainPageBuffer.staveCount = 0;
    int32_t index = page;
    // The count in the buffer was zeroed just before, so the two staves can only come from the
    // file.
    ReadPageDataFile(&MainPageBuffer, &index);
    EXPECT_EQ(MainPageBuffer.staveCount, 2);
}

TEST_F(RecognitionRunTest, APageWithoutStavesEndsOnceAndLeavesTheQueue) {
    const int32_t page = StorePage();
    // With no finder the read ends before recognition: a single finished event and no recognised
    // one.
    RecogStages.findStaves = nullptr;
    ReadQueued();
    EXPECT_EQ(g_events, std::vector<uint32_t>{kRecogPageFinished});
    EXPECT_EQ(PageTable.records[page].state, kPageUnread);
    EXPECT_EQ(PageTable.records[page].flags & kPageSelected, 0u);
}

TEST_F(RecognitionRunTest, AnUnreadablePageImageReturnsThePageToUnreadInsteadOfLooping) {
    const int32_t page = StorePage();
    char16_t path[kPathCapacity];
    PageImagePath(path, PageTable.records[page].number);
    // Only the image goes; the page's record stays queued, so the read starts and fails on loading
    // the picture.
    std::filesystem::remove(Path_ToFileSystem(path));
    ReadQueued();
    EXPECT_EQ(g_events, std::vector<uint32_t>{kRecogPageFinished});
    EXPECT_EQ(PageTable.records[page].state, kPageUnread);
    EXPECT_EQ(PageTable.records[page].flags & kPageSelected, 0u);
}

TEST_F(RecognitionRunTest, AFatalStopMidPageLeavesTheQueueWaitingAndTheNextPageStartsClean) {
    const int32_t page = StorePage();
    // Stops the engine from inside the stave import, when the page is already marked as being
    // read.
    RecogStages.importStaves = [](const StaveRecord*, int32_t) { EngineStop(kEngineTagBadIndex); };
    ReadQueued();
    EXPECT_EQ(g_events, std::vector<uint32_t>{kRecogEngineStopped});
    EXPECT_TRUE(Reported("ER_readerunstable"));
    EXPECT_FALSE(RecogState.running);
    EXPECT_FALSE(RecogState.findingStaves);
    // The page is neither finished nor returned to unread, and it keeps its place in the queue.
    // That is why the second ReadQueued below reads it without its flags being set again.
    EXPECT_EQ(PageTable.records[page].state, kPageReading);
    // The user reads again: the engine starts from nothing and the page is read.
    RecogStages.importStaves = nullptr;
    g_events.clear();
    ReadQueued();
    EXPECT_EQ(g_events, (std::vector<uint32_t>{kRecogPageRecognised, kRecogPageFinished}));
    EXPECT_EQ(PageTable.records[page].state, kPageRead);
}

TEST_F(RecognitionRunTest, ACancelInTheEngineEndsWithKindOneAndEndedLineErasureWithNoResults) {
    const int32_t page = StorePage();
    // The user takes the page out of the queue while the engine runs: the queue asks the task to stop.
    EngineStages.Findledg_Find = [] {
        // Clearing the flag alone does not reach the running task; the call to ReadQueue_StartNext
        // is what notices that the current page has left the queue.
        PageTable.records[RecogState.currentPage].flags &= ~kPageSelected;
        ReadQueue_StartNext();
    };
    ReadQueued();
    EXPECT_EQ(g_events, std::vector<uint32_t>{kRecogPageFinished});
    EXPECT_NE(PageTable.records[page].state, kPageRead);
    // Line erasure ending the page: kind 2 without results, then the page goes back to unread.
    EngineStages = EnginePipelineStages{};
    // This result ends the page at line erasure. Unlike the cancel above, the recognised event is
    // still sent, yet the page must not count as read.
    RecogStages.eraseLines = [](const uint8_t*, uint8_t*, uint8_t*, int32_t, int32_t, StaveRecord*, int32_t,
                                int32_t) { return int32_t{0x10000}; };
    // The cancel took this flag away, and without it the queue would pass over the page.
    PageTable.records[page].flags |= kPageSelected;
    g_events.clear();
    ReadQueued();
    EXPECT_EQ(g_events, (std::vector<uint32_t>{kRecogPageRecognised, kRecogPageFinished}));
    EXPECT_EQ(PageTable.records[page].state, kPageUnread);
    EXPECT_EQ(PageTable.records[page].flags & kPageSelected, 0u);
}

TEST_F(RecognitionRunTest, ALowResolutionPageIsScaledFromTheScoresStaveSize) {
    struct Case {
        int16_t resolution;
        int16_t read;
    };
    // 150 dpi: first 300 for the scale set-up, then five times the stave size (40): 200.
    const Case cases[] = {{150, 200}, {197, 200}, {198, 198}, {300, 300}};
    // The cases 197 and 198 mark the limit: 197 is raised to 200, while 198 is kept although it is
    // below 200 too. Each round stores a new page, and the earlier ones have left the queue by
    // then.
    for (const Case& c : cases) {
        const int32_t page = StorePage(c.resolution);
        ReadQueued();
        EXPECT_EQ(PageTable.records[page].resolution, c.read) << c.resolution;
    }
}

TEST_F(RecognitionRunTest, TheStagePhaseCountsItsProgressUnits) {
    RecogStages.recogniseNoteheads = [](const uint8_t*, int32_t, int32_t, StaveRecord*, int32_t,
                                        int32_t stave, PageArrays*, int32_t, int32_t) {
        // Samples the counters at one fixed point, the first stave; the call for the second stave
        // would overwrite them with later values.
        if (stave == 0) {
            g_progressTotalSeen = RecogState.progressTotal.load();
            g_progressDoneSeen = RecogState.progressDone.load();
        }
        return true;
    };
    StorePage();
    ReadQueued();
    // Two staves in groups 0 and 1: S = 3 + 4 + 3 + 9 + 2 + 2 = 23; total 115; done 93.
    EXPECT_EQ(g_progressTotalSeen, 115);
    // In numbers, 115 is 5 x 23 and 93 is 4 x 23 + 1.
    EXPECT_EQ(g_progressDoneSeen, 93);
}

TEST_F(RecognitionRunTest, AParserPagesBandIsClippedToThePage) {
    ReadingSettings.readHandwrittenMusic = 1;
    // At 300 dpi an inch is 300 pixels, so the band would begin at 20 - 300 = -280 and has to be
    // cut off at row 0.
    g_staveTop = 20;  // an inch above the first stave lies above the page
    g_staveCount = 1;
    RecogStages.parserCreate = [] { return true; };
    RecogStages.parserBeginPage = [](const uint8_t* pixels, uint8_t* copy, int32_t width, int32_t height,
                                     int32_t, const uint8_t*) {
        // One bit a pixel, with rows padded to whole 32-bit words: 600 pixels take 19 words or 76
        // bytes, and 800 rows take 60,800 bytes.
        const size_t bytes = size_t(height) * ((width + 31) / 32 * 4);
        g_band.assign(copy, copy + bytes);
        return pixels != nullptr;
    };
    RecogStages.parserPrepareStaves = [](const StaveRecord*, int32_t) { return true; };
    // Succeeds without parsing anything, which is enough for the page to end as read.
    RecogStages.parserParse = [](void (*)(int), int (*)(int)) { return true; };
    const int32_t page = StorePage();
    ReadQueued();
    EXPECT_EQ(PageTable.records[page].state, kPageRead);
    // Must stop the test when the hook was not called, as the loops below index into g_band.
    ASSERT_FALSE(g_band.empty());
    // Rows below the band (stave bottom 100 + 300) are cleared.
    const size_t stride = (600 + 31) / 32 * 4;
    // Starts one row past the band's bottom at 400, leaving the edge row itself unchecked.
    for (size_t y = 401; y < 800; ++y) {
        for (size_t b = 0; b < stride; ++b)
            ASSERT_EQ(g_band[y * stride + b], 0) << "row " << y;
    }
}

TEST_F(RecognitionRunTest, TheCommandReadsEachPageAndAnswersItsStatus) {
    const std::string picture = Home() + "/page.tif";
    MakePagePicture(600, 800, [](int32_t x, int32_t y) { return x > 100 && x < 110 && y > 100 && y < 400; });
    ASSERT_EQ(Sprite_SaveTiff(static_cast<const sprite_areainfo*>(PageSpriteArea), U16(picture).c_str()),
              nullptr);
    // From here the picture exists only in the file, so the command has to load it from there.
    Mem_Free(&PageSpriteArea);
    EXPECT_EQ(ReadFilesCommand({U16(picture)}), 0);
    // The same file now yields a page without staves, which is not read, and the status turns from
    // 0 to 1.
    RecogStages.findStaves = nullptr;
    EXPECT_EQ(ReadFilesCommand({U16(picture)}), 1);
    // An empty list is answered as a failure too, not as a success with nothing to do.
    EXPECT_EQ(ReadFilesCommand({}), 1);
}

}  // namespace
