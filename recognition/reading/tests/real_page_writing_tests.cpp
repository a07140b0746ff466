// Real engraved pages (the MusicXML test suite's pages rendered at 300 dpi by LilyPond, kept beside the
// finders' tests) read through the recognition task and appended to the open score, as the program's
// --read does: what the score's streams hold afterwards, system by system and bar by bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assembly/angle_tables.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/tests/read_stream_test_support.h"
#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "documents/score_document/score_pages.h"
#include "documents/tests/page_store_test_support.h"
#include "engine/staves/staff_finder.h"
#include "platform/toolbox/event_queue.h"
#include "recognition/reading/read_command.h"
#include "recognition/reading/read_queue.h"
#include "recognition/reading/recog_events.h"
#include "recognition/reading/recog_task.h"
#include "recognition/recog_state.h"
#include "recognition/staves/stave_finding.h"
#include "recognition/templates/recognition_data.h"
#include "score/staves/stave_services.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "shell/open_documents.h"
#include "shell/reading_settings.h"

using namespace page_store_test;

namespace {

std::string Page(const std::string& path) {
    return std::string(TESSARELLE_SOURCE_DIR) + "/" + path;
}

// One score slot's part of a page, split at its system ends: per system the bars, per bar the items.
struct Bar {
    std::vector<std::vector<uint8_t>> items;  // the bar's items, its closing bar line not included
    int closing = -1;                         // bar-line code that ends the bar; -1 the system's end
};
using System = std::vector<Bar>;

class RealPageWriting : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        savedSettings_ = ReadingSettings;
        savedStaveServices_ = StaveServices;
        ReadingSettings.showBWWarning = 0;
        PageStoreServices.findStaves = FindStavesForPageStore;
        StaveServices.findstavLineY = Findstav_LineY;
        RecogState = RecogStateRecord{};
        EventQueue_Flush();
        ClearReadStreams();
        ASSERT_TRUE(RecognitionData_Load());
        InitAngleTables();
        ReadPagesIndex();
        ASSERT_TRUE(Reading_Startup());
    }
    void TearDown() override {
        Recog_JoinTask();
        EventQueue_Flush();
        EventQueue_InstallHandler(kRecogEventClass, nullptr, nullptr);
        RecognitionData_Free();
        ClearReadStreams();
        // The read leaves the page shown and its line shapes made, which would bend the stave lines of
        // later tests' staves.
        StaveServices = savedStaveServices_;
        std::memset(RecogPageBuffer.sampled, 0, sizeof RecogPageBuffer.sampled);
        std::memset(RecogPageBuffer.lineShapes, 0, sizeof RecogPageBuffer.lineShapes);
        ReadingSettings = savedSettings_;
        RecogState = RecogStateRecord{};
        PageStoreTest::TearDown();
    }

    // Opens the page image and reads it into the score at page position `target` (from 1); true when
    // the page was read.
    bool ReadInto(const std::string& tiff, int32_t target) {
        const int32_t before = PageTable.count;
        OpenDocumentsRequest({U16(tiff)});
        if (PageTable.count != before + 1)
            return false;
        PageRecord& page = PageTable.records[before];
        page.state = kPageUnread;
        page.position = 0;
        page.flags = (page.flags & ~kPageQueuePosition) | kPageSelected | kPageQueued |
                     (static_cast<uint32_t>(target) << 16);
        ReadQueue_StartNext();
        Reading_RunUntilIdle();
        return PageTable.records[before].state >= kPageRead;
    }

    // Score page p's (from 1) part of a slot, its page break not included.
    static std::vector<uint8_t> PagePart(int32_t p, int slot) {
        const uint8_t* base = ScoreStreamTable.base[slot];
        const int32_t start = PageStartTable.rows[p - 1][slot];
        const int32_t end =
            p < PageStartTable.pageCount ? PageStartTable.rows[p][slot] : ScoreStreamTable.used[slot] - 1;
        if (base == nullptr || start < 0 || end <= start)
            return {};
        return std::vector<uint8_t>(base + start, base + end - 1);
    }

    // The systems of a page part; a damaged item ends the walk with a failure.
    static std::vector<System> Systems(const std::vector<uint8_t>& part) {
        std::vector<System> systems(1, System(1));
        const int32_t used = static_cast<int32_t>(part.size());
        for (int32_t pos = 0; pos < used;) {
            const int32_t length = ScoreStream_ItemLength(part.data(), used, pos);
            if (length <= 0) {
                ADD_FAILURE() << "damaged item at " << pos;
                break;
            }
            const uint8_t* item = part.data() + pos;
            if (item[0] == kEndOfSystem) {
                systems.back().back().closing = -1;
                systems.emplace_back(1);
            } else if (ScoreItem_Kind(item) == kItemBar && BarItem_IsBarLine(BarItem_Code(item))) {
                systems.back().back().closing = BarItem_Code(item);
                systems.back().emplace_back();
            } else {
                systems.back().back().items.emplace_back(item, item + length);
            }
            pos += length;
        }
        // Nothing may follow the last system's end.
        EXPECT_TRUE(systems.back().size() == 1 && systems.back()[0].items.empty());
        systems.pop_back();
        return systems;
    }

    ReadingSettingsRecord savedSettings_;
    StaveServiceState savedStaveServices_;
};

