// Candidate regions of the large-symbol stage on drawn staves: the bands of each stave kind, blocks
// between the lines, stems that block their bands, bridged and over-long stretches, the per-band limit
// and the ink extent around the middle line.
#include <gtest/gtest.h>

#include "stages/symbols/big_symbol_regions.h"
#include "stages/symbols/tests/symbol_test_page.h"

namespace {

// Regions of band k as (start, end) pairs.
std::vector<std::pair<int32_t, int32_t>> Band(const BigSymbolRegions& r, int k) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int j = 0; j < r.count[k]; ++j) {
        out.emplace_back(r.xStart[k][j], r.xEnd[k][j]);
    }
    return out;
}

struct Scan {
    SymbolTestPage page{600, 300};
    int32_t stave = page.AddStave(5);
    BigSymbolRegions regions;
    void Run() {
        SetTestScale();
        BigSymbols_FindCandidateRegions(page.Page(), 18, 582, page.staves.data(), 1, stave, 10.0f, &regions);
    }
};

TEST(BigSymbolRegionsTest, BandsFollowTheStaveKindAndLineCount) {
    struct Case {
        int16_t lines;
        uint16_t kind;
        bool scanned;
        int32_t first, last;
    };
    const Case cases[] = {
        {5, kStaveOrdinary, true, 0, 12},
        {6, kStaveTablature, true, 4, 10},
        {1, kStaveFewLines, true, 2, 10},
        {7, kStaveOrdinary, false, 0, 0},
        {5, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        StaveRecord s{};
        s.lines = c.lines;
        s.kind = c.kind;
        int32_t first = -1, last = -1;
        EXPECT_EQ(BigSymbols_BandRange(s, &first, &last), c.scanned) << c.lines << " lines, kind " << c.kind;
        if (c.scanned) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

TEST(BigSymbolRegionsTest, ABlockBetweenTheLinesIsARegionOfItsBands) {
    Scan s;
    s.page.Fill(200, 112, 215, 168);  // positions 5 to 10
    s.Run();
    auto band = Band(s.regions, 6);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_LE(band[0].first, 202);
    EXPECT_GE(band[0].second, 212);
    EXPECT_LE(band[0].second, 216);
    // Nothing in the bands above the stave.
    EXPECT_EQ(s.regions.count[0], 0);
    // The ink reaches from above the band's top line to below its bottom.
    EXPECT_LE(s.regions.inkTop[6][0], 20 - 6 + 1);
    EXPECT_GT(s.regions.inkBottom[6][0], s.regions.inkTop[6][0]);
}

TEST(BigSymbolRegionsTest, AStemBlocksItsBandAndTheNeighboursForOneAndAHalfGaps) {
    Scan s;
    s.page.Fill(300, 100, 301, 180);  // a bar line through the stave
    s.page.Fill(306, 130, 320, 150);  // a head just beside it
    s.page.Fill(360, 130, 375, 150);  // a head well clear of it
    s.Run();
    for (int k : {4, 6, 8}) {
        for (auto [start, end] : Band(s.regions, k)) {
            EXPECT_TRUE(start < 300 || start >= 330) << "band " << k << " region " << start << ".." << end;
        }
    }
    bool clearHead = false;
    for (auto [start, end] : Band(s.regions, 8)) {
        clearHead = clearHead || (start >= 358 && start <= 362);
    }
    EXPECT_TRUE(clearHead);
}

TEST(BigSymbolRegionsTest, StretchesUnderAGapApartMergeAndLongOnesAreNone) {
    Scan s;
    s.page.Fill(100, 125, 110, 155);  // two parts 10 pixels apart: one region
    s.page.Fill(121, 125, 131, 155);
    s.page.Fill(250, 125, 360, 155);  // more than four gaps long: none
    s.Run();
    auto band = Band(s.regions, 6);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_LE(band[0].first, 102);
    EXPECT_GE(band[0].second, 128);
}

TEST(BigSymbolRegionsTest, ABandHoldsAtMostAHundredRegions) {
    SymbolTestPage page(3600, 300);
    const int32_t stave = page.AddStave(5);
    for (int i = 0; i < 110; ++i) {
        page.Fill(40 + 32 * i, 125, 49 + 32 * i, 155);
    }
    SetTestScale();
    BigSymbolRegions regions;
    BigSymbols_FindCandidateRegions(page.Page(), 18, 3582, page.staves.data(), 1, stave, 10.0f, &regions);
    EXPECT_EQ(regions.count[6], kBigSymbolRegionsPerBand);
    EXPECT_EQ(regions.xStart[6][99], 40 + 32 * 99);
}

TEST(BigSymbolRegionsTest, TheInkExtentSkipsTheMiddleLine) {
    SetTestScale();
    SymbolTestPage page(100, 300);
    page.Fill(10, 140, 40, 141);  // the middle line of the range 100..180
    page.Fill(20, 120, 22, 124);
    struct Case {
        int32_t inkTop, inkBottom;  // -1: none drawn
        int32_t top, bottom;
    };
    {
        int32_t top = 100, bottom = 180;
        BigSymbols_TrimInkExtent(page.Page(), 0, 100, &top, &bottom);
        EXPECT_EQ(top, 120);
        EXPECT_EQ(bottom, 124);
    }
    {
        // Only the middle line: the walks pass each other.
        SymbolTestPage lineOnly(100, 300);
        lineOnly.Fill(10, 140, 40, 141);
        int32_t top = 100, bottom = 180;
        BigSymbols_TrimInkExtent(lineOnly.Page(), 0, 100, &top, &bottom);
        EXPECT_GT(top, bottom);
    }
    {
        // A range whose middle zone reaches the page's end is left alone.
        int32_t top = 280, bottom = 320;
        BigSymbols_TrimInkExtent(page.Page(), 0, 100, &top, &bottom);
        EXPECT_EQ(top, 280);
        EXPECT_EQ(bottom, 320);
    }
}

TEST(BigSymbolRegionsTest, AStaveAtThePageEdgeReadsPaperBeyondIt) {
    SymbolTestPage page(300, 130);
    const int32_t stave = page.AddStave(5, kStaveOrdinary, 40);  // lines to y 120, bands below the page
    page.Fill(5, 0, 40, 129);
    SetTestScale();
    BigSymbolRegions regions;
    BigSymbols_FindCandidateRegions(page.Page(), -10, 320, page.staves.data(), 1, stave, 10.0f, &regions);
    for (int k = 0; k <= 12; k += 2) {
        EXPECT_LE(regions.count[k], kBigSymbolRegionsPerBand);
    }
}

}  // namespace
