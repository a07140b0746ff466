// TIFF files into sprite areas, through libtiff. Bilevel pages (the common scan) are decoded row by row
// straight into the sprite's rows; every other picture goes through libtiff's RGBA reader and is turned
// into greys. libtiff's own messages are switched off: a failure is reported by message key, like every
// reader's.
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "documents/pictures/sprite_area.h"
#include "documents/pictures/sprite_support.h"

namespace {

// Resolutions outside this range are damage, not measurements.
constexpr double kLargestResolution = 100000.0;
// Files up to these sizes are read into memory in one read and handed to libtiff as its mapping of the
// file: mapping a file and unmapping it again costs more than reading and decoding a compressed page.
// Measuring reads only the header and one directory, so only small files are read whole for it.
constexpr int64_t kLoadInMemoryBytes = int64_t(64) << 20;
constexpr int64_t kMeasureInMemoryBytes = int64_t(1) << 20;

// The whole file in memory, as libtiff's client routines see it: reads and seeks over the bytes, and a
// mapping that is the bytes themselves (libtiff only reads through it).
struct MemoryFile {
    std::unique_ptr<uint8_t[]> bytes;
    toff_t size = 0;
    toff_t position = 0;

    static MemoryFile* Of(thandle_t handle) { return static_cast<MemoryFile*>(handle); }
    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t n) {
        MemoryFile* file = Of(handle);
        if (n < 0 || file->position >= file->size) {
            return 0;
        }
        const toff_t left = file->size - file->position;
        const toff_t count = toff_t(n) < left ? toff_t(n) : left;
        std::memcpy(buffer, file->bytes.get() + file->position, static_cast<size_t>(count));
        file->position += count;
        return static_cast<tmsize_t>(count);
    }
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
        // As with a file descriptor, the offset counts as signed, and a position before the start (or
        // one that overflows, from an offset read out of a damaged file) is a failed seek.
        MemoryFile* file = Of(handle);
        const int64_t base =
            whence == SEEK_CUR ? int64_t(file->position) : (whence == SEEK_END ? int64_t(file->size) : 0);
        int64_t target = 0;
        if (__builtin_add_overflow(base, static_cast<int64_t>(offset), &target) || target < 0) {
            return static_cast<toff_t>(-1);
        }
        file->position = static_cast<toff_t>(target);
        return file->position;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t handle) { return Of(handle)->size; }
    static int Map(thandle_t handle, void** base, toff_t* size) {
        *base = Of(handle)->bytes.get();
        *size = Of(handle)->size;
        return 1;
    }
    static void Unmap(thandle_t, void*, toff_t) {}
};

