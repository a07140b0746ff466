// Votes are kept as logarithms so that spans multiply their evidence: a span that is sure puts a narrow
// Gaussian under each candidate's implied size or line height, and the share it is unsure of spreads
// flat, so that an unclassified span changes no peak. Sizes are voted over the whole line, lines over
// windows 256 pixels wide, so that a sloping line keeps its lines.
#include "engine/text/text_position_scale.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/maths/integer_maths.h"
#include "engine/music_references.h"
#include "engine/text/spelling_data.h"
#include "engine/text/text_references.h"

namespace {

// Size bins are 80ths of the character size. The 60 height bins start at 20 / 80 and the 45 width
// bins at 15 / 80.
constexpr int kSizeBins = 60;
constexpr int kWidthBins = 45;
constexpr int kLineBins = 60;
constexpr int kWindow = 256;
constexpr uint32_t kCouldBeGraphic = 0x10000;

// The order is shared by the groups of a reference class, the five features and the five weights.
// The first three values also serve as the line types of LineVotes.
enum Group { kBaseline = 0, kXLine = 1, kCapLine = 2, kHeight = 3, kWidth = 4 };

struct PosnscalState {
    bool ready = false;
    int32_t h = 0;
    int32_t x0 = 0;
    int32_t windows = 0;
    int32_t xHeight = 0, xConfidence = 0;
    int32_t widthUnit = 0, uConfidence = 0;
    // spans and records run in parallel, one entry for each segment of the path. The records are
    // borrowed from the candidate cache and are read only while Posnscal_Run works.
    std::vector<SpanLines> spans;
    std::vector<CandRecord*> records;  // the cached record of every span, null when it has none
};
PosnscalState g_posn;

// Halves round away from zero, so offsets above and below a line are treated alike: 5 / 2 gives 3
// and -5 / 2 gives -3. b must be positive.
int32_t Round(int64_t a, int64_t b) {
    return static_cast<int32_t>(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b));
}

int32_t ClassOf(uint8_t character) {
    return Textlref_ClassOf(character);
}

// Expected ratio and spread of a class's group; a class without data expects nothing.
void GroupOf(uint8_t character, int group, int32_t* expected, int32_t* spread) {
    const TextRefClass* c = Textlref_Class(ClassOf(character));
    *expected = c != nullptr ? c->groups[group][0] : 0;
    *spread = c != nullptr ? c->groups[group][1] : 0;
}

// The box order is top, bottom, left, right, as ClassifySpan fills it.
int32_t Top(const CandRecord* r) {
    return r->box[0];
}
int32_t Bottom(const CandRecord* r) {
    return r->box[1];
}
int32_t Left(const CandRecord* r) {
    return r->box[2];
}
int32_t Right(const CandRecord* r) {
    return r->box[3];
}

uint32_t ExpArg(int64_t a) {
    return static_cast<uint32_t>(std::clamp<int64_t>(a, 0, UINT32_MAX));
}

// The shares (of 1024) of a span's candidates, and what goes flat.
int32_t SpanWeights(const CandRecord* r, int32_t shares[kCandMaxCandidates]) {
    // Without candidates the whole weight goes flat and shares stays unset; the callers' loops
    // then run over no candidates and do not read it.
    if (r == nullptr || r->count <= 0) {
        return 1024;
    }
    // The cost of the first candidate decides how much of the 1024 the span may vote with. A first
    // character that could be a graphic halves that part.
    int32_t b = Cand_Likelihood(std::max(0, Cand_Cost(r, 0)));
    if (Spell_HasClass(r->characters[0], kCouldBeGraphic)) {
        b /= 2;
    }
    int64_t w[kCandMaxCandidates];
    int64_t sum = 0;
    const int64_t total0 = int64_t{r->a[0]} + r->b[0] - r->c[0];
    for (int i = 0; i < r->count; ++i) {
        const int64_t total = int64_t{r->a[i]} + r->b[i] - r->c[i];
        // Candidates are weighted by how far their total exceeds the first one's; a lower total
        // counts as no excess.
        const int64_t scaled = int64_t{Cand_CostFactor()} * std::max<int64_t>(0, total - total0);
        w[i] = i == 0 ? Imath_Exp(0) : Imath_Exp(ExpArg(scaled * 1024));
        sum += w[i];
    }
    int32_t given = 0;
    for (int i = 0; i < r->count; ++i) {
        // The shares split b in proportion to the weights. With b = 600 and two equal candidates
        // each gets 300, and 424 is returned as the flat part.
        shares[i] = sum > 0 ? static_cast<int32_t>(b * w[i] / sum) : 0;
        if (shares[i] < 0 || shares[i] > 1023) {
            EngineStop(kEngineTagFatal);
        }
        given += shares[i];
    }
    (void)given;
    return 1024 - b;
}

