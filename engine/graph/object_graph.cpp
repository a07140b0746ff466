// The object graph's nodes, edges and queries. Nodes live in one array in order of addition; an order
// array sorted by (kind, index) serves every lookup by binary search and is rebuilt only after nodes were
// added. Each edge list grows by one entry at a time, as links are few per node.
#include "engine/graph/object_graph.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_fatal.h"
#include "engine/graph/graph_objects.h"
#include "engine/heap_arena.h"

namespace {

constexpr int32_t kNodeGrowth = 1000;

// The graph's whole state. nodes and order share one capacity and grow together, while only the
// first count entries of each are in use. saved is a copy with edge lists of its own, so changes
// to the working nodes never reach it.
struct GraphState {
    MocgNode* nodes = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t* order = nullptr;  // capacity entries of node indices, sorted by (kind, index)
    // Cleared whenever nodes are added or restored. Deleting a node leaves it set, since neither a
    // position nor a (kind, index) key changes then.
    bool orderUpToDate = false;
    MocgNode* saved = nullptr;
    int32_t savedCount = 0;
    bool hasSaved = false;
    bool walking = false;  // inside Mocg_ForEachLive, when no node may be added
};
GraphState g_graph;

MocgNode* AllocNodes(int32_t count) {
    MocgNode* nodes = nullptr;
    if (!Heap_AllocZeroOf(nodes, int64_t{count} * int64_t{sizeof(MocgNode)})) {
        EngineStop(kEngineTagNoMemory);
    }
    return nodes;
}

// Edges name their targets by position in the node array, not by address, so a plain byte copy
// stays valid in another array that keeps the same order. An empty list is copied as null.
MocgEdge* CopyEdges(const MocgEdge* edges, int32_t count) {
    if (count <= 0 || edges == nullptr) {
        return nullptr;
    }
    MocgEdge* copy = nullptr;
    if (!Heap_AllocOf(copy, int64_t{count} * int64_t{sizeof(MocgEdge)})) {
        EngineStop(kEngineTagNoMemory);
    }
    std::memcpy(copy, edges, sizeof(MocgEdge) * static_cast<size_t>(count));
    return copy;
}

// Each node owns its edge list, so the lists go before the array that holds their addresses. count
// must cover every node in use, or the lists past it are lost.
void FreeNodes(MocgNode*& nodes, int32_t count) {
    if (nodes == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        Heap_FreeOf(nodes[i].edges);
    }
    Heap_FreeOf(nodes);
}

// A block of newCount entries keeping the first oldCount; the new entries are zeroed.
template <typename T>
void Grow(T*& block, int32_t oldCount, int32_t newCount) {
    const bool ok = block == nullptr ? Heap_AllocZeroOf(block, int64_t{newCount} * int64_t{sizeof(T)})
                                     : Heap_ResizeOf(block, oldCount, newCount);
    if (!ok) {
        EngineStop(kEngineTagNoMemory);
    }
}

// Strict order by kind, then index: (2, 9) comes before (3, 0), and (3, 0) before (3, 1). Sorting
// and searching must share it, or the binary search misses nodes that exist.
bool KeyLess(const MocgNode& a, int32_t kind, int32_t index) {
    return a.kind < kind || (a.kind == kind && a.index < index);
}

void SortOrder() {
    if (g_graph.orderUpToDate) {
        return;
    }
    for (int32_t i = 0; i < g_graph.count; ++i) {
        g_graph.order[i] = i;
    }
    // Stable sorting keeps nodes with equal keys in order of addition. As the search takes the
    // first match, a key added twice always finds the earlier node, even when that one is deleted.
    std::stable_sort(g_graph.order, g_graph.order + g_graph.count, [](int32_t a, int32_t b) {
        const MocgNode& na = g_graph.nodes[a];
        return KeyLess(na, g_graph.nodes[b].kind, g_graph.nodes[b].index);
    });
    g_graph.orderUpToDate = true;
}

// The node's position in the node array; a miss is a fatal stop.
int32_t FindPosition(int kind, int index) {
    if (g_graph.count == 0) {
        EngineStop(kEngineTagBadIndex);
    }
    SortOrder();
    int32_t* end = g_graph.order + g_graph.count;
    // The 0 is a dummy value that the comparison ignores; the key sought comes in through the
    // capture. The result is the first entry not below the key, so the check after it must still
    // confirm that both parts match.
    int32_t* at = std::lower_bound(g_graph.order, end, 0, [kind, index](int32_t node, int) {
        return KeyLess(g_graph.nodes[node], kind, index);
    });
    if (at == end || g_graph.nodes[*at].kind != kind || g_graph.nodes[*at].index != index) {
        EngineStop(kEngineTagBadIndex);
    }
    return *at;
}

// Turns an address back into a position by subtracting the start of the current array. The address
// must therefore come from that array: growth may move it, and Mocg_Restore replaces it.
int32_t PositionOf(const MocgNode* node) {
    EngineCheckPointer(node);
    const int64_t at = node - g_graph.nodes;
    EngineCheckIndex(at, g_graph.count);
    return static_cast<int32_t>(at);
}

// A side that already has an edge to the other node keeps it as it is.
void LinkSide(MocgNode& node, int32_t target, int label, int cost) {
    for (int32_t i = 0; i < node.edgeCount; ++i) {
        if (node.edges[i].target == target) {
            return;
        }
    }
    Grow(node.edges, node.edgeCount, node.edgeCount + 1);
    node.edges[node.edgeCount++] = MocgEdge{target, static_cast<int16_t>(label), cost};
}

// The scan moves on after a removal, so of two successive edges to the target only the first would go;
// linking never stores two.
void RemoveEdgesTo(MocgNode& node, int32_t target) {
    for (int32_t i = 0; i < node.edgeCount; ++i) {
        if (node.edges[i].target == target) {
            std::memmove(node.edges + i, node.edges + i + 1,
                         sizeof(MocgEdge) * static_cast<size_t>(node.edgeCount - i - 1));
            --node.edgeCount;
        }
    }
}

const MocgEdge& EdgeAt(const MocgNode* node, int i) {
    PositionOf(node);
    EngineCheckIndex(i, node->edgeCount);
    return node->edges[i];
}

}  // namespace

