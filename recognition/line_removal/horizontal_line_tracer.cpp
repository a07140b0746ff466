// The line tracer steps along a row a few columns at a time; where the row ends it looks one or two rows
// up and down for the line going on, and takes the row that reaches furthest. Wandering is held in check
// by the net drift since the last checkpoint, and row changes that came shortly before the end (the trace
// running off the line into a symbol) are undone by reporting the checkpoint instead.
#include "recognition/line_removal/horizontal_line_tracer.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/refinding/byte_ink_count.h"

LineTraceResults LineTrace;

namespace {

// A trace may drift this many rows net, up or down, before it is held to the other direction.
constexpr int32_t kMostDrift = 2;

bool InImage(int32_t x, int32_t y, int32_t rowBytes, const PageImageHolder* holder) {
    return x >= 0 && y >= 0 && x < holder->width && y < holder->height && x / 8 < rowBytes;
}

bool InkAt(const uint8_t* row, int32_t x, int32_t rowBytes, const PageImageHolder* holder) {
    return x >= 0 && x < holder->width && x / 8 < rowBytes && ((row[x / 8] >> (x % 8)) & 1) != 0;
}

const uint8_t* RowOf(const uint8_t* pixels, int32_t rowBytes, int32_t y) {
    return pixels + static_cast<int64_t>(y) * rowBytes;
}

// One step routine for both directions: moves while the pixel is ink and the column has not reached
// `until` (exclusive), never past the image's first or last column.
int32_t Step(const uint8_t* row, int32_t x, const uint8_t* pixels, int32_t rowBytes, int32_t y, int dir,
             int32_t until, const PageImageHolder* holder) {
    if (holder == nullptr || row == nullptr) {
        return x;
    }
    const int32_t edge = dir < 0 ? 0 : holder->width - 1;
    const int32_t step = std::max(LineTrace.step, 1);
    while ((dir < 0 ? x > until : x < until) && InkAt(row, x, rowBytes, holder)) {
        LineTrace.thicknessSum += Column_VerticalRun(pixels, rowBytes, x, y, holder);
        if (x == edge) {
            break;
        }
        x = dir < 0 ? std::max(x - step, edge) : std::min(x + step, edge);
    }
    return x;
}

struct Tracer {
    const uint8_t* pixels;
    int32_t rowBytes;
    const PageImageHolder* holder;
    int dir;
    int32_t until;  // the step routines' bound: the image edge, or the limit
    int32_t gap;    // the one gap that may be jumped

    int32_t StepOn(int32_t x, int32_t y) const {
        return Step(RowOf(pixels, rowBytes, y), x, pixels, rowBytes, y, dir, until, holder);
    }
    bool Further(int32_t a, int32_t b) const { return dir < 0 ? a < b : a > b; }

    // Where the line reaches on row y from x, without adding to the thickness sum.
    int32_t Probe(int32_t x, int32_t y) const {
        const int32_t kept = LineTrace.thicknessSum;
        const int32_t reach = StepOn(x, y);
        LineTrace.thicknessSum = kept;
        return reach;
    }

    void Reached(int32_t y, int32_t from, int32_t to) const {
        const int32_t low = std::min(from, to);
        const int32_t high = std::max(from, to);
        if (y < LineTrace.topRow) {
            LineTrace.topRow = y;
            LineTrace.topLeftX = low;
            LineTrace.topRightX = high;
        } else if (y == LineTrace.topRow) {
            LineTrace.topLeftX = std::min(LineTrace.topLeftX, low);
            LineTrace.topRightX = std::max(LineTrace.topRightX, high);
        }
        if (y > LineTrace.bottomRow) {
            LineTrace.bottomRow = y;
            LineTrace.bottomLeftX = low;
            LineTrace.bottomRightX = high;
        } else if (y == LineTrace.bottomRow) {
            LineTrace.bottomLeftX = std::min(LineTrace.bottomLeftX, low);
            LineTrace.bottomRightX = std::max(LineTrace.bottomRightX, high);
        }
    }

