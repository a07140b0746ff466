// Appending a recognised page to the score: where its parts go in every stream, how the page tables and
// the page record follow, the pages that stay unread, and what running out of memory at each reservation
// leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assembly/page_append.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/tests/read_stream_test_support.h"
#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_store.h"
#include "documents/score_document/score_document_services.h"
#include "documents/score_document/score_pages.h"
#include "documents/tests/page_store_test_support.h"
#include "foundation/messages/messages.h"
#include "foundation/text/wide_adapters.h"
#include "platform/toolbox/event_queue.h"
#include "recognition/reading/read_command.h"
#include "recognition/reading/recog_events.h"
#include "recognition/reading/recog_task.h"
#include "recognition/recog_state.h"
#include "score/staves/stave_records.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"

using namespace page_store_test;

namespace {

using Bytes = std::vector<uint8_t>;

// The score as the append may change it.
struct ScoreSnapshot {
    // Each slot keeps the bytes up to its used count, so a block that merely grew still compares
    // equal.
    std::vector<Bytes> streams;
    // One row per page below the page count. What lies in later rows is not captured and may
    // differ unnoticed.
    std::vector<std::vector<int32_t>> rows;
    int32_t pageCount = 0;
    int32_t streamCount = 0;
    std::vector<std::u16string> names;
    // Five values per page, in the order number, value, id, page id, data id. The id of page index
    // 1 is therefore at 1 * 5 + 2 = 7.
    std::vector<int32_t> tables;

    // Compares every member, so a single changed byte, start, name or table value makes two
    // snapshots differ.
    bool operator==(const ScoreSnapshot&) const = default;
};

// Copies the data instead of keeping pointers, because the append may move the stream blocks and
// rewrite the tables in place.
ScoreSnapshot TakeSnapshot() {
    ScoreSnapshot s;
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        const uint8_t* base = ScoreStreamTable.base[slot];
        // A slot without a block gives an empty stream whatever its used count says, since nothing
        // may be added to a null base.
        s.streams.emplace_back(base, base + (base != nullptr ? ScoreStreamTable.used[slot] : 0));
        // The name is copied up to its terminator, so leftover units behind it do not count as a
        // difference.
        s.names.emplace_back(MainPageBuffer.staveNames[slot]);
    }
    s.pageCount = PageStartTable.pageCount;
    for (int32_t p = 0; p < s.pageCount; ++p) {
        s.rows.emplace_back(PageStartTable.rows[p], PageStartTable.rows[p] + kStreamSlots);
        s.tables.insert(s.tables.end(),
                        {ScorePages.table[p].number, ScorePages.table[p].value, ScorePages.table[p].id,
                         ScorePages.pageIds[p], ScorePages.dataIds[p]});
    }
    s.streamCount = MainPageBuffer.streamCount;
    return s;
}

// Fails the n-th block allocation of the stream tables.
int g_allocations = 0;
// Counted from 1. At 0 no call fails, because the counter is raised before it is compared.
int g_failAt = 0;
// Only the one call fails and the calls after it succeed again. Like realloc on failure, it leaves
// the old block untouched, so the caller still owns it and its bytes remain valid.
void* FailingRealloc(void* block, size_t size) {
    return ++g_allocations == g_failAt ? nullptr : std::realloc(block, size);
}

