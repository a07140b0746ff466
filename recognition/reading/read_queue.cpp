// The read queue over the page table, the read command and the page-to-score bookkeeping around it.
#include "recognition/reading/read_queue.h"

#include <cstring>
#include <string>

#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_image_files.h"
#include "documents/page_store/page_store.h"
#include "documents/pictures/sprite_area.h"
#include "documents/score_document/score_pages.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "recognition/reading/recog_task.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"

// Keeps the read queue as marks in the page table itself: a selected page waits, table order is
// reading order, and the upper 16 bits of the flags hold the score position meant for the page.
// ReadCommand marks the shown page and moves it to the front; ReadQueue_StartNext then starts the
// first selected page or asks the running task to stop for it. The other functions tie pages to
// the score by id, since table indices change when a page moves. Window and document work goes
// through the hooks in ReadQueueServices, which are tested for null before use.
ReadQueueServiceHooks ReadQueueServices;

namespace {

// Flags that a page keeps when it is queued: the store's own bits; the queue's are set anew.
constexpr uint32_t kKeptWhenQueued = 0x2 | 0x4 | 0x40 | 0xFF00;
constexpr uint32_t kQueuedMark = kPageSelected | kPageQueued;
constexpr int kSpaceUnits = 8;
constexpr int kMessageUnits = 512;

void Call(void (*hook)()) {
    if (hook != nullptr) {
        hook();
    }
}

int32_t ScorePageCount() {
    return PageStartTable.pageCount;
}

uint32_t QueuedPosition(uint32_t flags) {
    return flags >> 16;
}

void AppendText(std::u16string* text, const char16_t* part) {
    text->append(part);
}

void AppendKey(std::u16string* text, const char* key) {
    char16_t buffer[kMessageUnits];
    Msgs_Lookup(key, buffer, kMessageUnits);
    AppendText(text, buffer);
}

// The path without its last run of digits: the pages of one multi-page source differ only there.
std::u16string WithoutLastDigits(const char16_t* path) {
    // "scan_012.tif" gives "scan_.tif": end stops after the 2 and start before the 0. Without a
    // digit both reach 0 and the text comes back whole.
    std::u16string text(path);
    size_t end = text.size();
    while (end > 0 && !(text[end - 1] >= u'0' && text[end - 1] <= u'9')) {
        --end;
    }
    size_t start = end;
    while (start > 0 && text[start - 1] >= u'0' && text[start - 1] <= u'9') {
        --start;
    }
    return text.substr(0, start) + text.substr(end);
}

void WriteShownPageStaves() {
    WriteEmptyPageData(false, nullptr);
}

void UpdateImageWindowNow() {
    Call(ReadQueueServices.updateImageWindowNow);
}

// Drops the current score page (or the whole score when it is the only one) to make room for a reading.
void DropCurrentScorePage() {
    if (ScorePageCount() == 1) {
        Call(ReadQueueServices.resetDocumentPages);
        Call(ReadQueueServices.redrawScoreWindow);
        return;
    }
    Call(ReadQueueServices.deleteCurrentPage);
    // pageCount is read again after the deletion: with page 3 of 3 gone, 2 < 3 goes to page 2.
    if (ScorePageCount() < PageStartTable.currentPage && ReadQueueServices.goToPage != nullptr) {
        ReadQueueServices.goToPage(ScorePageCount());
    }
}

}  // namespace

bool IsPageInDocument(int32_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= PageTable.count) {
        return false;
    }
    const int32_t id = PageTable.records[pageIndex].id;
    for (int32_t k = 0; k < ScorePageCount() && k < kMaxScorePages; ++k) {
        if (ScorePages.pageIds[k] == id) {
            return true;
        }
    }
    return false;
}

// A negative position leaves a page out unless the score holds it. The index is not checked here,
// so callers must pass one within the table.
bool ReadQueue_TakesPart(int32_t pageIndex) {
    return PageTable.records[pageIndex].position >= 0 || IsPageInDocument(pageIndex);
}

// Gives the page's place in the score counted from 0, while score positions count from 1. An index
// of -1 asks about the page being read; a result of -1 means not in the score.
int32_t ReadQueue_IndexOf(int32_t pageIndex) {
    if (pageIndex == -1) {
        pageIndex = RecogState.currentPage;
    }
    if (pageIndex < 0 || pageIndex >= PageTable.count || ScorePageCount() <= 0) {
        return -1;
    }
    const int32_t id = PageTable.records[pageIndex].id;
    for (int32_t k = 0; k < ScorePageCount() && k < kMaxScorePages; ++k) {
        if (ScorePages.pageIds[k] == id) {
            return k;
        }
    }
    return -1;
}

