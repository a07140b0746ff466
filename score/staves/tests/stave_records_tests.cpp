// The 40-byte stave record and its page form, rounding, line offsets with and without line shapes, the
// line spacing (a stave of fewer than 4 lines borrowing it), staff positions and the place in a system.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "score/staves/stave_records.h"
#include "score/staves/stave_services.h"

namespace {

// The left edge at 0 and a width of 1024 make x equal to the line shape column, which the column
// checks rely on. The middle and right heights equal the top, so the stave is level. The measured
// spacing stays 0.
StaveRecord Stave(int16_t top, int16_t bottom, int16_t lines, uint16_t kind = kStaveOrdinary,
                  int16_t system = 0) {
    StaveRecord stave = {};
    stave.leftX = 0;
    stave.rightX = 1024;
    stave.topY = top;
    stave.bottomY = bottom;
    stave.lines = lines;
    stave.valueB = 2;
    stave.system = system;
    stave.middleX = 512;
    stave.middleY = top;
    stave.rightY = top;
    stave.kind = kind;
    stave.linkA = -1;
    stave.linkB = -1;
    return stave;
}

class StaveRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        StaveServices = StaveServiceState();
        // A zero flag means that the line shapes of that stave are not sampled yet. Clearing the
        // flags keeps shapes from one test out of the next without wiping the shape arrays
        // themselves.
        std::memset(RecogPageBuffer.sampled, 0, sizeof RecogPageBuffer.sampled);
        std::memset(MainPageBuffer.sampled, 0, sizeof MainPageBuffer.sampled);
        RecogPageBuffer.picture = PagePicture{};
        MainPageBuffer.picture = PagePicture{};
        RecogScale = RecognitionScaleSettings{};
        MainPageBuffer.resolution = 0;
        MainPageBuffer.pictureInfo = PagePictureInfo{};
    }
};

TEST_F(StaveRecordsTest, PacksFortyBytesFieldByField) {
    StaveRecord stave = {};
    stave.leftX = 0x0102;
    stave.rightX = -2;
    stave.topY = 0x0304;
    stave.bottomY = 0x0506;
    stave.lines = 5;
    stave.valueB = 3;
    stave.valueA = -7;
    stave.system = 2;
    stave.indexInSystem = 1;
    stave.middleX = 0x0708;
    stave.middleY = 0x090A;
    stave.rightY = 0x0B0C;
    stave.kind = kStaveFewLines;
    stave.measuredSpacing = 1.5;  // 0x3FF8000000000000
    stave.linkA = -1;
    stave.linkB = 0x0D0E;
    // Values are stored low byte first, so -2 becomes FE FF. valueB comes before valueA. The kind
    // is at bytes 24 and 25, two zero bytes follow, and the double fills bytes 28 to 35 with its
    // F8 3F at the end.
    const uint8_t expected[kStaveRecordSize] = {0x02, 0x01, 0xFE, 0xFF, 0x04, 0x03, 0x06, 0x05, 0x05, 0x00,
                                                0x03, 0x00, 0xF9, 0xFF, 0x02, 0x00, 0x01, 0x00, 0x08, 0x07,
                                                0x0A, 0x09, 0x0C, 0x0B, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, 0xFF, 0xFF, 0x0E, 0x0D};
    uint8_t bytes[kStaveRecordSize];
    StaveRecord_Encode(stave, bytes);
    EXPECT_EQ(std::memcmp(bytes, expected, kStaveRecordSize), 0);

    // Encoding the decoded record again covers every stored field at once; the two direct checks
    // add the sign of a 16-bit value and the double.
    const StaveRecord back = StaveRecord_Decode(expected);
    uint8_t again[kStaveRecordSize];
    StaveRecord_Encode(back, again);
    EXPECT_EQ(std::memcmp(again, expected, kStaveRecordSize), 0);
    EXPECT_EQ(back.rightX, -2);
    EXPECT_EQ(back.measuredSpacing, 1.5);

    // Through the file layer, and a record cut short.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(StaveRecord_Write(file, stave));
    EXPECT_EQ(std::ftell(file), kStaveRecordSize);
    // Switching from writing to reading on one stream needs a repositioning call in between, and
    // the record starts at byte 0.
    std::rewind(file);
    StaveRecord read = {};
    ASSERT_TRUE(StaveRecord_Read(file, &read));
    StaveRecord_Encode(read, again);
    EXPECT_EQ(std::memcmp(again, expected, kStaveRecordSize), 0);
    // The file holds one record, so a second read finds no bytes and must report failure.
    EXPECT_FALSE(StaveRecord_Read(file, &read));
    std::fclose(file);
}

