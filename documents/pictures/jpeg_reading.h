// JPEG files as 8-bit grey pictures, turned upright by the orientation that a camera recorded in the
// file's Exif block. Decoding is libjpeg's, from the whole file held in memory; its fatal errors come back
// here (never ending the process) and make the read fail.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

struct JpegPicture {
    int32_t rowLength;  // bytes a row: the output width rounded up to a multiple of 4
    int32_t height;     // rows
    int32_t stride;     // the same as rowLength
    int32_t reserved;   // 0
    uint8_t* pixels;    // malloc'd; the caller frees it with free
    int32_t size;       // rowLength x height
};

// libjpeg's source manager over a buffer holding the whole file; once the data is used up it hands out
// an end-of-image marker, so a truncated file still decodes to its full size.
struct JpegMemorySourceRecord {
    jpeg_source_mgr pub;
    const uint8_t* data;
    uint8_t endOfImage[2];
    size_t length;
    size_t given;
    int startOfFile;
    int endsSupplied;  // end-of-image markers handed out because the data was used up
};

// The error manager: libjpeg's standard one, with the fatal exit jumping back to the caller's mark and
// the messages kept quiet.
struct JpegErrorRecord {
    jpeg_error_mgr pub;
    jmp_buf mark;
    // libjpeg warned that the coded data ended before the picture did (its "premature end of data").
    bool dataEndedEarly;
};

// One decoder over one file buffer (which the caller owns).
struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegErrorRecord error;
    JpegMemorySourceRecord source;
    const uint8_t* data;
    size_t length;
    bool created;
};

// Reads the file into a new grey picture; false when it does not open, is empty, cannot be decoded or
// memory runs out (everything taken is released). Shows the progress in the progress window's bar.
bool JpegRead(const char16_t* path, JpegPicture* picture);
// Creates the decoder over decoder->data / decoder->length (the decoder record zeroed first), reads the
// header and works out the output size; false (with the decoder released) on a fatal error. The caller
// reads cinfo.image_width and image_height, may ask JpegExifOrientation, then calls JpegDestroy. Any
// further libjpeg call needs a setjmp of the caller's own in decoder->error.mark.
bool JpegReadHeader(JpegDecoder* decoder);
void JpegDestroy(JpegDecoder* decoder);
// 0 (none) or 1 to 8, from the last Exif APP1 marker of a decoder whose header has been read.
int JpegExifOrientation(JpegDecoder* decoder);
void JpegMemorySource(JpegDecoder* decoder, const uint8_t* data, size_t length);
