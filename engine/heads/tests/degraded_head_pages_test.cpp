// The notehead finder on the real pages degraded as a scan degrades them: grey ink on grey paper, the page
// turned half a degree, blurred and noisy, then prepared as the program prepares every picture it opens
// (thresholding, skew) and read by the engine probe as the clean pages are. The figures are printed
// beside the clean pages' (real_head_pages_test.cpp); a scan may lose a little.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/heads/tests/head_page_figures.h"
#include "recognition/page_preparation.h"
#include "recognition/tests/prep_test_support.h"
#include "tools/benchmark_support/one_bit_page.h"

namespace {

using namespace prep_test;

constexpr double kTurnDegrees = 0.5;
constexpr int kInk = 40;
constexpr int kPaper = 225;
constexpr int kNoise = 8;  // uniform noise of +-kNoise grey levels, a scanner's grain
constexpr uint32_t kSeed = 2024;

// The clean page as grey levels, turned about its centre (bilinear), blurred by [1 2 1] both ways and
// noisy, into the 8-bit plane.
void Degrade(const OneBitPage& page, const PixelPlane& out) {
    auto ink = [&page](int x, int y) {
        if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
            return false;
        }
        return ((page.rows[size_t(y) * page.rowBytes + size_t(x / 8)] >> (x % 8)) & 1) != 0;
    };
    const double turn = kTurnDegrees * M_PI / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    const double cx = page.width / 2.0, cy = page.height / 2.0;
    std::vector<int> grey(size_t(page.width) * page.height);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const double u = c * (x - cx) + s * (y - cy) + cx;
            const double v = -s * (x - cx) + c * (y - cy) + cy;
            const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
            const double fx = u - x0, fy = v - y0;
            const double inkShare = (1 - fx) * (1 - fy) * ink(x0, y0) + fx * (1 - fy) * ink(x0 + 1, y0) +
                                    (1 - fx) * fy * ink(x0, y0 + 1) + fx * fy * ink(x0 + 1, y0 + 1);
            grey[size_t(y) * page.width + x] = int(kPaper - inkShare * (kPaper - kInk));
        }
    }
    std::mt19937 random(kSeed);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            int sum = 0, weight = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = std::clamp(x + dx, 0, page.width - 1),
                              yy = std::clamp(y + dy, 0, page.height - 1);
                    const int w = (2 - std::abs(dx)) * (2 - std::abs(dy));
                    sum += w * grey[size_t(yy) * page.width + xx];
                    weight += w;
                }
            }
            const int noise = int(random() % (2 * kNoise + 1)) - kNoise;
            out.Row(y)[x] = uint8_t(std::clamp(sum / weight + noise, 0, 255));
        }
    }
}

// The prepared one-bit page as a PBM file.
bool WritePlanePbm(const PixelPlane& p, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << p.width << " " << p.height << "\n";
    std::vector<uint8_t> row(size_t((p.width + 7) / 8));
    for (int32_t y = 0; y < p.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < p.width; ++x) {
            if (p.Bit(x, y)) {
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
    return bool(out);
}

using head_pages::Page;

class DegradedHeadPages : public PrepTest, public ::testing::WithParamInterface<Page> {};

TEST_P(DegradedHeadPages, FindAndTypeMostHeadsAfterPreparation) {
    ReadingSettings.showBWWarning = 0;
    const OneBitPage page = ReadOneBitTiff(std::string(TESSARELLE_SOURCE_DIR) + "/" + GetParam().image);
    ASSERT_GT(page.width, 0);
    PixelPlane grey = LoadPicture(page.width, page.height, kSpriteMode8Bit, 300);
    ASSERT_EQ(grey.bits, 8);
    Degrade(page, grey);
    ASSERT_TRUE(PreparePageImage(256, false));
    const PixelPlane prepared = PagePlane();
    ASSERT_EQ(prepared.bits, 1);
    const std::string path = Home() + "/" + GetParam().name + ".pbm";
    ASSERT_TRUE(WritePlanePbm(prepared, path));
    std::string misses;
    const head_pages::Figures f = head_pages::Measure(path, GetParam().notes, &misses);
    // The aim is 0.95; these bounds catch a finder that stops working on scans.
    EXPECT_GE(f.recall, 0.9) << misses;
    EXPECT_GE(f.rightType, 0.9) << misses;
}

INSTANTIATE_TEST_SUITE_P(Pages, DegradedHeadPages, ::testing::ValuesIn(head_pages::kPages),
                         head_pages::PageName);

}  // namespace
