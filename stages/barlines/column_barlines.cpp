// The sweep crosses light stretches in half units and goes column by column only inside a candidate, so
// a stave costs a few samples a column. Columns the engine's description already occupies are passed
// over without disturbing the state, so a bar line drawn through a chord's extent is still seen whole.
#include "stages/barlines/column_barlines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assembly/description_walks.h"
#include "assembly/stave_group_lookups.h"
#include "recognition/reading/user_cancel.h"
#include "stages/engine_symbols.h"
#include "stages/symbol_arrays.h"

namespace {

// Mask flags: with the engine trusted its bar lines stay visible, so that a repeat it confirms is read
// whole; chord extents, heads and dynamics are passed over. Without it only dynamics are.
constexpr uint32_t kMaskTrusted = kWalkNoHeads | kWalkNoBarline | kWalkNoDynamics | kWalkNoChordExtents;
constexpr uint32_t kMaskUntrusted = kWalkNoDynamics;
constexpr int32_t kBarlineConfidence = 100;
constexpr int32_t kBarlineDoubt = -10;

enum State { kSearching, kLight, kFirstRun, kAfterOne, kSecondRun, kAfterTwo };

struct Sweep {
    const BitPage& page;
    int32_t rowBytes;
    const StaveRecord* staves;
    int32_t staveCount;
    int32_t stave;
    SymbolRecord* symbols;
    int32_t* count;
    int32_t staveInGroup;
    bool checkEngine;
    int32_t U, H;
    float X;
    double gap;
    int32_t xEnd;
    int state = kSearching;
    int32_t x0 = 0, Y = 0, Z = 0, S2 = 0, S2end = 0, counter = 0;
};

bool Ink(const BitPage& page, int32_t rowBytes, int32_t x, int32_t y) {
    return ((page.bits[int64_t(y) * rowBytes + x / 8] >> (x % 8)) & 1) != 0;
}

void Add(Sweep& s, int32_t kind, int32_t left, int32_t right) {
    Symbols_AddBarline(s.symbols, s.count, kind, left, right, s.staveInGroup, kBarlineConfidence,
                       kBarlineDoubt, s.gap * 0.5, s.staves, s.stave, 0);
}

bool OneLine(const StaveRecord& r) {
    return r.lines == 1;
}

// Whether the neighbouring stave in the table shares the system and has one line; the page's first and
// last staves have no neighbour on one side, which counts as another system.
bool OneLineNeighbour(const Sweep& s, int32_t other) {
    if (other < 0 || other >= s.staveCount) {
        return false;
    }
    return s.staves[other].system == s.staves[s.stave].system && OneLine(s.staves[other]);
}

// The band of column E, or false when it is too thin to sample.
bool Band(const Sweep& s, int32_t E, bool narrow, int32_t* top, int32_t* bottom) {
    const StaveRecord& r = s.staves[s.stave];
    double t, b;
    if (r.lines > 1) {
        t = r.topY + Stave_LineYRounded(s.staves, s.stave, 0, E);
        b = r.topY + Stave_LineYRounded(s.staves, s.stave, r.lines - 1, E);
    } else {
        const double L = r.topY + Stave_LineYRounded(s.staves, s.stave, 0, E);
        const bool before = OneLineNeighbour(s, s.stave - 1);
        const bool after = OneLineNeighbour(s, s.stave + 1);
        const double g = s.gap;
        if (narrow) {
            t = L - 0.75 * g, b = L + 0.75 * g;
        } else if (before && after) {
            t = L - 4 * g, b = L + 4 * g;
        } else if (before) {
            t = L - 4 * g, b = L;
        } else if (after) {
            t = L, b = L + 4 * g;
        } else {
            t = L - 1.5 * g, b = L + 1.5 * g;
        }
    }
    *top = std::clamp<int32_t>(static_cast<int32_t>(t), 0, s.page.height - 1);
    *bottom = std::clamp<int32_t>(static_cast<int32_t>(b), 0, s.page.height - 1);
    return *top + s.U <= *bottom - s.U;
}

int32_t Percent(const Sweep& s, int32_t E, int32_t top, int32_t bottom) {
    int32_t set = 0, samples = 0;
    for (int32_t y = top + s.U; y <= bottom - s.U; y += s.H) {
        ++samples;
        set += Ink(s.page, s.rowBytes, E, y) ? 1 : 0;
    }
    return samples > 0 ? set * 100 / samples : 0;
}

void OneRunEnds(Sweep& s, int32_t* E, bool secondTooWide) {
    if (!s.checkEngine) {
        const int32_t w1 = s.Z - s.Y;
        int32_t kind = 48;
        if (w1 > 4 * s.X) {
            kind = secondTooWide
                       ? BarlineKindBySpacing(*E, s.X, w1, *E - s.S2, s.staves, s.staveCount, s.stave)
                       : 54;
        }
        Add(s, kind, s.Y, s.Z);
    }
    *E = s.Z + s.H;
    s.state = kSearching;
}

// Whether the run of columns from left up to right is the stem of a chord the engine read. A stem across
// the stave beside a bar line darkens the columns as a second line would; with the engine trusted, the
// stem is its chord's and the bar line the description's own single one.
bool RunIsStem(const Sweep& s, int32_t left, int32_t right) {
    return s.checkEngine && EngineStemInRange(s.staves, s.staveCount, s.stave, left, right - 1);
}

void TwoRunsEnd(Sweep& s, int32_t E) {
    s.state = kSearching;
    if (s.checkEngine && !EngineBarlineInRange(s.staves, s.staveCount, s.stave, s.Y, E)) {
        return;
    }
    // A down stem just after a bar line.
    if (RunIsStem(s, s.S2, s.S2end)) {
        return;
    }
    const int32_t w1 = s.Z - s.Y;
    const int32_t w2 = s.S2end - s.S2;
    int32_t kind;
    if (w2 > 4 * s.X) {
        kind = w1 > 3 * s.X ? 52 : 51;
    } else {
        kind = w1 > 3 * s.X ? 50 : BarlineKindBySpacing(E, s.X, w1, w2, s.staves, s.staveCount, s.stave);
    }
    Add(s, kind, s.Y, s.S2end);
}

// One column through the state table; E may move on when a run ends.
void Step(Sweep& s, int32_t* E, int32_t p) {
    const int32_t e = *E;
    switch (s.state) {
        case kSearching:
            if (p < 55) {
                s.x0 = e, s.counter = 0, s.state = kLight;
            }
            break;
        case kLight:
            if (p >= 91) {
                if (e - s.x0 > s.U) {
                    s.Y = e, s.counter = 0, s.state = kFirstRun;
                } else {
                    s.state = kSearching;
                }
            } else if (p >= 56 && p <= 79) {
                if (s.counter++ >= 3) {
                    s.state = kSearching;
                }
            } else if (p < 36) {
                s.counter = 0;
            }
            break;
        case kFirstRun:
            if (p < 90) {
                if (e - s.Y < 10 * s.X) {
                    s.Z = e, s.counter = 0, s.state = kAfterOne;
                } else {
                    s.state = kSearching;  // a beam or a block of text
                }
            }
            break;
        case kAfterOne:
            if (p >= 90 && RunIsStem(s, s.Y, s.Z)) {
                // An up stem just before a bar line: the line starts here.
                s.Y = e, s.counter = 0, s.state = kFirstRun;
            } else if (p >= 90) {
                s.S2 = e, s.counter = 0, s.state = kSecondRun;
            } else if (p < 55) {
                if (e - s.Z > 4 * s.X || e >= s.xEnd - s.H) {
                    OneRunEnds(s, E, false);
                }
            } else if (s.counter++ >= 9) {
                OneRunEnds(s, E, false);
            }
            break;
        case kSecondRun:
            if (p < 90) {
                if (e - s.S2 < 8 * s.X) {
                    s.S2end = e, s.counter = 0, s.state = kAfterTwo;
                } else {
                    OneRunEnds(s, E, true);
                }
            }
            break;
        case kAfterTwo:
            if (p >= 90 && RunIsStem(s, e, e + static_cast<int32_t>(2 * s.X) + 1)) {
                // A down stem just after two lines (a chord's, set a space after a repeat's thick line) is
                // no third line: the two end before it.
                TwoRunsEnd(s, e);
            } else if (p >= 90) {
                s.state = kSearching;
                if (!s.checkEngine || EngineBarlineInRange(s.staves, s.staveCount, s.stave, s.Y, e)) {
                    Add(s, 52, s.Y, e);
                }
            } else if (e - s.S2end > 10 * s.X || e >= s.xEnd - s.H) {
                TwoRunsEnd(s, e);
            }
            break;
    }
}

// ---- Broken bar lines -----------------------------------------------------------------------------------
// Dotted and dashed bar lines (a dot in every space, or a dash across every line) and the short bar line
// over the two middle spaces leave too little ink in a column for the sweep above, and so a bar would be
// lost with its notes. They are read as single bar lines where the drawing leaves no doubt: a narrow
// group of columns, alone in the stave for most of a gap on either side, inked in every space (or in just
// the two middle ones, filled), and no more of it above or below the stave than a dash reaching past the
// outer line.

constexpr int kStaveSpaces = 4;
constexpr double kBrokenClear = 0.75;     // gaps either side free of ink in the stave's spaces
constexpr double kBrokenWidth = 0.45;     // the widest a dot or dash group may be, in gaps
constexpr double kBrokenSolid = 0.85;     // a space filled this much holds a solid line
constexpr double kBrokenBeyond = 0.4;     // how far past the outer lines a dash may reach, in gaps
constexpr double kBrokenLeastInk = 0.15;  // a dot or the two ends of dashes, in a space's rows
// Specks of dirt or noise that a scan leaves around such a line: their ink, in pixels for each pixel of the
// gap (6 at a gap of 20), is let pass where the line must stand alone. A dot or a stem holds far more.
constexpr double kBrokenSpecks = 0.34;

struct SpaceRows {
    int32_t top[kStaveSpaces];
    int32_t bottom[kStaveSpaces];  // inclusive; the rows of the lines themselves are left out
};

SpaceRows RowsOfSpaces(const StaveRecord* staves, int32_t stave, int32_t x, int32_t margin) {
    const StaveRecord& r = staves[stave];
    SpaceRows rows{};
    for (int j = 0; j < kStaveSpaces; ++j) {
        rows.top[j] = r.topY + Stave_LineYRounded(staves, stave, j, x) + margin;
        rows.bottom[j] = r.topY + Stave_LineYRounded(staves, stave, j + 1, x) - margin;
    }
    return rows;
}

int32_t InkInRows(const BitPage& page, int32_t rowBytes, int32_t x, int32_t y0, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, page.height - 1); ++y) {
        n += Ink(page, rowBytes, x, y) ? 1 : 0;
    }
    return n;
}

