// Line shapes from a stave's geometry and from the engine's lines, fitted to drawn page pictures: lines
// followed through small offsets, dashed lines, lines that leave the ink, lines that merge, and the second
// flag. Also the stave strip and the clearing of line ink around a crossing symbol.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "foundation/memory_blocks.h"
#include "score/staves/stave_sampling.h"
#include "score/staves/stave_services.h"
#include "score/staves/stave_strips.h"

namespace {

// A 1-bit picture, bit k of byte b being pixel 8b + k.
class Picture {
public:
    Picture(int32_t width, int32_t height)
        : width_(width), height_(height), rowBytes_((width + 31) / 32 * 4), bits_(rowBytes_ * height, 0) {}

    void Set(int32_t x, int32_t y) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) {
            bits_[y * rowBytes_ + x / 8] |= static_cast<uint8_t>(1 << (x % 8));
        }
    }
    bool Ink(int32_t x, int32_t y) const { return (bits_[y * rowBytes_ + x / 8] >> (x % 8)) & 1; }
    // A horizontal line from x0 to x1 (exclusive); on(x) says which of its pixels are ink.
    template <typename On>
    void Line(int32_t y, int32_t x0, int32_t x1, On on) {
        for (int32_t x = x0; x < x1; ++x) {
            if (on(x)) {
                Set(x, y);
            }
        }
    }
    void Line(int32_t y, int32_t x0, int32_t x1) {
        Line(y, x0, x1, [](int32_t) { return true; });
    }
    PagePicture View() const { return PagePicture{bits_.data(), rowBytes_, width_, height_}; }
    const uint8_t* Rows() const { return bits_.data(); }
    int32_t RowBytes() const { return rowBytes_; }

private:
    int32_t width_;
    int32_t height_;
    int32_t rowBytes_;
    std::vector<uint8_t> bits_;
};

// Left 20, right 1044 (one pixel a column), top 50, five lines 10 apart, lines 2 pixels thick at most.
StaveRecord FiveLines() {
    StaveRecord stave = {};
    stave.leftX = 20;
    stave.rightX = 1044;
    stave.topY = 50;
    stave.bottomY = 90;
    stave.lines = 5;
    stave.valueB = 2;
    stave.middleX = 532;
    stave.middleY = 50;
    stave.rightY = 50;
    stave.linkA = -1;
    stave.linkB = -1;
    return stave;
}

std::unique_ptr<PageBuffer> NewBuffer(const Picture* picture) {
    auto buffer = std::make_unique<PageBuffer>();
    buffer->resolution = 300;
    if (picture != nullptr) {
        buffer->picture = picture->View();
    }
    return buffer;
}

bool AllColumns(const int16_t* line, int16_t value) {
    for (int q = 0; q < kLineShapeColumns; ++q) {
        if (line[q] != value) {
            return false;
        }
    }
    return true;
}

const int16_t kEngineLines[5] = {0, 10, 20, 30, 40};
int16_t g_engineLine1Dip = 10;  // line 1's offset in columns 400 to 599
int32_t EngineLineY(int32_t stave, int32_t line, int32_t x) {
    const int32_t column = x - 20;
    if (line == 1 && column >= 400 && column < 600) {
        return 50 + g_engineLine1Dip;
    }
    return 50 + kEngineLines[line];
}

class StaveSamplingTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        StaveServices = StaveServiceState();
        MainPageBuffer.picture = PagePicture{};
        std::memset(MainPageBuffer.sampled, 0, sizeof MainPageBuffer.sampled);
        std::memset(MainPageBuffer.second, 0, sizeof MainPageBuffer.second);
    }
};

TEST_F(StaveSamplingTest, StartShapesFromGeometryWithoutAPicture) {
    auto buffer = NewBuffer(nullptr);
    buffer->second[3] = 1;
    StaveLines_Sample(FiveLines(), 3, buffer.get(), true);
    for (int j = 0; j < 5; ++j) {
        EXPECT_TRUE(AllColumns(buffer->lineShapes[3][j], static_cast<int16_t>(10 * j))) << j;
    }
    EXPECT_EQ(buffer->sampled[3], 1);
    EXPECT_EQ(buffer->second[3], 0);
}

TEST_F(StaveSamplingTest, CurvedTopLineFollowsTheBezier) {
    auto buffer = NewBuffer(nullptr);
    StaveRecord stave = FiveLines();
    stave.middleY = 40;  // the control points lie at 40 + (40 - 50) / 3, i.e. 37
    StaveLines_Sample(stave, 0, buffer.get(), true);
    const int16_t* top = buffer->lineShapes[0][0];
    // Near the ends the curve lies a fraction above the top line, which truncates to one row up.
    EXPECT_GE(top[0], -1);
    EXPECT_LE(top[0], 0);
    EXPECT_EQ(top[512], -10);  // the curve's middle lies at 40.25
    EXPECT_GE(top[1023], -1);
    EXPECT_LE(top[1023], 0);
    for (int q = 1; q < 512; ++q) {
        ASSERT_LE(top[q], top[q - 1]) << q;
    }
    EXPECT_EQ(buffer->lineShapes[0][4][512], 30);
}

