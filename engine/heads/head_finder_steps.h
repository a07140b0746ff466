// The notehead finder's inner steps and working state, shared between its files (the head table, the
// band search, the classification and the width statistics) and open to the tests, which run each step
// on a small page of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/heads/head_finder.h"

inline constexpr int kHeadTypes = 8;
inline constexpr int kHeadTemplatePoints = 17;
inline constexpr int kHeadVoteBins = 202;
inline constexpr int kHeadVoteCentre = 101;
inline constexpr int kHeadMaxRowOffset = 27;
inline constexpr int kHeadCandidateStep = 4000;
inline constexpr int kHeadPatchBytes = 10000;
inline constexpr int kHeadWidthBins = 96;

// The engine's fixed settings: the grace search on, the small-head search off.
inline constexpr bool kHeadGraceSearch = true;
inline constexpr bool kHeadSmallSearch = false;

// Per-type constants; percentages are of the stave's spacing. A type without them (the breve, and the
// small types' outline) is an engine assertion where it is looked up.
struct HeadTypeConstants {
    bool paired;  // pairing widths, costs and floors are known
    int32_t pairLow;
    int32_t pairHigh;
    int32_t floor;
    int32_t ceiling;
    double halfHeight;  // patch half-height, in spacings
    double margin;      // patch margin, in head widths
    int outline;        // 0 A, 1 B, -1 none
};
const HeadTypeConstants& Findhead_Constants(int type);
// The largest cost a head of the type may keep; the solid and minim limits depend on the page spacing.
int32_t Findhead_LargestCost(int type);

struct HeadRun {
    int32_t row;
    int32_t start;
    int32_t end;  // exclusive
};

struct HeadBand {
    int32_t left;
    int32_t right;  // exclusive
    int32_t stave;
    int32_t position;
    uint8_t fixed;
    int32_t fixedY;
};

struct HeadEdge {
    int32_t column;
    int32_t length;
    int32_t offset;  // row minus the band line's row there
};

struct HeadTemplateRow {
    int32_t voteFirst;  // vote range [voteFirst, voteEnd) relative to the edge column
    int32_t voteEnd;
    int32_t coreFirst;
    int32_t coreEnd;
    int32_t bins[kHeadVoteBins];
};

struct HeadTemplateTable {
    int32_t stave = -1;
    int32_t d = 0;
    std::vector<HeadTemplateRow> rows;  // offsets -d .. d
    const HeadTemplateRow& Row(int offset) const { return rows[static_cast<size_t>(offset + d)]; }
};

struct HeadCandidate {
    int32_t stave;
    int32_t position;
    int32_t left;
    int32_t right;
    int32_t y;  // 1/1024 pixel
    int32_t cost;
    uint8_t type;
};

struct HeadCandidateList {
    std::vector<HeadCandidate> items;
    int32_t penaltySum = 0;
};

struct HeadColumns {
    std::vector<int32_t> rowResponse[2];
    std::vector<uint8_t> rowCovered[2];
    std::vector<int32_t> summed[2];
    std::vector<int32_t> coverage[2];
    std::vector<int32_t> peaks[2];
};

struct HeadFinderState {
    std::vector<HeadRun> runs;
    std::vector<size_t> rowRuns;  // the index of each row's first run, and the run count at the end
    std::vector<HeadBand> bands;
    std::vector<HeadEdge> edges[2];  // left ends, right ends
    std::vector<int32_t> lineRows;   // the current band line's row at each of its columns
    size_t edgeCapacity = 0;
    HeadColumns columns;
    HeadTemplateTable tables[3][2];  // solid and minim, semibreve, small: left and right
    HeadCandidateList lists[kHeadTypes];
    std::vector<HeadRecord> heads;
    std::vector<uint8_t> patch;
};
HeadFinderState& Findhead_State();

