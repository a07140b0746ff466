// The read queue: the page table itself in table order, a page being queued while its flag 0x1 is set,
// with the score position it is to be read into in the high half of its flags. Every start of a page goes
// through ReadQueue_StartNext. Also here: each page's position in the open score, its deferred messages,
// linking pages to the open score document, and loading a page's picture into any page buffer.
#pragma once

#include <cstdint>

#include "documents/page_store/page_buffer.h"

// What the queue asks of the windows, the score and the handwriting mode; unset hooks do nothing, and
// the answering ones answer as their comment says.
struct ReadQueueServiceHooks {
    void (*invalidatePagesWindow)() = nullptr;
    void (*updateImageWindowNow)() = nullptr;  // also tells that the image window is open
    bool (*scoreWindowOpen)() = nullptr;       // null: closed
    void (*refreshScoreWindows)() = nullptr;   // step 8 of the read command
    void (*redrawScoreWindow)() = nullptr;
    void (*scrollPageIntoView)(int32_t index) = nullptr;
    void (*resetDocumentPages)() = nullptr;
    void (*deleteCurrentPage)() = nullptr;     // without asking
    void (*goToPage)(int32_t page) = nullptr;  // GoToPage (page, 1, 1, 0)
    void (*releaseWorkingDocumentPages)(bool close, bool deletePages) = nullptr;
    void (*readingTipsDialog)(int code) = nullptr;  // codes 1 to 3; 0 the plain tips of a shown page
    // The open score's saved path or, without one, its default name; false when it has neither.
    bool (*scoreName)(char16_t* out, int capacity) = nullptr;
    // True when the handwriting document of the page exists; null: it does not.
    bool (*handwritingDocumentExists)(int32_t index) = nullptr;
    // The message that stave finding built for the page (code 5); null or empty: nothing shown.
    const char16_t* (*staffProblemText)(int32_t index) = nullptr;
};
extern ReadQueueServiceHooks ReadQueueServices;

void ReadCommand(int32_t position);
void ReadQueue_StartNext();
bool ReadQueue_AnySelected();
int32_t ReadQueue_IndexOf(int32_t pageIndex);
void ReadQueue_Renumber();
void ReadQueue_ReportPage(int32_t position);
void Page_ReportStaffError(int32_t page);
void Pages_DetachFromScore();
void Pages_AttachToScore();
// True when the page's id is one of the open score's pages.
bool IsPageInDocument(int32_t pageIndex);
// A page takes part in the queue when it is not marked deleted or is still one of the score's pages.
bool ReadQueue_TakesPart(int32_t pageIndex);

// Loads the page's picture into the buffer's own sprite area (*area), with its name, size and resolution,
// and reads the page's data file into the buffer. False when the picture file cannot be opened, is
// damaged (reported by key) or memory fails.
bool PageBuffer_LoadPage(PageBuffer* buffer, void** area, int32_t pageIndex);
