// The settings that page preparation and reading consult, held in memory for the run. Start-up reads them
// from the settings groups and quitting writes them back; only what is in use so far is here.
#pragma once

#include <cstdint>

struct ReadingSettingsRecord {
    // "General settings"
    uint8_t autoRotate = 1;            // "Auto rotate": preparation straightens the page
    uint8_t readHandwrittenMusic = 0;  // "Read handwritten music"
    int32_t scanningInterface = 2;     // "Scanning interface"
    // "Global settings"
    uint8_t showBWWarning = 1;  // "Show BWWarning dialog"
};

extern ReadingSettingsRecord ReadingSettings;
