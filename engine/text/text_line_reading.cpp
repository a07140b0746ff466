// The line reader strings the text units together. Costs are reset for every line; the width of the
// characters found by a first, soft search tunes how much joining and cutting cost in the real one, and
// the width unit found by the position analysis sets the costs of the gaps between words.
#include "engine/text/text_line_reading.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/integer_maths.h"
#include "engine/objects/text_candidates.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/text/bad_words.h"
#include "engine/text/character_cuts.h"
#include "engine/text/line_runs.h"
#include "engine/text/spelling_data.h"
#include "engine/text/text_position_scale.h"
#include "engine/text/text_references.h"
#include "engine/text/word_segmentation.h"
#include "engine/text/word_spelling.h"

namespace {

// A character may span 1 to kLevels neighbouring cells, so the lattice holds kLevels entries for
// each start cell.
constexpr int kLevels = 14;
constexpr int kMaxCells = 1600;
constexpr int kPathLength = 300;
constexpr int kCacheRecords = 800;
constexpr int kWordLimit = 100;
constexpr int kBadWordPaths = 400;
constexpr int kBadWordLength = 32;
constexpr int kSpanWidth = 100;
constexpr int kSpanHeight = 80;
constexpr int kTextCostFactor = 9;
constexpr int32_t kPoorConfidence = 300;
constexpr uint32_t kStyleIndicator = 0x1000;

// A path table with its own storage.
struct OwnedPaths {
    std::vector<std::vector<int16_t>> cuts;
    std::vector<SegPath> paths;
    // The table points into paths, and each path into its own vector in cuts, so a copy of a
    // filled OwnedPaths would still point into the storage of the original.
    PathTable table{};
    void Allocate(int capacity, int maxLength) {
        // Segment k runs from cut k to cut k + 1, so a path of 300 segments needs 301 places.
        cuts.assign(static_cast<size_t>(capacity),
                    std::vector<int16_t>(static_cast<size_t>(maxLength) + 1, 0));
        paths.assign(static_cast<size_t>(capacity), SegPath{0, nullptr, 0});
        for (int i = 0; i < capacity; ++i) {
            paths[static_cast<size_t>(i)].cuts = cuts[static_cast<size_t>(i)].data();
        }
        table = {maxLength, capacity, 0, paths.data()};
    }
    void Free() {
        cuts.clear();
        paths.clear();
        table = {};
    }
    bool Allocated() const { return table.paths != nullptr; }
};

// The cost functions are handed to the searches as plain function pointers without a context
// argument, so the factors they use must stand here before a search starts.
struct ReadlineState {
    OwnedPaths characters, widths, spare, words, badWords;
    int32_t width = 0, height = 0;  // W and R
    int32_t size = 4;               // H
    int32_t join = 2560, cut = 1024, wordJoin = 2560, wordCut = 1024;
    int32_t gaps[7] = {};
    int32_t unit = 1;
    int32_t typical = 0;  // T
    // The entry for start cell s at level i stands at s + cells * i; BuildLattice and SetCosts
    // both rely on this layout.
    std::vector<LatticeEntry> lattice;
    int32_t cells = 0;
    // LineRead hands this array out, but it is owned here.
    WordRead* lastWords = nullptr;
};
ReadlineState g_read;

// Costs are multiplied in 64 bits and brought back here, so a value that is too large becomes the
// limit instead of wrapping round to a cheap negative cost.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The width is looked up in 1024ths of the character size, so one curve fits any print size: with
// size 32 a width of 30 falls on the point 960. ys must hold six values.
int32_t WidthTable(int32_t a, const int32_t* ys) {
    static constexpr int32_t kXs[6] = {0, 100, 600, 960, 1200, 3000};
    return Imath_Interpolate(kXs, ys, 6, Clamp32(int64_t{a} * 1024 / std::max(1, g_read.size)));
}

using CostFn = int32_t (*)(int32_t);

// Costs of the lattice entries: level 0 is one cell, level i adds cell n + i to level i - 1.
void SetCosts(CostFn width, CostFn cut, CostFn join) {
    // An entry pays the cut cost of its first cell and a join cost for each further one: cells 3
    // to 5 cost cut(3) + join(4) + join(5). The width cost is read from the entry's box, so
    // BuildLattice must have run. Costs are overwritten, which lets one lattice serve the soft and
    // the real search.
    const int32_t n = g_read.cells;
    int32_t joins[100], widths[100];
    for (int g = 0; g < 100; ++g) {
        joins[g] = join(g);
        widths[g] = width(g);
    }
    // Widths outside 0 to 99 all take the cost of width 200, while gaps outside the table are
    // computed singly.
    const int32_t wide = width(200);
    auto joinOf = [&](int32_t g) { return g >= 0 && g < 100 ? joins[g] : join(g); };
    auto widthOf = [&](int32_t w) { return w >= 0 && w < 100 ? widths[w] : wide; };
    EngineArray<CutCell>& cells = Findcuts_Cells();
    for (int level = 0; level < kLevels; ++level) {
        for (int32_t s = 0; s + level < n; ++s) {
            LatticeEntry& e = g_read.lattice[static_cast<size_t>(s) + static_cast<size_t>(n) * level];
            if (level == 0) {
                e.joinCost = cut(cells.At(s).cutCost);
            } else {
                const LatticeEntry& shorter =
                    g_read.lattice[static_cast<size_t>(s) + static_cast<size_t>(n) * (level - 1)];
                e.joinCost = Clamp32(int64_t{shorter.joinCost} + joinOf(cells.At(s + level).gapMeasure));
            }
            e.widthCost = widthOf(e.right - e.left);
            e.extraCost = 0;
        }
    }
}

void BuildLattice() {
    // Entries that would run past the last cell stay zero: with 5 cells, start 3 is filled at
    // levels 0 and 1 and no further.
    const int32_t n = g_read.cells;
    g_read.lattice.assign(static_cast<size_t>(n) * kLevels, LatticeEntry{});
    EngineArray<CutCell>& cells = Findcuts_Cells();
    for (int level = 0; level < kLevels; ++level) {
        for (int32_t s = 0; s + level < n; ++s) {
            LatticeEntry& e = g_read.lattice[static_cast<size_t>(s) + static_cast<size_t>(n) * level];
            const CutCell& c = cells.At(s + level);
            if (level == 0) {
                e = LatticeEntry{c.top, c.bottom, c.left, c.right, s, s + 1, 0, 0, 0};
            } else {
                // Start 3 at level 2 takes the box of cells 3 and 4, widens it by cell 5 and ends
                // at 6, one past its last cell.
                e = g_read.lattice[static_cast<size_t>(s) + static_cast<size_t>(n) * (level - 1)];
                e.top = std::min(e.top, c.top);
                e.bottom = std::max(e.bottom, c.bottom);
                e.left = std::min(e.left, c.left);
                e.right = std::max(e.right, c.right);
                e.endCell = s + level + 1;
            }
        }
    }
}

// The widths of the segments of a path taller than the limit: their sum and number.
void SegmentWidths(const SegPath& path, int32_t minHeight, int64_t* sum, int64_t* count) {
    EngineArray<CutCell>& cells = Findcuts_Cells();
    *sum = *count = 0;
    for (int k = 0; k < path.count; ++k) {
        // The box starts inside out. A segment without cells leaves it so and fails the test top
        // <= bottom before the height is subtracted.
        int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
        for (int c = path.cuts[k]; c < path.cuts[k + 1]; ++c) {
            top = std::min(top, cells.At(c).top);
            bottom = std::max(bottom, cells.At(c).bottom);
            left = std::min(left, cells.At(c).left);
            right = std::max(right, cells.At(c).right);
        }
        if (top <= bottom && bottom - top > minHeight) {
            *sum += right - left;
            *count += 1;
        }
    }
}

void EstimateWidth() {
    // The factors go back to neutral first, because the cost functions read them during the search
    // and the last line's values would still act.
    g_read.join = 2560;
    g_read.cut = 1024;
    // The soft curve costs a tenth of the real one, so this path follows the gaps and cuts more
    // than an expected width.
    SetCosts(Readline_SoftWidthCost, Readline_CutCost, Readline_JoinCost);
    Segpaths_Run(&g_read.widths.table, g_read.lattice.data(), g_read.cells, kLevels, 1, kPathLength);
    if (g_read.widths.table.count == 0) {
        return;
    }
    int64_t w, j;
    // Ten segments with widths adding up to 120 at size 24 give 120 * 1024 / 240 = 512, which
    // leaves join at 2560 and lowers cut to 882.
    SegmentWidths(g_read.widths.paths[0], g_read.size / 4, &w, &j);
    if (j > 0) {
        Readline_WidthFactors(Clamp32(w * 1024 / (j * g_read.size)), &g_read.join, &g_read.cut);
    }
}

// The span image of segment span of the cut list, classified.
void ClassifySpan(const CandCutList* cuts, int span, CandRecord* result, int32_t box[4]) {
    EngineArray<CutCell>& cells = Findcuts_Cells();
    const int first = cuts->cuts[span], end = cuts->cuts[span + 1];
    int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
    for (int c = first; c < end; ++c) {
        top = std::min(top, cells.At(c).top);
        bottom = std::max(bottom, cells.At(c).bottom);
        left = std::min(left, cells.At(c).left);
        right = std::max(right, cells.At(c).right);
    }
    // The count is cleared before the early returns, so an empty or oversized span ends without
    // candidates.
    result->count = 0;
    if (first >= end) {
        box[0] = box[1] = box[2] = box[3] = 0;
        return;
    }
    box[0] = top;
    box[1] = bottom;
    box[2] = left;
    box[3] = right;
    const int32_t w = right - left, h = bottom - top;
    // These limits also keep the picture inside the fixed buffer below. The box is already filled
    // in, so the span's position stays known.
    if (w > kSpanWidth || h > kSpanHeight || w <= 0 || h <= 0) {
        return;  // too large to classify: no candidates
    }
    uint8_t image[kSpanWidth * kSpanHeight];
    // Rows are packed w bytes apart, not kSpanWidth: in a span 12 wide, row 2 and column 3 is byte
    // 27.
    std::memset(image, 0, static_cast<size_t>(w) * static_cast<size_t>(h));
    const EngineArray<TextRun>& runs = TextRead_Runs();
    for (int c = first; c < end; ++c) {
        const CutCell& cell = cells.At(c);
        for (int32_t i = cell.firstRun; i < cell.endRun; ++i) {
            const TextRun& run = runs.At(i);
            // A cell's range of runs can include runs with another label; skipping them keeps
            // foreign ink out of the picture.
            if (run.label != cell.label) {
                continue;
            }
            for (int32_t y = run.top; y < run.end; ++y) {
                image[static_cast<size_t>(y - top) * static_cast<size_t>(w) +
                      static_cast<size_t>(run.x - left)] = 1;
            }
        }
    }
    Textlref_Classify(result, image, w, h);
}

void ClearCandidates() {
    Cand_FreeAll();
    // The factor equals the weight 9 that Posnscal_SortPrune gives the position costs, so
    // distances and position costs count alike there.
    Cand_SetCostFactor(kTextCostFactor);
}

void ReadCuts(int32_t* columns) {
    // Candidates are looked up by cell numbers, which stand for other ink in a new line, so the
    // cache is emptied before the cells change.
    ClearCandidates();
    Cand_SetClassifier(ClassifySpan, Posnscal_ScoreSpan);
    EngineArray<TextRun>& runs = TextRead_Runs();
    const CutSummary summary =
        Findcuts_Run(runs.records, runs.count, g_read.width, g_read.height, columns, kMaxCells);
    g_read.cells = summary.cells;
    g_read.size = std::max(1, summary.size);
    // Both counts are cleared before the early returns, because ReadLine takes an empty word table
    // as the sign that nothing was read.
    g_read.words.table.count = 0;
    g_read.characters.table.count = 0;
    if (g_read.cells == 0) {
        return;  // a picture without ink has no characters
    }
    BuildLattice();
    // This must precede the real costs, since it sets join and cut for them. It leaves soft costs
    // in the lattice, which the next call replaces.
    EstimateWidth();
    SetCosts(Readline_WidthCost, Readline_CutCost, Readline_JoinCost);
    Segpaths_Run(&g_read.characters.table, g_read.lattice.data(), g_read.cells, kLevels, 1, kPathLength);
    if (g_read.characters.table.count == 0) {
        return;
    }
    SegPath& path = g_read.characters.paths[0];
    path.count = std::min(path.count, kCacheRecords);
    const CandCutList list{path.count, path.cuts};
    std::vector<int32_t> margins;
    // Posnscal_Run takes its records from the candidate cache, so the segments have to be
    // classified before it is called.
    for (int s = 0; s < path.count; ++s) {
        Cand_Classify(&list, s);
        const CandRecord* r = Cand_Get(&list, s);
        if (r != nullptr && r->count > 0) {
            margins.push_back(r->a[0] - r->c[0]);
        }
    }
    g_read.typical = Readline_TypicalCost(margins.data(), static_cast<int>(margins.size()));
    Posnscal_Run(&path, g_read.size);
    Vertsegs_FindWords(&g_read.words.table, &path, 1);
}

void WordGaps() {
    // Posnscal_WidthUnit stops the engine unless the position analysis has finished, so this can
    // run only after ReadCuts has found words.
    const int32_t u = std::max(1, Posnscal_WidthUnit());
    static constexpr int32_t kPoints[7] = {60, 160, 400, 800, 1350, 1950, 2250};
    for (int i = 0; i < 7; ++i) {
        g_read.gaps[i] = Clamp32(int64_t{u} * kPoints[i]);
    }
    g_read.unit = u;
    g_read.wordJoin = 2560;
    g_read.wordCut = 1024;
    if (g_read.widths.table.count == 0) {
        return;
    }
    int64_t w, j;
    // The soft path is measured again, now against the x-height and the width unit, which were not
    // known when EstimateWidth used it.
    SegmentWidths(g_read.widths.paths[0], Posnscal_XHeight() / 2, &w, &j);
    if (j <= 0) {
        return;
    }
    const int64_t q = w * 1024 / (int64_t{u} * j);
    // A mean width of 800 / 1024 of the unit is neutral and gives b = 1024.
    int32_t b = Clamp32(q * 1024 / 800);
    // Narrow characters make joining cheaper within words: q = 400 gives b = 512, the table turns
    // it into 100, and wordJoin falls from 2560 to 250.
    if (q < 800) {
        static constexpr int32_t kXs[4] = {0, 512, 896, 1024};
        static constexpr int32_t kYs[4] = {100, 100, 900, 1024};
        b = Imath_Interpolate(kXs, kYs, 4, b);
        g_read.wordJoin = Clamp32(int64_t{g_read.wordJoin} * b / 1024);
    }
    // The table above ends at 1024, so a line never gets both changes. For wide characters q =
    // 1000 gives b = 1280, and wordCut falls to 800.
    if (b > 1024) {
        static constexpr int32_t kXs[4] = {1024, 1280, 1536, 1792};
        static constexpr int32_t kYs[4] = {1024, 800, 200, 100};
        g_read.wordCut = Clamp32(int64_t{g_read.wordCut} * Imath_Interpolate(kXs, kYs, 4, b) / 1024);
    }
}

void MakeWord(const WordResult& w, WordRead* out) {
    EngineArray<CutCell>& cells = Findcuts_Cells();
    std::memset(out, 0, sizeof *out);
    const int n = std::clamp(w.nchars, 0, kWordResultCuts - 1);
    const int first = w.cuts[0], end = w.cuts[n];
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (int c = std::max(0, first); c < end && c < cells.count; ++c) {
        left = std::min(left, cells.At(c).left);
        top = std::min(top, cells.At(c).top);
        right = std::max(right, cells.At(c).right);
        bottom = std::max(bottom, cells.At(c).bottom);
    }
    // A word that covers no cells gets the box -1, -1, 0, 0, so that the starting extremes do not
    // reach the caller.
    if (left > right) {
        out->left = out->top = -1;
        out->right = out->bottom = 0;
        out->baseline = Posnscal_BaselineAt(0);
    } else {
        out->left = static_cast<int16_t>(left);
        out->top = static_cast<int16_t>(top);
        out->right = static_cast<int16_t>(right);
        out->bottom = static_cast<int16_t>(bottom);
        // Lines may slope, so the baseline is taken at the middle of the word.
        out->baseline = Posnscal_BaselineAt((cells.At(first).left + cells.At(end - 1).right) / 2);
    }
    // A word without characters is divided by one.
    out->cost = Clamp32((int64_t{w.charcost} + w.spellcost) / (10 * int64_t{std::max(1, w.nchars)}));
    std::strncpy(out->text, w.text, kWordReadChars - 1);
    // strncpy writes no end mark when the text fills the array.
    out->text[kWordReadChars - 1] = 0;
    int64_t styles[kTypeStyles] = {};
    for (int i = 0; i < n && w.text[i] != 0; ++i) {
        const uint8_t ch = static_cast<uint8_t>(w.text[i]);
        if (!Spell_HasClass(ch, kStyleIndicator)) {
            continue;
        }
        const CandRecord* r = Cand_Lookup(w.cuts[i], w.cuts[i + 1]);
        int j = 0;
        while (r != nullptr && j < std::min(r->count, kCandMaxCandidates) && r->characters[j] != ch) {
            ++j;
        }
        // A spelled character that is not among its span's candidates has no style bits to compare
        // and adds nothing to any style.
        if (r == nullptr || j >= std::min(r->count, kCandMaxCandidates)) {
            continue;
        }
        int32_t density[2];
        Textlref_DensityCost(r->density, Textlref_ClassOf(ch), density);
        const int32_t cost = Cand_Cost(r, j);
        for (int s = 0; s < kTypeStyles; ++s) {
            // A style the candidate lacks costs 16000 / 32 = 500, one it has costs its own cost /
            // 32. Density adds at most 16000 / 96 = 166, from density[0] for odd styles and
            // density[1] for even ones.
            const int64_t match = (r->styles[j] >> s) & 1u ? cost : 16000;
            const int64_t d = density[s % 2 == 1 ? 0 : 1];
            styles[s] += match / 32 + std::min<int64_t>(16000, d) / 96;
        }
    }
    for (int s = 0; s < kTypeStyles; ++s) {
        out->styleCosts[s] = static_cast<int16_t>(std::clamp<int64_t>(styles[s], INT16_MIN, 32767));
    }
}

// Reads the prepared runs; the words go to the last word array.
LineRead ReadLine(int mode) {
    LineRead result{};
    HeapWorkBlock<int32_t> columns(g_read.width);
    ReadCuts(columns.get());
    const PathTable& words = g_read.words.table;
    if (words.count == 0 || words.paths[0].count == 0) {
        g_read.lattice.clear();
        // A picture without ink never reaches Posnscal_Run, and asking for the x-height then would
        // stop the engine.
        result.xheight = Posnscal_IsReady() ? Posnscal_XHeight() : 0;
        Posnscal_Free();
        ClearCandidates();
        return result;
    }
    WordGaps();
    g_read.lattice.clear();
    const SegPath& characters = g_read.characters.paths[0];
    const SegPath& wordPath = words.paths[0];
    std::vector<WordResult> spelled(static_cast<size_t>(wordPath.count));
    int p = 0;
    for (int k = 0; k < wordPath.count; ++k) {
        // Both paths count in cells, so a word takes the characters up to its end cut, and at
        // least one. With character cuts 0, 2, 3, 5, 8 and word cuts 0, 3, 8 the words take
        // characters 0 to 1 and 2 to 3.
        int q = p + 1;
        while (q < characters.count && characters.cuts[q] < wordPath.cuts[k + 1]) {
            ++q;
        }
        WordResult& w = spelled[static_cast<size_t>(k)];
        Segspell_Word(&characters, p, q, kWordLimit, &w, mode);
        // Words read with poor confidence go through a second search, which uses the word factors
        // set by WordGaps.
        if (w.confcost > kPoorConfidence) {
            Badwords_Search(&g_read.badWords.table, &w, Readline_WordGapCost, Readline_WordCutCost,
                            Readline_WordJoinCost, Cand_ScaleCost(g_read.typical), mode);
        }
        p = q;
    }
    result.xheight = Posnscal_XHeight();
    if (!Heap_AllocZeroOf(g_read.lastWords, int64_t{wordPath.count} * int64_t{sizeof(WordRead)})) {
        EngineStop(kEngineTagNoMemory);
    }
    // MakeWord reads baselines and cached candidates, so the words are finished before both are
    // freed below.
    for (int k = 0; k < wordPath.count; ++k) {
        MakeWord(spelled[static_cast<size_t>(k)], &g_read.lastWords[k]);
    }
    result.count = wordPath.count;
    result.words = g_read.lastWords;
    Posnscal_Free();
    ClearCandidates();
    return result;
}

}  // namespace