// Reads a regular file of at most limit bytes whole; false (nothing read) otherwise.
bool ReadWholeFile(const char* posixPath, int64_t limit, MemoryFile* file) {
    const int fd = open(posixPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    bool whole = false;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 && status.st_size <= limit) {
        const size_t size = static_cast<size_t>(status.st_size);
        file->bytes.reset(new (std::nothrow) uint8_t[size]);
        size_t done = 0;
        while (file->bytes != nullptr && done < size) {
            const ssize_t n = ::read(fd, file->bytes.get() + done, size - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        whole = file->bytes != nullptr && done == size;
        file->size = whole ? toff_t(size) : 0;
    }
    close(fd);
    return whole;
}

int64_t FileBytes(const char* posixPath) {
    struct stat status {};
    return stat(posixPath, &status) == 0 && S_ISREG(status.st_mode) ? int64_t(status.st_size) : 0;
}

// An open file with its own message handlers: libtiff's errors are counted, and so are the warnings
// that say a fax strip's data ran out inside a row (libtiff then goes on with white rows of its own).
// Nothing is printed.
class OpenTiff {
public:
    // A file larger than inMemoryLimit is opened by libtiff itself, in fallbackMode.
    OpenTiff(const char* posixPath, int64_t inMemoryLimit, const char* fallbackMode) {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options == nullptr) {
            return;
        }
        TIFFOpenOptionsSetErrorHandlerExtR(options, CountError, this);
        TIFFOpenOptionsSetWarningHandlerExtR(options, CountWarning, this);
        if (ReadWholeFile(posixPath, inMemoryLimit, &memory_)) {
            fileBytes_ = int64_t(memory_.size);
            tiff_ = TIFFClientOpenExt(posixPath, "r", &memory_, MemoryFile::Read, MemoryFile::Write,
                                      MemoryFile::Seek, MemoryFile::Close, MemoryFile::Size, MemoryFile::Map,
                                      MemoryFile::Unmap, options);
        } else {
            fileBytes_ = FileBytes(posixPath);
            tiff_ = TIFFOpenExt(posixPath, fallbackMode, options);
        }
        TIFFOpenOptionsFree(options);
    }
    ~OpenTiff() {
        if (tiff_ != nullptr) {
            TIFFClose(tiff_);
        }
    }
    int64_t FileSize() const { return fileBytes_; }
    // Damage met since the last call: an error, or a fax row whose data ran out.
    bool TakeDamage() {
        const bool damaged = damage_ > 0;
        damage_ = 0;
        return damaged;
    }
    OpenTiff(const OpenTiff&) = delete;
    OpenTiff& operator=(const OpenTiff&) = delete;
    TIFF* get() const { return tiff_; }

    // Makes directory (page) index the current one; the first is current once the file is open.
    bool SelectPage(uint16_t index) {
        return tiff_ != nullptr && (TIFFCurrentDirectory(tiff_) == index || TIFFSetDirectory(tiff_, index));
    }

private:
    static int CountError(TIFF*, void* self, const char*, const char*, va_list) {
        ++static_cast<OpenTiff*>(self)->damage_;
        return 1;
    }
    static int CountWarning(TIFF*, void* self, const char*, const char* format, va_list) {
        if (format != nullptr && std::strncmp(format, kFaxDataEnded, sizeof kFaxDataEnded - 1) == 0) {
            ++static_cast<OpenTiff*>(self)->damage_;
        }
        return 1;
    }
    // The start of libtiff's warning for a fax row cut short by the end of its strip.
    static constexpr char kFaxDataEnded[] = "Premature EOF";

    MemoryFile memory_;
    TIFF* tiff_ = nullptr;
    int64_t fileBytes_ = 0;
    int damage_ = 0;
};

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
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &tags.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &tags.length);
    // A file without the tag has one bit a sample, as the TIFF format says.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &tags.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &tags.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &tags.orientation);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &tags.photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &tags.planar);
    // Sixteen bits a sample, grey or colour, as scanners and picture converters often write them, go
    // through the RGBA reader like eight: it takes each sample to eight bits, and the picture is the 8-bit
    // grey one.
    if (tags.bitsPerSample == 16) {
        tags.bitsPerSample = 8;
    }
    return tags;
}

// A one-bit, one-sample, upright strip picture in black and white: its decoded rows are the sprite's rows
// with the bit order reversed (and inverted where white is one).
bool IsPlainBilevel(TIFF* tiff, const TiffTags& tags) {
    return tags.bitsPerSample == 1 && tags.samplesPerPixel == 1 && !TIFFIsTiled(tiff) &&
           tags.orientation == ORIENTATION_TOPLEFT &&
           (tags.photometric == PHOTOMETRIC_MINISWHITE || tags.photometric == PHOTOMETRIC_MINISBLACK);
}

// The processors this program meets mostly have wider vector units than the baseline it is built for:
// there the compiler's second copy of a routine marked so is taken, chosen once when the program starts.
// Not under the thread checker: its instrumented chooser would run before the checker has started.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define TESSARELLE_WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TESSARELLE_WIDER_VECTORS
#endif

