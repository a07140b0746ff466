// Stave refinding on synthetic pages at 300 dpi: a rough stave given a few pixels off, short at both ends
// and with four lines comes back on the printed lines with five, its right end on the final bar line; the
// curve, the coverage measures and the line offsets on their own; and staves that must be left alone.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "recognition/refinding/stave_refinding.h"
#include "recognition/tests/prep_test_support.h"
#include "score/staves/stave_records.h"

namespace {

constexpr int32_t kDpi = 300;

class StaveRefindingTest : public prep_test::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        MainPageBuffer.staveCount = 0;
        std::fill(std::begin(MainPageBuffer.sampled), std::end(MainPageBuffer.sampled), uint8_t{0});
    }
    void TearDown() override {
        PageBuffer_AttachPicture(&MainPageBuffer, nullptr);
        MainPageBuffer.staveCount = 0;
        PrepTest::TearDown();
    }
    // A page of width x height with the holder and the main buffer pointed at it.
    PixelPlane Page(int32_t width, int32_t height) {
        PixelPlane plane = prep_test::MakeArea(&PageSpriteArea, width, height, kSpriteMode1Bit, kDpi);
        PageImageHolder_Refresh(&ShownPageImage, &PageSpriteArea);
        ShownPageImage.resolution = kDpi;
        PageBuffer_AttachPicture(&MainPageBuffer, &PageSpriteArea);
        MainPageBuffer.resolution = kDpi;
        return plane;
    }
    static void Fill(const PixelPlane& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = std::max(0, y0); y < std::min(p.height, y1); ++y) {
            for (int32_t x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
                p.SetBit(x, y);
            }
        }
    }
    // Five lines 3 pixels thick, 25 apart, from 200 up to the final bar line's right edge at 2004.
    static void Stave(const PixelPlane& p, int32_t top, int32_t lines = 5) {
        for (int32_t j = 0; j < lines; ++j) {
            Fill(p, 200, top + 25 * j, 2005, top + 25 * j + 3);
        }
        Fill(p, 1998, top, 2005, top + 25 * (lines - 1) + 3);
    }
};

struct Values {
    int16_t left, right, top, bottom, cx, cmy, cry, lines, thickness = 0, slope = 0, kind = 0;
    void Refind(int32_t slot = 0, bool findLines = true) {
        RefindStaves(&left, &right, &top, &bottom, &cx, &cmy, &cry, &lines, &thickness, &slope, &kind, slot,
                     findLines, ShownPageImage);
    }
};

TEST_F(StaveRefindingTest, ARoughFourLineStaveReturnsOnThePrintedFiveLines) {
    const PixelPlane p = Page(2400, 600);
    Stave(p, 200);
    // Three pixels low, 40 pixels short at each end, four lines down to the fourth printed line.
    Values v{240, 1964, 203, 278, 1102, 203, 203, 4};
    v.Refind();
    EXPECT_EQ(v.lines, 5);
    EXPECT_NEAR(v.top, 201, 1);  // the row below the curve lies on the line
    EXPECT_NEAR(v.bottom, 301, 1);
    EXPECT_NEAR(v.right, 2004, 2);
    EXPECT_EQ(v.left, 240);  // white before the printed start: the given left end stays
    EXPECT_EQ(v.kind, 0);
    EXPECT_EQ(v.slope, 0);
    EXPECT_GE(v.thickness, 2);
    EXPECT_LE(v.thickness, 4);
    EXPECT_EQ(MainPageBuffer.sampled[0], 1);
    EXPECT_EQ(MainPageBuffer.staves[0].lines, 5);
}

TEST_F(StaveRefindingTest, AFourLineStaveWithNothingBelowStaysFourLines) {
    const PixelPlane p = Page(2400, 600);
    Stave(p, 200, 4);
    Values v{240, 1964, 200, 275, 1102, 200, 200, 4};
    v.Refind(0, false);
    EXPECT_EQ(v.lines, 4);
    EXPECT_EQ(v.kind, 1);
}

