// The junction scorers on a drawn stave of space 20 (lines at rows 100 to 182) with a stem over rows 150
// to 249 at column 500: the window and distance costs, notehead and beam junctions by geometry, the
// symbol junctions through the tables, and the key-and-clef table row by row.
#include "engine/graph/junctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/heads/head_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tests/objects_test_support.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

constexpr JointStem kStem{150, 500, 249, 500};

std::string Describe(JointResult r) {
    return "(" + std::to_string(Joints_FirstLabel(r)) + ", " + std::to_string(Joints_SecondLabel(r)) + ", " +
           std::to_string(Joints_Cost(r)) + ")";
}

class JunctionsTest : public ObjectsTest {
protected:
    void SetUp() override {
        TestPicture p(1000, 400);
        DrawStave(p, {20, 980, 100});
        DrawVertical(p, 500, 150, 250, 2);
        LoadStavePage(p);
    }
    // A semibreve centred on the row, its columns [left, left + 24).
    int Head(int row, int left) {
        Findhead_AddFromBox(51, HeadBox{left, row - 8, left + 24, row + 9}, 0);
        return Findhead_Count() - 1;
    }
};

TEST(Junctions, ResultsPackTwoLabelsAndACost) {
    const JointResult r = Joints_Make(6, 10, 345);
    EXPECT_EQ(Joints_FirstLabel(r), 6);
    EXPECT_EQ(Joints_SecondLabel(r), 10);
    EXPECT_EQ(Joints_Cost(r), 345);
    EXPECT_EQ(Joints_Make(-1, -1, -1), kJointAssociation);
    EXPECT_EQ(Joints_FirstLabel(kJointNone), 0);
    EXPECT_EQ(Joints_Cost(kJointNone), 1024);
}

TEST_F(JunctionsTest, WindowAndDistanceCosts) {
    Scale_SetSpace(20 * 1024);  // exactly 20 pixels, as the staff finder measures about that
    struct Case {
        double h1, d1, d2, h2;
        int32_t cost;
    };
    const Case kCases[] = {
        {10, 0, 0, 10, 63}, {10, 10, 0, 10, 1025},   {10, 0, -11, 10, 1025}, {10, 9.95, 0, 10, 1025},
        {1, 0, 0, 1, 10},   {100, 50, 0, 100, 1024}, {40, 0, 0, 10, 125},    {10, -5, 5, 10, 250},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Joints_Window(c.h1, c.d1, c.d2, c.h2), c.cost)
            << c.h1 << " " << c.d1 << " " << c.d2 << " " << c.h2;
    }
    EXPECT_ENGINE_STOP(Joints_Window(0, 0, 0, 10), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Joints_Window(10, 0, 0, -1), kEngineTagBadArgument);

    EXPECT_EQ(Joints_CostOfValue(0), 100);
    EXPECT_EQ(Joints_CostOfValue(1), 1024);
    EXPECT_EQ(Joints_DistanceValue(200, 500, 200, 500, 8), 0);
    EXPECT_EQ(Joints_DistanceValue(200, 545, 200, 500, 1), 2) << "more than two spaces away";
    // Along the ink of the stem there is no gap: the value is (h / 2 / space)^1.5.
    EXPECT_DOUBLE_EQ(Joints_DistanceValue(180, 500, 200, 500, 1), std::pow(0.5, 1.5));
    EXPECT_GT(Joints_DistanceValue(200, 520, 200, 500, 1), std::pow(0.5, 1.5)) << "white along the way";
}

TEST_F(JunctionsTest, NoteheadsJoinStemsByTheirSide) {
    struct Case {
        const char* name;
        int32_t y, a, b;
        int type;
        JointStem stem;
        int first, second;
    };
    const Case kCases[] = {
        {"at the bottom, stem on the right", 249, 478, 502, kHeadSolid, kStem, 6, 10},
        {"at the top, stem on the left", 150, 500, 524, kHeadMinim, kStem, 4, 9},
        {"grace head at the top", 152, 500, 524, kHeadGrace, kStem, 4, 9},
        {"on the left side, further down", 175, 500, 524, kHeadSolid, kStem, 4, 11},
        {"semibreves never join", 249, 478, 502, kHeadSemibreve, kStem, 0, 0},
        {"breves never join", 150, 500, 524, kHeadBreve, kStem, 0, 0},
        {"within 1.5 spaces of both ends", 160, 500, 524, kHeadSolid, JointStem{150, 500, 170, 500}, 0, 0},
        {"too far right of the stem", 249, 430, 454, kHeadSolid, kStem, 0, 0},
        {"stem through the middle of the head", 249, 490, 514, kHeadSolid, kStem, 0, 0},
    };
    for (const Case& c : kCases) {
        const JointResult r = Joints_NoteheadStemGeometry(c.y, c.a, c.b, 0, c.type, c.stem);
        EXPECT_EQ(Joints_FirstLabel(r), c.first) << c.name << " " << Describe(r);
        EXPECT_EQ(Joints_SecondLabel(r), c.second) << c.name << " " << Describe(r);
        if (c.first != 0) {
            EXPECT_GE(Joints_Cost(r), 100) << c.name;
            EXPECT_LE(Joints_Cost(r), 1024) << c.name;
        }
    }
}

