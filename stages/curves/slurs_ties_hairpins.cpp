// The slur, tie and hairpin stage. The engine's curves are taken first and attached; then every stroke
// that starts in the rows around a stave is traced both ways, joined, fitted and kept unless it runs
// through something else of the stave or repeats a curve or line already found.
#include "stages/curves/slurs_ties_hairpins.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "assembly/description_walks.h"
#include "assembly/note_relations.h"
#include "assembly/stave_group_lookups.h"
#include "foundation/messages/messages.h"
#include "recognition/reading/arcs_lines.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/stave_bands.h"
#include "shell/reading_settings.h"
#include "stages/curves/curve_fitting.h"
#include "stages/curves/dashed_curves.h"
#include "stages/curves/engine_arc_ends.h"
#include "stages/notes/articulations.h"

namespace {

// Room for both sides of a start point; they share that point, so at most 500 + 500 - 1 are
// filled.
constexpr int kJoinPoints = 2 * kTracePoints;
// Engine-description flags: chord extents only, and chord extents with accidentals.
constexpr uint32_t kWalkChordExtents = 0x37FF;
constexpr uint32_t kWalkChordsAndAccidentals = 0x27FF;

struct Box {
    int32_t left, top, right, bottom;
};

// Boxes that only touch do not overlap: 0 to 10 and 10 to 20 share an edge but give false. A box
// of no height still overlaps one that it passes through the inside of.
bool StrictOverlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One box's x range holds the other's.
bool XNested(const Box& a, const Box& b) {
    return (a.left <= b.left && b.right <= a.right) || (b.left <= a.left && a.right <= b.right);
}

// Stave_LineYRounded answers relative to the stave's topY, so topY is added to get a page row.
int32_t LineYAt(const StaveRecord* staves, int32_t stave, int32_t line, int32_t x) {
    return staves[stave].topY + Stave_LineYRounded(staves, stave, line, x);
}

// Staves of one group stand next to each other with the same system value, so a change of value or
// the end of the array closes the group.
bool LastOfGroup(const StaveRecord* staves, int32_t count, int32_t stave) {
    return stave + 1 >= count || staves[stave + 1].system != staves[stave].system;
}

// Closes the hole and keeps the order, so indexes below i stay valid. A loop that removes record i
// must look at i again, because the next record has moved there.
template <typename T>
void RemoveAt(T* records, int32_t* count, int32_t i) {
    for (int32_t k = i; k + 1 < *count; ++k) {
        records[k] = records[k + 1];
    }
    --*count;
}

void RemoveMark(NoteRecord& note, int32_t k) {
    for (int32_t m = k; m + 1 < note.markCount; ++m) {
        note.marks[m] = note.marks[m + 1];
    }
    --note.markCount;
}

// One segment of the joined curve against the stave's objects: 2 a full hit, 1 a partial one, 0 none.
int SegmentHit(const Box& seg, int32_t e, int32_t n, const CurveStaveScan& c) {
    const int32_t stave = c.stave;
    // Note and symbol records carry the stave's place in its group, not its index in staves.
    const int32_t number = stave - c.first;
    const int32_t gr = Stave_GapRounded(c.staves, c.staveCount, stave);
    for (int32_t i = 0; i < c.noteCount; ++i) {
        const NoteRecord& note = c.notes[i];
        if (note.doubt > kDoubtValid || note.staveInGroup != number) {
            continue;
        }
        // A quick test on x alone. The margin must stay at two gaps, because the flag box below
        // reaches that far beyond the note.
        if (note.right + 2 * gr < seg.left || seg.right < note.left - 2 * gr) {
            continue;
        }
        Box head{note.left, note.top, note.right, note.top + gr};
        // The head's box grows along the stem by the second byte of the stem's shape less one, in
        // gaps: a byte of 4 and a gap of 20 add 60 pixels, upwards for a stem up and downwards for
        // a stem down.
        if (note.value <= 6) {
            const int corner = note.stemDown == 0 ? (note.stemRight ? kStemUpRight : kStemUpLeft)
                                                  : (note.stemRight ? kStemDownRight : kStemDownLeft);
            const int32_t limit = std::max(0, ((note.stemShape[corner] >> 8) & 0xFF) - 1);
            if (note.stemDown == 0) {
                head.top = note.top - limit * gr;
            } else {
                head.bottom = note.top + gr + limit * gr;
            }
        }
        if (StrictOverlap(seg, head)) {
            const bool meetsHead = seg.top <= note.top + gr && note.top <= seg.bottom;
            // Curves begin and end close to notes, so a hit counts in full only more than eight
            // points from both ends, and only at the rows of the head itself, not of the stem.
            // With 40 points, e must be 9 to 31.
            return 8 < e && e < n - 8 && XNested(seg, head) && meetsHead ? 2 : 1;
        }
        const bool beamEnd = note.stemDown == 0 ? note.clearAbove != 0 : note.clearBelow != 0;
        if (note.value < 5 && beamEnd) {
            Box flag{note.left, note.extentTop, note.right + 2 * gr, note.extentBottom};
            if (note.stemRight) {
                flag.left = note.right;
            }
            // This overrides the choice made for stemRight: the box then lies on the left side,
            // from two gaps before the note to its right edge.
            if (note.beamFlags[1] == 0) {
                flag.left = note.left - 2 * gr;
                flag.right = note.right;
            }
            if (StrictOverlap(seg, flag)) {
                return XNested(seg, flag) ? 2 : 1;
            }
        }
        for (int32_t k = 0; k < note.markCount && k < kMaxMarks; ++k) {
            const NoteMark& m = note.marks[k];
            // Such a mark never counts for more than a partial hit, even when it spans the whole
            // segment.
            if (m.code >= 128 && m.code <= 130 && StrictOverlap(seg, Box{m.left, m.top, m.right, m.bottom})) {
                return 1;
            }
        }
    }
    for (int32_t i = 0; i < *c.symbolCount;) {
        const SymbolRecord& sym = c.symbols[i];
        if (sym.staveInGroup != number || (sym.kind >= 32 && sym.kind <= 57)) {
            ++i;
            continue;
        }
        // The symbol's top and bottom are kept as quarter steps on the stave, so they are turned
        // into page rows at its left edge before they can be compared.
        const Box box{sym.left, Stave_YOfQuarterStep(c.staves, c.staveCount, stave, sym.left, sym.topCode),
                      sym.right,
                      Stave_YOfQuarterStep(c.staves, c.staveCount, stave, sym.left, sym.bottomCode)};
        if (!StrictOverlap(seg, box)) {
            ++i;
            continue;
        }
        if (sym.kind >= 70 && sym.kind <= 72) {
            // Short rests under a curve are pieces of it.
            Symbols_RemoveAt(c.symbols, c.symbolCount, i);
            continue;
        }
        return XNested(seg, box) ? 2 : 1;
    }
    auto textHit = [&](int kind, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        if (kind == 255 || !(seg.left < right && left < seg.right)) {
            return 0;
        }
        // Only the middle half of a text's height counts, so a curve may graze its top or bottom:
        // a text from row 100 to 140 is tested from 110 to 130.
        const int32_t quarter = (bottom - top) / 4;
        if (!(seg.top < bottom - quarter && top + quarter < seg.bottom)) {
            return 0;
        }
        return XNested(seg, Box{left, top, right, bottom}) ? 2 : 1;
    };
    for (int32_t i = 0; i < c.textCount; ++i) {
        const TextItem& t = c.texts[i];
        if (const int hit = textHit(t.kind, t.left, t.top, t.right, t.bottom)) {
            return hit;
        }
    }
    for (int32_t i = 0; i < c.textLineCount; ++i) {
        const TextLine& t = c.textLines[i];
        if (const int hit = textHit(t.kind, t.left, t.top, t.right, t.bottom)) {
            return hit;
        }
    }
    // An answer of -1 from the walk is taken as nothing found in the segment's box.
    auto walk = [&](int32_t which, uint32_t flags) {
        return MscriptWalkSymbols(c.staves, c.staveCount, which, seg.left, seg.top, seg.right, seg.bottom,
                                  flags, 0) != -1;
    };
    // The neighbouring staves are asked only at the group's outer edges, the one above for the
    // first stave and the one below for the last. Their chords count as full hits.
    if (stave == c.first && stave > 0 && walk(stave - 1, kWalkChordExtents)) {
        return 2;
    }
    if (LastOfGroup(c.staves, c.staveCount, stave) && stave < c.staveCount - 1 &&
        walk(stave + 1, kWalkChordExtents)) {
        return 2;
    }
    return walk(stave, kWalkChordsAndAccidentals) ? 2 : 0;
}

// Does a new curve repeat an engine arc: they overlap in x and lie within a stave height of each other.
bool RepeatsEngineArc(int32_t x0, int32_t yFirst, int32_t x1, int32_t yLast, const CurveStaveScan& c) {
    const StaveRecord& s = c.staves[c.stave];
    const int32_t height = s.bottomY - s.topY;
    // Only the arcs present before tracing began are compared here; StoreArc compares with the
    // traced arcs of the same stave.
    for (int32_t i = 0; i < c.engineArcCount; ++i) {
        const ArcRecord& a = c.arcs[i];
        if (!(a.x0 < x1 && x0 < a.x1)) {
            continue;
        }
        int32_t xPeak, yPeak;
        ArcRecord_Peak(a, &xPeak, &yPeak);
        // Rows grow downwards, so the lowest point on the page is the largest y.
        const int32_t lowest = std::max({int32_t{a.y0}, int32_t{a.y1}, yPeak});
        const int32_t highest = std::min({int32_t{a.y0}, int32_t{a.y1}, yPeak});
        if (yFirst <= lowest + height && yLast >= highest - height) {
            return true;
        }
    }
    return false;
}

// Two lines are taken for the same one when the midpoint of either lies in the other's box, and
// the longer is kept. Lines before firstLine belong to earlier staves and are left alone.
void StoreLine(int32_t x0, int32_t yFirst, int32_t length, int32_t yLast, const CurveStaveScan& c) {
    const Box mine{x0, std::min(yFirst, yLast), x0 + length, std::max(yFirst, yLast)};
    const int32_t midX = x0 + length / 2, midY = (yFirst + yLast) / 2;
    for (int32_t i = c.firstLine; i < *c.lineCount;) {
        const LineRecord& old = c.lines[i];
        const Box box{old.x0, std::min(old.y0, old.y1), old.x1, std::max(old.y0, old.y1)};
        const int32_t ox = (old.x0 + old.x1) / 2, oy = (old.y0 + old.y1) / 2;
        const bool oldInMine = ox >= mine.left && ox <= mine.right && oy >= mine.top && oy <= mine.bottom;
        const bool mineInOld = midX >= box.left && midX <= box.right && midY >= box.top && midY <= box.bottom;
        if (!oldInMine && !mineInOld) {
            ++i;
            continue;
        }
        // At equal length the new line replaces the old one.
        if (old.x1 - old.x0 > length) {
            return;
        }
        RemoveAt(c.lines, c.lineCount, i);
    }
    // A full table drops the new line without a message.
    if (*c.lineCount >= kMaxLines) {
        return;
    }
    LineRecord& l = c.lines[(*c.lineCount)++];
    l = LineRecord{};
    l.x0 = static_cast<int16_t>(x0);
    l.y0 = static_cast<int16_t>(yFirst);
    l.x1 = static_cast<int16_t>(x0 + length);
    l.y1 = static_cast<int16_t>(yLast);
}

// Compares the new arc with those traced on this stave by sampling both curves over their common
// columns. Of two that follow the same stroke, the one with the greater bend stays.
void StoreArc(const ArcRecord& arc, const CurveStaveScan& c) {
    int32_t xPeak, yPeak;
    ArcRecord_Peak(arc, &xPeak, &yPeak);
    // The bend is the height from each end to the peak, added up: ends at rows 100 and 110 with
    // the peak at 80 give 20 + 30 = 50.
    const int32_t bend = std::abs(arc.y0 - yPeak) + std::abs(arc.y1 - yPeak);
    const int32_t tol = c.tolerance;
    for (int32_t i = c.firstArc; i < *c.arcCount;) {
        const ArcRecord& old = c.arcs[i];
        const int32_t lo = std::max(arc.x0, old.x0), hi = std::min(arc.x1, old.x1);
        // Less than one point spacing in common is too little to compare. The test also turns away
        // arcs that do not overlap at all, where hi - lo is negative.
        if (hi - lo < 4 * c.s) {
            ++i;
            continue;
        }
        int32_t mine[kBezierSamples], theirs[kBezierSamples];
        const int32_t mineStep = BezierSamples(arc.x0, arc.y0, xPeak, yPeak, arc.x1, arc.y1, mine);
        int32_t oxPeak, oyPeak;
        ArcRecord_Peak(old, &oxPeak, &oyPeak);
        const int32_t theirStep = BezierSamples(old.x0, old.y0, oxPeak, oyPeak, old.x1, old.y1, theirs);
        int32_t most = 0, sum = 0, count = 0;
        for (int32_t x = lo; x <= hi; x += 4 * c.s) {
            // The distance from the arc's start over the sample step gives the index; the limit
            // keeps the far end of the arc inside the array.
            const int32_t a = mine[std::min(kBezierSamples - 1, (x - arc.x0) / mineStep)];
            const int32_t b = theirs[std::min(kBezierSamples - 1, (x - old.x0) / theirStep)];
            most = std::max(most, std::abs(a - b));
            sum += std::abs(a - b);
            ++count;
        }
        const int32_t mean = sum / std::max(1, count);
        const int32_t overlap = hi - lo;
        // True when either arc runs past the shared part by at least half its width, on either
        // side: for 40 shared columns, by 20 or more.
        const bool beyondHalf = (lo - arc.x0) >= overlap / 2 || (arc.x1 - hi) >= overlap / 2 ||
                                (lo - old.x0) >= overlap / 2 || (old.x1 - hi) >= overlap / 2;
        // With a tolerance of 20 the arcs are the same when they never differ by more than 20, or
        // by 10 or less on average, or by 20 or less on average with neither running far past the
        // other.
        if (most <= tol || mean * 2 <= tol || (mean <= tol && !beyondHalf)) {
            const int32_t oldBend = std::abs(old.y0 - oyPeak) + std::abs(old.y1 - oyPeak);
            // An equal bend lets the new arc replace the old one.
            if (bend < oldBend) {
                return;
            }
            RemoveAt(c.arcs, c.arcCount, i);
            continue;
        }
        ++i;
    }
    if (*c.arcCount >= kMaxArcs) {
        return;
    }
    ArcRecord& a = c.arcs[(*c.arcCount)++];
    a = arc;
    // Keeps 255 out of the table. The shape does not change, as ArcRecord_Peak reads every
    // position above 127 as 127.
    if (a.peakPosition > 253) {
        a.peakPosition = 254;
    }
}

// How far a trace reaches from its start point, in pixels: its longest branch.
int32_t TraceSpan(const TraceRecord& trace, int32_t s) {
    // Starting at one point makes a trace without branches reach 0 pixels. With s 2, a longest
    // branch of 6 points reaches 5 * 4 * 2 = 40.
    int32_t most = 1;
    for (int32_t b = 0; b < trace.branchCount; ++b) {
        most = std::max(most, trace.branches[b].count);
    }
    return (most - 1) * kPointColumns * s;
}

// The stage's working state for one call: the two trace records and the visited map.
struct StageStore {
    // Each record takes about 24 KB, so the store is made once on the heap and used again for
    // every stave. ExtendArcEnds borrows left and visited before the scans begin.
    TraceRecord left;
    TraceRecord right;
    VisitedMap visited;
};

// Walks every s-th row of the stave's range and traces from each ink pixel that no earlier trace
// has marked. Finished curves and lines go straight into the tables; dashes wait until the rows
// are done.
void ScanStave(const uint8_t* image, int32_t rowBytes, int32_t imageWidth, int32_t imageHeight, int32_t j,
               CurveStaveScan& scan, StageStore& store) {
    const StaveRecord& s = scan.staves[j];
    const int32_t u = ScaleUnit();
    int32_t firstRow, lastRow;
    if (!CurveScanRows(s, imageHeight, u, &firstRow, &lastRow, &scan.bandTop, &scan.bandBottom)) {
        return;
    }
    // The map covers this stave's rows only, so it is set up anew for each stave. Without it
    // nothing is traced here, but the stage goes on.
    if (!store.visited.Allocate(imageWidth, firstRow, lastRow)) {
        Msgs_Report(0, "ER_memfsth");
        return;
    }
    TraceContext trace;
    trace.image = image;
    trace.rowBytes = rowBytes;
    trace.imageWidth = imageWidth;
    trace.imageHeight = imageHeight;
    trace.staves = scan.staves;
    trace.stave = j;
    trace.firstRow = firstRow;
    trace.lastRow = lastRow;
    trace.bandTop = scan.bandTop;
    trace.bandBottom = scan.bandBottom;
    trace.visited = &store.visited;
    const int32_t xFrom = std::max<int32_t>(0, s.leftX), xTo = std::min<int32_t>(imageWidth, s.rightX);
    // Strokes too short to fit that may be dashes of a dashed curve, joined once the stave is scanned.
    std::vector<DashPiece> dashes;
    for (int32_t y = firstRow; y <= lastRow; y += scan.s) {
        const uint8_t* row = image + size_t(y) * size_t(rowBytes);
        for (int32_t x = xFrom; x < xTo;) {
            // A byte without ink is skipped whole: from x 13 the scan goes on at 16.
            if (row[x / 8] == 0) {
                x = (x / 8 + 1) * 8;
                continue;
            }
            if (((row[x / 8] >> (x & 7)) & 1) == 0) {
                x += u;
                continue;
            }
            // Passes over ink that is already traced and a little beyond it, so that the stroke's
            // ragged edge does not start another trace.
            if (store.visited.Visited_Test(x, y)) {
                while (x < xTo && store.visited.Visited_Test(x, y)) {
                    x += u;
                }
                x += 3 * u;
                continue;
            }
            // Cleared once for both sides, so the count tested below is the work of the whole
            // start point.
            trace.pixelTests = 0;
            trace.out = &store.left;
            TraceStart(trace, x, y, -scan.s, 0);
            trace.out = &store.right;
            TraceStart(trace, x, y, scan.s, 0);
            JoinAndClassify(store.left, store.right, x, scan);
            // Both sides together reach no further than a gap, so the stroke may be a single dash.
            if (TraceSpan(store.left, scan.s) + TraceSpan(store.right, scan.s) <= scan.tolerance) {
                DashPiece dash;
                if (MeasureDash(trace, x, y, scan.tolerance, scan.s, &dash) &&
                    std::none_of(dashes.begin(), dashes.end(), [&](const DashPiece& d) {
                        return d.left == dash.left && d.top == dash.top && d.right == dash.right;
                    })) {
                    dashes.push_back(dash);
                }
            }
            x += 4 * u;
            // Tracing ends only when both tables are full; while one has room, the scan can still
            // add to it. The dashes are then not joined either.
            if (*scan.arcCount > kMaxArcs - 1 && *scan.lineCount > kMaxLines - 1) {
                return;
            }
            // A start that cost too many pixel tests ends this row and skips further rows, in
            // addition to the loop's own step of s, to bound the time spent in dense ink.
            if (trace.pixelTests > SlowStartPixelTests) {
                y += kSlowStartRowSteps * scan.s;
                break;
            }
        }
    }
    // Must wait for the last row, because the dashes of one curve are met on different rows and
    // not from left to right.
    JoinDashes(dashes, scan);
}

}  // namespace

