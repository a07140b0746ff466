// Staves whose thin lines the one-bit picture lost. A page thresholded from a light print can drop a
// whole stave line from margin to margin, and the line search, which looks for equally spaced lines, then
// finds such a stave as one or two lines, or not at all (four lines left, or lines no longer equally
// spaced). Where the page's other staves agree on one line gap, the long lines left between them are
// fitted to five-line staves of that gap again.
#pragma once

#include <cstdint>

struct PageBuffer;
struct StaveRecord;

// Rebuilds, in top-to-bottom order, the records of staves that kept three or four of their five lines: the
// records of fewer lines lying on such a stave are replaced by one five-line record (its missing lines where
// the gap puts them, its line shapes with the slope of the widest of those records, or flat where there is
// none), and a stave the search missed (a short last system's among them) is added, ending where its own
// lines end. The stave's bar line at its right end decides between two fits that keep the same lines, and
// where it runs on past both (a system's), the fit whose lost lines the picture kept some ink of, or else the
// one whose top or bottom line the bar line stops at, or else the fit the bar lines along the stave meet;
// a stave none decides is left as it was. The gap is the one at least two ordinary five-line staves agree
// on; on a page with fewer, the one that its ordinary staves and its records of two to four lines agree on,
// or, on a page of one stave, that stave's own, its lost lines then rebuilt only where a bar line or the
// ink kept of them says where they lie. A four-line record is taken for a stave that lost a line only on a
// page without six-line staves (there it is a bass guitar's tablature).
// pixels: 1 bit a pixel, bit k of byte b is pixel 8b + k, rows rowBytes apart. Answers the new count
// (at most capacity).
int32_t Staves_RestoreLostLines(StaveRecord* staves, int32_t count, int32_t capacity, PageBuffer* buffer,
                                const uint8_t* pixels, int64_t rowBytes, int32_t width, int32_t height);

// Moves the left end of every ordinary five-line stave out to where most of its lines still run: a light
// print keeps its thicker lines to the line that begins the system while the thinnest break up there, and
// the search, which starts a stave where all its lines are found, starts it some gaps later (behind the
// clef), too far from that line for the staves to be joined into their system by it. A window a gap wide
// holds where three of the five lines ink three quarters of its columns at least; the walk goes out while
// the window beyond holds, eight gaps at most, and the end moves when the lines run on a gap or more past
// it, the line shapes with it. A bracket or a bar line beside the stave inks too few of the window's
// columns, and the words left of it lie past a stretch of paper.
void Staves_ExtendLeftEnds(StaveRecord* staves, int32_t count, PageBuffer* buffer, const uint8_t* pixels,
                           int64_t rowBytes, int32_t width, int32_t height);
