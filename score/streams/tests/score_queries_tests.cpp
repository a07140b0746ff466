// Bar numbers at positions (pickup bars, start repeats, code-9 bar lines, systems counted in another
// stave, multi-bar rests), the page of an offset and of a bar, the bars of the current page, and which
// stave lines of a page show their stave for the first time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "score/streams/page_start_table.h"
#include "score/streams/score_queries.h"
#include "view/stave_line_list.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kBar = 0x00;
constexpr uint8_t kRepeat = 0x10;
constexpr uint8_t kCode9 = 0x48;

Bytes Chord() {
    return {0x04, 0, 0, 0, 0};
}
Bytes Rest() {
    return {0x55, 0x00};
}
Bytes MultiRest(int bars) {
    return {static_cast<uint8_t>(0x05 | 0x08 | ((bars & 0xF) << 4)),
            static_cast<uint8_t>((bars >> 4) & 0x3F)};
}
// 4/4 with the pickup flag.
Bytes PickupTime() {
    return {static_cast<uint8_t>((4 << 3) | 3), 0x05 | 0x08};
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}
Bytes B(uint8_t byte) {
    return {byte};
}

class ScoreQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = StreamVersion();
        SetStreamVersion(kStreamVersionCurrent);
        Clear();
        PageStartTable = {};
        PageStartTable.pageCount = 1;
        PageStartTable.currentPage = 1;
        StaveLineList = {};
        MainPageBuffer.streamCount = 0;
        MainPageBuffer.staveCount = 0;
        std::memset(MainPageBuffer.staveNames, 0, sizeof MainPageBuffer.staveNames);
        std::memset(MainPageBuffer.tablatureFlags, 0, sizeof MainPageBuffer.tablatureFlags);
        std::memset(MainPageBuffer.staveLineCounts, 0, sizeof MainPageBuffer.staveLineCounts);
    }
    void TearDown() override {
        Clear();
        PageStartTable = {};
        StaveLineList = {};
        SetStreamVersion(saved_);
    }

    static void Clear() {
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            ScoreStream_Free(slot);
            ScoreStreamTable.used[slot] = 0;
        }
    }

    // Puts the streams into slots 1, 2, ...; slot 0 stays empty.
    static void SetStaves(const std::vector<Bytes>& staves) {
        for (size_t i = 0; i < staves.size(); ++i) {
            const int slot = static_cast<int>(i) + 1;
            ASSERT_TRUE(ScoreStream_Reserve(slot, static_cast<int32_t>(staves[i].size()) + 1));
            if (!staves[i].empty()) {
                std::memcpy(ScoreStreamTable.base[slot], staves[i].data(), staves[i].size());
            }
            ScoreStreamTable.used[slot] = static_cast<int32_t>(staves[i].size());
        }
        MainPageBuffer.streamCount = static_cast<int32_t>(staves.size()) + 1;
    }

    static void SetLines(const std::vector<int>& slots) {
        StaveLineList.count = static_cast<int32_t>(slots.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            StaveLineList.slots[i] = slots[i];
        }
        MainPageBuffer.staveCount = static_cast<int32_t>(slots.size());
    }

    static void Name(int slot, const char16_t* name) {
        std::memset(MainPageBuffer.staveNames[slot], 0, sizeof MainPageBuffer.staveNames[slot]);
        std::memcpy(MainPageBuffer.staveNames[slot], name, std::char_traits<char16_t>::length(name) * 2);
    }

    uint8_t saved_ = kStreamVersionCurrent;
};

TEST_F(ScoreQueriesTest, PickupBarHasNoNumberOnlyInVariantZero) {
    // time(0) chord(2) bar(7) chord(8) bar(13) chord(14) end(19)
    SetStaves({Join(
        {PickupTime(), Chord(), B(kBar), Chord(), B(kBar), Chord(), B(kEndOfSystem), B(kEndOfStream)})});
    EXPECT_EQ(LocateItemInBar(1, 2, nullptr, 0), 1);
    EXPECT_EQ(LocateItemInBar(1, 8, nullptr, 0), 1);
    EXPECT_EQ(LocateItemInBar(1, 14, nullptr, 0), 2);
    EXPECT_EQ(LocateItemInBar(1, 8, nullptr, 1), 2);
    EXPECT_EQ(LocateItemInBar(1, 14, nullptr, 1), 3);
}

