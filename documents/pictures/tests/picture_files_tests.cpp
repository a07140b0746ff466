// Writing sprite areas as BMP, TIFF and PICT files: each written file is read back (by the program's own
// loader where it reads that kind, and by tiffinfo and ImageMagick as outside readers), its header is
// checked where the layout is fixed, and failed writes keep the earlier file and name their key.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/pictures/picture_files.h"
#include "documents/tests/picture_test_support.h"

namespace {

using picture_test::AreaBlock;
using picture_test::HasKey;
using picture_test::ReadBytes;
using picture_test::RunTool;

// Fills sprites with a repeatable byte pattern, hands them to the BMP, TIFF and PICT writers, and
// compares the pixels that come back with the pattern. PatternSprite makes the input, PixelOf
// turns the packed layouts into single values, and ExpectSamePixels compares two sprites through
// it; the table kModes runs one mode of each depth through most tests. The writers answer null on
// success and otherwise an error whose key the tests check. Reading back by the program alone
// would miss a mistake made alike in writer and loader, so other readers get the same files.
class PictureFilesTest : public picture_test::PictureTest {};

// Passed to RunTool as the program word, like tiffinfo, so the command has to be installed under
// this name for the tests that use it.
constexpr const char* kImageMagick = "convert-im6.q16";

// A sprite with every byte drawn from a fixed sequence, so that no row, bit or nibble repeats another.
std::unique_ptr<AreaBlock> PatternSprite(int32_t mode, int32_t width, int32_t height) {
    // Four bytes a pixel is enough for the deepest mode and also for narrow rows padded to whole
    // words: 21 one-bit pixels need 4 bytes a row and get 84.
    auto block = std::make_unique<AreaBlock>(width * 4 * height + kSpritePixelOffset + 64);
    EXPECT_EQ(Sprite_Create(block->area(), "picture", width, height, mode), nullptr);
    // Adding the mode gives each mode its own sequence, yet the same one in every run, so a
    // failure can be repeated.
    uint32_t seed = 12345u + static_cast<uint32_t>(mode);
    // Any padding at the row ends is filled too, so a writer that mistakes padding for pixels, or
    // relies on its being zero, has something to trip over.
    for (int32_t i = 0; i < block->area()->sprite.next; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes the byte from bits 16 to 23, because the low bits of such a generator repeat after
        // very few steps.
        block->pixels()[i] = static_cast<uint8_t>(seed >> 16);
    }
    return block;
}

// Value of pixel (x, y) of a sprite of 1, 4, 8 bits, or one channel c of a colour pixel.
int PixelOf(AreaBlock& block, int bits, int x, int y, int c = 0) {
    const uint8_t* row = block.row(y);
    switch (bits) {
        case 1:
            // The leftmost pixel is the lowest bit of its byte: pixel 9 is bit 1 of byte 1. BMP
            // has it the other way round, so the writer must turn the bits.
            return (row[x / 8] >> (x % 8)) & 1;
        case 4:
            // Even pixels lie in the high half of the byte, odd ones in the low half.
            return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF;
        case 8:
            return row[x];
        case 24:
            // The colour bytes lie blue, green, red, so c is 0 for blue and 2 for red.
            return row[x * 3 + c];
        default:
            return row[x * 4 + c];
    }
}

struct ModeCase {
    int32_t mode;
    int bits;
    int32_t width;  // chosen so that the width reads back exactly from the sprite header
};
// Rows are 21 bits, 44 bits, 13, 15 and 12 bytes long. All but the last end short of a four-byte
// boundary, so padding is exercised as well as pixels.
const ModeCase kModes[] = {{18, 1, 21}, {20, 4, 11}, {21, 8, 13}, {24, 24, 5}, {32, 32, 3}};
constexpr int32_t kHeight = 6;

void ExpectSamePixels(AreaBlock& written, AreaBlock& read, const ModeCase& c) {
    // Colour is compared in three channels for 32-bit pixels too; their fourth byte is left out.
    int channels = c.bits >= 24 ? 3 : 1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < c.width; ++x) {
            for (int ch = 0; ch < channels; ++ch) {
                // A mismatch ends this helper at the first wrong pixel, which keeps the output
                // short, but the calling test goes on.
                ASSERT_EQ(PixelOf(read, c.bits, x, y, ch), PixelOf(written, c.bits, x, y, ch))
                    << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(PictureFilesTest, BmpOfEveryModeReadsBackAsTheSamePixels) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        auto sprite = PatternSprite(c.mode, c.width, kHeight);
        std::u16string path = At16("m" + std::to_string(c.mode) + ".bmp");
        ASSERT_EQ(Sprite_Save(sprite->area(), path.c_str()), nullptr);
        // Sized for the pixels and the sprite header alone, with no spare bytes behind them.
        AreaBlock back(c.width * 4 * kHeight + kSpritePixelOffset);
        ASSERT_EQ(Sprite_Load(back.area(), path.c_str(), 1), nullptr);
        EXPECT_EQ(back.area()->sprite.mode, c.mode);
        ExpectSamePixels(*sprite, back, c);
    }
}

// A BMP file is created as a 'BMPf' of this program, so that a page image without an extension is known
// by its type; the TIFF writer's kind gives 'TIFF'.
TEST_F(PictureFilesTest, WrittenFilesCarryTheirTypeAndCreator) {
    auto sprite = PatternSprite(kSpriteMode1Bit, 21, kHeight);
    struct Case {
        const char* name;
        // Both writers share this signature, so one loop can serve them.
        sprite_error* (*write)(const sprite_areainfo*, const char16_t*);
        uint32_t type;
    };
    const Case cases[] = {{"Scan0001", Sprite_Save, FourCharCode("BMPf")},
                          {"Scan0002.tif", Sprite_SaveTiff, FourCharCode("TIFF")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = At16(c.name);
        ASSERT_EQ(c.write(sprite->area(), path.c_str()), nullptr);
        uint32_t type = 0, creator = 0;
        ASSERT_TRUE(File_GetType(path.c_str(), &type, &creator));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(creator, kAppSignature);
    }
}

TEST_F(PictureFilesTest, BmpHeaderLayoutByMode) {
    struct Case {
        int32_t mode, width;
        int bits;
        uint32_t offset, rowBytes;
    };
    // The pixel offset is 14 + 40 header bytes plus 4 for each palette entry: 54 + 8 = 62, 54 + 64
    // = 118, 54 + 1024 = 1078, and plain 54 without a palette. Rows are rounded up to 4 bytes: 11
    // four-bit pixels take 5.5 bytes and so 8, 5 pixels of 3 bytes take 15 and so 16.
    const Case kCases[] = {{18, 21, 1, 62, 4},
                           {20, 11, 4, 118, 8},
                           {21, 13, 8, 1078, 16},
                           {24, 5, 24, 54, 16},
                           {32, 3, 32, 54, 12}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        auto sprite = PatternSprite(c.mode, c.width, kHeight);
        ASSERT_EQ(Sprite_Save(sprite->area(), At16("h.bmp").c_str()), nullptr);
        std::string file = ReadBytes(At("h.bmp"));
        // Puts a number together with its low byte first. The cast to uint8_t comes before
        // widening, as a plain char above 127 could otherwise be extended with its sign.
        auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
                   uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
        };
        // Comes first and stops the test, so that the fixed positions read below are known to lie
        // inside the file.
        ASSERT_EQ(file.size(), c.offset + c.rowBytes * kHeight);
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(u32(2), file.size());
        EXPECT_EQ(u32(10), c.offset);
        EXPECT_EQ(u32(14), 40u);
        EXPECT_EQ(u32(18), uint32_t(c.width));
        // A positive height means that the bottom row is stored first.
        EXPECT_EQ(u32(22), uint32_t(kHeight));
        EXPECT_EQ(uint8_t(file[28]), c.bits);
        EXPECT_EQ(u32(30), 0u);
        // Pixels per metre: 96 an inch times 39.37 is 3780, the value for a sprite that is not the
        // shown page.
        EXPECT_EQ(u32(38), 3780u);
        if (c.bits == 1) {
            EXPECT_EQ(u32(54), 0x00FFFFFFu);  // white, then black
            EXPECT_EQ(u32(58), 0u);
        }
        if (c.bits == 4) {
            // Sixteen greys in steps of 0x11, from black at index 0 to white at index 15.
            EXPECT_EQ(u32(54), 0u);
            EXPECT_EQ(u32(58), 0x00111111u);
            EXPECT_EQ(u32(54 + 15 * 4), 0x00FFFFFFu);
        }
        if (c.bits == 8) {
            // The palette is the identity, so entry 200 is grey 200, which is C8 in each of its
            // three colour bytes.
            EXPECT_EQ(u32(54 + 200 * 4), 0x00C8C8C8u);
        }
    }
    // The shown page's picture carries the scan resolution.
    ScanSettings.resolution = 400;
    auto page = PatternSprite(18, 16, 2);
    PageSpriteArea = page->area();
    ASSERT_EQ(Sprite_Save(page->area(), At16("page.bmp").c_str()), nullptr);
    std::string file = ReadBytes(At("page.bmp"));
    // Pixels an inch times 39.37 inches a metre. The result is below 65536, so two bytes of the
    // field are enough.
    EXPECT_EQ(uint8_t(file[38]) | uint8_t(file[39]) << 8, static_cast<int>(400 * 39.37));
}

TEST_F(PictureFilesTest, OneBitBmpWritesBackTheRowsItWasLoadedFrom) {
    // 16 x 3, white then black, rows of 4 bytes with clear padding.
    std::string rows("\x81\x42\x00\x00\xFF\x00\x00\x00\x0F\xF0\x00\x00", 12);
    std::string head("BM", 2);
    // Appends a number with its low byte first, the order BMP uses.
    auto put32 = [](std::string* s, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    // 14 and 40 header bytes and 8 of palette make 62, the place where the pixels start; three
    // rows of 4 bytes make 12.
    put32(&head, 62 + 12);
    put32(&head, 0);
    put32(&head, 62);
    put32(&head, 40);
    put32(&head, 16);
    put32(&head, 3);
    // One plane and one bit a pixel, as two 16-bit numbers. The length is given because the text
    // contains zero bytes.
    head += std::string("\x01\x00\x01\x00", 4);
    // In order: no compression, image size 0, both resolutions, two colour counts of 0, then the
    // palette entries white and black.
    for (uint32_t v : {0u, 0u, 3780u, 3780u, 0u, 0u, 0x00FFFFFFu, 0u}) {
        put32(&head, v);
    }
    picture_test::WriteBytes(At("in.bmp"), head + rows);
    // Room for exactly the three rows, so the load has to manage without any extra space.
    AreaBlock block(12 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(block.area(), At16("in.bmp").c_str(), 0), nullptr);
    ASSERT_EQ(Sprite_Save(block.area(), At16("out.bmp").c_str()), nullptr);
    // Compares the headers as well, so the writer also has to leave the image size at 0 and keep
    // the padding clear.
    EXPECT_EQ(ReadBytes(At("out.bmp")), head + rows);
}

TEST_F(PictureFilesTest, SaveMemInvertsGreyAndColourRowsOnly) {
    auto grey = PatternSprite(21, 4, 2);
    // Sprite_SaveMem takes the pixels from a separate buffer, while the sprite supplies mode and
    // size. Two rows of 4 grey pixels make 8 bytes.
    std::vector<uint8_t> pixels(grey->pixels(), grey->pixels() + 8);
    ASSERT_EQ(Sprite_SaveMem(grey->area(), At16("g.bmp").c_str(), pixels.data()), nullptr);
    std::string file = ReadBytes(At("g.bmp"));
    ASSERT_EQ(file.size(), 1078u + 8);
    // Byte 4 is the start of the second, lower row, which comes first in the file. Greys are
    // inverted here, so a 0x10 would be written as 0xEF.
    EXPECT_EQ(uint8_t(file[1078]), uint8_t(~pixels[4]));  // bottom row first
    auto ink = PatternSprite(18, 8, 1);
    std::vector<uint8_t> inkPixels(ink->pixels(), ink->pixels() + 4);
    ASSERT_EQ(Sprite_SaveMem(ink->area(), At16("i.bmp").c_str(), inkPixels.data()), nullptr);
    // reverseEndian takes a pointer, so it is given a copy of the byte.
    uint8_t first = inkPixels[0];
    // Ink is not inverted; just the order of the bits is turned. A byte with only its leftmost
    // pixel set is 0x01 in the sprite and 0x80 in the file, at 62 behind the two-colour palette.
    EXPECT_EQ(uint8_t(ReadBytes(At("i.bmp"))[62]), *reverseEndian(&first));
}

TEST_F(PictureFilesTest, TiffReadsBackAndTiffinfoReadsEveryKind) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        auto sprite = PatternSprite(c.mode, c.width, kHeight);
        std::string name = "m" + std::to_string(c.mode) + ".tif";
        ASSERT_EQ(Sprite_SaveTiff(sprite->area(), At16(name).c_str()), nullptr);

        std::string report;
        // With -D tiffinfo also reads and decompresses the image data. Without it a file with
        // correct tags and broken strips would pass.
        ASSERT_EQ(RunTool({"tiffinfo", "-D", At(name)}, At("tiffinfo.txt"), &report), 0) << report;
        // Leaves out the first letter so that the word is found with a capital or without; the
        // next check does the same.
        EXPECT_EQ(report.find("rror"), std::string::npos) << report;
        EXPECT_EQ(report.find("arning"), std::string::npos) << report;
        EXPECT_NE(report.find(c.bits == 1 ? "CCITT RLE" : "PackBits"), std::string::npos) << report;
        EXPECT_NE(report.find("300, 300 pixels/inch"), std::string::npos) << report;

        // The program's own loader checks the modes up to 8 bits; colour files are read through
        // libtiff further down.
        if (c.bits <= 8) {
            // Ink bits are white-is-zero, greys (0 black) black-is-zero.
            EXPECT_NE(report.find(c.bits == 1 ? "min-is-white" : "min-is-black"), std::string::npos)
                << report;
            AreaBlock back(c.width * 4 * kHeight + kSpritePixelOffset);
            ASSERT_EQ(Sprite_Load(back.area(), At16(name).c_str(), 0), nullptr);
            EXPECT_EQ(back.area()->sprite.mode, c.mode);
            ExpectSamePixels(*sprite, back, c);
            continue;
        }
        // Colour: three 8-bit samples, red first.
        EXPECT_NE(report.find("RGB color"), std::string::npos) << report;
        EXPECT_NE(report.find("Samples/Pixel: 3"), std::string::npos) << report;
        TIFF* tiff = TIFFOpen(At(name).c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        std::vector<uint32_t> raster(size_t(c.width) * kHeight);
        // Asks for the top row first. The plain call of libtiff puts the bottom row first, and the
        // rows would then have to be turned over before comparing.
        ASSERT_EQ(TIFFReadRGBAImageOriented(tiff, c.width, kHeight, raster.data(), ORIENTATION_TOPLEFT, 0),
                  1);
        TIFFClose(tiff);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < c.width; ++x) {
                uint32_t p = raster[size_t(y) * c.width + x];
                // Channel 0 of the sprite is blue, so the writer has to swap red and blue on the
                // way to a file that stores red first.
                ASSERT_EQ(int(TIFFGetB(p)), PixelOf(*sprite, c.bits, x, y, 0));
                ASSERT_EQ(int(TIFFGetG(p)), PixelOf(*sprite, c.bits, x, y, 1));
                ASSERT_EQ(int(TIFFGetR(p)), PixelOf(*sprite, c.bits, x, y, 2));
            }
        }
    }
}

