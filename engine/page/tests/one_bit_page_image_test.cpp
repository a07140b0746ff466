// The one-bit picture block and the engine's page image: header, loading and thickening, scans, counts,
// byte copies, save and restore, and the one-bit BMP reader fed damaged files.
#include "engine/page/one_bit_page_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/heap_arena.h"
#include "engine/page/staff_space_scale.h"
#include "engine/page/vertical_segments.h"
#include "engine/tests/engine_test_support.h"

namespace {

// Loads small pictures drawn as text and compares rows, run ends, counts and byte copies with
// values worked out by hand. The scan functions take no block: they read the one process-wide page
// that the last load or look left behind, so a test must load before it scans. The fixture
// therefore frees the page, the segment table and the staff space afterwards. The BMP tests reach
// the same page by way of a generated file, first well formed and then cut short or altered.
class PageImageTest : public ::testing::Test {
protected:
    // The page scale is the engine's, process-wide: a test that reads a page before these leaves its
    // staff space behind, which changes how columns are counted.
    void SetUp() override { Scale_SetSpace(0); }
    // Vertsegs_Build returns at once while a table exists, so the table is freed along with the
    // page it was built from.
    void TearDown() override {
        EngineFreePageImage();
        Vertsegs_Free();
        Scale_SetSpace(0);
    }
    // A load returns nullptr on success. The ASSERT leaves only this helper, so after a failed
    // load the calling test still runs on.
    void Load(const TestPicture& picture, int thicken = 0) {
        ASSERT_EQ(EngineLoadPageImage(picture.bytes.data(), picture.width, picture.height, thicken), nullptr);
    }
    // Reads through the page's block, so it serves loaded pages only: a page that is merely looked
    // at has a null block.
    static std::string Row(int y) {
        std::string row;
        for (int x = 0; x < Onebpp_Page().width; ++x) {
            row.push_back(Onebpp_GetPixel(Onebpp_Page().block, y, x) ? '#' : '.');
        }
        return row;
    }
};

// The copy reads a 32-bit value at any byte offset without relying on alignment or on the type of
// the buffer.
int32_t Field(const uint8_t* block, int offset) {
    int32_t v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

TEST_F(PageImageTest, HeaderOfTheBlock) {
    struct Case {
        int width, words, field44;
    };
    // The value at offset 44 is (width - 1) modulo 32: 33 gives 0 and 64 gives 31. Width 0 wraps
    // to 31, has no words, and leaves -1 at offset 32.
    const Case cases[] = {{32, 1, 31}, {33, 2, 0}, {1, 1, 0}, {64, 2, 31}, {0, 0, 31}};
    for (const Case& c : cases) {
        // The 0xEE filling makes the zero check below meaningful: any row byte the header set-up
        // failed to clear would show.
        std::vector<uint8_t> block(static_cast<size_t>(Onebpp_BlockSize(c.width, 3)), 0xEE);
        Onebpp_InitHeader(block.data(), c.width, 3, "onebpp");
        EXPECT_EQ(Field(block.data(), 32), c.words - 1) << c.width;
        EXPECT_EQ(Field(block.data(), 44), c.field44) << c.width;
        // The rows start at byte 76, so width 33 with 3 rows needs 76 + 3 x 2 x 4 = 100 bytes.
        EXPECT_EQ(Field(block.data(), 0), 76 + 3 * c.words * 4);
        EXPECT_EQ(Onebpp_Width(block.data()), c.width);
        EXPECT_EQ(Onebpp_Height(block.data()), 3);
        EXPECT_EQ(Onebpp_WordsPerRow(block.data()), c.words);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 20)), "onebpp");
        for (size_t i = 76; i < block.size(); ++i) {
            ASSERT_EQ(block[i], 0) << "rows are zeroed";
        }
    }
    std::vector<uint8_t> block(static_cast<size_t>(Onebpp_BlockSize(10, 2)));
    Onebpp_InitHeader(block.data(), 10, 2, "textline");
    Onebpp_SetPixel(block.data(), 1, 9, true);
    EXPECT_EQ(Onebpp_GetPixel(block.data(), 1, 9), 1);
    // Reading column 10 of a block 10 wide gives white, while writing it is a stop.
    EXPECT_EQ(Onebpp_GetPixel(block.data(), 1, 10), 0);
    // The end row and end column are exclusive, so 2 and 10 cover the whole block and an end row
    // of 3 is already outside.
    EXPECT_EQ(Onebpp_RowCountAreaOf(block.data(), 0, 0, 2, 10), 1);
    EXPECT_ENGINE_STOP(Onebpp_SetPixel(block.data(), 2, 0, true), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Onebpp_SetPixel(block.data(), 0, 10, true), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Onebpp_Row(block.data(), -1), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(Onebpp_RowCountAreaOf(block.data(), 0, 0, 3, 10), kEngineTagBadIndex);
}

