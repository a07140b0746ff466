// One grey page, arriving as the files an open can bring (BMP, TIFF of either grey marking and of 16
// levels, JPEG, a PDF page rendered by the import, and the program's own grey TIFF), must be prepared into
// the same one-bit page: the loaders agree on which grey is white, so no picture reaches preparation as a
// negative that the inversion test has to put right.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/opening_by_kind.h"
#include "documents/pictures/pdf_import.h"
#include "documents/pictures/picture_files.h"
#include "documents/tests/picture_test_support.h"
#include "foundation/memory_blocks.h"
#include "platform/tests/pdf_test_support.h"
#include "recognition/page_preparation.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using namespace prep_test;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kResolution = 300;
constexpr const char* kImageMagick = "convert-im6.q16";

bool Ink(int32_t x, int32_t y) {
    return StavePage(x, y, 0.0, 20, 260, 120, 3);
}

// The page as rows of 8-bit greys, 0 black.
std::string PageGreys() {
    std::string greys(size_t(kWidth) * kHeight, '\xFF');
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            if (Ink(x, y)) {
                greys[size_t(y) * kWidth + x] = 0;
            }
        }
    }
    return greys;
}

class GreyPageSources : public PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        ReadingSettings.showBWWarning = 0;
        OpenQueue.count = 0;
        SeveralFilesOpened = 0;
        folder_ = Home() + "/pictures";
        std::filesystem::create_directories(folder_);
        std::ofstream pgm(At("page.pgm"), std::ios::binary);
        pgm << "P5\n" << kWidth << " " << kHeight << "\n255\n" << PageGreys();
    }
    void TearDown() override {
        OpenQueue.count = 0;
        PrepTest::TearDown();
    }
    std::string At(const std::string& leaf) const { return folder_ + "/" + leaf; }

    // The page written by ImageMagick from its greys, with these options before the output name.
    std::string Convert(const std::vector<std::string>& options, const std::string& leaf) {
        std::vector<std::string> arguments{kImageMagick, At("page.pgm")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(At(leaf));
        std::string log;
        EXPECT_EQ(picture_test::RunTool(arguments, At(leaf + ".log"), &log), 0) << log;
        return At(leaf);
    }

    // The page as an indexed BMP of 4 or 8 bits whose palette runs from white at index 0 to black, the
    // opposite of the program's own greys, so that only the palette says which index is white.
    std::string IndexedBmp(int bits, const std::string& leaf) {
        const int colours = 1 << bits;
        const uint32_t rowBytes = ((uint32_t(kWidth) * bits + 31) / 32) * 4;
        const uint32_t offset = 54 + 4 * colours;
        std::string file = "BM";
        auto u32 = [&file](uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                file.push_back(char(v >> (8 * i)));
            }
        };
        auto u16 = [&file](uint32_t v) {
            file.push_back(char(v));
            file.push_back(char(v >> 8));
        };
        u32(offset + rowBytes * kHeight);
        u32(0);
        u32(offset);
        u32(40);
        u32(kWidth);
        u32(kHeight);
        u16(1);
        u16(bits);
        for (int i = 0; i < 6; ++i) {
            u32(i == 2 || i == 3 ? 11811 : 0);  // 300 dots per inch
        }
        for (int i = 0; i < colours; ++i) {
            const char grey = char(255 - i * 255 / (colours - 1));
            file += std::string(3, grey) + '\0';
        }
        for (int32_t y = kHeight - 1; y >= 0; --y) {
            std::string row(rowBytes, '\0');
            for (int32_t x = 0; x < kWidth; ++x) {
                const int index = Ink(x, y) ? colours - 1 : 0;
                row[size_t(x) * bits / 8] = char(row[size_t(x) * bits / 8] | (bits == 8    ? index
                                                                              : x % 2 == 0 ? index << 4
                                                                                           : index));
            }
            file += row;
        }
        std::ofstream(At(leaf), std::ios::binary) << file;
        return At(leaf);
    }

    // The page drawn by the PDF import from a PDF whose page is the picture, at the picture's size.
    std::string RenderedPdfPage() {
        std::string hex;
        static const char kDigits[] = "0123456789ABCDEF";
        for (char c : PageGreys()) {
            hex.push_back(kDigits[uint8_t(c) >> 4]);
            hex.push_back(kDigits[uint8_t(c) & 0xF]);
        }
        const double width = kWidth * 72.0 / kResolution;
        const double height = kHeight * 72.0 / kResolution;
        pdf_test::PageSpec page;
        page.width = width;
        page.height = height;
        page.content = "q " + pdf_test::Number(width) + " 0 0 " + pdf_test::Number(height) +
                       " 0 0 cm\nBI /W " + std::to_string(kWidth) + " /H " + std::to_string(kHeight) +
                       " /CS /G /BPC 8 /F /AHx ID\n" + hex + ">\nEI Q";
        const std::string pdf = At("page.pdf");
        std::ofstream(pdf, std::ios::binary) << pdf_test::MinimalPdf({page});
        char16_t pdfFolder[kPathCapacity];
        MakeMusicPagesFileName(pdfFolder, u"PDF");
        std::filesystem::create_directories(Path_ToFileSystem(pdfFolder));
        Headless().QueueAnswer(2);  // the resolution stays at 300
        EXPECT_TRUE(OpenQueue_Append(U16(pdf).c_str(), nullptr));
        EXPECT_EQ(LoadPDF(OpenQueue.paths[0], 0), 0);
        EXPECT_EQ(OpenQueue.count, 2);
        return OpenQueue.count == 2 ? Path_ToFileSystem(OpenQueue.paths[1]) : std::string();
    }

    // The picture file opened as the open command opens it, then prepared; the page's pixels.
    std::vector<std::string> Prepared(const std::string& path) {
        Mem_Free(&LoadedImage);
        Mem_Free(&PageSpriteArea);
        const std::u16string name = U16(path);
        int32_t size = 0, rowWords = 0, lastRow = 0, mode = 0, resolution = 0;
        if (Sprite_PreLoad(name.c_str(), &size, &rowWords, &lastRow, &mode, &resolution, 0) != nullptr ||
            !Mem_Alloc(&LoadedImage, size + 8)) {
            ADD_FAILURE() << "not measured: " << path;
            return {};
        }
        static_cast<sprite_areainfo*>(LoadedImage)->size = size + 8;
        if (Sprite_Load(static_cast<sprite_areainfo*>(LoadedImage), name.c_str(), 0) != nullptr) {
            ADD_FAILURE() << "not loaded: " << path;
            return {};
        }
        PageImageHolder_Refresh(&ShownPageImage, &LoadedImage);
        ShownPageImage.resolution = kResolution;
        ScanSettings.resolution = kResolution;
        name.copy(PageFileName, name.size());
        PageFileName[name.size()] = 0;
        const int levels = mode == kSpriteMode4Bit ? 16 : mode == kSpriteMode8Bit ? 256 : 2;
        EXPECT_NE(levels, 2) << path;
        // As loaded, before any step could invert it: paper is the lightest grey, a stave line the darkest.
        PixelPlane loaded;
        EXPECT_TRUE(Plane_OfArea(&LoadedImage, kResolution, &loaded));
        const int white = levels - 1;
        EXPECT_GE(loaded.Level(300, 60), white - white / 16) << path;
        EXPECT_LE(loaded.Level(300, 121), white / 16) << path;
        EXPECT_TRUE(PreparePageImage(levels, false)) << path;
        return Pixels(PagePlane());
    }

    // The same page prepared straight from memory, as a scan would give it.
    std::vector<std::string> PreparedFromMemory() {
        Mem_Free(&PageSpriteArea);
        Fill(LoadPicture(kWidth, kHeight, kSpriteMode8Bit, kResolution), Ink);
        PageFileName[0] = 0;
        EXPECT_TRUE(PreparePageImage(256, false));
        return Pixels(PagePlane());
    }

