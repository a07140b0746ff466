// Two walks of the engine's score description for one stave: whether anything the description put on
// the stave lies inside a box, and which page columns it occupies there. The stages ask before they place
// a symbol of their own where the engine may already have put one.
#pragma once

#include <cstdint>

#include "score/staves/stave_records.h"

// Flag bits: a set bit leaves that kind of object out of a walk (except kWalkTakeGraceStems).
constexpr uint32_t kWalkNoHeads = 0x0001;
constexpr uint32_t kWalkNoRests = 0x0002;
constexpr uint32_t kWalkNoClefs = 0x0004;
constexpr uint32_t kWalkNoKeys = 0x0008;
constexpr uint32_t kWalkNoBarline = 0x0010;
constexpr uint32_t kWalkNoTimeSignature = 0x0020;
constexpr uint32_t kWalkNoDynamics = 0x0040;
constexpr uint32_t kWalkNoLyrics = 0x0100;
constexpr uint32_t kWalkNoFlowControls = 0x0200;
constexpr uint32_t kWalkNoFloatingSymbols = 0x0400;
constexpr uint32_t kWalkNoChordExtents = 0x0800;
constexpr uint32_t kWalkNoAccidentals = 0x1000;
constexpr uint32_t kWalkNoArticulations = 0x2000;
constexpr uint32_t kWalkTakeGraceStems = 0x4000;
// Every kind left out: a walk of only some kinds clears their bits from it.
constexpr uint32_t kWalkNoKinds = kWalkNoHeads | kWalkNoRests | kWalkNoClefs | kWalkNoKeys | kWalkNoBarline |
                                  kWalkNoTimeSignature | kWalkNoDynamics | kWalkNoLyrics |
                                  kWalkNoFlowControls | kWalkNoFloatingSymbols | kWalkNoChordExtents |
                                  kWalkNoAccidentals | kWalkNoArticulations;

// The right edge (at least 0) of the first thing of the stave that hits the box, -1 when nothing does,
// 0 when the description does not hold the stave.
int32_t MscriptWalkSymbols(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t left,
                           int32_t top, int32_t right, int32_t bottom, uint32_t flags, int32_t margin);

// Sets to 1 the bytes of mask (one per column of the page being read) that the stave's objects occupy;
// sets the recognition scale to the stave's first.
void MscriptWalkStave(uint8_t* mask, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                      uint32_t flags, int32_t margin);