TEST_F(StaveRefindingTest, StavesThatCannotBeFittedAreLeftAlone) {
    Page(400, 300);
    Values v{300, 300, 50, 150, 300, 50, 50, 5};
    const Values before = v;
    v.Refind();
    EXPECT_EQ(v.left, before.left);
    EXPECT_EQ(v.top, before.top);
    EXPECT_EQ(v.lines, 5);
    EXPECT_EQ(MainPageBuffer.sampled[0], 0);
    // An impossible slot changes nothing either.
    Values w{10, 300, 50, 150, 150, 50, 50, 5};
    w.Refind(kPageMaxStaves);
    EXPECT_EQ(w.right, 300);
    // A stave off the page is measured on nothing and keeps its place.
    Values off{-900, -100, -400, -300, -500, -400, -400, 5};
    off.Refind();
    EXPECT_EQ(off.top, -400);
}

TEST_F(StaveRefindingTest, CurveAndCoverageMeasures) {
    // A level curve is flat: one below the top row everywhere.
    for (int32_t x : {0, 10, 500, 999, 1000, 1200}) {
        EXPECT_EQ(StaveCurve_YAt(0, 1000, 500, 50, 50, 50, x), 1) << x;
    }
    // A rising curve ends at its right end's offset and passes near the middle point.
    EXPECT_EQ(StaveCurve_YAt(0, 1000, 500, 100, 80, 60, 1000), 60 - 100 + 1);
    EXPECT_NEAR(StaveCurve_YAt(0, 1000, 500, 100, 80, 60, 500), 80 - 100 + 1, 3);
    // A curve narrower than its step still answers a point of its own.
    EXPECT_EQ(StaveCurve_YAt(10, 12, 11, 5, 5, 5, 11), 1);

    const PixelPlane p = Page(640, 200);
    Fill(p, 0, 51, 640, 54);
    Fill(p, 300, 0, 302, 200);
    EXPECT_EQ(StaveCurve_LineCoverage(p.rows, p.stride, 50, 0, 640, 50, 320, 50, 50, ShownPageImage), 100);
    EXPECT_EQ(StaveCurve_LineCoverage(p.rows, p.stride, 60, 0, 640, 50, 320, 50, 50, ShownPageImage), 0);
    // Rows below the page are not tested.
    EXPECT_EQ(StaveCurve_LineCoverage(p.rows, p.stride, 400, 0, 640, 50, 320, 50, 50, ShownPageImage), 0);
    EXPECT_EQ(StaveCurve_ColumnCoverage(p.rows, p.stride, 300, 0, 640, 10, 110, 320, 10, 10, ShownPageImage),
              100);
    EXPECT_EQ(StaveCurve_ColumnCoverage(p.rows, p.stride, 310, 0, 640, 10, 110, 320, 10, 10, ShownPageImage),
              4);  // rows 51 and 53 of 50 tested
    EXPECT_EQ(StaveCurve_ColumnCoverage(p.rows, p.stride, -1, 0, 640, 10, 110, 320, 10, 10, ShownPageImage),
              0);
    EXPECT_EQ(StaveCurve_ColumnCoverage(p.rows, p.stride, 639, 0, 640, 10, 110, 320, 10, 10, ShownPageImage),
              0);
}

TEST_F(StaveRefindingTest, LineOffsetsComeFromTheSlotsSamples) {
    const PixelPlane p = Page(2400, 600);
    Stave(p, 200);
    StaveRecord r{};
    r.leftX = 200, r.rightX = 2000, r.topY = 200, r.bottomY = 300, r.lines = 5, r.valueB = 3;
    r.middleX = 1100, r.middleY = 200, r.rightY = 200, r.linkA = -1, r.linkB = -1;
    EXPECT_NEAR(Stave_LineOffsetAt(r, 3, 0, 1000, ShownPageImage), 1, 1);
    EXPECT_EQ(MainPageBuffer.sampled[3], 1);  // sampled on first use
    EXPECT_NEAR(Stave_LineOffsetAt(r, 3, 4, 1000, ShownPageImage), 100, 1);
    EXPECT_NEAR(Stave_LineOffsetAt(r, 3, 2, -50, ShownPageImage), 50, 1);  // before the stave: column 0
    EXPECT_EQ(Stave_LineOffsetAt(r, 3, 6, 1000, ShownPageImage), 0);       // no such line
    EXPECT_EQ(Stave_LineOffsetAt(r, 3, -1, 1000, ShownPageImage), 0);
}

