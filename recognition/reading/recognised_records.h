// The per-page records that the recognition task allocates and hands to every stage: symbols, notes,
// curved and straight segments, texts and chord frames, with the capacities the stages keep to.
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

// A note or symbol carries at most this many marks (accidentals, articulations, slurs, texts ...).
constexpr int kMaxMarks = 10;
// A mark is added only while the record holds at most this many.
constexpr int kMarksBeforeFull = 9;

// One mark of a note: its box, what it is and the record it came from.
struct NoteMark {
    int16_t left = 0;
    int16_t right = 0;
    int16_t top = 0;
    int16_t bottom = 0;
    int16_t code = 0;  // 16-31 texts, 128-134 accidentals, 144-159 articulations, 160-167 curves ...
    int16_t doubt = 0;
    int16_t staveInGroup = 0;
    int32_t reference = 0;  // index into the arc, line or text array (text lines with bit 12); -1 none
    int16_t confidence = 0;
};

// One recognised notehead (or tablature fret number) with what the stages learn about it. A chord is a
// set of these on one stave, linked by position and stem. Plain data: made by clearing and filling,
// removed by moving the later records down.
struct NoteRecord {
    int16_t left = 0;
    int16_t right = 0;
    int16_t voice = 0;
    int16_t top = 0;
    int16_t bottom = 0;
    int16_t extentTop = 0;  // rows of the beams or flag on the stem, half a gap beyond them; 0 none
    int16_t extentBottom = 0;
    int16_t position = 0;  // half stave spaces upwards: 12 the bottom, 20 the top line of five
    int32_t value = 0;     // 0-4 flagged or beamed, 5 black, 6 minim, 7 semibreve, 8 breve, 15 fret
    int16_t dots = 0;
    NoteMark marks[kMaxMarks];
    int16_t markCount = 0;
    int16_t doubt = 0;  // 5 or below: live; 6 or above: discarded or already written
    int16_t staveInGroup = 0;
    int16_t origin = 0;      // 1: found by the stages' own pixel search
    int16_t confidence = 0;  // percent
    int16_t support = 0;     // 100: from the engine's or parser's description, not second-guessed
    uint8_t clearAbove = 0;  // no overlapping head of the same kind above: top of its column
    uint8_t clearBelow = 0;
    uint8_t stemDown = 0;
    uint8_t stemRight = 0;
    uint8_t beamFlags[2] = {};
    // Per possible stem: up-left, up-right, down-left, down-right.
    int16_t stemLength[4] = {};  // in stave spaces
    int16_t stemShape[4] = {};   // low byte x offset in the search window, high byte first run + 1
    int16_t topLineY = 0;
    int16_t space = 0;  // stave space in pixels, rounded
    int8_t crossStave = 0;
    uint8_t fret = 0;
    uint8_t small = 0;
    uint8_t unbeamed = 0;
    uint8_t headStyle = 0;  // 0 normal, 1 cross, 4 placeholder copy on a neighbouring stave, 8 slash, 16 fa,
                            // 32 outline of another shape
    int32_t itemTag = 0;
    int16_t chordGroup = 0;  // notes of one stave with the same non-zero number form one chord
};
constexpr int kStemUpLeft = 0;
constexpr int kStemUpRight = 1;
constexpr int kStemDownLeft = 2;
constexpr int kStemDownRight = 3;
// The corner of the stem a note has chosen.
inline int ChosenStemCorner(const NoteRecord& n) {
    return (n.stemDown != 0 ? kStemDownLeft : kStemUpLeft) + (n.stemRight != 0 ? 1 : 0);
}
constexpr uint8_t kHeadPlaceholder = 4;
// A slash head: its stem leaves its ends as a cross head's does, but the score keeps no slash style, and it
// is written as a normal head (the chord keeps the style's two low bits).
constexpr uint8_t kHeadSlash = 8;
// A fa head of shape-note music, written as a normal head as a slash is.
constexpr uint8_t kHeadFa = 16;
// An outline head of another shape, read by the paper it holds: written as a normal head.
constexpr uint8_t kHeadOutline = 32;
// A head of a shape the engine's references do not read, and so never vouch for: a fa, an outline head.
inline bool HeadOfAnotherShape(uint8_t style) {
    return style == kHeadFa || style == kHeadOutline;
}

