// The object graph: links stored on both sides and kept at their first labels, deletion seen from the
// neighbours only, the neighbour queries' cost and label rules, save and restore, the flag-hook count and
// the fatal stops of impossible requests.
#include "engine/graph/object_graph.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/tests/engine_test_support.h"

namespace {

// Builds small graphs in one store that the Mocg functions reach without a handle, so every test
// here works on the same graph and the fixture empties it before and after each. Nodes are added
// first and joined afterwards, because a link to a node that was never added stops the engine. The
// results then come back as node pointers, as kind-and-index ids or as plain index arrays.
class ObjectGraphTest : public ::testing::Test {
protected:
    void SetUp() override { Mocg_FreeAll(); }
    void TearDown() override { Mocg_FreeAll(); }
};

TEST_F(ObjectGraphTest, LinkIsStoredOnBothSidesAndKeepsItsFirstLabels) {
    Mocg_AddNode(kMocgNotehead, 4);
    Mocg_AddNode(kMocgStem, 9);
    // Each label belongs to the node named just before it: 6 is kept on the notehead's side and 10
    // on the stem's, while the cost of 300 is shared by both.
    Mocg_Link(kMocgNotehead, 4, 6, kMocgStem, 9, 10, 300);
    Mocg_Link(kMocgStem, 9, 1, kMocgNotehead, 4, 4, 50);  // already joined: nothing changes

    MocgNode* head = Mocg_FindNode(kMocgNotehead, 4);
    MocgNode* stem = Mocg_FindNode(kMocgStem, 9);
    ASSERT_EQ(Mocg_EdgeCount(head), 1);
    ASSERT_EQ(Mocg_EdgeCount(stem), 1);
    EXPECT_EQ(Mocg_EdgeTarget(head, 0), stem);
    EXPECT_EQ(Mocg_EdgeLabel(head, 0), 6);
    EXPECT_EQ(Mocg_EdgeLabel(stem, 0), 10);
    EXPECT_EQ(Mocg_EdgeCost(head, 0), 300);
    EXPECT_EQ(Mocg_EdgeCost(stem, 0), 300);
    // The back label is read from the other node's edge: the head's edge 0 leads to the stem,
    // whose edge back carries 10.
    EXPECT_EQ(Mocg_BackLabel(head, 0), 10);
    EXPECT_EQ(Mocg_CostTo(head, stem), 300);
    EXPECT_EQ(Mocg_StemOfHead(4, true), 9);
    EXPECT_EQ(Mocg_StemOfHead(4, false), -1);

    // The ends are named in the opposite order to the first link; either end may come first, and
    // both sides go.
    Mocg_Unlink(kMocgStem, 9, kMocgNotehead, 4);
    EXPECT_EQ(Mocg_EdgeCount(head), 0);
    EXPECT_EQ(Mocg_EdgeCount(stem), 0);
    EXPECT_EQ(Mocg_CostTo(head, stem), -1);
}

TEST_F(ObjectGraphTest, DeletedNodeLeavesItsNeighboursButKeepsItsOwnList) {
    Mocg_AddNode(kMocgStem, 0);
    Mocg_AddNode(kMocgNotehead, 0);
    Mocg_AddNode(kMocgNotehead, 1);
    Mocg_Link(kMocgNotehead, 0, 4, kMocgStem, 0, 9, 200);
    Mocg_Link(kMocgNotehead, 1, 6, kMocgStem, 0, 10, 300);
    // Labels and cost of -1, the values kJointAssociation packs, still make a link that counts as
    // an edge on both heads.
    Mocg_Link(kMocgNotehead, 0, -1, kMocgNotehead, 1, -1, -1);

    Mocg_DeleteNode(kMocgNotehead, 0, false);
    Mocg_DeleteNode(kMocgNotehead, 0, false);  // a second deletion leaves it alone

    // The deleted head can still be found and keeps its two edges, while the stem and the other
    // head each drop from two to one.
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(kMocgNotehead, 0)), 2);
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(kMocgStem, 0)), 1);
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(kMocgNotehead, 1)), 1);
    int32_t heads[10];
    ASSERT_EQ(Mocg_HeadsOfStem(0, heads), 1);
    EXPECT_EQ(heads[0], 1);
    EXPECT_EQ(Mocg_LiveCount(), 2);
    EXPECT_EQ(Mocg_NodeCount(), 3);
    // The deleted node's own edges no longer have an edge back.
    EXPECT_ENGINE_STOP(Mocg_BackLabel(Mocg_FindNode(kMocgNotehead, 0), 0), kEngineTagFatal);
}

