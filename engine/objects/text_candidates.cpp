// Linear probing over a fixed table of 1,024 slots; at most 800 are ever filled, so every probe ends at
// an empty slot. Records are never moved or removed singly: they live until Cand_FreeAll.
#include "engine/objects/text_candidates.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/integer_maths.h"
#include "engine/text/text_position_scale.h"

namespace {

// The ceiling on a candidate's raw cost, and also the raw cost Cand_CharCost gives a span without
// candidates, so such a span costs as much as the worst candidate.
constexpr int32_t kNoCandidateCost = 3072;
constexpr int kCurvePoints = 14;
// Both curves share these positions: entry i here pairs with entry i of each table below, so the
// cost 9000 pairs with 710 and 512. A new point has to go into all three arrays, with the
// positions kept rising.
constexpr int32_t kCurveX[kCurvePoints] = {0,     3000,  4500,  6000,  7500,  9000,  10500,
                                           12000, 13500, 15000, 18000, 24000, 36000, 72000};
constexpr int32_t kMapCurve[kCurvePoints] = {10,   46,   97,   199,  390,  710,   1178,
                                             1775, 2460, 3197, 4736, 7877, 14178, 58289};
constexpr int32_t kLikelihoodCurve[kCurvePoints] = {1014, 979, 931, 843, 700, 512, 324,
                                                    181,  93,  45,  10,  0,   0,   0};

struct CandState {
    CandRecord* slots[kCandSlots] = {};
    int32_t count = 0;
    int32_t costFactor = 0;
    CandClassifyFn classify = nullptr;
    CandAdjustFn adjust = nullptr;
};
CandState g_cand;

// Cuts 100 and 150 give 100 * 103 + 150 = 10450, whose home slot is 10450 % 1024 = 210.
int32_t KeyOf(int32_t a, int32_t b) {
    return a * 103 + b;
}

// The remainder takes the sign of the key in C++, so a key of -5 gives -5 and is lifted to slot
// 1019.
int HomeSlot(int32_t key) {
    const int32_t slot = key % kCandSlots;
    return slot < 0 ? slot + kCandSlots : slot;
}

// The slot holding the key, or the empty slot where the probe ended (as -1 - slot).
int Probe(int32_t key) {
    int slot = HomeSlot(key);
    for (int step = 0; step < kCandSlots; ++step) {
        const CandRecord* r = g_cand.slots[slot];
        if (r == nullptr) {
            // The shift by one keeps an empty slot 0 (returned as -1) apart from a key found in
            // slot 0.
            return -1 - slot;
        }
        if (r->key == key) {
            return slot;
        }
        slot = (slot + 1) % kCandSlots;
    }
    EngineStop(kEngineTagFatal);  // a full table cannot happen: at most 800 records
}

// A list has spanCount + 1 positions, so a span that passes here can read both cuts[span] and
// cuts[span + 1].
void CheckSpan(const CandCutList* cuts, int span) {
    EngineCheckPointer(cuts);
    EngineCheckIndex(span, cuts->spanCount);
    EngineCheckPointer(cuts->cuts);
}

// The first candidate with the character decides. A character that is not among the candidates is
// a fatal stop, so callers may ask only for one the record lists.
int32_t CandidateCost(const CandRecord* record, uint8_t character) {
    for (int j = 0; j < std::min(record->count, kCandMaxCandidates); ++j) {
        if (record->characters[j] == character) {
            return Cand_Cost(record, j);
        }
    }
    EngineStop(kEngineTagBadArgument);
}

const CandRecord* CachedSpan(const CandCutList* cuts, int span) {
    const CandRecord* record = Cand_Get(cuts, span);
    if (record == nullptr) {
        EngineStop(kEngineTagBadArgument);
    }
    return record;
}

}  // namespace

void Cand_SetClassifier(CandClassifyFn classify, CandAdjustFn adjust) {
    g_cand.classify = classify;
    g_cand.adjust = adjust;
}

int Cand_Reset() {
    g_cand.count = 0;
    return 0;
}

void Cand_SetCostFactor(int32_t factor) {
    g_cand.costFactor = std::clamp<int32_t>(factor, 6, 25);
}

int32_t Cand_CostFactor() {
    return g_cand.costFactor;
}

