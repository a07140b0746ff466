// Real engraved pages (tests/data, made by tools/refgen/fss_test_pages.sh) read by the probe's symbol step:
// the time signatures of 11a and the clefs of 12a, in page order, stave by stave; the 14/4 of 23a (cut from
// the corpus pages) as both engravers set it; the minim rests of 33c, one on a ledger line under the stave;
// the treble clefs of 72b set in the modern design; the pedal marks of a piece for piano set at 14 points.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/tests/engine_probe_run.h"

namespace {

struct Symbol {
    int stave, left, code;
};

// The probe's symbol lines for the page, in stave then column order.
std::vector<Symbol> ProbeSymbols(const char* page) {
    std::vector<Symbol> symbols;
    for (const engine_probe::Line& l :
         engine_probe::ProbeLines(std::string("engine/symbols/tests/data/") + page, "symbols")) {
        if (l.size() >= 7 && l[0] == "symbol") {
            symbols.push_back({std::stoi(l[1]), std::stoi(l[2]), std::stoi(l[6])});
        }
    }
    std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
        return std::tie(a.stave, a.left) < std::tie(b.stave, b.left);
    });
    return symbols;
}

std::vector<int> CodesWhere(const std::vector<Symbol>& symbols, bool (*wanted)(int)) {
    std::vector<int> codes;
    for (const Symbol& s : symbols)
        if (wanted(s.code))
            codes.push_back(s.code);
    return codes;
}

TEST(SymbolRealPages, TimeSignaturesOf11a) {
    const std::vector<int> read = CodesWhere(
        ProbeSymbols("11a.tif"), [](int code) { return code == 490 || code == 491 || code > 1000; });
    // The piece's signatures in order; its 3/8 stands with a gap between the numerals wide enough that they
    // never join one cluster, so the page reads it as no time signature. Since the shape-note heads joined
    // the head references, the 5's band came just past the limit of its reference in the first reading, and
    // only the pass that settles the page found the 5/4 (SettledPages.TimeSignaturesOf11aInOrder); over a
    // four that reads, the 5 is the nearest numeral, and the first reading finds the 5/4 too.
    const std::vector<int> expected = {491, 490, 1021, 1031, 1022, 1032, 1042, 1042, 1052, 1063, 1123};
    EXPECT_EQ(read, expected);
}

// The 14 comes closest to the shape of 12 as a whole; its right digit read alone names it. (The 12 of 11a
// above stays 12.)
TEST(SymbolRealPages, FourteenFourOf23a) {
    for (const char* page : {"23a-lilypond.tif", "23a-musescore.tif"}) {
        const std::vector<int> read = CodesWhere(
            ProbeSymbols(page), [](int code) { return code == 490 || code == 491 || code > 1000; });
        EXPECT_EQ(read, std::vector<int>{1142}) << page;
    }
}

// The last bar's first minim rest stands on the stave's top line; the second hangs under the stave on a
// short ledger line of its own, which no head holds: read with the line, the two match no shape.
TEST(SymbolRealPages, MinimRestsOnAndUnderTheStaveOf33c) {
    std::vector<int> columns;
    for (const Symbol& s : ProbeSymbols("33c-lilypond.tif"))
        if (s.code == 42)
            columns.push_back(s.left);
    EXPECT_EQ(columns, (std::vector<int>{1745, 2043}));
}

TEST(SymbolRealPages, ClefsOf12a) {
    const std::vector<int> read =
        CodesWhere(ProbeSymbols("12a.tif"), [](int code) { return code >= 80 && code <= 82; });
    // Five treble, four bass and five C clefs in the piece, and the treble clef that opens the second line.
    EXPECT_EQ(std::count(read.begin(), read.end(), 80), 6);
    EXPECT_EQ(std::count(read.begin(), read.end(), 81), 4);
    EXPECT_EQ(std::count(read.begin(), read.end(), 82), 5);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.front(), 80);
}

// 72b as a notation program sets it in the heavier modern design (Bravura): ten of its eleven staves open
// with a treble clef, whose bolder strokes and wider bowl the traditional references alone never read.
TEST(SymbolRealPages, TrebleClefsOf72bInTheModernDesign) {
    std::vector<int> staves;
    for (const Symbol& s : ProbeSymbols("72b-modern.tif"))
        if (s.code == 80)
            staves.push_back(s.stave);
    EXPECT_EQ(staves, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10}));
}

// A generated piece for piano set at 14 points (piano-piece-pedal-marks-14pt.xml, made by
// make_pedal_marks.sh) with five pedal marks under the lower stave. The dot of three of them touches the d:
// the mark and its dot, one shape, read as nothing, and the "ed" of the mark went to the words, read as a
// verse's syllables under the notes. Only the two whose dot stands clear were read.
TEST(SymbolRealPages, PedalMarksWhoseDotTouchesThem) {
    std::vector<std::pair<int, int>> marks;
    for (const Symbol& s : ProbeSymbols("piano-piece-pedal-marks-14pt.tif"))
        if (s.code == 160)
            marks.emplace_back(s.stave, s.left);
    const std::vector<std::pair<int, int>> expected = {{1, 392}, {1, 622}, {1, 1621}, {1, 2124}, {3, 1805}};
    EXPECT_EQ(marks, expected);
}

}  // namespace
