/*
 * Finds the stretches of a stave where a large symbol may stand. The stave is cut into overlapping
 * bands, each four positions high and two apart, and one sweep from left to right samples columns
 * and feeds every band's own small state machine. Stave lines are stepped around while sampling,
 * short gaps are bridged, and long ink and thin strokes are refused. When the sweep is over, each
 * stretch gets the rows its ink spans, measured from its band's top.
 */
#include "stages/symbols/big_symbol_regions.h"

#include <algorithm>
#include <vector>

#include "assembly/stave_group_lookups.h"

namespace {

// State 0 waits for ink, 1 is in ink, 2 is in the paper after it and 3 is held off after a stroke.
// S is the stretch's start (in state 3, the column where the hold ends), B the start of its latest
// unbroken ink, E the last inked column, P the last paper column, R the end of the ink before the
// latest bridge. M tells that a gap was bridged, D that a dark column was seen.
struct BandScan {
    int state = 0;
    int32_t S = 0, E = 0, B = 0, P = 0, R = 0;
    bool M = false, D = false;
    // Per column.
    int32_t all = 0, set = 0;
    bool anySet = false, edgeSet = false;
};

// A full band drops further stretches without a sign to the caller.
void Emit(BigSymbolRegions* regions, int32_t band, int32_t start, int32_t end) {
    int32_t& n = regions->count[band];
    if (n >= kBigSymbolRegionsPerBand) {
        return;
    }
    regions->xStart[band][n] = start;
    regions->xEnd[band][n] = end;
    ++n;
}

bool RowHasInk(const BitPage& page, int32_t y, int32_t xFrom, int32_t xTo) {
    for (int32_t x = xFrom; x < xTo; ++x) {
        if (Bit_IsInk(page, x, y)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// False leaves the band range unusable: the stave's kind or line count is not handled, or no band
// fits. An ordinary stave of five lines gives bands 0 to 12, a tablature of six 4 to 10.
bool BigSymbols_BandRange(const StaveRecord& stave, int32_t* first, int32_t* last) {
    const int32_t n = stave.lines;
    if (stave.kind > kStaveFewLines || n > 6) {
        return false;
    }
    switch (stave.kind) {
        case kStaveOrdinary:
            *first = 0;
            *last = 2 * n + 2;
            break;
        case kStaveTablature:
            *first = 4;
            *last = 2 * n - 2;
            break;
        default:
            *first = 2;
            *last = 4 * n + 6;
            break;
    }
    // The region arrays hold bands 0 to 31; a band's four positions must fit them.
    *last = std::min(*last, kBigSymbolBands - 4);
    return *first <= *last;
}

// Anything off the page is paper, so callers need not clip. A row takes rowWords + 1 words of four
// bytes, lowest bit leftmost: column 10 is bit 2 of byte 1.
bool Bit_IsInk(const BitPage& page, int32_t x, int32_t y) {
    if (page.bits == nullptr || x < 0 || y < 0 || x >= page.width || y >= page.height) {
        return false;
    }
    const int64_t rowBytes = 4 * (int64_t{page.rowWords} + 1);
    return ((page.bits[y * rowBytes + x / 8] >> (x & 7)) & 1) != 0;
}

void BigSymbols_FindCandidateRegions(const BitPage& page, int32_t xFrom, int32_t xTo,
                                     const StaveRecord* staves, int32_t staveCount, int32_t stave, float h,
                                     BigSymbolRegions* regions) {
    *regions = BigSymbolRegions{};
    const StaveRecord& record = staves[stave];
    int32_t first = 0, last = 0;
    if (!BigSymbols_BandRange(record, &first, &last) || h <= 0.0f || page.height <= 0) {
        return;
    }
    const int32_t U = std::max(ScaleUnit(), 1);
    const int32_t step = std::max(HalfScaleUnit(), 1);
    const int32_t n = record.lines;
    const int32_t lastRow = page.height - 1;
    auto yOf = [&](int32_t x, int32_t position) {
        return Stave_YOfQuarterStep(staves, staveCount, stave, x, position);
    };

    // Staff-line zones: the lines and the ledger-line places the bands reach.
    std::vector<int32_t> zonePositions;
    if (record.kind == kStaveFewLines) {
        for (int32_t i = 0; i < n; ++i) {
            zonePositions.push_back(2 * (i + 3 - n));
        }
    } else {
        const int32_t top = record.kind == kStaveTablature ? 2 * n + 2 : 2 * n + 6;
        for (int32_t p = 0; p <= top; p += 2) {
            zonePositions.push_back(p);
        }
    }
    // The walk down a column only moves forward through the zones, so they must run from top to
    // bottom.
    std::sort(zonePositions.begin(), zonePositions.end());

    BandScan scans[kBigSymbolBands];
    // Ends the band's stretch, keeping only what came before its latest bridge, and holds the band
    // off: with h at 10, a block at column 200 lasts until 230.
    auto block = [&](int32_t band, int32_t x) {
        if (band < first || band > last) {
            return;
        }
        BandScan& b = scans[band];
        if (b.M && (b.state == 1 || b.state == 2)) {
            Emit(regions, band, b.S, b.R);
        }
        b.M = false;
        b.state = 3;
        b.S = x + static_cast<int32_t>(3 * h);
    };

    std::vector<int32_t> zoneY(zonePositions.size());
    for (int32_t x = xFrom; x < xTo; x += step) {
        for (int32_t k = first; k <= last; k += 2) {
            BandScan& b = scans[k];
            b.all = b.set = 0;
            b.anySet = b.edgeSet = false;
        }
        for (size_t z = 0; z < zonePositions.size(); ++z) {
            zoneY[z] = yOf(x, zonePositions[z]);
        }
        const int32_t y0 = yOf(x, first);
        const int32_t yEnd = yOf(x, last + 4);
        size_t zone = 0;
        // A row near a stave line is replaced by one just past it, so the line's own ink is not
        // counted. With U at 2 and a line at 100, rows 94 to 106 read row 107 for the coverage,
        // and rows 96 to 104 read row 105 for the edge test.
        for (int32_t y = y0; y <= yEnd; y += U) {
            while (zone < zoneY.size() && y > zoneY[zone] + 3 * U) {
                ++zone;
            }
            int32_t cover = y, edge = y;
            if (zone < zoneY.size()) {
                const int32_t zy = zoneY[zone];
                if (y >= zy - 3 * U) {
                    cover = std::min(zy + 3 * U + 1, lastRow);
                }
                if (y >= zy - 2 * U && y <= zy + 2 * U) {
                    edge = std::min(zy + 2 * U + 1, lastRow);
                }
            }
            const int32_t pc = first + static_cast<int32_t>((cover - y0) / h);
            const int32_t pe = first + static_cast<int32_t>((edge - y0) / h);
            const bool coverInk = Bit_IsInk(page, x, cover);
            const bool edgeInk = Bit_IsInk(page, x, edge);
            // Bands overlap, so one sample can count in two: position 5 lies in bands 2 and 4.
            for (int32_t k = first; k <= last; k += 2) {
                BandScan& b = scans[k];
                if (k <= pc && pc < k + 4) {
                    ++b.all;
                    if (coverInk) {
                        ++b.set;
                        b.anySet = true;
                    }
                }
                if (edgeInk && k <= pe && pe < k + 4) {
                    b.edgeSet = true;
                }
            }
        }

        for (int32_t k = first; k <= last; k += 2) {
            BandScan& b = scans[k];
            // Of 20 samples, 13 inked make 65 percent, a dark column; 5 make 25, still inked; with
            // 4 the column is inked only if a row beside a line was.
            const int32_t coverage = b.all > 0 ? b.set * 100 / b.all : 0;
            const bool dark = b.all > 0 && coverage > 60;
            bool inked;
            if (b.all > 0 && coverage > 60) {
                inked = true;
            } else if (b.all > 0 && coverage >= 25) {
                inked = b.anySet;
            } else {
                inked = b.edgeSet;
            }
            switch (b.state) {
                case 0:
                    if (inked) {
                        b.S = b.B = b.E = x;
                        b.M = false;
                        b.D = dark;
                        b.state = 1;
                    }
                    break;
                case 1:
                    if (inked) {
                        b.E = x;
                    } else if (b.E - b.B >= static_cast<int32_t>(8 * h)) {
                        // Too long for a symbol: only the part before a bridge survives.
                        if (b.M) {
                            Emit(regions, k, b.S, b.R);
                        }
                        b.state = 0;
                    } else if (b.E - b.S < 2 * U && b.D) {
                        // A thin dark stroke: a stem or bar line, and what touches it.
                        const int32_t at = x;
                        block(k, at);
                        // The stroke's neighbours are held off too, since it reaches into the
                        // bands that overlap this one.
                        if (k >= 2) {
                            block(k - 2, at);
                        }
                        if (k <= 10) {
                            block(k + 2, at);
                        }
                    } else {
                        b.P = x;
                        b.state = 2;
                    }
                    break;
                case 2:
                    if (!inked) {
                        b.P = x;
                    } else if (b.P - b.E < static_cast<int32_t>(2 * h)) {
                        b.R = b.E;
                        b.B = b.E = x;
                        b.M = true;
                        b.state = 1;
                    } else {
                        if (b.E - b.S < static_cast<int32_t>(8 * h) || b.M) {
                            Emit(regions, k, b.S, b.E);
                        }
                        b.S = b.B = b.E = x;
                        b.M = false;
                        b.D = dark;
                        b.state = 1;
                    }
                    break;
                default:
                    // Held off until 1.5 gaps past the stroke, paper or not, so that a head or flag
                    // just beside a stem is not taken for a symbol.
                    if (x >= b.S) {
                        b.state = 0;
                    }
                    break;
            }
            if (dark) {
                b.D = true;
            }
        }
    }
    // Stretches still open at the right end close at their last ink; a single unbroken one of 8h
    // or more is refused.
    for (int32_t k = first; k <= last; k += 2) {
        const BandScan& b = scans[k];
        if ((b.state == 1 || b.state == 2) && (b.E - b.S < static_cast<int32_t>(8 * h) || b.M)) {
            Emit(regions, k, b.S, b.E);
        }
    }

    for (int32_t k = first; k <= last; k += 2) {
        for (int32_t j = 0; j < regions->count[k]; ++j) {
            const int32_t start = regions->xStart[k][j];
            const int32_t end = regions->xEnd[k][j];
            // The rows are taken at the middle column because the stave may slope; a reader of
            // inkTop and inkBottom must add the band's top at that same column. The search starts
            // 2U inside the band to clear the lines at its edges.
            const int32_t mid = start + (end - start) / 2;
            const int32_t yBand = yOf(mid, k);
            int32_t top = std::min(yBand + 2 * U, lastRow);
            int32_t bottom = std::max(yOf(mid, k + 4) - 2 * U, 0);
            BigSymbols_TrimInkExtent(page, start, end + 1, &top, &bottom);
            regions->inkTop[k][j] = top - yBand;
            regions->inkBottom[k][j] = bottom - yBand;
        }
    }
}

// Narrows the rows to the first and last inked ones, ignoring a strip of about 2U either side of
// the middle. Where no ink is found top ends below bottom, which marks the box as empty.
void BigSymbols_TrimInkExtent(const BitPage& page, int32_t xFrom, int32_t xTo, int32_t* top,
                              int32_t* bottom) {
    const int32_t U = std::max(ScaleUnit(), 1);
    const int32_t from = *top, to = *bottom;
    const int32_t middle = from + (to - from) / 2;
    // Too near the page's foot, the rows are left as they came.
    if (middle + 2 * U >= page.height) {
        return;
    }
    int32_t t = from;
    while (t <= to && t < page.height) {
        if (t >= middle - 2 * U && t < middle + 2 * U) {
            t = middle + 2 * U;
            continue;
        }
        if (t >= 0 && RowHasInk(page, t, xFrom, xTo)) {
            break;
        }
        ++t;
    }
    int32_t b = to;
    while (b >= from && b >= 0) {
        if (b <= middle + 2 * U && b > middle - 2 * U) {
            b = middle - 2 * U;
            continue;
        }
        if (b < page.height && RowHasInk(page, b, xFrom, xTo)) {
            break;
        }
        --b;
    }
    *top = t;
    *bottom = b;
}
