// The one-bit pages the tests give the program: TIFF at 300 dots per inch, G4 compressed, each page drawn
// by ink(x, y), or ink(x, y, page) where the pages differ.
#pragma once

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

struct BilevelTiffLayout {
    int pages = 1;
    const char* mode = "w";    // "wb" writes the big-endian form ("MM\0*")
    bool pageNumbers = false;  // each page marked as a page of the document, with its number and the count
};

template <typename Ink>
void WriteBilevelTiff(const std::string& path, uint32_t width, uint32_t height, Ink ink,
                      const BilevelTiffLayout& layout) {
    TIFF* tiff = TIFFOpen(path.c_str(), layout.mode);
    ASSERT_NE(tiff, nullptr);
    std::vector<uint8_t> row((width + 7) / 8);
    for (int page = 0; page < layout.pages; ++page) {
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
        if (layout.pageNumbers) {
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, layout.pages);
        }
        for (uint32_t y = 0; y < height; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (uint32_t x = 0; x < width; ++x) {
                bool set = false;
                if constexpr (std::is_invocable_v<Ink, uint32_t, uint32_t, int>) {
                    set = ink(x, y, page);
                } else {
                    set = ink(x, y);
                }
                if (set) {
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

template <typename Ink>
void WriteBilevelTiff(const std::string& path, uint32_t width, uint32_t height, Ink ink, int pages = 1) {
    WriteBilevelTiff(path, width, height, ink, BilevelTiffLayout{pages});
}