bool ReadQueue_AnySelected() {
    for (int32_t i = 0; i < PageTable.count; ++i) {
        if (ReadQueue_TakesPart(i) && (PageTable.records[i].flags & kPageSelected) != 0) {
            return true;
        }
    }
    return false;
}

// Starts at most one page a call and does not wait for a running task: it sets stopRequested, and
// the next page needs another call once running is false.
void ReadQueue_StartNext() {
    if (RecogState.running) {
        const int32_t reading = RecogState.currentPage;
        if (reading >= 0 && reading < PageTable.count &&
            (PageTable.records[reading].flags & kPageSelected) == 0) {
            RecogState.stopRequested = true;
            return;
        }
    }
    for (int32_t i = 0; i < PageTable.count; ++i) {
        PageRecord& page = PageTable.records[i];
        if (!ReadQueue_TakesPart(i) || (page.flags & kPageHandwriting) != 0 ||
            (page.flags & kPageSelected) == 0) {
            continue;
        }
        if (RecogState.running) {
            // The first selected page decides: one that comes before the page being read takes over.
            if (i < RecogState.currentPage) {
                RecogState.stopRequested = true;
            } else if (RecogState.stopRequested) {
                // Takes back an earlier stop, for example when the page being read was deselected
                // and selected again before the task ended.
                RecogState.stopRequested = false;
            }
            return;
        }
        // A page with a stave problem is not read: it loses its selection but stays queued, at
        // most one past the score's end. With 3 score pages a queued position of 6 becomes 4, and
        // 2 stays 2.
        if ((page.flags & kPageStaveProblem) != 0) {
            const uint32_t append = static_cast<uint32_t>(ScorePageCount() + 1);
            uint32_t target = append;
            if ((page.flags & kPageQueued) != 0) {
                target = QueuedPosition(page.flags) < append ? QueuedPosition(page.flags) : append;
            }
            page.flags = (page.flags & ~(kPageSelected | kPageQueued | kPageAutoRead | kPageTransient |
                                         kPageQueuePosition)) +
                         kPageQueued + target * 0x10000u;
            continue;
        }
        if ((page.flags & kPageAutoRead) != 0 && ScorePageCount() > 0) {
            const int32_t first = [] {
                for (int32_t k = 0; k < PageTable.count; ++k) {
                    if (PageTable.records[k].id == ScorePages.pageIds[0]) {
                        return k;
                    }
                }
                return int32_t{-1};
            }();
            // Before an auto-read page from a differently named source is started, the working
            // document's pages are released. "scan_01" and "scan_02" match without their last
            // digits; "book_01" does not. If the table lacks the score's first page, nothing is
            // released.
            if (first >= 0 &&
                Str_CompareNoCase(WithoutLastDigits(PageTable.records[first].name).c_str(),
                                  WithoutLastDigits(page.name).c_str()) != 0 &&
                ReadQueueServices.releaseWorkingDocumentPages != nullptr) {
                ReadQueueServices.releaseWorkingDocumentPages(true, false);
            }
        }
        // A page that cannot be started leaves the queue; otherwise the next call would pick it
        // again.
        if (!Recog_Start(i)) {
            page.flags &= ~kPageInReadQueue;
        }
        return;
    }
}

