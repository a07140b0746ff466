// The best-path search: a dynamic programme over the cut positions 0 to n. Row e of the node table holds
// the k cheapest partial paths that end at position e, cheapest first; it is made by a k-way merge of the
// rows of the possible starts of the last segment.
#include "engine/text/segmentation_paths.h"

#include <algorithm>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"

namespace {

struct PathNode {
    int16_t previous;  // the entry of the start row that the path came from
    int16_t segments;
    uint8_t span;  // cells of the last segment
    int32_t cost;
};

struct Candidate {
    int start;
    int read;         // index into the start's row
    int64_t segment;  // cost of the segment from start to the position
    int64_t total;
};

int64_t SegmentCost(const LatticeEntry& e) {
    return int64_t{e.joinCost} + e.widthCost + e.extraCost;
}

}  // namespace

void Segpaths_Run(PathTable* table, const LatticeEntry* lattice, int n, int S, int k, int M) {
    EngineCheckPointer(table);
    EngineCheckPointer(lattice);
    if (n <= 0 || S < 2 || S > 255 || k <= 0 || k > 32767 || M <= 0 || M > 32767 || table->maxLength < M ||
        table->capacity < k || table->paths == nullptr) {
        EngineStop(kEngineTagBadArgument);
    }
    const int width = k + 1;
    HeapWorkBlock<PathNode> nodeTable(int64_t{n + 1} * width);
    HeapWorkBlock<Candidate> candidateSlots(S);
    PathNode* nodes = nodeTable.get();
    Candidate* candidates = candidateSlots.get();
    auto row = [nodes, width](int position) { return nodes + int64_t{position} * width; };
    auto totalAt = [&row](const Candidate& c) {
        const PathNode& from = row(c.start)[c.read];
        return from.cost >= kSegpathsNoPath ? int64_t{kSegpathsNoPath} : c.segment + from.cost;
    };
    row(0)[0] = {0, 0, 0, 0};
    row(0)[1] = {0, 0, 0, kSegpathsNoPath};
    for (int e = 1; e <= n; ++e) {
        int count = 0;
        for (int s = std::max(0, e - S); s < e; ++s) {
            Candidate& c = candidates[count++];
            c = {s, 0, SegmentCost(lattice[s + int64_t{n} * (e - s - 1)]), 0};
            c.total = totalAt(c);
        }
        PathNode* out = row(e);
        int filled = 0;
        while (filled < k) {
            int best = 0;
            for (int i = 1; i < count; ++i) {
                if (candidates[i].total < candidates[best].total) {
                    best = i;
                }
            }
            Candidate& c = candidates[best];
            if (c.total >= kSegpathsNoPath) {
                break;
            }
            const int segments = row(c.start)[c.read].segments + 1;
            if (segments >= M) {
                break;
            }
            out[filled++] = {static_cast<int16_t>(c.read), static_cast<int16_t>(segments),
                             static_cast<uint8_t>(e - c.start), static_cast<int32_t>(c.total)};
            c.read += 1;
            c.total = totalAt(c);
        }
        out[filled] = {0, 0, 0, kSegpathsNoPath};
    }
    int found = 0;
    for (int i = 0; i < k && row(n)[i].cost < kSegpathsNoPath; ++i) {
        const PathNode& end = row(n)[i];
        SegPath& path = table->paths[found];
        EngineCheckPointer(path.cuts);
        path.cost = end.cost;
        path.count = end.segments;
        // Walk back, writing each segment's span in the place of its end cut.
        int position = n, entry = i;
        for (int j = path.count; j >= 1; --j) {
            if (position <= 0) {
                EngineStop(kEngineTagFatal);
            }
            const PathNode& node = row(position)[entry];
            path.cuts[j] = node.span;
            entry = node.previous;
            position -= node.span;
        }
        if (position != 0 || entry != 0) {
            EngineStop(kEngineTagFatal);
        }
        path.cuts[0] = static_cast<int16_t>(lattice[0].firstCell);
        int at = 0;
        for (int j = 1; j <= path.count; ++j) {
            at += path.cuts[j];
            path.cuts[j] = static_cast<int16_t>(lattice[at - 1].endCell);
        }
        ++found;
    }
    table->count = found;
}
