// The page commands of the open score: going to a page (at once or deferred to the idle callback),
// cutting the current page out of every stream and page list, clearing the whole score, the time
// signature in force where the current page starts, and the item searches of the page's layout table.
#include "documents/score_document/open_score_pages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "documents/pictures/sprite_area.h"
#include "documents/score_document/autosave.h"
#include "documents/score_document/score_document_services.h"
#include "documents/score_document/score_pages.h"
#include "foundation/files/file_stream.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "foundation/tasks/clocks.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/wide_adapters.h"
#include "recognition/page_image_holder.h"
#include "score/editing/caret.h"
#include "score/editing/layout_item_table.h"
#include "score/staves/stave_services.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "score/streams/undo_ring.h"

// Keeps the score's parallel tables in step while pages are shown, removed or cleared: the
// streams, their start rows in PageStartTable, the lists in ScorePages and the buffer of the shown
// page. GoToPage backs up pending edits, switches the current page and loads its data.
// DeleteCurrentPage closes the gap in each table, but hands an interactive deletion of the only
// page to deleteAllPages. FindPageTimeSignature fills PageTimeSignature by walking the streams up
// to the current page's start. The two searches at the end find layout entries by stream position
// and by point.
PageTimeSignatureRecord PageTimeSignature = {-1, -1};

namespace {

constexpr unsigned kUnsavedQuestionStyle = 0x23;  // Yes, No and Cancel, as a question
constexpr int kMessageUnits = 512;
// As a signed 16-bit value this is -1; it marks a score page that has no page data number.
constexpr int16_t kNoNumber = static_cast<int16_t>(0xFFFF);
// Bar items that count as places within a system: neither a start-repeat style (bit 4) nor a double bar
// (bit 6).
constexpr uint8_t kUncountedBarBits = 0x50;
constexpr uint8_t kHiddenTimeSignature = 0x80;

ScoreDocumentServiceState& Shell() {
    return ScoreDocumentServices;
}

// The shell's hooks may be null, and then the call does nothing, so the code below can name them
// without a test of its own.
void Call(void (*hook)()) {
    if (hook != nullptr) {
        hook();
    }
}

// Gives 1 for yes. Without an askMessage hook a Yes/No box takes its place, and any answer other
// than yes becomes 2.
int Ask(const char* key) {
    if (PageStoreServices.askMessage != nullptr) {
        return PageStoreServices.askMessage(key);
    }
    char16_t text[kMessageUnits];
    char16_t title[kMessageUnits];
    LoadStringByKey(nullptr, key, text, kMessageUnits);
    LoadStringByKey(nullptr, "MGS_message", title, kMessageUnits);
    return MessageAlert(text, title, kAlertYesNo) == kAnswerYes ? 1 : 2;
}

void UpdateSideMargin() {
    if (PageStoreServices.updateSideMargin != nullptr) {
        PageStoreServices.updateSideMargin(true);
    }
}

void ReportPage(int32_t page) {
    if (Shell().readQueueReportPage != nullptr) {
        Shell().readQueueReportPage(page);
    }
}

// Gives back the selection the hook settles on, or the one passed in when there is no hook.
int32_t RefreshPagesList(int32_t selected) {
    if (PageStoreServices.refreshPagesList != nullptr) {
        return PageStoreServices.refreshPagesList(false, selected);
    }
    return selected;
}

void FreePagePictures() {
    Mem_Free(&PageSpriteArea);
    Mem_Free(&ShownGreyCopy);
    PageBuffer_AttachPicture(&MainPageBuffer, &PageSpriteArea);
}

// The length is zeroed beside the free, because the code here takes used as the extent of a
// stream.
void FreeAllStreams() {
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        ScoreStream_Free(slot);
        ScoreStreamTable.used[slot] = 0;
    }
}

// -1 marks a place without a page, the same value that RemoveEntry leaves in the vacated last
// entry of this list.
void ClearPageIds() {
    for (int32_t p = 0; p < kMaxScorePages; ++p) {
        ScorePages.pageIds[p] = -1;
    }
}

