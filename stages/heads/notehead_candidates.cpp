// The evaluator samples every V pixels (the open-head strips and the right column read every pixel of a
// small box) and runs the template comparison only for filled heads that passed every geometric test, so
// that the many columns the search offers stay cheap.
#include "stages/heads/notehead_candidates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "assembly/description_walks.h"
#include "assembly/stave_group_lookups.h"
#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_files.h"
#include "shell/reading_settings.h"

NoteheadStateRecord NoteheadState;

namespace {

// What the engine's description may already hold in the box: everything for a normal head; small heads
// leave grace stems out and the chord extents of the beamed notes they sit beside.
constexpr uint32_t kSmallHeadWalk = kWalkNoChordExtents | kWalkTakeGraceStems;
// The engine's heads alone: the walk leaves every other kind of object out.
constexpr uint32_t kHeadsOnlyWalk = kWalkNoKinds & ~kWalkNoHeads;
constexpr int32_t kMaxColumnsWalked = 256;
constexpr int32_t kAccepted = 89;  // a template confidence above this confirms a filled head
constexpr int32_t kMaxSpan = 255;  // the sampling table's largest span

struct Box {
    int32_t right = 0;  // xr
    bool enabled = false;
    int32_t confidence = 0;
};

// The evaluation's shared values.
struct Eval {
    const NoteheadPage& page;
    const NoteheadBand& band;
    int32_t x, y0, y1, W, t, V, U, w, ht, L, n;
    double s;
    bool line;
    int32_t yc;
    int32_t top = 0, bottom = 0, h = 0, ym = 0;