// The chord and rest items of each bar of a slot's page part, system after system; every chord's first
// byte goes to `heads` and every item's kind to `kinds`.
std::vector<int> ItemsPerBar(const std::vector<System>& systems, std::vector<uint8_t>* heads = nullptr) {
    std::vector<int> counts;
    for (const System& system : systems) {
        for (const Bar& bar : system) {
            if (bar.closing < 0)
                continue;  // what follows the system's last bar line
            int n = 0;
            for (const auto& item : bar.items) {
                const int kind = ScoreItem_Kind(item.data());
                if (kind == kItemChord || kind == kItemRest)
                    ++n;
                if (kind == kItemChord && heads != nullptr)
                    heads->push_back(item[0]);
            }
            counts.push_back(n);
        }
    }
    return counts;
}

int GroupStarts(const std::vector<System>& systems) {
    int starts = 0;
    for (const System& system : systems) {
        if (!system.empty() && !system[0].items.empty() && system[0].items[0][0] == 0x87)
            ++starts;
    }
    return starts;
}

std::vector<int> BarLines(const std::vector<System>& systems) {
    std::vector<int> codes;
    for (const System& system : systems) {
        for (const Bar& bar : system) {
            if (bar.closing >= 0)
                codes.push_back(bar.closing);
        }
    }
    return codes;
}

// Four systems of crotchets, one a bar, 27 bars, with the last bar line heavy: the page becomes the
// empty score's first page, its stave the score's one stave slot.
TEST_F(RealPageWriting, APageOfSingleNotesBecomesTheEmptyScoresFirstPage) {
    ASSERT_TRUE(ReadInto(Page("engine/staves/tests/data/01a.tif"), 1));
    ASSERT_EQ(PageStartTable.pageCount, 1);
    // A4 at 300 dpi in tenths of a millimetre.
    EXPECT_EQ(ScorePages.pageWidth, 2099);
    EXPECT_EQ(ScorePages.pageHeight, 2970);
    EXPECT_EQ(MainPageBuffer.streamCount, 2);

    const std::vector<System> systems = Systems(PagePart(1, 1));
    ASSERT_EQ(systems.size(), 4u);
    EXPECT_EQ(GroupStarts(systems), 4);
    std::vector<uint8_t> heads;
    std::vector<int> perBar = ItemsPerBar(systems, &heads);
    ASSERT_EQ(perBar.size(), 27u);
    // Every bar holds its four crotchets and nothing else: no head is read inside an accidental, not even in
    // the last bar's bracketed ones.
    EXPECT_EQ(perBar, std::vector<int>(27, 4));
    EXPECT_EQ(heads.size(), 108u);
    EXPECT_EQ(std::count(heads.begin(), heads.end(), uint8_t{0x0C}), 108);  // one head each
    const std::vector<int> bars = BarLines(systems);
    ASSERT_EQ(bars.size(), 27u);
    EXPECT_EQ(std::string(BarLine_StyleName(bars.back())), "light-heavy");
    EXPECT_EQ(std::vector<int>(bars.begin(), bars.end() - 1), std::vector<int>(26, kBarCodeNormal));
    // The page part ends with its page break, the stream with its end.
    const int32_t used = ScoreStreamTable.used[1];
    ASSERT_GE(used, 2);
    EXPECT_EQ(ScoreStreamTable.base[1][used - 2], kPageBreak);
    EXPECT_EQ(ScoreStreamTable.base[1][used - 1], kEndOfStream);
    // A slot no stave uses still closes each system.
    EXPECT_EQ(PagePart(1, 2), std::vector<uint8_t>(4, kEndOfSystem));
}