LineRead TextRead_Line(const uint8_t* picture, int mode) {
    EngineCheckPointer(picture);
    // The words array of the previous LineRead becomes invalid here.
    Heap_FreeOf(g_read.lastWords);
    if (!g_read.characters.Allocated()) {
        Readline_AllocTables();
    }
    TextRead_ExtractRuns(picture);
    g_read.width = Onebpp_Width(picture);
    g_read.height = Onebpp_Height(picture);
    const LineRead result = ReadLine(mode);
    return result;
}

void TextRead_FreeLines() {
    Badwords_Reset();
    Cand_FreeAll();
    Findcuts_FreeAll();
    Posnscal_FreeAll();
    Vertsegs_FreeWords();
    TextRead_FreeRuns();
    Heap_FreeOf(g_read.lastWords);
    g_read.lattice.clear();
    // clear() keeps the memory for the next line; here it is given back as well.
    g_read.lattice.shrink_to_fit();
    Readline_FreeTables();
}

const char* Readline_AllocTables() {
    g_read.characters.Allocate(1, kPathLength);
    g_read.widths.Allocate(1, kPathLength);
    g_read.spare.Allocate(100, kPathLength);
    g_read.words.Allocate(1, kWordLimit);
    g_read.badWords.Allocate(kBadWordPaths, kBadWordLength);
    return nullptr;
}

