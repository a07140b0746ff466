// What the stave-group writers share while one stave group becomes score items: the group's records,
// the stream being written with its bar bookkeeping, the open spans and beam groups of that stream, and
// the small services every writer stands on (growing a recognition stream before each write, the page's
// item rectangles, the page units).
#pragma once

#include <algorithm>
#include <cstdint>

#include "assembly/chord_symbol_texts.h"
#include "assembly/rhythm/rhythm_stream.h"
#include "assembly/texts/text_records.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

struct PageBuffer;

constexpr int kOpenSpanSlots = 4;
constexpr int kWriterVoices = 4;
constexpr int16_t kDoubtWritten = 10;
// A note held back from the chord being built carries this in topLineY.
constexpr int16_t kHeldBackMark = -1000;
// The page's item rectangle table keeps at most this many entries; later items overwrite the last.
constexpr int32_t kPageItemLimit = 4096;
// A reference with this bit names a text line rather than a text item.
constexpr int32_t kTextLineReference = 0x1000;
constexpr uint8_t kTextWritten = 255;
// Stream room taken at the start of a group and again after this much was written.
constexpr int32_t kGroupStreamReserve = 16384;
constexpr int32_t kGroupStreamSlack = 1784;

// One slur or tie span whose end is not yet met: where its length bytes are and which curve it is.
struct OpenSpan {
    int32_t position = -1;  // stream offset of the span item; -1 free
    int32_t curve = -1;
    int32_t chords = 0;
};

// The beam group a voice is building, from which a tuplet item can be made.
struct BeamGroupSlot {
    int32_t start = -1;  // stream offset of the group's first item; -1 none open
    int32_t startEntry = 0;
    int32_t count = 0;
    int32_t duration = 0;
};

// Services of the score assembly that the writers call, as hooks so that a test can stand in for them.
struct WritingServiceHooks {
    // The candidate combination over one bar [start, end) of a recognition stream slot; answers the bar's
    // new end (the bar keeps its items when the stream cannot grow).
    int32_t (*combineCandidateRows)(int slot, int32_t start, int32_t end, int32_t firstMark,
                                    int32_t numerator, int32_t denominatorCode,
                                    int staveSlot) = CombineCandidateRows;
    // The bar rewrite of page finishing, in place; answers the bar's new end.
    int32_t (*bestCombinationForPage)(int slot, int32_t start, int32_t end, int32_t firstMark,
                                      int32_t numerator, int32_t denominatorCode,
                                      int staveSlot) = BestCombinationForPage;
    void (*fillCandidateTable)(int slot, int32_t start, int32_t end, int32_t firstMark, CandidateTable& table,
                               int32_t counts[kCandidateRows], int* rows) = FillCandidateTable;
    // Chord names: the root's code and length, the suffix kind and length, the bass after a slash.
    int (*parseChordNoteName)(const char16_t* text, int* length) = ParseChordNoteName;
    int (*parseChordSuffix)(const char16_t* text, int* length) = ParseChordSuffix;
    int (*parseChordBass)(char16_t* text, int* length) = ParseChordBass;
    // The time signature the handwriting ink gives at a bar (handwriting transcription only; unset: 4/4).
    bool (*inkTimeSignature)(int32_t bar, int32_t* numerator, int32_t* denominator) = nullptr;
};
extern WritingServiceHooks WritingServices;

// Clef in force and its variant per stream; kept from group to group and page to page.
struct ClefStateRecord {
    int16_t clef[65] = {};
    int32_t variant[65] = {};
};
extern ClefStateRecord WriterClefState;

struct GroupWriter {
    // The page's records the group is written from; set before anything is written. The texts, text
    // lines and chord frames are counted as the arrays count them now (gathering the group's texts adds
    // to them); the other counts are kept within their arrays, so that a damaged count reads no record
    // past them.
    PageArrays* arrays = nullptr;
    int32_t SymbolCount() const { return std::clamp(arrays->symbolCount, 0, kSymbolsAllocated); }
    int32_t NoteCount() const { return std::clamp(arrays->noteCount, 0, kNotesAllocated); }
    int32_t ArcCount() const { return std::clamp(arrays->arcCount, 0, kArcsAllocated); }
    int32_t LineCount() const { return std::clamp(arrays->lineCount, 0, kLinesAllocated); }
    const StaveRecord* staves = nullptr;
    int32_t first = 0;
    int32_t staveCount = 0;
    bool noWidening = false;

