// Appending a recognised page to the score. Every byte of room the move needs is reserved before the
// score changes at all, so that running out of memory leaves the score as it was and the page unread,
// instead of a score whose page tables no longer describe its streams.
#include "assembly/page_append.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "documents/score_document/autosave.h"
#include "documents/score_document/open_score_pages.h"
#include "documents/score_document/score_document_services.h"
#include "documents/score_document/score_pages.h"
#include "foundation/text/wide_adapters.h"
#include "recognition/reading/read_queue.h"
#include "recognition/reading/recog_task.h"
#include "recognition/recog_state.h"
#include "score/editing/layout_item_table.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"

namespace {

// Room for the page-break byte each recognition stream receives.
constexpr int32_t kRecogStreamReserve = 32;
// Flags a page keeps once read: everything but the selection, the pane mark, the queue and its position,
// the auto-read mark and the unedited mark (which is set again).
constexpr uint32_t kKeptWhenRead = 0xDF3A;

int32_t StreamSlotsOf(const PageBuffer& page) {
    return std::clamp(page.streamCount, 0, kStreamSlots);
}

// The length of recognition stream k once its page break is appended; a length no block can hold makes
// the reservation fail.
int32_t PartLength(int slot) {
    constexpr int32_t kLongest = std::numeric_limits<int32_t>::max() - 2 * kPageStartReserve;
    return std::clamp(RecogStreamTable.used[slot], 0, kLongest) + 1;
}

// Room in every recognition stream for its page break and in every score stream for the page start and
// the new part with its end byte. Only blocks grow here; no length or byte changes. False after the
// reserve has shown "MGS_memtask".
bool ReserveAllRoom() {
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        if (!RecogStream_Reserve(slot, kRecogStreamReserve)) {
            return false;
        }
    }
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        if (!ScoreStream_Reserve(slot, PartLength(slot) + kPageStartReserve)) {
            return false;
        }
    }
    return true;
}

// Step 2.3: the score's first page sets the slot count and all its names; later pages only add slots.
void TakeStaveSlots(bool firstPage) {
    const int32_t e = StreamSlotsOf(RecogPageBuffer);
    const int32_t d = StreamSlotsOf(MainPageBuffer);
    if (!firstPage && e <= d) {
        return;
    }
    for (int32_t slot = firstPage ? 0 : d; slot < e; ++slot) {
        std::memcpy(MainPageBuffer.staveNames[slot], RecogPageBuffer.staveNames[slot],
                    sizeof MainPageBuffer.staveNames[slot]);
        MainPageBuffer.staveNames[slot][kStaveNameUnits - 1] = 0;
    }
    MainPageBuffer.streamCount = e;
}

// Step 3: each slot's part goes in at the start of score page p, the later pages' starts move up by its
// length, and the recognition stream is released.
void MoveItems(int32_t n, int32_t p) {
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        uint8_t* recog = RecogStreamTable.base[slot];
        int32_t& recogUsed = RecogStreamTable.used[slot];
        recogUsed = std::max(recogUsed, 0);
        recog[recogUsed++] = kPageBreak;
        const int32_t length = recogUsed;

        uint8_t* score = ScoreStreamTable.base[slot];
        int32_t& used = ScoreStreamTable.used[slot];
        // A start outside the stream (a damaged table) is taken as the nearest end of the stream.
        const int32_t end = used;
        const int32_t at = std::clamp(PageStartTable.rows[p - 1][slot], 0, end);
        std::memmove(score + at + length, score + at, static_cast<size_t>(end - at));
        std::memcpy(score + at, recog, static_cast<size_t>(length));
        used += length;
        PageStartTable.rows[p - 1][slot] = at;
        for (int32_t page = n; page >= p + 1; --page) {
            PageStartTable.rows[page - 1][slot] =
                std::clamp(PageStartTable.rows[page - 2][slot], 0, end) + length;
        }
        RecogStream_Clear(slot);
        score[used++] = kEndOfStream;
    }
}

void MovePageTables(int32_t n, int32_t p, const PageRecord& record) {
    for (int32_t page = n; page >= p + 1; --page) {
        ScorePages.pageIds[page - 1] = ScorePages.pageIds[page - 2];
        ScorePages.dataIds[page - 1] = ScorePages.dataIds[page - 2];
        ScorePages.table[page - 1] = ScorePages.table[page - 2];
    }
    ScorePages.table[p - 1] = ScorePageEntry{record.number, record.resolution, record.id};
    ScorePages.dataIds[p - 1] = -1;
    ScorePages.pageIds[p - 1] = -1;
}