TEST_F(ScoreQueriesTest, BarLineRulesWithinOneStave) {
    struct Case {
        const char* what;
        Bytes stream;
        int32_t offset;
        int32_t bar;
    };
    const Case cases[] = {
        // chord(0) bar(5) end(6) repeat(7) chord(8) bar(13) chord(14)
        {"start repeat opening a system",
         Join({Chord(), B(kBar), B(kEndOfSystem), B(kRepeat), Chord(), B(kBar), Chord()}), 8, 2},
        {"bar line after the opening repeat",
         Join({Chord(), B(kBar), B(kEndOfSystem), B(kRepeat), Chord(), B(kBar), Chord()}), 14, 3},
        // chord(0) repeat(5) chord(6)
        {"start repeat after music", Join({Chord(), B(kRepeat), Chord()}), 6, 2},
        // chord(0) code9(5) chord(6)
        {"code-9 bar line", Join({Chord(), B(kCode9), Chord()}), 6, 1},
        // multi-rest(0) bar(2) chord(3)
        {"multi-bar rest of 8", Join({MultiRest(8), B(kBar), Chord()}), 3, 9},
        // rest(0) bar(2) rest(3)
        {"single rests", Join({Rest(), B(kBar), Rest()}), 3, 2},
        {"offset beyond the stream", Join({Chord(), B(kBar), Chord()}), 500, 2},
        {"negative offset", Join({Chord(), B(kBar), Chord()}), -1, 1},
        {"empty stream", Bytes{}, 0, 1},
    };
    for (const Case& c : cases) {
        Clear();
        SetStaves({c.stream});
        EXPECT_EQ(LocateItemInBar(1, c.offset, nullptr, 0), c.bar) << c.what;
    }
}

TEST_F(ScoreQueriesTest, SystemWithoutBarLinesTakesItsBarsFromAnotherStave) {
    // Stave 1 has no bar line in its first system; stave 2 has two there, one of them code 9.
    // stave 1: chord(0) end(5) chord(6) bar(11) chord(12) end(17)
    const Bytes stave1 = Join({Chord(), B(kEndOfSystem), Chord(), B(kBar), Chord(), B(kEndOfSystem)});
    const Bytes stave2 = Join(
        {Chord(), B(kBar), Chord(), B(kBar), Chord(), B(kCode9), B(kEndOfSystem), Chord(), B(kEndOfSystem)});
    SetStaves({stave1, stave2});
    EXPECT_EQ(LocateItemInBar(1, 0, nullptr, 0), 1);
    EXPECT_EQ(LocateItemInBar(1, 6, nullptr, 0), 3);
    EXPECT_EQ(LocateItemInBar(1, 12, nullptr, 0), 4);

    // With every other stave empty in that system the system adds nothing.
    Clear();
    SetStaves({stave1, Join({B(kEndOfSystem), Chord(), B(kEndOfSystem)})});
    EXPECT_EQ(LocateItemInBar(1, 6, nullptr, 0), 1);
}

