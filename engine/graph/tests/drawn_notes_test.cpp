// Two crotchets drawn on a stave of space 20, one with its stem up from the right of its head, one with
// its stem down from the left: the stem finder stretches each stem through its head, and graph building
// joins each head to its stem with the labels of its side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/graph/graph_building.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heads/head_finder_steps.h"
#include "engine/line_end_points.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

constexpr int kHeadRow = 151;  // the space below the middle line

void DrawHead(TestPicture& p, int left) {
    const double cx = left + 12.0;
    for (int r = kHeadRow - 8; r <= kHeadRow + 8; ++r) {
        const double dy = (r - kHeadRow) / 8.5;
        const double half = 12.0 * std::sqrt(std::max(0.0, 1 - dy * dy));
        for (int x = static_cast<int>(std::ceil(cx - half)); x < static_cast<int>(cx + half); ++x) {
            p.Set(r, x);
        }
    }
}

// A solid head in the table with its two points, as the notehead finder leaves it.
int AddSolidHead(int left) {
    HeadRecord h{};
    h.left = left;
    h.right = left + 24;
    h.y = kHeadRow;
    h.stave = 0;
    h.position = 1;
    h.type = kHeadSolid;
    std::vector<HeadRecord>& heads = Findhead_State().heads;
    heads.push_back(h);
    const int index = static_cast<int>(heads.size()) - 1;
    Lnheadpt_Add(4, index, kHeadRow, h.left);
    Lnheadpt_Add(5, index, kHeadRow, h.right);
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

class DrawnNotesTest : public ObjectsTest {};

TEST_F(DrawnNotesTest, StemsRunThroughTheirHeadsAndJoinThemByTheirSide) {
    // The staves are found on the page with its lines; the finders then read the page as the page
    // pipeline hands it to them, with the lines gone.
    TestPicture lines(1000, 400);
    DrawStave(lines, {20, 980, 100});
    LoadStavePage(lines);
    TestPicture p(1000, 400);
    DrawHead(p, 278);
    DrawVertical(p, 300, 80, kHeadRow, 2);  // up from the right of the head
    DrawHead(p, 400);
    DrawVertical(p, 400, kHeadRow, 222, 2);  // down from the left
    EngineFreePageImage();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    Lnheadpt_FreeAll();
    Lnheadpt_Init();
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

}  // namespace
