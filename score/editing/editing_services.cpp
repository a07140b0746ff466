// The editing operations' hooks into the score view and the shell, with their fallbacks; empty until
// those subsystems fill them.
#include "score/editing/editing_services.h"

#include "documents/score_document/score_document_services.h"
#include "score/editing/score_view_services.h"

// Forwards window updates, key codes and view changes from the editing code through function
// pointers held in three tables: EditingServices, ScoreViewServices and ScoreDocumentServices. The
// forwarders test their pointer at the moment of the call, so a hook takes effect as soon as it is
// set, and a null one makes the request a silent no-op. Pixel conversion reads the shared zoom
// instead and works without any hook.
EditingServiceState EditingServices;

namespace {

// A zoom below this is taken as this: a window never shows the page smaller than a tenth.
constexpr double kSmallestZoomPercent = 10.0;

}  // namespace

void EditView_ApplyOrigin() {
    if (EditingServices.ApplyScoreOrigin != nullptr) {
        EditingServices.ApplyScoreOrigin();
    }
}

void EditView_InvalidateStaveRow(int32_t line) {
    if (EditingServices.InvalidateStaveRow != nullptr) {
        EditingServices.InvalidateStaveRow(line);
    }
}

void EditView_InvalidateScoreRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (EditingServices.InvalidateScoreRect != nullptr) {
        EditingServices.InvalidateScoreRect(left, top, right, bottom);
    }
}

void EditView_InvalidateScoreWindow() {
    if (ScoreViewServices.InvalidateScoreWindow != nullptr) {
        ScoreViewServices.InvalidateScoreWindow();
    }
}

void EditView_InvalidateRhythmWindow() {
    if (ScoreViewServices.InvalidateRhythmWindow != nullptr) {
        ScoreViewServices.InvalidateRhythmWindow();
    }
}

void EditView_InvalidateFurtherView() {
    if (EditingServices.InvalidateFurtherView != nullptr) {
        EditingServices.InvalidateFurtherView();
    }
}

// Any non-zero relayout becomes true, while flag passes through unchanged; the (0, 1) sent after a
// store arrives as (false, 1).
void EditView_UpdateMainWindow(int32_t relayout, int32_t flag) {
    if (ScoreDocumentServices.updateMainWindow != nullptr) {
        ScoreDocumentServices.updateMainWindow(relayout != 0, flag);
    }
}

void EditView_UnmarkDocumentPage(int32_t page) {
    if (EditingServices.UnmarkDocumentPage != nullptr) {
        EditingServices.UnmarkDocumentPage(page);
    }
}

// The handler runs before this returns and may move the caret, so callers should reread
// Editing.caret afterwards.
void EditView_SendKey(int32_t code) {
    if (EditingServices.ScoreWindowKeyHandler != nullptr) {
        EditingServices.ScoreWindowKeyHandler(code);
    }
}

void EditView_RedrawScoreWindowNow() {
    if (EditingServices.RedrawScoreWindowNow != nullptr) {
        EditingServices.RedrawScoreWindowNow();
    }
}

double EditView_PixelsToUnits(double pixels) {
    double zoom = EditingServices.zoomPercent;
    // The negated test also catches NaN, which a plain less-than would let through to the
    // division.
    if (!(zoom >= kSmallestZoomPercent)) {
        zoom = kSmallestZoomPercent;
    }
    // At 200 percent, 4 pixels give 2 units; at 5 percent the floor of 10 applies and they give
    // 40.
    return pixels / (zoom / 100.0);
}

void EditView_SetDocumentSaved(bool saved) {
    DocumentServices_SetSaved(saved);
}

// Labels come first so that the update, handled immediately, finds them current; either hook may
// be absent without stopping the other.
void ScoreView_RedrawNow() {
    if (EditingServices.StaveLabels_Compute != nullptr) {
        EditingServices.StaveLabels_Compute();
    }
    if (EditingServices.SendScoreWindowUpdate != nullptr) {
        EditingServices.SendScoreWindowUpdate();
    }
}
