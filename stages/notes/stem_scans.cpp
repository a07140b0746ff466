#include "stages/notes/stem_scans.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "assembly/description_walks.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/texts/expression_texts.h"
#include "recognition/reading/arcs_lines.h"

bool NotePage_Ink(const NotePageBits& page, int32_t x, int32_t y) {
    if (page.bits == nullptr || x < 0 || y < 0 || x >= page.width || y >= page.height ||
        x / 8 >= page.rowBytes) {
        return false;
    }
    return (page.bits[static_cast<size_t>(y) * page.rowBytes + x / 8] >> (x & 7)) & 1;
}

int32_t RoundHalfAway(double x) {
    return static_cast<int32_t>(x >= 0 ? x + 0.5 : x - 0.5);
}

int32_t NoteValues_TypicalLength(const int32_t* values, int32_t n) {
    return ClosestValueCount(values, n, 2) * ScaleUnit();
}

namespace {

bool InkOrRight(const NotePageBits& page, int32_t x, int32_t y) {
    return NotePage_Ink(page, x, y) || NotePage_Ink(page, x + 1, y);
}

bool Inside(const NotePageBits& page, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < page.width && y < page.height;
}

// The first ink column within 1.5 |side| of the stem towards the side; -1 when there is none.
int32_t FirstInkBeside(const NotePageBits& page, int32_t stemX, int32_t y, int32_t side) {
    const int32_t reach = static_cast<int32_t>(1.5 * std::abs(side));
    const int32_t dir = side < 0 ? -1 : 1;
    for (int32_t d = 0; d <= reach; ++d) {
        if (NotePage_Ink(page, stemX + dir * d, y)) {
            return stemX + dir * d;
        }
    }
    return -1;
}

bool Stemmed(const NoteRecord& note) {
    return note.value < 6 || note.value == 15;
}

int32_t StemXOf(const NoteRecord& note, int32_t corner, int32_t unit) {
    const int32_t offset = note.stemShape[corner] & 0xff;
    const bool left = corner == kStemUpLeft || corner == kStemDownLeft;
    return left ? note.left + offset - 4 * unit : note.right + 4 * unit - offset;
}

struct ScanGeometry {
    int32_t start = 0;
    int32_t dir = 1;  // +1 walking down the page, -1 up
    int32_t endOffset = 0;
    int32_t step = 1;
    int32_t row(int32_t offset) const { return start + dir * offset; }
};

// Long runs of one angle; false when a run grew past kMaxRunRows (the side's scan stops).
bool BeamRunsAt(const NotePageBits& page, const ScanGeometry& geo, int32_t stemX, int32_t side, int32_t angle,
                int32_t minimum, StemScan* scan) {
    int32_t lengths[kMaxRunRows + 1];
    int32_t rows = 0;
    bool open = false;
    int32_t runStart = 0;
    int16_t& count = scan->beamRuns[angle];
    auto close = [&](int32_t end) {
        open = false;
        const int32_t typical = NoteValues_TypicalLength(lengths, rows);
        // A long stem over noisy ink can give more runs than the list holds: the rest are not recorded.
        if (typical > 0 && runStart < end && count < kMaxStemRuns) {
            scan->beamStart[angle][count] = static_cast<int16_t>(runStart);
            scan->beamEnd[angle][count] = static_cast<int16_t>(end);
            scan->beamLength[angle][count] = typical;
            ++count;
        }
    };
    for (int32_t offset = 0; offset <= geo.endOffset; offset += geo.step) {
        const int32_t length = NoteValues_SlopedInkLength(page, stemX, geo.row(offset), side, angle);
        if (length >= minimum) {
            if (!open) {
                open = true;
                runStart = offset;
                rows = 0;
            }
            if (rows >= kMaxRunRows) {
                return false;
            }
            lengths[rows++] = length;
        } else if (open) {
            close(offset);
        }
    }
    if (open) {
        close(geo.endOffset);
    }
    return true;
}

// Solid or flag runs of one angle up to limitOffset; the test answers a percentage.
template <typename Test>
void PercentRuns(const ScanGeometry& geo, int32_t limitOffset, Test test, int16_t* starts, int16_t* ends,
                 int16_t* count) {
    bool open = false;
    int32_t runStart = 0;
    auto close = [&](int32_t end) {
        open = false;
        if (*count < kMaxStemRuns) {
            starts[*count] = static_cast<int16_t>(runStart);
            ends[*count] = static_cast<int16_t>(end);
            ++*count;
        }
    };
    for (int32_t offset = 0; offset <= limitOffset; offset += geo.step) {
        if (test(geo.row(offset)) >= 100) {
            if (!open) {
                open = true;
                runStart = offset;
            }
        } else if (open) {
            close(offset);
        }
    }
    if (open) {
        close(limitOffset);
    }
}

void RemoveRun(int16_t* starts, int16_t* ends, int32_t* lengths, int16_t* runs, int32_t k) {
    for (int32_t m = k + 1; m < *runs; ++m) {
        starts[m - 1] = starts[m];
        ends[m - 1] = ends[m];
        if (lengths != nullptr) {
            lengths[m - 1] = lengths[m];
        }
    }
    --*runs;
}

void ClearScan(StemScan* scan) {
    std::fill(std::begin(scan->beamRuns), std::end(scan->beamRuns), 0);
    std::fill(std::begin(scan->solidRuns), std::end(scan->solidRuns), 0);
    std::fill(std::begin(scan->flagRuns), std::end(scan->flagRuns), 0);
    std::fill(std::begin(scan->crossMark), std::end(scan->crossMark), 0);
    scan->endOffset = -1;
}

// Removes every long run whose box, from the stem out along its angle (no further than `reach` columns),
// the test says is covered.
template <typename Covered>
void DropCoveredRuns(StemScan* scan, int32_t side, int32_t stemX, Covered covered, int32_t reach = INT_MAX) {
    const int32_t dir = side == 0 ? -1 : 1;
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        for (int32_t k = 0; k < scan->beamRuns[a];) {
            const int32_t out = static_cast<int32_t>(BeamAngleCos[a][1] * scan->beamLength[a][k]);
            const int32_t far = stemX + dir * std::min(out, reach);
            const int32_t r0 = scan->start + (scan->down ? 1 : -1) * scan->beamStart[a][k];
            const int32_t r1 = scan->start + (scan->down ? 1 : -1) * scan->beamEnd[a][k];
            if (covered(std::min(stemX, far), std::min(r0, r1), std::max(stemX, far), std::max(r0, r1))) {
                RemoveRun(scan->beamStart[a], scan->beamEnd[a], scan->beamLength[a], &scan->beamRuns[a], k);
            } else {
                ++k;
            }
        }
    }
}

