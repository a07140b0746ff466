// The calls of the loadable PDF module: the part of the PDF library that stands on Poppler, built as a
// shared object of its own beside the program and loaded when a PDF file is first opened, so that Poppler
// and its twenty libraries are not loaded at every start. Its one exported entry point answers a table of
// these calls; the rest of the PDF library (pdf_library.cpp) checks and sizes around them.
#pragma once

#include <cstddef>
#include <cstdint>

// The module's file name in the executable's folder, and the variable that names another file (tests).
constexpr const char* kPdfModuleFile = "tessarelle_pdf.so";
constexpr const char* kPdfModuleVariable = "TESSARELLE_PDF_LIBRARY";
// The exported entry point: `const PdfModuleCalls* TessarellePdfCalls()`.
constexpr const char* kPdfModuleEntryName = "TessarellePdfCalls";
// Raised whenever a call changes its meaning: a module of another version is not used.
constexpr uint32_t kPdfModuleVersion = 1;

struct PdfModuleDocument;
struct PdfModuleImage;

enum PdfModuleBox : int { kPdfModuleMediaBox = 0, kPdfModuleCropBox = 1 };

// A drawn picture as the module holds it; data stays valid until the image is freed.
struct PdfModuleImageView {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;
    bool grey8 = false;  // a byte a pixel
    const uint8_t* data = nullptr;
};

struct PdfModuleCalls {
    uint32_t version;
    // The document of a file, or null when it cannot be read as a PDF.
    PdfModuleDocument* (*open)(const char* path);
    void (*close)(PdfModuleDocument* document);
    bool (*isLocked)(const PdfModuleDocument* document);
    // Tries the bytes as owner's and user's password; true when the document is still locked.
    bool (*unlock)(PdfModuleDocument* document, const char* password, size_t bytes);
    int (*pageCount)(const PdfModuleDocument* document);
    // Width and height of a box of a page (numbered from 1) as the page is shown; false when there is no such
    // page or the document is locked.
    bool (*shownSize)(const PdfModuleDocument* document, int pageNumber, int box, double* width,
                      double* height);
    // The page drawn in 8-bit grey at xres x yres dots per inch, across x down pixels from its top left;
    // null when there is no such page. *withErrors tells whether the library reported errors meanwhile.
    PdfModuleImage* (*drawGrey)(const PdfModuleDocument* document, int pageNumber, double xres, double yres,
                                int across, int down, bool* withErrors);
    PdfModuleImageView (*view)(const PdfModuleImage* image);
    void (*freeImage)(PdfModuleImage* image);
};

using PdfModuleEntry = const PdfModuleCalls* (*)();
