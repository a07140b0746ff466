// Writing and loading the picture of a page of the store: the page sprite area packed into a
// "Compressed" file (or saved as BMP when packing does not pay) with the second picture as a TIFF file
// beside it, and the reverse. A packed file's header and the sprite it unpacks to are checked against
// the file's length and against each other before the picture is used.
#include "documents/page_store/page_image_files.h"

#include <cstring>

#include "documents/page_store/bounded_file.h"
#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_file_name.h"
#include "documents/page_store/page_store_services.h"
#include "documents/page_store/scan_intake.h"
#include "documents/pictures/picture_files.h"
#include "documents/pictures/sprite_area.h"
#include "documents/pictures/sprite_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/progress.h"
#include "foundation/screen.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/wide_adapters.h"
#include "platform/toolbox/toolbox.h"
#include "recognition/page_cleanup.h"
#include "recognition/page_image_holder.h"
#include "shell/alloc_or_report.h"

namespace {

constexpr char kPackedTag[kPackedTagBytes] = {'C', 'o', 'm', 'p', 'r', 'e', 's', 's', 'e', 'd', 0};
// A plain picture is loaded into an area of its file's length and this much more; the area's first
// word is set to the file's length and this.
constexpr int32_t kPlainAreaWord = 8;
// The unpacking buffer: the file's length less its header, and the same slack as the area.
constexpr int32_t kUnpackSlack = 1009;
constexpr int32_t kSecondPictureSlack = 1032;
constexpr int64_t kLargestExpansion = 128;
// The packed bytes of a page go to its file through a block of this size.
constexpr int32_t kPackPieceBytes = 64 * 1024;

int64_t PixelBytesOf(const sprite_header& sprite) {
    return (int64_t(sprite.width) + 1) * 4 * (int64_t(sprite.height) + 1);
}

// The length of the area's first U bytes that a packed file keeps: headers and the first sprite's rows.
int64_t UnpackedLength(const sprite_areainfo* area) {
    return kSpritePixelOffset + PixelBytesOf(area->sprite);
}

bool HoldsPicture(const sprite_areainfo* area) {
    return area != nullptr && area->number >= 1 && Mem_Size(&PageSpriteArea) >= kSpritePixelOffset;
}

// After unpacking: the area must describe one sprite whose rows are exactly the bytes that were
// unpacked, in a mode the program reads, before anything reads its pixels.
bool IsSoundUnpackedArea(sprite_areainfo* area, int64_t unpacked) {
    const sprite_header& sprite = area->sprite;
    if (area->number != 1 || sprite.image != kSpriteHeaderBytes || sprite.width < 0 || sprite.height < 0 ||
        Sprite_BitsOfMode(sprite.mode) == 0) {
        return false;
    }
    const int64_t rowBits = (int64_t(sprite.width) + 1) * 32;
    if (sprite.lbit != 0 || sprite.rbit < 0 || sprite.rbit >= rowBits || UnpackedLength(area) != unpacked) {
        return false;
    }
    sprite_info info;
    if (Sprite_ReadInfo(area, area->sprite.name, &info) != nullptr || info.width < 1) {
        return false;
    }
    // The counts that other routines take from the area follow from its rows.
    area->sprite.next = static_cast<int32_t>(PixelBytesOf(sprite));
    area->sprite.mask = kSpriteHeaderBytes;
    area->sproff = kSpriteAreaHeaderBytes;
    area->freeoff = area->sprite.next + kSpriteAreaHeaderBytes;
    area->size = area->freeoff;
    return true;
}

void ReportSpriteError(const sprite_error* error) {
    if (error != nullptr) {
        Error_ReportKeyText(error->key, error->errmess);
    }
}

bool SaveAsBmp(const sprite_areainfo* area, const char16_t* path) {
    if (Sprite_Save(area, path) != nullptr) {
        Msgs_Report(0, "ER_pageimagenotsaved");
        return false;
    }
    return true;
}

enum class PackedWrite { kStored, kFailed, kDoesNotPack };

// Packs the area's first unpacked bytes straight into the file, a piece at a time: a page never needs
// a second page-sized block for its packed form. A picture whose packed form would be longer than the
// area itself leaves no file behind, for the BMP to take its place.
PackedWrite WritePacked(const char16_t* path, const uint8_t* area, int32_t unpacked) {
    void* piece = nullptr;
    if (!AllocOrReport(&piece, kPackPieceBytes, "ER_memcom", 0)) {
        return PackedWrite::kDoesNotPack;
    }
    ReplacingFile file(path, 0);
    if (file.stream() == nullptr) {
        Mem_Free(&piece);
        Msgs_Report(0, "ER_pageimagenotsaved");
        return PackedWrite::kFailed;
    }
    CheckedWriter out(file.stream());
    out.Bytes(kPackedTag, kPackedTagBytes);
    out.I32(unpacked);
    int32_t packedLength = 0;
    const bool packed = Rle_PackPieces(
        area, unpacked, unpacked, static_cast<uint8_t*>(piece), kPackPieceBytes,
        [&out](const uint8_t* bytes, int32_t n) {
            out.Bytes(bytes, n);
            return out.ok();
        },
        &packedLength);
    Mem_Free(&piece);
    if (packed && file.Finish(out.ok())) {
        return PackedWrite::kStored;
    }
    file.Finish(false);
    if (!out.ok() || packed) {
        Msgs_Report(0, "ER_pageimagenotsaved");
        return PackedWrite::kFailed;
    }
    return PackedWrite::kDoesNotPack;
}

// Loads a picture file of another form (the BMP fallback) into the sprite area of the anchor.
bool LoadPlainPicture(const char16_t* path, const PageRecord& record, void** anchor) {
    u16copy_bounded(PageFileName, kPathCapacity, record.name);
    FILE* stream = File_Open(path, kFileRead, true, 0);
    if (stream == nullptr) {
        return false;
    }
    const long length = File_ReadExtent(stream);
    File_Close(stream);
    Mem_Free(&*anchor);
    if (length < 0 || length > kSpriteMaxPixelBytes ||
        !AllocOrReport(&*anchor, length + kPackSlack, "ER_memldim", 0)) {
        return false;
    }
    auto* area = static_cast<sprite_areainfo*>(*anchor);
    area->size = static_cast<int32_t>(length + kPlainAreaWord);
    TiffPageIndex = 0;
    if (const sprite_error* error = Sprite_Load(area, path, 0)) {
        Mem_Free(&*anchor);
        ReportSpriteError(error);
        return false;
    }
    return true;
}

bool LoadPackedPicture(const char16_t* path, void** anchor) {
    FILE* stream = File_Open(path, kFileRead, true, 0);
    if (stream == nullptr) {
        return false;
    }
    BoundedReader in(stream, File_ReadExtent(stream));
    const int64_t length = in.left();
    uint8_t tag[kPackedTagBytes];
    in.Bytes(tag, kPackedTagBytes);
    const int64_t unpacked = in.I32();
    Mem_Free(anchor);
    // Two packed bytes give at most 255 unpacked ones: a length beyond that is damage, not a picture.
    const int64_t packedLength = length - kPackedHeaderBytes;
    if (!in.ok() || unpacked < kSpritePixelOffset || unpacked > kSpriteMaxPixelBytes + kSpritePixelOffset ||
        length > kSpriteMaxPixelBytes || unpacked > packedLength * kLargestExpansion) {
        File_Close(stream);
        Msgs_Report(0, "ER_badpageimage");
        return false;
    }
    void* packed = nullptr;
    if (!AllocOrReport(anchor, static_cast<long>(unpacked + kPackSlack), "ER_memdcom", 0) ||
        !AllocOrReport(&packed, static_cast<long>(length + kUnpackSlack), "ER_memdcom", 0)) {
        Mem_Free(anchor);
        File_Close(stream);
        return false;
    }
    in.Bytes(packed, packedLength);
    File_Close(stream);
    Cursor_BusyOn();
    int64_t written = 0;
    const bool whole = Rle_Unpack(static_cast<const uint8_t*>(packed), static_cast<int32_t>(packedLength),
                                  static_cast<uint8_t*>(*anchor), unpacked, &written);
    Cursor_BusyOff();
    Mem_Free(&packed);
    if (!whole || written != unpacked ||
        !IsSoundUnpackedArea(static_cast<sprite_areainfo*>(*anchor), unpacked)) {
        Mem_Free(anchor);
        Msgs_Report(0, "ER_badpageimage");
        return false;
    }
    return true;
}

// The second picture beside the page image: a TIFF of the page's size, when there is one.
void LoadSecondPicture(const char16_t* imagePath, const PagePictureInfo& info, void** second) {
    Mem_Free(second);
    char16_t path[kPathCapacity];
    u16copy_bounded(path, kPathCapacity, imagePath);
    if (u16cat_bounded(path, kPathCapacity, u".tif") != u16len(imagePath) + 4 || !FileExists(path)) {
        return;
    }
    const int64_t bytes = ((int64_t(info.width) + 3) & ~int64_t(3)) * info.height + kSecondPictureSlack;
    if (info.width < 1 || info.height < 1 || bytes > kSpriteMaxPixelBytes ||
        !AllocOrReport(second, static_cast<long>(bytes), "ER_memldim", 0)) {
        return;
    }
    static_cast<sprite_areainfo*>(*second)->size = static_cast<int32_t>(bytes);
    ScanIntake.sourcePageIndex = 0;
    ScanIntake.sourcePageCount = 1;
    TiffPageIndex = 0;
    if (const sprite_error* error = Sprite_Load(static_cast<sprite_areainfo*>(*second), path, 0)) {
        Mem_Free(second);
        ReportSpriteError(error);
    }
}

}  // namespace

