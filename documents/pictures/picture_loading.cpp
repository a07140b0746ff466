// Loading picture files into a sprite area and measuring them beforehand. The extension picks the reader;
// the BMP reader lives here, TIFF and JPEG beside it. Every size that comes from a file is checked in 64
// bits against the area's capacity before a byte of the area is written.
#include <cstdlib>
#include <cstring>

#include "documents/file_kind.h"
#include "documents/pictures/jpeg_reading.h"
#include "documents/pictures/sprite_area.h"
#include "documents/pictures/sprite_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/progress.h"
#include "foundation/text/text_conversion.h"
#include "recognition/colour_normalisation.h"
#include "shell/scan_settings.h"

namespace {

constexpr int kPleaseWaitUnits = 256;
constexpr int kSplitUnits = 256;
// Largest UTF-8 form of a path of kPathCapacity units.
constexpr int kPosixPathBytes = kPathCapacity * 3 + 1;
constexpr int kBmpFileHeaderBytes = 14;
constexpr int kBmpHeaderBytes = 54;
constexpr int kBmpCoreInfoBytes = 12;
constexpr int kBmpInfoBytes = 40;
constexpr long kBmpCoreHeaderBytes = kBmpFileHeaderBytes + kBmpCoreInfoBytes;
constexpr int kPreLoadSlack = 1024;
constexpr int32_t kJpegResolution = 300;

enum class PictureKind { kNone, kBmp, kTiff, kJpeg };

PictureKind KindOfPath(const char16_t* path) {
    char16_t extension[kSplitUnits];
    File_SplitPath(path, nullptr, nullptr, nullptr, extension);
    if (extension[0] == 0) {
        GetFileKind(path, extension);
    } else {
        PictureKindByContent(path, extension, kSplitUnits);
    }
    if (Str_CompareNoCase(extension, u".bmp") == 0) {
        return PictureKind::kBmp;
    }
    if (Str_CompareNoCase(extension, u".tif") == 0 || Str_CompareNoCase(extension, u".tiff") == 0) {
        return PictureKind::kTiff;
    }
    if (Str_CompareNoCase(extension, u".jpg") == 0 || Str_CompareNoCase(extension, u".jpeg") == 0) {
        return PictureKind::kJpeg;
    }
    return PictureKind::kNone;
}

// The please-wait window of a load: shown on the main task, closed on every way out.
class PleaseWait {
public:
    PleaseWait() {
        char16_t text[kPleaseWaitUnits];
        Msgs_Lookup("MGS_pleasewait", text, kPleaseWaitUnits);
        ShowProgress(text, false, false, 0);
    }
    ~PleaseWait() { Progress_Close(); }
    PleaseWait(const PleaseWait&) = delete;
    PleaseWait& operator=(const PleaseWait&) = delete;
};

class OpenFile {
public:
    explicit OpenFile(FILE* file) : file_(file) {}
    ~OpenFile() {
        if (file_ != nullptr) {
            File_Close(file_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FILE* get() const { return file_; }

private:
    FILE* file_;
};

struct BmpHeader {
    int signature0, signature1;
    uint32_t fileSize;
    uint32_t offset;
    uint32_t infoSize;
    int64_t width, height;  // the height made positive
    bool topDown;           // the rows run top row first (a negative height in the file)
    int bits;
    uint32_t compression;
    int32_t xPixelsPerMetre;
    uint32_t colourTableAt;  // where the colour table starts
    int colourEntryBytes;    // 4, or 3 in the 12-byte form
    int64_t fileLength;
};

// The one compression whose rows are still plain pixels: colour masks for 16- and 32-bit files.
constexpr uint32_t kBmpBitFields = 3;

// Reads the 54-byte header (or the 26 bytes of the 12-byte form) field by field; false when the file
// ends inside it.
bool ReadBmpHeader(FILE* file, BmpHeader* header) {
    long length = File_ReadExtent(file);
    header->fileLength = length;
    header->signature0 = std::fgetc(file);
    header->signature1 = std::fgetc(file);
    header->fileSize = _fgetw(file);
    _fgetd(file);
    _fgetd(file);
    header->offset = _fgetw(file);
    header->infoSize = _fgetw(file);
    uint32_t width = _fgetw(file);
    uint32_t height = _fgetw(file);
    _fgetd(file);  // planes
    int bits = _fgetd(file);
    header->compression = _fgetw(file);
    _fgetw(file);  // image size
    header->xPixelsPerMetre = static_cast<int32_t>(_fgetw(file));
    if (header->infoSize == kBmpCoreInfoBytes) {
        // The old form: 16-bit width and height, then planes and bit count, packed into the fields that
        // the longer form reads as 32-bit width and height. Its colour entries are three bytes.
        header->width = width & 0xFFFF;
        header->height = width >> 16;
        header->bits = static_cast<int>(height >> 16);
        header->compression = 0;
        header->xPixelsPerMetre = 0;
        header->colourTableAt = kBmpCoreHeaderBytes;
        header->colourEntryBytes = 3;
        header->topDown = false;
        return length >= kBmpCoreHeaderBytes;
    }
    header->width = static_cast<int32_t>(width);
    header->height = static_cast<int32_t>(height);
    header->topDown = header->height < 0;
    if (header->topDown) {
        header->height = -header->height;
    }
    header->bits = bits;
    header->colourTableAt = kBmpFileHeaderBytes + header->infoSize;
    header->colourEntryBytes = 4;
    return length >= kBmpHeaderBytes && header->infoSize >= kBmpInfoBytes;
}

bool IsBmpSignature(const BmpHeader& header) {
    return header.signature0 == 'B' && header.signature1 == 'M';
}

// True when the file holds every row its header claims, from the pixel-data offset on: checked before
// anything is allocated or cleared for the picture, since a header of a few bytes can claim gigabytes.
// Sizes the other checks refuse (no rows, no width, an unknown depth) are left to them.
bool BmpRowsFitFile(const BmpHeader& header) {
    const int64_t bytesPerRow = Sprite_BytesPerRow(header.bits, header.width);
    if (bytesPerRow < 0 || header.height < 1) {
        return true;
    }
    return int64_t(header.offset) <= header.fileLength &&
           bytesPerRow <= (header.fileLength - int64_t(header.offset)) / header.height;
}

bool IsReadableBmpDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Pixels per metre to dots per inch, rounded half up.
int32_t BmpResolution(int32_t pixelsPerMetre) {
    int64_t twice = static_cast<int64_t>(2.0 * pixelsPerMetre / 39.37);
    return static_cast<int32_t>((twice + twice % 2) / 2);
}

// The 256-byte table that turns a packed byte of the file into packed sprite greys.
const uint8_t* ReadBmpColourTable(FILE* file, const BmpHeader& header) {
    int entries = 1 << header.bits;
    PaletteEntry colours[256];
    File_Seek(file, static_cast<long>(header.colourTableAt));
    for (int i = 0; i < entries; ++i) {
        int blue = std::fgetc(file);
        int green = std::fgetc(file);
        int red = std::fgetc(file);
        if (header.colourEntryBytes == 4) {
            std::fgetc(file);
        }
        // A table cut short by the end of the file reads as white.
        colours[i].blue = static_cast<uint16_t>((blue < 0 ? 255 : blue) * 256);
        colours[i].green = static_cast<uint16_t>((green < 0 ? 255 : green) * 256);
        colours[i].red = static_cast<uint16_t>((red < 0 ? 255 : red) * 256);
    }
    return Image_NormaliseColours(colours, header.bits);
}

sprite_error* LoadBmp(sprite_areainfo* area, const char16_t* path, uint8_t colour) {
    OpenFile file(File_FOpen(path, u"rb"));
    if (file.get() == nullptr) {
        return SpriteError_Fail("ER_cantopenfile");
    }
    BmpHeader header;
    bool whole = ReadBmpHeader(file.get(), &header);
    if (!IsBmpSignature(header) || !whole) {
        return SpriteError_Fail("ER_badbitmapfile2");
    }
    // Run-length coded (or otherwise compressed) rows are not read: taken as plain rows they would be a
    // picture of noise.
    if (!IsReadableBmpDepth(header.bits) ||
        (header.compression != 0 && header.compression != kBmpBitFields)) {
        return SpriteError_Fail("ER_badbitmapfile3");
    }
    const uint8_t* table = nullptr;
    if (header.bits <= 8) {
        table = ReadBmpColourTable(file.get(), header);
        if (table == nullptr) {
            return SpriteError_Fail("ER_badbitmapfile3");
        }
    } else if (!colour) {
        return SpriteError_Fail("ER_no24bitimages");
    }
    // Empty pictures are not read.
    int64_t bytesPerRow = Sprite_BytesPerRow(header.bits, header.width);
    if (bytesPerRow < 0 || header.height < 1) {
        return SpriteError_Fail("ER_badbitmapfile2");
    }
    if (!Sprite_Fits(bytesPerRow, header.height, area->size)) {
        return SpriteError_Fail("ER_bitmapnomem");
    }
    if (!BmpRowsFitFile(header)) {
        return SpriteError_Fail("ER_bitmapnotread");
    }
    uint8_t* pixels = Sprite_Pixels(area);
    size_t rowBytes = static_cast<size_t>(bytesPerRow);
    int64_t height = header.height;
    std::memset(pixels, 0, rowBytes * static_cast<size_t>(height));
    if (File_Seek(file.get(), static_cast<long>(header.offset)) != nullptr) {
        return SpriteError_Fail("ER_bitmapnotread");
    }
    for (int64_t r = 0; r < height; ++r) {
        uint8_t* row = pixels + static_cast<size_t>(header.topDown ? r : height - 1 - r) * rowBytes;
        if (std::fread(row, 1, rowBytes, file.get()) != rowBytes) {
            return SpriteError_Fail("ER_bitmapnotread");
        }
        if (header.bits == 1) {
            for (size_t i = 0; i < rowBytes; ++i) {
                row[i] = table[kReversedBits.bytes[row[i]]];
            }
        } else if (table != nullptr) {
            for (size_t i = 0; i < rowBytes; ++i) {
                row[i] = table[row[i]];
            }
        }
    }
    Sprite_FillLoaded(area, static_cast<int32_t>(header.width), static_cast<int32_t>(height),
                      Sprite_ModeOfBits(header.bits));
    return nullptr;
}

sprite_error* LoadJpeg(sprite_areainfo* area, const char16_t* path) {
    JpegPicture picture{};
    bool tooLarge = false;
    bool endedEarly = false;
    int64_t room = int64_t(area->size) - kSpritePixelOffset;
    if (!JpegRead_Limited(path, &picture, room, &tooLarge, &endedEarly)) {
        return SpriteError_Fail(tooLarge ? "ER_bitmapnomem" : "ER_badbitmapfile2");
    }
    // A file whose data ends early decodes to its full size, the rest made up by libjpeg: a damaged
    // picture, not a page.
    if (endedEarly) {
        std::free(picture.pixels);
        return SpriteError_Fail("ER_badbitmapfile2");
    }
    if (!Sprite_Fits(picture.rowLength, picture.height, area->size)) {
        std::free(picture.pixels);
        return SpriteError_Fail("ER_bitmapnomem");
    }
    std::memcpy(Sprite_Pixels(area), picture.pixels, static_cast<size_t>(picture.size));
    std::free(picture.pixels);
    Sprite_FillLoaded(area, picture.rowLength, picture.height, kSpriteMode8Bit);
    return nullptr;
}

bool EndsWith(const char16_t* text, const char16_t* tail) {
    size_t n = std::char_traits<char16_t>::length(text);
    size_t m = std::char_traits<char16_t>::length(tail);
    return n >= m && std::char_traits<char16_t>::compare(text + n - m, tail, m) == 0;
}

// What a measure found: bits per pixel, size in pixels, resolution.
struct Measure {
    int32_t bits = 0;
    int64_t width = 0;
    int64_t height = 0;
    int32_t resolution = 0;
};

sprite_error* MeasureBmp(const char16_t* path, Measure* measure) {
    OpenFile file(File_FOpen(path, u"rb"));
    if (file.get() == nullptr) {
        return SpriteError_Fail("ER_cantopenfile");
    }
    BmpHeader header;
    bool whole = ReadBmpHeader(file.get(), &header);
    if (!IsBmpSignature(header) || !whole) {
        return SpriteError_Fail("ER_badbitmapfile2");
    }
    if (header.bits == 24 || header.bits == 32) {
        return SpriteError_Fail("ER_no24bitimages");
    }
    if (header.compression != 0 || !IsReadableBmpDepth(header.bits)) {
        return SpriteError_Fail("ER_badbitmapfile3");
    }
    if (!BmpRowsFitFile(header)) {
        return SpriteError_Fail("ER_bitmapnotread");
    }
    measure->bits = header.bits;
    measure->width = header.width;
    measure->height = header.height;
    measure->resolution = BmpResolution(header.xPixelsPerMetre);
    return nullptr;
}

sprite_error* MeasureJpeg(const char16_t* path, Measure* measure) {
    FILE* file = File_Open(path, kFileRead, false, 0);
    if (file == nullptr) {
        return SpriteError_Fail("ER_badbitmapfile2");
    }
    long length = File_ReadExtent(file);
    if (length <= 0 || length > INT32_MAX) {
        File_Close(file);
        return SpriteError_Fail("ER_badbitmapfile2");
    }
    uint8_t* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    bool read = data != nullptr && File_ReadBytes(file, data, static_cast<int>(length)) == 0;
    File_Close(file);
    if (!read) {
        std::free(data);
        return SpriteError_Fail("ER_badbitmapfile2");
    }
    JpegDecoder* decoder = static_cast<JpegDecoder*>(std::calloc(1, sizeof(JpegDecoder)));
    bool ok = false;
    if (decoder != nullptr) {
        decoder->data = data;
        decoder->length = static_cast<size_t>(length);
        if (JpegReadHeader(decoder)) {
            // A size that the file's bytes cannot code is damage: refused before a caller takes memory.
            ok = JpegSizeFitsFile(decoder);
            measure->width = decoder->cinfo.image_width;
            measure->height = decoder->cinfo.image_height;
            // The load turns the picture upright, so measure it as it will be held.
            int orientation = JpegExifOrientation(decoder);
            if (orientation >= 5) {
                measure->width = decoder->cinfo.image_height;
                measure->height = decoder->cinfo.image_width;
            }
            JpegDestroy(decoder);
        }
        std::free(decoder);
    }
    std::free(data);
    if (!ok) {
        return SpriteError_Fail("ER_badbitmapfile2");
    }
    measure->bits = 8;
    measure->resolution = kJpegResolution;
    return nullptr;
}

}  // namespace

bool Sprite_ResolutionAssumed(const char16_t* path) {
    return path != nullptr && KindOfPath(path) == PictureKind::kJpeg;
}

sprite_error* Sprite_PreLoad(const char16_t* path, int32_t* size, int32_t* width, int32_t* height,
                             int32_t* mode, int32_t* resolution, uint8_t raw) {
    SpriteError_Begin();
    if (path == nullptr) {
        return SpriteError_Fail("ER_cantopenfile");
    }
    Measure measure;
    sprite_error* error;
    PictureKind kind = KindOfPath(path);
    switch (kind) {
        case PictureKind::kBmp:
            error = MeasureBmp(path, &measure);
            break;
        case PictureKind::kTiff: {
            Tiff_Quiet();
            char posixPath[kPosixPathBytes];
            Filename_MacToPosix(path, posixPath, sizeof posixPath);
            int32_t w = 0, h = 0;
            error = Tiff_Measure(posixPath, &measure.bits, &w, &h, &measure.resolution);
            measure.width = w;
            measure.height = h;
            break;
        }
        case PictureKind::kJpeg:
            error = MeasureJpeg(path, &measure);
            break;
        default:
            error = SpriteError_Fail("ER_badbitmapfile2");
            break;
    }
    if (error != nullptr) {
        return error;
    }
    // A page rendered from a PDF file has the resolution it was rendered at, whatever its file says.
    if (EndsWith(path, u".pdf.bmp") || EndsWith(path, u".pdf.tif")) {
        measure.resolution = ScanSettings.resolution;
    }
    // Many files leave their resolution at 0; the page code divides by it, so such a picture is taken to
    // be one without a unit.
    if (measure.resolution < 1) {
        measure.resolution = kUnitlessResolution;
    }
    int64_t bytesPerRow = Sprite_BytesPerRow(measure.bits, measure.width);
    int64_t pixelBytes = bytesPerRow * measure.height;
    if (bytesPerRow < 0 || measure.height < 1) {
        return SpriteError_Fail(kind == PictureKind::kTiff ? "ER_tiffnotread" : "ER_badbitmapfile2");
    }
    if (!Sprite_Fits(bytesPerRow, measure.height, kSpriteMaxPixelBytes + kSpritePixelOffset)) {
        return SpriteError_Fail("ER_bitmapnomem");
    }
    if (raw) {
        *mode = measure.bits;
        *size = static_cast<int32_t>(pixelBytes);
        *width = static_cast<int32_t>(measure.width);
        *height = static_cast<int32_t>(measure.height);
    } else {
        if (measure.bits != 24 && measure.bits != 32) {
            *mode = Sprite_ModeOfBits(measure.bits);
        }
        *size = static_cast<int32_t>(pixelBytes + kPreLoadSlack);
        *width = static_cast<int32_t>(bytesPerRow / 4 - 1);
        *height = static_cast<int32_t>(measure.height - 1);
    }
    *resolution = measure.resolution;
    return nullptr;
}

sprite_error* Sprite_Load(sprite_areainfo* area, const char16_t* path, uint8_t colour) {
    SpriteError_Begin();
    if (area == nullptr) {
        return SpriteError_Fail("ER_spritenotfound");
    }
    if (path == nullptr) {
        return SpriteError_Fail("ER_cantopenfile");
    }
    PictureKind kind = KindOfPath(path);
    PleaseWait wait;
    switch (kind) {
        case PictureKind::kBmp:
            return LoadBmp(area, path, colour);
        case PictureKind::kTiff: {
            Tiff_Quiet();
            char posixPath[kPosixPathBytes];
            Filename_MacToPosix(path, posixPath, sizeof posixPath);
            return Tiff_Load(area, posixPath);
        }
        case PictureKind::kJpeg:
            return LoadJpeg(area, path);
        default:
            return SpriteError_Fail("ER_badbitmapfile2");
    }
}
