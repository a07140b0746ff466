// The search for character boxes around the staves and the two filters that drop shapes which cannot be
// characters: ink too thin for its shape, and rows of dots (dotted lines, leaders).
#include "recognition/ocr/text_char_finding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "foundation/memory_blocks.h"
#include "recognition/page_image_holder.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/user_cancel.h"
#include "shell/alloc_or_report.h"
#include "shell/reading_settings.h"

// Collects candidate character boxes around the staves and thins them out. Findchars allocates
// CharBoxList.block, finds how far the usable page reaches, then calls Findchars_ScanRegion for
// each area; each scan appends to the same block, with CharBoxList.count carried from one region
// to the next. The size limits in g_finder are shared state that Findchars sets before scanning.
// FilterCharBoxes and RemoveDottedRows work in place on the array they are given, and the first
// must run before the second, because the dot test reads the density that the filter stores.
TextPassServiceState TextPassServices;
CharBoxListRecord CharBoxList;

namespace {

// Bounds the recursion of EraseComponent, which goes one call deeper for each pixel it follows, so
// that a large blot cannot use up the stack.
constexpr int kEraseDepthLimit = 512;
constexpr int kMaxDotChain = 512;
// A scanner's dark edge: a column of bytes inked on more than this share of the rows.
constexpr int kEdgeRowsPercent = 30;
// A dark row: cells of 16 pixels with both bytes at least this inked cover more than 40 % of the row.
constexpr int kDarkByteInk = 7;
constexpr int kDarkRowPercent = 40;

// Findchars_ScanRegion reads these instead of taking them as arguments, so they must be set before
// it is called; until Findchars first sets them they are zero.
struct FinderState {
    int32_t maxWidth = 0;  // the tracer's size limits for the region being scanned
    int32_t maxHeight = 0;
};
FinderState g_finder;

// The page as the steps see it: its holder's size and resolution, never beyond the rows handed over.
struct PageView {
    const uint8_t* pixels = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t dpi = 0;

    uint8_t Byte(int32_t x, int32_t y) const { return pixels[int64_t(y) * rowBytes + (x >> 3)]; }
    // Bit 0 is the leftmost pixel of a byte: pixel 10 is bit 2 of byte 1. Neither accessor checks
    // its range, so callers clamp to width and height first.
    bool Ink(int32_t x, int32_t y) const { return (Byte(x, y) >> (x & 7)) & 1; }
};

// A negative row count means the holder's height is taken as it is. Rows are whole 32-bit words,
// so rowWordsMinus1 = 77 gives 312 bytes, and the width is held to the 2496 pixels these can
// store, which keeps Byte inside its row.
PageView ViewOf(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t rows) {
    PageView v;
    v.pixels = pixels;
    v.rowBytes = (rowWordsMinus1 + 1) * 4;
    v.width = std::max(0, std::min(RecogPageImage.width, v.rowBytes * 8));
    v.height = std::max(0, rows >= 0 ? std::min(RecogPageImage.height, rows) : RecogPageImage.height);
    v.dpi = RecogPageImage.resolution;
    return v;
}

// Counts 16 pixels for each cell whose two bytes both pass, so scattered ink adds nothing. On a
// page 1603 pixels wide the sum must exceed 640, which takes 41 cells (656 pixels).
bool DarkRow(const PageView& page, int32_t y) {
    int64_t covered = 0;
    for (int32_t x = 0; x < page.width - 2; x += 16) {
        const int32_t b = x >> 3;
        if (b + 1 < page.rowBytes &&
            std::popcount(page.pixels[int64_t(y) * page.rowBytes + b]) >= kDarkByteInk &&
            std::popcount(page.pixels[int64_t(y) * page.rowBytes + b + 1]) >= kDarkByteInk) {
            covered += 16;
        }
    }
    return covered * 100 > int64_t(kDarkRowPercent) * (page.width - 3);
}

// Rows 1 to height - 3 in which the byte holding pixel x passes the test, in percent of height - 3.
template <typename Test>
int64_t InkedRowsPercent(const PageView& page, int32_t x, Test test) {
    if (x < 0 || (x >> 3) >= page.rowBytes) {
        return 0;
    }
    int64_t count = 0;
    for (int32_t y = 1; y <= page.height - 3; ++y) {
        if (test(page.Byte(x, y))) {
            ++count;
        }
    }
    // The height must be at least 4 or this divides by zero; Findchars checks that before calling.
    // The quotient is cut off, so with 1000 rows examined 309 hits give 30 and do not exceed a
    // limit of 30, while 310 do.
    return count * 100 / (page.height - 3);
}

// A private copy of the pixels round one box, so that Density can erase ink without changing the
// page. Get, Set and Clear do not check their coordinates.
struct BitBuffer {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowWords = 0;
    std::vector<uint32_t> words;

