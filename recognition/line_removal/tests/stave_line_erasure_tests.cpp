// Stave line erasure of a printed page's working copies: bare line goes from the one-bit copy and the grey
// copy, a stem and a head crossing the lines stay; a page read as handwritten music takes the handwritten
// method; impossible staves change nothing.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/line_removal/stave_line_erasure.h"
#include "recognition/line_removal/tests/line_removal_test_page.h"

namespace {

constexpr uint8_t kGreyInk = 0;
constexpr uint8_t kGreyPaper = 255;

// The line-removal page with its grey copy beside it, one byte a pixel.
class StaveLineErasureTest : public LineRemovalPageTest {
protected:
    void SetUp() override {
        LineRemovalPageTest::SetUp();
        grey_.assign(size_t(kWidth) * kHeight, kGreyPaper);
        RecogPageBuffer.pictureInfo.width = kWidth;
        RecogPageBuffer.pictureInfo.height = kHeight;
    }
    void TearDown() override {
        LineRemovalPageTest::TearDown();
        RecogPageBuffer.pictureInfo.width = RecogPageBuffer.pictureInfo.height = 0;
    }
    void Set(int32_t x, int32_t y) {
        SetBit(x, y);
        grey_[size_t(y) * kWidth + size_t(x)] = kGreyInk;
    }
    bool Ink(int32_t x, int32_t y) const { return LineRemovalPageTest::Ink(work_, x, y); }
    uint8_t Grey(int32_t x, int32_t y) const { return greyWork_[size_t(y) * kWidth + size_t(x)]; }
    int32_t Run(int32_t count = 1, int32_t stave = 0) {
        work_ = page_;
        greyWork_ = grey_;
        return Stave_EraseLines(page_.data(), work_.data(), greyWork_.data(), kRowWords, kWidth / 4 - 1,
                                &stave_, count, stave);
    }
    std::vector<uint8_t> grey_, work_, greyWork_;
};

TEST_F(StaveLineErasureTest, BareLineGoesAndWhatCrossesItStays) {
    for (int32_t j = 0; j < 5; ++j)  // lines 3 pixels thick on rows 100 + 20j .. 102 + 20j
        for (int32_t y = 100 + 20 * j; y < 103 + 20 * j; ++y)
            for (int32_t x = 100; x < 1100; ++x)
                Set(x, y);
    for (int32_t y = 60; y < 220; ++y)  // a stem across every line
        for (int32_t x = 400; x < 403; ++x)
            Set(x, y);
    for (int32_t y = 113; y < 130; ++y)  // a filled head over the second line
        for (int32_t x = 600; x < 624; ++x)
            Set(x, y);
    const std::vector<uint8_t> before = page_;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(page_, before) << "the page itself is left as it is";
    for (int32_t j = 0; j < 5; ++j) {
        for (int32_t x : {150, 500, 1050}) {
            for (int32_t y = 100 + 20 * j; y < 103 + 20 * j; ++y) {
                EXPECT_FALSE(Ink(x, y)) << x << "," << y;
                EXPECT_EQ(Grey(x, y), kGreyPaper) << x << "," << y;
            }
        }
    }
    for (int32_t y = 60; y < 220; ++y)
        EXPECT_TRUE(Ink(401, y)) << y;
    for (int32_t y = 113; y < 130; ++y)
        EXPECT_TRUE(Ink(612, y)) << y;
    EXPECT_EQ(Grey(612, 121), kGreyInk);
}

TEST_F(StaveLineErasureTest, ImpossibleStavesChangeNothing) {
    for (int32_t x = 100; x < 1100; ++x)
        Set(x, 101);
    EXPECT_EQ(Run(1, 1), 0);
    EXPECT_EQ(work_, page_);
    EXPECT_EQ(Run(1, -1), 0);
    EXPECT_EQ(work_, page_);
    // A stave reaching past the page's edges reads nothing outside it.
    stave_.leftX = -50, stave_.rightX = 5000, stave_.topY = 1, stave_.bottomY = 399;
    EXPECT_EQ(Run(), 0);
}

TEST_F(StaveLineErasureTest, HandwrittenMusicTakesTheHandwrittenMethod) {
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t y = 100 + 20 * j; y < 103 + 20 * j; ++y)
            for (int32_t x = 100; x < 1100; ++x)
                Set(x, y);
    RecogState.useParser = true;
    EXPECT_EQ(Run(), 0);
    int32_t gone = 0;
    for (int32_t x = 120; x < 1080; ++x)
        gone += Ink(x, 101) ? 0 : 1;
    EXPECT_GT(gone, 900);
    // The grey copy is the printed method's only: the handwritten one leaves it alone.
    EXPECT_EQ(greyWork_, grey_);
}

}  // namespace
