// A stave's bar in the recognition stream read into the candidate table and written back: the fields of
// chords, rests, tuplets and texts survive the trip, the page entry's edits reach the items and their
// marks, and a bar that cannot be rewritten keeps its items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "assembly/rhythm/rhythm_search.h"
#include "assembly/rhythm/rhythm_stream.h"
#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "shell/reading_settings.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kSlot = 3;

Bytes Chord(int value, int dots = 0, uint8_t b4 = 0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0,
            Bytes heads = {16}) {
    Bytes c = {static_cast<uint8_t>((heads.size() << 3) | kItemChord),
               static_cast<uint8_t>((value << 2) | (dots << 6) | b1), b2, b3, b4};
    c.insert(c.end(), heads.begin(), heads.end());
    return c;
}
Bytes Rest(int value, int dots = 0, uint8_t b0 = 0, uint8_t b1 = 0) {
    return {static_cast<uint8_t>(kItemRest | (value << 4) | b0), static_cast<uint8_t>(dots | b1)};
}
Bytes Join(std::initializer_list<Bytes> items) {
    Bytes out;
    for (const Bytes& b : items) {
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

struct Bar {
    std::unique_ptr<CandidateTable> table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;
};

class RhythmStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStreamVersion(kStreamVersionCurrent);
        RecogPageBuffer.resolution = MainPageBuffer.resolution = 300;
        RecogPageBuffer.itemCount = 0;
        std::memset(RecogPageBuffer.tablatureFlags, 0, sizeof RecogPageBuffer.tablatureFlags);
        RecogScale.HandwritingPass = false;
        saved = ReadingSettings;
    }
    void TearDown() override {
        StreamBlockRealloc = std::realloc;
        RecogStream_Clear(kSlot);
        RecogPageBuffer.itemCount = 0;
        RecogScale.HandwritingPass = false;
        ReadingSettings = saved;
        SetStreamVersion(kStreamVersionCurrent);
    }

    // The stream: a bar-start item, the bar's items, a closing bar line and the end; one mark per item,
    // each distinct, so that a mark that moves with the wrong item shows.
    void Load(const std::vector<Bytes>& items) {
        Bytes all = {0x00};
        for (const Bytes& b : items) {
            all.insert(all.end(), b.begin(), b.end());
        }
        end = static_cast<int32_t>(all.size());
        all.push_back(0x00);
        all.push_back(kEndOfStream);
        RecogStream_Clear(kSlot);
        ASSERT_TRUE(RecogStream_Reserve(kSlot, static_cast<int32_t>(all.size())));
        std::memcpy(RecogStreamTable.base[kSlot], all.data(), all.size());
        RecogStreamTable.used[kSlot] = static_cast<int32_t>(all.size());
        const int marks = static_cast<int>(items.size()) + 3;
        RecogPageBuffer.itemCount = static_cast<int16_t>(marks);
        for (int i = 0; i < marks; ++i) {
            RecogPageBuffer.itemRects[i] = PageItemRect{10 * i, 10 * i + 8, 200 + i, 230 + i};
            RecogPageBuffer.itemValues[i] = static_cast<float>(i);
        }
    }
    Bytes Stream() const {
        const uint8_t* b = RecogStreamTable.base[kSlot];
        return Bytes(b, b + RecogStreamTable.used[kSlot]);
    }
    std::vector<int32_t> MarkLefts() const {
        std::vector<int32_t> out;
        for (int i = 0; i < RecogPageBuffer.itemCount; ++i) {
            out.push_back(RecogPageBuffer.itemRects[i].left);
        }
        return out;
    }
    Bar Fill() const {
        Bar bar;
        FillCandidateTable(kSlot, 1, end, 1, *bar.table, bar.counts, &bar.rows);
        return bar;
    }

    int32_t end = 0;
    ReadingSettingsRecord saved;
};

