// Line removal for handwritten music on pages not marked handwritten: a byte a pixel of the whole page
// marks tall strokes, bare line columns (unless a probe finds a stroke that crosses or leaves the line
// obliquely), contacts of thick strokes and short gaps between them to restore; then the working copy is
// rewritten without what is marked for removal. The entry also holds the clean-up walk, which takes off
// what is left of a line along a symbol that touches it from one side.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "assembly/stave_group_lookups.h"
#include "foundation/memory_blocks.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "recognition/line_removal/line_removal_band.h"
#include "recognition/recog_state.h"
#include "score/staves/stave_services.h"
#include "shell/alloc_or_report.h"

namespace {

using line_removal::Work;

// Removes one stave's lines by marking first and erasing later. The working copy's bits are
// unpacked into a byte map, four passes set marks in it, and pixels still marked kRemove are then
// cleared in the working copy. The passes leave kInk alone, so they all measure the same ink, but
// their order matters: tall strokes steer the bare line tests, and restoring gaps needs both
// removal and contact marks. The entry hands pages marked handwritten to the other method;
// otherwise it reserves the band, runs the map, fills the band from the result and lets the
// clean-up walks trim the target.
constexpr uint8_t kInk = 0x01;
constexpr uint8_t kKept = 0x02;
constexpr uint8_t kRemove = 0x08;
constexpr uint8_t kTall = 0x10;
constexpr uint8_t kRestored = 0x20;
constexpr uint8_t kContact2 = 0x40;
constexpr uint8_t kContact1 = 0x80;

// The map covers the rows of the probe band, the only rows whose pixels the method marks or reads
// marks of; above and below it the working copy, which the method leaves as it is, is read directly.
struct Map {
    const Work& w;
    uint8_t* m;
    int32_t left, right, probeTop, probeBottom;

    // There is no range check: x must lie within the page width and y from probeTop to probeBottom
    // - 1.
    uint8_t& At(int32_t x, int32_t y) const { return m[size_t(y - probeTop) * size_t(w.width) + size_t(x)]; }
    bool In(int32_t x, int32_t y) const { return x >= 0 && y >= probeTop && x < w.width && y < probeBottom; }
    bool Ink(int32_t x, int32_t y) const {
        if (In(x, y)) {
            return (At(x, y) & kInk) != 0;
        }
        return x >= 0 && y >= 0 && x < w.width && y < w.height && Work::Bit(w.target, w.rowBytes, x, y);
    }
    // Outside the map ink alone can be reported; the other marks read as absent there.
    bool Has(int32_t x, int32_t y, uint8_t bit) const {
        return bit == kInk ? Ink(x, y) : In(x, y) && (At(x, y) & bit) != 0;
    }
    // The line's page row at x.
    int32_t LineRow(int32_t line, int32_t x) const {
        return w.record.topY + Stave_LineYRounded(w.staves, w.stave, line, x);
    }
    // The line pixel at x: the line row, or the row above or below it when only they hold ink; -1 when none.
    int32_t LinePixel(int32_t line, int32_t x) const {
        const int32_t j = LineRow(line, x);
        // The margin of one row keeps both neighbours tried below inside the page.
        if (j < 1 || j > w.height - 2) {
            return -1;
        }
        for (int32_t r : {j, j - 1, j + 1}) {
            if (Ink(x, r)) {
                return r;
            }
        }
        return -1;
    }
    // The run is cut off at reach rows each way, so one that touches the limit may go on further.
    // The start is taken as ink without a test.
    void Run(int32_t x, int32_t j, int32_t reach, int32_t* top, int32_t* bottom) const {
        int32_t a = j, b = j;
        while (a - 1 >= j - reach && Ink(x, a - 1)) {
            --a;
        }
        while (b + 1 <= j + reach && Ink(x, b + 1)) {
            ++b;
        }
        *top = a;
        *bottom = b;
    }