    int32_t Th(int32_t v) const { return static_cast<int32_t>(v * s); }
    int Ink(int32_t cx, int32_t cy) const { return page.Ink(cx, cy); }
    bool OnStaveLine(int32_t row) const {
        if (line)
            return std::abs(row - yc) <= ht;
        return row <= y0 + ht || row >= y1 - ht;
    }
    // Share of ink of one row over the head's inner columns.
    int32_t RowShare(int32_t row) const {
        int32_t ink = 0, samples = 0;
        for (int32_t cx = x + U; cx <= x + w - U; cx += V) {
            ink += Ink(cx, row);
            ++samples;
        }
        return samples > 0 ? ink * 100 / samples : 0;
    }
    double Diagonal(int32_t cx, int32_t xr) const {
        return static_cast<int32_t>(bottom - static_cast<double>(cx - x) * (h + 1) / (xr - x + 1));
    }
};

int32_t Share(int32_t ink, int32_t samples) {
    return samples > 0 ? ink * 100 / samples : 0;
}

// Step 4: the top and bottom of the ink about the band; false when no head can be there.
bool VerticalExtent(Eval* e) {
    const int32_t quarter = e->W / 4;
    // Top.
    int32_t ended = e->y0 - 1;
    bool belowShare = false;
    e->top = e->y0;
    for (int32_t row = e->y0; row >= e->y0 - 2 * e->U; row -= e->V) {
        const int32_t share = e->RowShare(row);
        if (share < e->L) {
            e->top = row + e->V;
            ended = row;
            belowShare = true;
            break;
        }
        if (!e->line && share > 95) {
            e->top = e->y0;
            ended = row;
            break;
        }
    }
    if (belowShare && ended == e->y0) {
        int32_t last = e->y0;
        bool found = false;
        for (int32_t row = e->y0 + quarter; row >= e->y0; row -= e->V) {
            last = row;
            if (e->RowShare(row) < e->L) {
                if (row == e->y0 + quarter)
                    return false;
                e->top = row + e->V;
                found = true;
                break;
            }
        }
        if (!found)
            e->top = last;
    }
    // Bottom, mirrored.
    ended = e->y1 + 1;
    belowShare = false;
    e->bottom = e->y1;
    for (int32_t row = e->y1; row <= e->y1 + 2 * e->U; row += e->V) {
        const int32_t share = e->RowShare(row);
        if (share < e->L) {
            e->bottom = row - e->V;
            ended = row;
            belowShare = true;
            break;
        }
        if (!e->line && share > 95) {
            e->bottom = e->y1;
            ended = row;
            break;
        }
    }
    if (belowShare && ended == e->y1) {
        int32_t last = e->y1;
        bool found = false;
        for (int32_t row = e->y1 - quarter; row <= e->y1; row += e->V) {
            last = row;
            if (e->RowShare(row) < e->L) {
                if (row == e->y1 - quarter)
                    return false;
                e->bottom = row - e->V;
                found = true;
                break;
            }
        }
        if (!found)
            e->bottom = last;
    }
    e->h = e->bottom - e->top;
    e->ym = e->top + e->h / 2;
    return true;
}

// A stave line seen through an empty column: solid ink at both edges of the window on both sides.
bool LineCrossing(const Eval& e) {
    const int32_t from = e.x - 2 * e.W;
    const int32_t to = e.x + e.w + 2 * e.W;
    const int32_t mid = (2 * e.x + e.w) / 2;
    auto halfHolds = [&](int32_t a, int32_t b, int32_t r0, int32_t r1, int32_t step) {
        for (int32_t row = r0; step > 0 ? row <= r1 : row >= r1; row += step) {
            int32_t ink = 0, samples = 0;
            for (int32_t cx = a; cx < b; cx += e.U) {
                ink += e.Ink(cx, row);
                ++samples;
            }
            if (Share(ink, samples) > 90)
                return true;
        }
        return false;
    };
    int32_t counts = 0;
    counts += halfHolds(from, mid, e.top - 2 * e.V, e.top + 3 * e.V, e.V);
    counts += halfHolds(mid, to + 1, e.top - 2 * e.V, e.top + 3 * e.V, e.V);
    counts += halfHolds(from, mid, e.bottom + 2 * e.V, e.bottom - 3 * e.V, -e.V);
    counts += halfHolds(mid, to + 1, e.bottom + 2 * e.V, e.bottom - 3 * e.V, -e.V);
    return counts > 2;
}

// A filled head in a space touches the lines on both sides of it: a white row just inside either line
// means the ink there is something else.
bool WhiteRowInside(const Eval& e, int32_t from, int32_t to, int32_t step) {
    const int32_t T = std::min(80, 100 - 100 * (3 * e.t / 2) / std::max(e.w, 1));
    const int32_t mid = (2 * e.x + e.w) / 2;
    for (int32_t row = from; step > 0 ? row <= to : row >= to; row += step) {
        int32_t white = 0, samples = 0;
        for (int32_t cx = e.x; cx < mid; cx += e.U) {
            white += 1 - e.Ink(cx, row);
            ++samples;
        }
        for (int32_t cx = mid; cx <= e.x + e.w - 1; cx += e.U) {
            white += 1 - e.Ink(cx, row);
            ++samples;
        }
        if (samples > 0 && white * 100 > T * samples)
            return true;
    }
    return false;
}

struct ColumnReading {
    int32_t F = 0, R = 0, Fu = 0, Fl = 0, runCentre = 0;
};

ColumnReading ReadColumn(const Eval& e, int32_t cx) {
    ColumnReading c;
    int32_t ink = 0, upper = 0, lower = 0, run = 0, best = 0, runStart = 0, bestStart = e.top,
            bestEnd = e.top;
    for (int32_t row = e.top; row <= e.bottom; row += e.V) {
        const int bit = e.Ink(cx, row);
        const bool upperHalf = (row - e.top) * 100 / (e.h + 1) < 50;
        if (bit) {
            ++ink;
            (upperHalf ? upper : lower) += 1;
            if (run == 0)
                runStart = row;
            ++run;
            if (run > best) {
                best = run;
                bestStart = runStart;
                bestEnd = row + e.V;
            }
        } else {
            run = 0;
        }
    }
    const int32_t span = std::max(e.h + 1 - e.t, 1);
    const int32_t halfSpan = std::max(e.h + 1 - e.ht, 1);
    c.F = (ink * e.V - e.t) * 100 / span;
    c.R = best * e.V * 100 / span;
    c.runCentre = (bestStart + bestEnd) / 2;
    c.Fu = (upper * e.V - e.ht) * 200 / halfSpan;
    c.Fl = (lower * e.V - e.ht) * 200 / halfSpan;
    return c;
}

// Step 6 for the black class.
Box WalkBlack(const Eval& e) {
    Box b{e.x, true, 0};
    const bool small = e.band.small;
    bool upFlag = false, lowFlag = false;
    int32_t prevF = 0;
    int32_t walked = 0;
    int32_t xc = e.x;
    const int32_t third = static_cast<int32_t>((e.W / 3) * e.s);
    const int32_t twoThirds = static_cast<int32_t>((2 * e.W / 3) * e.s);
    const int32_t endLimit = e.line ? e.Th(15) : e.Th(20);
    for (; xc < e.page.width - e.V && walked < kMaxColumnsWalked; xc += e.V, ++walked) {
        const ColumnReading c = ReadColumn(e, xc);
        upFlag |= c.Fu > e.Th(40);
        lowFlag |= c.Fl > e.Th(40);
        const int32_t off = xc - e.x;
        if (off > e.U && (e.line || !small) && !(upFlag && lowFlag))
            return {0, false, 0};
        if (off > e.w) {
            bool ends = c.F < (e.line ? e.Th(20) : e.Th(30)) || (c.Fu < endLimit && c.Fl < endLimit);
            if (off >= e.w + e.U)
                ends |= c.Fu < endLimit || c.Fl < endLimit;
            ends |= c.F > prevF + 2 * e.V;
            if (ends) {
                b.right = xc - e.V;
                break;
            }
        }
        if (off <= e.w && (off < e.U || off >= e.w - e.U)) {
            if (off <= e.U && c.F < e.Th(30) && !(small && e.line))
                return {0, false, 0};
        }
        if (off >= e.U && off < e.w - e.U) {
            const bool narrow = off <= third && c.R >= e.Th(30) && c.R > 0 && 100 * c.F / c.R <= 129;
            const bool wide =
                off > third &&
                (!e.line ? c.R >= e.Th(50) : c.R >= e.Th(70) || (c.R >= e.Th(50) && c.runCentre > e.yc));
            const bool upper = off > twoThirds && c.R >= e.Th(50) && c.runCentre < e.yc;
            if (!narrow && !wide && !upper)
                return {0, false, 0};
        }
        if (small ? off >= NoteheadState.NoteheadWidth : off > static_cast<int32_t>(4 * e.W * e.s))
            return {0, false, 0};
        prevF = c.F;
        b.right = xc;
    }
    const int32_t w = e.w;
    if (b.right - e.x > 2 * (w - e.U))
        b.right = e.x + w + e.U;
    if (b.right - e.x > 4 * w / 3)
        b.right = e.x + 4 * w / 3;
    return b;
}

// Step 6 for the minim class.
Box WalkMinim(const Eval& e) {
    Box b{e.x, true, 0};
    const int32_t limitWidth = static_cast<int32_t>((7 * e.W / 4) * e.s);
    const int32_t endLimit = e.line ? e.Th(15) : e.Th(20);
    int32_t walked = 0;
    for (int32_t xc = e.x; xc < e.page.width - e.V && walked < kMaxColumnsWalked; xc += e.V, ++walked) {
        const ColumnReading c = ReadColumn(e, xc);
        const int32_t off = xc - e.x;
        if (off > e.w) {
            if (off >= limitWidth)
                return {0, false, 0};
            if (c.F < (e.line ? e.Th(20) : e.Th(25)) || (c.Fu < endLimit && c.Fl < endLimit)) {
                b.right = xc - e.V;
                break;
            }
        }
        if (off > static_cast<int32_t>(3 * e.W * e.s))
            return {0, false, 0};
        b.right = xc;
    }
    return b;
}

struct Structure {
    int32_t ink = 0, hole = 0, other = 0, read = 0, pieceSum = 0, rows = 0, onePiece = 0, q1 = 0, q2 = 0;
};

// Step 7: the ink pieces of each row and the white along the diagonal between them.
Structure ReadStructure(const Eval& e, int32_t xr) {
    Structure st;
    const int32_t midRow = (e.top + e.bottom) / 2;
    const int32_t xm = (xr - e.x) / 2 + e.x;
    for (int32_t row = e.top + e.t; row <= e.bottom - e.t; row += e.V) {
        const int32_t limit = row < midRow ? xr - 2 * e.U : (e.x + xr) / 2 - 2 * e.U;
        int state = 0;  // 0 before ink, 1 first piece, 2 gap, 3 second piece, 4 after
        int32_t piece1 = 0, piece2 = 0, firstEnd = e.x;
        for (int32_t cx = e.x; cx <= xr; cx += e.V) {
            const int bit = e.Ink(cx, row);
            ++st.read;
            if (state == 0 && bit)
                state = 1;
            else if (state == 1 && !bit) {
                state = 2;
                firstEnd = cx;
            } else if (state == 2 && bit)
                state = 3;
            else if (state == 3 && !bit)
                state = 4;
            if (state == 1 || state == 3) {
                ++st.ink;
                (state == 1 ? piece1 : piece2) += 1;
            } else if (state == 2) {
                const double d = e.Diagonal(cx, xr);
                if (std::abs(row - d) <= 2 * e.U && firstEnd < limit) {
                    ++st.hole;
                    if (row < midRow && cx >= xm)
                        ++st.q1;
                    if (row > midRow && cx <= xm)
                        ++st.q2;
                } else {
                    ++st.other;
                }
            } else {
                ++st.other;
                st.ink += bit;
            }
        }
        st.pieceSum += std::max(piece1, piece2);
        ++st.rows;
        st.onePiece += state == 2 ? 1 : 0;
    }
    return st;
}

// Step 8: a filled head is dark along its diagonal; a hollow one lighter there than beside it.
bool OpenAlongDiagonal(const Eval& e, int32_t xr) {
    int32_t ink[3] = {}, samples[3] = {};
    const int32_t r0 = e.line ? e.top : e.top + e.t;
    const int32_t r1 = e.line ? e.bottom : e.bottom - e.t;
    for (int32_t cx = e.x + e.t + e.U; cx <= xr - e.U - e.t; ++cx) {
        const double d = e.Diagonal(cx, xr);
        for (int32_t row = r0; row <= r1; ++row) {
            int k;
            if (row >= d - 2 * e.U && row < d - e.U)
                k = 0;
            else if (row >= d - e.U && row <= d + e.U)
                k = 1;
            else if (row > d + e.U && row <= d + 2 * e.U)
                k = 2;
            else
                continue;
            ink[k] += e.Ink(cx, row);
            ++samples[k];
        }
    }
    const int32_t band = Share(ink[1], samples[1]);
    return band < Share(ink[0], samples[0]) || band < Share(ink[2], samples[2]);
}

// Step 9: the head's right column is one solid run; a stem or a line beside it breaks it up.
bool RightColumnHolds(const Eval& e, int32_t xr) {
    const int32_t cx = xr - e.U;
    int32_t run = 0, best = 0, ink = 0;
    for (int32_t row = e.top; row <= e.bottom; ++row) {
        if (e.Ink(cx, row)) {
            ++ink;
            best = std::max(best, ++run);
        } else {
            run = 0;
        }
    }
    const int32_t span = std::max(e.h + 1 - e.t, 1);
    const int32_t runShare = 100 * best / span;
    if (runShare < 30)
        return false;
    return 100 * (100 * (ink - e.t) / span) / runShare <= 130;
}

struct EntryCache {
    const uint8_t* database = nullptr;
    uint32_t size = 0;
    std::vector<NoteheadEntry> entries;
};
EntryCache& Entries() {
    static EntryCache cache;
    return cache;
}

// Step 11: the filled head against the notehead entries that allow its position.
int32_t ConfirmBlack(const Eval& e, int32_t xr, NoteheadScratch* scratch) {
    const int32_t spanX = xr - e.x + 1;
    const int32_t spanY = e.bottom - e.top + 1;
    if (scratch == nullptr || spanX < 1 || spanY < 1 || spanX > kMaxSpan || spanY > kMaxSpan || e.x < 0 ||
        e.top < 0 || xr >= e.page.width || e.bottom >= e.page.height || e.page.rowBytes % 4 != 0 ||
        RunProfile_MaxBytes(8, 8) > static_cast<int32_t>(sizeof scratch->profile)) {
        return 0;
    }
    uint8_t cells[64] = {};
    if (!Bitmap_SampleLevels(e.page.bits, e.page.rowBytes / 4 - 1, e.x, e.top, spanX, spanY, 8, 8, cells))
        return 0;
    RunProfile_Build(cells, 8, 8, NotationData.levels[1], scratch->profile);
    const NoteheadEntry* entries = nullptr;
    const int32_t n = NoteheadEntries(&entries);
    const int32_t need = e.line ? 2 : 1;
    int32_t best = 0;
    for (int32_t k = 0; k < n; ++k) {
        if ((entries[k].positions & need) == 0)
            continue;
        uint8_t grade = 0;
        const int32_t c =
            MusicBlock_Confidence(entries[k].entry, scratch->profile, &grade, &scratch->a, &scratch->b);
        if (c > kAccepted)
            best = std::max(best, c);
    }
    return best;
}

// How many ink rows run on from row y in direction dir (the row itself included), counting at most limit.
// With lines given (the rows of the stave lines at the column), those rows are stepped over uncounted.
int32_t InkRunFrom(const Eval& e, int32_t cx, int32_t y, int32_t dir, int32_t limit,
                   const std::vector<int32_t>* lines = nullptr) {
    const auto onLine = [&](int32_t row) {
        return lines != nullptr && std::any_of(lines->begin(), lines->end(),
                                               [&](int32_t l) { return std::abs(row - l) <= e.t / 2; });
    };
    int32_t run = 0;
    for (int32_t row = y; run < limit && e.Ink(cx, row); row += dir) {
        run += onLine(row) ? 0 : 1;
    }
    return run;
}

// The white inside a sharp or a natural, between its two upright strokes and its two slanted beams, rates
// like an open head, and the engine's description keeps no accidentals that would refuse the place. A head
// carries one stem at most, at its edge: a box crossed by two thin upright strokes that run on at least
// half a gap beyond its top or its bottom is an accidental. Where a beam of the accidental rests on a stave
// line, its corner runs on along the stroke as far as the line and widens it by a column; the stroke is
// then told by its own columns, those that run on that far without the line's rows. In a chord of heads a
// third apart the heads touch: ink that runs on into a head the engine read just above or below the box
// is that head's rim, not a stroke. On a grey scan a sharp's beam beyond the box, run into the stave line
// it crosses, is a blob as wide as the box that every column runs on into; the sharp's two strokes run on
// past the blob, a whole gap beyond the box's edge, where the blob's own columns have ended.
bool CrossedByTwoStrokes(const Eval& e, int32_t xr, const std::vector<int32_t>& lines,
                         const StaveRecord* staves, int32_t staveCount, int32_t stave) {
    const int32_t near = std::max(e.W / 2, 2);
    const int32_t thin = std::max(e.W / 4, 2);
    const auto headAt = [&](int32_t top, int32_t bottom) {
        return MscriptWalkSymbols(staves, staveCount, stave, e.x, top, xr, bottom, kHeadsOnlyWalk, e.W) > 0;
    };
    const bool headAbove = headAt(e.top - near, e.top - 1);
    const bool headBelow = headAt(e.bottom + 1, e.bottom + near);
    // The thin strokes whose ink runs on more than reach rows past the edges asked for.
    const auto strokesPast = [&](bool above, bool below, int32_t reach) {
        const auto runsOn = [&](int32_t cx, const std::vector<int32_t>* skipped) {
            return (above && !headAbove && InkRunFrom(e, cx, e.top, -1, reach + 1, skipped) > reach) ||
                   (below && !headBelow && InkRunFrom(e, cx, e.bottom, 1, reach + 1, skipped) > reach);
        };
        int32_t strokes = 0;
        int32_t width = 0, own = 0;
        for (int32_t cx = e.x; cx <= xr + 1; ++cx) {
            if (cx <= xr && runsOn(cx, nullptr)) {
                ++width;
                own += runsOn(cx, &lines) ? 1 : 0;
                continue;
            }
            if (width > 0 && (width <= thin || (own > 0 && own <= thin)))
                ++strokes;
            width = own = 0;
        }
        return strokes;
    };
    const int32_t far = std::max(e.W, 2);
    return strokesPast(true, true, near) >= 2 || strokesPast(true, false, far) >= 2 ||
           strokesPast(false, true, far) >= 2;
}

// A time signature the engine did not read: the bowl of a digit, or the white between two digits ("31"),
// rates like a head. The two numerals fill the stave from its top line to its bottom line, while a head,
// with its stem at its edge and the heads of its chord, leaves much of the stave's height white over its
// inner columns. A box whose inner columns (a quarter gap in from either edge, clear of a stem) hold ink on
// four rows in five of the stave between its lines is a numeral stack, or a clef the engine did not read.
// A signature that announces the next system's metre stands flush with the stave's right end; its lower
// number is centred under the upper one, so under one digit of a two-digit upper number (the 8 of 28/2)
// the inner columns miss part of it. A box that reaches within half a space of the stave's end, where no
// head stands, is a numeral stack when its inner columns hold ink on half of those rows.
// A head set left of its chord's stem is measured with the stave's head width, and its box may reach over
// the stem. A column inked down the whole stave that runs on half a gap beyond an outer line, where no
// numeral reaches, is such a stem, and its rows are not the numerals' ink.
bool FillsTheStaveLikeNumerals(const Eval& e, int32_t xr, int32_t topLine, int32_t bottomLine,
                               bool atStaveEnd) {
    const int32_t in = std::max(e.W / 4, 1);
    if (e.n != 5 || xr - in < e.x + in)
        return false;
    const int32_t width = xr - e.x + 1;
    std::vector<int32_t> rows;
    for (int32_t y = topLine; y <= bottomLine; ++y) {
        if (e.page.RowInk(y, e.x, xr) * 10 < width * 9)
            rows.push_back(y);  // not a stave line or a beam
    }
    if (rows.empty())
        return false;
    const int32_t beyond = e.W / 2 + e.t;  // half a gap past the line's own rows
    const auto stemThroughTheStave = [&](int32_t cx) {
        const auto inked = std::count_if(rows.begin(), rows.end(), [&](int32_t y) { return e.Ink(cx, y); });
        return inked * 10 >= static_cast<int32_t>(rows.size()) * 9 &&
               (InkRunFrom(e, cx, topLine, -1, beyond + 1) > beyond ||
                InkRunFrom(e, cx, bottomLine, 1, beyond + 1) > beyond);
    };
    std::vector<int32_t> inner;
    for (int32_t cx = e.x + in; cx <= xr - in; ++cx) {
        if (!stemThroughTheStave(cx))
            inner.push_back(cx);
    }
    const auto filled = std::count_if(rows.begin(), rows.end(), [&](int32_t y) {
        return std::any_of(inner.begin(), inner.end(), [&](int32_t cx) { return e.Ink(cx, y); });
    });
    const auto counted = static_cast<int32_t>(rows.size());
    if (atStaveEnd)
        return filled * 2 >= counted;
    return filled * 5 >= counted * 4;
}

// Step 12: the open head's deductions; 0 when it is not one.
int32_t RateMinim(const Eval& e, int32_t xr) {
    const int32_t xm = (xr - e.x) / 2 + e.x;
    auto quadrant = [&](int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
        int32_t ink = 0, samples = 0;
        for (int32_t row = r0; row <= r1; row += e.V) {
            if (e.OnStaveLine(row))
                continue;
            for (int32_t cx = c0; cx <= c1; cx += e.V) {
                ink += e.Ink(cx, row);
                ++samples;
            }
        }
        return Share(ink, samples);
    };
    const int32_t UL = quadrant(e.top, e.ym, e.x + e.t, xm);
    const int32_t UR = quadrant(e.top, e.ym, xm, xr - e.t);
    const int32_t LL = quadrant(e.ym, e.bottom, e.x + e.t, xm);
    const int32_t LR = quadrant(e.ym, e.bottom, xm, xr - e.t);
    if (UL < 20 || LR < 20)
        return 0;
    int32_t conf = 100;
    if (UL < 30)
        conf = 98;
    if (LR < 30)
        conf -= UL < 30 ? 4 : 2;
    auto outside = [](int32_t v) { return v < 5 || v > 90; };
    if (!e.line) {
        conf -= outside(UR) ? 2 : 0;
        conf -= outside(LL) ? 2 : 0;
    }
    if (outside(UR) && outside(LL))
        conf -= 2;
    if (!e.line && UR + LL > UL + LR)
        conf -= 6;
    auto rim = [&](int32_t r0, int32_t step) {
        int32_t inked = 0, columns = 0;
        for (int32_t cx = xm; cx <= xr; cx += e.V) {
            bool any = false;
            for (int32_t k = 0; k <= 3 && !any; ++k) {
                any = e.Ink(cx, r0 + k * step) != 0;
            }
            inked += any ? 1 : 0;
            ++columns;
        }
        return Share(inked, columns);
    };
    conf -= rim(e.top, e.V) < 30 ? 4 : 0;
    conf -= rim(e.bottom, -e.V) < 30 ? 4 : 0;
    auto wall = [&](int32_t r0, int32_t r1, const int32_t(&cols)[4]) {
        int32_t inked = 0, rows = 0;
        for (int32_t row = r0; row <= r1; row += e.V) {
            bool any = false;
            for (int32_t c : cols) {
                any |= e.Ink(c, row) != 0;
            }
            inked += any ? 1 : 0;
            ++rows;
        }
        return Share(inked, rows);
    };
    const int32_t need = e.line ? 30 : 60;
    const int32_t left[4] = {e.x - e.V, e.x, e.x + e.V, e.x + 2 * e.V};
    const int32_t right[4] = {xr + e.V, xr, xr - e.V, xr - 2 * e.V};
    if (wall(e.ym, e.bottom, left) < need || wall(e.top, e.bottom - e.h / 2, right) < need)
        return 0;
    int32_t ink[3] = {}, samples[3] = {};
    const int32_t r0 = e.line ? e.top : e.top + e.t;
    const int32_t r1 = e.line ? e.bottom : e.bottom - e.t;
    for (int32_t cx = e.x + e.t; cx <= xr - e.t; cx += e.V) {
        const double d = e.Diagonal(cx, xr);
        for (int32_t row = r0; row <= r1; row += e.V) {
            const int k = row < d - e.U ? 0 : row <= d + e.U ? 1 : 2;
            ink[k] += e.Ink(cx, row);
            ++samples[k];
        }
    }
    const int32_t P0 = Share(ink[0], samples[0]);
    const int32_t P1 = Share(ink[1], samples[1]);
    const int32_t P2 = Share(ink[2], samples[2]);
    if (e.line) {
        if (P1 > 5 * P0 / 4 || P1 > 5 * P2 / 4)
            return 0;
        if (P1 > P0 || P1 > P2)
            conf -= 2;
    } else {
        if (P1 > P0 || P1 > P2)
            return 0;
        if (P1 > 4 * P0 / 5 || P1 > 4 * P2 / 5)
            conf -= 2;
    }
    return conf < 93 ? 0 : conf;
}

}  // namespace