void AddLogs(std::vector<int64_t>& total, const int32_t* bins, int n) {
    for (int k = 0; k < n; ++k) {
        // An empty bin counts as 1, since zero has no logarithm. Adding the logarithms multiplies
        // the evidence of the spans.
        total[static_cast<size_t>(k)] += Imath_Log(static_cast<uint32_t>(std::max(1, bins[k])));
    }
}

// Peak and confidence of a table of summed logarithms.
int32_t Peak(const std::vector<int64_t>& total, int n, int32_t* confidence) {
    // On a tie the lowest bin stays the peak.
    int k = 0;
    for (int i = 1; i < n; ++i) {
        if (total[static_cast<size_t>(i)] > total[static_cast<size_t>(k)]) {
            k = i;
        }
    }
    std::vector<int32_t> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The sums are turned back into likelihoods relative to the peak, so the difference is
        // never negative and the size of the sums does not matter.
        p[static_cast<size_t>(i)] = static_cast<int32_t>(
            Imath_Exp(ExpArg(total[static_cast<size_t>(k)] - total[static_cast<size_t>(i)])));
    }
    *confidence = Posnscal_PeakConfidence(p.data(), n, k);
    return k;
}

// X (the height group) or U (the width group) over the whole line.
void SizeVotes(bool widths) {
    const int n = widths ? kWidthBins : kSizeBins;
    const int offset = widths ? 15 : 20;
    const int group = widths ? kWidth : kHeight;
    const int64_t h = g_posn.h;
    std::vector<int64_t> total(static_cast<size_t>(n), 0);
    // The array is sized for the larger table; the width votes use its first 45 bins.
    int32_t bins[kSizeBins];
    for (const CandRecord* r : g_posn.records) {
        std::fill(bins, bins + n, 0);
        int32_t shares[kCandMaxCandidates];
        int32_t flat = SpanWeights(r, shares);
        const int64_t size = r == nullptr ? 0 : (widths ? Right(r) - Left(r) : Bottom(r) - Top(r));
        for (int i = 0; r != nullptr && i < r->count; ++i) {
            int32_t e, s;
            GroupOf(r->characters[i], group, &e, &s);
            // The candidate's expected ratio, in 1024ths, turns the span's size into a vote. At h
            // = 40 a span 30 high with ratio 768 gives 45, which is bin 25; as a peak that bin
            // reads back as an x-height of 23.
            const int32_t bin = Round(size * 80 * e, 1024 * h) - offset;
            const int32_t width = std::max(1, Round(size * 80 * s, 1024 * h));
            if (bin >= 0 && bin < n) {
                Muslref_AddGaussian(bins, bin, width, shares[i], n);
            } else {
                // A vote outside the table joins the flat part, so it favours no bin.
                flat += shares[i];
            }
        }
        Muslref_AddFloor(bins, flat, n);
        AddLogs(total, bins, n);
    }
    if (g_posn.records.empty()) {
        return;
    }
    int32_t v = 0;
    const int k = Peak(total, n, &v);
    // Without any confidence in the peak, the x-height falls back to 55 and the width unit to 45
    // hundredths of the character size.
    const int32_t value =
        v > 0 ? Round(h * (k + offset), 80) : static_cast<int32_t>(h * (widths ? 45 : 55) / 100);
    if (widths) {
        g_posn.widthUnit = value;
        g_posn.uConfidence = v;
    } else {
        g_posn.xHeight = value;
        g_posn.xConfidence = v;
    }
}

struct Features {
    int32_t values[5];
};