    bool Get(int32_t x, int32_t y) const { return (words[size_t(y) * rowWords + (x >> 5)] >> (x & 31)) & 1; }
    void Set(int32_t x, int32_t y) { words[size_t(y) * rowWords + (x >> 5)] |= 1u << (x & 31); }
    void Clear(int32_t x, int32_t y) { words[size_t(y) * rowWords + (x >> 5)] &= ~(1u << (x & 31)); }
};

// Erases the 8-connected black component at (x, y); ink that lies deeper than the limit stays.
void EraseComponent(BitBuffer* b, int32_t x, int32_t y, int depth) {
    // The range tests must come before Get, which would otherwise read outside the buffer for
    // neighbours of a border pixel.
    if (x < 0 || y < 0 || x >= b->width || y >= b->height || !b->Get(x, y) || depth >= kEraseDepthLimit) {
        return;
    }
    // Cleared before the neighbours are visited; otherwise two adjoining pixels would keep calling
    // each other until the depth limit.
    b->Clear(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) {
                EraseComponent(b, x + dx, y + dy, depth + 1);
            }
        }
    }
}

// The box's ink density in percent, without ink that merely reaches in from beyond the box; -1 when the
// buffer could not be had.
int32_t Density(const PageView& page, const CharBoxRecord& box) {
    const int32_t left = std::max(0, box.left), right = std::min<int32_t>(page.width, box.right);
    const int32_t top = std::max<int32_t>(0, box.top), bottom = std::min<int32_t>(page.height, box.bottom);
    if (right <= left || bottom <= top) {
        return 0;
    }
    // The copy takes in one extra row or column on each side where the page goes on. Ink there
    // belongs to something outside the box, and erasing from it also removes whatever it touches
    // inside. On a side that lies at the page's edge there is no such margin, and ink touching
    // that side is kept.
    const bool padLeft = left > 0, padRight = right < page.width;
    const bool padTop = top > 0, padBottom = bottom < page.height;
    const int32_t x0 = left - (padLeft ? 1 : 0), y0 = top - (padTop ? 1 : 0);
    BitBuffer b;
    b.width = right - left + (padLeft ? 1 : 0) + (padRight ? 1 : 0);
    b.height = bottom - top + (padTop ? 1 : 0) + (padBottom ? 1 : 0);
    b.rowWords = (b.width + 31) / 32;
    try {
        b.words.assign(size_t(b.rowWords) * size_t(b.height), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) {
            if (page.Ink(x0 + x, y0 + y)) {
                b.Set(x, y);
            }
        }
    }
    if (padLeft) {
        for (int32_t y = 0; y < b.height; ++y)
            EraseComponent(&b, 0, y, 0);
    }
    if (padRight) {
        for (int32_t y = 0; y < b.height; ++y)
            EraseComponent(&b, b.width - 1, y, 0);
    }
    if (padTop) {
        for (int32_t x = 0; x < b.width; ++x)
            EraseComponent(&b, x, 0, 0);
    }
    if (padBottom) {
        for (int32_t x = 0; x < b.width; ++x)
            EraseComponent(&b, x, b.height - 1, 0);
    }
    int64_t ink = 0;
    // Whole words can be counted because the bits past the width in each row were never set.
    for (uint32_t w : b.words) {
        ink += std::popcount(w);
    }
    // The area includes the margin, which lowers the figure: a box of 20 by 30 inside the page is
    // measured as 22 by 32, so 200 ink pixels give 28 percent and not 33.
    return int32_t(ink * 100 / (int64_t(b.width) * b.height));
}

// At 300 dpi a dot is at most 15 pixels each way. Since the density counts the margin, a solid 3
// by 3 dot inside the page has 36 percent and passes, while a solid 2 by 2 one has 25 and does
// not. Boxes whose density could not be measured carry 0 and never pass.
bool DotLike(const CharBoxRecord& q, int32_t dpi) {
    return q.density > 29 && q.Width() <= dpi / 20 && q.Height() <= dpi / 20;
}