// Queues the shown page for the score position given, counted from 1; the page count plus 1 means
// append.
void ReadCommand(int32_t position) {
    const int32_t s = PageTable.shown;
    if (s < 0 || s >= PageTable.count) {
        return;
    }
    PageRecord& page = PageTable.records[s];
    if (RecogState.running) {
        // An append during a reading selects the page where it stands in the table instead of
        // moving it to the front, so pages ahead of it keep their turn.
        if (position == ScorePageCount() + 1 && page.state < kPagePartRead) {
            page.flags |= kPageSelected;
            WritePagesIndex();
            ReadQueue_StartNext();
            WriteShownPageStaves();
            Call(ReadQueueServices.invalidatePagesWindow);
            return;
        }
        if (s == RecogState.currentPage) {
            return;
        }
    }
    WriteShownPageStaves();
    UpdateImageWindowNow();
    const int32_t k = ReadQueue_IndexOf(s);
    if (k == -1 || k + 1 == position) {
        if (position == ScorePageCount() + 1) {
            // A page already queued for an earlier place keeps it: queued for 2, an append at 5
            // stays at 2.
            if ((page.flags & kPageQueued) != 0 &&
                static_cast<int32_t>(QueuedPosition(page.flags)) <= position) {
                position = static_cast<int32_t>(QueuedPosition(page.flags));
            }
        } else if (position == PageStartTable.currentPage) {
            DropCurrentScorePage();
        } else if (position < PageStartTable.currentPage) {
            ++position;
        }
    } else {
        char16_t space[kSpaceUnits];
        LoadStringByKey(nullptr, "MGS_space", space, kSpaceUnits);
        const std::u16string number = [k] {
            const std::string digits = std::to_string(k + 1);
            return std::u16string(digits.begin(), digits.end());
        }();
        std::u16string question;
        AppendKey(&question, "MGS_readpr1");
        question += space;
        question += number;
        question += space;
        AppendKey(&question, "MGS_readpr2");
        question += space;
        question += number;
        AppendKey(&question, "MGS_readpr3");
        // The page is in the score at another place and is reread there if the user agrees. Any
        // answer but 1 leaves before the queue or the score changes.
        if (Error_Report(question.c_str()) != 1) {
            return;
        }
        if (ScorePageCount() == 1) {
            Call(ReadQueueServices.resetDocumentPages);
            Call(ReadQueueServices.redrawScoreWindow);
        } else {
            // DropCurrentScorePage deletes whichever page is current, so the one to be reread is
            // made current first. For the third page k is 2, and this and position become 3.
            PageStartTable.currentPage = k + 1;
            DropCurrentScorePage();
        }
        position = k + 1;
    }

    // Queue the page, then move it to the front of the table, keeping the indices that point into it.
    page.state = kPageUnread;
    // Being 0, not negative, it makes ReadQueue_TakesPart accept the page even when the score does
    // not hold it.
    page.position = 0;
    page.flags = (page.flags & kKeptWhenQueued) + kQueuedMark + static_cast<uint32_t>(position) * 0x10000u;
    // page refers to slot s, which the shift overwrites unless s is 0, so the record is copied out
    // first and page must not be used afterwards.
    const PageRecord moved = page;
    std::memmove(&PageTable.records[1], &PageTable.records[0], sizeof(PageRecord) * static_cast<size_t>(s));
    PageTable.records[0] = moved;
    // With s = 3, index 3 becomes 0, 0 to 2 become 1 to 3, and -1 or anything above 3 stays.
    auto adjust = [s](int32_t index) {
        return index == s ? 0 : (index < s && index >= 0 ? index + 1 : index);
    };
    if (RecogState.running) {
        RecogState.currentPage = adjust(RecogState.currentPage);
    }
    PageTable.shown = adjust(PageTable.shown);

    if (ReadQueueServices.scrollPageIntoView != nullptr) {
        ReadQueueServices.scrollPageIntoView(0);
    }
    // Must follow the index corrections, because it compares table indices with
    // RecogState.currentPage.
    ReadQueue_StartNext();
    UpdateImageWindowNow();
    if (ReadQueueServices.scoreWindowOpen != nullptr && ReadQueueServices.scoreWindowOpen()) {
        Call(ReadQueueServices.refreshScoreWindows);
    }
}

void ReadQueue_Renumber() {
    for (int32_t k = 0; k < ScorePageCount() && k < kMaxScorePages; ++k) {
        for (int32_t i = 0; i < PageTable.count; ++i) {
            PageRecord& page = PageTable.records[i];
            if (ReadQueue_TakesPart(i) && page.state >= kPagePartRead && page.id == ScorePages.pageIds[k]) {
                // The sign is kept: for k = 2 a position of 0 or more becomes 3, and a negative
                // one becomes ~2, which is -3.
                page.position = static_cast<int16_t>(page.position < 0 ? ~k : k + 1);
            }
        }
    }
}

void ReadQueue_ReportPage(int32_t position) {
    if (position < 1 || position > ScorePageCount() || position > kMaxScorePages) {
        return;
    }
    for (int32_t i = 0; i < PageTable.count; ++i) {
        PageRecord& page = PageTable.records[i];
        if (!ReadQueue_TakesPart(i) || page.id != ScorePages.pageIds[position - 1]) {
            continue;
        }
        if ((page.flags & kPagePendingRedisplay) != 0 && (page.flags & kPageHandwriting) == 0 &&
            ReadQueueServices.readingTipsDialog != nullptr) {
            ReadQueueServices.readingTipsDialog(0);
        }
        // Cleared even when no dialog was shown, so the tips come at most once each time the mark
        // is set.
        page.flags &= ~kPagePendingRedisplay;
        Call(ReadQueueServices.invalidatePagesWindow);
        Page_ReportStaffError(i);
        return;
    }
}

