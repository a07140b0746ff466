// The merger: queue order and ties, thresholds, clusters without candidates, ordered chains, ownership
// of the items and the checks on its counters and callbacks.
#include "engine/maths/merger.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "engine/tests/engine_test_support.h"
#include "foundation/tasks/column_slices.h"

namespace {

struct Item {
    int x;      // place on a line, and the cluster's key
    int reach;  // half-width of the search box
    int value;  // order value
};

const Item& ItemOf(const MergeNode* node) {
    return *static_cast<const Item*>(node->item);
}

int32_t LineDistance(const MergeNode* a, const MergeNode* b) {
    return std::abs(ItemOf(a).x - ItemOf(b).x);
}
void KeepSurvivor(MergeNode*, MergeNode*) {}
GrangeKey LineKey(const MergeNode* node) {
    return {ItemOf(node).x, 0};
}
MergerBox LineBox(const MergeNode* node) {
    const Item& i = ItemOf(node);
    return {i.x - i.reach, 0, i.x + i.reach + 1, 1};
}

std::vector<int> Chain(const MergeNode* head) {
    std::vector<int> xs;
    for (const MergeNode* n = head; n != nullptr; n = n->next) {
        xs.push_back(ItemOf(n).x);
    }
    return xs;
}

class MergerTest : public ::testing::Test {
protected:
    void TearDown() override { Merger_FreeAll(); }
    void Run(std::vector<Item>& items, int32_t threshold, int32_t* smallestLeft = nullptr) {
        Merger_Begin();
        for (Item& i : items) {
            Merger_AddItem(&i);
        }
        const int32_t left =
            Merger_Cluster(LineDistance, KeepSurvivor, LineKey, LineBox, nullptr, 32, 32, threshold);
        if (smallestLeft != nullptr) {
            *smallestLeft = left;
        }
    }
    static std::vector<std::vector<int>> Clusters() {
        std::vector<std::vector<int>> out;
        std::vector<int> live(static_cast<size_t>(Merger_Count()) + 1);
        const int n = Merger_ListLive(live.data());
        for (int i = 0; i < n; ++i) {
            out.push_back(Chain(Merger_Node(live[i])));
        }
        return out;
    }
};

TEST_F(MergerTest, NoItemsMergeNothing) {
    std::vector<Item> none;
    int32_t left = 0;
    Run(none, 1000, &left);
    EXPECT_EQ(left, INT_MAX);
    EXPECT_EQ(Merger_Count(), 0);
}

TEST_F(MergerTest, ThresholdAtTheSmallestDistanceMergesNothing) {
    std::vector<Item> items = {{0, 50, 0}, {10, 50, 0}, {13, 50, 0}};
    int32_t left = 0;
    Run(items, 3, &left);
    EXPECT_EQ(left, 3);
    EXPECT_EQ(Merger_Count(), 3);
}

TEST_F(MergerTest, MergesTheClosestPairsInQueueOrder) {
    std::vector<Item> items = {{0, 50, 0}, {10, 50, 0}, {11, 50, 0}, {30, 50, 0}};
    int32_t left = 0;
    Run(items, 5, &left);
    // 10 and 11 are each other's nearest at 1; of equal distances the later queued (11) comes out first
    // and survives, the absorbed chain following its last node.
    EXPECT_EQ(Clusters(), (std::vector<std::vector<int>>{{0}, {11, 10}, {30}}));
    EXPECT_EQ(left, 11);
    EXPECT_EQ(Merger_ChainLength(Merger_Node(2)), 2);
    EXPECT_EQ(Merger_Node(2)->last, Merger_Node(1));
    EXPECT_EQ(Merger_Node(1)->last, nullptr);
}

TEST_F(MergerTest, TiesGoToTheCandidateThePointIndexReturnsFirst) {
    // 20 has 10 and 30 at the same distance; 10 lies in an earlier cell column of the index.
    std::vector<Item> items = {{30, 0, 0}, {20, 15, 0}, {10, 0, 0}};
    Run(items, 100);
    EXPECT_EQ(Clusters(), (std::vector<std::vector<int>>{{20, 10, 30}}));
}

TEST_F(MergerTest, ClusterWithoutCandidatesCanStillBeAbsorbed) {
    std::vector<Item> items = {{0, 0, 0}, {3, 5, 0}};  // 0 sees nobody; 3 sees 0
    int32_t left = 0;
    Run(items, 10, &left);
    EXPECT_EQ(Clusters(), (std::vector<std::vector<int>>{{3, 0}}));
    EXPECT_EQ(left, INT_MAX);
}

int32_t ParityDistance(const MergeNode* a, const MergeNode* b) {
    const int va = ItemOf(a).value, vb = ItemOf(b).value;
    if (va > vb) {
        return INT_MAX;  // the searching head must not order after the candidate's
    }
    return (va % 2 == vb % 2 ? 0 : 100) + (vb - va);
}
int OrderByValue(const void* a, const void* b) {
    return static_cast<const Item*>(a)->value - static_cast<const Item*>(b)->value;
}

TEST_F(MergerTest, OrderedChainsComeOutSorted) {
    std::vector<Item> items;
    for (int v : {1, 2, 3, 4, 5, 6, 6}) {
        items.push_back({static_cast<int>(items.size()), 100, v});
    }
    Merger_Begin();
    for (Item& i : items) {
        Merger_AddItem(&i);
    }
    Merger_Cluster(ParityDistance, KeepSurvivor, LineKey, LineBox, OrderByValue, 32, 32, 1000);
    ASSERT_EQ(Merger_Count(), 1);
    const MergeNode* head = Merger_Node(0);
    std::vector<int> values;
    const MergeNode* last = head;
    for (const MergeNode* n = head; n != nullptr; n = n->next) {
        values.push_back(ItemOf(n).value);
        last = n;
    }
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 6}));
    EXPECT_EQ(head->last, last) << "the last-node field names the chain's true end";
}