TEST_F(StaveSamplingTest, SpacingBelowOneKeepsOnlyTheTopLine) {
    auto buffer = NewBuffer(nullptr);
    StaveRecord stave = FiveLines();
    stave.bottomY = 52;  // spacing 0.5
    buffer->lineShapes[1][2][7] = 99;
    buffer->second[1] = 1;
    StaveLines_Sample(stave, 1, buffer.get(), true);
    EXPECT_TRUE(AllColumns(buffer->lineShapes[1][0], 0));
    EXPECT_EQ(buffer->lineShapes[1][2][7], 99);
    EXPECT_EQ(buffer->sampled[1], 0);
    EXPECT_EQ(buffer->second[1], 1);

    // A single line takes ten thicknesses as its spacing, so it is sampled; without a thickness it is not.
    stave.lines = 1;
    stave.bottomY = 50;
    StaveLines_Sample(stave, 1, buffer.get(), true);
    EXPECT_EQ(buffer->sampled[1], 1);
    stave.valueB = 0;
    StaveLines_Sample(stave, 2, buffer.get(), true);
    EXPECT_EQ(buffer->sampled[2], 0);
}

TEST_F(StaveSamplingTest, NothingWhileAStaveGroupIsRead) {
    auto buffer = NewBuffer(nullptr);
    StaveServices.staveGroupFlag = 1;
    StaveLines_Sample(FiveLines(), 0, buffer.get(), true);
    EXPECT_EQ(buffer->sampled[0], 0);
    EXPECT_TRUE(AllColumns(buffer->lineShapes[0][0], 0));
    StaveLines_Sample(FiveLines(), -1, buffer.get(), true);
    StaveLines_Sample(FiveLines(), kPageMaxStaves, buffer.get(), true);
}

TEST_F(StaveSamplingTest, FitsLinesDrawnTwoRowsLow) {
    Picture picture(1100, 200);
    for (int j = 0; j < 5; ++j) {
        picture.Line(52 + 10 * j, 0, 1100);
    }
    auto buffer = NewBuffer(&picture);
    StaveLines_Sample(FiveLines(), 0, buffer.get(), true);
    for (int j = 0; j < 5; ++j) {
        EXPECT_TRUE(AllColumns(buffer->lineShapes[0][j], static_cast<int16_t>(10 * j + 2))) << j;
    }
    EXPECT_EQ(buffer->sampled[0], 1);
    EXPECT_EQ(buffer->second[0], 0);
}

TEST_F(StaveSamplingTest, OneBlankIsBridgedTwoEndTheRun) {
    // Sampling every second pixel, "two on, two off" alternates ink and blank: one run long enough to be
    // a line. "Two on, four off" gives ink, blank, blank: runs of 2 that never make a line.
    Picture bridged(1100, 200);
    Picture broken(1100, 200);
    for (int j = 0; j < 5; ++j) {
        bridged.Line(53 + 10 * j, 0, 1100, [](int32_t x) { return x % 4 < 2; });
        broken.Line(53 + 10 * j, 0, 1100, [](int32_t x) { return x % 6 < 2; });
    }
    auto followed = NewBuffer(&bridged);
    StaveLines_Sample(FiveLines(), 0, followed.get(), true);
    EXPECT_TRUE(AllColumns(followed->lineShapes[0][2], 23));
    EXPECT_EQ(followed->second[0], 0);

    auto lost = NewBuffer(&broken);
    StaveLines_Sample(FiveLines(), 0, lost.get(), true);
    EXPECT_TRUE(AllColumns(lost->lineShapes[0][2], 20));
    EXPECT_EQ(lost->second[0], 1);
    EXPECT_EQ(lost->sampled[0], 1);
}

TEST_F(StaveSamplingTest, SingleLineUsesTenThicknessesInItsWindow) {
    // The window at the first column is 6 rows (300 dots per inch), narrowed to a third of the spacing:
    // with the spacing 20 of a single line 2 pixels thick, a line 5 rows low is found.
    Picture picture(1100, 200);
    picture.Line(55, 0, 1100);
    auto buffer = NewBuffer(&picture);
    StaveRecord stave = FiveLines();
    stave.lines = 1;
    stave.bottomY = 50;
    StaveLines_Sample(stave, 0, buffer.get(), true);
    EXPECT_TRUE(AllColumns(buffer->lineShapes[0][0], 5));
    EXPECT_EQ(buffer->second[0], 0);
}

