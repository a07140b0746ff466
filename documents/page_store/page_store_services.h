// What the page store asks of the subsystems around it: the shell's windows, panes and settings, the
// read queue and the score view. Those subsystems set these as they arrive; left as they start, each
// hook does nothing (or what its comment says), so the store also runs without windows.
#pragma once

#include <cstdint>

#include "foundation/files/paths.h"

struct PageBuffer;
struct StaveRecord;

// The pages list's reading list: page store indices, in reading order.
constexpr int kReadQueueEntries = 400;
struct ReadQueueRecord {
    int32_t count = 0;
    int32_t indices[kReadQueueEntries] = {};
};
extern ReadQueueRecord ReadQueue;

struct PageStoreServiceState {
    bool windowsExist = false;    // the main windows exist (never during the start-up purge)
    bool autoReadAlways = false;  // the "Auto Read Always" setting: new pages are selected for reading
    // The two remembered page-TIFF paths of the save commands (quick save, default name).
    char16_t quickSavePath[kPathCapacity] = {};
    char16_t defaultNamePath[kPathCapacity] = {};

    void (*layoutPagesPane)() = nullptr;
    int32_t (*refreshPagesList)(bool checkFiles, int32_t selected) = nullptr;
    // Refills the pages list dialog; null while the dialog is not open.
    void (*fillPagesList)() = nullptr;
    void (*scrollPageIntoView)(int32_t index) = nullptr;
    void (*updateSideMargin)(bool apply) = nullptr;
    // Invalidates the main, score and image windows.
    void (*invalidateMainWindows)() = nullptr;
    // Sets the image window's title for the shown page.
    void (*buildImageWindowTitle)() = nullptr;
    void (*updateImageWindowNow)() = nullptr;
    void (*redrawMainWindows)() = nullptr;
    void (*showWaitImage)(int flag) = nullptr;
    // 1 for yes, 2 otherwise; null asks the key's text as a yes-or-no alert.
    int (*askMessage)(const char* key) = nullptr;
    // A time value for page identifiers; null takes seconds since 1970 shifted left by 6, with the low
    // 6 bits of the processor clock.
    uint32_t (*timeStampNow)() = nullptr;
    // The score view: relayout after a page's data is loaded, layout and caret resets.
    void (*updateScoreWindowLayout)() = nullptr;
    void (*markLayoutForRebuild)() = nullptr;
    // The read queue: start the next selected page (direct) or post its event.
    void (*postQueueEvent)(bool direct) = nullptr;
    // Stave finding of the recognition engine on a 1-bit page picture; answers the number of staves
    // written into staves (at most 64). Null finds none.
    int32_t (*findStaves)(const uint8_t* rows, int32_t rowWordsMinus1, int32_t rowsMinus1,
                          StaveRecord* staves, PageBuffer* buffer) = nullptr;
    // The stave finder's start-up, run ahead while a picture is loaded, prepared and stored (null: it
    // starts when the finding does), and the end of that time: a start that no finding took is released.
    void (*startStaveFinderAhead)() = nullptr;
    void (*dropStaveFinderAhead)() = nullptr;
    uint8_t readDriverSecondState = 0;
    // The shown page's staves were changed by hand in the image window (the stave editing sets it); a
    // new picture stored for the page, with its empty page data, clears it.
    bool stavesEdited = false;
};
extern PageStoreServiceState PageStoreServices;

// Deletes every page marked deleted (negative position) whose deletion day lies more than 7 days back,
// or every such page while the store holds more than 3,071 records.
void Pages_PurgeDeleted();
