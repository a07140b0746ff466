// The preparation driver: which steps run for two-level and grey pictures, with and without a stave file,
// in preview, with the settings off; the refusals; the rendered-PDF file; damaged pictures; and a real
// engraved page, turned and greyed, that must come out one bit deep with level stave lines.
#include <fstream>
#include <random>

#include "foundation/memory_blocks.h"
#include "recognition/page_orientation.h"
#include "recognition/page_preparation.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

class Preparation : public PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        // Switched off after the base set-up so that two-level pictures add no notice to the log;
        // the test of the warning itself switches it on again.
        ReadingSettings.showBWWarning = 0;
    }
    // A picture file of the test's own, named by path, that the open command has just read.
    void NameFile(const std::string& path) {
        std::ofstream(path) << "picture";
        const std::u16string name = U16(path);
        // copy adds no terminator, so the zero is set by hand; without it the tail of a longer
        // earlier name would remain.
        name.copy(PageFileName, name.size());
        PageFileName[name.size()] = 0;
    }
    std::string PdfFolder() {
        char16_t folder[kPathCapacity];
        MakeMusicPagesFileName(folder, u"PDF");
        const std::string path = Path_ToFileSystem(folder);
        std::filesystem::create_directories(path);
        return path;
    }
    bool AlertShown(const std::string& key) {
        const std::vector<std::string> keys = AlertKeys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
};

TEST_F(Preparation, LevelsMustMatchAGreyOrOneBitPicture) {
    struct Case {
        int levels;
        int32_t mode;
        bool prepared;
    };
    // The number of levels has to agree with the sprite's depth: 2 with one bit, 16 with four, 256
    // with eight. Four levels in an eight-bit sprite are refused although they would fit.
    const Case cases[] = {
        {1, kSpriteMode1Bit, false}, {257, kSpriteMode8Bit, false}, {4, kSpriteMode8Bit, false},
        {2, kSpriteMode8Bit, false}, {256, kSpriteMode1Bit, false}, {2, kSpriteMode1Bit, true},
        {16, kSpriteMode4Bit, true}, {256, kSpriteMode8Bit, true},
    };
    for (const Case& c : cases) {
        // The page and the log of the previous round are cleared first, so that the null page and
        // the single alert checked below can come from this call alone.
        Mem_Free(&PageSpriteArea);
        Headless().ClearLog();
        LoadPicture(64, 64, c.mode);
        void* loaded = LoadedImage;
        EXPECT_EQ(PreparePageImage(c.levels, false), c.prepared) << c.levels;
        if (c.prepared) {
            EXPECT_EQ(LoadedImage, nullptr);
            EXPECT_EQ(PagePlane().bits, 1);
            EXPECT_FALSE(AlertShown("ER_bwonly"));
        } else {
            EXPECT_EQ(LoadedImage, loaded) << c.levels;  // nothing changed
            EXPECT_EQ(PageSpriteArea, nullptr);
            EXPECT_EQ(AlertKeys(), std::vector<std::string>{"ER_bwonly"}) << c.levels;
        }
    }
    Mem_Free(&LoadedImage);
    EXPECT_FALSE(PreparePageImage(2, false));  // no picture at all
}

TEST_F(Preparation, OnlyTheImportsOwnRenderedPagesAreDeleted) {
    struct Case {
        std::string folder;
        std::string leaf;
        bool deleted;
        std::string nameAfter;
    };
    const std::string pdf = PdfFolder();
    const std::string elsewhere = Home();
    // Deletion takes both the PDF folder and a name with .pdf before its last ending. When the
    // file goes, PageFileName loses that ending as well: ScorePage1.pdf.tif becomes
    // ScorePage1.pdf. If either condition fails, file and name both stay.
    const Case cases[] = {
        {pdf, "ScorePage1.pdf.tif", true, "ScorePage1.pdf"},
        {pdf, "ScorePage2.pdf.bmp", true, "ScorePage2.pdf"},
        {elsewhere, "mine.pdf.tif", false, "mine.pdf.tif"},  // the user's own file
        {pdf, "scan.tif", false, "scan.tif"},
    };
    for (const Case& c : cases) {
        const std::string path = c.folder + "/" + c.leaf;
        NameFile(path);
        LoadPicture(64, 64, kSpriteMode8Bit);
        Mem_Free(&PageSpriteArea);
        ASSERT_TRUE(PreparePageImage(256, false));
        EXPECT_EQ(std::filesystem::exists(path), !c.deleted) << c.leaf;
        EXPECT_EQ(std::u16string(PageFileName), U16(c.folder + "/" + c.nameAfter));
    }
}

