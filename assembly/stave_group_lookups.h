// The small services that every recognition stage and assembly pass stands on: lookups over a page's
// staves by stave group, the recognition scale of one stave and the scales of a page, the page context
// (the page being read, the shown page or the handwriting page), and the preparation and reset of the
// item streams around appending a page.
#pragma once

#include <cstdint>

struct StaveRecord;
struct PageBuffer;
struct PageStaffRecord;

// Index = line count 0 to 6.
constexpr int kStaveHeightFloorSlots = 7;
// A page whose resolution is below 1 (a damaged document) gets the page scales of this resolution.
constexpr int32_t kFallbackPageResolution = 200;
// The page's layout mark table keeps at most this many entries (the table itself has room for more).
constexpr int32_t kLayoutMarkLimit = 4096;
// Room the page start makes in every score stream before a page is appended.
constexpr int32_t kPageStartReserve = 128;

// The handwriting page that the handwriting mode offers while it runs a bar through the recognition
// back end: its size in pixels and its resolution.
struct HandwritingPageContext {
    int32_t width = 0;
    int32_t height = 0;
    int32_t resolution = 0;
};

// The recognition back end's process-wide scale settings and page flags. They are one record so that the
// handwriting mode can save them aside before its pass and restore them whole afterwards.
struct RecognitionScaleSettings {
    // The unit of length of the stave being measured, set by SetStaffScale before each stave: about a
    // hundredth of the stave scale, half of it, and the exact hundredth.
    int32_t ScaleUnit = 3;
    int32_t HalfScaleUnit = 2;
    float ScaleUnitExact = 3.0f;
    // Page scales, set by SetupScaleFromPage (or the handwriting mode): tenths, fifths and halves of a
    // millimetre per page pixel.
    double PixelToTenthMm = 254.0 / 300.0;
    double PixelToFifthMm = 127.0 / 300.0;
    double PixelToHalfMm = 50.8 / 300.0;
    // Least height in pixels of a normal-size stave with that many lines; 0 when the page has none.
    int32_t StaveHeightFloor[kStaveHeightFloorSlots] = {};
    // Average stave height (1 to 255) and widest stave width of the score, tenths of a millimetre; 0 unset.
    int32_t ScoreStaveHeight = 0;
    int32_t ScoreStaveWidth = 0;
    // The page being read is handwritten; the score builder is building from note lists; the handwriting
    // mode is running a bar through the back end (the page context is then the handwriting page).
    bool HandwrittenPage = false;
    bool ScoreBuilderPass = false;
    bool HandwritingPass = false;
    HandwritingPageContext handwriting;
};
extern RecognitionScaleSettings RecogScale;

inline int32_t ScaleUnit() {
    return RecogScale.ScaleUnit;
}
inline int32_t HalfScaleUnit() {
    return RecogScale.HalfScaleUnit;
}
inline float ScaleUnitExact() {
    return RecogScale.ScaleUnitExact;
}

// Stave lookups over a page's staves; staves of one group (system) lie next to each other in number
// order. The index of the stave numbered n + 1 in the group of staves[first], searching up from first;
// -1 when there is none (also when first lies outside 0 .. count - 1).
int32_t FindStaveInGroup(const StaveRecord* staves, int32_t count, int32_t first, int32_t n);
// The number of consecutive staves from first below end in the group of staves[first]; 0 when first is
// not below end.
int32_t StaveGroupSize(const StaveRecord* staves, int32_t end, int32_t first);
// Among the same staves, those that are not tablature.
int32_t CountNoteStaves(const StaveRecord* staves, int32_t count, int32_t first);

// Sets ScaleUnit, HalfScaleUnit and ScaleUnitExact from stave i; a stave of an unknown kind leaves them.
void SetStaffScale(const StaveRecord* staves, int32_t i);

// The active page context: the handwriting page while HandwritingPass is set; otherwise the page being
// read (RecogPageBuffer) on the recognition task and the shown page (MainPageBuffer) on the main task.
// Resolution in dots per inch, width and height in pixels.
int32_t PageScaleValue();
int32_t PageImageWidth();
int32_t PageImageHeight();
// Stream slots in use for the active page: slot 0 and one per stave.
int32_t StaveStreamCount();

// Sets the page scales, StaveHeightFloor, ScoreStaveHeight and ScoreStaveWidth from a page; answers the
// widest stave's width in tenths of a millimetre (0 when the page has none).
int32_t SetupScaleFromPage(const PageBuffer* page);
// Line gap in pixels of record i of a page's stave records; a stave without a gap of its own borrows one
// from the others, as Stave_Gap does.
double PageStaffGap(const PageStaffRecord* records, int32_t count, int32_t i);
// Appends the entry (a, c, b, d) (left, right, top, bottom from left, top, right, bottom) to a page's
// layout mark table; false when it already holds kLayoutMarkLimit entries.
bool AddLayoutMark(PageBuffer* table, int32_t a, int32_t b, int32_t c, int32_t d);

// The mean of the largest cluster of values lying within tolerance of one member; 0 for no values.
int32_t ClosestValueCount(const int32_t* values, int32_t count, int32_t tolerance);
// The visible time signature in force at bar (0 the first) of stream slots 1 .. streamCount - 1 of the
// recognition streams or the score streams: numerator, denominator code (denominator = 128 >> code) and
// the bar's length in ticks (a quarter is 256). False when none is found.
bool TimeSignatureAtBar(int32_t bar, int32_t* numerator, int32_t* denominatorCode, int32_t* barLength,
                        int32_t streamCount, bool recognitionSide);

// Prepares the 65 score streams for a new page (the score's page count already counts it): room for
// kPageStartReserve more bytes, the closing 0x90 taken off, and the page's start recorded in its row of
// the page start table. False when a stream cannot be enlarged.
bool ScoreStreams_MarkPageStart();
// Frees a recognition stream slot and empties it.
void RecogStream_Clear(int slot);
// Empties every recognition stream slot.
void ResetStreamState();