TEST_F(JunctionsTest, BeamsJoinStemsAtTheirEndsOrAcrossTheirMiddle) {
    struct Case {
        const char* name;
        int32_t ys, xs, ye, xe;
        int first, second;
    };
    const Case kCases[] = {
        {"start on the stem's top", 150, 500, 150, 600, 4, 1},
        {"start 0.5 space left of the stem", 150, 490, 150, 600, 4, 1},
        {"start more than 0.5 space left", 150, 489, 150, 600, 0, 0},
        {"start more than 0.3 space right", 150, 507, 150, 600, 0, 0},
        {"end on the stem's bottom", 249, 400, 249, 500, 6, 3},
        {"across the middle", 200, 400, 200, 600, 11, 11},
        {"too little beam right of the stem", 200, 400, 200, 514, 0, 0},
        {"too little beam left of the stem", 200, 486, 200, 600, 0, 0},
    };
    for (const Case& c : kCases) {
        const JointResult r = Joints_BeamStemGeometry(c.ys, c.xs, c.ye, c.xe, kStem);
        EXPECT_EQ(Joints_FirstLabel(r), c.first) << c.name << " " << Describe(r);
        EXPECT_EQ(Joints_SecondLabel(r), c.second) << c.name << " " << Describe(r);
        if (c.first != 0) {
            EXPECT_LT(Joints_Cost(r), 1024) << c.name;
        }
    }
    EXPECT_EQ(Joints_StemColumn(JointStem{150, 500, 150, 520}, 150), 500) << "a stem of one row";
    EXPECT_EQ(Joints_StemColumn(JointStem{100, 500, 200, 505}, 150), 503) << "2.5 rounds away from zero";
}

TEST_F(JunctionsTest, KeyAndClefTableRowByRow) {
    struct Row {
        int clef, reference, sharp, flat;
    };
    const Row kRows[] = {
        {80, 2, -4, 0}, {81, -2, -2, 2}, {82, 0, -3, 1},  {82, 2, -1, 3},
        {82, 4, 1, -2}, {82, -4, 0, -3}, {82, -2, 2, -1},
    };
    for (const Row& r : kRows) {
        const auto score = [&](int key, int position) {
            return Joints_KeyClefPlaces(key, 0, position, 220, r.clef, 0, r.reference, 200);
        };
        EXPECT_EQ(score(502, r.sharp), Joints_Make(11, 11, 400)) << r.clef << " ref " << r.reference;
        EXPECT_EQ(score(511, r.flat), Joints_Make(11, 11, 400)) << r.clef << " ref " << r.reference;
        EXPECT_EQ(score(502, r.sharp + 1), Joints_Make(0, 0, 1024)) << r.clef << " ref " << r.reference;
        EXPECT_EQ(score(511, r.sharp),
                  r.sharp == r.flat ? Joints_Make(11, 11, 400) : Joints_Make(0, 0, 1024));
    }
    // Other clefs and references match nothing; distance and stave gates refuse outright.
    EXPECT_EQ(Joints_KeyClefPlaces(501, 0, -4, 220, 83, 0, 2, 200), Joints_Make(0, 0, 1024));
    EXPECT_EQ(Joints_KeyClefPlaces(501, 0, -3, 220, 82, 0, 1, 200), Joints_Make(0, 0, 1024));
    EXPECT_EQ(Joints_KeyClefPlaces(501, 0, -4, 180, 80, 0, 2, 200), Joints_Make(11, 11, 400)) << "1 sp left";
    EXPECT_EQ(Joints_KeyClefPlaces(501, 0, -4, 179, 80, 0, 2, 200), kJointNone);
    EXPECT_EQ(Joints_KeyClefPlaces(501, 0, -4, 320, 80, 0, 2, 200), Joints_Make(11, 11, 400)) << "6 sp right";
    EXPECT_EQ(Joints_KeyClefPlaces(501, 0, -4, 321, 80, 0, 2, 200), kJointNone);
    EXPECT_EQ(Joints_KeyClefPlaces(501, 1, -4, 220, 80, 0, 2, 200), kJointNone);
}