TEST_F(PageImageTest, ThickeningGrowsBlackStretchesToTheRight) {
    // With thickening 3 a lone pixel becomes three: column 0 of row 0 inks 1 and 2, column 4 inks
    // 5 and 6. The two-pixel stretch in row 2 grows to three, not four, and the pixel in the last
    // column has no room to grow.
    const TestPicture picture = TestPicture::FromText({"#...#.....", "..........", "##.......#"});
    Load(picture, 3);
    EXPECT_EQ(Row(0), "###.###...");  // resumes at 3, then 4 makes 5 and 6; 7 on is not scanned
    EXPECT_EQ(Row(2), "###......#");  // the scan skips past what it made black
    // Thickening 1 means a pixel keeps its own width, so it must leave the picture as 0 does.
    for (int thicken : {0, 1}) {
        Load(picture, thicken);
        EXPECT_EQ(Row(0), "#...#.....");
    }
    EXPECT_NE(Vertsegs_Table(), nullptr) << "loading builds the vertical segments";
}

TEST_F(PageImageTest, RowScansAndCounts) {
    const TestPicture picture = TestPicture::FromText({"..###....###", "############", "#..........."});
    Load(picture);
    // Row 0 is white to column 1, black 2 to 4, white 5 to 8, black 9 to 11. Scans to the right
    // return the first column after the run, or the limit if that comes first.
    EXPECT_EQ(Onebpp_BlackRunEnd(0, 2, 12), 5);
    EXPECT_EQ(Onebpp_BlackRunEnd(0, 9, 12), 12) << "a run reaching the right edge gives the limit";
    EXPECT_EQ(Onebpp_BlackRunEnd(0, 2, 4), 4);
    EXPECT_EQ(Onebpp_WhiteRunEnd(0, 5, 12), 9);
    // A limit beyond the page is cut to the width: 100 becomes 12.
    EXPECT_EQ(Onebpp_WhiteRunEnd(2, 1, 100), 12);
    // Scans to the left return the run's own first column, not the one before it, and go no
    // further than the limit.
    EXPECT_EQ(Onebpp_BlackRunStart(0, 4, 0), 2);
    EXPECT_EQ(Onebpp_BlackRunStart(0, 4, 3), 3);
    EXPECT_EQ(Onebpp_WhiteRunStart(0, 7, 0), 5);
    // A white run that touches the left edge has no black pixel before it and gives -1 instead of
    // column 0.
    EXPECT_EQ(Onebpp_WhiteRunStart(0, 1, 0), -1);
    // The run scans must start on a pixel of their own colour; column 0 is white here.
    EXPECT_ENGINE_STOP(Onebpp_BlackRunEnd(0, 0, 12), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Onebpp_WhiteRunEnd(0, 12, 12), kEngineTagBadIndex);

    EXPECT_EQ(Onebpp_RowCount(0, 0, 12), 6);
    // Counts on the page are forgiving where the block's area count stops: columns are cut to the
    // page, a reversed span is empty and a row outside the page counts 0.
    EXPECT_EQ(Onebpp_RowCount(0, -5, 100), 6);
    EXPECT_EQ(Onebpp_RowCount(0, 8, 3), 0);
    EXPECT_EQ(Onebpp_RowCount(7, 0, 12), 0);
    // Rows -1 to 9 are cut to the three real ones: 6 + 12 + 1 = 19.
    EXPECT_EQ(Onebpp_RowCountArea(-1, 0, 10, 12), 19);
}

