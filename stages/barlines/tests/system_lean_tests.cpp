// The lean of a system, measured from the clefs that open its staves: five-line staves of gap 20 from x 20,
// their middle lines 100 rows apart.
#include <gtest/gtest.h>

#include <vector>

#include "stages/barlines/system_lean.h"

namespace {

struct Clef {
    int16_t stave;
    uint16_t kind;
    int16_t left;
};

std::vector<int16_t> Lean(int staveCount, const std::vector<Clef>& clefs, uint16_t fewLinesStave = 0xFFFF) {
    std::vector<StaveRecord> staves(static_cast<size_t>(staveCount));
    for (int i = 0; i < staveCount; ++i) {
        StaveRecord& s = staves[size_t(i)];
        s.leftX = 20, s.rightX = 680;
        s.topY = static_cast<int16_t>(60 + 100 * i);
        s.bottomY = static_cast<int16_t>(s.topY + 80);
        s.rightY = s.topY;
        s.lines = 5;
        s.kind = i == fewLinesStave ? kStaveFewLines : kStaveOrdinary;
        s.indexInSystem = static_cast<int16_t>(i + 1);
    }
    std::vector<SymbolRecord> symbols;
    for (const Clef& c : clefs) {
        SymbolRecord r{};
        r.kind = c.kind;
        r.staveInGroup = c.stave;
        r.left = c.left;
        r.right = static_cast<int16_t>(c.left + 30);
        symbols.push_back(r);
    }
    std::vector<int16_t> lean(size_t(staveCount), int16_t{-1});
    System_MeasureLean(staves.data(), staveCount, 0, staveCount, symbols.data(), int32_t(symbols.size()),
                       lean.data());
    return lean;
}

// Treble clefs (kind 1) at 30 on the first stave, each stave `step` pixels right of the one above.
std::vector<Clef> Stepping(int staves, int step, uint16_t kind = 1) {
    std::vector<Clef> clefs;
    for (int i = 0; i < staves; ++i) {
        clefs.push_back({int16_t(i), kind, int16_t(30 + step * i)});
    }
    return clefs;
}

TEST(SystemLean, ClefsSteppingAcrossTheStavesLeanTheSystem) {
    EXPECT_EQ(Lean(4, Stepping(4, 4)), (std::vector<int16_t>{0, 4, 8, 12}));
    EXPECT_EQ(Lean(4, Stepping(4, -3)), (std::vector<int16_t>{0, -3, -6, -9})) << "leaning left";
    EXPECT_EQ(Lean(4, Stepping(4, 4, 10)), (std::vector<int16_t>{0, 4, 8, 12}))
        << "the clefs of tablature staves measure it as well";
    // The fifth stave's clef stands 40 pixels out of line: the median of the steps keeps the others'.
    std::vector<Clef> apart = Stepping(5, 4);
    apart[4].left = int16_t(apart[4].left + 40);
    EXPECT_EQ(Lean(5, apart), (std::vector<int16_t>{0, 4, 8, 12, 16}));
    // Every stave takes the lean at its own row, a stave without a clef among them.
    std::vector<Clef> missing = Stepping(5, 4);
    missing.erase(missing.begin() + 2);
    EXPECT_EQ(Lean(5, missing), (std::vector<int16_t>{0, 4, 8, 12, 16}));
    // Far too steep for a bent page: capped at 0.05 columns a row.
    EXPECT_EQ(Lean(4, Stepping(4, 20)), (std::vector<int16_t>{0, 5, 10, 15}));
}

TEST(SystemLean, ASystemStandsUprightUnlessEnoughClefsLeanItFarEnough) {
    const std::vector<int16_t> upright4{0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<Clef> clefs;
        uint16_t fewLines = 0xFFFF;
    };
    std::vector<Clef> late = Stepping(4, 4);
    late[3].left = 20 + 4 * 20 + 1;  // beyond four gaps from the stave's start: not its opening clef
    std::vector<Clef> notClefs = Stepping(4, 4, 16);  // key signatures
    const Case cases[] = {
        {"clefs in one column", Stepping(4, 0)},
        {"three clefs", Stepping(3, 4)},
        {"a drift of 3 short of a quarter gap", Stepping(4, 1)},
        {"a clef too far in", late},
        {"symbols that are no clefs", notClefs},
        {"a stave of few lines", Stepping(4, 4), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lean(4, c.clefs, c.fewLines), upright4) << c.name;
    }
    EXPECT_EQ(Lean(4, Stepping(4, 2)), (std::vector<int16_t>{0, 2, 4, 6})) << "6 reaches a quarter gap";
}

TEST(SystemLean, NothingToMeasureLeavesNoLean) {
    int16_t lean[2] = {7, 7};
    System_MeasureLean(nullptr, 0, 0, 2, nullptr, 0, lean);
    EXPECT_EQ(lean[0], 0);
    EXPECT_EQ(lean[1], 0);
    StaveRecord one{};
    one.lines = 5, one.bottomY = 80;
    lean[0] = 7;
    System_MeasureLean(&one, 1, 0, 2, nullptr, 0, lean);  // more staves than the page holds
    EXPECT_EQ(lean[0], 0);
}

}  // namespace
