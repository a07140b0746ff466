// TIFF files into sprite areas, through libtiff. Bilevel pages (the common scan) are decoded row by row
// straight into place; every other picture goes through libtiff's RGBA reader and is turned into greys.
// libtiff's own messages are switched off: a failure is reported by message key, like every reader's.
#include <tiffio.h>

#include <cmath>
#include <cstring>

#include "documents/sprite_area.h"
#include "documents/sprite_support.h"

namespace {

// Resolutions outside this range are damage, not measurements.
constexpr double kLargestResolution = 100000.0;

// Owns the libtiff handle, so every early return in the readers closes the file. Copying is
// forbidden because two owners would close the same handle twice. get() is null when the file
// could not be opened, and callers test that first.
class OpenTiff {
public:
    explicit OpenTiff(const char* posixPath) : tiff_(TIFFOpen(posixPath, "r")) {}
    ~OpenTiff() {
        if (tiff_ != nullptr) {
            TIFFClose(tiff_);
        }
    }
    OpenTiff(const OpenTiff&) = delete;
    OpenTiff& operator=(const OpenTiff&) = delete;
    TIFF* get() const { return tiff_; }

private:
    TIFF* tiff_;
};

// The initial values matter: they are what remains when a tag read without a libtiff default is
// absent. The field types must also match what libtiff writes through its untyped arguments, 32
// bits for the sizes and 16 for the rest.
struct TiffTags {
    uint32_t width = 0;
    uint32_t length = 0;
    uint16_t bitsPerSample = 0;
    uint16_t samplesPerPixel = 1;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
};

TiffTags ReadTags(TIFF* tiff) {
    TiffTags tags;
    // TIFFGetField leaves its target alone when the tag is missing, so a file without sizes keeps
    // 0 here, and one without a photometric tag counts as black-is-zero.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &tags.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &tags.length);
    // A file without the tag has one bit a sample, as the TIFF format says.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &tags.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &tags.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &tags.orientation);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &tags.photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &tags.planar);
    return tags;
}

// Callers test the depth with IsReadableTiffDepth first, so the default case stands for 24 bits.
int32_t ModeOfTiffBits(int bits) {
    switch (bits) {
        case 1:
            return kSpriteMode1Bit;
        case 4:
            return kSpriteMode4Bit;
        case 8:
            return kSpriteMode8Bit;
        default:
            return kSpriteMode24Bit;
    }
}

// A one-bit, one-sample, upright strip picture in black and white: its decoded rows are the sprite's rows
// with the bit order reversed (and inverted where white is one).
bool IsPlainBilevel(TIFF* tiff, const TiffTags& tags) {
    // Tiled files cannot be read by scanline, and any other orientation would need its rows or
    // columns rearranged. Such pictures take the RGBA route instead.
    return tags.bitsPerSample == 1 && tags.samplesPerPixel == 1 && !TIFFIsTiled(tiff) &&
           tags.orientation == ORIENTATION_TOPLEFT &&
           (tags.photometric == PHOTOMETRIC_MINISWHITE || tags.photometric == PHOTOMETRIC_MINISBLACK);
}

bool ReadBilevel(TIFF* tiff, const TiffTags& tags, uint8_t* pixels, size_t rowBytes) {
    tmsize_t scanline = TIFFScanlineSize(tiff);
    // Rounded up to whole bytes: a width of 1001 needs 126.
    size_t usedBytes = (size_t(tags.width) + 7) / 8;
    // A decoded row shorter than this would make the copy loop read past the end of the buffer.
    if (scanline < 0 || static_cast<size_t>(scanline) < usedBytes) {
        return false;
    }
    uint8_t* buffer = static_cast<uint8_t*>(_TIFFmalloc(scanline));
    if (buffer == nullptr) {
        return false;
    }
    // In the sprite a set bit is black, so a file in which zero is black has to be inverted.
    uint8_t flip = tags.photometric == PHOTOMETRIC_MINISBLACK ? 0xFF : 0x00;
    uint8_t table[256];
    // Inversion and bit reversal share one lookup per byte. Where white is zero, 0x80, the
    // leftmost pixel, becomes 0x01; where black is zero, the same byte is first turned into 0x7F
    // and ends as 0xFE.
    for (int i = 0; i < 256; ++i) {
        table[i] = kReversedBits.bytes[i ^ flip];
    }
    // Bits beyond the width stay clear, as the RGBA reader leaves them.
    unsigned tailBits = tags.width % 8;
    // The leftmost pixel is the lowest bit, so the bits to keep are the low ones: a width of 1003
    // leaves 3 pixels in the last byte and the mask 0x07. Without it, zero padding in a
    // black-is-zero file would be inverted into black pixels at the right edge.
    uint8_t tailMask = tailBits == 0 ? 0xFF : static_cast<uint8_t>((1u << tailBits) - 1);
    bool ok = true;
    for (uint32_t y = 0; y < tags.length; ++y) {
        // Rows are read in ascending order, since compressed data is decoded in sequence. A
        // failure breaks out instead of returning, so that the buffer is still freed.
        if (TIFFReadScanline(tiff, buffer, y, 0) < 0) {
            ok = false;
            break;
        }
        uint8_t* row = pixels + size_t(y) * rowBytes;
        for (size_t i = 0; i < usedBytes; ++i) {
            row[i] = table[buffer[i]];
        }
        row[usedBytes - 1] &= tailMask;
    }
    _TIFFfree(buffer);
    return ok;
}

// Through one full-size RGBA raster, whose rows run bottom-up.
sprite_error* ReadThroughRgba(TIFF* tiff, const TiffTags& tags, uint8_t* pixels, size_t rowBytes) {
    // The product of two 32-bit sizes fits in 64 bits, but four bytes for each cell may exceed
    // size_t or libtiff's signed size. Both limits are tested before the casts below.
    uint64_t cells = uint64_t(tags.width) * tags.length;
    if (cells > SIZE_MAX / sizeof(uint32_t) || cells > uint64_t(TIFF_TMSIZE_T_MAX) / sizeof(uint32_t)) {
        return SpriteError_Fail("ER_tiffnomem");
    }
    uint32_t* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(cells * sizeof(uint32_t))));
    if (raster == nullptr) {
        return SpriteError_Fail("ER_tiffnomem");
    }
    // The final 0 tells libtiff to carry on past decoding errors, so a damaged picture may still
    // arrive in part.
    if (!TIFFReadRGBAImage(tiff, tags.width, tags.length, raster, 0)) {
        _TIFFfree(raster);
        return SpriteError_Fail("ER_tiffnotread");
    }
    bool whiteIsZero = tags.photometric == PHOTOMETRIC_MINISWHITE;
    for (uint32_t y = 0; y < tags.length; ++y) {
        const uint32_t* source = raster + size_t(y) * tags.width;
        // Turns the picture upright: in a page of 3508 rows, raster row 0 goes to sprite row 3507.
        uint8_t* row = pixels + size_t(tags.length - 1 - y) * rowBytes;
        for (uint32_t x = 0; x < tags.width; ++x) {
            uint32_t p = source[x];
            unsigned grey = (TIFFGetR(p) + TIFFGetG(p) + TIFFGetB(p)) / 3;
            // The choice goes by bits per sample, not per pixel, so an RGB picture with 8 bits a
            // sample comes out as 8-bit grey.
            switch (tags.bitsPerSample) {
                case 8:
                    // The raster shows true shades. Where white is zero the grey is turned back,
                    // so the sprite holds levels in the file's own sense.
                    row[x] = static_cast<uint8_t>(whiteIsZero ? grey ^ 0xFF : grey);
                    break;
                case 4: {
                    // The top four bits of the grey are kept: 200 gives 12, or 3 where white is
                    // zero.
                    unsigned level = whiteIsZero ? (grey >> 4) ^ 0xF : grey >> 4;
                    uint8_t& byte = row[x / 2];
                    // The left pixel of each pair sets the high half and clears the low one, then
                    // the right pixel is added. This relies on x running upwards.
                    byte = x % 2 == 0 ? static_cast<uint8_t>(level << 4) : static_cast<uint8_t>(byte | level);
                    break;
                }
                case 24:
                    row[size_t(x) * 3] = static_cast<uint8_t>(TIFFGetB(p));
                    row[size_t(x) * 3 + 1] = static_cast<uint8_t>(TIFFGetG(p));
                    row[size_t(x) * 3 + 2] = static_cast<uint8_t>(TIFFGetR(p));
                    break;
                default: {
                    uint8_t& byte = row[x / 8];
                    if (x % 8 == 0) {
                        byte = 0;
                    }
                    // No inversion is needed here, because the raster already has dark as low
                    // whatever the file's convention.
                    if (grey < 128) {
                        byte = static_cast<uint8_t>(byte | (1u << (x % 8)));
                    }
                    break;
                }
            }
        }
    }
    _TIFFfree(raster);
    return nullptr;
}

