// Text-line pictures drawn from text for the text reader's tests: '#' is ink, anything else white.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/page/one_bit_page_image.h"

struct LinePicture {
    std::vector<uint8_t> block;
    int width = 0;
    int height = 0;

    explicit LinePicture(const std::vector<std::string>& rows)
        : width(rows.empty() ? 0 : static_cast<int>(rows[0].size())), height(static_cast<int>(rows.size())) {
        block.resize(static_cast<size_t>(Onebpp_BlockSize(width, height)));
        Onebpp_InitHeader(block.data(), width, height, "textline");
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (rows[y][x] == '#') {
                    Onebpp_SetPixel(block.data(), y, x, true);
                }
            }
        }
    }
};

// Rows of a picture with a solid block of ink for each (left, top, right, bottom) box.
inline std::vector<std::string> Boxes(int width, int height, const std::vector<std::vector<int>>& boxes) {
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (const auto& b : boxes) {
        for (int y = b[1]; y < b[3]; ++y) {
            for (int x = b[0]; x < b[2]; ++x) {
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
            }
        }
    }
    return rows;
}
