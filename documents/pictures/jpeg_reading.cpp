// JPEG files decoded by libjpeg from the whole file in memory, as one byte of grey a pixel, and turned
// upright by their Exif orientation. libjpeg reports fatal errors by calling back; here that call jumps
// back to the routine that started the step, which releases everything and answers false.
#include "documents/pictures/jpeg_reading.h"

// libjpeg's message codes (after jpeglib.h, which jpeg_reading.h includes).
#include <jerror.h>

#include <cstdlib>
#include <cstring>

#include "documents/pictures/sprite_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/messages/progress.h"

namespace {

constexpr int kMarkerLimit = 0xFFFF;
constexpr uint8_t kEndOfImage[2] = {0xFF, 0xD9};
constexpr uint8_t kExifSignature[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr unsigned kExifMinimumBytes = 32;
constexpr unsigned kLastHeaderOffset = 15;
constexpr unsigned kIfdEntryBytes = 12;
constexpr unsigned kOrientationTag = 274;
constexpr unsigned kShortType = 3;
constexpr int kLargestOrientation = 8;
constexpr uint8_t kWhite = 0xFF;
// The most pixels one byte of a JPEG file can stand for: every 8 x 8 block of the component sampled
// most needs at least one bit, and a scan of the least sampled component (16 times fewer blocks) is
// all a file must hold.
constexpr int64_t kPixelsPerFileByte = 8 * 64 * 16;

JpegMemorySourceRecord* SourceOf(j_decompress_ptr cinfo) {
    return reinterpret_cast<JpegMemorySourceRecord*>(cinfo->src);
}

void InitSource(j_decompress_ptr cinfo) {
    SourceOf(cinfo)->startOfFile = 1;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    JpegMemorySourceRecord* source = SourceOf(cinfo);
    if (source->given == 0 && source->length > 0) {
        source->pub.next_input_byte = source->data;
        source->pub.bytes_in_buffer = source->length;
        source->given = source->length;
    } else {
        // The data is used up: an end-of-image marker lets libjpeg finish a truncated file.
        source->pub.next_input_byte = source->endOfImage;
        source->pub.bytes_in_buffer = sizeof source->endOfImage;
        ++source->endsSupplied;
    }
    source->startOfFile = 0;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    JpegMemorySourceRecord* source = SourceOf(cinfo);
    if (static_cast<unsigned long>(count) > source->pub.bytes_in_buffer) {
        source->given = source->length;
        source->pub.next_input_byte = source->data + source->length;
        source->pub.bytes_in_buffer = 0;
        return;
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    JpegErrorRecord* error = reinterpret_cast<JpegErrorRecord*>(cinfo->err);
    longjmp(error->mark, 1);
}

// libjpeg prints its warnings and errors to the standard error stream; a damaged file is reported by
// the caller's message key instead.
void OutputMessage(j_common_ptr) {}

// Warnings are counted as libjpeg counts them; the ones that say the coded data ran out before the
// picture was whole are remembered, since libjpeg then goes on with rows of its own making.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) {
        return;
    }
    ++cinfo->err->num_warnings;
    if (cinfo->err->msg_code == JWRN_HIT_MARKER || cinfo->err->msg_code == JWRN_JPEG_EOF) {
        reinterpret_cast<JpegErrorRecord*>(cinfo->err)->dataEndedEarly = true;
    }
}

unsigned Get16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (unsigned(p[0]) << 8) | p[1] : (unsigned(p[1]) << 8) | p[0];
}

