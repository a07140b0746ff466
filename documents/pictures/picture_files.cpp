// The BMP and TIFF writers of sprite areas. Both write into a new file beside the destination and rename
// it over the destination only when every write and the close succeeded: a failed save reports its
// message key and leaves an earlier file of that name as it was.
#include "documents/pictures/picture_files.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "documents/pictures/picture_temp_file.h"
#include "documents/pictures/sprite_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "shell/scan_settings.h"

namespace {

constexpr int kKindBmp = 1692;
constexpr uint32_t kBmpType = FourCharCode("BMPf");
constexpr int32_t kDefaultPixelsPerMetre = 3780;
constexpr double kInchesPerMetre = 39.37;
constexpr int64_t kWidestBmp = 16383;
constexpr uint32_t kBmpInfoBytes = 40;
constexpr uint32_t kBmpFileHeaderBytes = 14;

struct BmpLayout {
    int bits;
    int64_t rowBytes;
    uint32_t offset;
    int colours;
};

BmpLayout LayoutOf(int bits, int64_t width) {
    BmpLayout layout{bits, 0, kBmpFileHeaderBytes + kBmpInfoBytes, 0};
    switch (bits) {
        case 1:
            layout.rowBytes = Sprite_BytesPerRow(1, width);
            layout.colours = 2;
            break;
        case 4:
            layout.rowBytes = ((width + 7) / 8) * 4;
            layout.colours = 16;
            break;
        case 8:
            layout.rowBytes = Sprite_BytesPerRow(8, width);
            layout.colours = 256;
            break;
        case 24:
            layout.rowBytes = Sprite_BytesPerRow(24, width);
            break;
        default:
            layout.rowBytes = width * 4;
            break;
    }
    layout.offset += static_cast<uint32_t>(layout.colours) * 4;
    return layout;
}

uint32_t ColourEntry(int bits, int i) {
    switch (bits) {
        case 1:
            return i == 0 ? 0x00FFFFFFu : 0u;  // white, then black: ink is 1
        case 4: {
            // The even ramp 0, 17, ..., 255: the loader takes the top four bits of each grey, so every
            // level reads back as itself.
            uint32_t level = uint32_t(17 * i);
            return level | (level << 8) | (level << 16);
        }
        default:
            return uint32_t(i) | (uint32_t(i) << 8) | (uint32_t(i) << 16);
    }
}

bool WriteBmpHeader(FILE* file, const BmpLayout& layout, const sprite_info& info, int32_t pixelsPerMetre) {
    int failed = 0;
    failed |= std::fputc('B', file) == EOF;
    failed |= std::fputc('M', file) == EOF;
    failed |= _fputw(static_cast<uint32_t>(layout.rowBytes * info.height + layout.offset), file);
    failed |= _fputd(0, file);
    failed |= _fputd(0, file);
    failed |= _fputw(layout.offset, file);
    failed |= _fputw(kBmpInfoBytes, file);
    failed |= _fputw(static_cast<uint32_t>(info.width), file);
    failed |= _fputw(static_cast<uint32_t>(info.height), file);
    failed |= _fputd(1, file);
    failed |= _fputd(layout.bits, file);
    failed |= _fputw(0, file);
    failed |= _fputw(0, file);
    failed |= _fputw(static_cast<uint32_t>(pixelsPerMetre), file);
    failed |= _fputw(static_cast<uint32_t>(pixelsPerMetre), file);
    failed |= _fputw(0, file);
    failed |= _fputw(0, file);
    for (int i = 0; i < layout.colours; ++i) {
        failed |= _fputw(ColourEntry(layout.bits, i), file);
    }
    return failed == 0;
}

// What both writers check first: an area, a sprite of a mode they know (its bits a pixel) and its size.
sprite_error* ReadWrittenSprite(const sprite_areainfo* area, int* bits, sprite_info* info) {
    if (area == nullptr) {
        return SpriteError_Fail("ER_spritenotfound");
    }
    *bits = Sprite_BitsOfMode(area->sprite.mode);
    if (*bits == 0) {
        return SpriteError_Fail("ER_badscreenmode");
    }
    return Sprite_ReadInfo(area, area->sprite.name, info);
}

// The BMP writer of Sprite_Save and Sprite_SaveMem: rows bottom-up, 1-bit rows in the file's bit order,
// 4-, 8- and 24-bit rows inverted when asked.
sprite_error* WriteBmp(const sprite_areainfo* area, const char16_t* path, const uint8_t* pixels,
                       int32_t pixelsPerMetre, bool invert) {
    SpriteError_Begin();
    int bits = 0;
    sprite_info info;
    if (sprite_error* error = ReadWrittenSprite(area, &bits, &info)) {
        return error;
    }
    if (info.width > kWidestBmp) {
        return SpriteError_Fail("ER_bitmaptoowide");
    }
    if (path == nullptr || pixels == nullptr) {
        return SpriteError_Fail("ER_filenotcreated");
    }
    PictureTempFile temp(path);
    FILE* file = temp.Created() ? File_FOpen(temp.Path(), u"wb") : nullptr;
    if (file == nullptr) {
        return SpriteError_Fail("ER_filenotcreated");
    }
    // The file is made a 'BMPf' of this program as it is created: the kinds that File_SetType knows have
    // none for BMP, and the page store's page images, which have no extension, are known by it.
    File_SetTypeAndCreator(temp.Path(), kBmpType, kAppSignature);
    BmpLayout layout = LayoutOf(bits, info.width);
    size_t stride = (size_t(area->sprite.width) + 1) * 4;
    size_t rowBytes = static_cast<size_t>(layout.rowBytes);
    size_t copied = std::min(rowBytes, stride);
    bool invertRow = invert && (bits == 4 || bits == 8 || bits == 24);
    std::vector<uint8_t> row(rowBytes, 0);
    bool stored = WriteBmpHeader(file, layout, info, pixelsPerMetre);
    for (int64_t y = int64_t(info.height) - 1; stored && y >= 0; --y) {
        std::memcpy(row.data(), pixels + size_t(y) * stride, copied);
        for (size_t i = 0; i < copied; ++i) {
            if (bits == 1) {
                row[i] = kReversedBits.bytes[row[i]];
            } else if (invertRow) {
                row[i] = static_cast<uint8_t>(~row[i]);
            }
        }
        stored = std::fwrite(row.data(), 1, rowBytes, file) == rowBytes;
    }
    bool closed = File_Close(file) == nullptr;
    if (!stored || !closed || !temp.Commit(path)) {
        return SpriteError_Fail("ER_bitmapnotsaved");
    }
    // As the other writers do; no kind of File_SetType is a BMP, so the type set at creation stays.
    File_SetType(path, kKindBmp);
    return nullptr;
}

}  // namespace

