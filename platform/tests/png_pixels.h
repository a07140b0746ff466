// Pixels of a PNG file as an outside reader sees them: ImageMagick's convert turns the file into raw
// 8-bit RGB and identify gives its size. For the tests of what the program writes as PNG.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top first, three bytes a pixel
    bool ok = false;

    const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
    bool Is(int x, int y, uint8_t r, uint8_t g, uint8_t b) const {
        const uint8_t* p = At(x, y);
        return p[0] == r && p[1] == g && p[2] == b;
    }
};

// The file read by ImageMagick; ok is false when either program fails or the sizes disagree.
inline PngPixels Png_ReadWithImageMagick(const std::string& png, const std::string& scratch) {
    PngPixels out;
    const std::string size = scratch + ".size", raw = scratch + ".rgb";
    if (Process_Wait(Process_Start({"/usr/bin/identify", "-format", "%w %h", png}, {}, size)) != 0 ||
        Process_Wait(Process_Start({"/usr/bin/convert", png, "-depth", "8", "rgb:" + raw}, {})) != 0) {
        return out;
    }
    std::ifstream sizes(size);
    sizes >> out.width >> out.height;
    std::ifstream bytes(raw, std::ios::binary);
    out.rgb.assign(std::istreambuf_iterator<char>(bytes), std::istreambuf_iterator<char>());
    out.ok = out.width > 0 && out.height > 0 && out.rgb.size() == size_t(out.width) * out.height * 3;
    return out;
}
