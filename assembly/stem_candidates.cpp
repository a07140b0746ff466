// A corner's stem is found in two passes: a walk that follows the stem's column one stave space at a
// time, tolerating a failed step where a beam or another head crosses it, then a row-by-row check of
// that column which decides how far the ink really reaches and how much of it is stem.
#include "assembly/stem_candidates.h"

#include <algorithm>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"

namespace {

// A view of the page image; everything outside the page reads as paper.
struct PageView {
    const uint8_t* bits = nullptr;
    int64_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;

    PageView(const uint8_t* image, int32_t imageWords)
        : bits(image),
          rowBytes(4 * (int64_t{imageWords} + 1)),
          width(PageImageWidth()),
          height(PageImageHeight()) {
        // Without an image, or with a row size of zero or less, the view shrinks to 0 by 0, so Ink
        // answers paper before it touches bits.
        if (bits == nullptr || rowBytes <= 0) {
            width = 0;
            height = 0;
        }
        // A row holds rowBytes * 8 pixels. A page said to be wider is cut there, because a larger
        // x would read bits of the next row.
        width = static_cast<int32_t>(std::min<int64_t>(width, rowBytes * 8));
    }
    bool Ink(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return false;
        }
        // For x = 10 this tests bit 2 of the row's second byte. The product is 64-bit because
        // rowBytes is, so a large page does not overflow it.
        return (bits[y * rowBytes + x / 8] >> (x & 7)) & 1;
    }
};

bool Live(const NoteRecord& n) {
    return n.doubt <= kDoubtValid;
}

// Decides which heads look for close neighbours. Heads of value 6 or 7 are measured as well, but
// with the narrow column limit.
bool Stemmed(int32_t value) {
    return value < 6 || value == 15;
}

// Per column of one step: inked rows (counting the two neighbouring columns), own ink, broken by paper.
struct ColumnCounts {
    int32_t inked = 0;
    int32_t own = 0;
    bool broken = false;
};

// The neighbouring columns let a slightly slanted or ragged stem still count as inked in one
// column, while own keeps the plain density that tells light columns from dark ones.
ColumnCounts CountColumn(const PageView& page, int32_t x, int32_t y, int32_t gap) {
    ColumnCounts c;
    int32_t blankRun = 0;
    for (int32_t row = y; row < y + gap; ++row) {
        const bool own = page.Ink(x, row);
        const bool any = own || page.Ink(x - 1, row) || page.Ink(x + 1, row);
        c.own += own ? 1 : 0;
        if (any) {
            ++c.inked;
            blankRun = 0;
        } else if (++blankRun * 10 >= 3 * gap) {
            // At a gap of 20, six paper rows in a row break the column. Later ink does not mend
            // it.
            c.broken = true;
        }
    }
    return c;
}

}  // namespace

// Scans the window from left to right and picks the unbroken, sufficiently inked column nearest to
// the window's middle, which the caller places on the head's edge. offset is written only for
// results 1 and 2.
int32_t StemColumnStep(const uint8_t* image, int32_t imageWords, int32_t windowLeft, int32_t y,
                       int32_t windowWidth, int32_t gap, int32_t* offset, int32_t previousOffset,
                       int32_t side, bool neighbour, bool firstStep) {
    const PageView page(image, imageWords);
    const int32_t unit = ScaleUnit();
    const int32_t nearLimit = neighbour ? 2 * unit : unit;
    // A column is light below this share of its own ink: at a gap of 20, under 16 rows on the
    // first step and under 8 on later ones.
    const int32_t lightPercent = firstStep ? 80 : 40;
    // Offsets as the caller counts them: from the window's right end on the right side.
    auto outward = [&](int32_t column) { return side == 1 ? windowWidth - column : column; };
    bool anyNearInked = false;
    int32_t accepted = -1;
    int32_t firstLight = -1;
    int32_t lastLight = -1;
    for (int32_t column = 0; column < windowWidth; ++column) {
        const int32_t x = windowLeft + column;
        if (x >= page.width) {
            break;
        }
        const ColumnCounts c = CountColumn(page, x, y, gap);
        if (c.own * 100 < lightPercent * gap) {
            if (firstLight < 0) {
                firstLight = column;
            }
            lastLight = column;
        }
        const int32_t distance = std::abs(column - 4 * unit);
        const bool near = distance <= nearLimit;
        const bool inked = c.inked * 10 >= 4 * gap;
        // Broken columns count here too. That separates -1, no ink near the edge, from 0, ink that
        // is broken or too far from the previous offset.
        anyNearInked = anyNearInked || (near && inked);
        if (c.broken || !near || !inked) {
            continue;
        }
        // The first column taken must lie within one unit of the previous offset, if there is one.
        // After that, only a column strictly nearer to the middle replaces it, so of two equally
        // near columns the left one stays.
        if (accepted < 0) {
            if (previousOffset == kNoPreviousOffset || std::abs(outward(column) - previousOffset) <= unit) {
                accepted = column;
            }
        } else if (distance < std::abs(accepted - 4 * unit)) {
            accepted = column;
        }
    }
    if (!anyNearInked) {
        return -1;
    }
    if (accepted < 0) {
        return 0;
    }
    *offset = outward(accepted);
    // The light columns need not touch the accepted one; one anywhere on each side within the
    // window is enough.
    const bool thin = firstLight >= 0 && firstLight < accepted && lastLight > accepted;
    return thin ? 1 : 2;
}