// The log is never cleared here, so its size adds up over the calls: none after the grey picture
// and the preview, two after the two warnings, and still two once the answer has set showBWWarning
// to 0.
TEST_F(Preparation, BlackAndWhiteWarningUntilTheUserSwitchesItOff) {
    ReadingSettings.showBWWarning = 1;
    LoadPicture(64, 64, kSpriteMode8Bit);
    ASSERT_TRUE(PreparePageImage(256, false));
    EXPECT_TRUE(Headless().Log().empty());  // grey pictures get no warning

    ScanPreviewActive = 1;
    LoadPicture(64, 64, kSpriteMode1Bit);
    PreparePageImage(2, false);
    EXPECT_TRUE(Headless().Log().empty());  // nor do previews
    ScanPreviewActive = 0;

    LoadPicture(64, 64, kSpriteMode1Bit);
    ASSERT_TRUE(PreparePageImage(2, false));  // unanswered: the box stays as it was
    LoadPicture(64, 64, kSpriteMode1Bit);
    // The answer must be queued before the call, since the notice is put up and answered inside
    // PreparePageImage.
    Headless().QueueCheckBoxAnswer(false);
    ASSERT_TRUE(PreparePageImage(2, false));
    ASSERT_EQ(Headless().Log().size(), 2u);
    EXPECT_EQ(Headless().Log()[0].kind, HeadlessLogEntry::Kind::kCheckBoxNotice);
    EXPECT_EQ(Headless().Log()[0].key, "MGS_bwwarning");
    EXPECT_TRUE(Headless().Log()[0].checked);
    EXPECT_FALSE(Headless().Log()[1].checked);
    EXPECT_EQ(ReadingSettings.showBWWarning, 0);

    LoadPicture(64, 64, kSpriteMode1Bit);
    ASSERT_TRUE(PreparePageImage(2, false));
    EXPECT_EQ(Headless().Log().size(), 2u);
}

// A two-level negative page: white staves on black, on its side when asked.
PixelPlane LoadNegativeStaves(bool onSide) {
    PixelPlane p = LoadPicture(600, 800, kSpriteMode1Bit, 150);
    // The negation makes paper black and staves white. Swapping x and y in the call to StavePage
    // lays the page on its side.
    Fill(p, [&](int32_t x, int32_t y) { return !(onSide ? StavePage(y, x, 0.0) : StavePage(x, y, 0.0)); });
    return p;
}

TEST_F(Preparation, NegativesAreInvertedUnlessAStaveFileSaysThePageIsPrepared) {
    LoadNegativeStaves(false);
    ASSERT_TRUE(PreparePageImage(2, false));
    PixelPlane page = PagePlane();
    // The page has 480000 pixels. Turned positive it must hold under a quarter of them as ink,
    // left negative over half, so no result near the middle can satisfy both checks.
    EXPECT_LT(InkCount(page), int64_t(page.width) * page.height / 4);

    NameFile(Home() + "/prepared.tif");
    // The stave file is found by the picture's full name with .stv added. The picture is then
    // loaded afresh, because the first preparation used up LoadedImage.
    std::ofstream(Home() + "/prepared.tif.stv") << "staves";
    LoadNegativeStaves(false);
    ASSERT_TRUE(PreparePageImage(2, false));
    page = PagePlane();
    EXPECT_GT(InkCount(page), int64_t(page.width) * page.height / 2);
}

TEST_F(Preparation, PagesOnTheirSideAreTurnedWithOrWithoutAutoRotate) {
    for (uint8_t autoRotate : {1, 0}) {
        ReadingSettings.autoRotate = autoRotate;
        PixelPlane p = LoadPicture(900, 700, kSpriteMode1Bit, 150);
        // With x and y swapped the staves run down a picture 900 wide and 700 high. Set upright,
        // it is about 700 wide; two pixels are allowed for the turning.
        Fill(p, [](int32_t x, int32_t y) { return StavePage(y, x, 0.0); });
        ASSERT_TRUE(PreparePageImage(2, false));
        EXPECT_FALSE(Image_IsOnSide(ShownPageImage.pageSprite, 2, 1, false)) << int(autoRotate);
        EXPECT_NEAR(ShownPageImage.width, 700, 2) << int(autoRotate);
    }
}

