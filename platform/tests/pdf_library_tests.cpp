// The PDF library layer: page sizes as shown, pages drawn in 8-bit grey at a resolution or into a size,
// the password check with exactly the bytes given, and damaged files refused by message key.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/pdf/pdf_library.h"
#include "platform/tests/pdf_test_support.h"

namespace {

using pdf_test::MinimalPdf;
using pdf_test::PageSpec;
using pdf_test::Staves;

const std::string kEncrypted =
    std::string(TESSARELLE_SOURCE_DIR) + "/documents/tests/data/pdf/three_pages_encrypted.pdf";

class PdfLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessarelle-pdf-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::unique_ptr<PdfDocument> Open(const std::string& path) {
        const PdfLibraryError* error = nullptr;
        std::unique_ptr<PdfDocument> document = PdfDocument::CreateFromFilePath(path, &error);
        EXPECT_EQ(error, nullptr);
        return document;
    }

    std::string folder_;
};

TEST_F(PdfLibraryTest, PagesAreMeasuredAndDrawnAsShown) {
    const std::string path = Write(
        "pages.pdf",
        MinimalPdf(
            {{595, 842, 0, Staves(2)}, {595, 842, 90, Staves(1)}, {4320, 6480, 0, ""}, {200, 100, 270, ""}}));
    std::unique_ptr<PdfDocument> document = Open(path);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->IsEncrypted());
    ASSERT_EQ(document->GetPageCount(), 4);

    struct Case {
        int page;
        double width, height;  // points, as shown
        double dpi;            // 0: drawn into a size
        int32_t sizeWidth, sizeHeight;
        int32_t expectWidth, expectHeight;
    };
    const Case kCases[] = {
        {1, 595, 842, 300, 0, 0, 2479, 3508},
        {2, 842, 595, 300, 0, 0, 3508, 2479},  // turned a quarter: drawn on its side
        {3, 4320, 6480, 0, 4320, 6480, 4320, 6480},
        {1, 595, 842, 0, 100, 100, 70, 100},  // keeps its shape inside the size
        {4, 100, 200, 72, 0, 0, 100, 200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.page);
        PdfPageSize size;
        ASSERT_EQ(document->GetPageSize(c.page, &size), nullptr);
        EXPECT_EQ(size.userUnit, 1.0);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        PdfDraw draw(92.0);
        if (c.dpi > 0) {
            draw.SetDPI(c.dpi);
        } else {
            draw.SetImageSize(c.sizeWidth, c.sizeHeight, true);
        }
        PdfGreyPicture picture;
        ASSERT_EQ(draw.DrawGrey(*document, c.page, &picture), nullptr);
        EXPECT_EQ(picture.Width(), c.expectWidth);
        EXPECT_EQ(picture.Height(), c.expectHeight);
    }

    // The first page at 300 dots per inch: white paper, black stave lines where the page puts them (the
    // top line of the first stave runs from x = 60 points at y = 842 - 760.8 .. 842 - 760 points).
    PdfDraw draw(300);
    PdfGreyPicture picture;
    ASSERT_EQ(draw.DrawGrey(*document, 1, &picture), nullptr);
    EXPECT_EQ(picture.Row(10)[10], 255);
    const int32_t lineY = static_cast<int32_t>((842 - 760.4) * 300 / 72);
    EXPECT_LT(picture.Row(lineY)[static_cast<int32_t>(300 * 300 / 72)], 64);
    EXPECT_EQ(picture.Row(-1), nullptr);
    EXPECT_EQ(picture.Row(picture.Height()), nullptr);

    PdfPageSize size;
    EXPECT_EQ(document->GetPageSize(0, &size), &kPdfErrorNotDrawn);
    EXPECT_EQ(document->GetPageSize(5, &size), &kPdfErrorNotDrawn);
    EXPECT_EQ(draw.DrawGrey(*document, 5, &picture), &kPdfErrorNotDrawn);
}

TEST_F(PdfLibraryTest, PicturesTooLargeForTheProgramAreRefusedBeforeDrawing) {
    std::unique_ptr<PdfDocument> document = Open(Write("huge.pdf", MinimalPdf({{14400, 14400, 0, ""}})));
    ASSERT_TRUE(document);
    PdfDraw draw(1200);  // 240,000 pixels square
    PdfGreyPicture picture;
    EXPECT_EQ(draw.DrawGrey(*document, 1, &picture), &kPdfErrorTooLarge);
    draw.SetImageSize(0, 0, true);
    EXPECT_EQ(draw.DrawGrey(*document, 1, &picture), &kPdfErrorNotDrawn);
    EXPECT_EQ(picture.Width(), 0);
}

