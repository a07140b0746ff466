// The slur, tie and hairpin stage of a stave group: the engine's (or the parser's) curves and wedge
// lines, and on printed pages the strokes traced on the page around each stave, fitted as lines or as
// curves, kept clear of notes, symbols and texts, and handed to the matchers that attach them to notes.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/curves/curve_fitting.h"
#include "stages/curves/curve_tracing.h"
#include "stages/notes/stem_scans.h"

// A start point whose trace tested more pixels than this makes the scan skip rows. The bound is work, not
// time, so that a page reads the same on a loaded machine, where a trace that waits for the processor
// seemed slow. The figure is about what a trace tests in 4 hundredths of a second here; no trace of a
// real page comes near it (the most seen is under 10,000), so tests lower it to show the skip.
inline uint64_t SlowStartPixelTests = 4000000;
constexpr int kSlowStartRowSteps = 7;

// What the joining and collision tests see of the stave being scanned.
struct CurveStaveScan {
    int32_t s = 2;
    int32_t tolerance = 0;  // the stave's rounded gap
    int32_t bandTop = 0;
    int32_t bandBottom = 0;
    ArcRecord* arcs = nullptr;
    int32_t engineArcCount = 0;
    int32_t* arcCount = nullptr;
    int32_t firstArc = 0;  // the stave's own arcs start here
    LineRecord* lines = nullptr;
    int32_t firstLine = 0;  // and its lines here
    int32_t* lineCount = nullptr;
    const StaveRecord* staves = nullptr;
    int32_t stave = 0;
    int32_t staveCount = 0;
    int32_t first = 0;  // the group's first stave
    const NoteRecord* notes = nullptr;
    int32_t noteCount = 0;
    SymbolRecord* symbols = nullptr;
    int32_t* symbolCount = nullptr;
    const TextItem* texts = nullptr;
    int32_t textCount = 0;
    const TextLine* textLines = nullptr;
    int32_t textLineCount = 0;
};

// Always true. image: one bit a pixel, rows 4 x rowWords + 4 bytes apart.
bool RecogniseSlursTiesHairpins(const uint8_t* image, int32_t rowWords, int32_t imageWidth,
                                int32_t imageHeight, StaveRecord* staves, int32_t* staveCount,
                                NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols,
                                int32_t* symbolCount, ArcRecord* arcs, int32_t* arcCount, LineRecord* lines,
                                int32_t* lineCount, int32_t first, const TextItem* texts, int32_t textCount,
                                const TextLine* textLines, int32_t textLineCount);

// Joins the branches of the two traces of the start point at x, fits the longest join that fits and
// stores it as a line or an arc of the stave unless it collides or repeats one already there.
void JoinAndClassify(TraceRecord& left, TraceRecord& right, int32_t x, const CurveStaveScan& scan);

// Stores a fitted curve of the stave (from x0, length pixels long) unless it repeats an engine arc, or a
// curve of the stave already stored bends more.
void StoreCurve(int32_t x0, int32_t yFirst, int32_t length, int32_t yLast, const FitResult& fit,
                const CurveStaveScan& scan);

// The arc's peak in page pixels, from its chord and its peak bytes.
void ArcRecord_Peak(const ArcRecord& a, int32_t* xPeak, int32_t* yPeak);

// The rows scanned around the stave (firstRow .. lastRow) and its band, from the page's stave bands; false
// when no band holds the stave or no row is left.
bool CurveScanRows(const StaveRecord& stave, int32_t imageHeight, int32_t unit, int32_t* firstRow,
                   int32_t* lastRow, int32_t* bandTop, int32_t* bandBottom);

// True when the trace of n points (spacing apart from x0) runs through a note, stem, beam, symbol or
// text of the stave. Symbols of kinds 70 to 72 that it crosses are removed.
bool CurveCollides(const int32_t* y, int32_t n, int32_t spacing, int32_t x0, const CurveStaveScan& scan);

// Removes the dots and staccato marks of the stave's notes that are really the ends of an engine slur. With
// the page, a staccato whose dot stands apart on it, touching no slur, stays.
void DropDotsOnSlurs(int32_t staveNumber, NoteRecord* notes, int32_t* noteCount, const StaveRecord* staves,
                     int32_t staveCount, int32_t first, const NotePageBits* page = nullptr);