// The walk yields the column and the number of steps, and the row check then measures along that
// column for at most that many spaces. The length therefore cannot exceed the steps counted.
void MeasureStem(const uint8_t* image, int32_t imageWords, int32_t windowLeft, int32_t startY,
                 int32_t windowWidth, int32_t gap, int16_t* length, int16_t* offsetAndLimit,
                 [[maybe_unused]] const NoteRecord* notes, [[maybe_unused]] const int32_t* noteCount,
                 [[maybe_unused]] const StaveRecord* staves, [[maybe_unused]] int32_t staveCount,
                 [[maybe_unused]] int32_t group, [[maybe_unused]] int32_t note, bool neighbour, int32_t side,
                 bool down) {
    *length = 0;
    *offsetAndLimit = 0;
    // Lines that coincide leave no space to step by: a walk would never move.
    if (gap < 2) {
        return;
    }
    const PageView page(image, imageWords);
    const int32_t d = gap;
    const int32_t r = d / 2;
    const int32_t dir = down ? 1 : -1;
    const int32_t height = page.height;
    // Going down, a whole step must still fit above the page's end. Going up, the walk stops once
    // y reaches row 0.
    auto insidePage = [&](int32_t y) { return down ? y < height - d : y > 0; };

    int32_t steps = 0;
    int32_t firstFailure = 0;  // F: the first failing step, 1-based; 0 none yet
    int32_t previous = kNoPreviousOffset;
    int32_t columnOffset = 0;
    int64_t sum = 0;
    int32_t summed = 0;
    bool halfShift = false;
    int32_t y = startY;
    // Counts a step of result 1 or 2 at y; false when the walk has reached its most steps.
    auto count = [&](int32_t result, int32_t offset) {
        // The first step gives only a provisional column. Later thin steps are averaged without it
        // and replace it; wide steps enter neither the average nor previous, since a beam or head
        // would pull the column aside.
        if (steps == 0) {
            columnOffset = offset;
        } else if (result == 2) {
            halfShift = true;
        } else {
            sum += offset;
            ++summed;
            previous = offset;
        }
        ++steps;
        return steps < kMaxStemSteps;
    };
    while (insidePage(y)) {
        int32_t offset = 0;
        int32_t result = StemColumnStep(image, imageWords, windowLeft, y, windowWidth, d, &offset, previous,
                                        side, neighbour, steps == 0);
        // Once the stem has begun, a step with no ink near the column ends it. On the first step
        // the same result still gets the second try below.
        if (result == -1 && steps > 0) {
            break;
        }
        if (result <= 0) {
            if (firstFailure == 0) {
                firstFailure = steps + 1;
            }
            // After a wide step has been counted, a failed step is retried only half a space on.
            // The distance skipped here is not counted as a step.
            const int32_t shift = halfShift ? r : d;
            if (down ? int64_t{y} + shift >= int64_t{height} - shift : shift >= y) {
                break;
            }
            y += dir * shift;
            result = StemColumnStep(image, imageWords, windowLeft, y, windowWidth, d, &offset, previous, side,
                                    neighbour, steps == 0);
            // Nothing near the head twice over: there is no stem to follow.
            if (result <= 0) {
                break;
            }
        }
        if (!count(result, offset)) {
            break;
        }
        y += dir * d;
    }
    if (summed > 0) {
        columnOffset = static_cast<int32_t>(sum / summed);
    }
    // Without a failure the limit falls just past the last step: four good steps give 5.
    if (firstFailure == 0) {
        firstFailure = steps + 1;
    }
    // A walk that failed at once and then gathered no more than two steps counts as no stem, and
    // the row check is skipped.
    if (firstFailure == 1 && steps <= 2) {
        steps = 0;
    }

    int32_t len = 0;
    if (steps > 0) {
        // Turns the offset back into a page column: with a window 24 wide, offset 14 on side 1 is
        // column 10 of the window.
        const int32_t stemX = side == 1 ? windowLeft + windowWidth - columnOffset : windowLeft + columnOffset;
        const int32_t halfUnit = HalfScaleUnit();
        // With half a space of 10 and a gap of 20, an upward check starts at the head's top row
        // and a downward one 20 rows below it.
        const int32_t start = startY + r;
        int32_t lastBlank = -1;
        int32_t lastInk = -1;
        int32_t previousPoint = -1;
        int32_t inkSince = 0;
        int64_t rowTotal = 0;
        int64_t inkTotal = 0;
        int32_t farEnd = 0;
        const int64_t rows = int64_t{d} * steps;
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t row = start + dir * j;
            // Only the lower edge needs a test. Rows above the page read as paper, and the blank
            // run ends the loop there.
            if (row >= height - 2) {
                break;
            }
            bool inked = false;
            for (int32_t x = stemX - 2 * halfUnit; x <= stemX + 2 * halfUnit && !inked; ++x) {
                inked = page.Ink(x, row);
            }
            if (inked) {
                ++inkSince;
                lastInk = j;
                // Only a solid stretch longer than half a space carries the stem on.
                if (j - lastBlank > r) {
                    // rowTotal takes in the rows since the last point, gaps included, and inkTotal
                    // only the inked ones. Ink after the last solid stretch adds to neither. At d
                    // = 20 the eleventh inked row in a row is the first to count.
                    farEnd = j;
                    rowTotal += j - previousPoint;
                    inkTotal += inkSince;
                    previousPoint = j;
                    inkSince = 0;
                }
            } else {
                lastBlank = j;
                // At d = 20 the sixteenth blank row in a row ends the stem; shorter gaps are
                // bridged.
                if ((j - lastInk) * 4 > 3 * d) {
                    break;
                }
            }
            // If less than four fifths of the first space is ink, the length may stand but the
            // limit drops to 1.
            if (j == d && (rowTotal == 0 || inkTotal * 5 < rowTotal * 4)) {
                firstFailure = 1;
            }
        }
        // Rounds to the nearest whole space, halves upward. At d = 20, farEnd 49 gives q = 4 and
        // length 2, while farEnd 50 gives 5, made even as 6, and length 3.
        int32_t q = 2 * farEnd / d;
        q += q & 1;
        len = q / 2;
        // A stem needs nearly a full space of rows and of ink, 18 each at d = 20, and ink on at
        // least half its rows.
        const int32_t least = d - d / 8;
        if (q < 2 || rowTotal < least || inkTotal < least || inkTotal * 2 < rowTotal) {
            len = 0;
        }
    }
    // The length is at most 125, so the limit is at most 126 and the packed pair stays positive in
    // 16 bits. Offset 12 with limit 4 packs to 1036.
    const int32_t limit = std::min(len + 1, firstFailure);
    *length = static_cast<int16_t>(len);
    *offsetAndLimit =
        static_cast<int16_t>((std::clamp(columnOffset, 0, 255)) | (std::clamp(limit, 0, 255) << 8));
}

