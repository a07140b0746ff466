// What the editing operations of the score model (storing and deleting at the caret, texts, items of every
// stave, stave moves) ask of the score view and the shell besides score_view_services.h: the window
// updates after an edit, the key handler's follow-up codes and the view values they scale by. Those
// subsystems set these as they arrive; left as they start, each hook does nothing.
#pragma once

#include <cstdint>

struct EditingServiceState {
    // The score window's zoom in percent.
    double zoomPercent = 100.0;
    // The rhythm-check display setting: the score window shows bar-timing marks, so edits made in every
    // stave redraw it.
    uint8_t ShowBarTimings = 0;
    // Set by the key handler to ask that the next store take an undo snapshot; a store that takes one
    // clears it.
    uint8_t SnapshotPending = 0;
    // The page-text metrics 24 / v, 48 / v and 120 / v (v the document's size value) that building a
    // page text leaves for the drawing code.
    double pageTextMetric24 = 0;
    double pageTextMetric48 = 0;
    double pageTextMetric120 = 0;

    // Re-derives the score window's origin from its view state, as the drawing code does.
    void (*ApplyScoreOrigin)() = nullptr;
    // Invalidates the full-width band of one stave line of the score window.
    void (*InvalidateStaveRow)(int32_t line) = nullptr;
    // Invalidates a rectangle of the score window given in drawing units.
    void (*InvalidateScoreRect)(int32_t left, int32_t top, int32_t right, int32_t bottom) = nullptr;
    // The further score-view window.
    void (*InvalidateFurtherView)() = nullptr;
    // Clears flag bit 6 of the score page's record (from 1) and redraws the main window when it was set.
    void (*UnmarkDocumentPage)(int32_t page) = nullptr;
    // The score window's key handler; a deletion at the caret sends it codes 396 and 397.
    void (*ScoreWindowKeyHandler)(int32_t code) = nullptr;
    // Draws the score window at once.
    void (*RedrawScoreWindowNow)() = nullptr;
    // Recomputes the stave labels of the score window's side margin for the current page.
    void (*StaveLabels_Compute)() = nullptr;
    // Hands a window-update event (class 'wind', kind 1) straight to the score window's event handler.
    void (*SendScoreWindowUpdate)() = nullptr;
};
extern EditingServiceState EditingServices;

// The key handler's codes after a deletion: they move the caret on to a neighbour of the deleted item.
constexpr int32_t kKeyCodeAfterDeleteFirst = 396;
constexpr int32_t kKeyCodeAfterDeleteSecond = 397;

// The calls above with their fallbacks (nothing happens without the hook).
void EditView_ApplyOrigin();
void EditView_InvalidateStaveRow(int32_t line);
void EditView_InvalidateScoreRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void EditView_InvalidateScoreWindow();
void EditView_InvalidateRhythmWindow();
void EditView_InvalidateFurtherView();
// Recomputes and redraws the main window's panes (the shell's hook of the score document services):
// (0, 1) after every store.
void EditView_UpdateMainWindow(int32_t relayout, int32_t flag);
void EditView_UnmarkDocumentPage(int32_t page);
void EditView_SendKey(int32_t code);
void EditView_RedrawScoreWindowNow();
// A length in window pixels as a length in score units at the present zoom.
double EditView_PixelsToUnits(double pixels);
// Marks the document as changed (or saved) and rewrites the score window's title.
void EditView_SetDocumentSaved(bool saved);
// Recomputes the stave labels and hands the score window its update event at once.
void ScoreView_RedrawNow();