TEST_F(Preparation, SmallSkewsAreLeftAlone) {
    struct Case {
        double degrees;
        bool rotated;
    };
    // The limit lies between 0.1 and 0.15 degrees, in either direction. A turn shows in the width:
    // a sheet 1200 high turned by 0.15 degrees spreads about 1200 * 0.0026 = 3 columns wider.
    for (const Case& c : {Case{0.1, false}, Case{0.15, true}, Case{-0.15, true}}) {
        PixelPlane p = LoadPicture(1000, 1200, kSpriteMode1Bit, 150);
        Fill(p, [&](int32_t x, int32_t y) { return StavePage(x, y, c.degrees); });
        ASSERT_TRUE(PreparePageImage(2, false));
        EXPECT_EQ(ShownPageImage.width != 1000, c.rotated) << c.degrees;
    }
}

TEST_F(Preparation, SixteenLevelPicturesAreWidenedThenConverted) {
    PixelPlane p = LoadPicture(600, 800, kSpriteMode4Bit, 150);
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            const int level = StavePage(x, y, 0.0) ? 2 : 13;
            uint8_t& byte = p.Row(y)[x / 2];
            // Two pixels share a byte, the even column in the high half and the odd one in the low
            // half. The mask keeps the neighbour: writing 2 at an even column into 0xDD gives
            // 0x2D.
            byte = uint8_t(x % 2 == 0 ? (byte & 0x0F) | (level << 4) : (byte & 0xF0) | level);
        }
    }
    ASSERT_TRUE(PreparePageImage(16, false));
    PixelPlane page = PagePlane();
    ASSERT_EQ(page.bits, 1);
    EXPECT_EQ(page.width, 600);
    EXPECT_TRUE(page.Bit(300, 121));  // a stave line
    EXPECT_FALSE(page.Bit(300, 110));
}

TEST_F(Preparation, PreviewsRecordTheirContentInsteadOfAPage) {
    ScanPreviewActive = 1;
    LoadPicture(400, 400, kSpriteMode1Bit, 50);
    // A blank preview returns false and sets all four edges to -1, which no page content could
    // give.
    EXPECT_FALSE(PreparePageImage(2, false));
    EXPECT_EQ(ScanPreviewArea.top, -1);
    EXPECT_EQ(ScanPreviewArea.left, -1);
    EXPECT_EQ(ScanPreviewArea.bottom, -1);
    EXPECT_EQ(ScanPreviewArea.right, -1);

    PixelPlane p = LoadPicture(400, 400, kSpriteMode1Bit, 50);
    Fill(p, [](int32_t x, int32_t y) { return x >= 100 && x < 300 && y >= 150 && y < 250; });
    EXPECT_TRUE(PreparePageImage(2, false));
    // The recorded area is the ink widened by 25 pixels on each side. Its bottom and right name
    // the last ink pixel, not the one after it: rows 150 to 249 give 125 to 274.
    EXPECT_EQ(ScanPreviewArea.top, 150 - 25);
    EXPECT_EQ(ScanPreviewArea.left, 100 - 25);
    EXPECT_EQ(ScanPreviewArea.bottom, 249 + 25);
    EXPECT_EQ(ScanPreviewArea.right, 299 + 25);
}

TEST_F(Preparation, ScansAreCroppedToTheirContentWhenAsked) {
    ReadingSettings.autoRotate = 0;
    for (bool crop : {false, true}) {
        PixelPlane p = LoadPicture(800, 1000, kSpriteMode1Bit, 100);
        Fill(p, [](int32_t x, int32_t y) { return y >= 300 && y < 600 && x >= 200 && x < 600; });
        ASSERT_TRUE(PreparePageImage(2, crop));
        // The ink covers 300 of 1000 rows, which leaves plenty of blank paper to cut away, so a
        // height below 1000 is the sign that cropping took place.
        EXPECT_EQ(ShownPageImage.height < 1000, crop);
    }
}

TEST_F(Preparation, TheBorderIsClearedAndThePageStaysInsideItsSprite) {
    // Neither 61 nor 47 is a multiple of eight, so whichever way the page ends up, the right
    // border starts or ends within a byte. At a width of 61 the cleared columns there are 59 and
    // 60.
    PixelPlane p = LoadPicture(61, 47, kSpriteMode1Bit, 300);
    Fill(p, [](int32_t, int32_t) { return true; });
    ReadingSettings.autoRotate = 0;
    ASSERT_TRUE(PreparePageImage(2, false));
    // (An all-ink page has as many long runs down as across, and ends up turned: the border is the
    // same on either side.)
    PixelPlane page = PagePlane();
    for (int32_t y = 0; y < page.height; ++y) {
        for (int32_t x = 0; x < page.width; ++x) {
            const bool border = x < 2 || y < 2 || x >= page.width - 2 || y >= page.height - 2;
            ASSERT_EQ(page.Bit(x, y), !border) << x << ", " << y;
        }
    }
}

