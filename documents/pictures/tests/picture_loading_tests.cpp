// Loading and measuring BMP and TIFF files: files written by other programs, files made here byte by
// byte for the edge cases, capacities at the limit, and the pixels compared with libtiff's own reading.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "documents/pictures/sprite_area.h"
#include "documents/tests/picture_test_support.h"

namespace {

using picture_test::AreaBlock;
using picture_test::Fixture;
using picture_test::HasKey;
using picture_test::U16;

class PictureLoadingTest : public picture_test::PictureTest {};

// Pixel (x, y) of a 1-bit sprite: 1 is ink.
int Bit(AreaBlock& block, int x, int y) {
    return (block.row(y)[x / 8] >> (x % 8)) & 1;
}

void Put16(std::string* s, int v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string* s, uint32_t v) {
    Put16(s, static_cast<int>(v & 0xFFFF));
    Put16(s, static_cast<int>(v >> 16));
}

// A BMP file of a 40-byte header: palette entries (blue, green, red) for depths up to 8, then the rows as
// given, bottom row first.
std::string MakeBmp(int32_t width, int32_t height, int bits, const std::vector<uint32_t>& palette,
                    const std::vector<std::string>& rows, int32_t pixelsPerMetre = 3780,
                    uint32_t compression = 0) {
    std::string pixelData;
    for (const std::string& row : rows) {
        pixelData += row;
    }
    uint32_t offset = 54 + static_cast<uint32_t>(palette.size()) * 4;
    std::string s = "BM";
    Put32(&s, offset + static_cast<uint32_t>(pixelData.size()));
    Put32(&s, 0);
    Put32(&s, offset);
    Put32(&s, 40);
    Put32(&s, static_cast<uint32_t>(width));
    Put32(&s, static_cast<uint32_t>(height));
    Put16(&s, 1);
    Put16(&s, bits);
    Put32(&s, compression);
    Put32(&s, 0);
    Put32(&s, static_cast<uint32_t>(pixelsPerMetre));
    Put32(&s, static_cast<uint32_t>(pixelsPerMetre));
    Put32(&s, 0);
    Put32(&s, 0);
    for (uint32_t entry : palette) {
        Put32(&s, entry);
    }
    return s + pixelData;
}

TEST_F(PictureLoadingTest, OneBitBmpWithWhiteFirstLoadsInkAsOnesLeftmostInBitZero) {
    // 10 pixels wide: file rows of 4 bytes, leftmost pixel in bit 7; index 1 is black.
    std::string bottom("\x80\x40\x00\x00", 4);  // pixels 0 and 9
    std::string top("\x01\x00\x00\x00", 4);     // pixel 7
    picture_test::WriteBytes(At("w.bmp"), MakeBmp(10, 2, 1, {0x00FFFFFF, 0}, {bottom, top}));
    AreaBlock block(8 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(block.area(), At16("w.bmp").c_str(), 0), nullptr);
    EXPECT_EQ(block.area()->sprite.mode, kSpriteMode1Bit);
    EXPECT_STREQ(block.area()->sprite.name, "scanned");
    EXPECT_EQ(block.area()->size, 8 + 16);
    EXPECT_EQ(block.area()->sproff, 16);
    EXPECT_EQ(block.area()->sprite.rbit, 32 - 10);
    EXPECT_EQ(block.row(0)[0], 0x80);  // top row: pixel 7
    EXPECT_EQ(block.row(1)[0], 0x01);  // bottom row: pixels 0 and 9
    EXPECT_EQ(block.row(1)[1], 0x02);
}

// A negative height says the rows run top row first; such files were refused as damaged.
TEST_F(PictureLoadingTest, TopDownBmpLoadsAndMeasuresUpright) {
    std::vector<uint32_t> greys256;
    for (uint32_t i = 0; i < 256; ++i) {
        greys256.push_back(i * 0x010101u);
    }
    const std::string top("\x07\x08\x00\x00", 4), bottom("\x09\x0A\x00\x00", 4);
    picture_test::WriteBytes(At("down.bmp"), MakeBmp(2, -2, 8, greys256, {top, bottom}));
    picture_test::WriteBytes(At("up.bmp"), MakeBmp(2, 2, 8, greys256, {bottom, top}));
    for (const char* name : {"down.bmp", "up.bmp"}) {
        SCOPED_TRACE(name);
        AreaBlock block(8 + kSpritePixelOffset);
        ASSERT_EQ(Sprite_Load(block.area(), At16(name).c_str(), 0), nullptr);
        EXPECT_EQ(block.row(0)[0], 7);
        EXPECT_EQ(block.row(0)[1], 8);
        EXPECT_EQ(block.row(1)[0], 9);
        EXPECT_EQ(block.row(1)[1], 10);
        int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
        ASSERT_EQ(Sprite_PreLoad(At16(name).c_str(), &size, &width, &height, &mode, &resolution, 1), nullptr);
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(size, 8);
    }
    // One row short is refused, as for a file stored bottom row first.
    const std::string whole = picture_test::ReadBytes(At("down.bmp"));
    picture_test::WriteBytes(At("short.bmp"), whole.substr(0, whole.size() - 4));
    AreaBlock block(8 + kSpritePixelOffset);
    EXPECT_TRUE(HasKey(Sprite_Load(block.area(), At16("short.bmp").c_str(), 0), "ER_bitmapnotread"));
}

TEST_F(PictureLoadingTest, BmpFilesOfOtherProgramsLoadAsTheirPixels) {
    // The 1-bit file's colour table is black first: its zeros are ink.
    AreaBlock bw(4 * 9 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(bw.area(), U16(Fixture("bw_pil.bmp")).c_str(), 0), nullptr);
    sprite_info info;
    ASSERT_EQ(Sprite_ReadInfo(bw.area(), "scanned", &info), nullptr);
    EXPECT_EQ(info.width, 21);
    EXPECT_EQ(info.height, 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 21; ++x) {
            bool ink = x == 0 || y == 0 || (x + 2 * y) % 7 == 0 || (x > 16 && y > 5);
            ASSERT_EQ(Bit(bw, x, y), ink ? 1 : 0) << x << "," << y;
        }
    }
    AreaBlock grey(16 * 7 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(grey.area(), U16(Fixture("grey8_pil.bmp")).c_str(), 0), nullptr);
    EXPECT_EQ(grey.area()->sprite.mode, kSpriteMode8Bit);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            ASSERT_EQ(grey.row(y)[x], (x * 19 + y * 31) % 256);
        }
    }
}

