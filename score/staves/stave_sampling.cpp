// The line sampler. A start shape comes from the stave's geometry (its top line as a Bezier curve from the
// left end through the middle control point to the right end, the other lines a spacing apart) or from
// the engine's staff lines; each line is then followed along the page picture's ink, column by column,
// within a small window around the row chosen for the column before.
#include "score/staves/stave_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "score/staves/stave_services.h"

namespace {

// The curve is walked from t = 2^-10 in steps of 2^-10 up to a little past its end, so that rounding
// never leaves the last columns unreached.
constexpr int kCurveStepsPerUnit = 1024;
constexpr double kCurveEnd = 1.01;
constexpr double kControlPull = 0.333333;
// The search window for a line when the start shape gives no hint: about 1/50 inch at the first column
// (6 rows at 300 dots per inch) and 1/200 inch afterwards.
constexpr double kWindowPerDot = 0.32;
constexpr int kFirstWindowDivisor = 16;
constexpr int kWindowDivisor = 64;
// A spacing above a quarter of the picture's height cannot belong to a stave of the page; such a stave
// keeps its start shapes.
constexpr int kMaxSpacingShare = 4;

struct StartShapes {
    int32_t lines;   // lines sampled, 0 to 6
    double spacing;  // s
    int16_t start[kLineShapeLines][kLineShapeColumns];
    int16_t fallback[kLineShapeColumns];  // the top line's start shape
};

int16_t ClampOffset(int64_t value) {
    return static_cast<int16_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int32_t SampledLines(const StaveRecord& stave) {
    return std::clamp<int32_t>(stave.lines, 0, kLineShapeLines);
}

double LineSpacing(const StaveRecord& stave) {
    if (stave.lines >= 2) {
        return static_cast<double>(stave.bottomY - stave.topY) / (stave.lines - 1);
    }
    return stave.valueB * 10.0;
}

// x of column q; the columns divide the stave's width into 1,024 parts.
int32_t ColumnX(const StaveRecord& stave, int32_t q) {
    return stave.leftX + static_cast<int32_t>(std::trunc(q * static_cast<double>(stave.rightX - stave.leftX) /
                                                         kLineShapeColumns));
}

void TopLineFromGeometry(const StaveRecord& stave, int16_t* top) {
    const int32_t left = stave.leftX;
    const int32_t right = stave.rightX;
    const int32_t topY = stave.topY;
    int32_t x1 = static_cast<int32_t>(std::trunc(left * 0.5 + stave.middleX * 0.5));
    if (x1 <= left) {
        x1 = left + 1;
    }
    int32_t x2 = static_cast<int32_t>(std::trunc(right * 0.5 + stave.middleX * 0.5));
    if (x2 >= right) {
        x2 = right - 1;
    }
    const int32_t chordMiddle = (topY + stave.rightY) / 2;
    const double yc = stave.middleY + std::trunc((stave.middleY - chordMiddle) * kControlPull);
    const double columnWidth = static_cast<double>(right - left) / kLineShapeColumns;

    int32_t filled = 0;
    for (int step = 1;; ++step) {
        const double t = static_cast<double>(step) / kCurveStepsPerUnit;
        if (t > kCurveEnd || filled >= kLineShapeColumns) {
            break;
        }
        const double u = 1.0 - t;
        const double a = u * u * u;
        const double b = 3.0 * u * u * t;
        const double c = 3.0 * u * t * t;
        const double d = t * t * t;
        const double x = a * left + b * x1 + c * x2 + d * right;
        const double y = a * topY + b * yc + c * yc + d * stave.rightY;
        // A stave without width has every column at its first curve point.
        const double position =
            columnWidth > 0.0 ? (std::trunc(x) - left) / columnWidth : static_cast<double>(kLineShapeColumns);
        const int16_t offset = ClampOffset(static_cast<int64_t>(std::trunc(y)) - topY);
        while (filled < kLineShapeColumns && filled <= position) {
            top[filled++] = offset;
        }
    }
    const int16_t last = filled > 0 ? top[filled - 1] : 0;
    for (int32_t q = filled; q < kLineShapeColumns; ++q) {
        top[q] = last;
    }
}

struct Picture {
    const uint8_t* rows = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool Ink(int32_t x, int32_t y) const {
        return ((rows[static_cast<int64_t>(y) * rowBytes + (x >> 3)] >> (x & 7)) & 1) != 0;
    }
};

bool PictureOf(const PageBuffer& buffer, Picture* picture) {
    const PagePicture& source = buffer.picture;
    if (source.rows == nullptr || source.rowBytes <= 0 || source.width <= 0 || source.height <= 0) {
        return false;
    }
    picture->rows = source.rows;
    picture->rowBytes = source.rowBytes;
    // A width beyond the row bytes would read past each row.
    picture->width = static_cast<int32_t>(std::min<int64_t>(source.width, int64_t{source.rowBytes} * 8));
    picture->height = source.height;
    return true;
}

// The longest run of ink along a row, looking at every second pixel from x0 to x1: each ink pixel adds 2,
// one blank is bridged and a second blank in a row ends the run. Stops once the run exceeds limit.
int32_t LongestRunAlongRow(const Picture& picture, int32_t row, int64_t x0, int64_t x1, double limit) {
    int32_t run = 0;
    int32_t longest = 0;
    int blanks = 0;
    // Pixels outside the picture are passed over without breaking a run.
    if (x0 < 0) {
        x0 += (-x0 + 1) / 2 * 2;
    }
    x1 = std::min<int64_t>(x1, picture.width - 1);
    for (int64_t x = x0; x <= x1; x += 2) {
        if (picture.Ink(static_cast<int32_t>(x), row)) {
            run += 2;
            blanks = 0;
            longest = std::max(longest, run);
            if (longest > limit) {
                break;
            }
        } else if (++blanks >= 2) {
            run = 0;
        }
    }
    return longest;
}

// Follows line j along the ink; answers the number of weak columns (too little ink to follow).
int32_t FitLine(const StaveRecord& stave, const StartShapes& shapes, int32_t j, const Picture& picture,
                int32_t resolution, int16_t* out) {
    const int16_t* start = shapes.start[j];
    const double s = shapes.spacing;
    const int32_t top = stave.topY;
    const int32_t dotsWindow = static_cast<int32_t>(std::trunc(resolution * kWindowPerDot));
    int32_t weak = 0;
    int64_t previous = top + start[0];
    for (int32_t q = 0; q < kLineShapeColumns; ++q) {
        const int64_t v = top + start[q];
        const int64_t c = q == 0 ? v : previous;
        int64_t window = std::llabs(c - v);
        if (window <= 1) {
            window = dotsWindow / (q == 0 ? kFirstWindowDivisor : kWindowDivisor);
        }
        const int64_t half =
            s / 3.0 < static_cast<double>(window) ? static_cast<int64_t>(std::trunc(s / 3.0)) : window;
        const int64_t x = ColumnX(stave, q);
        const auto reach = static_cast<int64_t>(std::trunc(2.0 * s));
        const int64_t firstRow = std::max<int64_t>(0, c - half);
        const int64_t lastRow = std::min<int64_t>(picture.height - 1, c + half);

        int32_t best = 0;
        int64_t bestFirst = c;
        int64_t bestLast = c;
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            const int32_t run =
                LongestRunAlongRow(picture, static_cast<int32_t>(row), x - reach, x + reach, 2.0 * s);
            if (run > best) {
                best = run;
                bestFirst = row;
                bestLast = row;
            } else if (run == best && best > 0) {
                bestLast = row;
            }
        }

        int64_t chosen;
        if (best > 2.0 * s && bestLast - bestFirst <= stave.valueB) {
            chosen = (bestFirst + bestLast + ((bestFirst + bestLast) % 2)) / 2;
        } else {
            chosen = q == 0 ? c : c + (start[q] - start[q - 1]);
        }
        if (static_cast<double>(std::llabs(chosen - v)) > s) {
            chosen = v;
        }
        out[q] = ClampOffset(chosen - top);
        previous = top + out[q];
        if (best < s / 2.0) {
            ++weak;
        }
    }
    return weak;
}

void RespaceFromFallback(const StartShapes& shapes, int16_t (*lines)[kLineShapeColumns]) {
    for (int32_t j = 0; j < shapes.lines; ++j) {
        const auto step = static_cast<int64_t>(std::trunc(j * shapes.spacing));
        for (int32_t q = 0; q < kLineShapeColumns; ++q) {
            lines[j][q] = ClampOffset(shapes.fallback[q] + step);
        }
    }
}

// Adjacent fitted lines must keep about the mean distance between them; lines that cross, merge or
// drift apart make the fit worthless and the evenly spaced start shapes are used instead.
void CheckLineDistances(const StartShapes& shapes, int16_t (*lines)[kLineShapeColumns], uint8_t* second) {
    const double s = shapes.spacing;
    for (int32_t u = 0; u + 1 < shapes.lines; ++u) {
        int64_t sum = 0;
        for (int32_t q = 0; q < kLineShapeColumns; ++q) {
            sum += lines[u + 1][q] - lines[u][q];
        }
        const int64_t d = sum / kLineShapeColumns;
        const int64_t half = sum / (2 * kLineShapeColumns);
        for (int32_t q = 0; q < kLineShapeColumns; ++q) {
            const int64_t distance = lines[u + 1][q] - lines[u][q];
            if (distance < half || distance > 3 * d / 2 || distance < s / 3.0 || distance > 2.0 * s) {
                RespaceFromFallback(shapes, lines);
                *second = 1;
                return;
            }
            if (distance < 2 * d / 3 || distance > 4 * d / 3) {
                *second = 1;
            }
        }
    }
}

void FitToInk(const StaveRecord& stave, int32_t index, PageBuffer* buffer, const StartShapes& shapes) {
    Picture picture;
    if (!PictureOf(*buffer, &picture) || shapes.spacing * kMaxSpacingShare > picture.height) {
        buffer->sampled[index] = 1;
        return;
    }
    const bool markedPage =
        buffer == &MainPageBuffer && (StaveServices.shownPageFlags & kPageFlagPrepared) != 0;
    const int32_t weakLimit = markedPage ? kWeakColumnLimitMarkedPage : kWeakColumnLimit;
    int16_t(*lines)[kLineShapeColumns] = buffer->lineShapes[index];
    for (int32_t j = 0; j < shapes.lines; ++j) {
        if (FitLine(stave, shapes, j, picture, buffer->resolution, lines[j]) >= weakLimit) {
            buffer->second[index] = 1;
        }
    }
    if (shapes.lines >= 2) {
        CheckLineDistances(shapes, lines, &buffer->second[index]);
    }
    buffer->sampled[index] = 1;
}

void StoreStartShapes(const StartShapes& shapes, PageBuffer* buffer, int32_t index) {
    for (int32_t j = 0; j < shapes.lines; ++j) {
        std::copy(shapes.start[j], shapes.start[j] + kLineShapeColumns, buffer->lineShapes[index][j]);
    }
}

void SampleFromGeometry(const StaveRecord& stave, int32_t index, PageBuffer* buffer) {
    StartShapes shapes;
    shapes.lines = SampledLines(stave);
    TopLineFromGeometry(stave, shapes.start[0]);
    std::copy(shapes.start[0], shapes.start[0] + kLineShapeColumns, buffer->lineShapes[index][0]);
    shapes.spacing = LineSpacing(stave);
    if (!(shapes.spacing >= 1.0)) {
        return;
    }
    for (int32_t j = 1; j < shapes.lines; ++j) {
        const auto step = static_cast<int64_t>(std::trunc(j * shapes.spacing));
        for (int32_t q = 0; q < kLineShapeColumns; ++q) {
            shapes.start[j][q] = ClampOffset(shapes.start[0][q] + step);
        }
    }
    std::copy(shapes.start[0], shapes.start[0] + kLineShapeColumns, shapes.fallback);
    StoreStartShapes(shapes, buffer, index);
    buffer->second[index] = 0;
    FitToInk(stave, index, buffer, shapes);
}

}  // namespace