bool Stave_PositionOnLine(int32_t p, const StaveRecord& stave) {
    if (stave.kind == kStaveOrdinary)
        return (p & 1) == 0;
    if (stave.kind == kStaveFewLines)
        return (stave.lines >= 1 && p == 10) || (stave.lines >= 2 && p == 14) ||
               (stave.lines == 3 && p == 18);
    return false;
}

bool Stave_PositionBelowLine(int32_t p, const StaveRecord& stave) {
    if (stave.kind == kStaveOrdinary)
        return (p & 1) != 0;
    if (stave.kind == kStaveFewLines)
        return (stave.lines >= 1 && p == 11) || (stave.lines >= 2 && p == 15) ||
               (stave.lines == 3 && p == 19);
    return false;
}

bool Stave_PositionAboveLine(int32_t p, const StaveRecord& stave) {
    if (stave.kind == kStaveOrdinary)
        return (p & 1) != 0;
    if (stave.kind == kStaveFewLines)
        return (stave.lines >= 1 && p == 9) || (stave.lines >= 2 && p == 13) || (stave.lines == 3 && p == 17);
    return false;
}

bool SlotIsBetter(int32_t width, int32_t confidence, const NoteheadSlot& slot) {
    return confidence > slot.confidence || (confidence == slot.confidence && width > slot.right - slot.left);
}

