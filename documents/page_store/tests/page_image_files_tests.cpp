// Page image files: a page picture stored packed and loaded back, the BMP fallback when packing does not
// pay, the second picture beside it, the tag that tells the forms apart, and damaged packed files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "documents/page_store/page_image_files.h"
#include "documents/pictures/picture_files.h"
#include "documents/tests/page_store_test_support.h"
#include "foundation/messages/progress.h"

namespace {

using namespace page_store_test;
namespace fs = std::filesystem;

class PageImageTest : public PageStoreTest {
protected:
    std::string ScanFile(int number = 0) {
        char name[32];
        std::snprintf(name, sizeof name, "Dir%04x/Scan%04x", number / 32, number);
        return Store() + name;
    }
    // The page sprite area's first sprite: its mode, size and rows.
    static std::string AreaPicture() {
        const auto* area = static_cast<const sprite_areainfo*>(PageSpriteArea);
        if (area == nullptr) {
            return {};
        }
        const size_t bytes = (size_t(area->sprite.width) + 1) * 4 * (size_t(area->sprite.height) + 1);
        return std::to_string(area->sprite.mode) + ":" + std::to_string(area->sprite.width) + "x" +
               std::to_string(area->sprite.height) + ":" +
               std::string(reinterpret_cast<const char*>(Sprite_Pixels(area)), bytes);
    }
};

TEST_F(PageImageTest, APagePictureIsStoredPackedAndLoadsBack) {
    MakePagePicture(300, 200, [](int32_t x, int32_t y) { return y % 40 == 0 || x == 150; });
    const std::string picture = AreaPicture();
    AddScannedPage(true);
    const std::string file = ReadBytes(ScanFile());
    ASSERT_GT(file.size(), 15u);
    EXPECT_EQ(file.substr(0, 11), std::string("Compressed\0", 11));
    EXPECT_EQ(Get32(file, 11), 60u + 40u * 200u);
    EXPECT_LT(file.size(), 60u + 40u * 200u);

    Mem_Free(&PageSpriteArea);
    PageStore_SetShownPage(-1);
    ASSERT_TRUE(LoadPageImage(0, true));
    EXPECT_EQ(AreaPicture(), picture);
    EXPECT_EQ(PageTable.shown, 0);
    EXPECT_EQ(MainPageBuffer.pictureInfo.width, 300);
    EXPECT_EQ(MainPageBuffer.pictureInfo.height, 200);
    EXPECT_STREQ(MainPageBuffer.pictureName, "page");
    EXPECT_EQ(MainPageBuffer.picture.height, 200);
    EXPECT_EQ(MainPageBuffer.resolution, 300);
}

// Finding the page's bounds during a load shows its step in the progress window: the load closes the
// window it opened (and the busy cursor with it), on the packed and the plain path, whether bounds were
// found or not; a window that was already open before the load stays for its owner to close.
TEST_F(PageImageTest, LoadingAPageClosesTheProgressWindowItOpened) {
    struct Case {
        const char* name;
        int32_t width, height;
        bool openBefore;
    };
    const Case cases[] = {{"packed page", 300, 200, false},
                          {"page too small for bounds", 4, 4, false},
                          {"window already open", 300, 200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePagePicture(c.width, c.height, [](int32_t x, int32_t y) { return y % 40 == 0 || x == 150; });
        AddScannedPage(true);
        if (c.openBefore) {
            ShowProgress(u"earlier work", false, false, 0);
        }
        ASSERT_TRUE(LoadPageImage(PageTable.count - 1, true));
        EXPECT_EQ(Headless().Progress().exists, c.openBefore);
        if (!c.openBefore) {
            EXPECT_FALSE(Headless().BusyCursor());
        }
        Progress_Close();
    }
    // The plain (BMP) path too.
    MakePagePicture(120, 90, [](int32_t x, int32_t y) { return (x * 7 + y * 13) % 3 == 0; });
    ASSERT_EQ(Sprite_Save(static_cast<const sprite_areainfo*>(PageSpriteArea), U16(ScanFile(0)).c_str()),
              nullptr);
    ASSERT_TRUE(LoadPageImage(0, true));
    EXPECT_FALSE(Headless().Progress().exists);
    EXPECT_FALSE(Headless().BusyCursor());
}

TEST_F(PageImageTest, APictureThatDoesNotPackIsSavedAsBmpAndLoadsBack) {
    std::mt19937 random(3);
    std::vector<uint8_t> noise(256 * 256);
    for (uint8_t& n : noise) {
        n = static_cast<uint8_t>(random() & 1);
    }
    MakePagePicture(256, 256, [&](int32_t x, int32_t y) { return noise[y * 256 + x] != 0; });
    const std::string picture = AreaPicture();
    AddScannedPage(true);
    EXPECT_EQ(ReadBytes(ScanFile()).substr(0, 2), "BM");
    // The packed file begun for it was abandoned, and left nothing behind.
    EXPECT_FALSE(fs::exists(ScanFile() + ".tmp"));
    Mem_Free(&PageSpriteArea);
    ASSERT_TRUE(LoadPageImage(0, true));
    const auto* area = static_cast<const sprite_areainfo*>(PageSpriteArea);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->sprite.mode, kSpriteMode1Bit);
    // The BMP carries the same pixels (a loader names its sprite itself).
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Sprite_Pixels(area)), 32 * 256),
              picture.substr(picture.size() - 32 * 256));
}