TEST_F(RhythmStreamTest, FillReadsChordAndRestFields) {
    Load({Chord(3, 1, 0xC0 | 0x20 | 0x08, 0x02, 0x10 | 0x04, 0x80, {14, 21, 17}),  // beamed start, down
          Chord(3, 0, 0x40 | 0x04, 0x01, 0x08),  // with the previous, joined, untimed, forced down
          Rest(4, 1, 0, 0x20 | 0x10 | 0x80),     // voice 2, marked, protected
          Rest(0, 0, 0x08 | 0x30, 0x01),         // a multi-bar rest of 19 bars
          Chord(8, 0, 0x40 | 0x80)});            // a breve: its beam bits are not read
    const Bar bar = Fill();
    ASSERT_EQ(bar.rows, 4);
    EXPECT_EQ(bar.counts[0], 2);
    const CandidateRecord& a = bar.table->rows[0][0];
    EXPECT_EQ(a.valueCode, 3);
    EXPECT_EQ(a.dots, 1);
    EXPECT_EQ(a.ticks, 96);
    EXPECT_EQ(a.voice, 1);
    EXPECT_EQ(a.flags, kCandChord | kCandShortChord | kCandHeld | kCandBeamed | kCandStemSide | kCandLoose |
                           kCandProtected);
    EXPECT_EQ(a.lowestHead, 14);
    EXPECT_EQ(a.highestHead, 21);
    EXPECT_EQ(a.forcedStem, 1);
    EXPECT_EQ(a.left, 201);  // the mark's third and fourth values
    EXPECT_EQ(a.right, 231);
    EXPECT_EQ(a.width, 8);  // across the page, from the mark's first two values
    const CandidateRecord& b = bar.table->rows[0][1];
    EXPECT_EQ(b.flags, kCandChord | kCandShortChord | kCandUntimed | kCandBeamed | kCandJoined);
    EXPECT_EQ(b.forcedStem, -1);
    const CandidateRecord& rest = bar.table->rows[1][0];
    EXPECT_EQ(rest.voice, 2);
    EXPECT_EQ(rest.flags, kCandRestMark | kCandProtected);
    EXPECT_EQ(rest.ticks, 192);
    EXPECT_EQ(rest.lowestHead, 32);
    EXPECT_EQ(rest.highestHead, 0);
    const CandidateRecord& multi = bar.table->rows[2][0];
    EXPECT_EQ(multi.valueCode, 8);
    EXPECT_EQ(multi.ticks, 0);
    EXPECT_EQ(bar.table->rows[3][0].flags, kCandChord);
}

