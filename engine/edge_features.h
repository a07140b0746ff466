// Edge features: a small image patch (a candidate symbol cut from the page) turned into 90 one-byte
// features that say where its ink edges lie and which way they face, and the bounded cost with which a
// feature vector is compared with a learned model. The notehead finder classifies its candidates with
// them; the music and text reference matchers use the margin form with its coarse summary.
#pragma once

#include <cstdint>

inline constexpr int kEdgeFeatureCount = 90;
inline constexpr int kEdgeSummaryCount = 40;
inline constexpr int kEdgeAverageCount = 12;
// A patch this wide or high would overflow the resampling's fixed-point positions.
inline constexpr int kEdgePatchLimit = 500;

// The cost of a feature's difference from its model's mean, by spread class then absolute difference:
// a bounded cost in eighths of a natural-log unit. Built by Edgefeat_Init.
extern uint8_t FeatureCostTable[256][256];

// Builds the compression, polar split and cost tables; answers 0. Building them again changes nothing.
int Edgefeat_Init();
// Nothing to release: the tables live as long as the program.
void Edgefeat_Free();

// The 90 features of a patch of width x height bytes (row-major, non-zero for ink), resampled onto the
// whole 32 x 32 cell grid. A width or height of kEdgePatchLimit or more is an engine assertion.
void Edgefeat_Features(uint8_t* features, const uint8_t* patch, int width, int height);
// The same with the patch resampled onto the inner 26 x 26 cells (three empty rings around it); with a
// summary array, the 40 coarse sums as well, and with an averages array too, the 12 averages.
void Edgefeat_FeaturesExt(uint8_t* features, uint8_t* summary, uint8_t* averages, const uint8_t* patch,
                          int width, int height);

// The summed cost of n features (n even) against their models, two features a model word: byte 0 the
// mean and byte 1 the spread class of the even feature, bytes 2 and 3 of the odd one. An odd n is an
// engine assertion; n below 2 gives 0.
uint32_t Edgefeat_Distance(const uint8_t* features, const uint32_t* models, int n);
// The same distance while it stays below bound; once the sum reaches bound the rest is not added and a
// value of at least bound is answered (a search for the nearest model passes its best so far).
uint32_t Edgefeat_DistanceBelow(const uint8_t* features, const uint32_t* models, int n, uint32_t bound);
// The smallest distance any vector can have from k model words: every cost at difference 0.
uint32_t Edgefeat_BaseCost(const uint32_t* models, int k);

// The engine's work counter, stepped by the finders' main loops; nothing reads it but the tests.
void Edgefeat_Tick();
uint32_t Edgefeat_TickCount();

// The built tables, for the tests and the generators: the compression of a zone sum (0 to 4,095, larger
// sums give 255) and the (axis, diagonal) shares of a gradient at (|horizontal| / 16, |vertical| / 16).
uint8_t Edgefeat_Compress(int sum);
struct EdgeSplit {
    uint8_t axis;
    uint8_t diagonal;
};
EdgeSplit Edgefeat_PolarSplit(int x, int y);
// The last patch's 32 x 32 cell grid (row-major), for the tests and debug dumps.
const uint8_t* Edgefeat_CellGrid();