TEST_F(ScoreQueriesTest, LocateBarFindsTheFirstStaveWithContentInTheSystem) {
    // stave 1: end(0) chord(1) end(6) end(7)
    const Bytes stave1 = Join({B(kEndOfSystem), Chord(), B(kEndOfSystem), B(kEndOfSystem)});
    // stave 2 leaves out system 0 (page break and end) and system 2.
    const Bytes stave2 = Join({B(kPageBreak), B(kEndOfSystem), Chord(), B(kEndOfSystem), B(kEndOfSystem)});
    // stave 3: page break then music in system 0; music in system 2 after a page break.
    const Bytes stave3 = Join({B(kPageBreak), Chord(), B(kEndOfSystem), Chord(), B(kEndOfSystem),
                               B(kPageBreak), Chord(), B(kEndOfSystem)});
    SetStaves({stave1, stave2, stave3});
    const ScoreStream* bases = ScoreStreamTable.base;
    const int32_t* used = ScoreStreamTable.used;
    int32_t slot = -1;
    int32_t offset = -1;

    ASSERT_TRUE(ScoreStream_LocateBar(nullptr, 1, 0, &slot, &offset, nullptr, bases, used));
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(offset, 1);

    ASSERT_TRUE(ScoreStream_LocateBar(nullptr, 1, 6, &slot, &offset, nullptr, bases, used));
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(offset, 2);

    // System 2: stave 2 is empty there, stave 3 starts after its page break.
    ASSERT_TRUE(ScoreStream_LocateBar(nullptr, 1, 7, &slot, &offset, nullptr, bases, used));
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(offset, 14);
    int32_t minimum[kStreamTableEntries] = {};
    minimum[3] = 16;
    ASSERT_TRUE(ScoreStream_LocateBar(nullptr, 1, 7, &slot, &offset, minimum, bases, used));
    EXPECT_EQ(offset, 16);

    // A system beyond every other stave, and a score of one slot, find nothing.
    EXPECT_FALSE(ScoreStream_LocateBar(nullptr, 1, 100, &slot, &offset, nullptr, bases, used));
    MainPageBuffer.streamCount = 1;
    EXPECT_FALSE(ScoreStream_LocateBar(nullptr, 1, 0, &slot, &offset, nullptr, bases, used));
}

TEST_F(ScoreQueriesTest, CountsBarLinesAndSystemsFromThePageStart) {
    // page 1: chord bar end ; page 2 (from 8): chord(8) bar(13) chord(14) bar(19) multi(20) bar(22) end(23)
    // chord(24)
    const Bytes stave = Join({Chord(), B(kBar), B(kEndOfSystem), B(kPageBreak), Chord(), B(kBar), Chord(),
                              B(kCode9), MultiRest(3), B(kBar), B(kEndOfSystem), Chord(), B(kEndOfStream)});
    SetStaves({stave});
    PageStartTable.pageCount = 2;
    PageStartTable.rows[1][1] = 8;
    int32_t lines = -1;
    int32_t systems = -1;
    ASSERT_TRUE(CountBarsToPosition(1, 1, 22, &lines, &systems, nullptr));
    EXPECT_EQ(lines, 5);  // bar, code 9, two extra bars of the rest, bar
    EXPECT_EQ(systems, 0);
    ASSERT_TRUE(CountBarsToPosition(1, 1, 24, &lines, &systems, nullptr));
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(systems, 1);
    EXPECT_FALSE(CountBarsToPosition(1, 1, 3, &lines, &systems, nullptr));
    EXPECT_FALSE(CountBarsToPosition(1, 9, 3, &lines, &systems, nullptr));
}

