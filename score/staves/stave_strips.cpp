// Cutting a stave's strip for the recognition stages. Beside the copy of the strip's rows, the stave's
// line ink is cleared from the byte-per-pixel page copy: a short vertical run of ink on a line is the
// line itself, a tall one is a symbol crossing it, and a run in between is cleared only as far as the
// line's ink in the nearby columns reaches.
#include "score/staves/stave_strips.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "score/staves/stave_services.h"

namespace {

constexpr int kAlertTextCapacity = 256;
// Runs in between are judged from the columns up to this many minimum spacings to either side.
constexpr int kNeighbourReachSpacings = 8;

enum class RunKind : uint8_t { kNone, kLine, kSymbol, kBetween };

struct ColumnRun {
    RunKind kind = RunKind::kNone;
    int32_t top = 0;
    int32_t bottom = 0;
};

struct BitRows {
    const uint8_t* rows;
    int32_t rowBytes;
    int32_t width;
    int32_t height;

    bool Ink(int32_t x, int32_t y) const {
        if (rows == nullptr || x < 0 || x >= width || y < 0 || y >= height) {
            return false;
        }
        return ((rows[static_cast<int64_t>(y) * rowBytes + (x >> 3)] >> (x & 7)) & 1) != 0;
    }
};

struct Thickness {
    int32_t least;       // t1: rows a line keeps at least
    int32_t lineBelow;   // runs shorter than this are line ink
    int32_t symbolFrom;  // runs this long or longer cross the line
};

Thickness ThicknessOf(const StaveRecord* staves, int32_t count, int32_t stave) {
    const int32_t b = staves[stave].valueB;
    Thickness t;
    t.least = static_cast<int32_t>(std::trunc(std::max(1.0, 2.0 * b * 0.25 + 0.5)));
    const double gap = std::clamp(3.0 * Stave_Gap(staves, count, stave) / 5.0 + 0.5, -1e9, 1e9);
    const auto byGap = static_cast<int32_t>(std::trunc(gap));
    const int32_t t2 = std::min(byGap, 2 * b);
    t.symbolFrom = std::max(3, t2);
    t.lineBelow = b + std::max(1, (b + 1) / 4);
    return t;
}

// The vertical ink run through the line's row at x (or one row off it), measured no further than needed
// to tell a symbol from the line.
ColumnRun MeasureRun(const BitRows& page, int32_t x, int32_t lineRow, const Thickness& t) {
    ColumnRun run;
    int32_t y = lineRow;
    if (!page.Ink(x, y)) {
        if (page.Ink(x, y - 1)) {
            y = y - 1;
        } else if (page.Ink(x, y + 1)) {
            y = y + 1;
        } else {
            return run;
        }
    }
    run.top = y;
    run.bottom = y;
    while (run.bottom - run.top + 1 < t.symbolFrom && page.Ink(x, run.top - 1)) {
        --run.top;
    }
    while (run.bottom - run.top + 1 < t.symbolFrom && page.Ink(x, run.bottom + 1)) {
        ++run.bottom;
    }
    const int32_t length = run.bottom - run.top + 1;
    if (length >= t.symbolFrom) {
        run.kind = RunKind::kSymbol;
    } else if (length < t.lineBelow) {
        run.kind = RunKind::kLine;
    } else {
        run.kind = RunKind::kBetween;
    }
    return run;
}

void ClearRows(uint8_t* bytePage, int32_t bytePageWidth, int32_t pageHeight, int32_t x, int32_t top,
               int32_t bottom) {
    for (int32_t y = std::max(top, 0); y <= bottom && y < pageHeight; ++y) {
        bytePage[static_cast<int64_t>(y) * bytePageWidth + x] = 0;
    }
}

// Clears the ink of one line between columns first and end (exclusive) of the page copy.
void ClearLine(const BitRows& page, const StaveRecord* staves, int32_t stave, int32_t line, int32_t first,
               int32_t end, const Thickness& t, uint8_t* bytePage, int32_t bytePageWidth) {
    if (first >= end) {
        return;
    }
    const int32_t top = staves[stave].topY;
    std::vector<ColumnRun> runs(static_cast<size_t>(end - first));
    for (int32_t x = first; x < end; ++x) {
        runs[x - first] = MeasureRun(page, x, top + Stave_LineYRounded(staves, stave, line, x), t);
    }
    const int32_t reach = kNeighbourReachSpacings * std::max(1, StaveServices.minimumSpacing);
    const auto columns = static_cast<int32_t>(runs.size());
    for (int32_t i = 0; i < columns; ++i) {
        const ColumnRun& run = runs[i];
        if (run.kind == RunKind::kLine) {
            ClearRows(bytePage, bytePageWidth, page.height, first + i, run.top, run.bottom);
            continue;
        }
        if (run.kind != RunKind::kBetween) {
            continue;
        }
        // The nearest plain line ink on each side gives the band the line occupies here.
        bool found = false;
        int32_t bandTop = 0;
        int32_t bandBottom = 0;
        for (int side = -1; side <= 1; side += 2) {
            for (int32_t k = 1; k <= reach; ++k) {
                const int32_t n = i + side * k;
                if (n < 0 || n >= columns) {
                    break;
                }
                if (runs[n].kind == RunKind::kLine) {
                    bandTop = found ? std::min(bandTop, runs[n].top) : runs[n].top;
                    bandBottom = found ? std::max(bandBottom, runs[n].bottom) : runs[n].bottom;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            continue;
        }
        const int32_t missing = t.least - (bandBottom - bandTop + 1);
        if (missing > 0) {
            bandTop -= missing / 2;
            bandBottom += missing - missing / 2;
        }
        ClearRows(bytePage, bytePageWidth, page.height, first + i, std::max(run.top, bandTop),
                  std::min(run.bottom, bandBottom));
    }
}

}  // namespace

int32_t StaveStrip_Cut(const uint8_t* pageRows, int32_t rowBytes, int32_t pageHeight, void** strip,
                       const StaveRecord* staves, int32_t count, int32_t stave, int32_t* rowCount,
                       uint8_t* bytePage, int32_t bytePageWidth) {
    if (StaveServices.alternativeStripMode != 0 && StaveServices.alternativeStripCut != nullptr) {
        const StaveStripRequest request = {pageRows, rowBytes, pageHeight, strip,    staves,
                                           count,    stave,    rowCount,   bytePage, bytePageWidth};
        return StaveServices.alternativeStripCut(request);
    }
    SetStaffScale(staves, stave);
    const StaveRecord& record = staves[stave];
    const int32_t height = record.bottomY - record.topY;
    const int32_t first = std::max(0, std::min<int32_t>(record.topY, record.rightY) - height);
    const int32_t rows =
        std::max(0, 2 * record.bottomY - record.topY - first + std::max(0, record.rightY - record.topY));
    if (rowCount != nullptr) {
        *rowCount = rows;
    }
    const int64_t bytes = int64_t{rows} * std::max(0, rowBytes);
    if (bytes > 0) {
        if (!Mem_Alloc(strip, static_cast<long>(bytes))) {
            char16_t text[kAlertTextCapacity];
            Msgs_Lookup(kErrStripMemory, text, kAlertTextCapacity);
            Error_ReportText(nullptr, text);
            return kStaveStripFailed;
        }
        auto* out = static_cast<uint8_t*>(*strip);
        for (int32_t r = 0; r < rows; ++r) {
            const int64_t pageRow = int64_t{first} + r;
            uint8_t* destination = out + int64_t{r} * rowBytes;
            if (pageRows != nullptr && pageRow < pageHeight) {
                std::memcpy(destination, pageRows + pageRow * rowBytes, static_cast<size_t>(rowBytes));
            } else {
                std::memset(destination, 0, static_cast<size_t>(rowBytes));
            }
        }
    }
    if (bytePage != nullptr && pageRows != nullptr && bytePageWidth > 0 && rowBytes > 0 && pageHeight > 0) {
        const BitRows page = {pageRows, rowBytes,
                              static_cast<int32_t>(std::min<int64_t>(int64_t{rowBytes} * 8, bytePageWidth)),
                              pageHeight};
        const Thickness thickness = ThicknessOf(staves, count, stave);
        const int32_t from = std::max<int32_t>(0, record.leftX);
        const int32_t end = std::min<int32_t>(record.rightX, page.width);
        const int32_t lines = std::clamp<int32_t>(record.lines, 0, kLineShapeLines);
        for (int32_t line = 0; line < lines; ++line) {
            ClearLine(page, staves, stave, line, from, end, thickness, bytePage, bytePageWidth);
        }
    }
    return first;
}
