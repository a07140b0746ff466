// The per-page records that the recognition task allocates and hands to every stage: symbols, notes,
// curved and straight segments, texts and chord frames, with the capacities the stages keep to. Only the
// fields that the reading driver and its clean-up passes use are named; the stages add theirs.
#pragma once

#include <cstdint>

constexpr int kMaxSymbols = 1024;
constexpr int kMaxNotes = 4096;
constexpr int kMaxArcs = 512;
constexpr int kMaxLines = 768;
constexpr int kMaxTextItems = 1280;
constexpr int kMaxTextLines = 256;
constexpr int kMaxChordFrames = 128;
constexpr int kMaxPageStaves = 64;
// What the task allocates: the stages' limits and a margin that lets a stage write one record past
// its limit before it checks.
constexpr int kSymbolsAllocated = 1040;
constexpr int kNotesAllocated = 4112;
constexpr int kArcsAllocated = 528;
constexpr int kLinesAllocated = 784;
constexpr int kTextItemsAllocated = 1296;
constexpr int kTextLinesAllocated = 272;
constexpr int kChordFramesAllocated = 144;

// A note's head entries: noteheads (code, link and x extent) and the links to its slurs and hairpins.
constexpr int kNoteEntries = 10;
// An entry is added only while the note holds at most this many.
constexpr int kNoteEntriesBeforeFull = 9;

struct NoteEntry {
    int16_t code = 0;
    int32_t link = 0;
    int16_t left = 0;  // noteheads: x extent of the head
    int16_t right = 0;
};

struct NoteRecord {
    int16_t left = 0;
    int16_t right = 0;
    int16_t top = 0;
    int16_t bottom = 0;
    int16_t position = 0;  // staff position of the head
    int32_t form = 0;      // below 7: a note with a stem
    int16_t valueCode = 0;
    int16_t stave = 0;  // stave number within the group
    int16_t rank = 0;
    int16_t protect = 0;
    uint8_t stemDown = 0;
    uint8_t stemDouble = 0;
    // Stem lengths in head heights: up first, up second, down first, down second.
    int16_t upFirst = 0;
    int16_t upSecond = 0;
    int16_t downFirst = 0;
    int16_t downSecond = 0;
    int16_t size = 0;
    uint8_t flagged = 0;
    int16_t entryCount = 0;
    NoteEntry entries[kNoteEntries];
};

struct SymbolRecord {
    int16_t kind = 0;
    int16_t topStep = 0;  // quarter steps of the stave
    int16_t bottomStep = 0;
    int16_t left = 0;
    int16_t right = 0;
    int16_t rank = 0;
    uint8_t lineFlag = 0;
    int16_t staveInGroup = 0;
    int16_t protect = 0;
    uint8_t origin = 0;
};

constexpr int kTextItemUnits = 16;
constexpr int kTextLineUnits = 160;

struct TextItem {
    char16_t text[kTextItemUnits] = {};
    uint8_t classByte = 0;
    uint8_t kind = 0;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    int16_t baseline = 0;
    int16_t textType = 0;
    int16_t flags = 0;
};

struct TextLine {
    char16_t text[kTextLineUnits] = {};
    uint8_t classByte = 0;
    uint8_t kind = 0;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    int16_t baseline = 0;
    int16_t textType = 0;
    int16_t flags = 0;
};

struct ChordFrameRecord {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

// One curved segment: a slur, a tie or an arc on one note.
struct ArcRecord {
    int16_t x0 = 0;
    int16_t y0 = 0;
    int16_t x1 = 0;  // always right of x0
    int16_t y1 = 0;
    uint8_t peakPosition = 0;  // share of the chord width, 0..127; 255: not to be used
    uint8_t peakDistance = 0;  // bits 0-6 share of the chord width; bit 7 bulges upward
};
constexpr uint8_t kArcUnused = 255;
constexpr uint8_t kArcBulgesUp = 0x80;

// One straight segment: half of a hairpin, or once paired the hairpin itself.
struct LineRecord {
    int16_t x0 = 0;
    int16_t y0 = 0;
    int16_t x1 = 0;
    int16_t y1 = 0;
    int32_t staveMiddle = 0;
    int8_t spread = 0;
    uint8_t flags = 0;  // bit 0: used
};
constexpr uint8_t kLineUsed = 1;

// Head entry codes of slurs and hairpins.
constexpr int16_t kEntryCrescendo = 160;
constexpr int16_t kEntryDiminuendo = 161;
constexpr int16_t kEntrySlurStart = 162;
constexpr int16_t kEntrySingleArc = 164;
constexpr int16_t kEntrySlurEnd = 167;

// The task's per-page arrays with their counts.
struct PageArrays {
    SymbolRecord* symbols = nullptr;
    int32_t symbolCount = 0;
    NoteRecord* notes = nullptr;
    int32_t noteCount = 0;
    ArcRecord* arcs = nullptr;
    int32_t arcCount = 0;
    LineRecord* lines = nullptr;
    int32_t lineCount = 0;
    TextItem* texts = nullptr;
    int32_t textCount = 0;
    TextLine* textLines = nullptr;
    int32_t textLineCount = 0;
    ChordFrameRecord* frames = nullptr;
    int32_t frameCount = 0;
};

// Removes record i, moving the later ones down; the count drops by one.
void Notes_RemoveAt(NoteRecord* notes, int32_t* count, int32_t i);
void Symbols_RemoveAt(SymbolRecord* symbols, int32_t* count, int32_t i);
