// A C clef told from its two bars, on a hand-made page: the clefs of each line the search knows, the
// shapes a blur leaves, and the bars of other things that stand where a clef would.
#include <gtest/gtest.h>

#include "stages/symbols/c_clef_bars.h"
#include "stages/symbols/tests/symbol_test_page.h"

namespace {

// The stave of the test page: lines 20 pixels apart from y 100 (bottom line 180), two pixels thick. The
// clef's thick bar starts at column 60, within the window [40, 80] the search is given.
constexpr int32_t kBar = 60;
constexpr int32_t kFrom = 40;
constexpr int32_t kTo = 80;

struct Drawn {
    int32_t shift = 0;       // rows the whole clef is moved down (-20: a line up)
    int32_t thickWidth = 8;  // columns
    int32_t thinWidth = 3;   // 0: none
    int32_t lobesAt = 15;    // columns right of the thick bar's start; 0: no lobes
    int32_t barsFrom = 100;  // the bars' rows before the shift
    int32_t barsTo = 181;
    bool repeatDots = false;  // dots in the two middle spaces in place of lobes
};

void DrawClef(SymbolTestPage& page, const Drawn& d) {
    const int32_t y0 = d.barsFrom + d.shift, y1 = d.barsTo + d.shift;
    page.Fill(kBar, y0, kBar + d.thickWidth - 1, y1);
    const int32_t thin = kBar + d.thickWidth + 2;
    if (d.thinWidth > 0) {
        page.Fill(thin, y0, thin + d.thinWidth - 1, y1);
    }
    if (d.lobesAt > 0) {
        page.Ring(kBar + d.lobesAt, 100 + d.shift, kBar + d.lobesAt + 25, 140 + d.shift);
        page.Ring(kBar + d.lobesAt, 141 + d.shift, kBar + d.lobesAt + 25, 181 + d.shift);
    }
    if (d.repeatDots) {
        const int32_t x = thin + d.thinWidth + 4;
        page.Fill(x, 126, x + 5, 133);
        page.Fill(x, 146, x + 5, 153);
    }
}

TEST(CClefBars, TheBarsTellTheClefAndItsLine) {
    struct Case {
        const char* what;
        Drawn drawn;
        uint16_t kind;
        int16_t topCode, bottomCode;
    };
    const Case cases[] = {
        {"an alto clef", {}, 5, 4, 12},
        {"a tenor clef, a line higher", {.shift = -20}, 4, 2, 10},
        {"a mezzo-soprano clef, a line lower", {.shift = 20}, 6, 6, 14},
        {"the lobes run into the thin bar", {.lobesAt = 13}, 5, 4, 12},
        {"bars a little taller, as a blur leaves them", {.barsFrom = 98, .barsTo = 183}, 5, 4, 12},
        {"a start repeat: the two bars and two dots", {.lobesAt = 0, .repeatDots = true}, 0, 0, 0},
        {"bars without lobes", {.lobesAt = 0}, 0, 0, 0},
        {"the thin bar run into the thick one", {.thickWidth = 13, .thinWidth = 0}, 5, 4, 12},
        {"two bars of one width", {.thickWidth = 8, .thinWidth = 8}, 0, 0, 0},
        {"two thin bars", {.thickWidth = 3, .thinWidth = 2}, 0, 0, 0},
        {"bars through the staves above and below, as a bracket's", {.barsFrom = 40, .barsTo = 241}, 0, 0, 0},
        {"bars only three spaces tall", {.barsFrom = 100, .barsTo = 161}, 0, 0, 0},
        {"a clef centred in a space", {.shift = 10}, 0, 0, 0},
        {"a baritone clef, on the top line, is not looked for", {.shift = -40}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(400, 320);
        page.AddStave(5);
        DrawClef(page, c.drawn);
        const BarsClef clef = CClef_FromBars(page.Page(), page.staves.data(), 1, 0, kFrom, kTo);
        EXPECT_EQ(clef.kind, c.kind) << c.what;
        if (c.kind != 0) {
            EXPECT_EQ(clef.left, kBar) << c.what;
            EXPECT_EQ(clef.topCode, c.topCode) << c.what;
            EXPECT_EQ(clef.bottomCode, c.bottomCode) << c.what;
        }
    }
}

TEST(CClefBars, OnlyTheWindowAndAFiveLineStaveAreSearched) {
    SymbolTestPage page(400, 320);
    page.AddStave(5);
    DrawClef(page, {});
    EXPECT_EQ(CClef_FromBars(page.Page(), page.staves.data(), 1, 0, kFrom, kTo).kind, 5);
    // The thick bar starts after the window, or the window lies after it.
    EXPECT_EQ(CClef_FromBars(page.Page(), page.staves.data(), 1, 0, kFrom, kBar - 1).kind, 0);
    EXPECT_EQ(CClef_FromBars(page.Page(), page.staves.data(), 1, 0, kBar + 1, kTo).kind, 0);
    // No such stave, or a stave of another kind or line count.
    EXPECT_EQ(CClef_FromBars(page.Page(), page.staves.data(), 1, 1, kFrom, kTo).kind, 0);
    EXPECT_EQ(CClef_FromBars(page.Page(), page.staves.data(), 1, -1, kFrom, kTo).kind, 0);
    EXPECT_EQ(CClef_FromBars(page.Page(), nullptr, 0, 0, kFrom, kTo).kind, 0);
    page.staves[0].kind = kStaveTablature;
    EXPECT_EQ(CClef_FromBars(page.Page(), page.staves.data(), 1, 0, kFrom, kTo).kind, 0);
    page.staves[0].kind = kStaveOrdinary;
    page.staves[0].lines = 4;
    EXPECT_EQ(CClef_FromBars(page.Page(), page.staves.data(), 1, 0, kFrom, kTo).kind, 0);
    // A window off the page's edges is cut to it.
    page.staves[0].lines = 5;
    EXPECT_EQ(CClef_FromBars(page.Page(), page.staves.data(), 1, 0, -1000, kTo).kind, 5);
    EXPECT_EQ(CClef_FromBars(page.Page(), page.staves.data(), 1, 0, 390, 5000).kind, 0);
}

}  // namespace
