// The text reader's cache of classified spans: a span between two cut positions of a text line is
// classified once, and the candidates with their cost terms are kept in an open-addressed table keyed by
// the two cuts. Also the text cost factor and the two cost curves of the text reader.
#pragma once

#include <cstdint>

inline constexpr int kCandSlots = 1024;
inline constexpr int kCandMaxRecords = 800;
inline constexpr int kCandMaxCandidates = 10;

// The cut positions of a line: span i lies between cuts[i] and cuts[i + 1].
struct CandCutList {
    int32_t spanCount;
    const int16_t* cuts;  // spanCount + 1 positions
};

// The classifier's 200-byte result for one span.
struct CandRecord {
    int32_t box[4];
    int32_t count;  // candidates, at most 10
    int32_t a[kCandMaxCandidates];
    int32_t b[kCandMaxCandidates];
    int32_t c[kCandMaxCandidates];
    uint8_t characters[kCandMaxCandidates];
    uint8_t padding[2];
    uint32_t styles[kCandMaxCandidates];  // the type styles of the candidate's patterns, one bit a style
    int32_t density;                      // isqrt(black pixels x 16384) / height
    int32_t key;
};
static_assert(sizeof(CandRecord) == 200);

// The text reader's span image and classifier: fills the result and the span's box for span i.
using CandClassifyFn = void (*)(const CandCutList* cuts, int span, CandRecord* result, int32_t box[4]);
// The text reader's position scaling, applied to a new record while the scaling is active.
using CandAdjustFn = void (*)(CandRecord* record);
void Cand_SetClassifier(CandClassifyFn classify, CandAdjustFn adjust);

int Cand_Reset();
void Cand_SetCostFactor(int32_t factor);
int32_t Cand_CostFactor();
// -1 when the cache is full, 0 when the span is cached already, 1 after classifying and caching it.
int Cand_Classify(const CandCutList* cuts, int span);
const CandRecord* Cand_Lookup(int32_t cutA, int32_t cutB);
const CandRecord* Cand_Get(const CandCutList* cuts, int span);
int32_t Cand_ScaleCost(int32_t cost);
int32_t Cand_Cost(const CandRecord* record, int candidate);
int32_t Cand_CharCost(const CandCutList* cuts, int span, uint8_t character);
int32_t Cand_MapCost(int32_t cost);
int32_t Cand_SpanCost(const CandCutList* cuts, int span, uint8_t character);
int32_t Cand_FirstCost(int32_t cutA, int32_t cutB);
int32_t Cand_Likelihood(int32_t cost);
void Cand_FreeAll();
// The slot that holds the span's record, -1 when it is not cached (for tests).
int Cand_SlotOf(int32_t cutA, int32_t cutB);
