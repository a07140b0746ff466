// The staff pre-pass on real engraved pages (rendered from the public MusicXML test suite by
// tools/staff_test_pages/make_staff_test_pages.sh): every stave found, five lines each, four gaps high, in
// the systems of the render.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "engine/staves/staff_finder.h"
#include "engine/staves/tests/staves_test_support.h"

namespace {

// A one-bit TIFF page as the engine takes it: rows of (width + 31) / 32 words, pixel x in bit x % 8 of
// byte x / 8, 1 ink.
bool LoadPage(const std::string& name, TestPicture* picture) {
    const std::string path =
        std::string(TESSARELLE_SOURCE_DIR) + "/engine/staves/tests/data/" + name + ".tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        return false;
    }
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, photometric = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    if (bits != 1) {
        TIFFClose(tiff);
        return false;
    }
    *picture = TestPicture(int(w), int(h));
    std::vector<uint8_t> line(TIFFScanlineSize(tiff));
    const int rowBytes = TestPicture::RowBytes(int(w));
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y) < 0) {
            TIFFClose(tiff);
            return false;
        }
        for (size_t b = 0; b < line.size() && int(b) < rowBytes; ++b) {
            uint8_t v = photometric == PHOTOMETRIC_MINISWHITE ? line[b] : uint8_t(~line[b]);
            // The file keeps the leftmost pixel in the high bit, the engine in the low bit.
            v = uint8_t((v * 0x0202020202ULL & 0x010884422010ULL) % 1023);
            picture->bytes[size_t(y) * rowBytes + b] = v;
        }
        // Pixels beyond the width in the last byte stay paper.
        for (int x = int(w); x < rowBytes * 8; ++x) {
            picture->bytes[size_t(y) * rowBytes + x / 8] &= uint8_t(~(1u << (x % 8)));
        }
    }
    TIFFClose(tiff);
    return true;
}

struct RealPage {
    const char* name;
    int staves;
    int systems;
    int gapMin;  // 1/1024 pixel
    int gapMax;
};

// Staves and systems counted on the renders; gaps measured there.
constexpr RealPage kPages[] = {
    {"01a", 4, 4, 21248 - 300, 21376 + 300},  // four systems of one stave
    {"01c", 1, 1, 21248 - 300, 21376 + 300},
    {"41a", 4, 1, 21248 - 300, 21376 + 300},  // four parts in one system
    {"41d", 5, 1, 21248 - 300, 21376 + 300},
    {"41g", 8, 1, 15155 - 300, 15155 + 300},  // eight parts, drawn smaller
};

class RealPageTest : public ::testing::TestWithParam<RealPage> {
protected:
    void TearDown() override { EngineFreeAll(true); }
};

TEST_P(RealPageTest, HasItsStavesFound) {
    const RealPage& page = GetParam();
    TestPicture p(1, 1);
    ASSERT_TRUE(LoadPage(page.name, &p)) << page.name;
    ASSERT_EQ(RunPrepass(p), kPrepassFound) << page.name;
    ASSERT_EQ(Findstav_Count(), page.staves) << page.name << "\n" << DescribeStaves();
    EXPECT_EQ(Findstav_GroupCount(), page.systems) << page.name << "\n" << DescribeStaves();
    for (int i = 0; i < Findstav_Count(); ++i) {
        EXPECT_EQ(Findstav_NumLines(i), 5) << page.name << " stave " << i;
        const int spacing = Findstav_Spacing(i);
        EXPECT_GE(spacing, page.gapMin) << page.name << " stave " << i;
        EXPECT_LE(spacing, page.gapMax) << page.name << " stave " << i;
        const int middle = (Findstav_Left(i) + Findstav_Right(i)) / 2;
        const int height = Findstav_BottomLineY(i, middle) - Findstav_TopLineY(i, middle);
        EXPECT_NEAR(height, 4 * spacing / 1024.0, 2) << page.name << " stave " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, RealPageTest, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<RealPage>& info) {
                             return std::string("Page") + info.param.name;
                         });

}  // namespace