TEST_F(StaveRecordsTest, PageFormKeepsEveryFieldButThePlaceInTheSystem) {
    StaveRecord stave = Stave(100, 140, 5, kStaveTablature, 3);
    stave.valueA = 9;
    stave.indexInSystem = 2;
    stave.measuredSpacing = 10.25;
    stave.linkA = 4;
    const PageStaffRecord page = StaveRecord_ToPageStaff(stave);
    // The page form has its own kind numbers, and a tablature stave is 1 there. The way back must
    // restore kStaveTablature, which the byte comparison at the end checks.
    EXPECT_EQ(page.kind, 1);
    EXPECT_EQ(page.system, 3);
    uint8_t bytes[kPageStaffRecordSize];
    PageStaffRecord_Encode(page, bytes);
    const StaveRecord back = StaveRecord_FromPageStaff(PageStaffRecord_Decode(bytes));
    StaveRecord expected = stave;
    // The page form does not carry the index in the system, so the 2 set above comes back as 0.
    expected.indexInSystem = 0;
    uint8_t a[kStaveRecordSize];
    uint8_t b[kStaveRecordSize];
    // Comparing encoded bytes leaves out any padding in the struct, whose content is not defined.
    StaveRecord_Encode(back, a);
    StaveRecord_Encode(expected, b);
    EXPECT_EQ(std::memcmp(a, b, kStaveRecordSize), 0);
}

TEST_F(StaveRecordsTest, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(Round(-2.5), -3);
    EXPECT_EQ(Round(2.5), 3);
    EXPECT_EQ(Round(2.49), 2);
    EXPECT_EQ(Round(-0.4), 0);
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so both need a
    // fixed answer: 0 for NaN and the largest 32-bit value for 1e20.
    EXPECT_EQ(Round(std::nan("")), 0);
    EXPECT_EQ(Round(1e20), std::numeric_limits<int32_t>::max());
}

TEST_F(StaveRecordsTest, GapOfOrdinaryAndBorrowingStaves) {
    StaveRecord staves[4] = {Stave(100, 140, 5), Stave(200, 200, 1, kStaveFewLines), Stave(300, 330, 4),
                             Stave(400, 420, 2)};
    // The gap is the height over the number of spaces: 40 over 4 for the first stave and 30 over 3
    // for the third.
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 4, 0), 10.0);
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 4, 2), 10.0);
    EXPECT_EQ(Stave_GapRounded(staves, 4, 0), 10);
    // Kind 2 borrows from the first 5-line stave that is at least the page's smallest 5-line height.
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 4, 1), 10.0);
    // Stave 0 is 40 high, so a floor of 50 rules it out as a lender. Up to here the floor was 0
    // and let it through.
    RecogScale.StaveHeightFloor[5] = 50;
    // Then from a measured spacing, else from the first stave of 2 lines or more.
    staves[3].measuredSpacing = 12.5;
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 4, 1), 12.5);
    // A NaN spacing must be passed over like a missing one. With stave 0 down to one line as well,
    // the search reaches stave 2.
    staves[3].measuredSpacing = std::nan("");
    staves[0].lines = 1;
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 4, 1), 10.0);  // 300..330 over 3 spaces
    staves[2].lines = 1;
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 4, 1), 10.0);  // 400..420, 2 lines: half the height
    // A stave of kind 0 with a single line cannot measure its own spacing either.
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 4, 0), 10.0);
    // With nothing to borrow from, the page scale value / 12; the handwriting mode's own while it is on.
    staves[3].lines = 1;
    // No stave has two lines now, so the page value decides: 1200 / 12 is 100. In handwriting mode
    // 240 / 12 gives 20, and an empty stave list takes the same path.
    MainPageBuffer.resolution = 1200;
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 4, 1), 100.0);
    StaveServices.handwritingMode = true;
    StaveServices.handwritingScaleValue = 240;
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 4, 1), 20.0);
    EXPECT_DOUBLE_EQ(Stave_Gap(staves, 0, 0), 20.0);
}