void Mocg_AddNode(int kind, int index) {
    if (kind < 0 || g_graph.walking) {
        EngineStop(kEngineTagBadArgument);
    }
    // Growth starts while one entry is still spare: with a capacity of 1,000 the node that makes
    // 999 still fits, and adding the next one raises the capacity to 2,000.
    if (g_graph.count + 2 > g_graph.capacity) {
        int32_t capacity = g_graph.capacity;
        while (g_graph.count + 2 > capacity) {
            capacity += kNodeGrowth;
        }
        Grow(g_graph.nodes, g_graph.capacity, capacity);
        Grow(g_graph.order, g_graph.capacity, capacity);
        g_graph.capacity = capacity;
    }
    g_graph.nodes[g_graph.count++] = MocgNode{kind, index, nullptr, 0, 0, 0, 0};
    g_graph.orderUpToDate = false;
}

// Both positions are found before either side is changed, so an unknown object stops the call with
// no half-made link. Linking a pair again changes neither label nor cost; new values need
// Mocg_Unlink first.
void Mocg_Link(int kindA, int indexA, int labelA, int kindB, int indexB, int labelB, int cost) {
    const int32_t a = FindPosition(kindA, indexA);
    const int32_t b = FindPosition(kindB, indexB);
    LinkSide(g_graph.nodes[a], b, labelA, cost);
    LinkSide(g_graph.nodes[b], a, labelB, cost);
}

void Mocg_Unlink(int kindA, int indexA, int kindB, int indexB) {
    const int32_t a = FindPosition(kindA, indexA);
    const int32_t b = FindPosition(kindB, indexB);
    RemoveEdgesTo(g_graph.nodes[a], b);
    RemoveEdgesTo(g_graph.nodes[b], a);
}

