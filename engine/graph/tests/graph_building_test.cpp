// Object-graph building on a drawn stave of space 20 (lines at rows 100 to 182): key signatures from
// runs of sharps and flats, symbol links, competitions between overlapping objects and the node limit
// beyond which a page gets no object links.
#include "engine/graph/graph_building.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

class GraphBuildingTest : public ObjectsTest {
protected:
    void SetUp() override {
        TestPicture p(1000, 400);
        DrawStave(p, {20, 980, 100});
        LoadStavePage(p);
    }
    // An accidental of the code whose anchor lies on the stave position (half spaces down from the middle
    // line), its box 12 columns wide (or as wide as given) from left; it gets its graph node.
    int Accidental(int code, int position, int left, int cost, int width = 12) {
        const int32_t y = Findstav_MidY(0, left + 6) + position * Findstav_Spacing(0) / 2048;
        const int s = Fixsym_Add(left, y - 20, left + width, y + 20, code, cost, y);
        Mocg_AddNode(code, s);
        return s;
    }
    static std::vector<int32_t> Live(FixsymPredicate predicate) {
        int32_t* list = nullptr;
        const int32_t n = Fixsym_Select(predicate, &list);
        std::vector<int32_t> out(list, list + n);
        Heap_FreeOf(list);
        return out;
    }
};

TEST_F(GraphBuildingTest, ARunOfSharpsBecomesOneKeySignature) {
    const int clef = Fixsym_Add(60, 80, 100, 200, 80, 200, 150);
    Mocg_AddNode(80, clef);
    const int step = Scale_SpacePercent(120);
    Accidental(90, -4, 110, 300);
    Accidental(90, -1, 110 + step, 330);
    Accidental(90, -5, 110 + 2 * step, 360);
    Makemocg_KeySignatures();

    const std::vector<int32_t> keys = Live(Fixsym_IsKeySig);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(Fixsym_Type(keys[0]), 503);
    EXPECT_EQ(Fixsym_Cost(keys[0]), static_cast<int32_t>(330 / std::sqrt(3.0)));
    EXPECT_TRUE(Live(Fixsym_IsAccidental).empty()) << "no note claims them: they were the key";
    EXPECT_EQ(Mocg_BestNeighbour(503, keys[0], 80, 11), clef) << "the key follows the treble clef";
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(503, keys[0]), Mocg_FindNode(80, clef)), 400);
}

TEST_F(GraphBuildingTest, OnlyTheOrderOfSharpsOrFlatsJoins) {
    const int step = Scale_SpacePercent(120);
    Accidental(90, -4, 110, 300);
    Accidental(90, -2, 110 + step, 300);  // a third lower
    Accidental(91, 0, 400, 300);          // flats: B, then E a fourth higher
    Accidental(91, -3, 400 + step, 300);
    Makemocg_KeySignatures();
    std::vector<int32_t> codes;
    for (int32_t k : Live(Fixsym_IsKeySig)) {
        codes.push_back(Fixsym_Type(k));
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int32_t>{501, 501, 512}));
}

// Three sharps of a key, then a fourth reading in the next sharp's place: as wide as they are, a little
// wider, or wider by more than a third of a space (a cut-time sign read as a sharp), which stays apart.
TEST_F(GraphBuildingTest, AReadingMuchWiderThanTheSignsBeforeItIsNoMemberOfTheKey) {
    struct Case {
        int width;
        std::vector<int32_t> keys;
    };
    const Case kCases[] = {{12, {504}}, {19, {504}}, {20, {501, 503}}, {30, {501, 503}}};
    const int step = Scale_SpacePercent(120);
    for (const Case& c : kCases) {
        Accidental(90, -4, 110, 300);
        Accidental(90, -1, 110 + step, 300);
        Accidental(90, -5, 110 + 2 * step, 300);
        Accidental(90, -2, 110 + 3 * step, 900, c.width);
        Makemocg_KeySignatures();
        std::vector<int32_t> codes;
        for (int32_t k : Live(Fixsym_IsKeySig)) {
            codes.push_back(Fixsym_Type(k));
        }
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(codes, c.keys) << "the fourth " << c.width << " columns wide";
        EngineFreeAll(true);
        SetUp();
    }
}

