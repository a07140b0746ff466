// Helpers for the page store's tests: a fresh documents folder in a temporary data home for each test, a
// headless toolbox whose log shows the message keys reported, the page store's state reset, 1-bit page
// pictures made on purpose, and damaged copies of a good file for the readers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "documents/page_store/scan_intake.h"
#include "documents/pictures/sprite_area.h"
#include "documents/score_document/score_pages.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"
#include "platform/toolbox/headless_toolbox.h"
#include "recognition/page_image_holder.h"
#include "score/staves/stave_services.h"
#include "score/streams/page_start_table.h"
#include "shell/scan_settings.h"

namespace page_store_test {

inline std::u16string U16(const std::string& utf8) {
    std::u16string text;
    Path_FromFileSystem(utf8, &text);
    return text;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian pieces for building files by hand.
inline void Put32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}
inline void Put16(std::string* out, uint16_t value) {
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>(value >> 8));
}
inline void Put16R(std::string* out, uint16_t value) {
    out->push_back(static_cast<char>(value >> 8));
    out->push_back(static_cast<char>(value & 0xFF));
}
inline uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

// Damaged copies of a good file: cut at many lengths, bytes changed, and 32-bit words set to values a
// reader must not trust (huge, negative, zero). Deterministic for a given seed.
inline std::vector<std::string> MutatedCopies(const std::string& good, unsigned seed, int changes) {
    std::vector<std::string> copies;
    const size_t step = good.size() > 64 ? good.size() / 64 : 1;
    for (size_t cut = 0; cut < good.size(); cut += step) {
        copies.push_back(good.substr(0, cut));
    }
    std::mt19937 random(seed);
    const uint32_t words[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0, 0x10000, 0xFFFF, 4097, 65};
    for (int i = 0; i < changes && !good.empty(); ++i) {
        std::string copy = good;
        const size_t at = random() % copy.size();
        if (i % 2 == 0 || copy.size() < 4) {
            copy[at] = static_cast<char>(random() & 0xFF);
        } else {
            const size_t word = at > copy.size() - 4 ? copy.size() - 4 : at;
            const uint32_t value = words[random() % (sizeof words / sizeof words[0])];
            for (int b = 0; b < 4; ++b) {
                copy[word + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
            }
        }
        copies.push_back(copy);
    }
    return copies;
}

// Resets every piece of page store state that a test may have changed.
inline void ResetPageStoreState() {
    PageTable.count = 0;
    PageTable.shown = -1;
    PageTable.current = -1;
    PageIndexRead = PageIndexReadState{};
    ReadQueue = ReadQueueRecord{};
    PageStoreServices = PageStoreServiceState{};
    ScanIntake = ScanIntakeRecord{};
    std::memset(&ScorePages, 0, sizeof ScorePages);
    PageStartTable.pageCount = 0;
    PageStartTable.currentPage = 0;
    ScorePageStaffTable.count = 0;
    MainPageBuffer.staveCount = 0;
    MainPageBuffer.itemCount = 0;
    MainPageBuffer.storeIndex = -1;
    MainPageBuffer.originX = MainPageBuffer.originY = 0;
    MainPageBuffer.resolution = 300;
    StaveServices.recognitionActive = false;
    Mem_Free(&PageSpriteArea);
    Mem_Free(&ShownGreyCopy);
    Mem_Free(&LoadedImage);
    MainPageBuffer.picture = PagePicture{};
    ScanPreviewActive = 0;
    ImagePrepMark = 0;
    ImagePrepState = ImagePrepStateRecord{};
    ScanSettings.resolution = kDefaultScanResolution;
}

class PageStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessarelle-pages-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        auto toolbox = std::make_unique<HeadlessToolbox>();
        toolbox_ = toolbox.get();
        Toolbox_Install(std::move(toolbox));
        Roots_SetDataHome(home_);
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        StringResources_Reset();
        File_InitFolders();
        MusicPages_Setup(false);
        ResetPageStoreState();
        // Identifiers in a known order, never the clock.
        nextStamp_ = 1000;
        PageStoreServices.timeStampNow = [] { return nextStamp_++; };
    }
    void TearDown() override {
        ResetPageStoreState();
        Toolbox_Install(nullptr);
        Roots_SetDataHome("");
        Roots_SetResources("");
        StringResources_Reset();
        File_InitFolders();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    std::string Store() const { return home_ + "/Quorvalen/MusicPages_v5/"; }
    std::string Home() const { return home_; }
    HeadlessToolbox& Headless() { return *toolbox_; }

    // True when an alert of that message key was shown since the last ClearLog.
    bool Reported(const std::string& key) const {
        for (const HeadlessLogEntry& entry : toolbox_->Log()) {
            if (entry.key == key) {
                return true;
            }
        }
        return false;
    }
    size_t AlertCount() const { return toolbox_->Log().size(); }

    // A 1-bit page picture in the page sprite area: width x height pixels, drawn by ink(x, y).
    template <typename Ink>
    static void MakePagePicture(int32_t width, int32_t height, Ink ink) {
        const int64_t rowBytes = ((width + 31) / 32) * 4;
        const long capacity = static_cast<long>(rowBytes * height + kSpritePixelOffset + 1024);
        Mem_Free(&PageSpriteArea);
        ASSERT_TRUE(Mem_Alloc(&PageSpriteArea, capacity));
        auto* area = static_cast<sprite_areainfo*>(PageSpriteArea);
        area->size = static_cast<int32_t>(capacity);
        area->sproff = kSpriteAreaHeaderBytes;
        ASSERT_EQ(Sprite_Create(area, "page", width, height, kSpriteMode1Bit), nullptr);
        uint8_t* rows = Sprite_Pixels(area);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (ink(x, y)) {
                    rows[y * rowBytes + x / 8] |= static_cast<uint8_t>(1 << (x % 8));
                }
            }
        }
        PageBuffer_AttachPicture(&MainPageBuffer, &PageSpriteArea);
    }

    // Appends a record by hand, as a handwriting document or an older index would hold it.
    static PageRecord& AddRecord(int16_t number, const std::u16string& name, int32_t id) {
        PageRecord& record = PageTable.records[PageTable.count++];
        std::memset(&record, 0, sizeof record);
        record.number = number;
        name.copy(record.name, kPageNameUnits - 1);
        record.id = id;
        record.resolution = 300;
        return record;
    }

    static inline uint32_t nextStamp_ = 1000;

private:
    std::string home_;
    HeadlessToolbox* toolbox_ = nullptr;
};

}  // namespace page_store_test