uint32_t Get32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                     : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// Makes the decompression object, the source and the kept markers, then reads the header. Must run
// inside the caller's setjmp.
void StartDecoder(JpegDecoder* decoder) {
    decoder->cinfo.err = jpeg_std_error(&decoder->error.pub);
    decoder->error.pub.error_exit = ErrorExit;
    decoder->error.pub.output_message = OutputMessage;
    decoder->error.pub.emit_message = EmitMessage;
    decoder->error.dataEndedEarly = false;
    jpeg_create_decompress(&decoder->cinfo);
    decoder->created = true;
    JpegMemorySource(decoder, decoder->data, decoder->length);
    jpeg_save_markers(&decoder->cinfo, JPEG_COM, kMarkerLimit);
    for (int app = 0; app < 16; ++app) {
        jpeg_save_markers(&decoder->cinfo, JPEG_APP0 + app, kMarkerLimit);
    }
    jpeg_read_header(&decoder->cinfo, TRUE);
    // libjpeg makes grey only from pictures of one or three components; a picture in printing inks (CMYK,
    // or YCCK, which libjpeg turns into CMYK) is taken in its inks and made grey here.
    const J_COLOR_SPACE coded = decoder->cinfo.jpeg_color_space;
    decoder->cinfo.out_color_space = coded == JCS_CMYK || coded == JCS_YCCK ? JCS_CMYK : JCS_GRAYSCALE;
}

// The grey of a row of CMYK pixels, weighting red, green and blue as libjpeg does when it makes grey of a
// colour picture. Files with an Adobe marker hold each ink inverted (0 is full ink), as Adobe's
// programs write them; others hold the ink itself.
void InksToGrey(const uint8_t* inks, uint32_t width, bool inverted, uint8_t* grey) {
    for (uint32_t i = 0; i < width; ++i) {
        const uint8_t* p = inks + size_t(i) * 4;
        int paper[4];
        for (int c = 0; c < 4; ++c) {
            paper[c] = inverted ? p[c] : 255 - p[c];
        }
        const int red = paper[0] * paper[3];
        const int green = paper[1] * paper[3];
        const int blue = paper[2] * paper[3];
        // 0.299, 0.587 and 0.114 in 16-bit fixed point, over the 255 that the products carry.
        const int64_t weighted = int64_t(19595) * red + int64_t(38470) * green + int64_t(7471) * blue;
        grey[i] = uint8_t((weighted + (int64_t(255) << 15)) / (int64_t(255) << 16));
    }
}

// Where source row r of a picture W x H goes, for each orientation: (x, y) of pixel p[i] in a picture
// whose rows are stride bytes apart.
void PlaceRow(int orientation, const uint8_t* source, uint32_t r, uint32_t W, uint32_t H, uint8_t* pixels,
              size_t stride) {
    switch (orientation) {
        case 2:
        case 3: {
            uint8_t* row = pixels + size_t(orientation == 2 ? r : H - 1 - r) * stride;
            for (uint32_t i = 0; i < W; ++i) {
                row[i] = source[W - 1 - i];
            }
            break;
        }
        case 4:
            std::memcpy(pixels + size_t(H - 1 - r) * stride, source, W);
            break;
        default: {
            // Turned: the source row becomes a column, the picture W rows of H pixels.
            uint32_t column = orientation == 5 || orientation == 8 ? r : H - 1 - r;
            bool reversed = orientation == 7 || orientation == 8;
            for (uint32_t i = 0; i < W; ++i) {
                pixels[size_t(i) * stride + column] = source[reversed ? W - 1 - i : i];
            }
            break;
        }
    }
}

