// Stave-group lookups, the recognition and page scales, the page context and the stream preparation
// around appending a page. Plain functions over plain records and the process-wide settings; nothing
// here allocates memory of its own.
#include "assembly/stave_group_lookups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "documents/page_store/page_buffer.h"
#include "foundation/tasks/tasks.h"
#include "score/editing/layout_item_table.h"
#include "score/staves/stave_records.h"
#include "score/staves/stave_services.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"

// Process-wide scale state shared by the functions below. SetupScaleFromPage fills the page-wide
// part (millimetre factors, height floors, score height and width), and SetStaffScale then sets
// the three scale units for one stave at a time, so they hold for the stave it was last called
// with. PageStaffGap and the height sums read StaveHeightFloor, so the floors have to belong to
// the same page as the records passed in.
RecognitionScaleSettings RecogScale;

namespace {

// A normal 5-line stave spans four gaps; the stave scale is four times its height.
constexpr int32_t kLinesToScale = 4;
// Six lines span five gaps, so three heights make 15 gaps, close to the 16 that four heights of a
// five-line stave make; both kinds end up with nearly the same scale for the same gap.
constexpr int32_t kSixLineTabScale = 3;
constexpr int32_t kSixLineTab = 6;
constexpr int32_t kFiveLines = 5;
constexpr int32_t kScaleUnitDivisor = 50;
constexpr int32_t kHalfScaleUnitDivisor = 100;
constexpr float kExactDivisor = 100.0f;
// The gap of a stave with no gap of its own when nothing else on the page gives one.
constexpr double kResolutionGapDivisor = 12.0;
constexpr int32_t kMaxStaveHeightTenths = 255;
constexpr uint8_t kTimeSigHidden = 0x80;
constexpr uint8_t kDenominatorCodeMask = 0x07;

// The result is used as a divisor, so a resolution of zero or less must never get through.
int32_t EffectiveResolution(int32_t resolution) {
    return resolution < 1 ? kFallbackPageResolution : resolution;
}

// ceil(x / 2) of an integer, as (x + (x mod 2)) / 2, and never below 1.
int32_t HalfUp(int32_t x) {
    // 3 gives 2, 4 gives 2 and 0 gives 1; a negative x, from a stave whose bottom lies above its
    // top, also ends at 1.
    return std::max(1, (x + x % 2) / 2);
}

// The answer depends on the calling task: the main task gets the main page, every other task the
// recognition page. The same lookup can therefore give different values on two tasks.
const PageBuffer& ActivePage() {
    return IsMainTask() ? MainPageBuffer : RecogPageBuffer;
}

// The result bounds loops over page->staves, so a stored count outside the array's range is cut to
// it.
int32_t PageRecordCount(const PageBuffer* page) {
    return std::clamp(page->staveCount, 0, kPageMaxStaves);
}

int32_t Height(const PageStaffRecord& record) {
    return record.bottomY - record.topY;
}

int32_t Width(const PageStaffRecord& record) {
    return record.rightX - record.leftX;
}

// A gap that is infinite or not a number becomes 0, which fails the "at least 1" test in
// BorrowedGap and lets the search go on.
double StoredGap(const PageStaffRecord& record) {
    const double gap = StaveRecord_FromPageStaff(record).measuredSpacing;
    return std::isfinite(gap) ? gap : 0.0;
}

// The gap of a stave that has none of its own: the first full-height 5-line stave, else the first stored
// gap, else the first stave of two lines or more, else a twelfth of an inch.
double BorrowedGap(const PageStaffRecord* records, int32_t count) {
    if (records != nullptr && count > 0) {
        for (int32_t j = 0; j < count; ++j) {
            // Needs StaveHeightFloor[5] to be filled already; the floor keeps an unusually low
            // stave from setting the gap for the others. A quarter of the height is one of the
            // four gaps.
            if (records[j].lines == kFiveLines && Height(records[j]) >= RecogScale.StaveHeightFloor[5]) {
                return Height(records[j]) * 0.25;
            }
        }
        for (int32_t j = 0; j < count; ++j) {
            const double gap = StoredGap(records[j]);
            if (gap >= 1.0) {
                return gap;
            }
        }
        for (int32_t j = 0; j < count; ++j) {
            if (records[j].lines == 2) {
                return Height(records[j]) * 0.5;
            }
            if (records[j].lines > 2) {
                return static_cast<double>(Height(records[j])) / (records[j].lines - 1);
            }
        }
    }
    // A resolution of 300 gives a gap of 25 pixels.
    return ActivePage().resolution / kResolutionGapDivisor;
}

// StaveHeightFloor[lines]: a third below the smallest stave's height, less twice the minimum spacing,
// unless no stave reaches that (a page of equal staves), when it is just under the smallest stave.
int32_t HeightFloor(const PageStaffRecord* records, int32_t count, int32_t lines, int32_t m) {
    int32_t least = 0;
    bool any = false;
    for (int32_t j = 0; j < count; ++j) {
        if (records[j].lines == lines && (!any || Height(records[j]) < least)) {
            least = Height(records[j]);
            any = true;
        }
    }
    // A line count that does not occur among the records gets floor 0.
    if (!any) {
        return 0;
    }
    // With a smallest stave of 90 and m = 3 the threshold is 120 - 6 = 114. If another stave is
    // 130 high, the floor stays 114 and the 90 one no longer counts as full height. If all are 90,
    // none reaches 114 and the floor becomes 87, which all of them pass.
    const int32_t threshold = (4 * least) / 3 - 2 * m;
    bool reached = false;
    int32_t lastReaching = 0;
    for (int32_t j = 0; j < count; ++j) {
        if (records[j].lines == lines && Height(records[j]) >= threshold) {
            lastReaching = Height(records[j]);
            reached = true;
        }
    }
    // lastReaching is the last such stave in record order, not the lowest or highest. Staying m
    // below it means at least one stave passes its own floor: with threshold 114 and a last height
    // of 115 the floor is 112.
    return reached ? std::min(threshold, lastReaching - m) : least - m;
}

// Sum and number of the heights of the staves with that many lines that reach their floor.
bool SumNormalHeights(const PageStaffRecord* records, int32_t count, int32_t lines, int64_t* sum,
                      int32_t* number) {
    *sum = 0;
    *number = 0;
    // Reads the floors, so HeightFloor must have run for these records. Since a floor lies below
    // at least one stave of its line count, false means that no stave has that many lines.
    for (int32_t j = 0; j < count; ++j) {
        if (records[j].lines == lines && Height(records[j]) >= RecogScale.StaveHeightFloor[lines]) {
            *sum += Height(records[j]);
            ++*number;
        }
    }
    return *number > 0;
}

StreamTable& StreamsOf(bool recognitionSide) {
    return recognitionSide ? RecogStreamTable : ScoreStreamTable;
}

// The length test has to come first, because the hidden flag is in the second byte of the item.
bool IsVisibleTimeSignature(const ScoreItem* item, int32_t length) {
    return length >= 2 && ScoreItem_Kind(item) == kItemTimeSig && (item[1] & kTimeSigHidden) == 0;
}

void AnswerTimeSignature(const ScoreItem* item, int32_t* numerator, int32_t* denominatorCode,
                         int32_t* barLength) {
    // The denominator is a value code as in NoteTicks, where 8 shifted left by the code is the
    // length in ticks. Three quarters are n = 3 and code 5, so the bar lasts 3 << 5 << 3 = 768
    // ticks, 256 for each quarter.
    const int32_t n = item[0] >> 3;
    const int32_t code = item[1] & kDenominatorCodeMask;
    *numerator = n;
    *denominatorCode = code;
    *barLength = n << code << 3;
}

}  // namespace

