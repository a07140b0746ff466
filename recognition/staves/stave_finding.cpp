// Stave finding on the prepared page. The engine lives only for one call: it is started, given a copy of
// the page, asked for its staves and released again; its staves become stave records with sampled line
// shapes, and the records are joined into systems by the ink of a bracket or bar line between them.
#include "recognition/staves/stave_finding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_file_name.h"
#include "documents/page_store/page_store.h"
#include "engine/engine_driver.h"
#include "engine/engine_fatal.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/progress.h"
#include "foundation/screen.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "recognition/staves/lost_stave_lines.h"
#include "score/staves/stave_records.h"
#include "score/staves/stave_services.h"

StaffProblemPagesRecord StaffProblemPages;
StaveFindingServiceState StaveFindingServices;

namespace {

constexpr int kStaveCapacity = kPageMaxStaves;  // the page buffer, page data file and stream slots hold 64
constexpr int kMessageUnits = 256;
constexpr int kSmallStaveHeight = 19;  // pixels from top to bottom line, at most
constexpr int kLargestSuggestion = 400;
constexpr char16_t kEngineStartFailed[] =
    u"Velnor Engine initialisation failed.\n\nPlease try reinstalling Tessarelle";

void ShownPageProgress(int percent) {
    Progress_SetValue(percent);
}

// The cancel keys, for a search on the main thread while no recognition run is there to poll them.
int PollCancelKeys(int check) {
    return check != 0 && Key_CancelPressed() ? 0 : 1;
}

struct ProgressScope {
    bool shown = false;
    void Close() {
        if (shown) {
            Progress_Close();
            Cursor_BusyOff();
            shown = false;
        }
    }
    ~ProgressScope() { Close(); }
};

bool IsBlank(const uint8_t* pixels, int64_t rowBytes, int32_t width, int32_t height) {
    if (pixels == nullptr || height <= 0 || width < 8) {
        return true;
    }
    const int64_t bytes = std::min<int64_t>(width / 8, rowBytes);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + y * rowBytes;
        for (int64_t b = 0; b < bytes; ++b) {
            if (row[b] != 0) {
                return false;
            }
        }
    }
    return true;
}