// Cuts page k (from 1) out of the slot's stream and moves the start rows of the later pages up one row
// and down by the length removed. Offsets that do not fit the stream (a damaged table) are cut to it.
void RemovePageFromStream(int slot, int32_t k, int32_t pageCount) {
    uint8_t* base = ScoreStreamTable.base[slot];
    int32_t& used = ScoreStreamTable.used[slot];
    if (base == nullptr || used <= 0) {
        return;
    }
    const bool lastPage = k >= pageCount;
    // With pages starting at 0, 100 and 250 in a stream of 400 bytes, cutting page 2 gives start
    // 100, end 250 and removed 150. Page 3's row then moves into page 2's place as 250 - 150 =
    // 100. The end is clamped from start upwards, so rows out of order cannot make the removed
    // length negative.
    const int32_t start = std::clamp(PageStartTable.rows[k - 1][slot], 0, used);
    const int32_t end = lastPage ? used : std::clamp(PageStartTable.rows[k][slot], start, used);
    const int32_t removed = end - start;
    std::memmove(base + start, base + end, static_cast<size_t>(used - end));
    used -= removed;
    // pageCount is still the count before the removal. For the last page the loop does not run, as
    // no later row has to move.
    for (int32_t row = k - 1; row + 1 < pageCount; ++row) {
        PageStartTable.rows[row][slot] = PageStartTable.rows[row + 1][slot] - removed;
    }
    // The first page's row is put to 0 outright, which also covers the removal of a sole page,
    // where the loop above changes nothing.
    if (k == 1) {
        PageStartTable.rows[0][slot] = 0;
    }
    int32_t added = 0;
    // Cutting the last page takes the end mark with it, so one is put back unless the stream is
    // now empty or still ends in one. A stream of 400 bytes cut at 250 ends up 251 long: removed
    // is 150, added is 1, and the block shrinks by 149 below.
    if (lastPage && used > 0 && base[used - 1] != kEndOfStream) {
        // The page before ends the stream now; the block keeps the room of the bytes removed.
        if (removed > 0 || ScoreStream_Reserve(slot, 1)) {
            // The base is read from the table again, since the local copy dates from before the
            // ScoreStream_Reserve call.
            ScoreStreamTable.base[slot][used++] = kEndOfStream;
            added = 1;
        }
    }
    if (removed > added) {
        ScoreStream_Reserve(slot, -(removed - added));
    }
}

// Moves the entries after index down one place and writes empty over the last. With count 4 and
// index 1, entries 2 and 3 go to 1 and 2, and entry 3 becomes empty. The count is the one before
// the removal.
template <typename T>
void RemoveEntry(T* list, int32_t index, int32_t count, const T& empty) {
    for (int32_t i = index; i + 1 < count; ++i) {
        list[i] = list[i + 1];
    }
    if (count > 0) {
        list[count - 1] = empty;
    }
}

}  // namespace

// Returns true when the current page changed; false when the score has no pages or the page, once
// clamped to the valid range, is already current. The score window may have been shown even when
// the result is false.
bool GoToPage(int32_t page, bool skipPageData, bool showScoreWindow, bool deferred) {
    ScoreDocumentServiceState& shell = Shell();
    const int32_t pageCount = PageStartTable.pageCount;
    if (pageCount <= 0) {
        return false;
    }
    page = std::clamp(page, 1, pageCount);
    if (showScoreWindow && shell.showScoreWindow != nullptr) {
        shell.showScoreWindow(true);
    }
    if (page == PageStartTable.currentPage) {
        return false;
    }
    // A deferred change only sets the number and shows no page; nothing is backed up or loaded
    // here. The idle callback is registered once while the flag stays set, and each further choice
    // renews deferredChoiceTime.
    if (deferred) {
        PageStartTable.currentPage = page;
        Call(shell.showNoPage);
        Call(shell.requestRedraw);
        if (!shell.deferredLoadRegistered) {
            Call(shell.registerDeferredLoad);
            shell.deferredLoadRegistered = true;
        }
        shell.deferredChoiceTime = Time_Monotonic();
        return true;
    }
    if (shell.setToolbarInt != nullptr) {
        shell.setToolbarInt(kToolbarPageField, page);
    }
    // The edits of the page being left are in the backup before another page replaces them.
    if (shell.pageDataChanged != 0) {
        // This runs while currentPage still names the page being left, so it must stay above the
        // assignment below.
        AutoSaveDocument(true, skipPageData);
    }
    Call(shell.updateScoreWindowNow);
    PageStartTable.currentPage = page;
    // The old page's items and selection are dropped before updateMainWindow is called, so that
    // they are not taken for the new page's while its data is still to be loaded.
    MainPageBuffer.itemCount = 0;
    Editing.selectionCount = 0;
    ScorePages.pageLinked = 0;
    std::memcpy(MainPageBuffer.pictureName, kWaitPictureName, sizeof kWaitPictureName);
    if (shell.updateMainWindow != nullptr) {
        shell.updateMainWindow(true, 0);
    }
    LoadPageData(false, false, nullptr, nullptr);
    Call(shell.updatePageCounter);
    Call(shell.requestRedraw);
    // Reads currentPage and MainPageBuffer.streamCount, so it comes after the switch and the load.
    FindPageTimeSignature();
    Editing.caret = -1;
    UpdateSideMargin();
    ReportPage(page);
    return true;
}

