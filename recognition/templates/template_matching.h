// Comparing what the samplers make of a page region with the stored material: the two template scores
// and the best-match search over a class's records, the music-block matcher over run profiles, and the
// pixel routines the stages use around the matching (the inkiest or emptiest column of a box, and a box
// trimmed to its ink).
#pragma once

#include <cstdint>

// A work list: a run count and up to 512 runs of (dark flag, centre, line index x 8, length).
constexpr int kWorkListRuns = 512;
struct RunWorkList {
    int32_t count = 0;
    int32_t runs[kWorkListRuns][4] = {};
};
// Two profiles that cannot be compared.
constexpr uint32_t kNoDistance = 0x10000;

// The 8 x 16 score (at most 100) and the 8 x 8 score (at most 104) of a sample nibble grid against a
// record, given from its byte 6 (flags, then cells from byte 8).
int32_t Template_Score72(const uint8_t* sample, const uint8_t* record6);
int32_t Template_Score40(const uint8_t* sample, const uint8_t* record6);
// The best score over the first records of a class's group (at most three, or the first alone when it
// says so), stopping early below `least` after the first or at `stop`. available: the records from
// first to the end of its block, so that the search never reads past it.
int32_t Template_BestMatch72(const uint8_t* sample, const uint8_t* first, int32_t available, int32_t stop,
                             int32_t least);
int32_t Template_BestMatch40(const uint8_t* sample, const uint8_t* first, int32_t available, int32_t stop,
                             int32_t least);

// The column of the box with the most ink (paper) pixels, as an offset from x, and its share of the box's
// height in per cent; the leftmost wins a tie. Pixels outside the page (pageWidth x pageHeight) do not
// count; a box of no height answers 0.
int32_t Bitmap_MostSetColumn(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight,
                             int32_t x, int32_t y, int32_t width, int32_t height, int32_t* offset);
int32_t Bitmap_MostClearColumn(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight,
                               int32_t x, int32_t y, int32_t width, int32_t height, int32_t* offset);
// Narrows the inclusive box, first clamped into the page, to the columns and rows that hold ink; the
// recognition display, while on, shows the box it ends with.
void Bitmap_TrimBox(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight,
                    int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

// The data of the type-3 record of the music-block entry at that byte position of the database, or null
// (after telling the user) when it has none.
const uint8_t* MusicBlock_Find(uint32_t entry);
// How well the sample run profile matches the entry's stored profiles, 0 to 100; *grade gets the best
// grade (0 none, 1 within the high threshold, 2 within the low one).
int32_t MusicBlock_Confidence(uint32_t entry, const uint8_t* sample, uint8_t* grade, RunWorkList* a,
                              RunWorkList* b);
// The distance of two run profiles (kNoDistance when they cannot be compared) and its grade by the
// thresholds of the entry's first type-10 record (entryRecords: the entry's byte 4; entryEnd: its end).
uint32_t RunProfile_Compare(const uint8_t* stored, const uint8_t* sample, const uint8_t* entryRecords,
                            const uint8_t* entryEnd, uint8_t* grade, RunWorkList* a, RunWorkList* b);
// Matches every stored run with the nearest sample run of its kind: the penalty of the runs matched
// badly, the stored run count, and the sum of the centre shifts of the long runs matched far off.
int32_t RunList_Compare(const uint8_t* stored, const uint8_t* sample, int32_t* penalty, int32_t* storedRuns,
                        RunWorkList* a, RunWorkList* b);
void RunList_Unpack(const uint8_t* list, RunWorkList* work);
// array[0] = first; every further entry the list after the one before.
void RunProfile_IndexLists(const uint8_t* first, const uint8_t** array, int32_t n);
// The least-squares line through the points, its slope held within +-0.095; false when the xs are all
// the same.
bool LineFit_LeastSquares(const int32_t* xs, const int32_t* ys, int32_t n, double* slope, double* intercept);
