// The three modal dialogs of the PDF import: the resolution to render at, the password of an encrypted
// PDF, and the pages to read. They run through the toolbox, so a headless run answers them from its script.
#pragma once

// The lowest resolution the processing dialog accepts, in dots per inch.
constexpr int kPdfLowestResolution = 200;

// Lets the user confirm or change the scan-resolution setting, which the pages are rendered at; a value
// below 200 becomes 200. Cancel, or a text that is no number, leaves the setting as it was.
void PdfProcessingDialog();
// True on OK, with the typed password in the import's password buffer (PdfImport.password); false on
// Cancel. The dialog names the PDF being imported (PdfImport.path).
bool PdfPasswordDialog();
// True on OK, with the selection byte of every chosen page among the first PdfImport.pageCount set to 1;
// false on Cancel. The page-range text ("1-3, 5") offers "1-<page count>".
bool PdfPageSelectionDialog();
// Marks the pages that a page-range text names among the first count (items "a" and "a-b", separated by
// commas, semicolons or spaces; numbers outside 1 to count are left out); the others stay as they are.
void PdfPageRange_Select(const char16_t* text, int count, unsigned char* selected);
