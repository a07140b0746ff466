// The PDF module over Poppler's C++ interface (see pdf_module.h). Poppler answers a locked document's page
// questions by crashing, so every page call checks the lock first; its own messages on damaged files are
// silenced and counted, so that a drawing can tell whether the library reported errors while it drew.
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <string.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/pdf/pdf_module.h"

struct PdfModuleDocument {
    std::unique_ptr<poppler::document> document;
};

struct PdfModuleImage {
    poppler::image image;
};

namespace {

// Messages the library has reported since it was loaded; a drawing compares the count before and after.
// The library reports only on the main task, where all drawing runs.
std::atomic<uint64_t> libraryMessages{0};

void CountLibraryMessage(const std::string&, void*) {
    ++libraryMessages;
}

void QuietLibrary() {
    static std::once_flag quiet;
    std::call_once(quiet, [] { poppler::set_debug_error_function(CountLibraryMessage, nullptr); });
}

bool Turned(const poppler::page& page) {
    const poppler::page::orientation_enum o = page.orientation();
    return o == poppler::page::landscape || o == poppler::page::seascape;
}

// The page of a number from 1, or null.
std::unique_ptr<poppler::page> Page(const PdfModuleDocument* d, int pageNumber) {
    if (d->document->is_locked() || pageNumber < 1 || pageNumber > d->document->pages()) {
        return nullptr;
    }
    return std::unique_ptr<poppler::page>(d->document->create_page(pageNumber - 1));
}

PdfModuleDocument* Open(const char* path) {
    QuietLibrary();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document) {
        return nullptr;
    }
    return new PdfModuleDocument{std::move(document)};
}

void Close(PdfModuleDocument* d) {
    delete d;
}

bool IsLocked(const PdfModuleDocument* d) {
    return d->document->is_locked();
}

bool Unlock(PdfModuleDocument* d, const char* password, size_t bytes) {
    std::string given(password != nullptr ? password : "", password != nullptr ? bytes : 0);
    const bool stillLocked = d->document->unlock(given, given);
    explicit_bzero(given.data(), given.size());
    return stillLocked;
}

int PageCount(const PdfModuleDocument* d) {
    return d->document->pages();
}

bool ShownSize(const PdfModuleDocument* d, int pageNumber, int box, double* width, double* height) {
    std::unique_ptr<poppler::page> page = Page(d, pageNumber);
    if (!page) {
        return false;
    }
    const poppler::rectf rect =
        page->page_rect(box == kPdfModuleCropBox ? poppler::crop_box : poppler::media_box);
    *width = std::fabs(rect.width());
    *height = std::fabs(rect.height());
    if (Turned(*page)) {
        std::swap(*width, *height);
    }
    return true;
}

PdfModuleImage* DrawGrey(const PdfModuleDocument* d, int pageNumber, double xres, double yres, int across,
                         int down, bool* withErrors) {
    std::unique_ptr<poppler::page> page = Page(d, pageNumber);
    if (!page) {
        return nullptr;
    }
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const uint64_t messagesBefore = libraryMessages.load();
    auto drawn = std::make_unique<PdfModuleImage>();
    drawn->image = renderer.render_page(page.get(), xres, yres, 0, 0, across, down);
    *withErrors = libraryMessages.load() != messagesBefore;
    return drawn.release();
}

PdfModuleImageView View(const PdfModuleImage* drawn) {
    PdfModuleImageView view;
    if (drawn == nullptr || !drawn->image.is_valid()) {
        return view;
    }
    view.width = drawn->image.width();
    view.height = drawn->image.height();
    view.bytesPerRow = drawn->image.bytes_per_row();
    view.grey8 = drawn->image.format() == poppler::image::format_gray8;
    view.data = reinterpret_cast<const uint8_t*>(drawn->image.const_data());
    return view;
}

void FreeImage(PdfModuleImage* drawn) {
    delete drawn;
}

constexpr PdfModuleCalls kCalls = {kPdfModuleVersion, Open,      Close,    IsLocked, Unlock,
                                   PageCount,         ShownSize, DrawGrey, View,     FreeImage};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PdfModuleCalls* TessarellePdfCalls() {
    return &kCalls;
}