bool SimilarDot(const CharBoxRecord& q, const CharBoxRecord& s) {
    // The box s must have a width and height above zero, which RemoveDottedRows checks. For a seed
    // 6 pixels wide, widths from 5 to 9 are accepted; 4 gives 0.667 and just fails.
    const double w = double(q.Width()) / s.Width(), h = double(q.Height()) / s.Height();
    return w >= 0.67 && w <= 1.5 && h >= 0.67 && h <= 1.5;
}

// Chains dots from s in one direction; appends the chained indices.
void ChainDots(const CharBoxRecord* boxes, int32_t count, int32_t s, bool leftwards, int32_t dpi,
               std::vector<int32_t>* chain) {
    int32_t end = s;
    int32_t chained = 0;
    while (chained < kMaxDotChain) {
        int32_t best = -1, bestGap = 0;
        for (int32_t i = 0; i < count; ++i) {
            const CharBoxRecord& q = boxes[i];
            // Size is compared with the seed and not with the last dot, so the sizes cannot drift
            // along the chain.
            if (i == s || !DotLike(q, dpi) || !SimilarDot(q, boxes[s])) {
                continue;
            }
            // Each new dot must reach strictly further than the present end, so no box is chained
            // twice in one direction and the loop ends.
            if (leftwards ? q.left >= boxes[end].left : q.right <= boxes[end].right) {
                continue;
            }
            // Height is compared with the last dot, so a slightly slanting row can still be
            // followed: at 300 dpi each step may shift by 10 pixels.
            if (std::abs(q.CentreY() - boxes[end].CentreY()) > dpi / 30) {
                continue;
            }
            const int32_t gap = leftwards ? boxes[end].left - q.right : q.left - boxes[end].right;
            if (best < 0 || gap < bestGap) {
                best = i;
                bestGap = gap;
            }
        }
        if (best < 0 || bestGap >= dpi / 5) {
            return;
        }
        chain->push_back(best);
        ++chained;
        end = best;
    }
}

}  // namespace

void TextPass_PostProgress() {
    (TextPassServices.postProgress != nullptr ? TextPassServices.postProgress : Recog_PostProgress)(-1);
}

// The poll answers 0 when the user has cancelled, hence the comparison.
bool TextPass_Cancelled() {
    return (TextPassServices.pollUserCancel != nullptr ? TextPassServices.pollUserCancel
                                                       : PollUserCancel)(1) == 0;
}

void CharBoxList_Free() {
    Mem_Free(&CharBoxList.block);
    CharBoxList.count = 0;
}

int32_t Stave_TopExtent(const StaveRecord& stave) {
    return std::min({int32_t(stave.topY), int32_t(stave.middleY), int32_t(stave.rightY)});
}

// Adds the furthest drop of the top line, at its middle or right end, to the bottom line. With
// topY 100, middleY 104, rightY 110 and bottomY 180 the result is 190; a stave rising to the right
// keeps its bottomY.
int32_t Stave_BottomExtent(const StaveRecord& stave) {
    return stave.bottomY + std::max({0, stave.middleY - stave.topY, stave.rightY - stave.topY});
}

// A quarter of the height, rounded: one line space on a five-line stave. Findchars adds it to the
// top extent, so a region reaches that far into the stave below it.
int32_t Stave_QuarterMargin(const StaveRecord& stave) {
    if (stave.lines == 4 || stave.lines == 6) {
        return 0;
    }
    return int32_t((stave.bottomY - stave.topY) * 0.25 + 0.5);
}

bool Findchars_ScanRegion(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t left, int32_t top,
                          int32_t right, int32_t bottom) {
    // With no block or a full one there is nothing to collect, which counts as success; false is
    // kept for a cancelled trace.
    if (CharBoxList.block == nullptr || CharBoxList.count > kMaxCharBoxes - 1) {
        return true;
    }
    const PageView page = ViewOf(pixels, rowWordsMinus1, -1);
    const int32_t edge = page.dpi / 50;
    InkTraceParamsRecord& p = InkTraceParams;
    // The record is global, so it is reset whole to leave nothing from the previous region.
    p = InkTraceParamsRecord();
    p.left = std::max(left, edge);
    p.top = std::max(top, edge);
    p.right = std::min(right, page.width - edge);
    p.bottom = std::min(bottom, page.height - edge);
    p.stepLimit = 3 * (g_finder.maxWidth + g_finder.maxHeight);
    p.minWidth = 0;
    p.minHeight = 0;
    p.maxWidth = g_finder.maxWidth;
    p.maxHeight = g_finder.maxHeight;
    p.found = static_cast<InkObjectBox*>(CharBoxList.block);
    // The tracer starts from the boxes already found, so regions add up instead of overwriting
    // each other.
    p.foundCount = CharBoxList.count;
    p.foundCapacity = kMaxCharBoxes;
    p.stepTable = OutlineStepTable;
    p.imageWidth = page.width;
    p.imageHeight = page.height;
    // The tracer steps one row past the region's bottom: never past the page's last row.
    p.bottom = std::min(p.bottom, page.height - 1);
    // Clamping to the page can leave nothing, for instance above a stave at the very top; the
    // trace is then skipped.
    if (p.right > p.left && p.bottom > p.top) {
        InkObjects_Trace(nullptr, DirectionClassTable, rowWordsMinus1 + 1, pixels);
    }
    CharBoxList.count = p.foundCount;
    return p.cancelled == 0;
}

