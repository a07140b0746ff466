// Grey JPEG files, and files in printing inks, made with libjpeg for the tests of the readers that take
// them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace picture_test {

// A JPEG of the given size whose pixels have components samples each, given in the input colour space
// and coded in the coded one; fill(y, row) puts the samples of row y. Without an Adobe marker a file in
// printing inks is written without the marker that libjpeg otherwise gives it.
inline std::string EncodeJpeg(int width, int height, int components, J_COLOR_SPACE input, J_COLOR_SPACE coded,
                              int quality, bool progressive, const std::function<void(int, JSAMPLE*)>& fill,
                              bool adobeMarker = true) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, coded);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (!adobeMarker) {
        cinfo.write_Adobe_marker = FALSE;
    }
    if (progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * static_cast<size_t>(components));
    for (int y = 0; y < height; ++y) {
        fill(y, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// A grey JPEG of the given size made with libjpeg, with pixel value(x, y).
inline std::string EncodeGrey(int width, int height, const std::function<int(int, int)>& value,
                              bool progressive = false) {
    return EncodeJpeg(width, height, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 90, progressive,
                      [&](int y, JSAMPLE* row) {
                          for (int x = 0; x < width; ++x) {
                              row[x] = static_cast<JSAMPLE>(value(x, y));
                          }
                      });
}

// A JPEG in printing inks of the given size, coded as CMYK or as YCCK, with the four values inks(x, y)
// stored as given. With the Adobe marker that libjpeg writes by default, readers take the values as
// inverted inks (255 is no ink), as Adobe's programs store them; without it, as the inks themselves.
inline std::string EncodeInks(int width, int height, J_COLOR_SPACE coded,
                              const std::function<std::array<int, 4>(int, int)>& inks,
                              bool adobeMarker = true) {
    return EncodeJpeg(
        width, height, 4, JCS_CMYK, coded, 100, false,
        [&](int y, JSAMPLE* row) {
            for (int x = 0; x < width; ++x) {
                const std::array<int, 4> v = inks(x, y);
                for (int c = 0; c < 4; ++c) {
                    row[size_t(x) * 4 + size_t(c)] = static_cast<JSAMPLE>(v[size_t(c)]);
                }
            }
        },
        adobeMarker);
}

}  // namespace picture_test