    // A probe from (x, y0) at angle theta (degrees), up or down: true when it leaves the line's rows
    // along ink; *near gets the column offset of its last step near the line.
    bool Probe(int32_t x, int32_t y0, double theta, bool up, int32_t j, int32_t low, int32_t high,
               int32_t* near) const {
        // Up and down rays of one angle lie on one straight line through the start, on opposite
        // sides. At 45 degrees step 4 is 2.83 pixels each way: up gives three columns right and
        // three rows up, down gives two left and two down, because truncation goes towards zero.
        const double c = std::cos(theta * M_PI / 180), s = std::sin(theta * M_PI / 180);
        const int32_t half = w.t / 2;
        *near = 0;
        for (int32_t k = 0; k < w.dpi; ++k) {
            const int32_t col =
                up ? x + int32_t(std::trunc(k * c + 0.5)) : x + int32_t(std::trunc(0.5 - k * c));
            const int32_t row =
                up ? y0 - int32_t(std::trunc(k * s + 0.5)) : y0 - int32_t(std::trunc(0.5 - k * s));
            // Leaving the stave or the map, meeting white or meeting a tall stroke ends the probe
            // without success, so a stem is not taken for an oblique stroke.
            if (col < left || col >= right || row < probeTop || row >= probeBottom || !Ink(col, row) ||
                Has(col, row, kTall)) {
                return false;
            }
            // The last column still within half a thickness of j is roughly where the stroke parts
            // from the line; MarkKept uses it as the far end of what to keep.
            if (row >= j - half && row <= j + half) {
                *near = col - x;
            }
            if (row <= low || row >= high) {
                return true;
            }
        }
        return false;
    }

    // The sign of d gives the side. Removal marks set on columns already passed are taken back
    // here, and columns still to come are skipped by BareLines when their line pixel carries
    // kKept.
    void MarkKept(int32_t x, int32_t d, int32_t top, int32_t bottom) const {
        const int32_t from = std::max(0, top - w.g / 4), to = std::min(w.height - 1, bottom + w.g / 4);
        for (int32_t c = std::min(x, x + d); c <= std::max(x, x + d); ++c) {
            for (int32_t r = from; r <= to; ++r) {
                if (Ink(c, r)) {
                    At(c, r) = uint8_t((At(c, r) | kKept) & ~kRemove);
                }
            }
        }
    }