// The test for a full cache comes before the probe, so at 800 records the answer is -1 even for a
// span that is held.
int Cand_Classify(const CandCutList* cuts, int span) {
    CheckSpan(cuts, span);
    if (g_cand.count >= kCandMaxRecords) {
        return -1;
    }
    const int32_t key = KeyOf(cuts->cuts[span], cuts->cuts[span + 1]);
    const int found = Probe(key);
    if (found >= 0) {
        return 0;
    }
    EngineCheckCallback(g_cand.classify);
    // Undoes the encoding of Probe: -211 becomes slot 210. The slot is chosen before the callbacks
    // run, so neither of them may add records to this table.
    const int slot = -1 - found;
    CandRecord* record = nullptr;
    if (!Heap_AllocZeroOf(record, int64_t{sizeof(CandRecord)})) {
        EngineStop(kEngineTagNoMemory);
    }
    CandRecord result{};
    int32_t box[4] = {0, 0, 0, 0};
    g_cand.classify(cuts, span, &result, box);
    std::memcpy(record, &result, sizeof(CandRecord));
    // The box comes back through its own argument and replaces whatever the classifier left in
    // result.box. The adjuster runs after this and so sees the complete box.
    std::memcpy(record->box, box, sizeof(box));
    if (g_cand.adjust != nullptr && Posnscal_IsReady()) {
        g_cand.adjust(record);
    }
    // Set after both callbacks, so nothing they write to the record can change the key it is found
    // by.
    record->key = key;
    g_cand.slots[slot] = record;
    g_cand.count += 1;
    return 1;
}

// The pointer leads to the table's own record and stays good until Cand_FreeAll.
const CandRecord* Cand_Lookup(int32_t cutA, int32_t cutB) {
    const int found = Probe(KeyOf(cutA, cutB));
    return found >= 0 ? g_cand.slots[found] : nullptr;
}

int Cand_SlotOf(int32_t cutA, int32_t cutB) {
    const int found = Probe(KeyOf(cutA, cutB));
    return found >= 0 ? found : -1;
}

const CandRecord* Cand_Get(const CandCutList* cuts, int span) {
    CheckSpan(cuts, span);
    return Cand_Lookup(cuts->cuts[span], cuts->cuts[span + 1]);
}

// The factor is 0 until Cand_SetCostFactor is called, and again after Cand_FreeAll; every scaled
// cost is then 0.
int32_t Cand_ScaleCost(int32_t cost) {
    return cost * g_cand.costFactor;
}

// The terms a and b add to the cost and c lowers it: 100, 50 and 30 make 120, or 1200 at a factor
// of 10. The cap works upwards only, so the result can be negative. The index is checked against
// the 10 places, not against record->count.
int32_t Cand_Cost(const CandRecord* record, int candidate) {
    EngineCheckPointer(record);
    EngineCheckIndex(candidate, kCandMaxCandidates);
    return Cand_ScaleCost(
        std::min(kNoCandidateCost, record->b[candidate] + record->a[candidate] - record->c[candidate]));
}

int32_t Cand_CharCost(const CandCutList* cuts, int span, uint8_t character) {
    const CandRecord* record = CachedSpan(cuts, span);
    if (record->count <= 0) {
        return Cand_ScaleCost(kNoCandidateCost);
    }
    return CandidateCost(record, character);
}

int32_t Cand_MapCost(int32_t cost) {
    if (cost < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    return Imath_Interpolate(kCurveX, kMapCurve, kCurvePoints, cost);
}

// A pattern's bias can make a candidate's cost negative; the curves take none, so it counts as 0.
int32_t Cand_SpanCost(const CandCutList* cuts, int span, uint8_t character) {
    const CandRecord* record = CachedSpan(cuts, span);
    if (record->count <= 0) {
        // This lies beyond the last curve point, 72000, which is what Cand_FirstCost passes for an
        // empty record.
        return Cand_MapCost(96000);
    }
    return Cand_MapCost(std::max(0, CandidateCost(record, character)));
}

// An uncached span gives -1 here, where Cand_SpanCost and Cand_CharCost stop.
int32_t Cand_FirstCost(int32_t cutA, int32_t cutB) {
    const CandRecord* record = Cand_Lookup(cutA, cutB);
    if (record == nullptr) {
        return -1;
    }
    if (record->count <= 0) {
        return Cand_MapCost(72000);
    }
    return Cand_MapCost(std::max(0, Cand_Cost(record, 0)));
}

int32_t Cand_Likelihood(int32_t cost) {
    if (cost < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    return Imath_Interpolate(kCurveX, kLikelihoodCurve, kCurvePoints, cost);
}

// Frees the records and clears the count and the factor; the registered callbacks stay.
void Cand_FreeAll() {
    for (CandRecord*& slot : g_cand.slots) {
        Heap_FreeOf(slot);
    }
    g_cand.count = 0;
    g_cand.costFactor = 0;
}