TEST_F(PdfLibraryTest, EncryptedDocumentsOpenOnlyWithTheirPasswordBytes) {
    std::unique_ptr<PdfDocument> document = Open(kEncrypted);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->IsEncrypted());
    // Nothing of a locked document is read.
    EXPECT_EQ(document->GetPageCount(), 0);
    PdfPageSize size;
    EXPECT_EQ(document->GetPageSize(1, &size), &kPdfErrorLocked);
    PdfGreyPicture picture;
    EXPECT_EQ(PdfDraw(72).DrawGrey(*document, 1, &picture), &kPdfErrorLocked);

    EXPECT_FALSE(document->InitStdSecurityHandler("wrong", 5));
    EXPECT_FALSE(document->InitStdSecurityHandler("tessarelle", 9));  // one byte short
    EXPECT_FALSE(document->InitStdSecurityHandler(nullptr, 10));
    EXPECT_TRUE(document->IsEncrypted());
    // Exactly the bytes given count, whatever follows them.
    EXPECT_TRUE(document->InitStdSecurityHandler("tessarelle and more", 10));
    EXPECT_FALSE(document->IsEncrypted());
    EXPECT_EQ(document->GetPageCount(), 3);
    EXPECT_EQ(PdfDraw(36).DrawGrey(*document, 3, &picture), nullptr);

    // The owner's password opens it too.
    std::unique_ptr<PdfDocument> again = Open(kEncrypted);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->InitStdSecurityHandler("owner-secret", 12));
    EXPECT_EQ(again->GetPageCount(), 3);
}

TEST_F(PdfLibraryTest, DamagedFilesAreRefusedByKeyAndNeverCrash) {
    const PdfLibraryError* error = nullptr;
    EXPECT_FALSE(PdfDocument::CreateFromFilePath(Write("text.pdf", "not a PDF at all"), &error));
    EXPECT_EQ(error, &kPdfErrorDamaged);
    EXPECT_STREQ(error->key, "ER_pdfdamaged");
    error = nullptr;
    EXPECT_FALSE(PdfDocument::CreateFromFilePath(folder_ + "/missing.pdf", &error));
    EXPECT_EQ(error, &kPdfErrorDamaged);

    // Cut and changed copies of a good file: each opens or is refused, and what opens is measured and
    // drawn or refused by key.
    const std::string good = MinimalPdf({{595, 842, 0, Staves(3)}, {842, 595, 90, Staves(1)}});
    std::mt19937 random(1234);
    for (int i = 0; i < 160; ++i) {
        std::string copy = good;
        if (i < 40) {
            copy.resize(good.size() * size_t(i) / 40);
        } else {
            for (int n = 0; n < 1 + i % 4; ++n) {
                copy[random() % copy.size()] = static_cast<char>(random() & 0xFF);
            }
        }
        SCOPED_TRACE(i);
        const std::string path = Write("damaged.pdf", copy);
        error = nullptr;
        std::unique_ptr<PdfDocument> document = PdfDocument::CreateFromFilePath(path, &error);
        if (!document) {
            EXPECT_EQ(error, &kPdfErrorDamaged);
            continue;
        }
        const int pages = document->GetPageCount();
        EXPECT_GE(pages, 0);
        for (int page = 1; page <= pages && page <= 4; ++page) {
            PdfPageSize size;
            const PdfLibraryError* measured = document->GetPageSize(page, &size);
            PdfGreyPicture picture;
            const PdfLibraryError* drawn = PdfDraw(20).DrawGrey(*document, page, &picture);
            for (const PdfLibraryError* failure : {measured, drawn}) {
                EXPECT_TRUE(failure == nullptr || failure == &kPdfErrorNotDrawn ||
                            failure == &kPdfErrorTooLarge);
            }
        }
    }
}

TEST_F(PdfLibraryTest, WithoutItsModuleEveryDocumentIsRefusedByItsOwnKey) {
    const std::string path = Write("page.pdf", MinimalPdf({{595, 842, 0, Staves(1)}}));
    const std::string kModules[] = {
        folder_ + "/missing.so",                  // not there
        Write("text.so", "not a shared object"),  // not a shared object
        "/lib/x86_64-linux-gnu/libz.so.1",        // a shared object without the module's entry point
    };
    for (const std::string& module : kModules) {
        SCOPED_TRACE(module);
        ASSERT_EQ(setenv("TESSARELLE_PDF_LIBRARY", module.c_str(), 1), 0);
        const PdfLibraryError* error = nullptr;
        EXPECT_FALSE(PdfDocument::CreateFromFilePath(path, &error));
        EXPECT_EQ(error, &kPdfErrorNoLibrary);
        EXPECT_STREQ(error->key, "ER_pdfnolibrary");
    }
    // The module beside the program opens it again.
    ASSERT_EQ(unsetenv("TESSARELLE_PDF_LIBRARY"), 0);
    std::unique_ptr<PdfDocument> document = Open(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetPageCount(), 1);
}

}  // namespace