// Whether rows top to bottom at the stem's column hold a line of the stave.
bool RowsHoldAStaveLine(const StemScanContext& context, int32_t stave, int32_t stemX, int32_t top,
                        int32_t bottom) {
    const StaveRecord& s = context.staves[stave];
    for (int32_t line = 0; line < s.lines; ++line) {
        const int32_t y = s.topY + Stave_LineYRounded(context.staves, stave, line, stemX);
        if (y >= top && y <= bottom) {
            return true;
        }
    }
    return false;
}

// Removes the long runs no thicker than limit whose rows at the stem hold a line of the stave.
void DropRunsOnStaveLines(const StemScanContext& context, int32_t stave, int32_t side, int32_t stemX,
                          int32_t limit, StemScan* scan) {
    DropCoveredRuns(scan, side, stemX, [&](int32_t, int32_t top, int32_t, int32_t bottom) {
        return bottom - top <= limit && RowsHoldAStaveLine(context, stave, stemX, top, bottom);
    });
}

// A slur or a tie lying along a line of the stave where it crosses the stem joins the line into one run,
// thicker than the line by no more than a slur's thickness, and the stem runs on past it: a beam is the
// stem's end, or has a beam beyond it. Such a run, the last of its angle, holding a line and thinner than
// the line and the thinnest beam together, with the stem running on past it by more than half a gap, goes
// (a slanting beam at the stem's end may leave the stem a few rows beyond the run it gives).
void DropSlursAlongStaveLines(const StemScanContext& context, int32_t stave, int32_t stemX, int32_t lineRows,
                              double beamH, double h, StemScan* scan) {
    const int32_t limit = static_cast<int32_t>(std::ceil(lineRows + kThinnestBeam * beamH)) - 1;
    const int32_t dir = scan->down ? 1 : -1;
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        const int32_t k = scan->beamRuns[a] - 1;
        if (k < 0 || scan->beamEnd[a][k] - scan->beamStart[a][k] > limit ||
            scan->beamEnd[a][k] + h >= scan->endOffset) {
            continue;
        }
        const int32_t r0 = scan->start + dir * scan->beamStart[a][k];
        const int32_t r1 = scan->start + dir * scan->beamEnd[a][k];
        if (RowsHoldAStaveLine(context, stave, stemX, std::min(r0, r1), std::max(r0, r1))) {
            RemoveRun(scan->beamStart[a], scan->beamEnd[a], scan->beamLength[a], &scan->beamRuns[a], k);
        }
    }
}

// The ledger line of a head set close beside a stem off a stave of five lines (the head of a second of the
// next chord, say) may reach the stem, at its end or across it, and it is drawn thicker than a line of the
// stave, by a tenth of a gap: as thick as the thinnest beams at small sizes. A run no thicker than limit
// (two rows more than a line of the stave, as the walk samples it), on the row of the outermost ledger line
// of a head of the stave within the run's columns and clear of the note's own, is that line, no beam (a
// beam is twice a line's thickness and more).
void DropLedgerLinesAtTheStem(const StemScanContext& context, const NoteRecord* notes, int32_t noteCount,
                              int32_t i, int32_t stave, int32_t side, int32_t stemX, int32_t limit,
                              StemScan* scan) {
    if (context.staves[stave].lines != 5) {
        return;
    }
    const NoteRecord& note = notes[i];
    // Whether a head within columns left..right, clear of the note's, has the step's ledger line for its
    // outermost one: stands on it, or in the space beyond it. Staff steps count from 11 at the top line to
    // 19 at the bottom one.
    const auto outermostOf = [&](int32_t step, int32_t left, int32_t right) {
        for (int32_t j = 0; j < noteCount; ++j) {
            const NoteRecord& o = notes[j];
            const int32_t at = 31 - o.position;
            if (o.staveInGroup == note.staveInGroup && o.right > left && o.left < right &&
                (o.right <= note.left || o.left >= note.right) &&
                (at == step || at == (step < 11 ? step - 1 : step + 1))) {
                return true;
            }
        }
        return false;
    };
    DropCoveredRuns(scan, side, stemX, [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        if (bottom - top > limit) {
            return false;
        }
        for (int32_t step : {9, 7, 5, 3, 1, 21, 23, 25, 27, 29}) {
            const int32_t y = Stave_YOfStep(context.staves, context.staveCount, stave, stemX, step);
            if (y >= top && y <= bottom && outermostOf(step, left, right)) {
                return true;
            }
        }
        return false;
    });
}

