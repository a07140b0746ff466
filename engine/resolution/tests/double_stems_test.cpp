// The final stage on hand-built graphs: a stem shared by two voices is cut at the split between them, and
// noteheads hanging on an up-stem and a down-stem at once are shared out between the two.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/resolution/resolution_state.h"
#include "engine/resolution/tests/resolution_test_support.h"

namespace {

using resolution_test::ResolutionTest;

class DoubleStemTest : public ResolutionTest {
protected:
    static void SetPosition(int head, int position) { Findhead_State().heads[head].position = position; }
    // The stems the notehead is linked to, as (index, label from the notehead).
    static std::vector<std::pair<int, int>> StemsOf(int head) {
        std::vector<std::pair<int, int>> out;
        const MocgNode* node = Node(kMocgNotehead, head);
        for (int i = 0; i < Mocg_EdgeCount(node); ++i) {
            const MocgId t = Mocg_NodeId(Mocg_EdgeTarget(node, i));
            if (t.kind == kMocgStem) {
                out.emplace_back(t.index, Mocg_EdgeLabel(node, i));
            }
        }
        return out;
    }
};

TEST_F(DoubleStemTest, ADoubleStemIsCutBetweenItsVoicesAndItsNoteheadsGoUpOrDownByRow) {
    // Column 300; the upper voice's notehead left of it at row 140 (position 0), the lower voice's right
    // of it at 150 (position 1): split at ys = 145, ds = a quarter space = 5. Rows 140 and 150 lie
    // exactly at ys - ds and ys + ds.
    const int stem = Stem(300, 60, 230, 0);
    const int upper = Head(276, 140, 0), lower = Head(301, 150, 0);
    HeadStem(upper, 6, stem, 11, 200);
    HeadStem(lower, 4, stem, 11, 200);
    // Between the two rows the class to the old stem decides; positions far off keep them from
    // straddling.
    const int leftMiddle = Head(276, 144, 0), rightMiddle = Head(301, 146, 0);
    SetPosition(leftMiddle, 7);
    SetPosition(rightMiddle, 9);
    HeadStem(leftMiddle, 6, stem, 11, 200);
    HeadStem(rightMiddle, 4, stem, 11, 200);
    const int beam = Beam(300, 62, 400, 62, 0);
    Mocg_Link(kMocgBeam, beam, 4, kMocgStem, stem, 1, 100);
    ASSERT_TRUE(Ambig_IsDoubleStem(Node(kMocgStem, stem)));
    const int before = Findstem_Count();

    Ambig_Final();
    ASSERT_EQ(Findstem_Count(), before + 2) << "the old record stays in the table";
    const int top = before, bottom = before + 1;
    EXPECT_FALSE(Live(kMocgStem, stem));
    EXPECT_EQ(Findstem_Bottom(top).row, 145);
    EXPECT_EQ(Findstem_Top(bottom).row, 146);
    EXPECT_TRUE(Ambig_IsFinalMode());
    for (const auto& [head, part] : {std::pair{upper, top}, std::pair{leftMiddle, top},
                                     std::pair{lower, bottom}, std::pair{rightMiddle, bottom}}) {
        const auto stems = StemsOf(head);
        ASSERT_EQ(stems.size(), 1u) << "head " << head;
        EXPECT_EQ(stems[0].first, part) << "head " << head;
    }
    EXPECT_TRUE(Linked(kMocgBeam, beam, kMocgStem, top)) << "the beam goes with the part that reaches it";
}

// Two stems sharing three noteheads (rows 130, 140, 150): the up-stem U (column 322) reaches up to row 60,
// the down-stem D (column 300) down to 250.
class SharedHeadsTest : public DoubleStemTest {
protected:
    int up = -1, down = -1;
    int heads[3] = {-1, -1, -1};
    void Build(int upTop, int middleToUp, int middleToDown) {
        up = Stem(322, upTop, 170, 0);
        down = Stem(300, 120, 250, 0);
        for (int k = 0; k < 3; ++k) {
            heads[k] = Head(300, 130 + 10 * k, 0);
            HeadStem(heads[k], 6, up, k == 2 ? 10 : 11, k == 1 ? middleToUp : 300);
            HeadStem(heads[k], 4, down, k == 0 ? 9 : 11, k == 1 ? middleToDown : 300);
        }
    }
};

TEST_F(SharedHeadsTest, SharedNoteheadsGoToTheStemOfTheBetterLinkAndStayUpOnATie) {
    struct Case {
        int toUp, toDown;
        bool middleOnUp;
    };
    for (const Case& c : {Case{300, 300, true}, Case{300, 200, false}, Case{200, 300, true}}) {
        Mocg_FreeAll();
        Build(60, c.toUp, c.toDown);
        Ambig_SeparateVoices();  // alone: the last resolution would judge the stems as well
        const bool middleUp = Linked(kMocgNotehead, heads[1], kMocgStem, up);
        EXPECT_EQ(middleUp, c.middleOnUp) << c.toUp << " to U, " << c.toDown << " to D";
        EXPECT_NE(middleUp, Linked(kMocgNotehead, heads[1], kMocgStem, down)) << "on one stem only";
        EXPECT_TRUE(Linked(kMocgNotehead, heads[0], kMocgStem, up));
        EXPECT_FALSE(Linked(kMocgNotehead, heads[0], kMocgStem, down)) << "the first stays on U";
        EXPECT_TRUE(Linked(kMocgNotehead, heads[2], kMocgStem, down));
        EXPECT_FALSE(Linked(kMocgNotehead, heads[2], kMocgStem, up))
            << "the last of D's noteheads goes to D and is not linked back to U";
        // Re-anchored: U ends at its lowest notehead, D starts at its highest.
        const int lowestOnUp = middleUp ? 1 : 0;
        EXPECT_EQ(Findstem_Bottom(up).row, 130 + 10 * lowestOnUp);
        EXPECT_EQ(Mocg_BackLabel(Node(kMocgNotehead, heads[lowestOnUp]), 0), 10);
        const int highestOnDown = middleUp ? 2 : 1;
        EXPECT_EQ(Findstem_Top(down).row, 130 + 10 * highestOnDown);
    }
}

TEST_F(SharedHeadsTest, StemsThatDoNotReachASpaceAndAHalfBeyondTheNoteheadsKeepThemShared) {
    Build(110, 300, 300);  // U rises only 20 rows above the highest notehead
    Ambig_SeparateVoices();
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Linked(kMocgNotehead, heads[k], kMocgStem, up)) << k;
        EXPECT_TRUE(Linked(kMocgNotehead, heads[k], kMocgStem, down)) << k;
    }
}

