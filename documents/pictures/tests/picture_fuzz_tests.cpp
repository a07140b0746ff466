// Damaged picture files: many mutated copies of good BMP, TIFF and JPEG files (bytes changed, sizes made
// huge, files cut short) are measured and loaded. Each must either load within the area or fail with the
// text of one of the loaders' message keys; under the sanitizers any read or write out of bounds fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "documents/pictures/picture_files.h"
#include "documents/pictures/sprite_area.h"
#include "documents/tests/picture_test_support.h"

namespace {

using picture_test::AreaBlock;
using picture_test::Fixture;
using picture_test::ReadBytes;

constexpr int kMutantsPerFile = 160;
constexpr int32_t kCapacity = 64 * 1024;

const char* const kLoaderKeys[] = {"ER_cantopenfile",  "ER_badbitmapfile2", "ER_badbitmapfile3",
                                   "ER_no24bitimages", "ER_bitmapnomem",    "ER_bitmapnotread",
                                   "ER_tiffnotread",   "ER_tiffnomem"};

class Mutator {
public:
    explicit Mutator(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // One of several kinds of damage, the kind chosen by the mutant's number.
    std::string Mutate(const std::string& good, int number) {
        std::string bytes = good;
        size_t n = bytes.size();
        switch (number % 5) {
            case 0:  // cut short
                return bytes.substr(0, Next() % n);
            case 1:  // a few bytes changed anywhere
                for (uint32_t k = 0, count = 1 + Next() % 4; k < count; ++k) {
                    bytes[Next() % n] = static_cast<char>(Next());
                }
                return bytes;
            case 2: {  // a header field made extreme
                static const uint32_t kValues[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u,
                                                   0,           0x00010000u, 0xFFFF};
                size_t at = Next() % std::min<size_t>(n - 4, 160);
                uint32_t v = kValues[Next() % 6];
                for (int i = 0; i < 4; ++i) {
                    bytes[at + i] = static_cast<char>(v >> (8 * (Next() % 2 ? i : 3 - i)));
                }
                return bytes;
            }
            case 3:  // one bit flipped in the first bytes
                bytes[Next() % std::min<size_t>(n, 256)] ^= static_cast<char>(1u << (Next() % 8));
                return bytes;
            default:  // a run of bytes blanked or filled
            {
                size_t at = Next() % n;
                size_t length = std::min<size_t>(n - at, 1 + Next() % 64);
                std::memset(&bytes[at], Next() % 2 ? 0 : 0xFF, length);
                return bytes;
            }
        }
    }

private:
    uint32_t state_;
};

class PictureFuzzTest : public picture_test::PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        for (const char* key : kLoaderKeys) {
            keyTexts_.push_back(picture_test::TextOf(key));
        }
    }

    void ExpectKeyOrNothing(const sprite_error* error) {
        if (error == nullptr) {
            return;
        }
        bool known = false;
        for (const std::u16string& text : keyTexts_) {
            known = known || text == error->errmess;
        }
        EXPECT_TRUE(known);
    }

    // Measures and loads each mutant of good, saved under a name with the extension.
    void Feed(const std::string& good, const std::string& extension, uint32_t seed, int pages = 1) {
        ASSERT_GT(good.size(), 64u);
        Mutator mutator(seed);
        std::string path = At("mutant" + extension);
        std::u16string path16 = At16("mutant" + extension);
        for (int i = 0; i < kMutantsPerFile; ++i) {
            SCOPED_TRACE(testing::Message() << "mutant " << i);
            picture_test::WriteBytes(path, mutator.Mutate(good, i));
            TiffPageIndex = static_cast<uint16_t>(i % (pages + 1));
            int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
            ExpectKeyOrNothing(
                Sprite_PreLoad(path16.c_str(), &size, &width, &height, &mode, &resolution, i % 2));
            AreaBlock block(kCapacity);
            sprite_error* error = Sprite_Load(block.area(), path16.c_str(), 1);
            ExpectKeyOrNothing(error);
            if (error == nullptr) {
                sprite_info info;
                ASSERT_EQ(Sprite_ReadInfo(block.area(), "scanned", &info), nullptr);
                EXPECT_LE(block.area()->sprite.next + kSpritePixelOffset, kCapacity);
                EXPECT_EQ(block.area()->sprite.next, (block.area()->sprite.width + 1) * 4 * info.height);
            }
        }
    }

private:
    std::vector<std::u16string> keyTexts_;
};

// A good file of each kind that this program writes, for the mutants to start from.
std::string Written(picture_test::PictureTest* test, int32_t mode, int32_t width, int32_t height,
                    sprite_error* (*write)(const sprite_areainfo*, const char16_t*),
                    const std::string& path) {
    AreaBlock block(width * 4 * height + kSpritePixelOffset);
    EXPECT_EQ(Sprite_Create(block.area(), "good", width, height, mode), nullptr);
    for (int32_t i = 0; i < block.area()->sprite.next; ++i) {
        block.pixels()[i] = static_cast<uint8_t>(i * 37 % 251);
    }
    std::u16string path16 = picture_test::U16(path);
    EXPECT_EQ(write(block.area(), path16.c_str()), nullptr);
    return ReadBytes(path);
}

TEST_F(PictureFuzzTest, DamagedBmpFiles) {
    Feed(ReadBytes(Fixture("bw_pil.bmp")), ".bmp", 1);
    Feed(ReadBytes(Fixture("grey8_pil.bmp")), ".bmp", 2);
    Feed(Written(this, 20, 23, 9, Sprite_Save, At("good4.bmp")), ".bmp", 3);
    Feed(Written(this, 24, 7, 5, Sprite_Save, At("good24.bmp")), ".bmp", 4);
}

TEST_F(PictureFuzzTest, DamagedTiffFiles) {
    Feed(ReadBytes(Fixture("three_pages.tif")), ".tif", 5, 3);
    Feed(ReadBytes(Fixture("bilevel_lsb2msb.tif")), ".tif", 6);
    Feed(Written(this, 18, 70, 20, Sprite_SaveTiff, At("good1.tif")), ".tif", 7);
    Feed(Written(this, 21, 20, 12, Sprite_SaveTiff, At("good8.tif")), ".tif", 8);
}

TEST_F(PictureFuzzTest, DamagedJpegFiles) {
    Feed(ReadBytes(Fixture("plain.jpg")), ".jpg", 9);
    Feed(ReadBytes(Fixture("orient6.jpg")), ".jpg", 10);
    Feed(ReadBytes(Fixture("colour.jpg")), ".jpeg", 11);
}

}  // namespace
