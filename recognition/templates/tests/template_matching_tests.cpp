// Template scores and the best-match search on made grids, the column and trimming routines on a small
// page, and the music-block matcher over profiles built by the run-profile builder: thresholds, grades
// and confidences, including thresholds that disagree between the entry's first and last records.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_files.h"
#include "recognition/templates/template_matching.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record of an 8-column grid of `rows` rows (head of 8 bytes, flags in byte 6) and a sample nibble grid
// of the same cells (2-byte head).
struct Pair {
    Bytes record;
    Bytes sample;
    Pair(int rows, uint8_t flags = 0) : record(size_t(8 + 4 * rows), 0), sample(size_t(2 + 4 * rows), 0) {
        record[6] = flags;
    }
    static void Put(Bytes& grid, size_t head, int row, int column, int level) {
        uint8_t& byte = grid[head + size_t(row * 4 + column / 2)];
        byte = column % 2 == 0 ? uint8_t((byte & 0xF0) | level) : uint8_t((byte & 0x0F) | (level << 4));
    }
    void Template(int row, int column, int level) { Put(record, 8, row, column, level); }
    void Sample(int row, int column, int level) { Put(sample, 2, row, column, level); }
    void Both(int row, int column, int level) {
        Template(row, column, level);
        Sample(row, column, level);
    }
};

// A template with ink over half of every row, and the same sample.
Pair HalfInk(int rows, uint8_t flags = 0) {
    Pair p(rows, flags);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 4; ++c) {
            p.Both(r, c, 12);
        }
    }
    return p;
}

TEST(TemplateScores, PerfectMatchesScoreTheBestTheFlagsAllow) {
    Pair p72 = HalfInk(16);
    EXPECT_EQ(Template_Score72(p72.sample.data(), p72.record.data() + 6), 100);
    Pair penalised = HalfInk(16, 0x30);
    EXPECT_EQ(Template_Score72(penalised.sample.data(), penalised.record.data() + 6), 97);
    Pair p40 = HalfInk(8);
    EXPECT_EQ(Template_Score40(p40.sample.data(), p40.record.data() + 6), 104);
    // A template without ink scores nothing.
    Pair empty(16);
    EXPECT_EQ(Template_Score72(empty.sample.data(), empty.record.data() + 6), 0);
    Pair empty40(8);
    EXPECT_EQ(Template_Score40(empty40.sample.data(), empty40.record.data() + 6), 0);
}

TEST(TemplateScores, RowsZeroSevenEightAndFifteenNeverCount) {
    Pair p = HalfInk(16);
    for (int row : {0, 7, 8, 15}) {
        for (int c = 0; c < 8; ++c) {
            p.Sample(row, c, 15 - (c < 4 ? 12 : 0));
        }
    }
    EXPECT_EQ(Template_Score72(p.sample.data(), p.record.data() + 6), 100);
    p.Sample(1, 6, 9);  // a compared row
    EXPECT_LT(Template_Score72(p.sample.data(), p.record.data() + 6), 100);
}

TEST(TemplateScores, PaperCellsLoseOnlyAboveTheirThreshold) {
    struct Case {
        int rows;
        int level;  // of the sample where the template has no ink
        bool loses;
    };
    for (const Case c : {Case{16, 2, false}, Case{16, 3, true}, Case{8, 1, false}, Case{8, 2, true}}) {
        Pair p = HalfInk(c.rows);
        p.Sample(1, 6, c.level);
        const int32_t score = c.rows == 16 ? Template_Score72(p.sample.data(), p.record.data() + 6)
                                           : Template_Score40(p.sample.data(), p.record.data() + 6);
        EXPECT_EQ(score < (c.rows == 16 ? 100 : 104), c.loses) << c.rows << " rows, level " << c.level;
    }
}

