// Classifying a candidate symbol. Every match compares the image's feature vector with the whole
// reference set, size limits first; the nearest reference of each code gives that code's reading, and a
// code's acceptance limit decides whether it reads at all.
#include "engine/symbols/symbol_classifier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/music_references.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"

namespace {

constexpr int32_t kNormFloor = 1500;  // distances up to here cost 0
constexpr int32_t kFlagHookBonus = 300;
constexpr int32_t kBraceDistance = 3700;
constexpr double kHookSlopes[10] = {0.40, 0.52, 0.64, 0.78, 0.90, 1.02, 1.14, 1.26, 1.38, 1.50};

using Candidate = MclassifCandidate;

int32_t Base(int32_t code) {
    return code == kFixtypeStaccato || code == kFixtypeRepeatDot || code == kFixtypeAugDot ? 3200 : 3700;
}

int32_t Allowance(int32_t code) {
    if (code >= 40 && code <= 42) {
        return 250;
    }
    if (Fixtype_IsFlag(code) || Fixtype_IsClef(code) || code == kFixtypeRepeatDot) {
        return 500;
    }
    if (code == kFixtypeSharp || code == kFixtypeFlat) {
        return 1000;
    }
    if ((code >= 92 && code <= 96) || code == kFixtypeAugDot) {
        return 300;
    }
    if (Fixtype_IsUpperNumeral(code) || Fixtype_IsLowerNumeral(code)) {
        return 1000;
    }
    if (Fixtype_IsArticulation(code)) {
        return 300;
    }
    return 0;
}

int32_t StaveSpacing(int32_t stave) {
    return stave >= 0 ? Findstav_Spacing(stave) : Scale_Space();
}

// K percent of the stave's spacing in whole pixels, at least 1.
int32_t StavePct(int32_t stave, int32_t k) {
    return stave >= 0 ? Scale_StavePercent(stave, k) : Scale_SpacePercent(k);
}

// K percent of the spacing of the stave nearest to a point; the page's on a page without staves.
int32_t PointPct(int32_t row, int32_t column, int32_t k) {
    return Findstav_Count() > 0 ? Scale_NearestStavePercent(row, column, k) : Scale_SpacePercent(k);
}

// Keeps the nearest candidates when more references pass the first filter than the table holds.
void Keep(std::vector<Candidate>& table, const Candidate& c) {
    if (static_cast<int>(table.size()) < kMclassifCandidates) {
        table.push_back(c);
        return;
    }
    auto farthest = std::max_element(table.begin(), table.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance;
    });
    if (c.distance < farthest->distance) {
        *farthest = c;
    }
}

// Score of a projection profile: a sharp rise, a sharp fall and a high peak.
int64_t ProfileScore(const int32_t* v, int n) {
    int64_t m = 0, a = 0, b = 0;
    int64_t bestLeft = INT64_MIN;  // max over l < i of 3 v[l] + l
    for (int i = 0; i < n; ++i) {
        m = std::max<int64_t>(m, v[i]);
        if (bestLeft != INT64_MIN) {
            a = std::max(a, bestLeft - 3 * int64_t{v[i]} - i);
        }
        bestLeft = std::max(bestLeft, 3 * int64_t{v[i]} + i);
    }
    int64_t bestRight = INT64_MIN;  // max over j > i of 3 v[j] - j
    for (int i = n - 1; i >= 0; --i) {
        if (bestRight != INT64_MIN) {
            b = std::max(b, bestRight - 3 * int64_t{v[i]} + i);
        }
        bestRight = std::max(bestRight, 3 * int64_t{v[i]} - i);
    }
    return a + b + 2 * m;
}

// Copies the band's rows, without the empty columns at either side, into band; answers its width.
int32_t CutBand(const uint8_t* image, int32_t width, int32_t firstRow, int32_t rows,
                std::vector<uint8_t>& band) {
    int32_t first = width, last = -1;
    for (int32_t r = firstRow; r < firstRow + rows; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            if (image[static_cast<size_t>(r) * width + c]) {
                first = std::min(first, c);
                last = std::max(last, c);
            }
        }
    }
    if (last < 0) {
        band.clear();
        return 0;
    }
    const int32_t kept = last - first + 1;
    band.assign(static_cast<size_t>(kept) * rows, 0);
    for (int32_t r = 0; r < rows; ++r) {
        std::copy_n(image + static_cast<size_t>(firstRow + r) * width + first, kept,
                    band.begin() + static_cast<ptrdiff_t>(r) * kept);
    }
    return kept;
}