void ScanStem(const StemScanContext& context, NoteRecord* notes, int32_t* noteCount, int32_t i, int32_t stave,
              StemScan* scan, int32_t side, int32_t stemLength, int32_t stemX, bool down) {
    ClearScan(scan);
    if (notes == nullptr || noteCount == nullptr || i < 0 || i >= *noteCount || context.staves == nullptr ||
        stave < 0 || stave >= context.staveCount) {
        return;
    }
    SetStaffScale(context.staves, stave);
    const NotePageBits& page = context.page;
    const int32_t unit = ScaleUnit();
    const int32_t halfUnit = std::max(1, HalfScaleUnit());
    const double h = Stave_Gap(context.staves, context.staveCount, stave) / 2.0;
    const int32_t t = context.staves[stave].valueB;
    const NoteRecord& note = notes[i];

    const int32_t stemEnd = NoteValues_StemEnd(page, note.top, h, stemLength, stemX, down);
    int32_t y = down ? note.top + static_cast<int32_t>(2 * h) : note.top;
    NoteValues_ChordEnd(note.left, note.right, stave, &y, !down, context, notes, noteCount, i);
    ScanGeometry geo;
    geo.dir = down ? 1 : -1;
    geo.start = down ? y + static_cast<int32_t>(h) : y - static_cast<int32_t>(h);
    geo.step = halfUnit;
    if (down ? (geo.start >= stemEnd || geo.start <= 3)
             : (geo.start <= stemEnd || geo.start >= page.height - 4)) {
        return;
    }
    geo.endOffset = std::abs(stemEnd - geo.start);
    scan->start = geo.start;
    scan->endOffset = geo.endOffset;
    scan->down = down;

    const int32_t sideStep = side == 0 ? -unit : unit;
    const int32_t minimum = std::max(8, (note.right - note.left + unit) / std::max(1, unit));
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        if (!BeamRunsAt(page, geo, stemX, sideStep, a, minimum, scan)) {
            return;
        }
    }
    // The walk samples every geo.step rows, so a run's thickness is a whole number of steps: a stave line
    // of t rows can measure up to t rounded up to the step. Comparing with t itself would keep every line
    // that two samples happen to hit, and each such line would read as a beam on every stem crossing it.
    const auto sampled = [&geo](int32_t rows) { return (rows + geo.step - 1) / geo.step * geo.step; };
    const int32_t lineRows = std::max(0, t);
    const int32_t lineThickness = sampled(lineRows);
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        NoteValues_DropThinRuns(scan->beamStart[a], scan->beamEnd[a], scan->beamLength[a], &scan->beamRuns[a],
                                lineThickness);
    }
    // t is the stave's mean thickness, rounded, and where a line meets a stem it is often a row thicker:
    // on grey pages at 200 dots per inch, lines of a stave measured 2 rows thick were 3 beside the stems
    // and read as beams. A run over one of the stave's lines may be that row thicker; elsewhere a run so
    // thin is a thin beam (at 150 dots per inch beams are hardly thicker).
    DropRunsOnStaveLines(context, stave, side, stemX, sampled(lineRows + 1), scan);
    DropSlursAlongStaveLines(context, stave, stemX, lineRows, note.small != 0 ? 0.6 * h : h, h, scan);
    DropLedgerLinesAtTheStem(context, notes, *noteCount, i, stave, side, stemX, sampled(lineRows + 1), scan);
    NoteValues_KeepLinkedRuns(context, notes, *noteCount, i, stave, scan, side, stemX);
    NoteValues_DropRunsUnderSlurs(context, stave, scan, side, stemX);

    for (int32_t a = 0; a < kBeamAngles; ++a) {
        const int32_t limit = scan->beamRuns[a] > 0 ? scan->beamStart[a][0] - unit : 0;
        if (limit <= 0) {
            continue;
        }
        PercentRuns(
            geo, limit,
            [&](int32_t row) { return NoteValues_SegmentCoverage(page, stemX, row, sideStep, a); },
            scan->solidStart[a], scan->solidEnd[a], &scan->solidRuns[a]);
        NoteValues_DropThinRuns(scan->solidStart[a], scan->solidEnd[a], nullptr, &scan->solidRuns[a],
                                unit + t);
    }

    if (side == 1) {
        for (int32_t a = 0; a < kFlagAngles; ++a) {
            PercentRuns(
                geo, geo.endOffset,
                [&](int32_t row) { return NoteValues_SegmentSolid(page, stemX, row, sideStep, a, down); },
                scan->flagStart[a], scan->flagEnd[a], &scan->flagRuns[a]);
        }
        NoteValues_DropFlagRunsOnHeads(context, notes, *noteCount, scan, stemX);
        NoteValues_DropFlagRunsOnDynamics(context, stave, scan, stemX);
        NoteValues_DropDetachedFlagRuns(page, scan, stemX, static_cast<int32_t>(2 * h));
        NoteValues_DropHairlineFlagRuns(scan, std::max(geo.step, static_cast<int32_t>(h / 4)));
        NoteValues_DropThinFlagRuns(scan, static_cast<int32_t>(5 * h / 3), static_cast<int32_t>(h));
    }
    // A stave line on the stem's other side runs only as far as the stave's end.
    const StaveRecord& st = context.staves[stave];
    const int32_t room = side == 0 ? st.rightX - stemX : stemX - st.leftX;
    NoteValues_DropStrokesAcrossStem(page, scan, side, stemX, note.right - note.left, geo.step, geo.endOffset,
                                     lineThickness, note.small != 0, room);
}