// Each test starts with one page in the middle of being read, at store index 0, with results and
// empty streams. A test then fills in the score and the recognised parts it needs, runs the append
// and looks at the global tables.
class PageAppendTest : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        // Events left by an earlier test would otherwise show up in PostedKinds.
        EventQueue_Flush();
        RecogEvents = RecogEventServices{};
        RecogScale = RecognitionScaleSettings{};
        ScoreDocumentServices = ScoreDocumentServiceState{};
        ClearReadStreams();
        ResetRecognisedPage();
        RecogStavesFoundNow = false;
        MainPageBuffer.streamCount = 0;
        for (auto& name : MainPageBuffer.staveNames) {
            name[0] = 0;
        }
        // The page being read: store index 0.
        PageTable.count = 1;
        PageRecord& record = PageTable.records[0];
        std::memset(&record, 0, sizeof record);
        record.number = 7;
        record.resolution = 300;
        record.id = 4242;
        record.state = kPageReading;
        record.position = 3;
        record.flags = kPageSelected | kPageQueued;
        RecogState = RecogStateRecord{};
        // Must name the record filled in above, since the tests look for the outcome in record 0.
        RecogState.currentPage = 0;
        RecogState.pageHasResults = true;
        RecogState.insertPosition = 1;
    }
    void TearDown() override {
        // Comes before the stream cleanup, so that the cleanup and later tests never run with the
        // failing allocator.
        StreamBlockRealloc = std::realloc;
        ClearReadStreams();
        EventQueue_Flush();
        RecogState = RecogStateRecord{};
        PageStoreTest::TearDown();
    }
    // Sets up three streams without staves. The zero page size and the origin of 5 are
    // deliberately wrong for a finished page, so a test can see the append replace them.
    static void ResetRecognisedPage() {
        PageBuffer& page = RecogPageBuffer;
        page.resolution = 300;
        page.pictureInfo = PagePictureInfo{2480, 3508, 0};
        page.streamCount = 3;
        page.staveCount = 0;
        page.itemCount = 0;
        page.pageWidth = page.pageHeight = 0;
        page.originX = page.originY = 5;
        for (auto& name : page.staveNames) {
            name[0] = 0;
        }
    }
    static void Fill(StreamTable& table, int slot, const Bytes& bytes) {
        // Cleared before the reservation, so a failed one leaves an empty stream and not a count
        // that no longer fits the bytes.
        table.used[slot] = 0;
        // A failure here leaves only this helper. The calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(StreamTable_Reserve(table, slot, static_cast<int32_t>(bytes.size())));
        // An empty part may come with a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) {
            std::memcpy(table.base[slot], bytes.data(), bytes.size());
        }
        table.used[slot] = static_cast<int32_t>(bytes.size());
    }
    // Page p (from 1) of slot s holds the bytes of Part(p, s) and its page break.
    static Bytes Part(int32_t p, int slot) {
        // Lengths run from 0 to 2, so some parts consist of their page break alone, such as page 1
        // in slot 2. The byte value depends on the page: 0x0D for page 1, 0x0E for page 2, which
        // shows a part that landed under the wrong page.
        return Bytes(static_cast<size_t>((p + slot) % 3), static_cast<uint8_t>(0x0C + p));
    }
    // A score of `pages` pages in every slot, with its page tables.
    static void BuildScore(int32_t pages) {
        // For two pages, slot 0 gets 0x0D, break, 0x0E, 0x0E, break, end byte: 6 bytes with starts
        // 0 and 2. For no pages each stream is its end byte alone.
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            Bytes stream;
            for (int32_t p = 1; p <= pages; ++p) {
                // Taken before the part is added, so it is the offset of the part's first byte, or
                // of its page break when the part is empty.
                PageStartTable.rows[p - 1][slot] = static_cast<int32_t>(stream.size());
                const Bytes part = Part(p, slot);
                stream.insert(stream.end(), part.begin(), part.end());
                stream.push_back(kPageBreak);
            }
            stream.push_back(kEndOfStream);
            Fill(ScoreStreamTable, slot, stream);
        }
        PageStartTable.pageCount = pages;
        // Pages count from 1 here; 0 means that no page is shown.
        PageStartTable.currentPage = pages > 0 ? 1 : 0;
        for (int32_t p = 1; p <= pages; ++p) {
            // Every table has its own number range, so a value such as 5002 tells both the table
            // and the page it came from after entries have moved.
            ScorePages.table[p - 1] = ScorePageEntry{static_cast<int16_t>(100 + p), 300, 5000 + p};
            ScorePages.pageIds[p - 1] = 6000 + p;
            ScorePages.dataIds[p - 1] = 7000 + p;
        }
    }
    // The part of score page p (from 1) in a slot, its page break included.
    static Bytes PageBytes(int32_t p, int slot) {
        const uint8_t* base = ScoreStreamTable.base[slot];
        const int32_t start = PageStartTable.rows[p - 1][slot];
        // The last page has no following start. It ends just before the stream's end byte, hence
        // the 1 taken off the used count.
        const int32_t end =
            p < PageStartTable.pageCount ? PageStartTable.rows[p][slot] : ScoreStreamTable.used[slot] - 1;
        return Bytes(base + start, base + end);
    }
    // Every slot: rising starts, every part closed by a page break, the stream by its end byte.
    static void ExpectWellFormed() {
        // Needs at least one page, because row 0 is checked in every slot.
        const int32_t n = PageStartTable.pageCount;
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            const uint8_t* base = ScoreStreamTable.base[slot];
            const int32_t used = ScoreStreamTable.used[slot];
            // The least a slot can hold is one page break per page and the end byte, n + 1 bytes.
            // This is fatal because the next check reads the last byte.
            ASSERT_GT(used, n) << slot;
            EXPECT_EQ(base[used - 1], kEndOfStream) << slot;
            EXPECT_EQ(PageStartTable.rows[0][slot], 0) << slot;
            for (int32_t p = 1; p <= n; ++p) {
                const int32_t end = p < n ? PageStartTable.rows[p][slot] : used - 1;
                // Even an empty part has its break, so two starts can never be equal. It also
                // keeps the read of the byte before the end inside the page's own part.
                ASSERT_GT(end, PageStartTable.rows[p - 1][slot]) << slot << " page " << p;
                EXPECT_EQ(base[end - 1], kPageBreak) << slot << " page " << p;
            }
        }
    }
    // Empties the queue as it collects, dropping events of other classes. Tests with several cases
    // depend on this to see only the events of the current case.
    static std::vector<uint32_t> PostedKinds() {
        std::vector<uint32_t> kinds;
        ToolboxEvent event;
        // The count is asked first, so the loop ends on an empty queue without waiting for an
        // event.
        while (EventQueue_Count() > 0 && EventQueue_Wait(&event, 0)) {
            if (event.eventClass == kRecogEventClass) {
                kinds.push_back(event.kind);
            }
        }
        return kinds;
    }
    static bool RecognitionStreamsEmpty() {
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            // Looks at the used counts only; a cleared stream may still own its block.
            if (RecogStreamTable.used[slot] != 0) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(PageAppendTest, APageInsertedFirstMovesTheOldPagesAndTheirTables) {
    // A score of 2 pages; the page read at P = 1 has a 40-byte part in stream 1 (its page break included).
    BuildScore(2);
    const ScoreSnapshot before = TakeSnapshot();
    // The page break is left out because the append adds it: 39 bytes here become the part of 40.
    Bytes part1(39);
    for (size_t i = 0; i < part1.size(); ++i) {
        part1[i] = static_cast<uint8_t>(0x20 + i);  // kind-0 free filler: only its length matters here
    }
    Fill(RecogStreamTable, 1, part1);
    Fill(RecogStreamTable, 0, {0x3F, 3, 0, 'a', 'b', 'c'});
    // None of these bits is in the 0x4040 expected afterwards, so the check shows that the old
    // flags are replaced and not added to.
    PageTable.records[0].flags = 0x00052085;
    ScoreDocumentServices.documentName[0] = u'S';
    RecogState.insertPosition = 1;

    AppendRecognisedPageToScore();

    ASSERT_EQ(PageStartTable.pageCount, 3);
    ExpectWellFormed();
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        // Each length includes the added page break: 39 + 1 in slot 1, 6 + 1 in slot 0, and the
        // break alone in all other slots.
        const int32_t length = slot == 1 ? 40 : slot == 0 ? 7 : 1;
        // Old page 1 is now in row 1 and old page 2 in row 2, both shifted by the new part. In
        // slot 1 the starts 0 and 3 become 40 and 43.
        EXPECT_EQ(PageStartTable.rows[1][slot], before.rows[0][slot] + length) << slot;
        EXPECT_EQ(PageStartTable.rows[2][slot], before.rows[1][slot] + length) << slot;
        Bytes old1 = Part(1, slot), old2 = Part(2, slot);
        old1.push_back(kPageBreak);
        old2.push_back(kPageBreak);
        EXPECT_EQ(PageBytes(2, slot), old1) << slot;
        EXPECT_EQ(PageBytes(3, slot), old2) << slot;
    }
    Bytes expected1 = part1;
    expected1.push_back(kPageBreak);
    EXPECT_EQ(PageBytes(1, 1), expected1);
    EXPECT_EQ(PageBytes(1, 5), Bytes{kPageBreak});  // a stave the page does not have

    // The old pages' tables move to entries 2 and 3; entry 1 describes the new page.
    EXPECT_EQ(ScorePages.table[0].number, 7);
    EXPECT_EQ(ScorePages.table[0].value, 300);
    EXPECT_EQ(ScorePages.table[0].id, 4242);
    // The new page gets -1 in both id tables, while the old pages take their own ids along.
    EXPECT_EQ(ScorePages.pageIds[0], -1);
    EXPECT_EQ(ScorePages.dataIds[0], -1);
    EXPECT_EQ(ScorePages.table[1].number, 101);
    EXPECT_EQ(ScorePages.pageIds[1], 6001);
    EXPECT_EQ(ScorePages.dataIds[2], 7002);

    const PageRecord& record = PageTable.records[0];
    EXPECT_EQ(record.state, kPageRead);
    EXPECT_EQ(record.flags, 0x4040u);
    // The page record takes over the name of the score the page went into.
    EXPECT_EQ(std::u16string(record.documentPath), u"S");
    EXPECT_TRUE(RecognitionStreamsEmpty());
    EXPECT_EQ(ScoreDocumentServices.documentSaved, 0);
    EXPECT_EQ(PostedKinds(), std::vector<uint32_t>{kRecogPageFinished});
}