TEST(TemplateScores, LevelsCompareUnsignedInEveryColumn) {
    // Template 15 against sample 3 in each column, one column at a time: the same loss wherever it is.
    int32_t first = -1;
    for (int column = 0; column < 8; ++column) {
        Pair p(16);
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 8; ++c) {
                p.Both(r, c, 15);
            }
        }
        for (int r = 1; r < 7; ++r) {
            p.Sample(r, column, 3);
        }
        const int32_t score = Template_Score72(p.sample.data(), p.record.data() + 6);
        if (first < 0) {
            first = score;
        }
        EXPECT_EQ(score, first) << "column " << column;
    }
    EXPECT_LT(first, 100);
    EXPECT_GT(first, 0);
}

TEST(TemplateScores, BadMatchesAreGivenUpEarly) {
    Pair p = HalfInk(16);
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 8; ++c) {
            p.Sample(r, c, c < 4 ? 0 : 15);
        }
    }
    EXPECT_EQ(Template_Score72(p.sample.data(), p.record.data() + 6), 0);
    Pair q = HalfInk(8);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            q.Sample(r, c, c < 4 ? 0 : 15);
        }
    }
    EXPECT_EQ(Template_Score40(q.sample.data(), q.record.data() + 6), 0);
}

TEST(TemplateScores, TheBestMatchOfAGroup) {
    // Three 40-byte records: a poor one, the sample itself, and another.
    const Pair good = HalfInk(8);
    Pair poor(8);
    for (int r = 0; r < 8; ++r) {
        poor.Template(r, 7, 15);
    }
    Bytes group;
    for (const Pair* p : {static_cast<const Pair*>(&poor), &good, &good}) {
        group.insert(group.end(), p->record.begin(), p->record.end());
    }
    const uint8_t* sample = good.sample.data();
    const int32_t poorScore = Template_Score40(sample, poor.record.data() + 6);
    EXPECT_EQ(Template_BestMatch40(sample, group.data(), 3, 94, 0), 104);
    // Below the minimum after the first record: that score, nothing further tried.
    EXPECT_EQ(Template_BestMatch40(sample, group.data(), 3, 94, 50), std::max(poorScore, 0));
    // Only the records the block holds are read.
    EXPECT_EQ(Template_BestMatch40(sample, group.data(), 1, 94, 0), std::max(poorScore, 0));
    EXPECT_EQ(Template_BestMatch40(sample, group.data(), 0, 94, 0), 0);
    // A class of one record: only the first.
    group[3] |= 0x08;
    EXPECT_EQ(Template_BestMatch40(sample, group.data(), 3, 94, 0), std::max(poorScore, 0));
    // The 72-byte twin, stopping at the stop score.
    const Pair good72 = HalfInk(16);
    Bytes group72;
    for (int i = 0; i < 3; ++i) {
        group72.insert(group72.end(), good72.record.begin(), good72.record.end());
    }
    EXPECT_EQ(Template_BestMatch72(good72.sample.data(), group72.data(), 3, 96, 70), 100);
}

// A 64 x 16 page with two equally inked columns (10 and 20) and a taller one at 40.
struct SmallPage {
    static constexpr int32_t kWidth = 64, kHeight = 16, kRowWords = 1;
    Bytes bits = Bytes(size_t(8 * kHeight), 0);
    void Set(int32_t x, int32_t y) { bits[size_t(y * 8 + x / 8)] |= uint8_t(1 << (x % 8)); }
    SmallPage() {
        for (int32_t y = 4; y < 8; ++y) {
            Set(10, y);
            Set(20, y);
        }
        for (int32_t y = 2; y < 12; ++y) {
            Set(40, y);
        }
    }
};

TEST(TemplatePixels, TheInkiestAndTheEmptiestColumnOfABox) {
    SmallPage page;
    int32_t offset = -1;
    EXPECT_EQ(Bitmap_MostSetColumn(page.bits.data(), 1, 64, 16, 5, 0, 30, 16, &offset), 4 * 100 / 16);
    EXPECT_EQ(offset, 5);  // column 10, the left one of the tie
    EXPECT_EQ(Bitmap_MostSetColumn(page.bits.data(), 1, 64, 16, 30, 0, 100, 16, &offset), 10 * 100 / 16);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(Bitmap_MostClearColumn(page.bits.data(), 1, 64, 16, 10, 4, 11, 4, &offset), 100);
    EXPECT_EQ(offset, 1);
    offset = -1;
    EXPECT_EQ(Bitmap_MostSetColumn(page.bits.data(), 1, 64, 16, 5, 0, 30, 0, &offset), 0);
    EXPECT_EQ(offset, 0);
    // A box reaching past the page counts only what lies on it.
    EXPECT_EQ(Bitmap_MostSetColumn(page.bits.data(), 1, 64, 16, -5, -4, 100, 24, &offset), 10 * 100 / 24);
}