int32_t NoteheadEntries(const NoteheadEntry** entries) {
    EntryCache& cache = Entries();
    const NotationDataRecord& d = NotationData;
    if (cache.database != d.database || cache.size != d.databaseSize) {
        cache.database = d.database;
        cache.size = d.databaseSize;
        cache.entries.clear();
        // Entries lie one after another, each led by its length; a damaged length ends the walk, a damaged
        // record list ends the entry.
        for (uint32_t at = 0, n = 0; d.database != nullptr && n < d.entryCount && d.databaseSize - at >= 4;
             ++n) {
            const uint8_t* entry = d.database + at;
            const uint32_t length = entry[0] | (uint32_t(entry[1]) << 8);
            if (length < 4 || length > d.databaseSize - at)
                break;
            if (entry[2] == kNoteheadEntryKind && entry[3] == kNoteheadEntryCode) {
                for (uint32_t r = 4; r + 2 <= length;) {
                    const uint8_t type = entry[r];
                    const uint8_t size = entry[r + 1];
                    if (type == 0 || size < 2 || r + size > length)
                        break;
                    if (type == 3 && size >= 4) {
                        cache.entries.push_back({at, ((entry[r + 3] >> 4) & 3) + 1});
                        break;
                    }
                    r += size;
                }
            }
            at += length;
        }
    }
    *entries = cache.entries.data();
    return static_cast<int32_t>(cache.entries.size());
}