TEST_F(RhythmStreamTest, FillPlacesTupletsAndTexts) {
    Load({{0x86, 0x20, 0x00, 0x83, 0x0F},
          Chord(4),
          Chord(4),
          {0x7F, 2, 0, 0x33, 0x44},  // a short text: its missing bytes read 0
          Chord(4),
          {0x0F, 1, 0, 'p'},  // a text of sub-kind 1 marks the chord before it
          {0x7F, 5, 0, 1, 2, 3, 4, 5},
          {0x00},  // a bar line forgets the pending mark; the text still goes to the next event
          Chord(4)});
    const Bar bar = Fill();
    ASSERT_EQ(bar.rows, 4);
    const CandidateRecord& first = bar.table->rows[0][0];
    EXPECT_EQ(first.tupletCount, 3);
    EXPECT_EQ(first.tupletUnit, 15);
    EXPECT_EQ(first.tupletSpan, 32);
    EXPECT_EQ(first.tupletFlags, 1);
    EXPECT_EQ(first.tupletMark[0], 10);  // the tuplet item's own mark
    EXPECT_EQ(bar.table->rows[1][0].tupletCount, 0);
    EXPECT_EQ(bar.table->rows[1][0].tupletSpan, 32);
    const CandidateRecord& third = bar.table->rows[2][0];
    EXPECT_EQ(third.textFlags, kCandTextAttached | kCandTextPending);
    EXPECT_EQ(Bytes(third.text, third.text + 5), (Bytes{0x33, 0x44, 0, 0, 0}));
    EXPECT_EQ(third.textMark[0], 40);
    EXPECT_NE(third.flags & kCandHasText, 0);
    const CandidateRecord& fourth = bar.table->rows[3][0];
    EXPECT_EQ(Bytes(fourth.text, fourth.text + 5), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(fourth.flags & kCandHasText, 0);
}

TEST_F(RhythmStreamTest, FillRowsFollowTheWithPreviousBit) {
    // Five events sounding together: the fifth moves on to a row of its own.
    std::vector<Bytes> items = {Chord(5)};
    for (int i = 0; i < 4; ++i) {
        items.push_back(Chord(5, 0, 0, 0x01));
    }
    items.push_back(Rest(5, 0, 0x80));
    Load(items);
    const Bar bar = Fill();
    EXPECT_EQ(bar.rows, 2);
    EXPECT_EQ(bar.counts[0], 4);
    EXPECT_EQ(bar.counts[1], 2);
}

TEST_F(RhythmStreamTest, UnchangedTableWritesTheSameBar) {
    const std::vector<Bytes> items = {
        {0x87, 4, 0, 1, 2, 3, 4},  // the stave-group start: stays at the group's start
        {0x01, 0x00},              // a clef
        {0x86, 0x20, 0x40, 0x03, 0x0F},
        Chord(4, 0, 0x40 | 0x80 | 0x08, 0, 0, 0, {14, 18}),
        Chord(4, 0, 0x40 | 0x08),
        Rest(5, 0, 0, 0x40),
        {0x0E, 2, 0x80, 1, 2},  // a slur: in the voice of the next event
        {0x7F, 5, 0, 9, 8, 7, 6, 5},
        Chord(5, 1, 0x20 | 0x10, 0x02),
        Rest(0, 0, 0x08 | 0x20, 0xC0),
        {0x97, 7, 0, 1, 2, 3, 4, 5, 6, 7},  // a hairpin: too long for a record, it stays as it is
    };
    Load(items);
    const Bytes before = Stream();
    const std::vector<int32_t> marks = MarkLefts();
    Bar bar = Fill();
    EXPECT_EQ(WriteBackCandidates(kSlot, 1, end, 1, *bar.table, bar.counts, bar.rows, false), end);
    // Read and written again, the bar stands as it stood: the text stays in front of its event.
    EXPECT_EQ(Stream(), before);
    EXPECT_EQ(MarkLefts(), marks);
    bar = Fill();
    EXPECT_EQ(bar.table->rows[3][0].text[0], 9);
    EXPECT_EQ(bar.table->rows[0][0].textFlags, 0);
}

TEST_F(RhythmStreamTest, PageEntryTakesOneDotOffAndClearsProtection) {
    // 4/4: a protected dotted minim and a dotted crotchet, one dotted crotchet too long.
    Load({Chord(6, 1, 0, 0x02), Chord(5, 1)});
    const Bytes before = Stream();
    EXPECT_EQ(BestCombinationForPage(kSlot, 1, end, 1, 4, 5, kSlot), end);
    Bytes expected = before;
    expected[2] = static_cast<uint8_t>((6 << 2) | (1 << 6));
    expected[8] = static_cast<uint8_t>(5 << 2);
    EXPECT_EQ(Stream(), expected);
    const Bar bar = Fill();
    int32_t times[kVoiceCount];
    VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, nullptr);
    EXPECT_EQ(times[0], 1024);
}

TEST_F(RhythmStreamTest, PageEntryLeavesAFullBarAsItIs) {
    // Two voices that each fill 3/4: a dotted minim with its stem up, three crotchets with theirs down.
    Load({Chord(6, 1, 0x00, 0, 0, 0, {20}), Chord(5, 0, 0x28, 0x01, 0, 0, {12}),
          Chord(5, 0, 0x28, 0, 0, 0, {12}), Chord(5, 0, 0x28, 0, 0, 0, {12})});
    const Bytes before = Stream();
    EXPECT_EQ(BestCombinationForPage(kSlot, 1, end, 1, 3, 5, kSlot), end);
    EXPECT_EQ(Stream(), before);
    EXPECT_EQ(RecogPageBuffer.itemCount, 7);
}

TEST_F(RhythmStreamTest, AnEmptyBarIsWrittenBackEmpty) {
    Load({});
    const Bytes before = Stream();
    EXPECT_EQ(BestCombinationForPage(kSlot, 1, end, 1, 4, 4, kSlot), end);
    EXPECT_EQ(CombineCandidateRows(kSlot, 1, end, 1, 4, 4, kSlot), end);
    Bar bar = Fill();
    EXPECT_EQ(WriteBackCandidates(kSlot, 1, end, 1, *bar.table, bar.counts, bar.rows, false), end);
    EXPECT_EQ(Stream(), before);
}

TEST_F(RhythmStreamTest, PageEntryWithoutTimeSignatureOnlyAssignsVoices) {
    Load({Chord(6, 1, 0x18, 0x02), Chord(5, 1, 0x18)});
    const Bytes before = Stream();
    EXPECT_EQ(BestCombinationForPage(kSlot, 1, end, 1, -1, -1, kSlot), end);
    Bytes expected = before;
    expected[2] &= static_cast<uint8_t>(~0x02);  // protection goes; dots and values stay
    expected[5] = expected[11] = 0;              // one voice: voice 0
    EXPECT_EQ(Stream(), expected);
}