void Page_ReportStaffError(int32_t index) {
    if (index < 0 || index >= PageTable.count) {
        return;
    }
    PageRecord& page = PageTable.records[index];
    if ((page.flags & kPageStaveProblem) != 0) {
        const int code = static_cast<int>((page.flags & kPageStaveProblemCode) >> 8);
        switch (code) {
            case 0:
                Msgs_Report(0, ReadingSettings.readHandwrittenMusic != 0 ? "ER_noqntstaves" : "ER_nostaves");
                break;
            case 1:
            case 2:
            case 3:
                if (ReadQueueServices.readingTipsDialog != nullptr) {
                    ReadQueueServices.readingTipsDialog(code);
                }
                break;
            case 4:
                Msgs_Report(0, "ER_no5linestaves");
                break;
            case 5:
                if (ReadQueueServices.staffProblemText != nullptr) {
                    const char16_t* text = ReadQueueServices.staffProblemText(index);
                    if (text != nullptr && text[0] != 0) {
                        Error_ReportText(nullptr, text);
                    }
                }
                break;
            default:
                break;
        }
    }
    // Makes the report come once and lets ReadQueue_StartNext read the page when it is selected
    // again, since that sets pages with this mark aside. Codes without a message are cleared too.
    page.flags &= ~(kPageStaveProblem | kPageStaveProblemCode);
    Call(ReadQueueServices.invalidatePagesWindow);
}

// Unlinks pages that carry this score's name but are no longer in it. Their state is left as it
// was.
void Pages_DetachFromScore() {
    if (ReadQueueServices.scoreWindowOpen == nullptr || !ReadQueueServices.scoreWindowOpen() ||
        ScorePageCount() <= 0 || PageTable.count == 0 || ReadQueueServices.scoreName == nullptr) {
        return;
    }
    char16_t name[kDocumentPathUnits];
    if (!ReadQueueServices.scoreName(name, kDocumentPathUnits)) {
        return;
    }
    for (int32_t i = 0; i < PageTable.count; ++i) {
        PageRecord& page = PageTable.records[i];
        if (!ReadQueue_TakesPart(i) || page.state < kPagePartRead ||
            Str_CompareNoCase(page.documentPath, name) != 0) {
            continue;
        }
        // A handwriting page is looked up through the hook, not by id; without the hook it counts
        // as gone.
        const bool stillPart = (page.flags & kPageHandwriting) != 0
                                   ? ReadQueueServices.handwritingDocumentExists != nullptr &&
                                         ReadQueueServices.handwritingDocumentExists(i)
                                   : IsPageInDocument(i);
        if (!stillPart) {
            page.documentPath[0] = 0;
            page.position = 0;
        }
    }
}

// Gives a page whose id is in the score, but whose state is below kPagePartRead, the score's name
// and that state. ReadQueue_Renumber passes over lower states, so such a page gets its number only
// if this runs first.
void Pages_AttachToScore() {
    char16_t name[kDocumentPathUnits];
    if (ScorePageCount() <= 0 || ReadQueueServices.scoreName == nullptr ||
        !ReadQueueServices.scoreName(name, kDocumentPathUnits)) {
        return;
    }
    for (int32_t i = 0; i < PageTable.count; ++i) {
        PageRecord& page = PageTable.records[i];
        if (ReadQueue_TakesPart(i) && page.state < kPagePartRead && IsPageInDocument(i)) {
            u16copy_bounded(page.documentPath, kDocumentPathUnits, name);
            page.state = kPagePartRead;
        }
    }
}

// Loads the picture into area first, then describes it in buffer and reads the page's data file.
// True says that the picture was loaded, not that the data file was read; on false no field of
// buffer has been set here.
bool PageBuffer_LoadPage(PageBuffer* buffer, void** area, int32_t pageIndex) {
    if (buffer == nullptr || area == nullptr || pageIndex < 0 || pageIndex >= PageTable.count) {
        return false;
    }
    const PageRecord& record = PageTable.records[pageIndex];
    PagePictureInfo info{};
    if (!PageImage_LoadInto(record, area, nullptr, &info)) {
        return false;
    }
    auto* sprites = static_cast<sprite_areainfo*>(*area);
    Sprite_GetName(sprites, buffer->pictureName, 1);
    buffer->pictureInfo = info;
    buffer->resolution = record.resolution;
    int32_t index = pageIndex;
    ReadPageDataFile(buffer, &index);
    return true;
}