// n counts from 0 while indexInSystem counts from 1, so n = 0 finds the stave numbered 1. The
// search only runs forward and stops at the first stave of another system, so first should be the
// group's first stave and a group's staves must lie next to each other. The answer is an index
// into the whole array, or -1.
int32_t FindStaveInGroup(const StaveRecord* staves, int32_t count, int32_t first, int32_t n) {
    if (staves == nullptr || first < 0 || first >= count) {
        return -1;
    }
    const int16_t group = staves[first].system;
    for (int32_t i = first; i < count; ++i) {
        if (staves[i].system != group) {
            return -1;
        }
        if (staves[i].indexInSystem == n + 1) {
            return i;
        }
    }
    return -1;
}

// Counts from first onward, so starting in the middle of a group gives only the rest of it. end is
// exclusive.
int32_t StaveGroupSize(const StaveRecord* staves, int32_t end, int32_t first) {
    if (staves == nullptr || first < 0 || first >= end) {
        return 0;
    }
    int32_t i = first;
    while (i < end && staves[i].system == staves[first].system) {
        ++i;
    }
    return i - first;
}

// Tablature staves are left out. For a null array or a first out of range the size is 0, so the
// loop never touches the array.
int32_t CountNoteStaves(const StaveRecord* staves, int32_t count, int32_t first) {
    const int32_t size = StaveGroupSize(staves, count, first);
    int32_t notes = 0;
    for (int32_t i = first; i < first + size; ++i) {
        if (staves[i].kind == kStaveOrdinary || staves[i].kind == kStaveFewLines) {
            ++notes;
        }
    }
    return notes;
}

