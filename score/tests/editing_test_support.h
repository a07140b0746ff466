// Helpers for the tests of the editing operations (storing, deleting, texts, items of every stave, stave
// moves): a two-stave, two-page score made on purpose, a stand-in for the drawing code's measuring pass
// that lays its current page out item by item, item makers, and checks that the streams, the page start
// table and the layout table still agree after an edit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "documents/score_document/score_document.h"
#include "documents/tests/score_document_test_support.h"
#include "foundation/text/wide_adapters.h"
#include "score/editing/caret.h"
#include "score/editing/editing_services.h"
#include "score/editing/item_storing.h"
#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"
#include "score/editing/stave_moves.h"
#include "score/items/span_anchoring.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_edits.h"
#include "score/streams/undo_ring.h"
#include "view/stave_line_list.h"

namespace editing_test {

using score_document_test::Bytes;
using score_document_test::Join;
using score_document_test::Le16;
using score_document_test::SetStream;
using score_document_test::StreamOf;
using score_document_test::TextItem;

// ---- Items --------------------------------------------------------------------------------------------
inline Bytes Chord(int position, int voice = 0, int value = 5) {
    return {0x0C, static_cast<uint8_t>(value << 2), 0,
            0,    static_cast<uint8_t>(voice << 3), static_cast<uint8_t>(position)};
}
inline Bytes Rest(int voice = 0) {
    return {0x55, static_cast<uint8_t>(voice << 6)};
}
inline Bytes MultiRest(int bars) {
    return {static_cast<uint8_t>(0x0D | ((bars & 0xF) << 4)), static_cast<uint8_t>((bars >> 4) & 0x3F)};
}
inline Bytes Clef(int code, int variant = 0) {
    return {static_cast<uint8_t>(0x01 | (code << 3)), static_cast<uint8_t>(variant)};
}
inline Bytes Key(int key, bool hidden = false) {
    const int count = key < 0 ? -key : key;
    return {static_cast<uint8_t>(0x02 | (key > 0 ? 0x08 : 0) | (count << 4) | (hidden ? 0x80 : 0))};
}
inline Bytes Time(int numerator, int denominatorCode, bool hidden = false) {
    return {static_cast<uint8_t>(0x03 | (numerator << 3)),
            static_cast<uint8_t>(denominatorCode | (hidden ? 0x80 : 0))};
}
inline Bytes Tie(int voice = 0) {
    return {0x96, 0, static_cast<uint8_t>(voice << 6), 0, 0};
}
inline Bytes Slur() {
    return {0x8E, 0, 0, 0, 0};
}
inline Bytes Tuplet() {
    return {0x06, 32, 0, 3, 15};
}
const Bytes kBar = {0x00};
const Bytes kSystemEnd = {kEndOfSystem};
const Bytes kPageEnd = {kPageBreak};
const Bytes kStreamEnd = {kEndOfStream};
const Bytes kTreble = Clef(1);
const Bytes kBass = Clef(7);

// ---- The fixture score -------------------------------------------------------------------------------
// Two staves ("Piano" treble, "Bass" bass) over two pages of two systems each, every system opening with
// its clef and key (one sharp); page 1 has a 4/4 time signature in both staves, a tie between two
// chords of stave 1, and a two-bar multi-bar rest stands in each stave on page 2. Slot 0 holds a title
// on page 1 and a page number on page 2.
inline Bytes Stave1() {
    return Join({kTreble,   Key(1),     Time(4, 5), Chord(16), Chord(18),    kBar,
                 Chord(20), Rest(),     kSystemEnd,  //
                 kTreble,   Key(1),     Chord(16),  Tie(),     Chord(16),    kBar,
                 Chord(17), kSystemEnd, kPageEnd,                                         //
                 kTreble,   Key(1),     Chord(16),  kBar,      MultiRest(2), kSystemEnd,  //
                 kTreble,   Key(1),     Chord(18),  Chord(20), kSystemEnd,   kStreamEnd});
}
inline Bytes Stave2() {
    return Join({kBass,  Key(1),     Time(4, 5), Rest(),     Chord(14),    kBar,       Chord(12),
                 Rest(), kSystemEnd,                                                              //
                 kBass,  Key(1),     Chord(14),  kBar,       Chord(16),    kSystemEnd, kPageEnd,  //
                 kBass,  Key(1),     Rest(),     kBar,       MultiRest(2), kSystemEnd,            //
                 kBass,  Key(1),     Chord(12),  kSystemEnd, kStreamEnd});
}
inline Bytes PageTexts() {
    return Join({TextItem(kTextTitle, Join({Le16(100), Le16(40), {'T', 0}})), kPageEnd,
                 TextItem(kTextPageNumber, Join({Le16(200), Le16(20), {'2', 0}})), kStreamEnd});
}

// Layout of the stand-in measuring pass, in drawing units (= page pixels at a drawing scale of 100):
// the n-th item of a system at x = 100 + 60 n, the stave lines 150 apart.
constexpr int32_t kFirstX = 100;
constexpr int32_t kStepX = 60;
constexpr int32_t kItemWidth = 20;
constexpr int32_t kFirstLineTop = 200;
constexpr int32_t kLineStep = 150;
constexpr int32_t kLineHeight = 60;

class EditingTest : public score_document_test::ScoreDocumentTest {
protected:
    void SetUp() override {
        ScoreDocumentTest::SetUp();
        ResetEditingState();
    }
    void TearDown() override {
        ResetEditingState();
        ScoreDocumentTest::TearDown();
    }