bool IsReadableTiffDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

}  // namespace

// The handlers belong to the whole process, not to one file, so this silences every later use of
// libtiff.
void Tiff_Quiet() {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
}

// Writes nothing into the area until the sizes are known to fit, and describes the sprite only
// after all rows are read. A decoding failure can therefore leave changed pixels but returns
// before Sprite_FillLoaded.
sprite_error* Tiff_Load(sprite_areainfo* area, const char* posixPath) {
    OpenTiff tiff(posixPath);
    if (tiff.get() == nullptr || !TIFFSetDirectory(tiff.get(), TiffPageIndex)) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    TiffTags tags = ReadTags(tiff.get());
    int64_t bytesPerRow = Sprite_BytesPerRow(tags.bitsPerSample, tags.width);
    if (!IsReadableTiffDepth(tags.bitsPerSample) || bytesPerRow < 0 || tags.length < 1) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    if (!Sprite_Fits(bytesPerRow, tags.length, area->size)) {
        return SpriteError_Fail("ER_bitmapnomem");
    }
    uint8_t* pixels = Sprite_Pixels(area);
    size_t rowBytes = static_cast<size_t>(bytesPerRow);
    // Row padding stays clear whichever way the rows are read.
    std::memset(pixels, 0, rowBytes * tags.length);
    if (IsPlainBilevel(tiff.get(), tags)) {
        if (!ReadBilevel(tiff.get(), tags, pixels, rowBytes)) {
            return SpriteError_Fail("ER_tiffnotread");
        }
    } else if (sprite_error* error = ReadThroughRgba(tiff.get(), tags, pixels, rowBytes)) {
        return error;
    }
    Sprite_FillLoaded(area, static_cast<int32_t>(tags.width), static_cast<int32_t>(tags.length),
                      ModeOfTiffBits(tags.bitsPerSample));
    return nullptr;
}

