// The engine's agglomerative clustering. A finder hands over its items and callbacks; the merger keeps
// every cluster's nearest neighbour in a queue and repeatedly joins the closest pair until the smallest
// distance reaches a threshold. Each surviving cluster is a chain of its items, headed by the node whose
// last-node field is set. One clustering run is open at a time.
#pragma once

#include <cstdint>

#include "engine/maths/point_index.h"

struct MergeNode {
    void* item;
    MergeNode* next;  // the next node of the chain, or null
    MergeNode* last;  // on the head of a live cluster: the chain's last node; null on every other node
};

struct MergerBox {
    int32_t x0, y0, x1, y1;
};

// INT32_MAX means never join.
using MergerDistanceFn = int32_t (*)(const MergeNode* searching, const MergeNode* candidate);
using MergerMergeFn = void (*)(MergeNode* survivor, MergeNode* absorbed);
using MergerKeyFn = GrangeKey (*)(const MergeNode* node);
using MergerBoxFn = MergerBox (*)(const MergeNode* node);
using MergerOrderFn = int (*)(const void* itemA, const void* itemB);
using MergerActionFn = void (*)(MergeNode* node);
using MergerPredicateFn = uint8_t (*)(MergeNode* node);

inline constexpr int kMergerCandidates = 3000;

void Merger_Begin();
void Merger_AddItem(void* item);
void* Merger_NewItem(int size);
void Merger_Build(MergerDistanceFn distance, MergerKeyFn key, MergerBoxFn box, int xCellHint, int yCellHint);
// Merges while the smallest queued distance is below the threshold; the smallest distance left, or
// INT32_MAX when the queue is empty.
int32_t Merger_Merge(MergerDistanceFn distance, MergerMergeFn merge, MergerBoxFn box, MergerOrderFn order,
                     int32_t threshold);
int32_t Merger_Cluster(MergerDistanceFn distance, MergerMergeFn merge, MergerKeyFn key, MergerBoxFn box,
                       MergerOrderFn order, int xCellHint, int yCellHint, int32_t threshold);
void Merger_RefreshNearest(MergerDistanceFn distance, MergerBoxFn box);
// As Merger_Cluster and Merger_RefreshNearest, with the nearest-cluster search of every cluster shared among
// the column threads (foundation/tasks/column_slices.h); the queue is filled in cluster order as by the
// one-thread forms, so the clustering is the same. Only for distance and box functions that may run on
// several threads at once (they read, or guard what they keep).
int32_t Merger_ClusterInSlices(MergerDistanceFn distance, MergerMergeFn merge, MergerKeyFn key,
                               MergerBoxFn box, MergerOrderFn order, int xCellHint, int yCellHint,
                               int32_t threshold);
void Merger_RefreshNearestInSlices(MergerDistanceFn distance, MergerBoxFn box);
// Calls the action with every live cluster's head in node order; answers the number of nodes.
int Merger_ForEach(MergerActionFn action);
// Drops every live cluster for which the predicate answers 0.
void Merger_Filter(MergerPredicateFn predicate);
int Merger_Count();
int Merger_ChainLength(const MergeNode* node);
void Merger_FreeQueue();
void Merger_FreeAll();
int Merger_ListLive(int* out);
MergeNode* Merger_Node(int cluster);
void Merger_Kill(int cluster);