    static void ResetEditingState() {
        Editing = EditingStateRecord{};
        ScoreViewServices = ScoreViewServiceState{};
        EditingServices = EditingServiceState{};
        SpanAnchorServices = SpanAnchorServiceState{};
        scoreOpenCheck = false;
        autoPageMargins = false;
        keepPitches = 0;
        LayoutItemTable_Clear();
        MeasuredLineList_Reset();
        StaveLineList.count = 0;
        StaveLineList.current = 0;
        UndoRing.undoDepth = 0;
        UndoRing.undoCurrent = 0;
        UndoRing.undoOldest = 0;
        UndoRing.undoStateSaved = 1;
        MainPageBuffer.resolution = 300;
        MainPageBuffer.itemCount = 0;
        MainPageBuffer.staveCount = 0;
        MainPageBuffer.originX = 0;
        MainPageBuffer.originY = 0;
        MainPageBuffer.streams = &ScoreStreamTable;
        std::memset(MainPageBuffer.itemRects, 0, sizeof MainPageBuffer.itemRects);
        std::memset(MainPageBuffer.itemValues, 0, sizeof MainPageBuffer.itemValues);
        std::memset(MainPageBuffer.staves, 0, sizeof MainPageBuffer.staves);
        std::memset(StaveNewName, 0, sizeof StaveNewName);
    }

    // The fixture score, opened once through a backup document so that it holds what a document gives
    // back; page 1 is current and laid out.
    void MakeScore() {
        SetStream(0, PageTexts());
        SetStream(1, Stave1());
        SetStream(2, Stave2());
        MainPageBuffer.streamCount = 3;
        u16copy_bounded(MainPageBuffer.staveNames[1], kStaveNameUnits, u"Piano");
        u16copy_bounded(MainPageBuffer.staveNames[2], kStaveNameUnits, u"Bass");
        MainPageBuffer.staveLineCounts[1] = 5;
        MainPageBuffer.staveLineCounts[2] = 5;
        ScoreSettings.staveSize = 4;
        ASSERT_TRUE(ScorePages_Index());
        ASSERT_EQ(PageStartTable.pageCount, 2);
        for (int page = 0; page < 2; ++page) {
            ScorePages.table[page] = ScorePageEntry{-1, 300, 2000 + page};
            ScorePages.pageIds[page] = 2000 + page;
        }
        PageStartTable.currentPage = 1;
        const std::u16string path = DocPath16("start.opt");
        ASSERT_TRUE(SaveScoreDocument(path.c_str(), true, 0, true, true, 0, true));
        ASSERT_EQ(OpenScoreDocument(path.c_str(), true, true), 1);
        PageStartTable.currentPage = 1;
        LayOut();
    }