// Position and distance are stored in 127ths of the arc's width, and the distance is measured from
// the mean height of the two ends. From x0 100 to x1 354, position 64 gives x 228 and distance 20
// gives 40 pixels, upwards when kArcBulgesUp is set. An arc of no width has its peak at x0.
void ArcRecord_Peak(const ArcRecord& a, int32_t* xPeak, int32_t* yPeak) {
    const int32_t length = a.x1 - a.x0;
    const int32_t distance = (a.peakDistance & 0x7F) * length / 127;
    *xPeak = a.x0 + std::min<int32_t>(a.peakPosition, 127) * length / 127;
    *yPeak = (a.y0 + a.y1) / 2 + ((a.peakDistance & kArcBulgesUp) ? -distance : distance);
}

// The rows reach three stave heights above and below but stop short of the neighbouring bands and
// the page's edge. A stave from row 400 to 480 gets at most 160 to 720. False means that no band
// holds the whole stave or that no row is left, and the results must then not be used.
bool CurveScanRows(const StaveRecord& s, int32_t imageHeight, int32_t u, int32_t* firstRow, int32_t* lastRow,
                   int32_t* bandTop, int32_t* bandBottom) {
    int32_t found = -1;
    for (int32_t b = 0; b < StaveBands.count && found < 0; ++b) {
        if (StaveBands.bands[b].top <= s.topY && StaveBands.bands[b].bottom >= s.bottomY) {
            found = b;
        }
    }
    if (found < 0) {
        return false;
    }
    const StaveBand& band = StaveBands.bands[found];
    const int32_t h = s.bottomY - s.topY;
    // The first and last band have the page's edge for a neighbour.
    const int32_t above = found > 0 ? StaveBands.bands[found - 1].bottom + u : u;
    const int32_t below =
        found + 1 < StaveBands.count ? StaveBands.bands[found + 1].top - u : imageHeight - u;
    *firstRow = std::max({s.topY - 3 * h, above, u});
    *lastRow = std::min({s.bottomY + 3 * h, below, imageHeight - u});
    *bandTop = std::max(u, band.top - u);
    *bandBottom = std::min(imageHeight - u, band.bottom + u);
    return *firstRow <= *lastRow;
}

