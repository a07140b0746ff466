// Grouping character boxes into text lines: the tallest box left seeds a line, which grows to the left and
// to the right by the nearest boxes on its band, within gaps that are tighter near staves (where lyrics sit
// close together) and bounded by the system beside it; a trailing dash may join.
#include <algorithm>
#include <vector>

#include "recognition/ocr/text_char_finding.h"
#include "recognition/page_image_holder.h"

namespace {

struct Grouping {
    const CharBoxRecord* boxes;
    int32_t count;
    std::vector<bool> taken;
    int32_t dpi;
};

bool Tiny(const CharBoxRecord& o, int32_t dpi) {
    return o.Height() < dpi / 30 && o.Width() < dpi / 40;
}

// Another untaken box close beside q on its band, itself not tiny: q is that box's mark, not the line's.
bool Claimed(const Grouping& g, int32_t q) {
    const CharBoxRecord& b = g.boxes[q];
    for (int32_t o = 0; o < g.count; ++o) {
        const CharBoxRecord& c = g.boxes[o];
        if (o == q || g.taken[size_t(o)] || b.top > c.bottom || c.top > b.bottom) {
            continue;
        }
        if (c.left - b.right <= g.dpi / 15 && b.left - c.right <= g.dpi / 15 && !Tiny(c, g.dpi)) {
            return true;
        }
    }
    return false;
}

struct Band {
    int32_t top, bottom, height, seedHeight;
};

// Whether q may join a line on this band (the horizontal tests are the caller's).
bool OnBand(const Grouping& g, int32_t q, const Band& band) {
    const CharBoxRecord& b = g.boxes[q];
    const int32_t T = band.top, B = band.bottom, h = band.height, sh = band.seedHeight;
    if (b.top > B || b.bottom > B + sh / 2) {
        return false;
    }
    if (b.bottom >= T && b.top >= T - sh / 2) {
        return true;
    }
    if (b.Height() < h / 2 && b.Width() < h / 3) {
        return b.bottom >= T - h / 2 && b.top >= T - h && !Claimed(g, q);
    }
    return b.Height() < g.dpi / 30 && b.Width() < g.dpi / 40 && b.top >= T - h && b.bottom >= T - h / 2 &&
           !Claimed(g, q);
}

}  // namespace

