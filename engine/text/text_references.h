// The text reader's reference data, "Learned/Text" of the engine data folder: character classes with their
// expected size and position, and three levels of reference patterns (very fast, fast, main). Loaded when
// the engine's text reading starts; the file's length must agree with its header's counts.
#pragma once

#include <cstdint>

constexpr int kTextRefHeaderBytes = 104;
constexpr int kTextRefClassBytes = 112;
constexpr int kTextRefMainBytes = 244;
constexpr int kTextRefFastBytes = 104;
constexpr int kTextRefVfastBytes = 48;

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
    uint8_t character = 0;
    int32_t bias = 0;
    uint32_t styles = 0;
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
