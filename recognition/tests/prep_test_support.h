// A fixture for the page preparation tests: a fresh headless toolbox, the shipped message texts, the
// documents folder in a temporary folder of its own, the preparation state emptied before and after each
// test, and helpers that make pictures in sprite areas and read them back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/page_store/page_file_name.h"
#include "documents/pictures/sprite_area.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"
#include "platform/toolbox/headless_toolbox.h"
#include "recognition/page_image_holder.h"
#include "recognition/page_pixels.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"
#include "shell/scan_settings.h"

namespace prep_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessarelle-prep-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::u16string U16(const std::string& utf8) {
    std::u16string text;
    Path_FromFileSystem(utf8, &text);
    return text;
}

inline void EmptyState() {
    Mem_Free(&LoadedImage);
    Mem_Free(&PageSpriteArea);
    Mem_Free(&ShownGreyCopy);
    ShownPageImage = PageImageHolder{&PageSpriteArea, &ShownGreyCopy};
    ScanPreviewActive = 0;
    ScanPreviewArea = LongRect{-1, -1, -1, -1};
    ReadingSettings = ReadingSettingsRecord{};
    ScanSettings = ScanSettingsRecord{};
    RecogState = RecogStateRecord{};
    PageFileName[0] = 0;
}

class PrepTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto toolbox = std::make_unique<HeadlessToolbox>();
        toolbox_ = toolbox.get();
        Toolbox_Install(std::move(toolbox));
        setenv("LANG", "C.UTF-8", 1);
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        Roots_SetDataHome(home_.path());
        File_InitFolders();
        StringResources_Reset();
        EmptyState();
    }
    void TearDown() override {
        EmptyState();
        Toolbox_Install(nullptr);
        Roots_SetResources("");
        Roots_SetDataHome("");
        File_InitFolders();
        StringResources_Reset();
    }
    HeadlessToolbox& Headless() { return *toolbox_; }
    const std::string& Home() const { return home_.path(); }
    // The keys of the alerts shown so far, in order.
    std::vector<std::string> AlertKeys() {
        std::vector<std::string> keys;
        for (const HeadlessLogEntry& entry : Headless().Log()) {
            keys.push_back(entry.key);
        }
        return keys;
    }

private:
    HeadlessToolbox* toolbox_ = nullptr;
    TempFolder home_;
};

// Makes a cleared sprite of that size and mode in a new area held by anchor (freeing what it held).
inline PixelPlane MakeArea(void** anchor, int32_t width, int32_t height, int32_t mode,
                           int32_t resolution = 300) {
    const int bits = mode == kSpriteMode1Bit ? 1 : mode == kSpriteMode4Bit ? 4 : 8;
    const int64_t row = ((int64_t(width) * bits + 31) / 32) * 4;
    const int64_t bytes = row * height + 64;
    EXPECT_TRUE(Mem_Alloc(anchor, long(bytes)));
    auto* area = static_cast<sprite_areainfo*>(*anchor);
    area->size = int32_t(bytes);
    area->number = 1;
    area->sproff = 16;
    area->freeoff = 16;
    EXPECT_EQ(Sprite_Create(area, "scanned", width, height, mode), nullptr);
    PixelPlane plane;
    EXPECT_TRUE(Plane_OfArea(anchor, resolution, &plane));
    return plane;
}

// The picture in LoadedImage, described in the shown page's holder as the open command leaves it.
inline PixelPlane LoadPicture(int32_t width, int32_t height, int32_t mode, int32_t resolution = 300) {
    PixelPlane plane = MakeArea(&LoadedImage, width, height, mode, resolution);
    PageImageHolder_Refresh(&ShownPageImage, &LoadedImage);
    ShownPageImage.resolution = resolution;
    ScanSettings.resolution = resolution;
    return plane;
}

// The page sprite of the shown page, as a plane.
inline PixelPlane PagePlane() {
    PixelPlane plane;
    Plane_OfArea(ShownPageImage.pageSprite, ShownPageImage.resolution, &plane);
    return plane;
}