TEST_F(RhythmStreamTest, PageEntryInsertsTheTripletItemAndItsMark) {
    // Three beamed eighths then three crotchets in 4/4: the eighths are a triplet.
    Load({Chord(4, 0, 0xC0), Chord(4, 0, 0x40), Chord(4, 0, 0x40), Chord(5), Chord(5), Chord(5)});
    const int32_t newEnd = BestCombinationForPage(kSlot, 1, end, 1, 4, 5, kSlot);
    ASSERT_EQ(newEnd, end + 5);
    const Bytes s = Stream();
    EXPECT_EQ(Bytes(s.begin() + 1, s.begin() + 6), (Bytes{0x86, 0x20, 0x00, 0x83, 0x0F}));
    EXPECT_EQ(Bytes(s.begin() + 6, s.begin() + 12), Chord(4, 0, 0xC0));
    ASSERT_EQ(RecogPageBuffer.itemCount, 10);
    // The tuplet's mark: the first eighth's, placed above (stem up, head on the middle line): its top
    // less 300/8 and 300/16.
    const PageItemRect& m = RecogPageBuffer.itemRects[1];
    EXPECT_EQ(m.left, 10);
    EXPECT_EQ(m.top, 201 - 37 - 18);
    EXPECT_EQ(m.bottom, 201 - 37 - 18);
    EXPECT_EQ(RecogPageBuffer.itemRects[2].left, 10);
    EXPECT_EQ(RecogPageBuffer.itemRects[9].left, 80);  // the stream's last marks moved up by one
}

// Five crotchets in 4/4, one line of music whose last two stems turn down (the stages gave them voice 1):
// read as one voice the bar takes a crotchet triplet, where the spacing puts it, on the last three.
TEST_F(RhythmStreamTest, PageEntryReadsOneLineWithTurningStemsAsOneVoice) {
    Load({Chord(5), Chord(5), Chord(5), Chord(5, 0, 0x28), Chord(5, 0, 0x28)});
    const int32_t columns[5] = {474, 856, 1313, 1651, 2002};
    for (int i = 0; i < 5; ++i) {
        RecogPageBuffer.itemRects[1 + i].left = columns[i] - 13;
        RecogPageBuffer.itemRects[1 + i].right = columns[i] + 13;
    }
    const int32_t newEnd = BestCombinationForPage(kSlot, 1, end, 1, 4, 5, kSlot);
    ASSERT_EQ(newEnd, end + 5);
    const Bytes s = Stream();
    EXPECT_EQ(Join({{0x00},
                    Chord(5),
                    Chord(5),
                    {0x86, 0x40, 0x00, 0x83, 0x1F},
                    Chord(5),
                    Chord(5, 0, 0x20),
                    Chord(5, 0, 0x20),
                    {0x00, kEndOfStream}}),
              s);
    Bar bar;
    FillCandidateTable(kSlot, 1, newEnd, 1, *bar.table, bar.counts, &bar.rows);
    int32_t times[kVoiceCount];
    VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, nullptr);
    EXPECT_EQ(times[0], 1024);
    EXPECT_EQ(times[1], 0);

    // Where one voice cannot fill the bar (three minims) the stages' voices stay, as the voice assignment
    // leaves them.
    Load({Chord(6), Chord(6), Chord(6, 0, 0x28)});
    const Bytes before = Stream();
    EXPECT_EQ(BestCombinationForPage(kSlot, 1, end, 1, 4, 5, kSlot), end);
    EXPECT_EQ(Stream(), before);
}

