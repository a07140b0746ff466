// Stem candidates measured on small drawn pages: one stave of gap 20 (unit 3, half unit 2), heads 20 x 20,
// stems two pixels wide drawn where a test puts them.
#include <gtest/gtest.h>

#include <vector>

#include "assembly/stave_group_lookups.h"
#include "assembly/stem_candidates.h"
#include "documents/page_store/page_buffer.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 400;
constexpr int32_t kImageWords = kWidth / 32 - 1;

class StemCandidatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = MainPageBuffer.pictureInfo;
        MainPageBuffer.pictureInfo.width = kWidth;
        MainPageBuffer.pictureInfo.height = kHeight;
        Reset();
    }
    void TearDown() override { MainPageBuffer.pictureInfo = saved_; }

    // A blank page again, for the next case of a table.
    void Reset() {
        bits_.assign(size_t(kWidth / 8) * kHeight, 0);
        stave_ = StaveRecord{};
        stave_.leftX = 0;
        stave_.rightX = kWidth - 1;
        stave_.topY = 160;
        stave_.bottomY = 240;
        stave_.rightY = 160;
        stave_.lines = 5;
        stave_.kind = kStaveOrdinary;
        stave_.indexInSystem = 1;
        stave_.linkA = stave_.linkB = -1;
        SetStaffScale(&stave_, 0);
    }

    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {  // inclusive
        for (int32_t y = std::max(y0, 0); y <= std::min(y1, kHeight - 1); ++y) {
            for (int32_t x = std::max(x0, 0); x <= std::min(x1, kWidth - 1); ++x) {
                bits_[size_t(y) * (kWidth / 8) + x / 8] |= uint8_t(1u << (x & 7));
            }
        }
    }
    // A black head at (left, top), 20 x 20 like the stave's gap.
    NoteRecord Head(int16_t left, int16_t top, int32_t value = 5) {
        Fill(left, top, left + 20, top + 19);
        NoteRecord n;
        n.left = left;
        n.right = static_cast<int16_t>(left + 20);
        n.top = top;
        n.bottom = static_cast<int16_t>(top + 20);
        n.value = value;
        n.position = 16;
        return n;
    }
    void Measure(std::vector<NoteRecord>& notes, int32_t first = 0) {
        int32_t count = static_cast<int32_t>(notes.size());
        MeasureStemCandidates(bits_.data(), kImageWords, notes.data(), &count, 0, &stave_, 1, 0, first,
                              10.0f);
        ASSERT_EQ(count, static_cast<int32_t>(notes.size()));
    }

    PagePictureInfo saved_;
    std::vector<uint8_t> bits_;
    StaveRecord stave_;
};

int32_t Offset(const NoteRecord& n, int k) {
    return n.stemShape[k] & 0xff;
}
int32_t Limit(const NoteRecord& n, int k) {
    return (n.stemShape[k] >> 8) & 0xff;
}

TEST_F(StemCandidatesTest, CleanUpStemAtTheRightEdge) {
    std::vector<NoteRecord> notes = {Head(100, 200)};
    Fill(119, 130, 120, 210);  // 3.5 spaces above the head's top
    Measure(notes);
    const NoteRecord& n = notes[0];
    // Walked four steps of one space; the check finds ink 70 rows up: 7 half spaces, rounded up to 4.
    EXPECT_EQ(n.stemLength[kStemUpRight], 4);
    EXPECT_EQ(Limit(n, kStemUpRight), 5);
    // The column stands at the head's right edge: right + 4U - offset.
    EXPECT_EQ(n.right + 4 * ScaleUnit() - Offset(n, kStemUpRight), 120);
    for (int k : {kStemUpLeft, kStemDownLeft, kStemDownRight}) {
        EXPECT_EQ(n.stemLength[k], 0) << "corner " << k;
    }
}

TEST_F(StemCandidatesTest, DownStemAtTheLeftEdge) {
    std::vector<NoteRecord> notes = {Head(100, 200)};
    Fill(100, 210, 101, 290);  // 3.5 spaces below the head's bottom
    Measure(notes);
    const NoteRecord& n = notes[0];
    EXPECT_EQ(n.stemLength[kStemDownLeft], 4);
    EXPECT_EQ(Limit(n, kStemDownLeft), 5);
    EXPECT_EQ(n.left - 4 * ScaleUnit() + Offset(n, kStemDownLeft), 100);
    EXPECT_EQ(n.stemLength[kStemUpRight], 0);
    EXPECT_EQ(n.stemLength[kStemUpLeft], 0);
}

// A column further from the head's edge than a unit is not its stem; a stemmed neighbour on that side
// allows two units (the two heads' stems may stand apart from both).
TEST_F(StemCandidatesTest, StemColumnMustStandNearTheHeadEdge) {
    struct Case {
        int32_t gapToStem;  // columns of paper between the head's right edge and the stem
        bool neighbour;
        bool found;
    };
    const Case cases[] = {
        {0, false, true}, {2, false, true}, {4, false, false}, {4, true, true}, {7, true, false},
    };
    for (const Case& c : cases) {
        Reset();
        std::vector<NoteRecord> notes = {Head(100, 200)};
        const int32_t x = 121 + c.gapToStem;
        Fill(x, 130, x + 1, 215);
        if (c.neighbour) {
            notes.push_back(Head(134, 170));
            notes[1].value = 4;
            notes[1].support = kCertain;  // an engine head: kept as it is
        }
        Measure(notes);
        EXPECT_EQ(notes[0].stemLength[kStemUpRight] > 0, c.found)
            << "gap " << c.gapToStem << (c.neighbour ? " with neighbour" : "");
    }
}