// A one-bit page of that size in the page sprite, described in the holder.
inline PixelPlane MakePage(int32_t width, int32_t height, int32_t resolution = 300) {
    PixelPlane plane = MakeArea(ShownPageImage.pageSprite, width, height, kSpriteMode1Bit, resolution);
    PageImageHolder_Refresh(&ShownPageImage, ShownPageImage.pageSprite);
    ShownPageImage.resolution = resolution;
    return plane;
}

inline void Fill(const PixelPlane& p, const std::function<bool(int32_t, int32_t)>& ink) {
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            if (p.bits == 1) {
                ink(x, y) ? p.SetBit(x, y) : p.ClearBit(x, y);
            } else if (p.bits == 4) {
                uint8_t& byte = p.Row(y)[x / 2];
                const int level = ink(x, y) ? 0 : 15;
                byte = uint8_t(x % 2 == 0 ? (byte & 0x0F) | (level << 4) : (byte & 0xF0) | level);
            } else {
                p.Row(y)[x] = ink(x, y) ? 0 : 255;
            }
        }
    }
}

inline int64_t InkCount(const PixelPlane& p) {
    int64_t n = 0;
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            n += p.Bit(x, y);
        }
    }
    return n;
}

// The pixels of a plane as one text a row ("#" ink, "." paper), for comparing whole pictures.
inline std::vector<std::string> Pixels(const PixelPlane& p) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < p.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < p.width; ++x) {
            row.push_back(p.Bit(x, y) ? '#' : '.');
        }
        rows.push_back(row);
    }
    return rows;
}

// Ink on a line through (0, y0) at the given angle (degrees, positive running down to the right),
// thickness pixels thick.
inline bool OnSlantedLine(int32_t x, int32_t y, double y0, double degrees, double thickness) {
    const double yLine = y0 + x * std::tan(degrees * M_PI / 180.0);
    return y >= yLine && y < yLine + thickness;
}

// A page of staves: groups of five lines `gap` apart, every `system` pixels, at the given angle, with a
// few note-like blobs so that not every dark pixel lies on a line.
inline bool StavePage(int32_t x, int32_t y, double degrees, int32_t gap = 20, int32_t system = 260,
                      int32_t margin = 120, int32_t thickness = 3) {
    const double along = y - x * std::tan(degrees * M_PI / 180.0);
    if (along < margin) {
        return false;
    }
    const double inSystem = std::fmod(along - margin, double(system));
    for (int line = 0; line < 5; ++line) {
        if (inSystem >= line * gap && inSystem < line * gap + thickness) {
            return true;
        }
    }
    // Noteheads: small filled squares between the lines every 90 pixels.
    const int32_t column = x % 90;
    return inSystem >= 25 && inSystem < 37 && column >= 40 && column < 54;
}

// The rows at which long horizontal lines cross a window of columns [x0, x1): each run of rows more
// than three quarters dark there, by the row at its top.
inline std::vector<int32_t> LinesInWindow(const PixelPlane& p, int32_t x0, int32_t x1) {
    std::vector<int32_t> tops;
    bool inLine = false;
    for (int32_t y = 0; y < p.height; ++y) {
        int32_t dark = 0;
        for (int32_t x = x0; x < x1; ++x) {
            dark += p.bits == 1 ? p.Bit(x, y) : p.Level(x, y) < 128;
        }
        const bool line = dark * 4 > (x1 - x0) * 3;
        if (line && !inLine) {
            tops.push_back(y);
        }
        inLine = line;
    }
    return tops;
}

// The stave lines of a page in a window left of the middle and one near the right end.
inline std::pair<std::vector<int32_t>, std::vector<int32_t>> LinesLeftAndRight(const PixelPlane& p) {
    return {LinesInWindow(p, p.width * 27 / 100, p.width * 33 / 100),
            LinesInWindow(p, p.width * 82 / 100, p.width * 88 / 100)};
}

}  // namespace prep_test