TEST_F(StaveSamplingTest, LineLeavingTheInkOnAMarkedPage) {
    // Line 0 has a gap of 250 columns: about 180 of them see no ink near the line.
    Picture picture(1100, 200);
    for (int j = 0; j < 5; ++j) {
        picture.Line(50 + 10 * j, 0, 1100, [j](int32_t x) { return j != 0 || x < 400 || x >= 650; });
    }
    MainPageBuffer.picture = picture.View();
    MainPageBuffer.resolution = 300;
    StaveLines_Sample(FiveLines(), 0, &MainPageBuffer, true);
    EXPECT_EQ(MainPageBuffer.second[0], 1);
    EXPECT_TRUE(AllColumns(MainPageBuffer.lineShapes[0][0], 0));

    StaveServices.shownPageFlags = kPageFlagPrepared;
    StaveLines_Sample(FiveLines(), 0, &MainPageBuffer, true);
    EXPECT_EQ(MainPageBuffer.second[0], 0);

    // The higher limit belongs to the shown page only.
    auto other = NewBuffer(&picture);
    StaveLines_Sample(FiveLines(), 0, other.get(), true);
    EXPECT_EQ(other->second[0], 1);
}

TEST_F(StaveSamplingTest, EngineStartShapesAndTheLineDistanceChecks) {
    StaveServices.findstavLineY = EngineLineY;
    // Drawn as the engine has them, with line 1 dipping to 5 below the top line in 200 columns: the fit
    // keeps the dip but the uneven distances mark the stave as doubtful.
    g_engineLine1Dip = 5;
    Picture picture(1100, 200);
    for (int j = 0; j < 5; ++j) {
        picture.Line(50 + 10 * j, 0, 1100, [j](int32_t x) { return j != 1 || x < 420 || x >= 620; });
    }
    picture.Line(55, 420, 620);
    auto buffer = NewBuffer(&picture);
    StaveLines_SampleFromEngine(FiveLines(), 0, buffer.get());
    EXPECT_EQ(buffer->sampled[0], 1);
    EXPECT_EQ(buffer->lineShapes[0][1][500], 5);
    EXPECT_EQ(buffer->lineShapes[0][1][100], 10);
    EXPECT_EQ(buffer->second[0], 1);

    // Lines that nearly merge give the fit up: every line goes back to the top line's start shape plus
    // its spacing.
    g_engineLine1Dip = 2;
    Picture blank(1100, 200);
    auto merged = NewBuffer(&blank);
    StaveLines_SampleFromEngine(FiveLines(), 0, merged.get());
    EXPECT_TRUE(AllColumns(merged->lineShapes[0][1], 10));
    EXPECT_EQ(merged->second[0], 1);

    // The recognition buffer samples from the engine unless asked for geometry; other buffers and an
    // engine without a page take the geometry.
    const PagePicture saved = RecogPageBuffer.picture;
    RecogPageBuffer.picture = PagePicture{};
    StaveLines_Sample(FiveLines(), 5, &RecogPageBuffer, false);
    EXPECT_EQ(RecogPageBuffer.lineShapes[5][1][500], 2);
    StaveLines_Sample(FiveLines(), 5, &RecogPageBuffer, true);
    EXPECT_EQ(RecogPageBuffer.lineShapes[5][1][500], 10);
    auto other = NewBuffer(nullptr);
    StaveLines_Sample(FiveLines(), 0, other.get(), false);
    EXPECT_EQ(other->lineShapes[0][1][500], 10);
    StaveServices.findstavLineY = nullptr;
    StaveLines_SampleFromEngine(FiveLines(), 0, other.get());
    EXPECT_EQ(other->lineShapes[0][1][500], 10);
    RecogPageBuffer.picture = saved;
}