TEST_F(PictureLoadingTest, BmpDepthsAndTheirGeometry) {
    // 4 bits: palette entry k is grey 17k, pixels keep their nibble order.
    std::vector<uint32_t> greys16;
    for (uint32_t k = 0; k < 16; ++k) {
        greys16.push_back((17 * k) * 0x010101u);
    }
    picture_test::WriteBytes(At("g4.bmp"), MakeBmp(3, 1, 4, greys16, {std::string("\x1F\x30\x00\x00", 4)}));
    AreaBlock g4(4 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(g4.area(), At16("g4.bmp").c_str(), 0), nullptr);
    EXPECT_EQ(g4.area()->sprite.mode, kSpriteMode4Bit);
    EXPECT_EQ(g4.row(0)[0], 0x1F);
    EXPECT_EQ(g4.row(0)[1], 0x30);

    // 8 bits, width 1: 4 bytes a row and 24 unused bits; the width reads back as 1.
    std::vector<uint32_t> greys256;
    for (uint32_t i = 0; i < 256; ++i) {
        greys256.push_back(i * 0x010101u);
    }
    picture_test::WriteBytes(
        At("w1.bmp"),
        MakeBmp(1, 2, 8, greys256, {std::string("\x07\0\0\0", 4), std::string("\x09\0\0\0", 4)}));
    AreaBlock w1(8 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(w1.area(), At16("w1.bmp").c_str(), 0), nullptr);
    EXPECT_EQ(w1.area()->sprite.rbit, 24);
    sprite_info info;
    ASSERT_EQ(Sprite_ReadInfo(w1.area(), "scanned", &info), nullptr);
    EXPECT_EQ(info.width, 1);
    EXPECT_EQ(w1.row(0)[0], 9);
    EXPECT_EQ(w1.row(1)[0], 7);

    // The old 12-byte header: 16-bit sizes, colour entries of three bytes.
    std::string core = "BM";
    Put32(&core, 26 + 6 + 8);
    Put32(&core, 0);
    Put32(&core, 26 + 6);
    Put32(&core, 12);
    Put16(&core, 9);                                     // width
    Put16(&core, 2);                                     // height
    Put16(&core, 1);                                     // planes
    Put16(&core, 1);                                     // bits
    core += std::string("\xFF\xFF\xFF\x00\x00\x00", 6);  // white, black
    core += std::string("\x00\x00\x00\x00", 4);          // bottom row: white
    core += std::string("\x80\x80\x00\x00", 4);          // top row: pixels 0 and 8
    picture_test::WriteBytes(At("core.bmp"), core);
    AreaBlock old(8 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(old.area(), At16("core.bmp").c_str(), 0), nullptr);
    EXPECT_EQ(old.area()->sprite.mode, kSpriteMode1Bit);
    EXPECT_EQ(old.area()->sprite.height, 1);
    EXPECT_EQ(old.area()->sprite.rbit, 32 - 9);
    EXPECT_EQ(old.row(0)[0], 0x01);
    EXPECT_EQ(old.row(0)[1], 0x01);
    EXPECT_EQ(old.row(1)[0], 0x00);

    // 24 bits with the colour flag: rows of width x 3 rounded up to 4, bytes as in the file.
    std::string row24("\x01\x02\x03\x04\x05\x06\x00\x00", 8);
    picture_test::WriteBytes(At("c.bmp"), MakeBmp(2, 1, 24, {}, {row24}));
    AreaBlock c(8 + kSpritePixelOffset);
    EXPECT_TRUE(HasKey(Sprite_Load(c.area(), At16("c.bmp").c_str(), 0), "ER_no24bitimages"));
    ASSERT_EQ(Sprite_Load(c.area(), At16("c.bmp").c_str(), 1), nullptr);
    EXPECT_EQ(c.area()->sprite.mode, kSpriteMode24Bit);
    EXPECT_EQ(c.area()->sprite.width, 1);
    EXPECT_EQ(std::memcmp(c.row(0), row24.data(), 6), 0);
}

