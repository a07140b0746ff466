// Musical durations as exact packed fractions: the numerator (signed 16 bits) in the low half, the
// denominator in the high half; 0 is the null fraction. The arithmetic answers reduced fractions and stops
// the engine on a null or impossible operand.
#pragma once

#include <cstdint>

using Fraction = int32_t;

inline constexpr Fraction kFractionNull = 0;
inline constexpr Fraction kFractionTwoThirds = 196610;  // 2/3, the tuplet factor

Fraction Frac_Make(int32_t numerator, int32_t denominator);
Fraction Frac_FromInt(int32_t n);
Fraction Frac_Null();
bool Frac_IsNull(Fraction f);
int32_t Frac_Num(Fraction f);
int32_t Frac_Den(Fraction f);
Fraction Frac_TwoThirds();
Fraction Frac_Reduce(int32_t numerator, int32_t denominator);
Fraction Frac_Simplify(Fraction f);
Fraction Frac_Add(Fraction a, Fraction b);
Fraction Frac_Sub(Fraction a, Fraction b);
Fraction Frac_Mul(Fraction a, Fraction b);
int Frac_Compare(Fraction a, Fraction b);