// Whether column x holds ink in space j (0 the top space).
bool SpaceInked(const BitPage& page, int32_t rowBytes, const SpaceRows& rows, int32_t x, int j) {
    return InkInRows(page, rowBytes, x, rows.top[j], rows.bottom[j]) > 0;
}

void FindBrokenBarlines(const Sweep& s) {
    const StaveRecord& r = s.staves[s.stave];
    const double g = s.gap;
    // A line thickness either side of a line keeps its rows out, whether its y names its middle or top row.
    const int32_t margin = std::max<int32_t>(1, r.valueB);
    const int32_t clear = static_cast<int32_t>(std::ceil(kBrokenClear * g));
    const int32_t widest = std::max<int32_t>(2, static_cast<int32_t>(kBrokenWidth * g));
    const int32_t beyond = static_cast<int32_t>(std::lround(kBrokenBeyond * g));
    const int32_t specks = static_cast<int32_t>(kBrokenSpecks * g);
    const int32_t from = std::max<int32_t>(r.leftX + clear, clear);
    const int32_t to = std::min<int32_t>(r.rightX - clear, s.page.width - 1 - clear);
    // Whether column x has ink in the two middle spaces, which every one of these bar lines crosses.
    auto middleInked = [&](int32_t x) {
        const SpaceRows rows = RowsOfSpaces(s.staves, s.stave, x, margin);
        return SpaceInked(s.page, s.rowBytes, rows, x, 1) && SpaceInked(s.page, s.rowBytes, rows, x, 2);
    };
    for (int32_t x = from; x < to; ++x) {
        if (!middleInked(x)) {
            continue;
        }
        int32_t end = x;
        while (end + 1 < to && middleInked(end + 1)) {
            ++end;
        }
        const int32_t left = x, right = end;
        x = end + clear;  // a group is judged once, and the next one lies at least a clear stretch away
        if (right - left + 1 > widest) {
            continue;
        }
        // Alone: no ink in any space beside the group, the group's edge columns aside, but for specks.
        int32_t beside = 0;
        for (int32_t c = left - clear; c <= right + clear && beside <= specks; ++c) {
            if (c >= left - 1 && c <= right + 1) {
                continue;
            }
            const SpaceRows rows = RowsOfSpaces(s.staves, s.stave, c, margin);
            for (int j = 0; j < kStaveSpaces; ++j) {
                beside += InkInRows(s.page, s.rowBytes, c, rows.top[j], rows.bottom[j]);
            }
        }
        if (beside > specks) {
            continue;
        }
        // Filling of each space, at its fullest column; and what lies beyond the outer lines.
        double fill[kStaveSpaces] = {};
        int32_t outside = 0;
        for (int32_t c = left - 1; c <= right + 1; ++c) {
            const SpaceRows rows = RowsOfSpaces(s.staves, s.stave, c, margin);
            for (int j = 0; j < kStaveSpaces; ++j) {
                const int32_t rowsOfSpace = std::max(1, rows.bottom[j] - rows.top[j] + 1);
                fill[j] =
                    std::max(fill[j], double(InkInRows(s.page, s.rowBytes, c, rows.top[j], rows.bottom[j])) /
                                          rowsOfSpace);
            }
            const int32_t top = r.topY + Stave_LineYRounded(s.staves, s.stave, 0, c);
            const int32_t bottom = r.topY + Stave_LineYRounded(s.staves, s.stave, kStaveSpaces, c);
            outside += InkInRows(s.page, s.rowBytes, c, top - beyond - clear, top - beyond);
            outside += InkInRows(s.page, s.rowBytes, c, bottom + beyond, bottom + beyond + clear);
        }
        if (outside > specks) {
            continue;
        }
        // A short line fills the middle spaces and leaves the outer ones all but bare; a dotted or dashed
        // one inks every space in part, and at least one far from full (a solid line is the sweep's).
        const bool shortLine = fill[1] >= kBrokenSolid && fill[2] >= kBrokenSolid &&
                               fill[0] < kBrokenLeastInk && fill[3] < kBrokenLeastInk;
        bool broken = false, everySpace = true;
        for (int j = 0; j < kStaveSpaces; ++j) {
            everySpace = everySpace && fill[j] >= kBrokenLeastInk;
            broken = broken || fill[j] < kBrokenSolid;
        }
        const bool readable = shortLine || (everySpace && broken);
        if (readable) {
            const int32_t at = *s.count;
            Add(const_cast<Sweep&>(s), kSymbolBarSingle, left, right);
            if (*s.count > at) {
                s.symbols[at].value = kBarValueBroken;
            }
        }
    }
}