TEST_F(ScoreQueriesTest, OffsetOfBarAndPageOfBar) {
    // page 1: chord(0) bar(5) chord(6) bar(11) end(12) break(13)
    // page 2: chord(14) bar(19) multi-rest of 4 (20) bar(22) chord(23) bar(28) end(29) end of stream(30)
    const Bytes stave =
        Join({Chord(), B(kBar), Chord(), B(kBar), B(kEndOfSystem), B(kPageBreak), Chord(), B(kBar),
              MultiRest(4), B(kBar), Chord(), B(kBar), B(kEndOfSystem), B(kEndOfStream)});
    SetStaves({stave});
    EXPECT_EQ(ScoreStream_OffsetOfBar(0, 1, nullptr), 0);
    EXPECT_EQ(ScoreStream_OffsetOfBar(1, 1, nullptr), 5);
    EXPECT_EQ(ScoreStream_OffsetOfBar(3, 1, nullptr), 19);
    EXPECT_EQ(ScoreStream_OffsetOfBar(4, 1, nullptr), 20);  // the rest completes bars 4 to 6
    EXPECT_EQ(ScoreStream_OffsetOfBar(7, 1, nullptr), 22);
    EXPECT_EQ(ScoreStream_OffsetOfBar(99, 1, nullptr), static_cast<int32_t>(stave.size()));

    PageStartTable.pageCount = 2;
    PageStartTable.rows[1][1] = 14;
    EXPECT_EQ(PageOfOffset(13, 1), 0);
    EXPECT_EQ(PageOfOffset(14, 1), 1);
    EXPECT_EQ(PageOfBar(0), 1);
    EXPECT_EQ(PageOfBar(2), 1);
    EXPECT_EQ(PageOfBar(3), 2);
    EXPECT_EQ(PageOfBar(500), 2);

    int32_t first = -1;
    int32_t last = -1;
    PageStartTable.currentPage = 1;
    FirstAndLastBarOfPage(&first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    PageStartTable.currentPage = 2;
    FirstAndLastBarOfPage(&first, &last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 7);

    PageStartTable.pageCount = 1;
    EXPECT_EQ(PageOfOffset(100, 1), 0);
}

TEST_F(ScoreQueriesTest, NewStaveLinesOfThePage) {
    // Slot 1 has music on page 1, slot 2 only markers, slot 3 nothing before page 2.
    SetStaves({Join({Chord(), B(kEndOfSystem), B(kPageBreak), Chord(), B(kEndOfSystem)}),
               Join({B(kEndOfSystem), B(kPageBreak), Chord(), B(kEndOfSystem)}),
               Join({B(kEndOfSystem), B(kPageBreak), Chord(), B(kEndOfSystem)})});
    PageStartTable.pageCount = 2;
    PageStartTable.rows[1][1] = 7;
    PageStartTable.rows[1][2] = 2;
    PageStartTable.rows[1][3] = 2;
    SetLines({1, 2, 3, 1});

    PageStartTable.currentPage = 1;
    EXPECT_TRUE(IsStaffEmpty(0));
    EXPECT_TRUE(IsStaffEmpty(1));
    EXPECT_FALSE(IsStaffEmpty(3));  // its slot was shown on line 1

    PageStartTable.currentPage = 2;
    EXPECT_FALSE(IsStaffEmpty(0));
    EXPECT_TRUE(IsStaffEmpty(1));
    EXPECT_TRUE(IsStaffEmpty(2));
    EXPECT_FALSE(IsStaffEmpty(3));
    EXPECT_FALSE(IsStaffEmpty(4));
    EXPECT_FALSE(IsStaffEmpty(-1));

    // Lines 1 and 2 form a group (same name, kind and line count) and are both new; line 0 joins them
    // only when it shares their name, and it is not new; line 3 shows another stave.
    Name(1, u"Violin");
    Name(2, u"Piano");
    Name(3, u"Piano");
    MainPageBuffer.staveLineCounts[1] = MainPageBuffer.staveLineCounts[2] =
        MainPageBuffer.staveLineCounts[3] = 5;
    EXPECT_TRUE(IsStaffGroupEmpty(1, nullptr));
    EXPECT_TRUE(IsStaffGroupEmpty(2, nullptr));
    Name(1, u"Piano");
    EXPECT_FALSE(IsStaffGroupEmpty(2, nullptr));
    Name(1, u"Violin");
    MainPageBuffer.tablatureFlags[3] = 1;
    EXPECT_TRUE(IsStaffGroupEmpty(1, nullptr));
}

TEST_F(ScoreQueriesTest, DamagedStreamEndsTheWalk) {
    // A chord whose noteheads run past the used length: the walk stops before it.
    Bytes stave = Join({Chord(), B(kBar), Chord(), B(kBar)});
    stave.push_back(0x04 | (31 << 3));
    stave.push_back(0);
    SetStaves({stave});
    EXPECT_EQ(LocateItemInBar(1, 100, nullptr, 0), 3);
    EXPECT_EQ(ScoreStream_OffsetOfBar(5, 1, nullptr), static_cast<int32_t>(stave.size()));
    EXPECT_EQ(LocateItemInBar(7, 0, nullptr, 0), 1);
    EXPECT_EQ(LocateItemInBar(-3, 0, nullptr, 0), 1);
}

}  // namespace
