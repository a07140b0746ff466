// Shared pieces of the text pass's tests: a page to draw on in the recognition's one-bit form, a data
// folder of the OCR kit's own with chosen languages in it, and the state every test starts from.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/paths.h"
#include "platform/roots/roots.h"
#include "recognition/ocr/ocr_languages.h"
#include "recognition/ocr/tests/erase_stave_lines.h"
#include "recognition/ocr/text_char_finding.h"
#include "recognition/page_image_holder.h"
#include "recognition/reading/ink_objects.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"

namespace ocr_test {

namespace fs = std::filesystem;

inline const fs::path kInstalledData = "/usr/share/tesseract-ocr/5/tessdata";

// A page as the recognition holds it: rows of whole 32-bit words, pixel x in bit x % 8 of byte x / 8.
struct Page {
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    std::vector<uint8_t> bytes;
    Page(int32_t w, int32_t h)
        : width(w), height(h), rowBytes((w + 31) / 32 * 4), bytes(size_t(rowBytes) * h) {}
    int32_t WordsMinus1() const { return rowBytes / 4 - 1; }
    void Set(int32_t x, int32_t y) { bytes[size_t(y) * rowBytes + x / 8] |= uint8_t(1u << (x % 8)); }
    bool Get(int32_t x, int32_t y) const { return (bytes[size_t(y) * rowBytes + x / 8] >> (x % 8)) & 1; }
    void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                Set(x, y);
    }
    // A five-line stave with a gap of 20 pixels and lines 2 pixels thick.
    void Stave(int32_t left, int32_t right, int32_t top) {
        for (int k = 0; k < 5; ++k)
            Fill(left, top + 20 * k, right, top + 20 * k + 2);
    }
};

inline StaveRecord StaveAt(int32_t left, int32_t right, int32_t top, int16_t system = 0) {
    StaveRecord s{};
    s.leftX = int16_t(left);
    s.rightX = int16_t(right);
    s.topY = int16_t(top);
    s.bottomY = int16_t(top + 80);
    s.lines = 5;
    s.system = system;
    s.middleX = int16_t((left + right) / 2);
    s.middleY = int16_t(top);
    s.rightY = int16_t(top);
    s.linkA = s.linkB = -1;
    return s;
}

// A folder of the kit's language data holding the named Tesseract languages (links to the installed
// files), set as the kit's data folder for the test's lifetime.
class DataFolder {
public:
    explicit DataFolder(const std::vector<std::string>& languages) {
        std::string pattern = (fs::temp_directory_path() / "tessarelle-ocr-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
        for (const std::string& l : languages) {
            fs::create_symlink(kInstalledData / (l + ".traineddata"), fs::path(path_) / (l + ".traineddata"));
        }
        const char* old = getenv("TESSDATA_PREFIX");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("TESSDATA_PREFIX", path_.c_str(), 1);
    }
    ~DataFolder() {
        if (had_)
            setenv("TESSDATA_PREFIX", old_.c_str(), 1);
        else
            unsetenv("TESSDATA_PREFIX");
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string old_;
    bool had_ = false;
};

inline int g_progressSteps = 0;
inline void CountProgress(int) {
    ++g_progressSteps;
}
inline int NeverCancel(int) {
    return 1;
}

// The state of a page being read at 300 dots per inch, with the tracer's table loaded.
class OcrTest : public ::testing::Test {
protected:
    void SetUp() override {
        Roots_SetResources((fs::path(TESSARELLE_SOURCE_DIR) / "resources").string());
        ASSERT_TRUE(OutlineStepTable_Load());
        ReadingSettings = ReadingSettingsRecord{};
        RecogState = RecogStateRecord{};
        TextPassServices = TextPassServiceState{};
        TextPassServices.postProgress = CountProgress;
        TextPassServices.pollUserCancel = NeverCancel;
        g_progressSteps = 0;
        saved_ = RecogPageImage;
        SetPage(2480, 3508, 300);
    }
    void TearDown() override {
        CharBoxList_Free();
        TextPassServices = TextPassServiceState{};
        RecogPageImage = saved_;
        ReadingSettings = ReadingSettingsRecord{};
        Roots_SetResources("");
    }
    PageImageHolder saved_;
    static void SetPage(int32_t width, int32_t height, int32_t dpi) {
        RecogPageImage.width = width;
        RecogPageImage.height = height;
        RecogPageImage.resolution = dpi;
    }
};

}  // namespace ocr_test