// No count is passed, so the caller must make sure that i lies inside the array.
void SetStaffScale(const StaveRecord* staves, int32_t i) {
    if (staves == nullptr || i < 0) {
        return;
    }
    const StaveRecord& stave = staves[i];
    const int32_t height = stave.bottomY - stave.topY;
    int32_t scale = 0;
    float exact = 0.0f;
    switch (stave.kind) {
        case kStaveOrdinary:
            scale = kLinesToScale * height;
            exact = static_cast<float>(scale);
            break;
        case kStaveTablature: {
            const int32_t factor = stave.lines == kSixLineTab ? kSixLineTabScale : kLinesToScale;
            scale = factor * height;
            exact = static_cast<float>(height) * static_cast<float>(factor);
            break;
        }
        // The height of such a stave says nothing about note size, so the page resolution stands
        // in as its scale.
        case kStaveFewLines:
            scale = PageScaleValue();
            exact = static_cast<float>(scale);
            break;
        // Any other kind leaves the units of the previously scaled stave in force.
        default:
            return;
    }
    // An ordinary stave 43 pixels high has scale 172: 172 / 50 = 3 is halved up to 2, 172 / 100 =
    // 1 stays 1, and the exact unit is 1.72. The whole units never drop below 1, but the exact one
    // can.
    RecogScale.ScaleUnit = HalfUp(scale / kScaleUnitDivisor);
    RecogScale.HalfScaleUnit = HalfUp(scale / kHalfScaleUnitDivisor);
    RecogScale.ScaleUnitExact = exact / kExactDivisor;
}

// During a handwriting pass the handwriting settings replace the task's page, here and in the two
// image size lookups below.
int32_t PageScaleValue() {
    if (RecogScale.HandwritingPass) {
        return RecogScale.handwriting.resolution;
    }
    return ActivePage().resolution;
}

int32_t PageImageWidth() {
    if (RecogScale.HandwritingPass) {
        return RecogScale.handwriting.width;
    }
    return ActivePage().pictureInfo.width;
}

int32_t PageImageHeight() {
    if (RecogScale.HandwritingPass) {
        return RecogScale.handwriting.height;
    }
    return ActivePage().pictureInfo.height;
}

// Taken from the task's page even during a handwriting pass, unlike the three lookups above.
int32_t StaveStreamCount() {
    return ActivePage().streamCount;
}

