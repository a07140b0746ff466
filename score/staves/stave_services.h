// What the stave geometry and the line sampler ask of the subsystems around them: the recognition run's
// state, the shown page, the handwriting mode and the page scales of the score assembly. Those
// subsystems keep these values current; left as they start, no page is shown and nothing runs.
#pragma once

#include <cstdint>

struct StaveRecord;
struct PageBuffer;

// The request the recognition driver's own strip routine answers in its alternative strip mode.
struct StaveStripRequest {
    const uint8_t* pageRows;
    int32_t rowBytes;
    int32_t pageHeight;
    void** strip;
    const StaveRecord* staves;
    int32_t staveCount;
    int32_t stave;
    int32_t* rowCount;
    uint8_t* bytePage;
    int32_t bytePageWidth;
};

struct StaveServiceState {
    // Recognition driver: the stave-group flag (while set no line shapes are used or made), the run-active
    // flag, and the alternative strip mode with the routine that then cuts strips instead.
    uint8_t staveGroupFlag = 0;
    bool recognitionActive = false;
    uint8_t alternativeStripMode = 0;
    int32_t (*alternativeStripCut)(const StaveStripRequest& request) = nullptr;

    // The main windows show a page; the flags of that page's record in the page store.
    bool pageShown = false;
    uint32_t shownPageFlags = 0;

    // Handwriting mode and its scale value (line spacing x 100).
    bool handwritingMode = false;
    int32_t handwritingScaleValue = 0;

    // The page's minimum line spacing (resolution / 100, at least 1), set when a page's scales are set
    // up. The other page scales, the page context and the stave scale are the score assembly's
    // (assembly/stave_group_lookups.h).
    int32_t minimumSpacing = 1;

    // Recognition engine: y of its staff line at column x; null when no engine page is loaded.
    int32_t (*findstavLineY)(int32_t stave, int32_t line, int32_t x) = nullptr;
};

extern StaveServiceState StaveServices;