TEST_F(RhythmStreamTest, DroppedEventLeavesWithItsMark) {
    Load({Chord(5), Rest(5), Chord(5)});
    Bar bar = Fill();
    bar.table->rows[1][0].voice = kDroppedVoice;
    EXPECT_EQ(WriteBackCandidates(kSlot, 1, end, 1, *bar.table, bar.counts, bar.rows, false), end - 2);
    EXPECT_EQ(Stream(), Join({{0x00}, Chord(5), Chord(5), {0x00, kEndOfStream}}));
    EXPECT_EQ(MarkLefts(), (std::vector<int32_t>{0, 10, 30, 40, 50}));

    // A bar without mark entries: positions read 0 and the page's marks are not touched.
    Load({Chord(5), Rest(5), Chord(5)});
    Bar unmarked;
    FillCandidateTable(kSlot, 1, end, -1, *unmarked.table, unmarked.counts, &unmarked.rows);
    EXPECT_EQ(unmarked.table->rows[0][0].left, 0);
    unmarked.table->rows[1][0].voice = kDroppedVoice;
    EXPECT_EQ(WriteBackCandidates(kSlot, 1, end, -1, *unmarked.table, unmarked.counts, unmarked.rows, false),
              end - 2);
    EXPECT_EQ(MarkLefts(), (std::vector<int32_t>{0, 10, 20, 30, 40, 50}));
}

// A semibreve and, in the second voice, a crotchet that stands a quarter of the way to the bar line with
// no rest before it: a hidden crotchet rest of the second voice, sounding with the semibreve, starts it
// there, and takes the semibreve's mark.
TEST_F(RhythmStreamTest, PageEntryStartsALateVoiceWithAHiddenRest) {
    const Bytes whole = Chord(7);
    const Bytes late = Chord(5, 0, 0x08 | 0x20, 0x02);  // voice 1, stem down
    Load({whole, late});
    const int32_t columns[3] = {835, 968, 1400};  // the two chords and the closing bar line
    for (int i = 0; i < 3; ++i) {
        RecogPageBuffer.itemRects[1 + i].left = columns[i] - 13;
        RecogPageBuffer.itemRects[1 + i].right = columns[i] + 13;
    }
    const int32_t newEnd = BestCombinationForPage(kSlot, 1, end, 1, 4, 5, kSlot);
    ASSERT_EQ(newEnd, end + 2);
    Bytes settled = late;
    settled[1] &= static_cast<uint8_t>(~0x02);  // protection goes
    EXPECT_EQ(Stream(), Join({{0x00}, whole, Rest(5, 0, 0x80, 0x40 | 0x20), settled, {0x00, kEndOfStream}}));
    ASSERT_EQ(RecogPageBuffer.itemCount, 6);
    EXPECT_EQ(RecogPageBuffer.itemRects[2].left, 835 - 13);
    EXPECT_EQ(RecogPageBuffer.itemRects[3].left, 968 - 13);
}

TEST_F(RhythmStreamTest, FailureLeavesTheBarAsItWas) {
    Load({Chord(4, 0, 0xC0), Chord(4, 0, 0x40), Chord(4, 0, 0x40), Chord(5), Chord(5), Chord(5)});
    const Bytes before = Stream();
    Bar bar = Fill();
    ApplyTuplet(bar.table->rows[0][0], 3, 16, 32, 2, true);
    struct Case {
        const char* name;
        bool markTableFull;
        bool noMemory;
    };
    for (const Case& c : {Case{"mark table full", true, false}, Case{"stream cannot grow", false, true}}) {
        SCOPED_TRACE(c.name);
        Load({Chord(4, 0, 0xC0), Chord(4, 0, 0x40), Chord(4, 0, 0x40), Chord(5), Chord(5), Chord(5)});
        if (c.markTableFull) {
            RecogPageBuffer.itemCount = kLayoutMarkLimit;
        }
        if (c.noMemory) {
            StreamBlockRealloc = [](void*, size_t) -> void* { return nullptr; };
        }
        const int16_t count = RecogPageBuffer.itemCount;
        EXPECT_EQ(WriteBackCandidates(kSlot, 1, end, 1, *bar.table, bar.counts, bar.rows, true), end);
        StreamBlockRealloc = std::realloc;
        EXPECT_EQ(Stream(), before);
        EXPECT_EQ(RecogPageBuffer.itemCount, count);
    }
}