void Mocg_DeleteNode(int kind, int index, bool alsoObject) {
    const int32_t at = FindPosition(kind, index);
    // A repeated deletion does nothing, so alsoObject counts only in the call that first deletes
    // the node.
    if (g_graph.nodes[at].deleted) {
        return;
    }
    const MocgNode& node = g_graph.nodes[at];
    // Removing the back edges at the neighbours is what hides a deleted node from queries started
    // elsewhere, as those queries do not test the deleted flag themselves. Only the targets' lists
    // shrink here.
    for (int32_t i = 0; i < node.edgeCount; ++i) {
        RemoveEdgesTo(g_graph.nodes[node.edges[i].target], at);
    }
    if (alsoObject) {
        Mocg_WithdrawObject(kind, index);
    }
    // Its own list stays, so a query started from the deleted node still sees its old edges.
    g_graph.nodes[at].deleted = 1;
}

void Mocg_SetMark(MocgNode* node) {
    g_graph.nodes[PositionOf(node)].marked = 1;
}
void Mocg_ClearMark(MocgNode* node) {
    g_graph.nodes[PositionOf(node)].marked = 0;
}
bool Mocg_IsMarked(const MocgNode* node) {
    return g_graph.nodes[PositionOf(node)].marked != 0;
}
void Mocg_SetVisited(MocgNode* node) {
    g_graph.nodes[PositionOf(node)].visited = 1;
}
void Mocg_ClearVisited(MocgNode* node) {
    g_graph.nodes[PositionOf(node)].visited = 0;
}
bool Mocg_IsVisited(const MocgNode* node) {
    return g_graph.nodes[PositionOf(node)].visited != 0;
}
void Mocg_ClearAllVisited() {
    for (int32_t i = 0; i < g_graph.count; ++i) {
        g_graph.nodes[i].visited = 0;
    }
}

void Mocg_Save() {
    if (g_graph.hasSaved) {
        EngineStop(kEngineTagFatal);
    }
    MocgNode* copy = g_graph.count > 0 ? AllocNodes(g_graph.count) : nullptr;
    for (int32_t i = 0; i < g_graph.count; ++i) {
        // This copies the marks, visited flags and deleted flags too, but also the address of the
        // edge list. The next line must replace that address, or both copies would own one list.
        copy[i] = g_graph.nodes[i];
        copy[i].edges = CopyEdges(g_graph.nodes[i].edges, g_graph.nodes[i].edgeCount);
    }
    g_graph.saved = copy;
    g_graph.savedCount = g_graph.count;
    g_graph.hasSaved = true;
}

// Without a saved copy there is nothing to go back to: emptying the graph instead would lose the page's
// objects, so it is an impossible state.
void Mocg_Restore() {
    if (!g_graph.hasSaved) {
        EngineStop(kEngineTagFatal);
    }
    FreeNodes(g_graph.nodes, g_graph.count);
    g_graph.count = g_graph.savedCount;
    // The new array gets the full current capacity, not the saved count, because order and
    // capacity keep their grown size. With 900 nodes saved and 1,100 now, the count falls to 900
    // and the capacity stays 2,000.
    g_graph.nodes = g_graph.capacity > 0 ? AllocNodes(g_graph.capacity) : nullptr;
    for (int32_t i = 0; i < g_graph.count; ++i) {
        g_graph.nodes[i] = g_graph.saved[i];
        g_graph.nodes[i].edges = CopyEdges(g_graph.saved[i].edges, g_graph.saved[i].edgeCount);
    }
    FreeNodes(g_graph.saved, g_graph.savedCount);
    g_graph.savedCount = 0;
    g_graph.hasSaved = false;
    // The old order may list positions past the restored count, so it must be rebuilt before the
    // next lookup. Node addresses taken before the restore are no longer valid either.
    g_graph.orderUpToDate = false;
}

