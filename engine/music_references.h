// The learned reference sets of the engine's classifiers: the music-symbol references (one per reference
// shape of the fixed-size symbols and numerals) and the notehead references, loaded once per engine start
// from "Learned/fssOLD" and "Learned/nhOLD" (or the "STD" pair) of the data folder.
#pragma once

#include <cstdint>

constexpr int kMusicRefFileBytes = 248;  // one music-symbol record on disc
constexpr int kHeadRefFileBytes = 204;   // one notehead record on disc
constexpr int kMusicRefNameBytes = 32;
constexpr int kMusicRefModels = 45;
constexpr int kMusicRefShapeModels = 2;
constexpr int kHeadRefWords = 50;

struct MusicRef {
    int32_t first = 0;
    int32_t second = 0;
    char name[kMusicRefNameBytes] = {};
    int16_t code = 0;
    uint32_t models[kMusicRefModels] = {};
    uint32_t shapeModels[kMusicRefShapeModels] = {};
    int32_t minWidth = 0;
    int32_t maxWidth = 0;
    int32_t minHeight = 0;
    int32_t maxHeight = 0;
};

struct HeadRef {
    uint8_t kind = 0;
    int32_t words[kHeadRefWords] = {};
};

// The engine's reference-data switch: set, the "OLD" files are read.
extern uint8_t MuslrefOldStyle;

// Reads both files; null, or "Xrdomrdat" when either cannot be opened or is not whole (its length must be
// the count's records exactly), in which case neither table is kept.
const char* Muslref_Load();
void Muslref_FreeAll();
int32_t Muslref_Count();
int32_t Muslref_Code(int32_t j);
const MusicRef* Muslref_At(int32_t j);
int32_t Muslref_HeadCount();
const HeadRef* Muslref_HeadAt(int32_t j);
int32_t Muslref_First(int32_t j);

// The classifier's questions about one reference. Width and height in pixels, spacing in 1/1024 pixel.
bool Muslref_SizeFits(int32_t width, int32_t height, int32_t spacing, int32_t j);

// The feature vector of a symbol image: 90 edge features, then aspect, width size, height size and 0.
inline constexpr int kMuslrefFeatureBytes = 94;
inline constexpr int kMuslrefEdgeFeatures = 90;
inline constexpr int kMuslrefShapeFeatures = 4;
// Image: rows of width bytes, non-zero black; width and height below 500 (a fatal stop otherwise).
void Muslref_Features(uint8_t* out, const uint8_t* image, int32_t width, int32_t height, int32_t spacing);
// The three shape bytes of an image of that size, as Muslref_Features writes them at 90 to 92.
void Muslref_ShapeFeatures(uint8_t* out, int32_t width, int32_t height, int32_t spacing);
int32_t Muslref_Distance(const uint8_t* features, int32_t j);

// A name for a type code: the first 8 characters of the first reference with that code, else the key
// or time signature spelt out, else "??". The text lives in one shared buffer until the next call.
const char* Fixtype_Name(int32_t code);

// The text reader's density-profile routines.
int32_t Muslref_Smooth(const int32_t* src, int32_t* dst, int32_t n, int32_t step);
int32_t Muslref_AddFloor(int32_t* values, int32_t amount, int32_t n);
void Muslref_AddGaussian(int32_t* values, int32_t centre, int32_t width, int32_t amount, int32_t n);
int32_t Muslref_InitGaussian();
int32_t Muslref_GaussianEntry(int32_t i);
