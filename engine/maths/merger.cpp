// The merger. Every live cluster has an entry with its nearest cluster, the distance to it and the list
// of clusters that chose it as their nearest; the entries sit in a binary min-heap by distance, slot 0
// holding a guard entry of the smallest distance. After a merge only the clusters that had chosen one of
// the two merged clusters search again.
#include "engine/maths/merger.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "foundation/tasks/column_slices.h"

namespace {

constexpr int kItemsFirst = 5000;
constexpr int kItemsStep = 1250;

struct Neighbour {
    int32_t nearest;  // -1 for none
    int32_t distance;
    int32_t* reverse;      // clusters that chose this one, ended by -1; null when empty
    int32_t queuePos;      // 1-based heap slot, -1 when not queued
    int32_t reverseCount;  // the reverse list's length, so that an append need not walk it
};

// Chunks that the reverse lists are cut from.
constexpr int64_t kListChunk = 1 << 16;
struct ListPool {
    std::vector<std::unique_ptr<int32_t[]>> chunks;
    int64_t used = 0;  // entries of the last chunk handed out
    int64_t size = 0;  // entries of the last chunk
};

struct MergerState {
    void** items = nullptr;  // the item list, until the build
    int32_t itemCount = 0;
    int32_t itemCapacity = 0;
    bool ownsItems = false;
    int32_t* candidates = nullptr;
    MergeNode* nodes = nullptr;
    int32_t nodeCount = 0;
    int32_t liveCount = 0;
    Neighbour* entries = nullptr;  // nodeCount + 1, the last one the guard
    int32_t* heap = nullptr;       // nodeCount + 1 slots
    int32_t heapSize = 0;
    int32_t entryCount = 0;
    Grange* index = nullptr;
    MergerKeyFn key = nullptr;
    std::vector<int32_t> chosen;  // the clusters that chose the two of the merge under way
    ListPool lists;
};
MergerState g_merger;

GrangeKey ClusterKey(int cluster) {
    EngineCheckIndex(cluster, g_merger.nodeCount);
    return g_merger.key(&g_merger.nodes[cluster]);
}

int32_t DistanceOf(int32_t cluster) {
    return g_merger.entries[cluster].distance;
}

void Place(int32_t cluster, int32_t position) {
    g_merger.heap[position] = cluster;
    g_merger.entries[cluster].queuePos = position;
}

void Rise(int32_t position) {
    const int32_t cluster = g_merger.heap[position];
    const int32_t d = DistanceOf(cluster);
    // Of equal distances the most recently queued comes out first.
    while (position > 1 && DistanceOf(g_merger.heap[position / 2]) >= d) {
        Place(g_merger.heap[position / 2], position);
        position /= 2;
    }
    Place(cluster, position);
}

void Sink(int32_t position) {
    const int32_t cluster = g_merger.heap[position];
    const int32_t d = DistanceOf(cluster);
    while (position <= g_merger.heapSize / 2) {
        int32_t child = 2 * position;
        if (child < g_merger.heapSize &&
            DistanceOf(g_merger.heap[child + 1]) < DistanceOf(g_merger.heap[child])) {
            ++child;
        }
        if (DistanceOf(g_merger.heap[child]) >= d) {
            break;
        }
        Place(g_merger.heap[child], position);
        position = child;
    }
    Place(cluster, position);
}

void Push(int32_t cluster) {
    g_merger.heapSize += 1;
    Place(cluster, g_merger.heapSize);
    Rise(g_merger.heapSize);
}

int32_t Pop() {
    const int32_t top = g_merger.heap[1];
    const int32_t last = g_merger.heap[g_merger.heapSize];
    g_merger.heapSize -= 1;
    if (g_merger.heapSize >= 1 && last != top) {
        Place(last, 1);
        Sink(1);
    }
    g_merger.entries[top].queuePos = -1;
    return top;
}

void Unqueue(int32_t cluster) {
    Neighbour& e = g_merger.entries[cluster];
    const int32_t position = e.queuePos;
    if (position < 0) {
        return;
    }
    e.queuePos = -1;
    if (position == g_merger.heapSize) {
        g_merger.heapSize -= 1;
        return;
    }
    const int32_t moved = g_merger.heap[g_merger.heapSize];
    g_merger.heapSize -= 1;
    Place(moved, position);
    if (e.distance < DistanceOf(moved)) {
        Sink(position);
    } else {
        Rise(position);
    }
}

void Requeue(int32_t cluster, int32_t distance) {
    Neighbour& e = g_merger.entries[cluster];
    const int32_t old = e.distance;
    e.distance = distance;
    if (e.queuePos < 0) {
        return;
    }
    if (distance > old) {
        Sink(e.queuePos);
    } else {
        Rise(e.queuePos);
    }
}

// The entries a reverse list of length n has room for (its end mark included): lists grow one at a time,
// so their blocks come in powers of two and most appends find the room already there.
int64_t ReverseRoom(int64_t n) {
    return int64_t(std::bit_ceil(uint64_t(std::max<int64_t>(n + 1, 4))));
}

// Room for a reverse list, cut from chunks that the run owns: the lists live as long as the queue, so
// they are given back all at once with it rather than block by block.
int32_t* TakeListRoom(int64_t entries) {
    ListPool& pool = g_merger.lists;
    if (pool.chunks.empty() || pool.used + entries > pool.size) {
        pool.size = std::max(kListChunk, entries);
        pool.chunks.emplace_back(new int32_t[size_t(pool.size)]);
        pool.used = 0;
    }
    int32_t* room = pool.chunks.back().get() + pool.used;
    pool.used += entries;
    return room;
}

void AppendReverse(int32_t target, int32_t cluster) {
    Neighbour& entry = g_merger.entries[target];
    int32_t*& list = entry.reverse;
    const int n = list == nullptr ? 0 : entry.reverseCount;
    if (list == nullptr || ReverseRoom(n + 1) != ReverseRoom(n)) {
        int32_t* grown = TakeListRoom(ReverseRoom(n + 1));
        if (n > 0) {
            std::memcpy(grown, list, size_t(n) * sizeof(int32_t));
        }
        list = grown;
    }
    list[n] = cluster;
    list[n + 1] = -1;
    entry.reverseCount = n + 1;
}

struct Nearest {
    int32_t cluster;
    int32_t distance;
};

bool Live(int32_t cluster) {
    return g_merger.nodes[cluster].last != nullptr;
}

// Reads the nodes and the point index, never the queue: the answer does not depend on the order in which
// clusters search. candidates is room for kMergerCandidates entries.
Nearest SearchNearest(int32_t a, MergerDistanceFn distance, MergerBoxFn box, int32_t* candidates) {
    const MergerBox b = box(&g_merger.nodes[a]);
    const int found = Grange_Query(&g_merger.index, b.x0, b.y0, b.x1, b.y1, candidates, kMergerCandidates);
    Nearest best{-1, INT32_MAX};
    for (int i = 0; i < found; ++i) {
        const int32_t k = candidates[i];
        if (k == a) {
            continue;
        }
        const int32_t d = distance(&g_merger.nodes[a], &g_merger.nodes[k]);
        if (d == INT32_MAX) {
            continue;
        }
        if (best.cluster < 0 || d < best.distance) {
            best = {k, d};
        }
    }
    return best;
}

Nearest SearchNearest(int32_t a, MergerDistanceFn distance, MergerBoxFn box) {
    return SearchNearest(a, distance, box, g_merger.candidates);
}

// The nearest of every live cluster, in cluster order, the searches shared among the column threads; a
// cluster that is not live answers none. As a search never reads the queue, each answer is the one the
// queue's own loop would have found at that cluster's turn. Searches cost very differently (a cluster
// with many candidates near it, or a costly distance, takes long), so the clusters are handed out a few at
// a time to whichever thread asks next rather than cut into one slice a thread.
std::vector<Nearest> SearchEveryNearest(MergerDistanceFn distance, MergerBoxFn box) {
    constexpr int32_t kLeastSearchesPerSlice = 16;
    constexpr int32_t kSearchesAtATime = 4;
    const int32_t count = g_merger.nodeCount;
    std::vector<Nearest> found(size_t(count), Nearest{-1, INT32_MAX});
    std::atomic<int32_t> next{0};
    ColumnSlices_Run(count, kLeastSearchesPerSlice, [&](int, int32_t, int32_t) {
        std::vector<int32_t> candidates(static_cast<size_t>(kMergerCandidates));
        for (int32_t begin = next.fetch_add(kSearchesAtATime); begin < count;
             begin = next.fetch_add(kSearchesAtATime)) {
            for (int32_t i = begin; i < std::min(count, begin + kSearchesAtATime); ++i) {
                if (Live(i)) {
                    found[size_t(i)] = SearchNearest(i, distance, box, candidates.data());
                }
            }
        }
    });
    return found;
}

void QueueWith(int32_t cluster, Nearest n) {
    Neighbour& e = g_merger.entries[cluster];
    e.nearest = n.cluster;
    e.distance = n.distance;
    if (n.cluster >= 0) {
        AppendReverse(n.cluster, cluster);
    }
    Push(cluster);
}

// Gives the cluster its newly searched nearest and moves it in the queue.
void TakeNearest(int32_t cluster, Nearest n) {
    g_merger.entries[cluster].nearest = n.cluster;
    if (n.cluster >= 0) {
        AppendReverse(n.cluster, cluster);
    }
    Requeue(cluster, n.distance);
}

// Searches the cluster's nearest again and moves it in the queue.
void Research(int32_t cluster, MergerDistanceFn distance, MergerBoxFn box) {
    TakeNearest(cluster, SearchNearest(cluster, distance, box));
}

// Zips the absorbed chain into the survivor's so that the whole chain stays in the order's order.
void OrderedJoin(MergeNode* survivor, MergeNode* absorbed, MergerOrderFn order) {
    if (order(survivor->item, absorbed->item) > 0) {
        EngineStop(kEngineTagFatal);  // the distance must refuse a survivor that orders after the other
    }
    MergeNode* walked = survivor;
    MergeNode* current = survivor->next;
    MergeNode* other = absorbed;
    while (other != nullptr) {
        if (current == nullptr) {
            walked->next = other;
            break;
        }
        if (order(current->item, other->item) < 0) {
            walked = current;
            current = current->next;
        } else {
            MergeNode* next = other->next;
            walked->next = other;
            walked = other;
            other = current;
            current = next;
        }
    }
    // The last node is wherever the zip ended, also when the two last items order equal.
    MergeNode* last = walked;
    while (last->next != nullptr) {
        last = last->next;
    }
    survivor->last = last;
}

void FreeOwnedItems() {
    if (!g_merger.ownsItems) {
        return;
    }
    if (g_merger.nodes != nullptr) {
        for (int i = 0; i < g_merger.nodeCount; ++i) {
            Heap_Free(&g_merger.nodes[i].item);
        }
    }
    if (g_merger.items != nullptr) {
        for (int i = 0; i < g_merger.itemCount; ++i) {
            Heap_Free(&g_merger.items[i]);
        }
    }
}

void AppendItem(void* item) {
    if (g_merger.items == nullptr) {
        EngineStop(kEngineTagFatal);  // no run is open
    }
    if (g_merger.itemCount == g_merger.itemCapacity) {
        if (!Heap_ResizeOf(g_merger.items, g_merger.itemCapacity, g_merger.itemCapacity + kItemsStep)) {
            EngineStop(kEngineTagNoMemory);
        }
        g_merger.itemCapacity += kItemsStep;
    }
    g_merger.items[g_merger.itemCount++] = item;
}

// Takes a dropped cluster out of the point index and the queue, so that no search and no merge meets it
// again. The clusters that had chosen it have no nearest until they search again (a merge next to them
// or a refresh): a merge never reaches a cluster that is gone.
void Forget(int32_t cluster) {
    if (g_merger.index != nullptr) {
        Grange_Remove(&g_merger.index, cluster);
    }
    if (g_merger.entries == nullptr || cluster >= g_merger.entryCount) {
        return;
    }
    Unqueue(cluster);
    Neighbour& gone = g_merger.entries[cluster];
    for (const int32_t* k = gone.reverse; k != nullptr && *k >= 0; ++k) {
        if (*k < g_merger.nodeCount && g_merger.entries[*k].nearest == cluster) {
            g_merger.entries[*k].nearest = -1;
            Requeue(*k, INT32_MAX);
        }
    }
    gone.reverse = nullptr;
    gone.reverseCount = 0;
    gone.nearest = -1;
    gone.distance = 0;
}

}  // namespace

