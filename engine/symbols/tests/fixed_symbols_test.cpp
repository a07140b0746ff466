// The fixed-size symbol table: growth, deletion, the rest-dot and tuplet accessors, the selections and
// the code tests.
#include "engine/symbols/fixed_symbols.h"

#include <gtest/gtest.h>

#include "engine/heap_arena.h"
#include "engine/tests/engine_test_support.h"

namespace {

// The tests drive one symbol table that lives outside the fixture and is reached through free
// functions, so TearDown empties it and each test can count on indices starting at 0. Symbols go
// in through AddOfType and are then read, changed or selected by index, with misuse expected to
// end in an engine stop carrying a given tag. The type-code and midpoint tests use plain TEST
// because they work on bare values and leave the table alone.
class FixedSymbolsTest : public ::testing::Test {
protected:
    void TearDown() override { Fixsym_FreeAll(); }
};

// Box, cost and anchor all derive from `at`, so a test can check a symbol from its index alone: at
// = 37 gives the box 37, 74, 47, 94, cost 42 and anchor 44.
int32_t AddOfType(int32_t type, int32_t at = 0) {
    return Fixsym_Add(at, 2 * at, at + 10, 2 * at + 20, type, at + 5, at + 7);
}

TEST_F(FixedSymbolsTest, TheThousandAndFirstSymbolGrowsTheTableAndKeepsTheFirst) {
    for (int32_t i = 0; i < 1000; ++i) {
        // Asserted, since the reads below use i as the symbol's index.
        ASSERT_EQ(AddOfType(40 + i % 7, i), i);
    }
    EXPECT_EQ(AddOfType(90, 1000), 1000);
    EXPECT_EQ(Fixsym_Count(), 1001);
    for (int32_t i = 0; i <= 1000; i += 37) {
        const EngineBox b = Fixsym_Box(i);
        EXPECT_EQ(b.left, i);
        EXPECT_EQ(b.top, 2 * i);
        EXPECT_EQ(b.right, i + 10);
        EXPECT_EQ(b.bottom, 2 * i + 20);
        EXPECT_EQ(Fixsym_Cost(i), i + 5);
        EXPECT_EQ(Fixsym_AnchorY(i), i + 7);
        EXPECT_EQ(Fixsym_Type(i), i == 1000 ? 90 : 40 + i % 7);
    }
    // TearDown frees again after this, so freeing an empty table has to work.
    Fixsym_FreeAll();
    EXPECT_EQ(Fixsym_Count(), 0);
    EXPECT_ENGINE_STOP(Fixsym_Type(0), kEngineTagBadIndex);
}

TEST_F(FixedSymbolsTest, ADeletedSymbolKeepsItsIndexButIsRefused) {
    const int32_t rest = AddOfType(43);
    const int32_t tuplet = AddOfType(353);
    Fixsym_Delete(rest);
    Fixsym_Delete(tuplet);
    EXPECT_EQ(Fixsym_IsDeleted(rest), 1);
    EXPECT_ENGINE_STOP(Fixsym_Type(rest), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Fixsym_Box(rest), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Fixsym_Cost(rest), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Fixsym_AnchorY(rest), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Fixsym_AddRestDot(rest), kEngineTagBadIndex);
    // Unlike the getters above, these two answer for a deleted symbol, with 0 dots and -1 for no
    // number.
    EXPECT_EQ(Fixsym_RestDots(rest), 0);
    EXPECT_EQ(Fixsym_TupletNumber(tuplet), -1);
    // Only indices 0 and 1 were added, so 2 is just past the end.
    EXPECT_ENGINE_STOP(Fixsym_Delete(2), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Fixsym_Type(-1), kEngineTagBadIndex);
}

TEST_F(FixedSymbolsTest, RestDotsAreAddedUpToTwo) {
    const int32_t rest = AddOfType(43);
    // The type itself carries the dots: 43 becomes 703, then 713, and a third call leaves it at
    // 713 without a stop.
    const int32_t expected[] = {703, 713, 713};
    const int32_t dots[] = {1, 2, 2};
    for (int k = 0; k < 3; ++k) {
        Fixsym_AddRestDot(rest);
        EXPECT_EQ(Fixsym_Type(rest), expected[k]);
        EXPECT_EQ(Fixsym_RestDots(rest), dots[k]);
    }
    EXPECT_EQ(Fixsym_RestDots(AddOfType(46)), 0);
    // Three dots can be read from a code, though adding dots one by one ends at two.
    EXPECT_EQ(Fixsym_RestDots(AddOfType(726)), 3);
    const int32_t clef = AddOfType(80);
    EXPECT_ENGINE_STOP(Fixsym_AddRestDot(clef), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Fixsym_RestDots(clef), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Fixsym_AddRestDot(AddOfType(47)), kEngineTagBadArgument);
    EXPECT_EQ(Fixsym_TupletNumber(AddOfType(356)), 6);
    EXPECT_ENGINE_STOP(Fixsym_TupletNumber(clef), kEngineTagBadArgument);
}

TEST_F(FixedSymbolsTest, SelectionsSkipDeletedSymbolsAndKeepIndexOrder) {
    // A code's position here is its symbol's index, which the expected lists below refer to.
    const int32_t codes[] = {90, 43, 96, 80, 713, 300, 91, 50, 352, 1032, 510, 100};
    for (int32_t c : codes) {
        AddOfType(c);
    }
    Fixsym_Delete(6);  // the flat
    struct Case {
        FixsymPredicate predicate;
        std::vector<int32_t> indices;
    };
    // Families overlap: index 11 is both an articulation and a text neighbour. Index 6 would be an
    // accidental but for its deletion.
    const Case cases[] = {
        {Fixsym_IsAccidental, {0, 2}},
        {Fixsym_IsRest, {1, 4}},
        {Fixsym_IsLongRest, {}},
        {Fixsym_IsClef, {3}},
        {Fixsym_IsDynamic, {5}},
        {Fixsym_IsTupletNumber, {8}},
        {Fixsym_IsKeySig, {10}},
        {Fixsym_IsArticulation, {11}},
        {Fixsym_IsTextNeighbour, {0, 1, 2, 4, 5, 7, 8, 11}},
        {Fixsym_IsStaveSig, {3, 9, 10}},
    };
    for (const Case& c : cases) {
        int32_t* list = nullptr;
        const int32_t n = Fixsym_Select(c.predicate, &list);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::vector<int32_t>(list, list + n), c.indices);
        // The list has room for the whole table and its tail is zeroed. Since 0 is also a valid
        // index, only the returned count marks the end.
        for (int32_t k = n; k < Fixsym_Count(); ++k) {
            EXPECT_EQ(list[k], 0);
        }
        Heap_FreeOf(list);
    }
    // The predicates differ on a bad index: this one stops, while the clef test answers 0.
    EXPECT_ENGINE_STOP(Fixsym_IsStaveSig(99), kEngineTagBadIndex);
    EXPECT_EQ(Fixsym_IsClef(99), 0);
}