TEST_F(PictureLoadingTest, BmpFailuresNameTheirKeyAndKeepTheHeaders) {
    std::string row("\x00\x00\x00\x00", 4);
    struct Case {
        const char* name;
        std::string bytes;
        const char* key;
    };
    std::string good = MakeBmp(8, 2, 1, {0xFFFFFF, 0}, {row, row});
    const Case kCases[] = {
        {"short.bmp", good.substr(0, good.size() - 1), "ER_bitmapnotread"},
        {"header.bmp", good.substr(0, 40), "ER_badbitmapfile2"},
        {"sig.bmp", "BX" + good.substr(2), "ER_badbitmapfile2"},
        {"wide.bmp", MakeBmp(-8, 2, 1, {0xFFFFFF, 0}, {row, row}), "ER_badbitmapfile2"},
        {"huge.bmp", MakeBmp(0x7FFFFFFF, 0x7FFFFFFF, 8, {}, {row}), "ER_bitmapnomem"},
        {"huge8.bmp", MakeBmp(0x40000000, 0x40000000, 24, {}, {row}), "ER_bitmapnomem"},
        {"bits16.bmp", MakeBmp(2, 1, 16, {}, {row}), "ER_badbitmapfile3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        picture_test::WriteBytes(At(c.name), c.bytes);
        AreaBlock block(64 + kSpritePixelOffset);
        ASSERT_EQ(Sprite_Create(block.area(), "kept", 4, 4, 21), nullptr);
        EXPECT_TRUE(HasKey(Sprite_Load(block.area(), At16(c.name).c_str(), 1), c.key));
        EXPECT_STREQ(block.area()->sprite.name, "kept");
        EXPECT_EQ(block.area()->size, 64 + kSpritePixelOffset);
    }
    AreaBlock block(64 + kSpritePixelOffset);
    EXPECT_TRUE(HasKey(Sprite_Load(block.area(), At16("missing.bmp").c_str(), 0), "ER_cantopenfile"));
    EXPECT_TRUE(HasKey(Sprite_Load(nullptr, At16("short.bmp").c_str(), 0), "ER_spritenotfound"));
}

TEST_F(PictureLoadingTest, CapacityHoldsExactlyThePictureAndTheHeaders) {
    std::vector<uint32_t> greys256(256, 0);
    std::string row("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    picture_test::WriteBytes(At("g.bmp"), MakeBmp(8, 3, 8, greys256, {row, row, row}));
    AreaBlock tooSmall(8 * 3 + 60 - 1);
    EXPECT_TRUE(HasKey(Sprite_Load(tooSmall.area(), At16("g.bmp").c_str(), 0), "ER_bitmapnomem"));
    AreaBlock exact(8 * 3 + 60);
    EXPECT_EQ(Sprite_Load(exact.area(), At16("g.bmp").c_str(), 0), nullptr);
}

TEST_F(PictureLoadingTest, PreLoadMeasuresBmpFiles) {
    std::string row("\x00\x00\x00\x00", 4);
    // 11,811 pixels per metre is 299.99 dots per inch: rounded half up to 300.
    picture_test::WriteBytes(At("m.bmp"), MakeBmp(20, 3, 1, {0xFFFFFF, 0}, {row, row, row}, 11811));
    int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
    ASSERT_EQ(Sprite_PreLoad(At16("m.bmp").c_str(), &size, &width, &height, &mode, &resolution, 0), nullptr);
    EXPECT_EQ(size, 12 + 1024);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(mode, kSpriteMode1Bit);
    EXPECT_EQ(resolution, 300);
    ASSERT_EQ(Sprite_PreLoad(At16("m.bmp").c_str(), &size, &width, &height, &mode, &resolution, 1), nullptr);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(mode, 1);

    // A file that gives no resolution is taken to be unitless.
    picture_test::WriteBytes(At("z.bmp"), MakeBmp(20, 1, 1, {0xFFFFFF, 0}, {row}, 0));
    ASSERT_EQ(Sprite_PreLoad(At16("z.bmp").c_str(), &size, &width, &height, &mode, &resolution, 0), nullptr);
    EXPECT_EQ(resolution, 200);

    picture_test::WriteBytes(At("c.bmp"), MakeBmp(2, 1, 24, {}, {std::string(8, '\0')}));
    EXPECT_TRUE(HasKey(Sprite_PreLoad(At16("c.bmp").c_str(), &size, &width, &height, &mode, &resolution, 0),
                       "ER_no24bitimages"));
    picture_test::WriteBytes(At("rle.bmp"), MakeBmp(8, 1, 8, std::vector<uint32_t>(256, 0), {row}, 3780, 1));
    EXPECT_TRUE(HasKey(Sprite_PreLoad(At16("rle.bmp").c_str(), &size, &width, &height, &mode, &resolution, 0),
                       "ER_badbitmapfile3"));
    // A page rendered from a PDF file has the resolution it was rendered at.
    ScanSettings.resolution = 240;
    picture_test::WriteBytes(At("p.pdf.bmp"), MakeBmp(20, 3, 1, {0xFFFFFF, 0}, {row, row, row}, 11811));
    ASSERT_EQ(Sprite_PreLoad(At16("p.pdf.bmp").c_str(), &size, &width, &height, &mode, &resolution, 0),
              nullptr);
    EXPECT_EQ(resolution, 240);
}

TEST_F(PictureLoadingTest, FilesWithoutExtensionAreKnownByTheirFirstBytes) {
    std::string row("\x00\x00\x00\x00", 4);
    picture_test::WriteBytes(At("Scan0001"), MakeBmp(20, 1, 1, {0xFFFFFF, 0}, {row}));
    picture_test::WriteBytes(At("Scan0002"), picture_test::ReadBytes(Fixture("res_cm.tif")));
    picture_test::WriteBytes(At("Scan0003"), "neither");
    AreaBlock block(64 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(block.area(), At16("Scan0001").c_str(), 0), nullptr);
    // A load leaves the pixel bytes + 16 in the first word: the capacity goes back before the next.
    EXPECT_EQ(block.area()->size, 4 + 16);
    block.area()->size = 64 + kSpritePixelOffset;
    ASSERT_EQ(Sprite_Load(block.area(), At16("Scan0002").c_str(), 0), nullptr);
    EXPECT_EQ(block.area()->sprite.height, 7);
    block.area()->size = 64 + kSpritePixelOffset;
    EXPECT_TRUE(HasKey(Sprite_Load(block.area(), At16("Scan0003").c_str(), 0), "ER_badbitmapfile2"));
}

// What libtiff's own RGBA reader makes of a page: 1 bit a pixel where the grey is below 128.
std::vector<uint8_t> InkOfRgba(const std::string& path, uint32_t* width, uint32_t* height) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tiff, nullptr);
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, height);
    std::vector<uint32_t> raster(size_t(*width) * *height);
    EXPECT_EQ(TIFFReadRGBAImageOriented(tiff, *width, *height, raster.data(), ORIENTATION_TOPLEFT, 0), 1);
    TIFFClose(tiff);
    std::vector<uint8_t> ink(raster.size());
    for (size_t i = 0; i < raster.size(); ++i) {
        uint32_t p = raster[i];
        ink[i] = (TIFFGetR(p) + TIFFGetG(p) + TIFFGetB(p)) / 3 < 128;
    }
    return ink;
}

