// JPEG reading: grey output of grey, colour and CMYK files, every Exif orientation in both byte orders,
// damaged Exif blocks, truncated files, and the measuring and loading of turned pictures into sprite areas.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "documents/pictures/jpeg_reading.h"
#include "documents/pictures/sprite_area.h"
#include "documents/tests/jpeg_test_encoder.h"
#include "documents/tests/picture_test_support.h"

namespace {

constexpr const char* kImageMagick = "convert-im6.q16";

using picture_test::AreaBlock;
using picture_test::EncodeGrey;
using picture_test::Fixture;
using picture_test::HasKey;
using picture_test::U16;

struct ExifEntry {
    unsigned tag, type;
    uint32_t count;
    unsigned value;
};

// An APP1 Exif marker with one IFD, in either byte order, put right behind the start-of-image marker.
std::string WithExif(const std::string& jpeg, bool bigEndian, const std::vector<ExifEntry>& entries,
                     uint32_t ifdOffset = 8) {
    std::string tiff;
    auto put16 = [&](unsigned v) {
        char a = static_cast<char>(v & 0xFF), b = static_cast<char>((v >> 8) & 0xFF);
        tiff += bigEndian ? std::string{b, a} : std::string{a, b};
    };
    auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    tiff += bigEndian ? "MM" : "II";
    put16(42);
    put32(ifdOffset);
    put16(static_cast<unsigned>(entries.size()));
    for (const ExifEntry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        put16(e.value);
        put16(0);
    }
    put32(0);
    std::string data = std::string("Exif\0\0", 6) + tiff;
    size_t length = data.size() + 2;
    std::string marker = {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    return jpeg.substr(0, 2) + marker + data + jpeg.substr(2);
}

std::string WithOrientation(const std::string& jpeg, unsigned orientation, bool bigEndian = false) {
    return WithExif(jpeg, bigEndian, {{0x0112, 3, 1, orientation}});
}

class JpegReadingTest : public picture_test::PictureTest {
protected:
    // Decodes bytes through a file; the picture's buffer is kept for the test's end.
    bool Read(const std::string& bytes, JpegPicture* picture) {
        picture_test::WriteBytes(At("t.jpg"), bytes);
        bool read = JpegRead(At16("t.jpg").c_str(), picture);
        if (read) {
            buffers_.emplace_back(picture->pixels, &std::free);
        }
        return read;
    }

private:
    std::vector<std::unique_ptr<uint8_t, void (*)(void*)>> buffers_;
};

int Pixel(const JpegPicture& p, int x, int y) {
    return p.pixels[size_t(y) * size_t(p.stride) + size_t(x)];
}

TEST_F(JpegReadingTest, EveryOrientationPlacesThePixelsAsTheCameraHeldThem) {
    // 30 x 21: neither side a multiple of 4, so both roundings show.
    const int W = 30, H = 21;
    std::string base = EncodeGrey(W, H, [](int x, int y) { return (x * 7 + y * 11) % 256; });
    JpegPicture upright{};
    ASSERT_TRUE(Read(base, &upright));
    ASSERT_EQ(upright.rowLength, 32);
    ASSERT_EQ(upright.height, H);
    EXPECT_EQ(upright.size, 32 * H);
    EXPECT_EQ(Pixel(upright, 30, 0), 0xFF);  // the rounding columns are white
    auto source = [&](int x, int y) { return Pixel(upright, x, y); };
    struct Case {
        unsigned orientation;
        bool turned;
        std::function<int(int, int)> expected;  // of the output's (x, y)
    };
    const Case kCases[] = {
        {2, false, [&](int x, int y) { return source(W - 1 - x, y); }},
        {3, false, [&](int x, int y) { return source(W - 1 - x, H - 1 - y); }},
        {4, false, [&](int x, int y) { return source(x, H - 1 - y); }},
        {5, true, [&](int x, int y) { return source(y, x); }},
        {6, true, [&](int x, int y) { return source(y, H - 1 - x); }},
        {7, true, [&](int x, int y) { return source(W - 1 - y, H - 1 - x); }},
        {8, true, [&](int x, int y) { return source(W - 1 - y, x); }},
    };
    for (bool bigEndian : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << c.orientation << (bigEndian ? " MM" : " II"));
            JpegPicture p{};
            ASSERT_TRUE(Read(WithOrientation(base, c.orientation, bigEndian), &p));
            int outW = c.turned ? H : W;
            int outH = c.turned ? W : H;
            // Rows stay padded to 4 bytes when turned.
            EXPECT_EQ(p.rowLength, (outW + 3) / 4 * 4);
            EXPECT_EQ(p.stride, p.rowLength);
            EXPECT_EQ(p.height, outH);
            EXPECT_EQ(p.size, p.rowLength * outH);
            for (int y = 0; y < outH; ++y) {
                for (int x = 0; x < outW; ++x) {
                    ASSERT_EQ(Pixel(p, x, y), c.expected(x, y)) << x << "," << y;
                }
                for (int x = outW; x < p.rowLength; ++x) {
                    ASSERT_EQ(Pixel(p, x, y), 0xFF);
                }
            }
        }
    }
}