TEST_F(PageImageTest, WideRowsScanWordByWord) {
    TestPicture picture(100, 1);
    // Ink from 3 to 96 fills the second and third 32-bit words completely, so the run scans have
    // to carry on across words in which no pixel changes.
    for (int x = 3; x < 97; ++x) {
        picture.Set(0, x);
    }
    Load(picture);
    EXPECT_EQ(Onebpp_BlackRunEnd(0, 3, 100), 97);
    EXPECT_EQ(Onebpp_BlackRunStart(0, 90, 0), 3);
    EXPECT_EQ(Onebpp_WhiteRunEnd(0, 0, 100), 3);
    EXPECT_EQ(Onebpp_WhiteRunStart(0, 98, 0), 97);
    EXPECT_EQ(Onebpp_RowCount(0, 0, 100), 94);
    // Columns 31 to 64 take the last pixel of one word, a whole word and the first pixel of the
    // next: 1 + 32 + 1 = 34.
    EXPECT_EQ(Onebpp_RowCount(0, 31, 65), 34);
}

TEST_F(PageImageTest, ColumnScans) {
    const TestPicture picture = TestPicture::FromText({".", "#", "#", ".", "#", "#"});
    Load(picture);
    EXPECT_EQ(Onebpp_BlackRunDown(1, 0, 6), 3);
    EXPECT_EQ(Onebpp_BlackRunDown(4, 0, 6), 6);
    EXPECT_EQ(Onebpp_BlackRunDown(4, 0, 4), 4);
    // Upward scans return the row just above the run, unlike leftward ones, which return the run's
    // first pixel. When the limit cuts the run, the answer is the limit less one: limit 2 gives 1.
    EXPECT_EQ(Onebpp_BlackRunUp(2, 0, 0), 0);
    EXPECT_EQ(Onebpp_BlackRunUp(2, 0, 1), 0);
    EXPECT_EQ(Onebpp_BlackRunUp(2, 0, 2), 1);
    EXPECT_EQ(Onebpp_WhiteRunUp(3, 0, 0), 2);
    // A limit above the page is taken as row 0, so a run that reaches the top gives -1.
    EXPECT_EQ(Onebpp_WhiteRunUp(0, 0, -5), -1);
    EXPECT_EQ(Onebpp_NextBlackDown(1, 0, 6), 1) << "from a black pixel its own row";
    EXPECT_EQ(Onebpp_NextBlackDown(3, 0, 6), 4);
    EXPECT_EQ(Onebpp_NextBlackDown(0, 0, 6), 1);
    EXPECT_ENGINE_STOP(Onebpp_BlackRunDown(0, 0, 6), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Onebpp_NextBlackDown(0, 1, 6), kEngineTagBadIndex);

    // Just the very last row is passed over when the search meets its first ink there. Above, the
    // search from row 3 still finds row 4, though that run reaches the bottom too.
    const TestPicture lastRowOnly = TestPicture::FromText({".", ".", "#"});
    Load(lastRowOnly);
    EXPECT_EQ(Onebpp_NextBlackDown(0, 0, 3), 3) << "ink only on the last row counts as none";
}

