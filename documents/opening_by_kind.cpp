// The open queue and the opening of files by kind: each queued file's kind is taken from its extension
// (or its type or first bytes). BMP, TIFF (every page) and JPEG files are loaded, prepared and stored as
// new pages, with the stave file that may lie beside a picture; PDF files are rendered into pictures that
// are queued right behind them; score documents and projects go to their readers.
#include "documents/opening_by_kind.h"

#include <tiffio.h>

#include <cmath>
#include <cstring>

#include "documents/file_kind.h"
#include "documents/page_store/bounded_file.h"
#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_file_name.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "documents/page_store/scan_intake.h"
#include "documents/pictures/pdf_import.h"
#include "documents/pictures/sprite_area.h"
#include "documents/pictures/sprite_support.h"
#include "documents/score_document/autosave.h"
#include "documents/score_document/score_document.h"
#include "documents/score_document/score_document_services.h"
#include "foundation/files/file_stream.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "foundation/screen.h"
#include "foundation/tasks/column_slices.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "handwriting/project_files.h"
#include "recognition/page_image_holder.h"
#include "recognition/page_pixels.h"
#include "recognition/page_preparation.h"
#include "score/staves/stave_services.h"
#include "shell/alloc_or_report.h"
#include "shell/scan_settings.h"

OpenQueueRecord OpenQueue;
OpenQueueOutcomeRecord OpenQueueOutcome;
uint8_t SeveralFilesOpened = 0;
uint8_t OpeningDocuments = 0;

namespace {

constexpr int kExtensionUnits = kPathCapacity;
constexpr int32_t kLoadAreaSlack = 8;
constexpr int kStaveFileFields = 6;  // lines, joined, left, top, width, height
constexpr int kStaveFileFieldBytes = 4;
// Share of the rows between two staves that must hold ink near their left ends for a bar line to join
// them into one system.
constexpr double kJoinInkShare = 0.9;

struct KindEntry {
    const char16_t* extension;
    int32_t kind;
};

// Image projects (".tsi") have no kind number of their own; this one never leaves the file.
constexpr int32_t kKindImageProject = -1;

constexpr KindEntry kKinds[] = {
    {u".bmp", kKindBmp},     {u".tif", kKindTiff},    {u".tiff", kKindTiff},        {u".jpg", kKindJpeg},
    {u".jpeg", kKindJpeg},   {u".pdf", kKindPdf},     {u".opt", kKindScore},        {u".qcx", kKindProject},
    {u".svt", kKindProject}, {u".rip", kKindProject}, {u".tsi", kKindImageProject},
};

int32_t KindOfExtension(const char16_t* extension) {
    for (const KindEntry& entry : kKinds) {
        if (Str_CompareNoCase(extension, entry.extension) == 0) {
            return entry.kind;
        }
    }
    return 0;
}

bool IsPictureKind(int32_t kind) {
    return kind == kKindBmp || kind == kKindTiff || kind == kKindJpeg;
}

// The extension that stands for a queued file's kind: its own, the one recorded with it, or the file's
// type; a picture extension gives way to the picture kind of the file's first bytes.
void KindExtensionOf(const char16_t* path, const char16_t* recordedKind, char16_t* extension) {
    char16_t drive[kPathCapacity], folder[kPathCapacity], name[kPathCapacity];
    File_SplitPath(path, drive, folder, name, extension);
    if (extension[0] == 0 && recordedKind != nullptr) {
        u16copy_bounded(extension, kExtensionUnits, recordedKind);
    }
    if (extension[0] == 0) {
        GetFileKind(path, extension);
    } else if (IsPictureKind(KindOfExtension(extension))) {
        PictureKindByContent(path, extension, kExtensionUnits);
    }
}

void KindExtensionOfEntry0(char16_t* extension) {
    KindExtensionOf(OpenQueue.paths[0], OpenQueue.kinds[0], extension);
}

void SwapEntries(int32_t a, int32_t b) {
    static char16_t spare[kPathCapacity];
    std::memcpy(spare, OpenQueue.paths[a], sizeof spare);
    std::memcpy(OpenQueue.paths[a], OpenQueue.paths[b], sizeof spare);
    std::memcpy(OpenQueue.paths[b], spare, sizeof spare);
    std::memcpy(spare, OpenQueue.kinds[a], sizeof spare);
    std::memcpy(OpenQueue.kinds[a], OpenQueue.kinds[b], sizeof spare);
    std::memcpy(OpenQueue.kinds[b], spare, sizeof spare);
}

void SortQueue() {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < OpenQueue.count; ++i) {
            if (Str_CompareNoCase(OpenQueue.paths[i], OpenQueue.paths[i + 1]) > 0) {
                SwapEntries(i, i + 1);
                swapped = true;
            }
        }
    }
}