// The pixels of a loaded one-bit page that differ from libtiff's reading of its file, and the bits past
// its width (row padding included) that are not clear.
size_t DifferencesFromLibtiff(AreaBlock& block, const std::string& path) {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> ink = InkOfRgba(path, &width, &height);
    EXPECT_EQ(block.area()->sprite.mode, kSpriteMode1Bit);
    EXPECT_EQ(block.area()->sprite.height + 1, static_cast<int32_t>(height));
    size_t differences = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            differences += Bit(block, static_cast<int>(x), static_cast<int>(y)) != ink[size_t(y) * width + x];
        }
        for (uint32_t x = width; x < (block.area()->sprite.width + 1u) * 32; ++x) {
            differences += Bit(block, static_cast<int>(x), static_cast<int>(y));
        }
    }
    return differences;
}

// A one-bit TIFF of libtiff's own writing, in strips of rowsPerStrip rows.
void WriteBilevelTiff(const std::string& path, uint32_t width, uint32_t height, uint16_t compression,
                      uint16_t photometric, uint32_t rowsPerStrip, bool (*ink)(uint32_t x, uint32_t y)) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::vector<uint8_t> row((width + 7) / 8);
    for (uint32_t y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (uint32_t x = 0; x < width; ++x) {
            // The file's leftmost pixel is its bit 7; a set bit is black where black is one.
            if (ink(x, y) == (photometric == PHOTOMETRIC_MINISBLACK)) {
                row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
    }
    TIFFClose(tiff);
}

TEST_F(PictureLoadingTest, BilevelTiffsLoadAsLibtiffReadsThem) {
    for (std::string path : {std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif",
                             Fixture("bilevel_g4_minisblack.tif"), Fixture("bilevel_lsb2msb.tif")}) {
        SCOPED_TRACE(path);
        int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
        ASSERT_EQ(Sprite_PreLoad(U16(path).c_str(), &size, &w, &h, &mode, &resolution, 0), nullptr);
        EXPECT_EQ(mode, kSpriteMode1Bit);
        AreaBlock block(size + 8);
        ASSERT_EQ(Sprite_Load(block.area(), U16(path).c_str(), 0), nullptr);
        EXPECT_EQ(DifferencesFromLibtiff(block, path), 0u);
    }
}

// A one-bit page is decoded straight into the rows, with nothing cleared first (a group 4 row imaged there
// in the sprite's order, any other turned round there): a smaller page read into an area whose last page
// was ink all over keeps none of it, in its pixels, its padding or the bits past its width (77 pixels: a
// whole word and a part byte in each row), whichever way round its file is.
TEST_F(PictureLoadingTest, ASmallerPageReadIntoAUsedAreaKeepsNothingOfTheLastOne) {
    const std::string page = std::string(TESSARELLE_SOURCE_DIR) + "/samples/page.tif";
    int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
    ASSERT_EQ(Sprite_PreLoad(U16(page).c_str(), &size, &w, &h, &mode, &resolution, 0), nullptr);
    const int32_t capacity = size + 8;
    AreaBlock block(capacity);
    ASSERT_EQ(Sprite_Load(block.area(), U16(page).c_str(), 0), nullptr);
    // Rows of ink, rows of white (whole words of either), then a pattern that ends on the last pixel.
    auto pattern = [](uint32_t x, uint32_t y) {
        return y < 5 || (y >= 10 && ((x * 3 + y * 5) % 11 < 4 || x == 76));
    };
    for (uint16_t compression : {COMPRESSION_CCITTFAX4, COMPRESSION_PACKBITS}) {
        for (uint16_t photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}) {
            SCOPED_TRACE(testing::Message()
                         << "compression " << compression << ", photometric " << photometric);
            const std::string small =
                At("small" + std::to_string(compression) + "_" + std::to_string(photometric) + ".tif");
            WriteBilevelTiff(small, 77, 50, compression, photometric, 16, pattern);
            std::memset(block.pixels(), 0xFF, static_cast<size_t>(block.area()->sprite.next));
            block.area()->size = capacity;  // as a caller that reuses its area stores it again
            ASSERT_EQ(Sprite_Load(block.area(), U16(small).c_str(), 0), nullptr);
            EXPECT_EQ(block.area()->sprite.width, 2);  // 12 bytes a row
            EXPECT_EQ(DifferencesFromLibtiff(block, small), 0u);
        }
    }
    // And the large page read again over the small one is the page it was.
    block.area()->size = capacity;
    ASSERT_EQ(Sprite_Load(block.area(), U16(page).c_str(), 0), nullptr);
    EXPECT_EQ(DifferencesFromLibtiff(block, page), 0u);
}

