// Packed fractions.
#include "engine/maths/fractions.h"

#include <gtest/gtest.h>

#include "engine/tests/engine_test_support.h"

namespace {

// Checks fractions packed into one int, the denominator in the high 16 bits and the signed
// numerator in the low 16: 2/3 is 3 x 65536 + 2 = 196610. Making a fraction keeps its parts as
// given, while the arithmetic results come back reduced. Operands or results that the format or
// the operation does not admit stop the engine.
Fraction F(int n, int d) {
    return Frac_Make(n, d);
}

TEST(Fractions, PackingAndParts) {
    EXPECT_EQ(F(2, 3), 196610);
    EXPECT_EQ(Frac_TwoThirds(), 196610);
    EXPECT_EQ(F(-1, 4) >> 16, 4);
    EXPECT_EQ(Frac_Num(F(-1, 4)), -1);
    EXPECT_EQ(Frac_Den(F(-1, 4)), 4);
    EXPECT_TRUE(Frac_IsNull(Frac_Null()));
    // 65535 unpacks to the numerator -1 over the denominator 0, which no valid fraction has.
    EXPECT_TRUE(Frac_IsNull(65535));
    EXPECT_FALSE(Frac_IsNull(F(0, 1)));
    EXPECT_EQ(Frac_FromInt(3), F(3, 1));
    EXPECT_EQ(Frac_Simplify(F(6, 8)), F(3, 4));
    EXPECT_EQ(F(4, 8), 524292) << "Frac_Make does not reduce";
}

TEST(Fractions, Arithmetic) {
    struct Case {
        Fraction result, expected;
    };
    const Case cases[] = {
        {Frac_Add(F(1, 2), F(1, 3)), F(5, 6)},
        {Frac_Sub(F(1, 2), F(1, 2)), F(0, 1)},
        {Frac_Mul(F(2, 3), F(3, 4)), F(1, 2)},
        {Frac_Reduce(0, 8), F(0, 1)},
        {Frac_Add(F(32767, 32767), F(32767, 32767)), F(2, 1)},  // products beyond 16 bits reduce back
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected);
    }
    // Comparison goes by value: 1/2 and 2/4 are equal although their packed ints differ.
    EXPECT_EQ(Frac_Compare(F(1, 2), F(2, 4)), 0);
    EXPECT_EQ(Frac_Compare(F(1, 3), F(1, 2)), -1);
    EXPECT_EQ(Frac_Compare(F(3, 4), F(1, 2)), 1);
}

TEST(Fractions, ImpossibleOperandsStop) {
    EXPECT_ENGINE_STOP(Frac_Make(1, 0), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Frac_Make(32768, 1), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Frac_Make(1, 32768), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Frac_Make(-40000, 1), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Frac_Add(Frac_Null(), F(1, 2)), kEngineTagBadArgument);
    // The difference would be -1/6; a negative result stops, although Frac_Make accepts a negative
    // numerator.
    EXPECT_ENGINE_STOP(Frac_Sub(F(1, 3), F(1, 2)), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Frac_Compare(F(-1, 2), F(1, 2)), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Frac_FromInt(-1), kEngineTagBadArgument);
    // The product has the denominator 1, so nothing can be cancelled to bring it back under 32768.
    EXPECT_ENGINE_STOP(Frac_Mul(F(32767, 1), F(32767, 1)), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Frac_Reduce(1, 0), kEngineTagBadArgument);
}

}  // namespace
