// Text position and scale: votes, defaults, the peak confidence and the sort and prune of a span.
#include "engine/text/text_position_scale.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_driver.h"
#include "engine/maths/integer_maths.h"
#include "engine/music_references.h"
#include "engine/tests/engine_test_support.h"
#include "engine/text/text_references.h"

namespace {

// Span i covers columns 20 i to 20 i + 14 and rows 10 to 30, without candidates.
void EmptySpans(const CandCutList* cuts, int span, CandRecord* result, int32_t box[4]) {
    box[0] = 10;
    box[1] = 30;
    box[2] = 20 * cuts->cuts[span];
    box[3] = 20 * cuts->cuts[span] + 14;
    result->count = 0;
}

// Span i: an 'x' 20 high and 18 wide on a baseline at row 60, tops at row 40.
void LetterSpans(const CandCutList* cuts, int span, CandRecord* result, int32_t box[4]) {
    box[0] = 40;
    box[1] = 60;
    box[2] = 24 * cuts->cuts[span];
    box[3] = 24 * cuts->cuts[span] + 18;
    result->count = 1;
    result->characters[0] = 'x';
    result->a[0] = 100;
}

class PosnscalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Imath_InitTables();
        Muslref_InitGaussian();
        Cand_SetClassifier(EmptySpans, nullptr);
        Cand_Reset();
        Cand_SetCostFactor(9);
    }
    void TearDown() override {
        Posnscal_FreeAll();
        Cand_FreeAll();
        EngineFreeAll(true);
    }
};

CandRecord Record(std::vector<std::vector<int32_t>> candidates) {
    // Each candidate: character, distance, position cost, bias.
    CandRecord r{};
    r.count = static_cast<int32_t>(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        r.characters[i] = static_cast<uint8_t>(candidates[i][0]);
        r.a[i] = candidates[i][1];
        r.b[i] = candidates[i][2];
        r.c[i] = candidates[i][3];
        r.styles[i] = 1u << i;
    }
    return r;
}

std::string Characters(const CandRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.characters), static_cast<size_t>(r.count));
}

TEST_F(PosnscalTest, SpansWithoutCandidatesGiveTheDefaultSizesAndLines) {
    std::vector<int16_t> cuts = {0, 1, 2, 3, 4, 5};
    const CandCutList list{5, cuts.data()};
    for (int s = 0; s < 5; ++s) {
        ASSERT_EQ(Cand_Classify(&list, s), 1);
    }
    EXPECT_ENGINE_STOP(Posnscal_XHeight(), kEngineTagFatal);
    const SegPath path{5, cuts.data(), 0};
    Posnscal_Run(&path, 40);
    ASSERT_TRUE(Posnscal_IsReady());
    EXPECT_EQ(Posnscal_XHeightConfidence(), 0) << "flat votes have no peak";
    EXPECT_EQ(Posnscal_XHeight(), 22);
    EXPECT_EQ(Posnscal_WidthUnit(), 18);
    // a = the mean bottom 30: baseline a - H / 10, x-line a - 45 % and cap line a - 65 % of H.
    const SpanLines& lines = Posnscal_SpanLines(2);
    EXPECT_EQ(lines.baseline, 26);
    EXPECT_EQ(lines.xLine, 12);
    EXPECT_EQ(lines.capLine, 4);
    EXPECT_EQ(lines.baselineConfidence, 0);
    EXPECT_EQ(lines.middle, 47);
    EXPECT_EQ(Posnscal_BaselineAt(1000), 26) << "past the last span the last span's baseline";
    Posnscal_Free();
    EXPECT_FALSE(Posnscal_IsReady());
    CandRecord late = Record({});
    EXPECT_ENGINE_STOP(Posnscal_ScoreSpan(&late), kEngineTagFatal);
}

