// Notes drawn on a stave of space 20. Two crotchets, one with its stem up from the right of its head and one
// with its stem down from the left: the stem finder stretches each stem through its head, and graph
// building joins each head to its stem with the labels of its side. Ledger lines above and below: they join
// each other and the notes on or beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/graph/graph_building.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heads/head_finder_steps.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tests/objects_test_support.h"
#include "engine/page/line_end_points.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

constexpr int kHeadRow = 151;  // the space below the middle line

void DrawHead(TestPicture& p, int left, int row = kHeadRow) {
    const double cx = left + 12.0;
    for (int r = row - 8; r <= row + 8; ++r) {
        const double dy = (r - row) / 8.5;
        const double half = 12.0 * std::sqrt(std::max(0.0, 1 - dy * dy));
        for (int x = static_cast<int>(std::ceil(cx - half)); x < static_cast<int>(cx + half); ++x) {
            p.Set(r, x);
        }
    }
}

// A solid head in the table with its two points, as the notehead finder leaves it.
int AddSolidHead(int left, int row = kHeadRow) {
    HeadRecord h{};
    h.left = left;
    h.right = left + 24;
    h.y = row;
    h.stave = 0;
    h.position = 1;
    h.type = kHeadSolid;
    std::vector<HeadRecord>& heads = Findhead_State().heads;
    heads.push_back(h);
    const int index = static_cast<int>(heads.size()) - 1;
    Lnheadpt_Add(4, index, row, h.left);
    Lnheadpt_Add(5, index, row, h.right);
    return index;
}

std::string Stems() {
    std::string out;
    for (int i = 0; i < Findstem_Count(); ++i) {
        const StemRecord& s = Findstem_Record(i);
        out += "stem " + std::to_string(i) + ": rows " + std::to_string(s.topRow) + ".." +
               std::to_string(s.bottomRow) + " column " + std::to_string(s.topX) + " cost " +
               std::to_string(s.cost) + "\n";
    }
    return out;
}

class DrawnNotesTest : public ObjectsTest {
protected:
    // The staves are found on a page of the notes' size holding a stave's lines alone; the finders then read
    // the notes' page as the page pipeline hands it to them, with the lines gone and no points registered.
    static void LoadNotesOnAStave(const TestPicture& notes) {
        TestPicture lines(notes.width, notes.height);
        DrawStave(lines, {20, notes.width - 20, 100});
        LoadStavePage(lines);
        EngineFreePageImage();
        ASSERT_EQ(EngineLoadPageImage(notes.bytes.data(), notes.width, notes.height, 0), nullptr);
        Lnheadpt_FreeAll();
        Lnheadpt_Init();
    }
};

TEST_F(DrawnNotesTest, StemsRunThroughTheirHeadsAndJoinThemByTheirSide) {
    TestPicture p(1000, 400);
    DrawHead(p, 278);
    DrawVertical(p, 300, 80, kHeadRow, 2);  // up from the right of the head
    DrawHead(p, 400);
    DrawVertical(p, 400, kHeadRow, 222, 2);  // down from the left
    ASSERT_NO_FATAL_FAILURE(LoadNotesOnAStave(p));
    const int up = AddSolidHead(278);
    const int down = AddSolidHead(400);

    Findstem_Find();
    ASSERT_EQ(Findstem_Count(), 2) << Stems();
    const int upStem = Findstem_Top(0).column < 350 ? 0 : 1;
    const int downStem = 1 - upStem;
    EXPECT_EQ(Findstem_Top(upStem).row, 80) << Stems();
    // Stretched past the head's centre, for as long as the head's ink reaches the stem's column.
    EXPECT_GT(Findstem_Bottom(upStem).row, kHeadRow) << Stems();
    EXPECT_LT(Findstem_Top(downStem).row, kHeadRow) << Stems();
    EXPECT_EQ(Findstem_Bottom(downStem).row, 222) << Stems();

    Makemocg_AddObjects();
    EXPECT_EQ(Mocg_StemOfHead(up, true), upStem) << "the head sits at its stem's bottom";
    EXPECT_EQ(Mocg_StemOfHead(up, false), -1);
    EXPECT_EQ(Mocg_StemOfHead(down, false), downStem) << "the head sits at its stem's top";
    EXPECT_EQ(Mocg_StemOfHead(down, true), -1);
    const MocgNode* head = Mocg_FindNode(kMocgNotehead, up);
    ASSERT_EQ(Mocg_EdgeCount(head), 1);
    EXPECT_EQ(Mocg_BackLabel(head, 0), 10);
    EXPECT_EQ(Mocg_EdgeCost(head, 0), 100);
    head = Mocg_FindNode(kMocgNotehead, down);
    ASSERT_EQ(Mocg_EdgeCount(head), 1);
    EXPECT_EQ(Mocg_BackLabel(head, 0), 9);
}

