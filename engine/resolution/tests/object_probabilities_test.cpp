// Object probabilities on hand-built graphs: costs through each kind's odds, partners that raise an
// object only through good links of long stems, the beam end rules, and the place rules of clefs and key
// signatures.
#include <gtest/gtest.h>

#include "engine/page/staff_space_scale.h"
#include "engine/resolution/tests/resolution_test_support.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/reading_probability.h"

namespace {

using resolution_test::ResolutionTest;

class ObjectProbabilityTest : public ResolutionTest {};

TEST_F(ObjectProbabilityTest, CostsReadThroughTheOddsOfTheirKind) {
    const int head = Head(300, 150, 0);
    const int stem = Stem(500, 60, 150, 0);
    Findbarl_Add(0, 700, 703, 0);
    Findbarl_Add(0, 800, 803, 0);
    const_cast<BarLineRecord&>(Findbarl_Record(0)).linkedBelow = 1;
    Mocg_AddNode(kMocgBarLine, 0);
    Mocg_AddNode(kMocgBarLine, 1);
    EXPECT_NEAR(P(kMocgNotehead, head), 0.98901, 1e-5);
    EXPECT_NEAR(P(kMocgStem, stem), 0.92414, 1e-5);
    EXPECT_NEAR(P(kMocgBarLine, 0), 0.99331, 1e-5) << "linked to the next stave";
    EXPECT_NEAR(P(kMocgBarLine, 1), 0.92414, 1e-5);

    // A cost of 1,024 is even odds whatever the kind.
    const int evenHead = Head(600, 150, 1024);
    const int evenStem = Stem(900, 60, 150, 1024);
    const int symbol = Symbol(43, 100, 120, 120, 160, 1024);
    EXPECT_EQ(Ambig_NormCost(kMocgNotehead, evenHead), 1024);
    for (const auto& [kind, index] :
         {std::pair{kMocgNotehead, evenHead}, std::pair{kMocgStem, evenStem}, std::pair{43, symbol}}) {
        EXPECT_NEAR(P(kind, index), 0.5, 1e-12) << "kind " << kind;
    }
    EXPECT_NEAR(Ambig_BoxProbability(1024, 0, 0, 7, 300), 0.5, 1e-12);

    // Far beyond its limit an object keeps finite log-odds.
    const int hopeless = Head(400, 150, 20000);
    EXPECT_EQ(P(kMocgNotehead, hopeless), kAmbigLeastProbability);
}

TEST_F(ObjectProbabilityTest, ANodeOfAKindWithoutACostRuleStopsThePage) {
    Mocg_AddNode(4, 0);
    EXPECT_ENGINE_STOP(Ambig_Probability(Node(4, 0)), kEngineTagBadArgument);
}

TEST_F(ObjectProbabilityTest, ANoteheadIsRaisedOnlyByALongStemThroughAGoodLink) {
    EXPECT_DOUBLE_EQ(Ambig_Update(0.3, 0.9, 1024), 0.3) << "a neutral link";
    EXPECT_LT(Ambig_Update(0.3, 0.9, 2048), 0.3) << "a bad link would lower";

    const int head = Head(300, 150, 700);
    const double own = Ambig_OwnProbability(Node(kMocgNotehead, head));
    const int shortStem = Stem(322, 140, 158, 300);  // ends within a space of the head
    HeadStem(head, 6, shortStem, 10, 100);
    EXPECT_DOUBLE_EQ(P(kMocgNotehead, head), own) << "a short stem is no partner";
    EXPECT_FALSE(Ambig_IsLongStem(Node(kMocgStem, shortStem)));

    const int badStem = Stem(300, 150, 230, 300);
    HeadStem(head, 4, badStem, 9, 1500);
    ASSERT_TRUE(Ambig_IsLongStem(Node(kMocgStem, badStem)));
    EXPECT_DOUBLE_EQ(P(kMocgNotehead, head), own) << "a link above 1,024 never raises";

    const int stem = Stem(322, 60, 150, 300);
    HeadStem(head, 6, stem, 10, 100);
    const double expected = Ambig_Update(own, Ambig_OwnProbability(Node(kMocgStem, stem)), 100);
    EXPECT_GT(expected, own);
    EXPECT_NEAR(P(kMocgNotehead, head), expected, 1e-12);
}

TEST_F(ObjectProbabilityTest, AStemIsRaisedByItsNoteheadAndItsBeamTogether) {
    const int head = Head(300, 150, 300);
    const int stem = Stem(322, 60, 150, 600);
    const int beam = Beam(322, 62, 420, 62, 300);
    HeadStem(head, 6, stem, 10, 200);
    Mocg_Link(kMocgBeam, beam, 4, kMocgStem, stem, 1, 300);
    const double x = Ambig_OwnProbability(Node(kMocgStem, stem));
    const double qh = Ambig_OwnProbability(Node(kMocgNotehead, head));
    const double qb = Ambig_OwnProbability(Node(kMocgBeam, beam));
    EXPECT_NEAR(P(kMocgStem, stem), Ambig_UpdateTwo(x, qh, 200, qb, 300), 1e-12);
    EXPECT_GT(Ambig_UpdateTwo(x, qh, 200, qb, 300), Ambig_Update(x, qh, 200));
    // With neutral partners of no probability the two-role update leaves x alone.
    EXPECT_DOUBLE_EQ(Ambig_UpdateTwo(0.4, 0, 1024, 0, 1024), 0.4);
}

TEST_F(ObjectProbabilityTest, BeamsAreRaisedByTheLongStemsAtTheirEnds) {
    // Long stems (60 to 150) with noteheads at their bottoms; the beams run at row 62.
    auto longStem = [this](int column) {
        const int head = Head(column - 22, 150, 0);
        const int stem = Stem(column, 60, 150, 0);
        HeadStem(head, 6, stem, 10, 100);
        return stem;
    };
    const int a = longStem(300), b = longStem(330), c = longStem(500);
    const double q = Ambig_OwnProbability(Node(kMocgStem, a));

    // Short beams: a stem at each end keeps the cost probability; one stem on one side only updates.
    const int both = Beam(300, 62, 330, 62, 400, true);
    Mocg_Link(kMocgBeam, both, 4, kMocgStem, a, 1, 200);
    Mocg_Link(kMocgBeam, both, 6, kMocgStem, b, 1, 200);
    const double pBoth = Ambig_OwnProbability(Node(kMocgBeam, both));
    EXPECT_DOUBLE_EQ(P(kMocgBeam, both), pBoth);
    const int oneSided = Beam(480, 62, 500, 62, 400, true);
    Mocg_Link(kMocgBeam, oneSided, 6, kMocgStem, c, 1, 200);
    const double pOne = Ambig_OwnProbability(Node(kMocgBeam, oneSided));
    EXPECT_NEAR(P(kMocgBeam, oneSided), Ambig_Update(pOne, q, 200), 1e-12);

    // Beams that are not short, shorter than 2.4 spaces (48 pixels): both ends at the stems' tops update.
    const int d = longStem(600), e = longStem(640);
    const int sameEnds = Beam(600, 62, 640, 62, 400);
    Mocg_Link(kMocgBeam, sameEnds, 4, kMocgStem, d, 1, 200);
    Mocg_Link(kMocgBeam, sameEnds, 6, kMocgStem, e, 1, 200);
    const double pSame = Ambig_OwnProbability(Node(kMocgBeam, sameEnds));
    EXPECT_NEAR(P(kMocgBeam, sameEnds), Ambig_UpdateTwo(pSame, q, 200, q, 200), 1e-12);
    // One end at a top, the other at a bottom: only a beam longer than 2.4 spaces is updated.
    const int f = longStem(700), g = longStem(740), h = longStem(800);
    const int mixedShort = Beam(700, 62, 740, 62, 400);
    Mocg_Link(kMocgBeam, mixedShort, 4, kMocgStem, f, 1, 200);
    Mocg_Link(kMocgBeam, mixedShort, 6, kMocgStem, g, 3, 200);
    EXPECT_DOUBLE_EQ(P(kMocgBeam, mixedShort), Ambig_OwnProbability(Node(kMocgBeam, mixedShort)));
    const int mixedLong = Beam(700, 62, 800, 62, 400);
    Mocg_Link(kMocgBeam, mixedLong, 4, kMocgStem, f, 1, 200);
    Mocg_Link(kMocgBeam, mixedLong, 6, kMocgStem, h, 3, 200);
    const double pLong = Ambig_OwnProbability(Node(kMocgBeam, mixedLong));
    EXPECT_NEAR(P(kMocgBeam, mixedLong), Ambig_UpdateTwo(pLong, q, 200, q, 200), 1e-12);
}

TEST_F(ObjectProbabilityTest, AClefIsLikelierOneSpaceIntoItsStave) {
    const int space = Scale_StavePercent(0, 100);
    const int start = Findstav_Left(0) + space;
    const int near = Symbol(kFixtypeTrebleClef, start, 90, start + 30, 190, 1024);
    EXPECT_NEAR(P(kFixtypeTrebleClef, near), 0.96154, 1e-5);
    const int far = Symbol(kFixtypeBassClef, start + 4 * space, 100, start + 4 * space + 30, 160, 1024);
    EXPECT_NEAR(P(kFixtypeBassClef, far), 0.5, 1e-12) << "four spaces off: f = 1";
    EXPECT_NEAR(Ambig_ClefAdjust(0.5, 0.2), 0.5 / 0.52, 1e-12);
}

TEST_F(ObjectProbabilityTest, AKeySignatureRightAfterANoteheadOfItsStaveIsUnlikely) {
    const int head = Head(500, 150, 0);
    const int keyLeft = Findhead_Right(head) + 10;
    const int key = Symbol(502, keyLeft, 100, keyLeft + 30, 180, 1024);
    EXPECT_NEAR(P(502, key), 0.13182, 1e-5);
    EXPECT_NEAR(Ambig_KeySigAfterHead(0.5), 0.13182, 1e-5);

    // A bar line between them: a key signature at the start of a bar.
    Findbarl_Add(0, keyLeft - 6, keyLeft - 3, 0);
    Lnheadpt_Add(8, 0, 100, keyLeft - 6);
    EXPECT_NEAR(P(502, key), 0.5, 1e-12);
}

TEST_F(ObjectProbabilityTest, AWordSharesTheDoubtOfItsLine) {
    EXPECT_NEAR(Ambig_TextAdjust(0.0625, 4), 0.5, 1e-12);
    EXPECT_NEAR(Ambig_TextAdjust(0.3, 1), 0.3, 1e-12);
    EXPECT_NEAR(Ambig_TextAdjust(0.3, 0), 0.3, 1e-12) << "a line without words counts as one";
}

// Symbol recognition weighs its readings by the same rule as the resolution weighs a symbol's box.
TEST_F(ObjectProbabilityTest, ARecognisedBoxIsWeighedAsTheResolutionWeighsASymbol) {
    const int boxes[][4] = {{0, 0, 20, 20}, {0, 0, 80, 80}, {10, 10, 30, 50}, {5, 5, 5, 40}, {0, 0, 1, 1}};
    for (const auto& b : boxes) {
        for (int cost : {0, 512, 1024, 2048, 5000}) {
            EXPECT_NEAR(Ambig_BoxProbability(cost, b[0], b[1], b[2], b[3]),
                        Ambigres_ReadingProb(cost, b[0], b[1], b[2], b[3]), 1e-12)
                << "cost " << cost << " box " << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
        }
    }
}

}  // namespace
