// The PDF import. Pages are drawn one at a time straight into files, so memory does not grow with the
// page count: first under the base "PDFBMP", then copied to names built on the PDF's own name and queued
// behind the PDF. The PDF itself is read from a working copy in the "PDF" folder. Failures of the PDF
// library end the rendering with their message; what was rendered before them is still queued.
#include "documents/pictures/pdf_import.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "documents/opening_by_kind.h"
#include "documents/page_store/page_file_name.h"
#include "documents/pictures/picture_files.h"
#include "documents/pictures/sprite_area.h"
#include "foundation/files/file_stream.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/progress.h"
#include "foundation/screen.h"
#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "platform/pdf/pdf_library.h"
#include "shell/pdf_dialogs.h"
#include "shell/scan_settings.h"

PdfImportRecord PdfImport;

namespace {

constexpr int32_t kImportResolution = 300;
constexpr double kRendererResolution = 92.0;
constexpr int kWorkingCopies = 5;
constexpr int kPasswordAttempts = 3;
constexpr int kPageTextUnits = 32;
constexpr int kPageImageBaseUnits = 248;
constexpr int kMessageUnits = 256;
constexpr const char16_t* kRenderedSuffix = u".pdf.tif";
constexpr const char16_t* kRenderedKind = u".pdf";
// The largest page drawn at the chosen resolution: A3 (11.69 x 17 inches), with 40 % to spare; larger
// pages are drawn at their size in points, or scaled down to fit.
constexpr double kLimitShort = 11.69;
constexpr double kLimitLong = 17.0;
constexpr double kLimitSlack = 1.4;
constexpr double kPointsPerInch = 72.0;

// A failure that ends the rendering: the text it shows.
struct ImportFailure {
    std::u16string message;
    std::string key;  // the message key behind message
};

std::u16string KeyText(const char* key, int capacity = kMessageUnits) {
    std::u16string text(size_t(capacity), u'\0');
    LoadStringByKey(nullptr, key, text.data(), capacity);
    text.resize(u16len(text.c_str()));
    return text;
}

void Check(const PdfLibraryError* error) {
    if (error != nullptr) {
        throw ImportFailure{KeyText(error->key), error->key};
    }
}

// The "PDF" folder with its final "/".
std::u16string PdfFolder() {
    char16_t folder[kPathCapacity];
    MakeMusicPagesFileName(folder, u"PDF/");
    return folder;
}

bool Fits(const std::u16string& path) {
    return path.size() < size_t(kPathCapacity);
}

// Cuts a text to at most units units without splitting a character in two.
void CutUnits(std::u16string* text, size_t units) {
    if (text->size() <= units) {
        return;
    }
    if (units > 0 && (*text)[units - 1] >= 0xD800 && (*text)[units - 1] <= 0xDBFF) {
        --units;
    }
    text->resize(units);
}

void Report(const std::u16string& text, const std::string& key) {
    Error_ReportKeyText(key.c_str(), text.c_str());
}

void ReportKey(const char* key) {
    Report(KeyText(key), key);
}

// The working copy of the PDF: the first of "PDF0" to "PDF4" (with the PDF's extension) that is free once
// any old file of that name is deleted; empty when none is.
std::u16string FreeWorkingCopy(const std::u16string& extension) {
    for (int k = 0; k < kWorkingCopies; ++k) {
        const std::u16string copy = PdfFolder() + u"PDF" + std::u16string(1, char16_t(u'0' + k)) + extension;
        if (!Fits(copy)) {
            return {};
        }
        File_Delete(copy.c_str());
        if (!FileExists(copy.c_str())) {
            return copy;
        }
    }
    return {};
}

// Tries the password in the dialog's buffer: its bytes in the system encoding, as many as there are.
// Every copy of it is cleared before this returns.
bool TryPassword(PdfDocument& document) {
    char* bytes = const_cast<char*>(Str_ToSystemText(PdfImport.password, 0));
    const size_t length = bytes != nullptr ? strlen(bytes) : 0;
    const bool opened = document.InitStdSecurityHandler(bytes, length);
    if (bytes != nullptr) {
        explicit_bzero(bytes, length);
    }
    explicit_bzero(PdfImport.password, sizeof PdfImport.password);
    Str_ToSystemText(u"", 0);
    return opened;
}

// Asks for the password up to three times; false when the import ends here (cancelled, or reported).
bool Unlock(PdfDocument& document) {
    for (int attempt = 0; attempt < kPasswordAttempts; ++attempt) {
        explicit_bzero(PdfImport.password, sizeof PdfImport.password);
        if (!PdfPasswordDialog()) {
            explicit_bzero(PdfImport.password, sizeof PdfImport.password);
            return false;
        }
        if (TryPassword(document)) {
            return true;
        }
        Sound_Beep();
    }
    Msgs_Report(0, "ER_pdfbadpassword");
    return false;
}

// Sets the renderer for a page of w x h units (user unit u) at the chosen resolution d: at d while the
// page is no larger than the limits, else at its size in points, else scaled down to fit the limits.
void ChooseDrawing(const PdfPageSize& size, double d, PdfDraw* draw) {
    const double u = size.userUnit;
    const double w = size.width, h = size.height;
    const double W = w / (u * kPointsPerInch) * d;
    const double H = h / (u * kPointsPerInch) * d;
    const double A = d * kLimitShort;
    const double B = d * kLimitLong;
    const double limitMin = kLimitSlack * std::min(A, B);
    const double limitMax = kLimitSlack * std::max(A, B);
    if (std::min(W, H) <= limitMin && std::max(W, H) <= limitMax) {
        draw->SetDPI(d);
    } else if (u == 1.0 && std::min(w, h) < limitMin && std::max(w, h) < limitMax) {
        draw->SetImageSize(static_cast<int32_t>(w), static_cast<int32_t>(h), true);
    } else {
        draw->SetDPI(d / std::max(W / A, H / B));
    }
}

// Writes the drawn page as an 8-bit grey TIFF through the picture writer.
void WritePageImage(const PdfGreyPicture& picture, const std::u16string& path) {
    const int64_t rowBytes = (int64_t(picture.Width()) + 3) & ~int64_t(3);
    const int64_t pixelBytes = rowBytes * picture.Height();
    void* block = nullptr;
    if (pixelBytes <= 0 || pixelBytes > kPdfMaxPictureBytes ||
        !Mem_Alloc(&block, static_cast<long>(pixelBytes + kSpritePixelOffset))) {
        throw ImportFailure{KeyText("ER_bitmapnomem"), "ER_bitmapnomem"};
    }
    auto* area = static_cast<sprite_areainfo*>(block);
    area->size = static_cast<int32_t>(pixelBytes + kSpritePixelOffset);
    area->sproff = kSpriteAreaHeaderBytes;
    sprite_error* error = Sprite_Create(area, "pdfpage", picture.Width(), picture.Height(), kSpriteMode8Bit);
    if (error == nullptr) {
        uint8_t* rows = Sprite_Pixels(area);
        for (int32_t y = 0; y < picture.Height(); ++y) {
            std::copy_n(picture.Row(y), picture.Width(), rows + y * rowBytes);
        }
        error = Sprite_SaveTiff(area, path.c_str());
    }
    Mem_Free(&block);
    if (error != nullptr) {
        throw ImportFailure{error->errmess, error->key};
    }
}

struct Rendering {
    int32_t rendered = 0;
    bool cancelled = false;  // a dialog was cancelled or the password refused: nothing is imported
    bool blankReported = false;
};

// Every pixel white.
bool IsBlank(const PdfGreyPicture& picture) {
    for (int32_t y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.Row(y);
        if (std::any_of(row, row + picture.Width(), [](uint8_t grey) { return grey != 0xFF; })) {
            return false;
        }
    }
    return true;
}

// Opens the working copy, unlocks it, lets the user choose the pages and renders them one by one. A failure
// of the library throws, ending the rendering; the pages rendered before it are counted.
void RenderPages(const std::u16string& workingCopy, Rendering* result) {
    PdfDraw draw(kRendererResolution);
    const PdfLibraryError* error = nullptr;
    std::unique_ptr<PdfDocument> document =
        PdfDocument::CreateFromFilePath(Path_ToFileSystem(workingCopy.c_str()), &error);
    if (!document) {
        Check(error != nullptr ? error : &kPdfErrorDamaged);
    }
    if (document->IsEncrypted() && !Unlock(*document)) {
        result->cancelled = true;
        return;
    }
    int32_t n = std::min(kPdfMaxPages, document->GetPageCount());
    PdfImport.pageCount = n;
    std::fill(std::begin(PdfImport.selected), std::end(PdfImport.selected), uint8_t(0));
    if (n < 2 || SeveralFilesOpened) {
        std::fill_n(PdfImport.selected, n, uint8_t(1));
    } else if (!PdfPageSelectionDialog()) {
        PdfImport.pageCount = 0;
        result->cancelled = true;
    }
    Cursor_BusyOff();
    if (result->cancelled) {
        return;
    }
    const int32_t selectedCount =
        static_cast<int32_t>(std::count(PdfImport.selected, PdfImport.selected + n, uint8_t(1)));
    const double resolution = ScanSettings.resolution;
    int32_t done = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (PdfImport.selected[i - 1] != 1) {
            continue;
        }
        PdfPageSize size;
        Check(document->GetPageSize(i, &size));
        ChooseDrawing(size, resolution, &draw);
        PdfGreyPicture picture;
        Check(draw.DrawGrey(*document, i, &picture));
        // A page the library drew blank while reporting errors is its damage, not an empty page: it is
        // reported (once an import) and not stored. A page with ink is kept, errors or not.
        if (picture.DrawnWithErrors() && IsBlank(picture)) {
            if (!result->blankReported) {
                Msgs_Report(0, kPdfErrorNotDrawn.key);
                result->blankReported = true;
            }
        } else {
            char16_t name[kPathCapacity];
            if (!PdfPageImageName(name, kPdfRenderBase, i)) {
                throw ImportFailure{KeyText("ER_filenotcreated"), "ER_filenotcreated"};
            }
            WritePageImage(picture, name);
            ++result->rendered;
        }
        ++done;
        Progress_SetValue(done * 100 / selectedCount);
        if (Key_CancelPressed()) {
            break;
        }
    }
}

