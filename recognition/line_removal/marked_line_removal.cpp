// Line removal on a page marked handwritten: each line is followed column by column both ways; stretches
// of clean, thin line are recorded and erased when they end against a gap or a symbol, keeping the
// pixels of symbols that hang from or stand on the line. The line pixel is looked for in the working
// copy while runs are measured in the page as loaded, so line erased by an earlier walk reads as a gap.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/memory_blocks.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "recognition/line_removal/line_removal_band.h"
#include "shell/alloc_or_report.h"

namespace {

using line_removal::Work;

// Erases one stave's lines by walking along a line in one direction and then back. A walk sorts
// columns into gap, clean line and obstacle; clean columns are stored only once a gap has switched
// recording on, and the next gap or obstacle decides whether the stored stretch is erased or
// dropped. Walk fills the column array, HasWaist inspects its newest part, and Evaluate trims,
// erases and then empties it. The walks share one array, so a stretch must be settled before
// another starts. Stored rows are target rows, not page rows.
struct Recorded {
    int32_t top, bottom, kind, column;
};

struct Marked {
    const Work& w;
    int32_t drift, thin, minLength, waistLimit;
    double d100, d200;
    Recorded* columns;  // dpi entries
    int32_t capacity;
    // The walk's stretch.
    bool recording = false;
    // Counts stored columns and stops at capacity, while length goes on counting, so the two
    // differ once a stretch outgrows the array.
    int32_t n = 0;
    int32_t length = 0;
    // Turns false when a check finds no dip in thickness or the array is full; Evaluate then
    // leaves a stretch longer than minLength alone.
    bool waist = true;

    void Empty() {
        n = 0;
        length = 0;
        waist = true;
    }

    // The vertical ink run of the page through target row r at column x, at most reach rows each way.
    void Run(int32_t x, int32_t r, int32_t reach, int32_t* top, int32_t* bottom) const {
        // The page is addressed by page row, so the offset is added here and taken off again for
        // the result. The starting pixel is not tested: even on white the run is one row high.
        const int32_t y = r + w.bandTop;
        int32_t a = y, b = y;
        while (a - 1 >= y - reach && w.PageInk(x, a - 1)) {
            --a;
        }
        while (b + 1 <= y + reach && w.PageInk(x, b + 1)) {
            ++b;
        }
        *top = a - w.bandTop;
        *bottom = b - w.bandTop;
    }

    bool HasWaist() const {
        // At 300 dpi d100 is 3 and d200 is 1.5, so with n = 8 this looks at columns 0 to 6.
        const int32_t from = std::max(0, int32_t(std::trunc(n - 2 * d100 - d200)));
        const int32_t to = std::min(n - 1, int32_t(std::trunc(n - d100 + d200)));
        for (int32_t j = from; j <= to; ++j) {
            // This is the row count less one: with waistLimit 2 (300 dpi) runs of up to three rows
            // qualify. A waist also needs a taller column less than d100 away on both sides.
            const int32_t h = columns[j].bottom - columns[j].top;
            if (h > waistLimit) {
                continue;
            }
            bool before = false, after = false;
            for (int32_t k = std::max(0, int32_t(std::floor(j - d100)) + 1); k < j; ++k) {
                before = before || (k > j - d100 && columns[k].bottom - columns[k].top > h);
            }
            for (int32_t k = j + 1; k < n && k < j + d100; ++k) {
                after = after || columns[k].bottom - columns[k].top > h;
            }
            if (before && after) {
                return true;
            }
        }
        return false;
    }

    void Erase(int32_t i) const {
        for (int32_t r = columns[i].top; r <= columns[i].bottom; ++r) {
            w.Clear(columns[i].column, r);
        }
    }

    void Evaluate() {
        const int32_t t = w.t;
        if (length <= minLength) {
            bool hangs = false, stands = false;
            int32_t least = 0x7FFFFFFF, most = -0x7FFFFFFF;
            for (int32_t i = 0; i < n; ++i) {
                hangs = hangs || columns[i].kind == 1;
                stands = stands || columns[i].kind == 2;
                least = std::min(least, columns[i].bottom);
                most = std::max(most, columns[i].top);
            }
            // Where a symbol hangs, bottoms more than slack below the highest one are pulled up to
            // it; where one stands, tops are pulled down likewise, so less of the symbol goes.
            // With t = 6 slack is 2, and bottoms 20, 21 and 23 become 20, 21 and 20.
            const int32_t slack = std::max(1, t / 3);
            for (int32_t i = 0; i < n; ++i) {
                if (hangs && columns[i].bottom > least + slack) {
                    columns[i].bottom = least;
                }
                if (stands && columns[i].top < most - slack) {
                    columns[i].top = most;
                }
                Erase(i);
            }
        } else if (waist && n > 0) {
            bool met1 = false, met2 = false;
            int32_t g = -1, e = -1;
            for (int32_t i = 0; i < n; ++i) {
                met1 = met1 || columns[i].kind == 1;
                met2 = met2 || columns[i].kind == 2;
                if (columns[i].kind == 0) {
                    g = i;
                    break;
                }
            }
            for (int32_t i = n - 1; i >= 0; --i) {
                met1 = met1 || columns[i].kind == 1;
                met2 = met2 || columns[i].kind == 2;
                if (columns[i].kind == 0) {
                    e = i;
                    break;
                }
            }
            bool plain = g >= 0 && e >= g;
            for (int32_t i = g; plain && i <= e; ++i) {
                plain = columns[i].kind == 0;
            }
            // Contact columns are accepted at the ends alone, of one kind and at most t / 2 at
            // either end, and they are not erased. With t = 4 and n = 12, g may be at most 2 and e
            // must be at least 9.
            if (plain && e - g + 1 >= d100 && !(met1 && met2) && g <= t / 2 && e >= n - 1 - t / 2) {
                for (int32_t i = g; i <= e; ++i) {
                    Erase(i);
                }
            }
        }
        Empty();
    }