// ImageMagick's reading of a file as 8-bit greys (or red, green, blue), row by row.
std::string ReadWithImageMagick(const std::string& path, const char* format, const std::string& output) {
    std::string log;
    // The gray: and rgb: prefixes make ImageMagick write bare samples without any header, so that
    // a position in the output follows from x and y alone.
    int status = RunTool({kImageMagick, path, "-depth", "8", std::string(format) + ":" + output},
                         output + ".log", &log);
    // Does not stop on failure; the size check of the caller then ends the test, with the tool's
    // log already shown.
    EXPECT_EQ(status, 0) << log;
    return ReadBytes(output);
}

TEST_F(PictureFilesTest, BmpOpensInAnotherReader) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        auto sprite = PatternSprite(c.mode, c.width, kHeight);
        ASSERT_EQ(Sprite_Save(sprite->area(), At16("other.bmp").c_str()), nullptr);
        bool colour = c.bits >= 24;
        std::string pixels = ReadWithImageMagick(At("other.bmp"), colour ? "rgb" : "gray", At("other.raw"));
        int channels = colour ? 3 : 1;
        ASSERT_EQ(pixels.size(), size_t(c.width) * kHeight * channels);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // For example pixel 2 of row 1 at width 5 in colour: (1 * 5 + 2) * 3 = 21.
                size_t at = (size_t(y) * c.width + x) * channels;
                int v = PixelOf(*sprite, c.bits, x, y);
                if (c.bits == 1) {
                    // A set bit is ink and has to come out black.
                    ASSERT_EQ(uint8_t(pixels[at]), v ? 0 : 255) << x << "," << y;
                } else if (c.bits == 4) {
                    // Spreads 0 to 15 over 0 to 255, as the palette does: 5 becomes 85, 15 becomes
                    // 255.
                    ASSERT_EQ(uint8_t(pixels[at]), 17 * v) << x << "," << y;
                } else if (c.bits == 8) {
                    ASSERT_EQ(uint8_t(pixels[at]), v) << x << "," << y;
                } else {
                    for (int ch = 0; ch < 3; ++ch) {
                        // The output starts with red and the sprite with blue, so the channel
                        // index runs backwards.
                        ASSERT_EQ(uint8_t(pixels[at + ch]), PixelOf(*sprite, c.bits, x, y, 2 - ch));
                    }
                }
            }
        }
    }
}