TEST_F(MergerTest, OwnedItemsAreFreedAndFiltersDropClusters) {
    Merger_Begin();
    for (int i = 0; i < 6000; ++i) {  // past the first 5,000 entries of the item list
        auto* item = static_cast<Item*>(Merger_NewItem(sizeof(Item)));
        *item = {i * 3, 4, 0};
    }
    Merger_Cluster(LineDistance, KeepSurvivor, LineKey, LineBox, nullptr, 32, 32, 4);
    std::vector<int> live(6000);
    const int clusters = Merger_ListLive(live.data());
    EXPECT_LT(clusters, 6000);
    int members = 0;
    for (int i = 0; i < clusters; ++i) {
        members += Merger_ChainLength(Merger_Node(live[i]));
    }
    EXPECT_EQ(members, 6000);
    Merger_FreeAll();  // LeakSanitizer checks that every item, absorbed ones too, went back

    std::vector<Item> items = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}};
    Run(items, 1);
    Merger_Filter([](MergeNode* node) -> uint8_t { return ItemOf(node).x != 100; });
    EXPECT_EQ(Clusters(), (std::vector<std::vector<int>>{{0}, {200}}));
    int visits = 0;
    static int* counter = nullptr;
    counter = &visits;
    EXPECT_EQ(Merger_ForEach([](MergeNode*) { ++*counter; }), 3);
    EXPECT_EQ(visits, 2);
    Merger_RefreshNearest(LineDistance, LineBox);
}

TEST_F(MergerTest, DroppedClustersAreNeverFoundAgain) {
    // 5 is everybody's nearest when it is dropped. With a refresh, 0 and 7 find each other; without one,
    // those that had chosen 5 wait for a refresh and nothing merges, but no merge reaches the dropped one.
    for (const bool refresh : {true, false}) {
        SCOPED_TRACE(refresh ? "refreshed" : "not refreshed");
        std::vector<Item> items = {{0, 50, 0}, {5, 50, 0}, {7, 50, 0}};
        Merger_Begin();
        for (Item& i : items) {
            Merger_AddItem(&i);
        }
        Merger_Build(LineDistance, LineKey, LineBox, 32, 32);
        Merger_Filter([](MergeNode* node) -> uint8_t { return ItemOf(node).x != 5; });
        if (refresh) {
            Merger_RefreshNearest(LineDistance, LineBox);
        }
        const int32_t left = Merger_Merge(LineDistance, KeepSurvivor, LineBox, nullptr, 100);
        EXPECT_EQ(left, INT_MAX);
        if (refresh) {
            EXPECT_EQ(Clusters(), (std::vector<std::vector<int>>{{7, 0}}));
        } else {
            EXPECT_EQ(Clusters(), (std::vector<std::vector<int>>{{0}, {7}}));
        }
        Merger_FreeAll();
    }
}