// The packed bytes go into the file as they are made, through a block far smaller than the page: the
// file must hold exactly the packing of the whole area in one piece.
TEST_F(PageImageTest, APageThatPacksIntoManyPiecesIsFiledAsOnePacking) {
    std::mt19937 random(5);
    std::vector<uint8_t> noise(800 * 1500);
    for (uint8_t& n : noise) {
        n = static_cast<uint8_t>(random() & 1);
    }
    // Noise on the left half of every row and white on the right: it packs, to more than one piece.
    MakePagePicture(1600, 1500, [&](int32_t x, int32_t y) { return x < 800 && noise[y * 800 + x] != 0; });
    const std::string picture = AreaPicture();
    const int32_t unpacked = kSpritePixelOffset + 200 * 1500;
    std::vector<uint8_t> packed(static_cast<size_t>(unpacked) + kPackSlack);
    int32_t packedLength = unpacked;
    ASSERT_TRUE(
        Rle_Pack(static_cast<const uint8_t*>(PageSpriteArea), unpacked, packed.data(), &packedLength));
    ASSERT_GT(packedLength, 2 * 64 * 1024);

    AddScannedPage(true);
    const std::string file = ReadBytes(ScanFile());
    ASSERT_EQ(file.size(), size_t(kPackedHeaderBytes) + size_t(packedLength));
    EXPECT_EQ(file.substr(0, 11), std::string("Compressed\0", 11));
    EXPECT_EQ(Get32(file, 11), uint32_t(unpacked));
    EXPECT_EQ(file.substr(kPackedHeaderBytes),
              std::string(reinterpret_cast<const char*>(packed.data()), size_t(packedLength)));
    Mem_Free(&PageSpriteArea);
    ASSERT_TRUE(LoadPageImage(0, true));
    EXPECT_EQ(AreaPicture(), picture);
}

// A packed file that cannot be written (its temporary file leads to a full device) is reported, is not
// taken over by the BMP fallback, and leaves the page's earlier picture as it was; whether it fails on
// a piece or only at the close.
TEST_F(PageImageTest, APackedFileThatCannotBeWrittenKeepsTheEarlierPicture) {
    MakePagePicture(100, 50, [](int32_t x, int32_t) { return x < 10; });
    AddScannedPage(true);
    const std::string earlier = ReadBytes(ScanFile());
    std::mt19937 random(9);
    for (int32_t height : {40, 2000}) {
        SCOPED_TRACE(height);
        MakePagePicture(1200, height, [&](int32_t x, int32_t) { return x < 600 && random() % 2 == 0; });
        fs::create_symlink("/dev/full", ScanFile() + ".tmp");
        Headless().ClearLog();
        AddScannedPage(false);
        EXPECT_TRUE(Reported("ER_pageimagenotsaved"));
        EXPECT_EQ(ReadBytes(ScanFile()), earlier);
        EXPECT_FALSE(fs::is_symlink(ScanFile() + ".tmp"));
    }
}