TEST_F(FixedSymbolsTest, ASelectionOverAnAllDeletedTableIsEmptyButAllocated) {
    for (int i = 0; i < 3; ++i) {
        Fixsym_Delete(AddOfType(90));
    }
    // Starts null so that the check below proves an empty selection still allocates a list, which
    // the caller must free.
    int32_t* list = nullptr;
    EXPECT_EQ(Fixsym_Select(Fixsym_IsAccidental, &list), 0);
    EXPECT_NE(list, nullptr);
    Heap_FreeOf(list);
}

TEST(FixedTypeCodes, FamiliesAndValues) {
    EXPECT_TRUE(Fixtype_IsFixed(32));
    EXPECT_TRUE(Fixtype_IsFixed(1999));
    EXPECT_FALSE(Fixtype_IsFixed(31));
    EXPECT_FALSE(Fixtype_IsFixed(2000));
    EXPECT_TRUE(Fixtype_IsRestOrHead(47));
    EXPECT_TRUE(Fixtype_IsRestOrHead(2));
    EXPECT_FALSE(Fixtype_IsRest(47));
    EXPECT_FALSE(Fixtype_IsRestOrHead(700));
    EXPECT_EQ(Fixtype_FlagHooks(63), 3);
    EXPECT_EQ(Fixtype_FlagHooks(74), 4);
    EXPECT_ENGINE_STOP(Fixtype_FlagHooks(65), kEngineTagBadArgument);
    EXPECT_TRUE(Fixtype_IsTimeSig(490));
    EXPECT_TRUE(Fixtype_IsTimeSig(1123));
    EXPECT_FALSE(Fixtype_IsTimeSig(1000));
    EXPECT_TRUE(Fixtype_IsUpperNumeral(409));
    EXPECT_FALSE(Fixtype_IsUpperNumeral(408));
    EXPECT_TRUE(Fixtype_IsLowerNumeral(416));
    // 510 is the zero point. Codes above it count negative (513 gives -3), while 507 gives 7, so
    // the lower side isn't a plain distance from 510; 508 belongs to neither side.
    EXPECT_EQ(Fixtype_KeyCount(510), 0);
    EXPECT_EQ(Fixtype_KeyCount(513), -3);
    EXPECT_EQ(Fixtype_KeyCount(507), 7);
    EXPECT_ENGINE_STOP(Fixtype_KeyCount(508), kEngineTagBadArgument);
}

