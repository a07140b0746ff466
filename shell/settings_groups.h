// The user's settings in the two groups of the settings store, "General settings" and "Global settings":
// read once at start-up into the globals their users consult, and written back from them at shut-down
// (Global first, then General). The values whose users are not part of the program yet live in
// KeptSettings, so that they go back to the store as they came.
#pragma once

#include <cstdint>

constexpr int kSelectedScannerUnits = 256;  // "Selected scanner": at most 255 units
constexpr int kSettingsFolderUnits = 1024;  // "Open Directory", "Save Directory", "Recent file %d"

// Where a palette window sits: its distances from the anchoring corner of the free screen area, its size
// and that corner (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
struct StoredPalettePlacement {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t corner = 0;
};

struct KeptSettingsRecord {
    // "General settings"
    uint8_t qntNarrowStrokes = 0;                          // "QNT Narrow strokes"
    uint8_t qntBidirectionalBeams = 0;                     // "QNT Bidirectional beams"
    int32_t qntCurrentStyle = 0;                           // "QNT Current Style"
    uint8_t moveOutputScan = 0;                            // "Move output scan"
    char16_t selectedScanner[kSelectedScannerUnits] = {};  // "Selected scanner"
    int32_t scannerResolution = 300;                       // "Scanner resolution"
    int32_t scannerPixelType = 1;                          // "Scanner pixel type"
    uint8_t fasterAutomaticScan = 0;                       // "Faster automatic scan 2"
    int32_t outputDragMode = 1;                            // "Output Drag Mode"
    uint8_t quickPrefs = 1;                                // "Quick Prefs"
    uint8_t splashScreen = 1;                              // "Splash screen"
    uint8_t playbackSystems = 1;                           // "Playback systems"
    uint8_t useKeypad = 1;                                 // "Use Tessarelle Keypad"
    // Set by reading the group, held by no key of their own.
    uint8_t imageSmoothing = 1;         // written as "Anti aliase image"
    int32_t tabNumberMode = 4;          // the tablature-number stage's mode
    uint8_t waitForUserBeforeScan = 1;  // written as "Wait for user before scanning"
    int32_t readAsHeight = 36;          // the pages pane's read-as box

    // "Global settings"
    StoredPalettePlacement detailPlacement{-16, 0, 200, 300, 1};
    StoredPalettePlacement rhythmErrorsPlacement{16, -16, 200, 300, 2};
    StoredPalettePlacement palettePlacement{-16, -16, 0, 0, 3};
    uint8_t showBadTiming = 1;                           // "Show bad timing"
    uint8_t showAttachment = 1;                          // "Show attachment"
    uint8_t showVoiceNumbers = 1;                        // "Show voice numbers"
    uint8_t shadeUnhighlightedMusic = 1;                 // "Shade unhighlighted music"
    uint8_t translucentWindows = 1;                      // "Translucent Windows"
    uint8_t openFilter = 0;                              // "Open Filter"
    uint8_t saveFilter = 0;                              // "Save Filter"
    char16_t openDirectory[kSettingsFolderUnits] = {};   // "Open Directory"
    char16_t saveDirectory[kSettingsFolderUnits] = {};   // "Save Directory"
    uint8_t printGuitarTabRhythm = 1;                    // "Print guitar tab rhythm"
    char16_t webBrowserFile[kSettingsFolderUnits] = {};  // "Web Browser File"
    uint8_t viewToolbar = 1;                             // "View toolbar"
    int32_t previewResolution = 50;                      // "Preview resolution"
    uint8_t viewPalette = 1;                             // "View palette"
    uint8_t viewFullDetail = 1;                          // "View full detail"
    uint8_t viewRhythmErrors = 1;                        // "View rhythm errors"
    uint8_t showPBWarning = 1;                           // "Show PBWarning dialog"
    uint8_t showBTWarning = 1;                           // "Show BTWarning dialog"
    uint8_t showHandwrittenWarning = 1;                  // "Show HandwrittenWarning dialog"
    uint8_t showDottedStavesWarning = 1;                 // "Show DottedStavesWarning dialog"
    uint8_t showBadStavesWarning = 1;                    // "Show BadStavesWarning dialog"
    uint8_t installForMacOS9 = 1;                        // "Install for MacOS9"
    uint8_t showTwainWarning = 1;                        // "Show TWAIN Warning Dialog"
    uint8_t showTigerScanWarning = 1;                    // "Show Tiger Scan Warning dialog"
    int32_t pagesPaneWidth = 260;                        // "View Pages Pane Size X"
    int32_t productRun = 0;  // "Product run": the stored count of earlier starts, plus this one
    // Set by reading the group, written under keys of their own.
    uint8_t scanInGreyShades = 1;        // "Scan in grey shades"
    uint8_t showScannedPageWarning = 0;  // "Show Scanned Page Warning dialog"
    uint8_t showStartupDialog = 0;       // "Show startup dialog": nothing sets it
};

extern KeptSettingsRecord KeptSettings;

// Copy every stored value of the group, or its default, into the program's globals.
void ReadGeneralSettings();
void ReadGlobalSettings();
// Copy the globals back into the group.
void WriteGeneralSettings();
void WriteGlobalSettings();