    // The stand-in measuring pass over the current page: for each system, each stave line in slot
    // order gets one entry per item (markers excepted), then the page texts follow on no line. The stave
    // line list, the page's stave line records and the line ends are filled alongside.
    static void LayOut() {
        LayoutItemTable_Clear();
        MeasuredLineList_Reset();
        MainPageBuffer.itemCount = 0;
        StaveLineList.count = 0;
        const int32_t page = PageStartTable.currentPage;
        const int32_t slots = MainPageBuffer.streamCount;
        int32_t line = 0;
        for (int32_t system = 0;; ++system) {
            bool any = false;
            for (int32_t slot = 1; slot < slots; ++slot) {
                int32_t start = 0;
                int32_t end = 0;
                if (!SystemOnPage(page, system, slot, &start, &end)) {
                    continue;
                }
                any = true;
                const int32_t top = kFirstLineTop + line * kLineStep;
                for (int32_t pos = start, n = 0; pos < end; ++n) {
                    const int32_t length = OpenScore_ItemLength(slot, pos);
                    if (length == 0) {
                        break;
                    }
                    Add(slot, pos, line, kFirstX + n * kStepX, top);
                    pos += length;
                }
                PageStaffRecord& record = MainPageBuffer.staves[line];
                record = PageStaffRecord{};
                record.leftX = 50;
                record.rightX = 1500;
                record.topY = static_cast<int16_t>(top);
                record.bottomY = static_cast<int16_t>(top + kLineHeight);
                record.system = static_cast<int16_t>(system);
                record.lines = 5;
                MeasuredLineList.end[line] = LayoutItemTable.count;
                MeasuredLineList.y[line] = top;
                StaveLineList.slots[line] = slot;
                StaveLineList.systems[line] = system;
                ++line;
            }
            if (!any) {
                break;
            }
        }
        MeasuredLineList.count = line;
        MainPageBuffer.staveCount = line;
        StaveLineList.count = line;
        StaveLineList.current = 0;
        // The page texts of slot 0 on this page.
        const int32_t start = page >= 1 ? PageStartTable.rows[page - 1][0] : 0;
        const int32_t end =
            page < PageStartTable.pageCount ? PageStartTable.rows[page][0] : ScoreStreamTable.used[0];
        for (int32_t pos = start, n = 0; pos < end; ++n) {
            const int32_t length = OpenScore_ItemLength(0, pos);
            if (length == 0) {
                break;
            }
            if ((ScoreStreamTable.base[0][pos] & 7) == kItemText) {
                Add(0, pos, -1, kFirstX + n * kStepX, 40);
            }
            pos += length;
        }
    }

    // The items of one system of a page in a stave, its closing marker excluded; false when the page
    // has no such system there.
    static bool SystemOnPage(int32_t page, int32_t system, int32_t slot, int32_t* start, int32_t* end) {
        const int32_t used = ScoreStreamTable.used[slot];
        const int32_t pageEnd = page < PageStartTable.pageCount ? PageStartTable.rows[page][slot] : used;
        int32_t markers = 0;
        int32_t from = PageStartTable.rows[page - 1][slot];
        for (int32_t pos = from; pos < pageEnd;) {
            const int32_t length = OpenScore_ItemLength(slot, pos);
            if (length == 0) {
                return false;
            }
            if (ScoreStreamTable.base[slot][pos] == kEndOfSystem) {
                if (markers == system) {
                    *start = from;
                    *end = pos;
                    return true;
                }
                ++markers;
                from = pos + length;
            }
            pos += length;
        }
        return false;
    }

    static void Add(int32_t slot, int32_t pos, int32_t line, int32_t left, int32_t top) {
        const int32_t index = LayoutItemTable.count;
        LayoutItemTable_Add(left, left + kItemWidth, top, top + kLineHeight, line, slot, pos);
        MainPageBuffer.itemRects[index] = PageItemRect{left, left + kItemWidth, top, top + kLineHeight};
        MainPageBuffer.itemCount = LayoutItemTable.count;
    }

    // The entry of the n-th item (from 0) of a stave's stream, -1 when it has none.
    static int32_t EntryOfItem(int32_t slot, int32_t n) { return Selection_Find(slot, ItemOffset(slot, n)); }
    static int32_t ItemOffset(int32_t slot, int32_t n) {
        int32_t pos = 0;
        for (int32_t i = 0; i < n; ++i) {
            pos += OpenScore_ItemLength(slot, pos);
        }
        return pos;
    }