TEST_F(PageAppendTest, ThePagePositionIsKeptInsideTheScore) {
    struct Case {
        int32_t pages;
        int32_t position;
        int32_t expected;
    };
    // A stored position may name a page deleted since the page was queued.
    const Case cases[] = {{2, 3, 3}, {2, 2, 2}, {2, 9, 3}, {2, 0, 1}, {2, -4, 1}, {0, 5, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        ClearReadStreams();
        BuildScore(c.pages);
        // Taken for the ids of the old pages, which are compared below with the entries they moved
        // to.
        const ScoreSnapshot before = TakeSnapshot();
        Fill(RecogStreamTable, 2, {0x05, 0x40});
        // The previous case left the record as read, so it has to be put back to being read.
        PageTable.records[0].state = kPageReading;
        RecogState.insertPosition = c.position;
        RecogState.stopRequested = false;

        AppendRecognisedPageToScore();

        ASSERT_EQ(PageStartTable.pageCount, c.pages + 1) << c.position;
        ExpectWellFormed();
        // The corrected position is written back to the shared state, not just used for the
        // insertion.
        EXPECT_EQ(RecogState.insertPosition, c.expected) << c.position;
        EXPECT_EQ(PageBytes(c.expected, 2), (Bytes{0x05, 0x40, kPageBreak})) << c.position;
        EXPECT_EQ(ScorePages.table[c.expected - 1].id, 4242) << c.position;
        // The other pages keep their parts, in order.
        for (int32_t p = 1, old = 1; p <= c.pages + 1; ++p) {
            if (p == c.expected) {
                continue;
            }
            // The first slot, the one the new page fills, and the last one.
            for (int slot : {0, 2, 64}) {
                Bytes part = Part(old, slot);
                part.push_back(kPageBreak);
                EXPECT_EQ(PageBytes(p, slot), part) << c.position << " page " << p << " slot " << slot;
            }
            // Index 2 of the five values stored per page is the id; for old page 2 that is entry
            // 7, holding 5002.
            EXPECT_EQ(ScorePages.table[p - 1].id, before.tables[(old - 1) * 5 + 2]) << c.position;
            ++old;
        }
        EXPECT_EQ(PageTable.records[0].state, kPageRead) << c.position;
        EXPECT_EQ(PostedKinds(), std::vector<uint32_t>{kRecogPageFinished});
    }
}

// No score is built here, so the streams start with a used count of 0 and lack even the end byte.
// The well-formed check below shows that the append supplies it.
TEST_F(PageAppendTest, TheScoresFirstPageSetsSlotsNamesAndSizes) {
    // The shown buffer still has the slots and names of an earlier score.
    MainPageBuffer.streamCount = 5;
    for (int slot = 0; slot < 5; ++slot) {
        MainPageBuffer.staveNames[slot][0] = u'x';
        MainPageBuffer.staveNames[slot][1] = 0;
    }
    const char16_t* names[] = {u"Title", u"Violin", u"Cello"};
    for (int slot = 0; slot < 3; ++slot) {
        u16copy_bounded(RecogPageBuffer.staveNames[slot], kStaveNameUnits, names[slot]);
    }
    RecogPageBuffer.staveCount = 2;
    StaveRecord stave = {};
    stave.leftX = 100;
    stave.rightX = 2100;
    stave.topY = 300;
    stave.bottomY = 380;
    stave.lines = 5;
    // Two identical staves, so the expected stave size does not depend on how several staves are
    // combined.
    RecogPageBuffer.staves[0] = RecogPageBuffer.staves[1] = StaveRecord_ToPageStaff(stave);
    RecogState.insertPosition = 4;
    PageStartTable.currentPage = 0;

    AppendRecognisedPageToScore();

    ASSERT_EQ(PageStartTable.pageCount, 1);
    ExpectWellFormed();
    // With an empty score the count is set outright, so it falls from 5 to 3. Later pages can only
    // raise it.
    EXPECT_EQ(MainPageBuffer.streamCount, 3);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(std::u16string(MainPageBuffer.staveNames[slot]), names[slot]) << slot;
    }
    EXPECT_EQ(RecogScale.ScoreStaveHeight, 67);  // 80 pixels at 300 dots per inch
    // The sizes are in tenths of a millimetre, 254 to the inch, with the fraction cut off: 2000 *
    // 254 / 300 = 1693.3.
    EXPECT_EQ(RecogScale.ScoreStaveWidth, 1693);
    // From the picture of 2480 by 3508 pixels: 2480 * 254 / 300 = 2099.7 gives 2099, and 3508
    // gives 2970.
    EXPECT_EQ(RecogPageBuffer.pageWidth, 2099);
    EXPECT_EQ(RecogPageBuffer.pageHeight, 2970);
    EXPECT_EQ(ScorePages.pageWidth, 2099);
    EXPECT_EQ(ScorePages.pageHeight, 2970);
    EXPECT_EQ(RecogPageBuffer.originX, 0);
    EXPECT_EQ(RecogPageBuffer.originY, 0);
    EXPECT_EQ(PageStartTable.currentPage, 1);
}

