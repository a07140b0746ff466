// The one-bit pages the program tests give the program: TIFF at 300 dots per inch, G4 compressed, each
// page drawn by ink(x, y).
#pragma once

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Builds each page row by row: ink is asked about every pixel, the answers are packed eight to a
// byte, and libtiff compresses the rows into a single strip. Since ink gets no page number, an ink
// that depends on x and y alone draws the same picture on all pages.
template <typename Ink>
void WriteBilevelTiff(const std::string& path, uint32_t width, uint32_t height, Ink ink, int pages = 1) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    // Rounded up to whole bytes: a width of 10 needs 2.
    std::vector<uint8_t> row((width + 7) / 8);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        for (uint32_t y = 0; y < height; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (uint32_t x = 0; x < width; ++x) {
                if (ink(x, y)) {
                    // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
        // Closes this page's directory; the next one starts without these tags, so the loop sets
        // them again.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}