TEST_F(JpegReadingTest, DamagedOrUnusableExifLeavesThePictureUpright) {
    std::string base = EncodeGrey(16, 8, [](int x, int y) { return x * 16; });
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case kCases[] = {
        {"orientation 9", WithOrientation(base, 9)},
        {"count 2", WithExif(base, false, {{0x0112, 3, 2, 6}})},
        {"type LONG", WithExif(base, false, {{0x0112, 4, 1, 6}})},
        {"offset past the end", WithExif(base, false, {{0x0112, 3, 1, 6}}, 0xFFFFFFF0u)},
        {"offset that wraps", WithExif(base, true, {{0x0112, 3, 1, 6}}, 0xFFFFFFFFu)},
        {"no entries", WithExif(base, false, {})},
        {"other tags only", WithExif(base, false, {{0x0100, 3, 1, 6}, {0x0101, 3, 1, 6}})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        JpegPicture p{};
        ASSERT_TRUE(Read(c.bytes, &p));
        EXPECT_EQ(p.rowLength, 16);
        EXPECT_EQ(p.height, 8);
        EXPECT_LT(Pixel(p, 0, 0), 32);
        EXPECT_GT(Pixel(p, 15, 0), 200);
    }
}

TEST_F(JpegReadingTest, FilesOfOtherProgramsColourAndTruncatedOnes) {
    JpegPicture plain{};
    ASSERT_TRUE(Read(picture_test::ReadBytes(Fixture("plain.jpg")), &plain));
    EXPECT_EQ(plain.rowLength, 32);
    EXPECT_EQ(plain.height, 20);
    EXPECT_GT(Pixel(plain, 2, 18), 230);  // the white block at the bottom left

    JpegPicture turned{};
    ASSERT_TRUE(Read(picture_test::ReadBytes(Fixture("orient6.jpg")), &turned));
    EXPECT_EQ(turned.rowLength, 20);
    EXPECT_EQ(turned.height, 30);
    EXPECT_GT(Pixel(turned, 1, 2), 230);  // turned a quarter: the block is now at the top left
    EXPECT_LT(Pixel(turned, 18, 28), 200);

    JpegPicture colour{};
    ASSERT_TRUE(Read(picture_test::ReadBytes(Fixture("colour.jpg")), &colour));
    EXPECT_EQ(colour.rowLength, 16);
    EXPECT_EQ(colour.height, 16);

    std::string whole = picture_test::ReadBytes(Fixture("plain.jpg"));
    JpegPicture truncated{};
    // Cut inside the entropy-coded data, after the headers.
    ASSERT_TRUE(Read(whole.substr(0, whole.size() - 100), &truncated));
    EXPECT_EQ(truncated.rowLength, 32);
    EXPECT_EQ(truncated.height, 20);

    JpegPicture none{};
    EXPECT_FALSE(Read("", &none));
    EXPECT_FALSE(Read(whole.substr(0, 40), &none));
    EXPECT_FALSE(Read("\xFF\xD8\xFF\xE0 not a picture at all", &none));
    EXPECT_FALSE(JpegRead(At16("missing.jpg").c_str(), &none));
}

// Pictures in printing inks, which libjpeg cannot make grey itself, were refused as damaged. Three bands
// of inverted inks: no ink, full cyan and full black; coded as CMYK and as YCCK, upright and turned; and
// the same inks in a file without the Adobe marker, which holds them uninverted.
TEST_F(JpegReadingTest, PicturesInPrintingInksComeOutGrey) {
    constexpr int kWidth = 48, kHeight = 16;
    const auto bands = [](int x, int) -> std::array<int, 4> {
        if (x < 16) {
            return {255, 255, 255, 255};
        }
        if (x < 32) {
            return {0, 255, 255, 255};
        }
        return {255, 255, 255, 0};
    };
    for (const J_COLOR_SPACE coded : {JCS_CMYK, JCS_YCCK}) {
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (coded == JCS_CMYK ? "CMYK" : "YCCK") << (turned ? " turned" : ""));
            std::string bytes = picture_test::EncodeInks(kWidth, kHeight, coded, bands);
            JpegPicture p{};
            ASSERT_TRUE(Read(turned ? WithOrientation(bytes, 6) : bytes, &p));
            // Turned a quarter clockwise, column x of the file becomes row x.
            const auto at = [&](int x) {
                return turned ? Pixel(p, kHeight / 2, x) : Pixel(p, x, kHeight / 2);
            };
            EXPECT_NEAR(at(8), 255, 3);
            EXPECT_NEAR(at(24), 179, 4);  // red 0, green and blue 255
            EXPECT_NEAR(at(40), 0, 3);
        }
    }
    // Without an Adobe marker the values are the inks themselves.
    const auto inks = [&](int x, int y) {
        std::array<int, 4> v = bands(x, y);
        for (int& c : v) {
            c = 255 - c;
        }
        return v;
    };
    JpegPicture plain{};
    ASSERT_TRUE(Read(picture_test::EncodeInks(kWidth, kHeight, JCS_CMYK, inks, false), &plain));
    EXPECT_NEAR(Pixel(plain, 8, kHeight / 2), 255, 3);
    EXPECT_NEAR(Pixel(plain, 24, kHeight / 2), 179, 4);
    EXPECT_NEAR(Pixel(plain, 40, kHeight / 2), 0, 3);
}