TEST_F(PageImageTest, ColumnCountSamplesOnLargeStaveSpaces) {
    const TestPicture picture = TestPicture::FromText({"#", ".", "#", "#", "#", ".", "#"});
    Load(picture);
    // The full count comes first: rows 0, 2, 3, 4 and 6 are black, which makes 5 over all seven
    // rows and 4 over the first five.
    EXPECT_EQ(Onebpp_ColumnCount(0, 0, 7), 5);
    EXPECT_EQ(Onebpp_ColumnCount(0, 0, 5), 4);
    Scale_SetSpace(19200);  // 18.75 pixels: sampled
    EXPECT_EQ(Onebpp_ColumnCount(0, 0, 5), 5) << "3 black among rows 0, 2, 4 gives 5 x 3 / 3";
    // Rows 0 and 2 are both black, so sampling gives 4 x 2 / 2 = 4, although only three of the
    // four rows are black.
    EXPECT_EQ(Onebpp_ColumnCount(0, 0, 4), 4);
    // Three rows are too few to sample: the exact count is 2, where rows 0 and 2 alone would have
    // given 3.
    EXPECT_EQ(Onebpp_ColumnCount(0, 0, 3), 2);
    // Rows 0, 2, 4 and 6 are all black, so the two white rows between them go unseen and 7 comes
    // back instead of 5.
    EXPECT_EQ(Onebpp_ColumnCount(0, 0, 7), 7);
    EXPECT_EQ(Onebpp_ColumnCount(1, 0, 7), 0);
    // One unit below 19200 the count is exact again, which pins the threshold to the unit.
    Scale_SetSpace(19199);
    EXPECT_EQ(Onebpp_ColumnCount(0, 0, 5), 4);
}

TEST_F(PageImageTest, SaveAndRestoreComeInPairs) {
    EXPECT_ENGINE_STOP(Onebpp_SaveCopy(), kEngineTagFatal);  // no page image
    const TestPicture picture = TestPicture::FromText({"##", "##"});
    Load(picture);
    EXPECT_ENGINE_STOP(Onebpp_RestoreCopy(), kEngineTagFatal);
    Onebpp_SaveCopy();
    // The refused second save must not disturb the first copy, which the restore below still
    // brings back whole.
    EXPECT_ENGINE_STOP(Onebpp_SaveCopy(), kEngineTagFatal);
    // The span is cut to the page and its end is exclusive, so only column 0 is cleared.
    Onebpp_ClearSpan(0, -3, 1);
    Onebpp_PutPixel(1, 1, false);
    Onebpp_PutPixel(9, 9, true);  // outside: ignored
    EXPECT_EQ(Row(0), ".#");
    EXPECT_EQ(Row(1), "#.");
    Onebpp_RestoreCopy();
    EXPECT_EQ(Row(0), "##");
    EXPECT_EQ(Row(1), "##");
    Onebpp_SaveCopy();  // a new pair may start
    EngineFreePageImage();
    EXPECT_EQ(Onebpp_Page().savedCopy, nullptr) << "the copy goes with the page image";
}

// A page looked at where the caller's rows lie reads as its loaded copy does, takes no block, and stops
// anything that would write the caller's rows; a later load is a page of the engine's own again.
TEST_F(PageImageTest, APageLookedAtIsReadInPlaceAndNeverWritten) {
    // The blank last row lets every run end above the bottom; a run that reached it would be left
    // out of the table.
    const TestPicture picture = TestPicture::FromText({"#.#..", ".##..", "##...", "....."});
    // The values are copied out because the table they come from is replaced when the page is
    // looked at.
    const auto segments = [] {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < Vertsegs_Count(); ++i) {
            out.push_back({Vertsegs_At(i).column, Vertsegs_At(i).top, Vertsegs_At(i).end});
        }
        return out;
    };
    Load(picture);
    const auto loaded = segments();
    ASSERT_FALSE(loaded.empty());
    ASSERT_EQ(EngineLookAtPageImage(picture.bytes.data(), picture.width, picture.height), nullptr);
    EXPECT_EQ(Onebpp_Page().block, nullptr);
    // The page points straight into the caller's bytes, so the picture has to outlive its use as
    // the page.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(Onebpp_Page().rows), picture.bytes.data());
    EXPECT_EQ(segments(), loaded);
    EXPECT_EQ(Onebpp_RowCount(0, 0, 5), 2);
    EXPECT_EQ(Onebpp_ColumnCount(1, 0, 4), 2);
    const std::vector<uint8_t> before = picture.bytes;
    EXPECT_ENGINE_STOP(Onebpp_PutPixel(0, 1, true), kEngineTagFatal);
    EXPECT_ENGINE_STOP(Onebpp_ClearSpan(0, 0, 5), kEngineTagFatal);
    EXPECT_ENGINE_STOP(Onebpp_SaveCopy(), kEngineTagFatal);
    EXPECT_EQ(picture.bytes, before);
    // Freeing a page that was looked at only lets go of the caller's rows; the picture still owns
    // them and is loaded again below.
    EngineFreePageImage();
    EXPECT_EQ(Onebpp_Page().rows, nullptr);
    Vertsegs_Free();
    Load(picture);
    Onebpp_PutPixel(3, 4, true);
    EXPECT_EQ(Row(3), "....#");
    EXPECT_EQ(picture.bytes, before) << "a loaded page is the engine's own copy";
}

