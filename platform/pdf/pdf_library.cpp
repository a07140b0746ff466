// The PDF library: the checks and sizes of the import's calls here, the work in the PDF module
// (pdf_module.h), which stands on Poppler and is loaded when a document is first opened. Without the
// module every document is refused by a message key of its own.
#include "platform/pdf/pdf_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/pdf/pdf_module.h"
#include "platform/roots/roots.h"

// Callers get the address of one of these constants, so an error pointer stays usable for the
// whole run, and null stands for success.
const PdfLibraryError kPdfErrorDamaged = {"ER_pdfdamaged"};
const PdfLibraryError kPdfErrorLocked = {"ER_pdfbadpassword"};
const PdfLibraryError kPdfErrorNotDrawn = {"ER_pdfnotdrawn"};
const PdfLibraryError kPdfErrorTooLarge = {"ER_bitmapnomem"};
const PdfLibraryError kPdfErrorNoLibrary = {"ER_pdfnolibrary"};

namespace {

constexpr double kPointsPerInch = 72.0;
// Sizes computed in floating point land a hair below a whole pixel count they should reach.
constexpr double kPixelSlack = 1e-7;

// Rounds down except within the slack. A 612-point page asked for at 1000 pixels gets 1000 * 72 /
// 612 dots per inch; turned back into pixels that may come to 999.9999999999999, which a bare
// floor would make 999. A value of 999.5 still gives 999.
int64_t WholePixels(double value) {
    return static_cast<int64_t>(std::floor(value + kPixelSlack));
}

// The module's calls, or null when it cannot be loaded, lacks its entry point or is of another version.
// The module stays loaded for the rest of the run (Poppler keeps global state); each file is tried once.
const PdfModuleCalls* LoadModule(const std::string& file) {
    // RTLD_NOW resolves the module's functions here, so an unusable Poppler shows up as a failed
    // load and not in the middle of a later call.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return nullptr;
    }
    const auto entry = reinterpret_cast<PdfModuleEntry>(dlsym(module, kPdfModuleEntryName));
    const PdfModuleCalls* calls = entry != nullptr ? entry() : nullptr;
    // The version is compared before any function in the table is called, because the table's
    // layout is only known for a matching version.
    if (calls == nullptr || calls->version != kPdfModuleVersion) {
        dlclose(module);
        return nullptr;
    }
    return calls;
}

// The variable is read on each call, so changing it selects another module for documents opened
// later; those already open keep the calls they were opened with. An empty variable counts as
// unset.
const PdfModuleCalls* Module() {
    static std::mutex lock;
    static std::map<std::string, const PdfModuleCalls*> loaded;
    const char* named = std::getenv(kPdfModuleVariable);
    const std::string file =
        named != nullptr && named[0] != 0 ? named : Roots_ExecutableFolder() + "/" + kPdfModuleFile;
    // Held across the load as well, so two threads opening their first documents cannot both load
    // the same file.
    std::lock_guard<std::mutex> guard(lock);
    auto found = loaded.find(file);
    if (found == loaded.end()) {
        // A failed load is stored too, as null, so a module put in place later under the same path
        // is not noticed during this run.
        found = loaded.emplace(file, LoadModule(file)).first;
    }
    return found->second;
}

}  // namespace

// Keeps the calls beside the document so that it is closed by the module that opened it. Both
// pointers must be non-null, since the destructor uses them unchecked.
struct PdfDocument::Impl {
    const PdfModuleCalls* calls = nullptr;
    PdfModuleDocument* document = nullptr;
    Impl(const PdfModuleCalls* c, PdfModuleDocument* d) : calls(c), document(d) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { calls->close(document); }
};

// The view's data points into the image's own pixels, so the two are set and cleared together. The
// calls stay null until the first successful drawing.
struct PdfGreyPicture::Impl {
    const PdfModuleCalls* calls = nullptr;
    PdfModuleImage* image = nullptr;
    PdfModuleImageView view;
    bool drawnWithErrors = false;
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { Release(); }
    void Release() {
        if (image != nullptr) {
            calls->freeImage(image);
        }
        image = nullptr;
        view = PdfModuleImageView();
    }
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfDocument::~PdfDocument() = default;

// A document that needs a password still opens here; the lock is reported by the later calls. The
// error is written only on failure.
std::unique_ptr<PdfDocument> PdfDocument::CreateFromFilePath(const std::string& path,
                                                             const PdfLibraryError** error) {
    const PdfModuleCalls* calls = Module();
    PdfModuleDocument* document = calls != nullptr ? calls->open(path.c_str()) : nullptr;
    if (document == nullptr) {
        if (error != nullptr) {
            *error = calls != nullptr ? &kPdfErrorDamaged : &kPdfErrorNoLibrary;
        }
        return nullptr;
    }
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::make_unique<Impl>(calls, document)));
}

// Tells whether the document is still locked, so it turns false once the right password has been
// given.
bool PdfDocument::IsEncrypted() const {
    return impl_->calls->isLocked(impl_->document);
}

