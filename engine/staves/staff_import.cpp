// Staves found outside the engine (the recognition driver's stave table, which the user may have edited)
// loaded into the staff table and refined against the page image with the finder's own passes; the
// table is then finished as the finder finishes it, except that the systems are the records' own.
#include <algorithm>

#include "engine/engine_fatal.h"
#include "engine/page/staff_space_scale.h"
#include "engine/page/vertical_segments.h"
#include "engine/staves/staff_finder_steps.h"
#include "score/staves/stave_records.h"

namespace {

constexpr int kSamplesPerLine = 1024;
constexpr int kSampleLines = 6;

void Report(EngineProgressFn progress, int percent) {
    if (progress != nullptr) {
        progress(percent);
    }
}

// How many lines a stave of the given lines has once its spaces are split: 3 lines become 5, 2 become 3.
int LinesAfterSplit(int lines) {
    return lines == 3 ? 5 : (lines == 2 ? 3 : lines);
}

// Inserts lines halfway between the given ones; the stave has arrays for the lines it gains.
void SplitSpaces(EngineStave& s) {
    const int width = Findstav_ImageWidth();
    const int n = s.lineCount;
    const int wanted = LinesAfterSplit(n);
    for (int x = s.left; x < s.right && x < width; ++x) {
        int32_t old[kStaveMaxLines];
        for (int k = 0; k < n; ++k) {
            old[k] = s.lineY[k][x];
        }
        for (int k = 0; k < n; ++k) {
            s.lineY[2 * k][x] = old[k];
        }
        for (int k = 0; k + 1 < n; ++k) {
            s.lineY[2 * k + 1][x] = static_cast<int32_t>((int64_t{old[k]} + old[k + 1]) / 2);
        }
    }
    s.lineCount = wanted;
}

void Load(const StaveRecord* records, const int16_t* samples, int count, EnginePollFn poll) {
    EngineStaffTable& table = Findstav_Table();
    StaffFinderPage& page = Findstav_PageValues();
    if (table.pageThickness == 0) {
        Vertsegs_Build(poll);
        Findstav_EstimateLines(nullptr);
    }
    for (int i = 0; i < table.count; ++i) {
        Findstav_FreeStave(table.staves[i]);
    }
    table.count = 0;
    const int width = Findstav_ImageWidth();
    count = std::clamp(count, 0, kStaffTableInUse);
    for (int i = 0; i < count; ++i) {
        const StaveRecord& record = records[i];
        // Room for the lines that splitting the spaces adds; the record's lines are loaded first.
        EngineStave* s = Findstav_AppendStave(LinesAfterSplit(record.lines));
        s->lineCount = record.lines;
        s->left = std::clamp<int32_t>(record.leftX, 0, width);
        s->right = std::clamp<int32_t>(record.rightX, 0, width);
        s->thickness = table.pageThickness;
        s->thicknessSpread = page.spread + 512;
        s->joinedtobelow = 0;
        if (s->right <= s->left) {
            EngineStop(kEngineTagBadArgument);
        }
        const int64_t span = s->right - s->left;
        const int16_t* block = samples + int64_t{i} * kSampleLines * kSamplesPerLine;
        for (int j = 0; j < s->lineCount; ++j) {
            for (int x = s->left; x < s->right; ++x) {
                const int64_t index = (x - s->left) * int64_t{kSamplesPerLine} / span;
                EngineCheckIndex(index, kSamplesPerLine);
                s->lineY[j][x] =
                    static_cast<int32_t>((int64_t{block[j * kSamplesPerLine + index]} + record.topY) * 1024);
            }
        }
        if (s->lineCount == 3 || s->lineCount == 2) {
            SplitSpaces(*s);
        }
        for (int j = 0; j < s->lineCount; ++j) {
            Findstav_Interpolate(s->lineY[j], s->left, s->right);
        }
        s->group = record.system;
    }
    // The refinement matches runs within a share of each stave's spacing and looks for them from half a
    // spacing above the top line: a stave loaded without one matches only those runs of its top line
    // that start no higher than its middle (a line's runs mostly start above it), and its top line can be
    // redrawn level from the few columns that hold such runs. One-line staves take the others' mean,
    // once those have theirs.
    for (int n = kStaveMaxLines; n >= 1; --n) {
        Findstav_ComputeSpacings(n);
    }
}

// The records' left ends were measured by the staff search, which starts a stave where its spaces start
// being white. Refinement extends an end wherever ink lies on every line's row, and a bracket or a brace at
// a system's start is such ink: the stave would run on left through it, its bar line would open an empty
// bar and the clef's foot would read as a note. So refinement may move a left end right but not past the
// record's to the left. (A right end may well lie past the record's: the search stops at a last note drawn
// close to a stave's end, whose lines run on beyond it.)
void KeepRecordLeftEnds(const StaveRecord* records, int count) {
    EngineStaffTable& table = Findstav_Table();
    const int width = Findstav_ImageWidth();
    for (int i = 0; i < count && i < table.count; ++i) {
        EngineStave& s = table.staves[i];
        const int32_t left = std::clamp<int32_t>(records[i].leftX, 0, width);
        if (s.left < left && left < s.right) {
            s.left = left;
        }
    }
}

void AlignSystemEnds() {
    EngineStaffTable& table = Findstav_Table();
    const int width = Findstav_ImageWidth();
    const int64_t a = Scale_Slope();
    const auto shift = [a](int64_t y) { return (a * y + 512) >> 10; };
    for (int first = 0; first < table.count;) {
        int last = first;
        while (last + 1 < table.count && table.staves[last + 1].group == table.staves[first].group) {
            ++last;
        }
        const int64_t n = last - first + 1;
        int64_t sumLeft = 0, sumRight = 0;
        for (int i = first; i <= last; ++i) {
            const EngineStave& s = table.staves[i];
            sumLeft += s.left + shift(Findstav_MidY(i, s.left));
            sumRight += s.right + shift(Findstav_MidY(i, s.right));
        }
        const auto rounded = [n](int64_t v) { return v >= 0 ? (v + n / 2) / n : (v - n / 2) / n; };
        const int64_t l = rounded(sumLeft), r = rounded(sumRight);
        for (int i = first; i <= last; ++i) {
            EngineStave& s = table.staves[i];
            const int oldLeft = s.left, oldRight = s.right;
            const int64_t newLeft = l - shift(Findstav_MidY(i, oldLeft));
            const int64_t newRight = r - shift(Findstav_MidY(i, oldRight));
            s.left = static_cast<int32_t>(std::clamp<int64_t>(newLeft, 0, width - 1));
            s.right = static_cast<int32_t>(std::clamp<int64_t>(newRight, 0, width - 1));
            Findstav_ExtendLines(s, oldLeft, oldRight);
        }
        first = last + 1;
    }
}

}  // namespace

