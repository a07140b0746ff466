// Word segmentation. The costs of a gap between characters rise (inside a word) or fall (as a word break)
// with the gap against the line's width unit; the gaps of 0 to 63 pixels come from tables set once a line.
#include "engine/text/word_segmentation.h"

#include <algorithm>
#include <climits>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/integer_maths.h"
#include "engine/text/text_position_scale.h"

namespace {

// Groups the characters of a line into words. Vertsegs_FindWords makes a lattice entry for each
// run of up to kWordLevels neighbouring characters, with its box, the cost of its gaps and the
// cost of its width, and hands the lattice to Segpaths_Run to fill the word paths. LineInner and
// LineBreak read tables shared through g_words, so SetTables has to run before them with the
// line's width unit.
constexpr int kTabledGaps = 64;

struct WordsState {
    // Entry i + n * level is the word of level + 1 characters that begins at character i, where n
    // is the line's character count.
    LatticeEntry* lattice = nullptr;
    int32_t tableUnit = -1;  // the width unit the tables were set for
    int32_t inner[kTabledGaps];
    int32_t breaks[kTabledGaps];
};
WordsState g_words;

// A width unit below 1 pixel has no scale; one pixel stands for it.
int32_t UsableUnit(int32_t u) {
    return std::max(u, 1);
}

int32_t GapCost(int32_t widthUnit, int32_t gap, bool inner) {
    // A smaller m would make the points below fall together: 1 gives 0, 0, 0, 1, 1, 2, while 6
    // gives 0, 2, 4, 6, 9, 12.
    const int32_t m = std::max(UsableUnit(widthUnit), 6);
    if (gap < 0) {
        return inner ? 0 : 16000;
    }
    if (int64_t{gap} > 2 * int64_t{m}) {
        return inner ? 20000 : 0;
    }
    const int32_t xs[6] = {0, m / 3, (m + m / 3) / 2, m, 3 * m / 2, 2 * m};
    // The curves meet at 1200 where the gap equals m; narrower gaps favour joining and wider ones
    // a break. With m = 30, a gap of 20 costs 300 inside a word and 2800 as a break.
    static constexpr int32_t kInner[6] = {0, 0, 300, 1200, 2800, 5000};
    static constexpr int32_t kBreak[6] = {10000, 5000, 2800, 1200, 300, 0};
    return Imath_Interpolate(xs, inner ? kInner : kBreak, 6, gap);
}

void SetTables(int32_t widthUnit) {
    if (g_words.tableUnit == widthUnit) {
        return;
    }
    for (int g = 0; g < kTabledGaps; ++g) {
        g_words.inner[g] = GapCost(widthUnit, g, true);
        g_words.breaks[g] = GapCost(widthUnit, g, false);
    }
    g_words.tableUnit = widthUnit;
}

// A gap outside the table is worked out from tableUnit, so it follows the same line as the tabled
// ones.
int32_t LineInner(int32_t gap) {
    return gap >= 0 && gap < kTabledGaps ? g_words.inner[gap] : GapCost(g_words.tableUnit, gap, true);
}

int32_t LineBreak(int32_t gap) {
    return gap >= 0 && gap < kTabledGaps ? g_words.breaks[gap] : GapCost(g_words.tableUnit, gap, false);
}

}  // namespace

int32_t Vertsegs_InnerGapCost(int32_t widthUnit, int32_t gap) {
    return GapCost(widthUnit, gap, true);
}

int32_t Vertsegs_BreakCost(int32_t widthUnit, int32_t gap) {
    return GapCost(widthUnit, gap, false);
}

int32_t Vertsegs_WordWidthCost(int32_t widthUnit, int32_t width, int32_t height) {
    const int64_t u = UsableUnit(widthUnit);
    // This is 512 / u rounded, so b and h measure in 512ths of the width unit: a unit of 20 gives
    // 1044 / 40 = 26.
    const int64_t f = (u + 1024) / (2 * u);
    const int64_t b = int64_t{width} * f;
    if (b > 24000) {
        return 30000;
    }
    // Cheapest at 1500, close to three width units, and dearer on both sides.
    static constexpr int32_t kXs[7] = {0, 200, 300, 1500, 3000, 6000, 24000};
    static constexpr int32_t kYs[7] = {8000, 1600, 400, 0, 800, 4000, 25000};
    int64_t cost = Imath_Interpolate(kXs, kYs, 7, static_cast<int32_t>(std::max<int64_t>(b, INT32_MIN)));
    const int64_t h = int64_t{height} * f;
    // A box small both ways pays more the lower it is: b = 200 and h = 50 add 3000 + 30 * 300 =
    // 12000 to the 1600 from the curve.
    if (b < 250 && h < 350) {
        cost += 3000 + 30 * (350 - h);
    }
    return static_cast<int32_t>(std::min<int64_t>(cost, INT32_MAX));
}

