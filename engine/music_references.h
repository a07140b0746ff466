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