bool Findchars(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t heightMinus1, const StaveRecord* staves,
               const int32_t* staveCount) {
    if (ReadingSettings.readText == 0) {
        return true;
    }
    CharBoxList_Free();
    if (AllocOrReport(&CharBoxList.block, kCharBoxBlockBytes, "ER_memrdtx", 0) == 0) {
        // Without memory for the boxes, text reading is switched off and the caller goes on as if
        // all were well; false is returned only for a cancel.
        ReadingSettings.readText = 0;
        return true;
    }
    InitRunScanTable();
    CharBoxList.count = 0;
    const int32_t count = *staveCount;
    const PageView page = ViewOf(pixels, rowWordsMinus1, heightMinus1 + 1);
    if (count <= 0 || page.width <= 0 || page.height <= 0) {
        return true;
    }
    const int32_t dpi = page.dpi, edge = dpi / 50;
    g_finder.maxWidth = dpi * 4 / 3;
    g_finder.maxHeight = dpi / 3;

    int32_t xmin = staves[0].leftX, xmax = staves[0].rightX;
    for (int32_t i = 1; i < count; ++i) {
        xmin = std::min<int32_t>(xmin, staves[i].leftX);
        xmax = std::max<int32_t>(xmax, staves[i].rightX);
    }
    xmin -= dpi / 4;
    xmax += dpi / 4;

    int32_t leftBorder = 1;
    if (xmin > 1 && page.height >= 4) {
        // Goes outwards from the staves one byte at a time, so the dark column nearest the music
        // sets the border. A hit at x = 100 puts it at 108, past the inked byte.
        for (int32_t x = xmin;; x -= 8) {
            if (InkedRowsPercent(page, x, [](uint8_t b) { return b != 0; }) > kEdgeRowsPercent) {
                leftBorder = x + 8;
                break;
            }
            if (x <= 9) {
                break;
            }
        }
    }
    int32_t rightBorder = page.width - 2;
    if (xmax < page.width - 2 && page.height >= 4) {
        for (int32_t x = std::max(xmax, 0); x < page.width - 2; x += 8) {
            if (InkedRowsPercent(page, x, [](uint8_t b) { return std::popcount(b) > 6; }) >
                kEdgeRowsPercent) {
                rightBorder = x - 8;
                break;
            }
        }
    }
    const StaveRecord& first = staves[0];
    const StaveRecord& last = staves[count - 1];
    int32_t topBorder = 1;
    const int32_t y0 = std::min(Stave_TopExtent(first) + Stave_QuarterMargin(first) - edge, page.height - 1);
    for (int32_t y = y0; y >= 2; --y) {
        if (DarkRow(page, y)) {
            topBorder = y;
            break;
        }
    }
    if (!Findchars_ScanRegion(pixels, rowWordsMinus1, leftBorder, topBorder, rightBorder,
                              Stave_TopExtent(first) + Stave_QuarterMargin(first))) {
        return false;
    }

    g_finder.maxWidth = dpi;
    g_finder.maxHeight = dpi / 4;
    // With one stave the loop below does not run; with more, j meets count / 2 exactly once.
    // Either way progress is posted once here.
    if (count == 1) {
        TextPass_PostProgress();
    }
    for (int32_t j = 1; j < count; ++j) {
        const StaveRecord& a = staves[j - 1];
        const StaveRecord& b = staves[j];
        if (j == count / 2) {
            TextPass_PostProgress();
        }
        if (!Findchars_ScanRegion(pixels, rowWordsMinus1, std::min(a.leftX, b.leftX) + edge,
                                  Stave_BottomExtent(a), std::max(a.rightX, b.rightX) - edge,
                                  Stave_TopExtent(b) + Stave_QuarterMargin(b))) {
            return false;
        }
    }

    int32_t bottomBorder = page.height - 1;
    const int32_t yb = std::max(Stave_BottomExtent(last) + edge, 0);
    if (yb < page.height - 1 && page.width >= 3) {
        for (int32_t y = yb; y < page.height - 1; ++y) {
            if (DarkRow(page, y)) {
                bottomBorder = y;
                break;
            }
        }
    }
    if (!Findchars_ScanRegion(pixels, rowWordsMinus1, leftBorder, Stave_BottomExtent(last), rightBorder,
                              bottomBorder)) {
        return false;
    }

    // Left of each system: a run of staves with one system number.
    int32_t systemFirst = 0;
    // Runs one step past the last stave so that the final system is scanned too.
    for (int32_t i = 1; i <= count; ++i) {
        if (i < count && staves[i].system == staves[systemFirst].system) {
            continue;
        }
        const int32_t systemLast = i - 1;
        int32_t smallestLeft = staves[systemFirst].leftX;
        for (int32_t k = systemFirst; k <= systemLast; ++k) {
            smallestLeft = std::min<int32_t>(smallestLeft, staves[k].leftX);
        }
        int32_t top, bottom = Stave_BottomExtent(staves[systemLast]) + edge;
        if (systemFirst == 0) {
            // Above the first system the strip starts a tenth of an inch higher: at 300 dpi a top
            // extent of 200 gives 170, less the edge of 6, so 164. If that system is a single
            // stave, its bottom is lowered likewise.
            const int32_t raised = Stave_TopExtent(staves[0]) - dpi / 10;
            top = (raised > 0 ? raised : 1) - edge;
            if (systemLast == 0) {
                bottom = std::min(page.height - 2, Stave_BottomExtent(staves[0]) + dpi / 10) + edge;
            }
        } else {
            top = Stave_TopExtent(staves[systemFirst]) - edge;
        }
        if (!Findchars_ScanRegion(pixels, rowWordsMinus1, leftBorder + edge, top, smallestLeft - edge,
                                  bottom)) {
            return false;
        }
        systemFirst = i;
    }
    TextPass_PostProgress();
    return true;
}