TEST_F(StaveRecordsTest, StaffPositionsOfAnOrdinaryStave) {
    const StaveRecord staves[1] = {Stave(100, 140, 5)};
    struct Case {
        int32_t position;
        int32_t halfSpaces;  // Stave_YOfStep
        int32_t fromFour;    // Stave_YOfQuarterStep
    };
    // Half a space is 5 here, and both routines move by that amount per position. They differ in
    // where the top line lies: position 11 for the first and 4 for the second. Position 19 thus
    // gives 100 + 8 * 5 = 140 in the first, and 100 + 15 * 5 = 175 in the second.
    const Case cases[] = {
        {4, 65, 100},   {5, 70, 105},   {8, 85, 120},   {9, 90, 125},   {10, 95, 130},
        {11, 100, 135}, {12, 105, 140}, {13, 110, 145}, {19, 140, 175}, {20, 145, 180},
        {21, 150, 185}, {23, 160, 195}, {3, 60, 95},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stave_YOfStep(staves, 1, 0, 500, c.position), c.halfSpaces) << c.position;
        EXPECT_EQ(Stave_YOfQuarterStep(staves, 1, 0, 500, c.position), c.fromFour) << c.position;
    }
    // Never above the page; pulled inside the page context only while a page is shown.
    EXPECT_EQ(Stave_YOfStep(staves, 1, 0, 500, -100), 0);
    MainPageBuffer.pictureInfo.height = 150;
    // The height alone has no effect while no page is shown, so 160 stands although the page ends
    // at 149.
    EXPECT_EQ(Stave_YOfStep(staves, 1, 0, 500, 23), 160);
    StaveServices.pageShown = true;
    EXPECT_EQ(Stave_YOfStep(staves, 1, 0, 500, 23), 149);
    EXPECT_EQ(Stave_YOfQuarterStep(staves, 1, 0, 500, 23), 149);
    // Active recognition switches the lower limit off again even though the page is still shown.
    StaveServices.recognitionActive = true;
    EXPECT_EQ(Stave_YOfStep(staves, 1, 0, 500, 23), 160);
    StaveServices.recognitionActive = false;
    // A height of 0 means the page size is unknown, so there is no lower limit; otherwise
    // positions would be pulled to the top.
    MainPageBuffer.pictureInfo.height = 0;
    EXPECT_EQ(Stave_YOfStep(staves, 1, 0, 500, 23), 160);
}

TEST_F(StaveRecordsTest, StaffPositionsOfAStaveWithFewLines) {
    // A 1-line stave borrows the spacing 10 from the 5-line stave: half a space is 5.
    const StaveRecord staves[2] = {Stave(100, 140, 5), Stave(200, 200, 1, kStaveFewLines)};
    EXPECT_EQ(Stave_YOfStep(staves, 2, 1, 500, 11), 200);
    EXPECT_EQ(Stave_YOfStep(staves, 2, 1, 500, 12), 205);
    EXPECT_EQ(Stave_YOfStep(staves, 2, 1, 500, 10), 195);
    // The top line's position in this routine depends on the line count: 8 for one line, 6 for two
    // and 4 for five. In Stave_YOfStep it is 11 for all three.
    EXPECT_EQ(Stave_YOfQuarterStep(staves, 2, 1, 500, 8), 200);
    EXPECT_EQ(Stave_YOfQuarterStep(staves, 2, 1, 500, 9), 205);
    EXPECT_EQ(Stave_YOfQuarterStep(staves, 2, 1, 500, 7), 195);

    // A 2-line stave 20 high: quarter steps between its lines lie a quarter of the way apart.
    const StaveRecord two[2] = {Stave(100, 140, 5), Stave(300, 320, 2, kStaveFewLines)};
    EXPECT_EQ(Stave_YOfStep(two, 2, 1, 500, 11), 300);
    EXPECT_EQ(Stave_YOfStep(two, 2, 1, 500, 12), 305);
    EXPECT_EQ(Stave_YOfStep(two, 2, 1, 500, 13), 310);
    EXPECT_EQ(Stave_YOfStep(two, 2, 1, 500, 15), 320);
    EXPECT_EQ(Stave_YOfStep(two, 2, 1, 500, 16), 325);
    // Position 6 is the top line, and each position adds a quarter of the height of 20, so
    // position 8 lies at 300 + 2 * 5 = 310.
    EXPECT_EQ(Stave_YOfQuarterStep(two, 2, 1, 500, 6), 300);
    EXPECT_EQ(Stave_YOfQuarterStep(two, 2, 1, 500, 8), 310);
}