Features SpanFeatures(const CandRecord* r, const SpanLines& lines) {
    // Each feature is the angle of a distance against the span's own height or width, so the
    // features compare across print sizes. Line positions and sizes must be set for the weights
    // that are not zero.
    const int32_t height = Bottom(r) - Top(r), width = Right(r) - Left(r);
    return {{Imath_Atan2(Bottom(r) - lines.baseline, height), Imath_Atan2(Top(r) - lines.xLine, height),
             Imath_Atan2(Top(r) - lines.capLine, height), Imath_Atan2(g_posn.xHeight, height),
             Imath_Atan2(g_posn.widthUnit, width)}};
}

int32_t ClassCost(uint8_t character, const Features& f, const int32_t weights[5]) {
    return Textlref_ClassCost(ClassOf(character), f.values, weights);
}

// Keeps only the candidates below the limit in a span that has any.
void PruneAbove(CandRecord* r, int32_t limit) {
    // If no candidate is below the limit all of them stay, so pruning cannot empty a span.
    bool any = false;
    for (int i = 0; i < r->count; ++i) {
        any = any || r->b[i] < limit;
    }
    // Going backwards keeps the remaining indexes valid while entries are removed.
    for (int i = r->count - 1; any && i >= 0; --i) {
        if (r->b[i] >= limit) {
            Posn_RemoveEntry(r, i);
        }
    }
}

void Sizes() {
    SizeVotes(false);
    SizeVotes(true);
    // No lines are known yet, so their three weights are zero and only the sizes count.
    const int32_t weights[5] = {0, 0, 0, g_posn.xConfidence, g_posn.uConfidence};
    for (size_t s = 0; s < g_posn.records.size(); ++s) {
        CandRecord* r = g_posn.records[s];
        if (r == nullptr) {
            continue;
        }
        const Features f = SpanFeatures(r, g_posn.spans[s]);
        for (int i = 0; i < r->count; ++i) {
            // b is set here and added to in Lines, so Sizes has to run first. The candidates left
            // and their new b also weigh the line votes.
            r->b[i] = ClassCost(r->characters[i], f, weights);
        }
        PruneAbove(r, 1000);
    }
}

