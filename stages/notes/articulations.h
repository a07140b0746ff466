// Articulation signs above and below notes (staccato dots, tenuto lines, accents, fermatas, bowing
// marks ...): a dot and line test in the nearest free stave space, the size and compatibility rules of
// the template search, and the passes that drop marks that other readings explain better.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/notes/stem_scans.h"

constexpr int16_t kArticulationFirst = 144;
constexpr int16_t kArticulationLast = 159;
constexpr int16_t kStaccato = 149;
constexpr int16_t kTenuto = 155;
constexpr int16_t kAccent = 152;
constexpr int16_t kStrongAccentUp = 153;
constexpr int16_t kStrongAccentDown = 154;
constexpr int kMaxArticulationBlobs = 16;
// The samplers take spans up to this many pixels: a larger blob is no candidate.
constexpr int32_t kMaxSampledSpan = 255;

int32_t Articulation_Class(int32_t code);
bool Articulation_Compatible(int32_t code, int32_t existingClass);
bool Articulation_FitsSize(int32_t bw, int32_t bh, int32_t code, int32_t unit, int32_t gap);

// A blob as left, right + 1, top, bottom + 1.
struct ArticulationBlob {
    int32_t left, right, top, bottom;
};
// The 8-connected ink regions lying wholly inside the window x0..x1, y0..y1 (inclusive, clamped into the
// page first), at most kMaxArticulationBlobs, in the order their top-left pixels are met row by row.
int32_t Articulation_CollectBlobs(const NotePageBits& page, ArticulationBlob* out, int32_t x0, int32_t y0,
                                  int32_t x1, int32_t y1);
// Whether a blob is small enough for the samplers.
bool Articulation_Sampleable(const ArticulationBlob& blob);

// The dot test (true when a dot stands alone in the box) and the line test (2 when a stroke of at least
// `shortest` pixels stands alone in it, else 0). unit is the scale unit.
bool Articulation_DotTest(const NotePageBits& page, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                          int32_t unit);
int32_t Articulation_LineTest(const NotePageBits& page, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                              int32_t shortest, int32_t unit);
// Whether a blob is a wedge without a bar across it: its point up (a strong accent over a note), down (one
// under it) or right (an accent). gap is the stave gap.
enum class WedgePoint { kUp, kDown, kRight };
bool Articulation_WedgeTest(const NotePageBits& page, const ArticulationBlob& blob, WedgePoint point,
                            int32_t gap);

// True when an articulation mark of a live symbol or note meets the box, or the engine's description
// holds a symbol of the given kinds there.
bool Articulation_Taken(int32_t x0, int32_t x1, int32_t y0, int32_t y1, const StaveRecord* staves,
                        int32_t staveCount, int32_t stave, const NoteRecord* notes, int32_t noteCount,
                        const SymbolRecord* symbols, int32_t symbolCount, uint32_t kindMask);

// How well the page box x0..x1, y0..y1 (right and bottom exclusive) matches articulation template k, 0 to
// 100; negative when the sampler refuses the box (too little ink).
using ArticulationConfidence = int32_t (*)(void* context, const NotePageBits& page, int32_t x0, int32_t y0,
                                           int32_t x1, int32_t y1, int32_t k);

struct ArticulationInput {
    NotePageBits page;
    const StaveRecord* staves = nullptr;
    int32_t staveCount = 0;
    int32_t group = 0;
    const TextItem* texts = nullptr;
    int32_t textCount = 0;
    const TextLine* textLines = nullptr;
    int32_t textLineCount = 0;
    // The articulation templates (their codes) and their matcher; without them no template search runs.
    const int16_t* templateCodes = nullptr;
    int32_t templateCount = 0;
    ArticulationConfidence confidence = nullptr;
    void* matcherContext = nullptr;
};

// The stage: false when the user cancelled (marks added so far stay), true otherwise.
bool RecogniseArticulations(const ArticulationInput& input, NoteRecord* notes, int32_t* noteCount,
                            SymbolRecord* symbols, int32_t* symbolCount);

void RemoveMarksUnderSymbols(NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                             int32_t* symbolCount);
// A text takes the marks it covers; with the page, not a sign that stands clear of its letters.
void RemoveMarksUnderText(NoteRecord* notes, int32_t noteCount, const TextItem* texts, int32_t textCount,
                          const TextLine* lines, int32_t lineCount, const NotePageBits* page = nullptr);
void RemoveMarksAtSlurEnds(NoteRecord* notes, int32_t noteCount);