TEST(TemplatePixels, ABoxTrimmedToItsInk) {
    SmallPage page;
    int32_t left = -10, top = -3, right = 30, bottom = 100;
    Bitmap_TrimBox(page.bits.data(), 1, 64, 16, &left, &top, &right, &bottom);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 20);
    EXPECT_EQ(top, 4);
    EXPECT_EQ(bottom, 7);
    // A box without ink shrinks to its bottom right corner.
    left = 50, top = 0, right = 60, bottom = 15;
    Bitmap_TrimBox(page.bits.data(), 1, 64, 16, &left, &top, &right, &bottom);
    EXPECT_EQ(left, 60);
    EXPECT_EQ(top, 15);
}

TEST(TemplateLines, LeastSquaresWithItsSlopeHeld) {
    const int32_t xs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    int32_t gentle[11], steep[11];
    for (int i = 0; i < 11; ++i) {
        gentle[i] = 100 + (i == 10 ? 1 : 0);
        steep[i] = 3 * i + 7;
    }
    double slope = 0, intercept = 0;
    ASSERT_TRUE(LineFit_LeastSquares(xs, gentle, 11, &slope, &intercept));
    EXPECT_NEAR(slope, 0.0454545, 1e-6);
    ASSERT_TRUE(LineFit_LeastSquares(xs, steep, 11, &slope, &intercept));
    EXPECT_DOUBLE_EQ(slope, 0.095);
    EXPECT_DOUBLE_EQ(intercept, 7.0);
    const int32_t same[] = {4, 4, 4};
    EXPECT_FALSE(LineFit_LeastSquares(same, steep, 3, &slope, &intercept));
    EXPECT_EQ(slope, 0.0);
}

TEST(TemplateLines, RunListsMatchRunsOfTheirKind) {
    // One dark run each, 24 eighths apart: too far to count as the same, so a shift of -24.
    const uint8_t stored[] = {8, 0, 0, 0, 1, 16, 32, 0};
    const uint8_t sample[] = {8, 0, 0, 0, 1, 40, 32, 0};
    auto a = std::make_unique<RunWorkList>();
    auto b = std::make_unique<RunWorkList>();
    int32_t penalty = -1, runs = -1;
    EXPECT_EQ(RunList_Compare(stored, sample, &penalty, &runs, a.get(), b.get()), -24);
    EXPECT_EQ(penalty, 0);
    EXPECT_EQ(runs, 1);
    // No run of its kind in the sample: a penalty of its length.
    const uint8_t light[] = {8, 0, 0, 0, 0, 40, 32, 0};
    EXPECT_EQ(RunList_Compare(stored, light, &penalty, &runs, a.get(), b.get()), 0);
    EXPECT_EQ(penalty, 32);
    // An empty sample list: the stored runs longer than a cell.
    const uint8_t none[] = {4, 0, 0, 0};
    EXPECT_EQ(RunList_Compare(stored, none, &penalty, &runs, a.get(), b.get()), 0);
    EXPECT_EQ(penalty, 32);
    EXPECT_EQ(a->runs[0][2], 0);
    EXPECT_EQ(a->runs[0][3], 32);
}

