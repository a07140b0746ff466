// What the score document, the page commands and the backup ask of the subsystems around them: the shell's
// document state and windows, the save commands, the score view, the read queue, MIDI playback and the
// undo ring. Those subsystems set these as they arrive; left as they start, each hook does nothing (or
// what its comment says), so documents open, save and lose pages also without windows.
#pragma once

#include <cstdint>

#include "foundation/files/paths.h"

constexpr int kDocumentNameUnits = 256;
// The name texts of the document besides its name, which clearing the score empties.
constexpr int kOtherDocumentNames = 11;
// The name a cleared score gets; the scanned page naming replaces it by a default name.
constexpr const char16_t* kDefaultDocumentName = u"!*Use*Default*!";
// The command of the save gate and the save-as dialog when a question's Yes saves the document.
constexpr int32_t kSaveCommandBeforeClosing = 23806;
// The toolbar's page field.
constexpr int32_t kToolbarPageField = 11;

struct ScoreDocumentServiceState {
    // The shell's document state.
    int32_t backupIntervalMinutes = 5;   // the backup interval setting ("General settings")
    uint8_t autoPageMarginsSetting = 1;  // "Automatic page margins" ("General settings"), on by default
    uint8_t pageDataChanged = 0;         // edits of the current score page not yet in its data file
    uint8_t windowStateFlags[3] = {};    // the score window's states during which no timed backup is made
    uint8_t documentSaved = 1;           // 1: no unsaved changes
    uint8_t secondDocumentState = 0;     // while set, clearing the score asks nothing
    char16_t documentPath[kPathCapacity] = {};
    char16_t documentName[kPathCapacity] = {};
    char16_t otherNames[kOtherDocumentNames][kDocumentNameUnits] = {};

    // The two older-version settings of the exports of score documents for other programs.
    int32_t olderVersionSettings[2] = {};

    // The recognition run: the score page (from 1) that the page being read will become.
    int32_t readingPage = 0;

    // The deferred page change: the idle callback is registered once, and the time the page was chosen.
    bool deferredLoadRegistered = false;
    uint32_t deferredChoiceTime = 0;
    // The last backup, on the monotonic clock; 0 at start.
    uint32_t lastBackupTime = 0;

    // The bar-timing check of the whole score in its asking form; false when the user stops there. Null
    // goes on.
    bool (*checkBarTimings)() = nullptr;
    // The save command and the save-as dialog for a command; true when the document was saved. Null
    // saves nothing.
    bool (*saveGate)(int32_t command) = nullptr;
    bool (*saveAsDialog)(int32_t command) = nullptr;
    // Sets the score window's title; called with the document name after every change of it.
    void (*setScoreWindowTitle)(const char16_t* name) = nullptr;
    // Stores the path as the source path of every read page of the open document (renumber: the queue
    // positions become the document's page numbers). Null does nothing.
    void (*linkPagesToDocumentPath)(const char16_t* path, bool renumber) = nullptr;
    // Releases the page records of the open working document.
    void (*releaseWorkingDocumentPages)(bool close, bool remove) = nullptr;
    // Null frees the 65 score streams and empties the page lists.
    void (*resetDocumentPages)() = nullptr;
    // The read queue: renumber the page positions after an open, and report the deferred reading result
    // of a score page (from 1).
    void (*readQueueRenumber)() = nullptr;
    void (*readQueueReportPage)(int32_t page) = nullptr;
    // MIDI playback: whether one runs (checkMovie as the playback code takes it), and stopping it.
    bool (*midiPlaybackActive)(bool checkMovie) = nullptr;
    void (*midiPlaybackStop)() = nullptr;
    // The score view: forget the view state of the page shown (the caret and the selection are reset
    // here), and the zoom state.
    void (*resetViewState)() = nullptr;
    void (*resetZoomState)() = nullptr;
    // The windows and the toolbar.
    void (*setToolbarInt)(int32_t item, int32_t value) = nullptr;
    void (*showScoreWindow)(bool scrollHome) = nullptr;
    void (*showNoPage)() = nullptr;
    void (*requestRedraw)() = nullptr;
    void (*updateScoreWindowNow)() = nullptr;
    void (*updateMainWindow)(bool relayout, int32_t flag) = nullptr;
    void (*updatePageCounter)() = nullptr;
    void (*updateToolbarState)() = nullptr;
    void (*invalidateScoreWindow)() = nullptr;
    void (*invalidateImageWindow)() = nullptr;
    void (*invalidateMainWindow)() = nullptr;
    // Registers the repeating idle callback that loads a deferred page.
    void (*registerDeferredLoad)() = nullptr;
};
extern ScoreDocumentServiceState ScoreDocumentServices;

// The calls above with their fallbacks.
// Sets the document-saved flag and rewrites the score window's title.
void DocumentServices_SetSaved(bool saved);
// True when path (the open document's path when null) lies in the page store's "Working Documents"
// folder, after "." and ".." parts are resolved.
bool DocumentServices_IsInWorkingDocuments(const char16_t* path);
void DocumentServices_ResetDocumentPages();