// A short line a space above the head: the first step fails at once and the walk then finds only two
// steps, which vouches for nothing; attached to the head the same ink is a stem.
TEST_F(StemCandidatesTest, DetachedShortStrokeIsNoStem) {
    std::vector<NoteRecord> notes = {Head(100, 200)};
    Fill(119, 150, 120, 185);
    Measure(notes);
    EXPECT_EQ(notes[0].stemLength[kStemUpRight], 0);
    EXPECT_LE(Limit(notes[0], kStemUpRight), 1);

    Reset();
    notes = {Head(100, 200)};
    Fill(119, 150, 120, 205);
    Measure(notes);
    EXPECT_GT(notes[0].stemLength[kStemUpRight], 0);
}

TEST_F(StemCandidatesTest, WhichRecordsAreMeasured) {
    struct Case {
        int32_t value;
        int16_t support;
        int16_t doubt;
        bool measured;
    };
    const Case cases[] = {
        {5, 0, 0, true},  {5, kCertain, 0, false}, {7, kCertain, 0, true},
        {8, 0, 0, false}, {15, 0, 0, true},        {5, 0, 6, false},
    };
    for (const Case& c : cases) {
        Reset();
        std::vector<NoteRecord> notes = {Head(100, 200, c.value)};
        notes[0].support = c.support;
        notes[0].doubt = c.doubt;
        notes[0].stemLength[kStemUpLeft] = 9;  // a stem the measurement would clear
        Fill(119, 130, 120, 210);
        Measure(notes);
        EXPECT_EQ(notes[0].stemLength[kStemUpLeft] != 9, c.measured) << c.value << " " << c.support;
        EXPECT_EQ(notes[0].stemLength[kStemUpRight] == 4, c.measured) << c.value << " " << c.support;
    }
    // Records before first are left alone.
    Reset();
    std::vector<NoteRecord> notes = {Head(100, 200), Head(200, 200)};
    notes[0].stemLength[kStemUpLeft] = 9;
    Measure(notes, 1);
    EXPECT_EQ(notes[0].stemLength[kStemUpLeft], 9);
}

TEST_F(StemCandidatesTest, GapUnderTwoPixelsMeasuresNothing) {
    Head(100, 200);
    Fill(119, 130, 120, 210);
    for (int32_t gap : {0, 1, -5}) {
        int16_t length = 7;
        int16_t pair = 7;
        int32_t count = 0;
        MeasureStem(bits_.data(), kImageWords, 108, 190, 24, gap, &length, &pair, nullptr, &count, &stave_, 1,
                    0, 0, false, 1, false);
        EXPECT_EQ(length, 0) << gap;
        EXPECT_EQ(pair, 0) << gap;
    }
}

// Heads at the page's corners: window columns left of 0 and rows above 0 read as paper, a stem running
// off the top is measured up to the page's edge.
TEST_F(StemCandidatesTest, HeadsAtThePageEdges) {
    std::vector<NoteRecord> notes = {Head(2, 45), Head(kWidth - 22, kHeight - 30)};
    Fill(2, 0, 3, 55);  // up stem at the left edge, cut by the page's top
    Fill(kWidth - 3, kHeight - 20, kWidth - 2, kHeight - 1);  // down stem cut by the page's bottom
    Measure(notes);
    EXPECT_EQ(notes[0].stemLength[kStemUpLeft], 2);
    EXPECT_EQ(notes[1].stemLength[kStemDownRight], 0);

    // A damaged row width reads nothing.
    int32_t count = static_cast<int32_t>(notes.size());
    notes[0].stemLength[kStemUpLeft] = 0;
    MeasureStemCandidates(bits_.data(), -1, notes.data(), &count, 0, &stave_, 1, 0, 0, 10.0f);
    EXPECT_EQ(notes[0].stemLength[kStemUpLeft], 0);
}

TEST_F(StemCandidatesTest, ShortestValueInBox) {
    std::vector<NoteRecord> notes = {Head(100, 200, 4), Head(130, 200, 5), Head(130, 230, 5),
                                     Head(300, 200, 3)};
    notes[0].stemLength[kStemDownRight] = 3;
    notes[1].stemLength[kStemUpLeft] = 5;
    notes[3].small = 1;  // small heads do not count
    const int32_t count = static_cast<int32_t>(notes.size());
    auto query = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t exclude, int32_t* stem,
                     int32_t* overlap) {
        return ShortestValueInBox(notes.data(), &count, &stave_, 1, 0, x0, x1, y0, y1, exclude, stem,
                                  overlap);
    };
    EXPECT_EQ(query(10, 90, 200, 220, -1, nullptr, nullptr), -1);
    EXPECT_EQ(query(290, 330, 190, 230, -1, nullptr, nullptr), -1);
    int32_t stem = 2;
    int32_t overlap = 0;
    EXPECT_EQ(query(110, 140, 190, 210, -1, &stem, &overlap), 4);
    EXPECT_EQ(stem, 5);
    EXPECT_EQ(overlap, 2);  // the two crotchets at x 130 overlap each other
    EXPECT_EQ(query(110, 140, 190, 210, 0, nullptr, nullptr), 5);
    // The box must reach into a head's first gap: y0 < top + gap and top < y1.
    EXPECT_EQ(query(90, 125, 220, 229, -1, nullptr, nullptr), -1);
    EXPECT_EQ(query(90, 125, 219, 229, -1, nullptr, nullptr), 4);
    // A note whose stave is not in the group is passed by.
    notes[0].staveInGroup = 3;
    EXPECT_EQ(query(90, 125, 190, 210, -1, nullptr, nullptr), -1);
}

}  // namespace