// The votes of every span for one line (0 baseline, 1 x-line, 2 cap line), summed into the windows and
// smoothed; each span takes its line from the peak of its window.
void LineVotes(int type, int32_t a) {
    const int64_t h = g_posn.h;
    // The bin that stands for the reference height a. The table covers -25 to 34 sixtieths of h
    // for the baseline, -60 to -1 for the x-line and -70 to -11 for the cap line, as y grows
    // downwards.
    static constexpr int kOffsets[3] = {25, 60, 70};
    const size_t spans = g_posn.records.size();
    std::vector<std::vector<int64_t>> windows(static_cast<size_t>(g_posn.windows),
                                              std::vector<int64_t>(kLineBins, 0));
    std::vector<int32_t> windowOf(spans, 0);
    int32_t bins[kLineBins];
    for (size_t s = 0; s < spans; ++s) {
        const CandRecord* r = g_posn.records[s];
        std::fill(bins, bins + kLineBins, 0);
        int32_t shares[kCandMaxCandidates];
        const int32_t flat = SpanWeights(r, shares);
        for (int i = 0; r != nullptr && i < r->count; ++i) {
            int32_t e, sp;
            GroupOf(r->characters[i], type, &e, &sp);
            const int64_t height = Bottom(r) - Top(r);
            const int64_t edge = type == kBaseline ? Bottom(r) : Top(r);
            // The edge is moved by the class's expected offset to where the line would lie. With h
            // = 60, a = 100, a bottom of 108, a height of 30 and a ratio of 256, it moves by 8 and
            // votes for bin 25, the height a itself.
            const int64_t o = (edge - a) - Round(height * e, 1024);
            const int32_t bin = Round(o * kLineBins, h) + kOffsets[type];
            const int32_t width = std::max(1, Round(height * sp * kLineBins, 1024 * h));
            if (bin >= 0 && bin < kLineBins) {
                Muslref_AddGaussian(bins, bin, width, shares[i], kLineBins);
            }
        }
        Muslref_AddFloor(bins, flat, kLineBins);
        const int32_t middle = g_posn.spans[s].middle;
        if (middle < g_posn.x0 - (kWindow - 1)) {
            EngineStop(kEngineTagFatal);
        }
        const int32_t w = std::clamp((middle - g_posn.x0) / kWindow, 0, g_posn.windows - 1);
        windowOf[s] = w;
        AddLogs(windows[static_cast<size_t>(w)], bins, kLineBins);
    }
    const int n = g_posn.windows;
    // Smoothing writes into a copy, so each window mixes the unsmoothed sums of its neighbours.
    std::vector<std::vector<int64_t>> smoothed = windows;
    for (int w = 0; w < n; ++w) {
        for (int k = 0; k < kLineBins; ++k) {
            const int64_t own = windows[static_cast<size_t>(w)][static_cast<size_t>(k)];
            int64_t v;
            // An inner window mixes with weights 1, 2, 1 over 4, an end window with 2, 1 over 3. A
            // single window has no neighbour to add and keeps two thirds of its logarithms, which
            // flattens its peaks.
            if (n == 1) {
                v = 2 * own / 3;
            } else if (w == 0) {
                v = (2 * own + windows[1][static_cast<size_t>(k)]) / 3;
            } else if (w == n - 1) {
                v = (2 * own + windows[static_cast<size_t>(w - 1)][static_cast<size_t>(k)]) / 3;
            } else {
                v = (windows[static_cast<size_t>(w - 1)][static_cast<size_t>(k)] + 2 * own +
                     windows[static_cast<size_t>(w + 1)][static_cast<size_t>(k)]) /
                    4;
            }
            smoothed[static_cast<size_t>(w)][static_cast<size_t>(k)] = v;
        }
    }
    std::vector<int32_t> peaks(static_cast<size_t>(n)), confidences(static_cast<size_t>(n));
    for (int w = 0; w < n; ++w) {
        peaks[static_cast<size_t>(w)] =
            Peak(smoothed[static_cast<size_t>(w)], kLineBins, &confidences[static_cast<size_t>(w)]);
    }
    static constexpr int32_t kDefaults[3] = {10, 45, 65};
    for (size_t s = 0; s < spans; ++s) {
        const int32_t k = peaks[static_cast<size_t>(windowOf[s])];
        const int32_t v = confidences[static_cast<size_t>(windowOf[s])];
        // A peak with confidence is turned back from its bin into a height; without it the line is
        // placed at a fixed part of h above a. With h = 40 and a = 100 the defaults are 96, 82 and
        // 74.
        const int32_t y = v > 0 ? a + Round(int64_t{k - kOffsets[type]} * h, kLineBins)
                                : static_cast<int32_t>(a - h * kDefaults[type] / 100);
        SpanLines& lines = g_posn.spans[s];
        if (type == kBaseline) {
            lines.baseline = y;
            lines.baselineConfidence = v;
        } else if (type == kXLine) {
            lines.xLine = y;
            lines.xLineConfidence = v;
        } else {
            lines.capLine = y;
            lines.capLineConfidence = v;
        }
    }
}

void Lines() {
    int64_t bottoms = 0;
    int32_t counted = 0;
    for (const CandRecord* r : g_posn.records) {
        if (r != nullptr) {
            bottoms += Bottom(r);
            counted += 1;
        }
    }
    // The mean bottom edge is the common reference for the three votes; spans without a record do
    // not count.
    const int32_t a = counted > 0 ? static_cast<int32_t>(bottoms / counted) : 0;
    // The three lines are all found before any scoring, since the features below use them
    // together.
    for (int type = kBaseline; type <= kCapLine; ++type) {
        LineVotes(type, a);
    }
    for (size_t s = 0; s < g_posn.records.size(); ++s) {
        CandRecord* r = g_posn.records[s];
        if (r == nullptr) {
            continue;
        }
        const SpanLines& lines = g_posn.spans[s];
        const int32_t weights[5] = {lines.baselineConfidence, lines.xLineConfidence, lines.capLineConfidence,
                                    0, 0};
        const Features f = SpanFeatures(r, lines);
        for (int i = 0; i < r->count; ++i) {
            r->b[i] += ClassCost(r->characters[i], f, weights);
        }
        // b now holds the size cost and the line cost, so the limit is twice that of Sizes.
        PruneAbove(r, 2000);
    }
}