// The first and last rows of the picture (width columns, rows rows) that hold ink; first > last when none
// does.
void InkedRows(const uint8_t* image, int32_t width, int32_t rows, int32_t* first, int32_t* last) {
    const auto inked = [&](int32_t r) {
        return std::any_of(image + static_cast<size_t>(r) * width, image + static_cast<size_t>(r + 1) * width,
                           [](uint8_t v) { return v != 0; });
    };
    *first = 0;
    *last = rows - 1;
    while (*first <= *last && !inked(*first)) {
        ++*first;
    }
    while (*last >= *first && !inked(*last)) {
        --*last;
    }
}

// How many of the rows [firstRow, lastRow] each column of the picture inks.
std::vector<int32_t> ColumnInk(const uint8_t* image, int32_t width, int32_t firstRow, int32_t lastRow) {
    std::vector<int32_t> ink(static_cast<size_t>(width), 0);
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            ink[static_cast<size_t>(c)] += image[static_cast<size_t>(r) * width + c] ? 1 : 0;
        }
    }
    return ink;
}

// Whether the band's figure from column start on repeats the one from column first on, a column or so
// either way: at most a fifth of its ink differs. The left figure's own flag, left of first, and the right
// one's, left of start, are not compared.
bool RepeatsTheLeftFigure(const std::vector<uint8_t>& band, int32_t width, int32_t rows, int32_t first,
                          int32_t start) {
    int32_t ink = 0;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = start; c < width; ++c) {
            ink += band[static_cast<size_t>(r) * width + c] ? 1 : 0;
        }
    }
    for (int32_t shift = start - first - 1; shift <= start - first + 1; ++shift) {
        if (shift <= 0) {
            continue;
        }
        int32_t differ = 0;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = start; c < width; ++c) {
                const size_t row = static_cast<size_t>(r) * width;
                differ += (band[row + c] != 0) != (band[row + c - shift] != 0) ? 1 : 0;
            }
        }
        if (ink > 0 && 5 * differ <= ink) {
            return true;
        }
    }
    return false;
}

// An upper figure that is a one: the music font has no reference for it, and it comes closest to a four
// or to nothing. The band is narrow (at most 1.2 stave spaces) and stands on an upright stem, inked in
// nearly every row of the figure, away from its edges, with the one's flag left of the stem in its top
// rows; between the one's flag and its foot (the rows from 55 % to 75 % of its height) nothing but the
// stem is inked. A three's or a four's rows there reach across the figure.
bool IsLoneOne(const std::vector<uint8_t>& band, int32_t width, int32_t rows, int32_t stave) {
    if (width <= 0 || width > StavePct(stave, 120)) {
        return false;
    }
    // The figure's own rows: the band may reach past its ink.
    int32_t first = 0, last = 0;
    InkedRows(band.data(), width, rows, &first, &last);
    const int32_t height = last - first + 1;
    if (height < 8) {
        return false;
    }
    const std::vector<int32_t> ink = ColumnInk(band.data(), width, first, last);
    const int32_t at = static_cast<int32_t>(std::max_element(ink.begin(), ink.end()) - ink.begin());
    const auto dense = [&](int32_t c) { return 10 * ink[static_cast<size_t>(c)] >= 9 * height; };
    if (!dense(at)) {
        return false;
    }
    int32_t stemLeft = at, stemRight = at;
    while (stemLeft > 0 && dense(stemLeft - 1)) {
        --stemLeft;
    }
    while (stemRight + 1 < width && dense(stemRight + 1)) {
        ++stemRight;
    }
    if (2 * (stemLeft + stemRight) < width || 2 * (stemLeft + stemRight) > 3 * width) {
        return false;  // a stem at the figure's edge: the right side of a three, say
    }
    // The one's flag reaches left from the stem's top; a bare stroke, a bar line's piece between the
    // stave's lines, has nothing there.
    int32_t flag = 0;
    for (int32_t r = first; r < first + 2 * height / 5; ++r) {
        for (int32_t c = 0; c + 1 < stemLeft; ++c) {
            flag += band[static_cast<size_t>(r) * width + c] ? 1 : 0;
        }
    }
    if (10 * flag < height) {
        return false;
    }
    // A speck or two of dirt beside the stem is allowed for; a three's or a four's strokes are not.
    int32_t beside = 0;
    for (int32_t r = first + 11 * height / 20; r < first + 3 * height / 4; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            beside +=
                band[static_cast<size_t>(r) * width + c] && (c < stemLeft - 1 || c > stemRight + 1) ? 1 : 0;
        }
    }
    return 8 * beside <= height;
}

