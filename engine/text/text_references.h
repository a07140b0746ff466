// The text reader's reference data, "Learned/Text" of the engine data folder: character classes with their
// expected size and position, and three levels of reference patterns (very fast, fast, main). Loaded when
// the engine's text reading starts; the file's length must agree with its header's counts.
#pragma once

#include <cstdint>

#include "engine/objects/text_candidates.h"

constexpr int kTextRefHeaderBytes = 104;
constexpr int kTextRefClassBytes = 112;
constexpr int kTextRefMainBytes = 244;
constexpr int kTextRefFastBytes = 104;
constexpr int kTextRefVfastBytes = 48;
// Feature vectors of a character picture: main, fast and very fast.
constexpr int kTextRefMainFeatures = 96;
constexpr int kTextRefFastFeatures = 40;
constexpr int kTextRefVfastFeatures = 12;
// Pictures larger than this are not classified (the edge features resample at most 500 x 500).
constexpr int kTextRefMaxWidth = 100;
constexpr int kTextRefMaxHeight = 80;
// A main pattern's bias is read within these bounds.
constexpr int32_t kTextRefBiasLimit = 1 << 20;
// Survivors kept at each level of the classifier.
constexpr int kTextRefMaxSurvivors = 2500;

struct TextRefHeader {
    int32_t classCount = 0;
    int32_t mainCount = 0;
    int32_t fastCount = 0;
    int32_t vfastCount = 0;
    char description[80] = {};
};

struct TextRefClass {
    uint8_t character = 0;
    int32_t groups[5][4] = {};  // baseline, x-line, cap-line, height, width
    int32_t oddDensity[2] = {};
    int32_t evenDensity[2] = {};
};

struct TextRefMain {
    int32_t reserved = 0;  // the record's first int, unused by the classifier
    uint8_t character = 0;
    int32_t bias = 0;
    uint32_t styles = 0;
    uint32_t bits[5] = {};    // a set of 160 bits, bit b in bit b % 32 of word b / 32
    uint8_t pairs[192] = {};  // (value, weight) for the 96 features
    uint8_t enabled = 0;
};

// A fast or very fast pattern: the range of the level below it and its threshold.
struct TextRefGroup {
    int32_t first = 0;
    int32_t end = 0;
    int32_t t0 = 0;
    int32_t t1 = 0;
    uint8_t pairs[80] = {};
    uint8_t enabled = 0;
};

// Reads the header; null, or "Xreaddat" when the file cannot be opened or its header is short.
const char* Textlref_ReadHeader();
// Null, "Xnewldocr" while the tables are loaded, "Xreaddat" for the header, or "Xrdocrdat" when the file
// cannot be opened or is damaged (its length not the header's records, a range outside its level); then
// no pattern is kept.
const char* Textlref_Load();
void Textlref_Free();
const TextRefHeader& Textlref_Header();
int32_t Textlref_ClassCount();
int32_t Textlref_MainCount();
int32_t Textlref_FastCount();
int32_t Textlref_VfastCount();
// The class of a character (0 for a character of no class).
int32_t Textlref_ClassOf(uint8_t character);

const TextRefClass* Textlref_Class(int32_t r);
const TextRefMain* Textlref_Main(int32_t k);
const TextRefGroup* Textlref_Fast(int32_t j);
const TextRefGroup* Textlref_Vfast(int32_t i);
// A fast or very fast pattern's threshold: (t0 x 1024 + t1 x 14000) / 1024.
int32_t Textlref_Threshold(const TextRefGroup& g);

// Enables exactly the patterns of characters the engine lets appear in text, with the fast and very
// fast patterns that lead to them; the loader calls it.
void Textlref_Enable();

// The three feature vectors of a picture (width x height bytes, 1 for ink, both below 500); bytes 90 to
// 95 of the main vector hold the aspect byte.
void Textlref_Features(uint8_t main[kTextRefMainFeatures], uint8_t fast[kTextRefFastFeatures],
                       uint8_t vfast[kTextRefVfastFeatures], const uint8_t* image, int width, int height);
// The aspect byte of a picture of that size.
uint8_t Textlref_Aspect(int width, int height);

// Classifies a character picture (width x height bytes, 1 for ink) against the enabled patterns: up to
// 10 different characters, best first, with their distance, bias and style flags, and the picture's
// density. The box and key are left for the candidate cache; a picture over 100 x 80 gets no candidates.
void Textlref_Classify(CandRecord* record, const uint8_t* image, int width, int height);

// The class distance of five (feature, weight) pairs, in the order baseline, x-line, cap-line, height
// and width angle: sum of weight x q over the groups, q = (|feature - angle| x 1024 / spread)^2 / 1024,
// or 35156 beyond 5999 spreads; then / 1024 x 40 / 1024.
int32_t Textlref_ClassCost(int32_t r, const int32_t features[5], const int32_t weights[5]);
// A main pattern's first reserved int and a bit of its 160-bit set (false out of range).
int32_t Textlref_MainReserved(int32_t k);
bool Textlref_MainBit(int32_t k, int bit);
// Reads the description (bytes 24 to 103) from the file; null, or "Xreaddat" when it cannot be read.
const char* Textlref_ReadDescription(char description[80]);
// The description of the loaded header (not 0-terminated when all 80 bytes are used).
const char* Textlref_Description();

// The class ratios of a picture, in 1/1024, rounded half away from zero (0 for a zero divisor): the
// offsets of its bottom from the baseline, its top from the x-line and from the cap line against its
// height, and the x-height against its height, the width unit against its width.
int32_t Textlref_BaselineRatio(int32_t bottom, int32_t baseline, int32_t height);
int32_t Textlref_XLineRatio(int32_t top, int32_t xLine, int32_t height);
int32_t Textlref_CapLineRatio(int32_t top, int32_t capLine, int32_t height);
int32_t Textlref_HeightRatio(int32_t height, int32_t xHeight);
int32_t Textlref_WidthRatio(int32_t width, int32_t unit);

// The squared density differences of a class: [0] for odd (bold) styles, [1] for even ones.
void Textlref_DensityCost(int32_t density, int32_t r, int32_t out[2]);
