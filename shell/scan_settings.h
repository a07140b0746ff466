// Settings and scan state that the shell keeps and the documents code reads. Only what is in use so far
// is here.
#pragma once

#include <cstdint>

constexpr int32_t kDefaultScanResolution = 300;

struct ScanSettingsRecord {
    // The scan-resolution setting, dots per inch: the resolution of the picture being scanned or opened,
    // and of the pictures written from it.
    int32_t resolution = kDefaultScanResolution;
};

extern ScanSettingsRecord ScanSettings;