// The columns [from, to) of a band of rows rows and width columns.
std::vector<uint8_t> BandColumns(const std::vector<uint8_t>& band, int32_t width, int32_t rows, int32_t from,
                                 int32_t to) {
    const int32_t kept = to - from;
    std::vector<uint8_t> part(static_cast<size_t>(kept) * rows, 0);
    for (int32_t r = 0; r < rows; ++r) {
        std::copy_n(band.begin() + static_cast<ptrdiff_t>(r) * width + from, kept,
                    part.begin() + static_cast<ptrdiff_t>(r) * kept);
    }
    return part;
}

// A teen's right figure, matched alone: the band splits into a narrow left figure (a one) and a right one
// at columns of little ink. The right figure's digit, 2 to 9 (or 1 where ones are looked for), or -1 when
// the band does not split so. Read without the twelve's shape to go by (strict), the left figure must also
// stand on an upright stem inked in nearly every row in its middle, as a one does (a three's right edge is
// inked as far down); a stem further right than that must hold a one's shape, its flag and nothing else
// beside it in the rows between flag and foot, where a four's strokes cross.
int32_t TeenDigit(const std::vector<uint8_t>& band, int32_t width, int32_t rows, int32_t stave, bool strict,
                  bool ones = false) {
    // A column with ink in at most an eighth of the rows parts the figures: the top of the lower number
    // or a speck may reach into the band's last rows between them.
    const std::vector<int32_t> ink = ColumnInk(band.data(), width, 0, rows - 1);
    const int32_t sparse = std::max(rows / 8, 1);
    // The one's flag and foot are sparse too: its figure starts at its first dense column.
    int32_t first = 0;
    while (first < width && ink[static_cast<size_t>(first)] <= sparse) {
        ++first;
    }
    int32_t gap = first;
    while (gap < width && ink[static_cast<size_t>(gap)] > sparse) {
        ++gap;
    }
    int32_t start = gap;
    while (start < width && ink[static_cast<size_t>(start)] <= sparse) {
        ++start;
    }
    if (gap == 0 || start >= width) {
        return -1;
    }
    const auto stem = std::max_element(ink.begin() + first, ink.begin() + gap);
    // The figures have no one of their own: a right figure that is the left one over again is a one.
    if (ones && 20 * *stem >= 17 * rows && RepeatsTheLeftFigure(band, width, rows, first, start)) {
        return 1;
    }
    // The left figure of a teen is a one: narrower than the right digit.
    if (gap >= width - start) {
        return -1;
    }
    if (strict) {
        const int32_t at = static_cast<int32_t>(stem - ink.begin()) - first, dense = gap - first;
        if (10 * gap >= 9 * (width - start) || 20 * *stem < 17 * rows || 4 * at < dense ||
            (5 * at > 3 * dense && !IsLoneOne(BandColumns(band, width, rows, 0, gap), gap, rows, stave))) {
            return -1;
        }
    }
    const int32_t kept = width - start;
    const std::vector<uint8_t> right = BandColumns(band, width, rows, start, width);
    const MclassifResult digit = Mclassif_Match(right.data(), kept, rows, stave);
    if (digit.count == 0) {
        return -1;
    }
    const int32_t code = digit.codes[0];
    return code >= 402 && code <= 409 ? code - 400 : -1;
}

// The upper number of a signature whose band reads as 12: the twelve shape is the only two-digit one, so
// any number from 10 to 19 comes closest to it. When the band splits into a narrow left figure and a right
// one, a digit from 3 to 9 there names the number (14 for a 4). Otherwise the reading stays 12.
int32_t TeensNumber(const std::vector<uint8_t>& band, int32_t width, int32_t rows, int32_t stave) {
    const int32_t digit = TeenDigit(band, width, rows, stave, false);
    return digit >= 3 ? 10 + digit : 12;
}

