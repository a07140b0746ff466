// Fixed-size symbol recognition: the speck test, the place rules for long rests and repeat dots, the rows
// of a rest's own ledger line, the pieces of a longer stroke that are no long rest, and whole clusters on
// synthetic pages read with the shipped references.
#include "engine/symbols/symbol_recognition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/graph/object_graph.h"
#include "engine/heap_arena.h"
#include "engine/objects/tests/objects_test_support.h"
#include "engine/page/staff_space_scale.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/symbols/symbol_atoms.h"

namespace {

class SymbolRecognitionTest : public ObjectsTest {};

TEST_F(SymbolRecognitionTest, SpecksBySizeAndInk) {
    Scale_SetSpace(20 * 1024);  // S(8) = 2, S(100) = 20, S(173) = 35: area limit 12
    std::vector<uint32_t> full(64, 0xFFFFFFFFu), empty(64, 0);
    struct Case {
        int32_t height, width;
        bool inked;
        bool speck;
    };
    const Case cases[] = {
        {1, 30, true, true},    // thinner than S(8)
        {30, 1, true, true},    //
        {21, 3, true, false},   // taller than S(100): never a speck
        {3, 3, true, true},     // area 9 below 12
        {4, 4, true, false},    // area 16, ink 16
        {4, 4, false, true},    // area 16 but no ink
        {20, 20, true, false},  //
    };
    for (const Case& c : cases) {
        ConcompRecord r{0, 0, c.height, c.width, c.inked ? full.data() : empty.data(), -1, 0};
        EXPECT_EQ(Fssrecog_IsSpeck(&r), c.speck) << c.height << " x " << c.width << (c.inked ? "" : " empty");
    }
}

TEST_F(SymbolRecognitionTest, LongRestsMustSitOnTheirLinesAndRepeatDotsInTheMiddleSpaces) {
    // A stave with lines at rows 100, 120, ..., 180 (space 20).
    TestPicture p(1400, 300);
    DrawStave(p, {100, 1300, 100});
    LoadStavePage(p);
    struct Case {
        int32_t code, top, bottom;
        bool kept;
    };
    const Case cases[] = {
        {40, 120, 140, true},    // breve rest: a whole space between two lines
        {40, 125, 140, false},   //
        {41, 120, 130, true},    // semibreve rest hangs from a line
        {41, 110, 118, false},   //
        {42, 130, 140, true},    // minim rest sits on a line
        {42, 131, 137, false},   //
        {140, 125, 135, true},   // repeat dots: centre half a space above or below the middle line
        {140, 145, 155, true},   //
        {140, 105, 115, false},  //
        {403, 100, 140, false},  // numerals never stand alone
        {90, 105, 150, true},    // other codes are not tested
    };
    for (const Case& c : cases) {
        MclassifResult r;
        r.count = 1;
        r.codes[0] = c.code;
        r.costs[0] = 100;
        Fssrecog_FilterReadings(&r, 600, c.top, 612, c.bottom);
        EXPECT_EQ(r.count, c.kept ? 1 : 0) << c.code << " at " << c.top << ".." << c.bottom;
    }
    // The others keep their order when one goes.
    MclassifResult mixed;
    mixed.count = 3;
    const int32_t codes[] = {90, 405, 92};
    for (int k = 0; k < 3; ++k) {
        mixed.codes[k] = codes[k];
        mixed.costs[k] = 10 * k;
    }
    Fssrecog_FilterReadings(&mixed, 600, 100, 612, 140);
    ASSERT_EQ(mixed.count, 2);
    EXPECT_EQ(mixed.codes[1], 92);
    EXPECT_EQ(mixed.costs[1], 20);
}

// A raster drawn row by row, '#' for ink.
std::vector<uint8_t> RasterOf(const std::vector<std::string>& rows) {
    std::vector<uint8_t> raster;
    for (const std::string& r : rows)
        for (char c : r)
            raster.push_back(c == '#' ? 1 : 0);
    return raster;
}

TEST_F(SymbolRecognitionTest, RowsOfARestsOwnLedgerLineWornByAGreyScan) {
    // Space 20: a line is at most 6 full rows thick, its full rows stop at most 2 columns short of its
    // ends, and it runs on 5 columns past the rest on each side. The rest's own rows keep within a column
    // of one another; a row of the line worn beside the rest runs on past it by 2 columns or more.
    Scale_SetSpace(20 * 1024);
    const std::string block = "........##############........";  // the rest, columns 8..21
    const std::string full(30, '#');
    struct Case {
        const char* what;
        bool bottom;
        std::vector<std::string> rows;
        int32_t lineRows;
        int32_t coreLeft = 8, coreRight = 21;  // the rest's columns
    };
    const Case cases[] = {
        {"a clean line", true, {block, block, block, block, full, full, full}, 3},
        {"the outer row worn short",
         true,
         {block, block, block, full, full, full, "....######################...."},
         4},
        {"the outer row broken",
         true,
         {block, block, block, full, full, full, "######...........#############"},
         4},
        {"the outer row worn to a few columns",
         true,
         {block, block, block, full, full, full, "..........#####..............."},
         4},
        {"the inner row worn to the rest's edge on one side",
         true,
         {block, block, block, "........######################", full, full, full},
         4},
        {"the inner row broken beside the rest",
         true,
         {block, block, block, ".######################....###", full, full, full},
         4},
        {"both rows worn, as a photograph wears them",
         true,
         {block, block, block, "..#########################...", full, full, full,
          "...#######...###############.."},
         5},
        {"a semibreve rest hanging from a worn line",
         false,
         {"...########################...", full, full, full, block, block, block},
         4},
        {"six full rows and a worn one",
         true,
         {block, block, full, full, full, full, full, full, "..######################......"},
         7},
        // What stays no line.
        {"seven full rows", true, {block, block, full, full, full, full, full, full, full}, 0},
        {"a worn row with no full row", true, {block, block, block, "....######################...."}, 0},
        {"the rest's own bottom row, a column wider",
         true,
         {block, block, block, ".......################.......", full, full, full},
         3,
         7,
         22},
        {"a line no wider than the shape on it",
         true,
         {"...######################.....", "...######################.....", full, full},
         0},
    };
    for (const Case& c : cases) {
        const int32_t w = static_cast<int32_t>(c.rows.front().size()),
                      h = static_cast<int32_t>(c.rows.size());
        const std::vector<uint8_t> raster = RasterOf(c.rows);
        int32_t coreLeft = 0, coreRight = w - 1;
        EXPECT_EQ(Fssrecog_LedgerRows(raster.data(), w, h, c.bottom, &coreLeft, &coreRight), c.lineRows)
            << c.what;
        if (c.lineRows > 0) {
            EXPECT_EQ(coreLeft, c.coreLeft) << c.what;
            EXPECT_EQ(coreRight, c.coreRight) << c.what;
        }
    }
}

TEST_F(SymbolRecognitionTest, ABlockContinuedOnBothSidesIsAPieceOfAStroke) {
    // The block of a thick tie's flat top, rows 717..723 of columns 393..412, and boxes beside it.
    const EngineBox part{393, 717, 412, 723};
    const EngineBox leftEnd{373, 719, 393, 729}, rightEnd{412, 720, 431, 730};
    struct Case {
        const char* what;
        std::vector<EngineBox> others;
        bool piece;
    };
    const Case cases[] = {
        {"the tie's two ends abut it", {leftEnd, rightEnd}, true},
        {"within a pixel either way", {{371, 719, 392, 729}, {413, 720, 431, 730}}, true},
        {"overlapping by a pixel", {{373, 719, 394, 729}, {411, 720, 431, 730}}, true},
        {"only the left end", {leftEnd}, false},
        {"only the right end", {rightEnd}, false},
        {"a gap of two pixels on one side", {leftEnd, {414, 720, 431, 730}}, false},
        {"the right piece under its rows", {leftEnd, {412, 723, 431, 730}}, false},
        {"the left piece over its rows", {{373, 700, 393, 717}, rightEnd}, false},
        {"pieces above and below, not beside", {{395, 705, 410, 717}, {395, 723, 410, 730}}, false},
        {"nothing else in the cluster", {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fssrecog_ContinuesOnBothSides(part, c.others), c.piece) << c.what;
    }
}

// A slur passing over a rest touches it: of their one component's ink per column, the stroke's columns hold
// little (here at most 10) and the rest's a block of more. The block is found when it is the only one, 8 to
// 30 columns wide, with the stroke running out at least 20 columns to a side.
TEST_F(SymbolRecognitionTest, TheBlockOfASymbolOnAStroke) {
    const auto profile = [](std::initializer_list<std::pair<int, int32_t>> runs) {
        std::vector<int32_t> ink;
        for (const auto& [columns, value] : runs) {
            ink.insert(ink.end(), static_cast<size_t>(columns), value);
        }
        return ink;
    };
    struct Case {
        const char* what;
        std::vector<int32_t> ink;
        bool found;
        int32_t first, last;
    };
    const Case cases[] = {
        {"a rest in the middle of a slur", profile({{30, 4}, {15, 40}, {30, 4}}), true, 30, 44},
        {"the slur's end on the rest", profile({{25, 5}, {15, 40}}), true, 25, 39},
        {"the slur running out to the right only", profile({{2, 3}, {12, 30}, {40, 6}}), true, 2, 13},
        {"a column of the rest as thin as the slur", profile({{30, 4}, {6, 40}, {1, 9}, {8, 40}, {30, 4}}),
         false, 0, 0},
        {"two blocks on the slur", profile({{30, 4}, {10, 40}, {20, 4}, {10, 40}, {30, 4}}), false, 0, 0},
        {"a block too narrow", profile({{30, 4}, {6, 40}, {30, 4}}), false, 0, 0},
        {"a block too wide", profile({{30, 4}, {31, 40}, {30, 4}}), false, 0, 0},
        {"the stroke too short either side", profile({{19, 4}, {15, 40}, {19, 4}}), false, 0, 0},
        {"no stroke at all", profile({{15, 40}}), false, 0, 0},
        {"a stroke alone", profile({{60, 5}}), false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t first = -1, last = -1;
        EXPECT_EQ(Fssrecog_BlockOnAStroke(c.ink, 10, 8, 30, 20, &first, &last), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(first, c.first) << c.what;
            EXPECT_EQ(last, c.last) << c.what;
        }
    }
}

TEST_F(SymbolRecognitionTest, ClusterLimitsAndSizes) {
    Scale_SetSpace(20 * 1024);
    EXPECT_EQ(Fssrecog_MaxWidth(), 120);
    EXPECT_EQ(Fssrecog_MaxHeight(), 200);
    Scale_SetSpace(100 * 1024);
    EXPECT_EQ(Fssrecog_MaxWidth(), 499);
    const int32_t none[9] = {};
    EXPECT_ENGINE_STOP(Fssrecog_Cluster(none, 9), kEngineTagFatal);
    EXPECT_ENGINE_STOP(Fssrecog_Cluster(none, 0), kEngineTagFatal);
}

}  // namespace
