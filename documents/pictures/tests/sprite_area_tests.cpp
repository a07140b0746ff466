// The sprite area record: making a sprite, reading its geometry back, finding it by name, the identity
// translation, bit reversal and the resources sprite file.
#include <gtest/gtest.h>

#include <cstring>

#include "documents/pictures/sprite_area.h"
#include "documents/pictures/sprite_support.h"
#include "documents/tests/picture_test_support.h"
#include "foundation/memory_blocks.h"

namespace {

using picture_test::AreaBlock;
using picture_test::HasKey;

class SpriteAreaTest : public picture_test::PictureTest {};

TEST_F(SpriteAreaTest, CreateLaysOutRowsAndReadInfoGivesTheSizeBack) {
    // The first three fields go into Sprite_Create and the rest are expected back: rowBytes is the
    // row length after padding to whole 4-byte words, unusedBits the spare bits on its right.
    // Width 33 at one bit a pixel needs two words, so 8 bytes with 64 - 33 = 31 bits unused.
    struct Case {
        int32_t mode, width, height;
        int32_t rowBytes, unusedBits, storedMode, infoWidth;
    };
    // Modes 25, 27 and 28 are stored as 18, 20 and 21, so the mode read back can differ from the
    // one asked for. The 24-bit rows expect rbit 0 even where padding exists: 5 pixels take 15
    // bytes, padded to 16, and the width must still come back as 5.
    const Case kCases[] = {
        {18, 1, 3, 4, 31, 18, 1},    {18, 33, 2, 8, 31, 18, 33}, {25, 32, 1, 4, 0, 18, 32},
        {20, 1, 2, 4, 28, 20, 1},    {27, 9, 2, 8, 28, 20, 9},   {21, 1, 5, 4, 24, 21, 1},
        {28, 13, 2, 16, 24, 21, 13}, {24, 5, 2, 16, 0, 24, 5},   {24, 4, 1, 12, 0, 24, 4},
        {32, 3, 2, 12, 0, 32, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " width " << c.width);
        int32_t pixelBytes = c.rowBytes * c.height;
        AreaBlock block(pixelBytes + kSpritePixelOffset);
        ASSERT_EQ(Sprite_Create(block.area(), "page", c.width, c.height, c.mode), nullptr);
        const sprite_areainfo* area = block.area();
        EXPECT_EQ(area->size, pixelBytes + kSpritePixelOffset);  // the capacity is left alone
        EXPECT_EQ(area->number, 1);
        // The sprite starts 16 bytes into the area, and its next field counts pixel bytes without
        // the 44 bytes of header. For 8 pixel bytes, next is 8 and freeoff is 24.
        EXPECT_EQ(area->freeoff, pixelBytes + 16);
        EXPECT_EQ(area->sprite.next, pixelBytes);
        EXPECT_STREQ(area->sprite.name, "page");
        // Width is held as words minus one and height as rows minus one, so an 8-byte row is
        // stored as 1.
        EXPECT_EQ(area->sprite.width, c.rowBytes / 4 - 1);
        EXPECT_EQ(area->sprite.height, c.height - 1);
        EXPECT_EQ(area->sprite.rbit, c.unusedBits);
        EXPECT_EQ(area->sprite.image, 44);
        // A mask offset equal to the image offset means there is no mask, which ReadInfo reports
        // below as 0.
        EXPECT_EQ(area->sprite.mask, 44);
        EXPECT_EQ(area->sprite.mode, c.storedMode);
        for (int32_t i = 0; i < pixelBytes; ++i) {
            ASSERT_EQ(Sprite_Pixels(area)[i], 0);
        }
        sprite_info info;
        ASSERT_EQ(Sprite_ReadInfo(area, "page", &info), nullptr);
        EXPECT_EQ(info.width, c.infoWidth);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.mask, 0);
        EXPECT_EQ(info.mode, c.storedMode);
    }
}

TEST_F(SpriteAreaTest, ModesAndBitsAPixelAnswerEachOther) {
    for (const int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(Sprite_BitsOfMode(Sprite_ModeOfBits(bits)), bits);
    }
    // Sixteen stays out of the round trip above because it falls back to the 32-bit mode.
    EXPECT_EQ(Sprite_ModeOfBits(16), kSpriteMode32Bit);  // a count no picture mode has
}

TEST_F(SpriteAreaTest, CreateRefusesWhatTheAreaCannotHold) {
    // Room for exactly 40 pixel bytes: 8 by 11 at a byte a pixel needs 88 and is refused, while 8
    // by 10 at one bit a pixel pads to 4 bytes a row and just fits.
    AreaBlock block(4 * 10 + kSpritePixelOffset);
    EXPECT_TRUE(HasKey(Sprite_Create(block.area(), "s", 8, 11, 21), "ER_bitmapnomem"));
    EXPECT_EQ(Sprite_Create(block.area(), "s", 8, 10, 18), nullptr);
    // This fits although the previous sprite filled all 40 bytes, because creating a sprite
    // replaces the old one instead of adding a second.
    EXPECT_EQ(Sprite_Create(block.area(), "s", 4, 10, 21), nullptr);
    EXPECT_TRUE(HasKey(Sprite_Create(block.area(), "s", 4, 10, 19), "ER_badscreenmode"));
    EXPECT_TRUE(HasKey(Sprite_Create(block.area(), "s", 0, 10, 21), "ER_badspritesize"));
    EXPECT_TRUE(HasKey(Sprite_Create(block.area(), "s", 4, -1, 21), "ER_badspritesize"));
    // The byte count of this size overflows 32 bits, and it must still end as a refusal, not wrap
    // round to something that fits.
    EXPECT_TRUE(HasKey(Sprite_Create(block.area(), "s", INT32_MAX, INT32_MAX, 32), "ER_bitmapnomem"));
    EXPECT_TRUE(HasKey(Sprite_Create(nullptr, "s", 4, 4, 21), "ER_spritenotfound"));
    EXPECT_EQ(sp_error.errnum, 0);
}