TEST_F(GraphBuildingTest, AccidentalsOfANoteStayBesideTheirKeyReading) {
    Mocg_AddNode(kMocgNotehead, 0);
    Mocg_AddNode(kMocgNotehead, 1);
    const int flat = Accidental(91, 0, 110, 300);
    Mocg_Link(91, flat, 11, kMocgNotehead, 0, 11, 300);
    const int step = Scale_SpacePercent(120);
    const int first = Accidental(90, -4, 500, 300);
    const int second = Accidental(90, -1, 500 + step, 300);
    Mocg_AddNode(200, 0);  // something the first sharp overlaps
    Mocg_Link(90, first, -1, 200, 0, -1, -1);
    Mocg_Link(90, second, 11, kMocgNotehead, 1, 11, 250);
    Makemocg_KeySignatures();

    EXPECT_FALSE(Fixsym_IsDeleted(flat));
    EXPECT_FALSE(Fixsym_IsDeleted(second));
    EXPECT_TRUE(Fixsym_IsDeleted(first));
    const std::vector<int32_t> keys = Live(Fixsym_IsKeySig);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(Fixsym_Type(keys[0]), 511);
    EXPECT_EQ(Fixsym_Type(keys[1]), 502);
    EXPECT_EQ(Fixsym_Type(keys[2]), 501);
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(511, keys[0]), Mocg_FindNode(91, flat)), -1) << "associated";
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(502, keys[1]), Mocg_FindNode(501, keys[2])), -1);
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(502, keys[1]), Mocg_FindNode(90, second)), -1);
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(502, keys[1]), Mocg_FindNode(200, 0)), -1) << "copied association";
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(501, keys[2]), Mocg_FindNode(200, 0)), -1) << "copied association";
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(200, 0)), 2) << "the deleted sharp left its neighbour";
}

TEST_F(GraphBuildingTest, KeySignatureCostsWeighTheSpacing) {
    const int step = Scale_SpacePercent(120);
    const int a = Fixsym_Add(100, 100, 112, 140, 90, 400, 120);
    const int b = Fixsym_Add(100 + 2 * step, 100, 112 + 2 * step, 140, 90, 200, 130);
    const int32_t pair[2] = {a, b};
    const int32_t key = Makemocg_AddKeySignature(pair, 2);
    EXPECT_EQ(Fixsym_Type(key), 502);
    EXPECT_EQ(Fixsym_Cost(key), 300);  // twice the usual gap: 0.7 + 0.3 x (48 - 24) / 24 = 1
    EXPECT_EQ(Fixsym_AnchorY(key), 120);
    const EngineBox box = Fixsym_Box(key);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.right, 112 + 2 * step);
    const int32_t backwards[2] = {b, a};
    EXPECT_ENGINE_STOP(Makemocg_AddKeySignature(backwards, 2), kEngineTagFatal);
    EXPECT_ENGINE_STOP(Makemocg_AddKeySignature(pair, 0), kEngineTagFatal);
}

TEST_F(GraphBuildingTest, ADotJoinsTheNoteAndTheRestOnItsLeft) {
    Findhead_AddFromBox(51, HeadBox{300, 142, 324, 159}, 0);  // a semibreve on the space below the middle
    ASSERT_EQ(Findhead_Count(), 1);
    const int32_t y = Findhead_Row(0);
    Makemocg_AddObjects();
    const int rest = Fixsym_Add(290, y - 20, 330, y + 20, 41, 100, y);
    const int dot = Fixsym_Add(334, y - 3, 340, y + 3, 150, 100, y);
    Mocg_AddNode(41, rest);
    Mocg_AddNode(150, dot);
    Makemocg_LinkSymbols();
    const MocgNode* node = Mocg_FindNode(150, dot);
    const int32_t toHead = Mocg_CostTo(node, Mocg_FindNode(kMocgNotehead, 0));
    const int32_t toRest = Mocg_CostTo(node, Mocg_FindNode(41, rest));
    EXPECT_GT(toHead, 0);
    EXPECT_GT(toRest, 0);
    EXPECT_NE(toHead, toRest) << "each with its own junction cost";
    EXPECT_EQ(Mocg_RestOrNoteOf(150, dot).kind, toHead < toRest ? kMocgNotehead : 41);
}

