// The PDF library over Poppler's C++ interface. Poppler answers a locked document's page questions by
// crashing, so every page call checks the lock first; its own messages on damaged files are silenced, the
// import reports failures by message key.
#include "platform/pdf/pdf_library.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

const PdfLibraryError kPdfErrorDamaged = {"ER_pdfdamaged"};
const PdfLibraryError kPdfErrorLocked = {"ER_pdfbadpassword"};
const PdfLibraryError kPdfErrorNotDrawn = {"ER_pdfnotdrawn"};
const PdfLibraryError kPdfErrorTooLarge = {"ER_bitmapnomem"};

namespace {

constexpr double kPointsPerInch = 72.0;
// Sizes computed in floating point land a hair below a whole pixel count they should reach.
constexpr double kPixelSlack = 1e-7;

// Messages the library has reported since the program started; a drawing compares the count before and
// after. The library reports only on the main task, where all drawing runs.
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

// Width and height of a box of the page as it is shown.
void ShownSize(const poppler::page& page, poppler::page_box_enum box, double* width, double* height) {
    const poppler::rectf rect = page.page_rect(box);
    *width = std::fabs(rect.width());
    *height = std::fabs(rect.height());
    if (Turned(page)) {
        std::swap(*width, *height);
    }
}

int64_t WholePixels(double value) {
    return static_cast<int64_t>(std::floor(value + kPixelSlack));
}

}  // namespace

struct PdfDocument::Impl {
    std::unique_ptr<poppler::document> document;

    // The page of a number from 1, or null.
    std::unique_ptr<poppler::page> Page(int pageNumber) const {
        if (document->is_locked() || pageNumber < 1 || pageNumber > document->pages()) {
            return nullptr;
        }
        return std::unique_ptr<poppler::page>(document->create_page(pageNumber - 1));
    }
};

struct PdfGreyPicture::Impl {
    poppler::image image;
    bool drawnWithErrors = false;
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::CreateFromFilePath(const std::string& path,
                                                             const PdfLibraryError** error) {
    QuietLibrary();
    auto impl = std::make_unique<Impl>();
    impl->document.reset(poppler::document::load_from_file(path));
    if (!impl->document) {
        if (error != nullptr) {
            *error = &kPdfErrorDamaged;
        }
        return nullptr;
    }
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

bool PdfDocument::IsEncrypted() const {
    return impl_->document->is_locked();
}

bool PdfDocument::InitStdSecurityHandler(const char* password, size_t bytes) {
    if (!impl_->document->is_locked()) {
        return true;
    }
    std::string given(password != nullptr ? password : "", password != nullptr ? bytes : 0);
    const bool stillLocked = impl_->document->unlock(given, given);
    explicit_bzero(given.data(), given.size());
    return !stillLocked;
}

int PdfDocument::GetPageCount() const {
    return impl_->document->is_locked() ? 0 : std::max(0, impl_->document->pages());
}

const PdfLibraryError* PdfDocument::GetPageSize(int pageNumber, PdfPageSize* size) const {
    if (impl_->document->is_locked()) {
        return &kPdfErrorLocked;
    }
    std::unique_ptr<poppler::page> page = impl_->Page(pageNumber);
    if (!page) {
        return &kPdfErrorNotDrawn;
    }
    PdfPageSize measured;
    ShownSize(*page, poppler::media_box, &measured.width, &measured.height);
    *size = measured;
    return nullptr;
}

PdfGreyPicture::PdfGreyPicture() : impl_(std::make_unique<Impl>()) {}
PdfGreyPicture::~PdfGreyPicture() = default;
PdfGreyPicture::PdfGreyPicture(PdfGreyPicture&&) noexcept = default;
PdfGreyPicture& PdfGreyPicture::operator=(PdfGreyPicture&&) noexcept = default;

int32_t PdfGreyPicture::Width() const {
    return impl_ && impl_->image.is_valid() ? impl_->image.width() : 0;
}

int32_t PdfGreyPicture::Height() const {
    return impl_ && impl_->image.is_valid() ? impl_->image.height() : 0;
}

bool PdfGreyPicture::DrawnWithErrors() const {
    return impl_ && impl_->drawnWithErrors;
}

const uint8_t* PdfGreyPicture::Row(int32_t y) const {
    if (y < 0 || y >= Height()) {
        return nullptr;
    }
    return reinterpret_cast<const uint8_t*>(impl_->image.const_data()) +
           static_cast<size_t>(y) * static_cast<size_t>(impl_->image.bytes_per_row());
}

PdfDraw::PdfDraw(double dotsPerInch) : dotsPerInch_(dotsPerInch) {}

void PdfDraw::SetDPI(double dotsPerInch) {
    dotsPerInch_ = dotsPerInch;
    bySize_ = false;
}

void PdfDraw::SetImageSize(int32_t width, int32_t height, bool keepProportions) {
    width_ = width;
    height_ = height;
    keepProportions_ = keepProportions;
    bySize_ = true;
}

const PdfLibraryError* PdfDraw::DrawGrey(const PdfDocument& document, int pageNumber,
                                         PdfGreyPicture* picture) const {
    if (document.impl_->document->is_locked()) {
        return &kPdfErrorLocked;
    }
    std::unique_ptr<poppler::page> page = document.impl_->Page(pageNumber);
    if (!page || picture == nullptr) {
        return &kPdfErrorNotDrawn;
    }
    double width = 0, height = 0;
    ShownSize(*page, poppler::crop_box, &width, &height);
    if (!(width > 0) || !(height > 0)) {
        return &kPdfErrorNotDrawn;
    }
    double xres = dotsPerInch_, yres = dotsPerInch_;
    if (bySize_) {
        xres = double(width_) * kPointsPerInch / width;
        yres = double(height_) * kPointsPerInch / height;
        if (keepProportions_) {
            xres = yres = std::min(xres, yres);
        }
    }
    const double pixelsAcross = width * xres / kPointsPerInch;
    const double pixelsDown = height * yres / kPointsPerInch;
    if (!std::isfinite(pixelsAcross) || !std::isfinite(pixelsDown) || !(xres > 0) || !(yres > 0)) {
        return &kPdfErrorNotDrawn;
    }
    // Measured before anything is drawn, so that no size given to the library can overflow.
    if (pixelsAcross > double(INT32_MAX) || pixelsDown > double(INT32_MAX)) {
        return &kPdfErrorTooLarge;
    }
    const int64_t across = WholePixels(pixelsAcross);
    const int64_t down = WholePixels(pixelsDown);
    if (across < 1 || down < 1) {
        return &kPdfErrorNotDrawn;
    }
    const int64_t rowBytes = (across + 3) & ~int64_t(3);
    if (rowBytes > kPdfMaxPictureBytes / down) {
        return &kPdfErrorTooLarge;
    }
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const uint64_t messagesBefore = libraryMessages.load();
    poppler::image image =
        renderer.render_page(page.get(), xres, yres, 0, 0, static_cast<int>(across), static_cast<int>(down));
    const bool drawnWithErrors = libraryMessages.load() != messagesBefore;
    if (!image.is_valid() || image.format() != poppler::image::format_gray8 || image.width() != across ||
        image.height() != down || image.bytes_per_row() < across) {
        return &kPdfErrorNotDrawn;
    }
    picture->impl_->image = image;
    picture->impl_->drawnWithErrors = drawnWithErrors;
    return nullptr;
}