// The upper figure of a signature whose lower figure reads, when the upper band came near no reference: a
// figure of another music font, drawn heavier or blurred by a scan, may end just past its limit. The band
// reads as the nearest upper numeral within a tenth past the numeral's limit; none when no numeral is that
// near.
MclassifResult NearestUpperNumeral(const std::vector<uint8_t>& band, int32_t width, int32_t rows,
                                   int32_t stave) {
    MclassifResult result;
    if (width <= 0 || rows <= 0) {
        return result;
    }
    const int32_t spacing = StaveSpacing(stave);
    uint8_t features[kMuslrefFeatureBytes];
    Muslref_Features(features, band.data(), width, rows, spacing);
    int32_t best = INT32_MAX, code = -1;
    for (int32_t j = 0; j < Muslref_Count(); ++j) {
        const int32_t c = Muslref_Code(j);
        if (!Fixtype_IsUpperNumeral(c) || !Muslref_SizeFits(width, rows, spacing, j)) {
            continue;
        }
        const int32_t d = Muslref_Distance(features, j);
        if (d < best && int64_t{d} * 10 <= int64_t{Mclassif_Limit(c)} * 11) {
            best = d;
            code = c;
        }
    }
    if (code >= 0) {
        result.count = 1;
        result.codes[0] = code;
        result.costs[0] = Mclassif_NormCost(code, best);
    }
    return result;
}

}  // namespace

int32_t Mclassif_Limit(int32_t code) {
    return Base(code) + Allowance(code);
}

int32_t Mclassif_NormCost(int32_t code, int32_t distance) {
    const int64_t span = Base(code) - kNormFloor;
    return static_cast<int32_t>((std::max<int64_t>(int64_t{distance} - kNormFloor, 0) * 1024 + span / 2) /
                                span);
}

bool Mclassif_OneMiddleUpright(const uint8_t* image, int32_t width, int32_t height) {
    int32_t first = 0, last = 0;
    InkedRows(image, width, height, &first, &last);
    const int32_t rows = last - first + 1;
    if (rows <= 0) {
        return false;
    }
    int32_t groups = 0, left = -1, right = -1;
    bool inGroup = false;
    for (int32_t x = 0; x < width; ++x) {
        int32_t longest = 0, run = 0;
        for (int32_t y = first; y <= last; ++y) {
            run = image[static_cast<size_t>(y) * width + x] ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const bool upright = 2 * longest >= rows;
        if (upright && !inGroup && ++groups == 1) {
            left = x;
        }
        if (upright && groups == 1) {
            right = x;
        }
        inGroup = upright;
    }
    // The stroke's centre within a sixth of the width of the picture's centre, both counted in half columns.
    return groups == 1 && 6 * std::abs(left + right + 1 - width) <= 2 * width;
}

int32_t Mclassif_CountHooks(const uint8_t* image, int32_t width, int32_t height, bool up, int32_t stave) {
    std::vector<int32_t> profile(kMclassifHookBins), best(kMclassifHookBins);
    int bestLength = 0;
    int64_t bestScore = -1;
    for (double k : kHookSlopes) {
        const int length =
            std::min<int>(kMclassifHookBins, height + static_cast<int>(std::lround(k * width)));
        std::fill(profile.begin(), profile.end(), 0);
        for (int32_t y = 0; y < height; ++y) {
            const int32_t yy = up ? y : height - y;
            for (int32_t x = 0; x < width; ++x) {
                if (!image[static_cast<size_t>(y) * width + x]) {
                    continue;
                }
                const int32_t bin = yy - static_cast<int32_t>(std::lround(k * x));
                if (bin >= 0 && bin < length) {
                    ++profile[bin];
                }
            }
        }
        const int64_t score = ProfileScore(profile.data(), length);
        if (score > bestScore) {
            bestScore = score;
            best = profile;
            bestLength = length;
        }
    }
    const auto at = [&](int i) { return i >= 0 && i < bestLength ? best[i] : 0; };
    struct Peak {
        int32_t strength;
        double position;
        int index;
    };
    std::vector<Peak> peaks;
    const int32_t minStrength = StavePct(stave, 200);
    for (int i = 0; i < bestLength; ++i) {
        const int32_t v = best[i];
        if (v < at(i - 1) || v < at(i + 1) || 3 * v < minStrength) {
            continue;
        }
        int lo = i - 1, hi = i + 1;
        while (lo >= 0 && 4 * at(lo) > 3 * v)
            --lo;
        while (hi < bestLength && 4 * at(hi) > 3 * v)
            ++hi;
        peaks.push_back({3 * v, (lo + hi) / 2.0, i});
    }
    if (peaks.empty()) {
        return 0;
    }
    int32_t strongest = 0;
    for (const Peak& p : peaks)
        strongest = std::max(strongest, p.strength);
    std::erase_if(peaks, [&](const Peak& p) { return 2 * p.strength <= strongest; });
    // Of two peaks too close to be two hooks the weaker goes, and of two equally strong the later.
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const Peak& a, const Peak& b) { return a.strength > b.strength; });
    const double near = StavePct(stave, 40);
    std::vector<Peak> kept;
    for (const Peak& p : peaks) {
        bool close = false;
        for (const Peak& q : kept)
            close = close || std::abs(p.position - q.position) < near;
        if (!close) {
            kept.push_back(p);
        }
    }
    std::sort(kept.begin(), kept.end(), [](const Peak& a, const Peak& b) { return a.position < b.position; });
    const int n = static_cast<int>(kept.size());
    if (n < 2) {
        return n;
    }
    const double g = StavePct(stave, 40);
    const double gMax = StavePct(stave, MuslrefOldStyle ? 130 : 110);
    int count = 1;
    while (count < n && count < 4) {
        const double gap = kept[count].position - kept[count - 1].position;
        if (gap < g || gap > gMax) {
            break;
        }
        ++count;
    }
    return count;
}

