// Pruning, conflict cycles and dropping on hand-built graphs. A stem without noteheads has the cost
// probability of its own cost c, whose log-odds are 2.5 (c / 1024 - 1): two excluding stems of costs 0 and
// d give a conflict of score 2.5 d / 1024.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/resolution/resolution_state.h"
#include "engine/resolution/tests/resolution_test_support.h"

namespace {

using resolution_test::ResolutionTest;

class AmbiguityResolutionTest : public ResolutionTest {};

TEST_F(AmbiguityResolutionTest, DecisionsNearlyAsClearAsTheClearestApplyInOneCycle) {
    // Scores 2.5, 2.197 and 2.075: the threshold 0.9 x 2.5 - 0.1 = 2.15 takes the first two.
    const int costs[3] = {1024, 900, 850};
    int loser[3];
    for (int k = 0; k < 3; ++k) {
        const int winner = Stem(100 + 200 * k, 60, 150, 0);
        loser[k] = Stem(150 + 200 * k, 60, 150, costs[k]);
        Exclude(kMocgStem, winner, kMocgStem, loser[k]);
    }
    Ambig_FindConflicts();
    ASSERT_EQ(g_ambig.conflictCount, 3) << "one conflict an excluding pair";
    EXPECT_NEAR(g_ambig.conflicts[0].score, 2.5 * 1024 / 1024, 1e-9);
    EXPECT_TRUE(Ambig_ApplyConflicts(0));
    EXPECT_FALSE(Live(kMocgStem, loser[0]));
    EXPECT_FALSE(Live(kMocgStem, loser[1]));
    EXPECT_TRUE(Live(kMocgStem, loser[2])) << "below the threshold: left to the next cycle";
    Ambig_FindConflicts();
    ASSERT_EQ(g_ambig.conflictCount, 1);
    Ambig_ApplyConflicts(0);
    EXPECT_FALSE(Live(kMocgStem, loser[2]));
    EXPECT_EQ(Mocg_LiveCount(), 3);
}

TEST_F(AmbiguityResolutionTest, EvenConflictsAllApplyInOrderUnlessANeighbourJustChanged) {
    // Alternatives of equal probability score 0, under a threshold of -0.1: each pair loses the one of
    // larger index. In the chain a - b - c, deleting b freezes c for the cycle, and then nothing
    // opposes c any more.
    int pairs[2][2];
    for (int k = 0; k < 2; ++k) {
        pairs[k][0] = Stem(100 + 100 * k, 60, 150, 500);
        pairs[k][1] = Stem(130 + 100 * k, 60, 150, 500);
        Exclude(kMocgStem, pairs[k][0], kMocgStem, pairs[k][1]);
    }
    const int a = Stem(600, 60, 150, 500), b = Stem(630, 60, 150, 500), c = Stem(660, 60, 150, 500);
    Exclude(kMocgStem, a, kMocgStem, b);
    Exclude(kMocgStem, b, kMocgStem, c);
    // Stems without noteheads would be pruned: the cycles run alone.
    Ambig_FindConflicts();
    EXPECT_EQ(g_ambig.conflictCount, 4);
    Ambig_ApplyConflicts(0);
    Ambig_FindConflicts();
    EXPECT_EQ(g_ambig.conflictCount, 0);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(Live(kMocgStem, pairs[k][0]));
        EXPECT_FALSE(Live(kMocgStem, pairs[k][1]));
    }
    EXPECT_TRUE(Live(kMocgStem, a));
    EXPECT_FALSE(Live(kMocgStem, b));
    EXPECT_TRUE(Live(kMocgStem, c));
    EXPECT_GE(Findstem_Count(), 7) << "without the delete-objects flag the stems stay in their table";
}

TEST_F(AmbiguityResolutionTest, OfTwoEquallyLikelyNoteheadsAtBothEndsTheLaterInRowOrderGoes) {
    const int stem = Stem(300, 60, 150, 0);
    const int top = Head(300, 60, 200), bottom = Head(278, 150, 200);
    HeadStem(top, 4, stem, 9, 300);
    HeadStem(bottom, 6, stem, 10, 300);
    ASSERT_DOUBLE_EQ(P(kMocgNotehead, top), P(kMocgNotehead, bottom));
    Ambig_FindConflicts();
    ASSERT_EQ(g_ambig.conflictCount, 1);
    Ambig_ApplyConflicts(0);
    EXPECT_TRUE(Live(kMocgNotehead, top));
    EXPECT_FALSE(Live(kMocgNotehead, bottom));
}