bool WritePageImage(const PageRecord& record) {
    char16_t path[kPathCapacity];
    PageImagePath(path, record.number);
    auto* area = static_cast<sprite_areainfo*>(PageSpriteArea);
    bool stored = true;
    if (HoldsPicture(area)) {
        const int64_t unpacked = UnpackedLength(area);
        if (unpacked > Mem_Size(&PageSpriteArea) || unpacked > INT32_MAX - kPackSlack) {
            stored = SaveAsBmp(area, path);
        } else {
            Cursor_BusyOn();
            const PackedWrite written = WritePacked(path, static_cast<const uint8_t*>(PageSpriteArea),
                                                    static_cast<int32_t>(unpacked));
            stored = written == PackedWrite::kDoesNotPack ? SaveAsBmp(area, path)
                                                          : written == PackedWrite::kStored;
            Cursor_BusyOff();
        }
    }
    u16cat_bounded(path, kPathCapacity, u".tif");
    if (ShownGreyCopy != nullptr) {
        if (Sprite_SaveTiff(static_cast<const sprite_areainfo*>(ShownGreyCopy), path) != nullptr) {
            Msgs_Report(0, "ER_pageimagenotsaved");
        }
    } else if (FileExists(path)) {
        File_Delete(path);
    }
    return stored;
}

