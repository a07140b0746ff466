// The span cache of the text reader: probing, the full cache, cost terms and the two curves.
#include "engine/objects/text_candidates.h"

#include <gtest/gtest.h>

#include "engine/engine_driver.h"
#include "engine/tests/engine_test_support.h"

namespace {

// Counts calls of the classifier, so a test can tell an answer from the cache from a fresh
// classification.
int g_classified = 0;

// The stand-in classifier: span i gets candidates 'a' + i with cost terms that depend on the span.
void Classify(const CandCutList* cuts, int span, CandRecord* result, int32_t box[4]) {
    // A span lies between two neighbouring cuts, so a list of n spans needs n + 1 cuts. The
    // candidate count runs 0, 1, 2 and repeats: spans 0 and 3 have none, and spans 2 and 5 have
    // both 'a' and 'b'.
    ++g_classified;
    result->box[0] = -7;  // replaced by the span's box
    box[0] = cuts->cuts[span];
    box[1] = 0;
    box[2] = cuts->cuts[span + 1];
    box[3] = 10;
    const int n = span % 3;  // span 0 has no candidates
    result->count = n;
    for (int j = 0; j < n; ++j) {
        result->characters[j] = uint8_t('a' + j);
        result->a[j] = 100 * (j + 1);
        result->b[j] = 200;
        result->c[j] = 50;
    }
    if (span == 5) {
        result->c[0] = 5000;  // a bias larger than distance and position cost
    }
}

class TextCandidatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_classified = 0;
        Cand_SetClassifier(Classify, nullptr);
        EXPECT_EQ(Cand_Reset(), 0);
        // Cand_FreeAll in TearDown leaves the factor at 0, so it is set afresh for each test; the
        // costs expected below are worked out with 9.
        Cand_SetCostFactor(9);
    }
    void TearDown() override {
        Cand_FreeAll();
        EngineFreeAll(true);
    }
};

TEST_F(TextCandidatesTest, SpansOfOneHomeSlotSitInNeighbouringSlotsAndAreBothFound) {
    // Keys 0 x 103 + 1024 and 1024 x 103 + 0 share home slot 0.
    const int16_t cuts[] = {0, 1024, 0};
    // The middle cut ends span 0 and begins span 1. Whichever span is classified first takes slot
    // 0 and the other moves on to slot 1, so a slot depends on the order of insertion as well as
    // on the key.
    const CandCutList list{2, cuts};
    EXPECT_EQ(Cand_Classify(&list, 0), 1);
    EXPECT_EQ(Cand_Classify(&list, 1), 1);
    EXPECT_EQ(Cand_SlotOf(0, 1024), 0);
    EXPECT_EQ(Cand_SlotOf(1024, 0), 1);
    ASSERT_NE(Cand_Get(&list, 0), nullptr);
    ASSERT_NE(Cand_Get(&list, 1), nullptr);
    EXPECT_EQ(Cand_Get(&list, 0)->box[2], 1024);
    EXPECT_EQ(Cand_Get(&list, 1)->box[0], 1024);
    EXPECT_EQ(Cand_Lookup(5, 6), nullptr);
}

TEST_F(TextCandidatesTest, CollidingKeysProbeToTheNextSlot) {
    // Keys 0 and 1024 both start at slot 0: cuts (0, 0) and (0, 1024).
    const int16_t a[] = {0, 0};
    const int16_t b[] = {0, 1024};
    const CandCutList first{1, a}, second{1, b};
    EXPECT_EQ(Cand_Classify(&first, 0), 1);
    EXPECT_EQ(Cand_Classify(&second, 0), 1);
    EXPECT_EQ(Cand_SlotOf(0, 0), 0);
    // The same span sat in slot 0 in the test above; here (0, 0) was there first.
    EXPECT_EQ(Cand_SlotOf(0, 1024), 1);
    EXPECT_NE(Cand_Lookup(0, 0), Cand_Lookup(0, 1024));
}

