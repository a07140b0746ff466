// The template unit's further measures: scores over any grid shape, ink inside and outside a mask,
// darkness shares, joining runs, bands and their mapping, and the matchers over the second database.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_measures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A nibble grid (2-byte head) of C x R cells, all of one level.
Bytes Grid(int32_t cells, int level) {
    Bytes g(size_t(2 + (cells + 1) / 2), 0);
    for (int32_t i = 0; i < cells; ++i) {
        g[size_t(2 + i / 2)] |= uint8_t(i % 2 == 0 ? level : level << 4);
    }
    return g;
}
void Put(Bytes& g, int32_t i, int level) {
    uint8_t& byte = g[size_t(2 + i / 2)];
    byte = i % 2 == 0 ? uint8_t((byte & 0xF0) | level) : uint8_t((byte & 0x0F) | (level << 4));
}
int Get(const Bytes& g, int32_t i) {
    return (g[size_t(2 + i / 2)] >> (i % 2 == 0 ? 0 : 4)) & 0xF;
}

TEST(TemplateMeasures, ScoresOverAnyShape) {
    // A 16 x 8 template with ink in every cell, read from its flags byte (a 2-byte head like a grid's).
    Bytes record = Grid(128, 12);
    Bytes sample = Grid(128, 12);
    EXPECT_EQ(Template_ScoreMasked(sample.data(), record.data(), 16, 8), 100);
    EXPECT_EQ(Template_ScoreAll(sample.data(), record.data(), 16, 8), 100);
    // With column masks (first 16 / 8 = 2 columns, and the last 16 x 1 / 8 = 2) those columns never count.
    for (int32_t r = 0; r < 8; ++r) {
        for (int32_t c : {0, 1, 14, 15}) {
            Put(sample, r * 16 + c, 0);
        }
    }
    EXPECT_LT(Template_ScoreMasked(sample.data(), record.data(), 16, 8), 100);
    record[0] = 0x09;
    EXPECT_EQ(Template_ScoreMasked(sample.data(), record.data(), 16, 8), 100);
    Bytes empty = Grid(128, 0);
    EXPECT_EQ(Template_ScoreAll(sample.data(), empty.data(), 16, 8), 0);
}

TEST(TemplateMeasures, InkInsideAndOutsideAMask) {
    const Bytes a = Grid(8, 15);
    Bytes mask = Grid(8, 0);
    for (int32_t i = 4; i < 8; ++i) {
        Put(mask, i, 1);
    }
    int32_t firstHalf = -1, all = -1;
    EXPECT_EQ(NibbleGrid_InkOutside(a.data(), mask.data(), 4, 2, &firstHalf, &all), 60);
    EXPECT_EQ(all, 50);
    EXPECT_EQ(firstHalf, 100 - (60 / 2) * 100 / 60);
    EXPECT_EQ(NibbleGrid_InkOutside(a.data(), mask.data(), 1, 1, &firstHalf, &all), 0);
    EXPECT_EQ(all, 100);

    // Raising a record's cells to A's levels under the mask.
    Bytes source(6, 0);
    source[0] = 42;
    source[1] = 7;
    const Bytes cells = Grid(8, 3);
    source.insert(source.end(), cells.begin(), cells.end());
    const Bytes nine = Grid(8, 9);
    Bytes out = Grid(8, 0);
    NibbleGrid_RaiseUnderMask(nine.data(), source.data(), mask.data(), out.data(), 4, 2);
    EXPECT_EQ(out[0], 42);
    EXPECT_EQ(out[1], 7);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Get(out, i), i < 4 ? 3 : 9) << i;
    }
}

TEST(TemplateMeasures, DarknessSharesOfTheEvenCells) {
    Bytes g = Grid(8, 15);
    for (int32_t i = 1; i < 8; i += 2) {
        Put(g, i, 0);  // odd cells never count
    }
    EXPECT_EQ(NibbleGrid_DarkPercent(g.data(), 4, 2), 100);
    EXPECT_EQ(NibbleGrid_LightPercent(g.data(), 4, 2), 0);
    const Bytes six = Grid(8, 6);
    EXPECT_EQ(NibbleGrid_DarkPercent(six.data(), 4, 2), 2 * 24 * 100 / 120);
    EXPECT_EQ(NibbleGrid_LightPercent(six.data(), 4, 2), (120 - 48) * 100 / 120);
    // t = 4: each even cell of 6 gives (6 & 11) + 2 = 4; and max(15 - 6 - 4, 0) = 5.
    EXPECT_EQ(NibbleGrid_ThresholdPercent(six.data(), 4, 2, 4), (120 - 16) * 100 / 120);
    EXPECT_EQ(NibbleGrid_LightAbovePercent(six.data(), 4, 2, 4), (120 - 40) * 100 / 120);
    EXPECT_EQ(NibbleGrid_DarkPercent(six.data(), 1, 1), 100);
}

