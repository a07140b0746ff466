// The page preparation driver: decides the order of the steps and which of them run, for two-level
// pictures and grey ones, and the accessors through which every step reaches pixel data.
#include "recognition/page_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "documents/page_store/page_file_name.h"
#include "documents/pictures/sprite_area.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/progress.h"
#include "foundation/screen.h"
#include "recognition/grey_threshold.h"
#include "recognition/page_cleanup.h"
#include "recognition/page_enlarging.h"
#include "recognition/page_keystone.h"
#include "recognition/page_lean.h"
#include "recognition/page_orientation.h"
#include "recognition/page_pixels.h"
#include "recognition/page_reducing.h"
#include "recognition/page_skew.h"
#include "recognition/page_upside_down.h"
#include "shell/alloc_or_report.h"
#include "shell/image_prep_dialog.h"
#include "shell/reading_settings.h"
#include "shell/scan_settings.h"

namespace {

constexpr int kHistogramLevels = 256;
// Suffixes of the pictures that the PDF import renders, and what is cut off to name the PDF again.
constexpr std::u16string_view kRenderedBmp = u".pdf.bmp";
constexpr std::u16string_view kRenderedTif = u".pdf.tif";
constexpr size_t kPictureSuffixUnits = 4;
constexpr std::u16string_view kStaveFileSuffix = u".stv";

bool EndsWith(const std::u16string& text, std::u16string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A folder as the file system names it, with links resolved as far as it exists.
std::filesystem::path Resolved(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder.lexically_normal() : resolved;
}

// A page that the PDF import rendered: named like one and lying in the import's own folder. A user's own
// picture of such a name, opened from anywhere else, is an ordinary picture and is never deleted.
bool IsRenderedPdfPage(const std::u16string& path) {
    if (!EndsWith(path, kRenderedBmp) && !EndsWith(path, kRenderedTif)) {
        return false;
    }
    char16_t pdfFolder[kPathCapacity];
    MakeMusicPagesFileName(pdfFolder, u"PDF");
    if (pdfFolder[0] == 0) {
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(Path_ToFileSystem(path.c_str())).parent_path();
    return Resolved(folder) == Resolved(Path_ToFileSystem(pdfFolder));
}

// A stave file beside the picture marks it as prepared before, with stave positions that must stay valid.
bool HasStaveFile() {
    const std::u16string path = std::u16string(PageFileName) + std::u16string(kStaveFileSuffix);
    return PageFileName[0] != 0 && path.size() < size_t(kPathCapacity) && FileExists(path.c_str());
}

void Finish() {
    Cursor_BusyOff();
    Progress_Close();
}

// Measures the skew of the one-bit LoadedImage and rotates it into the page sprite. Answers false when the
// rotation could not get its memory; skew gets the angle used (0 when the page was left as it was), and
// onSide, when given, the side test's answer when the skew was measured.
bool Straighten(PageImageHolder& holder, bool measure, double* skew, std::optional<bool>* onSide = nullptr) {
    bool measuredOnSide = false;
    *skew = measure ? Image_MeasureSkew(2, 1, &measuredOnSide) : 0.0;
    if (measure && onSide != nullptr) {
        *onSide = measuredOnSide;
    }
    *skew = Skew_ApplyDeadZone(*skew);
    if (!Image_RotateByAngle(*skew, &LoadedImage, holder.pageSprite)) {
        return false;
    }
    return !measure || (Image_StraightenLean() && Image_StraightenConvergence());
}

// Copies a one-bit block of rows into a new one-bit sprite area.
bool AreaFromBits(const GreyImageView& bw, const PageImageHolder& holder, void** anchor) {
    const int64_t bytes = (int64_t(bw.width) / 8 + 4) * bw.height;
    if (!Area_Create(anchor, bytes + 1280, bytes + 256, "ER_mempi", holder.spriteName, bw.width, bw.height,
                     kSpriteMode1Bit)) {
        return false;
    }
    PixelPlane p;
    Plane_OfArea(anchor, holder.resolution, &p);
    const size_t row = size_t(std::min(p.stride, bw.stride));
    for (int32_t y = 0; y < bw.height; ++y) {
        std::memcpy(p.Row(y), bw.pixels + size_t(y) * size_t(bw.stride), row);
    }
    return true;
}

// The grey path: contrast, threshold grid, inversion and side test, then the one-bit page in LoadedImage;
// onSide tells whether the picture lay on its side (and was turned).
bool ConvertGrey(PageImageHolder& holder, int levels, bool renderedPdf, bool* onSide) {
    Prep_ShowStep("MGS_convbw");
    // The conversion reads a byte a pixel: a 16-level picture is widened first.
    if (levels == 16 && !Image_Resample(16)) {
        return false;
    }
    GreyImageView view;
    Image_GetView(&LoadedImage, holder, &view);
    auto grid = std::make_unique<ThresholdGrid>();
    const int prepared = Grey_Prepare(&view, grid.get());
    *onSide = (prepared & kGreyTurned) != 0;
    if (*onSide) {
        void* turned = nullptr;
        const int64_t bytes = ((int64_t(view.width) + 128) & ~int64_t(3)) * view.height;
        const bool made = Area_Create(&turned, bytes + 1280, bytes + 256, "ER_mempi", holder.spriteName,
                                      view.width, view.height, kSpriteMode8Bit);
        if (made) {
            PixelPlane p;
            Plane_OfArea(&turned, holder.resolution, &p);
            for (int32_t y = 0; y < view.height; ++y) {
                std::memcpy(p.Row(y), view.pixels + size_t(y) * size_t(view.stride), size_t(view.width));
            }
        }
        std::free(view.pixels);
        if (!made) {
            return false;
        }
        Area_Replace(&LoadedImage, &turned);
        PageImageHolder_Refresh(&holder, &LoadedImage);
        Image_GetView(&LoadedImage, holder, &view);
    }
    GreyImageView bw;
    if (!Grey_Binarise(&view, &bw, grid.get(), renderedPdf)) {
        return false;
    }
    Mem_Free(&LoadedImage);
    void* page = nullptr;
    const bool made = AreaFromBits(bw, holder, &page);
    std::free(bw.pixels);
    if (!made) {
        return false;
    }
    Mem_MoveAnchor(&page, &LoadedImage);
    PageImageHolder_Refresh(&holder, &LoadedImage);
    return true;
}

}  // namespace

int32_t Sprite_GetImage(void* const* anchor, uint8_t** rows, int32_t* stride, const PageImageHolder& holder) {
    *rows = nullptr;
    *stride = 0;
    sprite_header* header = nullptr;
    if (anchor == nullptr || *anchor == nullptr ||
        Sprite_Select(static_cast<sprite_areainfo*>(*anchor), holder.spriteName, &header) != nullptr) {
        return 0;
    }
    *rows = reinterpret_cast<uint8_t*>(header) + header->image;
    *stride = (header->width + 1) * 4;
    return *stride;
}

void Image_GetView(void* const* anchor, const PageImageHolder& holder, GreyImageView* view) {
    *view = GreyImageView{};
    Sprite_GetImage(anchor, &view->pixels, &view->stride, holder);
    // A holder that describes more than its sprite holds is never believed past the sprite's own rows.
    PixelPlane own;
    if (view->pixels == nullptr || !Plane_OfArea(anchor, holder.resolution, &own)) {
        view->pixels = nullptr;
        view->stride = 0;
        return;
    }
    view->width = std::min(holder.width, own.width);
    view->height = std::min(holder.height, own.height);
    view->resolution = holder.resolution;
    view->pixelCount = uint32_t(int64_t(view->width) * view->height);
}

bool PreparePageImage(int levels, bool cropToContent) {
    PageImageHolder& holder = ShownPageImage;
    if (levels < 2 || levels > 256) {
        Msgs_Report(0, "ER_bwonly");
        return false;
    }
    // The picture is read at the depth its sprite has: levels that do not match it (or a missing
    // picture) are refused as the levels outside 2 to 256 are.
    holder.resolution = ScanSettings.resolution;
    PixelPlane loaded;
    if (!Plane_OfArea(&LoadedImage, holder.resolution, &loaded) || BitsOfLevels(levels) != loaded.bits) {
        Msgs_Report(0, "ER_bwonly");
        return false;
    }
    PageImageHolder_Refresh(&holder, &LoadedImage);

    const bool preview = ScanPreviewActive != 0;
    const bool staveFile = !preview && HasStaveFile();
    // A stave file gives its staves in the picture's own pixels, and a preview only shows the scan.
    if (!preview && !staveFile) {
        const bool assumed = Sprite_ResolutionAssumed(PageFileName);
        if (!Image_ReduceLargePages(holder, assumed)) {
            Image_EnlargeSmallStaves(holder, assumed);
        }
    }

    bool renderedPdf = false;
    const std::u16string fileName = PageFileName;
    if (IsRenderedPdfPage(fileName)) {
        File_Delete(PageFileName);
        PageFileName[fileName.size() - kPictureSuffixUnits] = 0;
        renderedPdf = true;
    }

    if (levels == 2 && ReadingSettings.showBWWarning != 0 && !preview && !staveFile) {
        Cursor_BusyOff();
        ImagePrepDialog();
        Cursor_BusyOn();
    }

    // Whether the page lay on its side and was turned upright: either way of turning it by a quarter may
    // have left it upside down.
    bool turnedFromSide = false;
    if (levels == 2) {
        double table[kHistogramLevels];
        Image_Histogram(table, 2);
        if (!staveFile) {
            Image_InvertIfNegative(table, 2);
        }
        double skew = 0;
        std::optional<bool> onSide;
        if (!Straighten(holder, ReadingSettings.autoRotate != 0 && !preview && !staveFile, &skew, &onSide)) {
            Finish();
            return false;
        }
        // A page measured on its side was turned upright with its skew.
        turnedFromSide = onSide.value_or(false) && skew != 0;
        if (!preview && !staveFile && skew == 0) {
            // A page left as it was has the very pixels the skew measurement tested for lying on its side.
            if (!onSide.has_value()) {
                turnedFromSide = Image_TurnIfOnSide();
            } else if (*onSide) {
                Image_Rotate90(0);
                turnedFromSide = true;
            }
        }
    } else {
        if (!ConvertGrey(holder, levels, renderedPdf, &turnedFromSide)) {
            Progress_Close();
            return false;
        }
        // A grey page is straightened once it is one bit deep, as a two-level one is; the grey
        // conversion has already put a page that lay on its side upright.
        double skew = 0;
        const bool straightened =
            Straighten(holder, ReadingSettings.autoRotate != 0 && !preview && !staveFile, &skew);
        Progress_Close();
        if (!straightened) {
            Cursor_BusyOff();
            return false;
        }
    }

    if (!preview && !staveFile && cropToContent) {
        Image_CropToContent();
    }
    if (!staveFile) {
        Image_CleanUp(nullptr, 0);
    }
    if (turnedFromSide && !preview && !staveFile) {
        Image_TurnIfUpsideDown();
    }
    if (preview) {
        if (!Image_FindBounds(&ScanPreviewArea)) {
            ScanPreviewArea = LongRect{-1, -1, -1, -1};
            Finish();
            return false;
        }
    } else {
        PageImage_ClearBorder(&holder);
    }
    PageImageHolder_Refresh(&holder, holder.pageSprite);
    Finish();
    return true;
}