int EngineImportStaves(const StaveRecord* records, const int16_t* samples, int count,
                       EngineProgressFn progress, EnginePollFn poll) {
    if (count > 0) {
        EngineCheckPointer(records);
        EngineCheckPointer(samples);
    }
    Load(records, samples, count, poll);
    Report(progress, 30);
    constexpr int kFamilies[] = {5, 6, 4, 3, 2, 1};
    constexpr int kProgress[] = {50, 60, 70, 80, 90, -1};
    for (int f = 0; f < 6; ++f) {
        Findstav_RefineFamily(kFamilies[f]);
        if (kProgress[f] >= 0) {
            Report(progress, kProgress[f]);
        }
    }
    EngineStaffTable& table = Findstav_Table();
    KeepRecordLeftEnds(records, count);
    Scale_SetSpace(Findstav_PageSpacingEstimate());
    int32_t largest = 0;
    for (int i = 0; i < table.count; ++i) {
        largest = std::max(largest, table.staves[i].spacing);
    }
    Scale_SetLargestSpacing(largest);
    for (int i = 0; i + 1 < table.count; ++i) {
        table.staves[i].joinedtobelow = table.staves[i].group == table.staves[i + 1].group
                                            ? static_cast<uint8_t>(Findstav_BraceTest(i, i + 1))
                                            : 0;
    }
    AlignSystemEnds();
    Findstav_MarkVerticalRuns();
    Report(progress, 100);
    return 0;
}
