// Stave records, their 40-byte packed form and their geometry. Line offsets come from the line shapes of
// a page buffer when the run keeps them (the recognition buffer for the stave table, the main buffer for
// the shown page's stave lines); otherwise the lines are spread evenly between the stave's top and bottom.
#include "score/staves/stave_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "assembly/stave_group_lookups.h"
#include "foundation/files/file_stream.h"
#include "score/staves/stave_sampling.h"
#include "score/staves/stave_services.h"

// Converts stave records between three forms (the struct, the packed bytes and the page's own
// record) and turns line numbers and staff positions into pixel rows. Callers ask for a staff
// position, which takes the spacing from Stave_Gap and the line offsets from Stave_LineY, then
// adds the stave's top and limits the sum to the page. Line shapes are sampled on first use and
// kept in a page buffer under the stave's index, so the record passed in and the index must belong
// together. The state defined here is shared with the sampler and decides whether shapes are read
// at all.
StaveServiceState StaveServices;

namespace {

// A stave whose kind-2 spacing is found from a 5-line stave takes a quarter of its height; the page
// scale value is spacing x 100 and a stave is 12 spacings high in those units.
constexpr double kFiveLineGapFactor = 0.25;
constexpr double kPageScaleDivisor = 12.0;
constexpr int kQuarterFractions = 4;

// Keeps the low 16 bits, low byte first, so negative values survive as two's complement: -2
// becomes 0xFFFE and is stored as FE FF.
void Put16(uint8_t* out, int32_t value) {
    const auto bits = static_cast<uint16_t>(value);
    out[0] = static_cast<uint8_t>(bits & 0xFF);
    out[1] = static_cast<uint8_t>(bits >> 8);
}

uint16_t Get16(const uint8_t* in) {
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
}
int16_t GetS16(const uint8_t* in) {
    // The cast back to a signed type restores the sign: 0xFFFE reads as -2, where Get16 alone
    // would give 65534.
    return static_cast<int16_t>(Get16(in));
}

// Goes through the bit pattern and shifts, so the stored order does not depend on the machine's
// byte order and the value comes back bit for bit.
void PutDouble(uint8_t* out, double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

double GetDouble(const uint8_t* in) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

// Line shapes are used unless a stave group is being read, the handwriting mode is on, or nothing
// shows a page and no recognition runs.
bool LineShapesInUse() {
    const StaveServiceState& services = StaveServices;
    if (services.staveGroupFlag != 0 || services.handwritingMode) {
        return false;
    }
    return services.pageShown || services.recognitionActive;
}

// Offset of a line when the lines are spread evenly from the top line to the bottom line.
double EvenLineOffset(int32_t top, int32_t bottom, int32_t lines, int32_t line) {
    // A single line has no interval to divide by; it lies on the stave's top, at offset 0.
    if (lines < 2) {
        return 0.0;
    }
    return static_cast<double>(bottom - top) / (lines - 1) * line;
}

// Guards the fixed-size shape arrays; callers fall back to even spreading when the stave or the
// line lies outside them.
bool StaveHasShapes(int32_t stave, int32_t line) {
    return stave >= 0 && stave < kPageMaxStaves && line >= 0 && line < kLineShapeLines;
}

int32_t ClampToInt(double value) {
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these cases
    // are settled before the cast.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

int32_t PageScaleFallback() {
    const StaveServiceState& services = StaveServices;
    int32_t scale = 0;
    if (services.handwritingMode) {
        scale = services.handwritingScaleValue;
    } else {
        scale = PageScaleValue();
    }
    return scale;
}

// The spacing of a stave of fewer than 4 lines, which has none of its own to measure: from the page's
// first full-height 5-line stave, else a measured spacing, else the first stave with 2 lines or more.
double BorrowedGap(const StaveRecord* staves, int32_t count) {
    if (staves != nullptr && count > 0) {
        // Each pass covers the whole table before the next starts, so a full-height 5-line stave
        // near the end still wins over a measured spacing at the beginning.
        for (int32_t i = 0; i < count; ++i) {
            const int32_t height = staves[i].bottomY - staves[i].topY;
            if (staves[i].lines == 5 && height >= RecogScale.StaveHeightFloor[5]) {
                return height * kFiveLineGapFactor;
            }
        }
        for (int32_t i = 0; i < count; ++i) {
            const double spacing = staves[i].measuredSpacing;
            // The spacing may come straight from stored bytes, which can hold a NaN or an
            // infinity; neither may reach the geometry.
            if (std::isfinite(spacing) && spacing >= 1.0) {
                return spacing;
            }
        }
        for (int32_t i = 0; i < count; ++i) {
            const double height = staves[i].bottomY - staves[i].topY;
            if (staves[i].lines == 2) {
                // A 2-line stave counts as two spacings high, so a height of 24 gives 12. This
                // agrees with Stave_YOfQuarterStep, which puts its lines four half spaces apart.
                return height * 0.5;
            }
            if (staves[i].lines > 2) {
                return height / (staves[i].lines - 1);
            }
        }
    }
    return PageScaleFallback() / kPageScaleDivisor;
}

// A result at or beyond the active page context's extent is pulled inside it, except while recognising
// or with no page shown; an extent of 0 sets no limit.
int32_t ClampToPage(int64_t y) {
    // The sum arrives in 64 bits because a top plus a saturated offset could overflow 32. Rows
    // above the page become 0 in every mode; only the lower limit depends on the page shown.
    y = std::clamp<int64_t>(y, 0, std::numeric_limits<int32_t>::max());
    const StaveServiceState& services = StaveServices;
    if (services.recognitionActive || !services.pageShown) {
        return static_cast<int32_t>(y);
    }
    const int32_t extent = PageImageHeight();
    if (extent > 0 && y >= extent) {
        return extent - 1;
    }
    return static_cast<int32_t>(y);
}

// y between lines j and j + 1 at a quarter fraction r (0 on line j).
int32_t QuarterBetweenLines(const StaveRecord* staves, int32_t stave, int32_t x, int32_t j, int32_t r) {
    // On a line itself the next line is not read. This matters at the bottom line, which has none
    // below it.
    if (r == 0) {
        return Stave_LineYRounded(staves, stave, j, x);
    }
    const double f = static_cast<double>(r) / kQuarterFractions;
    const double upper = Stave_LineY(staves, stave, j, x);
    const double lower = Stave_LineY(staves, stave, j + 1, x);
    // Weights the two lines by closeness: with offsets 20 and 32, r = 1 gives 32 * 0.25 + 20 *
    // 0.75 = 23.
    return Round(lower * f + upper * (1.0 - f));
}

int32_t MidwayBetweenLines(const StaveRecord* staves, int32_t stave, int32_t x, int32_t j) {
    return Round(
        (static_cast<double>(Stave_LineY(staves, stave, j, x)) + Stave_LineY(staves, stave, j + 1, x)) * 0.5);
}

}  // namespace

int32_t Stave_ShapeColumn(int32_t left, int32_t right, int32_t x) {
    const double width = static_cast<double>(right - left) / kLineShapeColumns;
    // Catches staves of zero width and reversed ends before the division below.
    if (!(width > 0.0)) {
        return 0;
    }
    const double column = std::trunc((x - left) / width + 0.5);
    if (column < 1.0) {
        return 0;
    }
    // At the right end the quotient equals the number of columns, one past the last sample, so it
    // is pulled back. Both limits are tested on the double, before the cast.
    if (column >= kLineShapeColumns) {
        return kLineShapeColumns - 1;
    }
    return static_cast<int32_t>(column);
}

// Counterpart of Stave_ShapeColumn. On a stave narrower than the number of samples, neighbouring
// samples share a pixel column: at half a pixel per sample, samples 1 and 2 both fall on left + 1.
int32_t Stave_SampleX(int32_t left, int32_t right, int32_t k) {
    return left + static_cast<int32_t>(std::trunc(double(right - left) / kLineShapeColumns * k + 0.5));
}

// The fields are placed one by one because the packed form has the double at byte 28, which is not
// a multiple of 8; a plain copy of the struct would not match wherever doubles are aligned to 8
// bytes.
void StaveRecord_Encode(const StaveRecord& record, uint8_t out[kStaveRecordSize]) {
    Put16(out + 0, record.leftX);
    Put16(out + 2, record.rightX);
    Put16(out + 4, record.topY);
    Put16(out + 6, record.bottomY);
    Put16(out + 8, record.lines);
    Put16(out + 10, record.valueB);
    Put16(out + 12, record.valueA);
    Put16(out + 14, record.system);
    Put16(out + 16, record.indexInSystem);
    Put16(out + 18, record.middleX);
    Put16(out + 20, record.middleY);
    Put16(out + 22, record.rightY);
    Put16(out + 24, record.kind);
    // The gap is written as zeros so that equal records give equal bytes; decoding ignores it.
    Put16(out + 26, 0);
    PutDouble(out + 28, record.measuredSpacing);
    Put16(out + 36, record.linkA);
    Put16(out + 38, record.linkB);
}

StaveRecord StaveRecord_Decode(const uint8_t in[kStaveRecordSize]) {
    StaveRecord record = {};
    record.leftX = GetS16(in + 0);
    record.rightX = GetS16(in + 2);
    record.topY = GetS16(in + 4);
    record.bottomY = GetS16(in + 6);
    record.lines = GetS16(in + 8);
    record.valueB = GetS16(in + 10);
    record.valueA = GetS16(in + 12);
    record.system = GetS16(in + 14);
    record.indexInSystem = GetS16(in + 16);
    record.middleX = GetS16(in + 18);
    record.middleY = GetS16(in + 20);
    record.rightY = GetS16(in + 22);
    record.kind = Get16(in + 24);
    record.measuredSpacing = GetDouble(in + 28);
    record.linkA = GetS16(in + 36);
    record.linkB = GetS16(in + 38);
    return record;
}

bool StaveRecord_Read(FILE* stream, StaveRecord* record) {
    uint8_t bytes[kStaveRecordSize];
    // The read counts as good only when it returns 0. On failure the caller's record is left
    // untouched.
    if (stream == nullptr || record == nullptr || File_ReadBytes(stream, bytes, kStaveRecordSize) != 0) {
        return false;
    }
    *record = StaveRecord_Decode(bytes);
    return true;
}

bool StaveRecord_Write(FILE* stream, const StaveRecord& record) {
    uint8_t bytes[kStaveRecordSize];
    StaveRecord_Encode(record, bytes);
    // Here success is a null return, unlike the zero count tested when reading.
    return stream != nullptr && File_WriteBytes(stream, bytes, kStaveRecordSize) == nullptr;
}

PageStaffRecord StaveRecord_ToPageStaff(const StaveRecord& record) {
    PageStaffRecord page = {};
    page.leftX = record.leftX;
    page.topY = record.topY;
    page.rightX = record.rightX;
    page.bottomY = record.bottomY;
    page.valueA = record.valueA;
    page.system = record.system;
    page.lines = record.lines;
    page.valueB = record.valueB;
    page.middleX = record.middleX;
    page.middleY = record.middleY;
    page.rightY = record.rightY;
    page.kind = static_cast<int16_t>(record.kind);
    // The page record holds the spacing as eight raw bytes, in the same order as the packed form.
    PutDouble(page.extra, record.measuredSpacing);
    page.linkA = record.linkA;
    page.linkB = record.linkB;
    return page;
}

StaveRecord StaveRecord_FromPageStaff(const PageStaffRecord& page) {
    StaveRecord record = {};
    record.leftX = page.leftX;
    record.rightX = page.rightX;
    record.topY = page.topY;
    record.bottomY = page.bottomY;
    record.lines = page.lines;
    record.valueB = page.valueB;
    record.valueA = page.valueA;
    record.system = page.system;
    // Stave_IndexInSystem can work the place out again from the whole table.
    record.indexInSystem = 0;
    record.middleX = page.middleX;
    record.middleY = page.middleY;
    record.rightY = page.rightY;
    record.kind = static_cast<uint16_t>(page.kind);
    record.measuredSpacing = GetDouble(page.extra);
    record.linkA = page.linkA;
    record.linkB = page.linkB;
    return record;
}

int32_t Round(double value) {
    // The half is added on the value's own side of zero, so 2.5 gives 3 and -2.5 gives -3; a NaN
    // ends as 0 and huge values saturate.
    return ClampToInt(value >= 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5));
}

float Stave_LineY(const StaveRecord* staves, int32_t stave, int32_t line, int32_t x) {
    const StaveRecord& record = staves[stave];
    if (!LineShapesInUse() || !StaveHasShapes(stave, line)) {
        return static_cast<float>(EvenLineOffset(record.topY, record.bottomY, record.lines, line));
    }
    // Shapes are made on the first request. The flag is kept by stave index alone, so a changed
    // record goes on using its old shapes until the flag is reset.
    if (RecogPageBuffer.sampled[stave] == 0) {
        StaveLines_Sample(record, stave, &RecogPageBuffer, false);
    }
    const int32_t column = Stave_ShapeColumn(record.leftX, record.rightX, x);
    return static_cast<float>(RecogPageBuffer.lineShapes[stave][line][column]);
}

int32_t Stave_LineYRounded(const StaveRecord* staves, int32_t stave, int32_t line, int32_t x) {
    return Round(Stave_LineY(staves, stave, line, x));
}

// Unlike PageStaff_TopYAt this is an offset from topY, not a row of the page; with evenly spread
// lines it is 0.
int32_t Stave_TopYAt(const StaveRecord* staves, int32_t stave, int32_t x) {
    return Stave_LineYRounded(staves, stave, 0, x);
}

double Stave_Gap(const StaveRecord* staves, int32_t count, int32_t stave) {
    const StaveRecord& record = staves[stave];
    // A stave with too few lines to measure borrows its spacing, whatever its kind says.
    if (record.kind != kStaveFewLines && record.lines >= 2) {
        // Lines bound one space fewer than their count: a height of 48 with 5 lines gives 12.
        return static_cast<double>(record.bottomY - record.topY) / (record.lines - 1);
    }
    return BorrowedGap(staves, count);
}

int32_t Stave_GapRounded(const StaveRecord* staves, int32_t count, int32_t stave) {
    return ClampToInt(std::trunc(Stave_Gap(staves, count, stave) + 0.5));
}

// For an ordinary stave odd positions from 11 to 2 * lines + 9 are lines and even ones the spaces.
// With top 100, spacing 12 and 5 level lines, position 9 gives 88, 14 gives 118 and 21 gives 160.
// Outside the stave each position adds half a spacing to the nearest outer line, so the result
// follows that line's curve.
int32_t Stave_YOfStep(const StaveRecord* staves, int32_t count, int32_t stave, int32_t x, int32_t position) {
    const StaveRecord& record = staves[stave];
    const double half = Stave_Gap(staves, count, stave) / 2.0;
    const int64_t top = record.topY;
    const int64_t lines = record.lines;
    const int64_t p = position;
    int64_t y;
    if (p <= 10) {
        y = top + Round(Stave_LineY(staves, stave, 0, x) - half * (11 - p));
    } else if (record.kind != kStaveFewLines) {
        if (p > 2 * lines + 9) {
            y = top + Round(half * (p - 2 * lines - 9) + Stave_LineY(staves, stave, lines - 1, x));
        } else if (p % 2 != 0) {
            y = top + Stave_LineYRounded(staves, stave, (p - 11) / 2, x);
        } else {
            y = top + MidwayBetweenLines(staves, stave, x, (p - 11) / 2);
        }
    } else if (p > 4 * lines + 7) {
        y = top + Round(half * (p - 4 * lines - 7) + Stave_LineY(staves, stave, lines - 1, x));
    } else {
        // In a stave of kind 2 adjacent lines are four positions apart, not two. With 2 lines, 11
        // is the top line, 13 lies halfway and 15 is the bottom line.
        const int32_t k = p - 11;
        y = top + QuarterBetweenLines(staves, stave, x, k / 4, k % 4);
    }
    return ClampToPage(y);
}

int32_t Stave_YOfQuarterStep(const StaveRecord* staves, int32_t count, int32_t stave, int32_t x,
                             int32_t position) {
    const StaveRecord& record = staves[stave];
    const double half = Stave_Gap(staves, count, stave) / 2.0;
    const int64_t top = record.topY;
    const int64_t lines = record.lines;
    int64_t p = position;
    int64_t y;
    // The shifts centre small staves where a 5-line stave has its middle line, position 8: a
    // single line lands on 8, and the lines of a 2-line stave on 6 and 10.
    if (record.kind == kStaveFewLines) {
        if (lines == 2) {
            p -= 2;
        } else if (lines == 1) {
            p -= 4;
        }
        if (p <= 3) {
            y = top + Round(Stave_LineY(staves, stave, 0, x) - half * (4 - p));
        } else if (4 * lines < p) {
            y = top + Round(half * (p - 4 * lines) + Stave_LineY(staves, stave, lines - 1, x));
        } else {
            const int32_t k = p - 4;
            y = top + QuarterBetweenLines(staves, stave, x, k / 4, k % 4);
        }
    } else if (p <= 3) {
        // From here on the arithmetic is that of Stave_YOfStep with every position 7 lower, so
        // even positions are now the lines: 4 to 12 for 5 lines. A change to one method's ordinary
        // case belongs in the other as well.
        y = top + Round(Stave_LineY(staves, stave, 0, x) - half * (4 - p));
    } else if (p > 2 * lines + 2) {
        y = top + Round(half * (p - 2 * lines - 2) + Stave_LineY(staves, stave, lines - 1, x));
    } else if (p % 2 != 0) {
        y = top + MidwayBetweenLines(staves, stave, x, (p - 4) / 2);
    } else {
        y = top + Stave_LineYRounded(staves, stave, (p - 4) / 2, x);
    }
    return ClampToPage(y);
}

int32_t Stave_IndexInSystem(const StaveRecord* staves, int32_t count, int32_t n) {
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Counting restarts whenever the system number changes, so the staves of a system must
        // stand together in the table. For systems 0, 0, 1, 1, 1 stave 3 has place 1.
        if (i == 0 || staves[i].system != staves[i - 1].system) {
            k = 0;
        } else {
            ++k;
        }
        // When n is not in the table the loop runs out and the last stave's place is returned; an
        // empty table gives 0.
        if (i == n) {
            break;
        }
    }
    return k > 0 ? k : 0;
}

int32_t PageStaff_LineY(const PageStaffRecord* record, int32_t stave, int32_t line, int32_t x) {
    if (!LineShapesInUse() || !StaveHasShapes(stave, line)) {
        if (record->lines < 1) {
            return record->topY;
        }
        return record->topY + ClampToInt(std::trunc(
                                  EvenLineOffset(record->topY, record->bottomY, record->lines, line) + 0.5));
    }
    if (MainPageBuffer.sampled[stave] == 0) {
        // The sampler takes a StaveRecord, hence the conversion. The last argument makes it start
        // from the record's own curve points, not from the engine's lines.
        StaveLines_Sample(StaveRecord_FromPageStaff(*record), stave, &MainPageBuffer, true);
    }
    const int32_t column = Stave_ShapeColumn(record->leftX, record->rightX, x);
    // The samples are offsets from the stave's top, so the top is added here to give a row of the
    // page.
    return record->topY + MainPageBuffer.lineShapes[stave][line][column];
}

int32_t PageStaff_TopYAt(const PageStaffRecord* record, int32_t stave, int32_t x) {
    return PageStaff_LineY(record, stave, 0, x);
}