// A unison of two voices: one head, the upper voice's stem up from its right, the lower voice's down from
// its left, and under the head, on the up-stem's column, a stroke of a space and a half (the lower voice's
// flag, drawn close to the head). The up-stem ends at its head, not at the stroke's end, and the head sits
// at the bottom of the one stem and the top of the other: two notes, not one.
TEST_F(DrawnNotesTest, AStemEndsAtItsHeadWhereOtherInkRunsOnBelowIt) {
    TestPicture p(1000, 400);
    DrawHead(p, 278);
    DrawVertical(p, 300, 80, kHeadRow, 2);
    DrawVertical(p, 300, kHeadRow, kHeadRow + 30, 2);
    DrawVertical(p, 278, kHeadRow, 222, 2);
    ASSERT_NO_FATAL_FAILURE(LoadNotesOnAStave(p));
    const int head = AddSolidHead(278);

    Findstem_Find();
    ASSERT_EQ(Findstem_Count(), 2) << Stems();
    const int upStem = Findstem_Top(0).column > 290 ? 0 : 1;
    const int downStem = 1 - upStem;
    EXPECT_EQ(Findstem_Top(upStem).row, 80) << Stems();
    EXPECT_EQ(Findstem_Bottom(upStem).row, kHeadRow) << Stems();
    EXPECT_EQ(Findstem_Bottom(downStem).row, 222) << Stems();

    Makemocg_AddObjects();
    EXPECT_EQ(Mocg_StemOfHead(head, true), upStem);
    EXPECT_EQ(Mocg_StemOfHead(head, false), downStem);
    const MocgNode* node = Mocg_FindNode(kMocgNotehead, head);
    ASSERT_EQ(Mocg_EdgeCount(node), 2);
    for (int i = 0; i < 2; ++i) {
        const bool up = Mocg_EdgeTarget(node, i) == Mocg_FindNode(kMocgStem, upStem);
        EXPECT_EQ(Mocg_BackLabel(node, i), up ? 10 : 9) << (up ? "up-stem" : "down-stem");
    }
}

// Three crotchets with stems down, beamed: the outer beam runs from the first stem to the last, 45 spaces,
// and an inner beam joins the last two. Every stem ends on the far side of the outer beam, the last one too,
// though that beam starts far more than twenty spaces to its left; a stem fitted only to the inner beam
// would end a beam short.
TEST_F(DrawnNotesTest, StemsEndOnTheOuterBeamHoweverFarLeftItStarts) {
    const int lefts[3] = {100, 700, 1000};
    TestPicture p(1100, 400);
    for (const int left : lefts) {
        DrawHead(p, left);
        DrawVertical(p, left, kHeadRow, 310, 2);
    }
    DrawBox(p, 300, 100, 310, 1002);  // outer beam
    DrawBox(p, 280, 700, 290, 1002);  // inner beam
    ASSERT_NO_FATAL_FAILURE(LoadNotesOnAStave(p));
    for (const int left : lefts) {
        AddSolidHead(left);
    }
    Findbeam_Add(BeamRecord{100, 1002, 305, 305, 10 * 1024, 0, 0});
    Findbeam_Add(BeamRecord{700, 1002, 285, 285, 10 * 1024, 0, 0});

    Findstem_Find();
    ASSERT_EQ(Findstem_Count(), 3) << Stems();
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(Findstem_Top(i).row, kHeadRow) << Stems();
        EXPECT_GE(Findstem_Bottom(i).row, 309) << "stem " << i << "\n" << Stems();
        EXPECT_LE(Findstem_Bottom(i).row, 311) << "stem " << i << "\n" << Stems();
    }
}

// A beamed group stemmed up ends against a note stemmed down, its beam five columns short of the stem and
// inked against it: level with the head of a crotchet, or between the heads of an octave, the beam two
// spaces under the upper head and the lower head a space under the beam. The beam does not lie past all the
// note's heads, at its stem's free end: the stem keeps its own length, down to its tail.
TEST_F(DrawnNotesTest, AStemDownIsNotCutAtABeamEndingAgainstItAmongItsHeads) {
    struct Case {
        const char* what;
        int topHead;
        int lowerHead;  // 0 for none
        int beamRow;
    };
    const Case kCases[] = {{"a crotchet", kHeadRow, 0, kHeadRow},
                           {"an octave", kHeadRow - 60, kHeadRow, 131}};
    for (const Case& c : kCases) {
        TestPicture p(1000, 400);
        DrawHead(p, 400, c.topHead);
        if (c.lowerHead > 0) {
            DrawHead(p, 400, c.lowerHead);
        }
        DrawVertical(p, 400, c.topHead, 222, 2);
        DrawBox(p, c.beamRow - 5, 200, c.beamRow + 5, 400);
        DrawVertical(p, 200, c.beamRow - 5, c.beamRow + 60, 2);
        DrawVertical(p, 395, c.beamRow - 5, c.beamRow + 60, 2);
        ASSERT_NO_FATAL_FAILURE(LoadNotesOnAStave(p));
        AddSolidHead(400, c.topHead);
        if (c.lowerHead > 0) {
            AddSolidHead(400, c.lowerHead);
        }
        Findbeam_Add(BeamRecord{200, 397, c.beamRow, c.beamRow, 10 * 1024, 0, 0});

        Findstem_Find();
        int down = -1;
        for (int i = 0; i < Findstem_Count(); ++i) {
            down = Findstem_Top(i).column >= 398 ? i : down;
        }
        ASSERT_GE(down, 0) << c.what << "\n" << Stems();
        EXPECT_LT(Findstem_Top(down).row, c.topHead) << c.what << "\n" << Stems();
        EXPECT_EQ(Findstem_Bottom(down).row, 222) << c.what << "\n" << Stems();
        EngineFreeAll(true);
    }
}