TEST_F(DoubleStemTest, InFinalModeANoteheadOnTwoProbableStemsLosesItsWeakerLink) {
    // H hangs on the up-stem A (link weight w, another notehead on it too) and on the down-stem B (300).
    for (int w : {100, 1}) {
        Mocg_FreeAll();
        const int a = Stem(322, 60, 150, 0), b = Stem(300, 150, 240, 0);
        const int h = Head(300, 150, 0), other = Head(300, 120, 0);
        HeadStem(h, 6, a, 10, w);
        HeadStem(other, 6, a, 11, 200);
        HeadStem(h, 4, b, 9, 300);
        g_ambig.finalMode = true;
        Ambig_FindConflicts();
        bool cut = false;
        for (int k = 0; k < g_ambig.conflictCount; ++k) {
            const AmbigConflict& c = g_ambig.conflicts[k];
            EXPECT_TRUE(std::isfinite(c.score)) << "weight " << w;
            if (c.kind == 1) {
                EXPECT_EQ(c.node, Node(kMocgNotehead, h));
                EXPECT_EQ(c.second, Node(kMocgStem, b)) << "the weaker link goes";
                cut = true;
            }
        }
        EXPECT_TRUE(cut) << "weight " << w;
        Ambig_ApplyConflicts(1);
        EXPECT_TRUE(Linked(kMocgNotehead, h, kMocgStem, a));
        EXPECT_FALSE(Linked(kMocgNotehead, h, kMocgStem, b));
        EXPECT_TRUE(Live(kMocgStem, b)) << "no stem is deleted for it";
        Ambig_Free();
    }
}

}  // namespace