// Cuts the curve into about six pieces and tests the box between each piece's end points. One full
// hit is enough; partial hits must add up.
bool CurveCollides(const int32_t* y, int32_t n, int32_t spacing, int32_t x0, const CurveStaveScan& c) {
    const int32_t length = std::max(2, n / 6);
    if (n <= length) {
        return false;
    }
    // With 30 points a piece is 5 long and min(5, 29 / 10) = 2 partial hits are needed. Short
    // curves need only one.
    const int32_t enough = std::min(5, std::max(1, (n - 1) / (2 * length)));
    int32_t partial = 0;
    // Only whole pieces are tested: with 30 points the last one ends at point 25, and the few
    // points after it are left out.
    for (int32_t e = length; e < n; e += length) {
        const int32_t a = e - length;
        const Box seg{x0 + a * spacing, std::min(y[a], y[e]), x0 + e * spacing, std::max(y[a], y[e])};
        const int hit = SegmentHit(seg, e, n, c);
        if (hit == 2) {
            return true;
        }
        if (hit == 1 && ++partial >= enough) {
            return true;
        }
    }
    return false;
}

// Joins each left branch to each right branch through their common start point and keeps the
// longest joined stroke that fits. Only that one is tested for collisions and stored.
void JoinAndClassify(TraceRecord& left, TraceRecord& right, int32_t x, const CurveStaveScan& c) {
    const int32_t s = c.s;
    const StaveRecord& stave = c.staves[c.stave];
    const int32_t near = std::max(1, (stave.valueB + 1) / 2);
    auto markLines = [&](TraceRecord& trace, int32_t direction) {
        for (int32_t b = 0; b < trace.branchCount; ++b) {
            TraceBranch& branch = trace.branches[b];
            for (int32_t k = 0; k < branch.count; ++k) {
                // Both sides count their points outwards from x, so the left side's columns go
                // down as k goes up.
                const int32_t px = x + direction * k * 4 * s;
                for (int32_t line = 0; line < stave.lines; ++line) {
                    if (std::abs(branch.y[k] - LineYAt(c.staves, c.stave, line, px)) <= near) {
                        branch.onLine[k] = 1;
                        break;
                    }
                }
            }
        }
    };
    markLines(left, -1);
    markLines(right, 1);
    // The joined points of the best fit so far.
    static thread_local int32_t joinY[kJoinPoints];
    // One set for each thread, kept off the stack and overwritten by every pair of branches.
    static thread_local uint8_t joinTall[kJoinPoints], joinLine[kJoinPoints];
    int32_t bestY[kJoinPoints];
    int32_t bestLength = 0, bestKind = 0, bestX = 0, bestCount = 0;
    FitResult best;
    for (int32_t l = 0; l < left.branchCount; ++l) {
        const TraceBranch& lb = left.branches[l];
        for (int32_t r = 0; r < right.branchCount; ++r) {
            const TraceBranch& rb = right.branches[r];
            if (lb.count == 0 || rb.count == 0) {
                continue;
            }
            const int32_t n = lb.count + rb.count - 1;
            // Length is counted before fitting, and only a pair that fits raises the mark, so a
            // long pair that fails does not shut out a shorter one.
            if (n <= bestLength) {
                continue;
            }
            int32_t k = 0;
            // The left branch is turned round so that the points run left to right, ending with
            // the start point. The right branch then begins at its second point, as its first is
            // the same one: 4 and 3 points join to 6.
            for (int32_t p = lb.count - 1; p >= 0; --p, ++k) {
                joinY[k] = lb.y[p];
                joinTall[k] = lb.tall[p];
                joinLine[k] = lb.onLine[p];
            }
            for (int32_t p = 1; p < rb.count; ++p, ++k) {
                joinY[k] = rb.y[p];
                joinTall[k] = rb.tall[p];
                joinLine[k] = rb.onLine[p];
            }
            FitResult fit;
            const int32_t kind = FitTrace(FitPoints{joinY, joinTall, joinLine, n}, s, c.tolerance, &fit,
                                          c.bandTop, c.bandBottom);
            if (kind == 0) {
                continue;
            }
            bestLength = n;
            bestKind = kind;
            best = fit;
            // The leftmost joined point, moved to where the fit begins: with x 200, s 2 and 6 left
            // points it is 200 - 5 * 8 = 160 before the fit's offset.
            bestX = x - (lb.count - 1) * 4 * s + fit.startOffset;
            bestCount = fit.count;
            // The kept points are copied because the next pair writes over joinY.
            std::copy(joinY + fit.first, joinY + fit.first + fit.count, bestY);
        }
    }
    // When the best stroke collides, the start point gives nothing; a shorter pair is not tried in
    // its place.
    if (bestKind == 0 || CurveCollides(bestY, bestCount, 4 * s, bestX, c)) {
        return;
    }
    const int32_t length = 4 * s * (bestCount - 1);
    const int32_t yFirst = bestY[0], yLast = bestY[bestCount - 1];
    // Kind 1 is a straight line, a possible half of a hairpin; the other kind that gets here is a
    // curve.
    if (bestKind == 1) {
        StoreLine(bestX, yFirst, length, yLast, c);
        return;
    }
    StoreCurve(bestX, yFirst, length, yLast, best, c);
}