TEST_F(StaveRecordsTest, IndexInSystem) {
    const StaveRecord staves[5] = {Stave(0, 40, 5, 0, 0), Stave(50, 90, 5, 0, 0), Stave(100, 140, 5, 0, 1),
                                   Stave(150, 190, 5, 0, 1), Stave(200, 240, 5, 0, 1)};
    // The index restarts at 0 when the system number changes, so stave 2 opens system 1.
    const int32_t expected[5] = {0, 1, 0, 1, 2};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(Stave_IndexInSystem(staves, 5, n), expected[n]);
    }
    // A count of 0 gives 0 even for a stave number outside the list.
    EXPECT_EQ(Stave_IndexInSystem(staves, 0, 0), 0);
}

TEST_F(StaveRecordsTest, LineOffsetsFromLineShapesAndTheirColumns) {
    const StaveRecord staves[1] = {Stave(100, 140, 5)};
    // Without shapes in use the lines lie evenly from the top line to the bottom line.
    EXPECT_FLOAT_EQ(Stave_LineY(staves, 0, 4, 0), 40.0f);
    EXPECT_FLOAT_EQ(Stave_LineY(staves, 0, 1, 0), 10.0f);
    EXPECT_EQ(Stave_TopYAt(staves, 0, 300), 0);

    StaveServices.pageShown = true;
    // The flag is set by hand so that the shapes written below count as sampled. With 0 the first
    // use would sample the picture and replace them.
    RecogPageBuffer.sampled[0] = 1;
    for (int q = 0; q < kLineShapeColumns; ++q) {
        // Each column stores its own number, so the returned offset tells which column was read.
        RecogPageBuffer.lineShapes[0][2][q] = static_cast<int16_t>(q);
    }
    struct Case {
        int32_t x;
        int32_t column;
    };
    // An x left of the stave uses the first column and one past its right end the last, so no x
    // reads outside the 1024 columns.
    const Case cases[] = {{-3, 0}, {0, 0}, {500, 500}, {1023, 1023}, {1030, 1023}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Stave_LineY(staves, 0, 2, c.x), static_cast<float>(c.column)) << c.x;
    }
    // The stave-group flag and the handwriting mode turn the shapes off.
    StaveServices.staveGroupFlag = 1;
    EXPECT_FLOAT_EQ(Stave_LineY(staves, 0, 2, 500), 20.0f);
    // The flag goes back to 0 so that the next check depends on handwriting mode alone.
    StaveServices.staveGroupFlag = 0;
    StaveServices.handwritingMode = true;
    EXPECT_FLOAT_EQ(Stave_LineY(staves, 0, 2, 500), 20.0f);
}

