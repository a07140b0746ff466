// The glyph classifier: each stroke of a character template is found in the rectangle by following runs
// of its colour from a start point, measured (extents, the closed and open sides of its scan lines, the
// direction of its edges) and judged; penalties come off 100. Positions step by a 32nd of the
// rectangle, so the work does not grow with the resolution. Pixels outside the image read as paper.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "recognition/characters/char_templates.h"

namespace {

// Scores how well a rectangle of the page fits a template, and picks the best template by trying
// them in turn. For each stroke a start pixel is found, rows and columns are scanned outwards from
// it, and the recorded runs are turned into extents, closed sides and edge directions that are
// held against the template's limits. Measures are cached across templates under a key that holds
// neither the image nor the rectangle, so the first score for a new rectangle must empty the
// cache. The cache and the scratch measures are static, so two scorings must not run at the same
// time.
constexpr int kMaxLines = 64;
constexpr int kCacheStrokes = 128;
constexpr int kRequired = 1;
constexpr int kOptional = 2;
// The values index CharStroke::edges. Top and bottom are judged from the column scans, left and
// right from the row scans.
enum Side { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

// One recorded scan line: its index (row or column), the run's low and high ends, and whether each end
// is closed.
struct ScanLine {
    int32_t line;
    // Lies one step before the first pixel of the run, while high lies one step after the last, so
    // both are outside it. With step 1, pixels 5 to 8 are stored as low 4 and high 9.
    int32_t low;
    int32_t high;
    bool lowClosed;
    bool highClosed;
};

// What the scans found of one stroke. No member initialisers: the cache below is static storage, zeroed
// without code, where initialisers made the program fill its 260 KB at every start; a measure's fields
// are set before they are read.
struct Measure {
    bool found;
    int32_t startX;  // the start point, where the extents fall back to without recorded lines
    int32_t startY;
    int32_t rowCount;
    int32_t columnCount;
    ScanLine rows[kMaxLines];
    ScanLine columns[kMaxLines];
};

// Strokes that differ in minimum sizes, centre zone or importance can share an entry, because
// those are judged after measuring.
struct CacheEntry {
    uint8_t key[15];
    Measure measure;
};
CacheEntry Cache[kCacheStrokes];
// Entries from this index on are stale or unused; setting it to 0 empties the cache.
int32_t CacheCount = 0;

void CacheKey(const CharStroke& s, uint8_t* key) {
    std::memcpy(key, s.startZone, 4);
    std::memcpy(key + 4, s.rowBand, 4);
    std::memcpy(key + 8, s.columnBand, 4);
    key[12] = s.ink ? 1 : 0;
    key[13] = s.horizontalMode;
    key[14] = s.verticalMode;
}

struct Frame {
    const uint8_t* image;
    int32_t rowBytes;
    int32_t imageWidth;
    int32_t imageHeight;
    int32_t x0, y0, x1, y1, w, h, sx, sy;