// Reverses the bit order inside each of n bytes, inverting them too where flip is 0xFF: eight bytes a
// step with nothing but shifts and masks, which the compiler widens into vector code.
TESSARELLE_WIDER_VECTORS void ReverseBits(uint8_t* bytes, size_t n, uint8_t flip) {
    const uint64_t flipWord = 0x0101010101010101ull * flip;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        word = ((word >> 1) & 0x5555555555555555ull) | ((word & 0x5555555555555555ull) << 1);
        word = ((word >> 2) & 0x3333333333333333ull) | ((word & 0x3333333333333333ull) << 2);
        word = ((word >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((word & 0x0F0F0F0F0F0F0F0Full) << 4);
        word ^= flipWord;
        std::memcpy(bytes + i, &word, sizeof word);
    }
    for (; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>(kReversedBits.bytes[bytes[i]] ^ flip);
    }
}

// libtiff's documented hook for imaging the runs that a row of a G3 or G4 picture decodes into: row,
// the runs (white first, then black and white by turns), one past the last run, and the width.
using FaxFillFunc = void (*)(unsigned char* row, uint32_t* runs, uint32_t* endOfRuns, uint32_t width);

// Sets pixels [from, to) of a sprite row (leftmost pixel in bit 0).
void SetInk(uint8_t* row, uint32_t from, uint32_t to) {
    if (from >= to) {
        return;
    }
    const uint32_t first = from / 8;
    const uint32_t last = (to - 1) / 8;
    const auto head = static_cast<uint8_t>(0xFF << (from % 8));
    const auto tail = static_cast<uint8_t>(0xFF >> (7 - (to - 1) % 8));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    for (uint32_t i = first + 1; i < last; ++i) {
        row[i] = 0xFF;
    }
    row[last] |= tail;
}

// Images the runs of a G3 or G4 row in the sprite's own order, so that the row needs no turning round
// afterwards: ink is the black runs (odd places) where white is zero, the white runs (even places) where
// black is zero. Runs are cut at the width, which no damaged file can pass.
template <int kInkPlace>
void FillSpriteRow(unsigned char* row, uint32_t* runs, uint32_t* endOfRuns, uint32_t width) {
    std::memset(row, 0, (size_t(width) + 7) / 8);
    uint32_t x = 0;
    for (const uint32_t* pair = runs; pair < endOfRuns && x < width; pair += 2) {
        const uint32_t white = pair[0] < width - x ? pair[0] : width - x;
        if (kInkPlace == 0) {
            SetInk(row, x, x + white);
        }
        x += white;
        if (pair + 1 == endOfRuns) {
            break;
        }
        const uint32_t black = pair[1] < width - x ? pair[1] : width - x;
        if (kInkPlace == 1) {
            SetInk(row, x, x + black);
        }
        x += black;
    }
}

bool IsFaxCompression(TIFF* tiff) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
           compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
}

// Each row is decoded into its place in the sprite: a G3 or G4 row is imaged there in the sprite's order,
// any other is turned round there. The padding after it and the bits past the width are cleared, so every
// byte of the rows is written and nothing the area held before shows through.
bool ReadBilevel(TIFF* tiff, const TiffTags& tags, uint8_t* pixels, size_t rowBytes) {
    const size_t usedBytes = (size_t(tags.width) + 7) / 8;
    // A one-bit row is exactly its bytes; libtiff writing more than that would pass the row.
    if (TIFFScanlineSize(tiff) != static_cast<tmsize_t>(usedBytes) || usedBytes > rowBytes) {
        return false;
    }
    const bool whiteIsZero = tags.photometric == PHOTOMETRIC_MINISBLACK;
    const FaxFillFunc fill = whiteIsZero ? FillSpriteRow<0> : FillSpriteRow<1>;
    const bool filled = IsFaxCompression(tiff) && TIFFSetField(tiff, TIFFTAG_FAXFILLFUNC, fill) == 1;
    const uint8_t flip = whiteIsZero ? 0xFF : 0x00;
    const unsigned tailBits = tags.width % 8;
    const uint8_t tailMask = tailBits == 0 ? 0xFF : static_cast<uint8_t>((1u << tailBits) - 1);
    for (uint32_t y = 0; y < tags.length; ++y) {
        uint8_t* row = pixels + size_t(y) * rowBytes;
        if (TIFFReadScanline(tiff, row, y, 0) < 0) {
            return false;
        }
        if (!filled) {
            ReverseBits(row, usedBytes, flip);
            row[usedBytes - 1] &= tailMask;
        }
        std::memset(row + usedBytes, 0, rowBytes - usedBytes);
    }
    return true;
}

