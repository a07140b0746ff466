// The PDF import: renders the chosen pages of a PDF file in grey, each into an 8-bit TIFF file in the
// "PDF" folder of the documents folder, and queues those files right behind the PDF in the open queue,
// where they are opened like any other picture file.
#pragma once

#include <cstdint>

#include "foundation/files/paths.h"

constexpr int kPdfMaxPages = 400;
constexpr int kPdfPasswordUnits = 256;
// The base of a PDF's name in its page images, and the base the pages are first rendered under.
constexpr int kPdfNameUnits = 21;
constexpr const char16_t* kPdfRenderBase = u"PDFBMP";

// What the import and its dialogs share, kept for the whole run.
struct PdfImportRecord {
    int32_t pageCount;                     // n: pages offered, at most 400
    uint8_t selected[kPdfMaxPages];        // 1: import the page
    char16_t password[kPdfPasswordUnits];  // the password dialog's buffer; cleared once tried
    char16_t path[kPathCapacity];          // the PDF being imported
};
extern PdfImportRecord PdfImport;

// Imports the PDF file at path: flag 0 (the open commands) first sets the scan-resolution setting to 300,
// makes the PDF the current picture path and lets the user confirm the resolution. Failures are reported
// by message key; the pages rendered before a failure are still queued. Answers 0.
int LoadPDF(const char16_t* path, int flag);
// Empties the "PDF" folder of the documents folder and makes it again.
void ClearPdfFolder();
// The page image "<documents>/PDF/<base><text of MGS_pg><page>.pdf.tif" into out (kPathCapacity units);
// false, with out empty, when it does not fit.
bool PdfPageImageName(char16_t* out, const char16_t* base, int page);