TEST_F(TextCandidatesTest, ASpanIsClassifiedOnceAndAFullCacheTakesNoMore) {
    const int16_t cuts[] = {3, 9};
    const CandCutList list{1, cuts};
    EXPECT_EQ(Cand_Classify(&list, 0), 1);
    EXPECT_EQ(Cand_Classify(&list, 0), 0);
    EXPECT_EQ(g_classified, 1);
    EXPECT_EQ(Cand_Get(&list, 0)->key, 3 * 103 + 9);
    // Together with the span above, these fill the cache exactly. Their keys rise by 104 a step,
    // so no two are equal and each call must add a record.
    for (int i = 1; i < kCandMaxRecords; ++i) {
        const int16_t more[] = {int16_t(1000 + i), int16_t(2000 + i)};
        const CandCutList l{1, more};
        ASSERT_EQ(Cand_Classify(&l, 0), 1) << i;
    }
    const int16_t last[] = {7, 8};
    const CandCutList l{1, last};
    EXPECT_EQ(Cand_Classify(&l, 0), -1);
    EXPECT_EQ(Cand_Lookup(7, 8), nullptr);
    // A cached span gives 0 while there is room but -1 once the cache is full, so -1 does not mean
    // that the span is missing.
    EXPECT_EQ(Cand_Classify(&list, 0), -1);  // full before the probe
}

TEST_F(TextCandidatesTest, CostsScaleByTheFactorAndNeverGoNegativeIntoTheCurves) {
    const int16_t cuts[] = {0, 10, 20, 30, 40, 50, 60};
    const CandCutList list{6, cuts};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(Cand_Classify(&list, i), 1);
    }
    EXPECT_EQ(Cand_CharCost(&list, 0, 'a'), 27648);  // no candidates at factor 9
    // Candidate 'b' of span 2 has a = 200, b = 200 and c = 50; c is taken off the sum before the
    // factor is applied, which gives 3150.
    EXPECT_EQ(Cand_CharCost(&list, 2, 'b'), 9 * (200 + 200 - 50));
    EXPECT_EQ(Cand_SpanCost(&list, 0, 'a'), Cand_MapCost(96000));
    EXPECT_EQ(Cand_SpanCost(&list, 1, 'a'), Cand_MapCost(9 * 250));
    // Span 5: 200 + 100 - 5000 < 0.
    EXPECT_LT(Cand_Cost(Cand_Get(&list, 5), 0), 0);
    // The first candidate's negative cost is raised to 0 before the curve, since Cand_MapCost
    // stops the engine on a negative argument.
    EXPECT_EQ(Cand_SpanCost(&list, 5, 'a'), Cand_MapCost(0));
    EXPECT_EQ(Cand_FirstCost(50, 60), Cand_MapCost(0));
    // A cached span without candidates is charged 72000 here but 96000 by Cand_SpanCost. For a
    // span not in the cache this call returns -1, where Cand_SpanCost stops the engine.
    EXPECT_EQ(Cand_FirstCost(0, 10), Cand_MapCost(72000));
    EXPECT_EQ(Cand_FirstCost(1, 2), -1);
    EXPECT_ENGINE_STOP(Cand_CharCost(&list, 1, 'z'), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Cand_Get(&list, 6), kEngineTagBadIndex);
    const int16_t other[] = {70, 80};
    const CandCutList uncached{1, other};
    EXPECT_ENGINE_STOP(Cand_SpanCost(&uncached, 0, 'a'), kEngineTagBadArgument);
}

TEST_F(TextCandidatesTest, TheFactorIsClampedAndTheCurvesInterpolate) {
    // Factors are held within 6 to 25, both limits included.
    const struct { int32_t in, out; } factors[] = {{3, 6}, {40, 25}, {6, 6}, {25, 25}, {12, 12}};
    for (const auto& f : factors) {
        Cand_SetCostFactor(f.in);
        EXPECT_EQ(Cand_CostFactor(), f.out) << f.in;
    }
    EXPECT_EQ(Cand_MapCost(5000), 131);
    // Even a zero cost maps to 10, so a span whose cost was raised to 0 still adds something. The
    // mapped cost rises with its argument while the likelihood falls, down to 0.
    EXPECT_EQ(Cand_MapCost(0), 10);
    EXPECT_EQ(Cand_MapCost(1000000), 58289);
    EXPECT_EQ(Cand_Likelihood(9000), 512);
    EXPECT_EQ(Cand_Likelihood(100000), 0);
    EXPECT_ENGINE_STOP(Cand_MapCost(-1), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Cand_Likelihood(-1), kEngineTagBadArgument);
    Cand_FreeAll();
    // Zero lies outside the clamped range, so it cannot be mistaken for a factor that was set.
    // TearDown frees the cache a second time after this.
    EXPECT_EQ(Cand_CostFactor(), 0);
}

}  // namespace
