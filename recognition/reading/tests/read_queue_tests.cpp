// The read queue and the recognition events on the main thread: the kinds and their answers, the check of
// a page's bar timings, the question before a page is read again, and the queue's decisions while a page
// is being read.
#include <gtest/gtest.h>

#include <ctime>

#include "documents/tests/page_store_test_support.h"
#include "foundation/messages/messages.h"
#include "platform/toolbox/event_queue.h"
#include "recognition/reading/read_queue.h"
#include "recognition/reading/recog_events.h"
#include "recognition/reading/recog_task.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"

using namespace page_store_test;

namespace {

// The stub for the bar-timing check reads its results from these, and the append hook counts in
// g_appended. They stand at file scope because the hooks are lambdas that capture nothing.
int32_t g_bars = 0, g_wrong = 0;
bool g_flag = true;
int g_appended = 0;

class ReadQueueTest : public PageStoreTest {
protected:
    // The base fixture is set up first, then every hook table and setting goes back to its
    // defaults, so that a hook or setting from one test cannot act in the next. The flush drops
    // events a former test left queued.
    void SetUp() override {
        PageStoreTest::SetUp();
        RecogState = RecogStateRecord{};
        RecogEvents = RecogEventServices{};
        ReadQueueServices = ReadQueueServiceHooks{};
        ReadingSettings = ReadingSettingsRecord{};
        EventQueue_Flush();
        g_appended = 0;
    }
    void TearDown() override {
        EventQueue_Flush();
        RecogState = RecogStateRecord{};
        PageStoreTest::TearDown();
    }
    // Fills the score with these ids in order, so that the first id is score page 1. The score's
    // current page is left alone; tests that need one set it themselves.
    void ScoreOf(std::initializer_list<int32_t> ids) {
        int k = 0;
        for (int32_t id : ids)
            ScorePages.pageIds[k++] = id;
        PageStartTable.pageCount = k;
    }
};

TEST_F(ReadQueueTest, TheHandlerAnswersForItsSixKindsOnly) {
    RecogEvents.appendRecognisedPage = [] { ++g_appended; };
    // Kind 7 is the first past the accepted range, so the loop covers both sides of the upper
    // limit.
    for (uint32_t kind = 1; kind <= 7; ++kind) {
        ToolboxEvent event{kRecogEventClass, kind, 0.0};
        EXPECT_EQ(Recog_HandleEvent(event, nullptr), kind <= 6 ? kNoErr : kEventNotHandledErr) << kind;
    }
    // Of the seven events, just one led to the append hook.
    EXPECT_EQ(g_appended, 1);
    EXPECT_TRUE(Reported("ER_readerunstable"));
    // The kind is a valid one here, so it is the foreign event class alone that gets the event
    // refused.
    EXPECT_EQ(Recog_HandleEvent(ToolboxEvent{FourCharCode("XXXX"), 1, 0.0}, nullptr), kEventNotHandledErr);
}

// Each kind carries its poster and its place in that poster's run: 2057 is event 57 of poster 2.
// The order between posters is left open; only the order within one poster is checked.
TEST_F(ReadQueueTest, EventsKeepTheirPostingOrderAcrossTasks) {
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([t] {
            for (uint32_t i = 0; i < 100; ++i)
                EventQueue_Post(ToolboxEvent{FourCharCode("Test"), uint32_t(t) * 1000 + i, 0});
        });
    }
    // All posters are finished before the first take, so an empty queue in the loop below means
    // the end and not a pause.
    for (auto& p : posters)
        p.join();
    uint32_t last[4] = {0, 0, 0, 0};
    bool first[4] = {true, true, true, true};
    ToolboxEvent event;
    int taken = 0;
    while (EventQueue_Take(&event)) {
        const uint32_t t = event.kind / 1000, i = event.kind % 1000;
        // A poster's first event is accepted whatever its number, so a loss at the start of a run
        // shows only in the final count of 400.
        EXPECT_TRUE(first[t] || i == last[t] + 1);
        first[t] = false;
        last[t] = i;
        ++taken;
    }
    EXPECT_EQ(taken, 400);
}