TEST_F(JunctionsTest, SymbolsJoinTheirNotes) {
    const int head = Head(150, 600);  // columns 600..624 on the space at row 150
    ASSERT_GE(head, 0);
    const int32_t y = Findhead_Row(head);
    // An accidental four spaces to the left, a whole space below the head: only the row gate refuses.
    const int far = Fixsym_Add(520, y - 15, 535, y + 15, 90, 300, y + 7);
    const int near = Fixsym_Add(575, y - 15, 590, y + 15, 90, 300, y + 6);
    const int wide = Fixsym_Add(515, y - 15, 530, y + 15, 90, 300, y);
    EXPECT_EQ(Joints_AccidentalNotehead(far, head), kJointNone);
    const JointResult joined = Joints_AccidentalNotehead(near, head);
    EXPECT_EQ(Joints_FirstLabel(joined), 11);
    EXPECT_LE(Joints_Cost(joined), 1023);
    // Through the gates but outside the window: still joined, at 1,023.
    EXPECT_EQ(Joints_AccidentalNotehead(wide, head), Joints_Make(11, 11, 1023));

    const int dot = Fixsym_Add(634, y - 3, 640, y + 3, 150, 100, y);
    const int dotLeft = Fixsym_Add(590, y - 3, 596, y + 3, 150, 100, y);
    EXPECT_EQ(Joints_FirstLabel(Joints_DotNotehead(dot, head)), 11);
    EXPECT_EQ(Joints_DotNotehead(dotLeft, head), kJointNone);
    const int rest = Fixsym_Add(600, y - 20, 615, y + 20, 43, 100, y);
    EXPECT_EQ(Joints_FirstLabel(Joints_DotRest(dot, rest)), 11);
    EXPECT_EQ(Joints_DotRest(dotLeft, rest), kJointNone);
    // A dot in the space of a tall rest's top hook: the rests of three hooks and more take it, dotted
    // already or not; the shorter ones measure from their middle, a space below it.
    struct TallRest {
        int32_t code;
        int32_t spaces;
        bool joins;
    };
    const TallRest kTall[] = {{45, 3, true},  {46, 4, true},  {47, 4, true},
                              {705, 3, true}, {43, 3, false}, {44, 3, false}};
    for (const TallRest& c : kTall) {
        const int tall = Fixsym_Add(600, y - 10, 616, y - 10 + 20 * c.spaces, c.code, 100, y);
        EXPECT_EQ(Joints_FirstLabel(Joints_DotRest(dot, tall)), c.joins ? 11 : 0) << "rest code " << c.code;
    }

    // A quaver rest a space and three quarters tall, as some music fonts draw it, sets its dot in the space
    // of its hook, over its middle: that dot joins it at less cost than one at its middle would.
    const int quaver = Fixsym_Add(622, y - 7, 628, y + 28, 44, 100, y);
    const int atTheMiddle = Fixsym_Add(634, y + 7, 640, y + 13, 150, 100, y + 10);
    EXPECT_LT(Joints_Cost(Joints_DotRest(dot, quaver)), Joints_Cost(Joints_DotRest(atTheMiddle, quaver)));

    // Repeat dots: one space apart vertically joins, half a space does not.
    const int r1 = Fixsym_Add(700, 127, 706, 133, 140, 100, 130);
    const int r2 = Fixsym_Add(700, 147, 706, 153, 140, 100, 150);
    const int r3 = Fixsym_Add(700, 137, 706, 143, 140, 100, 140);
    const int r4 = Fixsym_Add(710, 147, 716, 153, 140, 100, 150);
    EXPECT_EQ(Joints_RepeatDotPair(r1, r2), Joints_Make(11, 11, 1024));
    EXPECT_EQ(Joints_RepeatDotPair(r1, r3), kJointNone);
    EXPECT_EQ(Joints_RepeatDotPair(r1, r4), Joints_Make(0, 0, 1024)) << "too far apart sideways";

    const int staccato = Fixsym_Add(606, y + 15, 612, y + 21, 101, 100, y + 18);
    EXPECT_EQ(Joints_FirstLabel(Joints_ArticulationNotehead(staccato, head)), 11);
    const int below = Fixsym_Add(600, y + 15, 620, y + 25, 103, 100, y + 20);
    const int above = Fixsym_Add(600, y - 25, 620, y - 15, 103, 100, y - 20);
    EXPECT_EQ(Joints_FirstLabel(Joints_ArticulationNotehead(below, head)), 11);
    EXPECT_EQ(Joints_ArticulationNotehead(above, head), kJointNone) << "drawn below a note only";
    const int notArticulation = Fixsym_Add(600, 100, 610, 110, 115, 100, 105);
    EXPECT_ENGINE_STOP(Joints_ArticulationNotehead(notArticulation, head), kEngineTagBadArgument);
}

TEST_F(JunctionsTest, ObjectsCrossingALine) {
    const int stem = Findstem_Add(StemRecord{150, 500, 249, 500, 2048, 100, 0});
    EXPECT_EQ(Joints_CrossesStem(200, 495, 505, stem), kJointAssociation);
    EXPECT_EQ(Joints_CrossesStem(200, 501, 505, stem), kJointNone);
    EXPECT_EQ(Joints_CrossesStem(140, 495, 505, stem), kJointNone);
    const int flag = Fixsym_Add(500, 150, 520, 190, 61, 100, 150);
    EXPECT_EQ(Joints_FlagStem(flag, stem), Joints_Make(11, 1, 100));
}

}  // namespace