// The rendered pages, renamed after the PDF, go into the open queue right behind the PDF, as far as the
// queue has room.
void QueuePages(const std::u16string& pdfName) {
    int32_t position = 1;
    for (int32_t i = 1; i <= PdfImport.pageCount && OpenQueue.count < kOpenQueueEntries; ++i) {
        char16_t rendered[kPathCapacity];
        if (PdfImport.selected[i - 1] != 1 || !PdfPageImageName(rendered, kPdfRenderBase, i) ||
            !FileExists(rendered)) {
            continue;
        }
        char16_t finalName[kPathCapacity];
        if (PdfPageImageName(finalName, pdfName.c_str(), i)) {
            File_Delete(finalName);
            if (FileError* error = File_Copy(rendered, finalName)) {
                Report(error->message, error->key);
            } else if (OpenQueue_Insert(position, finalName, kRenderedKind)) {
                ++position;
            }
        }
        File_Delete(rendered);
    }
}

}  // namespace

void ClearPdfFolder() {
    char16_t folder[kPathCapacity];
    MakeMusicPagesFileName(folder, u"PDF");
    File_DeleteFolderContents(folder);
    File_MakeFolder(folder);
}

bool PdfPageImageName(char16_t* out, const char16_t* base, int page) {
    out[0] = 0;
    char16_t pageText[kPageTextUnits];
    LoadStringByKey(nullptr, "MGS_pg", pageText, kPageTextUnits);
    std::u16string cutBase = base != nullptr ? base : u"";
    const size_t baseUnits =
        u16len(pageText) < size_t(kPageImageBaseUnits) ? kPageImageBaseUnits - u16len(pageText) : 0;
    CutUnits(&cutBase, baseUnits);
    char16_t number[16];
    Str_Format(number, 16, u"%d", page);
    const std::u16string path = PdfFolder() + cutBase + pageText + number + kRenderedSuffix;
    if (!Fits(path)) {
        return false;
    }
    u16copy_bounded(out, kPathCapacity, path.c_str());
    return true;
}