// True means the document can be read. The module's unlock answers whether it is still locked,
// hence the negation; a document without a lock accepts any password.
bool PdfDocument::InitStdSecurityHandler(const char* password, size_t bytes) {
    if (!impl_->calls->isLocked(impl_->document)) {
        return true;
    }
    return !impl_->calls->unlock(impl_->document, password, bytes);
}

int PdfDocument::GetPageCount() const {
    return impl_->calls->isLocked(impl_->document) ? 0
                                                   : std::max(0, impl_->calls->pageCount(impl_->document));
}

// Measures the media box, while drawing uses the crop box, so the proportions may differ from the
// picture's. The size is left untouched on an error.
const PdfLibraryError* PdfDocument::GetPageSize(int pageNumber, PdfPageSize* size) const {
    if (impl_->calls->isLocked(impl_->document)) {
        return &kPdfErrorLocked;
    }
    PdfPageSize measured;
    if (!impl_->calls->shownSize(impl_->document, pageNumber, kPdfModuleMediaBox, &measured.width,
                                 &measured.height)) {
        return &kPdfErrorNotDrawn;
    }
    *size = measured;
    return nullptr;
}

PdfGreyPicture::PdfGreyPicture() : impl_(std::make_unique<Impl>()) {}
PdfGreyPicture::~PdfGreyPicture() = default;
PdfGreyPicture::PdfGreyPicture(PdfGreyPicture&&) noexcept = default;
PdfGreyPicture& PdfGreyPicture::operator=(PdfGreyPicture&&) noexcept = default;

int32_t PdfGreyPicture::Width() const {
    return impl_ ? impl_->view.width : 0;
}

int32_t PdfGreyPicture::Height() const {
    return impl_ ? impl_->view.height : 0;
}

bool PdfGreyPicture::DrawnWithErrors() const {
    return impl_ && impl_->drawnWithErrors;
}

// A moved-from picture has height 0, so every row is refused before the missing body is touched.
// The pointer holds until the picture is drawn into again or destroyed.
const uint8_t* PdfGreyPicture::Row(int32_t y) const {
    if (y < 0 || y >= Height()) {
        return nullptr;
    }
    return impl_->view.data + static_cast<size_t>(y) * static_cast<size_t>(impl_->view.bytesPerRow);
}

PdfDraw::PdfDraw(double dotsPerInch) : dotsPerInch_(dotsPerInch) {}

void PdfDraw::SetDPI(double dotsPerInch) {
    dotsPerInch_ = dotsPerInch;
    bySize_ = false;
}

// The later of this call and SetDPI decides how the drawing is scaled.
void PdfDraw::SetImageSize(int32_t width, int32_t height, bool keepProportions) {
    width_ = width;
    height_ = height;
    keepProportions_ = keepProportions;
    bySize_ = true;
}

const PdfLibraryError* PdfDraw::DrawGrey(const PdfDocument& document, int pageNumber,
                                         PdfGreyPicture* picture) const {
    const PdfDocument::Impl& d = *document.impl_;
    if (d.calls->isLocked(d.document)) {
        return &kPdfErrorLocked;
    }
    double width = 0, height = 0;
    if (picture == nullptr ||
        !d.calls->shownSize(d.document, pageNumber, kPdfModuleCropBox, &width, &height)) {
        return &kPdfErrorNotDrawn;
    }
    // Written as a negation so that NaN is refused along with zero.
    if (!(width > 0) || !(height > 0)) {
        return &kPdfErrorNotDrawn;
    }
    double xres = dotsPerInch_, yres = dotsPerInch_;
    if (bySize_) {
        xres = double(width_) * kPointsPerInch / width;
        yres = double(height_) * kPointsPerInch / height;
        if (keepProportions_) {
            // The smaller resolution fits the page inside both limits: 612 by 792 points into 1000
            // by 1000 gives 117.6 and 90.9, so 90.9 is used and the picture becomes 772 by 1000.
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
    // Rows are counted as padded to four bytes, 773 pixels taking 776. Dividing the limit by the
    // height avoids an overflowing product, and the height is at least 1 by now.
    const int64_t rowBytes = (across + 3) & ~int64_t(3);
    if (rowBytes > kPdfMaxPictureBytes / down) {
        return &kPdfErrorTooLarge;
    }
    bool drawnWithErrors = false;
    PdfModuleImage* image = d.calls->drawGrey(d.document, pageNumber, xres, yres, static_cast<int>(across),
                                              static_cast<int>(down), &drawnWithErrors);
    const PdfModuleImageView view = d.calls->view(image);
    // A failed drawing arrives as a null image, whose view has no data, and is refused here with
    // any picture of another size or format.
    if (view.data == nullptr || !view.grey8 || view.width != across || view.height != down ||
        view.bytesPerRow < across) {
        if (image != nullptr) {
            d.calls->freeImage(image);
        }
        return &kPdfErrorNotDrawn;
    }
    // The earlier picture is given up only after the new one has passed, so a failed drawing
    // leaves it intact. Release must come before the calls are replaced, since the old image
    // belongs to the module that drew it.
    picture->impl_->Release();
    picture->impl_->calls = d.calls;
    picture->impl_->image = image;
    picture->impl_->view = view;
    picture->impl_->drawnWithErrors = drawnWithErrors;
    return nullptr;
}