bool EvaluateNoteheadCandidate(const NoteheadPage& page, const NoteheadBand& band, NoteheadSlot* slots,
                               NoteheadScratch* scratch, const StaveRecord* staves, int32_t staveCount,
                               int32_t stave) {
    const int32_t W = band.W;
    int32_t y0 = band.y0;
    int32_t y1 = band.y1;
    const int32_t x = band.x;
    // Step 1: refusals.
    if (band.refuse || page.bits == nullptr || W < 1 || y0 <= W || y1 <= W || y0 >= page.height - (W + 1) ||
        y1 >= page.height - (W + 1) || x < 2 * W + 1 || x >= page.width - (2 * W + 1)) {
        return false;
    }
    if (MscriptWalkSymbols(staves, staveCount, stave, x, y0 + W / 4, x + W, y1 - W / 4,
                           band.small ? kSmallHeadWalk : 0, W) != -1) {
        return false;
    }
    const StaveRecord& record = staves[stave];
    const bool line = Stave_PositionOnLine(band.p, record);
    const int32_t t = band.t;
    // Step 2: a small head on a line sits in a narrower band.
    if (band.small && line) {
        const int32_t shrink = static_cast<int32_t>(0.25 * W + 0.5);
        y0 += shrink;
        y1 -= shrink;
        if (y1 - y0 <= t)
            return false;
    }
    const double s = band.small ? 0.6 : 1.0;
    const int32_t U = std::max(ScaleUnit(), 1);
    const int32_t V = std::max(band.V, 1);
    const int32_t w = static_cast<int32_t>(NoteheadState.NoteheadWidth * s + 0.5);
    const int32_t lineDen = w + 1 - 2 * U;
    const int32_t L = lineDen > 0 ? std::min(100, std::max(20, (3 * t / 2) * 100 / lineDen)) : 100;
    Eval e{
        page, band, x, y0, y1, W, t, V, U, w, (t + (t & 1)) / 2, L, record.lines, s, line, (y0 + y1 + 1) / 2};
    // Step 3.
    bool black = true;
    bool minim = !band.small;
    bool cross = band.special;
    // Step 4.
    if (!VerticalExtent(&e))
        black = minim = cross = false;
    // Step 5.
    const double least = band.small ? (4.0 * W / 5) * 0.6 + 0.5 : 7.0 * W / 10 + 0.5;
    if (e.h < least)
        black = minim = cross = false;
    if (e.h <= t)
        return false;
    if (std::abs((e.top + e.bottom) / 2 - (y0 + y1) / 2) >= e.h / 3)
        black = minim = cross = false;
    if (line) {
        int32_t q = static_cast<int32_t>(0.25 * W);
        if (band.small)
            q = static_cast<int32_t>(q * 0.6);
        const int32_t c = (y0 + y1) / 2;
        if (!(e.top < c - q) || !(e.bottom > c + q))
            black = minim = cross = false;
    }
    const bool inside = band.p >= 9 && band.p <= 2 * e.n + 9;
    if ((black || minim) && !band.small && line && inside && e.h <= 5 * W / 4 - e.ht && LineCrossing(e))
        black = minim = cross = false;
    if (black && !band.small && !line && inside) {
        if (band.p >= 11 && WhiteRowInside(e, y0 + V, y0 + W / 3, 1))
            black = false;
        if (black && band.p <= 2 * e.n + 7 && WhiteRowInside(e, y1 - V, y1 - W / 3, -1))
            black = false;
    }
    // Step 6.
    Box bb{x, black, 0};
    Box mb{x, minim, 0};
    if (black)
        bb = WalkBlack(e);
    if (minim)
        mb = WalkMinim(e);
    // Step 7.
    if (bb.enabled) {
        const Structure st = ReadStructure(e, bb.right);
        if (st.hole * 2 > st.read)
            bb.enabled = false;
        else if (!band.small && (st.other > (st.hole + st.ink) / 2 || st.pieceSum * 2 <= st.read))
            bb.enabled = false;
        else if (band.small &&
                 (st.other > 2 * (st.hole + st.ink) / 3 || st.pieceSum <= (3 * st.read / 4) * 0.6))
            bb.enabled = false;
    }
    if (mb.enabled) {
        const Structure st = ReadStructure(e, mb.right);
        if (st.hole * 2 > st.read || st.onePiece * 2 > st.rows || st.other > 2 * (st.hole + st.ink) / 3 ||
            (st.q1 == 0 && st.q2 == 0))
            mb.enabled = false;
    }
    // Step 8.
    const bool openFlag = bb.enabled && !band.small && OpenAlongDiagonal(e, bb.right);
    // Step 9.
    if (bb.enabled && !RightColumnHolds(e, bb.right))
        bb.enabled = false;
    // Step 10.
    if (mb.enabled && mb.right - x > static_cast<int32_t>(7.0 * W / 4 * s + 0.5))
        mb.enabled = false;
    if (bb.enabled && bb.right - x + V <= w)
        bb.enabled = false;
    if (mb.enabled && mb.right - x + V <= w)
        mb.enabled = false;
    if (mb.enabled || bb.enabled) {
        std::vector<int32_t> lines;
        for (int32_t k = 0; k < record.lines; ++k) {
            lines.push_back(record.topY + Stave_LineYRounded(staves, stave, k, x));
        }
        if (mb.enabled && CrossedByTwoStrokes(e, mb.right, lines, staves, staveCount, stave))
            mb.enabled = false;
        if (bb.enabled && CrossedByTwoStrokes(e, bb.right, lines, staves, staveCount, stave))
            bb.enabled = false;
    }
    // Numerals stand between the stave's outer lines: a head on a ledger line beyond them, whose box may
    // reach past its chord's stem into the neighbouring head, is not measured against them.
    if ((mb.enabled || bb.enabled) && inside) {
        const int32_t topLine = record.topY + Stave_TopYAt(staves, stave, x);
        const int32_t bottomLine = record.topY + Stave_LineYRounded(staves, stave, record.lines - 1, x);
        const int32_t right = std::max<int32_t>(mb.right, bb.right);
        const bool atStaveEnd = right + W / 2 >= record.rightX;
        if (FillsTheStaveLikeNumerals(e, right, topLine, bottomLine, atStaveEnd))
            bb.enabled = mb.enabled = false;
    }
    // Step 11.
    if (bb.enabled) {
        bb.confidence = ConfirmBlack(e, bb.right, scratch);
        bb.enabled = bb.confidence > kAccepted;
    }
    // Step 12.
    if (mb.enabled) {
        mb.confidence = RateMinim(e, mb.right);
        mb.enabled = mb.confidence > 0;
    }
    // Step 13: the cross head needs the fret-digit reader, which only special staves call for; the search
    // never passes one, so the class never reports.
    cross = false;
    // Step 14.
    auto offer = [&](Box* b, NoteheadSlot* slot) {
        if (!b->enabled)
            return;
        if (!SlotIsBetter(b->right - x, b->confidence, *slot)) {
            b->enabled = false;
            return;
        }
        slot->top = e.top;
        slot->bottom = e.bottom;
        slot->left = x;
        slot->right = static_cast<int16_t>(b->right);
        slot->style = 0;
    };
    offer(&bb, &slots[kSlotBlack]);
    offer(&mb, &slots[kSlotMinim]);
    // Step 15.
    if (openFlag && mb.enabled && mb.confidence >= bb.confidence)
        bb.enabled = false;
    else if (!band.small && bb.enabled && bb.confidence == 100)
        mb.enabled = false;
    const uint8_t smallFlag = band.small && ReadingSettings.readSmallNotes != 0 && !band.special ? 1 : 0;
    auto write = [&](const Box& b, NoteheadSlot* slot) {
        if (!b.enabled)
            return;
        slot->confidence = !band.small && slot->bottom - slot->top < 4 * W / 5 ? 0 : b.confidence;
        slot->small = smallFlag;
    };
    write(bb, &slots[kSlotBlack]);
    write(mb, &slots[kSlotMinim]);
    return bb.enabled || mb.enabled || cross;
}