TEST_F(ObjectGraphTest, NeighbourQueriesKeepPositiveCostsAndTheFirstOfEqualCosts) {
    Mocg_AddNode(kMocgStem, 0);
    for (int i = 0; i < 6; ++i) {
        Mocg_AddNode(kMocgBeam, i);
    }
    struct Case {
        int beam;
        int stemLabel;
        int cost;
    };
    // Beams 0 and 1 have costs that are not positive, so the queries must pass over them; beams 3
    // and 4 tie at 400.
    const Case kLinks[] = {{0, 1, -1}, {1, 1, 0}, {2, 3, 500}, {3, 1, 400}, {4, 1, 400}, {5, 11, 450}};
    for (const Case& c : kLinks) {
        Mocg_Link(kMocgStem, 0, c.stemLabel, kMocgBeam, c.beam, 4, c.cost);
    }
    EXPECT_EQ(Mocg_BestNeighbour(kMocgStem, 0, kMocgBeam, kMocgAnyLabel), 3);
    // The label is matched on the stem's side, as every beam's own side carries 4. Only beam 2 has
    // 3 there, so it wins at 500 although others cost 400.
    EXPECT_EQ(Mocg_BestNeighbour(kMocgStem, 0, kMocgBeam, 3), 2);
    EXPECT_EQ(Mocg_BestNeighbour(kMocgStem, 0, kMocgBeam, 11), 5);
    EXPECT_EQ(Mocg_BestNeighbour(kMocgStem, 0, kMocgBeam, 6), -1);
    EXPECT_EQ(Mocg_BestNeighbour(kMocgStem, 0, kMocgNotehead, kMocgAnyLabel), -1);

    int32_t beams[10];
    ASSERT_EQ(Mocg_BeamsOfStem(0, beams), 4);
    // The list follows the order of linking, not of cost: beam 2 at 500 comes before beam 3 at
    // 400.
    EXPECT_EQ(std::vector<int32_t>(beams, beams + 4), (std::vector<int32_t>{2, 3, 4, 5}));
    // The last argument limits the result: four beams match, but two are returned.
    EXPECT_EQ(Mocg_Neighbours(kMocgStem, 0, kMocgBeam, kMocgAnyLabel, beams, 2), 2);

    // A nonzero return accepts a neighbour. With beam 3 refused, beam 4 at 400 beats beam 5 at
    // 450.
    const MocgId where = Mocg_BestNeighbourWhere(kMocgStem, 0, [](int kind, int index, int) {
        return static_cast<int>(kind == kMocgBeam && index != 3);
    });
    EXPECT_EQ(where.kind, kMocgBeam);
    EXPECT_EQ(where.index, 4);
    const MocgId none = Mocg_BestNeighbourWhere(kMocgStem, 0, [](int, int, int) { return 0; });
    EXPECT_EQ(none.kind, -1);
    EXPECT_EQ(none.index, -1);
}

TEST_F(ObjectGraphTest, RestoreBringsBackExactlyTheSavedNodes) {
    Mocg_AddNode(kMocgNotehead, 0);
    Mocg_AddNode(kMocgStem, 0);
    Mocg_Link(kMocgNotehead, 0, 4, kMocgStem, 0, 9, 200);
    Mocg_Save();
    // Only one saved copy may be held; the refused second save must leave the first intact for the
    // restore below.
    EXPECT_ENGINE_STOP(Mocg_Save(), kEngineTagFatal);

    // Three kinds of change follow the save, and the restore must undo each: a new node, a new
    // edge on an old node and a deletion.
    Mocg_AddNode(kMocgBeam, 7);
    Mocg_Link(kMocgBeam, 7, 4, kMocgStem, 0, 1, 150);
    Mocg_DeleteNode(kMocgNotehead, 0, false);
    EXPECT_EQ(Mocg_FindNode(kMocgBeam, 7)->kind, kMocgBeam);

    Mocg_Restore();
    EXPECT_EQ(Mocg_NodeCount(), 2);
    EXPECT_ENGINE_STOP(Mocg_FindNode(kMocgBeam, 7), kEngineTagBadIndex);
    const MocgNode* stem = Mocg_FindNode(kMocgStem, 0);
    // The stem is back to its one edge, labelled 9 towards the notehead; the edge labelled 1
    // towards beam 7 is gone.
    ASSERT_EQ(Mocg_EdgeCount(stem), 1);
    EXPECT_EQ(Mocg_EdgeLabel(stem, 0), 9);
    EXPECT_FALSE(Mocg_FindNode(kMocgNotehead, 0)->deleted);

    // The saved copy went with the restore: a second restore has nothing to go back to.
    EXPECT_ENGINE_STOP(Mocg_Restore(), kEngineTagFatal);
    EXPECT_EQ(Mocg_NodeCount(), 2);
    Mocg_Save();  // and a new save is allowed
}