TEST_F(PictureLoadingTest, ThreePageTiffGivesThreePages) {
    struct Page {
        int32_t mode, width, height;
    };
    const Page kPages[] = {{kSpriteMode1Bit, 40, 30}, {kSpriteMode8Bit, 20, 10}, {kSpriteMode8Bit, 12, 8}};
    std::u16string path = U16(Fixture("three_pages.tif"));
    for (uint16_t page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        TiffPageIndex = page;
        int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
        ASSERT_EQ(Sprite_PreLoad(path.c_str(), &size, &w, &h, &mode, &resolution, 1), nullptr);
        EXPECT_EQ(w, kPages[page].width);
        EXPECT_EQ(h, kPages[page].height);
        AreaBlock block(size + kSpritePixelOffset);
        ASSERT_EQ(Sprite_Load(block.area(), path.c_str(), 0), nullptr);
        sprite_info info;
        ASSERT_EQ(Sprite_ReadInfo(block.area(), "scanned", &info), nullptr);
        EXPECT_EQ(info.mode, kPages[page].mode);
        EXPECT_EQ(info.width, kPages[page].width);
        EXPECT_EQ(info.height, kPages[page].height);
        if (page == 1) {
            EXPECT_EQ(block.row(3)[7], (7 * 12 + 3 * 5) % 256);  // grey, black is zero
        }
        if (page == 2) {
            // Colour becomes the mean of its three channels.
            EXPECT_EQ(block.row(5)[9], (9 * 20 + 5 * 30 + 14 * 10) / 3);
        }
    }
    TiffPageIndex = 3;
    AreaBlock block(4096);
    EXPECT_TRUE(HasKey(Sprite_Load(block.area(), path.c_str(), 0), "ER_tiffnotread"));
    int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
    EXPECT_TRUE(HasKey(Sprite_PreLoad(path.c_str(), &size, &w, &h, &mode, &resolution, 0), "ER_tiffnotread"));
}

// Scanners and picture converters write 16 bits a sample, grey or colour: such a picture loads as the
// 8-bit grey one, each sample taken to eight bits (a colour's the mean of the three), and measures as 8
// bits deep.
TEST_F(PictureLoadingTest, SixteenBitTiffsLoadAsEightBitGrey) {
    constexpr uint32_t kWidth = 9, kHeight = 5;
    const auto sample = [](uint32_t x, uint32_t y, uint32_t channel) {
        return uint16_t(((x * 23 + y * 41 + channel * 60) % 256) << 8 | (x * 7 + y) % 256);
    };
    for (const uint16_t samples : {uint16_t{1}, uint16_t{3}}) {
        SCOPED_TRACE(samples);
        TIFF* tiff = TIFFOpen(At("wide.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
        std::vector<uint16_t> row(kWidth * samples);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                for (uint32_t c = 0; c < samples; ++c) {
                    row[x * samples + c] = sample(x, y, c);
                }
            }
            ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
        }
        TIFFClose(tiff);

        int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
        ASSERT_EQ(Sprite_PreLoad(At16("wide.tif").c_str(), &size, &w, &h, &mode, &resolution, 1), nullptr);
        EXPECT_EQ(mode, 8);  // bits a pixel
        EXPECT_EQ(w, int32_t(kWidth));
        EXPECT_EQ(h, int32_t(kHeight));
        AreaBlock block(size + kSpritePixelOffset);
        ASSERT_EQ(Sprite_Load(block.area(), At16("wide.tif").c_str(), 0), nullptr);
        sprite_info info;
        ASSERT_EQ(Sprite_ReadInfo(block.area(), "scanned", &info), nullptr);
        EXPECT_EQ(info.mode, kSpriteMode8Bit);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                // libtiff rounds each sample to eight bits rather than cutting it.
                double grey = 0;
                for (uint32_t c = 0; c < 3; ++c) {
                    grey += sample(x, y, samples == 1 ? 0 : c) / 257.0;
                }
                ASSERT_NEAR(block.row(int32_t(y))[x], grey / 3, 1.0) << x << "," << y;
            }
        }
    }
}