void RemoveEntry0() {
    const size_t moved = static_cast<size_t>(OpenQueue.count - 1);
    std::memmove(OpenQueue.paths[0], OpenQueue.paths[1], moved * sizeof OpenQueue.paths[0]);
    std::memmove(OpenQueue.kinds[0], OpenQueue.kinds[1], moved * sizeof OpenQueue.kinds[0]);
    --OpenQueue.count;
}

void ReportKeyText(const char* key) {
    char16_t text[256];
    LoadStringByKey(nullptr, key, text, 256);
    Error_ReportKeyText(key, text);
}

// The number of pages (directories) of a TIFF file; 0, after a report, when libtiff cannot open it.
int32_t TiffPageCount(const char16_t* path) {
    Tiff_Quiet();
    TIFF* tiff = TIFFOpen(Path_ToFileSystem(path).c_str(), "r");
    if (tiff == nullptr) {
        ReportKeyText("TIFF didn't Open");
        return 0;
    }
    int32_t pages = 0;
    do {
        ++pages;
    } while (pages < kMaxPages && TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

void RedrawMainWindows() {
    if (PageStoreServices.windowsExist && PageStoreServices.redrawMainWindows != nullptr) {
        PageStoreServices.redrawMainWindows();
    }
}

void ReadPictureInformation(void* const* anchor) {
    const auto* area = static_cast<const sprite_areainfo*>(*anchor);
    std::memset(MainPageBuffer.pictureName, 0, sizeof MainPageBuffer.pictureName);
    MainPageBuffer.pictureInfo = PagePictureInfo{};
    if (area == nullptr) {
        return;
    }
    Sprite_GetName(area, MainPageBuffer.pictureName, 1);
    sprite_info info{};
    if (Sprite_ReadInfo(area, area->sprite.name, &info) == nullptr) {
        MainPageBuffer.pictureInfo = PagePictureInfo{info.width, info.height, info.mode};
    }
}

struct StaveFileEntry {
    int32_t lines, joined, left, top, width, height;
};

int16_t Narrow(int64_t value) {
    return static_cast<int16_t>(value);
}

// A bar line between two staves: ink in at least 90 % of the picture rows between them, near the left
// end of the lower stave.
bool JoinedByInk(const PagePicture& picture, int32_t previousBottom, const StaveFileEntry& entry) {
    if (picture.rows == nullptr || previousBottom >= entry.top) {
        return false;
    }
    const int64_t reach = ScanSettings.resolution / 8;
    int64_t fromX = (int64_t(entry.left) - reach) & ~int64_t(7);
    fromX = fromX < 0 ? 0 : fromX;
    const int64_t toX = int64_t(entry.left) + reach;
    const int64_t firstByte = fromX / 8;
    const int64_t lastByte = std::min<int64_t>(toX / 8, picture.rowBytes - 1);
    const int64_t firstRow = std::max<int64_t>(int64_t(previousBottom) + 1, 0);
    const int64_t endRow = std::min<int64_t>(entry.top, picture.height);
    if (endRow <= firstRow) {
        return false;
    }
    int64_t inked = 0;
    for (int64_t y = firstRow; y < endRow; ++y) {
        const uint8_t* row = picture.rows + y * picture.rowBytes;
        for (int64_t b = firstByte; b <= lastByte; ++b) {
            if (row[b] != 0) {
                ++inked;
                break;
            }
        }
    }
    return inked >= kJoinInkShare * double(endRow - firstRow);
}

PageStaffRecord StaveFromEntry(const StaveFileEntry& entry, int16_t system) {
    PageStaffRecord record = {};
    record.leftX = Narrow(entry.left);
    record.topY = Narrow(entry.top);
    record.rightX = Narrow(int64_t(entry.left) + entry.width);
    record.bottomY = Narrow(int64_t(entry.top) + entry.height);
    record.valueA = 0;
    record.system = system;
    record.lines = Narrow(entry.lines);
    record.valueB = 1;
    record.middleX = Narrow((int64_t(entry.left) + record.rightX) / 2);
    record.middleY = record.topY;
    record.rightY = record.topY;
    if (entry.lines == 4 || entry.lines == 6) {
        record.kind = 1;
    } else {
        record.kind = entry.lines < 4 ? 2 : 0;
    }
    record.linkA = -1;
    record.linkB = -1;
    return record;
}

void FillLineShapes(const PageStaffRecord& record, int16_t (*shapes)[kLineShapeColumns]) {
    const int32_t lines = std::min<int32_t>(record.lines, kLineShapeLines);
    for (int32_t j = 0; j < lines; ++j) {
        // A one-line stave has only its top line, at offset 0.
        const double offset =
            record.lines > 1 ? double(record.bottomY - record.topY) * j / double(record.lines - 1) : 0.0;
        const auto value = static_cast<int16_t>(std::lround(offset));
        for (int32_t column = 0; column < kLineShapeColumns; ++column) {
            shapes[j][column] = value;
        }
    }
}

}  // namespace

bool OpenQueue_Insert(int32_t position, const char16_t* path, const char16_t* kind) {
    if (OpenQueue.count >= kOpenQueueEntries || position < 1 || position > OpenQueue.count ||
        path == nullptr || u16len(path) >= size_t(kPathCapacity) ||
        (kind != nullptr && u16len(kind) >= size_t(kPathCapacity))) {
        return false;
    }
    const size_t moved = static_cast<size_t>(OpenQueue.count - position);
    std::memmove(OpenQueue.paths[position + 1], OpenQueue.paths[position], moved * sizeof OpenQueue.paths[0]);
    std::memmove(OpenQueue.kinds[position + 1], OpenQueue.kinds[position], moved * sizeof OpenQueue.kinds[0]);
    u16copy_bounded(OpenQueue.paths[position], kPathCapacity, path);
    u16copy_bounded(OpenQueue.kinds[position], kPathCapacity, kind != nullptr ? kind : u"");
    ++OpenQueue.count;
    return true;
}

bool OpenQueue_Append(const char16_t* path, const char16_t* kind) {
    if (OpenQueue.count >= kOpenQueueEntries || path == nullptr || u16len(path) >= size_t(kPathCapacity) ||
        (kind != nullptr && u16len(kind) >= size_t(kPathCapacity))) {
        return false;
    }
    u16copy_bounded(OpenQueue.paths[OpenQueue.count], kPathCapacity, path);
    u16copy_bounded(OpenQueue.kinds[OpenQueue.count], kPathCapacity, kind != nullptr ? kind : u"");
    ++OpenQueue.count;
    return true;
}

int32_t OpenQueue_KindOf(const char16_t* path, const char16_t* recordedKind) {
    if (path == nullptr) {
        return 0;
    }
    char16_t extension[kExtensionUnits];
    KindExtensionOf(path, recordedKind, extension);
    return KindOfExtension(extension);
}

void OpenQueuedDocuments() {
    OpenQueueOutcome = OpenQueueOutcomeRecord{};
    if (OpenQueue.count <= 0) {
        return;
    }
    OpeningDocuments = 1;
    ScanIntake.storeFailed = 0;
    if (OpenQueue.count >= 2) {
        SortQueue();
    }
    bool pictureOpened = false;
    bool cancelled = false;
    while (OpenQueue.count > 0) {
        char16_t extension[kExtensionUnits];
        KindExtensionOfEntry0(extension);
        const int32_t kind = KindOfExtension(extension);
        // The readers may change the queue behind entry 0 (a PDF queues its pages there), never entry 0.
        char16_t path[kPathCapacity];
        u16copy_bounded(path, kPathCapacity, OpenQueue.paths[0]);
        const unsigned alertsBefore = Msgs_AlertsShown();
        const int32_t pagesBefore = PageTable.count;
        const int32_t queuedBefore = OpenQueue.count;
        bool gaveNothing = false;
        if (IsPictureKind(kind) || kind == kKindPdf) {
            OpenDocumentByKind(OpenDocumentRequest{kind, path});
            pictureOpened = true;
            RedrawMainWindows();
            gaveNothing = kind == kKindPdf ? OpenQueue.count == queuedBefore : PageTable.count == pagesBefore;
        } else if (kind == kKindScore || kind == kKindProject) {
            OpenDocumentByKind(OpenDocumentRequest{kind, path});
            ScoreDocumentServices.pageDataChanged = 0;
            AutoSaveDocument(true, false);
        } else if (kind == kKindImageProject) {
            ImportImageProjectFile(path);
        } else {
            gaveNothing = true;
        }
        if (gaveNothing || Msgs_AlertsShown() != alertsBefore) {
            ++OpenQueueOutcome.refused;
        } else {
            ++OpenQueueOutcome.opened;
        }
        RemoveEntry0();
        // A page that could not be stored ends the run: the files still queued are not taken.
        if (ScanIntake.storeFailed) {
            OpenQueueOutcome.refused += OpenQueue.count;
            OpenQueue.count = 0;
        }
        if (Key_CancelPressed()) {
            OpenQueueOutcome.refused += OpenQueue.count;
            OpenQueue.count = 0;
            cancelled = true;
        }
    }
    if (!cancelled && pictureOpened) {
        ScanIntake.scanImageReady = 0;
        if (PageStoreServices.postQueueEvent != nullptr) {
            PageStoreServices.postQueueEvent(true);
        }
    }
    OpenQueue.count = 0;
    OpeningDocuments = 0;
}

void OpenDocumentByKind(const OpenDocumentRequest& request) {
    switch (request.kind) {
        case kKindScore:
            OpenScoreDocument(request.path, false, false);
            break;
        case kKindProject:
            // The arguments of a plain open: a full open that starts a new score named after the file.
            if (OpenCantavoxProject(request.path, 0, 0, 0, 1, nullptr, 0, -1) >= 0 &&
                HandwritingScore_HasBars()) {
                transcribeBars(0, 1, 0);
            }
            break;
        case kKindBmp:
        case kKindTiff:
        case kKindJpeg:
            OpenImageFile();
            break;
        case kKindPdf:
            LoadPDF(request.path, 0);
            break;
        default:
            break;
    }
}

namespace {

// The stave finder starts while a page's picture is read, prepared and stored, which leave it alone; the
// finding of the page's staves takes it, and whatever way the page ends, a start it did not take goes.
// Only for a page shown in the image window (a run without windows finds no staves as it opens a page),
// and not while a reading runs: the reading has the finder.
class StaveFinderAhead {
public:
    StaveFinderAhead() {
        if (PageStoreServices.windowsExist && !ScanPreviewActive && !StaveServices.recognitionActive &&
            PageStoreServices.startStaveFinderAhead != nullptr) {
            PageStoreServices.startStaveFinderAhead();
        }
    }
    ~StaveFinderAhead() {
        if (PageStoreServices.dropStaveFinderAhead != nullptr) {
            PageStoreServices.dropStaveFinderAhead();
        }
    }
    StaveFinderAhead(const StaveFinderAhead&) = delete;
    StaveFinderAhead& operator=(const StaveFinderAhead&) = delete;
};

}  // namespace

void OpenImageFile() {
    if (OpenQueue.count <= 0) {
        return;
    }
    char16_t path[kPathCapacity];
    u16copy_bounded(path, kPathCapacity, OpenQueue.paths[0]);
    char16_t extension[kExtensionUnits];
    KindExtensionOfEntry0(extension);
    const int32_t kind = KindOfExtension(extension);
    const int32_t pages = kind == kKindTiff ? TiffPageCount(path) : (IsPictureKind(kind) ? 1 : 0);
    for (int32_t p = 0; p < pages; ++p) {
        const StaveFinderAhead ahead;
        TiffPageIndex = static_cast<uint16_t>(p);
        ScanIntake.scanImageReady = 0;
        ImagePrepState.pictureLoaded = 0;
        int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
        if (const sprite_error* error = Sprite_PreLoad(path, &size, &width, &height, &mode, &resolution, 0)) {
            Error_ReportKeyText(error->key, error->errmess);
            break;
        }
        ScanSettings.resolution = resolution;
        if (ScanPreviewActive) {
            ScanIntake.previewResolution = resolution;
        }
        ScanIntake.sourcePageIndex = p;
        ScanIntake.sourcePageCount = pages;
        u16copy_bounded(PageFileName, kPathCapacity, path);
        StoreScannedImage();
        if (ScanIntake.storeFailed) {
            break;
        }
        char16_t staveFile[kPathCapacity];
        u16copy_bounded(staveFile, kPathCapacity, path);
        if (!ScanPreviewActive && u16cat_bounded(staveFile, kPathCapacity, u".stv") == u16len(path) + 4 &&
            FileExists(staveFile)) {
            ReadStaveFile(path);
        }
        // A page shown in the image window without staves has them found, as showing a page does. A run
        // without windows shows no page: its staves are found when it is read.
        if (PageStoreServices.windowsExist && !ScanPreviewActive && MainPageBuffer.staveCount == 0 &&
            PageTable.shown >= 0 && (PageTable.records[PageTable.shown].flags & kPageHandwriting) == 0) {
            FindStavesOfShownPage(true);
        }
    }
}

int LoadAndPrepareImage(const char16_t* path) {
    if (path != PageFileName) {
        u16copy_bounded(PageFileName, kPathCapacity, path);
    }
    int32_t size = 0, width = 0, height = 0, mode = 0, resolution = 0;
    if (const sprite_error* error = Sprite_PreLoad(path, &size, &width, &height, &mode, &resolution, 0)) {
        Error_ReportKeyText(error->key, error->errmess);
        return 0;
    }
    const int32_t levels = LevelsOfMode(mode);
    if (levels == 0) {
        EndScanPreview(true);
        Msgs_Report(0, "ER_bwonly");
        RedrawMainWindows();
        return 0;
    }
    EndScanPreview(true);
    // The preparation shares its work among threads: they are made while the picture is read.
    ColumnSlices_StartThreads();
    Mem_Free(&PageSpriteArea);
    Mem_Free(&ShownGreyCopy);
    Mem_Free(&LoadedImage);
    PageBuffer_AttachPicture(&MainPageBuffer, &PageSpriteArea);
    if (!AllocOrReport(&LoadedImage, long(size) + kLoadAreaSlack, "ER_memldim", 0)) {
        return 0;
    }
    static_cast<sprite_areainfo*>(LoadedImage)->size = size + kLoadAreaSlack;
    if (const sprite_error* error = Sprite_Load(static_cast<sprite_areainfo*>(LoadedImage), path, 0)) {
        Mem_Free(&LoadedImage);
        Error_ReportKeyText(error->key, error->errmess);
        return 0;
    }
    ReadPictureInformation(&LoadedImage);
    if (ImagePrepState.pictureLoaded) {
        return 0;
    }
    ImagePrepState.pictureLoaded = 1;
    ShownPageImage.resolution = ScanSettings.resolution;
    const bool prepared = PreparePageImage(levels, false);
    // The page takes the resolution the preparation leaves: it doubles a page whose staves are small, and
    // the resolution with it.
    MainPageBuffer.resolution = ScanSettings.resolution;
    PageBuffer_AttachPicture(&MainPageBuffer, &PageSpriteArea);
    if (prepared) {
        ReadPictureInformation(&PageSpriteArea);
    }
    return prepared ? 1 : 0;
}

int ReadStaveFile(const char16_t* path) {
    char16_t stavePath[kPathCapacity];
    u16copy_bounded(stavePath, kPathCapacity, path);
    if (u16cat_bounded(stavePath, kPathCapacity, u".stv") != u16len(path) + 4) {
        return 0;
    }
    FILE* stream = File_Open(stavePath, kFileRead, true, 0);
    if (stream == nullptr) {
        return 0;
    }
    BoundedReader in(stream, File_ReadExtent(stream));
    const int32_t count = in.I32();
    const int32_t kept = count < 0 ? 0 : std::min<int32_t>(count, kPageMaxStaves);
    StaveFileEntry entries[kPageMaxStaves] = {};
    if (in.ok() && int64_t(kept) * kStaveFileFields * kStaveFileFieldBytes <= in.left()) {
        for (int32_t i = 0; i < kept; ++i) {
            entries[i] = StaveFileEntry{in.I32(), in.I32(), in.I32(), in.I32(), in.I32(), in.I32()};
        }
    } else {
        in.Fail();
    }
    File_Close(stream);
    if (!in.ok() || count < 0) {
        Msgs_Report(0, "ER_badstavefile");
        return 0;
    }

    PageBuffer& page = MainPageBuffer;
    int16_t system = 0;
    for (int32_t i = 0; i < kept; ++i) {
        const StaveFileEntry& entry = entries[i];
        if (i > 0 && entry.joined == 0 && !JoinedByInk(page.picture, page.staves[i - 1].bottomY, entry)) {
            ++system;
        }
        page.staves[i] = StaveFromEntry(entry, system);
        FillLineShapes(page.staves[i], page.lineShapes[i]);
        page.sampled[i] = 1;
        page.second[i] = 0;
    }
    page.staveCount = kept;
    WriteEmptyPageData(false, nullptr);
    if (PageTable.shown >= 0 && PageTable.shown < PageTable.count) {
        PageTable.records[PageTable.shown].flags |= kPageStavesGiven;
        PageStore_SetShownPage(PageTable.shown);
        WritePagesIndex();
    }
    return 1;
}