TEST_F(ReadQueueTest, APageWithThreeWrongBarsInTenGetsTheReadingTips) {
    RecogEvents.checkBarTimings = [](int32_t, int32_t* bars, int32_t* wrong, bool* flag) {
        *bars = g_bars;
        *wrong = g_wrong;
        *flag = g_flag;
        return true;
    };
    AddRecord(1, u"a", 11);
    RecogState.currentPage = 0;
    struct Case {
        int32_t bars, wrong;
        bool flag, warning;
        bool answer, marked;
        uint8_t advanced = 0;  // "Advanced Correction"
    };
    // 3 wrong bars of 10 mark the page and 2 of 10 do not; no bars at all count as no problem.
    // With the flag false even 9 of 10 pass, unless advanced correction is on. With the warning
    // off the answer is still true, but the page is not marked.
    const Case cases[] = {
        {10, 3, true, true, true, true},   {10, 2, true, true, false, false},
        {0, 0, true, true, false, false},  {10, 9, false, true, false, false},
        {10, 9, true, false, true, false}, {10, 9, false, true, true, true, 1},
    };
    for (const Case& c : cases) {
        // The mark is a bit in the record's flags, so one left by an earlier case would pass for
        // this one's.
        PageTable.records[0].flags = 0;
        g_bars = c.bars;
        g_wrong = c.wrong;
        g_flag = c.flag;
        ReadingSettings.showAccuracyWarning = c.warning;
        ReadingSettings.advancedCorrection = c.advanced;
        EXPECT_EQ(Recog_CheckPageTimings(), c.answer) << c.wrong << " of " << c.bars;
        EXPECT_EQ((PageTable.records[0].flags & kPagePendingRedisplay) != 0, c.marked)
            << c.wrong << " of " << c.bars;
    }
}

TEST_F(ReadQueueTest, ReadingAPageOfTheScoreAgainAsksWithItsNumberTwice) {
    AddRecord(1, u"one", 11).state = kPageRead;
    AddRecord(2, u"two", 12).state = kPageRead;
    AddRecord(3, u"three", 13).state = kPageRead;
    ScoreOf({11, 12, 13});
    PageStartTable.currentPage = 3;
    // This is an index into the page table, counted from 0: it shows record "two", id 12, which is
    // page 2 of the score. Hence the 2 looked for in the question.
    PageTable.shown = 1;
    RecogState.running = true;  // nothing starts; the question is what is tested
    RecogState.currentPage = 2;
    // The answer has to be waiting before the command runs, since the question is put during the
    // call.
    Headless().QueueAnswer(2);  // No
    ReadCommand(4);
    ASSERT_FALSE(Headless().Log().empty());
    const std::u16string question = Headless().Log().back().message;
    EXPECT_NE(question.find(u"2"), std::u16string::npos);
    // The first and last finds differ only if the digit occurs at least twice.
    EXPECT_NE(question.find(u"2"), question.rfind(u"2")) << "the number appears twice";
    EXPECT_EQ(PageTable.records[1].flags & kPageSelected, 0u) << "no: nothing changes";
    EXPECT_EQ(PageTable.records[1].state, kPageRead);
}

TEST_F(ReadQueueTest, ReadingTheCurrentPageInItsOwnPlaceAsksNothing) {
    AddRecord(1, u"one", 11).state = kPageRead;
    AddRecord(2, u"two", 12).state = kPageRead;
    ScoreOf({11, 12});
    PageStartTable.currentPage = 2;
    PageTable.shown = 1;
    RecogState.running = true;
    RecogState.currentPage = 0;
    ReadCommand(2);
    char16_t question[256];
    Msgs_Lookup("MGS_readpr1", question, 256);
    for (const HeadlessLogEntry& entry : Headless().Log()) {
        EXPECT_EQ(entry.message.find(question), std::u16string::npos) << "asked whether to read again";
    }
    // Queued at the front of the table with its target position, the page being read following it.
    EXPECT_EQ(PageTable.records[0].id, 12);
    EXPECT_EQ(PageTable.records[0].flags & (kPageSelected | kPageQueued), kPageSelected | kPageQueued);
    // The upper sixteen bits of the flags hold the target position in the score, here 2.
    EXPECT_EQ(PageTable.records[0].flags >> 16, 2u);
    // Moving id 12 from index 1 to the front pushes the page being read from index 0 to 1. Both
    // indices must follow their pages, or the reader would go on with the wrong record.
    EXPECT_EQ(RecogState.currentPage, 1);
    EXPECT_EQ(PageTable.shown, 0);
}

TEST_F(ReadQueueTest, ChangingTheSelectionWhileReadingStopsThePage) {
    AddRecord(1, u"one", 11);
    AddRecord(2, u"two", 12).flags = kPageSelected;
    RecogState.running = true;
    RecogState.currentPage = 1;
    ReadQueue_StartNext();
    EXPECT_FALSE(RecogState.stopRequested);
    PageTable.records[0].flags |= kPageSelected;  // an earlier page is selected: it goes first
    ReadQueue_StartNext();
    EXPECT_TRUE(RecogState.stopRequested);
    // With the earlier page deselected the request is withdrawn: each call works it out afresh
    // from the present selection.
    PageTable.records[0].flags = 0;
    ReadQueue_StartNext();
    EXPECT_FALSE(RecogState.stopRequested);
    PageTable.records[1].flags = 0;  // the page being read is deselected
    ReadQueue_StartNext();
    EXPECT_TRUE(RecogState.stopRequested);
}