    void Run(int32_t x, int32_t y) const {
        const int32_t step = LineTrace.step;
        LineTrace = LineTraceResults{};
        LineTrace.step = step;
        LineTrace.endX = x;
        LineTrace.endY = y;
        LineTrace.topRow = LineTrace.bottomRow = y;
        LineTrace.topLeftX = LineTrace.topRightX = LineTrace.bottomLeftX = LineTrace.bottomRightX = x;
        if (pixels == nullptr || holder == nullptr || !InImage(x, y, rowBytes, holder)) {
            return;
        }
        const int32_t settle = holder->resolution / 6;
        LineTraceResults checkpoint = LineTrace;
        int32_t checkpointX = x;
        bool changedSince = false;
        int32_t drift = 0;  // rows up (+) or down (-) since the checkpoint
        bool jumped = false;
        for (;;) {
            const int32_t b = StepOn(x, y);
            Reached(y, x, b);
            LineTrace.endX = b;
            LineTrace.endY = y;
            if (InkAt(RowOf(pixels, rowBytes, y), b, rowBytes, holder)) {
                break;  // held at the image's edge or the limit, still on ink
            }
            // The rows one away first, then two away where the pixel at b is ink; of equal reaches the
            // first named wins (one down, then one up; two down, then two up).
            int32_t nextRow = y;
            int32_t reach = b;
            const int32_t nearRows[] = {1, -1};
            const int32_t farRows[] = {2, -2};
            for (const int32_t* rows : {nearRows, farRows}) {
                for (int k = 0; k < 2; ++k) {
                    const int32_t d = rows[k];
                    const bool up = d < 0;
                    if ((up && drift <= -kMostDrift) || (!up && drift >= kMostDrift)) {
                        continue;
                    }
                    const int32_t r = y + d;
                    if (!InImage(b, r, rowBytes, holder) ||
                        !InkAt(RowOf(pixels, rowBytes, r), b, rowBytes, holder)) {
                        continue;
                    }
                    const int32_t there = Probe(b, r);
                    if (Further(there, reach)) {
                        reach = there;
                        nextRow = r;
                    }
                }
                if (nextRow != y) {
                    break;
                }
            }
            if (nextRow != y) {
                if (std::abs(b - checkpointX) >= settle) {
                    drift = 0;
                    changedSince = false;
                    checkpoint = LineTrace;
                    checkpoint.endY = nextRow;
                    checkpointX = b;
                } else {
                    drift += y - nextRow;
                    changedSince = true;
                }
                x = b;
                y = nextRow;
                continue;
            }
            // One gap may be jumped; when the far side is paper the trace ends where it was.
            const int32_t target = b + dir * gap;
            if (jumped || gap <= 0 || !InImage(target, y, rowBytes, holder) || !Further(until, target) ||
                !InkAt(RowOf(pixels, rowBytes, y), target, rowBytes, holder)) {
                break;
            }
            jumped = true;
            x = target;
        }
        if (changedSince) {
            const int32_t keptStep = LineTrace.step;
            LineTrace = checkpoint;
            LineTrace.step = keptStep;
        }
    }
};

void Trace(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y, int dir, bool limited,
           int32_t limit, const PageImageHolder* holder) {
    const int32_t dpi = holder != nullptr ? holder->resolution : 0;
    // The bounds of the step routines: the image's first or last column, or the limit.
    int32_t until = limit;
    if (!limited) {
        until = dir < 0 || holder == nullptr ? 0 : holder->width - 1;
    }
    const Tracer tracer{pixels, rowBytes, holder, dir, until, limited ? dpi / 50 : dpi / 100};
    tracer.Run(x, y);
}

}  // namespace

int32_t Column_VerticalRun(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y,
                           const PageImageHolder* holder) {
    if (pixels == nullptr || holder == nullptr || !InImage(x, y, rowBytes, holder)) {
        return 0;
    }
    const int32_t most = holder->resolution / 10;
    int32_t count = 0;
    for (int32_t r = y; r >= 0 && count < most && InkAt(RowOf(pixels, rowBytes, r), x, rowBytes, holder);
         --r) {
        ++count;
    }
    for (int32_t r = y + 1;
         r < holder->height && count < most && InkAt(RowOf(pixels, rowBytes, r), x, rowBytes, holder); ++r) {
        ++count;
    }
    return count;
}

