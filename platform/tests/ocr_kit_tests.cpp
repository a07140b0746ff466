// The OCR kit's layer: the italic estimate on rendered upright and italic words (made by
// tools/ocr_test_pages/make_slant_words.sh), reading a rendered word through the kit's objects in both of
// the program's image forms, and the handles' sharing and checks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ocr/ocr_kit.h"
#include "tools/benchmark_support/one_bit_page.h"

namespace {

// The page is a stack of bands, one word in each: band b fills the rows from b * 100 to b * 100 +
// 99.
constexpr int kBandRows = 100;

struct Band {
    std::string style, word;
};

class OcrKitTest : public ::testing::Test {
protected:
    // Clears both variables first, so that settings of the machine cannot choose other language
    // data or another engine library. The word list has one line for each band, with style and
    // word parted by a tab; its order must be that of the bands, as a word is matched to its
    // picture by index alone.
    void SetUp() override {
        unsetenv("TESSDATA_PREFIX");
        unsetenv("TESSARELLE_OCR_LIBRARY");
        const std::string folder = std::string(TESSARELLE_SOURCE_DIR) + "/platform/tests/data/";
        page_ = ReadOneBitTiff(folder + "slant_words.tif");
        std::ifstream list(folder + "slant_words.txt");
        for (std::string line; std::getline(list, line);) {
            std::stringstream fields(line);
            Band b;
            std::getline(fields, b.style, '\t');
            std::getline(fields, b.word, '\t');
            bands_.push_back(b);
        }
    }
    // Pixels are packed with the leftmost in the lowest bit: x = 10 is bit 2 of byte 1. The caller
    // must keep x and y inside the page, as nothing is checked here.
    bool Ink(int32_t x, int32_t y) const {
        return (page_.rows[size_t(y) * page_.rowBytes + x / 8] >> (x % 8)) & 1;
    }
    // The band as the engine's grey (0 = black), with the box of its ink.
    std::vector<uint8_t> Grey(int band, int32_t box[4]) const {
        std::vector<uint8_t> grey(size_t(page_.width) * kBandRows, 255);
        // The box starts inside out, so the first ink pixel sets all four sides. A band without
        // ink keeps left = width and right = 0, which the caller's check of left against right
        // catches.
        box[0] = page_.width;
        box[1] = kBandRows;
        box[2] = 0;
        box[3] = 0;
        for (int32_t y = 0; y < kBandRows; ++y) {
            for (int32_t x = 0; x < page_.width; ++x) {
                if (Ink(x, band * kBandRows + y)) {
                    grey[size_t(y) * page_.width + x] = 0;
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    // Right and bottom lie one past the ink: a single pixel at (5, 7) gives the
                    // box 5, 7, 6, 8.
                    box[2] = std::max(box[2], x + 1);
                    box[3] = std::max(box[3], y + 1);
                }
            }
        }
        return grey;
    }
    // Also runs after a failed assertion, so a library name set by a test cannot reach the next
    // one.
    void TearDown() override { unsetenv("TESSARELLE_OCR_LIBRARY"); }
    OneBitPage page_;
    std::vector<Band> bands_;
};

TEST_F(OcrKitTest, ItalicEstimateTellsItalicWords) {
    // Page and list must agree before the loop, since Grey would read past the page's rows if the
    // list were longer.
    ASSERT_EQ(page_.height, kBandRows * int32_t(bands_.size()));
    int right = 0, counted = 0;
    std::string misses;
    for (size_t b = 0; b < bands_.size(); ++b) {
        int32_t box[4];
        const std::vector<uint8_t> grey = Grey(int(b), box);
        ASSERT_LT(box[0], box[2]);
        const double slant = OcrKit_WordSlant(grey.data(), page_.width, box[0], box[1], box[2], box[3]);
        const bool italic = slant >= kItalicSlant;
        ++counted;
        // Counts both ways: an italic word must reach the limit, and a word of another style must
        // stay below it.
        if (italic == (bands_[b].style == "italic")) {
            ++right;
        } else {
            misses += " " + bands_[b].style + " " + bands_[b].word + " (" + std::to_string(slant) + ")";
        }
    }
    std::printf("italic estimate: %d of %d words right%s\n", right, counted, misses.c_str());
    // 95 percent in whole numbers: of 40 words, 38 right pass (3800 against 3800) and 37 do not
    // (3700).
    EXPECT_GE(right * 100, 95 * counted) << misses;
}

// Reads one band through the kit as the program hands a cut-out over: 1 bit (1 = black) or complemented
// grey.
std::vector<std::pair<std::u16string, uint32_t>> ReadBand(const OneBitPage& page, int band, int imageType) {
    // The kit fetches the picture through this object one row at a time. ReadLine copies count
    // bytes from the start of the row without checking them, so the rows must be filled and the
    // stride set before the object is handed over.
    struct Reader : IDRS::CLineReader {
        std::vector<uint8_t> rows;
        uint32_t stride = 0;
        void* ReadLine(void* destination, uint32_t row, uint32_t count) override {
            std::copy(rows.begin() + row * stride, rows.begin() + row * stride + count,
                      static_cast<uint8_t*>(destination));
            return destination;
        }
    } reader;
    // A 1-bit row is rounded up to whole bytes: 9 pixels need 2. Grey takes one byte for each
    // pixel.
    reader.stride = imageType == 1 ? uint32_t(page.width + 7) / 8 : uint32_t(page.width);
    reader.rows.assign(size_t(reader.stride) * kBandRows, 0);
    for (int32_t y = 0; y < kBandRows; ++y) {
        for (int32_t x = 0; x < page.width; ++x) {
            const bool ink = (page.rows[size_t(band * kBandRows + y) * page.rowBytes + x / 8] >> (x % 8)) & 1;
            if (imageType == 1 && ink) {
                // The bit order is turned round on the way: the page has the leftmost pixel in the
                // lowest bit, the kit's form in the highest. Pixel x = 10 becomes 0x20 in byte 1.
                reader.rows[size_t(y) * reader.stride + x / 8] |= uint8_t(0x80 >> (x % 8));
            } else if (imageType == 2) {
                // Ink is 255 and paper 0 here, the reverse of what Grey makes for the slant
                // estimate.
                reader.rows[size_t(y) * reader.stride + x] = ink ? 255 : 0;
            }
        }
    }
    const int32_t english = 0;
    IDRS::COCRContext context = IDRS::COCRContext::Create(&english, 1, 0, 2, 0, 1, "");
    IDRS::CReader kitReader = IDRS::CReader::Create();
    kitReader.SetOCRParameters(context);
    IDRS::CPage kitPage = IDRS::CPage::Create();
    // The image has to be set before Analyze, and both come before Recognize, which fails with
    // kErrorRecognition on a fresh reader and page.
    kitPage.SetSourceImage(page.width, kBandRows, imageType, 300, reader, 1);
    kitReader.Analyze(kitPage, 0);
    kitReader.Recognize(kitPage, 0, 0);
    std::vector<std::pair<std::u16string, uint32_t>> words;
    for (uint32_t z = 0; z < kitPage.GetZoneCount(); ++z) {
        const IDRS::CZoneMeaning m = kitPage.GetZoneAt(z).Meaning();
        for (uint32_t e = 0; e < m.GetCount(); ++e) {
            // The type is checked first because making a CMeaningEltTxt from another kind of
            // element throws kErrorArgument.
            if (m.GetAt(e).GetMEType() == IDRS::kMeaningText) {
                const IDRS::CMeaningEltTxt t(m.GetAt(e));
                // The length is passed along, so the copy does not depend on a closing zero, and
                // the words stay valid after the kit's objects are gone.
                words.emplace_back(std::u16string(t.GetBuffer(), t.GetLength()), t.GetAttributes());
            }
        }
    }
    return words;
}

TEST_F(OcrKitTest, ReadsBothImageFormsWithTheItalicMark) {
    ASSERT_GE(bands_.size(), 2u);
    for (int type : {1, 2}) {
        const auto upright = ReadBand(page_, 0, type);  // "dolce", upright
        ASSERT_EQ(upright.size(), 1u) << "image type " << type;
        EXPECT_TRUE(upright[0].first == u"dolce") << "image type " << type;
        EXPECT_EQ(upright[0].second, 0u);
    }
    const auto italic = ReadBand(page_, 1, 1);  // "dolce", italic
    ASSERT_EQ(italic.size(), 1u);
    // Compares the whole attribute value, so any further mark beside italic would fail too.
    EXPECT_EQ(italic[0].second, IDRS::kAttributeItalic);
}

TEST_F(OcrKitTest, HandlesShareAndCheck) {
    IDRS::CZoneMeaning a = IDRS::CZoneMeaning::Create();
    // Copies the handle, not the zone: what is appended through b shows up in a. Giving b an empty
    // handle later lets go of b's share only, and a keeps the zone.
    IDRS::CZoneMeaning b = a;
    b.Append(IDRS::CMeaningEltFmtNfo::Create(IDRS::kFormatSpace));
    EXPECT_EQ(a.GetCount(), 1u);
    b = IDRS::CZoneMeaning();
    EXPECT_TRUE(b.IsNull());
    EXPECT_FALSE(a.IsNull());
    // Turns a call into its error code, with 0 for a call that throws nothing. Exceptions of other
    // types pass through and fail the test.
    auto code = [](auto call) {
        try {
            call();
        } catch (const IDRS::IDRSException& e) {
            return e.GetErrorCode();
        }
        return 0;
    };
    // Element 0 is the space appended above, a format element, so it cannot be taken as text.
    // Index 1 is the first one past the end.
    EXPECT_EQ(code([&] { IDRS::CMeaningEltTxt t(a.GetAt(0)); }), IDRS::kErrorArgument);
    EXPECT_EQ(code([&] { a.GetAt(1); }), IDRS::kErrorArgument);
    EXPECT_EQ(code([&] { b.GetCount(); }), IDRS::kErrorArgument);
    IDRS::CReader reader = IDRS::CReader::Create();
    IDRS::CPage page = IDRS::CPage::Create();
    EXPECT_EQ(code([&] { reader.Recognize(page, 0, 0); }), IDRS::kErrorRecognition);
    const int32_t none = 52;  // a kit language without the engine's data
    EXPECT_EQ(code([&] { IDRS::COCRContext::Create(&none, 1, 0, 2, 0, 1, ""); }), IDRS::kErrorLoadFile);
}

// The engine's library is loaded when the first context is made. Without it, or with a library that lacks
// its entry points, no context can be made, as when a language's data is missing; nothing crashes, and the
// real library still serves once it can be found.
TEST_F(OcrKitTest, MissingEngineLibraryMeansNoContext) {
    const int32_t english = 0;
    for (const char* library : {"libtessarelle-absent.so.5", "libz.so.1"}) {
        setenv("TESSARELLE_OCR_LIBRARY", library, 1);
        // Set back to 0 for each library, so a Create that throws nothing cannot pass on the code
        // of the library before it.
        int code = 0;
        try {
            IDRS::COCRContext::Create(&english, 1, 0, 2, 0, 1, "");
        } catch (const IDRS::IDRSException& e) {
            code = e.GetErrorCode();
        }
        EXPECT_EQ(code, IDRS::kErrorLoadFile) << library;
    }
    unsetenv("TESSARELLE_OCR_LIBRARY");
    // Works only if the failed loads above were not remembered: the library must be looked for
    // again once the variable is gone.
    EXPECT_EQ(IDRS::COCRContext::Create(&english, 1, 0, 2, 0, 1, "").GetLanguageList(), "eng");
}

}  // namespace