void Readline_FreeTables() {
    g_read.characters.Free();
    g_read.widths.Free();
    g_read.spare.Free();
    g_read.words.Free();
    g_read.badWords.Free();
}

int32_t Readline_WidthCost(int32_t a) {
    static constexpr int32_t kYs[6] = {4000, 500, 0, 500, 4000, 40000};
    return WidthTable(a, kYs);
}

int32_t Readline_SoftWidthCost(int32_t a) {
    static constexpr int32_t kYs[6] = {400, 50, 0, 50, 400, 4000};
    return WidthTable(a, kYs);
}

int32_t Readline_CutCost(int32_t a) {
    return Clamp32(int64_t{std::max(0, a)} * g_read.cut / 1024);
}

// Cells that touch or overlap join free of charge. Otherwise a fixed tenth of the factor is added:
// a = 3 at size 24 with join 2560 costs 320 + 256 = 576.
int32_t Readline_JoinCost(int32_t a) {
    return a <= 0 ? 0 : Clamp32(int64_t{a} * g_read.join / std::max(1, g_read.size) + g_read.join / 10);
}

int32_t Readline_WordGapCost(int32_t a) {
    const int64_t x = int64_t{a} * 1024;
    // With a width unit of 20 the points run from 1200 to 45000: a gap of 1 gives 1024 and costs
    // 30000, a gap of 10 costs nothing, a gap of 44 gives 45056 and costs 50000. Both tests come
    // before the cast, so x fits in 32 bits there.
    if (x < g_read.gaps[0]) {
        return 30000;
    }
    if (x > g_read.gaps[6]) {
        return 50000;
    }
    static constexpr int32_t kYs[7] = {3000, 500, 0, 0, 0, 200, 5000};
    return Imath_Interpolate(g_read.gaps, kYs, 7, static_cast<int32_t>(x));
}