const SpanLines& LinesAt(int32_t middle) {
    // The answer is the first span whose middle reaches the position, which relies on spans
    // running from left to right. Past the last middle the last span answers; the callers make
    // sure there is one.
    for (const SpanLines& lines : g_posn.spans) {
        if (lines.middle >= middle) {
            return lines;
        }
    }
    return g_posn.spans.back();
}

}  // namespace

void Posnscal_Run(const SegPath* path, int32_t characterSize) {
    EngineCheckPointer(path);
    Posnscal_Free();
    g_posn.h = std::max(1, characterSize);
    const CandCutList list{path->count, path->cuts};
    int32_t rightmost = INT32_MIN;
    for (int s = 0; s < path->count; ++s) {
        // The const is cast away because scoring writes b and removes entries in the cached record
        // itself, so later readers of the cache see the scored candidates.
        CandRecord* r = const_cast<CandRecord*>(Cand_Get(&list, s));
        g_posn.records.push_back(r);
        SpanLines lines{};
        if (r != nullptr) {
            lines.middle = (Left(r) + Right(r)) / 2;
            lines.width = Right(r) - Left(r);
            // The windows start at the left edge of the first span that has a record; the test
            // looks at the records before the one just added.
            if (g_posn.records.size() == 1 ||
                std::none_of(g_posn.records.begin(), g_posn.records.end() - 1,
                             [](const CandRecord* c) { return c != nullptr; })) {
                g_posn.x0 = Left(r);
            }
            rightmost = std::max({rightmost, Right(r), lines.middle});
        }
        g_posn.spans.push_back(lines);
    }
    // The windows reach the rightmost span middle as well as the last right edge.
    g_posn.windows = rightmost == INT32_MIN ? 1 : std::max(1, (rightmost - g_posn.x0) / kWindow + 1);
    g_posn.xHeight = g_posn.h * 55 / 100;
    g_posn.widthUnit = g_posn.h * 45 / 100;
    // Sizes come before lines: the line scoring adds to the size costs and works on the pruned
    // candidates.
    Sizes();
    Lines();
    for (CandRecord* r : g_posn.records) {
        if (r != nullptr) {
            Posnscal_SortPrune(r);
        }
    }
    // This is set last, as the size getters and Posnscal_ScoreSpan stop the engine until the
    // analysis is complete.
    g_posn.ready = true;
}

int32_t Posnscal_XHeight() {
    if (!g_posn.ready) {
        EngineStop(kEngineTagFatal);
    }
    return g_posn.xHeight;
}

int32_t Posnscal_WidthUnit() {
    if (!g_posn.ready) {
        EngineStop(kEngineTagFatal);
    }
    return g_posn.widthUnit;
}

int32_t Posnscal_XHeightConfidence() {
    return g_posn.xConfidence;
}

int32_t Posnscal_WidthUnitConfidence() {
    return g_posn.uConfidence;
}

int32_t Posnscal_BaselineAt(int32_t x) {
    // After Posnscal_Free or Posnscal_SetSizes there are no spans, and the baseline is 0.
    if (g_posn.spans.empty()) {
        return 0;
    }
    return LinesAt(x).baseline;
}

const SpanLines& Posnscal_SpanLines(int span) {
    EngineCheckIndex(span, static_cast<int64_t>(g_posn.spans.size()));
    return g_posn.spans[static_cast<size_t>(span)];
}

bool Posnscal_IsReady() {
    return g_posn.ready;
}

void Posnscal_ScoreSpan(CandRecord* record) {
    EngineCheckPointer(record);
    if (!g_posn.ready) {
        EngineStop(kEngineTagFatal);
    }
    // Spans outside the first path are scored against the lines already found, with the size and
    // line weights in one pass, so b is set and not added to. Without spans the record is just
    // sorted and pruned.
    if (!g_posn.spans.empty()) {
        const SpanLines& lines = LinesAt((Left(record) + Right(record)) / 2);
        const int32_t weights[5] = {lines.baselineConfidence, lines.xLineConfidence, lines.capLineConfidence,
                                    g_posn.xConfidence, g_posn.uConfidence};
        const Features f = SpanFeatures(record, lines);
        for (int i = 0; i < record->count; ++i) {
            record->b[i] = ClassCost(record->characters[i], f, weights);
        }
    }
    Posnscal_SortPrune(record);
}