int32_t ShortestValueInBox(const NoteRecord* notes, const int32_t* noteCount, const StaveRecord* staves,
                           int32_t staveCount, int32_t group, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                           int32_t exclude, int32_t* longestStem, int32_t* overlapCount) {
    // longestStem and overlapCount are only ever raised, so the caller must set their starting
    // values.
    const int32_t count = std::clamp(*noteCount, 0, kMaxNotes);
    int32_t shortest = -1;
    for (int32_t i = 0; i < count; ++i) {
        const NoteRecord& n = notes[i];
        if (i == exclude || !Live(n) || n.small != 0) {
            continue;
        }
        const int32_t stave = FindStaveInGroup(staves, staveCount, group, n.staveInGroup);
        if (stave < 0) {
            continue;
        }
        const int32_t gap = Stave_GapRounded(staves, staveCount, stave);
        // The head's box is taken as one line gap high, measured on the note's own stave. Boxes
        // that merely touch do not meet.
        if (!(x0 < n.right && n.left < x1 && n.top < y1 && y0 < n.top + gap)) {
            continue;
        }
        if (shortest < 0 || n.value < shortest) {
            shortest = n.value;
        }
        if (longestStem != nullptr) {
            for (const int16_t stem : n.stemLength) {
                *longestStem = std::max<int32_t>(*longestStem, stem);
            }
        }
        if (overlapCount != nullptr) {
            int32_t like = 0;
            // The count includes the note itself and does not leave out exclude.
            for (int32_t j = 0; j < count; ++j) {
                const NoteRecord& m = notes[j];
                if (Live(m) && m.small == 0 && m.value == n.value && m.staveInGroup == n.staveInGroup &&
                    m.left < n.right && n.left < m.right) {
                    ++like;
                }
            }
            *overlapCount = std::max(*overlapCount, std::max(like, 1));
        }
    }
    return shortest;
}