// Pixels to tenths of a millimetre, the pixel count taken as unsigned as the page size always is.
int32_t TenthsOf(int32_t pixels) {
    const double tenths = static_cast<double>(static_cast<uint32_t>(pixels)) * RecogScale.PixelToTenthMm;
    if (!(tenths < static_cast<double>(std::numeric_limits<int32_t>::max()))) {
        return std::numeric_limits<int32_t>::max();
    }
    return tenths > 0 ? static_cast<int32_t>(tenths) : 0;
}

void ResetScoreLayout() {
    LayoutItemTable_Clear();
    MeasuredLineList_Reset();
    if (PageStoreServices.markLayoutForRebuild != nullptr) {
        PageStoreServices.markLayoutForRebuild();
    }
}

void MarkRead(PageRecord* record) {
    record->state = kPageRead;
    uint32_t flags = record->flags;
    if (flags & kPageAutoRead) {
        flags |= kPageTransient;
    }
    record->flags = (flags & kKeptWhenRead) | kPageUnedited;
    const ScoreDocumentServiceState& document = ScoreDocumentServices;
    const char16_t* path = document.documentPath[0] != 0 ? document.documentPath : document.documentName;
    u16copy_bounded(record->documentPath, kDocumentPathUnits, path);
}

// Step 4: the page is part of the score now.
void FinishAsRead(int32_t index, int32_t n, int32_t p) {
    FindPageTimeSignature();
    PageBuffer& page = RecogPageBuffer;
    page.pageWidth = TenthsOf(page.pictureInfo.width);
    page.pageHeight = TenthsOf(page.pictureInfo.height);
    if (n == 1) {
        ScorePages.pageWidth = page.pageWidth;
        ScorePages.pageHeight = page.pageHeight;
    }
    page.originX = 0;
    page.originY = 0;
    PageStartTable.currentPage = std::clamp(PageStartTable.currentPage, 1, n);
    ResetScoreLayout();
    page.storeIndex = index;
    page.scorePage = p;
    if (RecogStavesFoundNow) {
        WriteEmptyPageData(false, &page);
    }
    WritePageData(true, true, &page);
    MarkRead(&PageTable.records[index]);
    ReadQueue_Renumber();
    if (PageStoreServices.refreshPagesList != nullptr) {
        PageTable.shown = PageStoreServices.refreshPagesList(false, PageTable.shown);
    }
    AutoSaveDocument(true, true);
}

// Step 5: the page goes back to unread; what it left in the recognition streams must not reach the
// score with the next page.
void ReturnToUnread(PageRecord* record) {
    if (record != nullptr) {
        record->state = kPageUnread;
        record->position = 0;
        record->flags &= ~(kPageSelected | kPageAutoRead);
        if (!RecogState.stopRequested) {
            record->flags &= ~kPagePaneMark;
        }
    }
    ResetStreamState();
}

bool AppendToScore(int32_t index) {
    const int32_t oldCount = PageStartTable.pageCount;
    if (oldCount < 0 || oldCount >= kMaxScorePages) {
        return false;
    }
    if (!ReserveAllRoom()) {
        return false;
    }
    const int32_t n = oldCount + 1;
    PageStartTable.pageCount = n;
    if (!ScoreStreams_MarkPageStart()) {
        PageStartTable.pageCount = oldCount;
        return false;
    }
    DocumentServices_SetSaved(false);
    TakeStaveSlots(oldCount == 0);
    if (n == 1) {
        SetupScaleFromPage(&RecogPageBuffer);
    }
    // A stored position may name a page that was deleted since the page was queued.
    const int32_t p = std::clamp(RecogState.insertPosition, 1, n);
    RecogState.insertPosition = p;
    MoveItems(n, p);
    MovePageTables(n, p, PageTable.records[index]);
    FinishAsRead(index, n, p);
    return true;
}

}  // namespace

void AppendRecognisedPageToScore() {
    const int32_t index = RecogState.currentPage;
    PageRecord* record = index >= 0 && index < PageTable.count ? &PageTable.records[index] : nullptr;
    bool appended = false;
    if (record != nullptr && RecogState.pageHasResults && !RecogState.stopRequested) {
        appended = AppendToScore(index);
        if (!appended) {
            // The score is full or has no room for the page: it stays as it was, the page is not read.
            RecogState.stopRequested = true;
        }
    }
    if (!appended) {
        ReturnToUnread(record);
    }
    Recog_PostFinished();
}