int32_t Readline_WordCutCost(int32_t a) {
    return Clamp32(int64_t{std::max(0, a)} * g_read.wordCut / 1024);
}

int32_t Readline_WordJoinCost(int32_t a) {
    return Clamp32(int64_t{a} * g_read.wordJoin / std::max(1, g_read.unit) +
                   (a > 0 ? g_read.wordJoin / 10 : 0));
}

// Narrow characters make joining cells cheaper, wide ones make cutting cheaper.
void Readline_WidthFactors(int32_t q, int32_t* join, int32_t* cut) {
    *join = 2560;
    *cut = 1024;
    // A ratio of 450 is neutral. q = 225 halves join to 1280, q = 675 halves cut to 512, and from
    // q = 788 on cut stays at its floor of 256.
    if (q < 450) {
        *join = Clamp32(int64_t{q} * 2560 / 450);
    } else if (q > 450) {
        *cut = Clamp32(std::max<int64_t>(256, (900 - int64_t{q}) * 1024 / 450));
    }
}

void Readline_SetFactors(int32_t size, int32_t join, int32_t cut, int32_t wordJoin, int32_t wordCut,
                         int32_t unit) {
    g_read.size = std::max(1, size);
    g_read.join = join;
    g_read.cut = cut;
    g_read.wordJoin = wordJoin;
    g_read.wordCut = wordCut;
    g_read.unit = std::max(1, unit);
    // These points must match those in WordGaps, or costs set this way differ from those of a real
    // line.
    static constexpr int32_t kPoints[7] = {60, 160, 400, 800, 1350, 1950, 2250};
    for (int i = 0; i < 7; ++i) {
        g_read.gaps[i] = Clamp32(int64_t{g_read.unit} * kPoints[i]);
    }
}

// Only segments whose best distance lies above the pattern's bias count, and the ratio a / b is taken as
// at least 1, so that neither division can be by 0.
int32_t Readline_TypicalCost(const int32_t* distancesOverBias, int count) {
    // The start values act as one segment of cost 300, which is also the answer when nothing
    // counts. Distances 200 and 500 give a = 1033 and b = 3, so 344, and the answer is 290.
    int64_t a = 333, b = 1;
    for (int i = 0; i < count; ++i) {
        if (distancesOverBias[i] > 0) {
            a += 100000 / distancesOverBias[i];
            b += 1;
        }
    }
    return static_cast<int32_t>(100000 / std::max<int64_t>(1, a / b));
}

// The reference is to the shared table: the next line overwrites it and Readline_FreeTables
// empties it.
const PathTable& Readline_CharacterPath() {
    return g_read.characters.table;
}

const PathTable& Readline_WordPath() {
    return g_read.words.table;
}
