// The body shared by the TIFF, JPEG and BMP targets: the input loaded as the open commands load a picture
// (measured first, then loaded into an area of the measured size), and as the page store loads a plain
// page image (into an area of the file's length), with and without colour.
#pragma once

#include <cstdlib>
#include <string>

#include "documents/pictures/sprite_area.h"
#include "tools/fuzz/fuzz_support.h"

namespace fuzz {

inline void LoadInto(int64_t capacity, const std::u16string& path, uint8_t colour) {
    if (capacity < kSpritePixelOffset || capacity > INT32_MAX) {
        return;
    }
    auto* area = static_cast<sprite_areainfo*>(std::malloc(static_cast<size_t>(capacity)));
    if (area == nullptr) {
        return;
    }
    area->size = static_cast<int32_t>(capacity);
    Sprite_Load(area, path.c_str(), colour);
    std::free(area);
}

inline void FuzzPicture(const char* extension, const uint8_t* data, size_t size) {
    Prepare();
    TiffPageIndex = 0;
    const std::u16string path = WriteInput(TempPath(std::string("input") + extension), data, size);
    int32_t bytes = 0, width = 0, height = 0, mode = 0, resolution = 0;
    if (Sprite_PreLoad(path.c_str(), &bytes, &width, &height, &mode, &resolution, 0) == nullptr) {
        LoadInto(int64_t(bytes) + 8, path, 0);
    }
    Sprite_PreLoad(path.c_str(), &bytes, &width, &height, &mode, &resolution, 1);
    LoadInto(int64_t(size) + 1024, path, 1);
}

}  // namespace fuzz