// A tick bar line: a short stroke across the top line, reaching a quarter to three quarters of a gap
// above and below it, and nothing else near it, above it or in the stave's spaces below its own stretch.
// A head on the top line, its stem, or a mark over a note lies wider or touches other ink.
constexpr double kTickLeast = 0.25;  // the least reach either side of the top line, in gaps
constexpr double kTickMost = 0.8;    // the most
constexpr double kTickWidth = 0.3;   // the widest stroke, in gaps
constexpr double kTickAbove = 2.0;   // above the top line, the stretch that must be bare beyond it

void FindTickBarlines(const Sweep& s) {
    const StaveRecord& r = s.staves[s.stave];
    const double g = s.gap;
    const int32_t margin = std::max<int32_t>(1, r.valueB);
    const int32_t clear = static_cast<int32_t>(std::ceil(kBrokenClear * g));
    const int32_t widest = std::max<int32_t>(2, static_cast<int32_t>(kTickWidth * g));
    const int32_t least = std::max<int32_t>(2, static_cast<int32_t>(std::lround(kTickLeast * g)));
    const int32_t most = static_cast<int32_t>(std::lround(kTickMost * g));
    const int32_t bare = static_cast<int32_t>(std::lround(kTickAbove * g));
    const int32_t specks = static_cast<int32_t>(kBrokenSpecks * g);
    const int32_t from = std::max<int32_t>(r.leftX + clear, clear);
    const int32_t to = std::min<int32_t>(r.rightX - clear, s.page.width - 1 - clear);
    auto topLine = [&](int32_t x) { return r.topY + Stave_LineYRounded(s.staves, s.stave, 0, x); };
    // Whether column x crosses the top line as a tick does: ink just above and just below it.
    auto crosses = [&](int32_t x) {
        const int32_t y = topLine(x);
        return InkInRows(s.page, s.rowBytes, x, y - margin - least, y - margin - 1) == least &&
               InkInRows(s.page, s.rowBytes, x, y + margin + 1, y + margin + least) == least;
    };
    for (int32_t x = from; x < to; ++x) {
        if (!crosses(x)) {
            continue;
        }
        int32_t end = x;
        while (end + 1 < to && crosses(end + 1)) {
            ++end;
        }
        const int32_t left = x, right = end;
        x = end + clear;
        if (right - left + 1 > widest) {
            continue;
        }
        int32_t around = 0;
        for (int32_t c = left - clear; c <= right + clear && around <= specks; ++c) {
            const bool own = c >= left - 1 && c <= right + 1;
            const int32_t y = topLine(c);
            const SpaceRows rows = RowsOfSpaces(s.staves, s.stave, c, margin);
            // Beside the stroke: nothing above the top line or in any space. On it: nothing beyond its
            // reach above, and below nothing past it in the top space nor in the spaces under it. Specks
            // aside, as for the broken lines.
            const int32_t aboveFrom = y - bare;
            const int32_t aboveTo = own ? y - margin - most - 1 : y - margin - 1;
            around += InkInRows(s.page, s.rowBytes, c, aboveFrom, aboveTo);
            const int32_t inTopFrom = own ? y + margin + most + 1 : rows.top[0];
            around += InkInRows(s.page, s.rowBytes, c, inTopFrom, rows.bottom[0]);
            for (int j = 1; j < kStaveSpaces; ++j) {
                around += InkInRows(s.page, s.rowBytes, c, rows.top[j], rows.bottom[j]);
            }
        }
        if (around <= specks) {
            const int32_t at = *s.count;
            Add(const_cast<Sweep&>(s), kSymbolBarSingle, left, right);
            if (*s.count > at) {
                s.symbols[at].value = kBarValueBroken;
            }
        }
    }
}

