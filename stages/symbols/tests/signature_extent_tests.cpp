// Time signatures read from part of their ink: a digit signature with a stroke of a glyph close beside it is
// dropped, and one beside a bar line is kept, a bar line with specks of paper in it among them, or broken
// up but found as a bar line on the stave; a signature beside a plus sign is one term of a sum, and dropped
// too, the plus upright, leaning or blurred; a signature read where its bar begins is not measured.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "stages/symbol_arrays.h"
#include "stages/symbols/signature_extent.h"
#include "stages/symbols/tests/symbol_test_page.h"

namespace {

// A 3/4 whose digits carry the box 200..225, on a stave from y 100 to 180 (gap 20).
std::vector<SymbolRecord> ThreeFour() {
    SymbolRecord upper{};
    upper.kind = kSymbolDigitZero + 3;
    upper.left = 200;
    upper.right = 225;
    upper.topCode = 4;
    upper.bottomCode = 8;
    SymbolRecord lower = upper;
    lower.kind = kSymbolDigitZero + 4;
    lower.topCode = 8;
    lower.bottomCode = 12;
    return {upper, lower};
}

bool Dropped(const SymbolTestPage& page, std::vector<SymbolRecord>& symbols) {
    BigSymbols_DropPartSignatures(page.Page(), page.staves.data(), int32_t(page.staves.size()), 0,
                                  symbols.data(), 0, int32_t(symbols.size()));
    return symbols[0].doubt > kDoubtValid && symbols[1].doubt > kDoubtValid;
}

// A drawing beside the 3/4 and whether it drops the signature.
struct Case {
    const char* what;
    void (*draw)(SymbolTestPage&);
    bool dropped;
};

void ExpectDropped(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SymbolTestPage page(400, 300);
        page.AddStave(5);
        c.draw(page);
        std::vector<SymbolRecord> symbols = ThreeFour();
        EXPECT_EQ(Dropped(page, symbols), c.dropped) << c.what;
    }
}

TEST(SignatureExtent, AStrokeBesideDropsTheSignatureAndABarLineDoesNot) {
    ExpectDropped({
        {"a digit's stroke two gaps tall, a few pixels to the left",
         [](SymbolTestPage& p) { p.Fill(192, 110, 194, 150); }, true},
        {"a bar line through the stave, a few pixels to the left",
         [](SymbolTestPage& p) { p.Fill(190, 100, 192, 181); }, false},
        // One white pixel in each of the bar line's columns, at three heights: every column's run is cut in
        // two pieces no taller than a digit, yet the line is still one stroke through the stave.
        {"the same bar line with a speck of paper in each of its columns",
         [](SymbolTestPage& p) {
             p.Fill(190, 100, 192, 181);
             for (const auto& [x, y] : {std::pair{190, 140}, std::pair{191, 125}, std::pair{192, 160}}) {
                 p.Clear(x, y);
             }
         },
         false},
        // Two rows of paper are a gap between strokes, not a speck.
        {"a bar line cut by two white rows in every column",
         [](SymbolTestPage& p) {
             p.Fill(190, 100, 192, 128);
             p.Fill(190, 131, 192, 181);
         },
         true},
    });
}

// A signature read where the bar it sets begins, not where it is printed (one set before a start repeat),
// has a box of one column there: a stroke beside it (the first note's stem, the repeat's blurred line) is
// none of its ink. A signature of its own box a column wide is measured as ever.
TEST(SignatureExtent, ASignatureReadWhereItsBarBeginsIsNotMeasured) {
    for (const int right : {200, 201}) {
        SymbolTestPage page(400, 300);
        page.AddStave(5);
        page.Fill(192, 110, 194, 150);
        std::vector<SymbolRecord> symbols = ThreeFour();
        for (SymbolRecord& r : symbols) {
            r.right = static_cast<int16_t>(right);
        }
        EXPECT_EQ(Dropped(page, symbols), right != 200) << right;
    }
}

// A thin bar line photographed: broken in every column, and its blur left a piece a digit long in the
// column beside it. Found as a bar line on the stave, its columns and their blur are passed over; a
// digit's stroke beyond them still drops the signature.
TEST(SignatureExtent, TheColumnsOfABarLineFoundOnTheStaveAreNoDigitsStrokes) {
    const auto drawBrokenBarLine = [](SymbolTestPage& p) {
        p.Fill(190, 100, 192, 128);
        p.Fill(190, 131, 192, 181);
        p.Fill(193, 140, 193, 160);
    };
    SymbolRecord barLine{};
    barLine.kind = kSymbolBarSingle;
    barLine.left = 190;
    barLine.right = 192;
    barLine.topCode = 4;
    barLine.bottomCode = 12;
    struct BarCase {
        const char* what;
        bool found;
        bool strokeBeyond;
        bool dropped;
    } const cases[] = {
        {"not found as a bar line", false, false, true},
        {"found as a bar line", true, false, false},
        {"found, with a digit's stroke beyond its blur", true, true, true},
    };
    for (const BarCase& c : cases) {
        SymbolTestPage page(400, 300);
        page.AddStave(5);
        drawBrokenBarLine(page);
        if (c.strokeBeyond) {
            page.Fill(196, 110, 197, 150);
        }
        std::vector<SymbolRecord> symbols = ThreeFour();
        if (c.found) {
            symbols.push_back(barLine);
        }
        EXPECT_EQ(Dropped(page, symbols), c.dropped) << c.what;
    }
}

// The plus sign of a 2+3 left of the signature's box: its stroke from y 112 to 130 at x 181 to 183 in the
// upper half of the stave, beyond the reach of the digit test, its arms on the second line.
void DrawPlus(SymbolTestPage& p) {
    p.Fill(181, 112, 183, 130);
    p.Fill(176, 120, 188, 121);
}

TEST(SignatureExtent, APlusSignBesideDropsTheSignature) {
    ExpectDropped({
        {"an upright plus", DrawPlus, true},
        // A page straightened after a scan: the stroke's top rows stand a column nearer the signature.
        {"a plus whose stroke leans a column at its top",
         [](SymbolTestPage& p) {
             DrawPlus(p);
             for (int32_t y = 112; y <= 114; ++y) {
                 p.Clear(181, y);
                 p.Set(184, y);
             }
         },
         true},
        // A blurred scan: a few rows of the stroke's edges swell into the columns on both sides.
        {"a blurred plus",
         [](SymbolTestPage& p) {
             DrawPlus(p);
             p.Fill(180, 115, 180, 117);
             p.Fill(184, 126, 184, 128);
         },
         true},
        // One column of a stroke's edge is taken for the stroke; a glyph's bar reaching on beyond it is no
        // edge: the stroke is a digit's.
        {"a short stroke with a bar along its top",
         [](SymbolTestPage& p) {
             p.Fill(181, 112, 183, 130);
             p.Fill(181, 112, 187, 114);
         },
         false},
    });
}

}  // namespace