TEST_F(PageAppendTest, LaterPagesOnlyAddSlots) {
    struct Case {
        int32_t shown;
        int32_t read;
        int32_t expected;
    };
    // More slots than shown, fewer, and equally many. The larger count wins each time.
    const Case cases[] = {{3, 5, 5}, {5, 3, 5}, {4, 4, 4}};
    for (const Case& c : cases) {
        ClearReadStreams();
        BuildScore(1);
        MainPageBuffer.streamCount = c.shown;
        RecogPageBuffer.streamCount = c.read;
        // Every slot is named on both sides, so a name copied outside the added range shows up as
        // well.
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            MainPageBuffer.staveNames[slot][0] = u'o';
            MainPageBuffer.staveNames[slot][1] = 0;
            RecogPageBuffer.staveNames[slot][0] = u'n';
            RecogPageBuffer.staveNames[slot][1] = 0;
        }
        RecogState.insertPosition = 2;
        RecogState.stopRequested = false;
        AppendRecognisedPageToScore();
        EXPECT_EQ(MainPageBuffer.streamCount, c.expected) << c.shown << " " << c.read;
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            // Only added slots take the page's name. With 3 shown and 5 read these are slots 3 and
            // 4; existing slots keep theirs.
            const char16_t name = slot >= c.shown && slot < c.read ? u'n' : u'o';
            EXPECT_EQ(MainPageBuffer.staveNames[slot][0], name) << c.shown << " " << c.read << " " << slot;
        }
        // Called only to empty the queue before the next case.
        PostedKinds();
    }
}

