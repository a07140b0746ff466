// Damaged pictures opened as a user opens them, through the open queue: JPEG files (grey and in printing
// inks) whose data ends early, a grey LZW TIFF whose strip does not decode and a BMP that claims more than
// it holds are refused by key and store no page; a blank page is stored as it is, not turned.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/opening_by_kind.h"
#include "documents/page_store/page_image_files.h"
#include "documents/tests/jpeg_test_encoder.h"
#include "documents/tests/page_store_test_support.h"
#include "foundation/messages/messages.h"

namespace {

using namespace page_store_test;

std::u16string KeyText(const char* key) {
    char16_t text[512];
    LoadStringByKey(nullptr, key, text, 512);
    return text;
}

// A grey JPEG with a texture that does not pack, so that 2,000 bytes are only a part of it.
std::string TexturedJpeg(int width, int height) {
    return picture_test::EncodeGrey(width, height,
                                    [](int x, int y) { return (x * 37 + y * 91 + (x * y) % 13 * 17) % 256; });
}

// A grey LZW TIFF whose first strip is garbage: libtiff cannot read it ("can't read strip 0").
void WriteGreyTiffWithBadStrip(const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 300u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 200u);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 200u);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::string garbage(4000, '\xFF');
    ASSERT_EQ(TIFFWriteRawStrip(tiff, 0, garbage.data(), static_cast<tmsize_t>(garbage.size())),
              static_cast<tmsize_t>(garbage.size()));
    TIFFClose(tiff);
}

// A blank one-bit page of an A4 sheet at 100 dots per inch.
void WriteBlankPage(const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    constexpr uint32_t kWidth = 827, kHeight = 1169;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 100.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 100.0);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint8_t> row((kWidth + 7) / 8, 0);
    for (uint32_t y = 0; y < kHeight; ++y) {
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
    }
    TIFFClose(tiff);
}

// The first 98 bytes of a one-bit BMP that claims 1,073,741,845 pixels a row.
std::string ClaimingBmp() {
    std::string s = "BM";
    Put32(&s, 98);
    Put32(&s, 0);
    Put32(&s, 62);
    Put32(&s, 40);
    Put32(&s, 1073741845u);
    Put32(&s, 9);
    Put16(&s, 1);
    Put16(&s, 1);
    for (int i = 0; i < 6; ++i) {
        Put32(&s, 0);
    }
    Put32(&s, 0x00FFFFFF);
    Put32(&s, 0);
    s.resize(98, '\0');
    return s;
}

class PictureDamageTest : public PageStoreTest {
protected:
    void Open(const std::string& path) {
        ASSERT_TRUE(OpenQueue_Append(U16(path).c_str(), nullptr));
        SeveralFilesOpened = 0;
        OpenQueuedDocuments();
    }
    bool Shown(const char* key) {
        const std::u16string text = KeyText(key);
        for (const HeadlessLogEntry& entry : Headless().Log()) {
            if (entry.key == key || entry.message == text) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(PictureDamageTest, DamagedPicturesAreRefusedAndStoreNoPage) {
    const std::string jpeg = TexturedJpeg(400, 300);
    ASSERT_GT(jpeg.size(), 2000u);
    WriteBytes(Home() + "/cut.jpg", jpeg.substr(0, 2000));
    // The same texture in printing inks, which the reader turns into grey itself.
    const std::string inks = picture_test::EncodeInks(400, 300, JCS_CMYK, [](int x, int y) {
        const int v = (x * 37 + y * 91 + (x * y) % 13 * 17) % 256;
        return std::array<int, 4>{v, 255 - v, v / 2, 255};
    });
    ASSERT_GT(inks.size(), 2000u);
    WriteBytes(Home() + "/cut-inks.jpg", inks.substr(0, 2000));
    WriteGreyTiffWithBadStrip(Home() + "/grey.tif");
    WriteBytes(Home() + "/claim.bmp", ClaimingBmp());
    struct Case {
        const char* file;
        const char* key;
    };
    const Case cases[] = {{"cut.jpg", "ER_badbitmapfile2"},
                          {"cut-inks.jpg", "ER_badbitmapfile2"},
                          {"grey.tif", "ER_tiffnotread"},
                          {"claim.bmp", "ER_bitmapnotread"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Headless().ClearLog();
        Open(Home() + "/" + c.file);
        EXPECT_EQ(PageTable.count, 0);
        EXPECT_TRUE(Shown(c.key));
    }
}

TEST_F(PictureDamageTest, ABlankPageIsStoredUnturned) {
    WriteBlankPage(Home() + "/blank.tif");
    Open(Home() + "/blank.tif");
    ASSERT_EQ(PageTable.count, 1);
    ASSERT_TRUE(LoadPageImage(0, true));
    // Turned by 8 degrees it would come back larger than the sheet in both directions.
    EXPECT_LE(MainPageBuffer.pictureInfo.width, 827);
    EXPECT_LE(MainPageBuffer.pictureInfo.height, 1169);
}

}  // namespace
