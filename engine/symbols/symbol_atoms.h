// The atoms of fixed-size symbol recognition: the small pixel pieces left on the page once the other
// objects are erased, and the pieces that ambiguity resolution hands back with the reading it settled on.
// Pairs of atoms that together formed one settled reading are registered with that reading's cost.
#pragma once

#include <cstdint>

#include "engine/maths/geometry.h"

struct FssAtom {
    int32_t top, left;
    int32_t height, width;
    uint32_t* pixels;  // bit row * width + column, least significant bit first; owned by the atom
    int32_t ownerKind, ownerIndex;
    int32_t forcedCost;  // -1 for atoms made from components
    int32_t known;       // 1: the atom alone is a settled reading
    int32_t number;
};

inline constexpr int32_t kFssAtomStep = 1000;

int32_t Fssatoms_Add(int32_t top, int32_t left, int32_t height, int32_t width, uint32_t* pixels,
                     int32_t ownerKind, int32_t ownerIndex, int32_t forcedCost, int32_t known);
void Fssatoms_AddPair(int32_t a, int32_t b, int32_t cost);
int32_t Fssatoms_Count();
const FssAtom& Fssatoms_Get(int32_t i);
EngineBox Fssatoms_Box(int32_t i);
bool Fssatoms_IsKnown(int32_t i);
bool Fssatoms_HasPair(int32_t a, int32_t b);
int32_t Fssatoms_PairValue(int32_t a, int32_t b);
// The atom's pixel at a page point; 0 outside its box.
int Fssatoms_PixelAt(const FssAtom& atom, int32_t row, int32_t column);
void Fssatoms_FreeAll();