bool LoadPageImage(int32_t index, bool byStoreIndex) {
    if (index < 0 || index >= PageTable.count) {
        return false;
    }
    const PageRecord& record = PageTable.records[index];
    char16_t path[kPathCapacity];
    PageImagePath(path, record.number);
    EndScanPreview(true);
    SupportFileName(PageFileName, record.name);

    FILE* stream = File_Open(path, kFileRead, true, 0);
    if (stream == nullptr) {
        return false;
    }
    uint8_t tag[kPackedTagBytes] = {};
    const long length = File_ReadExtent(stream);
    const bool packed = length >= kPackedTagBytes && File_ReadBytes(stream, tag, kPackedTagBytes) == 0 &&
                        std::memcmp(tag, kPackedTag, kPackedTagBytes) == 0;
    File_Close(stream);
    ScanIntake.sourcePageIndex = 0;
    ScanIntake.sourcePageCount = 1;

    const bool loaded =
        packed ? LoadPackedPicture(path, &PageSpriteArea) : LoadPlainPicture(path, record, &PageSpriteArea);
    PageBuffer_AttachPicture(&MainPageBuffer, &PageSpriteArea);
    if (!loaded) {
        return false;
    }
    auto* area = static_cast<sprite_areainfo*>(PageSpriteArea);
    Sprite_GetName(area, MainPageBuffer.pictureName, 1);
    sprite_info info{};
    Sprite_ReadInfo(area, area->sprite.name, &info);
    MainPageBuffer.pictureInfo = PagePictureInfo{info.width, info.height, info.mode};

    LoadSecondPicture(path, MainPageBuffer.pictureInfo, &ShownGreyCopy);

    MainPageBuffer.resolution = record.resolution;
    ShownPageImage.resolution = record.resolution;
    PageImageHolder_Refresh(&ShownPageImage, &PageSpriteArea);
    // Finding the bounds shows its step in the progress window: a load that opened the window closes it
    // again (with the busy cursor), whatever the search found; one that was open already is its owner's.
    const bool progressWasOpen = IsMainTask() && Toolbox_Get().ProgressWindowExists();
    Image_FindBounds(&MainPageBuffer.contentBounds);
    if (!progressWasOpen) {
        Progress_Close();
    }
    PageStore_SetShownPage(index);
    if (PageStoreServices.scrollPageIntoView != nullptr) {
        PageStoreServices.scrollPageIntoView(index);
    }
    LoadPageData(byStoreIndex, byStoreIndex, nullptr, nullptr);
    return true;
}

bool LoadShownPageImage(const void* skip, bool byStoreIndex) {
    if (skip != nullptr) {
        return false;
    }
    if (!LoadPageImage(PageTable.shown, byStoreIndex)) {
        Msgs_Report(0, "ER_mempi");
        return false;
    }
    if (PageStoreServices.buildImageWindowTitle != nullptr) {
        PageStoreServices.buildImageWindowTitle();
    }
    return true;
}

bool PageImage_LoadInto(const PageRecord& record, void** anchor, void** second, PagePictureInfo* info) {
    char16_t path[kPathCapacity];
    PageImagePath(path, record.number);
    FILE* stream = File_Open(path, kFileRead, false, 0);
    if (stream == nullptr) {
        return false;
    }
    uint8_t tag[kPackedTagBytes] = {};
    const long length = File_ReadExtent(stream);
    const bool packed = length >= kPackedTagBytes && File_ReadBytes(stream, tag, kPackedTagBytes) == 0 &&
                        std::memcmp(tag, kPackedTag, kPackedTagBytes) == 0;
    File_Close(stream);
    if (!(packed ? LoadPackedPicture(path, anchor) : LoadPlainPicture(path, record, anchor))) {
        return false;
    }
    auto* area = static_cast<sprite_areainfo*>(*anchor);
    sprite_info read{};
    if (Sprite_ReadInfo(area, area->sprite.name, &read) != nullptr) {
        Mem_Free(anchor);
        return false;
    }
    *info = PagePictureInfo{read.width, read.height, read.mode};
    if (second != nullptr) {
        LoadSecondPicture(path, *info, second);
    }
    return true;
}
