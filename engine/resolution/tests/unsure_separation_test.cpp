// Setting unsure objects apart on drawn ink: sure objects leave the page, unsure ones come back as atoms
// (a stem with its notehead as two linked parts), and the graph ends as it began.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/page/one_bit_page_image.h"
#include "engine/resolution/resolution_state.h"
#include "engine/resolution/tests/resolution_test_support.h"
#include "engine/symbols/symbol_atoms.h"

namespace {

using resolution_test::GraphText;
using resolution_test::ResolutionTest;

// A solid notehead 24 wide and 17 high; with a gap its middle column stays white.
void DrawHead(TestPicture& p, int left, int row, bool gap = false) {
    const double cx = left + 12.0;
    for (int r = row - 8; r <= row + 8; ++r) {
        const double dy = (r - row) / 8.5;
        const double half = 12.0 * std::sqrt(std::max(0.0, 1 - dy * dy));
        for (int x = static_cast<int>(std::ceil(cx - half)); x < static_cast<int>(cx + half); ++x) {
            if (!gap || x != left + 12) {
                p.Set(r, x);
            }
        }
    }
}

class UnsureSeparationTest : public ResolutionTest {
protected:
    // The page as the stage finds it: stave lines gone, the drawn objects left.
    void LoadInk(const TestPicture& p) {
        EngineFreePageImage();
        ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    }
    static int64_t Ink(int top, int left, int bottom, int right) {
        return Onebpp_RowCountArea(top, left, bottom, right);
    }
};

TEST_F(UnsureSeparationTest, ASureStemAndItsNoteheadsLeaveThePageAndGiveNoAtom) {
    TestPicture p(1000, 400);
    DrawVertical(p, 322, 60, 150, 2);
    DrawHead(p, 300, 150);
    DrawHead(p, 300, 130);
    LoadInk(p);
    const int stem = Stem(322, 60, 150, 300);
    const int chord[2] = {Head(300, 150, 100), Head(300, 130, 100)};
    HeadStem(chord[0], 6, stem, 10, 200);
    HeadStem(chord[1], 6, stem, 11, 200);
    Ambig_SeparateUnsure();
    EXPECT_EQ(Ink(40, 280, 180, 360), 0) << "two noteheads that do not exclude each other make the stem sure";
    EXPECT_EQ(Fssatoms_Count(), 0);
    EXPECT_EQ(Ambig_PairCount(), 0);
}

TEST_F(UnsureSeparationTest, ANoteheadWithoutAStemBecomesAnAtomOrTwoWhenItSplitsAtAGap) {
    TestPicture p(1000, 400);
    DrawHead(p, 300, 150);
    DrawHead(p, 500, 150, true);
    LoadInk(p);
    // Semibreves: noteheads that need no stem, so the pruning keeps them.
    const int whole = Head(300, 150, 300, kHeadSemibreve);
    const int split = Head(500, 150, 400, kHeadSemibreve);
    Ambig_SeparateUnsure();
    ASSERT_EQ(Fssatoms_Count(), 3);
    const FssAtom& a = Fssatoms_Get(0);
    EXPECT_EQ(a.ownerKind, kMocgNotehead);
    EXPECT_EQ(a.ownerIndex, whole);
    EXPECT_EQ(a.known, 1);
    EXPECT_EQ(a.forcedCost, Findhead_NormCost(whole));
    for (int i : {1, 2}) {
        EXPECT_EQ(Fssatoms_Get(i).ownerIndex, split);
        EXPECT_EQ(Fssatoms_Get(i).known, 2) << "a part read only with its partner";
        EXPECT_EQ(Fssatoms_Get(i).forcedCost, 50000);
    }
    EXPECT_LT(Fssatoms_Get(1).left + Fssatoms_Get(1).width, Fssatoms_Get(2).left + 1);
    ASSERT_TRUE(Fssatoms_HasPair(1, 2));
    EXPECT_EQ(Fssatoms_PairValue(1, 2), Findhead_NormCost(split));
    EXPECT_EQ(Ink(130, 280, 170, 540), 0) << "an atom's ink is cut from the page";
}

TEST_F(UnsureSeparationTest, AnUnsureStemGoesWithItsNoteheadAsTwoLinkedPartsOrAloneWhenTheHeadHasNoInk) {
    TestPicture p(1000, 400);
    DrawVertical(p, 322, 60, 150, 2);
    DrawHead(p, 300, 150);
    DrawVertical(p, 622, 60, 150, 2);  // its notehead is not on the page
    LoadInk(p);
    // Doubtful stems and heads through a weak link: neither update reaches 0.9.
    const int stem = Stem(322, 60, 150, 1000), head = Head(300, 150, 1000);
    HeadStem(head, 6, stem, 10, 900);
    const int bare = Stem(622, 60, 150, 1100), ghost = Head(600, 150, 1000);
    HeadStem(ghost, 6, bare, 10, 900);
    Ambig_SeparateUnsure();
    ASSERT_EQ(Ambig_PairCount(), 2);
    ASSERT_EQ(Fssatoms_Count(), 3);
    EXPECT_EQ(Fssatoms_Get(0).ownerKind, kMocgStem);
    EXPECT_EQ(Fssatoms_Get(1).ownerKind, kMocgNotehead);
    EXPECT_EQ(Fssatoms_Get(0).forcedCost, 50000);
    EXPECT_EQ(Fssatoms_PairValue(0, 1), (1000 + Findhead_NormCost(head)) / 2);
    const FssAtom& alone = Fssatoms_Get(2);
    EXPECT_EQ(alone.ownerKind, kMocgStem);
    EXPECT_EQ(alone.ownerIndex, bare);
    EXPECT_EQ(alone.forcedCost, 1100);
    EXPECT_EQ(alone.known, 1);
}

// A grace note's head lies at its stem's end. A lone small head on a stem more than half a space (10 rows)
// from both its ends, as the thick middle stroke of a crotchet rest is read, goes back to the recogniser
// with its stem, however sure the two are; a normal head there is a chord's and stays sure.
TEST_F(UnsureSeparationTest, ALoneGraceHeadAwayFromItsStemsEndsIsReadAgainWithTheStem) {
    struct Case {
        const char* head;
        int row, type;
        bool readAgain;
    };
    const Case cases[] = {
        {"grace head at the stem's top", 62, kHeadGrace, false},
        {"grace head half a space below the top", 70, kHeadGrace, false},
        {"grace head at the stem's bottom", 148, kHeadGrace, false},
        {"grace head 18 rows below the top", 78, kHeadGrace, true},
        {"grace head in the stem's middle", 105, kHeadGrace, true},
        {"solid head 18 rows below the top", 78, kHeadSolid, false},
    };
    for (const Case& c : cases) {
        TestPicture p(1000, 400);
        DrawVertical(p, 322, 60, 150, 2);
        DrawHead(p, 300, c.row);
        LoadInk(p);
        const int stem = Stem(322, 60, 150, 0), head = Head(300, c.row, 0, c.type);
        HeadStem(head, 6, stem, 10, 200);
        Ambig_SeparateUnsure();
        EXPECT_EQ(Ambig_PairCount(), c.readAgain ? 1 : 0) << c.head;
        EXPECT_EQ(Fssatoms_Count(), c.readAgain ? 2 : 0) << c.head << ": the stem and the head as two atoms";
        TearDown();
        SetUp();
    }
}

TEST_F(UnsureSeparationTest, TheGraphEndsAsItBeganWhateverTheTentativeResolutionDeleted) {
    TestPicture p(1000, 400);
    LoadInk(p);
    const int stem = Stem(322, 60, 150, 1000), head = Head(300, 150, 1000);
    HeadStem(head, 6, stem, 10, 900);
    const int rival = Stem(326, 60, 150, 1300);
    HeadStem(head, 6, rival, 10, 950);
    Exclude(kMocgStem, stem, kMocgStem, rival);
    const int lonely = Stem(700, 60, 150, 0);  // no notehead: pruned
    const std::string before = GraphText();
    Ambig_SeparateUnsure();
    EXPECT_EQ(GraphText(), before);
    EXPECT_TRUE(Live(kMocgStem, lonely));
    EXPECT_TRUE(Live(kMocgStem, rival));
}

TEST_F(UnsureSeparationTest, ThePairListGrowsPastOneSlotAStem) {
    // One doubtful stem with three noteheads that exclude each other: three pairs, one live stem.
    const int stem = Stem(322, 60, 150, 1000);
    int heads[3];
    for (int k = 0; k < 3; ++k) {
        heads[k] = Head(300, 150 - k, 1000);
        HeadStem(heads[k], 6, stem, 10, 900);
        for (int j = 0; j < k; ++j) {
            Exclude(kMocgNotehead, heads[k], kMocgNotehead, heads[j]);
        }
    }
    Ambig_MarkUnsureObjects();
    EXPECT_EQ(g_ambig.stemCount, 1);
    ASSERT_EQ(Ambig_PairCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Ambig_Pair(k).stem, stem);
        EXPECT_EQ(Ambig_Pair(k).head, heads[k]);
        EXPECT_TRUE(Mocg_IsMarked(Node(kMocgNotehead, heads[k])));
    }
    EXPECT_TRUE(Mocg_IsMarked(Node(kMocgStem, stem)));
}

}  // namespace