// Whether a beam runs through the stem at row y: ink leaves the stem at one of the beam angles, on either
// side, for at least one and a half spaces, and a space out along it stands three quarters of a beam's
// thickness tall (a tuplet's bracket, as long, is a thin line).
bool BeamThrough(const NotePageBits& page, int32_t stemX, int32_t y, double h) {
    const int32_t unit = std::max(1, ScaleUnit());
    const int32_t least = static_cast<int32_t>(3 * h) / unit;
    const int32_t out = static_cast<int32_t>(2 * h);
    const int32_t tall = static_cast<int32_t>(0.75 * h);
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        for (const int32_t side : {-unit, unit}) {
            if (NoteValues_SlopedInkLength(page, stemX, y, side, a) < least) {
                continue;
            }
            const int32_t x = stemX + (side < 0 ? -out : out);
            const int32_t row = y + RoundHalfAway(static_cast<double>(BeamAngleSlope[a]) * out / 4096.0);
            int32_t top = row;
            int32_t bottom = row;
            while (top > row - out && NotePage_Ink(page, x, top - 1)) {
                --top;
            }
            while (bottom < row + out && NotePage_Ink(page, x, bottom + 1)) {
                ++bottom;
            }
            if (NotePage_Ink(page, x, row) && bottom - top + 1 >= tall) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int32_t NoteValues_StemEnd(const NotePageBits& page, int32_t headTop, double h, int32_t stemLength,
                           int32_t stemX, bool down) {
    const int32_t unit = ScaleUnit();
    const int32_t reach = static_cast<int32_t>(2 * h);
    auto inked = [&](int32_t row) {
        for (int32_t x = stemX - 2 * unit; x <= stemX + 2 * unit; ++x) {
            if (NotePage_Ink(page, x, row)) {
                return true;
            }
        }
        return false;
    };
    const int32_t dir = down ? 1 : -1;
    auto within = [&](int32_t row) { return down ? row < page.height - 4 : row >= 6; };
    // Walks reach rows on from row `from` while the stem's columns hold ink, up to a gap of more than U + 1
    // rows; keeps the last inked row in *last and answers whether the walk ran to its end in ink. Given
    // beam, sets it when a beam runs through the stem on an inked row.
    auto walk = [&](int32_t from, int32_t* last, bool* beam) {
        int32_t blank = 0;
        for (int32_t k = 0; k < reach; ++k) {
            const int32_t row = from + dir * k;
            if (!within(row)) {
                return false;
            }
            if (inked(row)) {
                *last = row;
                blank = 0;
                if (beam != nullptr && !*beam) {
                    *beam = BeamThrough(page, stemX, row, h);
                }
            } else if (++blank > unit + 1) {
                return false;
            }
        }
        return blank == 0;
    };
    const int32_t s0 = down ? headTop + static_cast<int32_t>(2 * h) + stemLength - static_cast<int32_t>(h)
                            : headTop + static_cast<int32_t>(h) - stemLength;
    int32_t last = s0;
    if (down ? s0 >= 5 : s0 > 4) {
        // The length comes in whole spaces, so the walk covers half a space either side of it. A stem still
        // in ink there and meeting a beam further on runs on to it: on a beam that leaps across the stave,
        // a head's second beam may lie beyond the first, on the far side from the head.
        if (walk(s0, &last, nullptr)) {
            int32_t further = last;
            bool beam = false;
            walk(last + dir, &further, &beam);
            if (beam) {
                last = further;
            }
        }
    }
    return down ? std::max(4, std::min(last + 1, page.height - 4))
                : std::max(4, std::min(last - 1, page.height - 5));
}

void NoteValues_ChordEnd(int32_t left, int32_t right, int32_t stave, int32_t* y, bool up,
                         const StemScanContext& context, const NoteRecord* notes, const int32_t* noteCount,
                         int32_t i) {
    const int32_t g = Stave_GapRounded(context.staves, context.staveCount, stave);
    int32_t current = i;
    // Each step moves to a head further out, so the walk ends within noteCount steps.
    for (int32_t guard = 0; guard < *noteCount; ++guard) {
        int32_t next = -1;
        for (int32_t j = 0; j < *noteCount && next < 0; ++j) {
            const NoteRecord& other = notes[j];
            if (j == current || j == i || other.doubt > kDoubtValid || !Stemmed(other) ||
                other.staveInGroup != notes[i].staveInGroup || other.left > right || other.right < left) {
                continue;
            }
            const int32_t step =
                up ? other.position - notes[current].position : notes[current].position - other.position;
            if (step == 1 || step == 2) {
                next = j;
            }
        }
        if (next < 0) {
            return;
        }
        current = next;
        *y = up ? notes[next].top : notes[next].top + g;
    }
}

int32_t NoteValues_SlopedInkLength(const NotePageBits& page, int32_t stemX, int32_t y, int32_t side,
                                   int32_t angle) {
    const int32_t x0 = FirstInkBeside(page, stemX, y, side);
    if (x0 < 0) {
        return 0;
    }
    const int32_t dir = side < 0 ? -1 : 1;
    const int32_t slope = BeamAngleSlope[angle];
    int32_t distance = 0;
    for (;;) {
        const int32_t next = distance + 1;
        const int32_t x = x0 + dir * next;
        const int32_t row = y + RoundHalfAway(static_cast<double>(slope) * next / 4096.0);
        if (!Inside(page, x, row) || !InkOrRight(page, x, row)) {
            break;
        }
        distance = next;
    }
    return distance / std::max(1, ScaleUnit());
}

int32_t NoteValues_SegmentCoverage(const NotePageBits& page, int32_t stemX, int32_t y, int32_t side,
                                   int32_t angle) {
    const int32_t x0 = FirstInkBeside(page, stemX, y, side);
    if (x0 < 0) {
        return 0;
    }
    const int32_t unit = ScaleUnit();
    int32_t inside = 0;
    int32_t set = 0;
    bool counting = true;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t x = x0 + RoundHalfAway(BeamAngleCos[angle][k] * side);
        const int32_t row = y + RoundHalfAway(BeamAngleSin[angle][k] * unit);
        if (!Inside(page, x, row)) {
            continue;
        }
        ++inside;
        if (!counting) {
            continue;
        }
        if (InkOrRight(page, x, row)) {
            ++set;
        } else if (k > 0) {
            counting = false;
        }
    }
    return inside == 0 ? 0 : set * 100 / inside;
}

int32_t NoteValues_SegmentSolid(const NotePageBits& page, int32_t stemX, int32_t y, int32_t side,
                                int32_t angle, bool negatedSine) {
    const int32_t x0 = FirstInkBeside(page, stemX, y, side);
    if (x0 < 0) {
        return 0;
    }
    const int32_t unit = ScaleUnit();
    const double(*sine)[kFlagAngleSteps] = negatedSine ? FlagAngleSinNeg : FlagAngleSin;
    for (int32_t k = 1; k < kFlagAngleSteps; ++k) {
        const int32_t x = x0 + RoundHalfAway(FlagAngleCos[angle][k] * side);
        const int32_t row = y + RoundHalfAway(sine[angle][k] * unit);
        if (Inside(page, x, row) && !InkOrRight(page, x, row)) {
            return 0;
        }
    }
    return 100;
}

void NoteValues_DropThinRuns(int16_t* starts, int16_t* ends, int32_t* lengths, int16_t* runs, int32_t limit) {
    for (int32_t k = 0; k < *runs;) {
        if (ends[k] - starts[k] <= limit) {
            RemoveRun(starts, ends, lengths, runs, k);
        } else {
            ++k;
        }
    }
}

void NoteValues_DropThinFlagRuns(StemScan* scan, int32_t limit, int32_t earliest) {
    for (int32_t a = 0; a < kFlagAngles; ++a) {
        for (int32_t k = 0; k < scan->flagRuns[a];) {
            const int32_t thickness = scan->flagEnd[a][k] - scan->flagStart[a][k];
            if (scan->flagStart[a][k] < earliest || thickness > limit) {
                RemoveRun(scan->flagStart[a], scan->flagEnd[a], nullptr, &scan->flagRuns[a], k);
            } else {
                ++k;
            }
        }
    }
}

void NoteValues_KeepLinkedRuns(const StemScanContext& context, const NoteRecord* notes, int32_t noteCount,
                               int32_t i, int32_t stave, StemScan* scan, int32_t side, int32_t stemX) {
    const int32_t unit = ScaleUnit();
    const double gap = Stave_Gap(context.staves, context.staveCount, stave);
    const int32_t g = Stave_GapRounded(context.staves, context.staveCount, stave);
    const int32_t h = static_cast<int32_t>(gap / 2);
    const int32_t dir = side == 0 ? -1 : 1;
    const int32_t myStave = notes[i].staveInGroup;
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        for (int32_t k = 0; k < scan->beamRuns[a];) {
            const int32_t length = scan->beamLength[a][k];
            if (length > (a == kLevelBeamAngle ? 2 * g : 3 * g)) {
                ++k;
                continue;
            }
            const int32_t far = stemX + dir * static_cast<int32_t>(BeamAngleCos[a][1] * length);
            const int32_t spanLo = std::min(stemX, far);
            const int32_t spanHi = std::max(stemX, far);
            const int32_t tolerance = length <= 8 * g ? length / 4 : 2 * g;
            const int32_t reach = std::max(h, tolerance);
            const int32_t row0 = scan->start + (scan->down ? 1 : -1) * scan->beamStart[a][k];
            const int32_t row1 = scan->start + (scan->down ? 1 : -1) * scan->beamEnd[a][k];
            bool same = false;
            bool neighbour = false;
            for (int32_t j = 0; j < noteCount && !same; ++j) {
                const NoteRecord& other = notes[j];
                if (j == i || other.doubt > kDoubtValid || !Stemmed(other) ||
                    std::abs(other.staveInGroup - myStave) >= 2 || other.left > spanHi + tolerance ||
                    other.right < spanLo - tolerance) {
                    continue;
                }
                for (int32_t corner = 0; corner < 4; ++corner) {
                    if (other.stemLength[corner] < 1) {
                        continue;
                    }
                    const int32_t x = StemXOf(other, corner, unit);
                    if (x < spanLo - reach || x > spanHi + reach || std::abs(x - stemX) < g) {
                        continue;
                    }
                    const bool up = corner == kStemUpLeft || corner == kStemUpRight;
                    // A stem's length is measured from the edge of its head, where it leaves it, and kept
                    // in whole spaces: its end may lie up to half a space further.
                    const int32_t stemPixels = static_cast<int32_t>(other.stemLength[corner] * gap) + h;
                    const int32_t headY = other.top + h;
                    const int32_t top = up ? other.top - stemPixels : headY;
                    const int32_t bottom = up ? headY : other.bottom + stemPixels;
                    const int32_t shift =
                        RoundHalfAway(static_cast<double>(BeamAngleSlope[a]) * std::abs(x - stemX) / 4096.0);
                    const int32_t lo = std::min(row0, row1) + shift;
                    const int32_t hi = std::max(row0, row1) + shift;
                    if (lo <= bottom && top <= hi) {
                        (other.staveInGroup == myStave ? same : neighbour) = true;
                        break;
                    }
                }
            }
            if (same || neighbour) {
                if (!same) {
                    scan->crossMark[a] = 1;
                }
                ++k;
            } else {
                RemoveRun(scan->beamStart[a], scan->beamEnd[a], scan->beamLength[a], &scan->beamRuns[a], k);
            }
        }
    }
}

