// Start-up tables of rotated offsets read by the stem and beam tracers of the note-value stage: 23 beam
// angles from -44 to +44 degrees in steps of 4 (index 11 is level) and 4 flag angles.
#pragma once

#include <cstdint>

constexpr int kBeamAngles = 23;
constexpr int kBeamAngleSteps = 14;
constexpr int kLevelBeamAngle = 11;
constexpr int kFlagAngles = 4;
constexpr int kFlagAngleSteps = 7;

extern double BeamAngleCos[kBeamAngles][kBeamAngleSteps];
extern double BeamAngleSin[kBeamAngles][kBeamAngleSteps];
extern int32_t BeamAngleSlope[kBeamAngles];  // tan x 4096, truncated
extern double FlagAngleCos[kFlagAngles][kFlagAngleSteps];
extern double FlagAngleCos2[kFlagAngles][kFlagAngleSteps];
extern double FlagAngleSin[kFlagAngles][kFlagAngleSteps];
extern double FlagAngleSinNeg[kFlagAngles][kFlagAngleSteps];

// Fills every table; idempotent.
void InitAngleTables();