    // Settings of the run.
    bool noteListMode = false;
    bool handwritten = false;
    bool advancedCorrection = true;
    bool bracketTuplets = true;

    // The group: time signature in force (-1 none).
    int32_t numerator = -1;
    int32_t denominatorCode = -1;
    int32_t leftEdge = 0;

    // The stream being written.
    int slot = 0;
    int32_t stave = -1;  // index in staves of the stream's stave in this group; -1 none
    int32_t barStart = 0;
    int32_t barStartEntry = 0;
    bool startItemPending = false;
    bool noSymbolYet = true;
    bool placeholdersPending = true;
    OpenSpan spans[kOpenSpanSlots];
    BeamGroupSlot groups[kWriterVoices];
    int32_t tupletText[kWriterVoices] = {-1, -1, -1, -1};  // remembered tuplet-number text reference

    // Scale of the object being written.
    int32_t unit = 3;
    double halfSpace = 10.0;

    // A write could not get stream room: the group ends unfinished.
    bool failed = false;
};

// Resets the per-stream working state for stream slot s.
void GroupWriter_BeginStream(GroupWriter& w, int slot);

// ---- Streams ------------------------------------------------------------------------------------------
// Appends n bytes to a recognition stream slot, growing it first; false (the reservation has shown
// "MGS_memtask") with nothing written when it cannot grow.
bool WriterStream_Append(int slot, const uint8_t* bytes, int32_t n);
// Inserts n bytes at pos, moving the later bytes up; false with nothing changed when the slot cannot grow.
bool WriterStream_Insert(int slot, int32_t pos, const uint8_t* bytes, int32_t n);
int32_t WriterStream_Length(int slot);
uint8_t* WriterStream_Bytes(int slot);
// The group writer's forms: a failure marks the group failed.
bool Writer_Append(GroupWriter& w, const uint8_t* bytes, int32_t n);
struct StreamTable;
// The systems a table's stream 1 holds: its end-of-system items.
int32_t WriterStream_Systems(const StreamTable& table);

// ---- Item rectangles ------------------------------------------------------------------------------------
// The page buffer whose item table receives the rectangles: the page being read.
PageBuffer* WriterPage();
int32_t PageItems_Count();
// Adds the rectangle of the item just written; the tag is set when setTag holds, else left as it was.
// A table at its limit is cut back to one under it first, so the last entry is overwritten.
void PageItems_Add(int32_t left, int32_t right, int32_t top, int32_t bottom, bool setTag, int32_t tag);
// Inserts an entry at index (entries from there move up; a full table loses its last entry).
void PageItems_Insert(int32_t index, int32_t left, int32_t right, int32_t top, int32_t bottom);

// ---- Units ----------------------------------------------------------------------------------------------
// The page resolution in dots per inch; a damaged or unset one (below 1) counts as 200.
int32_t WriterResolution();
// Pixels in units of 0.2 mm (truncated) and 0.5 mm (real).
int32_t PixelsToFifthMm(int32_t pixels);
double PixelsToHalfMm(double pixels);
// Signed-magnitude byte: magnitude clamped to 127, bit 7 for negative values.
uint8_t SignMagnitudeByte(int32_t value);
// The stave's gap and unit set for the object's stave (SetStaffScale); answers the stave index or -1.
int32_t Writer_SetScaleFor(GroupWriter& w, int32_t staveInGroup);

// ---- Text records ---------------------------------------------------------------------------------------
// The text a reference names (bit 12: a text line); false for a reference outside the arrays.
bool Writer_Text(const GroupWriter& w, int32_t reference, TextRef* out);