// Returns the widest stave in tenths of a millimetre, or 0 when there is no page, no stave or no
// positive width. A null page leaves every earlier scale value as it was.
int32_t SetupScaleFromPage(const PageBuffer* page) {
    if (page == nullptr) {
        return 0;
    }
    const int32_t r = EffectiveResolution(page->resolution);
    // An inch is 254 tenths of a millimetre, so at resolution 300 a pixel is about 0.847 tenths.
    RecogScale.PixelToTenthMm = 254.0 / r;
    RecogScale.PixelToFifthMm = 127.0 / r;
    RecogScale.PixelToHalfMm = 50.8 / r;
    // The drawing code keeps its own copy of the same factors.
    PageScale_Set(r);
    const int32_t m = std::max(1, r / 100);
    const PageStaffRecord* records = page->staves;
    const int32_t count = PageRecordCount(page);
    // Must come before SumNormalHeights and PageStaffGap below, which both compare heights with
    // these floors.
    for (int32_t lines = 0; lines < kStaveHeightFloorSlots; ++lines) {
        RecogScale.StaveHeightFloor[lines] = HeightFloor(records, count, lines, m);
    }
    StaveServices.minimumSpacing = m;

    // Cleared before the early return, so a page without staves does not keep the sizes of the
    // page before it.
    RecogScale.ScoreStaveHeight = 0;
    RecogScale.ScoreStaveWidth = 0;
    if (count == 0) {
        return 0;
    }
    int64_t sum = 0;
    int32_t number = 0;
    // Five-line staves are preferred, then six, then four. The chain stops at the first success,
    // leaving sum and number from that call.
    if (!SumNormalHeights(records, count, 5, &sum, &number) &&
        !SumNormalHeights(records, count, 6, &sum, &number) &&
        !SumNormalHeights(records, count, 4, &sum, &number)) {
        // With none of those line counts present, each stave adds four of its gaps, the height of
        // a five-line stave with that spacing. Fractions are dropped at every step: two gaps of
        // 10.4 give 41, then 82.
        double total = 0.0;
        for (int32_t j = 0; j < count; ++j) {
            total = std::trunc(total + 4.0 * PageStaffGap(records, count, j));
        }
        // The gaps of a damaged page can be anything: a sum beyond any page (or not a number) has no height.
        sum = std::isfinite(total) && total > 0 ? static_cast<int64_t>(std::min(total, 1e12)) : 0;
        number = count;
    }
    // number is at least 1 here, since count is not 0. The mean is a whole number of pixels:
    // heights 121 and 120 give 120, which at resolution 300 is 101.6 and is stored as 101.
    const double v = static_cast<double>(sum / number) * RecogScale.PixelToTenthMm;
    if (v > 0) {
        RecogScale.ScoreStaveHeight = static_cast<int32_t>(std::min<double>(v, kMaxStaveHeightTenths));
    }
    int32_t widest = 0;
    for (int32_t j = 0; j < count; ++j) {
        widest = std::max(widest, Width(records[j]));
    }
    // The cap keeps the conversion to int32_t in range. A stave 2400 pixels wide at resolution 300
    // gives 2032.
    const int32_t w = static_cast<int32_t>(std::min<double>(widest * RecogScale.PixelToTenthMm, INT32_MAX));
    if (w > 0) {
        RecogScale.ScoreStaveWidth = w;
    }
    return w;
}

// A measurable stave answers from its own height: five lines over 100 pixels give 25. An index out
// of range or null records borrow a gap instead of failing.
double PageStaffGap(const PageStaffRecord* records, int32_t count, int32_t i) {
    // A stave of fewer than two lines has no gap to measure either: it borrows, like a special stave.
    if (records != nullptr && i >= 0 && i < count && records[i].kind != kStaveFewLines &&
        records[i].lines >= 2) {
        return static_cast<double>(Height(records[i])) / (records[i].lines - 1);
    }
    return BorrowedGap(records, count);
}

// The corners come as left, top, right, bottom, whereas the entry is filled left, right, top,
// bottom. A full table is refused unchanged; on success the new mark's index is the itemCount from
// before the call.
bool AddLayoutMark(PageBuffer* table, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (table == nullptr || table->itemCount < 0 || table->itemCount >= kLayoutMarkLimit) {
        return false;
    }
    PageItemRect& entry = table->itemRects[table->itemCount];
    entry.left = a;
    entry.right = c;
    entry.top = b;
    entry.bottom = d;
    ++table->itemCount;
    return true;
}

