#include "recognition/staves/lost_stave_lines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "foundation/bit_count_clones.h"
#include "recognition/staves/stave_finding.h"
#include "score/staves/stave_records.h"

namespace {

constexpr int kLines = 5;
constexpr double kGapAgreement = 0.1;  // every ordinary stave's gap within this share of the middle one
constexpr double kLineCoverage = 0.9;  // a stave line runs (nearly) the whole stave
constexpr double kBarLineInk = 0.9;    // the end bar line inks this share of the rows from top to bottom
constexpr double kBarLineLead = 0.1;   // and inks the chosen fit this much more than any other
constexpr double kLostLineInk = 0.2;   // a lost line keeps ink in this share of its columns at least

struct Bits {
    const uint8_t* pixels;
    int64_t rowBytes;
    int32_t width, height;
    bool Ink(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               (pixels[int64_t{y} * rowBytes + x / 8] >> (x % 8) & 1) != 0;
    }
    // The run of ink down column x through row y, or through the first ink of the kBridged rows below it,
    // gaps of kBridged rows in it bridged (a thin line thresholded breaks); false when there is no ink.
    bool BridgedRun(int32_t x, int32_t y, int32_t* top, int32_t* bottom) const {
        constexpr int32_t kBridged = 2;
        int32_t from = y;
        while (from < y + kBridged && !Ink(x, from)) {
            ++from;
        }
        if (!Ink(x, from)) {
            return false;
        }
        // The last ink of the run from `from` going by, over gaps of kBridged rows at most.
        const auto reach = [&](int32_t by) {
            int32_t last = from;
            for (int32_t at = from + by; at >= 0 && at < height && std::abs(at - last) <= kBridged + 1;
                 at += by) {
                last = Ink(x, at) ? at : last;
            }
            return last;
        };
        *top = reach(-1);
        *bottom = reach(1);
        return true;
    }
    // Whether at least share of columns a to b are inked within a row of y, so that a line that wanders by
    // a row still counts. The search asks this of every row of the page, so the three rows are taken a
    // word at a time and their inked columns counted.
    bool RowCovers(int32_t y, int32_t a, int32_t b, double share) const {
        if (b <= a) {
            return false;
        }
        const int32_t allowed = int32_t(std::floor((1 - share) * (b - a) + 1e-9));
        const int64_t missed = int64_t{b} - a - InkedColumns(y, a, b);
        return missed <= allowed;
    }
    // The columns from a to b (not b) inked in row y - 1, y or y + 1; columns off the page hold no ink.
    TESSARELLE_COUNTS_BITS int64_t InkedColumns(int32_t y, int32_t a, int32_t b) const {
        const int32_t lo = std::max<int32_t>(a, 0), hi = std::min<int32_t>(b, width);
        if (lo >= hi) {
            return 0;
        }
        const uint8_t* rows[3] = {};
        int used = 0;
        for (int32_t r = y - 1; r <= y + 1; ++r) {
            if (r >= 0 && r < height) {
                rows[used++] = pixels + int64_t{r} * rowBytes;
            }
        }
        if (used == 0) {
            return 0;
        }
        // Bit x % 8 of byte x / 8 is column x.
        const auto byteAt = [&](int64_t i) {
            uint8_t v = 0;
            for (int k = 0; k < used; ++k) {
                v |= rows[k][i];
            }
            return v;
        };
        const auto wordAt = [&](int64_t i) {
            uint64_t v = 0;
            for (int k = 0; k < used; ++k) {
                uint64_t w = 0;
                std::memcpy(&w, rows[k] + i, sizeof w);
                v |= w;
            }
            return v;
        };
        const int64_t first = lo / 8, last = (hi - 1) / 8;
        int64_t inked = 0;
        if (first == last) {
            const unsigned mask = (0xFFu << (lo % 8)) & (0xFFu >> (7 - (hi - 1) % 8));
            return std::popcount(unsigned(byteAt(first)) & mask);
        }
        inked += std::popcount(unsigned(byteAt(first)) & (0xFFu << (lo % 8)));
        int64_t i = first + 1;
        for (; i + 8 <= last; i += 8) {
            inked += std::popcount(wordAt(i));
        }
        for (; i < last; ++i) {
            inked += std::popcount(unsigned(byteAt(i)));
        }
        inked += std::popcount(unsigned(byteAt(last)) & (0xFFu >> (7 - (hi - 1) % 8)));
        return inked;
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Ordinary(const StaveRecord& s) {
    return s.kind == kStaveOrdinary && s.lines == kLines && s.linkA == -1 && s.bottomY > s.topY;
}

// What the search may have left of a five-line stave: a record of two or three lines, or of four where
// fourLines (the search takes four lines for tablature).
bool Partial(const StaveRecord& s, bool fourLines) {
    return (s.kind == kStaveFewLines || (fourLines && s.lines == kLines - 1)) && s.lines >= 2 &&
           s.lines < kLines && s.linkA == -1 && s.bottomY > s.topY;
}

// The rows of a record's lines, evenly spaced from its top line to its bottom one.
double LineRow(const StaveRecord& s, int line) {
    return s.lines > 1 ? s.topY + line * (s.bottomY - s.topY) / double(s.lines - 1) : s.topY;
}

struct Fit {
    double top = 0;
    int matched = 0;
};

// The five-line fits of gap g that keep every line of the cluster, with at least three and at most
// four lines found (a stave with all five was the search's to find).
std::vector<Fit> FitsOf(const std::vector<double>& cluster, double g) {
    const double tolerance = std::max(1.5, g / 5);
    std::vector<Fit> fits;
    for (double c : cluster) {
        for (int k = 0; k < kLines; ++k) {
            const double top = c - k * g;
            int matched = 0;
            for (int j = 0; j < kLines; ++j) {
                const double at = top + j * g;
                matched += std::any_of(cluster.begin(), cluster.end(),
                                       [&](double y) { return std::fabs(y - at) <= tolerance; })
                               ? 1
                               : 0;
            }
            const bool all = std::all_of(cluster.begin(), cluster.end(), [&](double y) {
                const double j = std::round((y - top) / g);
                return j >= 0 && j < kLines && std::fabs(y - (top + j * g)) <= tolerance;
            });
            const bool known = std::any_of(fits.begin(), fits.end(),
                                           [&](const Fit& f) { return std::fabs(f.top - top) <= tolerance; });
            if (all && matched >= 3 && matched < kLines && !known) {
                fits.push_back({top, matched});
            }
        }
    }
    return fits;
}

// The most inked share of the rows from top to bottom line over the last columns of the stave: its
// closing bar line runs from the top line to the bottom line and no further.
double BarLineInk(const Bits& bits, double top, double g, int32_t right) {
    const int32_t y0 = int32_t(std::lround(top));
    const int32_t y1 = int32_t(std::lround(top + (kLines - 1) * g));
    double best = 0;
    for (int32_t x = right - int32_t(std::ceil(g)); x <= right; ++x) {
        int32_t inked = 0;
        for (int32_t y = y0; y <= y1; ++y) {
            inked += bits.Ink(x, y) ? 1 : 0;
        }
        best = std::max(best, double(inked) / (y1 - y0 + 1));
    }
    return best;
}

// Where the bar lines do not tell the fits apart (those of a system run on from stave to stave), the
// fit whose lost lines the picture kept most of: a thin line that breaks up keeps some of its ink, where
// the wrong fit's line lies on the paper between staves. Its least kept line must cover kLostLineInk of
// the columns from a to b, and twice what any other fit's does; fits.size() when none does.
size_t FitByLostLines(const Bits& bits, const std::vector<Fit>& fits, const std::vector<double>& cluster,
                      double g, int32_t a, int32_t b) {
    const double tolerance = std::max(1.5, g / 5);
    std::vector<double> kept;
    for (const Fit& f : fits) {
        double least = 1;
        for (int j = 0; j < kLines; ++j) {
            const double at = f.top + j * g;
            if (std::none_of(cluster.begin(), cluster.end(),
                             [&](double y) { return std::fabs(y - at) <= tolerance; })) {
                const int64_t inked = bits.InkedColumns(int32_t(std::lround(at)), a, b);
                least = std::min(least, double(inked) / std::max(1, b - a));
            }
        }
        kept.push_back(least);
    }
    const size_t best = size_t(std::max_element(kept.begin(), kept.end()) - kept.begin());
    for (size_t k = 0; k < kept.size(); ++k) {
        if (k != best && kept[best] < 2 * kept[k]) {
            return fits.size();
        }
    }
    return kept[best] >= kLostLineInk ? best : fits.size();
}

struct Entry {
    StaveRecord record;
    int32_t from;      // the old index whose line shapes it keeps; -1 for a rebuilt stave
    int32_t tiltFrom;  // for a rebuilt stave, the old record whose top line's slope its lines take; -1 flat
};

// How far a record's top line lies below its row at column `from` at column x, from its line shapes (its
// own ends where x lies beyond them).
int32_t TiltAt(const int16_t (*shapes)[kLineShapeColumns], const StaveRecord& r, int32_t from, int32_t x) {
    return shapes[0][Stave_ShapeColumn(r.leftX, r.rightX, x)] -
           shapes[0][Stave_ShapeColumn(r.leftX, r.rightX, from)];
}

// Where the bar lines run on from stave to stave (a system's) and the lost line left no ink, the fit
// whose top or bottom line an end of the bar line stops at: a system's bar line runs from its first
// stave's top line to its last stave's bottom line, so that on a stave that lost its top line the bar line
// stops a gap above the other fit's top, and it runs on past that fit's bottom to the next stave. The bar
// line is the column of the last gap's width whose run of ink through the cluster is longest, gaps of two
// pixels in it bridged (a thin line thresholded breaks); fits.size() when no fit or more than one fits.
size_t FitByBarLineEnds(const Bits& bits, const std::vector<Fit>& fits, const std::vector<double>& cluster,
                        double g, int32_t right) {
    const int32_t middle = int32_t(std::lround((cluster.front() + cluster.back()) / 2));
    int32_t bestTop = 0, bestBottom = -1;
    for (int32_t x = right - int32_t(std::ceil(g)); x <= right; ++x) {
        int32_t top = 0, bottom = 0;
        if (!bits.BridgedRun(x, middle, &top, &bottom)) {
            continue;
        }
        if (bottom - top > bestBottom - bestTop) {
            bestTop = top;
            bestBottom = bottom;
        }
    }
    if (bestBottom < bestTop) {
        return fits.size();
    }
    const double tolerance = std::max(2.0, g / 5);
    size_t chosen = fits.size();
    for (size_t k = 0; k < fits.size(); ++k) {
        const double top = fits[k].top, bottom = top + (kLines - 1) * g;
        const bool stops =
            std::fabs(bestTop - top) <= tolerance || std::fabs(bestBottom - bottom) <= tolerance;
        if (stops && chosen < fits.size()) {
            return fits.size();
        }
        chosen = stops ? k : chosen;
    }
    return chosen;
}

// Where neither end of the stave says which fit it is (a system that ends with the time signature of the
// next, a first bar line inside the clef's ink), the bar lines along it: a column whose run of ink from
// the lines' middle, gaps of two pixels in it bridged, stops at one fit's top and bottom lines (within an
// eighth of a gap, or two pixels) is a bar line (or a signature's digit) of that fit, the columns of one
// run side by side counted once. The fit that at least two meet, three times as many as meet any other (a
// stem may stop at a line too), is the stave; fits.size() when none is. at(x) gives the rows fits' tops and
// the lines' middle move by at column x.
template <typename TiltFn>
size_t FitByBarLines(const Bits& bits, const std::vector<Fit>& fits, double middle, double g, int32_t a,
                     int32_t b, TiltFn at) {
    constexpr int kBarLinesLead = 3;
    const double tolerance = std::max(2.0, g / 8);
    std::vector<int> votes(fits.size(), 0);
    size_t previous = fits.size();
    for (int32_t x = std::max(a, 0); x < std::min(b, bits.width); ++x) {
        const int32_t shift = at(x);
        size_t met = fits.size();
        int32_t top = 0, bottom = 0;
        if (bits.BridgedRun(x, int32_t(std::lround(middle)) + shift, &top, &bottom)) {
            for (size_t k = 0; k < fits.size(); ++k) {
                const double fitTop = fits[k].top + shift, fitBottom = fitTop + (kLines - 1) * g;
                if (std::fabs(top - fitTop) <= tolerance && std::fabs(bottom - fitBottom) <= tolerance) {
                    met = k;
                }
            }
        }
        if (met < fits.size() && met != previous) {
            ++votes[met];
        }
        previous = met;
    }
    const size_t best = size_t(std::max_element(votes.begin(), votes.end()) - votes.begin());
    for (size_t k = 0; k < votes.size(); ++k) {
        if (k != best && votes[best] < kBarLinesLead * votes[k]) {
            return fits.size();
        }
    }
    return votes[best] >= 2 ? best : fits.size();
}

// A window a gap wide on the rows of a stave's lines: it holds where `need` of the lines ink three quarters
// of its columns at least. A bracket or a bar line beside the stave inks too few, and the words left of it
// lie past a stretch of paper.
struct LineWindow {
    const Bits& bits;
    std::vector<double> rows;
    size_t need;
    int32_t w;

    LineWindow(const Bits& b, std::vector<double> lineRows, size_t needed, double g)
        : bits(b), rows(std::move(lineRows)), need(needed), w(std::max(4, int32_t(std::ceil(g)))) {}
    int32_t Step() const { return std::max(1, w / 4); }
    bool Holds(int32_t a) const {
        size_t lines = 0;
        for (double c : rows) {
            lines += bits.InkedColumns(int32_t(std::lround(c)), a, a + w) * 4 >= int64_t{w} * 3 ? 1 : 0;
        }
        return lines >= need;
    }
    // From window x, the last window going out (-1 left, +1 right) while the next one holds, a quarter
    // window at a time and then a column; x stays within lo..hi.
    int32_t WalkOut(int32_t x, int32_t out, int32_t lo, int32_t hi) const {
        for (const int32_t by : {Step(), 1}) {
            while (x + out * by >= lo && x + out * by <= hi && Holds(x + out * by)) {
                x += out * by;
            }
        }
        return x;
    }
};

// The ends of a stave rebuilt from its lines alone, none of its lines a record of the search's: the median
// ends of the page's records are another system's (the first system is set in for its part names), so
// they are walked in or out to where the cluster's lines end, where the window holds for all but one of
// them. The walk goes out from each end while the window beyond holds, and in, two thirds of the stave's
// length at most (a short last system's staves are looked for over the first third), while it does not;
// an end whose window never holds stays where it was.
void LineEnds(const Bits& bits, const std::vector<double>& cluster, double g, int32_t* left, int32_t* right) {
    const LineWindow window(bits, cluster, std::max<size_t>(2, cluster.size() - 1), g);
    const int32_t w = window.w, step = window.Step();
    const int32_t reach = (*right - *left) * 2 / 3;
    // The window's first column: at the left end it starts there, at the right end it ends there.
    const auto walk = [&](int32_t from, int32_t out) {
        int32_t x = from;
        for (int32_t moved = 0; !window.Holds(x) && moved < reach; moved += step) {
            x -= out * step;
        }
        if (!window.Holds(x)) {
            return from;
        }
        return window.WalkOut(x, out, -w, bits.width);
    };
    // The last window that holds has a quarter of its columns past the line's end.
    const int32_t a = walk(*left, -1), b = walk(*right - w, 1);
    *left = a == *left ? a : a + w / 4;
    *right = b == *right - w ? *right : b + w - w / 4;
}

}  // namespace

int32_t Staves_RestoreLostLines(StaveRecord* staves, int32_t count, int32_t capacity, PageBuffer* buffer,
                                const uint8_t* pixels, int64_t rowBytes, int32_t width, int32_t height) {
    if (staves == nullptr || buffer == nullptr || pixels == nullptr || count <= 0 || rowBytes <= 0 ||
        width <= 0 || height <= 0 || count > capacity || capacity > kPageMaxStaves) {
        return count;
    }
    const bool fourLines =
        std::none_of(staves, staves + count, [](const StaveRecord& s) { return s.lines == kLines + 1; });
    std::vector<double> gaps, lefts, rights, thicknesses;
    const auto measure = [&](auto takes) {
        gaps.clear();
        lefts.clear();
        rights.clear();
        thicknesses.clear();
        for (int32_t i = 0; i < count; ++i) {
            const StaveRecord& s = staves[i];
            if (takes(s)) {
                gaps.push_back((s.bottomY - s.topY) / double(s.lines - 1));
                lefts.push_back(s.leftX);
                rights.push_back(s.rightX);
                thicknesses.push_back(s.valueB);
            }
        }
    };
    measure(Ordinary);
    // One whole stave gives the gap with a record that lost lines and agrees with it. A page of one stave,
    // whole or not, gives the gap of that record alone; the lost lines of a stave must then show on the
    // picture (a bar line running over them, or ink kept of them), as those of a stave of fewer lines drawn
    // so do not.
    if (gaps.size() < 2) {
        measure([fourLines](const StaveRecord& s) { return Ordinary(s) || Partial(s, fourLines); });
    }
    if (gaps.empty()) {
        return count;
    }
    const bool lone = gaps.size() == 1;
    const double g = Median(gaps);
    if (g < 3 || std::any_of(gaps.begin(), gaps.end(),
                             [&](double v) { return std::fabs(v - g) > kGapAgreement * g; })) {
        return count;  // staves of several sizes: a gap to fit to is not known
    }
    const Bits bits{pixels, rowBytes, width, height};
    const int32_t left = int32_t(Median(lefts)), right = int32_t(Median(rights));
    const int32_t inset = int32_t(std::ceil(g));  // clear of brackets and the bar lines at the ends

    // Rows of long lines outside every whole stave of four lines or more, as centres of runs of rows.
    std::vector<double> centres;
    for (int32_t y = 0, first = -1; y <= height; ++y) {
        // The cheap test first: rows within a stave are not looked at.
        bool line = y < height;
        for (int32_t i = 0; i < count && line; ++i) {
            const StaveRecord& s = staves[i];
            line = s.lines < 4 || Partial(s, fourLines) || y < s.topY - g / 2 || y > s.bottomY + g / 2;
        }
        // A short last system's lines run from the same left end over a third of the length at least.
        line = line && (bits.RowCovers(y, left + inset, right - inset, kLineCoverage) ||
                        bits.RowCovers(y, left + inset, left + (right - left) / 3, kLineCoverage));
        if (line && first < 0) {
            first = y;
        } else if (!line && first >= 0) {
            centres.push_back((first + y - 1) / 2.0);
            first = -1;
        }
    }

    // The lines the search found of a stave that lost some are lines, though the picture may have kept too
    // little of them to cover the row.
    for (int32_t i = 0; i < count; ++i) {
        const StaveRecord& s = staves[i];
        if (!Partial(s, fourLines) && !(s.kind == kStaveFewLines && s.lines == 1)) {
            continue;
        }
        for (int line = 0; line < s.lines; ++line) {
            const double c = LineRow(s, line);
            if (std::none_of(centres.begin(), centres.end(),
                             [c](double v) { return std::fabs(v - c) <= 2; })) {
                centres.push_back(c);
            }
        }
    }
    std::sort(centres.begin(), centres.end());

    std::vector<Entry> entries;
    std::vector<bool> replaced(size_t(count), false);
    std::vector<Entry> rebuilt;
    for (size_t a = 0; a < centres.size();) {
        size_t b = a + 1;
        // Lines of one stave lie at most three gaps apart (two lost between them).
        while (b < centres.size() && centres[b] - centres[b - 1] <= 3.5 * g) {
            ++b;
        }
        const std::vector<double> cluster(centres.begin() + std::ptrdiff_t(a),
                                          centres.begin() + std::ptrdiff_t(b));
        a = b;
        std::vector<Fit> fits = FitsOf(cluster, g);
        if (fits.empty()) {
            continue;
        }
        // The few-line records on the cluster's lines give the stave's ends.
        const double lo = cluster.front() - g / 2, hi = cluster.back() + g / 2;
        StaveRecord made{};
        made.leftX = int16_t(left);
        made.rightX = int16_t(right);
        made.valueB = int16_t(Median(thicknesses));
        made.system = -1;
        std::vector<int32_t> covered;
        for (int32_t i = 0; i < count; ++i) {
            const StaveRecord& s = staves[i];
            if ((s.kind == kStaveFewLines || Partial(s, fourLines)) && s.bottomY >= lo && s.topY <= hi) {
                covered.push_back(i);
            }
        }
        const int most = std::max_element(fits.begin(), fits.end(), [](const Fit& x, const Fit& y) {
                             return x.matched < y.matched;
                         })->matched;
        fits.erase(std::remove_if(fits.begin(), fits.end(), [&](const Fit& f) { return f.matched < most; }),
                   fits.end());
        int32_t end = right;
        // A page turned level may keep a slope of a few pixels over its width: the records lying on the
        // stave give it, so that its lines and its bar line's ends are looked for where they lie.
        int32_t tiltFrom = -1;
        if (!covered.empty()) {
            made.leftX = staves[covered.front()].leftX;
            made.rightX = staves[covered.front()].rightX;
            for (int32_t i : covered) {
                made.leftX = std::min(made.leftX, staves[i].leftX);
                made.rightX = std::max(made.rightX, staves[i].rightX);
            }
            made.valueB = staves[covered.front()].valueB;
            made.system = staves[covered.front()].system;
            end = made.rightX;
            for (int32_t i : covered) {
                if (buffer->sampled[i] != 0 &&
                    (tiltFrom < 0 ||
                     staves[i].rightX - staves[i].leftX > staves[tiltFrom].rightX - staves[tiltFrom].leftX)) {
                    tiltFrom = i;
                }
            }
        } else {
            int32_t a = left, b = right;
            LineEnds(bits, cluster, g, &a, &b);
            made.leftX = int16_t(a);
            made.rightX = int16_t(b);
            end = b;
        }
        // The rows of the lines found over the page lie where a sloping line runs at mid length; the
        // fits are put where that record's lines lie at its left end, where a record's rows are counted.
        const double middleBelowTop = (cluster.front() + cluster.back()) / 2 - fits.front().top;
        if (tiltFrom >= 0) {
            const double at = staves[tiltFrom].topY;
            for (Fit& f : fits) {
                f.top = at - std::round((at - f.top) / g) * g;
            }
        }
        const double middle = fits.front().top + middleBelowTop;
        // The rows the stave's lines move by at column x, from its left end.
        const auto tiltAt = [&](int32_t x) {
            return tiltFrom >= 0 ? TiltAt(buffer->lineShapes[tiltFrom], staves[tiltFrom], made.leftX, x) : 0;
        };
        const int32_t endTilt = tiltAt(end);
        std::vector<Fit> atEnd = fits;
        std::vector<double> clusterAtEnd = cluster;
        for (Fit& f : atEnd) {
            f.top += endTilt;
        }
        for (double& c : clusterAtEnd) {
            c += endTilt;
        }
        size_t chosen = 0;
        if (fits.size() > 1 || lone) {
            std::vector<double> ink;
            for (const Fit& f : atEnd) {
                ink.push_back(BarLineInk(bits, f.top, g, end));
            }
            chosen = size_t(std::max_element(ink.begin(), ink.end()) - ink.begin());
            bool clear = ink[chosen] >= kBarLineInk;
            for (size_t k = 0; k < ink.size(); ++k) {
                clear = clear && (k == chosen || ink[chosen] - ink[k] >= kBarLineLead);
            }
            if (!clear) {
                chosen = FitByLostLines(bits, fits, cluster, g, made.leftX + inset, made.rightX - inset);
                clear = chosen < fits.size();
            }
            if (!clear && !lone) {
                chosen = FitByBarLineEnds(bits, atEnd, clusterAtEnd, g, end);
                clear = chosen < fits.size();
            }
            if (!clear) {
                chosen = FitByBarLines(bits, fits, middle, g, made.leftX + inset, made.rightX, tiltAt);
                clear = chosen < fits.size();
            }
            if (!clear) {
                continue;
            }
        }
        const double top = fits[chosen].top;
        // A record reaching outside the rebuilt stave is some other stave's: leave the cluster alone.
        bool outside = false;
        for (int32_t i : covered) {
            outside =
                outside || staves[i].topY < top - g / 2 || staves[i].bottomY > top + (kLines - 1) * g + g / 2;
        }
        if (outside) {
            continue;
        }
        made.topY = int16_t(std::lround(top));
        made.bottomY = int16_t(std::lround(top + (kLines - 1) * g));
        made.lines = kLines;
        made.kind = kStaveOrdinary;
        made.linkA = -1;
        made.linkB = -1;
        for (int32_t i : covered) {
            replaced[size_t(i)] = true;
        }
        rebuilt.push_back({made, -1, tiltFrom});
    }
    if (rebuilt.empty()) {
        return count;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!replaced[size_t(i)]) {
            entries.push_back({staves[i], i, -1});
        }
    }
    entries.insert(entries.end(), rebuilt.begin(), rebuilt.end());
    if (int32_t(entries.size()) > capacity) {
        return count;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& x, const Entry& y) { return x.record.topY < y.record.topY; });