TEST(TemplateMeasures, JoiningRuns) {
    EXPECT_EQ(HalfAwayFromZero(3), 2);
    EXPECT_EQ(HalfAwayFromZero(-3), -2);
    EXPECT_EQ(HalfAwayFromZero(4), 2);
    RunWorkList in;
    in.count = 4;
    const int32_t runs[4][4] = {{1, 8, 0, 16}, {0, 24, 0, 16}, {1, 40, 0, 16}, {0, 56, 0, 16}};
    for (int i = 0; i < 4; ++i) {
        std::copy(runs[i], runs[i] + 4, in.runs[i]);
    }
    RunWorkList out;
    int32_t half = -1;
    RunList_RemoveRun(&in, &out, 0, &half);
    EXPECT_EQ(out.count, 4);
    EXPECT_EQ(half, 0);
    RunList_RemoveRun(&in, &out, 1, &half);
    EXPECT_EQ(half, 8);
    ASSERT_EQ(out.count, 3);
    EXPECT_EQ(out.runs[0][1], 16);  // (8 + 24) / 2
    EXPECT_EQ(out.runs[0][3], 32);
    EXPECT_EQ(out.runs[1][1], 40);
    RunList_RemoveRun(&in, &out, 4, &half);
    ASSERT_EQ(out.count, 3);
    EXPECT_EQ(out.runs[2][1], (40 + 56 + 8) / 2);
    EXPECT_EQ(out.runs[2][3], 32);
    RunList_RemoveRun(&in, &out, 2, &half);
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(out.runs[0][1], (8 + 24) / 2);
    EXPECT_EQ(out.runs[0][3], 48);
    EXPECT_EQ(out.runs[1][1], 56);
}

TEST(TemplateMeasures, BandsOfAnEntryAndMappingBetweenThem) {
    // A band for code 42 over lines 1 to 5 with dark runs of 8 to 32 eighths, value 7.
    const Bytes records = {10, 6, 0, 0, 0, 0, 4, 8, 42, 8, 32, 1, 5, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t light[] = {8, 0, 0, 0, 0, 32, 64, 0};
    const uint8_t dark[] = {8, 0, 0, 0, 1, 32, 16, 0};
    const uint8_t* stored[8] = {light, light, dark, light, dark, light, dark, light};
    const uint8_t* sample[8] = {light, light, light, dark, light, light, light, light};
    int32_t first = -1, last = -1, fs = -1, ls = -1, fa = -1, la = -1, value = -1;
    RunProfile_FindBand(3, 42, records.data(), records.data() + records.size(), stored, sample, 8, &first,
                        &last, &fs, &ls, &fa, &la, &value);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(fs, 2);
    EXPECT_EQ(ls, 4);
    EXPECT_EQ(fa, 3);
    EXPECT_EQ(la, 3);
    // Another code, or a line outside the range: nothing is written.
    value = -1;
    RunProfile_FindBand(3, 41, records.data(), records.data() + records.size(), stored, sample, 8, &first,
                        &last, &fs, &ls, &fa, &la, &value);
    RunProfile_FindBand(6, 42, records.data(), records.data() + records.size(), stored, sample, 8, &first,
                        &last, &fs, &ls, &fa, &la, &value);
    EXPECT_EQ(value, -1);

    // Range 0 .. 15, band 4 .. 7 mapped onto band 6 .. 13.
    struct Case {
        int32_t a, expected;
    };
    for (const Case c : {Case{0, 0}, Case{2, 3}, Case{4, 6}, Case{6, 10}, Case{8, 14}, Case{15, 15}}) {
        EXPECT_EQ(Index_MapBetweenAnchors(c.a, 100, 0, 15, 4, 7, 6, 13), c.expected) << c.a;
    }
    EXPECT_EQ(Index_MapBetweenAnchors(6, 10, 0, 15, 4, 7, 6, 13), 9);  // at most limit - 1
    EXPECT_EQ(Index_MapBetweenAnchors(6, 100, 0, 15, 0x10000, 7, 6, 13), 6);
}

TEST(TemplateMeasures, TheSecondDatabaseIsEmptyAndItsMatchersSaySo) {
    uint8_t cells[64] = {};
    for (int c = 0; c < 8; ++c) {
        cells[c] = 9;
    }
    Bytes profile(size_t(RunProfile_MaxBytes(8, 8)));
    profile.resize(size_t(RunProfile_Build(cells, 8, 8, -1, profile.data())));
    uint8_t grade = 9;
    EXPECT_EQ(MusicBlock_ConfidenceAlt(0, profile.data(), &grade), -6453);
    EXPECT_EQ(grade, 0);

    // The ink check: the profile's only dark run is its top row, over the top eighth of the rectangle.
    std::vector<uint8_t> page(size_t(8 * 64), 0);
    EXPECT_EQ(RunProfile_InkCheck(page.data(), 1, 64, 64, 0, 0, 64, 64, profile.data(), &grade), 0);
    EXPECT_EQ(grade, 2);
    page[size_t(3 * 8 + 2)] = 0x01;  // (16, 3)
    EXPECT_EQ(RunProfile_InkCheck(page.data(), 1, 64, 64, 0, 0, 64, 64, profile.data(), &grade), 100);
    EXPECT_EQ(MusicBlock_InkConfidence(page.data(), 1, 64, 64, 0, 0, 64, 64, 0, &grade), -6453);
}

}  // namespace
