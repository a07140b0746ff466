// A 300-dpi page with one five-line stave (left 300, top line 600, gap 20) on which tests place note,
// symbol and text records and read back what the writers put into the recognition streams and the page's
// item rectangles. Tests run on the main task, so the main page buffer stands for the page being read.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "platform/toolbox/headless_toolbox.h"
#include "recognition/reading/recognised_records.h"
#include "recognition/recog_state.h"
#include "score/staves/stave_records.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "shell/reading_settings.h"
#include "stages/writing/group_writer.h"

using ByteList = std::vector<uint8_t>;

// Joins the parts in order, so that an expected stream can mix literal head bytes with encoded
// text.
inline ByteList Concat(std::initializer_list<ByteList> parts) {
    ByteList out;
    for (const ByteList& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// The writers work on global state, so SetUp saves the settings, scale and stream version, then
// sets known values, and TearDown puts the saved ones back. Service hooks and recognition state
// are reset to defaults instead of restored, and the page buffers' resolution and stream count
// keep the values set here. A test changes globals only after SetUp has run.
class WritingTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto toolbox = std::make_unique<HeadlessToolbox>();
        // The plain pointer is taken before ownership moves to the installed toolbox; it is how
        // Alerts reaches the log later.
        toolbox_ = toolbox.get();
        Toolbox_Install(std::move(toolbox));
        savedSettings_ = ReadingSettings;
        savedScale_ = RecogScale;
        // Must be read before SetStreamVersion below, or TearDown would restore the test's version
        // instead of the earlier one.
        savedVersion_ = StreamVersion();
        ClearStreams();
        SetStreamVersion(kStreamVersionCurrent);
        ReadingSettings = ReadingSettingsRecord{};
        ReadingSettings.advancedCorrection = 1;
        RecogScale = RecognitionScaleSettings{};
        RecogState = RecogStateRecord{};
        RecogState.insertPosition = 1;
        WritingServices = WritingServiceHooks{};
        WriterClefState = ClefStateRecord{};
        // The page scale and stream count are read from the main buffer on this thread; the item
        // rectangles go to the page being read.
        MainPageBuffer.resolution = 300;
        MainPageBuffer.streamCount = 2;
        RecogPageBuffer.resolution = 300;
        std::memset(RecogPageBuffer.tablatureFlags, 0, sizeof RecogPageBuffer.tablatureFlags);
        RecogPageBuffer.itemCount = 0;
        std::memset(RecogPageBuffer.itemRects, 0, sizeof RecogPageBuffer.itemRects);
        std::memset(RecogPageBuffer.itemValues, 0, sizeof RecogPageBuffer.itemValues);
        // The vectors get their full size at once because arrays_ keeps raw pointers into them.
        // The Add helpers only raise a count, so references they return stay valid while more
        // records are added; they do not check the capacity.
        symbols_.resize(kSymbolsAllocated);
        notes_.resize(kNotesAllocated);
        arcs_.resize(kArcsAllocated);
        lines_.resize(kLinesAllocated);
        texts_.resize(kTextItemsAllocated);
        textLines_.resize(kTextLinesAllocated);
        frames_.resize(kChordFramesAllocated);
        arrays_.symbols = symbols_.data();
        arrays_.notes = notes_.data();
        arrays_.arcs = arcs_.data();
        arrays_.lines = lines_.data();
        arrays_.texts = texts_.data();
        arrays_.textLines = textLines_.data();
        arrays_.frames = frames_.data();
        staves_.push_back(Stave(300, 600, 0));
    }
    void TearDown() override {
        // A test that swapped in a failing allocator and stopped early must not hand it on to the
        // next one.
        StreamBlockRealloc = std::realloc;
        ClearStreams();
        ReadingSettings = savedSettings_;
        RecogScale = savedScale_;
        SetStreamVersion(savedVersion_);
        WritingServices = WritingServiceHooks{};
        RecogState = RecogStateRecord{};
        RecogPageBuffer.itemCount = 0;
    }
    // Frees both stream tables and zeroes their used counts, so a test can call it between cases.
    // The record arrays and the page's item count are left alone: a loop over cases has to reset
    // its own record count, such as symbolCount.
    static void ClearStreams() {
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            RecogStream_Free(slot);
            ScoreStream_Free(slot);
            RecogStreamTable.used[slot] = 0;
            ScoreStreamTable.used[slot] = 0;
        }
    }

    static StaveRecord Stave(int16_t left, int16_t top, int16_t system, int16_t indexInSystem = 1,
                             uint16_t kind = kStaveOrdinary) {
        StaveRecord s{};
        s.leftX = left;
        s.rightX = 2300;
        s.topY = top;
        // Four gaps of 20 px: a top line at 600 puts the bottom line at 680 and the middle at 640,
        // the height from which the text tests reckon their vertical offsets. The height is the
        // same for a tablature stave, although its line count is 6.
        s.bottomY = static_cast<int16_t>(top + 80);
        s.lines = kind == kStaveTablature ? 6 : 5;
        s.valueB = 2;
        s.rightY = top;
        s.system = system;
        s.indexInSystem = indexInSystem;
        s.kind = kind;
        s.linkA = -1;
        s.linkB = -1;
        return s;
    }

    // A stemless-looking black head 20 wide at a staff position (12 the bottom line) with an up stem at
    // its right edge, live and not yet written.
    NoteRecord& AddNote(int16_t left, int16_t position, int32_t value = 5, int16_t staveInGroup = 0) {
        NoteRecord& n = notes_[arrays_.noteCount++];
        n = NoteRecord{};
        const StaveRecord& s = staves_[0];
        // One position is half a gap, 10 px, counted upwards from 12 on the bottom line. Position
        // 14 gives 680 - 2 * 10 = 660, the next line up, and 20 gives the top line at 600. The
        // height is always taken from stave 0, whatever staveInGroup says.
        const int16_t middle = static_cast<int16_t>(s.bottomY - (position - 12) * 10);
        n.left = left;
        n.right = static_cast<int16_t>(left + 20);
        n.top = static_cast<int16_t>(middle - 10);
        n.bottom = static_cast<int16_t>(middle + 10);
        n.position = position;
        n.value = value;
        n.support = 6;
        n.space = 20;
        // The stem flag, length and shape describe one up stem on the right and belong together; a
        // test that wants another stem has to change all of them.
        n.stemRight = 1;
        n.stemLength[kStemUpRight] = 3;
        n.stemShape[kStemUpRight] = 12;
        n.staveInGroup = staveInGroup;
        return n;
    }
    SymbolRecord& AddSymbol(uint16_t kind, int16_t left, int16_t right, int16_t topCode = 4,
                            int16_t bottomCode = 12, int16_t staveInGroup = 0) {
        // Symbols carry position codes instead of pixel heights, and these grow downwards, unlike
        // note positions: the default 4 to 12 has its top at the smaller number.
        SymbolRecord& s = symbols_[arrays_.symbolCount++];
        s = SymbolRecord{};
        s.kind = kind;
        s.left = left;
        s.right = right;
        s.topCode = topCode;
        s.bottomCode = bottomCode;
        s.staveInGroup = staveInGroup;
        return s;
    }
    template <typename Record>
    static void SetText(Record& r, const std::u16string& text) {
        // Clearing the whole array first leaves a terminating zero after the copy, provided the
        // text is shorter than the array; the length is not checked.
        std::memset(r.text, 0, sizeof r.text);
        std::copy(text.begin(), text.end(), r.text);
    }
    int32_t AddText(const std::u16string& text, uint8_t kind, int16_t left, int16_t top, int16_t right,
                    int16_t bottom) {
        TextItem& t = texts_[arrays_.textCount];
        t = TextItem{};
        SetText(t, text);
        t.kind = kind;
        // The baseline is set to the bottom of the box, so a test chooses the vertical offset of a
        // text through its bottom argument.
        t.left = left, t.top = top, t.right = right, t.bottom = bottom, t.baseline = bottom;
        // The returned index is also the reference by which a mark or WriteAttachedText names this
        // text.
        return arrays_.textCount++;
    }
    int32_t AddTextLine(const std::u16string& text, uint8_t kind, int16_t left, int16_t baseline) {
        TextLine& t = textLines_[arrays_.textLineCount];
        t = TextLine{};
        SetText(t, text);
        t.kind = kind;
        // The box is made up from the baseline: 30 px high and 400 px wide, however long the text
        // is.
        t.left = left, t.top = static_cast<int16_t>(baseline - 30),
        t.right = static_cast<int16_t>(left + 400);
        t.bottom = baseline, t.baseline = baseline;
        // Adding kTextLineReference to the index tells a text line from a text item where both are
        // passed as one reference number.
        return kTextLineReference + arrays_.textLineCount++;
    }
    template <typename Owner>
    static void Attach(Owner& owner, int16_t code, int32_t reference) {
        // Note marks and symbol marks name the same two values differently (code and reference,
        // kind and link), so the owner's type picks the branch at compile time. The mark count is
        // not checked against the array's size.
        if constexpr (std::is_same_v<Owner, NoteRecord>) {
            NoteMark& m = owner.marks[owner.markCount++];
            m = NoteMark{};
            m.code = code;
            m.reference = reference;
        } else {
            SymbolMark& m = owner.marks[owner.markCount++];
            m = SymbolMark{};
            m.kind = code;
            m.link = reference;
        }
    }

    // A group writer over the fixture's records, set to write stream 1 of stave 0.
    GroupWriter Writer() {
        GroupWriter w;
        w.arrays = &arrays_;
        // A raw pointer into a vector that can still grow: add further staves before calling
        // Writer, since push_back may move them. The settings are likewise read at this moment, so
        // later changes to them do not reach this writer's two flags.
        w.staves = staves_.data();
        w.staveCount = static_cast<int32_t>(staves_.size());
        w.bracketTuplets = ReadingSettings.bracketTuplets != 0;
        w.advancedCorrection = ReadingSettings.advancedCorrection != 0;
        // Slot 1 gets its storage before the writer is pointed at it, even for a test that writes
        // nothing.
        EXPECT_TRUE(RecogStream_Reserve(1, 0));
        GroupWriter_BeginStream(w, 1);
        w.stave = 0;
        Writer_SetScaleFor(w, 0);
        return w;
    }

    static ByteList Stream(int slot) {
        // A freed slot has no block, which reads as an empty list. The result is a copy, so a test
        // has to call again after further writing.
        const uint8_t* base = RecogStreamTable.base[slot];
        return base == nullptr ? ByteList{} : ByteList(base, base + RecogStreamTable.used[slot]);
    }
    static PageItemRect Rect(int32_t i) { return RecogPageBuffer.itemRects[i]; }
    // Counts what the headless toolbox has logged since SetUp, since a new one is installed for
    // each test.
    size_t Alerts() const { return toolbox_->Log().size(); }

    HeadlessToolbox* toolbox_ = nullptr;
    std::vector<SymbolRecord> symbols_;
    std::vector<NoteRecord> notes_;
    std::vector<ArcRecord> arcs_;
    std::vector<LineRecord> lines_;
    std::vector<TextItem> texts_;
    std::vector<TextLine> textLines_;
    std::vector<ChordFrameRecord> frames_;
    std::vector<StaveRecord> staves_;
    PageArrays arrays_;

private:
    ReadingSettingsRecord savedSettings_;
    RecognitionScaleSettings savedScale_;
    uint8_t savedVersion_ = kStreamVersionCurrent;
};

// EXPECT_EQ on rectangles needs this; it stands outside any namespace so that it is found from the
// tests' own.
inline bool operator==(const PageItemRect& a, const PageItemRect& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}