TEST_F(AmbiguityResolutionTest, ABeamThroughANoteheadOfItsStemConflictsWithIt) {
    const int stem = Stem(300, 60, 150, 0);
    const int head = Head(278, 150, 900);
    HeadStem(head, 6, stem, 10, 300);
    const int beam = Beam(300, 148, 400, 152, 0);
    Mocg_Link(kMocgBeam, beam, 4, kMocgStem, stem, 3, 300);
    Ambig_FindConflicts();
    ASSERT_EQ(g_ambig.conflictCount, 1);
    EXPECT_EQ(g_ambig.conflicts[0].node, Node(kMocgNotehead, head)) << "the less probable one loses";
}

TEST_F(AmbiguityResolutionTest, EvenOddsSurviveTheDroppingOfImprobableObjects) {
    const int even = Symbol(43, 100, 120, 120, 160, 1024);
    const int worse = Symbol(43, 200, 120, 220, 160, 1025);
    Ambig_DropImprobable();
    EXPECT_TRUE(Live(43, even));
    EXPECT_FALSE(Live(43, worse));
    EXPECT_TRUE(Fixsym_IsDeleted(worse)) << "dropped with its object";
}

TEST_F(AmbiguityResolutionTest, PruningKeepsStemsHeldAtAnEndStraddledByTwoVoicesOrHoldingAChordNearAnEnd) {
    // Stem column 300: a notehead left at 276 is centred left of it, one at 301 right of it.
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> heads;  // left, row, label from the head, label from the stem
        bool kept;
    };
    const Case cases[] = {
        {"a notehead at the bottom", {{278, 150, 6, 10}}, true},
        {"one notehead between the ends", {{278, 140, 6, 11}}, false},
        {"two voices straddling", {{276, 140, 6, 11}, {301, 150, 4, 11}}, true},
        {"both on one side", {{276, 140, 6, 11}, {276, 150, 6, 11}}, false},
        {"straddling two positions apart", {{276, 140, 6, 11}, {301, 160, 4, 11}}, false},
        // A chord whose end head was lost: the stem runs on past the last of its heads by a space and a half
        // at most, at the end where that head hung.
        {"a chord left, the stem a space past it", {{276, 190, 6, 11}, {276, 210, 6, 11}}, true},
        {"a chord right, the stem a space over it", {{301, 80, 4, 11}, {301, 100, 4, 11}}, true},
        {"a chord left, the stem two spaces past it", {{276, 170, 6, 11}, {276, 190, 6, 11}}, false},
        {"a chord left, at the stem's top", {{276, 80, 6, 11}, {276, 100, 6, 11}}, false},
        {"one head left, a space from the end", {{276, 210, 6, 11}}, false},
    };
    for (const Case& c : cases) {
        Mocg_FreeAll();
        const int stem = Stem(300, 60, 230, 0);
        for (const auto& h : c.heads) {
            HeadStem(Head(h[0], h[1]), h[2], stem, h[3], 200);
        }
        Ambig_Prune(0);
        EXPECT_EQ(Live(kMocgStem, stem), c.kept) << c.name;
    }
    // A chord near the stem's end whose head has another stem is left to that one.
    Mocg_FreeAll();
    const int stem = Stem(300, 60, 230, 0);
    const int other = Stem(302, 100, 211, 0);
    const int low = Head(276, 210);
    HeadStem(Head(276, 190), 6, stem, 11, 200);
    HeadStem(low, 6, stem, 11, 200);
    HeadStem(low, 6, other, 10, 200);
    Ambig_Prune(0);
    EXPECT_FALSE(Live(kMocgStem, stem));
    EXPECT_TRUE(Live(kMocgStem, other));
    // Noteheads that carry no stem are kept without one; others are not.
    Mocg_FreeAll();
    const int semibreve = Head(100, 150, 0, kHeadSemibreve);
    const int solid = Head(200, 150, 0, kHeadSolid);
    Ambig_Prune(0);
    EXPECT_TRUE(Live(kMocgNotehead, semibreve));
    EXPECT_FALSE(Live(kMocgNotehead, solid));
}