// A dot after a rest is the rest's or nobody's: a head that ends before the rest, the rest between it and
// the dot, does not join it, while a head over or under the rest (another voice's) still does.
TEST_F(GraphBuildingTest, ADotAfterARestJoinsNoHeadBeforeTheRest) {
    struct Case {
        const char* what;
        int restLeft, restRight;  // 0: no rest
        bool headJoins;
    };
    const Case cases[] = {
        {"no rest", 0, 0, true},
        {"a rest between the head and the dot", 268, 284, false},
        {"a rest under the head's columns", 250, 284, true},
    };
    for (const Case& c : cases) {
        Findhead_AddFromBox(51, HeadBox{240, 142, 264, 159}, 0);
        ASSERT_EQ(Findhead_Count(), 1);
        const int32_t y = Findhead_Row(0);
        Makemocg_AddObjects();
        int rest = -1;
        if (c.restRight > 0) {
            rest = Fixsym_Add(c.restLeft, y - 20, c.restRight, y + 20, 43, 100, y);
            Mocg_AddNode(43, rest);
        }
        const int dot = Fixsym_Add(290, y - 3, 296, y + 3, 150, 100, y);
        Mocg_AddNode(150, dot);
        Makemocg_LinkSymbols();
        const MocgNode* node = Mocg_FindNode(150, dot);
        EXPECT_EQ(Mocg_CostTo(node, Mocg_FindNode(kMocgNotehead, 0)) > 0, c.headJoins) << c.what;
        if (rest >= 0) {
            EXPECT_GT(Mocg_CostTo(node, Mocg_FindNode(43, rest)), 0) << c.what;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(GraphBuildingTest, OverlappingObjectsCompete) {
    Findhead_AddFromBox(51, HeadBox{300, 142, 324, 159}, 0);
    Findhead_AddFromBox(51, HeadBox{306, 142, 330, 159}, 0);  // the same place, shifted by 6 columns
    Findhead_AddFromBox(51, HeadBox{500, 142, 524, 159}, 0);
    Findstem_Add(StemRecord{100, 700, 180, 700, 2048, 100, 0});
    Findstem_Add(StemRecord{120, 701, 200, 701, 2048, 100, 0});  // along the same line
    Findstem_Add(StemRecord{100, 800, 180, 800, 2048, 100, 0});
    Findstem_Add(StemRecord{120, 510, 170, 510, 2048, 100, 0});  // through the third head
    Makemocg_AddObjects();
    EXPECT_EQ(Mocg_LiveCount(), 7);
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(kMocgNotehead, 0), Mocg_FindNode(kMocgNotehead, 1)), -1);
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(kMocgNotehead, 2)), 1) << "crossed by the stem";
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(kMocgNotehead, 2), Mocg_FindNode(kMocgStem, 3)), -1);
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(kMocgStem, 0), Mocg_FindNode(kMocgStem, 1)), -1);
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(kMocgStem, 2)), 0);
}

// A stem crossing a minim rest's row through its columns, or touching its ends, makes the rest some
// other object's ink; a stem set clear before or after the rest, as after a beamed quaver (0.6 of a
// space here), leaves it alone. Space 20: the rest spans columns 400 to 430 on the middle line.
TEST_F(GraphBuildingTest, OnlyAStemThroughOrTouchingALongRestCrossesIt) {
    struct Case {
        int32_t column;  // the stem's
        int32_t top, bottom;
        bool crosses;
    };
    const Case kCases[] = {
        {415, 60, 200, true},    // through the middle
        {397, 60, 200, true},    // touching the left end
        {433, 100, 200, true},   // touching the right end
        {388, 60, 200, false},   // clear before it, as a quaver's up-stem under its beam
        {395, 60, 200, false},   // a quarter of a space before it, as a grey scan may bring them
        {442, 60, 200, false},   // clear after it
        {415, 150, 200, false},  // under the rest's row
    };
    for (const Case& c : kCases) {
        if (&c != kCases) {  // a fresh page for each stem
            TearDown();
            SetUp();
        }
        Findstem_Add(StemRecord{c.top, c.column, c.bottom, c.column, 2048, 100, 0});
        Makemocg_AddObjects();
        const int rest = Fixsym_Add(400, 130, 430, 141, 42, 100, 136);
        Mocg_AddNode(42, rest);
        Makemocg_LinkSymbols();
        const MocgNode* node = Mocg_FindNode(42, rest);
        const bool associated = Mocg_EdgeCount(node) == 1 && Mocg_EdgeLabel(node, 0) == kMocgAssociation &&
                                Mocg_CostTo(node, Mocg_FindNode(kMocgStem, 0)) == -1;
        EXPECT_EQ(Mocg_EdgeCount(node), c.crosses ? 1 : 0);
        EXPECT_EQ(associated, c.crosses)
            << "stem at column " << c.column << ", rows " << c.top << " to " << c.bottom;
    }
}

// Two stems on one column compete as two readings of one stroke; an up-stem ending where a down-stem a
// column or two aside starts, sharing a few rows (the left head's up-stem and the right head's down-stem of
// a unison set side by side), are two stems. Space 20: half a space is 10 rows.
TEST_F(GraphBuildingTest, StemsMeetingEndToEndOnOneColumnDoNotCompete) {
    struct Case {
        const char* name;
        StemRecord lower;  // under the stem of rows 60 to 152 on column 300
        bool compete;
    };
    const Case cases[] = {
        {"sharing six rows", {146, 302, 230, 302, 2048, 100, 0}, false},
        {"sharing nine rows", {143, 302, 230, 302, 2048, 100, 0}, false},
        {"sharing half a space", {142, 302, 230, 302, 2048, 100, 0}, true},
        {"sharing most of their rows", {80, 301, 230, 301, 2048, 100, 0}, true},
        {"within it", {100, 300, 140, 300, 2048, 100, 0}, true},
        {"from its top", {60, 301, 100, 301, 2048, 100, 0}, true},
    };
    for (const Case& c : cases) {
        Mocg_FreeAll();
        Findstem_Free();
        const int upper = Findstem_Add(StemRecord{60, 300, 152, 300, 2048, 100, 0});
        Findstem_Add(c.lower);
        Makemocg_AddObjects();
        // Nothing else is on the page: the upper stem's one link, if any, is the competition.
        EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(kMocgStem, upper)) == 1, c.compete) << c.name;
    }
}