TEST_F(PageImageTest, TheSecondPictureIsKeptBesideAsTiffAndRemovedWhenGone) {
    MakePagePicture(120, 80, [](int32_t x, int32_t y) { return x == y; });
    const long capacity = 120 * 80 + kSpritePixelOffset;
    ASSERT_TRUE(Mem_Alloc(&ShownGreyCopy, capacity));
    auto* grey = static_cast<sprite_areainfo*>(ShownGreyCopy);
    grey->size = static_cast<int32_t>(capacity);
    ASSERT_EQ(Sprite_Create(grey, "grey", 120, 80, kSpriteMode8Bit), nullptr);
    for (int i = 0; i < 120 * 80; ++i) {
        Sprite_Pixels(grey)[i] = static_cast<uint8_t>(i % 251);
    }
    AddScannedPage(true);
    ASSERT_TRUE(fs::exists(ScanFile() + ".tif"));

    Mem_Free(&ShownGreyCopy);
    ASSERT_TRUE(LoadPageImage(0, true));
    ASSERT_NE(ShownGreyCopy, nullptr);
    const auto* loaded = static_cast<const sprite_areainfo*>(ShownGreyCopy);
    EXPECT_EQ(loaded->sprite.height, 79);
    EXPECT_EQ(Sprite_Pixels(loaded)[121], 121 % 251);

    // Storing the page again without a second picture removes the stale one.
    Mem_Free(&ShownGreyCopy);
    AddScannedPage(false);
    EXPECT_FALSE(fs::exists(ScanFile() + ".tif"));
}

TEST_F(PageImageTest, OnlyTheWholeElevenByteTagMarksAPackedFile) {
    MakePagePicture(100, 50, [](int32_t x, int32_t) { return x < 10; });
    AddScannedPage(true);
    std::string file = ReadBytes(ScanFile());
    file[10] = 1;
    WriteBytes(ScanFile(), file);
    Headless().ClearLog();
    EXPECT_FALSE(LoadPageImage(0, true));  // taken for a plain picture, which it is not
    EXPECT_EQ(PageSpriteArea, nullptr);
    EXPECT_FALSE(Reported("ER_badpageimage"));
    EXPECT_GE(AlertCount(), 1u);

    EXPECT_FALSE(LoadShownPageImage(&file, true));
    Headless().ClearLog();
    fs::remove(ScanFile());
    EXPECT_FALSE(LoadShownPageImage(nullptr, true));
    EXPECT_TRUE(Reported("ER_mempi"));
}

TEST_F(PageImageTest, DamagedPackedFilesAreReportedAndLeaveNoPicture) {
    MakePagePicture(96, 64, [](int32_t x, int32_t y) { return (x * y) % 7 == 0 || y == 30; });
    AddScannedPage(true);
    const std::string good = ReadBytes(ScanFile());
    int damaged = 0;
    for (const std::string& copy : MutatedCopies(good, 5, 400)) {
        if (copy.size() < 11 || copy.compare(0, 11, std::string("Compressed\0", 11)) != 0) {
            continue;  // no longer a packed file: the picture loaders' own tests cover those
        }
        WriteBytes(ScanFile(), copy);
        Headless().ClearLog();
        const bool loaded = LoadPageImage(0, true);
        if (!loaded) {
            EXPECT_TRUE(Reported("ER_badpageimage") || Reported("ER_memdcom"));
            EXPECT_EQ(PageSpriteArea, nullptr);
            EXPECT_EQ(MainPageBuffer.picture.rows, nullptr);
            ++damaged;
            continue;
        }
        // A file that still unpacks whole describes a picture that fits its area.
        const auto* area = static_cast<const sprite_areainfo*>(PageSpriteArea);
        const int64_t bytes = (int64_t(area->sprite.width) + 1) * 4 * (int64_t(area->sprite.height) + 1);
        EXPECT_LE(bytes + kSpritePixelOffset, Mem_Size(&PageSpriteArea));
    }
    EXPECT_GT(damaged, 50);

    // An unpacked length that the packed bytes could never give is refused before anything is allocated.
    std::string huge = good;
    huge[14] = 0x3F;
    WriteBytes(ScanFile(), huge);
    Headless().ClearLog();
    EXPECT_FALSE(LoadPageImage(0, true));
    EXPECT_TRUE(Reported("ER_badpageimage"));
}

}  // namespace
