// The recognition events and the main thread's follow-up after a finished page.
#include "recognition/reading/recog_events.h"

#include "documents/page_store/page_store.h"
#include "documents/score_document/score_pages.h"
#include "foundation/messages/messages.h"
#include "recognition/reading/read_queue.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"

// Carries word from the recognition task to the main thread and does the main thread's work when a
// page ends. An event is posted with just its kind; facts such as the insert position and whether
// there are results are read from RecogState. A recognised page arrives as kind 2, is appended,
// and comes back as kind 1, which runs Recog_PageDone. That checks the bar timings, brings the
// windows up to date and finally asks the queue for the next page.
RecogEventServices RecogEvents;

namespace {

// A share of wrong bars from which the page is offered the reading tips.
constexpr int32_t kWrongBarsPercent = 30;

void Call(void (*hook)()) {
    if (hook != nullptr) {
        hook();
    }
}

int32_t ScorePageCount() {
    return PageStartTable.pageCount;
}

}  // namespace

void Recog_PostEvent(uint32_t kind) {
    ToolboxEvent event;
    event.eventClass = kRecogEventClass;
    event.kind = kind;
    event.time = 0.0;
    // A failed post is not reported: the poster goes on as if it had posted.
    EventQueue_Post(event, kEventPriorityStandard);
}

int32_t Recog_HandleEvent(const ToolboxEvent& event, void*) {
    if (event.eventClass != kRecogEventClass) {
        return kEventNotHandledErr;
    }
    switch (event.kind) {
        case kRecogPageFinished:
            Recog_PageDone();
            return kNoErr;
        case kRecogPageRecognised:
            if (RecogEvents.appendRecognisedPage != nullptr) {
                RecogEvents.appendRecognisedPage();
            } else {
                // Nobody to append the page: the page still has to finish, or the queue would stall.
                RecogState.running = false;
                RecogState.findingStaves = false;
                Recog_PostEvent(kRecogPageFinished);
            }
            return kNoErr;
        case kRecogProgress:
            Call(RecogEvents.invalidatePagesWindow);
            return kNoErr;
        case kRecogStartNext:
            ReadQueue_StartNext();
            return kNoErr;
        // Reports only: unlike kind 1, this kind does not go on to the next page.
        case kRecogEngineStopped:
            Msgs_Report(0, "ER_readerunstable");
            return kNoErr;
        case kRecogHandwritingContinue:
            if (RecogEvents.continueTranscription != nullptr) {
                RecogEvents.continueTranscription(false);
            }
            return kNoErr;
        default:
            return kEventNotHandledErr;
    }
}

void Recog_InstallEventHandler() {
    EventQueue_InstallHandler(kRecogEventClass, Recog_HandleEvent, nullptr);
}

void Recog_PostQueueEvent(bool direct) {
    if (direct) {
        ReadQueue_StartNext();
    } else {
        Recog_PostEvent(kRecogStartNext);
    }
}

// Answers true when the warning is switched off or the share of wrong bars is reached.
// Recog_PageDone ignores the answer; what counts there is the flag set on the page.
bool Recog_CheckPageTimings() {
    if (ReadingSettings.showAccuracyWarning == 0) {
        return true;
    }
    int32_t bars = 0;
    int32_t wrong = 0;
    bool flag = false;
    if (RecogEvents.checkBarTimings == nullptr ||
        !RecogEvents.checkBarTimings(RecogState.insertPosition, &bars, &wrong, &flag)) {
        return false;
    }
    if (!flag && ReadingSettings.advancedCorrection == 0) {
        return false;
    }
    // Keeps a zero divisor out of the division below.
    if (bars <= 0) {
        return false;
    }
    // Whole-number division cuts the share: 3 wrong of 10 bars gives 30 and marks the page, 29 of
    // 97 gives 29 and does not.
    if (wrong * 100 / bars >= kWrongBarsPercent) {
        const int32_t page = RecogState.currentPage;
        if (page >= 0 && page < PageTable.count) {
            PageTable.records[page].flags |= kPagePendingRedisplay;
        }
        return true;
    }
    return false;
}

void Recog_PageDone() {
    Call(RecogEvents.zoomUseScoreWindow);
    if (RecogState.pageHasResults && !RecogState.stopRequested) {
        // Goes before the index is written, because it can change the page's flags.
        Recog_CheckPageTimings();
        WritePagesIndex();
        if (ScorePageCount() >= 2) {
            // With page 2 shown and the new page inserted at 2, the shown one has moved to 3;
            // inserted at 3, it stays 2.
            if (PageStartTable.currentPage >= RecogState.insertPosition) {
                ++PageStartTable.currentPage;  // the new page went in before it
            }
            Call(RecogEvents.invalidateToolbar);
            Call(RecogEvents.invalidateScoreWindow);
            if (RecogEvents.showScoreWindow != nullptr) {
                RecogEvents.showScoreWindow(true);
            }
        } else if (ScorePageCount() == 1) {
            Call(RecogEvents.updatePageCounter);
            if (RecogEvents.showFirstScorePage != nullptr) {
                RecogEvents.showFirstScorePage(RecogState.currentPage);
            }
            if (!ReadQueue_AnySelected()) {
                ReadQueue_ReportPage(PageStartTable.currentPage);
            }
            Call(RecogEvents.invalidateScoreWindow);
            Call(RecogEvents.invalidateToolbar);
        }
        if (RecogEvents.setDocumentSaved != nullptr) {
            RecogEvents.setDocumentSaved(false);
        }
    }
    Call(RecogEvents.updateToolbarState);
    Call(RecogEvents.invalidatePagesWindow);
    Call(RecogEvents.invalidateRhythmWindow);
    // Must stay last: starting a page overwrites RecogState.currentPage, which the steps above
    // read.
    Recog_PostQueueEvent(true);
}