sprite_error* Sprite_Save(const sprite_areainfo* area, const char16_t* path) {
    // The shown page keeps its own resolution; other pictures are marked 96 dots per inch.
    int32_t pixelsPerMetre = kDefaultPixelsPerMetre;
    if (area != nullptr && area == PageSpriteArea) {
        pixelsPerMetre = static_cast<int32_t>(ScanSettings.resolution * kInchesPerMetre);
    }
    return WriteBmp(area, path, area == nullptr ? nullptr : Sprite_Pixels(area), pixelsPerMetre, false);
}

sprite_error* Sprite_SaveMem(const sprite_areainfo* area, const char16_t* path, const uint8_t* pixels) {
    return WriteBmp(area, path, pixels, kDefaultPixelsPerMetre, true);
}

sprite_error* Sprite_SaveTiff(const sprite_areainfo* area, const char16_t* path) {
    SpriteError_Begin();
    int bits = 0;
    sprite_info info;
    if (sprite_error* error = ReadWrittenSprite(area, &bits, &info)) {
        return error;
    }
    if (path == nullptr) {
        return SpriteError_Fail("ER_filenotcreated");
    }
    Tiff_Quiet();
    PictureTempFile temp(path);
    TIFF* tiff = temp.Created() ? TIFFOpen(temp.FileSystemPath().c_str(), "w") : nullptr;
    if (tiff == nullptr) {
        return SpriteError_Fail("ER_filenotcreated");
    }
    bool colour = bits == 24 || bits == 32;
    uint32_t width = static_cast<uint32_t>(info.width);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(ScanSettings.resolution));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(ScanSettings.resolution));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(info.height));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, bits == 1 ? COMPRESSION_CCITTRLE : COMPRESSION_PACKBITS);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Colour pictures go out as three 8-bit samples, red first: the form every TIFF reader takes.
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, colour ? 8 : bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // One-bit sprites hold ink as 1, which is white-is-zero. Grey sprites hold 0 as black, so they are
    // marked black-is-zero: marked white-is-zero, every other reader would show them as negatives. The
    // loader still inverts white-is-zero greys, so grey files written before read back unchanged too.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 colour      ? PHOTOMETRIC_RGB
                 : bits == 1 ? PHOTOMETRIC_MINISWHITE
                             : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, width));
    tmsize_t scanline = TIFFScanlineSize(tiff);
    size_t stride = (size_t(area->sprite.width) + 1) * 4;
    bool stored = scanline > 0;
    std::vector<uint8_t> row(stored ? static_cast<size_t>(scanline) : 0, 0);
    const uint8_t* pixels = Sprite_Pixels(area);
    size_t sourceStep = bits == 32 ? 4 : 3;
    for (int32_t y = 0; stored && y < info.height; ++y) {
        const uint8_t* source = pixels + size_t(y) * stride;
        if (colour) {
            for (uint32_t x = 0; x < width; ++x) {
                row[size_t(x) * 3] = source[x * sourceStep + 2];
                row[size_t(x) * 3 + 1] = source[x * sourceStep + 1];
                row[size_t(x) * 3 + 2] = source[x * sourceStep];
            }
        } else {
            size_t n = std::min(row.size(), stride);
            std::memcpy(row.data(), source, n);
            if (bits == 1) {
                for (size_t i = 0; i < n; ++i) {
                    row[i] = kReversedBits.bytes[row[i]];
                }
            }
        }
        stored = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    stored = stored && TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    if (!stored || !temp.Commit(path)) {
        return SpriteError_Fail("ER_tiffnotsaved");
    }
    File_SetType(path, kKindTiff);
    return nullptr;
}