// A sign at a stem's end stands at the free end. A crotchet stemmed up has its head at the stem's bottom,
// and a tenuto's reading right of that end, level with the head (a minim rest set close after it), is not
// the stem's; at the bottom of a crotchet stemmed down, past the stem's end and centred under its head, a
// tenuto is.
TEST_F(DrawnNotesTest, ASignBelongsAtTheFreeEndOfAStemNotBesideItsHead) {
    TestPicture p(1000, 400);
    DrawHead(p, 278);
    DrawVertical(p, 300, 80, kHeadRow, 2);
    DrawHead(p, 500);
    DrawVertical(p, 500, kHeadRow, 222, 2);
    ASSERT_NO_FATAL_FAILURE(LoadNotesOnAStave(p));
    AddSolidHead(278);
    AddSolidHead(500);
    Findstem_Find();
    ASSERT_EQ(Findstem_Count(), 2) << Stems();
    const int up = Findstem_Top(0).column < 400 ? 0 : 1;
    Makemocg_AddObjects();
    const int beside = Fixsym_Add(309, kHeadRow - 3, 321, kHeadRow + 2, 106, 100, kHeadRow);
    const int past = Fixsym_Add(506, 228, 518, 233, 106, 100, 230);
    Mocg_AddNode(106, beside);
    Mocg_AddNode(106, past);
    Makemocg_LinkSymbols();
    EXPECT_LT(Mocg_CostTo(Mocg_FindNode(106, beside), Mocg_FindNode(kMocgStem, up)), 0);
    EXPECT_GT(Mocg_CostTo(Mocg_FindNode(106, past), Mocg_FindNode(kMocgStem, 1 - up)), 0);
}

TEST_F(DrawnNotesTest, LedgerLinesJoinEachOtherAndTheirNotes) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});    // lines at 100, 120, ..., 180
    DrawBox(p, 80, 300, 83, 340);    // one space above
    DrawBox(p, 60, 300, 63, 340);    // two spaces above
    DrawBox(p, 200, 600, 203, 640);  // one space below
    LoadStavePage(p);
    Findledg_Find();
    ASSERT_EQ(Findledg_Count(), 3);
    const int onSecond = AddSolidHead(308, 61);     // on the second ledger line above
    const int belowFirst = AddSolidHead(608, 211);  // in the space under the ledger line below
    const int aside = AddSolidHead(700, 211);       // beside it
    Makemocg_AddObjects();
    int inner = -1, outer = -1, under = -1;
    for (int i = 0; i < 3; ++i) {
        const int position = Findledg_Info(i).position;
        (position == -6 ? inner : position == -8 ? outer : under) = i;
    }
    const MocgNode* node = Mocg_FindNode(kMocgLedger, inner);
    ASSERT_EQ(Mocg_EdgeCount(node), 1);
    EXPECT_EQ(Mocg_EdgeTarget(node, 0), Mocg_FindNode(kMocgLedger, outer));
    EXPECT_EQ(Mocg_EdgeLabel(node, 0), 7) << "the other lies one step farther out";
    EXPECT_EQ(Mocg_BackLabel(node, 0), 8);
    EXPECT_EQ(Mocg_EdgeCost(node, 0), 1024);
    EXPECT_EQ(Mocg_BestNeighbour(kMocgLedger, outer, kMocgNotehead, 11), onSecond);
    EXPECT_EQ(Mocg_BestNeighbour(kMocgLedger, under, kMocgNotehead, 11), belowFirst);
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(kMocgNotehead, aside)), 0);
}

// The pipeline also reads pages on which no stave was found; such a page is measured by its page space.
TEST_F(DrawnNotesTest, APageWithoutStavesIsLinkedByItsPageSpace) {
    TestPicture p(600, 300);
    DrawVertical(p, 200, 60, 150, 2);
    DrawVertical(p, 300, 60, 150, 2);
    DrawBox(p, 60, 200, 70, 302);  // a beam over both stems
    LoadPlainPage(p);
    ASSERT_EQ(Findstav_Count(), 0);
    Findbeam_Find();
    Findstem_Find();
    ASSERT_EQ(Findstem_Count(), 2) << Stems();
    Makemocg_AddObjects();
    Makemocg_LinkSymbols();
    Makemocg_KeySignatures();
    int linked = 0;
    for (int stem = 0; stem < 2; ++stem) {
        int32_t beams[10];
        linked += Mocg_BeamsOfStem(stem, beams) > 0 ? 1 : 0;
    }
    EXPECT_EQ(linked, 2);
}

}  // namespace