// The same in a file of another program: ImageMagick's CMYK copy of a grey ramp reads as the greys that
// ImageMagick itself sees in it.
TEST_F(JpegReadingTest, PrintingInksOfAnotherProgramReadAsItReadsThem) {
    constexpr int kWidth = 64, kHeight = 8;
    std::string ramp = "P5\n64 8\n255\n";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ramp += static_cast<char>(x * 4);
        }
    }
    picture_test::WriteBytes(At("ramp.pgm"), ramp);
    std::string log;
    ASSERT_EQ(picture_test::RunTool(
                  {kImageMagick, At("ramp.pgm"), "-colorspace", "CMYK", "-quality", "100", At("inks.jpg")},
                  At("inks.log"), &log),
              0)
        << log;
    ASSERT_EQ(picture_test::RunTool({kImageMagick, At("inks.jpg"), "-colorspace", "gray", "-depth", "8",
                                     "gray:" + At("inks.raw")},
                                    At("grey.log"), &log),
              0)
        << log;
    const std::string theirs = picture_test::ReadBytes(At("inks.raw"));
    ASSERT_EQ(theirs.size(), size_t(kWidth) * kHeight);
    JpegPicture p{};
    ASSERT_TRUE(Read(picture_test::ReadBytes(At("inks.jpg")), &p));
    ASSERT_EQ(p.rowLength, kWidth);
    ASSERT_EQ(p.height, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_NEAR(Pixel(p, x, y), uint8_t(theirs[size_t(y) * kWidth + x]), 6) << x << "," << y;
        }
    }
}

TEST_F(JpegReadingTest, TurnedPicturesAreMeasuredAsTheyLoad) {
    std::string base = EncodeGrey(30, 21, [](int x, int y) { return 100; });
    picture_test::WriteBytes(At("turned.jpeg"), WithOrientation(base, 6));
    int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
    std::u16string path = At16("turned.jpeg");
    ASSERT_EQ(Sprite_PreLoad(path.c_str(), &size, &width, &height, &mode, &resolution, 1), nullptr);
    EXPECT_EQ(width, 21);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(mode, 8);
    EXPECT_EQ(resolution, 300);
    EXPECT_EQ(size, 24 * 30);
    ASSERT_EQ(Sprite_PreLoad(path.c_str(), &size, &width, &height, &mode, &resolution, 0), nullptr);
    EXPECT_EQ(size, 24 * 30 + 1024);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 29);
    EXPECT_EQ(mode, kSpriteMode8Bit);

    // The width of a loaded JPEG is its row length.
    AreaBlock block(24 * 30 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Load(block.area(), path.c_str(), 0), nullptr);
    sprite_info info;
    ASSERT_EQ(Sprite_ReadInfo(block.area(), "scanned", &info), nullptr);
    EXPECT_EQ(info.width, 24);
    EXPECT_EQ(info.height, 30);
    EXPECT_EQ(info.mode, kSpriteMode8Bit);
    AreaBlock small(24 * 30 + kSpritePixelOffset - 1);
    EXPECT_TRUE(HasKey(Sprite_Load(small.area(), path.c_str(), 0), "ER_bitmapnomem"));

    picture_test::WriteBytes(At("bad.jpg"), "\xFF\xD8 nothing");
    EXPECT_TRUE(HasKey(Sprite_Load(block.area(), At16("bad.jpg").c_str(), 0), "ER_badbitmapfile2"));
    EXPECT_TRUE(HasKey(Sprite_PreLoad(At16("bad.jpg").c_str(), &size, &width, &height, &mode, &resolution, 0),
                       "ER_badbitmapfile2"));
    EXPECT_TRUE(
        HasKey(Sprite_PreLoad(At16("none.jpg").c_str(), &size, &width, &height, &mode, &resolution, 0),
               "ER_badbitmapfile2"));
}