// The steps of Findhead_Run, in its order.
void Findhead_FindRuns();
void Findhead_MakeBands();
void Findhead_CollectEdges(const HeadBand& band);
void Findhead_RefreshTemplates(int stave);
void Findhead_DetectBand(const HeadBand& band);
void Findhead_ClassifyList(int type);
// The middle one of three semibreves or minims stacked in thirds has its outline cut into by its
// neighbours' above and below, and measures further from the references than a head standing free: a
// rejected candidate (its distance given beside it) whose neighbours a third above and a third below were
// taken over the same columns is taken up to a larger distance, its type's own, as sure as the less sure of
// them. In a stack of four or more the inner heads touch each other: a neighbour may be such an inner
// candidate in turn, so long as the chain ends on a taken head each way; on one side the taken head may
// stand a fourth away instead. The outer semibreve of a stack of three or more, the stack beyond it holding
// a taken head, is taken up to a smaller distance, as sure as the surest of them, and the middles it ends
// after it. Run by the classification of the semibreves and of the minims.
void Findhead_AcceptStackedMiddles(std::vector<HeadCandidate>* items, const std::vector<uint32_t>& distances);
// The other head of a second has the rim of the head beside it against its own and measures further from
// the references too: a rejected semibreve or minim (its distance given beside it) a step above or below a
// taken head of its width whose middle lies three quarters to one and a quarter of its width aside is
// taken up to the same larger distance, as sure as that head. Run for the semibreves and for the minims
// that measure no filled head (a filled head of the other voice a second beside a minim is no minim's
// other head), after the stacks' middles, which are looked for again once it has run.
void Findhead_AcceptSecondsBeside(std::vector<HeadCandidate>* items, const std::vector<uint32_t>& distances);
// Two semibreves a third apart over the same columns, neither taken: each has the other's rim cut into its
// outline, on a ledger line the line through its hollow too, and both measure further from the references
// than a head standing free. Both are taken when the nearer of them measures within the outer distance of
// a stack and the other within the middle one, as sure as the least sure head the classification keeps;
// or when both measure within the middle distance and the rejected head of the step between them, as near,
// stands beside them (its far edge three quarters to one and a quarter of their width out from theirs, its
// near edge against or inside them), a cluster of seconds, which is taken with them. Run by the
// classification of the semibreves after the stacks' middles.
void Findhead_AcceptStackedPairs(std::vector<HeadCandidate>* items, const std::vector<uint32_t>& distances);
// The other head of a second that touches a semibreve has its near rim run into that head's rim: the near
// edge found for it lies inside the other head, and the candidate, too wide, measures far from the
// references. Each rejected candidate a step above or below a taken head, wider than it, whose near edge
// lies inside that head and whose far edge stands three quarters to one and a quarter of its width beyond
// it, gets a twin as wide as the taken head, cut back from the far edge. The twins, less those a candidate
// of the list stands over already (within a tenth of a space each side), are returned for measuring; run by
// the classification of the semibreves before the seconds beside are taken.
std::vector<HeadCandidate> Findhead_SecondTwins(const std::vector<HeadCandidate>& items);
// Both lists of types 0 and 1 at once, each patch measured once: the same costs as classifying each.
void Findhead_ClassifySolidAndMinim();
// Rejects the candidates of every list that stand in an upright stroke: on a stave of three lines or more,
// live candidates over the same columns at every position from its top line to its bottom line. A bar
// line as wide as a head is found so, and its candidates, taken for heads, could outnumber a page's heads
// in the width statistics and set the width that every real head is measured by. Rejects too the grace
// candidates whose middle columns are inked in every row over two spaces: a small C clef's thick bar.
void Findhead_RejectUprightStrokes();
void Findhead_SortLists();
void Findhead_SizeStatistics();
void Findhead_EmitHeads(int listType, int type);
void Findhead_RegisterPoints();

// The pieces of detection, for the tests. The side is 0 for left edges, 1 for right edges; the pair is
// 0 solid and minim, 1 semibreve, 2 small heads.
void Findhead_Responses(const HeadBand& band, int pair, int side);
void Findhead_Peaks(const HeadBand& band, int side);
void Findhead_Pair(const HeadBand& band, int type);
// The band line's row at a column, in 1/1024 pixel.
int32_t Findhead_BandYFine(const HeadBand& band, int x);
// The head width in 1/32 of its stave's spacing.
int32_t Findhead_WidthUnits(const HeadCandidate& c);
// Where a candidate's patch lies on the page: its columns widened by a margin on each side, its rows a
// fixed part of the stave spacing (1/1024 pixel) above and below its line (yFine, 1/1024 pixel).
struct HeadPatchRect {
    int64_t top;
    int64_t left;
    int64_t rows;
    int64_t columns;
};
HeadPatchRect Findhead_PatchRect(int32_t spacingFine, int type, int32_t left, int32_t right, int32_t yFine);
// The candidate's patch, one byte a pixel (width x height of the buffer); false when it would exceed
// kHeadPatchBytes.
bool Findhead_CutPatch(const HeadCandidate& c, int type, std::vector<uint8_t>* patch, int* width,
                       int* height);
// The classification cost of one candidate: the best eligible reference's distance, or kHeadRejected.
int32_t Findhead_Classify(const HeadCandidate& c, int type);
// The smallest distance of the candidate's patch from the eligible references of a type, however large
// (UINT32_MAX when its patch is too large): what the classification compares with its limit.
uint32_t Findhead_BestDistance(const HeadCandidate& c, int type);
struct HeadWidthStats {
    int32_t extent;  // lo + hi of the half-height range, in 1/32 spacing
    int32_t score;
};
HeadWidthStats Findhead_WidthHistogram(int type);
void Findhead_SizePenalty(int32_t score, HeadCandidateList* list, int32_t low, int32_t centre, int32_t high);
