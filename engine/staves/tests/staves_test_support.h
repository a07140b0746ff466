// Pages drawn for the staff finder's tests: staves of straight lines of a given gap and thickness, bar
// lines, stems; and the run of the whole staff pre-pass on such a page.
#pragma once

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/heap_arena.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "engine/tests/engine_test_support.h"

struct DrawnStave {
    int left;
    int right;  // exclusive
    int top;    // first row of the top line
    int lines = 5;
    int gap = 20;
    int thickness = 3;
};

inline void DrawStave(TestPicture& p, const DrawnStave& s) {
    for (int k = 0; k < s.lines; ++k) {
        for (int t = 0; t < s.thickness; ++t) {
            const int y = s.top + k * s.gap + t;
            for (int x = s.left; x < s.right; ++x) {
                if (y >= 0 && y < p.height && x >= 0 && x < p.width) {
                    p.Set(y, x);
                }
            }
        }
    }
}

inline void DrawVertical(TestPicture& p, int x, int y0, int y1, int width = 2) {
    for (int y = y0; y < y1; ++y) {
        for (int dx = 0; dx < width; ++dx) {
            if (y >= 0 && y < p.height && x + dx >= 0 && x + dx < p.width) {
                p.Set(y, x + dx);
            }
        }
    }
}

// Loads the picture and runs the full pre-pass; the engine is released by the fixture.
inline int RunPrepass(const TestPicture& p, EngineProgressFn progress = nullptr,
                      EnginePollFn poll = nullptr) {
    EngineInit();
    EXPECT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    return EngineFindStaves(progress, poll);
}

// A readable account of the table, for failure messages.
inline std::string DescribeStaves() {
    std::string out;
    for (int i = 0; i < Findstav_Count(); ++i) {
        out += "stave " + std::to_string(i) + ": lines " + std::to_string(Findstav_NumLines(i)) + " left " +
               std::to_string(Findstav_Left(i)) + " right " + std::to_string(Findstav_Right(i)) + " top " +
               std::to_string(Findstav_TopLineY(i, (Findstav_Left(i) + Findstav_Right(i)) / 2)) +
               " spacing " + std::to_string(Findstav_Spacing(i)) + " group " +
               std::to_string(Findstav_Group(i)) + "\n";
    }
    return out;
}

// A one-bit TIFF page as the engine takes it: rows of (width + 31) / 32 words, pixel x in bit x % 8 of
// byte x / 8, 1 ink.
inline bool LoadTiffPage(const std::string& path, TestPicture* picture) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        return false;
    }
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, photometric = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    if (bits != 1) {
        TIFFClose(tiff);
        return false;
    }
    *picture = TestPicture(int(w), int(h));
    std::vector<uint8_t> line(TIFFScanlineSize(tiff));
    const int rowBytes = TestPicture::RowBytes(int(w));
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y) < 0) {
            TIFFClose(tiff);
            return false;
        }
        for (size_t b = 0; b < line.size() && int(b) < rowBytes; ++b) {
            uint8_t v = photometric == PHOTOMETRIC_MINISWHITE ? line[b] : uint8_t(~line[b]);
            // The file keeps the leftmost pixel in the high bit, the engine in the low bit.
            v = uint8_t((v * 0x0202020202ULL & 0x010884422010ULL) % 1023);
            picture->bytes[size_t(y) * rowBytes + b] = v;
        }
        // Pixels beyond the width in the last byte stay paper.
        for (int x = int(w); x < rowBytes * 8; ++x) {
            picture->bytes[size_t(y) * rowBytes + x / 8] &= uint8_t(~(1u << (x % 8)));
        }
    }
    TIFFClose(tiff);
    return true;
}

class StavesTest : public ::testing::Test {
protected:
    void TearDown() override { EngineFreeAll(true); }
};