// The least width of a repeat's thick line, in exact scale units.
constexpr float kThickUnits = 2.0f;

}  // namespace

int32_t BarlineKindBySpacing(int32_t x, float X, int32_t w1, int32_t w2, const StaveRecord* staves,
                             int32_t staveCount, int32_t stave) {
    // A thick line is at least two units wide: a scan binarised from grey may leave one thin line of a
    // double bar line half as wide again as the other or more, and the pair is still a double bar line.
    const float a = static_cast<float>(w1), b = static_cast<float>(w2);
    if (b > std::max(kThickUnits * X, 1.5f * a)) {
        const bool pageEnd = stave == staveCount - 1 && x >= staves[stave].rightX - 4 * X;
        return pageEnd ? 55 : 51;
    }
    return a > std::max(kThickUnits * X, 1.5f * b) ? 50 : 54;
}

bool FindBarlinesByColumns(const BitPage& page, int32_t rowBytes, const StaveRecord* staves,
                           int32_t staveCount, int32_t stave, SymbolRecord* symbols, int32_t* symbolCount,
                           int32_t staveInGroup, bool checkEngine) {
    if (page.bits == nullptr || page.width < 3 || page.height < 1 || staves == nullptr ||
        symbols == nullptr || symbolCount == nullptr || stave < 0 || stave >= staveCount ||
        rowBytes < (page.width + 7) / 8) {
        return true;
    }
    SetStaffScale(staves, stave);
    const StaveRecord& r = staves[stave];
    const double gap = Stave_Gap(staves, staveCount, stave);
    Sweep s{page,
            rowBytes,
            staves,
            staveCount,
            stave,
            symbols,
            symbolCount,
            staveInGroup,
            checkEngine,
            std::max(ScaleUnit(), 1),
            std::max(HalfScaleUnit(), 1),
            ScaleUnitExact(),
            gap,
            0};
    const int32_t xStart = std::max(1, r.leftX - 2 * s.U);
    int64_t end = int64_t{r.rightX} + static_cast<int64_t>(4 * gap);
    if (end >= page.width - 1) {
        end = page.width - 2;
    }
    s.xEnd = static_cast<int32_t>(end);

    // The description marks columns of the page being read, which may be wider than this image.
    std::vector<uint8_t> mask(size_t(std::max(page.width, PageImageWidth())), 0);
    MscriptWalkStave(mask.data(), staves, staveCount, stave, checkEngine ? kMaskTrusted : kMaskUntrusted, 0);
    SetStaffScale(staves, stave);

    for (int32_t E = xStart; E < s.xEnd;) {
        if (PollUserCancel(1) == 0) {
            return false;
        }
        if (mask[size_t(E)] != 0) {
            while (E + 1 < s.xEnd && mask[size_t(E) + 1] != 0) {
                ++E;
            }
        } else {
            int32_t top = 0, bottom = 0;
            if (!Band(s, E, false, &top, &bottom)) {
                return true;
            }
            const int before = s.state;
            Step(s, &E, Percent(s, E, top, bottom));
            if (OneLine(r) && before == kLight && s.state == kLight && Band(s, E, true, &top, &bottom)) {
                Step(s, &E, Percent(s, E, top, bottom));
            }
        }
        E += s.state != kSearching ? 1 : s.H;
    }
    if (r.kind == kStaveOrdinary && r.lines == kStaveSpaces + 1 && checkEngine) {
        FindBrokenBarlines(s);
        FindTickBarlines(s);
    }
    return true;
}
