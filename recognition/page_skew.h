// Skew measurement and rotation. The measurement is a projection-profile search: parallel lines are
// sampled at each candidate angle, and the angle at which neighbouring lines differ most is the one that
// runs along the stave lines. Angles are degrees in the picture's frame, positive when lines run down to
// the right; the rotation takes the measured angle unchanged and builds the straightened one-bit page.
#pragma once

#include <cstdint>

// The page's skew in degrees, measured on LoadedImage (levels and threshold as for Image_IsOnSide). Near
// 90 when the page lies on its side; onSide, when given, gets the answer of the side test the measurement
// starts from.
double Image_MeasureSkew(int levels, int threshold, bool* onSide = nullptr);
// One pass of the search: the best angle from centre - halfRange to centre + halfRange by step. cache
// holds 7,296 scores, one for every 0.05 degree from -182.4.
double Skew_BestAngle(double centre, double halfRange, double step, double* cache, const uint8_t* rows,
                      int32_t stride, int levels);
double Skew_Score(double cosine, double sine, const uint8_t* rows, int32_t stride, int32_t t0, int32_t u0,
                  bool steep, int levels);
double Skew_LineSum(double cosine, double sine, int32_t u, bool* end, const uint8_t* rows, int32_t stride,
                    int32_t t0, bool steep, int levels);

// A skew below this many degrees either way is not worth a rotation: the page is left as it is.
constexpr double kSkewDeadZone = 0.12;
// The angle to rotate by: 0 within the dead zone, else the measured angle.
double Skew_ApplyDeadZone(double degrees);

// Rotates the one-bit picture in source by degrees into a new area in destination (freeing what it held)
// and frees the source; with 0 degrees the source block itself moves. False when the new area cannot be
// had ("ER_mempi"), leaving both anchors as they were.
bool Image_RotateByAngle(double degrees, void** source, void** destination);
// Rotates an 8-bit LoadedImage into the one-bit page sprite, black below threshold, with an 8-bit grey
// copy of the rotated page (ink light) unless a preview is shown.
void Image_RotateGrey(double degrees, int threshold, int black, int white);