TEST_F(PictureLoadingTest, TiffResolutionFollowsItsUnit) {
    struct Case {
        const char* fixture;
        int32_t resolution;
    };
    for (const Case& c :
         {Case{"res_cm.tif", 299}, Case{"res_none.tif", 200}, Case{"bilevel_g4_minisblack.tif", 300}}) {
        SCOPED_TRACE(c.fixture);
        int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
        ASSERT_EQ(Sprite_PreLoad(U16(Fixture(c.fixture)).c_str(), &size, &w, &h, &mode, &resolution, 0),
                  nullptr);
        EXPECT_EQ(resolution, c.resolution);
    }
    // A page rendered from a PDF file has the resolution it was rendered at.
    ScanSettings.resolution = 150;
    picture_test::WriteBytes(At("page.pdf.tif"), picture_test::ReadBytes(Fixture("res_cm.tif")));
    int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
    ASSERT_EQ(Sprite_PreLoad(At16("page.pdf.tif").c_str(), &size, &w, &h, &mode, &resolution, 0), nullptr);
    EXPECT_EQ(resolution, 150);
}

// A JPEG file's resolution is the one taken for its kind, whatever the file says or is named; a TIFF or
// BMP file's is its own, or the one taken for a file that gives none.
TEST_F(PictureLoadingTest, OnlyAJpegFilesResolutionIsAssumed) {
    picture_test::WriteBytes(At("jpeg.tif"), picture_test::ReadBytes(Fixture("plain.jpg")));
    struct Case {
        std::string path;
        bool assumed;
    };
    for (const Case& c : {Case{Fixture("plain.jpg"), true}, Case{At("jpeg.tif"), true},
                          Case{Fixture("res_cm.tif"), false}, Case{Fixture("res_none.tif"), false},
                          Case{Fixture("bw_pil.bmp"), false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Sprite_ResolutionAssumed(U16(c.path).c_str()), c.assumed);
    }
    EXPECT_FALSE(Sprite_ResolutionAssumed(nullptr));
}

TEST_F(PictureLoadingTest, TiffThatDoesNotFitOrDoesNotOpen) {
    int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
    std::u16string path = U16(Fixture("bilevel_g4_minisblack.tif"));
    ASSERT_EQ(Sprite_PreLoad(path.c_str(), &size, &w, &h, &mode, &resolution, 1), nullptr);
    AreaBlock small(size + kSpritePixelOffset - 1);
    EXPECT_TRUE(HasKey(Sprite_Load(small.area(), path.c_str(), 0), "ER_bitmapnomem"));
    AreaBlock block(size + kSpritePixelOffset);
    EXPECT_EQ(Sprite_Load(block.area(), path.c_str(), 0), nullptr);
    picture_test::WriteBytes(At("bad.tif"), "II*\0garbage");
    EXPECT_TRUE(HasKey(Sprite_Load(block.area(), At16("bad.tif").c_str(), 0), "ER_tiffnotread"));
    EXPECT_TRUE(HasKey(Sprite_PreLoad(At16("bad.tif").c_str(), &size, &w, &h, &mode, &resolution, 0),
                       "ER_tiffnotread"));
    // What is not a plain file is left to libtiff to open, and refused all the same.
    std::filesystem::create_symlink("/dev/zero", At("zero.tif"));
    EXPECT_TRUE(HasKey(Sprite_Load(block.area(), At16("zero.tif").c_str(), 0), "ER_tiffnotread"));
    EXPECT_TRUE(HasKey(Sprite_PreLoad(At16("zero.tif").c_str(), &size, &w, &h, &mode, &resolution, 0),
                       "ER_tiffnotread"));
}

// Small files are read whole into memory before libtiff sees them; measuring a larger one leaves the
// reading to libtiff, and both ways must give the same picture.
TEST_F(PictureLoadingTest, ATiffTooLargeToMeasureFromMemoryMeasuresAndLoadsAllTheSame) {
    constexpr uint32_t kWidth = 1100, kHeight = 1000;  // 1.1 MB of uncompressed grey
    const std::string path = At("large.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 150.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0f);
    std::vector<uint8_t> row(kWidth);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            row[x] = static_cast<uint8_t>(x + 3 * y);
        }
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
    }
    TIFFClose(tiff);
    ASSERT_GT(std::filesystem::file_size(path), 1u << 20);

    int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
    ASSERT_EQ(Sprite_PreLoad(U16(path).c_str(), &size, &w, &h, &mode, &resolution, 1), nullptr);
    EXPECT_EQ(w, int32_t(kWidth));
    EXPECT_EQ(h, int32_t(kHeight));
    EXPECT_EQ(mode, 8);
    EXPECT_EQ(resolution, 150);
    AreaBlock block(size + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(block.area(), U16(path).c_str(), 0), nullptr);
    size_t differences = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            differences += block.row(static_cast<int>(y))[x] != static_cast<uint8_t>(x + 3 * y);
        }
    }
    EXPECT_EQ(differences, 0u);
}

