// The PNG writer: what it writes is read back by ImageMagick pixel for pixel, and a picture that cannot be
// encoded or a path that cannot be written answers its message key and leaves no file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/picture/png_writer.h"
#include "platform/tests/png_pixels.h"

namespace fs = std::filesystem;

namespace {

class PngWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "png-writer-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

// Every pixel differs from its neighbours (and across the rows' filter bytes), and the picture is wider
// than a deflate block's worth of one colour would hide.
RgbPicture Gradient(int32_t width, int32_t height) {
    RgbPicture p;
    p.width = width;
    p.height = height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            p.pixels.push_back(uint8_t(x * 7 + y));
            p.pixels.push_back(uint8_t(y * 13));
            p.pixels.push_back(uint8_t(x ^ y));
        }
    }
    return p;
}

TEST_F(PngWriterTest, ImageMagickReadsEveryPixelBack) {
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{301, 17}}) {
        const RgbPicture picture = Gradient(w, h);
        const std::string path = (dir_ / "picture.png").string();
        ASSERT_EQ(Png_Write(path, picture), "");
        const PngPixels read = Png_ReadWithImageMagick(path, (dir_ / "read").string());
        ASSERT_TRUE(read.ok) << w << " x " << h;
        EXPECT_EQ(read.width, w);
        EXPECT_EQ(read.height, h);
        EXPECT_EQ(read.rgb, picture.pixels) << w << " x " << h;
    }
}

TEST_F(PngWriterTest, FaultsAnswerTheirKeyAndLeaveNothing) {
    RgbPicture shortPixels = Gradient(4, 4);
    shortPixels.pixels.pop_back();
    RgbPicture negative = Gradient(2, 2);
    negative.width = -2;
    negative.height = -2;
    RgbPicture huge;  // a size whose byte count would overflow 32 bits
    huge.width = 1 << 30;
    huge.height = 1 << 30;
    struct Case {
        const char* what;
        RgbPicture picture;
        fs::path path;
        const char* key;
    };
    const Case cases[] = {
        {"empty", RgbPicture{}, dir_ / "a.png", "ER_insuffmem"},
        {"pixels short of the size", shortPixels, dir_ / "b.png", "ER_insuffmem"},
        {"negative size", negative, dir_ / "c.png", "ER_insuffmem"},
        {"huge size", huge, dir_ / "d.png", "ER_insuffmem"},
        {"missing folder", Gradient(2, 2), dir_ / "none" / "e.png", "ER_noopen"},
        {"a folder in the way", Gradient(2, 2), dir_, "ER_noopen"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Png_Write(c.path.string(), c.picture), c.key) << c.what;
        EXPECT_TRUE(Png_Encode(c.picture).empty() || std::string(c.key) != "ER_insuffmem") << c.what;
    }
    EXPECT_FALSE(fs::exists(dir_ / "a.png"));
    EXPECT_FALSE(fs::exists(dir_ / "none"));
    EXPECT_TRUE(fs::is_directory(dir_));
}

}  // namespace
