// The template scores keep two measures: how well the template's ink is met (the loss where the template
// has ink, over the template's ink) and how well every compared cell agrees; each is scaled to the class's
// best score and the two are averaged. They give up after any row whose losses already rule the class out.
// The music-block matcher compares run profiles line by line and grades the distance by the entry's
// thresholds.
#include "recognition/templates/template_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/messages/messages.h"
#include "recognition/templates/cell_score.h"
#include "recognition/templates/template_files.h"
#include "stages/recognition_display.h"

namespace {

constexpr int32_t kCellsFull = 15;
// The whole scale of each score: 12 rows of 8 cells at 15 make 1440, 8 rows of 8 make 960.
constexpr int32_t kScale72 = 1440;
constexpr int32_t kScale40 = 960;
constexpr int32_t kGiveUp72 = 288;
constexpr int32_t kGiveUp40 = 267;
constexpr int32_t kRecord72 = 72;
constexpr int32_t kRecord40 = 40;
constexpr int32_t kGroupSize = 3;
constexpr uint8_t kSingleRecordClass = 0x08;
constexpr double kSteepestShiftLine = 0.095;
constexpr uint8_t kRecordEnd = 0;
constexpr uint8_t kRecordData = 3;
constexpr uint8_t kRecordThresholds = 10;
constexpr uint32_t kProfileHead = 8;

// Holds for grids 8 cells wide only, as a row is taken to be 4 bytes: row 1, column 3 is the high
// nibble of byte 2 + 4 + 1 = 7.
int Level(const uint8_t* grid, int32_t row, int32_t column) {
    return (grid[2 + row * 4 + column / 2] >> (column % 2 == 0 ? 0 : 4)) & 0x0F;
}

bool Ink(const uint8_t* image, int32_t rowWords, int32_t x, int32_t y) {
    // No bounds are checked here; callers clip x and y to the page and to the row's bits first.
    const int64_t rowBytes = 4 * int64_t(rowWords + 1);
    return ((image[y * rowBytes + x / 8] >> (x % 8)) & 1) != 0;
}

uint32_t Little16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Little32(const uint8_t* p) {
    return Little16(p) | Little16(p + 2) << 16;
}

// The music-block entry at a byte position of the database: its records and end, or false.
bool EntryAt(uint32_t entry, const uint8_t** records, const uint8_t** end) {
    const NotationDataRecord& d = NotationData;
    // entry is a byte position where an entry starts, not its number; the length read there counts
    // from that byte and includes the 4-byte head.
    if (d.database == nullptr || entry >= d.databaseSize || d.databaseSize - entry < 4) {
        return false;
    }
    const uint32_t length = Little16(d.database + entry);
    if (length < 4 || length > d.databaseSize - entry) {
        return false;
    }
    *records = d.database + entry + 4;
    *end = d.database + entry + length;
    return true;
}

// Walks an entry's records, calling visit(type, record, size) until it answers false or the end record
// (or the entry's end) is met; answers the end record, or null.
template <typename Visit>
const uint8_t* WalkRecords(const uint8_t* records, const uint8_t* end, Visit visit) {
    for (const uint8_t* r = records; end - r >= 2;) {
        const uint8_t type = r[0];
        const uint8_t size = r[1];
        if (type == kRecordEnd) {
            return end - r >= 8 ? r : nullptr;
        }
        // A visitor that stops the walk also makes the answer null, so a caller who wants the end
        // record must let every record pass.
        if (size < 2 || size > end - r || !visit(type, r, size)) {
            return nullptr;
        }
        r += size;
    }
    return nullptr;
}

void Thresholds(const uint8_t* r, uint32_t* low, uint32_t* high) {
    *low = Little16(r + 2);
    *high = Little16(r + 4);
}

int32_t MostColumn(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight, int32_t x,
                   int32_t y, int32_t width, int32_t height, int32_t* offset, bool ink) {
    if (offset != nullptr) {
        *offset = 0;
    }
    if (image == nullptr || height <= 0) {
        return 0;
    }
    const int32_t lastColumn =
        std::min<int64_t>(int64_t(x) + width, std::min(pageWidth, (rowWords + 1) * 32));
    const int32_t lastRow = std::min<int64_t>(int64_t(y) + height, pageHeight);
    int32_t best = 0;
    for (int32_t column = std::max(0, x); column < lastColumn; ++column) {
        int32_t count = 0;
        for (int32_t row = std::max(0, y); row < lastRow; ++row) {
            count += Ink(image, rowWords, column, row) == ink ? 1 : 0;
        }
        if (count > best) {
            best = count;
            if (offset != nullptr) {
                *offset = column - x;
            }
        }
    }
    // The share is of the height asked for, not of the rows on the page: 30 counted pixels in a
    // box of 50 give 60, even when 20 of its rows lie below the page.
    return int32_t(int64_t(best) * 100 / height);
}

// A line's shift, and each shift moved halfway towards the straight line fitted through them, so that a
// sample that is merely slanted or displaced as a whole is not counted as unlike.
int64_t LinesTotal(const uint8_t** stored, const uint8_t** sample, int32_t n, int64_t* runs, RunWorkList* a,
                   RunWorkList* b) {
    std::vector<int32_t> penalty(static_cast<size_t>(n));
    std::vector<int32_t> shift(static_cast<size_t>(n));
    std::vector<int32_t> xs(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t count = 0;
        shift[size_t(i)] = RunList_Compare(stored[i], sample[i], &penalty[size_t(i)], &count, a, b);
        *runs += count;
        xs[size_t(i)] = i;
    }
    double slope = 0;
    double intercept = 0;
    if (n > 0 && LineFit_LeastSquares(xs.data(), shift.data(), n, &slope, &intercept)) {
        for (int32_t i = 0; i < n; ++i) {
            // Half the fitted value comes off each shift: with shift 6 and a fitted 6, the
            // numerator is 12 - 12 = 0 and 3 remains; with 6 and a fitted 0, it is 12, half is 6
            // and all 6 remain.
            int64_t numerator =
                2 * int64_t(shift[size_t(i)]) - int64_t(std::trunc(2 * (slope * i + intercept)));
            // An odd numerator moves away from zero before halving, so 7 gives 4 and -7 gives -4.
            if (numerator % 2 != 0) {
                numerator += numerator > 0 ? 1 : -1;
            }
            const int64_t half = numerator / 2;
            shift[size_t(i)] = int32_t((shift[size_t(i)] + half) / 2);
        }
    }
    int64_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        total += penalty[size_t(i)] + std::abs(shift[size_t(i)]);
    }
    return total;
}