TEST(FixedTypeCodes, TimeSignaturesBothWays) {
    struct Case {
        int32_t code, upper, lower, symbol;
    };
    // The composed codes are 1000 + 10 * upper + the power of two of lower: 12/8 is 1000 + 120 + 3
    // = 1123. 490 and 491 stand apart and set symbol.
    const Case cases[] = {{1032, 3, 4, 0}, {1063, 6, 8, 0}, {1123, 12, 8, 0}, {490, 4, 4, 1}, {491, 2, 2, 1}};
    for (const Case& c : cases) {
        // symbol starts at -1 so that an expected 0 must have been written by the call.
        int32_t upper = 0, lower = 0, symbol = -1;
        Fixtype_TimeSig(c.code, &upper, &lower, &symbol);
        EXPECT_EQ(upper, c.upper) << c.code;
        EXPECT_EQ(lower, c.lower) << c.code;
        EXPECT_EQ(symbol, c.symbol) << c.code;
    }
    int32_t u, l, s;
    EXPECT_ENGINE_STOP(Fixtype_TimeSig(1000, &u, &l, &s), kEngineTagBadArgument);
    EXPECT_EQ(Fixtype_TimeSigCode(406, 408), 1063);
    EXPECT_EQ(Fixtype_TimeSigCode(403, 404), 1032);
    EXPECT_EQ(Fixtype_TimeSigCode(412, 408), 1123);
    // 408 is valid only as a lower numeral and 403 only as an upper one, so each of these pairs
    // has one bad half.
    EXPECT_ENGINE_STOP(Fixtype_TimeSigCode(408, 404), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Fixtype_TimeSigCode(403, 403), kEngineTagBadArgument);
}

TEST(GeomMidpoint, HalvesRoundTowardZero) {
    // The halves are 1.5 and -1.5; an arithmetic shift would give -2 for the second.
    const ObjectPoint m = Geom_Midpoint({3, -3}, {0, 0});
    EXPECT_EQ(m.row, 1);
    EXPECT_EQ(m.column, -1);
    // Adding these coordinates in 32 bits would overflow before the halving.
    const ObjectPoint big = Geom_Midpoint({INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN});
    EXPECT_EQ(big.row, INT32_MAX);
    EXPECT_EQ(big.column, INT32_MIN);
}

}  // namespace