private:
    std::string folder_;
};

int64_t InkOf(const std::vector<std::string>& rows) {
    int64_t n = 0;
    for (const std::string& row : rows) {
        n += std::count(row.begin(), row.end(), '#');
    }
    return n;
}

int64_t Differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) {
        return INT64_MAX;
    }
    int64_t n = 0;
    for (size_t y = 0; y < a.size(); ++y) {
        if (a[y].size() != b[y].size()) {
            return INT64_MAX;
        }
        for (size_t x = 0; x < a[y].size(); ++x) {
            n += a[y][x] != b[y][x];
        }
    }
    return n;
}

TEST_F(GreyPageSources, EveryFileKindGivesTheSamePreparedPage) {
    const std::vector<std::string> expected = PreparedFromMemory();
    // The stave lines are ink, the paper is not: the reference is no negative.
    int64_t ink = 0;
    for (const std::string& row : expected) {
        ink += std::count(row.begin(), row.end(), '#');
    }
    ASSERT_GT(ink, 0);
    ASSERT_LT(ink * 5, int64_t(kWidth) * kHeight);
    ASSERT_GT(std::count(expected[121].begin(), expected[121].end(), '#'), kWidth / 4);
    ASSERT_EQ(std::count(expected[60].begin(), expected[60].end(), '#'), 0);

    // The program's own grey TIFF, as the page store keeps grey copies.
    Fill(LoadPicture(kWidth, kHeight, kSpriteMode8Bit, kResolution), Ink);
    const std::string own = Home() + "/pictures/own.tif";
    ASSERT_EQ(Sprite_SaveTiff(static_cast<sprite_areainfo*>(LoadedImage), U16(own).c_str()), nullptr);

    struct Case {
        std::string label;
        std::string path;
        int64_t allowed;  // pixels that may differ: JPEG alone is lossy
    };
    const Case cases[] = {
        {"8-bit BMP", IndexedBmp(8, "page.bmp"), 0},
        {"4-bit BMP", IndexedBmp(4, "page4.bmp"), 0},
        {"8-bit TIFF, black is zero", Convert({"-depth", "8"}, "page.tif"), 0},
        {"4-bit TIFF, black is zero", Convert({"-depth", "4"}, "page4.tif"), 0},
        {"the program's grey TIFF", own, 0},
        {"JPEG", Convert({"-quality", "100"}, "page.jpg"), kWidth * kHeight / 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.path.empty());
        EXPECT_LE(Differences(Prepared(c.path), expected), c.allowed);
    }
}

