// A clean one-bit page as a scanner gives it back: grey ink on grey paper, the page turned a little about
// its centre (bilinear), blurred by [1 2 1] both ways, which thickens every stroke once the program has
// chosen its threshold, and, when asked, noisy. The grey plane can be written as the 8-bit TIFF a scanner
// writes, for the program to open as it opens any scan.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/benchmark_support/one_bit_page.h"

struct ScanLook {
    double turnDegrees = 0.5;
    int ink = 40;
    int paper = 225;
    int noise = 8;  // uniform noise of +-noise grey levels, a scanner's grain
    uint32_t seed = 2024;
};

// The page's grey levels, row after row, width bytes a row.
inline std::vector<uint8_t> ScannedGrey(const OneBitPage& page, const ScanLook& look) {
    auto ink = [&page](int x, int y) {
        if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
            return false;
        }
        return ((page.rows[size_t(y) * page.rowBytes + size_t(x / 8)] >> (x % 8)) & 1) != 0;
    };
    const double turn = look.turnDegrees * M_PI / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    const double cx = page.width / 2.0, cy = page.height / 2.0;
    std::vector<int> grey(size_t(page.width) * page.height);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const double u = c * (x - cx) + s * (y - cy) + cx;
            const double v = -s * (x - cx) + c * (y - cy) + cy;
            const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
            const double fx = u - x0, fy = v - y0;
            const double inkShare = (1 - fx) * (1 - fy) * ink(x0, y0) + fx * (1 - fy) * ink(x0 + 1, y0) +
                                    (1 - fx) * fy * ink(x0, y0 + 1) + fx * fy * ink(x0 + 1, y0 + 1);
            grey[size_t(y) * page.width + x] = int(look.paper - inkShare * (look.paper - look.ink));
        }
    }
    std::vector<uint8_t> out(grey.size());
    std::mt19937 random(look.seed);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            int sum = 0, weight = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = std::clamp(x + dx, 0, page.width - 1),
                              yy = std::clamp(y + dy, 0, page.height - 1);
                    const int w = (2 - std::abs(dx)) * (2 - std::abs(dy));
                    sum += w * grey[size_t(yy) * page.width + xx];
                    weight += w;
                }
            }
            const int noise = look.noise > 0 ? int(random() % uint32_t(2 * look.noise + 1)) - look.noise : 0;
            out[size_t(y) * page.width + x] = uint8_t(std::clamp(sum / weight + noise, 0, 255));
        }
    }
    return out;
}

// The grey plane as an 8-bit TIFF, black zero, at 300 dots per inch; whether it was written.
inline bool WriteGreyTiff(const std::vector<uint8_t>& grey, int32_t width, int32_t height,
                          const std::string& path) {
    if (width <= 0 || height <= 0 || grey.size() < size_t(width) * height) {
        return false;
    }
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) {
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f);
    bool ok = true;
    for (int32_t y = 0; y < height && ok; ++y) {
        ok = TIFFWriteScanline(tiff, const_cast<uint8_t*>(grey.data() + size_t(y) * width), uint32_t(y)) == 1;
    }
    TIFFClose(tiff);
    return ok;
}
