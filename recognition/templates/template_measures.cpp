// Measures of the template unit kept beside the ones the stages use. They read only their arguments and
// the second music-block database, and bound every walk by the blocks they are given.
#include "recognition/templates/template_measures.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "recognition/templates/cell_score.h"

// Read by MusicBlock_ConfidenceAlt and MusicBlock_InkConfidence, so it has to be filled before
// either is called; while its database or its store is null, no entry yields a profile.
NotationDataRecord SecondNotationData;

namespace {

constexpr int32_t kFull = 15;
constexpr uint8_t kRecordEnd = 0;
constexpr uint8_t kRecordBand = 4;
// A profile's first 8 bytes: its length in bytes 0 to 3, the columns in byte 4 and the rows in
// byte 5. Its run lists follow from byte 8.
constexpr uint32_t kProfileHead = 8;
// Stands for "no such line" in the band search and the index mapping, and for the starting minimum
// in MusicBlock_InkConfidence.
constexpr int32_t kUnknown = 0x10000;

// A grid has a 2-byte head, then two cells to a byte, the even cell in the low nibble. Cell 5 is
// the high nibble of byte 4.
int Cell(const uint8_t* grid, int32_t i) {
    return (grid[2 + i / 2] >> (i % 2 == 0 ? 0 : 4)) & 0x0F;
}

// Rewrites one nibble and keeps its neighbour. The level must be 0 to 15, as it is not masked here
// and a larger one would spill out of its nibble.
void PutCell(uint8_t* grid, int32_t i, int level) {
    uint8_t& byte = grid[2 + i / 2];
    byte = i % 2 == 0 ? uint8_t((byte & 0xF0) | level) : uint8_t((byte & 0x0F) | (level << 4));
}

uint32_t Little16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Little32(const uint8_t* p) {
    return Little16(p) | Little16(p + 2) << 16;
}

// The entry's end record in a database, bounded by the entry; null when there is none.
const uint8_t* EndRecord(const NotationDataRecord& d, uint32_t entry, const uint8_t** records,
                         const uint8_t** end) {
    // entry is tested against the size before the subtraction, which is unsigned and would wrap
    // for an entry past the end.
    if (d.database == nullptr || entry >= d.databaseSize || d.databaseSize - entry < 4) {
        return nullptr;
    }
    // The entry's length counts its own 4-byte head, so anything under 4 is refused.
    const uint32_t length = Little16(d.database + entry);
    if (length < 4 || length > d.databaseSize - entry) {
        return nullptr;
    }
    *records = d.database + entry + 4;
    *end = d.database + entry + length;
    for (const uint8_t* r = *records; *end - r >= 2;) {
        if (r[0] == kRecordEnd) {
            // The profile count is read from byte 4 of the end record, so it needs 8 bytes up to
            // the entry's end.
            return *end - r >= 8 ? r : nullptr;
        }
        // A record's second byte is its whole length. Under 2 it could not even cover its own
        // head, and a 0 would keep the walk on the same record for ever.
        if (r[1] < 2 || r[1] > *end - r) {
            return nullptr;
        }
        r += r[1];
    }
    return nullptr;
}

// Calls visit(profile) for every stored profile the entry names that lies in the store.
template <typename Visit>
void ForEachProfile(const NotationDataRecord& d, uint32_t entry, Visit visit) {
    const uint8_t* records = nullptr;
    const uint8_t* end = nullptr;
    const uint8_t* last = EndRecord(d, entry, &records, &end);
    if (last == nullptr) {
        return;
    }
    const uint32_t n = Little32(last + 4);
    // The whole 4-byte offsets that fit behind the end record's 8-byte head, whatever count it
    // claims: with 20 bytes left from the record on, (20 - 8) / 4 = 3.
    const int64_t room = (end - last - 8) / 4;
    for (uint32_t i = 0; i < n && int64_t(i) < room; ++i) {
        const uint32_t offset = Little32(last + 8 + 4 * i);
        // Offsets count from the start of the store. Only the 8-byte head is known to fit when
        // visit is called; a bad offset is passed over and the rest still go on.
        if (d.store != nullptr && offset < d.storeSize && d.storeSize - offset >= kProfileHead) {
            visit(d.store + offset, records, end);
        }
    }
}

bool AnyInk(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight, int32_t left,
            int32_t top, int32_t right, int32_t bottom) {
    // rowWords is one less than the 32-bit words in a row: 3 means 16 bytes, or 128 pixels. Bit 0
    // of a byte is its leftmost pixel, and right and bottom are exclusive.
    const int64_t rowBytes = 4 * int64_t(rowWords + 1);
    const int32_t width = std::min<int64_t>(pageWidth, rowBytes * 8);
    for (int32_t y = std::max(top, 0); y < std::min(bottom, pageHeight); ++y) {
        for (int32_t x = std::max(left, 0); x < std::min(right, width); ++x) {
            if ((image[y * rowBytes + x / 8] >> (x % 8)) & 1) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int32_t Template_ScoreMasked(const uint8_t* sample, const uint8_t* record6, int32_t columns, int32_t rows) {
    if (sample == nullptr || record6 == nullptr || columns <= 0 || rows <= 0) {
        return 0;
    }
    const uint8_t flags = record6[0];
    // The flags' high nibble lowers the best score, bit 3 masks the first eighth of the columns
    // and the low three bits mask that many eighths at the right. With 8 columns and flags 0x2A
    // the best is 98 and columns 1 to 5 are compared.
    const int32_t best = 100 - (flags >> 4);
    const int32_t firstKept = (flags & 0x08) != 0 ? columns / 8 : 0;
    const int32_t firstDropped = columns - columns * (flags & 0x07) / 8;
    const int32_t start = columns * rows * kFull;
    TemplateCellScore score(start);
    for (int32_t i = 0; i < columns * rows; ++i) {
        const int32_t c = i % columns;
        if (c < firstKept || c >= firstDropped) {
            score.Skip();
        } else {
            score.Add(Cell(record6, i), Cell(sample, i));
        }
    }
    return score.Result(best);
}

// Ignores the column masks and averages two shares: b over n, for the template's inked cells
// alone, and cs over the whole grid. Template cells 15, 0 against sample cells 5, 3 with a best of
// 100 leave b = 5, n = 15 and cs = 17 of 30, so (33 + 56) / 2 = 44.
int32_t Template_ScoreAll(const uint8_t* sample, const uint8_t* record6, int32_t columns, int32_t rows) {
    if (sample == nullptr || record6 == nullptr || columns <= 0 || rows <= 0) {
        return 0;
    }
    const int32_t best = 100 - (record6[0] >> 4);
    const int32_t start = columns * rows * kFull;
    int32_t b = start, n = start, cs = start;
    for (int32_t i = 0; i < columns * rows; ++i) {
        const int t = Cell(record6, i);
        const int s = Cell(sample, i);
        // An empty template cell leaves both b and n, so it cannot move the first share; only cs
        // pays for sample ink there, and a level of 1 is let pass.
        if (t == 0) {
            b -= kFull;
            n -= kFull;
            cs -= s >= 2 ? s : 0;
        } else {
            const int d = s > 0 ? std::abs(t - s) : t;
            // Where both have ink, a difference below 7 costs nothing; where the sample is empty,
            // a template level of 2 already counts in full.
            if (d >= (s > 0 ? 7 : 2)) {
                b -= d;
                cs -= d;
            }
        }
    }
    // A template without ink has taken n down to 0, which the division below could not stand.
    if (n == 0) {
        return 0;
    }
    return (b * best / n + cs * best / start) / 2;
}

int32_t NibbleGrid_InkOutside(const uint8_t* a, const uint8_t* b, int32_t columns, int32_t rows,
                              int32_t* firstHalf, int32_t* all) {
    const int32_t cells = columns * rows;
    // With fewer than two cells the half-way point is never met in the loop, so firstHalf would
    // stay unset.
    if (a == nullptr || b == nullptr || cells < 2) {
        *all = 100;
        *firstHalf = 100;
        return 0;
    }
    const int32_t full = cells * kFull;
    int32_t inside = 0;
    int32_t outside = 0;
    for (int32_t i = 0; i < cells; ++i) {
        // b serves only as a mask: its levels do not matter, just whether a cell is 0.
        if (Cell(b, i) != 0) {
            inside += Cell(a, i);
        } else {
            outside += Cell(a, i);
        }
        if (i + 1 == cells / 2) {
            *firstHalf = 100 - (outside / 2) * 100 / (full / 2);
        }
    }
    *all = 100 - outside * 100 / full;
    return inside;
}

// out becomes a plain nibble grid with cells from byte 2, though source has its own from byte 8.
// Where b is empty the source level passes unchanged; elsewhere the level can rise but never fall.
void NibbleGrid_RaiseUnderMask(const uint8_t* a, const uint8_t* source, const uint8_t* b, uint8_t* out,
                               int32_t columns, int32_t rows) {
    if (a == nullptr || source == nullptr || b == nullptr || out == nullptr || columns <= 0 || rows <= 0) {
        return;
    }
    out[0] = source[0];
    out[1] = source[1];
    // The source is a template record: its cells follow its 8-byte head, as a nibble grid from byte 6.
    const uint8_t* cells = source + 6;
    for (int32_t i = 0; i < columns * rows; ++i) {
        const int level = Cell(b, i) != 0 ? std::max(Cell(cells, i), Cell(a, i)) : Cell(cells, i);
        PutCell(out, i, level);
    }
}

// Adds only the even-numbered cells and doubles the sum to stand for the whole grid. On 8 x 16
// cells an even sum of 480 gives 960 * 100 / 1920 = 50. A grid that cannot be measured counts as
// fully dark.
int32_t NibbleGrid_DarkPercent(const uint8_t* grid, int32_t columns, int32_t rows) {
    const int32_t cells = columns * rows;
    if (grid == nullptr || cells < 2) {
        return 100;
    }
    int32_t even = 0;
    for (int32_t i = 0; i < cells; i += 2) {
        even += Cell(grid, i);
    }
    return 2 * even * 100 / (cells * kFull);
}

// The complement of NibbleGrid_DarkPercent, but both round down, so the two may add up to 99: an
// even sum of 1 on 8 x 16 cells gives 0 dark and 99 light.
int32_t NibbleGrid_LightPercent(const uint8_t* grid, int32_t columns, int32_t rows) {
    const int32_t cells = columns * rows;
    if (grid == nullptr || cells < 2) {
        return 0;
    }
    int32_t even = 0;
    for (int32_t i = 0; i < cells; i += 2) {
        even += Cell(grid, i);
    }
    return (cells * kFull - 2 * even) * 100 / (cells * kFull);
}

// The sum is not doubled, since each visited cell adds two terms. With t = 0 both equal the level,
// and the answer is that of NibbleGrid_LightPercent for two cells or more.
int32_t NibbleGrid_ThresholdPercent(const uint8_t* grid, int32_t columns, int32_t rows, int32_t t) {
    const int32_t cells = columns * rows;
    if (grid == nullptr || cells <= 0) {
        return 0;
    }
    int32_t sum = 0;
    for (int32_t i = 0; i < cells; i += 2) {
        const int level = Cell(grid, i);
        sum += (level & (kFull - t)) + std::max(level - t, 0);
    }
    return (cells * kFull - sum) * 100 / (cells * kFull);
}

// Each visited cell takes off its lightness beyond t, so a darker grid scores higher. An empty 8 x
// 16 grid with t = 5 sums 64 * 10 = 640 and answers (1920 - 1280) * 100 / 1920 = 33.
int32_t NibbleGrid_LightAbovePercent(const uint8_t* grid, int32_t columns, int32_t rows, int32_t t) {
    const int32_t cells = columns * rows;
    if (grid == nullptr || cells <= 0) {
        return 0;
    }
    int32_t sum = 0;
    for (int32_t i = 0; i < cells; i += 2) {
        sum += std::max(kFull - Cell(grid, i) - t, 0);
    }
    return (cells * kFull - 2 * sum) * 100 / (cells * kFull);
}

// 3 gives 2 and -3 gives -2, where plain integer division would give 1 and -1.
int32_t HalfAwayFromZero(int32_t a) {
    if (a % 2 == 0) {
        return a / 2;
    }
    return a > 0 ? (a + 1) / 2 : (a - 1) / 2;
}

void RunList_RemoveRun(const RunWorkList* in, RunWorkList* out, int32_t k, int32_t* half) {
    if (in == nullptr || out == nullptr || half == nullptr) {
        return;
    }
    *out = *in;
    *half = 0;
    // k counts from 1. When it is out of range, or there is only one run, out stays the plain copy
    // made above and half stays 0.
    const int32_t n = std::clamp(in->count, 0, kWorkListRuns);
    if (k <= 0 || k > n || n < 2) {
        return;
    }
    const int32_t i = k - 1;
    *half = in->runs[i][3] / 2;
    // Closes the gap behind a joined run, which must already sit just before `from`. Of six runs
    // with k = 3, run index 1 takes in 2 and 3, then 4 and 5 move to 2 and 3 and the count becomes
    // 4.
    auto copyWithout = [&](int32_t from, int32_t count) {
        for (int32_t j = from; j + count < n; ++j) {
            std::copy(in->runs[j + count], in->runs[j + count] + 4, out->runs[j]);
        }
        out->count = n - count;
    };
    if (i == 0) {
        // The first run joins the second.
        out->runs[1][1] = HalfAwayFromZero(in->runs[0][1] + in->runs[1][1]);
        out->runs[1][3] = in->runs[0][3] + in->runs[1][3];
        // The joined run is built in slot 1, so it keeps the second run's flag and line index. It
        // must reach slot 0 before the shift below overwrites slot 1.
        std::copy(out->runs[1], out->runs[1] + 4, out->runs[0]);
        copyWithout(1, 1);
    } else if (i == n - 1) {
        // The last run joins the one before.
        out->runs[i - 1][1] = (in->runs[i - 1][1] + in->runs[i][1] + in->runs[i][3] / 2) / 2;
        out->runs[i - 1][3] = in->runs[i - 1][3] + in->runs[i][3];
        out->count = n - 1;
    } else {
        // A middle run and its right neighbour join the left one.
        out->runs[i - 1][1] = (in->runs[i - 1][1] + in->runs[i][1]) / 2;
        out->runs[i - 1][3] = in->runs[i - 1][3] + in->runs[i][3] + in->runs[i + 1][3];
        copyWithout(i, 2);
    }
}

// Takes the first band record with this code whose line range holds `line`. When none does, or a
// record's length is bad, every output is left as it was, so the caller has to preset them.
void RunProfile_FindBand(int32_t line, int32_t code, const uint8_t* entryRecords, const uint8_t* entryEnd,
                         const uint8_t* const* storedLists, const uint8_t* const* sampleLists, int32_t lines,
                         int32_t* first, int32_t* last, int32_t* firstStored, int32_t* lastStored,
                         int32_t* firstSample, int32_t* lastSample, int32_t* value) {
    if (entryRecords == nullptr || entryEnd == nullptr) {
        return;
    }
    const uint8_t* band = nullptr;
    for (const uint8_t* r = entryRecords; entryEnd - r >= 2 && r[0] != kRecordEnd;) {
        if (r[1] < 2 || r[1] > entryEnd - r) {
            return;
        }
        // Bytes 3 and 4 hold the run length range, 5 and 6 the line range and 7 the value, hence
        // the least length of 8.
        if (r[0] == kRecordBand && r[1] >= 8 && r[2] == code && line >= r[5] && line <= r[6]) {
            band = r;
            break;
        }
        r += r[1];
    }
    if (band == nullptr) {
        return;
    }
    *value = band[7];
    *first = band[5];
    *last = band[6];
    auto holdsBandRun = [&](const uint8_t* list) {
        if (list == nullptr) {
            return false;
        }
        RunWorkList runs;
        RunList_Unpack(list, &runs);
        for (int32_t i = 0; i < runs.count; ++i) {
            if (runs.runs[i][0] == 1 && runs.runs[i][3] >= band[3] && runs.runs[i][3] <= band[4]) {
                return true;
            }
        }
        return false;
    };
    // Gives the first and last line of the band with a fitting dark run; lines between them need
    // not have one. Both stay kUnknown together when no line fits.
    auto scan = [&](const uint8_t* const* lists, int32_t* from, int32_t* to) {
        *from = kUnknown;
        *to = kUnknown;
        for (int32_t l = band[5]; lists != nullptr && l <= band[6] && l < lines; ++l) {
            if (holdsBandRun(lists[l])) {
                if (*from == kUnknown) {
                    *from = l;
                }
                *to = l;
            }
        }
    };
    scan(storedLists, firstStored, lastStored);
    scan(sampleLists, firstSample, lastSample);
}

// Maps a in three pieces: c up to e onto c up to g, e to f onto g to h, and what follows f, up to
// d, onto what follows h. With c = 0, d = 20, e = 5, f = 9, g = 8, h = 10, index 3 goes to 4, 7 to
// 9 and 12 to 12.
int32_t Index_MapBetweenAnchors(int32_t a, int32_t limit, int32_t c, int32_t d, int32_t e, int32_t f,
                                int32_t g, int32_t h) {
    // Without an anchor on both sides the index passes unchanged, not even held below limit.
    if (e == kUnknown || g == kUnknown) {
        return a;
    }
    int64_t mapped = 0;
    if (a < e) {
        mapped = e == c ? g : c + int64_t(a - c) * (g - c) / (e - c);
    } else if (a <= f) {
        mapped = g + int64_t(a - e) * (h - g + 1) / std::max(f - e + 1, 1);
    } else {
        const int64_t from = int64_t(f) + 1;
        // When the middle piece reaches right up to d, the last piece has no length to divide by.
        mapped = d == from ? h + 1 : (h + 1) + (a - from) * (d - (int64_t(h) + 1)) / (d - from);
    }
    return int32_t(std::min<int64_t>(mapped, int64_t(limit) - 1));
}

int32_t MusicBlock_ConfidenceAlt(uint32_t entry, const uint8_t* sample, uint8_t* grade) {
    if (grade != nullptr) {
        *grade = 0;
    }
    // One pair of work lists, over 8 KB each, serves all the comparisons of the entry and is kept
    // off the stack.
    auto a = std::make_unique<RunWorkList>();
    auto b = std::make_unique<RunWorkList>();
    uint8_t bestGrade = 0;
    uint32_t smallest = kNoDistance;
    ForEachProfile(
        SecondNotationData, entry, [&](const uint8_t* profile, const uint8_t* records, const uint8_t* end) {
            uint8_t g = 0;
            const uint32_t d = RunProfile_Compare(profile, sample, records, end, &g, a.get(), b.get());
            // The best grade and the smallest distance are gathered separately and may come from
            // different profiles.
            bestGrade = std::max(bestGrade, g);
            smallest = std::min(smallest, d);
        });
    if (grade != nullptr) {
        *grade = bestGrade == 0 && smallest < 1000 ? 1 : bestGrade;
    }
    // Distance 0 gives 100 and 1000 gives 0; the result is not clamped, so an entry with no
    // comparable profile answers (1000 - 65536) / 10 = -6453.
    return (1000 - int32_t(smallest)) / 10;
}

// Lays the stored profile over the box and answers the per cent of its dark runs that meet at
// least one ink pixel on the page. The grade is 2 in every case, also when the answer is 0.
int32_t RunProfile_InkCheck(const uint8_t* image, int32_t rowWords, int32_t pageWidth, int32_t pageHeight,
                            int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t* stored,
                            uint8_t* grade) {
    if (grade != nullptr) {
        *grade = 2;
    }
    if (image == nullptr || stored == nullptr || x1 <= x0 || y1 <= y0) {
        return 0;
    }
    const int32_t columns = stored[4];
    const int32_t rows = stored[5];
    if (columns <= 0 || rows <= 0) {
        return 0;
    }
    const uint32_t length = Little32(stored);
    const int32_t width = x1 - x0;
    const int32_t height = y1 - y0;
    // Each run's rectangle is widened by a 32nd of the box on every side, which comes to nothing
    // for a box under 32 pixels.
    const int32_t padX = width / 32;
    const int32_t padY = height / 32;
    int32_t dark = 0;
    int32_t inked = 0;
    uint32_t at = kProfileHead;
    // The row lists come first, then the column lists, each starting with its own byte length, so
    // they can only be reached in order. A bad length ends the walk and the runs seen so far still
    // count.
    for (int32_t l = 0; l < rows + columns; ++l) {
        if (at >= length || stored[at] < 4 || stored[at] > length - at) {
            break;
        }
        RunWorkList runs;
        RunList_Unpack(stored + at, &runs);
        const bool rowList = l < rows;
        const int32_t index = rowList ? l : l - rows;
        for (int32_t i = 0; i < runs.count; ++i) {
            if (runs.runs[i][0] != 1) {
                continue;
            }
            // Centre and length in eighths of a cell: the run's cells [start, end).
            const int32_t start = (2 * runs.runs[i][1] - runs.runs[i][3]) / 16;
            // Centre 24 and length 16 give (48 - 16) / 16 = 2 and (48 + 16) / 16 = 4, so cells 2
            // and 3.
            const int32_t end = (2 * runs.runs[i][1] + runs.runs[i][3]) / 16;
            int32_t left, right, top, bottom;
            // A row's run spreads along x and is one row high; a column's run is the other way
            // round. Multiplying before dividing makes neighbouring cells share an edge even when
            // the box does not divide evenly.
            if (rowList) {
                left = x0 + start * width / columns;
                right = x0 + end * width / columns;
                top = y0 + index * height / rows;
                bottom = y0 + (index + 1) * height / rows;
            } else {
                left = x0 + index * width / columns;
                right = x0 + (index + 1) * width / columns;
                top = y0 + start * height / rows;
                bottom = y0 + end * height / rows;
            }
            ++dark;
            inked += AnyInk(image, rowWords, pageWidth, pageHeight, left - padX, top - padY, right + padX,
                            bottom + padY)
                         ? 1
                         : 0;
        }
        at += stored[at];
    }
    return dark == 0 ? 0 : inked * 100 / dark;
}

// The grade is written only while a profile is being checked, so it keeps the caller's value when
// the entry yields none.
int32_t MusicBlock_InkConfidence(const uint8_t* image, int32_t rowWords, int32_t pageWidth,
                                 int32_t pageHeight, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 uint32_t entry, uint8_t* grade) {
    int32_t smallest = kUnknown;
    ForEachProfile(SecondNotationData, entry, [&](const uint8_t* profile, const uint8_t*, const uint8_t*) {
        smallest = std::min(smallest, RunProfile_InkCheck(image, rowWords, pageWidth, pageHeight, x0, y0, x1,
                                                          y1, profile, grade));
    });
    return (1000 - smallest) / 10;
}