TEST_F(PageImageTest, LineGaps) {
    TestPicture picture(20, 20);
    for (int y = 2; y < 18; ++y) {
        if (y < 8 || y > 10) {
            picture.Set(y, 10);
        }
    }
    Load(picture);
    // Row 18 is white as well, so 3 rather than 4 shows that the end point is not counted.
    EXPECT_EQ(Onebpp_LineGaps(2, 10, 18, 10), 3) << "rows 8, 9 and 10 are white across";
    // A line that ends where it starts has no sections, and so no gaps, even on a white pixel.
    EXPECT_EQ(Onebpp_LineGaps(5, 5, 5, 5), 0);
    // Columns 0 to 14 make 15 sections, and one of them holds ink.
    EXPECT_EQ(Onebpp_LineGaps(2, 0, 2, 15), 14) << "along row 2: only column 10's section has ink";
}

TEST_F(PageImageTest, ByteCopies) {
    const TestPicture picture = TestPicture::FromText({"#..", ".#.", "..#"});
    Load(picture);
    std::vector<uint8_t> buffer(4 * 3, 0xFF);
    // Copies 4 rows of 3 columns from row -1, column 1. The row above the page and the column
    // beyond its right edge must come out as 0, which the 0xFF filling would otherwise betray.
    Onebpp_RowsToBytes(buffer.data(), -1, 1, 4, 3);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}));
    // The raster starts at row 1, column 0, so its cell [1][2] is the page's pixel in row 2,
    // column 2.
    ByteRaster raster{1, 0, 2, 3, nullptr, nullptr};
    Onebpp_ByteRasterMake(&raster);
    EXPECT_EQ(raster.rowPointers[1][2], 1);
    EXPECT_EQ(raster.rowPointers[0][1], 1);
    // A raster that already holds its data may not be made again; it has to be freed first.
    EXPECT_ENGINE_STOP(Onebpp_ByteRasterMake(&raster), kEngineTagBadArgument);
    Onebpp_ByteRasterFree(&raster);
    EXPECT_EQ(raster.data, nullptr);
    ByteRaster empty{0, 0, 0, 3, nullptr, nullptr};
    EXPECT_ENGINE_STOP(Onebpp_ByteRasterMake(&empty), kEngineTagBadArgument);
}

TEST_F(PageImageTest, ThinComponents) {
    ConcompRecord c{0, 0, 3, 40, nullptr, -1, 0};
    Scale_SetSpace(20 * 1024);  // 10 % is 2 pixels
    EXPECT_FALSE(Onebpp_IsThinComponent(&c));
    c.height = 2;
    EXPECT_TRUE(Onebpp_IsThinComponent(&c));
    // Without a staff space the bar does not sink to 0: a side of 1 is still thin and a side of 2
    // is not. Either side alone is enough.
    Scale_SetSpace(0);
    c.height = 2;
    EXPECT_FALSE(Onebpp_IsThinComponent(&c));
    c.width = 1;
    EXPECT_TRUE(Onebpp_IsThinComponent(&c));
}

