// The state of the scanned page intake that the page store and the open commands share: whether the
// picture was handed over ready by a scan, the page of a multi-page source being stored, and a scan that
// replaces a page. The path of the picture being stored is PageFileName (page_file_name.h).
#pragma once

#include <cstdint>

struct ScanIntakeRecord {
    uint8_t scanImageReady = 0;    // a scan handed the picture over ready: nothing is loaded from a file
    uint8_t rescan = 0;            // the scan replaces the page at targetPageIndex
    int32_t targetPageIndex = -1;  // page store index a scan replaces; -1 a new page
    int32_t sourcePageIndex = 0;   // index of the page within a multi-page source
    int32_t sourcePageCount = 1;   // pages of that source
    // Resolution of the last preview scan; maps the user's preview selection back to the scanner.
    int32_t previewResolution = 0;
    // A page picture could not be stored (a full disc): the run takes no further pages. Cleared when a
    // new batch of files is opened.
    uint8_t storeFailed = 0;
};
extern ScanIntakeRecord ScanIntake;

// Leaves the scan preview state (ScanPreviewActive); nothing when not previewing.
void EndScanPreview(bool redraw);