TEST_F(Preparation, DamagedPicturesNeverLeadOutsideTheirBlock) {
    // Pictures whose sprite headers were spoiled field by field: every answer is allowed except a read or
    // write outside the block, which the sanitizers would stop.
    std::mt19937 random(6);
    const int32_t modes[] = {kSpriteMode1Bit, kSpriteMode4Bit, kSpriteMode8Bit};
    // The depth repeats after three rounds and the crop flag after two, so six rounds cover their
    // combinations. The width grows by one each round, which shifts where rows end within their
    // bytes.
    for (int round = 0; round < 60; ++round) {
        const int32_t mode = modes[round % 3];
        PixelPlane p = LoadPicture(90 + round, 70, mode, 150);
        Fill(p,
             [&](int32_t x, int32_t y) { return StavePage(x, y, 1.0, 8, 60, 5, 1) || random() % 50 == 0; });
        auto* area = static_cast<sprite_areainfo*>(LoadedImage);
        // The header is spoiled after Fill, which draws through the plane made from the sound one.
        int32_t* fields[] = {&area->sprite.width, &area->sprite.height, &area->sprite.rbit,
                             &area->sprite.image, &area->sprite.mode,   &area->size};
        int32_t* field = fields[random() % 6];
        const int32_t values[] = {0, -1, 1, 7, 1000, INT32_MAX, INT32_MIN, int32_t(random() % 4096)};
        *field = values[random() % 8];
        const int levels = mode == kSpriteMode1Bit ? 2 : mode == kSpriteMode4Bit ? 16 : 256;
        PreparePageImage(levels, round % 2 == 0);
        // The call may have succeeded or given up, so both blocks are released before the next
        // round.
        Mem_Free(&LoadedImage);
        Mem_Free(&PageSpriteArea);
    }
}

TEST_F(Preparation, RealPageTurnedAndGreyedComesOutUprightAndOneBitDeep) {
    const std::u16string path =
        U16(std::string(TESSARELLE_SOURCE_DIR) + "/recognition/tests/data/skewed_grey_page.jpg");
    int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
    // Loading takes two steps: Sprite_PreLoad tells the size to allocate, then Sprite_Load fills
    // the block. The area's own size field has to be set in between. Both return null when they
    // succeed.
    ASSERT_EQ(Sprite_PreLoad(path.c_str(), &size, &width, &height, &mode, &resolution, 0), nullptr);
    ASSERT_TRUE(Mem_Alloc(&LoadedImage, size + 8));
    static_cast<sprite_areainfo*>(LoadedImage)->size = size + 8;
    ASSERT_EQ(Sprite_Load(static_cast<sprite_areainfo*>(LoadedImage), path.c_str(), 0), nullptr);
    ScanSettings.resolution = 150;  // the picture was made at 150 dots per inch

    // Before: the stave lines run down to the right, some 18 rows across the two windows.
    PixelPlane grey;
    ASSERT_TRUE(Plane_OfArea(&LoadedImage, 150, &grey));
    ASSERT_EQ(grey.bits, 8);
    const auto [greyLeft, greyRight] = LinesLeftAndRight(grey);
    ASSERT_FALSE(greyLeft.empty());
    ASSERT_FALSE(greyRight.empty());
    // Proves that the picture really is skewed before preparation; otherwise the level lines
    // checked at the end would show nothing.
    EXPECT_GT(greyRight[0] - greyLeft[0], 12);

    ASSERT_TRUE(PreparePageImage(256, false));
    PixelPlane page = PagePlane();
    ASSERT_EQ(page.bits, 1);
    EXPECT_EQ(ShownPageImage.width, page.width);
    EXPECT_GT(page.width, page.height);  // upright: the systems still run across

    // After: three systems of five lines, at the same rows (within one) in both windows.
    const auto [left, right] = LinesLeftAndRight(page);
    ASSERT_EQ(left.size(), 15u);
    ASSERT_EQ(right.size(), 15u);
    // Each line is compared with itself at the other side of the page, so any tilt left over shows
    // as a difference in rows.
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_LE(std::abs(left[i] - right[i]), 1) << "line " << i;
    }
}

}  // namespace