// A one-bit BMP as written by picture programs: rows bottom-up, the first pixel in the top bit.
std::vector<uint8_t> Bmp(int width, int height, const std::vector<std::string>& rows, bool blackFirst) {
    // Rows are padded to whole 32-bit words: 6 pixels take 4 bytes and 40 pixels take 8.
    const int rowBytes = (width + 31) / 32 * 4;
    std::vector<uint8_t> file;
    auto put16 = [&file](uint32_t v) {
        file.push_back(v & 0xFF);
        file.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&put16](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(19778);
    // The pixel rows start at byte 62: 14 bytes of file header, 40 of picture header and two
    // palette entries of 4 bytes.
    put32(62 + rowBytes * height);
    put16(0);
    put16(0);
    put32(62);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(1);
    put32(0);
    for (int i = 0; i < 5; ++i) {
        put32(0);
    }
    const uint8_t dark[4] = {0, 0, 0, 0}, light[4] = {255, 255, 255, 0};
    for (const uint8_t* entry : {blackFirst ? dark : light, blackFirst ? light : dark}) {
        file.insert(file.end(), entry, entry + 4);
    }
    for (int r = height - 1; r >= 0; --r) {
        // Padding bits stay 0, which names the first palette entry, so with black first the
        // padding reads as dark.
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const bool ink = rows[r][x] == '#';
            if (ink != blackFirst) {  // a set bit names the second palette entry
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

class BmpFileTest : public PageImageTest {
protected:
    void SetUp() override {
        // Process number and object address keep the file apart from those of tests running at the
        // same time.
        path_ = std::filesystem::temp_directory_path() /
                ("engine_onebpp_" + std::to_string(getpid()) + "_" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)) + ".bmp");
    }
    void TearDown() override {
        std::filesystem::remove(path_);
        PageImageTest::TearDown();
    }
    // The stream is a temporary and closes at the end of its statement, so the bytes are written
    // out before the path is used. Each call replaces the file's contents, and the returned
    // pointer belongs to path_.
    const char* Write(const std::vector<uint8_t>& bytes) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path_.c_str();
    }
    std::filesystem::path path_;
};

// The frame is all ink, so any border pixel the loader fails to clear shows up, while one inner
// pixel in each middle row must survive.
const std::vector<std::string> kPicture = {"######", "#.#..#", "#..#.#", "######"};

TEST_F(BmpFileTest, LoadsEitherPaletteOrderAndClearsTheBorder) {
    for (bool blackFirst : {true, false}) {
        ASSERT_EQ(Onebpp_LoadFile(Write(Bmp(6, 4, kPicture, blackFirst))), nullptr);
        EXPECT_EQ(Onebpp_Page().width, 6);
        EXPECT_EQ(Row(0), "......");
        EXPECT_EQ(Row(1), "..#...");
        EXPECT_EQ(Row(2), "...#..");
        EXPECT_EQ(Row(3), "......");
    }
    EXPECT_STREQ(Onebpp_LoadFile((path_.string() + ".missing").c_str()), "Xopen1bpp");
}

TEST_F(BmpFileTest, DamagedFilesGiveATagAndNeverReadPastTheData) {
    const std::vector<uint8_t> good =
        Bmp(40, 5, std::vector<std::string>(5, std::string(20, '#') + std::string(20, '.')), true);
    // The whole file is 62 + 5 x 8 = 102 bytes, so lengths 0 to 101 cut it within the headers, the
    // palette and the rows.
    for (size_t length = 0; length < good.size(); ++length) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(length));
        EXPECT_STREQ(Onebpp_LoadFile(Write(cut)), "Xread1bpp") << length;
    }
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 random(8);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> bad = good;
        const size_t at = random() % 62;
        bad[at] = static_cast<uint8_t>(random());
        const char* tag = Onebpp_LoadFile(Write(bad));
        // A changed byte may do no harm, so a successful load is accepted as long as the page has
        // a real size.
        if (tag == nullptr) {
            EXPECT_GT(Onebpp_Page().width, 0);
            EXPECT_GT(Onebpp_Page().height, 0);
        } else {
            EXPECT_TRUE(std::string(tag) == "Xread1bpp" || std::string(tag) == "Xmembmp") << tag;
        }
    }
    std::vector<uint8_t> huge = good;  // claims far more rows than the file holds
    // The height lies in bytes 22 to 25, lowest byte first, so these three make it 0x0FFFFF, or
    // 1048575 rows of 8 bytes, in a file of 102 bytes.
    huge[22] = 0xFF;
    huge[23] = 0xFF;
    huge[24] = 0x0F;
    EXPECT_STREQ(Onebpp_LoadFile(Write(huge)), "Xread1bpp");
}

}  // namespace