TEST_F(StaveRecordsTest, ShapesAreSampledOnFirstUse) {
    const StaveRecord staves[1] = {Stave(100, 140, 5)};
    StaveServices.recognitionActive = true;
    // The picture is empty after the reset, so sampling has no lines to follow and yields even
    // spacing, 40 * 3 / 4 = 30. The flag is set all the same, so the work is not repeated.
    EXPECT_FLOAT_EQ(Stave_LineY(staves, 0, 3, 700), 30.0f);
    EXPECT_EQ(RecogPageBuffer.sampled[0], 1);

    const PageStaffRecord page = StaveRecord_ToPageStaff(staves[0]);
    StaveServices.recognitionActive = false;
    // Unlike Stave_LineY this returns a page position, top line included: 100 + 40. It also works
    // with the main page buffer and its own flags.
    EXPECT_EQ(PageStaff_LineY(&page, 0, 4, 10), 140);  // nothing shown or read: even spacing
    EXPECT_EQ(MainPageBuffer.sampled[0], 0);
    StaveServices.pageShown = true;
    EXPECT_EQ(PageStaff_TopYAt(&page, 0, 10), 100);
    EXPECT_EQ(PageStaff_LineY(&page, 0, 2, 10), 120);
    EXPECT_EQ(MainPageBuffer.sampled[0], 1);
    // Since the flag is now set, this value survives the next call. An x of 5000 falls on the last
    // column, giving 100 + 25.
    MainPageBuffer.lineShapes[0][2][1023] = 25;
    EXPECT_EQ(PageStaff_LineY(&page, 0, 2, 5000), 125);
}

// Records from damaged bytes go through every routine without a fault.
TEST_F(StaveRecordsTest, DamagedRecordsAreHandledSafely) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    MainPageBuffer.pictureInfo.height = 3000;
    // The page buffer keeps a pointer to these bytes until TearDown runs, after this function has
    // returned, so they must be static.
    static uint8_t picture[64 * 256];
    for (uint8_t& b : picture) {
        // Joining two random bytes with AND leaves each bit set about one time in four, which
        // gives a sparse picture.
        b = static_cast<uint8_t>(byte(random) & byte(random));
    }
    // A row of 64 bytes holds 512 pixels at one bit each, and there are 256 rows, matching the
    // array size.
    RecogPageBuffer.picture = PagePicture{picture, 64, 512, 256};
    RecogPageBuffer.resolution = 300;
    for (int round = 0; round < 60; ++round) {
        StaveRecord staves[3];
        for (StaveRecord& stave : staves) {
            uint8_t bytes[kStaveRecordSize];
            for (uint8_t& b : bytes) {
                b = static_cast<uint8_t>(byte(random));
            }
            // Keep some records near a plausible stave so that the sampler gets to fit lines.
            stave = StaveRecord_Decode(bytes);
            if (round % 2 == 0) {
                // The masks limit the left edge and width to 0 to 511, the height to 0 to 63 and
                // the line count to 0 to 7. Zero width, zero height and zero lines can therefore
                // still occur, and the measured spacing keeps its random bits, NaN included.
                stave.leftX = static_cast<int16_t>(stave.leftX & 0x1FF);
                stave.rightX = static_cast<int16_t>(stave.leftX + (stave.rightX & 0x1FF));
                stave.topY = static_cast<int16_t>(stave.topY & 0xFF);
                stave.bottomY = static_cast<int16_t>(stave.topY + (stave.bottomY & 0x3F));
                stave.lines = static_cast<int16_t>(stave.lines & 7);
                stave.valueB = static_cast<int16_t>(stave.valueB & 7);
            }
        }
        // Rounds divisible by three run without a shown page. As the masks depend on even rounds,
        // both kinds of record meet both settings.
        StaveServices.pageShown = round % 3 != 0;
        // Each round has new staves, so the flags are cleared to have the shapes sampled again;
        // otherwise those of an earlier round would be reused.
        std::memset(RecogPageBuffer.sampled, 0, sizeof RecogPageBuffer.sampled);
        for (int s = 0; s < 3; ++s) {
            // The positions run from -5 to 37, so they fall above, on and below a stave.
            for (int p = -5; p < 40; p += 3) {
                Stave_YOfStep(staves, 3, s, staves[s].leftX + 7, p);
                Stave_YOfQuarterStep(staves, 3, s, staves[s].rightX - 3, p);
            }
            Stave_GapRounded(staves, 3, s);
            Stave_IndexInSystem(staves, 3, s);
            const PageStaffRecord page = StaveRecord_ToPageStaff(staves[s]);
            PageStaff_LineY(&page, s, 3, 100);
            PageStaff_LineY(&page, s, 9, 100);
        }
    }
}

}  // namespace