// A picture's size as its header claims it is checked against the bytes the file holds before a caller
// takes memory for it: a 98-byte BMP claiming a width of 1,073,741,845 pixels is refused by the measure,
// as is a picture whose rows end before the file does; the loader refuses them too, and run-length coded
// rows, which read as plain rows would be noise.
TEST_F(PictureLoadingTest, BmpSizesClaimedBeyondTheFileAreRefusedBeforeMemoryIsTaken) {
    std::string row("\x00\x00\x00\x00", 4);
    std::string claim =
        MakeBmp(1073741845, 9, 1, {0xFFFFFF, 0}, {row, row, row, row, row, row, row, row, row});
    claim.resize(98);
    const std::string good = MakeBmp(20, 3, 1, {0xFFFFFF, 0}, {row, row, row});
    struct Case {
        const char* name;
        std::string bytes;
        const char* measureKey;  // null: measured
        const char* loadKey;     // null: loaded
    };
    const Case cases[] = {
        {"claim.bmp", claim, "ER_bitmapnotread", "ER_bitmapnomem"},
        {"short.bmp", good.substr(0, good.size() - 1), "ER_bitmapnotread", "ER_bitmapnotread"},
        {"good.bmp", good, nullptr, nullptr},
        {"rle.bmp", MakeBmp(4, 3, 8, std::vector<uint32_t>(256, 0), {row, row, row}, 3780, 1),
         "ER_badbitmapfile3", "ER_badbitmapfile3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picture_test::WriteBytes(At(c.name), c.bytes);
        int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
        const sprite_error* measured =
            Sprite_PreLoad(At16(c.name).c_str(), &size, &width, &height, &mode, &resolution, 0);
        if (c.measureKey == nullptr) {
            EXPECT_EQ(measured, nullptr);
        } else {
            EXPECT_TRUE(HasKey(measured, c.measureKey));
        }
        AreaBlock block(64 + kSpritePixelOffset);
        const sprite_error* loaded = Sprite_Load(block.area(), At16(c.name).c_str(), 0);
        if (c.loadKey == nullptr) {
            EXPECT_EQ(loaded, nullptr);
        } else {
            EXPECT_TRUE(HasKey(loaded, c.loadKey));
        }
    }
}

// The raw strips of a TIFF copied into a new file with the same picture tags, strip `changed` passed
// through change first: damage made where a reader meets it, in a file whose directory is sound.
void CopyTiffChangingStrip(const std::string& from, const std::string& to, uint32_t changed,
                           const std::function<void(std::string*)>& change) {
    TIFF* in = TIFFOpen(from.c_str(), "r");
    ASSERT_NE(in, nullptr);
    TIFF* out = TIFFOpen(to.c_str(), "w");
    ASSERT_NE(out, nullptr);
    uint32_t width = 0, length = 0, rowsPerStrip = 0;
    uint16_t bits = 0, samples = 0, compression = 0, photometric = 0;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(in, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, length);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    for (uint32_t strip = 0; strip < TIFFNumberOfStrips(in); ++strip) {
        std::string raw(static_cast<size_t>(TIFFRawStripSize(in, strip)), '\0');
        ASSERT_EQ(TIFFReadRawStrip(in, strip, raw.data(), static_cast<tmsize_t>(raw.size())),
                  static_cast<tmsize_t>(raw.size()));
        if (strip == changed) {
            change(&raw);
        }
        ASSERT_EQ(TIFFWriteRawStrip(out, strip, raw.data(), static_cast<tmsize_t>(raw.size())),
                  static_cast<tmsize_t>(raw.size()));
    }
    TIFFClose(out);
    TIFFClose(in);
}

// A grey LZW picture of libtiff's own writing, in strips of 10 rows.
void WriteGreyLzwTiff(const std::string& path, uint32_t width, uint32_t height) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 10);
    std::vector<uint8_t> row(width);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            row[x] = static_cast<uint8_t>((x * 7 + y * 3) % 251);
        }
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
    }
    TIFFClose(tiff);
}