int LoadPDF(const char16_t* path, int flag) {
    if (path == nullptr || u16len(path) >= size_t(kPathCapacity)) {
        return 0;
    }
    u16copy_bounded(PdfImport.path, kPathCapacity, path);
    ClearPdfFolder();
    if (flag == 0) {
        ScanSettings.resolution = kImportResolution;
        u16copy_bounded(PageFileName, kPathCapacity, path);
        PdfProcessingDialog();
    }
    char16_t drive[kPathCapacity], folder[kPathCapacity], name[kPathCapacity], extension[kPathCapacity];
    File_SplitPath(path, drive, folder, name, extension);
    std::u16string pdfName = name;
    CutUnits(&pdfName, kPdfNameUnits);

    const std::u16string openText = KeyText("MGS_openpdf");
    ShowProgress(openText.c_str(), false, true, 0);
    const std::u16string workingCopy = FreeWorkingCopy(extension);
    if (workingCopy.empty()) {
        ReportKey("ER_pdftempcopy");
        Progress_Close();
        return 0;
    }
    if (FileError* error = File_Copy(path, workingCopy.c_str())) {
        Report(error->message, error->key);
        Progress_Close();
        return 0;
    }
    Cursor_BusyOn();

    Rendering result;
    try {
        RenderPages(workingCopy, &result);
    } catch (const ImportFailure& failure) {
        Report(failure.message, failure.key);
    } catch (...) {
        ReportKey("PDF Importer: Unknown Exception");
    }

    File_Delete(workingCopy.c_str());
    Cursor_BusyOff();
    Progress_Close();
    if (!result.cancelled && result.rendered > 0 && OpenQueue.count < kOpenQueueEntries) {
        QueuePages(pdfName);
    }
    return 0;
}
