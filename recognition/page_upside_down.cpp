#include "recognition/page_upside_down.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/page_orientation.h"

namespace {

// The columns searched for staves: this many spread evenly across the page, short of its edges (a stave of
// one bar is crossed by one or two).
constexpr int32_t kSeedColumns = 15;
// The stave space is the commonest distance, up to this many pixels, between thin dark runs one after
// another down those columns, thin being up to this thick; at least this many such distances measured.
constexpr int32_t kLargestSpace = 64;
constexpr int32_t kThinForSpace = 8;
constexpr int32_t kFewestSpaces = 4;
// A stave's lines lie within a quarter of a space of the space apart.
constexpr int32_t kSpreadQuarters = 1;
constexpr int32_t kFewestLines = 4;
constexpr int32_t kMostLines = 6;
// A followed line moves by a row at most once in this many columns: stave lines run level, or nearly,
// and a slur or a beam that leaves one at a slant is not followed.
constexpr int32_t kColumnsARow = 16;
// A stave is measured only when it is this many times the two measured stretches long.
constexpr int32_t kShortestStaveStretches = 3;
// Ink as long across as this many spaces is a stave line (or a beam), as long down as this many a bar
// line, a stem or a clef's upright stroke: both ends of a stave have them alike.
constexpr int32_t kLongAcrossSpaces = 2;
constexpr int32_t kLongDownSpaces = 3;
// The rows above and below a stave that are measured, in spaces: a clef stands out of its stave by
// about one and a half.
constexpr int32_t kAboveAndBelowSpaces = 2;
// The page is upside down when its staves' ink leans right by this share, taken over every stave: a
// page in print leans left by half its ink and more on each.
constexpr double kLeaningShare = 0.2;

int32_t Median(std::vector<int32_t> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The thickest run down a column that counts as a stave line.
int32_t ThickestLine(int32_t space) {
    return std::max(3, space * 2 / 5);
}

struct LineEnd {
    int32_t x = 0, y = 0;
};

// Follows a stave line from (x, y) a column at a time in direction dir (+1 or -1) while ink continues
// within a row of it, through gaps of at most maxGap columns. Where the ink is no thicker than a line the
// line's row follows it, by a row at most every kColumnsARow columns; through a symbol it keeps its row.
// Answers the last column with ink and its row.
LineEnd FollowLine(const PixelPlane& p, int32_t x, int32_t y, int32_t dir, int32_t thickest, int32_t maxGap) {
    LineEnd end{x, y};
    int32_t row = y;
    int32_t gap = 0;
    int32_t moved = x;
    for (int32_t c = x + dir; c >= 0 && c < p.width; c += dir) {
        int32_t hit = -1;
        for (const int32_t d : {0, -1, 1}) {
            if (row + d >= 0 && row + d < p.height && p.Bit(c, row + d)) {
                hit = row + d;
                break;
            }
        }
        if (hit < 0) {
            if (++gap > maxGap) {
                break;
            }
            continue;
        }
        gap = 0;
        int32_t top = hit, bottom = hit;
        while (top > 0 && hit - top <= thickest && p.Bit(c, top - 1)) {
            --top;
        }
        while (bottom < p.height - 1 && bottom - hit <= thickest && p.Bit(c, bottom + 1)) {
            ++bottom;
        }
        const int32_t centre = (top + bottom) / 2;
        if (bottom - top + 1 <= thickest && centre != row && std::abs(c - moved) >= kColumnsARow) {
            row += centre > row ? 1 : -1;
            moved = c;
        }
        end = {c, row};
    }
    return end;
}

struct Run {
    int32_t top, bottom;
    int32_t Thickness() const { return bottom - top + 1; }
    int32_t Centre() const { return (top + bottom) / 2; }
};

struct SeedColumn {
    int32_t x;
    std::vector<Run> runs;  // the dark runs down it
};

std::vector<SeedColumn> SeedColumns(const PixelPlane& p) {
    std::vector<SeedColumn> columns;
    for (int32_t k = 1; k <= kSeedColumns; ++k) {
        SeedColumn column{int32_t(int64_t(p.width) * k / (kSeedColumns + 1)), {}};
        for (int32_t y = 0; y < p.height;) {
            if (!p.Bit(column.x, y)) {
                ++y;
                continue;
            }
            const int32_t top = y;
            while (y < p.height && p.Bit(column.x, y)) {
                ++y;
            }
            column.runs.push_back({top, y - 1});
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

// The commonest distance between thin runs one after another, each count taken with half its
// neighbours'; 0 when too few were measured.
int32_t SpaceOf(const std::vector<SeedColumn>& columns) {
    std::vector<int32_t> counts(kLargestSpace + 2, 0);
    int32_t measured = 0;
    for (const SeedColumn& column : columns) {
        for (size_t i = 1; i < column.runs.size(); ++i) {
            const Run &a = column.runs[i - 1], &b = column.runs[i];
            const int32_t d = b.Centre() - a.Centre();
            if (a.Thickness() <= kThinForSpace && b.Thickness() <= kThinForSpace && d <= kLargestSpace) {
                counts[size_t(d)] += 2;
                counts[size_t(d - 1)] += 1;
                counts[size_t(d + 1)] += 1;
                ++measured;
            }
        }
    }
    if (measured < kFewestSpaces) {
        return 0;
    }
    return int32_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

bool SameStave(const StaveEnds& a, const StaveEnds& b, int32_t space) {
    return std::abs(a.left - b.left) <= space && std::abs(a.right - b.right) <= space &&
           a.topAtLeft <= b.bottomAtLeft && b.topAtLeft <= a.bottomAtLeft;
}

// Marks the window's pixels that lie on ink as long as limit along the rows (across) or the columns
// (down), looking that far past the window's edges.
void MarkLongRuns(const PixelPlane& p, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t limit,
                  bool across, std::vector<uint8_t>& marks) {
    const int32_t width = x1 - x0;
    const int32_t lines = across ? y1 - y0 : width;
    const int32_t from = across ? std::max(0, x0 - limit) : std::max(0, y0 - limit);
    const int32_t to = across ? std::min(p.width, x1 + limit) : std::min(p.height, y1 + limit);
    for (int32_t k = 0; k < lines; ++k) {
        const auto dark = [&](int32_t u) { return across ? p.Bit(u, y0 + k) : p.Bit(x0 + k, u); };
        for (int32_t u = from; u < to;) {
            if (!dark(u)) {
                ++u;
                continue;
            }
            const int32_t start = u;
            while (u < to && dark(u)) {
                ++u;
            }
            if (u - start < limit) {
                continue;
            }
            const int32_t lo = std::max(start, across ? x0 : y0), hi = std::min(u, across ? x1 : y1);
            for (int32_t v = lo; v < hi; ++v) {
                const int32_t x = across ? v : x0 + k, y = across ? y0 + k : v;
                marks[size_t(y - y0) * size_t(width) + size_t(x - x0)] = 1;
            }
        }
    }
}

// The ink of one window that is neither long across nor long down.
int64_t ShortInk(const PixelPlane& p, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t space) {
    x0 = std::clamp(x0, 0, p.width);
    x1 = std::clamp(x1, 0, p.width);
    y0 = std::clamp(y0, 0, p.height);
    y1 = std::clamp(y1, 0, p.height);
    if (x1 <= x0 || y1 <= y0) {
        return 0;
    }
    std::vector<uint8_t> marks(size_t(x1 - x0) * size_t(y1 - y0), 0);
    MarkLongRuns(p, x0, x1, y0, y1, kLongAcrossSpaces * space, true, marks);
    MarkLongRuns(p, x0, x1, y0, y1, kLongDownSpaces * space, false, marks);
    int64_t ink = 0;
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            ink += p.Bit(x, y) && marks[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)] == 0;
        }
    }
    return ink;
}

}  // namespace

std::vector<StaveEnds> Pixels_FindStaveEnds(const PixelPlane& p, int32_t* spaceOut) {
    std::vector<StaveEnds> staves;
    *spaceOut = 0;
    if (p.rows == nullptr || p.bits != 1 || p.width < 1 || p.height < 1) {
        return staves;
    }
    const std::vector<SeedColumn> columns = SeedColumns(p);
    const int32_t space = SpaceOf(columns);
    *spaceOut = space;
    if (space < kFewestLines) {
        return staves;
    }
    const int32_t thickest = ThickestLine(space);
    const int32_t maxGap = std::max(2, space / 8);
    const int32_t shortest = kShortestStaveStretches * kStaveEndSpaces * space;
    for (const SeedColumn& column : columns) {
        const std::vector<Run>& runs = column.runs;
        const auto thin = [&](size_t n) { return runs[n].Thickness() <= thickest; };
        for (size_t i = 0; i < runs.size();) {
            // A stack: thin runs one after another, each a space (within a quarter) below the one before.
            size_t j = i + 1;
            while (thin(i) && j < runs.size() && thin(j) &&
                   4 * std::abs(runs[j].Centre() - runs[j - 1].Centre() - space) <= kSpreadQuarters * space) {
                ++j;
            }
            const int32_t lines = int32_t(j - i);
            if (!thin(i) || lines < kFewestLines || lines > kMostLines) {
                i = j;
                continue;
            }
            std::vector<int32_t> lefts, rights;
            std::vector<LineEnd> leftEnds, rightEnds;
            for (size_t n = i; n < j; ++n) {
                leftEnds.push_back(FollowLine(p, column.x, runs[n].Centre(), -1, thickest, maxGap));
                rightEnds.push_back(FollowLine(p, column.x, runs[n].Centre(), +1, thickest, maxGap));
                lefts.push_back(leftEnds.back().x);
                rights.push_back(rightEnds.back().x);
            }
            StaveEnds stave;
            stave.left = Median(lefts);
            stave.right = Median(rights);
            stave.topAtLeft = leftEnds.front().y;
            stave.bottomAtLeft = leftEnds.back().y;
            stave.topAtRight = rightEnds.front().y;
            stave.bottomAtRight = rightEnds.back().y;
            const bool known = std::any_of(staves.begin(), staves.end(),
                                           [&](const StaveEnds& s) { return SameStave(s, stave, space); });
            if (!known && stave.right - stave.left >= shortest) {
                staves.push_back(stave);
            }
            i = j;
        }
    }
    return staves;
}

EndInk Pixels_EndInk(const PixelPlane& p, const StaveEnds& s, int32_t space) {
    const int32_t stretch = kStaveEndSpaces * space;
    const int32_t margin = kAboveAndBelowSpaces * space;
    EndInk ink;
    ink.left =
        ShortInk(p, s.left, s.left + stretch, s.topAtLeft - margin, s.bottomAtLeft + margin + 1, space);
    ink.right = ShortInk(p, s.right + 1 - stretch, s.right + 1, s.topAtRight - margin,
                         s.bottomAtRight + margin + 1, space);
    return ink;
}

bool Pixels_LooksUpsideDown(const PixelPlane& p) {
    if (p.rows == nullptr || p.bits != 1) {
        return false;
    }
    int32_t space = 0;
    const std::vector<StaveEnds> staves = Pixels_FindStaveEnds(p, &space);
    double lean = 0;
    int32_t measured = 0;
    for (const StaveEnds& stave : staves) {
        const EndInk ink = Pixels_EndInk(p, stave, space);
        if (ink.left + ink.right > 0) {
            lean += double(ink.left - ink.right) / double(ink.left + ink.right);
            ++measured;
        }
    }
    return measured > 0 && lean < -kLeaningShare * measured;
}

bool Image_TurnIfUpsideDown() {
    PixelPlane page;
    if (!Plane_OfPage(ShownPageImage, &page) || !Pixels_LooksUpsideDown(page)) {
        return false;
    }
    Image_Turn180();
    return true;
}
