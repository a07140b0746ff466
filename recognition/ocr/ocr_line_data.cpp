// The geometry and style of the recognised lines: base, descender and top lines from clusters of the
// words' edges, the rows of lyrics under staves, and each line's style by the vote of its characters.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/ocr/ocr_text_pass.h"
#include "recognition/page_image_holder.h"
#include "shell/reading_settings.h"

namespace {

// Turns the word boxes of recognised lines into heights, lyric marks and styles. A line owns the
// words from the previous line's endIndex up to its own, so lines and words must stay in the same
// order. GetLineData has to run first: MarkRowsUnderStaves compares the effectiveTop and
// effectiveBase that it fills in. In the four measured heights -1 means not found, while the two
// effective ones have a value for every line. Heights are page rows, so a smaller number lies
// higher.
constexpr int kLyricsTextType = 12;
constexpr int kStyleCodes = 25;

// An empty line has the same endIndex as the line before it, which makes its range empty rather
// than invalid.
int32_t FirstWord(const OcrLineRecord* lines, int32_t l) {
    return l == 0 ? 0 : lines[l - 1].endIndex;
}

// Two edge clusters Q and P of a line: how far apart they lie against the tolerance.
enum class Spread { kOne, kTwo, kApart };
// With t = 5, a distance of 0 to 4 is one line, 5 to 17 two lines, and 18 or more (3 * 5 + 3) too
// far for both to belong to the same text line.
Spread SpreadOf(int32_t q, int32_t p, int32_t t) {
    const int32_t d = std::abs(q - p);
    return d < t ? Spread::kOne : (d < 3 * t + 3 ? Spread::kTwo : Spread::kApart);
}

// Asks first for two clusters of at least three tops each. If that fails and there are two or more
// words, it tries again with single words allowed, so short lines also get a top. A lone word
// leaves both tops at -1.
void TopLines(OcrLineRecord* line, std::vector<int32_t> tops, int32_t t) {
    const size_t n = tops.size();
    int32_t c[2];
    // ClusterValues overwrites the values it uses with -1, so the first try works on a copy and
    // the second still has the full list.
    std::vector<int32_t> copy = tops;
    int32_t found = ClusterValues(copy.data(), int32_t(n), t, c, 2, 3);
    if (found < 2 && n >= 2) {
        found = ClusterValues(tops.data(), int32_t(n), t, c, 2, 1);
        if (found == 1) {
            line->upperTopLine = line->lowerTopLine = int16_t(c[0]);
            return;
        }
    }
    if (found != 2) {
        return;
    }
    switch (SpreadOf(c[0], c[1], t)) {
        case Spread::kOne:
            line->upperTopLine = line->lowerTopLine = int16_t((c[0] + c[1]) / 2);
            break;
        case Spread::kTwo:
            line->upperTopLine = int16_t(std::min(c[0], c[1]));
            line->lowerTopLine = int16_t(std::max(c[0], c[1]));
            break;
        // Too far apart to be capitals and small letters of one line: the higher is kept and
        // lowerTopLine stays -1.
        case Spread::kApart:
            line->upperTopLine = int16_t(std::min(c[0], c[1]));
            break;
    }
}

// Stricter than TopLines: there is no second try, so fewer than three agreeing bottoms leave
// baseLine at -1 and GetLineData falls back on the lowest word edge. Of two near clusters the
// upper is the base and the lower the descenders; of two far ones the lower is taken as the base.
void BottomLines(OcrLineRecord* line, std::vector<int32_t> bottoms, int32_t t) {
    int32_t c[2];
    const int32_t found = ClusterValues(bottoms.data(), int32_t(bottoms.size()), t, c, 2, 3);
    if (found == 2) {
        switch (SpreadOf(c[0], c[1], t)) {
            case Spread::kOne:
                line->baseLine = int16_t((c[0] + c[1]) / 2);
                break;
            case Spread::kTwo:
                line->baseLine = int16_t(std::min(c[0], c[1]));
                line->descenderLine = int16_t(std::max(c[0], c[1]));
                break;
            case Spread::kApart:
                line->baseLine = int16_t(std::max(c[0], c[1]));
                break;
        }
    } else if (found == 1 && bottoms.size() >= 2) {
        line->baseLine = int16_t(c[0]);
    }
}

bool HasWords(const OcrLineRecord* lines, int32_t l) {
    return lines[l].endIndex > FirstWord(lines, l);
}

}  // namespace