TEST_F(PosnscalTest, LettersOfTheirClassVoteForTheirSize) {
    // With the shipped references, a line of x's gives the x-height of their height with confidence,
    // and each span keeps its candidate.
    ASSERT_EQ(EngineInit(), 0);
    ASSERT_GT(Textlref_ClassCount(), 0);
    const TextRefClass* x = Textlref_Class(Textlref_ClassOf('x'));
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->character, 'x');
    Cand_SetClassifier(LetterSpans, Posnscal_ScoreSpan);
    Cand_Reset();
    Cand_SetCostFactor(9);
    std::vector<int16_t> cuts = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const CandCutList list{8, cuts.data()};
    for (int s = 0; s < 8; ++s) {
        ASSERT_EQ(Cand_Classify(&list, s), 1);
    }
    const SegPath path{8, cuts.data(), 0};
    Posnscal_Run(&path, 40);
    EXPECT_GT(Posnscal_XHeightConfidence(), 0);
    EXPECT_NEAR(Posnscal_XHeight(), 20 * 1024 / x->groups[3][0], 1) << "height over the class's height ratio";
    EXPECT_GT(Posnscal_SpanLines(3).baselineConfidence, 0);
    EXPECT_NEAR(Posnscal_SpanLines(3).baseline, 60, 2);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(Cand_Get(&list, s)->count, 1) << "span " << s;
    }
    // A span classified now is scored at once against the line's model.
    const int16_t late[] = {3, 5};
    const CandCutList lateList{1, late};
    ASSERT_EQ(Cand_Classify(&lateList, 0), 1);
    EXPECT_EQ(Cand_Get(&lateList, 0)->count, 1);
}

TEST_F(PosnscalTest, SpansReachingFarRightGetWindowsOfTheirOwn) {
    // The middle span lies 800 pixels right of the last one: the windows must reach its middle, not just
    // the last span's right edge.
    std::vector<int16_t> cuts = {0, 40, 1, 2};
    const CandCutList list{3, cuts.data()};
    for (int s = 0; s < 3; ++s) {
        ASSERT_EQ(Cand_Classify(&list, s), 1);
    }
    const SegPath path{3, cuts.data(), 0};
    Posnscal_Run(&path, 40);
    EXPECT_EQ(Posnscal_SpanLines(1).middle, 807);
    EXPECT_EQ(Posnscal_SpanLines(1).baseline, 26);
    EXPECT_EQ(Posnscal_BaselineAt(400), 26);
}

TEST(PosnscalPeak, ConfidenceOfPeaks) {
    const int32_t one = 1 << 20;
    std::vector<int32_t> spike(60, 0);
    spike[30] = one;
    EXPECT_EQ(Posnscal_PeakConfidence(spike.data(), 60, 30), 1000);
    std::vector<int32_t> flat(60, one);
    EXPECT_EQ(Posnscal_PeakConfidence(flat.data(), 60, 30), 0);
    // Neighbours at a quarter: s = (round(1 x 2^18 / 60) x 2) / 1024 = 8; (1024 - 32) x 1000 / 1024.
    std::vector<int32_t> shoulders(60, 0);
    shoulders[30] = one;
    shoulders[29] = shoulders[31] = one / 4;
    EXPECT_EQ(Posnscal_PeakConfidence(shoulders.data(), 60, 30), (1024 - 4 * 8) * 1000 / 1024);
}

TEST_F(PosnscalTest, SortAndPrune) {
    // Totals with cost factor 9: 9 (distance - bias) + 9 x position cost.
    struct Case {
        const char* name;
        CandRecord record;
        std::string kept;
    };
    std::vector<Case> cases = {
        {"sorted by distance + position cost, equal ones keep their order",
         Record({{'a', 300, 0, 0}, {'b', 100, 50, 0}, {'c', 100, 50, 0}, {'d', 120, 0, 0}}), "dbca"},
        {"more than 9000 behind the best goes",
         Record({{'a', 100, 0, 0}, {'b', 1101, 0, 0}, {'c', 1100, 0, 0}}), "ac"},
        {"above 25000 goes, the best too", Record({{'a', 2800, 0, 0}, {'b', 2700, 100, 0}}), ""},
        {"the bias lowers the total", Record({{'a', 2000, 0, 1000}, {'b', 2900, 0, 0}}), "a"},
    };
    for (Case& c : cases) {
        Posnscal_SortPrune(&c.record);
        EXPECT_EQ(Characters(c.record), c.kept) << c.name;
    }
}

TEST_F(PosnscalTest, RemovingAnEntryMovesEveryField) {
    CandRecord r = Record({{'a', 1, 2, 3}, {'b', 4, 5, 6}, {'c', 7, 8, 9}});
    Posn_RemoveEntry(&r, 0);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(Characters(r), "bc");
    EXPECT_EQ(std::vector<int32_t>({r.a[0], r.b[0], r.c[0], r.a[1], r.b[1], r.c[1]}),
              std::vector<int32_t>({4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(r.styles[0], 2u);
    EXPECT_ENGINE_STOP(Posn_RemoveEntry(&r, 2), kEngineTagBadIndex);
}

}  // namespace