MclassifResult Mclassif_Match(const uint8_t* image, int32_t width, int32_t height, int32_t stave) {
    MclassifResult result;
    if (width <= 0 || height <= 0) {
        return result;
    }
    const int32_t spacing = StaveSpacing(stave);
    uint8_t features[kMuslrefFeatureBytes];
    Muslref_Features(features, image, width, height, spacing);
    std::vector<Candidate> table;
    const int32_t references = Muslref_Count();
    for (int32_t j = 0; j < references; ++j) {
        const int32_t code = Muslref_Code(j);
        if (code == kFixtypeBrace || !Muslref_SizeFits(width, height, spacing, j)) {
            continue;
        }
        const int32_t d = Muslref_Distance(features, j);
        if (d - kFlagHookBonus <= Mclassif_Limit(code)) {
            Keep(table, {d, j, code});
        }
    }
    int32_t hooks[2] = {-1, -1};  // counted once per direction, when a flag asks
    for (Candidate& c : table) {
        if (!Fixtype_IsFlag(c.code)) {
            continue;
        }
        const bool up = Fixtype_IsUpFlag(c.code);
        int32_t& n = hooks[up ? 0 : 1];
        if (n < 0) {
            n = Mclassif_CountHooks(image, width, height, up, stave);
        }
        if (n == 0) {
            c.distance += kFlagHookBonus;
        } else if (n == Fixtype_FlagHooks(c.code)) {
            c.distance -= kFlagHookBonus;
        }
        c.distance = std::max(c.distance, 0);
        if (n >= 1 && n <= 4) {
            c.code = (up ? 60 : 70) + n;
        }
    }
    // A sharp and a natural stand on two upright strokes, one on each side (where a neighbour took one of
    // them, the other still stands aside). The wavy line of an arpeggio beside its chord comes near the
    // sharp's references, but its one upright runs down its middle.
    int32_t middle = -1;
    for (Candidate& c : table) {
        if (c.code != kFixtypeSharp && c.code != kFixtypeNatural) {
            continue;
        }
        if (middle < 0) {
            middle = Mclassif_OneMiddleUpright(image, width, height) ? 1 : 0;
        }
        if (middle == 1) {
            c.distance = INT32_MAX;
        }
    }
    return Mclassif_Choose(table.data(), static_cast<int>(table.size()));
}

MclassifResult Mclassif_Choose(MclassifCandidate* candidates, int count) {
    MclassifResult result;
    // Equal distances go in reference order, so a reading never depends on the sort.
    std::sort(candidates, candidates + count, [](const Candidate& a, const Candidate& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.reference < b.reference;
    });
    for (int k = 0; k < count; ++k) {
        const Candidate& c = candidates[k];
        if (result.count == kMclassifReadings) {
            break;
        }
        if (c.distance >= Mclassif_Limit(c.code) ||
            std::find(result.codes, result.codes + result.count, c.code) != result.codes + result.count) {
            continue;
        }
        result.codes[result.count] = c.code;
        result.costs[result.count] = Mclassif_NormCost(c.code, c.distance);
        ++result.count;
    }
    return result;
}

