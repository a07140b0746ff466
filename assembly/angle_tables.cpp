/*
 * Multiplies a step count k by the cosine and sine of each angle, so that a tracer can look up the
 * shift k units along a slanted line without trigonometry. The tables are globals that hold zeros
 * until InitAngleTables has run.
 */
#include "assembly/angle_tables.h"

#include <cmath>

double BeamAngleCos[kBeamAngles][kBeamAngleSteps];
double BeamAngleSin[kBeamAngles][kBeamAngleSteps];
int32_t BeamAngleSlope[kBeamAngles];
double FlagAngleCos[kFlagAngles][kFlagAngleSteps];
double FlagAngleCos2[kFlagAngles][kFlagAngleSteps];
double FlagAngleSin[kFlagAngles][kFlagAngleSteps];
double FlagAngleSinNeg[kFlagAngles][kFlagAngleSteps];

void InitAngleTables() {
    const double degree = M_PI / 180.0;
    for (int i = 0; i < kBeamAngles; ++i) {
        const double a = (-44.0 + 4.0 * i) * degree;
        const double c = std::cos(a);
        const double s = std::sin(a);
        // The cast truncates toward zero, which keeps mirrored angles symmetric: 44 degrees gives
        // 3955.46 and is stored as 3955, -44 degrees as -3955.
        BeamAngleSlope[i] = static_cast<int32_t>(s * 4096.0 / c);
        for (int k = 0; k < kBeamAngleSteps; ++k) {
            BeamAngleCos[i][k] = k * c;
            BeamAngleSin[i][k] = k * s;
        }
    }
    static const double kFlagDegrees[kFlagAngles] = {38.0, 46.0, 54.0, 62.0};
    for (int j = 0; j < kFlagAngles; ++j) {
        const double a = kFlagDegrees[j] * degree;
        const double c = std::cos(a);
        const double s = std::sin(a);
        for (int k = 0; k < kFlagAngleSteps; ++k) {
            FlagAngleCos[j][k] = k * c;
            FlagAngleCos2[j][k] = k * c;
            FlagAngleSin[j][k] = k * s;
            FlagAngleSinNeg[j][k] = -k * s;
        }
    }
}
