// A rendered page for the benchmarks: a one-bit TIFF read once into the engine's form (pixel x in bit
// x % 8 of byte x / 8, 1 ink, rows of whole 32-bit words) and into a PBM file's bytes, so that our code and
// the outside reference program work on the same pixels.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct OneBitPage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> pbm;
};

// An empty page (width 0) when the file cannot be read.
inline OneBitPage ReadOneBitTiff(const std::string& path) {
    OneBitPage p;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        return p;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    p.width = int32_t(w);
    p.height = int32_t(h);
    p.rowBytes = int32_t((w + 31) / 32 * 4);
    const size_t fileRowBytes = (w + 7) / 8;
    p.rows.assign(size_t(p.rowBytes) * h, 0);
    const std::string header = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    p.pbm.assign(header.begin(), header.end());
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tiff)));
    for (uint32_t y = 0; y < h; ++y) {
        TIFFReadScanline(tiff, line.data(), y);  // min-is-white: a set bit is ink, leftmost high
        p.pbm.insert(p.pbm.end(), line.begin(), line.begin() + fileRowBytes);
        for (size_t b = 0; b < fileRowBytes; ++b) {
            // The byte's bits reversed: leftmost pixel into the lowest bit.
            p.rows[y * size_t(p.rowBytes) + b] =
                uint8_t((line[b] * 0x0202020202ULL & 0x010884422010ULL) % 1023);
        }
    }
    TIFFClose(tiff);
    return p;
}

inline bool WritePbm(const OneBitPage& page, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(page.pbm.data()), std::streamsize(page.pbm.size()));
    return bool(out);
}