template <int32_t kRecordBytes>
int32_t BestMatch(const uint8_t* sample, const uint8_t* first, int32_t available, int32_t stop, int32_t least,
                  int32_t (*score)(const uint8_t*, const uint8_t*)) {
    if (sample == nullptr || first == nullptr || available <= 0) {
        return 0;
    }
    if ((first[3] & kSingleRecordClass) != 0) {
        return std::max(score(sample, first + 6), 0);
    }
    int32_t best = 0;
    for (int32_t i = 0; i < std::min(kGroupSize, available); ++i) {
        // Byte 6 holds the score's flags and the cells begin at byte 8, so from byte 6 on a record
        // is laid out like a sample, whose cells begin at byte 2.
        const int32_t s = score(sample, first + i * kRecordBytes + 6);
        best = std::max(best, s);
        // A poor first record ends the class, but its score is still answered. With least 50 and
        // stop 90, a first score of 48 ends at once with 48, and 60 then 92 leave the third record
        // untried.
        if ((i == 0 && s < least) || s >= stop) {
            break;
        }
    }
    return best;
}

}  // namespace

int32_t Template_Score72(const uint8_t* sample, const uint8_t* record6) {
    if (sample == nullptr || record6 == nullptr) {
        return 0;
    }
    // Flag byte 0x2A, for example: the high nibble takes 2 off 100 for a best of 98, bit 3 leaves
    // out column 0 and the low three bits leave out the last 2 columns, so columns 1 to 5 are
    // compared.
    const uint8_t flags = record6[0];
    const int32_t best = 100 - (flags >> 4);
    const bool skipFirst = (flags & 0x08) != 0;
    const int32_t firstSkippedAtRight = 8 - (flags & 0x07);
    TemplateCellScore score(kScale72);
    for (int32_t row = 1; row <= 14; ++row) {
        if (row == 7 || row == 8) {
            continue;
        }
        for (int32_t c = 0; c < 8; ++c) {
            if ((c == 0 && skipFirst) || c >= firstSkippedAtRight) {
                score.Skip();
            } else {
                score.Add(Level(record6, row, c), Level(sample, row, c));
            }
        }
        if (score.Lost() >= kGiveUp72) {
            return 0;
        }
    }
    return score.Result(best);
}

