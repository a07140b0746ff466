// The engine's integer maths: clamps, roots, table-driven angles, logarithms and exponentials in fixed
// point, table interpolation, arg-max searches, sub-sample peaks and local maxima. The tables are built
// once when the engine starts (Imath_InitTables). Q20 means value x 2^20 in an int; angles are in 1/1024
// radian (pi = 3,217), in 1/100 degree, or in 1/1,048,576 of a turn.
#pragma once

#include <cstdint>

int Imath_InitTables();
int32_t Imath_Clamp(int32_t lo, int32_t* v, int32_t hi);
int32_t Imath_DivRound(int32_t a, int32_t b);
void Imath_RaiseTo(int32_t a, int32_t* v);
void Imath_LowerTo(int32_t* v, int32_t a);

int32_t Imath_Sqrt(int32_t a);
int32_t Imath_Hypot(int32_t dx, int32_t dy);
int32_t Imath_Atan2(int32_t y, int32_t x);
int32_t Imath_Atan2Deg(int32_t y, int32_t x);
int32_t Imath_Log(uint32_t x);
uint32_t Imath_Exp(uint32_t a);
int32_t Imath_Interpolate(const int32_t* xs, const int32_t* ys, int n, int32_t x);
int32_t Imath_SinTurn(int32_t turnAngle);
int32_t Imath_CosTurn(int32_t turnAngle);
int32_t Imath_SinRad(int32_t angleQ20);
int32_t Imath_CosRad(int32_t angleQ20);

int Imath_ArgMaxFirst(const int32_t* values, int first, int end);
int Imath_ArgMaxLast(const int32_t* values, int first, int end);
// The middle index of the first run of largest bytes in [first, end]; the value goes to *value.
int Imath_ArgMaxMiddleBytes(const uint8_t* values, int first, int end, uint8_t* value);
// The peak position in 1/1024 of an index: the middle of the first plateau of largest values, refined by
// the parabola through it and its neighbours.
int32_t Imath_PeakSubsample(const int32_t* values, int first, int end);
using ImathRecordTest = bool (*)(const void* record);
int Imath_RemoveIf(void* records, int count, int recordSize, ImathRecordTest test);
int Imath_LocalMaxima(int32_t* dst, const int32_t* src, int count, int window);

int32_t Imath_Gcd(int32_t a, int32_t b);
int32_t Imath_Lcm(int32_t a, int32_t b);