TEST_F(AmbiguityResolutionTest, AShortBeamIsHeldByAChainOfShortBeamsReachingALongOneWithinFourSteps) {
    // Two stems joined by a long beam at their tops (row 62), noteheads at their bottoms; short beams
    // hang from the left stem a space apart below the long one.
    const int stem = Stem(300, 40, 260, 0), other = Stem(400, 40, 260, 0);
    HeadStem(Head(278, 260), 6, stem, 10, 100);
    HeadStem(Head(378, 260), 6, other, 10, 100);
    const int longBeam = Beam(300, 62, 400, 62, 0);
    Mocg_Link(kMocgBeam, longBeam, 4, kMocgStem, stem, 1, 100);
    Mocg_Link(kMocgBeam, longBeam, 6, kMocgStem, other, 1, 100);
    int shorts[5];
    for (int k = 0; k < 5; ++k) {
        shorts[k] = Beam(300, 82 + 20 * k, 312, 82 + 20 * k, 0, true);
        Mocg_Link(kMocgBeam, shorts[k], 4, kMocgStem, stem, 1, 100);
    }
    Ambig_Prune(0);
    EXPECT_TRUE(Live(kMocgBeam, longBeam));
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(Live(kMocgBeam, shorts[k])) << "short beam " << k;
    }
    EXPECT_FALSE(Live(kMocgBeam, shorts[4])) << "five steps from the long beam";
}

TEST_F(AmbiguityResolutionTest, TheConflictListGrowsByAThousand) {
    for (int k = 0; k < 1001; ++k) {
        const int a = Symbol(43, k, 100, k + 10, 130, 100);
        const int b = Symbol(43, k, 200, k + 10, 230, 900);
        Exclude(43, a, 43, b);
    }
    Ambig_FindConflicts();
    EXPECT_EQ(g_ambig.conflictCount, 1001);
    EXPECT_EQ(Ambig_ConflictCapacity(), 2000);
    Ambig_ResolveConflicts(1);
    EXPECT_EQ(Mocg_LiveCount(), 1001);
}

// A filled head and another voice's minim on one note, set side by side: the filled head's up-stem ends at
// it, and the minim's down-stem, on nearly the same column, starts a few rows above and so passes the
// filled head's right side as well. Two stems on one side of a head conflict as two readings of one stem
// only where they share more than the rows where they meet: the up-stem stays, and the head keeps it.
TEST_F(AmbiguityResolutionTest, StemsMeetingEndToEndAtAHeadDoNotConflict) {
    struct Case {
        const char* name;
        int downTop;  // the down-stem's top row; the up-stem ends at row 152
        int conflicts;
    };
    const Case cases[] = {
        {"meeting end to end", 146, 0},
        {"sharing most of their rows", 90, 1},
    };
    for (const Case& c : cases) {
        Mocg_FreeAll();
        const int up = Stem(300, 60, 152, 100);
        const int down = Stem(302, c.downTop, 230, 0);
        const int filled = Head(278, 150, 600);
        const int minim = Head(302, 150, 200, kHeadMinim);
        HeadStem(filled, 6, up, 10, 100);
        HeadStem(filled, 6, down, 11, 625);
        HeadStem(minim, 4, down, 9, 100);
        Ambig_FindConflicts();
        EXPECT_EQ(g_ambig.conflictCount, c.conflicts) << c.name;
        Ambig_ResolveConflicts(0);
        EXPECT_EQ(Live(kMocgStem, up) && Live(kMocgNotehead, filled), c.conflicts == 0) << c.name;
        EXPECT_TRUE(Live(kMocgStem, down) && Live(kMocgNotehead, minim)) << c.name;
    }
}

TEST_F(AmbiguityResolutionTest, FinalModeEndsWithThePage) {
    Ambig_Final();
    EXPECT_TRUE(Ambig_IsFinalMode());
    Ambig_Free();
    EXPECT_FALSE(Ambig_IsFinalMode()) << "the next page resolves as this one did";
    EXPECT_EQ(Ambig_ConflictCapacity(), 0);
    EXPECT_EQ(Ambig_PairCount(), 0);
}

}  // namespace