// With noAsk set there is no question, and the block that clamps currentPage and refreshes the
// score window and toolbar is passed over, so the caller finds currentPage as it was. selected
// carries the page list's selection in and out and may be null.
void DeleteCurrentPage(bool noAsk, int32_t* selected) {
    ScoreDocumentServiceState& shell = Shell();
    const int32_t pageCount = PageStartTable.pageCount;
    const int32_t k = PageStartTable.currentPage;
    if (pageCount <= 0 || k < 1 || k > pageCount) {
        return;
    }
    if (k == 1 && StaveServices.recognitionActive) {
        Msgs_Report(0, kErrNoDeletePage1WhileReading);
        return;
    }
    // The only page is deleted by clearing the whole score, which brings the question about
    // unsaved changes with it. With noAsk it takes the ordinary way below.
    if (pageCount == 1 && !noAsk) {
        deleteAllPages(nullptr, true, true);
        return;
    }
    if (!noAsk && Ask(kMsgDeletePage) != 1) {
        return;
    }
    ScorePages.pageLinked = 0;
    Call(shell.midiPlaybackStop);

    // The page stays in the page store, no longer part of the score.
    for (int32_t i = 0; i < PageTable.count; ++i) {
        PageRecord& record = PageTable.records[i];
        // The record is matched by the score's page id, which has to be read before RemoveEntry
        // shifts the list.
        if (record.id == ScorePages.pageIds[k - 1]) {
            ScorePages.pageLinked = 1;
            record.documentPath[0] = 0;
            record.position = 0;
            break;
        }
    }
    // Fetched before the table is shifted. Any value but the no-number mark is taken as unsigned
    // for the path, so a stored -2 stands for 65534.
    const int16_t number = ScorePages.table[k - 1].number;
    if (MainPageBuffer.itemCount > 0 && number != kNoNumber) {
        char16_t path[kPathCapacity];
        PageDataPath(path, static_cast<uint16_t>(number), true);
        if (FileExists(path)) {
            File_Delete(path);
        }
    }
    // The local pageCount keeps the old count, which the stream cut and the three lists need; the
    // shared count is lowered only after them.
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        RemovePageFromStream(slot, k, pageCount);
    }
    RemoveEntry(ScorePages.dataIds, k - 1, pageCount, -1);
    RemoveEntry(ScorePages.pageIds, k - 1, pageCount, -1);
    RemoveEntry(ScorePages.table, k - 1, pageCount, ScorePageEntry{kNoNumber, -1, -1});
    if (StaveServices.recognitionActive && k >= shell.readingPage - 1) {
        --shell.readingPage;
    }
    PageStartTable.pageCount = pageCount - 1;
    LayoutItemTable_Clear();

    if (!noAsk) {
        if (PageStartTable.pageCount == 0) {
            FreePagePictures();
            MainPageBuffer.itemCount = 0;
            FreeAllStreams();
            ClearPageIds();
            PageStartTable.currentPage = 0;
            ClearTempFolders();
            ScorePages.pageWidth = 0;
            ScorePages.pageHeight = 0;
            MainPageBuffer.pageWidth = 0;
            MainPageBuffer.pageHeight = 0;
            Call(shell.resetZoomState);
        }
        // Deleting page 3 of 3 makes page 2 current. Deleting page 2 of 3 leaves the number at 2,
        // which now means the former page 3.
        PageStartTable.currentPage = std::min(PageStartTable.currentPage, PageStartTable.pageCount);
        Call(shell.requestRedraw);
        Call(shell.updatePageCounter);
        UpdateSideMargin();
        Call(shell.updateToolbarState);
        if (PageStartTable.pageCount == 0) {
            DocumentServices_SetSaved(true);
        }
        FindPageTimeSignature();
        Call(shell.invalidateScoreWindow);
        ReportPage(PageStartTable.currentPage);
    }
    const int32_t chosen = RefreshPagesList(selected != nullptr ? *selected : -1);
    if (selected != nullptr) {
        *selected = chosen;
    }
    Call(shell.invalidateMainWindow);
}