    // The probe tests of a bare line column; true (after keeping the stroke's pixels) when one succeeds.
    bool Crossed(int32_t x, int32_t j, int32_t top, int32_t bottom, int32_t low, int32_t high) const {
        const int32_t half = w.t / 2;
        const bool rightTall = x + 1 <= right - 2 && Has(x + 1, j, kTall);
        const bool leftTall = x - 1 >= left + 1 && Has(x - 1, j, kTall);
        // Test 1 wants ink leaving the line both above and below, test 2 only above and test 3
        // only below. The one-sided tests need a further hint before they cast a probe.
        for (int test = 1; test <= 3; ++test) {
            // The angles grow by a quarter, 2, 2.5, 3.125 and so on up to about 56.8 degrees, so
            // they lie closest together near the horizontal, where a small change of angle moves
            // the exit point most. The second hand mirrors them to the other side.
            for (double q = 2; q <= 70; q *= 1.25) {
                for (int hand = 0; hand < 2; ++hand) {
                    const double centre = hand == 0 ? q : 180 - q;
                    int32_t d1 = 0, d2 = 0;
                    if (test == 1) {
                        // The upward probe does not depend on the swept angle: cast once, the sweep only
                        // after it succeeded (the first pair found is the same).
                        if (!Probe(x, j, centre, true, j, low, high, &d1)) {
                            continue;
                        }
                        // The lower half of a stroke may differ from the upper by up to 10
                        // degrees. For q = 2 the sweep runs from 2 to 12 in steps of 0.5.
                        for (double a = std::max(2.0, q - 10); a <= std::min(70.0, q + 10); a += q / 4) {
                            const double swept = hand == 0 ? a : 180 - a;
                            if (Probe(x, j, swept, false, j, low, high, &d2)) {
                                MarkKept(x, d1, top, bottom);
                                MarkKept(x, d2, top, bottom);
                                return true;
                            }
                        }
                    } else if (test == 2) {
                        // An upward probe goes right for hand 0 and left for hand 1, so the tall
                        // neighbour is asked for on that side. Without one, the run must rise more
                        // than half a thickness above j.
                        const bool cast = j - top > half || (hand == 0 ? rightTall : leftTall);
                        if (cast && Probe(x, top, centre, true, j, low, high, &d1)) {
                            MarkKept(x, d1, top, bottom);
                            return true;
                        }
                    } else {
                        // The sides are swapped against test 2 because a downward probe runs the
                        // opposite way for the same hand.
                        const bool cast = bottom - j > half || (hand == 0 ? leftTall : rightTall);
                        if (cast && Probe(x, bottom, centre, false, j, low, high, &d1)) {
                            MarkKept(x, d1, top, bottom);
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }

    // Runs that reach past the band are measured whole, in the working copy.
    void TallStrokes() const {
        // With g = 20, a run of 15 rows or more is tall.
        const int32_t least = 3 * w.g / 4;
        for (int32_t x = left; x < right; ++x) {
            for (int32_t y = probeTop; y < probeBottom;) {
                if (!Ink(x, y)) {
                    ++y;
                    continue;
                }
                int32_t start = y, end = y;
                // This moves only for a run that enters at the map's first row; further down, y
                // already stands on the top pixel of its run.
                while (start - 1 >= 0 && Ink(x, start - 1)) {
                    --start;
                }
                while (end < w.height && Ink(x, end)) {
                    ++end;
                }
                if (end - start >= least) {
                    for (int32_t r = y; r < std::min(end, probeBottom); ++r) {
                        At(x, r) |= kTall;
                    }
                }
                y = end;
            }
        }
    }

    void BareLines() const {
        const int32_t t = w.t;
        const double m = std::max(2.0, 0.75 * t + 0.5);
        for (int32_t line = 0; line < w.record.lines; ++line) {
            for (int32_t x = left; x < right; ++x) {
                const int32_t j = LinePixel(line, x);
                // A tall stroke crosses the line here, or the pixel belongs to an oblique stroke
                // already found, so the column keeps its ink.
                if (j < 0 || Has(x, j, kTall) || Has(x, j, kKept)) {
                    continue;
                }
                int32_t top = 0, bottom = 0;
                Run(x, j, 3 * t, &top, &bottom);
                // With t = 4, m is 3.5; for j = 100 low is 95 and high is 104, so a bare run must
                // lie within rows 96 to 103, and a probe has left the line once it reaches row 95
                // or 104.
                const int32_t low = int32_t(std::trunc(j - m - 1)), high = int32_t(std::trunc(j + m + 1));
                if (!(low < top && bottom < high)) {
                    continue;  // something crosses the line here
                }
                if (!Crossed(x, j, top, bottom, low, high)) {
                    for (int32_t r = top; r <= bottom; ++r) {
                        At(x, r) |= kRemove;
                    }
                }
            }
        }
    }

    void Contacts() const {
        const int32_t t = w.t;
        // With t = 8 this is 12: pass 1 takes runs of 12 rows or more, pass 2 those of 9 to 11.
        const int32_t tall = std::max(t + 2, 3 * t / 2);
        // Pass 1 has to finish on all lines first, since pass 2 reaches wider where kContact1 is
        // already set.
        for (int pass = 1; pass <= 2; ++pass) {
            for (int32_t line = 0; line < w.record.lines; ++line) {
                for (int32_t x = left; x < right; ++x) {
                    const int32_t j = LinePixel(line, x);
                    if (j < 0) {
                        continue;
                    }
                    int32_t top = 0, bottom = 0;
                    Run(x, j, 3 * t, &top, &bottom);
                    const int32_t h = bottom - top + 1;
                    // Ink going further than one thickness from the line pixel is no mere
                    // thickening of the line and marks no contact.
                    if (top < j - t || bottom > j + t) {
                        continue;
                    }
                    if (pass == 1 ? h < tall : (h < t + 1 || h >= tall)) {
                        continue;
                    }
                    // The thicker the run, the further the mark spreads sideways: with t = 4 a run
                    // of 6 rows marks 3 columns each way. One of 5 rows marks 1, or 3 inside a
                    // kContact1 area.
                    int32_t b = h == t + 1 ? 1 : 3 * (h - t) / 2;
                    if (pass == 2 && Has(x, j, kContact1)) {
                        b *= 3;
                    }
                    const uint8_t mark = pass == 1 ? kContact1 : kContact2;
                    const int32_t r0 = std::max(0, top - w.g / 4),
                                  r1 = std::min(w.height - 1, bottom + w.g / 4);
                    for (int32_t c = std::max(left, x - b); c <= std::min(right - 1, x + b); ++c) {
                        for (int32_t r = r0; r <= r1; ++r) {
                            if (Ink(c, r)) {
                                At(c, r) |= mark;
                            }
                        }
                    }
                }
            }
        }
    }

    void RestoreGaps() const {
        // With g = 20, up to 13 removed columns can be restored.
        const int32_t longest = 2 * w.g / 3;
        for (int32_t line = 0; line < w.record.lines; ++line) {
            int32_t start = -1, length = 0;
            bool broken = false;
            for (int32_t x = left; x < right; ++x) {
                const int32_t j = LinePixel(line, x);
                // A column without line ink neither lengthens the stretch nor ends it.
                if (j < 0) {
                    continue;
                }
                const bool removed = Has(x, j + 1, kRemove);
                if (removed) {
                    if (start < 0) {
                        start = x;
                        length = 0;
                        broken = false;
                    }
                    ++length;
                    // One column without a contact mark, or one too many, spoils the whole
                    // stretch; the flag is reset only when a new one starts.
                    broken = broken || !Has(x, j + 1, kContact1 | kContact2) || length > longest;
                    continue;
                }
                // Restoring waits until the line is met again unremoved, so a stretch still open
                // at the right end stays removed. The rows come from the current column's line
                // pixel and serve for the whole stretch.
                if (start >= 0 && !broken) {
                    for (int32_t c = start; c < x; ++c) {
                        for (int32_t r = j - w.g / 3; r <= j + w.g / 3; ++r) {
                            if (Ink(c, r)) {
                                At(c, r) = uint8_t((At(c, r) | kRestored) & ~kRemove);
                            }
                        }
                    }
                }
                start = -1;
            }
        }
    }
};

// The walk along one line, one way.
void CleanupWalk(const Work& w, int32_t line, int32_t from, int32_t to, int32_t dir) {
    const int32_t t = w.t;
    enum State { kSearching, kTracking } state = kSearching;
    // A clean flag says that side had no ink where tracking began. Exactly one set means something
    // touches the other side, and only then can a wedge be cut. Once both are false they stay so
    // until the line is lost and found again.
    bool cleanAbove = false, cleanBelow = false;
    int32_t h = 0;
    auto anyInk = [&](int32_t x, int32_t r0, int32_t r1) {  // rows r0 .. r1, both included
        for (int32_t r = r0; r <= r1; ++r) {
            if (w.Ink(x, r)) {
                return true;
            }
        }
        return false;
    };
    auto wedge = [&](int32_t x, int32_t l, bool above) {
        const int32_t s = std::abs(x - h);
        // With t below 9, stretches shorter than 3 columns are left alone.
        if (s < std::max(2, t / 3) + 1) {
            return;
        }
        // The wedge goes back from the column before x and deepens towards h. With t = 4 and s =
        // 6, the first step clears rows l - 4 to l - 3 and the sixth l - 4 to l + 2; from below it
        // is the mirror image. The row l of the current column serves for all of them.
        for (int32_t c = x - dir, k = 1; k <= s; c -= dir, ++k) {
            const int32_t reach = k * (t + t / 2) / s;
            if (above) {
                for (int32_t r = l - t; r <= l - t + reach; ++r) {
                    w.Clear(c, r);
                }
            } else {
                for (int32_t r = l + t; r >= l + t - reach; --r) {
                    w.Clear(c, r);
                }
            }
        }
    };
    for (int32_t x = from; dir > 0 ? x < to : x > to; x += dir) {
        const int32_t l = w.LineRow(line, x);
        // Columns too near the target's top or bottom are skipped without changing the state.
        if (l <= 5 * t || l >= w.rows - 5 * t) {
            continue;
        }
        const bool present = anyInk(x, l - t / 3, l + t / 3);
        const bool contact = w.Ink(x, l - t) || w.Ink(x, l + t);
        bool above = false, below = false;
        // While searching, or with both sides clean, the side rows are looked at only if there is
        // ink exactly t above or below the line. With t = 4 a lone pixel at l + 3 therefore goes
        // unnoticed in those states, but counts in the others.
        if (contact || !(state == kSearching || (cleanAbove && cleanBelow))) {
            above = anyInk(x, l - t, l - 3 * t / 4 - 1);
            below = anyInk(x, l + 3 * t / 4, l + t);
        }
        if (state == kSearching) {
            if (present) {
                state = kTracking;
                h = x;
                cleanAbove = !above;
                cleanBelow = !below;
            }
            continue;
        }
        if (!present) {
            state = kSearching;
            continue;
        }
        if (cleanAbove && cleanBelow) {
            if (above || below) {
                cleanAbove = cleanBelow = false;
            }
        } else if (cleanAbove) {
            // The stretch ends when ink appears above or the ink below stops. Its free upper side
            // is then cut, and clearing the flags prevents a second wedge on the same piece of
            // line.
            if (above || !below) {
                wedge(x, l, true);
                cleanAbove = cleanBelow = false;
            }
        } else if (cleanBelow) {
            if (!above || below) {
                wedge(x, l, false);
                cleanAbove = cleanBelow = false;
            }
        }
    }
}

}  // namespace

int32_t Stave_EraseLinesPixelMap(const uint8_t* pagePixels, uint8_t* workingCopy, int32_t rowWords,
                                 void** bandAnchor, const StaveRecord* staves, int32_t count, int32_t stave,
                                 int32_t* rowsOut) {
    (void)bandAnchor;
    Work w;
    const bool lines = line_removal::Work_Start(&w, pagePixels, workingCopy, rowWords, staves, count, stave);
    if (rowsOut != nullptr) {
        *rowsOut = std::max(0, w.height);
    }
    if (!lines) {
        return 0;
    }
    const StaveRecord& s = w.record;
    const int32_t height = s.bottomY - s.topY;
    // The map reaches one stave height beyond the stave and allows for its slant. With topY 400,
    // bottomY 480 and rightY 410 it covers rows 320 to 569.
    const int32_t probeTop = std::max(0, std::min<int32_t>(s.topY, s.rightY) - height);
    const int32_t probeBottom =
        std::min<int32_t>(w.height, std::max<int32_t>(s.bottomY, s.bottomY + s.rightY - s.topY) + height);
    if (probeBottom <= probeTop) {
        return 0;
    }
    void* block = nullptr;
    if (!AllocOrReport(&block, long(w.width) * (probeBottom - probeTop), kErrLineRemovalMemory, 0)) {
        return kLineRemovalNoMemory;
    }
    auto* bytes = static_cast<uint8_t*>(block);
    for (int32_t y = probeTop; y < probeBottom; ++y) {
        uint8_t* row = bytes + size_t(y - probeTop) * size_t(w.width);
        const uint8_t* bits = workingCopy + size_t(y) * size_t(w.rowBytes);
        for (int32_t x = 0; x < w.width; ++x) {
            // Bytes start with ink alone and no other mark; the lowest bit of a packed byte is its
            // leftmost pixel.
            row[x] = (bits[x / 8] >> (x % 8) & 1) != 0 ? kInk : 0;
        }
    }
    Map map{w,        bytes,      std::max<int32_t>(0, s.leftX), std::min<int32_t>(w.width, s.rightX),
            probeTop, probeBottom};
    map.TallStrokes();
    map.BareLines();
    map.Contacts();
    map.RestoreGaps();
    // Kept and restored ink has lost its kRemove mark by now, so it survives, and rows outside the
    // map are not touched.
    for (int32_t y = probeTop; y < probeBottom; ++y) {
        uint8_t* bits = workingCopy + size_t(y) * size_t(w.rowBytes);
        const uint8_t* row = bytes + size_t(y - probeTop) * size_t(w.width);
        for (int32_t x = 0; x < w.width; ++x) {
            if ((row[x] & kRemove) != 0) {
                bits[x / 8] &= uint8_t(~(1u << (x % 8)));
            }
        }
    }
    Mem_Free(&block);
    return 0;
}

int32_t Stave_EraseLinesHandwritten(const uint8_t* pagePixels, uint8_t* workingCopy, int32_t rowWords,
                                    void** bandAnchor, const StaveRecord* staves, int32_t count,
                                    int32_t stave, int32_t* rowsOut) {
    if (RecogState.pageIsHandwritten != 0) {
        return Stave_EraseLinesMarked(pagePixels, workingCopy, rowWords, bandAnchor, staves, count, stave,
                                      rowsOut);
    }
    Work w;
    const bool lines = line_removal::Work_Start(&w, pagePixels, workingCopy, rowWords, staves, count, stave);
    // The band is taken before anything changes, so that without memory for it nothing has; it is filled
    // from the working copy once the pixel map has worked on it, so that it holds the lines' removal.
    if (bandAnchor != nullptr && w.height > 0 &&
        !line_removal::Work_Band(&w, bandAnchor, workingCopy, workingCopy, rowsOut)) {
        return kLineRemovalNoMemory;
    }
    int32_t pageRows = 0;
    // The anchor passed is null because the band is already held here; the map works on the
    // working copy itself.
    const int32_t result =
        Stave_EraseLinesPixelMap(pagePixels, workingCopy, rowWords, nullptr, staves, count, stave, &pageRows);
    if (result == kLineRemovalNoMemory) {
        // A failed call hands over no band, so the one taken above is given back first.
        if (bandAnchor != nullptr) {
            Mem_Free(bandAnchor);
        }
        return result;
    }
    if (bandAnchor == nullptr) {
        if (rowsOut != nullptr) {
            *rowsOut = pageRows;
        }
        if (!lines) {
            return 0;
        }
        line_removal::Work_Band(&w, nullptr, workingCopy, workingCopy, rowsOut);
    } else if (w.height > 0) {
        // A band may reach past the page's end: with height 1000, bandTop 950 and 80 rows, 50 rows
        // are copied.
        const int32_t copied = std::clamp(w.height - w.bandTop, 0, w.rows);
        std::memcpy(w.target, workingCopy + size_t(w.bandTop) * size_t(w.rowBytes),
                    size_t(copied) * size_t(w.rowBytes));
    }
    if (!lines) {
        return w.bandTop;
    }
    SetStaffScale(staves, stave);
    w.g = Stave_GapRounded(staves, count, stave);
    // With a band these walks change the band alone, and the working copy keeps what the pixel map
    // left. The walk back sees what the first one cleared.
    for (int32_t line = 0; line < w.record.lines; ++line) {
        CleanupWalk(w, line, w.record.leftX, w.record.rightX, 1);
        CleanupWalk(w, line, w.record.rightX, w.record.leftX, -1);
    }
    return w.bandTop;
}