TEST_F(ObjectGraphTest, FlagHooksCountTheFamilyOfTheBestFlag) {
    struct Case {
        std::vector<int> flags;
        int hooks;
    };
    // Expected hooks add up the last digits of the flags that share the best flag's tens digit, up
    // to 4. So 61 with 63 gives 1 + 3 = 4, 73 with 61 gives 3, and 64, 64 and 61 stay at 4 instead
    // of 9.
    const Case kCases[] = {
        {{}, 0},       {{62, 62}, 4},     {{61, 63}, 4}, {{71}, 1},
        {{73, 61}, 3}, {{64, 64, 61}, 4}, {{72}, 2},     {{61, 72, 72}, 1},
    };
    for (const Case& c : kCases) {
        // SetUp runs once for the whole test, so each case must clear the stem and flags of the
        // one before.
        Mocg_FreeAll();
        Mocg_AddNode(kMocgStem, 0);
        for (size_t i = 0; i < c.flags.size(); ++i) {
            // A flag's code serves as its node kind, and its place in the list as the index, which
            // keeps two flags of the same code apart as separate nodes.
            Mocg_AddNode(c.flags[i], static_cast<int>(i));
            // The first flag is the best one; later flags cost more.
            Mocg_Link(c.flags[i], static_cast<int>(i), 11, kMocgStem, 0, 1, 100 + static_cast<int>(i));
        }
        EXPECT_EQ(Mocg_StemFlagHooks(0), c.hooks) << "flags " << ::testing::PrintToString(c.flags);
    }
}

// The walk's callback is a plain function without captures, so its results go through the void
// pointer into this struct.
struct Walk {
    std::vector<MocgId> seen;
};

TEST_F(ObjectGraphTest, WalkVisitsLiveNodesInKindThenIndexOrderAcrossGrowth) {
    // 2,500 nodes in falling order make the arrays grow twice and the order array sort them.
    for (int i = 2499; i >= 0; --i) {
        Mocg_AddNode(i % 2 == 0 ? kMocgBeam : kMocgStem, i);
    }
    // Stem 1 would come first in the walk, so deleting it moves the front to stem 3.
    Mocg_DeleteNode(kMocgStem, 1, false);
    Walk walk;
    const int32_t n = Mocg_ForEachLive(
        [](MocgNode* node, void* data) { static_cast<Walk*>(data)->seen.push_back(Mocg_NodeId(node)); },
        &walk);
    // The return value still counts the deleted node, though the callback ran only 2,499 times.
    EXPECT_EQ(n, 2500);
    ASSERT_EQ(walk.seen.size(), 2499u);
    EXPECT_EQ(walk.seen.front().kind, kMocgStem);
    EXPECT_EQ(walk.seen.front().index, 3);
    EXPECT_EQ(walk.seen.back().kind, kMocgBeam);
    EXPECT_EQ(walk.seen.back().index, 2498);
    for (size_t i = 1; i < walk.seen.size(); ++i) {
        const MocgId a = walk.seen[i - 1], b = walk.seen[i];
        ASSERT_TRUE(a.kind < b.kind || (a.kind == b.kind && a.index < b.index)) << "at " << i;
    }
    // A callback may not add nodes.
    EXPECT_ENGINE_STOP(Mocg_ForEachLive([](MocgNode*, void*) { Mocg_AddNode(kMocgBeam, 9999); }, nullptr),
                       kEngineTagBadArgument);
    // The stop left the previous walk midway, so this also shows that the ban on adding does not
    // outlast it.
    Mocg_AddNode(kMocgBeam, 9999);  // allowed again after the walk
}

TEST_F(ObjectGraphTest, ImpossibleRequestsStopThePage) {
    EXPECT_ENGINE_STOP(Mocg_FindNode(kMocgStem, 0), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Mocg_AddNode(-1, 0), kEngineTagBadArgument);
    Mocg_AddNode(kMocgStem, 0);
    Mocg_AddNode(kMocgBeam, 0);
    EXPECT_ENGINE_STOP(Mocg_Link(kMocgStem, 0, 1, kMocgBeam, 1, 4, 100), kEngineTagBadIndex);
    // The stem existed but beam 1 did not: the failed link must not leave half an edge behind.
    EXPECT_EQ(Mocg_EdgeCount(Mocg_FindNode(kMocgStem, 0)), 0);
    const MocgNode* stem = Mocg_FindNode(kMocgStem, 0);
    EXPECT_ENGINE_STOP(Mocg_EdgeTarget(stem, 0), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Mocg_EdgeLabel(stem, -1), kEngineTagBadIndex);
    // Deleting a node that was never added stops the engine, unlike deleting an existing node
    // twice, which changes nothing.
    EXPECT_ENGINE_STOP(Mocg_DeleteNode(kMocgFirstSymbol + 1968, 0, true), kEngineTagBadIndex);
}

}  // namespace