    // Line shapes move with their records; a rebuilt stave's lines lie at the gap, flat or with the slope
    // of the record it took it from.
    const std::vector<StaveRecord> old(staves, staves + count);
    std::vector<int16_t> shapes(size_t(count) * kLineShapeLines * kLineShapeColumns);
    std::memcpy(shapes.data(), buffer->lineShapes, shapes.size() * sizeof(int16_t));
    const std::vector<uint8_t> sampled(buffer->sampled, buffer->sampled + count);
    const std::vector<uint8_t> second(buffer->second, buffer->second + count);
    int16_t indexInSystem = 0;
    for (size_t m = 0; m < entries.size(); ++m) {
        StaveRecord& r = staves[m];
        r = entries[m].record;
        if (r.system < 0) {
            r.system = m > 0 ? staves[m - 1].system : 0;
        }
        indexInSystem = m > 0 && r.system == staves[m - 1].system ? int16_t(indexInSystem + 1) : int16_t(1);
        r.indexInSystem = indexInSystem;
        const int32_t from = entries[m].from;
        if (from >= 0) {
            std::memcpy(buffer->lineShapes[m],
                        shapes.data() + size_t(from) * kLineShapeLines * kLineShapeColumns,
                        sizeof(buffer->lineShapes[m]));
            buffer->sampled[m] = sampled[size_t(from)];
            buffer->second[m] = second[size_t(from)];
            continue;
        }
        const int32_t tiltFrom = entries[m].tiltFrom;
        const auto* tiltShapes = reinterpret_cast<const int16_t(*)[kLineShapeColumns]>(
            shapes.data() + size_t(std::max(tiltFrom, 0)) * kLineShapeLines * kLineShapeColumns);
        const auto tilt = [&](int32_t x) {
            return tiltFrom >= 0 ? TiltAt(tiltShapes, old[size_t(tiltFrom)], r.leftX, x) : 0;
        };
        r.middleX = int16_t((int32_t{r.leftX} + r.rightX) / 2);
        r.middleY = int16_t(r.topY + tilt(r.middleX));
        r.rightY = int16_t(r.topY + tilt(r.rightX));
        const double gap = (r.bottomY - r.topY) / double(kLines - 1);
        for (int k = 0; k < kLineShapeColumns; ++k) {
            const int32_t lean = tilt(Stave_SampleX(r.leftX, r.rightX, k));
            for (int j = 0; j < kLineShapeLines; ++j) {
                buffer->lineShapes[m][j][k] = j < kLines ? int16_t(std::lround(j * gap) + lean) : 0;
            }
        }
        buffer->sampled[m] = 1;
        buffer->second[m] = 0;
    }
    return int32_t(entries.size());
}