TEST_F(PictureFilesTest, TiffOpensInAnotherReaderAsThePictureNotItsNegative) {
    // A grey sprite holds 0 as black; ImageMagick must see the same greys, and ink bits as black.
    for (const ModeCase& c : kModes) {
        // The comparison is made in greys, so the colour modes are left out.
        if (c.bits > 8) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        auto sprite = PatternSprite(c.mode, c.width, kHeight);
        ASSERT_EQ(Sprite_SaveTiff(sprite->area(), At16("other.tif").c_str()), nullptr);
        std::string pixels = ReadWithImageMagick(At("other.tif"), "gray", At("other.raw"));
        ASSERT_EQ(pixels.size(), size_t(c.width) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < c.width; ++x) {
                int v = PixelOf(*sprite, c.bits, x, y);
                // Ink comes out as 0 on 255, a four-bit value is multiplied by 17, and an
                // eight-bit value stays as it is. A wrong white-is-zero or black-is-zero mark
                // would turn all of these round.
                int expected = c.bits == 1 ? (v ? 0 : 255) : c.bits == 4 ? 17 * v : v;
                ASSERT_EQ(uint8_t(pixels[size_t(y) * c.width + x]), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(PictureFilesTest, GreyTiffsMarkedWhiteIsZeroByEarlierVersionsStillLoadUnchanged) {
    // Earlier versions wrote the sprite's own greys (0 black) marked white-is-zero; stored grey copies of
    // pages are such files and must keep loading as they were written.
    struct Case {
        int bits;
        int32_t mode, width;
    };
    for (const Case c : {Case{8, 21, 13}, Case{4, 20, 11}}) {
        SCOPED_TRACE(c.bits);
        auto sprite = PatternSprite(c.mode, c.width, kHeight);
        TIFF* tiff = TIFFOpen(At("old.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(c.width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, c.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        // The mark contradicts the data on purpose: the rows hold 0 for black. A loader that
        // followed the mark would invert the picture, and the comparison below would fail.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(kHeight));
        for (int y = 0; y < kHeight; ++y) {
            ASSERT_EQ(TIFFWriteScanline(tiff, sprite->row(y), uint32_t(y), 0), 1);
        }
        // Closing writes out the strip and the directory, so it has to come before the load.
        TIFFClose(tiff);
        AreaBlock back(c.width * 4 * kHeight + kSpritePixelOffset);
        ASSERT_EQ(Sprite_Load(back.area(), At16("old.tif").c_str(), 0), nullptr);
        // The fields of ModeCase are in another order than those of the local Case, mode before
        // bits.
        ExpectSamePixels(*sprite, back, ModeCase{c.mode, c.bits, c.width});
    }
}

TEST_F(PictureFilesTest, PictIsAVersionTwoPictureOfTheSprite) {
    // Narrow pictures go unpacked, wider ones packed with one- and two-byte row counts.
    struct Case {
        int32_t mode, width;
        int bits;
    };
    // A row under 8 bytes goes unpacked, as for 21 ink pixels. 700 ink pixels take 88 bytes and
    // one-byte counts; 2100 ink pixels or 300 greys take more than 250 bytes and two-byte counts.
    // Modes 25, 27 and 28 repeat depths under other mode numbers.
    const Case kCases[] = {{18, 21, 1}, {18, 700, 1}, {25, 2100, 1}, {20, 11, 4},
                           {27, 40, 4}, {21, 13, 8},  {28, 300, 8}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " width " << c.width);
        auto sprite = PatternSprite(c.mode, c.width, kHeight);
        ASSERT_EQ(Sprite_SavePict(sprite->area(), At16("p.pict").c_str()), nullptr);
        std::string file = ReadBytes(At("p.pict"));
        // A PICT file opens with 512 bytes that are not part of the picture, so the picture proper
        // begins behind them. The check also keeps the fixed positions below inside the file.
        ASSERT_GT(file.size(), 512u + 40);
        EXPECT_EQ(file.substr(0, 22), "Produced by Tessarelle");
        EXPECT_EQ(file[22], '\0');
        std::string picture = file.substr(512);
        // The size field has 16 bits, high byte first, so for a larger picture it holds just the
        // low part of the size.
        EXPECT_EQ((uint8_t(picture[0]) << 8 | uint8_t(picture[1])), int(picture.size() & 0xFFFF));
        // Behind the 2 bytes of size and 8 of frame come the version opcode 0x0011 and 0x02FF,
        // which mark a version 2 picture.
        EXPECT_EQ(picture.substr(10, 4), std::string("\x00\x11\x02\xFF", 4));
        // The opcode 0x00FF ends the picture; nothing may follow it.
        EXPECT_EQ(picture.substr(picture.size() - 2), std::string("\x00\xFF", 2));

        std::string pixels = ReadWithImageMagick(At("p.pict"), "gray", At("p.raw"));
        ASSERT_EQ(pixels.size(), size_t(c.width) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < c.width; ++x) {
                int v = PixelOf(*sprite, c.bits, x, y);
                int expected = c.bits == 1 ? (v ? 0 : 255) : c.bits == 4 ? 17 * v : v;
                ASSERT_EQ(uint8_t(pixels[size_t(y) * c.width + x]), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(PictureFilesTest, WritersRefuseWhatTheyCannotWrite) {
    auto colour = PatternSprite(24, 4, 2);
    EXPECT_TRUE(HasKey(Sprite_SavePict(colour->area(), At16("c.pict").c_str()), "ER_badscreenmode"));
    auto odd = PatternSprite(21, 4, 2);
    // The mode is changed after creation, so the sprite is otherwise sound and the refusal comes
    // from the mode alone.
    odd->area()->sprite.mode = 19;
    EXPECT_TRUE(HasKey(Sprite_Save(odd->area(), At16("o.bmp").c_str()), "ER_badscreenmode"));
    EXPECT_TRUE(HasKey(Sprite_SaveTiff(odd->area(), At16("o.tif").c_str()), "ER_badscreenmode"));
    EXPECT_TRUE(HasKey(Sprite_SavePict(odd->area(), At16("o.pict").c_str()), "ER_badscreenmode"));
    EXPECT_TRUE(HasKey(Sprite_Save(nullptr, At16("n.bmp").c_str()), "ER_spritenotfound"));
    EXPECT_TRUE(HasKey(Sprite_SaveTiff(nullptr, At16("n.tif").c_str()), "ER_spritenotfound"));
    EXPECT_TRUE(HasKey(Sprite_SavePict(nullptr, At16("n.pict").c_str()), "ER_spritenotfound"));

    // 16384 one-bit pixels are 2048 bytes, exactly one row.
    AreaBlock wide(2048 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Create(wide.area(), "wide", 16384, 1, 18), nullptr);
    EXPECT_TRUE(HasKey(Sprite_Save(wide.area(), At16("w.bmp").c_str()), "ER_bitmaptoowide"));
    // 16383 pixels still take a row of 2048 bytes, yet they are accepted: the limit counts pixels,
    // not bytes.
    ASSERT_EQ(Sprite_Create(wide.area(), "wide", 16383, 1, 18), nullptr);
    EXPECT_EQ(Sprite_Save(wide.area(), At16("w.bmp").c_str()), nullptr);
    // One pixel a row still takes 4 bytes. The 40000 rows lie beyond 32767, the largest coordinate
    // a PICT frame can hold.
    AreaBlock tall(4 * 40000 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Create(tall.area(), "tall", 1, 40000, 18), nullptr);
    EXPECT_TRUE(HasKey(Sprite_SavePict(tall.area(), At16("t.pict").c_str()), "ER_pictnomem"));

    auto grey = PatternSprite(21, 4, 2);
    // The pixels are fine here; just the folder is missing, and all three writers have to name the
    // same key.
    for (auto write : {Sprite_Save, Sprite_SaveTiff, Sprite_SavePict}) {
        EXPECT_TRUE(HasKey(write(grey->area(), At16("no/such/folder/x").c_str()), "ER_filenotcreated"));
    }
    // Neither the refused save nor the successful one may leave a file of this name behind.
    EXPECT_FALSE(std::filesystem::exists(At("w.bmp.part")));
}

// A file size limit makes every write past it fail, as a full disc would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // leaves the write to fail with an error that the writer can report.
        old_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Lowers the soft limit and keeps the hard one, because a process without privileges could
        // not raise the hard limit again.
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old handler returns, so no write can meet the limit while
        // the signal is deadly again.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_{};
    sighandler_t old_;
};

TEST_F(PictureFilesTest, FailedWritesNameTheirKeyAndKeepTheEarlierFile) {
    // 300 x 200 greys are 60000 bytes of a pattern that PackBits can hardly shorten, so all three
    // formats run well past the limit of 4096.
    auto sprite = PatternSprite(21, 300, 200);
    struct Case {
        const char* name;
        sprite_error* (*write)(const sprite_areainfo*, const char16_t*);
        const char* key;
    };
    const Case kCases[] = {{"keep.bmp", Sprite_Save, "ER_bitmapnotsaved"},
                           {"keep.tif", Sprite_SaveTiff, "ER_tiffnotsaved"},
                           {"keep.pict", Sprite_SavePict, "ER_pictnotsaved"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A known earlier content shows whether the failed write touched the file.
        picture_test::WriteBytes(At(c.name), "the earlier file");
        sprite_error* error;
        {
            // The limit holds for the whole process, so it is confined to the one call; the checks
            // and the test's own output run without it.
            FileSizeLimit limit(4096);
            error = c.write(sprite->area(), At16(c.name).c_str());
        }
        EXPECT_TRUE(HasKey(error, c.key));
        // The earlier bytes survive only if the writer leaves the target alone until the new file
        // is complete.
        EXPECT_EQ(ReadBytes(At(c.name)), "the earlier file");
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 3u);  // no half-written file is left beside them
}

}  // namespace