TEST_F(GreyPageSources, APdfPageIsPreparedAsTheSameGreysRenderedByTheImport) {
    // A rendered page is converted with one threshold when it is mostly pure white, so its reference is the
    // page's greys in the import's own file, prepared as a rendered page too.
    char16_t pdfFolder[kPathCapacity];
    MakeMusicPagesFileName(pdfFolder, u"PDF");
    const std::string reference = Path_ToFileSystem(pdfFolder) + "/reference.pdf.tif";
    const std::string rendered = RenderedPdfPage();
    ASSERT_FALSE(rendered.empty());
    Fill(LoadPicture(kWidth, kHeight, kSpriteMode8Bit, kResolution), Ink);
    ASSERT_EQ(Sprite_SaveTiff(static_cast<sprite_areainfo*>(LoadedImage), U16(reference).c_str()), nullptr);
    const std::vector<std::string> expected = Prepared(reference);
    EXPECT_FALSE(std::filesystem::exists(reference));  // taken as a rendered page
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> page = Prepared(rendered);
    ASSERT_EQ(page.size(), expected.size());
    // The renderer may spread an edge by a row, but the ink is the same ink: the stave lines start at the
    // same rows, the paper stays clear and there is about as much ink.
    const PixelPlane plane = PagePlane();
    const std::vector<int32_t> lines = LinesInWindow(plane, kWidth / 4, kWidth / 2);
    Fill(LoadPicture(kWidth, kHeight, kSpriteMode8Bit, kResolution), Ink);
    PixelPlane greys;
    ASSERT_TRUE(Plane_OfArea(&LoadedImage, kResolution, &greys));
    const std::vector<int32_t> drawn = LinesInWindow(greys, kWidth / 4, kWidth / 2);
    ASSERT_EQ(lines.size(), drawn.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(std::abs(lines[i] - drawn[i]), 1) << "line " << i;
    }
    EXPECT_EQ(std::count(page[60].begin(), page[60].end(), '#'), 0);
    EXPECT_GE(InkCount(plane), InkOf(expected) * 3 / 4);
    EXPECT_LE(InkCount(plane), InkOf(expected) * 3 / 2);
}

}  // namespace