// Through one full-size RGBA raster, whose rows run bottom-up.
sprite_error* ReadThroughRgba(TIFF* tiff, const TiffTags& tags, uint8_t* pixels, size_t rowBytes) {
    uint64_t cells = uint64_t(tags.width) * tags.length;
    if (cells > SIZE_MAX / sizeof(uint32_t) || cells > uint64_t(TIFF_TMSIZE_T_MAX) / sizeof(uint32_t)) {
        return SpriteError_Fail("ER_tiffnomem");
    }
    uint32_t* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(cells * sizeof(uint32_t))));
    if (raster == nullptr) {
        return SpriteError_Fail("ER_tiffnomem");
    }
    if (!TIFFReadRGBAImage(tiff, tags.width, tags.length, raster, 0)) {
        _TIFFfree(raster);
        return SpriteError_Fail("ER_tiffnotread");
    }
    bool whiteIsZero = tags.photometric == PHOTOMETRIC_MINISWHITE;
    for (uint32_t y = 0; y < tags.length; ++y) {
        const uint32_t* source = raster + size_t(y) * tags.width;
        uint8_t* row = pixels + size_t(tags.length - 1 - y) * rowBytes;
        for (uint32_t x = 0; x < tags.width; ++x) {
            uint32_t p = source[x];
            unsigned grey = (TIFFGetR(p) + TIFFGetG(p) + TIFFGetB(p)) / 3;
            switch (tags.bitsPerSample) {
                case 8:
                    row[x] = static_cast<uint8_t>(whiteIsZero ? grey ^ 0xFF : grey);
                    break;
                case 4: {
                    unsigned level = whiteIsZero ? (grey >> 4) ^ 0xF : grey >> 4;
                    uint8_t& byte = row[x / 2];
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

// The most decoded bytes that one byte of coded data can give, by compression: two PackBits bytes give at
// most 128; deflate gives at most 1,032 to one; an LZW code of at least 9 bits stands for at most 4,096
// bytes; a JPEG block of 64 pixels needs at least one bit, for a component sampled at most 16 times less
// than the largest, in up to 3 samples a pixel. Any other compression is allowed 65,536.
constexpr int64_t kPackBitsExpansion = 64;
constexpr int64_t kDeflateExpansion = 1032;
constexpr int64_t kLzwExpansion = 4096 * 8 / 9;
constexpr int64_t kJpegExpansion = 64 * 8 * 16 * 3;
constexpr int64_t kOtherExpansion = 65536;
// libtiff's fax decoder keeps two rows of runs of 32-bit entries, some 16 bytes for every pixel of the
// width, before it decodes a bit: a row wider than this (over 40 metres at 600 dots per inch) is no page.
constexpr uint32_t kWidestFaxRow = uint32_t(1) << 20;

// True when the file holds enough bytes for the picture its tags claim, checked before any memory is
// taken for it: uncompressed rows must all be in the file; compressed ones can be no more than their
// compression can make of the file's bytes. A fax row, however wide, needs at least one bit; it may be no
// wider than kWidestFaxRow.
bool ClaimFitsFile(TIFF* tiff, const TiffTags& tags, int64_t fileBytes) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (IsFaxCompression(tiff)) {
        return tags.width <= kWidestFaxRow && int64_t(tags.length) <= fileBytes * 8;
    }
    const int64_t rowBytes = static_cast<int64_t>(TIFFScanlineSize64(tiff));
    const int64_t planes = tags.planar == PLANARCONFIG_SEPARATE ? tags.samplesPerPixel : 1;
    if (rowBytes <= 0 || planes < 1) {
        return false;
    }
    int64_t expansion = kOtherExpansion;
    switch (compression) {
        case COMPRESSION_NONE:
            expansion = 1;
            break;
        case COMPRESSION_PACKBITS:
            expansion = kPackBitsExpansion;
            break;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            expansion = kDeflateExpansion;
            break;
        case COMPRESSION_LZW:
            expansion = kLzwExpansion;
            break;
        case COMPRESSION_JPEG:
        case COMPRESSION_OJPEG:
            expansion = kJpegExpansion;
            break;
        default:
            break;
    }
    // In 128-bit arithmetic: the tags can claim anything.
    const __int128 decoded = __int128(rowBytes) * tags.length * planes;
    return decoded <= __int128(fileBytes) * expansion;
}

}  // namespace

void Tiff_Quiet() {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
}

sprite_error* Tiff_Load(sprite_areainfo* area, const char* posixPath) {
    OpenTiff tiff(posixPath, kLoadInMemoryBytes, "r");
    if (!tiff.SelectPage(TiffPageIndex)) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    TiffTags tags = ReadTags(tiff.get());
    int64_t bytesPerRow = Sprite_BytesPerRow(tags.bitsPerSample, tags.width);
    if (!IsReadableTiffDepth(tags.bitsPerSample) || bytesPerRow < 0 || tags.length < 1) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    if (!ClaimFitsFile(tiff.get(), tags, tiff.FileSize())) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    if (!Sprite_Fits(bytesPerRow, tags.length, area->size)) {
        return SpriteError_Fail("ER_bitmapnomem");
    }
    uint8_t* pixels = Sprite_Pixels(area);
    size_t rowBytes = static_cast<size_t>(bytesPerRow);
    // What libtiff said while the directory was read is no damage of the pixels.
    tiff.TakeDamage();
    if (IsPlainBilevel(tiff.get(), tags)) {
        if (!ReadBilevel(tiff.get(), tags, pixels, rowBytes)) {
            return SpriteError_Fail("ER_tiffnotread");
        }
    } else {
        // The RGBA path writes only the pixels: the row padding is cleared first.
        std::memset(pixels, 0, rowBytes * tags.length);
        if (sprite_error* error = ReadThroughRgba(tiff.get(), tags, pixels, rowBytes)) {
            return error;
        }
    }
    // The RGBA reader goes on past a strip or tile it cannot decode (and the fax decoder past a row
    // whose data ran out), leaving blank pixels there: such a picture is damaged, not a page.
    if (tiff.TakeDamage()) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    Sprite_FillLoaded(area, static_cast<int32_t>(tags.width), static_cast<int32_t>(tags.length),
                      Sprite_ModeOfBits(tags.bitsPerSample));
    return nullptr;
}

sprite_error* Tiff_Measure(const char* posixPath, int32_t* bitsOut, int32_t* widthOut, int32_t* heightOut,
                           int32_t* resolutionOut) {
    OpenTiff tiff(posixPath, kMeasureInMemoryBytes, "rm");
    if (!tiff.SelectPage(TiffPageIndex)) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    TiffTags tags = ReadTags(tiff.get());
    float xResolution = 0;
    uint16_t unit = RESUNIT_INCH;
    bool hasResolution = TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &xResolution) != 0;
    TIFFGetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    // A picture without a usable resolution is taken to be unitless.
    if (!hasResolution || !(xResolution > 0) || !(xResolution < kLargestResolution)) {
        unit = RESUNIT_NONE;
    }
    if (tags.width > INT32_MAX || tags.length > INT32_MAX || !IsReadableTiffDepth(tags.bitsPerSample) ||
        !ClaimFitsFile(tiff.get(), tags, tiff.FileSize())) {
        return SpriteError_Fail("ER_tiffnotread");
    }
    *bitsOut = tags.bitsPerSample;
    *widthOut = static_cast<int32_t>(tags.width);
    *heightOut = static_cast<int32_t>(tags.length);
    if (unit == RESUNIT_NONE) {
        *resolutionOut = kUnitlessResolution;
    } else if (unit == RESUNIT_CENTIMETER) {
        *resolutionOut = static_cast<int32_t>(double(xResolution) * 2.54);
    } else {
        *resolutionOut = static_cast<int32_t>(xResolution);
    }
    return nullptr;
}