// Answers the mean of the largest cluster, not a count. Every value is tried as a centre: for 10,
// 11, 12, 30 and tolerance 1, the centre 11 gathers three values with sum 33, so the answer is 11.
// On a tie the earlier centre wins. The tolerance must not be negative: each value then counts
// itself, which keeps bestCount above 0 for the division.
int32_t ClosestValueCount(const int32_t* values, int32_t count, int32_t tolerance) {
    if (values == nullptr || count <= 0) {
        return 0;
    }
    int32_t bestCount = 0;
    int64_t bestSum = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t members = 0;
        int64_t sum = 0;
        for (int32_t j = 0; j < count; ++j) {
            if (std::llabs(static_cast<int64_t>(values[i]) - values[j]) <= tolerance) {
                ++members;
                sum += values[j];
            }
        }
        if (members > bestCount) {
            bestCount = members;
            bestSum = sum;
        }
    }
    return static_cast<int32_t>(bestSum / bestCount);
}

// With bar 0 this looks for a visible time signature ahead of the first bar item; otherwise for
// the latest one before the bar-th kEndOfSystem item of a stream. The three outputs are written
// only when the answer is true. Stream 0 is never searched.
bool TimeSignatureAtBar(int32_t bar, int32_t* numerator, int32_t* denominatorCode, int32_t* barLength,
                        int32_t streamCount, bool recognitionSide) {
    if (streamCount < 2) {
        return false;
    }
    const StreamTable& table = StreamsOf(recognitionSide);
    const int32_t slots = std::min(streamCount, kStreamSlots);
    int32_t best = -1;
    bool found = false;
    for (int32_t slot = 1; slot < slots; ++slot) {
        const ScoreItem* stream = table.base[slot];
        const int32_t used = table.used[slot];
        if (stream == nullptr || used <= 0) {
            continue;
        }
        int32_t passed = 0;
        int32_t pos = 0;
        while (pos < used && (bar == 0 || passed < bar)) {
            // An item running past the stream's end (a damaged stream) ends the walk of this stream.
            const int32_t length = ScoreStream_ItemLength(stream, used, pos);
            if (length == 0) {
                break;
            }
            const ScoreItem* item = stream + pos;
            if (bar == 0) {
                if (IsVisibleTimeSignature(item, length)) {
                    AnswerTimeSignature(item, numerator, denominatorCode, barLength);
                    return true;
                }
                // A bar item reached first settles the answer for all streams; later slots are not
                // tried.
                if (ScoreItem_Kind(item) == kItemBar) {
                    return false;
                }
            } else {
                // passed counts kEndOfSystem items, so with bar = 2 the walk covers the stretches
                // numbered 0 and 1. A signature replaces the held one if it stands in the same or
                // a later stretch, so on a tie between streams the higher slot wins.
                if (*item == kEndOfSystem) {
                    ++passed;
                } else if (IsVisibleTimeSignature(item, length) && passed >= best) {
                    AnswerTimeSignature(item, numerator, denominatorCode, barLength);
                    best = passed;
                    found = true;
                }
            }
            pos += length;
        }
    }
    return found;
}

// pageCount must already include the page being appended, because its row is the last one.
bool ScoreStreams_MarkPageStart() {
    const int32_t row = PageStartTable.pageCount - 1;
    if (row < 0 || row >= kMaxScorePages) {
        return false;
    }
    // Every stream gets its room before any is changed, so a failure leaves them all as they were.
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        if (!ScoreStream_Reserve(slot, kPageStartReserve)) {
            return false;
        }
    }
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        int32_t& used = ScoreStreamTable.used[slot];
        // Dropping the end mark lets the new page's items follow directly on the old ones. A
        // stream of 120 that ends with the mark goes to 119, and 119 is recorded as the page's
        // start in that stream.
        if (used > 0 && ScoreStreamTable.base[slot][used - 1] == kEndOfStream) {
            --used;
        }
        PageStartTable.rows[row][slot] = used;
    }
    return true;
}

void RecogStream_Clear(int slot) {
    if (slot < 0 || slot >= kStreamSlots) {
        return;
    }
    RecogStream_Free(slot);
    // Walks of a stream stop at used, so it must go to 0 together with the freed contents.
    RecogStreamTable.used[slot] = 0;
}

// Clears the recognition streams only; the score streams and the page start table keep their
// contents.
void ResetStreamState() {
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        RecogStream_Clear(slot);
    }
}