int16_t Narrow(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int16_t SampleOffset(int64_t v) {
    return Narrow(v);
}

int16_t StaveKind(int lines) {
    if (lines == 4 || lines == 6) {
        return 1;
    }
    return lines < 4 ? 2 : 0;
}

// The engine's staves as stave records with their line shapes; answers the number of records.
int32_t Convert(StaveRecord* staves, PageBuffer* buffer) {
    const int engineCount = Findstav_Count();
    int32_t m = 0;
    int16_t indexInGroup = 0;
    for (int h = 0; h < engineCount && m < kStaveCapacity; ++h) {
        const int lines = Findstav_NumLines(h);
        StaveRecord& r = staves[m];
        r = StaveRecord{};
        r.lines = static_cast<int16_t>(lines);
        r.kind = static_cast<uint16_t>(StaveKind(lines));
        r.valueA = 0;
        r.measuredSpacing = 0;
        r.system = static_cast<int16_t>(Findstav_Group(h));
        if (m > 0 && r.system != staves[m - 1].system) {
            indexInGroup = 0;
        }
        r.indexInSystem = ++indexInGroup;  // counted from 1 within the group
        const bool joined = h + 1 < engineCount && Findstav_LineY(h + 1, 0, Findstav_Left(h + 1)) <=
                                                       Findstav_LineY(h, lines / 2, Findstav_Left(h));
        const int32_t thickness = (Findstav_LineThickness(h) + Findstav_ThicknessSpread(h) + 512) >> 10;
        int16_t(*shapes)[kLineShapeColumns] = buffer->lineShapes[m];
        if (!joined) {
            r.leftX = Narrow(Findstav_Left(h));
            r.rightX = Narrow(Findstav_Right(h));
            r.topY = Narrow(Findstav_LineY(h, 0, 0));
            r.bottomY = Narrow(Findstav_LineY(h, lines - 1, 0));
            r.valueB = Narrow(thickness);
            r.linkA = -1;
            r.linkB = -1;
            for (int j = 0; j < lines && j < kLineShapeLines; ++j) {
                for (int k = 0; k < kLineShapeColumns; ++k) {
                    const int32_t x = Stave_SampleX(r.leftX, r.rightX, k);
                    shapes[j][k] = SampleOffset(int64_t{Findstav_LineY(h, j, x)} - r.topY);
                }
            }
        } else {
            const int g = h + 1;
            const int32_t leftH = Findstav_Left(h), rightH = Findstav_Right(h);
            const int32_t leftG = Findstav_Left(g), rightG = Findstav_Right(g);
            r.leftX = Narrow(std::min(leftH, leftG));
            r.rightX = Narrow(std::max(rightH, rightG));
            r.topY = Narrow(std::min(Findstav_LineY(h, 0, 0), Findstav_LineY(g, 0, 0)));
            r.bottomY = Narrow(std::max(Findstav_LineY(h, lines - 1, 0), Findstav_LineY(g, lines - 1, 0)));
            const int32_t other = Findstav_LineThickness(g) + Findstav_ThicknessSpread(g);
            r.valueB =
                Narrow(((Findstav_LineThickness(h) + Findstav_ThicknessSpread(h) + other) / 2 + 512) >> 10);
            r.linkA = Narrow(std::min(rightH, rightG));
            r.linkB = Narrow(std::max(leftH, leftG));
            const int pieceLines = std::min(lines, Findstav_NumLines(g));
            for (int j = 0; j < lines && j < kLineShapeLines; ++j) {
                for (int k = 0; k < kLineShapeColumns; ++k) {
                    const int32_t x = Stave_SampleX(r.leftX, r.rightX, k);
                    int32_t y;
                    if (x >= leftH && x < rightH) {
                        y = Findstav_LineY(h, j, x);
                    } else if (x >= leftG && x < rightG && j < pieceLines) {
                        y = Findstav_LineY(g, j, x);
                    } else {
                        y = Findstav_LineY(h, j, rightH - 1);
                    }
                    shapes[j][k] = SampleOffset(int64_t{y} - r.topY);
                }
            }
            ++h;  // the right piece is part of this record
        }
        r.middleX = Narrow((int32_t{r.leftX} + r.rightX) / 2);
        r.middleY = r.topY;
        r.rightY = r.topY;
        buffer->sampled[m] = 1;
        buffer->second[m] = 0;
        ++m;
    }
    return m;
}

// A stave of five lines whose second and fourth lines are covered along most of its length (beams lying
// on them, as a run of short notes above the stave has) is found as a stave of three lines twice as far
// apart; its notes would then be spelt a third off. Such a record is made a five-line one again when the
// rows halfway between its lines are inked in nine columns of ten while the rows a quarter of the way
// are clear in most: a stave really of three lines has nothing but stems and beams halfway between them.
constexpr int kHiddenLineInkedPercent = 90;
constexpr int kHiddenLineClearPercent = 50;

bool InkNear(const uint8_t* rows, int64_t rowBytes, int32_t width, int32_t height, int32_t x, int32_t y,
             int32_t reach) {
    if (x < 0 || x >= width) {
        return false;
    }
    for (int32_t r = y - reach; r <= y + reach; ++r) {
        if (r >= 0 && r < height && ((rows[int64_t{r} * rowBytes + x / 8] >> (x % 8)) & 1) != 0) {
            return true;
        }
    }
    return false;
}

void RestoreHiddenLines(StaveRecord* staves, int32_t count, PageBuffer* buffer, const uint8_t* rows,
                        int64_t rowBytes, int32_t width, int32_t height) {
    for (int32_t i = 0; i < count; ++i) {
        StaveRecord& r = staves[i];
        if (r.lines != 3 || r.linkA != -1 || buffer->sampled[i] == 0) {
            continue;
        }
        int16_t(*shapes)[kLineShapeColumns] = buffer->lineShapes[i];
        const int32_t reach = std::max<int32_t>(1, r.valueB / 2);
        int32_t inked = 0, crowded = 0;
        for (int k = 0; k < kLineShapeColumns; ++k) {
            const int32_t x = Stave_SampleX(r.leftX, r.rightX, k);
            bool halfway = true;
            bool quarter = false;
            for (int j = 0; j < 2; ++j) {
                const int32_t a = r.topY + shapes[j][k], b = r.topY + shapes[j + 1][k];
                halfway = halfway && InkNear(rows, rowBytes, width, height, x, (a + b) / 2, reach);
                quarter = quarter || InkNear(rows, rowBytes, width, height, x, (3 * a + b) / 4, 0) ||
                          InkNear(rows, rowBytes, width, height, x, (a + 3 * b) / 4, 0);
            }
            inked += halfway ? 1 : 0;
            crowded += quarter ? 1 : 0;
        }
        if (inked * 100 < kHiddenLineInkedPercent * kLineShapeColumns ||
            crowded * 100 > kHiddenLineClearPercent * kLineShapeColumns) {
            continue;
        }
        for (int k = 0; k < kLineShapeColumns; ++k) {
            const int16_t old[3] = {shapes[0][k], shapes[1][k], shapes[2][k]};
            for (int j = 0; j < 3; ++j) {
                shapes[2 * j][k] = old[j];
            }
            for (int j = 0; j < 2; ++j) {
                shapes[2 * j + 1][k] = static_cast<int16_t>((int32_t{old[j]} + old[j + 1]) / 2);
            }
        }
        r.lines = 5;
        r.kind = static_cast<uint16_t>(StaveKind(5));
    }
}

// A stave of five lines whose edge lines lie under beams along most of its length (a long group of short
// notes whose stems point away from the stave) is found short of them: as four lines when a beam covers the
// top or bottom line, and is then read as tablature and loses every note; as three lines when beams cover
// the two lines at one edge, the outer one often found apart as a stave of one line. Such a record is made
// a five-line one again when each row a whole gap beyond that edge, out to the fifth line, is inked in nine
// columns of ten while the rows halfway to them are clear in most (a beam lies on a line; it does not fill
// the space up to it), and the other edge has no such rows. Four lines also need a five-line stave of the
// page with the same gap: a stave really of four lines has nothing of the kind. For three lines the two
// found beyond the edge are that evidence, as on a page of one stave. Records of one or two lines lying on
// added lines are the stave's own and go (a photograph's blur may have split the stave into three lines and
// two); their ends widen the stave's. Answers the new count.
constexpr int kEdgeGapAgreementPercent = 10;

// The index of an unlinked record of one or two lines whose every line lies on one of the lines first to
// last of staves[i] (row offsets from that record's top in shapes), the lines taken in turn, over at least
// half its own length; -1 when there is none.
int32_t RecordOnLines(const StaveRecord* staves, int32_t count, int32_t i,
                      const int16_t (*shapes)[kLineShapeColumns], int first, int last, double gap) {
    const StaveRecord& r = staves[i];
    for (int32_t j = 0; j < count; ++j) {
        const StaveRecord& o = staves[j];
        if (j == i || o.lines < 1 || o.lines > std::min(2, last - first + 1) || o.linkA != -1 ||
            o.rightX <= o.leftX) {
            continue;
        }
        const int32_t shared = std::min(r.rightX, o.rightX) - std::max(r.leftX, o.leftX);
        if (2 * shared < o.rightX - o.leftX) {
            continue;
        }
        const int32_t column =
            Stave_ShapeColumn(r.leftX, r.rightX, std::clamp<int32_t>(o.leftX, r.leftX, r.rightX));
        const double spacing = o.lines > 1 ? double(o.bottomY - o.topY) / (o.lines - 1) : 0;
        for (int k = first; k + o.lines - 1 <= last; ++k) {
            bool on = true;
            for (int m = 0; m < o.lines && on; ++m) {
                on = std::fabs(o.topY + m * spacing - (r.topY + shapes[k + m][column])) <= gap / 2;
            }
            if (on) {
                return j;
            }
        }
    }
    return -1;
}

void RemoveRecord(StaveRecord* staves, int32_t count, PageBuffer* buffer, int32_t gone) {
    for (int32_t m = gone; m + 1 < count; ++m) {
        staves[m] = staves[m + 1];
        std::memcpy(buffer->lineShapes[m], buffer->lineShapes[m + 1], sizeof(buffer->lineShapes[m]));
        buffer->sampled[m] = buffer->sampled[m + 1];
        buffer->second[m] = buffer->second[m + 1];
    }
    for (int32_t m = 0; m + 1 < count; ++m) {
        staves[m].indexInSystem =
            m > 0 && staves[m].system == staves[m - 1].system ? int16_t(staves[m - 1].indexInSystem + 1) : 1;
    }
}

int32_t RestoreBeamedEdgeLines(StaveRecord* staves, int32_t count, PageBuffer* buffer, const uint8_t* rows,
                               int64_t rowBytes, int32_t width, int32_t height) {
    for (int32_t i = 0; i < count; ++i) {
        StaveRecord& r = staves[i];
        if ((r.lines != 3 && r.lines != 4) || r.linkA != -1 || buffer->sampled[i] == 0 ||
            r.bottomY <= r.topY) {
            continue;
        }
        const int last = r.lines - 1, missing = 5 - r.lines;
        const double gap = double(r.bottomY - r.topY) / last;
        bool sameGap = r.lines == 3;
        for (int32_t j = 0; j < count; ++j) {
            const StaveRecord& o = staves[j];
            sameGap = sameGap ||
                      (o.lines == 5 && o.kind == 0 && o.bottomY > o.topY &&
                       std::fabs((o.bottomY - o.topY) / 4.0 - gap) * 100 <= kEdgeGapAgreementPercent * gap);
        }
        if (!sameGap) {
            continue;
        }
        int16_t(*shapes)[kLineShapeColumns] = buffer->lineShapes[i];
        const int32_t reach = std::max<int32_t>(1, r.valueB / 2);
        bool side[2] = {false, false};  // below the bottom line, above the top line
        for (int s = 0; s < 2; ++s) {
            int32_t inked[2] = {}, crowded = 0;
            for (int k = 0; k < kLineShapeColumns; ++k) {
                const int32_t x = Stave_SampleX(r.leftX, r.rightX, k);
                const int32_t g = (shapes[last][k] - shapes[0][k]) / last;
                const int32_t edge = r.topY + (s == 0 ? shapes[last][k] : shapes[0][k]);
                const int32_t away = s == 0 ? 1 : -1;
                bool halfway = false;
                for (int t = 1; t <= missing; ++t) {
                    inked[t - 1] +=
                        InkNear(rows, rowBytes, width, height, x, edge + away * t * g, reach) ? 1 : 0;
                    halfway = halfway ||
                              InkNear(rows, rowBytes, width, height, x, edge + away * (2 * t - 1) * g / 2, 0);
                }
                crowded += halfway ? 1 : 0;
            }
            side[s] = crowded * 100 <= kHiddenLineClearPercent * kLineShapeColumns;
            for (int t = 0; t < missing; ++t) {
                side[s] = side[s] && inked[t] * 100 >= kHiddenLineInkedPercent * kLineShapeColumns;
            }
        }
        if (side[0] == side[1]) {
            continue;
        }
        if (side[0]) {
            for (int k = 0; k < kLineShapeColumns; ++k) {
                const int32_t g = (shapes[last][k] - shapes[0][k]) / last;
                for (int t = 1; t <= missing; ++t) {
                    shapes[last + t][k] = static_cast<int16_t>(shapes[last][k] + t * g);
                }
            }
            r.bottomY = static_cast<int16_t>(r.topY + shapes[4][0]);
        } else {
            // The offsets are counted from the top line, which is now the missing lines' gaps higher.
            const int16_t up = static_cast<int16_t>(missing * ((shapes[last][0] - shapes[0][0]) / last));
            for (int k = 0; k < kLineShapeColumns; ++k) {
                const int32_t g = (shapes[last][k] - shapes[0][k]) / last;
                for (int j = 4; j >= missing; --j) {
                    shapes[j][k] = static_cast<int16_t>(shapes[j - missing][k] + up);
                }
                for (int j = missing - 1; j >= 0; --j) {
                    shapes[j][k] = static_cast<int16_t>(shapes[j + 1][k] - g);
                }
            }
            for (int16_t* y : {&r.topY, &r.middleY, &r.rightY}) {
                if (*y != 0) {
                    *y = static_cast<int16_t>(*y - up);
                }
            }
        }
        r.lines = 5;
        r.kind = static_cast<uint16_t>(StaveKind(5));
        const int firstAdded = side[0] ? 5 - missing : 0;
        for (int32_t o; (o = RecordOnLines(staves, count, i, buffer->lineShapes[i], firstAdded,
                                           firstAdded + missing - 1, gap)) >= 0;) {
            StaveRecord& made = staves[i];
            const int16_t left = std::min(made.leftX, staves[o].leftX);
            const int16_t right = std::max(made.rightX, staves[o].rightX);
            if (left != made.leftX || right != made.rightX) {
                StaveSamples_MoveEnds(buffer->lineShapes[i], 5, made.leftX, made.rightX, left, right);
                made.leftX = left;
                made.rightX = right;
                made.middleX = Narrow((int32_t{left} + right) / 2);
            }
            RemoveRecord(staves, count, buffer, o);
            --count;
            i -= o < i ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

void StaveSamples_MoveEnds(int16_t (*shapes)[kLineShapeColumns], int32_t lines, int32_t oldLeft,
                           int32_t oldRight, int32_t left, int32_t right) {
    if (oldRight <= oldLeft || right <= left) {
        return;
    }
    for (int32_t j = 0; j < lines && j < kLineShapeLines; ++j) {
        int16_t old[kLineShapeColumns];
        std::copy(shapes[j], shapes[j] + kLineShapeColumns, old);
        for (int k = 0; k < kLineShapeColumns; ++k) {
            shapes[j][k] = old[Stave_ShapeColumn(oldLeft, oldRight, Stave_SampleX(left, right, k))];
        }
    }
}

namespace {

// Joins records into systems where ink fills the rows between two staves near their left ends. The window
// runs to the margin beyond the further right of the two ends: the hook of a bracket on one stave's top line
// takes that stave's end left of the bar line that joins it to the other.
void FindSystems(StaveRecord* staves, int32_t count, PageBuffer* buffer, const uint8_t* pixels,
                 int64_t rowBytes, int32_t width) {
    if (count <= 0) {
        return;
    }
    staves[0].system = 0;
    staves[0].indexInSystem = 1;
    if (count < 2) {
        return;
    }
    const int32_t margin = buffer->resolution / 16;
    // The window's right edge comes from the two staves' own left ends: joining moves the ends of the
    // staves joined so far out to the system's, and a stave whose end was moved so (by a brace further
    // left) would otherwise pull the window off the line that joins it to the next.
    std::vector<int16_t> ownLeft(static_cast<size_t>(count));
    for (int32_t h = 0; h < count; ++h) {
        ownLeft[size_t(h)] = staves[h].leftX;
    }
    int32_t left = staves[0].leftX, right = staves[0].rightX;
    int32_t first = 0;
    int16_t system = 0;
    for (int32_t h = 1; h < count; ++h) {
        const int32_t l2 = std::min<int32_t>(left, staves[h].leftX);
        const int32_t r2 = std::max<int32_t>(right, staves[h].rightX);
        const int64_t gapRows = int64_t{staves[h].topY} - staves[h - 1].bottomY;
        int64_t inked = 0;
        if (gapRows > 0) {
            const int64_t from = int64_t{l2} - margin;
            const int64_t start = from < 0 ? 0 : from & ~int64_t{7};
            const int64_t end = int64_t{std::max(ownLeft[size_t(h)], ownLeft[size_t(h - 1)])} + margin;
            if (start < end) {
                for (int64_t y = staves[h].topY; y > staves[h - 1].bottomY; --y) {
                    bool ink = false;
                    for (int64_t c = start;
                         c < width && c < end && !ink && y >= 0 && y < buffer->picture.height; c += 8) {
                        ink = pixels[y * rowBytes + c / 8] != 0;
                    }
                    inked += ink ? 1 : 0;
                }
            }
        }
        if (gapRows > 0 && inked * 100 / gapRows >= 90) {
            staves[h].system = system;
            for (int32_t t = first; t <= h; ++t) {
                const int32_t oldLeft = staves[t].leftX, oldRight = staves[t].rightX;
                bool moved = false;
                if (staves[t].leftX > l2 + margin) {
                    staves[t].leftX = Narrow(l2);
                    moved = true;
                }
                if (staves[t].rightX < r2 - margin) {
                    staves[t].rightX = Narrow(r2);
                    moved = true;
                }
                if (moved && buffer->sampled[t] != 0) {
                    StaveSamples_MoveEnds(buffer->lineShapes[t], staves[t].lines, oldLeft, oldRight,
                                          staves[t].leftX, staves[t].rightX);
                }
            }
            left = l2;
            right = r2;
        } else {
            ++system;
            staves[h].system = system;
            first = h;
            left = staves[h].leftX;
            right = staves[h].rightX;
        }
    }
    // Each stave's place in its system, from 1, follows the systems as joined here.
    for (int32_t h = 1; h < count; ++h) {
        staves[h].indexInSystem =
            staves[h].system == staves[h - 1].system ? int16_t(staves[h - 1].indexInSystem + 1) : int16_t(1);
    }
}

void AppendText(char16_t* text, int32_t capacity, const char16_t* piece) {
    const size_t used = u16len(text);
    if (used + 1 >= size_t(capacity)) {
        return;
    }
    u16copy_bounded(text + used, capacity - int32_t(used), piece);
}

void AppendKey(char16_t* text, int32_t capacity, const char* key) {
    char16_t piece[kMessageUnits];
    Msgs_Lookup(key, piece, kMessageUnits);
    AppendText(text, capacity, piece);
}

void AppendNumber(char16_t* text, int32_t capacity, int64_t value) {
    const std::string digits = std::to_string(value);
    char16_t piece[24] = {};
    for (size_t i = 0; i < digits.size() && i + 1 < 24; ++i) {
        piece[i] = char16_t(digits[i]);
    }
    AppendText(text, capacity, piece);
}

}  // namespace

double DoubleMax(double a, double b) {
    return b > a ? b : a;
}
double DoubleMin(double a, double b) {
    return b < a ? b : a;
}
int16_t ShortMin(int16_t a, int16_t b) {
    return b < a ? b : a;
}

bool FindStaves(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t /*rowsMinus1*/, StaveRecord* staves,
                int32_t* count, PageBuffer* buffer) {
    if (buffer == nullptr || staves == nullptr || count == nullptr) {
        return false;
    }
    const bool forRecognition = buffer == &RecogPageBuffer;
    const int32_t pageIndex = buffer->storeIndex;
    const int32_t width = buffer->picture.width;
    const int32_t height = buffer->picture.height;
    const int64_t rowBytes = (int64_t{rowWordsMinus1} + 1) * 4;

    ProgressScope progressWindow;
    EngineProgressFn progress = nullptr;
    EnginePollFn poll = nullptr;
    if (forRecognition) {
        progress = StaveFindingServices.recogPostProgress;
        poll = StaveFindingServices.pollUserCancel != nullptr ? StaveFindingServices.pollUserCancel
                                                              : PollCancelKeys;
        if (progress != nullptr) {
            progress(0);
        }
    } else {
        char16_t text[kMessageUnits];
        Msgs_Lookup("MGS_fndstv", text, kMessageUnits);
        ShowProgress(text, true, true, 0);
        Cursor_BusyOn();
        progressWindow.shown = true;
        progress = ShownPageProgress;
        poll = StaveFindingServices.pollUserCancel != nullptr ? StaveFindingServices.pollUserCancel
                                                              : PollCancelKeys;
    }

    *count = 0;
    if (rowBytes <= 0 || IsBlank(pixels, rowBytes, width, height) || rowBytes < (int64_t{width} + 7) / 8) {
        return false;
    }

    if (EngineInit() != 0) {
        if (IsMainTask()) {
            Error_ReportText(nullptr, kEngineStartFailed);
        }
        progressWindow.Close();
        return false;
    }

    uint32_t* flags =
        pageIndex >= 0 && pageIndex < PageTable.count ? &PageTable.records[pageIndex].flags : nullptr;
    int result = kPrepassFailed;
    try {
        // The engine takes rows of (width + 31) / 32 words; a picture with wider rows is repacked.
        const int64_t engineRowBytes = (int64_t{width} + 31) / 32 * 4;
        std::vector<uint8_t> repacked;
        const uint8_t* rows = pixels;
        if (engineRowBytes != rowBytes) {
            repacked.assign(size_t(engineRowBytes * height), 0);
            for (int64_t y = 0; y < height; ++y) {
                std::memcpy(repacked.data() + y * engineRowBytes, pixels + y * rowBytes,
                            size_t(std::min(engineRowBytes, rowBytes)));
            }
            rows = repacked.data();
        }
        const int thicken = flags != nullptr && (*flags & kPageFlagHandwritten) ? buffer->resolution / 50 : 0;
        // The search only reads the page: unless its ink is thickened first, the engine reads these rows
        // where they lie rather than a copy of its own, and lets them go on every way out of this block,
        // before the repacked rows go.
        struct PageLook {
            ~PageLook() { EngineFreePageImage(); }
        } pageLook;
        const bool wordAligned = reinterpret_cast<uintptr_t>(rows) % alignof(uint32_t) == 0;
        const char* loaded = thicken == 0 && wordAligned ? EngineLookAtPageImage(rows, width, height)
                                                         : EngineLoadPageImage(rows, width, height, thicken);
        if (loaded != nullptr) {
            EngineFreeAll(true);
            progressWindow.Close();
            return false;
        }
        result = forRecognition && StaveFindingServices.handwrittenMusicMode
                     ? EngineFindStavesQuick(nullptr, progress, poll)
                     : EngineFindStaves(progress, poll);
        if (result == kPrepassFound) {
            *count = Convert(staves, buffer);
            RestoreHiddenLines(staves, *count, buffer, rows, engineRowBytes, width, height);
            *count = RestoreBeamedEdgeLines(staves, *count, buffer, rows, engineRowBytes, width, height);
            *count = Staves_RestoreLostLines(staves, *count, kStaveCapacity, buffer, rows, engineRowBytes,
                                             width, height);
            Staves_ExtendLeftEnds(staves, *count, buffer, rows, engineRowBytes, width, height);
        }
    } catch (const EngineFatalStop&) {
        EngineFreeAll(true);
        *count = 0;
        if (!IsMainTask()) {
            throw;  // the recognition task ends the page at its top
        }
        progressWindow.Close();
        Msgs_Report(0, "ER_readerunstable");
        return false;
    }
    EngineFreePageImage();
    EngineFreeAll(true);

    FindSystems(staves, *count, buffer, pixels, rowBytes, width);
    progressWindow.Close();

    uint32_t pageFlags = flags != nullptr ? *flags : 0;
    pageFlags &= ~(kPageFlagStaffProblem | kPageFlagProblemCode);
    bool problem = false;
    if (result == kPrepassFound && *count == 0) {
        problem = true;
        pageFlags |= kPageFlagStaffProblem | (kStaffProblemNoStaves << 8);
    } else if (result == kPrepassFound) {
        bool large = false;
        for (int32_t i = 0; i < *count; ++i) {
            large = large || staves[i].lines > 3;
        }
        if (!large) {
            for (int32_t i = 0; i < *count; ++i) {
                if (staves[i].lines == 1) {
                    staves[i].measuredSpacing = double(buffer->resolution / 12);
                    break;
                }
            }
        }
        if (!Staves_CheckHeight(nullptr, staves, *count)) {
            problem = true;
            pageFlags |= kPageFlagStaffProblem | (kStaffProblemSmallStaves << 8);
        }
    }
    if (flags != nullptr) {
        *flags = pageFlags;
        if (!forRecognition && pageIndex == PageTable.shown) {
            StaveServices.shownPageFlags = pageFlags;
        }
        if (problem && StaffProblemPages.count < kStaffProblemPagesCapacity) {
            StaffProblemPages.pages[StaffProblemPages.count++] = pageIndex;
        }
    }
    return result == kPrepassFound;
}

int32_t FindStavesForPageStore(const uint8_t* rows, int32_t rowWordsMinus1, int32_t rowsMinus1,
                               StaveRecord* staves, PageBuffer* buffer) {
    int32_t count = 0;
    FindStaves(rows, rowWordsMinus1, rowsMinus1, staves, &count, buffer);
    return count;
}

bool Staves_CheckHeight(char16_t* text, const StaveRecord* staves, int32_t count, int32_t capacity) {
    std::vector<int32_t> small;
    int32_t smallest = INT32_MAX;
    const PageBuffer& shown = MainPageBuffer;
    const int32_t total =
        staves != nullptr ? count : std::clamp<int32_t>(shown.staveCount, 0, kPageMaxStaves);
    for (int32_t i = 0; i < total; ++i) {
        const int32_t lines = staves != nullptr ? staves[i].lines : shown.staves[i].lines;
        const int32_t top = staves != nullptr ? staves[i].topY : shown.staves[i].topY;
        const int32_t bottom = staves != nullptr ? staves[i].bottomY : shown.staves[i].bottomY;
        // A record whose bottom is not below its top (edited, or read from a damaged page data file) has
        // no height to judge.
        if (bottom <= top) {
            continue;
        }
        if (lines >= 4 && bottom - top <= kSmallStaveHeight) {
            small.push_back(i + 1);
            smallest = std::min(smallest, bottom - top);
        }
    }
    if (small.empty()) {
        return true;
    }
    if (text == nullptr || capacity < 1) {
        return false;
    }
    text[0] = 0;
    if (PageFileName[0] != 0) {
        AppendText(text, capacity, Path_LeafName(PageFileName));
        char16_t separator[16];
        LoadStringByKey(nullptr, "MGS_spacedhyphen", separator, 16);
        AppendText(text, capacity, separator);
    }
    const int32_t d = shown.resolution;
    int32_t s = d * 20 / smallest;
    const int32_t remainder = s % 100;
    s -= remainder;
    if (remainder >= 50) {
        s += 100;
    }
    const int32_t suggestion = std::min(s > d ? s : d + 100, kLargestSuggestion);
    if (d >= suggestion) {
        return false;
    }
    char16_t sp[8];
    LoadStringByKey(nullptr, "MGS_space", sp, 8);
    if (int32_t(small.size()) != total) {
        char16_t hyphen[16], comma[16];
        LoadStringByKey(nullptr, "MGS_hyphen", hyphen, 16);
        LoadStringByKey(nullptr, "MGS_commaspace", comma, 16);
        AppendKey(text, capacity, small.size() == 1 ? "MGS_stave" : "MGS_staves");
        AppendText(text, capacity, sp);
        for (size_t i = 0; i < small.size(); ++i) {
            const bool followsPrevious = i > 0 && small[i] == small[i - 1] + 1;
            const bool followedByNext = i + 1 < small.size() && small[i + 1] == small[i] + 1;
            if (i > 0 && !followsPrevious) {
                AppendText(text, capacity, comma);
            }
            if (followsPrevious && followedByNext) {
                continue;
            }
            if (followsPrevious) {
                AppendText(text, capacity, hyphen);
            }
            AppendNumber(text, capacity, small[i]);
        }
        AppendText(text, capacity, sp);
        AppendKey(text, capacity, small.size() == 1 ? "MGS_stisn" : "MGS_staren");
        AppendText(text, capacity, sp);
    } else {
        AppendKey(text, capacity, "MGS_stalln");
        AppendText(text, capacity, sp);
    }
    switch (suggestion) {
        case 400:
        case 300:
        case 200:
            AppendKey(text, capacity,
                      suggestion == 400 ? "MGS_stres4" : (suggestion == 300 ? "MGS_stres3" : "MGS_stres2"));
            AppendText(text, capacity, sp);
            AppendKey(text, capacity, "MGS_stdarke2");
            break;
        default:
            AppendKey(text, capacity, "MGS_sttrsc");
            AppendNumber(text, capacity, suggestion);
            AppendText(text, capacity, sp);
            AppendKey(text, capacity, "MGS_stdarker");
            break;
    }
    return false;
}

void Stave_EstimateSingleLineGap(StaveRecord* staves, int32_t count) {
    if (staves == nullptr) {
        return;
    }
    int32_t single = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (staves[i].lines > 3) {
            return;
        }
        if (single < 0 && staves[i].lines == 1) {
            single = i;
        }
    }
    if (single < 0) {
        return;
    }
    staves[single].measuredSpacing = double(RecogPageBuffer.resolution / 12);
    // The notes of the engine's score description give the gap their heads' height; the description is
    // not part of the engine yet, so no note is counted and the gap stays as set.
}