TEST_F(GraphBuildingTest, ACrowdedPageKeepsItsNodesButLinksOnlyItsSymbols) {
    for (int i = 0; i < 6001; ++i) {
        Findstem_Add(StemRecord{100 + i % 50, 30 + i / 10, 180, 30 + i / 10, 2048, 100, 0});
    }
    Makemocg_AddObjects();
    EXPECT_EQ(Mocg_LiveCount(), 6001);
    int linked = 0;
    Mocg_ForEachLive([](MocgNode* node, void* data) { *static_cast<int*>(data) += Mocg_EdgeCount(node); },
                     &linked);
    EXPECT_EQ(linked, 0);

    const int flag = Fixsym_Add(30, 100, 45, 140, 61, 100, 100);
    Mocg_AddNode(61, flag);
    const int step = Scale_SpacePercent(120);
    Accidental(90, -4, 700, 300);
    Accidental(90, -1, 700 + step, 300);
    Makemocg_LinkSymbols();
    Makemocg_KeySignatures();
    EXPECT_GE(Mocg_EdgeCount(Mocg_FindNode(61, flag)), 1) << "the flag still finds its stem";
    EXPECT_EQ(Live(Fixsym_IsKeySig).size(), 1u);
}

class GraphBuildingRepeatsTest : public ObjectsTest {};

TEST_F(GraphBuildingRepeatsTest, RepeatDotsJoinEachOtherAndTheirBarLine) {
    TestPicture p(1000, 400);
    DrawStave(p, {20, 980, 100});
    DrawVertical(p, 600, 100, 183, 3);  // a bar line
    DrawBox(p, 127, 580, 134, 587);     // two dots in the spaces beside the middle line
    DrawBox(p, 147, 580, 154, 587);
    LoadStavePage(p);
    Findbarl_Find();
    ASSERT_EQ(Findbarl_Count(), 1);
    const int upper = Fixsym_Add(580, 127, 587, 134, 140, 100, 131);
    const int lower = Fixsym_Add(580, 147, 587, 154, 140, 100, 151);
    const int far = Fixsym_Add(480, 147, 487, 154, 140, 100, 151);
    Makemocg_AddObjects();
    for (int dot : {upper, lower, far}) {
        Mocg_AddNode(140, dot);
    }
    Makemocg_LinkSymbols();
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(140, lower), Mocg_FindNode(140, upper)), 1024);
    EXPECT_EQ(Mocg_BestNeighbour(140, upper, kMocgBarLine, 11), 0);
    EXPECT_EQ(Mocg_BestNeighbour(140, lower, kMocgBarLine, 11), 0);
    EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(140, upper), Mocg_FindNode(kMocgBarLine, 0)), 200);
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(140, far)), 0) << "five spaces from the bar line, beside no dot";
}

TEST_F(GraphBuildingTest, ArticulationsJoinTheEndOfAStem) {
    const int stem = Findstem_Add(StemRecord{100, 500, 170, 500, 2048, 100, 0});
    const int staccato = Fixsym_Add(497, 175, 504, 182, 101, 100, 178);  // on the stem's line, below it
    const int beside = Fixsym_Add(560, 175, 567, 182, 101, 100, 178);
    Makemocg_AddObjects();
    Mocg_AddNode(101, staccato);
    Mocg_AddNode(101, beside);
    Makemocg_LinkSymbols();
    const MocgNode* node = Mocg_FindNode(101, staccato);
    ASSERT_EQ(Mocg_EdgeCount(node), 1);
    EXPECT_EQ(Mocg_EdgeTarget(node, 0), Mocg_FindNode(kMocgStem, stem));
    EXPECT_EQ(Mocg_EdgeLabel(node, 0), 3);
    EXPECT_EQ(Mocg_BackLabel(node, 0), 1);
    EXPECT_LT(Mocg_EdgeCost(node, 0), 1024);
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(101, beside)), 0);
}

TEST(GraphBuildingKinds, PointKindsNameGraphKinds) {
    const int kExpected[12] = {3, 3, 7, 7, 2, 2, 1, 1, 6, 6, 5, 5};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(Makemocg_KindOfPoint(k), kExpected[k]) << "point kind " << k;
    }
    EXPECT_ENGINE_STOP(Makemocg_KindOfPoint(12), kEngineTagBadArgument);
}

}  // namespace