    // Puts the caret on an entry as the score window does (its item copied into its buffer).
    static void CaretOn(int32_t entry) {
        ASSERT_GE(entry, 0);
        Editing.itemToShow = entry;
        Selection_ComputeRect(false);
        Editing.itemToShow = -1;
        Editing.clickPageX = MainPageBuffer.itemRects[entry].left + 1;
        Editing.currentLine = LayoutItemTable.entries[entry].line;
    }
    // Makes the item the current item buffer, to be stored with the given replaced length.
    static void Prepare(const Bytes& item, int32_t replacedLength) {
        Editing.currentKind = item[0] & 7;
        Editing.currentItem = ItemBuffer(item[0] & 7);
        std::memcpy(Editing.currentItem, item.data(), item.size());
        Editing.currentItemLength = replacedLength;
    }
    // The place a click half a step right (or left) of the entry gives the item inserted there.
    static void ClickBeside(int32_t entry, int32_t dx) {
        const PageItemRect& rect = MainPageBuffer.itemRects[entry];
        const int32_t x = rect.left + dx;
        const int32_t y = (rect.top + rect.bottom) / 2;
        Editing.caretRect = CaretRect{x, x + MainPageBuffer.resolution / 10, y, y};
        Editing.clickPageX = x;
    }
    static void InsertAfter(int32_t entry, const Bytes& item, bool recordUndo = false) {
        CaretOn(entry);
        ClickBeside(entry, kStepX / 2);
        Prepare(item, 0);
        Editing.caretAtStart = false;
        Score_InsertItem(false, false, recordUndo, false, false);
    }
    static void InsertBefore(int32_t entry, const Bytes& item, bool recordUndo = false) {
        CaretOn(entry);
        ClickBeside(entry, -kStepX / 2);
        Prepare(item, 0);
        Editing.caretAtStart = true;
        Score_InsertItem(false, false, recordUndo, false, false);
    }
    static void Replace(int32_t entry, const Bytes& item, bool recordUndo = false) {
        CaretOn(entry);
        Prepare(item, Editing.currentItemLength);
        Score_InsertItem(true, false, recordUndo, false, false);
    }

    // The streams are walkable to their ends, the page start table is what indexing the streams gives,
    // and every laid-out entry names the start of an item of its stream in stream order.
    static void ExpectConsistent() {
        for (int32_t slot = 0; slot < MainPageBuffer.streamCount; ++slot) {
            int32_t bad = -1;
            EXPECT_EQ(ScoreStream_Check(ScoreStreamTable.base[slot], ScoreStreamTable.used[slot], &bad),
                      nullptr)
                << "slot " << slot << " at " << bad;
        }
        const PageStartTableRecord kept = PageStartTable;
        ASSERT_TRUE(ScorePages_Index());
        for (int32_t row = 0; row < kept.pageCount; ++row) {
            for (int32_t slot = 0; slot < MainPageBuffer.streamCount; ++slot) {
                EXPECT_EQ(kept.rows[row][slot], PageStartTable.rows[row][slot])
                    << "row " << row << " slot " << slot;
            }
        }
        PageStartTable.currentPage = kept.currentPage;
        const int32_t count = LayoutCount();
        EXPECT_EQ(MainPageBuffer.itemCount, count);
        for (int32_t i = 0; i < count; ++i) {
            const LayoutEntry& entry = LayoutItemTable.entries[i];
            EXPECT_TRUE(IsItemStart(entry.stream, entry.position)) << "entry " << i;
        }
        for (int32_t line = 0; line < MeasuredLineList.count; ++line) {
            int32_t first = 0;
            int32_t end = 0;
            MeasuredLine_Range(line, &first, &end);
            for (int32_t i = first; i < end; ++i) {
                EXPECT_EQ(LayoutItemTable.entries[i].line, line) << "entry " << i;
                if (i > first && LayoutItemTable.entries[i].stream == LayoutItemTable.entries[i - 1].stream) {
                    EXPECT_GT(LayoutItemTable.entries[i].position, LayoutItemTable.entries[i - 1].position)
                        << "entry " << i;
                }
            }
        }
    }
    static bool IsItemStart(int32_t slot, int32_t position) {
        if (slot < 0 || slot >= MainPageBuffer.streamCount) {
            return false;
        }
        for (int32_t pos = 0; pos < ScoreStreamTable.used[slot];) {
            if (pos == position) {
                return true;
            }
            const int32_t length = OpenScore_ItemLength(slot, pos);
            if (length == 0) {
                return false;
            }
            pos += length;
        }
        return false;
    }
};

}  // namespace editing_test