// The output values are set only on success; every failure returns before touching them.
sprite_error* Tiff_Measure(const char* posixPath, int32_t* bitsOut, int32_t* widthOut, int32_t* heightOut,
                           int32_t* resolutionOut) {
    OpenTiff tiff(posixPath);
    if (tiff.get() == nullptr || !TIFFSetDirectory(tiff.get(), TiffPageIndex)) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    TiffTags tags = ReadTags(tiff.get());
    float xResolution = 0;
    uint16_t unit = RESUNIT_INCH;
    bool hasResolution = TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &xResolution) != 0;
    TIFFGetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    // A picture without a usable resolution is taken to be unitless.
    if (!hasResolution || !(xResolution > 0) || !(xResolution < kLargestResolution)) {
        // The tests are written as negated comparisons so that a NaN resolution, which fails every
        // comparison, also ends up here.
        unit = RESUNIT_NONE;
    }
    // The sizes are handed out as signed 32-bit values, so larger ones are refused rather than
    // turned negative.
    if (tags.width > INT32_MAX || tags.length > INT32_MAX || !IsReadableTiffDepth(tags.bitsPerSample)) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    *bitsOut = tags.bitsPerSample;
    *widthOut = static_cast<int32_t>(tags.width);
    *heightOut = static_cast<int32_t>(tags.length);
    // Dots per centimetre become dots per inch, and fractions are dropped: 120 a centimetre is
    // 304.8 an inch and is reported as 304.
    if (unit == RESUNIT_NONE) {
        *resolutionOut = kUnitlessResolution;
    } else if (unit == RESUNIT_CENTIMETER) {
        *resolutionOut = static_cast<int32_t>(double(xResolution) * 2.54);
    } else {
        *resolutionOut = static_cast<int32_t>(xResolution);
    }
    return nullptr;
}