int32_t Template_Score40(const uint8_t* sample, const uint8_t* record6) {
    if (sample == nullptr || record6 == nullptr) {
        return 0;
    }
    const int32_t best = 100 - (record6[0] >> 4);
    // b is what the template's ink keeps, n the most it could keep, and cs what all cells keep;
    // the losses so far are n - b and 960 - cs.
    int32_t b = kScale40, n = kScale40, cs = kScale40;
    for (int32_t row = 0; row < 8; ++row) {
        for (int32_t c = 0; c < 8; ++c) {
            const int t = Level(record6, row, c);
            const int s = Level(sample, row, c);
            // A blank template cell drops out of the ink measure by lowering b and n alike; ink in
            // the sample there costs only the overall measure, and a level of 1 is let pass.
            if (t == 0) {
                b -= kCellsFull;
                n -= kCellsFull;
                cs -= s >= 2 ? s : 0;
            } else {
                // Where both have ink a difference below 7 is forgiven; where the sample is blank
                // the whole template level counts from 2 up. So 9 against 4 costs nothing, 12
                // against 3 costs 9 and 3 against 0 costs 3.
                const int d = s > 0 ? std::abs(t - s) : t;
                const int least = s > 0 ? 7 : 2;
                if (d >= least) {
                    b -= d;
                    cs -= d;
                }
            }
        }
        if ((kScale40 - cs) + (n - b) > kGiveUp40) {
            return 0;
        }
    }
    if (n == 0) {
        return 0;
    }
    // With best 96, n 480 and 48 lost on ink, the parts are 432 x 96 / 480 = 86 and 912 x 96 / 960
    // = 91; their mean 88 plus 4 gives 92. An exact match gives best + 4.
    return (b * best / n + cs * best / kScale40) / 2 + 4;
}

int32_t Template_BestMatch72(const uint8_t* sample, const uint8_t* first, int32_t available, int32_t stop,
                             int32_t least) {
    return BestMatch<kRecord72>(sample, first, available, stop, least, Template_Score72);
}

int32_t Template_BestMatch40(const uint8_t* sample, const uint8_t* first, int32_t available, int32_t stop,
                             int32_t least) {
    return BestMatch<kRecord40>(sample, first, available, stop, least, Template_Score40);
}

int32_t Bitmap_MostSetColumn(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight,
                             int32_t x, int32_t y, int32_t width, int32_t height, int32_t* offset) {
    return MostColumn(image, rowWords, pageWidth, pageHeight, x, y, width, height, offset, true);
}

int32_t Bitmap_MostClearColumn(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight,
                               int32_t x, int32_t y, int32_t width, int32_t height, int32_t* offset) {
    return MostColumn(image, rowWords, pageWidth, pageHeight, x, y, width, height, offset, false);
}