void MeasureStemCandidates(const uint8_t* image, int32_t imageWords, NoteRecord* notes, int32_t* noteCount,
                           int32_t group, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                           int32_t first, float halfSpace) {
    if (stave < 0 || stave >= staveCount) {
        return;
    }
    const int32_t count = std::min(*noteCount, kMaxNotes);
    const int32_t m = static_cast<int32_t>(halfSpace);
    const int32_t g = static_cast<int32_t>(2 * halfSpace);
    const int32_t t = static_cast<int32_t>(4 * halfSpace);
    for (int32_t i = std::max(first, 0); i < count; ++i) {
        NoteRecord& n = notes[i];
        // Value 7 is measured whatever its support; the other values only while support is below
        // kCertain.
        if (!Live(n) || !(n.value < 8 || n.value == 15) || !(n.value == 7 || n.support < kCertain)) {
            continue;
        }
        // This must come before ScaleUnit is read. MeasureStem and StemColumnStep take their
        // tolerances from the same shared settings.
        SetStaffScale(staves, stave);
        const int32_t unit = ScaleUnit();
        bool neighbourLeft = false;
        bool neighbourRight = false;
        if (Stemmed(n.value)) {
            auto stemmedNeighbour = [&](int32_t x0, int32_t x1) {
                const int32_t v = ShortestValueInBox(notes, noteCount, staves, staveCount, group, x0, x1,
                                                     n.top - g, n.top + t, i, nullptr, nullptr);
                // A neighbour of value 0 to 5 doubles the distance from the head's edge at which a
                // column is accepted. The answer -1, for no note, does not count.
                return v >= 0 && v <= 5;
            };
            neighbourLeft = stemmedNeighbour(n.left - g, n.left - 2 * unit);
            neighbourRight = stemmedNeighbour(n.right + 2 * unit, n.right + g);
        }
        struct Corner {
            int32_t windowLeft;
            int32_t startY;
            bool neighbour;
            int32_t side;
            bool down;
        };
        // The order is that of stemLength and stemShape. Each window is 8 units wide with the
        // head's left or right edge in its middle, where StemColumnStep looks.
        const Corner corners[4] = {
            {n.left - 4 * unit, n.top - m, neighbourLeft, 0, false},
            {n.right - 4 * unit, n.top - m, neighbourRight, 1, false},
            {n.left - 4 * unit, n.top + m, neighbourLeft, 0, true},
            {n.right - 4 * unit, n.top + m, neighbourRight, 1, true},
        };
        for (int32_t k = 0; k < 4; ++k) {
            const Corner& c = corners[k];
            MeasureStem(image, imageWords, c.windowLeft, c.startY, 8 * unit, g, &n.stemLength[k],
                        &n.stemShape[k], notes, noteCount, staves, staveCount, group, i, c.neighbour, c.side,
                        c.down);
            // A column this far out from the head's edge belongs to something else.
            if ((n.stemShape[k] & 0xff) < 2 * unit) {
                n.stemLength[k] = 0;
            }
        }
    }
}