// The notation data of these tests: one entry whose records are given, naming one stored profile of an
// empty 8 x 8 grid.
class MusicBlockTest : public prep_test::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        uint8_t cells[64] = {};
        store_.resize(size_t(RunProfile_MaxBytes(8, 8)));
        store_.resize(size_t(RunProfile_Build(cells, 8, 8, -1, store_.data())));
    }
    void TearDown() override {
        NotationData = NotationDataRecord{};  // the blocks belong to the test
        PrepTest::TearDown();
    }
    void UseEntry(const Bytes& records) {
        database_ = {0, 0, 255, 1};
        database_.insert(database_.end(), records.begin(), records.end());
        database_.insert(database_.end(), {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
        database_[0] = uint8_t(database_.size());
        NotationData = NotationDataRecord{};
        NotationData.entryCount = 1;
        NotationData.database = database_.data();
        NotationData.databaseSize = uint32_t(database_.size());
        NotationData.store = store_.data();
        NotationData.storeSize = uint32_t(store_.size());
    }
    // The profile of the empty grid, or of one whose top row is dark (40 from the stored one).
    Bytes Sample(bool darkTopRow) {
        uint8_t cells[64] = {};
        for (int c = 0; darkTopRow && c < 8; ++c) {
            cells[c] = 9;
        }
        Bytes profile(size_t(RunProfile_MaxBytes(8, 8)));
        profile.resize(size_t(RunProfile_Build(cells, 8, 8, -1, profile.data())));
        return profile;
    }
    int32_t Confidence(const Bytes& sample, uint8_t* grade) {
        return MusicBlock_Confidence(0, sample.data(), grade, a_.get(), b_.get());
    }
    Bytes store_;
    Bytes database_;
    std::unique_ptr<RunWorkList> a_ = std::make_unique<RunWorkList>();
    std::unique_ptr<RunWorkList> b_ = std::make_unique<RunWorkList>();
};

TEST_F(MusicBlockTest, ConfidenceByTheEntrysThresholds) {
    const Bytes thresholds = {10, 6, 10, 0, 100, 0};  // low 10, high 100
    struct Case {
        const char* name;
        Bytes records;
        bool darkTopRow;
        uint8_t grade;
        int32_t confidence;
    };
    const Case kCases[] = {
        {"no thresholds, the same profile", {}, false, 1, 90},
        {"no thresholds, 40 apart", {}, true, 1, 90 - 40 * 10 / 65536},
        {"within the low threshold", thresholds, false, 2, 100},
        {"within the high threshold", thresholds, true, 1, 90 - (40 - 10) * 10 / (100 - 10)},
        // Graded by the first thresholds, valued by the last: 90 + 20 is held at 100.
        {"thresholds that disagree", {10, 6, 10, 0, 100, 0, 10, 6, 60, 0, 70, 0}, true, 1, 100},
        {"beyond the high threshold", {10, 6, 10, 0, 20, 0}, true, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        UseEntry(c.records);
        uint8_t grade = 9;
        EXPECT_EQ(Confidence(Sample(c.darkTopRow), &grade), c.confidence);
        EXPECT_EQ(grade, c.grade);
    }
}

TEST_F(MusicBlockTest, ProfilesOfAnotherShapeCannotBeCompared) {
    UseEntry({});
    uint8_t cells[128] = {};
    Bytes wide(size_t(RunProfile_MaxBytes(16, 8)));
    wide.resize(size_t(RunProfile_Build(cells, 16, 8, -1, wide.data())));
    uint8_t grade = 9;
    EXPECT_EQ(RunProfile_Compare(store_.data(), wide.data(), nullptr, nullptr, &grade, a_.get(), b_.get()),
              kNoDistance);
    EXPECT_EQ(grade, 0);
    EXPECT_EQ(Confidence(wide, &grade), 0);
    EXPECT_EQ(grade, 0);
}

TEST_F(MusicBlockTest, TheBlockDataOfAnEntry) {
    UseEntry({10, 6, 1, 0, 2, 0, 3, 4, 0x00, 0x30});
    const uint8_t* data = MusicBlock_Find(0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[1], 0x30);
    EXPECT_TRUE(AlertKeys().empty());
    UseEntry({10, 6, 1, 0, 2, 0});
    EXPECT_EQ(MusicBlock_Find(0), nullptr);
    EXPECT_EQ(AlertKeys(), std::vector<std::string>{"MGS_nomusicblock"});
    EXPECT_EQ(MusicBlock_Find(1000), nullptr);
}

}  // namespace