// A picture whose data ends early still decodes to its full size (libjpeg makes the rest up), but it is
// damaged: the loader refuses it by key, whether the cut falls inside a scan or between the scans of a
// progressive file. The whole files load.
TEST_F(JpegReadingTest, PicturesWhoseDataEndsEarlyAreRefused) {
    auto texture = [](int x, int y) { return (x * 37 + y * 91 + (x * y) % 13 * 17) % 256; };
    const std::string sequential = EncodeGrey(400, 300, texture);
    const std::string progressive = EncodeGrey(400, 300, texture, true);
    ASSERT_GT(sequential.size(), 2000u);
    // The start of the progressive file's last scan: the file cut there has all its markers and whole
    // scans, only not all of them.
    const size_t lastScan = progressive.rfind("\xFF\xDA");
    ASSERT_NE(lastScan, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
        bool whole;
    };
    const Case cases[] = {{"whole sequential", sequential, true},
                          {"whole progressive", progressive, true},
                          {"first 2,000 bytes", sequential.substr(0, 2000), false},
                          {"last 10 bytes gone", sequential.substr(0, sequential.size() - 10), false},
                          {"progressive without its last scan", progressive.substr(0, lastScan), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaBlock block(400 * 300 + kSpritePixelOffset);
        picture_test::WriteBytes(At("cut.jpg"), c.bytes);
        const sprite_error* error = Sprite_Load(block.area(), At16("cut.jpg").c_str(), 0);
        if (c.whole) {
            EXPECT_EQ(error, nullptr);
        } else {
            EXPECT_TRUE(HasKey(error, "ER_badbitmapfile2"));
        }
    }
}

// A JPEG's size is checked against what its bytes can code before memory is taken for it: a small file
// whose frame header claims 40,000 x 40,000 pixels is refused by the measure and by the load, while a
// white page, which codes in very few bytes, is measured as it is.
TEST_F(JpegReadingTest, SizesClaimedBeyondWhatTheFileCanCodeAreRefused) {
    std::string claim = EncodeGrey(16, 16, [](int x, int y) { return (x * y) % 256; });
    const size_t frame = claim.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // Height, then width, big-endian, after the marker, its length and the sample precision.
    const char size[4] = {'\x9C', '\x40', '\x9C', '\x40'};
    claim.replace(frame + 5, 4, size, 4);
    picture_test::WriteBytes(At("claim.jpg"), claim);
    int32_t bytes = 0, width = 0, height = 0, mode = 0, resolution = 0;
    EXPECT_TRUE(
        HasKey(Sprite_PreLoad(At16("claim.jpg").c_str(), &bytes, &width, &height, &mode, &resolution, 1),
               "ER_badbitmapfile2"));
    AreaBlock block(64 + kSpritePixelOffset);
    EXPECT_TRUE(HasKey(Sprite_Load(block.area(), At16("claim.jpg").c_str(), 0), "ER_badbitmapfile2"));
    // Found by the JPEG fuzz target: 200 bytes claiming 3,102 x 63,234 pixels.
    const std::u16string found = U16(Fixture("fuzz_slow_claim.jpg"));
    EXPECT_TRUE(HasKey(Sprite_PreLoad(found.c_str(), &bytes, &width, &height, &mode, &resolution, 0),
                       "ER_badbitmapfile2"));
    // Refused as damage, before the area's room is looked at.
    EXPECT_TRUE(HasKey(Sprite_Load(block.area(), found.c_str(), 0), "ER_badbitmapfile2"));

    const std::string white = EncodeGrey(2000, 2000, [](int, int) { return 255; });
    ASSERT_LT(white.size(), 2000u * 2000u / 50);
    picture_test::WriteBytes(At("white.jpg"), white);
    ASSERT_EQ(Sprite_PreLoad(At16("white.jpg").c_str(), &bytes, &width, &height, &mode, &resolution, 1),
              nullptr);
    EXPECT_EQ(width, 2000);
}

}  // namespace