// Each round takes the value with the most neighbours within the tolerance, writes the mean of
// that group and strikes its members out with -1. For 100, 101, 103, 120 and tolerance 2, the
// first group is the three around 101, with mean 101. The input is destroyed, an input of -1
// counts as absent, and output is filled only up to the returned count.
int32_t ClusterValues(int32_t* values, int32_t count, int32_t tolerance, int32_t* output, int32_t maxClusters,
                      int32_t leastMembers) {
    int32_t clusters = 0;
    for (int32_t k = 0; k < maxClusters; ++k) {
        int32_t best = -1, bestCount = 0;
        int64_t bestSum = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (values[i] == -1) {
                continue;
            }
            int32_t n = 0;
            int64_t sum = 0;
            for (int32_t j = 0; j < count; ++j) {
                if (values[j] != -1 && std::abs(values[i] - values[j]) <= tolerance) {
                    ++n;
                    sum += values[j];
                }
            }
            // On a tie the earliest value wins, so the order of the words can decide the result.
            if (n > bestCount) {
                best = i;
                bestCount = n;
                bestSum = sum;
            }
        }
        if (best < 0 || bestCount < leastMembers) {
            break;
        }
        // Rounds the mean to the nearest whole number, halves up: sum 203 of 2 values gives q =
        // 203 and then 102.
        const int64_t q = 2 * bestSum / bestCount;
        output[clusters++] = int32_t((q + q % 2) / 2);
        const int32_t v = values[best];
        for (int32_t j = 0; j < count; ++j) {
            if (values[j] != -1 && std::abs(v - values[j]) <= tolerance) {
                values[j] = -1;
            }
        }
    }
    return clusters;
}

void GetLineData(OcrWordRecord* words, OcrLineRecord* lines, int32_t lineCount) {
    const int32_t dpi = RecogPageImage.resolution;
    for (int32_t l = 0; l < lineCount; ++l) {
        OcrLineRecord& line = lines[l];
        const int32_t first = FirstWord(lines, l), end = line.endIndex;
        const int32_t h = line.height;
        line.baseLine = line.descenderLine = line.upperTopLine = line.lowerTopLine = -1;
        line.tolerance = int16_t(h / 8);
        if (end <= first) {
            line.effectiveBase = line.effectiveTop = 0;
            continue;
        }
        // The cluster tolerance grows with resolution and line height but is at least 2: 300 dpi
        // and height 40 give max(4, 6) - 1 = 5.
        const int32_t t = std::max(std::max(dpi / 75, h / 6) - 1, 2);
        std::vector<int32_t> tops, bottoms;
        int32_t lowest = words[first].bottom, highest = words[first].top;
        for (int32_t w = first; w < end; ++w) {
            // Words no taller than a third of the line, such as a lone dash, would pull the
            // clusters away from the letters. They still count for lowest and highest.
            if (words[w].bottom - words[w].top > h / 3) {
                tops.push_back(words[w].top);
                bottoms.push_back(words[w].bottom);
            }
            lowest = std::max<int32_t>(lowest, words[w].bottom);
            highest = std::min<int32_t>(highest, words[w].top);
        }
        if (!tops.empty()) {
            TopLines(&line, tops, t);
            BottomLines(&line, bottoms, t);
        }
        // A descender line too close to the base is only scatter of the base itself. With base 100
        // and top 32 the limit is 10 rows: 110 is dropped, 111 kept.
        if (line.descenderLine != -1 && line.upperTopLine != -1 &&
            line.descenderLine - line.baseLine <= (line.baseLine - line.upperTopLine) * 10 / 68) {
            line.descenderLine = -1;
        }
        if (line.baseLine != -1 && line.upperTopLine != -1) {
            line.tolerance = int16_t((line.baseLine - line.upperTopLine) / 6);
        }
        line.effectiveBase = int16_t(line.baseLine != -1 ? line.baseLine : lowest);
        line.effectiveTop = int16_t(line.upperTopLine != -1 ? line.upperTopLine : highest);
        if (line.baseLine == -1) {
            continue;
        }
        // A long line may slope: its heights are taken at its left end, where the words sit on the base.
        const int32_t r = line.tolerance, middle = (first + end) / 2;
        const OcrWordRecord& m = words[middle];
        int32_t leftX = m.left, leftY = std::abs(m.bottom - line.baseLine) < r ? m.bottom : line.baseLine;
        for (int32_t w = middle - 1; w >= first; --w) {
            if (std::abs(words[w].bottom - leftY) < r) {
                leftX = words[w].left;
                leftY = words[w].bottom;
            }
        }
        int32_t rightX = m.right, rightY = std::abs(m.bottom - line.baseLine) < r ? m.bottom : line.baseLine;
        for (int32_t w = middle + 1; w < end; ++w) {
            if (std::abs(words[w].bottom - rightY) < r) {
                rightX = words[w].right;
                rightY = words[w].bottom;
            }
        }
        // Only a run wider than dpi pixels is long enough to show a slope. All the measured lines
        // then move by the same delta, which keeps their distances.
        if (rightX - leftX > dpi) {
            const int32_t delta = leftY - line.baseLine;
            line.baseLine = int16_t(leftY);
            line.effectiveBase = int16_t(leftY);
            if (line.descenderLine != -1)
                line.descenderLine = int16_t(line.descenderLine + delta);
            if (line.upperTopLine != -1)
                line.upperTopLine = int16_t(line.upperTopLine + delta);
            if (line.lowerTopLine != -1)
                line.lowerTopLine = int16_t(line.lowerTopLine + delta);
        }
    }
}