TEST_F(StaveSamplingTest, StripRowsAndLineInkCleared) {
    // A stave at rows 100 to 140 of a 400-row page; a stem crosses it at x = 300.
    Picture picture(640, 400);
    StaveRecord stave = FiveLines();
    stave.leftX = 10;
    stave.rightX = 600;
    stave.topY = 100;
    stave.bottomY = 140;
    stave.middleY = 100;
    stave.rightY = 100;
    for (int j = 0; j < 5; ++j) {
        picture.Line(100 + 10 * j, 10, 600);
    }
    for (int y = 90; y < 150; ++y) {
        picture.Set(300, y);
    }
    std::vector<uint8_t> bytes(640 * 400, 0);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            bytes[y * 640 + x] = picture.Ink(x, y) ? 1 : 0;
        }
    }
    void* strip = nullptr;
    int32_t rows = 0;
    const int32_t first = StaveStrip_Cut(picture.Rows(), picture.RowBytes(), 400, &strip, &stave, 1, 0, &rows,
                                         bytes.data(), 640);
    EXPECT_EQ(first, 60);
    EXPECT_EQ(rows, 120);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(std::memcmp(strip, picture.Rows() + 60 * picture.RowBytes(), 120 * picture.RowBytes()), 0);
    Mem_Free(&strip);

    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(bytes[(100 + 10 * j) * 640 + 200], 0) << j;
        EXPECT_EQ(bytes[(100 + 10 * j) * 640 + 300], 1) << j;  // the stem keeps its pixels
    }
    EXPECT_EQ(bytes[95 * 640 + 300], 1);

    // A lower right end adds rows below; a stave near the top starts the strip at row 0; rows below the
    // picture come back blank.
    stave.rightY = 110;
    StaveStrip_Cut(picture.Rows(), picture.RowBytes(), 400, &strip, &stave, 1, 0, &rows, nullptr, 0);
    EXPECT_EQ(rows, 130);
    stave.topY = 20;
    stave.bottomY = 60;
    stave.rightY = 20;
    EXPECT_EQ(
        StaveStrip_Cut(picture.Rows(), picture.RowBytes(), 400, &strip, &stave, 1, 0, &rows, nullptr, 0), 0);
    EXPECT_EQ(rows, 100);
    stave.topY = 380;
    stave.bottomY = 396;
    stave.rightY = 380;
    EXPECT_EQ(
        StaveStrip_Cut(picture.Rows(), picture.RowBytes(), 400, &strip, &stave, 1, 0, &rows, nullptr, 0),
        364);
    ASSERT_EQ(rows, 48);
    const auto* out = static_cast<const uint8_t*>(strip);
    for (int i = 36 * picture.RowBytes(); i < 48 * picture.RowBytes(); ++i) {
        ASSERT_EQ(out[i], 0);
    }
    Mem_Free(&strip);
}

int32_t g_alternativeCalls = 0;
int32_t AlternativeCut(const StaveStripRequest& request) {
    ++g_alternativeCalls;
    *request.rowCount = 7;
    return 42;
}

TEST_F(StaveSamplingTest, AlternativeStripModeUsesTheDriversRoutine) {
    StaveRecord stave = FiveLines();
    int32_t rows = 0;
    void* strip = nullptr;
    StaveServices.alternativeStripMode = 1;
    StaveServices.alternativeStripCut = AlternativeCut;
    EXPECT_EQ(StaveStrip_Cut(nullptr, 0, 0, &strip, &stave, 1, 0, &rows, nullptr, 0), 42);
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(g_alternativeCalls, 1);
    EXPECT_EQ(strip, nullptr);
}

// Stave records from damaged bytes cut strips and clear line ink without reading or writing outside the
// picture, its byte copy or the strip.
TEST_F(StaveSamplingTest, DamagedStavesCutSafeStrips) {
    std::mt19937 random(99);
    Picture picture(200, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (random() % 3 == 0) {
                picture.Set(x, y);
            }
        }
    }
    std::vector<uint8_t> bytes(200 * 120, 1);
    for (int round = 0; round < 200; ++round) {
        uint8_t raw[kStaveRecordSize];
        for (uint8_t& b : raw) {
            b = static_cast<uint8_t>(random());
        }
        StaveRecord staves[2] = {StaveRecord_Decode(raw), FiveLines()};
        if (round % 2 == 0) {
            StaveRecord& s = staves[0];
            s.leftX = static_cast<int16_t>(static_cast<int>(random() % 260) - 30);
            s.rightX = static_cast<int16_t>(s.leftX + static_cast<int>(random() % 260));
            s.topY = static_cast<int16_t>(static_cast<int>(random() % 160) - 20);
            s.bottomY = static_cast<int16_t>(s.topY + static_cast<int>(random() % 60) - 5);
            s.rightY = static_cast<int16_t>(s.topY + static_cast<int>(random() % 20) - 10);
            s.lines = static_cast<int16_t>(random() % 9);
            s.valueB = static_cast<int16_t>(random() % 6);
        }
        void* strip = nullptr;
        int32_t rows = -1;
        const int32_t first = StaveStrip_Cut(picture.Rows(), picture.RowBytes(), 120, &strip, staves, 2, 0,
                                             &rows, bytes.data(), 200);
        EXPECT_GE(first, 0);
        EXPECT_GE(rows, 0);
        Mem_Free(&strip);
    }
}

}  // namespace