void Merger_Begin() {
    if (g_merger.items != nullptr) {
        EngineStop(kEngineTagFatal);
    }
    Merger_FreeAll();  // whatever a run that was never closed left behind
    if (!Heap_AllocZeroOf(g_merger.items, int64_t{kItemsFirst} * int64_t{sizeof(void*)}) ||
        !Heap_AllocZeroOf(g_merger.candidates, int64_t{kMergerCandidates} * int64_t{sizeof(int32_t)})) {
        EngineStop(kEngineTagNoMemory);
    }
    g_merger.itemCapacity = kItemsFirst;
    g_merger.itemCount = 0;
}

void Merger_AddItem(void* item) {
    AppendItem(item);
    g_merger.ownsItems = false;
}

void* Merger_NewItem(int size) {
    void* item = nullptr;
    if (!Heap_AllocZero(&item, size)) {
        EngineStop(kEngineTagNoMemory);
    }
    AppendItem(item);
    g_merger.ownsItems = true;
    return item;
}

namespace {

void BuildRun(MergerDistanceFn distance, MergerKeyFn key, MergerBoxFn box, int xCellHint, int yCellHint,
              bool sharedSearch) {
    EngineCheckCallback(distance);
    EngineCheckCallback(key);
    EngineCheckCallback(box);
    if (xCellHint <= 0 || yCellHint <= 0 || g_merger.items == nullptr) {
        EngineStop(kEngineTagBadArgument);
    }
    const int32_t n = g_merger.itemCount;
    if (!Heap_AllocZeroOf(g_merger.nodes, int64_t{n} * int64_t{sizeof(MergeNode)})) {
        EngineStop(kEngineTagNoMemory);
    }
    for (int32_t i = 0; i < n; ++i) {
        g_merger.nodes[i] = {g_merger.items[i], nullptr, &g_merger.nodes[i]};
    }
    g_merger.nodeCount = n;
    g_merger.liveCount = n;
    Heap_FreeOf(g_merger.items);
    g_merger.itemCount = 0;
    g_merger.itemCapacity = 0;

    g_merger.key = key;
    int32_t largestX = 0, largestY = 0;
    for (int32_t i = 0; i < n; ++i) {
        const GrangeKey k = key(&g_merger.nodes[i]);
        largestX = std::max(largestX, k.x);
        largestY = std::max(largestY, k.y);
    }
    if (largestX == INT32_MAX || largestY == INT32_MAX) {
        EngineStop(kEngineTagBadIndex);
    }
    Grange_Create(&g_merger.index, ClusterKey, xCellHint, yCellHint, largestX + 1, largestY + 1);
    for (int32_t i = 0; i < n; ++i) {
        Grange_Add(&g_merger.index, i);
    }

    if (!Heap_AllocOf(g_merger.entries, int64_t{n + 1} * int64_t{sizeof(Neighbour)}) ||
        !Heap_AllocOf(g_merger.heap, int64_t{n + 1} * int64_t{sizeof(int32_t)})) {
        EngineStop(kEngineTagNoMemory);
    }
    for (int32_t i = 0; i <= n; ++i) {
        g_merger.entries[i] = {-1, 0, nullptr, -1, 0};
    }
    g_merger.entryCount = n + 1;
    g_merger.heapSize = 0;
    g_merger.heap[0] = n;
    g_merger.entries[n].distance = INT32_MIN;
    if (sharedSearch) {
        const std::vector<Nearest> nearest = SearchEveryNearest(distance, box);
        for (int32_t i = 0; i < n; ++i) {
            if (Live(i)) {
                QueueWith(i, nearest[size_t(i)]);
            }
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (Live(i)) {
            QueueWith(i, SearchNearest(i, distance, box));
        }
    }
}

}  // namespace

void Merger_Build(MergerDistanceFn distance, MergerKeyFn key, MergerBoxFn box, int xCellHint, int yCellHint) {
    BuildRun(distance, key, box, xCellHint, yCellHint, false);
}

int32_t Merger_Merge(MergerDistanceFn distance, MergerMergeFn merge, MergerBoxFn box, MergerOrderFn order,
                     int32_t threshold) {
    EngineCheckCallback(distance);
    EngineCheckCallback(merge);
    EngineCheckCallback(box);
    if (g_merger.heap == nullptr) {
        EngineStop(kEngineTagFatal);  // no run was built
    }
    while (g_merger.heapSize > 0 && DistanceOf(g_merger.heap[1]) < threshold) {
        const int32_t s = Pop();
        if (s < 0 || s >= g_merger.nodeCount) {
            EngineStop(kEngineTagFatal);
        }
        const int32_t a = g_merger.entries[s].nearest;
        if (a < 0 || a >= g_merger.nodeCount || a == s || !Live(a) || !Live(s)) {
            EngineStop(kEngineTagFatal);
        }
        // The clusters that chose s or a, s's first.
        const int ns = g_merger.entries[s].reverse == nullptr ? 0 : g_merger.entries[s].reverseCount;
        const int na = g_merger.entries[a].reverse == nullptr ? 0 : g_merger.entries[a].reverseCount;
        // One list for every merge of the run: a merge is no place to ask the heap for a block.
        std::vector<int32_t>& chosen = g_merger.chosen;
        chosen.assign(g_merger.entries[s].reverse, g_merger.entries[s].reverse + ns);
        chosen.insert(chosen.end(), g_merger.entries[a].reverse, g_merger.entries[a].reverse + na);
        g_merger.entries[s].reverse = nullptr;
        g_merger.entries[s].reverseCount = 0;
        g_merger.entries[s].nearest = -1;
        g_merger.entries[s].distance = 0;

        MergeNode* survivor = &g_merger.nodes[s];
        MergeNode* absorbed = &g_merger.nodes[a];
        Grange_Remove(&g_merger.index, s);
        Grange_Remove(&g_merger.index, a);
        merge(survivor, absorbed);
        if (order == nullptr) {
            survivor->last->next = absorbed;
            survivor->last = absorbed->last;
        } else {
            OrderedJoin(survivor, absorbed, order);
        }
        absorbed->last = nullptr;
        g_merger.liveCount -= 1;

        Grange_Add(&g_merger.index, s);
        QueueWith(s, SearchNearest(s, distance, box));
        Unqueue(a);
        for (int i = 0; i < ns + na; ++i) {
            const int32_t k = chosen[i];
            if (k != s && k != a && k >= 0 && k < g_merger.nodeCount && Live(k)) {
                Research(k, distance, box);
            }
        }
    }
    return g_merger.heapSize > 0 ? DistanceOf(g_merger.heap[1]) : INT32_MAX;
}

int32_t Merger_Cluster(MergerDistanceFn distance, MergerMergeFn merge, MergerKeyFn key, MergerBoxFn box,
                       MergerOrderFn order, int xCellHint, int yCellHint, int32_t threshold) {
    Merger_Build(distance, key, box, xCellHint, yCellHint);
    return Merger_Merge(distance, merge, box, order, threshold);
}

int32_t Merger_ClusterInSlices(MergerDistanceFn distance, MergerMergeFn merge, MergerKeyFn key,
                               MergerBoxFn box, MergerOrderFn order, int xCellHint, int yCellHint,
                               int32_t threshold) {
    BuildRun(distance, key, box, xCellHint, yCellHint, true);
    return Merger_Merge(distance, merge, box, order, threshold);
}

namespace {

void Refresh(MergerDistanceFn distance, MergerBoxFn box, bool sharedSearch) {
    EngineCheckCallback(distance);
    EngineCheckCallback(box);
    if (g_merger.entries == nullptr) {
        EngineStop(kEngineTagFatal);
    }
    if (sharedSearch) {
        // A refresh changes the queue and the reverse lists only, which no search reads.
        const std::vector<Nearest> nearest = SearchEveryNearest(distance, box);
        for (int32_t i = 0; i < g_merger.nodeCount; ++i) {
            if (Live(i)) {
                TakeNearest(i, nearest[size_t(i)]);
            }
        }
        return;
    }
    for (int32_t i = 0; i < g_merger.nodeCount; ++i) {
        if (Live(i)) {
            Research(i, distance, box);
        }
    }
}

}  // namespace

void Merger_RefreshNearest(MergerDistanceFn distance, MergerBoxFn box) {
    Refresh(distance, box, false);
}

void Merger_RefreshNearestInSlices(MergerDistanceFn distance, MergerBoxFn box) {
    Refresh(distance, box, true);
}

int Merger_ForEach(MergerActionFn action) {
    EngineCheckCallback(action);
    for (int32_t i = 0; i < g_merger.nodeCount; ++i) {
        if (Live(i)) {
            action(&g_merger.nodes[i]);
        }
    }
    return g_merger.nodeCount;
}

void Merger_Filter(MergerPredicateFn predicate) {
    EngineCheckCallback(predicate);
    for (int32_t i = 0; i < g_merger.nodeCount; ++i) {
        if (Live(i) && predicate(&g_merger.nodes[i]) == 0) {
            g_merger.nodes[i].last = nullptr;
            g_merger.liveCount -= 1;
            Forget(i);
        }
    }
}

int Merger_Count() {
    int live = 0;
    for (int32_t i = 0; i < g_merger.nodeCount; ++i) {
        live += Live(i) ? 1 : 0;
    }
    if (live != g_merger.liveCount) {
        EngineStop(kEngineTagFatal);
    }
    return live;
}

int Merger_ChainLength(const MergeNode* node) {
    EngineCheckPointer(node);
    if (g_merger.nodes == nullptr) {
        EngineStop(kEngineTagBadIndex);
    }
    // Compared as addresses: subtracting pointers into different objects is undefined, and an optimiser may
    // then drop the very check that catches a node from elsewhere.
    const auto address = reinterpret_cast<std::uintptr_t>(node);
    const auto base = reinterpret_cast<std::uintptr_t>(g_merger.nodes);
    if (address < base || (address - base) % sizeof(MergeNode) != 0) {
        EngineStop(kEngineTagBadIndex);
    }
    EngineCheckIndex(int64_t((address - base) / sizeof(MergeNode)), g_merger.nodeCount);
    int length = 0;
    for (; node != nullptr; node = node->next) {
        ++length;
    }
    return length;
}

void Merger_FreeQueue() {
    for (int32_t i = 0; i < g_merger.entryCount; ++i) {
        g_merger.entries[i].reverse = nullptr;
        g_merger.entries[i].reverseCount = 0;
    }
    g_merger.lists = ListPool{};
    Heap_FreeOf(g_merger.entries);
    Heap_FreeOf(g_merger.heap);
    g_merger.heapSize = 0;
    g_merger.entryCount = 0;
}

void Merger_FreeAll() {
    Merger_FreeQueue();
    FreeOwnedItems();
    Heap_FreeOf(g_merger.nodes);
    Heap_FreeOf(g_merger.candidates);
    Heap_FreeOf(g_merger.items);
    Grange_Free(&g_merger.index);
    g_merger.itemCount = 0;
    g_merger.itemCapacity = 0;
    g_merger.nodeCount = 0;
    g_merger.liveCount = 0;
    g_merger.ownsItems = false;
    g_merger.key = nullptr;
}

int Merger_ListLive(int* out) {
    EngineCheckPointer(out);
    int n = 0;
    for (int32_t i = 0; i < g_merger.nodeCount; ++i) {
        if (Live(i)) {
            out[n++] = i;
        }
    }
    return n;
}

MergeNode* Merger_Node(int cluster) {
    EngineCheckIndex(cluster, g_merger.nodeCount);
    return &g_merger.nodes[cluster];
}

void Merger_Kill(int cluster) {
    EngineCheckIndex(cluster, g_merger.nodeCount);
    g_merger.nodes[cluster].last = nullptr;
}