// A line counts as lyrics when it lies within a stave's width, starts at or below its bottom, has
// its base less than half of dpi below that, and at least two other lines stand beside it in the
// same row.
void MarkRowsUnderStaves(const OcrWordRecord* words, OcrLineRecord* lines, int32_t lineCount,
                         const StaveRecord* staves, int32_t staveCount) {
    for (int32_t l = 0; l < lineCount; ++l) {
        lines[l].underStave = 0;
    }
    if (ReadingSettings.readTextType[kLyricsTextType] == 0) {
        return;
    }
    const int32_t dpi = RecogPageImage.resolution;
    for (int32_t l = 0; l < lineCount; ++l) {
        if (!HasWords(lines, l)) {
            continue;
        }
        const int32_t T = lines[l].effectiveTop, B = lines[l].effectiveBase, H = B - T;
        const int32_t x0 = words[FirstWord(lines, l)].left, x1 = words[lines[l].endIndex - 1].right;
        int32_t s = -1;
        for (int32_t i = 0; i < staveCount && s < 0; ++i) {
            if (staves[i].leftX < x0 && x1 < staves[i].rightX && staves[i].bottomY <= T &&
                B < staves[i].bottomY + dpi / 2) {
                s = i;
            }
        }
        if (s < 0) {
            continue;
        }
        // Alike means within the same stave's width, overlapping in height and of similar size:
        // for H = 20 the other line may be 12 to 36 high.
        auto alike = [&](int32_t o) {
            if (!HasWords(lines, o)) {
                return false;
            }
            const OcrLineRecord& other = lines[o];
            const int32_t otherHeight = other.effectiveBase - other.effectiveTop;
            // A line without height has no ratio to this one.
            if (otherHeight <= 0 || words[FirstWord(lines, o)].left <= staves[s].leftX ||
                words[other.endIndex - 1].right >= staves[s].rightX || other.effectiveTop >= B ||
                T >= other.effectiveBase) {
                return false;
            }
            const double ratio = double(H) / otherHeight;
            return ratio > 0.55 && ratio < 1.8;
        };
        int32_t count = 1;
        for (int32_t o = 0; o < lineCount; ++o) {
            if (o != l && alike(o)) {
                ++count;
            }
        }
        if (count >= 3) {
            // The matching lines are marked too, even if they miss the depth test themselves; no
            // later pass of the loop clears a mark.
            lines[l].underStave = 1;
            for (int32_t o = 0; o < lineCount; ++o) {
                if (o != l && alike(o)) {
                    lines[o].underStave = 1;
                }
            }
        }
    }
}

// Words vote with their length, and a style needs more than half of the characters: bold on 5 of
// 12 loses, on 7 it wins. The winning bits are left on the line's first word alone, so the line's
// style must be read there. textType keeps each word's own style.
void VoteLineStyles(OcrWordRecord* words, const OcrLineRecord* lines, int32_t lineCount) {
    constexpr uint16_t kBits[3] = {kWordBold, kWordItalic, kWordUnderline};
    for (int32_t l = 0; l < lineCount; ++l) {
        const int32_t first = FirstWord(lines, l), end = lines[l].endIndex;
        if (end <= first) {
            continue;
        }
        int32_t total = 0, sums[3] = {};
        for (int32_t w = first; w < end; ++w) {
            total += words[w].length;
            for (int b = 0; b < 3; ++b) {
                if (words[w].flags & kBits[b]) {
                    sums[b] += words[w].length;
                }
            }
            words[w].flags &= uint16_t(~kWordStyleBits);
        }
        for (int b = 0; b < 3; ++b) {
            if (sums[b] > total / 2) {
                words[first].flags |= kBits[b];
            }
        }
    }
}

// Counts words, not characters, and leaves out those with character 31. A tie goes to the lowest
// code; 0 is returned when no word qualifies.
int32_t DominantStyleCode(const OcrWordRecord* words, int32_t first, int32_t count) {
    int32_t counts[kStyleCodes] = {};
    bool any = false;
    for (int32_t w = first; w < first + count; ++w) {
        if (words[w].PlainText() && words[w].textType < kStyleCodes) {
            ++counts[words[w].textType];
            any = true;
        }
    }
    if (!any) {
        return 0;
    }
    int32_t best = 0;
    for (int32_t c = 1; c < kStyleCodes; ++c) {
        if (counts[c] > counts[best]) {
            best = c;
        }
    }
    return best;
}