void Posnscal_Free() {
    // Sizes and confidences keep their values here, but the sizes cannot be read until ready is
    // set again.
    g_posn.spans.clear();
    g_posn.records.clear();
    g_posn.ready = false;
}

void Posnscal_FreeAll() {
    Posnscal_Free();
    g_posn = PosnscalState{};
}

void Posnscal_SetSizes(int32_t xHeight, int32_t widthUnit) {
    Posnscal_Free();
    g_posn.xHeight = xHeight;
    g_posn.widthUnit = widthUnit;
    g_posn.ready = true;
}

void Posn_RemoveEntry(CandRecord* record, int i) {
    EngineCheckPointer(record);
    EngineCheckIndex(i, std::min(record->count, kCandMaxCandidates));
    // The later entries move down one place in all five arrays, so the order stays sorted. The box
    // and density belong to the whole span and stay.
    for (int j = i; j + 1 < record->count; ++j) {
        record->a[j] = record->a[j + 1];
        record->b[j] = record->b[j + 1];
        record->c[j] = record->c[j + 1];
        record->characters[j] = record->characters[j + 1];
        record->styles[j] = record->styles[j + 1];
    }
    record->count -= 1;
}

void Posnscal_SortPrune(CandRecord* record) {
    EngineCheckPointer(record);
    const int n = std::clamp(record->count, 0, kCandMaxCandidates);
    // Insertion sort: equal candidates keep their order.
    for (int i = 1; i < n; ++i) {
        // The five arrays are swapped together, because an index stands for one candidate across
        // all of them.
        for (int j = i;
             j > 0 && int64_t{record->a[j]} + record->b[j] < int64_t{record->a[j - 1]} + record->b[j - 1];
             --j) {
            std::swap(record->a[j], record->a[j - 1]);
            std::swap(record->b[j], record->b[j - 1]);
            std::swap(record->c[j], record->c[j - 1]);
            std::swap(record->characters[j], record->characters[j - 1]);
            std::swap(record->styles[j], record->styles[j - 1]);
        }
    }
    // The order above goes by a + b, while pruning also takes off c. Under the text factor of 9
    // the total is 9 * (a - c + b).
    auto total = [&](int j) {
        return int64_t{Cand_CostFactor()} * (int64_t{record->a[j]} - record->c[j]) +
               9 * int64_t{record->b[j]};
    };
    if (n == 0) {
        return;
    }
    const int64_t best = total(0);
    for (int j = n - 1; j >= 0; --j) {
        const int64_t t = total(j);
        // A candidate goes if it is too costly in itself or too far behind the first: with factor
        // 9, values of 1200 and 2300 give 10800 and 20700, and the second is dropped. The first
        // can exceed 25000 too, so a record may end up empty.
        if (t > 25000 || t - best > 9000) {
            Posn_RemoveEntry(record, j);
        }
    }
}

int32_t Posnscal_PeakConfidence(const int32_t* p, int n, int k) {
    EngineCheckPointer(p);
    EngineCheckIndex(k, n);
    // The peak's height, taken in 1024ths, is set against the likelihood found elsewhere.
    const int64_t big = p[k] / 1024;
    int64_t s = 0;
    for (int i = 0; i < n; ++i) {
        if (i != k) {
            // Likelihood counts more the further it lies from the peak, up to a distance of n / 8:
            // with 60 bins a neighbour weighs 1 / 60 and a bin 7 or more away 7 / 60. A broad peak
            // therefore costs less than a second, distant one.
            s += Round(int64_t{std::min(std::abs(i - k), n / 8)} * p[i], n);
        }
    }
    s /= 1024;
    if (s >= big) {
        return 0;
    }
    // Four times the spread is taken off: big = 1000 and s = 50 leave 800, which gives 781. A peak
    // of 1024 with no spread gives the full 1000, and anything above stops the engine.
    const int64_t v = std::max<int64_t>(0, big - 4 * s) * 1000 / 1024;
    if (v > 1000) {
        EngineStop(kEngineTagFatal);
    }
    return static_cast<int32_t>(v);
}