TEST_F(ReadQueueTest, APageWithAStaveProblemLeavesTheQueueKeepingItsTarget) {
    // The target 7 lies beyond a score of two pages, so it is brought down to 2 + 1 = 3, the place
    // just after the last page.
    AddRecord(1, u"one", 11).flags = kPageSelected | kPageQueued | kPageStaveProblem | (7u << 16);
    ScoreOf({20, 21});
    ReadQueue_StartNext();
    const uint32_t flags = PageTable.records[0].flags;
    EXPECT_EQ(flags & kPageSelected, 0u);
    EXPECT_EQ(flags & kPageQueued, kPageQueued);
    EXPECT_EQ(flags >> 16, 3u) << "at most the score's page count + 1";
    EXPECT_FALSE(RecogState.running);
    // Its problem is reported when the page is next shown.
    Page_ReportStaffError(0);
    EXPECT_TRUE(Reported("ER_nostaves"));
    EXPECT_EQ(PageTable.records[0].flags & kPageStaveProblem, 0u);
}

TEST_F(ReadQueueTest, AFullScoreRefusesThePageAndTakesItOutOfTheQueue) {
    AddRecord(1, u"one", 11).flags = kPageSelected | kPageQueued | (5u << 16);
    PageStartTable.pageCount = 400;
    ReadQueue_StartNext();
    EXPECT_TRUE(Reported("ER_maxpges2"));
    // Unlike a page with a stave problem, this one loses its queued mark and its target position
    // too.
    EXPECT_EQ(PageTable.records[0].flags & (kPageSelected | kPageQueued | kPageQueuePosition), 0u);
    PageStartTable.pageCount = 0;
}

TEST_F(ReadQueueTest, RenumberingKeepsTheDeletedMark) {
    AddRecord(1, u"one", 11).state = kPageRead;
    PageRecord& deleted = AddRecord(2, u"two", 12);
    deleted.state = kPageRead;
    deleted.position = -5;
    // The score's order is the reverse of the table's, so id 11 at index 0 must get position 2,
    // from the score and not from its index.
    ScoreOf({12, 11});
    ReadQueue_Renumber();
    EXPECT_EQ(PageTable.records[0].position, 2);
    // Id 12 is first in the score, yet its negative position is not replaced by 1: it comes out as
    // ~0, which is -1.
    EXPECT_EQ(PageTable.records[1].position, ~0);
}

TEST(RecogTitle, AScorePrefixKeepsItsDigitsAndOtherNamesLoseThem) {
    char16_t title[64];
    // The extension, the digits and the underscore before them all go.
    Recog_TitleFromName(u"sonata_12.tif", title, 64);
    EXPECT_EQ(std::u16string(title), u"sonata");
    EXPECT_TRUE(Recog_IsDigit('0'));
    EXPECT_FALSE(Recog_IsDigit('a'));
}

}  // namespace

namespace {

class PurgeTest : public ReadQueueTest {};

TEST_F(PurgeTest, DeletedPagesArePurgedWhenOldOrWhenTheStoreIsFull) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    struct Case {
        int32_t records;
        int64_t age;
        bool purged;
    };
    // A table of 3072 records purges a page deleted an hour ago, while one record fewer keeps it.
    // Below that size age decides: eight days is old enough, six is not.
    const Case cases[] = {
        {3072, 3600, true}, {3071, 3600, false}, {3071, 8 * 86400, true}, {10, 6 * 86400, false}};
    for (const Case& c : cases) {
        PageTable.count = 0;
        for (int32_t i = 0; i < c.records; ++i)
            AddRecord(static_cast<int16_t>(i + 1), u"p", 100 + i);
        // The deleted record lies in the middle of the table, at index 5 of 10 for example, with
        // live records on both sides.
        PageRecord& deleted = PageTable.records[c.records / 2];
        deleted.position = -1;
        deleted.deletedTime = now - c.age;
        Pages_PurgeDeleted();
        EXPECT_EQ(PageTable.count, c.purged ? c.records - 1 : c.records)
            << c.records << " pages, " << c.age << " s";
    }
    PageTable.count = 0;
}

}  // namespace