void Bitmap_TrimBox(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight,
                    int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (image == nullptr || left == nullptr || top == nullptr || right == nullptr || bottom == nullptr) {
        return;
    }
    const int32_t width = std::min(pageWidth, (rowWords + 1) * 32);
    if (width <= 0 || pageHeight <= 0) {
        return;
    }
    auto clamp = [](int32_t v, int32_t limit) { return std::clamp(v, 0, limit - 1); };
    *left = clamp(*left, width);
    *right = clamp(*right, width);
    *top = clamp(*top, pageHeight);
    *bottom = clamp(*bottom, pageHeight);
    auto columnEmpty = [&](int32_t x) {
        for (int32_t y = *top; y <= *bottom; ++y) {
            if (Ink(image, rowWords, x, y)) {
                return false;
            }
        }
        return true;
    };
    auto rowEmpty = [&](int32_t y) {
        for (int32_t x = *left; x <= *right; ++x) {
            if (Ink(image, rowWords, x, y)) {
                return false;
            }
        }
        return true;
    };
    // The tests read the box as it stands, so the order counts: columns are judged over the full
    // height, rows only between the trimmed columns. A blank box shrinks to the single pixel at
    // its right bottom corner.
    while (*left < *right && columnEmpty(*left)) {
        ++*left;
    }
    while (*right > *left && columnEmpty(*right)) {
        --*right;
    }
    while (*top < *bottom && rowEmpty(*top)) {
        ++*top;
    }
    while (*bottom > *top && rowEmpty(*bottom)) {
        --*bottom;
    }
    RecognitionDisplay_OutlinePageBox(*left, *top, *right, *bottom, kDisplayHighlightColour);
}

const uint8_t* MusicBlock_Find(uint32_t entry) {
    const uint8_t* records = nullptr;
    const uint8_t* end = nullptr;
    const uint8_t* found = nullptr;
    if (EntryAt(entry, &records, &end)) {
        WalkRecords(records, end, [&](uint8_t type, const uint8_t* r, uint8_t) {
            if (type == kRecordData) {
                found = r + 2;
                return false;
            }
            return true;
        });
    }
    if (found == nullptr) {
        Msgs_Report(0, "MGS_nomusicblock");
    }
    return found;
}

int32_t MusicBlock_Confidence(uint32_t entry, const uint8_t* sample, uint8_t* grade, RunWorkList* a,
                              RunWorkList* b) {
    if (grade != nullptr) {
        *grade = 0;
    }
    const uint8_t* records = nullptr;
    const uint8_t* end = nullptr;
    if (sample == nullptr || grade == nullptr || !EntryAt(entry, &records, &end)) {
        return 0;
    }
    uint32_t low = 0;
    uint32_t high = kNoDistance;
    // The visitor lets every record pass, both to reach the end record and so that the last
    // thresholds win.
    const uint8_t* last = WalkRecords(records, end, [&](uint8_t type, const uint8_t* r, uint8_t size) {
        if (type == kRecordThresholds && size >= 6) {
            Thresholds(r, &low, &high);
        }
        return true;
    });
    if (last == nullptr) {
        return 0;
    }
    const uint32_t n = Little32(last + 4);
    const int64_t room = (end - last - 8) / 4;
    uint8_t bestGrade = 0;
    uint32_t kept = kNoDistance;
    for (uint32_t i = 0; i < n && int64_t(i) < room; ++i) {
        const uint32_t offset = Little32(last + 8 + 4 * i);
        if (offset >= NotationData.storeSize || NotationData.storeSize - offset < kProfileHead) {
            continue;
        }
        uint8_t g = 0;
        const uint32_t d = RunProfile_Compare(NotationData.store + offset, sample, records, end, &g, a, b);
        // A better grade wins whatever its distance; among equal grades the smallest distance is
        // kept.
        if (g > bestGrade) {
            bestGrade = g;
            kept = d;
        } else if (g == bestGrade) {
            kept = std::min(kept, d);
        }
    }
    *grade = bestGrade;
    // The grade comes from the first thresholds of the entry and the value from the last: worked out
    // signed and kept within 0 to 100, a distance outside the range never wraps round.
    int64_t result = 0;
    // Grade 1 runs from 90 down towards 80 and grade 2 from 100 towards 90: with low 20 and high
    // 60, a distance of 40 gives 90 - 20 x 10 / 40 = 85, and one of 8 gives 100 - 80 / 20 = 96.
    if (bestGrade == 1) {
        result = high == low ? 85 : 90 - (int64_t(kept) - low) * 10 / (int64_t(high) - low);
    } else if (bestGrade == 2) {
        result = low == 0 ? 95 : 100 - int64_t(kept) * 10 / low;
    }
    return int32_t(std::clamp<int64_t>(result, 0, 100));
}