namespace {

// Removes every flag run that drop names, given the rows where the run starts and ends beside the stem (in
// the scan's order) and how far across and down one unit along the run's angle reaches.
template <typename Drop>
void DropFlagRunsWhere(StemScan* scan, Drop drop) {
    const int32_t unit = ScaleUnit();
    for (int32_t a = 0; a < kFlagAngles; ++a) {
        const int32_t reachX = RoundHalfAway(FlagAngleCos[a][6] * unit);
        const int32_t reachY = RoundHalfAway((scan->down ? FlagAngleSinNeg : FlagAngleSin)[a][6] * unit);
        for (int32_t k = 0; k < scan->flagRuns[a];) {
            const int32_t r0 = scan->start + (scan->down ? 1 : -1) * scan->flagStart[a][k];
            const int32_t r1 = scan->start + (scan->down ? 1 : -1) * scan->flagEnd[a][k];
            if (drop(r0, r1, reachX, reachY)) {
                RemoveRun(scan->flagStart[a], scan->flagEnd[a], nullptr, &scan->flagRuns[a], k);
            } else {
                ++k;
            }
        }
    }
}

}  // namespace

void NoteValues_DropFlagRunsOnHeads(const StemScanContext& context, const NoteRecord* notes,
                                    int32_t noteCount, StemScan* scan, int32_t stemX) {
    (void)context;
    const int32_t unit = ScaleUnit();
    DropFlagRunsWhere(scan, [&](int32_t r0, int32_t r1, int32_t reachX, int32_t reachY) {
        const int32_t first = std::min(r0, r1);
        const int32_t last = std::max(r0, r1);
        for (int32_t j = 0; j < noteCount; ++j) {
            const NoteRecord& other = notes[j];
            const int32_t headGap = other.space > 0 ? other.space : 2 * unit;
            if (other.doubt <= kDoubtValid && Stemmed(other) && other.support >= kCertain && !other.small &&
                other.left <= stemX + reachX && other.right >= stemX && other.top <= last &&
                other.top + headGap >= first + reachY) {
                return true;
            }
        }
        return false;
    });
}

void NoteValues_DropFlagRunsOnDynamics(const StemScanContext& context, int32_t stave, StemScan* scan,
                                       int32_t stemX) {
    if (scan == nullptr || context.staves == nullptr || stave < 0 || stave >= context.staveCount) {
        return;
    }
    constexpr uint32_t kDynamicsOnly = kWalkNoKinds & ~kWalkNoDynamics;
    DropFlagRunsWhere(scan, [&](int32_t r0, int32_t r1, int32_t reachX, int32_t reachY) {
        // The run's middle row, along its angle: a flag's end may reach down past the top of a dynamic set
        // close under it, while a run on the dynamic's own ink lies inside its box.
        const int32_t middle = (r0 + r1 + reachY) / 2;
        return MscriptWalkSymbols(context.staves, context.staveCount, stave, stemX, middle, stemX + reachX,
                                  middle + 1, kDynamicsOnly, 0) != -1;
    });
}

bool NoteValues_InkReachesStem(const NotePageBits& page, int32_t x, int32_t y, int32_t stemX, int32_t space) {
    if (!NotePage_Ink(page, x, y)) {
        return false;
    }
    // An 8-connected fill of the ink in a box about the point, reaching no further left than the stem.
    const int32_t left = stemX + 1;
    const int32_t right = std::min(page.width - 1, x + 2 * space);
    const int32_t top = std::max(0, y - 2 * space);
    const int32_t bottom = std::min(page.height - 1, y + 2 * space);
    if (x <= left) {
        return true;
    }
    const int32_t w = right - left + 1;
    std::vector<uint8_t> seen(static_cast<size_t>(w) * (bottom - top + 1), 0);
    std::vector<std::pair<int32_t, int32_t>> stack = {{x, y}};
    seen[static_cast<size_t>(y - top) * w + (x - left)] = 1;
    while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        if (px == left) {
            return true;
        }
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t nx = px + dx;
                const int32_t ny = py + dy;
                if (nx < left || nx > right || ny < top || ny > bottom) {
                    continue;
                }
                uint8_t& mark = seen[static_cast<size_t>(ny - top) * w + (nx - left)];
                if (mark == 0 && NotePage_Ink(page, nx, ny)) {
                    mark = 1;
                    stack.emplace_back(nx, ny);
                }
            }
        }
    }
    return false;
}

void NoteValues_DropDetachedFlagRuns(const NotePageBits& page, StemScan* scan, int32_t stemX, int32_t space) {
    if (scan == nullptr || space <= 0) {
        return;
    }
    const int32_t unit = ScaleUnit();
    const int32_t dir = scan->down ? 1 : -1;
    const double(*sine)[kFlagAngleSteps] = scan->down ? FlagAngleSinNeg : FlagAngleSin;
    for (int32_t a = 0; a < kFlagAngles; ++a) {
        for (int32_t k = 0; k < scan->flagRuns[a];) {
            // The far end of the segment that made the run's first row a flag's: a flag is one piece of
            // ink with the stem it leaves.
            const int32_t y = scan->start + dir * scan->flagStart[a][k];
            const int32_t x0 = FirstInkBeside(page, stemX, y, unit);
            bool attached = true;
            if (x0 >= 0) {
                const int32_t x = x0 + RoundHalfAway(FlagAngleCos[a][kFlagAngleSteps - 1] * unit);
                const int32_t row = y + RoundHalfAway(sine[a][kFlagAngleSteps - 1] * unit);
                const int32_t inkX = NotePage_Ink(page, x, row) ? x : x + 1;
                attached = NoteValues_InkReachesStem(page, inkX, row, stemX, space);
            }
            if (attached) {
                ++k;
            } else {
                RemoveRun(scan->flagStart[a], scan->flagEnd[a], nullptr, &scan->flagRuns[a], k);
            }
        }
    }
}

