// The 36-byte stave line record of a page, packed field by field in little-endian order.
#include <gtest/gtest.h>

#include <cstring>

#include "documents/page_store/page_buffer.h"

namespace {

// Most two-byte fields get different high and low bytes, so a swapped byte order or a shifted
// field changes the expected bytes.
TEST(PageBufferTest, StaveLineRecordPacksThirtySixBytes) {
    PageStaffRecord record = {};
    record.leftX = 0x0102;
    record.topY = 0x0304;
    // A negative value pins the two's complement form: -3 is 0xFFFD, stored as FD FF at bytes 4
    // and 5.
    record.rightX = -3;
    record.bottomY = 0x0506;
    record.valueA = 7;
    record.system = 1;
    record.lines = 5;
    record.valueB = 2;
    record.middleX = 0x0708;
    record.middleY = 0x090A;
    record.rightY = 0x0B0C;
    record.kind = 2;
    // These eight bytes go out in index order at offsets 24 to 31, between kind and linkA.
    for (int i = 0; i < 8; ++i) {
        record.extra[i] = static_cast<uint8_t>(0xE0 + i);
    }
    record.linkA = -1;
    record.linkB = 0x0D0E;
    const uint8_t expected[kPageStaffRecordSize] = {0x02, 0x01, 0x04, 0x03, 0xFD, 0xFF, 0x06, 0x05, 0x07,
                                                    0x00, 0x01, 0x00, 0x05, 0x00, 0x02, 0x00, 0x08, 0x07,
                                                    0x0A, 0x09, 0x0C, 0x0B, 0x02, 0x00, 0xE0, 0xE1, 0xE2,
                                                    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xFF, 0xFF, 0x0E, 0x0D};
    uint8_t bytes[kPageStaffRecordSize];
    PageStaffRecord_Encode(record, bytes);
    EXPECT_EQ(std::memcmp(bytes, expected, kPageStaffRecordSize), 0);
    // Decoding starts from the literal bytes, not from the encoder's output, so an error mirrored
    // in both directions cannot cancel out.
    const PageStaffRecord back = PageStaffRecord_Decode(expected);
    uint8_t again[kPageStaffRecordSize];
    PageStaffRecord_Encode(back, again);
    EXPECT_EQ(std::memcmp(again, expected, kPageStaffRecordSize), 0);
    // Reading the fields directly shows that the sign survives decoding; 65533 would encode to the
    // same two bytes.
    EXPECT_EQ(back.rightX, -3);
    EXPECT_EQ(back.linkA, -1);
}

// Compares addresses: each buffer must point at its own table, not at one with equal contents.
TEST(PageBufferTest, BuffersReadTheirOwnStreams) {
    EXPECT_EQ(MainPageBuffer.streams, &ScoreStreamTable);
    EXPECT_EQ(RecogPageBuffer.streams, &RecogStreamTable);
}

}  // namespace