TEST_F(RhythmStreamTest, ItemsBeyondRow256AreUntouched) {
    std::vector<Bytes> items;
    for (int i = 0; i < kCandidateRows; ++i) {
        items.push_back(Chord(5, 0, 0, 0x02));
    }
    items.push_back({0x86, 0x20, 0x00, 0x83, 0x0F});
    items.push_back(Chord(5, 0, 0, 0x02));
    Load(items);
    Bar bar = Fill();
    ASSERT_EQ(bar.rows, kCandidateRows);
    const Bytes before = Stream();
    const int32_t count = RecogPageBuffer.itemCount;
    EXPECT_EQ(WriteBackCandidates(kSlot, 1, end, 1, *bar.table, bar.counts, bar.rows, true), end);
    const Bytes after = Stream();
    const size_t tail = 1 + 6 * kCandidateRows;
    EXPECT_EQ(Bytes(after.begin() + static_cast<long>(tail), after.end()),
              Bytes(before.begin() + static_cast<long>(tail), before.end()));
    EXPECT_EQ(after[2], 5 << 2);  // the rows read lose their protection
    EXPECT_EQ(RecogPageBuffer.itemCount, count);
}

TEST_F(RhythmStreamTest, DamagedBarsChangeNothingOutsideThemselves) {
    const std::vector<std::vector<Bytes>> bars = {
        {{0x86, 0x20, 0x00, 0x00, 0x0F}, Chord(4), Chord(4)},  // a tuplet of count 0
        {Chord(5), {0x7F, 200, 0, 1}},                         // a text running past the bar's end
        {Chord(5), {static_cast<uint8_t>((31 << 3) | kItemChord), 0x14, 0, 0, 0}},  // heads past the end
    };
    for (const auto& items : bars) {
        Load(items);
        const Bytes before = Stream();
        RecogStreamTable.used[kSlot] = end;  // nothing after the bar: an overlong item reaches past it
        Bar bar = Fill();
        const int32_t newEnd = BestCombinationForPage(kSlot, 1, end, 1, 4, 5, kSlot);
        EXPECT_LE(newEnd, end);
        EXPECT_EQ(RecogStreamTable.used[kSlot], newEnd);
        const Bytes after = Stream();
        EXPECT_EQ(after[0], before[0]);
    }
}

TEST_F(RhythmStreamTest, StaveGroupEntryKeepsProtectionUnderAdvancedCorrection) {
    for (int advanced : {0, 1}) {
        SCOPED_TRACE(advanced);
        ReadingSettings.advancedCorrection = static_cast<uint8_t>(advanced);
        Load({Chord(5, 0, 0, 0x02), Rest(5, 0, 0, 0x10)});
        EXPECT_EQ(CombineCandidateRows(kSlot, 1, end, 1, 4, 5, kSlot), end);
        const Bytes s = Stream();
        EXPECT_EQ((s[2] & 0x02) != 0, advanced != 0);
        EXPECT_EQ((s[8] & 0x10) != 0, advanced != 0);
    }
}

TEST_F(RhythmStreamTest, PlaceTupletMarkSidesAndHandwriting) {
    struct Case {
        bool side;
        int highest;
        bool handwriting;
        int32_t y;
        bool above;
    };
    // R = 300: R/2.5 = 120, R/8 = 37, R/16 = 18; the event spans 200 to 230.
    const Case cases[] = {
        {true, 18, false, 230 + 37 + 18, false}, {true, 18, true, 230 + 120 - 37, false},
        {true, 19, false, 200 - 18, true},       {true, 19, true, 200 - 37, true},
        {false, 12, false, 230 + 18, false},     {false, 12, true, 230 - 37, false},
        {false, 13, false, 200 - 37 - 18, true}, {false, 13, true, 200 - 120 - 37, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.highest << " " << c.handwriting);
        RecogScale.HandwritingPass = c.handwriting;
        RecogScale.handwriting.resolution = 300;
        CandidateRecord r;
        r.voice = 2;
        r.flags = static_cast<uint16_t>(kCandChord | (c.side ? kCandStemSide : 0));
        r.highestHead = static_cast<uint8_t>(c.highest);
        bool above[kVoiceCount] = {false, false, !c.above, false};
        PageItemRect tuplet{};
        PlaceTupletMark(tuplet, PageItemRect{5, 9, 200, 230}, r, above);
        EXPECT_EQ(tuplet.left, 5);
        EXPECT_EQ(tuplet.right, 9);
        EXPECT_EQ(tuplet.top, c.y);
        EXPECT_EQ(tuplet.bottom, c.y);
        EXPECT_EQ(above[2], c.above);
    }
}

TEST_F(RhythmStreamTest, PageMarkCountIsTheRecognitionPagesCount) {
    Load({Chord(5)});
    EXPECT_EQ(PageMarkCount(), 4);
}

}  // namespace