// libtiff's RGBA reader goes on past a strip it cannot decode and leaves its pixels blank, and its fax
// decoder makes white rows of a strip whose data runs out: both pictures are damaged and refused by key.
// A picture libtiff reads with warnings only (an unknown tag) still loads.
TEST_F(PictureLoadingTest, TiffsWhoseStripsDoNotDecodeAreRefused) {
    WriteGreyLzwTiff(At("grey.tif"), 120, 40);
    WriteBilevelTiff(At("fax.tif"), 200, 48, COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, 8,
                     [](uint32_t x, uint32_t y) { return (x / 9 + y / 5) % 2 == 0; });
    auto garbage = [](std::string* raw) { std::fill(raw->begin(), raw->end(), '\xFF'); };
    auto halve = [](std::string* raw) { raw->resize(raw->size() / 2); };
    auto keep = [](std::string*) {};
    struct Case {
        const char* name;
        const char* source;
        uint32_t strip;
        std::function<void(std::string*)> change;
        bool loads;
    };
    const Case cases[] = {
        {"grey whole", "grey.tif", 0, keep, true},
        {"grey strip of garbage", "grey.tif", 0, garbage, false},
        {"grey strip cut short", "grey.tif", 3, halve, false},
        {"fax whole", "fax.tif", 0, keep, true},
        {"fax strip cut short", "fax.tif", 5, halve, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyTiffChangingStrip(At(c.source), At("copy.tif"), c.strip, c.change);
        int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
        ASSERT_EQ(Sprite_PreLoad(At16("copy.tif").c_str(), &size, &w, &h, &mode, &resolution, 0), nullptr);
        AreaBlock block(size + 8);
        const sprite_error* error = Sprite_Load(block.area(), At16("copy.tif").c_str(), 0);
        if (c.loads) {
            EXPECT_EQ(error, nullptr);
        } else {
            EXPECT_TRUE(HasKey(error, "ER_tiffnotread"));
        }
    }

    // An unknown tag is a warning only.
    static const TIFFFieldInfo kPrivate[] = {
        {65000, 1, 1, TIFF_LONG, FIELD_CUSTOM, 1, 0, const_cast<char*>("Private")}};
    TIFF* tiff = TIFFOpen(At("private.tif").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    ASSERT_EQ(TIFFMergeFieldInfo(tiff, kPrivate, 1), 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 16u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4u);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, 65000, 7u);
    std::vector<uint8_t> row(16, 200);
    for (uint32_t y = 0; y < 4; ++y) {
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
    }
    TIFFClose(tiff);
    AreaBlock block(16 * 4 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(block.area(), At16("private.tif").c_str(), 0), nullptr);
    EXPECT_EQ(block.row(3)[15], 200);
}

// A TIFF's claimed size is checked against its bytes before memory is taken for it: its rows, as many
// as its compression could make of the file's bytes at most. A picture that really packs that well
// (a white page in LZW) is measured as usual.
TEST_F(PictureLoadingTest, TiffSizesClaimedBeyondWhatTheFileCanHoldAreRefused) {
    struct Case {
        const char* name;
        uint16_t compression;
        uint32_t width, length;
        bool measured;
    };
    const Case cases[] = {{"uncompressed claim", COMPRESSION_NONE, 40000, 40000, false},
                          {"lzw claim", COMPRESSION_LZW, 40000, 40000, false},
                          {"fax claim", COMPRESSION_CCITTFAX4, 2000, 40000, false},
                          {"fax row wider than any page", COMPRESSION_CCITTFAX4, 520093695, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIFF* tiff = TIFFOpen(At("claim.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        const bool fax = c.compression == COMPRESSION_CCITTFAX4;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, c.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, c.length);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, fax ? 1 : 8);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, c.compression);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, c.length);
        const std::string raw(100, '\x80');
        ASSERT_EQ(TIFFWriteRawStrip(tiff, 0, const_cast<char*>(raw.data()), 100), 100);
        TIFFClose(tiff);
        int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
        EXPECT_TRUE(HasKey(Sprite_PreLoad(At16("claim.tif").c_str(), &size, &w, &h, &mode, &resolution, 0),
                           "ER_tiffnotread"));
        AreaBlock block(64 + kSpritePixelOffset);
        EXPECT_TRUE(HasKey(Sprite_Load(block.area(), At16("claim.tif").c_str(), 0), "ER_tiffnotread"));
    }
    // Found by the TIFF fuzz target: 476 bytes of group 4 claiming rows of 520,093,695 pixels, whose
    // decoding asked libtiff for 8 GB of runs.
    const std::u16string found = U16(Fixture("fuzz_wide_fax.tif"));
    {
        int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
        EXPECT_TRUE(
            HasKey(Sprite_PreLoad(found.c_str(), &size, &w, &h, &mode, &resolution, 0), "ER_tiffnotread"));
    }
    AreaBlock small(64 + kSpritePixelOffset);
    EXPECT_TRUE(HasKey(Sprite_Load(small.area(), found.c_str(), 0), "ER_tiffnotread"));
    // A white page 2,000 x 3,000 in LZW packs more than a hundred to one, and is measured.
    TIFF* tiff = TIFFOpen(At("white.tif").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2000u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 3000u);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 3000u);
    std::vector<uint8_t> white(2000, 255);
    for (uint32_t y = 0; y < 3000; ++y) {
        ASSERT_EQ(TIFFWriteScanline(tiff, white.data(), y, 0), 1);
    }
    TIFFClose(tiff);
    ASSERT_LT(std::filesystem::file_size(At("white.tif")), 2000u * 3000u / 100);
    int32_t size = 0, w = 0, h = 0, mode = 0, resolution = 0;
    EXPECT_EQ(Sprite_PreLoad(At16("white.tif").c_str(), &size, &w, &h, &mode, &resolution, 1), nullptr);
    EXPECT_EQ(w, 2000);
}

}  // namespace