void NoteValues_DropHairlineFlagRuns(StemScan* scan, int32_t thickest) {
    if (scan == nullptr) {
        return;
    }
    for (int32_t a = 0; a < kFlagAngles; ++a) {
        for (int32_t k = 0; k < scan->flagRuns[a]; ++k) {
            if (scan->flagEnd[a][k] - scan->flagStart[a][k] > thickest) {
                return;
            }
        }
    }
    std::fill(std::begin(scan->flagRuns), std::end(scan->flagRuns), 0);
}

void NoteValues_DropRunsUnderSlurs(const StemScanContext& context, int32_t stave, StemScan* scan,
                                   int32_t side, int32_t stemX) {
    const int32_t system = context.staves[stave].system;
    // A slur read as a run passes the stem at the run's rows. Along a beam the rows at the stem are the
    // beam's only near the stem, and a slur that starts on the beam a note or two away (at the next stem's
    // end) crosses them there: the run is judged within a space of the stem.
    const int32_t reach = Stave_GapRounded(context.staves, context.staveCount, stave);
    DropCoveredRuns(
        scan, side, stemX,
        [system](int32_t left, int32_t top, int32_t right, int32_t bottom) {
            return Arcs_ScriptSlurCrossesBox(system, left, top, right, bottom);
        },
        reach);
}

void NoteValues_DropRunsUnderText(StemScan* scan, int32_t side, int32_t stemX, const TextItem* items,
                                  int32_t itemCount, const TextLine* lines, int32_t lineCount) {
    if (scan == nullptr) {
        return;
    }
    DropCoveredRuns(scan, side, stemX, [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return TextOverlapsBox(left, top, right, bottom, items, itemCount, lines, lineCount);
    });
}

namespace {

// What makes a run a stroke across the stem: ink on the other side at least `clear` far, in a band at
// least `thickness` rows thick, within `slant` rows of the run, and shorter than `otherReach`; ink beside
// the stem on the scanned side reaching `beamReach` goes on with it. On the other side a stave line may
// end at the stave's end closer than a beam would reach: `otherReach` is then that room.
struct StrokeLimits {
    int32_t clear = 0;
    int32_t thickness = 0;
    int32_t slant = 0;
    int32_t beamReach = 0;
    int32_t otherReach = 0;
    bool windowOnly = false;  // the ink beyond the stem is measured only beside the run
};

// How far the ink beside the stem reaches on a row, in pixels, over every beam angle.
int32_t ReachBeside(const NotePageBits& page, int32_t stemX, int32_t row, int32_t sideStep) {
    int32_t best = 0;
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        best = std::max(best, NoteValues_SlopedInkLength(page, stemX, row, sideStep, a));
    }
    return best * std::max(1, std::abs(sideStep));
}

// How far the ink on the other side of a stem reaches, row by row.
struct OtherSide {
    int32_t firstRow = 0;
    std::vector<int32_t> reach;
    int32_t At(int32_t row) const {
        const int32_t k = row - firstRow;
        return k >= 0 && k < static_cast<int32_t>(reach.size()) ? reach[static_cast<size_t>(k)] : 0;
    }
};

// Whether rows first..last of the scan (offsets) are a stroke drawn across the stem: beside most of the
// run, on the other side, ink reaches clearly further than the bare stem does, in a band thicker than the
// stub of a stave line that the line removal leaves at a stem, within `slant` rows of the run (a stroke
// slants); and nowhere does ink go on through the stem as far as a beam would (a line running far out on
// both sides, a stave line, is passed over where it crosses the stroke; a run that is mostly such a line
// is none).
bool CrossesStem(const NotePageBits& page, const StemScan& scan, const OtherSide& other, int32_t first,
                 int32_t last, int32_t step, int32_t stemX, int32_t sideStep, const StrokeLimits& limits) {
    const int32_t dir = scan.down ? 1 : -1;
    int32_t rows = 0, through = 0;
    for (int32_t offset = first; offset <= last; offset += step, ++rows) {
        const int32_t row = scan.start + dir * offset;
        if (other.At(row) >= limits.otherReach) {
            if (ReachBeside(page, stemX, row, sideStep) < limits.beamReach) {
                return false;
            }
            ++through;
        }
    }
    if (2 * through >= rows) {
        return false;  // the run is a line or a beam going on through the stem, not a stroke across it
    }
    const int32_t r0 = scan.start + dir * first;
    const int32_t r1 = scan.start + dir * last;
    const int32_t windowTop = std::min(r0, r1) - limits.slant, windowBottom = std::max(r0, r1) + limits.slant;
    // A band that reaches into the window is measured whole: the window cuts a stroke that slants past the
    // run, and the part of it inside is no thicker than a line's stub. Beside a small head, whose slash
    // crosses the stem by its flags, only the window counts.
    const auto banded = [&](int32_t row) {
        return other.At(row) >= limits.clear && other.At(row) < limits.otherReach;
    };
    int32_t top = windowTop, bottom = windowBottom;
    while (!limits.windowOnly && banded(top - 1)) {
        --top;
    }
    while (!limits.windowOnly && banded(bottom + 1)) {
        ++bottom;
    }
    int32_t band = 0, thickest = 0, across = 0;
    for (int32_t row = top; row <= bottom; ++row) {
        const int32_t reach = other.At(row);
        const bool line =
            reach >= limits.otherReach && ReachBeside(page, stemX, row, sideStep) >= limits.beamReach;
        if (line) {
            band += band > 0 ? 1 : 0;  // a stave line crossing the stroke
        } else {
            band = reach >= limits.clear && reach < limits.otherReach ? band + 1 : 0;
        }
        // The stroke is beside the run where it stands beyond the line's rows: a stave line through a hook,
        // with its ragged rows beside the stem, stands beside part of the run only.
        across += band > 0 && !line && row >= windowTop && row <= windowBottom ? 1 : 0;
        thickest = std::max(thickest, band);
    }
    // Most of the run has the stroke beside it: a flag that a stroke merely touches is kept.
    return thickest >= limits.thickness && 2 * across >= std::abs(r1 - r0) + 1;
}

