// The bar lines the engine reads at the stems of heads it does not read: a double bar line one of whose
// lines is such a stem, and a single bar line on one across the stave.
#include <gtest/gtest.h>

#include <vector>

#include "stages/heads/stems_read_as_bar_lines.h"
#include "stages/heads/tests/notehead_page.h"
#include "stages/symbol_arrays.h"

namespace {

// A double bar line one of whose lines is a fa's stem and upright side becomes the single bar line of its
// other line; one by another head, by a fa a gap off or on another stave, stays double.
TEST(ShapesSplitDoubleBarsAtStems, AStemOfAHeadTheEngineReadsNotIsNoBarLine) {
    auto bar = [](int16_t left, int16_t right, uint16_t kind = kSymbolBarDouble) {
        SymbolRecord s;
        s.kind = kind;
        s.left = left;
        s.right = right;
        return s;
    };
    auto fa = [](int16_t left, int16_t right, uint8_t style = kHeadFa, int16_t stave = 0) {
        NoteRecord n = HeadRecord(left, right, 17, 5, style);
        n.space = 20;
        n.staveInGroup = stave;
        return n;
    };
    struct Case {
        const char* what;
        NoteRecord note;
        uint16_t kind;
        int16_t left, right;
    };
    const Case cases[] = {
        {"a fa with its stem down just after the bar line", fa(500, 528), kSymbolBarSingle, 465, 469},
        {"a fa with its stem up just before the bar line", fa(437, 466), kSymbolBarSingle, 497, 501},
        {"an outline head of another shape so", fa(500, 528, kHeadOutline), kSymbolBarSingle, 465, 469},
        {"a filled head there", fa(500, 528, 0), kSymbolBarDouble, 465, 501},
        {"a fa a gap on", fa(521, 549), kSymbolBarDouble, 465, 501},
        {"a fa on another stave", fa(500, 528, kHeadFa, 1), kSymbolBarDouble, 465, 501},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SymbolRecord symbols[] = {bar(465, 501), bar(700, 704, kSymbolBarSingle)};
        Shapes_SplitDoubleBarsAtStems(&c.note, 1, symbols, 2);
        EXPECT_EQ(symbols[0].kind, c.kind);
        EXPECT_EQ(symbols[0].left, c.left);
        EXPECT_EQ(symbols[0].right, c.right);
        EXPECT_EQ(symbols[1].kind, kSymbolBarSingle);
        EXPECT_EQ(symbols[1].right, 704);
    }
}

// A single bar line that lies on the stem of a fa or an outline head, down from its left end or up from its
// right one, is that stem; one by a head of the font, by a head whose stem leaves its other end, by a head a
// gap off, on another stave, or by a head in a time signature the engine read, stays.
TEST(ShapesDropBarLinesAtStems, AStemAcrossTheStaveIsNoBarLine) {
    auto head = [](int16_t left, uint8_t style, bool down, int16_t stave = 0) {
        NoteRecord n = HeadRecord(left, static_cast<int16_t>(left + 26), 19, 6, style);
        n.space = 20;
        n.staveInGroup = stave;
        n.stemDown = down ? 1 : 0;
        n.stemRight = down ? 0 : 1;
        return n;
    };
    auto symbol = [](int16_t left, int16_t right, uint16_t kind) {
        SymbolRecord s;
        s.kind = kind;
        s.left = left;
        s.right = right;
        return s;
    };
    struct Case {
        const char* what;
        NoteRecord note;
        bool withFigure;
        bool barStays;
    };
    const Case cases[] = {
        {"an outline head's stem down from its left end", head(501, kHeadOutline, true), false, false},
        {"a fa's stem up from its right end", head(478, kHeadFa, false), false, false},
        {"a head of the font", head(501, 0, true), false, true},
        {"an outline head whose stem leaves its right end", head(501, kHeadOutline, false), false, true},
        {"an outline head a gap on", head(521, kHeadOutline, true), false, true},
        {"an outline head on another stave", head(501, kHeadOutline, true, 1), false, true},
        {"an outline head in a time signature's figure", head(501, kHeadOutline, true), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SymbolRecord> symbols = {symbol(300, 304, kSymbolBarSingle),
                                             symbol(500, 504, kSymbolBarSingle)};
        if (c.withFigure)
            symbols.push_back(symbol(515, 545, kSymbolDigitZero + 5));
        int32_t count = static_cast<int32_t>(symbols.size());
        Shapes_DropBarLinesAtStems(&c.note, 1, symbols.data(), &count);
        ASSERT_EQ(count, static_cast<int32_t>(symbols.size()) - (c.barStays ? 0 : 1));
        EXPECT_EQ(symbols[0].left, 300);
        if (c.barStays) {
            EXPECT_EQ(symbols[1].left, 500);
        }
    }
}

}  // namespace
