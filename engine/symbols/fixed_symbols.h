// The page's table of fixed-size symbols (rests, flags, clefs, accidentals, dots, articulations, dynamics,
// numerals, key and time signatures) and the symbol-type codes the whole engine shares. Symbols are only
// ever added; a reading that loses is marked deleted so that every index stays valid for the page.
#pragma once

#include <cstdint>

#include "engine/maths/geometry.h"
#include "engine/objects/object_point.h"

struct Fixsym {
    int32_t left, top, right, bottom;  // right and bottom exclusive
    int32_t anchorY;
    int32_t type;
    int32_t cost;
    uint8_t deleted;
};

inline constexpr int32_t kFixsymCapacityStep = 1000;

// Symbol-type codes that the engine's code names.
inline constexpr int32_t kFixtypeFirstFixed = 32;
inline constexpr int32_t kFixtypeLastFixed = 1999;
inline constexpr int32_t kFixtypeHeadKind = 2;  // the object-graph kind of a notehead
inline constexpr int32_t kFixtypeBreveRest = 40;
inline constexpr int32_t kFixtypeSemibreveRest = 41;
inline constexpr int32_t kFixtypeMinimRest = 42;
inline constexpr int32_t kFixtypeCrotchetRest = 43;
inline constexpr int32_t kFixtypeTrebleClef = 80;
inline constexpr int32_t kFixtypeBassClef = 81;
inline constexpr int32_t kFixtypeCClef = 82;
inline constexpr int32_t kFixtypeSharp = 90;
inline constexpr int32_t kFixtypeFlat = 91;
inline constexpr int32_t kFixtypeNatural = 92;
inline constexpr int32_t kFixtypeDoubleFlat = 94;
inline constexpr int32_t kFixtypeNaturalFlat = 96;
inline constexpr int32_t kFixtypeStaccato = 101;
inline constexpr int32_t kFixtypeRepeatDot = 140;
inline constexpr int32_t kFixtypeAugDot = 150;
inline constexpr int32_t kFixtypePedalEngage = 160;
inline constexpr int32_t kFixtypeCommonTime = 490;
inline constexpr int32_t kFixtypeCutTime = 491;
inline constexpr int32_t kFixtypeBrace = 800;

using FixsymPredicate = uint8_t (*)(int32_t index);

// Table operations.
int32_t Fixsym_Add(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t type, int32_t cost,
                   int32_t anchorY);
int32_t Fixsym_Count();
int32_t Fixsym_Type(int32_t i);
EngineBox Fixsym_Box(int32_t i);
int32_t Fixsym_Cost(int32_t i);
int32_t Fixsym_AnchorY(int32_t i);
void Fixsym_Delete(int32_t i);
uint8_t Fixsym_IsDeleted(int32_t i);
// The live symbols the predicate accepts, in index order, into a new zeroed engine heap block of
// Fixsym_Count() entries that the caller frees; answers how many were written.
int32_t Fixsym_Select(FixsymPredicate predicate, int32_t** list);
void Fixsym_AddRestDot(int32_t i);
int32_t Fixsym_RestDots(int32_t i);
int32_t Fixsym_TupletNumber(int32_t i);
void Fixsym_FreeAll();

// Selection predicates: 0 for a deleted symbol, otherwise the test of its code.
uint8_t Fixsym_IsArticulation(int32_t i);
uint8_t Fixsym_IsFlag1to3(int32_t i);
uint8_t Fixsym_IsRest(int32_t i);
uint8_t Fixsym_IsLongRest(int32_t i);
uint8_t Fixsym_IsRepeatDot(int32_t i);
uint8_t Fixsym_IsAugDot(int32_t i);
uint8_t Fixsym_IsAccidental(int32_t i);
uint8_t Fixsym_IsKeySig(int32_t i);
uint8_t Fixsym_IsClef(int32_t i);
uint8_t Fixsym_IsDynamic(int32_t i);
uint8_t Fixsym_IsFlowMark(int32_t i);
uint8_t Fixsym_IsFloating(int32_t i);
uint8_t Fixsym_IsTupletNumber(int32_t i);
uint8_t Fixsym_IsTextNeighbour(int32_t i);
uint8_t Fixsym_IsStaveSig(int32_t i);  // range-checks the index first

// Code tests.
bool Fixtype_IsFixed(int32_t code);
bool Fixtype_IsRest(int32_t code);
bool Fixtype_IsRestOrHead(int32_t code);
bool Fixtype_IsUpFlag(int32_t code);
bool Fixtype_IsDownFlag(int32_t code);
bool Fixtype_IsFlag(int32_t code);
int32_t Fixtype_FlagHooks(int32_t code);
bool Fixtype_IsClef(int32_t code);
bool Fixtype_IsAccidental(int32_t code);
bool Fixtype_IsArticulation(int32_t code);
bool Fixtype_IsRepeatDot(int32_t code);
bool Fixtype_IsSharpKey(int32_t code);
bool Fixtype_IsFlatKey(int32_t code);
bool Fixtype_IsKeySig(int32_t code);
bool Fixtype_IsTimeSig(int32_t code);
bool Fixtype_IsUpperNumeral(int32_t code);
bool Fixtype_IsLowerNumeral(int32_t code);
bool Fixtype_IsDynamic(int32_t code);
bool Fixtype_IsFlowMark(int32_t code);
bool Fixtype_IsFloating(int32_t code);
bool Fixtype_IsTupletNumber(int32_t code);
int32_t Fixtype_KeyCount(int32_t code);
void Fixtype_TimeSig(int32_t code, int32_t* upper, int32_t* lower, int32_t* symbol);
int32_t Fixtype_TimeSigCode(int32_t upperCode, int32_t lowerCode);

// The point halfway between two (row, column) points, each halved sum rounded toward zero.
ObjectPoint Geom_Midpoint(ObjectPoint p, ObjectPoint q);
