// A page for the page-text readers' tests: 300 dpi, 2,480 pixels wide, two systems of two staves (tops at
// 400 and 600, then 1,000 and 1,200; 40 px tall, gap 10), and text records made from a text and a box.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "assembly/texts/text_records.h"
#include "documents/page_store/page_buffer.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "score/streams/page_start_table.h"
#include "shell/reading_settings.h"

namespace pagetexts_test {

// Builds a small page in memory: zero-filled records with only the needed fields set, and a
// fixture that puts a 300 dpi page into the global page state. The fixture copies the globals it
// is about to change before each test and writes them back afterwards. A derived fixture that
// overrides SetUp therefore has to call the base one before changing anything, and the base
// TearDown last. Notes and symbols are appended to fixed arrays through Note and Symbol, and
// derived fixtures pass those arrays on together with their counts.
inline StaveRecord Stave(int16_t system, int16_t number, int16_t top, int16_t left = 100,
                         int16_t right = 2300) {
    StaveRecord s{};
    s.leftX = left;
    s.rightX = right;
    s.topY = top;
    // Five lines leave four gaps of 10, hence 40 px; a test that changes lines or spacing has to
    // move the bottom as well.
    s.bottomY = static_cast<int16_t>(top + 40);
    s.rightY = top;
    s.middleY = top;
    s.lines = 5;
    s.system = system;
    s.indexInSystem = number;
    s.measuredSpacing = 10;
    s.linkA = s.linkB = -1;
    return s;
}

template <class Record>
Record Text(const std::u16string& text, int left, int top, int right, int bottom, uint8_t kind = 0,
            uint8_t flags = 0) {
    Record r{};
    // Longer text is cut one unit short of the array, so the zero-filled record still supplies the
    // terminator.
    const size_t n = std::min(text.size(), sizeof r.text / sizeof r.text[0] - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), r.text);
    r.left = static_cast<int16_t>(left);
    r.top = static_cast<int16_t>(top);
    r.right = static_cast<int16_t>(right);
    r.bottom = static_cast<int16_t>(bottom);
    r.baseline = static_cast<int16_t>(bottom);
    r.kind = kind;
    r.flags = flags;
    r.style = 16;
    return r;
}

class PageTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings_ = ReadingSettings;
        savedWidth_ = MainPageBuffer.pictureInfo;
        savedResolution_ = MainPageBuffer.resolution;
        MainPageBuffer.resolution = 300;
        MainPageBuffer.pictureInfo = PagePictureInfo{2480, 3508, 0};
        // RecogScale is not copied like the other globals: it goes to its defaults here and again
        // in TearDown, so a test that turns on the handwriting mode does not pass it on to the
        // next one.
        RecogScale = RecognitionScaleSettings{};
        std::memcpy(&savedPages_, &PageStartTable, sizeof savedPages_);
        saved_ = std::make_unique<SavedSlots>();
        std::memcpy(saved_->names, MainPageBuffer.staveNames, sizeof saved_->names);
        std::memcpy(saved_->lines, MainPageBuffer.staveLineCounts, sizeof saved_->lines);
        std::memcpy(saved_->tabs, MainPageBuffer.tablatureFlags, sizeof saved_->tabs);
        saved_->count = MainPageBuffer.streamCount;
    }
    void TearDown() override {
        std::memcpy(MainPageBuffer.staveNames, saved_->names, sizeof saved_->names);
        std::memcpy(MainPageBuffer.staveLineCounts, saved_->lines, sizeof saved_->lines);
        std::memcpy(MainPageBuffer.tablatureFlags, saved_->tabs, sizeof saved_->tabs);
        MainPageBuffer.streamCount = saved_->count;
        std::memcpy(&PageStartTable, &savedPages_, sizeof savedPages_);
        ReadingSettings = savedSettings_;
        MainPageBuffer.pictureInfo = savedWidth_;
        MainPageBuffer.resolution = savedResolution_;
        RecogScale = RecognitionScaleSettings{};
    }

    // The stave counts from 0 within its system, while Stave() is given numbers from 1. The height
    // is fixed inside the first stave whatever stave is passed. The array never moves, so the
    // returned reference stays good while more notes are added, up to kNotesAllocated.
    NoteRecord& Note(int left, int right, int16_t stave) {
        NoteRecord& n = notes[noteCount++];
        n = NoteRecord{};
        n.left = static_cast<int16_t>(left);
        n.right = static_cast<int16_t>(right);
        n.top = 420;
        n.bottom = 430;
        n.value = 5;
        n.staveInGroup = stave;
        return n;
    }
    // Top and bottom are codes relative to the stave, not pixels as in a note, so the same symbol
    // fits any stave.
    SymbolRecord& Symbol(uint16_t kind, int left, int right, int16_t stave) {
        SymbolRecord& s = symbols[symbolCount++];
        s = SymbolRecord{};
        s.kind = kind;
        s.left = static_cast<int16_t>(left);
        s.right = static_cast<int16_t>(right);
        s.staveInGroup = stave;
        s.topCode = 4;
        s.bottomCode = 12;
        return s;
    }
    int32_t StaveCount() const { return static_cast<int32_t>(staves.size()); }

    std::vector<StaveRecord> staves{Stave(0, 1, 400), Stave(0, 2, 600), Stave(1, 1, 1000), Stave(1, 2, 1200)};
    std::unique_ptr<NoteRecord[]> notes = std::make_unique<NoteRecord[]>(kNotesAllocated);
    int32_t noteCount = 0;
    std::unique_ptr<SymbolRecord[]> symbols = std::make_unique<SymbolRecord[]>(kSymbolsAllocated);
    int32_t symbolCount = 0;

private:
    // What naming the page's streams changes in the shown page and the score's page table.
    struct SavedSlots {
        char16_t names[kStreamTableEntries][kStaveNameUnits];
        int32_t lines[kStreamTableEntries];
        int16_t tabs[kStreamTableEntries];
        int32_t count;
    };
    std::unique_ptr<SavedSlots> saved_;
    PageStartTableRecord savedPages_{};
    ReadingSettingsRecord savedSettings_;
    PagePictureInfo savedWidth_{};
    int32_t savedResolution_ = 0;
};

}  // namespace pagetexts_test