// The common way in for traced strokes and dashed chains. Engine arcs win over new curves, so they
// are checked before StoreArc weighs the curve against the traced ones.
void StoreCurve(int32_t x0, int32_t yFirst, int32_t length, int32_t yLast, const FitResult& fit,
                const CurveStaveScan& c) {
    if (RepeatsEngineArc(x0, yFirst, x0 + length, yLast, c)) {
        return;
    }
    ArcRecord arc;
    arc.x0 = static_cast<int16_t>(x0);
    arc.y0 = static_cast<int16_t>(yFirst);
    arc.x1 = static_cast<int16_t>(x0 + length);
    arc.y1 = static_cast<int16_t>(yLast);
    arc.peakPosition = static_cast<uint8_t>(fit.peakPosition);
    arc.peakDistance = static_cast<uint8_t>(fit.peakDistance);
    StoreArc(arc, c);
}

namespace {

// Whether a dot of the page meets the mark's box and lies wholly within it grown by half a gap: a slur's end
// taken for a dot runs on past that, a staccato beside a slur does not.
bool DotStandsApart(const NotePageBits& page, const NoteMark& m, int32_t g) {
    ArticulationBlob blobs[kMaxArticulationBlobs];
    const int32_t n = Articulation_CollectBlobs(page, blobs, m.left - g / 2, m.top - g / 2, m.right + g / 2,
                                                m.bottom + g / 2);
    for (int32_t b = 0; b < n; ++b) {
        const ArticulationBlob& d = blobs[b];
        // A dot is at most two thirds of a gap in each direction: 13 pixels for a gap of 20.
        if (3 * (d.right - d.left) <= 2 * g && 3 * (d.bottom - d.top) <= 2 * g && d.left <= m.right &&
            m.left < d.right && d.top <= m.bottom && m.top < d.bottom) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Works on the engine's slurs through Arcs_ScriptSlurCrossesBox and not on the arc table.
// staveNumber is the stave's place in its group, and nothing happens when the group has no such
// stave.
void DropDotsOnSlurs(int32_t staveNumber, NoteRecord* notes, int32_t* noteCount, const StaveRecord* staves,
                     int32_t staveCount, int32_t first, const NotePageBits* page) {
    const int32_t stave = FindStaveInGroup(staves, staveCount, first, staveNumber);
    if (stave < 0) {
        return;
    }
    const int32_t g = Stave_GapRounded(staves, staveCount, stave);
    const int32_t system = staves[stave].system;
    // Tests the note's dots against the engine's slurs; true when they changed.
    auto testDots = [&](NoteRecord& note) {
        if (note.dots <= 0) {
            return false;
        }
        // Without a dot mark of its own, the note's dots are looked for in the gap to its right.
        Box box{note.right, note.top, note.right + g, note.bottom};
        for (int32_t k = 0; k < note.markCount && k < kMaxMarks; ++k) {
            const NoteMark& m = note.marks[k];
            if (m.code >= 32 && m.code <= 34) {
                // The mark's own box is more exact, but it is cut to the note's rows so that a
                // slur passing above or below does not count.
                box = Box{m.left, std::max(m.top, note.top), m.right, std::min(m.bottom, note.bottom)};
                break;
            }
        }
        // A slur through the first half gap takes the place of the first dot, so none is left. One
        // met only further out costs a single dot: with a gap of 20 and the box starting at 100,
        // the border is at 110.
        if (Arcs_ScriptSlurCrossesBox(system, box.left, box.top, box.left + g / 2, box.bottom)) {
            note.dots = 0;
            return true;
        }
        if (Arcs_ScriptSlurCrossesBox(system, box.left, box.top, box.right, box.bottom)) {
            --note.dots;
            return true;
        }
        return false;
    };
    for (int32_t i = 0; i < *noteCount; ++i) {
        NoteRecord& note = notes[i];
        if (note.doubt > kDoubtValid || note.staveInGroup != staveNumber) {
            continue;
        }
        const bool changed = testDots(note);
        for (int32_t k = 0; k < note.markCount && k < kMaxMarks;) {
            const NoteMark& m = note.marks[k];
            // A staccato goes when a slur crosses its box grown by a quarter gap, unless the page
            // shows a separate dot there. Without a page the slur alone decides.
            if (m.code == kStaccato &&
                Arcs_ScriptSlurCrossesBox(system, m.left - g / 4, m.top - g / 4, m.right + g / 4,
                                          m.bottom + g / 4) &&
                (page == nullptr || !DotStandsApart(*page, m, g))) {
                RemoveMark(note, k);
                continue;
            }
            ++k;
        }
        if (!changed) {
            continue;
        }
        // A wrong dot on one note makes its neighbours' dots doubtful, so they are tested as well.
        // The answer is not used, so a change does not spread further from here.
        for (int32_t j = 0; j < *noteCount; ++j) {
            if (j != i && notes[j].doubt <= kDoubtValid && notes[j].dots > 0 &&
                NotesAdjacent(notes, staves, staveCount, first, i, j)) {
                testDots(notes[j]);
            }
        }
    }
}

// Runs the stage for the group that starts at stave first. The engine's arcs are extended and
// attached first; each stave is then traced, and what it adds becomes hairpins and slurs before
// the next one. Every path answers true.
bool RecogniseSlursTiesHairpins(const uint8_t* image, int32_t rowWords, int32_t imageWidth,
                                int32_t imageHeight, StaveRecord* staves, int32_t* staveCount,
                                NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols,
                                int32_t* symbolCount, ArcRecord* arcs, int32_t* arcCount, LineRecord* lines,
                                int32_t* lineCount, int32_t first, const TextItem* texts, int32_t textCount,
                                const TextLine* textLines, int32_t textLineCount) {
    // With slur reading off or first out of range, the tables and counts are left as they came.
    if (ReadingSettings.readSlurs == 0 || first < 0 || first >= *staveCount) {
        return true;
    }
    *arcCount = 0;
    const int32_t r = PageScaleValue();
    // Rounds to the nearest whole step, at least 1: a page scale of 300 gives a unit of 3 and a
    // trace step of 2. It must be set before the arcs are extended and the staves scanned, which
    // both ask ScaleUnit().
    RecogScale.ScaleUnit = std::max(1, (r / 50 + 1) / 2);
    const int32_t s = std::max(1, (r / 100 + 1) / 2);
    // A failed allocation gives null instead of an exception; the engine's curves are then still
    // attached and only the tracing is left out.
    std::unique_ptr<StageStore> store(new (std::nothrow) StageStore);
    const int32_t group = staves[first].system;
    int32_t end = first;
    while (end < *staveCount && staves[end].system == group) {
        ++end;
    }
    auto halfGap = [&](int32_t j) { return Stave_GapRounded(staves, *staveCount, j) / 2; };
    // Handwritten pages take their arcs and lines from the parser alone, and nothing is traced
    // from the image.
    if (RecogScale.HandwrittenPage) {
        Arcs_CollectFromParser(staves, *staveCount, first, group, arcs, arcCount);
        Lines_CollectFromParser(staves, *staveCount, first, group, lines, lineCount);
        for (int32_t j = first; j < end; ++j) {
            Lines_MakeHairpins(lines, 0, 0, lineCount, s, notes, noteCount, staves, *staveCount, first);
            Arcs_MakeSlurs(notes, noteCount, arcs, 0, arcCount, j - first, halfGap(j), staves, *staveCount,
                           first);
        }
        return true;
    }
    Arcs_CollectFromScript(group, arcs, arcCount);
    // Must come before Arcs_MakeSlurs, which matches the arcs' ends to notes. A row takes 4 *
    // rowWords + 4 bytes, so 77 gives 312.
    if (image != nullptr && store != nullptr) {
        ExtendArcEnds(image, 4 * rowWords + 4, imageWidth, imageHeight, staves, *staveCount, first, end, s,
                      arcs, *arcCount, store->left, store->visited);
    }
    const NotePageBits page{image, 4 * rowWords + 4, imageWidth, imageHeight};
    const NotePageBits* pageIfAny = image != nullptr ? &page : nullptr;
    for (int32_t j = first; j < end; ++j) {
        // Dots that are really pieces of a slur are cleared before the slurs are attached to the
        // notes.
        DropDotsOnSlurs(j - first, notes, noteCount, staves, *staveCount, first, pageIfAny);
        Arcs_MakeSlurs(notes, noteCount, arcs, 0, arcCount, j - first, halfGap(j), staves, *staveCount,
                       first);
    }
    // Counted after the engine's arcs have been attached, so RepeatsEngineArc compares only with
    // those still in the table.
    const int32_t engineArcs = *arcCount;
    if (store == nullptr) {
        Msgs_Report(0, "ER_memfsth");
    }
    const int32_t rowBytes = 4 * rowWords + 4;
    for (int32_t j = first; j < end; ++j) {
        const int32_t n = j - first;
        CurveStaveScan scan;
        scan.s = s;
        scan.tolerance = Stave_GapRounded(staves, *staveCount, j);
        scan.arcs = arcs;
        scan.engineArcCount = engineArcs;
        scan.arcCount = arcCount;
        // Taken before this stave adds anything, so StoreArc and the last Arcs_MakeSlurs leave the
        // arcs of the engine and of earlier staves alone.
        scan.firstArc = *arcCount;
        scan.lines = lines;
        // Taken before the engine's lines of this stave are collected, so StoreLine weighs traced
        // lines against those as well.
        scan.firstLine = *lineCount;
        scan.lineCount = lineCount;
        scan.staves = staves;
        scan.stave = j;
        scan.staveCount = *staveCount;
        scan.first = first;
        scan.notes = notes;
        scan.noteCount = *noteCount;
        scan.symbols = symbols;
        scan.symbolCount = symbolCount;
        scan.texts = texts;
        scan.textCount = textCount;
        scan.textLines = textLines;
        scan.textLineCount = textLineCount;
        Lines_CollectFromScript(group, n, lines, lineCount);
        const int32_t afterEngine = *lineCount;
        if (image != nullptr && store != nullptr) {
            ScanStave(image, rowBytes, imageWidth, imageHeight, j, scan, *store);
        }
        DropDotsOnSlurs(n, notes, noteCount, staves, *staveCount, first, pageIfAny);
        Lines_MakeHairpins(lines, scan.firstLine, afterEngine, lineCount, s, notes, noteCount, staves,
                           *staveCount, first);
        // Starts at firstArc, because the arcs before it have already been through this step.
        Arcs_MakeSlurs(notes, noteCount, arcs, scan.firstArc, arcCount, n, halfGap(j), staves, *staveCount,
                       first);
        Recog_PostProgress(-1);
    }
    return true;
}