void FilterCharBoxes(const uint8_t* pixels, int32_t rowWordsMinus1, CharBoxRecord* boxes, int32_t* count) {
    const PageView page = ViewOf(pixels, rowWordsMinus1, -1);
    int32_t kept = 0;
    for (int32_t i = 0; i < *count; ++i) {
        CharBoxRecord box = boxes[i];
        const int32_t density = Density(page, box);
        if (density < 0) {
            box.density = 0;  // no buffer: the box stays unfiltered
            boxes[kept++] = box;
            continue;
        }
        const int32_t w = box.Width(), h = box.Height();
        // Tall shapes need the least ink and wide ones the most: 10 by 30 needs 8 percent, 30 by
        // 10 needs 25, and 20 by 25 needs 12. An empty box has density 0 and is dropped.
        const int32_t threshold = h >= 2 * w ? 8 : (w >= 2 * h ? 25 : 12);
        if (density >= threshold) {
            box.density = uint8_t(std::min(density, 100));
            boxes[kept++] = box;
        }
    }
    *count = kept;
}

void RemoveDottedRows(CharBoxRecord* boxes, int32_t* count) {
    const int32_t dpi = RecogPageImage.resolution;
    for (int32_t s = 0; s < *count; ++s) {
        if (!DotLike(boxes[s], dpi) || boxes[s].Width() <= 0 || boxes[s].Height() <= 0) {
            continue;
        }
        std::vector<int32_t> chain;
        ChainDots(boxes, *count, s, true, dpi, &chain);
        ChainDots(boxes, *count, s, false, dpi, &chain);
        // The chain leaves out the seed, so the three dots of an ellipsis give only two entries
        // and stay.
        if (chain.size() <= 3) {
            continue;
        }
        std::vector<bool> drop(size_t(*count), false);
        for (int32_t i : chain) {
            drop[size_t(i)] = true;
        }
        // Removing boxes before s shifts it down. With s = 5 and boxes 2, 3, 7 and 8 dropped, the
        // seed moves to index 3 and the outer loop goes on at 4, which was box 6, so none is
        // skipped.
        int32_t kept = 0, newS = s;
        for (int32_t i = 0; i < *count; ++i) {
            if (drop[size_t(i)]) {
                if (i < s) {
                    --newS;
                }
                continue;
            }
            boxes[kept++] = boxes[i];
        }
        *count = kept;
        s = newS;
    }
}