// Whether rows first..last (offsets) hold ink on the stem's other side too: a run thinner than a stave
// line with ink on both sides of the stem is the stub that the line removal leaves there, where a stroke
// that touches the line makes it solid enough to pass for a flag; a flag's own run is thicker.
bool StubOfLine(const StemScan& scan, const OtherSide& other, int32_t first, int32_t last) {
    const int32_t dir = scan.down ? 1 : -1;
    for (int32_t offset = first; offset <= last; ++offset) {
        if (other.At(scan.start + dir * offset) > 0) {
            return true;
        }
    }
    return false;
}

// Whether no row of rows first..last (offsets) has ink running on beside the stem at any beam angle: the
// flag reading there fell away from the stem onto ink further along it, a tremolo stroke below, where a
// flag's own rows hold the flag against the stem.
bool LeavesTheStem(const NotePageBits& page, const StemScan& scan, int32_t first, int32_t last, int32_t stemX,
                   int32_t sideStep) {
    const int32_t dir = scan.down ? 1 : -1;
    for (int32_t offset = first; offset <= last; ++offset) {
        if (ReachBeside(page, stemX, scan.start + dir * offset, sideStep) > 0) {
            return false;
        }
    }
    return true;
}

// The columns of the stem: on each row of the stem's walk, the stretch of ink through stemX, no wider than
// `most` each way; its edges are the middle values of those rows' edges, so that the few rows where a flag
// or a digit joins the stem do not widen it. False when the walk never meets the stem's column.
bool StemColumns(const NotePageBits& page, const StemScan& scan, int32_t endOffset, int32_t step,
                 int32_t stemX, int32_t most, int32_t* left, int32_t* right) {
    std::vector<int32_t> lefts, rights;
    for (int32_t offset = 0; offset <= endOffset; offset += step) {
        const int32_t row = scan.start + (scan.down ? offset : -offset);
        if (!NotePage_Ink(page, stemX, row)) {
            continue;
        }
        int32_t l = stemX, r = stemX;
        while (stemX - l < most && NotePage_Ink(page, l - 1, row)) {
            --l;
        }
        while (r - stemX < most && NotePage_Ink(page, r + 1, row)) {
            ++r;
        }
        lefts.push_back(l);
        rights.push_back(r);
    }
    if (lefts.empty()) {
        return false;
    }
    const auto middle = [](std::vector<int32_t>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    *left = middle(lefts);
    *right = middle(rights);
    return true;
}

// Whether, on some row beside rows first..last (offsets), the ink on the stem's other side starts right at
// the stem's edge: a stroke drawn across the stem runs on through it, while a digit set beside the stem
// stands a pixel or more off it. stemLeft and stemRight are the stem's columns; a row whose ink there
// reaches lineReach or further (a stave line through the stem) says nothing.
bool OtherSideJoinsTheStem(const NotePageBits& page, const StemScan& scan, const OtherSide& other,
                           int32_t first, int32_t last, int32_t side, int32_t stemLeft, int32_t stemRight,
                           int32_t slant, int32_t lineReach) {
    const int32_t dir = scan.down ? 1 : -1;
    const int32_t out = side == 0 ? 1 : -1;
    const int32_t edge = out > 0 ? stemRight + 1 : stemLeft - 1;
    const int32_t r0 = scan.start + dir * first, r1 = scan.start + dir * last;
    for (int32_t y = std::min(r0, r1) - slant; y <= std::max(r0, r1) + slant; ++y) {
        if (other.At(y) < lineReach && NotePage_Ink(page, edge, y) && NotePage_Ink(page, edge + out, y)) {
            return true;
        }
    }
    return false;
}

// The row where the stem's columns stop, walking on from offset last away from the head, at most room rows.
int32_t StemTip(const NotePageBits& page, const StemScan& scan, int32_t last, int32_t stemLeft,
                int32_t stemRight, int32_t room) {
    const int32_t dir = scan.down ? 1 : -1;
    const int32_t from = scan.start + dir * last;
    const auto stemInk = [&](int32_t row) {
        for (int32_t x = stemLeft; x <= stemRight; ++x) {
            if (NotePage_Ink(page, x, row)) {
                return true;
            }
        }
        return false;
    };
    int32_t tip = from;
    while (std::abs(tip - from) < room && stemInk(tip + dir)) {
        tip += dir;
    }
    return tip;
}

// Whether rows first..last (offsets) reach the stem's end, within a sixth of a head's width: the outermost
// flag leaves the stem there, where a stroke drawn across the stem never stands (a stem carrying strokes
// goes on past them).
bool RunReachesTheStemsEnd(const NotePageBits& page, const StemScan& scan, int32_t last, int32_t stemLeft,
                           int32_t stemRight, int32_t headWidth) {
    const int32_t from = scan.start + (scan.down ? last : -last);
    const int32_t tip = StemTip(page, scan, last, stemLeft, stemRight, 2 * std::max(headWidth, 1));
    return std::abs(tip - from) <= std::max(headWidth / 6, 2);
}

// Whether the ink on the stem's other side beside rows first..last (offsets) is one piece with ink that
// stands beyond the stem's end by more than a sixth of a head's width: a fingering set against the end of
// a flagged stem, which a stroke drawn across the stem, crossing the stem itself, never is. stemLeft and
// stemRight are the stem's columns; the piece is followed no further than two head widths.
bool OtherSidePassesTheEnd(const NotePageBits& page, const StemScan& scan, int32_t first, int32_t last,
                           int32_t side, int32_t stemLeft, int32_t stemRight, int32_t headWidth,
                           int32_t slant) {
    const int32_t dir = scan.down ? 1 : -1;
    const int32_t room = 2 * std::max(headWidth, 1);
    const int32_t tip = StemTip(page, scan, last, stemLeft, stemRight, room);
    // The other side: right of the stem when the scan looks left.
    const int32_t out = side == 0 ? 1 : -1;
    const int32_t edge = out > 0 ? stemRight + 1 : stemLeft - 1;
    const int32_t x0 = out > 0 ? edge : edge - room, x1 = out > 0 ? edge + room : edge;
    const int32_t r0 = scan.start + dir * first, r1 = scan.start + dir * last;
    const int32_t y0 = std::min({r0, r1, tip}) - room, y1 = std::max({r0, r1, tip}) + room;
    const int32_t w = x1 - x0 + 1;
    std::vector<uint8_t> seen(static_cast<size_t>(w) * static_cast<size_t>(y1 - y0 + 1), 0);
    std::vector<std::pair<int32_t, int32_t>> todo;
    const auto visit = [&](int32_t x, int32_t y) {
        if (x < x0 || x > x1 || y < y0 || y > y1 || !NotePage_Ink(page, x, y)) {
            return;
        }
        uint8_t& mark =
            seen[static_cast<size_t>(y - y0) * static_cast<size_t>(w) + static_cast<size_t>(x - x0)];
        if (mark == 0) {
            mark = 1;
            todo.emplace_back(x, y);
        }
    };
    // Seeds: the first ink out from the stem on each row beside the run.
    for (int32_t y = std::min(r0, r1) - slant; y <= std::max(r0, r1) + slant; ++y) {
        for (int32_t d = 0; d <= headWidth / 2; ++d) {
            if (NotePage_Ink(page, edge + out * d, y)) {
                visit(edge + out * d, y);
                break;
            }
        }
    }
    const int32_t beyond = std::max(headWidth / 6, 2);
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (dir * (y - tip) > beyond) {
            return true;
        }
        visit(x - 1, y);
        visit(x + 1, y);
        visit(x, y - 1);
        visit(x, y + 1);
    }
    return false;
}

}  // namespace