void Mocg_FreeAll() {
    FreeNodes(g_graph.nodes, g_graph.count);
    FreeNodes(g_graph.saved, g_graph.savedCount);
    Heap_FreeOf(g_graph.order);
    g_graph = GraphState{};
}

MocgNode* Mocg_FindNode(int kind, int index) {
    return &g_graph.nodes[FindPosition(kind, index)];
}

MocgId Mocg_NodeId(const MocgNode* node) {
    PositionOf(node);
    return MocgId{node->kind, node->index};
}

int32_t Mocg_EdgeCount(const MocgNode* node) {
    PositionOf(node);
    return node->edgeCount;
}

MocgNode* Mocg_EdgeTarget(const MocgNode* node, int i) {
    return &g_graph.nodes[EdgeAt(node, i).target];
}

int32_t Mocg_EdgeCost(const MocgNode* node, int i) {
    return EdgeAt(node, i).cost;
}

int32_t Mocg_EdgeLabel(const MocgNode* node, int i) {
    return EdgeAt(node, i).label;
}

// Searches the target's list for the edge pointing back here. A deleted node keeps its own edges
// while its neighbours have dropped theirs, so asking this from a deleted node ends in the stop.
int32_t Mocg_BackLabel(const MocgNode* node, int i) {
    const MocgNode& target = g_graph.nodes[EdgeAt(node, i).target];
    const int32_t self = PositionOf(node);
    for (int32_t k = 0; k < target.edgeCount; ++k) {
        if (target.edges[k].target == self) {
            return target.edges[k].label;
        }
    }
    EngineStop(kEngineTagFatal);
}

int32_t Mocg_CostTo(const MocgNode* node, const MocgNode* other) {
    PositionOf(node);
    const int32_t target = PositionOf(other);
    // An association also has cost -1, so this answer alone does not tell an association from no
    // edge.
    int32_t cost = -1;
    for (int32_t i = 0; i < node->edgeCount; ++i) {
        if (node->edges[i].target == target) {
            cost = node->edges[i].cost;
        }
    }
    return cost;
}

int32_t Mocg_NodeCount() {
    return g_graph.count;
}

int32_t Mocg_LiveCount() {
    int32_t live = 0;
    for (int32_t i = 0; i < g_graph.count; ++i) {
        live += g_graph.nodes[i].deleted ? 0 : 1;
    }
    return live;
}

int32_t Mocg_ForEachLive(MocgNodeFn callback, void* data) {
    EngineCheckCallback(callback);
    if (g_graph.count == 0) {
        return 0;
    }
    SortOrder();
    const int32_t count = g_graph.count;
    g_graph.walking = true;
    try {
        for (int32_t k = 0; k < count; ++k) {
            MocgNode* node = &g_graph.nodes[g_graph.order[k]];
            // The flag is read when the node's turn comes, so a node deleted by an earlier
            // callback is skipped.
            if (!node->deleted) {
                callback(node, data);
            }
        }
    } catch (...) {
        // Without this reset an exception from a callback would leave walking set, and every later
        // Mocg_AddNode would stop.
        g_graph.walking = false;
        throw;
    }
    g_graph.walking = false;
    // This count includes the deleted nodes that were passed over; Mocg_LiveCount leaves them out.
    return count;
}

namespace {

// The first edge of strictly lowest positive cost that passes the test; -1 when none does.
template <typename Test>
int32_t BestEdge(const MocgNode& node, Test test) {
    int32_t best = -1;
    for (int32_t i = 0; i < node.edgeCount; ++i) {
        const MocgEdge& e = node.edges[i];
        // Associations, at cost -1, and edges of cost 0 never qualify. For costs 40, -1, 25, 25
        // the answer is edge 2: it beats 40, and the later 25 is not strictly lower.
        if (e.cost > 0 && test(e) && (best < 0 || e.cost < node.edges[best].cost)) {
            best = i;
        }
    }
    return best;
}

// The label compared is the one on the asking node's own edge, not the one its target holds.
auto KindAndLabel(int targetKind, int label) {
    return [targetKind, label](const MocgEdge& e) {
        return g_graph.nodes[e.target].kind == targetKind && (label == kMocgAnyLabel || e.label == label);
    };
}

}  // namespace