TEST_F(SpriteAreaTest, NamesFindTheOneSprite) {
    AreaBlock block(4 + kSpritePixelOffset);
    ASSERT_EQ(Sprite_Create(block.area(), "a name too long", 1, 1, 18), nullptr);
    char name[kSpriteNameBytes];
    // Sprites are numbered from 1, and a name keeps at most 11 characters, here including the
    // trailing space that later lookups must match.
    EXPECT_EQ(Sprite_GetName(block.area(), name, 1), 11);
    EXPECT_STREQ(name, "a name too ");
    // Stale text shows that a failed lookup empties the buffer as well as returning 0.
    std::strcpy(name, "left over");
    EXPECT_EQ(Sprite_GetName(block.area(), name, 2), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(Sprite_GetName(nullptr, name, 1), 0);

    sprite_header* header = nullptr;
    ASSERT_EQ(Sprite_Select(block.area(), "a name too ", &header), nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(header), reinterpret_cast<uint8_t*>(block.area()) + 16);
    EXPECT_TRUE(HasKey(Sprite_Select(block.area(), "other", &header), "ER_spritenotfound"));
    EXPECT_TRUE(HasKey(Sprite_Select(nullptr, "a name too ", &header), "ER_spritenotfound"));
    sprite_info info;
    EXPECT_TRUE(HasKey(Sprite_ReadInfo(block.area(), "other", &info), "ER_spritenotfound"));
    // Written straight into the header because Sprite_Create refuses mode 19.
    block.area()->sprite.mode = 19;
    EXPECT_TRUE(HasKey(Sprite_ReadInfo(block.area(), "a name too ", &info), "ER_badscreenmode"));
}

TEST_F(SpriteAreaTest, PixelTranslationIsTheIdentityOfTheMode) {
    AreaBlock block(64 + kSpritePixelOffset);
    struct Case {
        int32_t mode;
        int colours;
    };
    for (const Case& c : {Case{18, 2}, Case{27, 16}, Case{21, 256}}) {
        ASSERT_EQ(Sprite_Create(block.area(), "s", 4, 4, c.mode), nullptr);
        scale_block scale{};
        uint8_t table[256];
        // The filler reveals how far the call writes: a 2-colour mode must set entries 0 and 1 and
        // leave entry 2 at 0xEE.
        std::memset(table, 0xEE, sizeof table);
        ASSERT_EQ(PC_Wimp_ReadPixTrans(block.area(), &scale, table), nullptr);
        EXPECT_EQ(scale.xmag + scale.ymag + scale.xdiv + scale.ydiv, 4);
        for (int i = 0; i < c.colours; ++i) {
            EXPECT_EQ(table[i], i);
        }
        // With 256 colours there is no entry past the end to look at.
        if (c.colours < 256) {
            EXPECT_EQ(table[c.colours], 0xEE);
        }
    }
    ASSERT_EQ(Sprite_Create(block.area(), "s", 2, 2, 24), nullptr);
    uint8_t table[256];
    scale_block scale;
    EXPECT_TRUE(HasKey(PC_Wimp_ReadPixTrans(block.area(), &scale, table), "ER_badscreenmode"));
}

TEST_F(SpriteAreaTest, ReverseEndianMirrorsTheBitsInPlace) {
    struct Case {
        uint8_t in, out;
    };
    // 0xA4 is 10100100, which mirrors to 00100101, or 0x25.
    for (const Case& c : {Case{0x01, 0x80}, Case{0xF0, 0x0F}, Case{0xA4, 0x25}, Case{0xFF, 0xFF}}) {
        uint8_t byte = c.in;
        EXPECT_EQ(reverseEndian(&byte), &byte);
        EXPECT_EQ(byte, c.out);
    }
}

TEST_F(SpriteAreaTest, SpritesFileComesWithItsLengthInFront) {
    Roots_SetResources(Folder());
    EXPECT_EQ(LoadSpritesFile(), nullptr);
    // The explicit length of 8 is needed because the bytes contain zeros, which would otherwise
    // end the string after the first byte.
    picture_test::WriteBytes(At("Sprites"), std::string("\x01\x00\x00\x00\x10\x00\x00\x00", 8));
    void* block = LoadSpritesFile();
    ASSERT_NE(block, nullptr);
    // The 8 file bytes follow a 4-byte length that counts itself, hence 12, and the file's byte 4
    // lands at offset 8.
    EXPECT_EQ(Mem_Size(&block), 12);
    int32_t first;
    std::memcpy(&first, block, 4);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(static_cast<uint8_t*>(block)[4], 1);
    EXPECT_EQ(static_cast<uint8_t*>(block)[8], 0x10);
    Mem_Free(&block);
}

}  // namespace
