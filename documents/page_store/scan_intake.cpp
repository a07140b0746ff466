// The intake state shared by the open commands and the page store, and leaving the scan preview.
#include "documents/page_store/scan_intake.h"

#include "recognition/page_image_holder.h"

ScanIntakeRecord ScanIntake;

void EndScanPreview(bool redraw) {
    if (!ScanPreviewActive) {
        return;
    }
    ScanPreviewActive = 0;
}