void FindTextLines(CharBoxRecord* boxes, int32_t* count, OcrLineRecord* lines, int32_t* lineCount,
                   const StaveRecord* staves, int32_t staveCount) {
    Grouping g{boxes, *count, std::vector<bool>(size_t(std::max(*count, 0)), false),
               RecogPageImage.resolution};
    const int32_t dpi = g.dpi;
    const int32_t pageWidth = RecogPageImage.width;
    std::vector<CharBoxRecord> out;
    out.reserve(size_t(std::max(*count, 0)));
    int32_t remaining = *count;
    *lineCount = 0;
    while (remaining > 0 && *lineCount < kMaxOcrLines) {
        int32_t seed = -1;
        for (int32_t i = 0; i < g.count; ++i) {
            if (!g.taken[size_t(i)] && (seed < 0 || boxes[i].Height() > boxes[seed].Height())) {
                seed = i;
            }
        }
        const CharBoxRecord s = boxes[seed];
        g.taken[size_t(seed)] = true;
        --remaining;
        std::vector<CharBoxRecord> line{s};
        Band band{s.top, s.bottom, s.Height(), s.Height()};

        int32_t leftBound = 0, rightBound = pageWidth;
        if (staveCount > 0 && staves[0].topY < band.bottom && band.top < staves[staveCount - 1].bottomY) {
            for (int32_t i = 0; i < staveCount; ++i) {
                // A system's staves cover the gaps between them; the last stave has no next one.
                int32_t lowest = staves[i].bottomY;
                if (i + 1 < staveCount && staves[i + 1].system == staves[i].system) {
                    lowest = staves[i + 1].bottomY;
                }
                if (staves[i].topY < band.bottom && lowest > band.top) {
                    if (s.left < staves[i].leftX) {
                        rightBound = staves[i].leftX;
                    } else {
                        leftBound = staves[i].leftX;
                    }
                    break;
                }
            }
        }
        int32_t largestGap = band.seedHeight * 3 / 2;
        for (int32_t i = 0; i < staveCount; ++i) {
            if (band.top < staves[i].bottomY + dpi * 60 / 100 &&
                staves[i].topY - dpi * 60 / 100 < band.bottom && staves[i].leftX <= s.left) {
                largestGap = band.seedHeight;
                break;
            }
        }

        // The rightward growth measures its gaps from the line's right end so far: the leftward growth may
        // have taken a box that reaches past the seed (a kerned pair), and the next character is then
        // nearer to that box than to the seed.
        int32_t rightSoFar = s.right;
        auto grow = [&](bool leftwards) {
            int32_t edge = leftwards ? s.left : rightSoFar;
            while (remaining > 0) {
                int32_t best = -1, bestGap = 0;
                for (int32_t q = 0; q < g.count; ++q) {
                    const CharBoxRecord& b = boxes[q];
                    if (g.taken[size_t(q)] || b.right > rightBound || b.left < leftBound) {
                        continue;
                    }
                    if (leftwards ? b.left > s.right : b.right < s.left) {
                        continue;
                    }
                    const int32_t gap = leftwards ? edge - b.right : b.left - edge;
                    if (best >= 0 && gap >= bestGap) {
                        continue;
                    }
                    if (OnBand(g, q, band)) {
                        best = q;
                        bestGap = gap;
                    }
                }
                if (best < 0 || bestGap > largestGap) {
                    return edge;
                }
                const CharBoxRecord& b = boxes[best];
                g.taken[size_t(best)] = true;
                --remaining;
                line.push_back(b);
                rightSoFar = std::max<int32_t>(rightSoFar, b.right);
                band.bottom = std::max<int32_t>(band.bottom, b.bottom);
                band.top = std::min<int32_t>(band.top, b.top);
                band.height = std::max(band.height, b.Height());
                edge = leftwards ? std::min<int32_t>(edge, b.left) : std::max<int32_t>(edge, b.right);
            }
            return edge;
        };
        grow(true);
        band.top = s.top;
        band.bottom = s.bottom;
        const int32_t lineRight = grow(false);

        if (remaining > 0) {
            for (int32_t d = 0; d < g.count; ++d) {
                const CharBoxRecord& b = boxes[d];
                if (g.taken[size_t(d)] || b.right > rightBound || b.left < lineRight || b.left < leftBound ||
                    b.top <= band.top || b.bottom >= band.bottom || b.left - lineRight > dpi / 3 ||
                    b.Height() >= dpi / 50 || b.Width() <= dpi / 50 || b.Width() < 2 * b.Height()) {
                    continue;
                }
                bool blocked = false;
                for (int32_t o = 0; o < g.count && !blocked; ++o) {
                    const CharBoxRecord& c = boxes[o];
                    blocked = o != d && c.left > lineRight && c.left <= b.left && c.top <= band.bottom &&
                              c.bottom >= band.top;
                }
                if (!blocked) {
                    g.taken[size_t(d)] = true;
                    --remaining;
                    line.push_back(b);
                    break;
                }
            }
        }
        std::stable_sort(line.begin(), line.end(),
                         [](const CharBoxRecord& a, const CharBoxRecord& b) { return a.left < b.left; });
        out.insert(out.end(), line.begin(), line.end());
        OcrLineRecord& record = lines[*lineCount];
        record = OcrLineRecord();
        record.endIndex = int16_t(out.size());
        record.height = int16_t(band.height);
        ++*lineCount;
    }
    std::copy(out.begin(), out.end(), boxes);
    *count = int32_t(out.size());
}
