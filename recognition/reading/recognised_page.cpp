// Taking in a recognised page: its page data file and record, or its return to unread.
#include "recognition/reading/recognised_page.h"

#include "documents/page_buffer.h"
#include "documents/page_data_files.h"
#include "documents/page_store.h"
#include "recognition/reading/read_queue.h"
#include "recognition/reading/recog_task.h"
#include "recognition/recog_state.h"

void (*AppendRecognisedItems)() = nullptr;

namespace {

// Flags a page keeps once read: the store's own bits, without selection, queue position and auto-read.
constexpr uint32_t kKeptWhenRead = 0xDF3A;
constexpr uint32_t kReadIntoScore = 0x40;
constexpr uint32_t kAutoReadDone = 0x4000;

}  // namespace

void AppendRecognisedPageToScore() {
    const int32_t index = RecogState.currentPage;
    PageRecord* record = index >= 0 && index < PageTable.count ? &PageTable.records[index] : nullptr;
    if (record != nullptr) {
        if (RecogState.pageHasResults && !RecogState.stopRequested) {
            if (AppendRecognisedItems != nullptr) {
                AppendRecognisedItems();
            }
            RecogPageBuffer.storeIndex = index;
            if (RecogStavesFoundNow) {
                WriteEmptyPageData(false, &RecogPageBuffer);
            }
            record->state = kPageRead;
            if (record->flags & kPageAutoRead) {
                record->flags |= kAutoReadDone;
            }
            record->flags = (record->flags & kKeptWhenRead) | kReadIntoScore;
            ReadQueue_Renumber();
        } else {
            record->state = kPageUnread;
            record->flags &= ~(kPageSelected | kPageAutoRead | kPageQueuePosition);
            if (!RecogState.stopRequested) {
                record->flags &= ~kPagePaneMark;
            }
        }
    }
    Recog_PostFinished();
}