bool Mclassif_IsTimeSigShape(int32_t stave, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (stave < 0 || Findstav_NumLines(stave) != 5) {
        return false;
    }
    const int32_t x = (left + right) / 2;
    const int32_t t = Findstav_TopLineY(stave, x), b = Findstav_BottomLineY(stave, x);
    const int32_t tolerance = Scale_StavePercent(stave, 25);
    return std::abs(bottom - b) <= tolerance && std::abs(top - t) <= tolerance &&
           right - left >= Scale_StavePercent(stave, 80);
}

bool Mclassif_ReadTimeSig(const uint8_t* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t stave, MclassifResult* result) {
    const int32_t width = right - left, height = bottom - top;
    const int32_t x = (left + right) / 2;
    const int32_t t = Findstav_TopLineY(stave, x), b = Findstav_BottomLineY(stave, x);
    const int32_t m = Findstav_MidY(stave, x);
    std::vector<uint8_t> band;
    int32_t bandWidth = 0, bandRows = 0;
    const auto matchBand = [&](int32_t firstRow, int32_t rows) {
        // A band reaching outside the image reads only its rows inside it.
        firstRow = std::max(firstRow, 0);
        rows = std::min(rows, height - firstRow);
        if (rows <= 0) {
            return MclassifResult{};
        }
        const int32_t kept = CutBand(image, width, firstRow, rows, band);
        bandWidth = kept;
        bandRows = rows;
        return kept > 0 ? Mclassif_Match(band.data(), kept, rows, stave) : MclassifResult{};
    };
    const int32_t skip = std::max(0, t - top);
    MclassifResult upper = matchBand(skip, (m - t) - skip);
    const std::vector<uint8_t> upperBand = band;
    const int32_t upperWidth = bandWidth, upperRows = bandRows;
    const MclassifResult lower = matchBand(m - top, std::min(bottom, b) - m);
    if (lower.count == 0 || !Fixtype_IsLowerNumeral(lower.codes[0])) {
        return false;
    }
    int32_t upperNumber = -1;
    if (IsLoneOne(upperBand, upperWidth, upperRows, stave)) {
        // Written as a two less one: the signature codes count from the figures' references.
        upperNumber = 1;
        upper.codes[0] = 402;
        upper.costs[0] = upper.count > 0 ? upper.costs[0] : 1024;
    } else {
        if (upper.count == 0) {
            upper = NearestUpperNumeral(upperBand, upperWidth, upperRows, stave);
        }
        if (upper.count == 0 || !Fixtype_IsUpperNumeral(upper.codes[0])) {
            return false;
        }
        upperNumber = upper.codes[0] == 412 ? TeensNumber(upperBand, upperWidth, upperRows, stave)
                                            : upper.codes[0] - 400;
    }
    *result = MclassifResult{};
    result->count = 1;
    // The code is 1000 + 10 x the upper number + the lower number's power of two.
    const int32_t teens = upperNumber - (upper.codes[0] - 400);
    result->codes[0] = Fixtype_TimeSigCode(upper.codes[0], lower.codes[0]) + 10 * teens;
    result->costs[0] = (upper.costs[0] + lower.costs[0]) / 3;
    return true;
}

int32_t Mclassif_ReadNumber(const uint8_t* image, int32_t width, int32_t height, int32_t stave) {
    if (image == nullptr || width <= 0 || height <= 0) {
        return -1;
    }
    // The number cut to its ink, and its figures counted by the columns of paper between them.
    int32_t top = 0, bottom = 0;
    InkedRows(image, width, height, &top, &bottom);
    const int32_t rows = bottom - top + 1;
    std::vector<uint8_t> number;
    const int32_t columns = rows > 0 ? CutBand(image, width, top, rows, number) : 0;
    if (columns == 0) {
        return -1;
    }
    int32_t pieces = 0;
    bool inPiece = false;
    for (const int32_t ink : ColumnInk(number.data(), columns, 0, rows - 1)) {
        pieces += ink > 0 && !inPiece ? 1 : 0;
        inPiece = ink > 0;
    }
    // One figure, or a teen (in figures apart or touching): the only numbers the figures drawn can name
    // for certain, as there is no one among them that would tell a one from a four.
    if (pieces > 2) {
        return -1;
    }
    const MclassifResult read = Mclassif_Match(number.data(), columns, rows, stave);
    const int32_t code = read.count > 0 ? read.codes[0] : -1;
    if (pieces == 1 && code >= 402 && code <= 409) {
        return code - 400;
    }
    if (code == 412 || code == 416) {
        // Any teen comes closest to one of the two drawn; its right figure names it.
        const int32_t digit = TeenDigit(number, columns, rows, stave, false, true);
        return digit == 1 || digit >= 3 ? 10 + digit : code - 400;
    }
    // A teen the two drawn do not come close to: its right figure alone.
    const int32_t digit = TeenDigit(number, columns, rows, stave, true, true);
    return digit >= 1 ? 10 + digit : -1;
}