// A piano staff of one semibreve a stave, then chords of three heads appended after it, then chords of
// two heads inserted in front of both: every old page start of every slot moves by the new page's part.
TEST_F(RealPageWriting, ChordPagesAreAppendedAndInsertedAsTheirBarsHoldThem) {
    ASSERT_TRUE(ReadInto(Page("engine/symbols/tests/data/43a.tif"), 1));
    for (int slot : {1, 2}) {
        std::vector<uint8_t> heads;
        const std::vector<System> systems = Systems(PagePart(1, slot));
        EXPECT_EQ(systems.size(), 1u) << slot;
        EXPECT_EQ(ItemsPerBar(systems, &heads), std::vector<int>{1}) << slot;
        EXPECT_EQ(heads, std::vector<uint8_t>{0x0C}) << slot;
    }

    ASSERT_TRUE(ReadInto(Page("stages/heads/tests/data/21c.tif"), 2));
    {
        std::vector<uint8_t> heads;
        const std::vector<System> systems = Systems(PagePart(2, 1));
        EXPECT_EQ(systems.size(), 1u);
        EXPECT_EQ(ItemsPerBar(systems, &heads), (std::vector<int>{4, 3}));
        EXPECT_EQ(heads, std::vector<uint8_t>(7, 0x1C));  // three heads each
    }

    int32_t oldStarts[2][kStreamSlots];
    for (int32_t p = 0; p < 2; ++p)
        std::copy(PageStartTable.rows[p], PageStartTable.rows[p] + kStreamSlots, oldStarts[p]);
    ASSERT_TRUE(ReadInto(Page("stages/heads/tests/data/21b.tif"), 1));
    ASSERT_EQ(PageStartTable.pageCount, 3);
    {
        std::vector<uint8_t> heads;
        const std::vector<System> systems = Systems(PagePart(1, 1));
        EXPECT_EQ(systems.size(), 1u);
        EXPECT_EQ(ItemsPerBar(systems, &heads), (std::vector<int>{4, 4, 4}));
        EXPECT_EQ(heads, std::vector<uint8_t>(12, 0x14));  // two heads each
    }
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        const int32_t part = PageStartTable.rows[1][slot];
        EXPECT_EQ(static_cast<size_t>(part), PagePart(1, slot).size() + 1) << slot;
        for (int32_t p = 0; p < 2; ++p)
            EXPECT_EQ(PageStartTable.rows[p + 1][slot], oldStarts[p][slot] + part) << slot << " page " << p;
    }
    // The old pages kept their items.
    EXPECT_EQ(ItemsPerBar(Systems(PagePart(2, 2))), std::vector<int>{1});
    EXPECT_EQ(ItemsPerBar(Systems(PagePart(3, 1))), (std::vector<int>{4, 3}));
}

}  // namespace