int32_t LineTrace_StepLeft(const uint8_t* row, int32_t x, const uint8_t* pixels, int32_t rowBytes, int32_t y,
                           const PageImageHolder* holder) {
    return Step(row, x, pixels, rowBytes, y, -1, 0, holder);
}

int32_t LineTrace_StepLeftTo(const uint8_t* row, int32_t x, const uint8_t* pixels, int32_t rowBytes,
                             int32_t y, int32_t limit, const PageImageHolder* holder) {
    return Step(row, x, pixels, rowBytes, y, -1, limit, holder);
}

int32_t LineTrace_StepRight(const uint8_t* row, int32_t x, const uint8_t* pixels, int32_t rowBytes, int32_t y,
                            const PageImageHolder* holder) {
    return holder == nullptr ? x : Step(row, x, pixels, rowBytes, y, 1, holder->width - 1, holder);
}

int32_t LineTrace_StepRightTo(const uint8_t* row, int32_t x, const uint8_t* pixels, int32_t rowBytes,
                              int32_t y, int32_t limit, const PageImageHolder* holder) {
    return Step(row, x, pixels, rowBytes, y, 1, limit, holder);
}

void LineTrace_Left(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y,
                    const PageImageHolder* holder) {
    Trace(pixels, rowBytes, x, y, -1, false, 0, holder);
}

void LineTrace_LeftTo(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y, int32_t limit,
                      const PageImageHolder* holder) {
    Trace(pixels, rowBytes, x, y, -1, true, limit, holder);
}

void LineTrace_Right(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y,
                     const PageImageHolder* holder) {
    Trace(pixels, rowBytes, x, y, 1, false, 0, holder);
}

void LineTrace_RightTo(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t y, int32_t limit,
                       const PageImageHolder* holder) {
    Trace(pixels, rowBytes, x, y, 1, true, limit, holder);
}

void Arrays4_RemoveAt(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* count, int32_t i) {
    if (count == nullptr || i < 0 || i >= *count) {
        return;
    }
    for (int32_t* array : {a, b, c, d}) {
        if (array != nullptr) {
            std::copy(array + i + 1, array + *count, array + i);
        }
    }
    --*count;
}

int32_t Sprite_InkPercent(sprite_areainfo* area, const PageImageHolder* holder) {
    sprite_header* header = nullptr;
    if (holder == nullptr || Sprite_Select(area, holder->spriteName, &header) != nullptr ||
        header == nullptr) {
        return 0;
    }
    const int32_t bytes = header->next;
    if (bytes <= 7) {
        return 100;
    }
    const uint8_t* data = Sprite_Pixels(area);
    int32_t samples = 0;
    int32_t inked = 0;
    for (int32_t i = 0; i < bytes; i += 8) {
        ++samples;
        inked += data[i] != 0 ? 1 : 0;
    }
    return inked * 100 / samples;
}

void Column_SnapToLine(const uint8_t* pixels, int32_t rowBytes, int32_t x, int32_t* y, int32_t search,
                       bool flag, const PageImageHolder* holder) {
    if (pixels == nullptr || y == nullptr || holder == nullptr || x < 0 || x >= holder->width || *y < 0 ||
        *y >= holder->height) {
        return;
    }
    // The byte before x's, except at the row's start where there is none.
    const int32_t column = flag ? x / 8 : std::max(x / 8 - 1, 0);
    if (column >= rowBytes) {
        return;
    }
    auto byteAt = [&](int32_t row) { return RowOf(pixels, rowBytes, row)[column]; };
    if (byteAt(*y) == 0xFF) {
        return;
    }
    int32_t most = ByteInkCount[byteAt(*y)];
    int32_t mostRow = *y;
    for (int32_t d = 1; d <= search; ++d) {
        for (const int32_t row : {*y - d, *y + d}) {
            if (row < 0 || row >= holder->height) {
                continue;
            }
            if (byteAt(row) == 0xFF) {
                *y = row;
                return;
            }
            if (ByteInkCount[byteAt(row)] > most) {
                most = ByteInkCount[byteAt(row)];
                mostRow = row;
            }
        }
    }
    *y = mostRow;
}