void Staves_ExtendLeftEnds(StaveRecord* staves, int32_t count, PageBuffer* buffer, const uint8_t* pixels,
                           int64_t rowBytes, int32_t width, int32_t height) {
    if (staves == nullptr || buffer == nullptr || pixels == nullptr || count <= 0 || rowBytes <= 0 ||
        width <= 0 || height <= 0 || count > kPageMaxStaves) {
        return;
    }
    constexpr size_t kNeed = 3;
    constexpr int kReachGaps = 8;
    const Bits bits{pixels, rowBytes, width, height};
    for (int32_t i = 0; i < count; ++i) {
        StaveRecord& s = staves[i];
        if (s.kind != kStaveOrdinary || s.lines != kLines || s.bottomY <= s.topY || s.rightX <= s.leftX) {
            continue;
        }
        const double g = (s.bottomY - s.topY) / double(kLines - 1);
        std::vector<double> rows;
        for (int j = 0; j < kLines; ++j) {
            rows.push_back(s.topY + j * g);
        }
        const LineWindow window(bits, std::move(rows), kNeed, g);
        const int32_t w = window.w;
        const int32_t least = std::max<int32_t>(0, s.leftX - int32_t(std::lround(kReachGaps * g)));
        const int32_t x = window.WalkOut(s.leftX, -1, least, bits.width);
        // The last window that holds has a quarter of its columns past the lines' end. An end that the
        // lines run on past by less than a gap is where the search found it, give or take its own pixel.
        const int32_t left = x + w / 4;
        if (s.leftX - left < w) {
            continue;
        }
        if (buffer->sampled[i] != 0) {
            StaveSamples_MoveEnds(buffer->lineShapes[i], s.lines, s.leftX, s.rightX, left, s.rightX);
        }
        s.leftX = int16_t(left);
    }
}
