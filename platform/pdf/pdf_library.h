// The PDF library as the PDF import calls it: a document opened from a file, the standard password check,
// the pages' sizes, and a page drawn in 8-bit grey at a resolution or into a given size. Poppler does the
// work, in a module loaded when a document is first opened (pdf_module.h); nothing outside this folder
// includes it. A call that fails answers the library's error,
// which names the message key of what went wrong; success answers null. Main task only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct PdfLibraryError {
    const char* key;  // message key of the failure
};
// The file is not a PDF document the library can read.
extern const PdfLibraryError kPdfErrorDamaged;
// The document still needs its password.
extern const PdfLibraryError kPdfErrorLocked;
// No such page, or the page could not be drawn.
extern const PdfLibraryError kPdfErrorNotDrawn;
// The page would be drawn larger than a picture of the program can be.
extern const PdfLibraryError kPdfErrorTooLarge;
// The PDF module is missing or cannot be loaded: no document can be opened.
extern const PdfLibraryError kPdfErrorNoLibrary;

// A picture as large as a sprite area can hold: its rows, each padded to 4 bytes, fit 31 bits with room for
// the area's headers.
constexpr int64_t kPdfMaxPictureBytes = INT32_MAX - 1032;

// The size of a page in the box the import asks for (the media box), turned as the page is shown.
struct PdfPageSize {
    double userUnit = 1.0;  // the library draws in points: always 1
    double width = 0;       // user-space units
    double height = 0;
};

class PdfDocument {
public:
    // Opens the file at a UTF-8 file-system path; null with *error set when it cannot be read as a PDF.
    static std::unique_ptr<PdfDocument> CreateFromFilePath(const std::string& path,
                                                           const PdfLibraryError** error);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // True while a password is needed before the pages can be read.
    bool IsEncrypted() const;
    // Tries the password, exactly its first `bytes` bytes, as the owner's and as the user's password;
    // true when the document is open afterwards.
    bool InitStdSecurityHandler(const char* password, size_t bytes);
    // 0 while the document needs its password.
    int GetPageCount() const;
    // Page numbers count from 1.
    const PdfLibraryError* GetPageSize(int pageNumber, PdfPageSize* size) const;

    struct Impl;

private:
    explicit PdfDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    friend class PdfDraw;
};

// One page drawn in 8-bit grey: a byte a pixel, 0 black to 255 white, rows top first.
class PdfGreyPicture {
public:
    PdfGreyPicture();
    ~PdfGreyPicture();
    PdfGreyPicture(PdfGreyPicture&&) noexcept;
    PdfGreyPicture& operator=(PdfGreyPicture&&) noexcept;

    int32_t Width() const;
    int32_t Height() const;
    const uint8_t* Row(int32_t y) const;
    // The library reported errors (damaged content, missing resources) while it drew the page.
    bool DrawnWithErrors() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    friend class PdfDraw;
};

// The renderer: draws whole pages (their crop box, turned as shown) at a resolution, or scaled into a
// size in pixels.
class PdfDraw {
public:
    explicit PdfDraw(double dotsPerInch);
    void SetDPI(double dotsPerInch);
    // Draw into width x height pixels from now on; with keepProportions the page keeps its shape and the
    // picture is as large as fits.
    void SetImageSize(int32_t width, int32_t height, bool keepProportions);
    const PdfLibraryError* DrawGrey(const PdfDocument& document, int pageNumber,
                                    PdfGreyPicture* picture) const;

private:
    double dotsPerInch_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool keepProportions_ = true;
    bool bySize_ = false;
};
