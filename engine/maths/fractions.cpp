// Packed fractions. Products of two 16-bit parts are taken in 64 bits; every result is tested against the
// 16-bit fields before it is packed.
#include "engine/maths/fractions.h"

#include "engine/engine_fatal.h"
#include "engine/maths/integer_maths.h"

namespace {

constexpr int32_t kLargestPart = 32767;

// The denominator fills the high 16 bits and the numerator the low 16, so 3/4 is 4 * 65536 + 3.
// The mask keeps a negative numerator's sign bits out of the denominator. Ranges are the caller's
// to check.
Fraction Pack(int64_t numerator, int64_t denominator) {
    return static_cast<Fraction>(static_cast<uint32_t>(denominator) << 16 |
                                 (static_cast<uint32_t>(numerator) & 0xFFFFu));
}

// A null fraction has denominator 0, so it is stopped here as well.
void CheckDenominators(Fraction a, Fraction b) {
    if (Frac_Den(a) <= 0 || Frac_Den(b) <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
}

// Reduces and packs a fraction whose parts may lie beyond 16 bits before reduction.
Fraction Reduce64(int64_t numerator, int64_t denominator) {
    if (numerator < 0 || denominator <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
    // Euclid's algorithm leaves the greatest common divisor in x. For a zero numerator that is the
    // denominator, so zero always becomes 0/1.
    int64_t x = numerator, y = denominator;
    while (y != 0) {
        const int64_t r = x % y;
        x = y;
        y = r;
    }
    if (x > 1) {
        numerator /= x;
        denominator /= x;
    }
    // Tested only after reduction: 200/3 times 300/400 gives 60000/1200, which is too large as it
    // stands but fits as 50/1.
    if (numerator > kLargestPart || denominator > kLargestPart) {
        EngineStop(kEngineTagBadArgument);
    }
    return Pack(numerator, denominator);
}

}  // namespace

// The parts are kept unreduced, and a negative numerator is allowed, unlike in the reducing
// functions.
Fraction Frac_Make(int32_t numerator, int32_t denominator) {
    if (denominator <= 0 || denominator > kLargestPart || numerator > kLargestPart || numerator < -32768) {
        EngineStop(kEngineTagBadArgument);
    }
    return Pack(numerator, denominator);
}

Fraction Frac_FromInt(int32_t n) {
    if (n < 0 || n > kLargestPart) {
        EngineStop(kEngineTagBadArgument);
    }
    return Pack(n, 1);
}

Fraction Frac_Null() {
    return kFractionNull;
}

bool Frac_IsNull(Fraction f) {
    // True for a zero denominator whatever the numerator; the unsigned view keeps negative values
    // from passing as null.
    return static_cast<uint32_t>(f) < 65536u;
}

int32_t Frac_Num(Fraction f) {
    // The 16-bit cast brings back the numerator's sign.
    return static_cast<int16_t>(static_cast<uint32_t>(f) & 0xFFFFu);
}

int32_t Frac_Den(Fraction f) {
    return f >> 16;
}

Fraction Frac_TwoThirds() {
    return kFractionTwoThirds;
}

Fraction Frac_Reduce(int32_t numerator, int32_t denominator) {
    const int32_t g = Imath_Gcd(numerator, denominator);
    if (g > 1) {
        numerator /= g;
        denominator /= g;
    }
    if (numerator < 0 || numerator > kLargestPart || denominator < 1 || denominator > kLargestPart) {
        EngineStop(kEngineTagBadArgument);
    }
    return Pack(numerator, denominator);
}

Fraction Frac_Simplify(Fraction f) {
    return Frac_Reduce(Frac_Num(f), Frac_Den(f));
}

Fraction Frac_Add(Fraction a, Fraction b) {
    CheckDenominators(a, b);
    // For 1/6 + 1/3 this is 3 + 6 = 9 over 18, reduced to 1/2.
    const int64_t numerator = int64_t{Frac_Num(a)} * Frac_Den(b) + int64_t{Frac_Num(b)} * Frac_Den(a);
    return Reduce64(numerator, int64_t{Frac_Den(a)} * Frac_Den(b));
}

// The result cannot be negative: Reduce64 stops the engine when b is larger than a.
Fraction Frac_Sub(Fraction a, Fraction b) {
    CheckDenominators(a, b);
    const int64_t numerator = int64_t{Frac_Num(a)} * Frac_Den(b) - int64_t{Frac_Num(b)} * Frac_Den(a);
    return Reduce64(numerator, int64_t{Frac_Den(a)} * Frac_Den(b));
}

Fraction Frac_Mul(Fraction a, Fraction b) {
    CheckDenominators(a, b);
    return Reduce64(int64_t{Frac_Num(a)} * Frac_Num(b), int64_t{Frac_Den(a)} * Frac_Den(b));
}

int Frac_Compare(Fraction a, Fraction b) {
    CheckDenominators(a, b);
    if (Frac_Num(a) < 0 || Frac_Num(b) < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    // Cross products compare exactly and without reduction, so 2/4 and 1/2 are equal.
    const int64_t left = int64_t{Frac_Num(a)} * Frac_Den(b);
    const int64_t right = int64_t{Frac_Num(b)} * Frac_Den(a);
    return left < right ? -1 : (left > right ? 1 : 0);
}
