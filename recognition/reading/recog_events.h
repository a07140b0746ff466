// The recognition events: the 'QRdr' class of the main queue through which the recognition task, the
// engine's fatal path and the scanning path tell the main thread what happened, and the main thread's
// follow-up after a finished page. The windows that the follow-up touches are reached through hooks,
// since a run without windows has none.
#pragma once

#include <cstdint>

#include "foundation/files/paths.h"
#include "platform/toolbox/event_queue.h"

constexpr uint32_t kRecogEventClass = FourCharCode("QRdr");
constexpr uint32_t kRecogPageFinished = 1;
constexpr uint32_t kRecogPageRecognised = 2;
constexpr uint32_t kRecogProgress = 3;
constexpr uint32_t kRecogStartNext = 4;
constexpr uint32_t kRecogEngineStopped = 5;
constexpr uint32_t kRecogHandwritingContinue = 6;

// What the main thread's follow-up asks of the windows, the score assembly and the handwriting mode.
// Unset hooks do nothing (the boolean ones answer false).
struct RecogEventServices {
    void (*appendRecognisedPage)() = nullptr;  // kind 2; must post kind 1 when done
    void (*continueTranscription)(bool all) = nullptr;
    void (*invalidatePagesWindow)() = nullptr;
    void (*invalidateRhythmWindow)() = nullptr;
    void (*invalidateScoreWindow)() = nullptr;
    void (*invalidateToolbar)() = nullptr;
    void (*showScoreWindow)(bool scrollHome) = nullptr;
    void (*zoomUseScoreWindow)() = nullptr;
    void (*updateToolbarState)() = nullptr;
    void (*updatePageCounter)() = nullptr;
    void (*setDocumentSaved)(bool saved) = nullptr;
    // The first page of a new score becomes the shown page (its buffer, panes and side margin).
    void (*showFirstScorePage)(int32_t pageIndex) = nullptr;
    // Score_CheckBarTimings: false when the check could not run; else the bars examined, the wrong ones
    // and the checker's flag.
    bool (*checkBarTimings)(int32_t scorePosition, int32_t* bars, int32_t* wrong, bool* flag) = nullptr;
};
extern RecogEventServices RecogEvents;

// Posts a 'QRdr' event of that kind to the main queue (any thread).
void Recog_PostEvent(uint32_t kind);
// The application handler's share for the class: runs the main thread's part of kinds 1 to 6 and
// answers kNoErr, or kEventNotHandledErr for any other kind.
int32_t Recog_HandleEvent(const ToolboxEvent& event, void* userData);
// Installs Recog_HandleEvent for the class on the main queue.
void Recog_InstallEventHandler();

// direct: ReadQueue_StartNext at once (main thread only); else posts kind 4.
void Recog_PostQueueEvent(bool direct);
void Recog_PageDone();
bool Recog_CheckPageTimings();