// Returns true when the score is empty afterwards. It returns false with the pages kept when
// recognition is running, when the question would be needed outside the main task, when the user
// cancels, or when a requested save did not take place. A null key picks the standard question.
bool deleteAllPages(const char* key, bool resetUndo, bool ask) {
    ScoreDocumentServiceState& shell = Shell();
    if (PageStartTable.pageCount <= 0) {
        FreePagePictures();
        return true;
    }
    if (StaveServices.recognitionActive) {
        Msgs_Report(0, kErrNoClearWhileReading);
        return false;
    }
    // The question comes up only for an unsaved score with no second document state. A score among
    // the working documents has its pages released instead, without a question.
    if (ask && shell.documentSaved == 0 && shell.secondDocumentState == 0) {
        if (DocumentServices_IsInWorkingDocuments(nullptr)) {
            if (shell.releaseWorkingDocumentPages != nullptr) {
                shell.releaseWorkingDocumentPages(false, false);
            }
        } else {
            if (!IsMainTask()) {
                return false;
            }
            char16_t text[kMessageUnits];
            char16_t title[kMessageUnits];
            Msgs_Lookup(key != nullptr ? key : kMsgUnsaved, text, kMessageUnits);
            Msgs_Lookup(kMsgWarningTitle, title, kMessageUnits);
            const int answer = MessageAlert(text, title, kUnsavedQuestionStyle);
            if (answer == kAnswerCancel) {
                return false;
            }
            if (answer == kAnswerYes) {
                // The save dialog is tried only when saveGate is absent or returns false. If both
                // fail, the clearing still goes on when documentSaved has been set in the
                // meantime.
                const bool saved =
                    (shell.saveGate != nullptr && shell.saveGate(kSaveCommandBeforeClosing)) ||
                    (shell.saveAsDialog != nullptr && shell.saveAsDialog(kSaveCommandBeforeClosing));
                if (!saved && shell.documentSaved == 0) {
                    return false;
                }
            }
        }
    }

    // Playback is stopped first, because the next step frees the streams.
    Call(shell.midiPlaybackStop);
    FreeAllStreams();
    ClearPageIds();
    PageStartTable.pageCount = 0;
    PageStartTable.currentPage = 0;
    MainPageBuffer.streamCount = 0;
    MainPageBuffer.pageWidth = 0;
    MainPageBuffer.pageHeight = 0;
    MainPageBuffer.originX = 0;
    MainPageBuffer.originY = 0;
    Call(shell.updatePageCounter);
    Call(shell.requestRedraw);
    ClearTempFolders();
    Call(shell.updateToolbarState);
    DocumentServices_SetSaved(true);
    ScorePages.pageWidth = 0;
    ScorePages.pageHeight = 0;
    LayoutItemTable_Clear();
    Call(shell.resetZoomState);
    // currentPage is 0 by now, so this just resets PageTimeSignature to -1, -1.
    FindPageTimeSignature();
    Call(shell.invalidateScoreWindow);
    Call(shell.invalidateImageWindow);
    Call(shell.updateScoreWindowNow);

    u16copy_bounded(shell.documentName, kPathCapacity, kDefaultDocumentName);
    for (char16_t* name : shell.otherNames) {
        name[0] = 0;
    }
    RefreshPagesList(-1);
    if (resetUndo) {
        Undo_Reset();
    }
    return true;
}

// Each stream from slot 1 on is walked from its beginning to the current page's start row, and the
// visible time signature furthest along is kept. The result stays -1, -1 on the first page, with
// fewer than two streams, or when no signature is found.
void FindPageTimeSignature() {
    PageTimeSignature = {-1, -1};
    const int32_t current = PageStartTable.currentPage;
    const int32_t slots = std::min<int32_t>(MainPageBuffer.streamCount, kStreamSlots);
    if (slots < 2 || current < 2 || current > kMaxScorePages) {
        return;
    }
    // Places are compared by system first, then by counted bars. A signature at system 2, place 3
    // beats one at system 1, place 9, whichever stave holds it.
    int32_t bestSystem = -1;
    int32_t bestPlace = -1;
    for (int slot = 1; slot < slots; ++slot) {
        const uint8_t* stream = ScoreStreamTable.base[slot];
        const int32_t used = ScoreStreamTable.used[slot];
        // A negative length is raised to 0 here, since std::clamp requires an upper bound that is
        // not below the lower one.
        const int32_t end = std::clamp(PageStartTable.rows[current - 1][slot], 0, std::max(used, 0));
        int32_t system = 0;
        int32_t place = 0;
        int32_t pos = 0;
        while (pos < end) {
            const int32_t length = ScoreStream_ItemLength(stream, used, pos);
            // A zero length would leave pos where it is and loop for ever, so the walk of this
            // stave ends and what it found so far stands.
            if (length == 0) {
                break;
            }
            const uint8_t* item = stream + pos;
            const int kind = ScoreItem_Kind(item);
            if (kind == kItemBar) {
                if (item[0] == kEndOfSystem) {
                    // Places restart with each system: after two ends of system and two counted
                    // bars, the position is system 2, place 2.
                    ++system;
                    place = 0;
                } else if ((item[0] & kUncountedBarBits) == 0) {
                    ++place;
                }
            } else if (kind == kItemTimeSig && (item[1] & kHiddenTimeSignature) == 0) {
                // Among equal places the later stave wins.
                if (system > bestSystem || (system == bestSystem && place >= bestPlace)) {
                    // The first value is the item's first byte without its low three bits, the
                    // second the low three bits of the next byte: 0x20 and 0x02 give 4 and 2.
                    PageTimeSignature = {item[0] >> 3, item[1] & 7};
                    bestSystem = system;
                    bestPlace = place;
                }
            }
            pos += length;
        }
    }
}