uint32_t RunProfile_Compare(const uint8_t* stored, const uint8_t* sample, const uint8_t* entryRecords,
                            const uint8_t* entryEnd, uint8_t* grade, RunWorkList* a, RunWorkList* b) {
    // Without a threshold record these stand, and grade 2 is out of reach, as no unsigned distance
    // is below 0.
    uint32_t low = 0;
    uint32_t high = kNoDistance;
    if (entryRecords != nullptr && entryEnd != nullptr) {
        WalkRecords(entryRecords, entryEnd, [&](uint8_t type, const uint8_t* r, uint8_t size) {
            if (type == kRecordThresholds && size >= 6) {
                Thresholds(r, &low, &high);
                return false;
            }
            return true;
        });
    }
    if (stored == nullptr || sample == nullptr || a == nullptr || b == nullptr || stored[4] != sample[4] ||
        stored[5] != sample[5]) {
        if (grade != nullptr) {
            *grade = 0;
        }
        return kNoDistance;
    }
    const int32_t columns = stored[4];
    const int32_t rows = stored[5];
    std::vector<const uint8_t*> storedLists(size_t(rows + columns)), sampleLists(size_t(rows + columns));
    RunProfile_IndexLists(stored + kProfileHead, storedLists.data(), rows + columns);
    RunProfile_IndexLists(sample + kProfileHead, sampleLists.data(), rows + columns);
    int64_t runs = 0;
    // The row lists come first in the arrays and the column lists after them; each set gets its
    // own line fit, while runs adds up over both.
    int64_t total = LinesTotal(storedLists.data(), sampleLists.data(), rows, &runs, a, b);
    total += LinesTotal(storedLists.data() + rows, sampleLists.data() + rows, columns, &runs, a, b);
    // The distance is ten times the mean cost of a stored run: 36 over 24 runs gives 15. A stored
    // profile without runs has no mean.
    const uint32_t distance = runs == 0 ? kNoDistance : uint32_t(total * 10 / runs);
    if (grade != nullptr) {
        *grade = distance < low ? 2 : distance < high ? 1 : 0;
    }
    return distance;
}

