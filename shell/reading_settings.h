// The settings that page preparation and reading consult, held in memory for the run. Start-up reads them
// from the settings groups and quitting writes them back; only what is in use so far is here.
#pragma once

#include <cstdint>

struct ReadingSettingsRecord {
    // "General settings"
    uint8_t autoRotate = 1;            // "Auto rotate": preparation straightens the page
    uint8_t readHandwrittenMusic = 0;  // "Read handwritten music"
    int32_t scanningInterface = 2;     // "Scanning interface"
    uint8_t readText = 1;              // "Read text"
    int32_t instrumentLanguage = 0;    // "Instrument language"
    // "Read text type %d", 0 to 31: which kinds of text are looked for; all but 4 and 14 on.
    uint8_t readTextType[32] = {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1,
                                1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t readSlurs = 1;             // "Read slurs, hairpins and ties"
    uint8_t readGuitarFrames = 1;      // "Read guitar frames"
    uint8_t readArticulation = 1;      // "Read articulation"
    uint8_t readSmallNotes = 1;        // "Read small notes": grace and cue heads become notes
    uint8_t advancedCorrection = 1;    // "Advanced Correction"
    uint8_t automaticPageMargins = 1;  // "Automatic page margins"
    uint8_t readInOneVoiceOnly = 0;    // "Read in one voice only": every bar counts as one voice
    uint8_t transposingStaves = 0;     // "Transposing staves": staves of a system keep their own keys
    // "Global settings"
    uint8_t showBWWarning = 1;        // "Show BWWarning dialog"
    uint8_t showAccuracyWarning = 1;  // "Show AccuracyWarning dialog"
    uint8_t bracketTuplets = 1;       // "Bracket tuplets": tuplets the correction adds get brackets
};

extern ReadingSettingsRecord ReadingSettings;