// Returns the layout table index of the item at this stream and position, or -1. For the main
// buffer, a page that is not current or has no items is loaded and laid out first. That switch
// does not go through GoToPage, so the backup of pending edits made there does not run. For
// another buffer, page is ignored.
int32_t SelectPageItem(int32_t page, int32_t stream, int32_t position, PageBuffer* buffer) {
    PageBuffer* target = buffer != nullptr ? buffer : &MainPageBuffer;
    if (target == &MainPageBuffer && (page != PageStartTable.currentPage || target->itemCount <= 0)) {
        if (page < 1 || page > PageStartTable.pageCount) {
            return -1;
        }
        PageStartTable.currentPage = page;
        LoadPageData(false, false, nullptr, nullptr);
        // The score page's own stave lines, without the origin.
        const int32_t count = std::clamp<int32_t>(ScorePageStaffTable.count, 0, kPageMaxStaves);
        // The count is clamped before it sizes the copy, so a damaged one cannot run past the
        // stave array. The lines must be in place before ScorePage_Relayout runs.
        std::memcpy(MainPageBuffer.staves, ScorePageStaffTable.records, sizeof(PageStaffRecord) * count);
        MainPageBuffer.staveCount = count;
        ScorePage_Relayout();
    }
    // The smaller count bounds the search, so neither the buffer's items nor the table's filled
    // entries are passed; the loop also stops at the table's capacity.
    const int32_t n = std::min<int32_t>(target->itemCount, LayoutItemTable.count);
    for (int32_t i = 0; i < n && i < kLayoutTableEntries; ++i) {
        const LayoutEntry& entry = LayoutItemTable.entries[i];
        if (entry.stream == stream && entry.position == position) {
            return i;
        }
    }
    return -1;
}

// Returns the entry whose centre is nearest to the point among those whose box, widened where it
// is small, contains it; -1 when there is none. Distance is measured as the sum of the horizontal
// and vertical offsets.
int32_t Layout_HitItem(int32_t x, int32_t y, int32_t size, PageBuffer* buffer) {
    const PageBuffer* target = buffer != nullptr ? buffer : &MainPageBuffer;
    const int32_t n = std::min<int32_t>(target->itemCount, LayoutItemTable.count);
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t i = 0; i < n && i < kLayoutTableEntries; ++i) {
        const LayoutEntry& entry = LayoutItemTable.entries[i];
        // Boxes smaller than size are grown evenly on both sides. With left 100, right 104 and
        // size 10, gx is 3, so x from 97 to 106 hits; a box already wider than size gets 0.
        const int32_t gx = std::max(0, (size + entry.left - entry.right) / 2);
        const int32_t gy = std::max(0, (size + entry.top - entry.bottom) / 2);
        if (x < entry.left - gx || x >= entry.right + gx || y < entry.top - gy || y >= entry.bottom + gy) {
            continue;
        }
        const int64_t dx = std::abs(static_cast<int64_t>(x) - (entry.left + entry.right) / 2);
        const int64_t dy = std::abs(static_cast<int64_t>(y) - (entry.top + entry.bottom) / 2);
        // Computed in 64 bits, because the square of a sum from 46,341 upwards no longer fits in
        // 32.
        const int64_t distance = (dx + dy) * (dx + dy);
        // The comparison is strict, so of equally near entries the one earlier in the table is
        // kept.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