TEST_F(PageAppendTest, APageThatIsNotTakenReturnsToUnreadAndLeavesTheScore) {
    struct Case {
        const char* what;
        bool results;
        bool cancelled;
        int32_t pages;
        uint32_t flags;
    };
    // Holds bits that must go and bits that must stay. The queued bit and the value in the upper
    // half survive in all three cases.
    const uint32_t queued = kPageSelected | kPagePaneMark | kPageQueued | kPageAutoRead | (2u << 16);
    // Selection and automatic reading are dropped each time. The pane mark goes only when the page
    // gave no results.
    const Case cases[] = {
        {"cancelled", true, true, 2, queued & ~(kPageSelected | kPageAutoRead)},
        {"no results", false, false, 2, queued & ~(kPageSelected | kPageAutoRead | kPagePaneMark)},
        {"a 401st page", true, false, kMaxScorePages, queued & ~(kPageSelected | kPageAutoRead)},
    };
    for (const Case& c : cases) {
        ClearReadStreams();
        BuildScore(c.pages);
        Fill(RecogStreamTable, 1, {0x05, 0x40});
        const ScoreSnapshot before = TakeSnapshot();
        PageRecord& record = PageTable.records[0];
        record.state = kPageReading;
        record.position = 3;
        record.flags = queued;
        RecogState.pageHasResults = c.results;
        RecogState.stopRequested = c.cancelled;

        AppendRecognisedPageToScore();

        EXPECT_TRUE(TakeSnapshot() == before) << c.what;
        EXPECT_EQ(record.state, kPageUnread) << c.what;
        EXPECT_EQ(record.position, 0) << c.what;
        EXPECT_EQ(record.flags, c.flags) << c.what;
        // The page's items do not wait for the next page in the recognition streams.
        EXPECT_TRUE(RecognitionStreamsEmpty()) << c.what;
        // Matches the results column in all three cases: the cancel request stays set, a page
        // without results does not ask for a stop, and a full score does, although the flag was
        // clear before.
        EXPECT_EQ(RecogState.stopRequested, c.results) << c.what;
        // The finished event is posted even though nothing was added.
        EXPECT_EQ(PostedKinds(), std::vector<uint32_t>{kRecogPageFinished}) << c.what;
    }
}