void NoteValues_DropStrokesAcrossStem(const NotePageBits& page, StemScan* scan, int32_t side, int32_t stemX,
                                      int32_t headWidth, int32_t step, int32_t endOffset,
                                      int32_t lineThickness, bool smallHead, int32_t otherSideRoom) {
    bool any = false;
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        any = any || scan->solidRuns[a] > 0;
    }
    for (int32_t a = 0; a < kFlagAngles; ++a) {
        any = any || scan->flagRuns[a] > 0;
    }
    if (!any || endOffset < 0) {
        return;
    }
    const int32_t unit = std::max(1, ScaleUnit());
    const int32_t sideStep = side == 0 ? -unit : unit;
    step = std::max(1, step);
    StrokeLimits limits;
    limits.beamReach = 2 * headWidth;
    limits.otherReach = std::min(limits.beamReach, std::max(2 * unit, otherSideRoom - 2 * unit));
    limits.windowOnly = smallHead;
    limits.slant = unit;
    limits.thickness = std::max(0, lineThickness) + 2;
    const int32_t end = scan->start + (scan->down ? endOffset : -endOffset);
    OtherSide other;
    other.firstRow = std::min(scan->start, end) - limits.slant;
    const int32_t lastRow = std::max(scan->start, end) + limits.slant;
    std::vector<uint8_t> onLine;
    for (int32_t row = other.firstRow; row <= lastRow; ++row) {
        other.reach.push_back(ReachBeside(page, stemX, row, -sideStep));
        onLine.push_back(other.reach.back() >= limits.otherReach &&
                         ReachBeside(page, stemX, row, sideStep) >= limits.beamReach);
    }
    // From a row just beside a line running through the stem, a sloped reach slides into the line and on
    // along it, so the line's edges would read as a band of ink beside the stem on either side of it: such
    // rows are measured level.
    const auto nearLine = [&](size_t k) {
        for (size_t j = k > size_t(limits.slant) ? k - size_t(limits.slant) : 0;
             j < onLine.size() && j <= k + size_t(limits.slant); ++j) {
            if (onLine[j] != 0) {
                return true;
            }
        }
        return false;
    };
    for (size_t k = 0; k < other.reach.size(); ++k) {
        if (onLine[k] == 0 && nearLine(k)) {
            const int32_t row = other.firstRow + static_cast<int32_t>(k);
            other.reach[k] = NoteValues_SlopedInkLength(page, stemX, row, -sideStep, kLevelBeamAngle) * unit;
        }
    }
    // The bare stem: its narrowest row.
    int32_t bare = -1;
    for (int32_t offset = 0; offset <= endOffset; offset += step) {
        const int32_t r = other.At(scan->start + (scan->down ? offset : -offset));
        bare = bare < 0 ? r : std::min(bare, r);
    }
    limits.clear = std::max(bare + 2 * unit, 3 * unit);
    for (int32_t a = 0; a < kBeamAngles; ++a) {
        for (int32_t k = 0; k < scan->solidRuns[a];) {
            if (CrossesStem(page, *scan, other, scan->solidStart[a][k], scan->solidEnd[a][k], step, stemX,
                            sideStep, limits)) {
                RemoveRun(scan->solidStart[a], scan->solidEnd[a], nullptr, &scan->solidRuns[a], k);
            } else {
                ++k;
            }
        }
    }
    // A fingering set beside a flagged stem reads, beside a flag's rows, as a stroke across the stem. A
    // stroke runs on through the stem; a digit mostly stands a pixel off it, and where it touches the stem
    // by its end, its ink goes on past the end, where a stroke's does not.
    int32_t stemLeft = stemX, stemRight = stemX;
    const bool stemFound =
        StemColumns(page, *scan, endOffset, step, stemX, 2 * unit + 1, &stemLeft, &stemRight);
    const auto acrossStem = [&](int32_t first, int32_t last) {
        if (!CrossesStem(page, *scan, other, first, last, step, stemX, sideStep, limits)) {
            return false;
        }
        return !stemFound || (OtherSideJoinsTheStem(page, *scan, other, first, last, side, stemLeft,
                                                    stemRight, limits.slant, limits.otherReach) &&
                              !OtherSidePassesTheEnd(page, *scan, first, last, side, stemLeft, stemRight,
                                                     headWidth, limits.slant) &&
                              !RunReachesTheStemsEnd(page, *scan, last, stemLeft, stemRight, headWidth));
    };
    for (int32_t a = 0; a < kFlagAngles; ++a) {
        for (int32_t k = 0; k < scan->flagRuns[a];) {
            const int32_t first = scan->flagStart[a][k], last = scan->flagEnd[a][k];
            if (acrossStem(first, last) ||
                (last - first < lineThickness && StubOfLine(*scan, other, first, last)) ||
                LeavesTheStem(page, *scan, first, last, stemX, sideStep)) {
                RemoveRun(scan->flagStart[a], scan->flagEnd[a], nullptr, &scan->flagRuns[a], k);
            } else {
                ++k;
            }
        }
    }
}

void NoteValues_ScanStemDown(const StemScanContext& context, NoteRecord* notes, int32_t* noteCount, int32_t i,
                             int32_t stave, StemScan* scan, int32_t side, int32_t stemLength, int32_t stemX) {
    ScanStem(context, notes, noteCount, i, stave, scan, side, stemLength, stemX, true);
}

void NoteValues_ScanStemUp(const StemScanContext& context, NoteRecord* notes, int32_t* noteCount, int32_t i,
                           int32_t stave, StemScan* scan, int32_t side, int32_t stemLength, int32_t stemX) {
    ScanStem(context, notes, noteCount, i, stave, scan, side, stemLength, stemX, false);
}