// A real engraved page (LilyPond, 300 dpi): every stave given 3 pixels low, 40 pixels short at both ends
// and with four lines comes back on its printed lines, with five, and its right end on the final bar line.
TEST_F(StaveRefindingTest, RealPageStavesReturnToTheirPrintedLines) {
    TIFF* tiff =
        TIFFOpen((std::string(TESSARELLE_SOURCE_DIR) + "/engine/staves/tests/data/01a.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    const PixelPlane p = Page(int32_t(w), int32_t(h));
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tiff)));
    std::vector<int32_t> rowInk(h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        TIFFReadScanline(tiff, line.data(), y);  // a set bit is ink, leftmost pixel in the high bit
        for (uint32_t x = 0; x < w; ++x) {
            if ((line[x / 8] >> (7 - x % 8) & 1) != 0) {
                p.SetBit(int32_t(x), int32_t(y));
                ++rowInk[y];
            }
        }
    }
    TIFFClose(tiff);
    // The printed lines: runs of rows more than half inked; five make a stave.
    std::vector<std::pair<int32_t, int32_t>> lines;
    for (int32_t y = 0; y < int32_t(h); ++y) {
        if (rowInk[size_t(y)] * 2 > int32_t(w) && (y == 0 || rowInk[size_t(y - 1)] * 2 <= int32_t(w))) {
            int32_t end = y;
            while (end + 1 < int32_t(h) && rowInk[size_t(end + 1)] * 2 > int32_t(w)) {
                ++end;
            }
            lines.push_back({y, end});
        }
    }
    ASSERT_GE(lines.size(), 5u);
    ASSERT_EQ(lines.size() % 5, 0u);
    for (size_t s = 0; s < lines.size(); s += 5) {
        SCOPED_TRACE("stave " + std::to_string(s / 5));
        const int32_t topRow = lines[s].first, bottomRow = lines[s + 4].first;
        // The stave's ends: its top line's ink, and the rightmost column inked from top line to bottom line.
        int32_t left = 0, right = int32_t(w) - 1, bar = -1;
        while (left < int32_t(w) && !p.Bit(left, topRow)) {
            ++left;
        }
        while (right > 0 && !p.Bit(right, topRow)) {
            --right;
        }
        for (int32_t x = right; x > right - 20 && bar < 0; --x) {
            bool through = true;
            for (int32_t y = topRow; y <= bottomRow && through; ++y) {
                through = p.Bit(x, y);
            }
            bar = through ? x : -1;
        }
        ASSERT_GE(bar, 0);
        const int16_t gap = int16_t((bottomRow - topRow) / 4);
        Values v{int16_t(left + 40),          int16_t(right - 40),
                 int16_t(topRow + 2),         int16_t(topRow + 2 + 3 * gap),
                 int16_t((left + right) / 2), int16_t(topRow + 2),
                 int16_t(topRow + 2),         4};
        v.Refind(int32_t(s / 5));
        EXPECT_EQ(v.lines, 5);
        // The row below the curve's left end lies on the top line, and so on down.
        EXPECT_GE(v.top + 1, lines[s].first - 1);
        EXPECT_LE(v.top + 1, lines[s].second + 1);
        EXPECT_GE(v.bottom + 1, lines[s + 4].first - 1);
        EXPECT_LE(v.bottom + 1, lines[s + 4].second + 1);
        EXPECT_NEAR(v.right, bar, 2);
    }
}

}  // namespace