int32_t Vertsegs_CellInnerGapCost(const CutCell* cell) {
    EngineCheckPointer(cell);
    SetTables(Posnscal_WidthUnit());
    return LineInner(cell->gapMeasure);
}

int32_t Vertsegs_CellBreakCost(const CutCell* cell) {
    EngineCheckPointer(cell);
    SetTables(Posnscal_WidthUnit());
    return LineBreak(cell->gapMeasure);
}

// The cuts must hold n + 1 cell indexes, as the last character ends at cuts[n]. A path without
// characters gives an empty word path before its cuts are looked at.
void Vertsegs_FindWords(PathTable* wordPath, const SegPath* characterPath, int numPaths) {
    EngineCheckPointer(wordPath);
    EngineCheckPointer(characterPath);
    const int n = characterPath->count;
    if (n <= 0) {
        wordPath->count = 0;
        return;
    }
    EngineCheckPointer(characterPath->cuts);
    const int32_t unit = Posnscal_WidthUnit();
    SetTables(unit);
    EngineArray<CutCell>& cells = Findcuts_Cells();
    const int16_t* cuts = characterPath->cuts;

    Vertsegs_FreeWords();
    if (!Heap_AllocZeroOf(g_words.lattice, int64_t{kWordLevels} * n * int64_t{sizeof(LatticeEntry)})) {
        EngineStop(kEngineTagNoMemory);
    }
    LatticeEntry* lattice = g_words.lattice;
    // Short words come first, because each longer one is built from the entry a level below and
    // the single character at its end.
    for (int level = 0; level < kWordLevels && level < n; ++level) {
        for (int i = 0; i + level < n; ++i) {
            LatticeEntry& e = lattice[i + int64_t{n} * level];
            e.firstCell = cuts[i];
            e.endCell = cuts[i + level + 1];
            if (level == 0) {
                if (e.firstCell >= e.endCell) {
                    EngineStop(kEngineTagBadArgument);  // a character of no cells
                }
                e.top = e.left = INT32_MAX;
                e.bottom = e.right = INT32_MIN;
                for (int c = e.firstCell; c < e.endCell; ++c) {
                    const CutCell& cell = cells.At(c);
                    e.top = std::min(e.top, cell.top);
                    e.left = std::min(e.left, cell.left);
                    e.bottom = std::max(e.bottom, cell.bottom);
                    e.right = std::max(e.right, cell.right);
                }
                const CutCell& first = cells.At(cuts[i]);
                // The start of a word is charged once, here: its gap as a break and ten times its
                // cut cost. Each further character adds only its inner gap.
                e.joinCost = static_cast<int32_t>(
                    std::min<int64_t>(INT32_MAX, LineBreak(first.gapMeasure) + 10 * int64_t{first.cutCost}));
            } else {
                const LatticeEntry& shorter = lattice[i + int64_t{n} * (level - 1)];
                const LatticeEntry& lastChar = lattice[i + level];
                e.top = std::min(shorter.top, lastChar.top);
                e.left = std::min(shorter.left, lastChar.left);
                e.bottom = std::max(shorter.bottom, lastChar.bottom);
                e.right = std::max(shorter.right, lastChar.right);
                e.joinCost = static_cast<int32_t>(std::min<int64_t>(
                    INT32_MAX, int64_t{shorter.joinCost} + LineInner(cells.At(cuts[i + level]).gapMeasure)));
            }
            e.widthCost = Vertsegs_WordWidthCost(unit, static_cast<int32_t>(int64_t{e.right} - e.left),
                                                 static_cast<int32_t>(int64_t{e.bottom} - e.top));
            e.extraCost = 0;
        }
    }
    Segpaths_Run(wordPath, lattice, n, kWordLevels, numPaths, kWordPathCuts);
    Vertsegs_FreeWords();
}

// Gives back the lattice only; the tables stay for the next line with the same unit.
void Vertsegs_FreeWords() {
    Heap_FreeOf(g_words.lattice);
}