int32_t RunList_Compare(const uint8_t* stored, const uint8_t* sample, int32_t* penalty, int32_t* storedRuns,
                        RunWorkList* a, RunWorkList* b) {
    *penalty = 0;
    *storedRuns = 0;
    if (stored == nullptr || sample == nullptr || a == nullptr || b == nullptr) {
        return 0;
    }
    RunList_Unpack(stored, a);
    RunList_Unpack(sample, b);
    *storedRuns = a->count;
    int32_t shift = 0;
    if (a->count == 0) {
        return 0;
    }
    // Each stored run looks for its nearest sample run by itself, so one sample run may serve
    // several. The penalty adds up plain costs, while the signed moves go into the answer, where
    // opposite ones cancel.
    for (int32_t i = 0; i < a->count; ++i) {
        const int32_t* ra = a->runs[i];
        int32_t best = -1;
        int32_t bestD = 0;
        for (int32_t j = 0; j < b->count; ++j) {
            const int32_t* rb = b->runs[j];
            if (rb[0] != ra[0]) {
                continue;
            }
            const int32_t lengthDifference = std::abs(ra[3] - rb[3]);
            int32_t d = std::abs(ra[1] - rb[1]) + lengthDifference;
            // A run off by less than 5 in start and length together counts as exact and ends the
            // search.
            const bool close = d < 5;
            if (close) {
                d = 0;
            }
            if (best < 0 || d < bestD) {
                best = j;
                bestD = d;
            }
            if (close && lengthDifference < 10) {
                break;
            }
        }
        // A run whose kind the sample lacks costs its whole length, unless that is 8 or less.
        if (best < 0) {
            *penalty += ra[3] > 8 ? ra[3] : 0;
        } else if (bestD >= 17) {
            // Here the nearest run is 17 or more off; nearer ones cost nothing. Start 10 and
            // length 20 against start 30 and length 14 is 26 off: 6 goes to the penalty and -20 to
            // the shift.
            const int32_t* rb = b->runs[best];
            const int32_t lengthDifference = std::abs(ra[3] - rb[3]);
            *penalty += lengthDifference > 4 ? lengthDifference : 0;
            const int32_t moved = ra[1] - rb[1];
            if (ra[3] >= 9 && std::abs(moved) > 4) {
                shift += moved;
            }
        }
    }
    return shift;
}

void RunList_Unpack(const uint8_t* list, RunWorkList* work) {
    if (work == nullptr) {
        return;
    }
    work->count = 0;
    if (list == nullptr || list[0] < 4) {
        return;
    }
    // The first byte is the list's length with its 4-byte head, so 16 means 3 runs; runs past the
    // work list's size are dropped.
    const int32_t count = std::min((list[0] - 4) / 4, kWorkListRuns);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* run = list + 4 + 4 * i;
        // Any non-zero kind becomes 1, as RunList_Compare tests kinds for equality. The last two
        // bytes change places, so the length lands in slot 3.
        work->runs[i][0] = run[0] != 0 ? 1 : 0;
        work->runs[i][1] = run[1];
        work->runs[i][2] = run[3];
        work->runs[i][3] = run[2];
    }
    work->count = count;
}

void RunProfile_IndexLists(const uint8_t* first, const uint8_t** array, int32_t n) {
    if (array == nullptr || n <= 0) {
        return;
    }
    array[0] = first;
    for (int32_t i = 1; i < n; ++i) {
        // A list shorter than its own head would make the walk stand still; step over the head at least.
        array[i] = array[i - 1] + std::max<int32_t>(array[i - 1][0], 4);
    }
}

bool LineFit_LeastSquares(const int32_t* xs, const int32_t* ys, int32_t n, double* slope, double* intercept) {
    *slope = 0;
    *intercept = 0;
    if (xs == nullptr || ys == nullptr || n <= 0) {
        return false;
    }
    int64_t sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int32_t i = 0; i < n; ++i) {
        sx += xs[i];
        sy += ys[i];
        sxx += int64_t(xs[i]) * xs[i];
        sxy += int64_t(xs[i]) * ys[i];
    }
    // Zero when all xs are equal, which includes a single point: no line can be fitted.
    const int64_t denominator = n * sxx - sx * sx;
    if (denominator == 0) {
        return false;
    }
    *slope = double(n * sxy - sx * sy) / double(denominator);
    *intercept = double(sxx * sy - sxy * sx) / double(denominator);
    // A steeper line is held at the limit and laid through the first point: the points (0, 4) and
    // (1, 6) give slope 0.095 and intercept 4 in place of 2 and 4.
    if (*slope > kSteepestShiftLine || *slope < -kSteepestShiftLine) {
        *slope = std::clamp(*slope, -kSteepestShiftLine, kSteepestShiftLine);
        *intercept = ys[0] - xs[0] * *slope;
    }
    return true;
}