    // Ink or paper; outside the image everything is paper.
    bool Ink(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight) {
            return false;
        }
        // The lowest bit of a byte is its leftmost pixel: x = 10 is bit 2 of byte 1.
        return (image[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (x % 8) & 1) != 0;
    }
    int32_t X(int b) const { return x0 + b * w / 16; }
    int32_t Y(int b) const { return y0 + b * h / 16; }
};

struct Zone {
    int32_t left, right, top, bottom;
};

// The clamps keep the zone inside the rectangle even for bounds above 16, and leave a pixel where
// rounding would close a band at the low side: with x0 = 100 and a width of 8, a band of 0 to 1
// becomes columns 100 to 101, the end exclusive. A band with its ends reversed can still come out
// empty, and the loops over it then do nothing.
Zone ZoneOf(const Frame& f, const uint8_t* z) {
    Zone r;
    r.left = std::min(f.X(z[0]), f.x1 - 1);
    r.top = std::min(f.Y(z[2]), f.y1 - 1);
    r.right = std::clamp(f.X(z[1]), f.x0 + 1, f.x1);
    r.bottom = std::clamp(f.Y(z[3]), f.y0 + 1, f.y1);
    return r;
}

// The strokes recorded so far in this template, to keep a later stroke off their runs.
struct Earlier {
    const Measure* measures[kCharStrokes];
    int32_t count = 0;
    bool Covers(int32_t x, int32_t y) const {
        for (int32_t i = 0; i < count; ++i) {
            const Measure& m = *measures[i];
            for (int32_t k = 0; k < m.rowCount; ++k) {
                // As low is one step before the run, that step counts as covered too.
                if (m.rows[k].line == y && x >= m.rows[k].low && x < m.rows[k].high) {
                    return true;
                }
            }
            for (int32_t k = 0; k < m.columnCount; ++k) {
                if (m.columns[k].line == x && y >= m.columns[k].low && y < m.columns[k].high) {
                    return true;
                }
            }
        }
        return false;
    }
};

// *steered: an earlier stroke's runs kept the search off a pixel of the stroke's colour.
bool FindStart(const Frame& f, const CharStroke& s, const Earlier& earlier, int32_t* sx0, int32_t* sy0,
               bool* steered) {
    const Zone z = ZoneOf(f, s.startZone);
    // The middle of the start zone, so 4 to 12 in a width of 32 gives x0 + 16. It is tried first;
    // the search below then takes the free pixel nearest to it.
    const int32_t cx = std::clamp(f.x0 + (s.startZone[0] + s.startZone[1]) * f.w / 16 / 2, f.x0, f.x1 - 1);
    const int32_t cy = std::clamp(f.y0 + (s.startZone[2] + s.startZone[3]) * f.h / 16 / 2, f.y0, f.y1 - 1);
    if (f.Ink(cx, cy) == s.ink) {
        if (!earlier.Covers(cx, cy)) {
            *sx0 = cx;
            *sy0 = cy;
            return true;
        }
        *steered = true;
    }
    int64_t best = -1;
    for (int32_t y = z.top; y < z.bottom; y += f.sy) {
        for (int32_t x = z.left; x < z.right; x += f.sx) {
            if (f.Ink(x, y) != s.ink) {
                continue;
            }
            // A covered pixel sets the flag wherever in the zone it lies, even if a nearer free
            // one wins. A search that leaves the flag unset has therefore met no earlier stroke at
            // all, and its result does not depend on them.
            if (earlier.Covers(x, y)) {
                *steered = true;
                continue;
            }
            const int64_t d = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
            // On equal distances the pixel found first stays, which is the upper one and then the
            // left one.
            if (best < 0 || d < best) {
                best = d;
                *sx0 = x;
                *sy0 = y;
                if (d == 0) {
                    return true;
                }
            }
        }
    }
    return best >= 0;
}

// A scan line through the band: along it positions run from lo to hi (exclusive) in steps; colour(p)
// reads the pixel at position p of this line. Finds the run of the stroke's colour that holds start (or
// the nearest to its low side, else to its high side) and its ends; false when the line holds none.
template <typename Colour>
bool ScanRun(Colour colour, int32_t start, int32_t lo, int32_t hi, int32_t step, bool bridgeLow,
             bool bridgeHigh, bool paper, ScanLine* out) {
    int32_t p = -1;
    for (int32_t q = start; q >= lo; q -= step) {
        if (colour(q)) {
            p = q;
            break;
        }
    }
    if (p < 0) {
        for (int32_t q = start + step; q < hi; q += step) {
            if (colour(q)) {
                p = q;
                break;
            }
        }
    }
    // The start comes from the start zone and may lie beyond this band, so a pixel found at or
    // past its end is refused.
    if (p < 0 || p >= hi) {
        return false;
    }
    int32_t a = p;
    for (;;) {
        // With bridging a single missing step is crossed, never two in a row. For step 1 and
        // pixels 5, 6 and 8, a walk upwards from 5 ends at 8 with bridging (high 9) and at 6
        // without (high 7).
        if (a - step >= lo && colour(a - step)) {
            a -= step;
        } else if (bridgeLow && a - 2 * step >= lo && colour(a - 2 * step)) {
            a -= 2 * step;
        } else {
            break;
        }
    }
    int32_t b = p;
    for (;;) {
        if (b + step < hi && colour(b + step)) {
            b += step;
        } else if (bridgeHigh && b + 2 * step < hi && colour(b + 2 * step)) {
            b += 2 * step;
        } else {
            break;
        }
    }
    out->low = a - step;
    out->high = b + step;
    // A side is open when the walk ran out of the band still in the run, and only for paper.
    out->lowClosed = !(paper && a - step < lo);
    out->highClosed = !(paper && b + step >= hi);
    return true;
}

// Scans lines from the start line outwards both ways; rows when byRows, else columns.
void ScanLines(const Frame& f, const CharStroke& s, int32_t startX, int32_t startY, bool byRows,
               ScanLine* lines, int32_t* count) {
    const Zone band = ZoneOf(f, byRows ? s.rowBand : s.columnBand);
    const int32_t lineStep = byRows ? f.sy : f.sx;
    const int32_t alongStep = byRows ? f.sx : f.sy;
    const int32_t first = byRows ? band.top : band.left;
    const int32_t last = byRows ? band.bottom : band.right;
    const int32_t lo = byRows ? band.left : band.top;
    const int32_t hi = byRows ? band.right : band.bottom;
    const int32_t start = byRows ? startX : startY;
    const int32_t origin = byRows ? startY : startX;
    // The ends of a row's run are the left and right sides of the stroke, those of a column's run
    // its top and bottom, so the bridging flags come from those rules.
    const bool bridgeLow = s.edges[byRows ? kLeft : kTop].bridging;
    const bool bridgeHigh = s.edges[byRows ? kRight : kBottom].bridging;
    ScanLine up[kMaxLines];
    int32_t ups = 0;
    ScanLine down[kMaxLines];
    int32_t downs = 0;
    for (int dir = -1; dir <= 1; dir += 2) {
        const ScanLine* previous = nullptr;
        // The first pass takes the start line itself and the second begins one step after it, so
        // that line is recorded once. A start line outside the band usually leaves no lines, which
        // the scoring handles.
        for (int32_t line = dir < 0 ? origin : origin + lineStep; line >= first && line < last;
             line += dir * lineStep) {
            // Guards the arrays. The step is a 32nd of the side, rounded down and at least 1, so
            // the most lines come from a side of 63 pixels with step 1, which is 63.
            if (ups + downs >= kMaxLines) {
                break;
            }
            auto colour = [&](int32_t p) { return (byRows ? f.Ink(p, line) : f.Ink(line, p)) == s.ink; };
            ScanLine run{line, 0, 0, true, true};
            if (!ScanRun(colour, start, lo, hi, alongStep, bridgeLow, bridgeHigh, !s.ink, &run)) {
                break;
            }
            // A run has to overlap the one on the line before, or the scan has left the stroke.
            // With step 1, runs of pixels 5 to 6 and 7 to 8 touch only at a corner and end the
            // scan; 5 to 6 and 6 to 8 go on.
            if (previous != nullptr && (run.high - 1 <= previous->low || previous->high <= run.low + 1)) {
                break;
            }
            ScanLine* slot = dir < 0 ? &up[ups++] : &down[downs++];
            *slot = run;
            previous = slot;
        }
    }
    *count = 0;
    // The lines before the start were recorded going outwards, so they are copied in reverse. The
    // result runs in rising order, which the edge direction and the dropping of the end lines in
    // Extent depend on.
    for (int32_t i = ups - 1; i >= 0; --i) {
        lines[(*count)++] = up[i];
    }
    for (int32_t i = 0; i < downs; ++i) {
        lines[(*count)++] = down[i];
    }
}

void Extent(const ScanLine* lines, int32_t n, int mode, int32_t step, int32_t fallback, int32_t* low,
            int32_t* high) {
    if (n == 0) {
        *low = fallback;
        *high = fallback;
        return;
    }
    if (mode != 0) {
        *low = lines[0].low;
        *high = lines[0].high;
        for (int32_t i = 1; i < n; ++i) {
            *low = std::min(*low, lines[i].low);
            *high = std::max(*high, lines[i].high);
        }
        return;
    }
    // Mode 0 averages the runs without the first and last line, so that short runs at the tips do
    // not pull the mean. Adding the step moves low back onto the run. With step 1, lows of 2, 4, 5
    // and 9 give (5 + 6) / 2 = 5.5, rounded to 6. One line stands for itself, and of two the wider
    // counts.
    if (n == 1) {
        *low = lines[0].low + step;
        *high = lines[0].high;
    } else if (n == 2) {
        const ScanLine& wide =
            lines[1].high - lines[1].low > lines[0].high - lines[0].low ? lines[1] : lines[0];
        *low = wide.low + step;
        *high = wide.high;
    } else {
        double lows = 0, highs = 0;
        for (int32_t i = 1; i < n - 1; ++i) {
            lows += lines[i].low + step;
            highs += lines[i].high;
        }
        *low = int32_t(std::lround(lows / (n - 2)));
        *high = int32_t(std::lround(highs / (n - 2)));
    }
}

// Angles are in degrees with y downward. Top and bottom edges are followed from left to right, so
// level is 0; left and right edges from top to bottom, so upright is 90. Class 1 is straight,
// class 2 leans like a slash, class 3 like a backslash and class 4 either way. A left edge that
// moves one pixel left per row has 135 and fits 2 and 4. The ranges overlap a little: a top edge
// at 12 degrees fits 1, 3 and 4.
bool DirectionFits(int side, int cls, double t) {
    const bool horizontal = side == kTop || side == kBottom;
    switch (cls) {
        case 1:
            return horizontal ? (t >= -15 && t <= 15) || t <= -165 || t >= 165 : t >= 75 && t <= 105;
        case 2:
            return horizontal ? (t >= 90 && t < 170) || (t >= -90 && t < -10)
                              : (t >= -80 && t <= 0) || t >= 100;
        case 3:
            return horizontal ? (t > 10 && t <= 90) || (t > -170 && t <= -90)
                              : (t >= 0 && t <= 80) || t <= -100;
        case 4:
            return horizontal ? (t > 10 && t < 170) || (t > -170 && t < -10)
                              : !(t > 80 && t < 100) && !(t > -100 && t < -80);
        default:
            return true;
    }
}

// Expects v to be within the allowed range a0 to a1 and charges for its distance from the
// preferred range p0 to p1. A percentage of 40 with 20 to 100 allowed, 60 to 100 preferred and a
// unit of 10 costs 20 x 10 / 20 = 10.
int32_t PreferencePenalty(int32_t v, int32_t a0, int32_t a1, int32_t p0, int32_t p1, int32_t unit) {
    const int32_t d = std::max(v - p1, p0 - v);
    const int32_t margin = p0 - v > v - p1 ? p0 - a0 : a1 - p1;
    return margin != 0 ? std::max(d, 0) * unit / 20 : 0;
}

const Measure& MeasureStroke(const Frame& f, const CharStroke& s, const Earlier& earlier, Measure* scratch) {
    uint8_t key[15];
    CacheKey(s, key);
    // A stroke that was looked for and not found is cached as well, so other templates need not
    // search for it again.
    for (int32_t i = 0; i < CacheCount; ++i) {
        if (std::memcmp(Cache[i].key, key, sizeof key) == 0) {
            return Cache[i].measure;
        }
    }
    // With the cache full the measure goes to the caller's scratch and is not kept for other
    // templates.
    Measure* m = CacheCount < kCacheStrokes ? &Cache[CacheCount].measure : scratch;
    // The slot may hold an older measure, so these fields are reset. The start point is set only
    // when the stroke is found and must not be read otherwise.
    m->found = false;
    m->rowCount = 0;
    m->columnCount = 0;
    int32_t x = 0, y = 0;
    bool steered = false;
    if (FindStart(f, s, earlier, &x, &y, &steered)) {
        m->found = true;
        ScanLines(f, s, x, y, true, m->rows, &m->rowCount);
        ScanLines(f, s, x, y, false, m->columns, &m->columnCount);
        m->startX = x;
        m->startY = y;
    }
    // A measure that the template's earlier strokes steered is this template's own: another template with
    // the same stroke but other strokes before it would have measured it elsewhere, so it is not kept.
    if (steered && m != scratch) {
        *scratch = *m;
        // The cache slot has not been counted and the next measure will overwrite it, so the
        // caller, which keeps a pointer, gets the copy.
        return *scratch;
    }
    if (m != scratch) {
        std::memcpy(Cache[CacheCount].key, key, sizeof key);
        ++CacheCount;
    }
    return *m;
}

}  // namespace

// Averages the directions of the single steps, not the line from first to last point: (0,0),
// (1,0), (2,1) has steps of 0 and 45 degrees and gives 22.5.
void Glyph_EdgeAngle(const int32_t (*points)[2], int32_t n, double* angle) {
    *angle = 0;
    if (points == nullptr || n < 2) {
        return;
    }
    double sum = 0;
    for (int32_t i = 1; i < n; ++i) {
        sum += std::atan2(double(points[i][1] - points[i - 1][1]), double(points[i][0] - points[i - 1][0]));
    }
    double mean = sum / (n - 1) * 180.0 / M_PI;
    if (mean > 180) {
        mean -= 360;
    }
    *angle = mean;
}

int32_t Glyph_Score(const uint8_t* image, int32_t rowWords, int32_t imageHeight, int32_t x0, int32_t y0,
                    int32_t x1, int32_t y1, int32_t index, int32_t allowance, bool emptyCache) {
    // Done before the arguments are checked, so a call that is turned down empties the cache too.
    if (emptyCache) {
        CacheCount = 0;
    }
    if (image == nullptr || index < 0 || index >= CharTemplateTable.count || x1 <= x0 || y1 <= y0 ||
        rowWords < 0) {
        return 0;
    }
    const CharTemplate& t = CharTemplateTable.templates[index];
    // A row has rowWords + 1 words of 32 pixels, so rowWords = 1 means 8 bytes and 64 pixels.
    Frame f{image, 4 * (rowWords + 1), 32 * (rowWords + 1), imageHeight, x0, y0, x1, y1, x1 - x0, y1 - y0, 1,
            1};
    f.sx = std::max(f.w / 32, 1);
    f.sy = std::max(f.h / 32, 1);
    const double aspect = double(f.w) / double(f.h);
    if (t.aspect[1] == 0 || t.aspect[3] == 0 || aspect < double(t.aspect[0]) / t.aspect[1] ||
        aspect > double(t.aspect[2]) / t.aspect[3]) {
        return 0;
    }
    const int32_t strokes = std::clamp(t.strokeCount, 0, kCharStrokes);
    // A template without strokes is judged by its aspect alone.
    if (strokes == 0) {
        return 100;
    }
    int32_t weight = 0;
    for (int32_t i = 0; i < strokes; ++i) {
        weight += t.strokes[i].importance == kOptional ? 1 : 2;
    }
    // Penalties are spread by weight. Five normal strokes weigh 10, which makes the unit 300 / 10
    // / 4 = 7 and a missing normal stroke cost 20. With few strokes the unit is held at 10.
    const int32_t unit = std::min(300 / weight / 4, 10);
    int32_t loss = 0;
    Earlier earlier;
    // One scratch measure per stroke, because the list of earlier strokes keeps pointers to them
    // until the template is done.
    static Measure scratch[kCharStrokes];
    for (int32_t i = 0; i < strokes; ++i) {
        const CharStroke& s = t.strokes[i];
        const Measure& m = MeasureStroke(f, s, earlier, &scratch[i]);
        if (!m.found) {
            if (s.importance == kRequired) {
                return 0;
            }
            loss += s.importance == kOptional ? unit : 200 / weight;
            continue;
        }
        int32_t left, right, top, bottom;
        Extent(m.rows, m.rowCount, s.horizontalMode, f.sx, m.startX, &left, &right);
        Extent(m.columns, m.columnCount, s.verticalMode, f.sy, m.startY, &top, &bottom);
        // Missing rows or columns do not set off by themselves; they add to the cost only if
        // another test on the stroke fails.
        int32_t defects = (m.rowCount == 0 ? 2 : 0) + (m.columnCount == 0 ? 2 : 0);
        bool off = false;
        if (right - left < s.minWidth * f.w / 16) {
            defects += 2;
            off = true;
        }
        if (bottom - top < s.minHeight * f.h / 16) {
            defects += 2;
            off = true;
        }
        const int32_t cx = (left + right) / 2 - x0;
        const int32_t cy = (top + bottom) / 2 - y0;
        const uint8_t* cz = s.centreZone;
        if (cx < cz[0] * f.w / 16 || cx >= cz[1] * f.w / 16 || cy < cz[2] * f.h / 16 ||
            cy >= cz[3] * f.h / 16) {
            defects += 2;
            off = true;
        }
        for (int side = 0; side < 4; ++side) {
            const EdgeRule& rule = s.edges[side];
            const bool columns = side == kTop || side == kBottom;
            const ScanLine* lines = columns ? m.columns : m.rows;
            const int32_t n = columns ? m.columnCount : m.rowCount;
            const bool high = side == kBottom || side == kRight;
            int32_t points[kMaxLines][2];
            int32_t closed = 0, open = 0;
            int64_t openSum = 0;
            for (int32_t k = 0; k < n; ++k) {
                // Low is one step outside the run on each line alike, which shifts the edge but
                // does not change its direction.
                const int32_t edge = high ? lines[k].high : lines[k].low;
                points[k][0] = columns ? lines[k].line : edge;
                points[k][1] = columns ? edge : lines[k].line;
                if (high ? lines[k].highClosed : lines[k].lowClosed) {
                    ++closed;
                } else {
                    ++open;
                    openSum += lines[k].line - (columns ? x0 : y0);
                }
            }
            if (rule.direction >= 1 && rule.direction <= 4) {
                // With fewer than two lines the angle stays 0, which passes as straight for a top
                // or bottom edge and fails for a left or right one.
                double angle = 0;
                Glyph_EdgeAngle(points, n, &angle);
                if (!DirectionFits(side, rule.direction, angle)) {
                    ++defects;
                    off = true;
                }
            }
            // Without lines this is 0, which passes only where the rule allows 0 percent.
            const int32_t percent = n > 0 ? closed * 100 / n : 0;
            if (percent < rule.closed[0] || percent > rule.closed[1]) {
                ++defects;
                off = true;
            } else {
                loss += PreferencePenalty(percent, rule.closed[0], rule.closed[1], rule.closedPreferred[0],
                                          rule.closedPreferred[1], unit);
            }
            const int32_t span = columns ? f.w : f.h;
            // A side without open lines gets position 0, so a rule meant to accept a fully closed
            // side needs an allowed range that begins at 0.
            const int32_t position = open > 0 ? int32_t(openSum / open) : 0;
            const int32_t a0 = rule.open[0] * span / 16, a1 = rule.open[1] * span / 16;
            if (position < a0 || position > a1) {
                ++defects;
                off = true;
            } else {
                loss += PreferencePenalty(position, a0, a1, rule.openPreferred[0] * span / 16,
                                          rule.openPreferred[1] * span / 16, unit);
            }
        }
        // A stroke that repeats an earlier one's runs has found the same shape again. Each equal
        // line costs 50, so two of them use up the whole score.
        for (int32_t e = 0; e < earlier.count; ++e) {
            const Measure& o = *earlier.measures[e];
            if (o.rowCount != m.rowCount || o.columnCount != m.columnCount) {
                continue;
            }
            for (int32_t k = 0; k < m.rowCount; ++k) {
                const ScanLine &a = m.rows[k], &b = o.rows[k];
                if (a.low == b.low && a.high == b.high && a.line == b.line) {
                    loss += 50;
                    off = true;
                }
            }
            for (int32_t k = 0; k < m.columnCount; ++k) {
                const ScanLine &a = m.columns[k], &b = o.columns[k];
                if (a.low == b.low && a.high == b.high && a.line == b.line) {
                    loss += 50;
                    off = true;
                }
            }
        }
        if (off) {
            // Counts at most three defects: at weight 10 a stroke loses up to 30 here, besides the
            // preference penalties.
            loss += std::min(defects, 3) * 100 / weight;
        }
        earlier.measures[earlier.count++] = &m;
        // The allowance works as the lowest score of interest: with 60, scoring stops once the
        // loss passes 40. The value returned is then partial and can be negative.
        if (loss > 100 - allowance) {
            return 100 - loss;
        }
    }
    return 100 - loss;
}

int32_t CharTemplate_BestMatch(const uint8_t* image, int32_t rowWords, int32_t imageHeight, int32_t x0,
                               int32_t y0, int32_t x1, int32_t y1, uint8_t* result, bool preferredFirst,
                               bool onlyX) {
    if (result != nullptr) {
        result[0] = 0;
        result[1] = 0;
    }
    int32_t best = 0;
    int32_t kept = -1;
    bool first = true;
    // Pass 0 tries the preferred templates and pass 1 the others. Without preferredFirst pass 0 is
    // left out, and the preferred templates are not tried.
    for (int pass = preferredFirst ? 0 : 1; pass < 2; ++pass) {
        for (int32_t i = 0; i < CharTemplateTable.count; ++i) {
            const CharTemplate& t = CharTemplateTable.templates[i];
            if (t.preferred != (pass == 0) || (onlyX && t.code != 'x')) {
                continue;
            }
            const int32_t s = Glyph_Score(image, rowWords, imageHeight, x0, y0, x1, y1, i, 0, first);
            // The first template scored empties the cache for this rectangle; those after it, in
            // both passes, share its measures.
            first = false;
            const CharTemplate* k = kept >= 0 ? &CharTemplateTable.templates[kept] : nullptr;
            // A score must be above 0 to be kept at all. On a tie more strokes or a higher
            // priority is enough, so the order in the table can decide.
            if (s > best ||
                (k != nullptr && s == best && (t.strokeCount > k->strokeCount || t.priority > k->priority))) {
                best = s;
                kept = i;
                if (result != nullptr) {
                    result[0] = t.code;
                }
            }
        }
        // Only a full 100 skips the second pass; otherwise the best so far carries over and the
        // other templates have to beat it or win the tie.
        if (pass == 0 && best > 99) {
            break;
        }
    }
    return best;
}