// The decoding of JpegRead after its file is in memory. Every variable that changes after setjmp and is
// looked at after the jump is volatile.
bool Decode(JpegDecoder* decoder, JpegPicture* picture, int64_t maxBytes, bool* tooLarge, bool* endedEarly) {
    uint8_t* volatile pixels = nullptr;
    uint8_t* volatile rowBuffer = nullptr;
    uint8_t* volatile inkRow = nullptr;
    if (setjmp(decoder->error.mark) != 0) {
        std::free(pixels);
        std::free(rowBuffer);
        std::free(inkRow);
        JpegDestroy(decoder);
        return false;
    }
    StartDecoder(decoder);
    jpeg_calc_output_dimensions(&decoder->cinfo);
    int orientation = JpegExifOrientation(decoder);
    bool turned = orientation >= 5;
    uint32_t W = decoder->cinfo.output_width;
    uint32_t H = decoder->cinfo.output_height;
    // Rows stay padded to 4 bytes, turned or not.
    int64_t rowLength = (int64_t(turned ? H : W) + 3) / 4 * 4;
    int64_t rows = turned ? W : H;
    // A size the file's bytes cannot code is damage, refused before the rows are allocated.
    if (!JpegSizeFitsFile(decoder)) {
        JpegDestroy(decoder);
        return false;
    }
    if (W == 0 || H == 0 || rowLength * rows > maxBytes || rowLength * rows > kSpriteMaxPixelBytes) {
        *tooLarge = W != 0 && H != 0;
        JpegDestroy(decoder);
        return false;
    }
    size_t size = static_cast<size_t>(rowLength * rows);
    pixels = static_cast<uint8_t*>(std::malloc(size));
    if (orientation >= 2) {
        rowBuffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>((int64_t(W) + 3) / 4 * 4)));
    }
    const bool inks = decoder->cinfo.out_color_space == JCS_CMYK;
    if (inks) {
        inkRow = static_cast<uint8_t*>(std::malloc(size_t(W) * 4));
    }
    if (pixels == nullptr || (orientation >= 2 && rowBuffer == nullptr) || (inks && inkRow == nullptr)) {
        std::free(pixels);
        std::free(rowBuffer);
        std::free(inkRow);
        JpegDestroy(decoder);
        return false;
    }
    // The columns that round a row up to 4 bytes are white, as is the paper around a page.
    std::memset(pixels, kWhite, size);
    jpeg_start_decompress(&decoder->cinfo);
    // A picture of several scans (progressive ones) is read whole by the start: an end of the data met
    // there leaves scans unread, and libjpeg makes their part up without a word.
    const bool scansMissing = decoder->source.endsSupplied > 0;
    size_t stride = static_cast<size_t>(rowLength);
    while (decoder->cinfo.output_scanline < decoder->cinfo.output_height) {
        uint32_t r = decoder->cinfo.output_scanline;
        Progress_SetValue(static_cast<int>((uint64_t(r) * 100) / H));
        uint8_t* const grey = orientation >= 2 ? rowBuffer : pixels + size_t(r) * stride;
        JSAMPROW target = inks ? inkRow : grey;
        if (jpeg_read_scanlines(&decoder->cinfo, &target, 1) != 1) {
            break;
        }
        if (inks) {
            InksToGrey(inkRow, W, decoder->cinfo.saw_Adobe_marker, grey);
        }
        if (orientation >= 2) {
            PlaceRow(orientation, rowBuffer, r, W, H, pixels, stride);
        }
    }
    *endedEarly = scansMissing || decoder->error.dataEndedEarly;
    jpeg_finish_decompress(&decoder->cinfo);
    std::free(rowBuffer);
    std::free(inkRow);
    JpegDestroy(decoder);
    picture->rowLength = static_cast<int32_t>(rowLength);
    picture->height = static_cast<int32_t>(rows);
    picture->stride = static_cast<int32_t>(rowLength);
    picture->reserved = 0;
    picture->pixels = pixels;
    picture->size = static_cast<int32_t>(size);
    return true;
}

}  // namespace

void JpegMemorySource(JpegDecoder* decoder, const uint8_t* data, size_t length) {
    JpegMemorySourceRecord* source = &decoder->source;
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
    source->data = data;
    std::memcpy(source->endOfImage, kEndOfImage, sizeof kEndOfImage);
    source->length = length;
    source->given = 0;
    source->startOfFile = 0;
    source->endsSupplied = 0;
    decoder->cinfo.src = &source->pub;
}

bool JpegReadHeader(JpegDecoder* decoder) {
    if (setjmp(decoder->error.mark) != 0) {
        JpegDestroy(decoder);
        return false;
    }
    StartDecoder(decoder);
    // Only the size is wanted: working out the output dimensions answers it without decoding a
    // progressive file whole, as starting the decompression would.
    jpeg_calc_output_dimensions(&decoder->cinfo);
    return true;
}