// One mark attached to a symbol.
struct SymbolMark {
    int16_t left = 0;
    int16_t right = 0;
    int16_t top = 0;
    int16_t bottom = 0;
    int16_t kind = 0;  // articulations 144-159, chord frame 176, tuplet 192, metric 208-215, curves 160-168
    int16_t doubt = 0;
    int16_t stave = 0;  // stave within the group
    int32_t link = 0;   // curve or chord-frame record; for tuplets actual << 8 | normal | unit shift << 16
    int16_t confidence = 0;
};

// One recognised symbol that is not a note: clef, key, time signature, bar line, rest, multi-bar rest.
struct SymbolRecord {
    uint16_t kind = 0;
    int32_t value = 0;  // clef variant, accidentals, rest dots, bars of a multi-bar rest (1000: not read)
    // Position codes: half stave spaces from above the stave, even on lines, 0..15; the top line of a
    // five-line stave is 4, its middle line 8, its bottom line 12.
    int16_t topCode = 0;
    int16_t bottomCode = 0;
    int16_t left = 0;
    int16_t right = 0;
    int16_t doubt = 0;  // 0 at the classifier's acceptance, 5 at its rejection; valid up to 5
    uint8_t classFlag = 0;
    int16_t classAlt = 0;
    int16_t voice = 0;
    uint8_t restFlag = 0;
    int16_t staveInGroup = 0;
    int16_t confidence = 0;
    int16_t classGroup = 0;
    int16_t contextScore = 0;  // 100 or more: certain
    int16_t leftRule = 0;
    int16_t rightRule = 0;
    int16_t topLineY = 0;
    int16_t staveSpace = 0;
    SymbolMark marks[kMaxMarks];
    int16_t markCount = 0;
    float hiddenValue = 0;   // -1 for a rest whose value the score builder hides
    uint8_t originFlag = 0;  // derived from other records, or hidden
    int32_t itemTag = 0;     // carried into the page's item rectangles
    // A rest's tuplet rectangle reaches from one of these to the other.
    int16_t tupletY[2] = {};
};
constexpr int16_t kCertain = 100;
// Doubt above this: the record is dropped by the passes.
constexpr int16_t kDoubtValid = 5;

// A short text holds at most 15 units, a long one 255, each 0-terminated.
constexpr int kTextItemUnits = 16;
constexpr int kTextLineUnits = 256;

// One short text of the page (a word read by the OCR kit or the engine, or a handwritten text) until the
// text passes decide what it is. A TextLine is the same record with room for a long text.
struct TextItem {
    char16_t text[kTextItemUnits] = {};
    uint8_t classByte = 0;  // where the text came from: 0 read, 6-8 handwritten words, 13 lyric ...
    uint8_t kind = 0;       // what the passes made of it: 0 not yet, 255 consumed or dropped
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;  // read words: with their descenders
    int16_t baseline = 0;
    int16_t style = 0;  // style code 16-19, or a number for some classes
    uint8_t flags = 0;  // bit 0: read by the engine itself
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
    int16_t style = 0;
    uint8_t flags = 0;
};

struct ChordFrameRecord {
    uint8_t baseFret = 0;     // 255: no grid
    uint8_t strings[6] = {};  // per string: 0 open or none, 1-4 the fret space, 7 not played
    char16_t name[kTextItemUnits] = {};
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

// Mark codes of slurs and hairpins.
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

// Removes record i, moving the later ones down; the count drops by one and is returned. An index outside
// 0..count - 1 changes nothing.
int32_t Notes_RemoveAt(NoteRecord* notes, int32_t* count, int32_t i);
int32_t Symbols_RemoveAt(SymbolRecord* symbols, int32_t* count, int32_t i);
