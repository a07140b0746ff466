// Helpers for the tests of the layout table, the caret, the tidying and anchoring passes and the undo
// ring: a fresh documents folder in a temporary data home, a headless toolbox, the open score's streams
// set from byte lists, and the layout table filled as the measuring pass would fill it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "foundation/files/paths.h"
#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"
#include "platform/toolbox/headless_toolbox.h"
#include "score/editing/caret.h"
#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"
#include "score/items/span_anchoring.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"
#include "view/stave_line_list.h"

namespace layout_test {

using Bytes = std::vector<uint8_t>;

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// A chord of one notehead at a position code, of a value code and voice.
inline Bytes Chord(int voice = 0, int value = 5, int position = 16) {
    return {static_cast<uint8_t>((1 << 3) | 4), static_cast<uint8_t>(value << 2), 0, 0,
            static_cast<uint8_t>(voice << 3),   static_cast<uint8_t>(position)};
}
// A single quarter rest of a voice.
inline Bytes Rest(int voice = 0) {
    return {0x05 | (5 << 4), static_cast<uint8_t>(voice << 6)};
}
inline Bytes MultiRest(int bars) {
    return {static_cast<uint8_t>(0x05 | 0x08 | ((bars & 0xF) << 4)),
            static_cast<uint8_t>((bars >> 4) & 0x3F)};
}
inline Bytes Slur() {
    return {0x8E, 0, 0, 0, 0};
}
inline Bytes Pedal() {
    return {0xD6, 0, 0, 0, 0};
}
inline Bytes Bar() {
    return {0x00};
}
// A stream-version-5 text item of a sub-kind with a body of the given bytes.
inline Bytes Text(int subKind, const Bytes& body) {
    Bytes out = {static_cast<uint8_t>(0x07 | (subKind << 3)), static_cast<uint8_t>(body.size() & 0xFF),
                 static_cast<uint8_t>(body.size() >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
// The system and stream end of a stave.
inline Bytes End() {
    return {kEndOfSystem, kEndOfStream};
}

// Offsets of the items of a stream, in order.
inline std::vector<int32_t> Offsets(const std::vector<Bytes>& items) {
    std::vector<int32_t> offsets;
    int32_t at = 0;
    for (const Bytes& item : items) {
        offsets.push_back(at);
        at += static_cast<int32_t>(item.size());
    }
    return offsets;
}

inline void ClearStreams() {
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        ScoreStream_Free(slot);
        ScoreStreamTable.used[slot] = 0;
    }
}

inline void SetStream(int slot, const Bytes& bytes) {
    ScoreStream_Free(slot);
    ScoreStreamTable.used[slot] = 0;
    ASSERT_TRUE(ScoreStream_Reserve(slot, static_cast<int32_t>(bytes.size())));
    std::memcpy(ScoreStreamTable.base[slot], bytes.data(), bytes.size());
    ScoreStreamTable.used[slot] = static_cast<int32_t>(bytes.size());
}

inline Bytes StreamBytes(int slot) {
    const uint8_t* base = ScoreStreamTable.base[slot];
    return base == nullptr ? Bytes{} : Bytes(base, base + ScoreStreamTable.used[slot]);
}

// One entry as the measuring pass adds it, with its page-image rectangle beside it (page pixels).
inline int32_t AddEntry(int32_t stream, int32_t position, int32_t line, int32_t left, int32_t right,
                        int32_t top = 100, int32_t bottom = 120) {
    const int32_t index = LayoutItemTable.count;
    LayoutItemTable_Add(left, right, top, bottom, line, stream, position);
    MainPageBuffer.itemRects[index] = PageItemRect{left, right, top, bottom};
    MainPageBuffer.itemCount = LayoutItemTable.count;
    return index;
}

// Records the end of stave line `line` at the present count.
inline void EndLine(int32_t line, int32_t y = 0) {
    MeasuredLineList.end[line] = LayoutItemTable.count;
    MeasuredLineList.y[line] = y;
    MeasuredLineList.count = line + 1;
}

inline void ResetLayoutState() {
    LayoutItemTable_Clear();
    MeasuredLineList_Reset();
    Editing = EditingStateRecord{};
    ScoreViewServices = ScoreViewServiceState{};
    SpanAnchorServices = SpanAnchorServiceState{};
    scoreOpenCheck = false;
    autoPageMargins = false;
    PageStartTable.pageCount = 1;
    PageStartTable.currentPage = 1;
    std::memset(PageStartTable.rows, 0, sizeof PageStartTable.rows);
    StaveLineList.count = 0;
    MainPageBuffer.resolution = 300;
    MainPageBuffer.itemCount = 0;
    MainPageBuffer.staveCount = 0;
    MainPageBuffer.originX = 0;
    MainPageBuffer.originY = 0;
    MainPageBuffer.pageWidth = 2100;
    MainPageBuffer.pageHeight = 2970;
    MainPageBuffer.streams = &ScoreStreamTable;
    MainPageBuffer.streamCount = 0;
    std::memset(MainPageBuffer.itemRects, 0, sizeof MainPageBuffer.itemRects);
    std::memset(MainPageBuffer.itemValues, 0, sizeof MainPageBuffer.itemValues);
    std::memset(MainPageBuffer.staveNames, 0, sizeof MainPageBuffer.staveNames);
    std::memset(MainPageBuffer.tablatureFlags, 0, sizeof MainPageBuffer.tablatureFlags);
}

// Each test gets its own data home (so page data and undo files land in a folder of its own), a headless
// toolbox and a cleared score.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessarelle-layout-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        auto toolbox = std::make_unique<HeadlessToolbox>();
        toolbox_ = toolbox.get();
        Toolbox_Install(std::move(toolbox));
        Roots_SetDataHome(home_);
        Roots_SetConfigHome(home_ + "/config");
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        StringResources_Reset();
        File_InitFolders();
        MusicPages_Setup(false);
        savedVersion_ = StreamVersion();
        SetStreamVersion(kStreamVersionCurrent);
        ClearStreams();
        ResetLayoutState();
    }
    void TearDown() override {
        ClearStreams();
        ResetLayoutState();
        SetStreamVersion(savedVersion_);
        Toolbox_Install(nullptr);
        Roots_SetDataHome("");
        Roots_SetConfigHome("");
        Roots_SetResources("");
        StringResources_Reset();
        File_InitFolders();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    std::string Store() const { return home_ + "/Quorvalen/MusicPages_v5/"; }
    HeadlessToolbox& Headless() { return *toolbox_; }
    bool Reported(const std::string& key) const {
        for (const HeadlessLogEntry& entry : toolbox_->Log()) {
            if (entry.key == key) {
                return true;
            }
        }
        return false;
    }

private:
    std::string home_;
    HeadlessToolbox* toolbox_ = nullptr;
    uint8_t savedVersion_ = kStreamVersionCurrent;
};

}  // namespace layout_test