int32_t Mclassif_CentreOfMassRow(const uint8_t* image, int32_t width, int32_t height, int32_t top) {
    int64_t sum = 0, weight = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (image[static_cast<size_t>(y) * width + x]) {
                sum += y;
                ++weight;
            }
        }
    }
    return weight > 0 ? top + static_cast<int32_t>(std::lround(static_cast<double>(sum) / weight))
                      : top + height / 2;
}

int32_t Mclassif_FlatRow(const uint8_t* image, int32_t width, int32_t height, int32_t left, int32_t top) {
    const int32_t cy = top + height / 2, cx = left + width / 2;
    const int32_t rows = std::min(height, PointPct(cy, cx, 150));
    const int32_t cap = (width + 3) / 6;
    int64_t sum = 0, weight = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y = height - 1 - r;
        int32_t count = 0;
        for (int32_t x = r / 3; x < width && count < cap; ++x) {
            count += image[static_cast<size_t>(y) * width + x] ? 1 : 0;
        }
        sum += int64_t{count} * y;
        weight += count;
    }
    if (weight == 0) {
        return top + height - PointPct(cy, cx, 70);
    }
    return top + static_cast<int32_t>(std::lround(static_cast<double>(sum) / weight));
}

MclassifResult Mclassif_Classify(const uint8_t* image, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t* anchor) {
    const int32_t width = right - left, height = bottom - top;
    const int32_t stave =
        Findstav_Count() > 0 ? Findstav_Nearest((top + bottom) / 2, (left + right) / 2) : -1;
    MclassifResult result;
    if (!(Mclassif_IsTimeSigShape(stave, left, top, right, bottom) &&
          Mclassif_ReadTimeSig(image, left, top, right, bottom, stave, &result))) {
        result = Mclassif_Match(image, width, height, stave);
    }
    int32_t row = (top + bottom) / 2;
    for (int32_t k = 0; k < result.count; ++k) {
        const int32_t code = result.codes[k];
        if (code >= kFixtypeSharp && code <= 95) {
            row = code == kFixtypeFlat || code == kFixtypeDoubleFlat
                      ? Mclassif_FlatRow(image, width, height, left, top)
                      : Mclassif_CentreOfMassRow(image, width, height, top);
            break;
        }
    }
    if (anchor != nullptr) {
        *anchor = row;
    }
    return result;
}

bool Mclassif_IsBrace(const uint8_t* image, int32_t width, int32_t height) {
    if (width < 2 || width > 250 || height < 8 || height > 1003) {
        return false;
    }
    // The brace is far taller than any symbol: a quarter of its rows keeps it within the feature limits.
    const int32_t rows = height / 4;
    std::vector<uint8_t> reduced(static_cast<size_t>(rows) * width);
    for (int32_t r = 0; r < rows; ++r) {
        std::copy_n(image + static_cast<size_t>(4 * r) * width, width,
                    reduced.begin() + static_cast<ptrdiff_t>(r) * width);
    }
    const int32_t spacing = Scale_Space();
    uint8_t features[kMuslrefFeatureBytes];
    Muslref_Features(features, reduced.data(), width, rows, spacing);
    for (int32_t j = 0; j < Muslref_Count(); ++j) {
        if (Muslref_Code(j) == kFixtypeBrace && Muslref_SizeFits(width, rows, spacing, j) &&
            Muslref_Distance(features, j) <= kBraceDistance) {
            return true;
        }
    }
    return false;
}

void Mclassif_FreeAll() {
    // The scratch images live only inside the calls that use them.
}