TEST_F(PageAppendTest, RunningOutOfMemoryAtAnyReservationLeavesTheScoreAsItWas) {
    char16_t memoryText[256];
    Msgs_Lookup(kErrStreamMemory, memoryText, 256);
    int failures = 0;
    // Each round lets a later allocation fail, until a round makes fewer than n allocations and so
    // succeeds. The number of reservations need not be known beforehand.
    for (int n = 1;; ++n) {
        ClearReadStreams();
        // Rebuilt every round, so that each starts from the same streams and tables.
        BuildScore(2);
        Fill(RecogStreamTable, 1, Bytes(300, 0x20));
        Fill(RecogStreamTable, 3, {0x05, 0x40});
        // The page has more slots than the score, so a slot count or name changed before the
        // failing reservation would show in the snapshot.
        MainPageBuffer.streamCount = 2;
        RecogPageBuffer.streamCount = 4;
        PageRecord& record = PageTable.records[0];
        record.state = kPageReading;
        record.flags = kPageSelected | kPageQueued;
        RecogState.stopRequested = false;
        RecogState.insertPosition = 1;
        const ScoreSnapshot before = TakeSnapshot();
        const size_t alerts = AlertCount();

        // Reset after the streams are filled, so only allocations made by the append are counted.
        g_allocations = 0;
        g_failAt = n;
        StreamBlockRealloc = FailingRealloc;
        AppendRecognisedPageToScore();
        StreamBlockRealloc = std::realloc;

        EXPECT_EQ(PostedKinds(), std::vector<uint32_t>{kRecogPageFinished}) << n;
        if (g_allocations < n) {
            // Every reservation succeeded: the page is in.
            EXPECT_EQ(PageStartTable.pageCount, 3);
            EXPECT_EQ(record.state, kPageRead);
            break;
        }
        ++failures;
        // Fatal, because the next line reads the last log entry and needs one from this round.
        ASSERT_EQ(AlertCount(), alerts + 1) << n;
        EXPECT_EQ(Headless().Log().back().message, std::u16string(memoryText)) << n;
        // Holds also when some streams had already grown before the failure, since only their
        // contents are compared.
        EXPECT_TRUE(TakeSnapshot() == before) << n;
        EXPECT_EQ(record.state, kPageUnread) << n;
        EXPECT_TRUE(RecogState.stopRequested) << n;
        EXPECT_TRUE(RecognitionStreamsEmpty()) << n;
    }
    // Each of the 65 recognition and 65 score streams needed a larger block once.
    EXPECT_EQ(failures, 2 * kStreamSlots);
}