    void Walk(int32_t line, int32_t from, int32_t to, int32_t dir) {
        recording = false;
        Empty();
        const int32_t t = w.t;
        for (int32_t x = from; dir > 0 ? x < to : x > to; x += dir) {
            const int32_t u = w.LineRow(line, x);
            if (u <= 0 || u >= w.rows - 1) {
                continue;
            }
            int32_t row = -1;
            for (int32_t d : {0, -1, 1, 2, -2}) {
                if (w.Ink(x, u + d)) {
                    row = u + d;
                    break;
                }
            }
            int32_t top = 0, bottom = 0;
            bool gap = row < 0;
            if (!gap) {
                Run(x, row, 4 * t, &top, &bottom);
                // Ink wholly to one side of u that reaches past drift belongs to something else,
                // so the line counts as missing here.
                gap = (top > u && bottom > u + drift) || (top < u - drift && bottom < u);
            }
            int32_t kind = 0;
            // With t = 3 drift is 2: for u = 100 a run of rows 99 to 106 is kind 1 and its bottom
            // becomes 101, which leaves rows 102 to 106 out of the record. Kind 2 mirrors this for
            // ink above.
            if (!gap && top > u - drift && u + drift < bottom && bottom <= u + 3 * t) {
                kind = 1;
                bottom = u + t / 3;
            } else if (!gap && u - 3 * t <= top && top < u - drift && bottom < u + drift) {
                kind = 2;
                top = u - t / 3;
            }
            const bool clean = !gap && bottom - top + 1 < thin && top >= u - 3 * t && bottom <= u + 3 * t;
            if (clean) {
                // Recording needs a gap first: clean columns after the walk's start or after an
                // obstacle are passed over.
                if (!recording) {
                    continue;
                }
                const int32_t before = length;
                if (n < capacity) {
                    columns[n++] = Recorded{top, bottom, kind, x};
                } else {
                    waist = false;
                }
                ++length;
                // At 300 dpi the first check comes at the eighth column, since 2 * d100 + d200 is
                // 7.5.
                if (before >= minLength && waist && n >= 2 * d100 + d200 && !HasWaist()) {
                    waist = false;
                }
                continue;
            }
            // A gap both ends the current stretch and opens the next; an obstacle ends it and
            // stops recording.
            recording = gap;
            const int32_t height = bottom - top + 1;
            if (gap || top < u - 3 * t || bottom > u + 3 * t || (height >= 3 * t && length >= d100)) {
                Evaluate();
            } else if (length < d100) {
                Empty();
            } else {
                // A column too thick for line but not yet tall is undecided, so the next one in
                // walking direction settles it: 3 * t rows of ink there count as a symbol,
                // anything less drops the stretch.
                int32_t nextTop = 0, nextBottom = 0;
                Run(x + dir, row, 3 * t, &nextTop, &nextBottom);
                if (nextBottom - nextTop + 1 >= 3 * t) {
                    Evaluate();
                } else {
                    Empty();
                }
            }
        }
        Empty();  // a stretch still open at the walk's end is dropped
    }
};

}  // namespace

int32_t Stave_EraseLinesMarked(const uint8_t* pagePixels, uint8_t* workingCopy, int32_t rowWords,
                               void** bandAnchor, const StaveRecord* staves, int32_t count, int32_t stave,
                               int32_t* rowsOut) {
    Work w;
    const bool lines = line_removal::Work_Start(&w, pagePixels, workingCopy, rowWords, staves, count, stave);
    if (w.height <= 0 || pagePixels == nullptr || workingCopy == nullptr) {
        if (rowsOut != nullptr) {
            *rowsOut = std::max(0, w.height);
        }
        return 0;
    }
    // The array is allocated before the band, so failing here leaves no band behind.
    void* arrays = nullptr;
    if (lines && !AllocOrReport(&arrays, long(sizeof(Recorded)) * w.dpi, kErrLineRemovalMemory, 0)) {
        return kLineRemovalNoMemory;
    }
    if (!line_removal::Work_Band(&w, bandAnchor, pagePixels, workingCopy, rowsOut)) {
        Mem_Free(&arrays);
        return kLineRemovalNoMemory;
    }
    if (lines) {
        const double t = w.t;
        Marked m{w,
                 int32_t(std::trunc(2 * t / 3 + 0.5)),
                 std::max(2, int32_t(std::trunc(1.5 * t + 0.5))),
                 int32_t(std::trunc(w.dpi / 100 + w.dpi / 200 + 0.5)),
                 w.dpi / 100 - w.dpi / 200,
                 w.dpi / 100.0,
                 w.dpi / 200.0,
                 static_cast<Recorded*>(arrays),
                 w.dpi};
        // Replaces the value given above. The fractions count here: 300 dpi gives 3 + 1.5 + 0.5 =
        // 5 columns, where whole division gives 4.
        m.minLength = int32_t(std::trunc(w.dpi / 100.0 + w.dpi / 200.0 + 0.5));
        for (int32_t line = 0; line < w.record.lines; ++line) {
            m.Walk(line, w.record.leftX, w.record.rightX, 1);
            m.Walk(line, w.record.rightX, w.record.leftX, -1);
        }
    }
    Mem_Free(&arrays);
    return w.bandTop;
}