// The searches of every cluster's nearest shared among threads give the clustering of the one-thread
// queue: the same chains in the same order and the same smallest distance left, through a first
// clustering, a refresh with wider windows and a second merge. Many equal distances make the queue's
// order matter.
TEST_F(MergerTest, SharedSearchesClusterAsOneThreadDoes) {
    std::vector<Item> items;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % range);
    };
    for (int i = 0; i < 3000; ++i) {
        items.push_back({next(6000), 1 + next(6), 0});
    }
    struct Outcome {
        std::vector<std::vector<int>> first;
        int32_t firstLeft = 0;
        std::vector<std::vector<int>> second;
        int32_t secondLeft = 0;
    };
    const auto cluster = [&](bool shared, int threads) {
        ColumnSlices_SetThreads(threads);
        Outcome out;
        Merger_Begin();
        for (Item& i : items) {
            Merger_AddItem(&i);
        }
        out.firstLeft =
            shared ? Merger_ClusterInSlices(LineDistance, KeepSurvivor, LineKey, LineBox, nullptr, 32, 32, 2)
                   : Merger_Cluster(LineDistance, KeepSurvivor, LineKey, LineBox, nullptr, 32, 32, 2);
        out.first = Clusters();
        for (Item& i : items) {
            i.reach += 10;
        }
        if (shared) {
            Merger_RefreshNearestInSlices(LineDistance, LineBox);
        } else {
            Merger_RefreshNearest(LineDistance, LineBox);
        }
        out.secondLeft = Merger_Merge(LineDistance, KeepSurvivor, LineBox, nullptr, 9);
        out.second = Clusters();
        for (Item& i : items) {
            i.reach -= 10;
        }
        Merger_FreeAll();
        ColumnSlices_SetThreads(0);
        return out;
    };
    const Outcome serial = cluster(false, 1);
    ASSERT_GT(serial.first.size(), serial.second.size());  // both merges joined clusters
    ASSERT_LT(serial.first.size(), items.size());
    for (const int threads : {1, 3, 8}) {
        const Outcome shared = cluster(true, threads);
        EXPECT_EQ(shared.first, serial.first) << threads << " threads";
        EXPECT_EQ(shared.firstLeft, serial.firstLeft) << threads << " threads";
        EXPECT_EQ(shared.second, serial.second) << threads << " threads";
        EXPECT_EQ(shared.secondLeft, serial.secondLeft) << threads << " threads";
    }
}

TEST_F(MergerTest, MisuseStops) {
    std::vector<Item> items = {{0, 1, 0}, {1, 1, 0}};
    Merger_Begin();
    EXPECT_ENGINE_STOP(Merger_Begin(), kEngineTagFatal);
    Merger_AddItem(&items[0]);
    Merger_AddItem(&items[1]);
    EXPECT_ENGINE_STOP(Merger_Build(nullptr, LineKey, LineBox, 32, 32), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Merger_Build(LineDistance, LineKey, LineBox, 0, 32), kEngineTagBadArgument);
    Merger_Build(LineDistance, LineKey, LineBox, 32, 32);
    EXPECT_ENGINE_STOP(Merger_Merge(LineDistance, nullptr, LineBox, nullptr, 10), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Merger_Node(2), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Merger_Kill(-1), kEngineTagBadIndex);
    MergeNode stranger{nullptr, nullptr, nullptr};
    EXPECT_ENGINE_STOP(Merger_ChainLength(&stranger), kEngineTagBadIndex);
    Merger_Kill(1);
    EXPECT_ENGINE_STOP(Merger_Count(), kEngineTagFatal);
}

}  // namespace