TEST_F(PageAppendTest, ADamagedPageStartTableIsNeverFollowedOutsideTheStreams) {
    BuildScore(2);
    // Position 2 makes the append look up the start of old page 2, which is row 1. One slot has it
    // far behind its stream of 6 bytes, the other below zero.
    PageStartTable.rows[1][3] = 0x7FFFFFF0;
    PageStartTable.rows[1][4] = -9;
    Fill(RecogStreamTable, 3, {0x05, 0x40});
    Fill(RecogStreamTable, 4, {0x05, 0x40});
    RecogState.insertPosition = 2;
    AppendRecognisedPageToScore();
    ASSERT_EQ(PageStartTable.pageCount, 3);
    // Checks the bounds and the end byte only. With a damaged start it is not settled where the
    // part goes, so rising starts are not asked for.
    for (int slot : {3, 4}) {
        const int32_t used = ScoreStreamTable.used[slot];
        EXPECT_EQ(ScoreStreamTable.base[slot][used - 1], kEndOfStream) << slot;
        for (int32_t p = 0; p < 3; ++p) {
            EXPECT_GE(PageStartTable.rows[p][slot], 0) << slot;
            EXPECT_LT(PageStartTable.rows[p][slot], used) << slot;
        }
    }
}

TEST_F(PageAppendTest, TheRecognisedPageEventOfTheEventLoopAppendsThePage) {
    ASSERT_TRUE(Reading_Startup());
    BuildScore(1);
    Fill(RecogStreamTable, 1, {0x05, 0x40});
    RecogState.insertPosition = 2;
    RecogState.running = true;
    // The append is not called directly here; it has to be reached through the posted event and
    // the loop.
    Recog_PostEvent(kRecogPageRecognised);
    Reading_RunUntilIdle();
    // Takes the handler out before the checks, so it does not stay behind for later tests.
    EventQueue_InstallHandler(kRecogEventClass, nullptr, nullptr);
    EXPECT_EQ(PageStartTable.pageCount, 2);
    EXPECT_EQ(PageBytes(2, 1), (Bytes{0x05, 0x40, kPageBreak}));
    EXPECT_EQ(PageTable.records[0].state, kPageRead);
    EXPECT_FALSE(RecogState.running);
}

}  // namespace
