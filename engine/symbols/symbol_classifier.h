// The symbol classifier: names the image of one candidate symbol with up to five fixed-size symbol
// readings, best first, by nearest-reference matching against the music-symbol references. Time
// signatures are read as two stacked numerals and flags are re-counted by their hooks.
#pragma once

#include <cstdint>

inline constexpr int kMclassifReadings = 5;
inline constexpr int kMclassifCandidates = 800;
inline constexpr int kMclassifHookBins = 632;

struct MclassifResult {
    int32_t count = 0;
    int32_t codes[kMclassifReadings] = {};
    int32_t costs[kMclassifReadings] = {};
};

// The image is the box's pixels, one byte each (non-zero black), width right - left, height bottom - top;
// the anchor row goes to *anchor.
MclassifResult Mclassif_Classify(const uint8_t* image, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t* anchor);
// Whether the image (every fourth row kept) matches a brace reference at the page's spacing.
bool Mclassif_IsBrace(const uint8_t* image, int32_t width, int32_t height);
void Mclassif_FreeAll();
int32_t Mclassif_Limit(int32_t code);
int32_t Mclassif_NormCost(int32_t code, int32_t distance);

// One reference that passed the first filter of a match.
struct MclassifCandidate {
    int32_t distance;
    int32_t reference;
    int32_t code;
};
// The readings from the candidates: by rising distance (equal distances in reference order), a code's
// nearest only, refused at its limit, at most five.
MclassifResult Mclassif_Choose(MclassifCandidate* candidates, int count);

// The steps, open to tests and to the generator's check. Stave -1 stands for the page's spacing.
MclassifResult Mclassif_Match(const uint8_t* image, int32_t width, int32_t height, int32_t stave);
bool Mclassif_IsTimeSigShape(int32_t stave, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool Mclassif_ReadTimeSig(const uint8_t* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t stave, MclassifResult* result);
// A number in the music font's figures (the count over a multi-bar rest, set as the time signature's
// figures are), the image one byte a pixel: one figure from 2 to 9, or a teen; -1 for anything else.
int32_t Mclassif_ReadNumber(const uint8_t* image, int32_t width, int32_t height, int32_t stave);
int32_t Mclassif_CountHooks(const uint8_t* image, int32_t width, int32_t height, bool up, int32_t stave);
// Whether the picture (one byte a pixel) has one upright stroke only, standing in the middle third of its
// width: a run of neighbouring columns that each hold an unbroken stroke at least half as tall as the
// picture's inked rows.
bool Mclassif_OneMiddleUpright(const uint8_t* image, int32_t width, int32_t height);
int32_t Mclassif_CentreOfMassRow(const uint8_t* image, int32_t width, int32_t height, int32_t top);
int32_t Mclassif_FlatRow(const uint8_t* image, int32_t width, int32_t height, int32_t left, int32_t top);
