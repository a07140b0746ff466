// Every transform is one rule for where a destination pixel takes its ink from; the rules are written
// out as small functions of (x, y) and run by one loop over the work block.
#include "recognition/templates/bitmap_transforms.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "recognition/templates/grid_sampling.h"

namespace {

constexpr int32_t kHeadBytes = 8;
constexpr int32_t kVariants = 8;
constexpr int32_t kMostLevel = 15;

template <typename Rule>
void Transform(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height, Rule rule) {
    if (image == nullptr || work == nullptr || *image == nullptr || *work == nullptr || rowBytes <= 0 ||
        width <= 0 || height <= 0 || width > rowBytes * 8) {
        return;
    }
    const uint8_t* source = *image;
    uint8_t* target = *work;
    std::memset(target, 0, size_t(rowBytes) * size_t(height));
    auto at = [&](int32_t x, int32_t y, int fallback) {
        return Bitmap_TestBit(source, rowBytes, x, y, width, height, fallback) != 0;
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (rule(at, x, y)) {
                target[size_t(y) * size_t(rowBytes) + size_t(x / 8)] |= uint8_t(1 << (x % 8));
            }
        }
    }
    std::swap(*image, *work);
}

}  // namespace

void Bitmap_Thicken(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height) {
    Transform(image, work, rowBytes, width, height, [](auto at, int32_t x, int32_t y) {
        return at(x, y, 0) || at(x - 1, y, 0) || at(x, y - 1, 0);
    });
}

void Bitmap_Erode(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height) {
    Transform(image, work, rowBytes, width, height, [](auto at, int32_t x, int32_t y) {
        return at(x, y, 1) && at(x + 1, y, 1) && at(x, y + 1, 1);
    });
}

void Bitmap_SlantForward(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height) {
    Transform(image, work, rowBytes, width, height, [width, height](auto at, int32_t x, int32_t y) {
        const int32_t s = int32_t(double(height - y - 1) / height * width / 5);
        return at(x - s, y, 0);
    });
}

void Bitmap_TiltUp(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height) {
    Transform(image, work, rowBytes, width, height, [width, height](auto at, int32_t x, int32_t y) {
        const int32_t t = int32_t(double(width - 1 - x) / width * height / 5);
        return at(x, y + t, 0);
    });
}

void Bitmap_TiltDown(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height) {
    Transform(image, work, rowBytes, width, height, [width, height](auto at, int32_t x, int32_t y) {
        const int32_t t = int32_t(double(width - 1 - x) / width * height / 5);
        return at(x, y - t, 0);
    });
}

void Bitmap_ShiftRightUp(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height) {
    Transform(image, work, rowBytes, width, height, [width, height](auto at, int32_t x, int32_t y) {
        return at(x - width / 8, y + height / 8, 0);
    });
}

void Bitmap_ShiftRightDown(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height) {
    Transform(image, work, rowBytes, width, height, [width, height](auto at, int32_t x, int32_t y) {
        return at(x - width / 8, y - height / 8, 0);
    });
}

void Bitmap_SqueezeWidth(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height) {
    Transform(image, work, rowBytes, width, height,
              [width](auto at, int32_t x, int32_t y) { return at(x * 10 / 8 - width / 8, y, 0); });
}

void Bitmap_StretchWidth(uint8_t** image, uint8_t** work, int32_t rowBytes, int32_t width, int32_t height) {
    Transform(image, work, rowBytes, width, height,
              [width](auto at, int32_t x, int32_t y) { return at(width / 8 + x * 6 / 8, y, 0); });
}

int32_t TemplateRecord_Size(int32_t columns, int32_t rows) {
    return columns * rows / 2 + kHeadBytes;
}

void TemplateRecord_MakeVariants(const uint8_t* bitmap, int32_t width, int32_t height, int32_t rowWords,
                                 int32_t columns, int32_t rows, int32_t columnPositions, int32_t rowPositions,
                                 int32_t columnStep, int32_t rowStep, uint8_t* out) {
    if (bitmap == nullptr || out == nullptr || columns <= 0 || rows <= 0 || width <= 0 || height <= 0) {
        return;
    }
    struct Variant {
        int32_t rowOffset, columnOffset;
        bool paper;
    };
    const Variant variants[kVariants] = {
        {0, 0, false},
        {height / 16, -(width / 16), false},
        {-(height / 16), -(width / 16), false},
        {height / 8, 0, false},
        {-(height / 8), 0, false},
        {-(height / 8), 0, false},
        {-(height / 8), 0, false},
        {-(height / 8), 0, true},
    };
    const int32_t rowBytes = 4 * (rowWords + 1);
    const int32_t size = TemplateRecord_Size(columns, rows);
    const int32_t cstep = std::max(columnStep, 1);
    const int32_t rstep = std::max(rowStep, 1);
    for (int32_t v = 0; v < kVariants; ++v) {
        uint8_t* record = out + v * size;
        if (v > 0) {
            std::memcpy(record, out, kHeadBytes);
        }
        std::memset(record + kHeadBytes, 0, size_t(size - kHeadBytes));
        for (int32_t i = 0; i < columns * rows; ++i) {
            const int32_t c = i % columns;
            const int32_t r = i / columns;
            int32_t count = 0;
            for (int32_t kr = r * rowPositions; rowPositions > 0 && kr < (r + 1) * rowPositions;
                 kr += rstep) {
                const int32_t y = Sampling_Offset(height, kr) + variants[v].rowOffset;
                for (int32_t kc = c * columnPositions; columnPositions > 0 && kc < (c + 1) * columnPositions;
                     kc += cstep) {
                    const int32_t x = Sampling_Offset(width, kc) + variants[v].columnOffset;
                    const int bit = Bitmap_TestBit(bitmap, rowBytes, x, y, width, height, -1);
                    if (bit >= 0 && (bit == 1) != variants[v].paper) {
                        ++count;
                    }
                }
            }
            const uint8_t level = uint8_t(std::min(count, kMostLevel));
            uint8_t& byte = record[kHeadBytes + i / 2];
            byte = i % 2 == 0 ? uint8_t((byte & 0xF0) | level) : uint8_t((byte & 0x0F) | (level << 4));
        }
    }
}