void StaveLines_Sample(const StaveRecord& stave, int32_t index, PageBuffer* buffer, bool fromGeometry) {
    if (StaveServices.staveGroupFlag != 0 || buffer == nullptr || index < 0 || index >= kPageMaxStaves) {
        return;
    }
    if (buffer == &RecogPageBuffer && !fromGeometry && StaveServices.findstavLineY != nullptr) {
        StaveLines_SampleFromEngine(stave, index, buffer);
        return;
    }
    SampleFromGeometry(stave, index, buffer);
}

void StaveLines_SampleFromEngine(const StaveRecord& stave, int32_t index, PageBuffer* buffer) {
    if (buffer == nullptr || index < 0 || index >= kPageMaxStaves) {
        return;
    }
    if (StaveServices.findstavLineY == nullptr) {
        SampleFromGeometry(stave, index, buffer);
        return;
    }
    StartShapes shapes;
    shapes.lines = SampledLines(stave);
    const double width = static_cast<double>(stave.rightX - stave.leftX);
    for (int32_t q = 0; q < kLineShapeColumns; ++q) {
        const auto x = stave.leftX + static_cast<int32_t>(std::trunc(q * width / kLineShapeColumns + 0.5));
        for (int32_t j = 0; j < shapes.lines; ++j) {
            shapes.start[j][q] = ClampOffset(int64_t{StaveServices.findstavLineY(index, j, x)} - stave.topY);
        }
    }
    if (shapes.lines > 0) {
        std::copy(shapes.start[0], shapes.start[0] + kLineShapeColumns, shapes.fallback);
    } else {
        std::fill(shapes.fallback, shapes.fallback + kLineShapeColumns, int16_t{0});
    }
    StoreStartShapes(shapes, buffer, index);
    shapes.spacing = LineSpacing(stave);
    if (!(shapes.spacing >= 1.0)) {
        return;
    }
    FitToInk(stave, index, buffer, shapes);
}
