// The notehead finder on the real pages degraded as a scan degrades them: grey ink on grey paper, the page
// turned half a degree, blurred and noisy, then prepared as the program prepares every picture it opens
// (thresholding, skew) and read by the engine probe as the clean pages are. The figures are printed
// beside the clean pages' (real_head_pages_test.cpp); a scan may lose a little.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/heads/tests/head_page_figures.h"
#include "recognition/page_preparation.h"
#include "recognition/tests/prep_test_support.h"
#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/scanned_page.h"

namespace {

using namespace prep_test;

// The clean page as a scan gives it back, into the 8-bit plane.
void Degrade(const OneBitPage& page, const PixelPlane& out) {
    const std::vector<uint8_t> grey = ScannedGrey(page, ScanLook{});
    for (int y = 0; y < page.height; ++y) {
        std::copy_n(grey.data() + size_t(y) * page.width, page.width, out.Row(y));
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