int32_t Mocg_BestNeighbour(int kind, int index, int targetKind, int label) {
    const MocgNode& node = g_graph.nodes[FindPosition(kind, index)];
    const int32_t best = BestEdge(node, KindAndLabel(targetKind, label));
    return best < 0 ? -1 : g_graph.nodes[node.edges[best].target].index;
}

// Results come in the order of the edge list, not by cost, and stop without notice once max are
// written. Entries of out past the returned count are left untouched.
int32_t Mocg_Neighbours(int kind, int index, int targetKind, int label, int32_t* out, int max) {
    const MocgNode& node = g_graph.nodes[FindPosition(kind, index)];
    const auto test = KindAndLabel(targetKind, label);
    int32_t n = 0;
    for (int32_t i = 0; i < node.edgeCount && n < max; ++i) {
        if (node.edges[i].cost > 0 && test(node.edges[i])) {
            out[n++] = g_graph.nodes[node.edges[i].target].index;
        }
    }
    return n;
}

MocgId Mocg_BestNeighbourWhere(int kind, int index, MocgEdgeTest test) {
    EngineCheckCallback(test);
    const MocgNode& node = g_graph.nodes[FindPosition(kind, index)];
    const int32_t best = BestEdge(node, [test](const MocgEdge& e) {
        const MocgNode& t = g_graph.nodes[e.target];
        return test(t.kind, t.index, e.label) != 0;
    });
    if (best < 0) {
        // Kind -1 can stand for no result because Mocg_AddNode refuses negative kinds.
        return MocgId{-1, -1};
    }
    const MocgNode& t = g_graph.nodes[node.edges[best].target];
    return MocgId{t.kind, t.index};
}

int32_t Mocg_StemOfHead(int head, bool right) {
    // The labels are the notehead's own: 6 where the stem passes its right part, 4 where it passes
    // its left.
    return Mocg_BestNeighbour(kMocgNotehead, head, kMocgStem, right ? 6 : 4);
}

int32_t Mocg_BeamsOfStem(int stem, int32_t* out) {
    return Mocg_Neighbours(kMocgStem, stem, kMocgBeam, kMocgAnyLabel, out, 10);
}

int32_t Mocg_StemsOfBeam(int beam, int32_t* out) {
    return Mocg_Neighbours(kMocgBeam, beam, kMocgStem, kMocgAnyLabel, out, 40);
}

int32_t Mocg_HeadsOfStem(int stem, int32_t* out) {
    return Mocg_Neighbours(kMocgStem, stem, kMocgNotehead, kMocgAnyLabel, out, 10);
}

int32_t Mocg_StemFlagHooks(int stem) {
    const MocgId flag = Mocg_BestNeighbourWhere(kMocgStem, stem, [](int kind, int, int) {
        return static_cast<int>((kind >= 61 && kind <= 64) || (kind >= 71 && kind <= 74));
    });
    if (flag.kind < 0) {
        return 0;
    }
    // The best flag edge decides which family is counted, 61 to 64 or 71 to 74; flags of the other
    // family on the same stem are ignored.
    const int family = flag.kind >= 71 ? 70 : 60;
    int32_t hooks = 0;
    for (int k = 1; k <= 4; ++k) {
        int32_t found[5];
        // The last digit of the kind is its number of hooks: one 61 and one 62 give 1 + 2 = 3,
        // while two 63s give 6, cut to 4 below. The array only serves the count, and its contents
        // are not used.
        hooks += k * Mocg_Neighbours(kMocgStem, stem, family + k, kMocgAnyLabel, found, 5);
    }
    return std::min(hooks, 4);
}