bool JpegSizeFitsFile(const JpegDecoder* decoder) {
    return int64_t(decoder->cinfo.image_width) * decoder->cinfo.image_height <=
           int64_t(decoder->length) * kPixelsPerFileByte;
}

void JpegDestroy(JpegDecoder* decoder) {
    if (decoder->created) {
        jpeg_destroy_decompress(&decoder->cinfo);
        decoder->created = false;
    }
}

int JpegExifOrientation(JpegDecoder* decoder) {
    jpeg_saved_marker_ptr exif = nullptr;
    for (jpeg_saved_marker_ptr marker = decoder->cinfo.marker_list; marker != nullptr;
         marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= sizeof kExifSignature &&
            std::memcmp(marker->data, kExifSignature, sizeof kExifSignature) == 0) {
            exif = marker;
        }
    }
    if (exif == nullptr || exif->data_length < kExifMinimumBytes) {
        return 0;
    }
    const uint8_t* data = exif->data;
    uint64_t length = exif->data_length;
    unsigned k = 0;
    bool bigEndian = false;
    for (unsigned at = 1; at <= kLastHeaderOffset && k == 0; ++at) {
        if (data[at] == 0x49 && data[at + 1] == 0x49 && data[at + 2] == 0x2A && data[at + 3] == 0x00) {
            k = at;
        } else if (data[at] == 0x4D && data[at + 1] == 0x4D && data[at + 2] == 0x00 && data[at + 3] == 0x2A) {
            k = at;
            bigEndian = true;
        }
    }
    if (k == 0) {
        return 0;
    }
    // The offset is the file's own 32-bit number: the sums are made in 64 bits so none can wrap.
    uint64_t f = Get32(data + k + 4, bigEndian);
    if (k + f + 2 > length) {
        return 0;
    }
    uint64_t n = Get16(data + k + f, bigEndian);
    if (n == 0 || k + f + 2 + kIfdEntryBytes * n > length) {
        return 0;
    }
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t* entry = data + k + f + 2 + kIfdEntryBytes * i;
        if (Get16(entry, bigEndian) != kOrientationTag) {
            continue;
        }
        if (Get32(entry + 4, bigEndian) != 1 || Get16(entry + 2, bigEndian) != kShortType) {
            return 0;
        }
        unsigned value = Get16(entry + 8, bigEndian);
        return value <= kLargestOrientation ? static_cast<int>(value) : 0;
    }
    return 0;
}

bool JpegRead_Limited(const char16_t* path, JpegPicture* picture, int64_t maxBytes, bool* tooLarge,
                      bool* endedEarly) {
    *tooLarge = false;
    *endedEarly = false;
    FILE* file = File_Open(path, kFileRead, false, 0);
    if (file == nullptr) {
        return false;
    }
    long length = File_ReadExtent(file);
    if (length <= 0 || length > INT32_MAX) {
        File_Close(file);
        return false;
    }
    uint8_t* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    bool read = data != nullptr && File_ReadBytes(file, data, static_cast<int>(length)) == 0;
    File_Close(file);
    JpegDecoder* decoder = read ? static_cast<JpegDecoder*>(std::calloc(1, sizeof(JpegDecoder))) : nullptr;
    bool decoded = false;
    if (decoder != nullptr) {
        decoder->data = data;
        decoder->length = static_cast<size_t>(length);
        decoded = Decode(decoder, picture, maxBytes, tooLarge, endedEarly);
        std::free(decoder);
    }
    std::free(data);
    return decoded;
}

bool JpegRead(const char16_t* path, JpegPicture* picture) {
    bool tooLarge = false;
    bool endedEarly = false;
    return JpegRead_Limited(path, picture, kSpriteMaxPixelBytes, &tooLarge, &endedEarly);
}
