// Bounds, crop, clean-up and the border of the one-bit page. The clean-up passes look only at mixed
// bytes (neither all white nor all black), which on a music page are a small share of the whole.
#include "recognition/page_cleanup.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "foundation/memory_blocks.h"
#include "foundation/tasks/column_slices.h"
#include "recognition/page_pixels.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"

namespace {

// A row or column is content when more than this share (in percent) of its sampled pixels is ink.
constexpr int32_t kContentPercent = 5;
// The pinhole passes run when more than this share of the sampled ink has a one-pixel hole under it.
constexpr double kPinholeRatio = 0.0005;
// Repeating passes stop after this many rounds, or after a round that changed nothing.
constexpr int kMaxRounds = 5;
constexpr int32_t kBarEveryRows = 100;
constexpr int kProgressEvery = 64;
// The fewest rows a column thread takes in the searches for lone pixels and for squares to close.
constexpr int32_t kLeastRowsPerSlice = 64;

// A byte whose pixels are neither all white nor all black.
inline bool Mixed(uint8_t byte) {
    return byte != 0x00 && byte != 0xFF;
}

struct CleanUpPass {
    const PixelPlane& p;
    bool showBar;
    bool everyByte = false;
    // The page as it was before specks were removed, which tells the dots of a line (DotOfALine): taken
    // from the page as it is changed, a line's dots would go one after another from its ends.
    PixelPlane before{};

    bool B(int32_t x, int32_t y) const { return p.Bit(x, y); }
    bool RowAll(int32_t y, int32_t x0, int32_t x1, bool ink) const {
        for (int32_t x = x0; x < x1; ++x) {
            if (B(x, y) != ink) {
                return false;
            }
        }
        return true;
    }
    bool ColumnAll(int32_t x, int32_t y0, int32_t y1, bool ink) const {
        for (int32_t y = y0; y < y1; ++y) {
            if (B(x, y) != ink) {
                return false;
            }
        }
        return true;
    }
    // Whether the speck over columns [x0, x1) and rows [y0, y1) is a dot of a line along the rows: ink on
    // both sides of it within a twentieth of an inch, in its rows or the row over or under them. A thin
    // line thresholded from a light print falls apart into dots some pixels apart where it lies across
    // two rows, and a stave whose lines lose them is lost; a speck on the paper has no such neighbours.
    bool DotOfALine(int32_t x0, int32_t x1, int32_t y0, int32_t y1) const {
        const int32_t reach = std::max(2, p.resolution / 20);
        const PixelPlane& page = before.rows != nullptr ? before : p;
        const auto inked = [&](int32_t a, int32_t b) {  // columns a to b
            for (int32_t y = std::max(0, y0 - 1); y <= std::min(p.height - 1, y1); ++y) {
                for (int32_t x = std::max(0, a); x <= std::min(p.width - 1, b); ++x) {
                    if (page.Bit(x, y)) {
                        return true;
                    }
                }
            }
            return false;
        };
        return inked(x0 - 1 - reach, x0 - 2) && inked(x1 + 1, x1 + reach);
    }
    // The first byte of the row from b on, below end, that is mixed (end when there is none): eight bytes
    // at a time, since in a byte that is all white or all black each bit equals the next. A pass skips
    // unmixed bytes without changing anything, so skipping them together is the same as one by one.
    int32_t NextMixed(const uint8_t* row, int32_t b, int32_t end) const {
        if (everyByte) {
            return b;
        }
        for (; b + 8 <= end; b += 8) {
            uint64_t word;
            std::memcpy(&word, row + b, sizeof word);
            if (((word ^ (word >> 1)) & 0x7F7F7F7F7F7F7F7Full) != 0) {
                break;
            }
        }
        return b;
    }
    // The bytes whose first pixel x0 = 8b lies below the bound that a pass's loop over x0 keeps to.
    static int32_t BytesBelow(int32_t bound) { return bound > 0 ? (bound + 7) >> 3 : 0; }

    void Bar(int32_t y, int value) const {
        if (showBar && y % kBarEveryRows == 0) {
            Prep_Bar(value);
        }
    }

    // Holes under ink per sampled ink pixel, over every seventh row and every second byte.
    double PinholeRatio() const {
        if (p.height < 3 || p.width <= 16) {
            return 0;
        }
        uint32_t black = 0;
        uint32_t holes = 0;
        for (int32_t y = 1; y < p.height - 1; y += 7) {
            const uint8_t* row = p.Row(y);
            for (int32_t x0 = 8; x0 < p.width - 8; x0 += 16) {
                const uint8_t byte = row[x0 >> 3];
                if (byte == 0xFF) {
                    black += 8;
                    continue;
                }
                if (byte == 0) {
                    continue;
                }
                for (int32_t x = x0; x < x0 + 8; ++x) {
                    if (B(x, y)) {
                        ++black;
                    } else if (B(x, y - 1) && B(x - 1, y) && B(x + 1, y)) {
                        holes += B(x, y + 1);
                    }
                }
            }
        }
        return black == 0 ? 0 : double(holes) / double(black);
    }

    // A white pixel closed in on four sides (each side by its pixel or the corner after it) becomes ink.
    void FillPinholes() const {
        for (int round = 0; round < kMaxRounds; ++round) {
            bool changed = false;
            for (int32_t y = 1; y <= p.height - 2; ++y) {
                Bar(y, int32_t(int64_t(y) * 4 / p.height) + 4 * round);
                const int32_t end = BytesBelow(p.width - 8);
                for (int32_t x0 = 8; x0 < p.width - 8; x0 += 8) {
                    x0 = 8 * NextMixed(p.Row(y), x0 >> 3, end);
                    if (x0 >= p.width - 8 || !Mixed(p.Row(y)[x0 >> 3])) {
                        continue;
                    }
                    for (int32_t x = x0; x < x0 + 8; ++x) {
                        if (B(x, y)) {
                            continue;
                        }
                        if ((B(x, y - 1) || B(x - 1, y - 1)) && (B(x - 1, y) || B(x - 1, y + 1)) &&
                            (B(x, y + 1) || B(x + 1, y + 1)) && (B(x + 1, y) || B(x + 1, y - 1))) {
                            p.SetBit(x, y);
                            changed = true;
                        }
                    }
                }
            }
            if (!changed) {
                return;
            }
        }
    }

    // The pixels of byte b of row y (bit i for pixel 8b + i) that can start a square: of the pass's colour,
    // with the pixel before them and the one above them of the other. b is at least 1 and y at least 1.
    uint32_t SquareStarts(int32_t y, int32_t b, bool ink) const {
        const uint8_t* row = p.Row(y);
        const uint32_t flip = ink ? 0x00 : 0xFF;
        const uint32_t here = (row[b] ^ flip) & 0xFF;  // set where the pixel has the other colour
        const uint32_t before = ((here << 1) | (((row[b - 1] ^ flip) & 0xFF) >> 7)) & 0xFF;
        const uint32_t above = (p.Row(y - 1)[b] ^ flip) & 0xFF;
        return ~here & before & above & 0xFF;
    }

    // Looks for the squares to fill from row y and fills them, telling filled(top, bottom) of the rows of
    // each; dry, it stops at the first square and fills nothing. Answers whether there was a square.
    template <typename Filled>
    bool CloseSquaresFromRow(int32_t y, bool ink, int32_t limit, int32_t kStep, bool dry,
                             Filled filled) const {
        const bool target = !ink;  // the colour of the pixels the pass looks for
        bool any = false;
        const int32_t end = BytesBelow(p.width - 8 - limit);
        for (int32_t x0 = 8; x0 < p.width - 8 - limit; x0 += 8) {
            x0 = 8 * NextMixed(p.Row(y), x0 >> 3, end);
            if (x0 >= p.width - 8 - limit) {
                continue;
            }
            // Pixels that could start no square as the byte was found are passed over: a square
            // filled from this byte changes no pixel that decides for one after it.
            const uint32_t starts = everyByte ? 0xFF : SquareStarts(y, x0 >> 3, ink);
            for (int32_t x = x0; x < x0 + 8;) {
                const uint32_t ahead = starts >> (x - x0);
                if (ahead == 0) {
                    break;
                }
                x += std::countr_zero(ahead);
                if (!Mixed(p.Row(y)[x0 >> 3]) || B(x, y) != target) {
                    ++x;
                    continue;
                }
                // Every square tried holds (x, y), so the pixel left of it and the one above it
                // lie on the lines round it, which must be all of the other colour: where they
                // are not, no square is filled. (The every-byte pass tries them all, for tests.)
                if (!everyByte && (B(x - 1, y) != ink || B(x, y - 1) != ink)) {
                    ++x;
                    continue;
                }
                int32_t next = x + 1;
                bool done = false;
                for (int32_t k = 2; k <= limit && !done; k += kStep) {
                    for (int32_t j = 1 - k; j <= 0 && !done; ++j) {
                        const int32_t left = std::max(0, x + j);
                        const int32_t right = x + j + k;
                        if (RowAll(y - 1, left, right, ink) && RowAll(y + k, left, right, ink) &&
                            ColumnAll(x - 1, y, y + k, ink) && ColumnAll(x + k, y, y + k, ink) &&
                            (ink || dry || !DotOfALine(x, x + k, y, y + k))) {
                            if (dry) {
                                return true;
                            }
                            for (int32_t yy = y; yy < y + k; ++yy) {
                                for (int32_t xx = left; xx < right; ++xx) {
                                    ink ? p.SetBit(xx, yy) : p.ClearBit(xx, yy);
                                }
                            }
                            any = true;
                            filled(y, y + k);
                            done = true;
                            next = x + j + k + 1;
                        }
                    }
                }
                x = next;
            }
        }
        return any;
    }

    // Squares of side k (2 up to limit) are filled with ink (or cleared) when the lines round them are all
    // of the other colour: small holes in ink are closed, small specks on paper removed.
    //
    // What a row decides depends on the rows from the one above it to limit rows below it, and a row
    // whose rows round it are as they were when it filled nothing fills nothing again. So the first round
    // looks only at the rows that would fill a square on the page as it came, found beforehand on the
    // column threads with the page only read, and at the rows near a square it fills; a later round only
    // at the rows near a square filled since the row was last looked at. (The every-byte pass, for tests,
    // looks at every row every round.)
    void CloseSquares(bool ink, int32_t limit, int32_t kStep, int barBase, int barScale) const {
        const int32_t firstRow = 1;
        const int32_t rowEnd = p.height - limit - 1;
        std::vector<uint8_t> lookNow(size_t(std::max(p.height, 0)), 1);
        std::vector<uint8_t> lookNext(lookNow.size(), 0);
        if (!everyByte && rowEnd > firstRow) {
            ColumnSlices_Run(rowEnd - firstRow, kLeastRowsPerSlice, [&](int, int32_t begin, int32_t end) {
                for (int32_t y = firstRow + begin; y < firstRow + end; ++y) {
                    const bool fills =
                        CloseSquaresFromRow(y, ink, limit, kStep, true, [](int32_t, int32_t) {});
                    lookNow[size_t(y)] = fills ? 1 : 0;
                }
            });
        }
        // A square filled over rows [top, bottom) can change what rows limit above it to one below decide.
        const auto filled = [&](int32_t top, int32_t bottom) {
            const int32_t from = std::max(0, top - limit - 1);
            const int32_t to = std::min(p.height - 1, bottom + 1);
            for (int32_t row = from; row <= to; ++row) {
                lookNow[size_t(row)] = 1;
                lookNext[size_t(row)] = 1;
            }
        };
        for (int round = 0; round < kMaxRounds; ++round) {
            bool changed = false;
            for (int32_t y = firstRow; y < rowEnd; ++y) {
                Bar(y, int32_t(int64_t(y) * barScale / p.height) + barBase + barScale * round);
                if (!everyByte && lookNow[size_t(y)] == 0) {
                    continue;
                }
                changed = CloseSquaresFromRow(y, ink, limit, kStep, false, filled) || changed;
            }
            if (!changed) {
                return;
            }
            lookNow.swap(lookNext);
            std::fill(lookNext.begin(), lookNext.end(), 0);
        }
    }

    // The pixels of byte b of row y (bit i for pixel 8b + i) that are ink with white all round; b has a
    // byte on either side and y a row above and below.
    uint32_t LonePixels(int32_t y, int32_t b) const {
        const auto spread = [b](const uint8_t* row) {
            const uint32_t c = row[b];
            return (c | (c << 1) | (c >> 1) | (uint32_t(row[b - 1]) >> 7) | (uint32_t(row[b + 1]) << 7)) &
                   0xFF;
        };
        const uint8_t* row = p.Row(y);
        const uint32_t here = row[b];
        const uint32_t beside =
            ((here << 1) | (here >> 1) | (uint32_t(row[b - 1]) >> 7) | (uint32_t(row[b + 1]) << 7)) & 0xFF;
        return here & ~beside & ~spread(p.Row(y - 1)) & ~spread(p.Row(y + 1)) & 0xFF;
    }

    // The lone pixels of row y (ink with white all round), as (byte, bits) pairs passed to found.
    template <typename Found>
    void LoneInRow(int32_t y, Found found) const {
        const int32_t end = BytesBelow(p.width - 8);
        for (int32_t x0 = 8; x0 < p.width - 8; x0 += 8) {
            x0 = 8 * NextMixed(p.Row(y), x0 >> 3, end);
            if (x0 >= p.width - 8 || !Mixed(p.Row(y)[x0 >> 3])) {
                continue;
            }
            // (The every-byte pass tries every pixel, for tests.)
            uint32_t bits = 0;
            for (uint32_t lone = everyByte ? 0xFF : LonePixels(y, x0 >> 3); lone != 0; lone &= lone - 1) {
                const int32_t x = x0 + std::countr_zero(lone);
                if (B(x, y) && !B(x - 1, y - 1) && !B(x, y - 1) && !B(x + 1, y - 1) && !B(x - 1, y) &&
                    !B(x + 1, y) && !B(x - 1, y + 1) && !B(x, y + 1) && !B(x + 1, y + 1) &&
                    !DotOfALine(x, x + 1, y, y + 1)) {
                    bits |= 1u << (x - x0);
                }
            }
            if (bits != 0) {
                found(x0 >> 3, uint8_t(bits));
            }
        }
    }

    // An ink pixel with white all round becomes white, unless it is a dot of a line (DotOfALine). The
    // lone pixels of the page as it was are found first, on the column threads, rows a slice each (the
    // every-byte pass, for tests, on this one), and cleared once all are found.
    void RemoveIsolated() const {
        const int32_t rows = p.height - 2;  // rows 1 to height - 2
        for (int32_t y = 1; y <= rows; ++y) {
            Bar(y, int32_t(int64_t(y) * 10 / p.height) + 60);
        }
        struct Lone {
            int32_t y;
            int32_t b;
            uint8_t bits;
        };
        std::vector<std::vector<Lone>> found(static_cast<size_t>(kColumnThreadsMost));
        const auto findIn = [&](int slice, int32_t begin, int32_t end) {
            std::vector<Lone>& mine = found[size_t(slice)];
            for (int32_t y = 1 + begin; y < 1 + end; ++y) {
                LoneInRow(y, [&](int32_t b, uint8_t bits) { mine.push_back(Lone{y, b, bits}); });
            }
        };
        if (everyByte) {
            findIn(0, 0, std::max(0, rows));
        } else {
            ColumnSlices_Run(std::max(0, rows), kLeastRowsPerSlice, findIn);
        }
        for (const std::vector<Lone>& slice : found) {
            for (const Lone& lone : slice) {
                p.Row(lone.y)[lone.b] &= uint8_t(~lone.bits);
            }
        }
    }
};

void CleanPlane(const PixelPlane& p, bool showBar, bool everyByte = false) {
    const int32_t dpi = p.resolution;
    if (dpi < 100 || p.bits != 1) {
        return;
    }
    CleanUpPass pass{p, showBar, everyByte};
    const double ratio = pass.PinholeRatio();
    const bool handwritten = ReadingSettings.readHandwrittenMusic != 0;
    if (!handwritten && ratio > kPinholeRatio) {
        pass.FillPinholes();
    }
    if (!handwritten && RecogState.pageIsHandwritten == 0 && ratio > kPinholeRatio && dpi >= 200) {
        pass.CloseSquares(true, dpi / 100, std::max(1, dpi / 200), 24, 6);
    }
    if (dpi >= 150) {
        std::vector<uint8_t> rows(p.rows, p.rows + int64_t(p.stride) * p.height);
        pass.before = p;
        pass.before.rows = rows.data();
        pass.RemoveIsolated();
        if (dpi >= 300) {
            pass.CloseSquares(false, dpi / 150, std::max(1, dpi / 300), 70, 5);
        }
    }
}

// Share of ink in percent of row y (pixels x = 0, 8, 16, ...) or of column x (rows y = 0, 8, ...).
int32_t RowShare(const PixelPlane& p, int32_t y) {
    int32_t set = 0;
    const uint8_t* row = p.Row(y);
    for (int32_t x = 0; x < p.width; x += 8) {
        set += row[x >> 3] & 1;
    }
    return set * 100 / (p.width / 8);
}

int32_t ColumnShare(const PixelPlane& p, int32_t x) {
    int32_t set = 0;
    for (int32_t y = 0; y < p.height; y += 8) {
        set += p.Bit(x, y);
    }
    return set * 100 / (p.height / 8);
}

// Dark at (x, y) as the dotted-line probes see it: a set bit, or (at 256 levels) a value below threshold.
bool ProbeDark(const PixelPlane& p, int32_t x, int32_t y, int threshold) {
    return p.Dark(x, y, threshold);
}

// The dotted-line test along a row (across = false) or a column, in the plane's own coordinates.
bool IsDotted(const PixelPlane& p, int32_t x, int32_t y, int threshold, bool alongColumn) {
    const int32_t dpi = std::max(0, p.resolution);
    const double f = dpi / 100.0;
    const int32_t q = dpi / 200;
    const int32_t length = alongColumn ? p.height : p.width;
    const int32_t across = alongColumn ? p.width : p.height;
    const int32_t at = alongColumn ? x : y;  // the line's position across
    const int32_t from = alongColumn ? y : x;
    auto dark = [&](int32_t along, int32_t cross) {
        return alongColumn ? ProbeDark(p, cross, along, threshold) : ProbeDark(p, along, cross, threshold);
    };
    if (!(f <= at && at < across - f)) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        const double t = from + 2 * f * i;
        const int32_t u = int32_t(t + 0.5);
        if (u < q || u >= length - q) {
            return false;
        }
        if (!dark(u - q, at) && !dark(u, at) && !dark(u + q, at)) {
            return false;
        }
        const int32_t v = int32_t(t + f + 0.5);
        if (v < q || v >= length - q) {
            return false;
        }
        for (int32_t r = int32_t(at - f); r < at + f; ++r) {
            if (dark(v - q, r) && dark(v, r) && dark(v + q, r)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

void Pixels_CleanUp(const PixelPlane& plane, bool everyByte) {
    CleanPlane(plane, false, everyByte);
}

bool Pixels_FindBounds(const PixelPlane& p, LongRect* rect) {
    *rect = LongRect{-1, -1, -1, -1};
    Prep_ShowStep("MGS_fndbound");
    if (p.rows == nullptr || p.bits != 1 || p.width < 8 || p.height < 8) {
        return false;
    }
    const int32_t half = std::max(0, p.resolution) / 2;
    auto rowIsContent = [&](int32_t y) { return RowShare(p, y) > kContentPercent; };
    auto columnIsContent = [&](int32_t x) { return ColumnShare(p, x) > kContentPercent; };

    int32_t y = half;
    while (y < p.height - 1 && !rowIsContent(y)) {
        ++y;
    }
    if (y >= p.height - 1) {
        return false;
    }
    rect->top = y;
    Prep_Bar(25);
    y = std::min(p.height - 1, p.height - half);
    while (y > 0 && !rowIsContent(y)) {
        --y;
    }
    if (y <= 0) {
        return false;
    }
    rect->bottom = y;
    Prep_Bar(50);
    int32_t x = half;
    while (x < p.width - 1 && !columnIsContent(x)) {
        ++x;
    }
    if (x >= p.width - 1) {
        return false;
    }
    rect->left = x;
    Prep_Bar(75);
    x = std::min(p.width - 1, p.width - half);
    while (x > 0 && !columnIsContent(x)) {
        --x;
    }
    if (x <= 0) {
        return false;
    }
    rect->right = x;
    rect->left = std::max(0, rect->left - half);
    rect->right = std::min(p.width - 1, rect->right + half);
    rect->top = std::max(0, rect->top - half);
    rect->bottom = std::min(p.height - 1, rect->bottom + half);
    return true;
}

void Pixels_ClearBorder(const PixelPlane& p) {
    if (p.rows == nullptr || p.bits != 1) {
        return;
    }
    for (int32_t y : {0, 1, p.height - 2, p.height - 1}) {
        if (y >= 0 && y < p.height) {
            std::memset(p.Row(y), 0, size_t(p.stride));
        }
    }
    const int32_t from = std::max(0, p.width - 2);
    for (int32_t y = 0; y < p.height; ++y) {
        uint8_t* row = p.Row(y);
        row[0] &= 0xFC;
        // Everything from pixel width - 2 to the end of the row, padding included.
        row[from >> 3] &= uint8_t((1u << (from & 7)) - 1);
        std::memset(row + (from >> 3) + 1, 0, size_t(p.stride - (from >> 3) - 1));
    }
}

bool Image_FindBounds(LongRect* rect) {
    PixelPlane p;
    Plane_OfPage(ShownPageImage, &p);
    return Pixels_FindBounds(p, rect);
}

bool Image_Crop(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    PageImageHolder& holder = ShownPageImage;
    PixelPlane old;
    if (!Plane_OfPage(holder, &old) || old.bits != 1) {
        return false;
    }
    right = std::min(right, old.width - 1);
    left = std::max(left, 0);
    if (right < left + 3) {
        return false;
    }
    bottom = std::min(bottom, old.height - 1);
    top = std::max(top, 0);
    if (bottom < top + 3) {
        return false;
    }
    const int32_t newWidth = right - left;
    const int32_t newHeight = bottom - top;
    void* page = nullptr;
    const int64_t bytes = (int64_t(newHeight) + 5) * (int64_t(newWidth) / 8 + 9);
    if (!Area_Create(&page, bytes + 1280, bytes + 256, "ER_mempi", holder.spriteName, newWidth, newHeight,
                     kSpriteMode1Bit)) {
        return false;
    }
    void* grey = nullptr;
    PixelPlane oldGrey;
    if (Plane_OfGreyCopy(holder, &oldGrey)) {
        const int32_t greyWidth = (newWidth + 3) & ~3;
        const int64_t greyBytes = int64_t(greyWidth) * newHeight;
        if (Area_Create(&grey, greyBytes + 1032, greyBytes + 1032, "ER_memldim", holder.spriteName, greyWidth,
                        newHeight, kSpriteMode8Bit)) {
            Area_Fill(&grey, 0xFF);
        }
    }
    Prep_ShowStep("MGS_cropimage");
    PixelPlane cut;
    Plane_OfArea(&page, holder.resolution, &cut);
    for (int32_t m = 0; m < newHeight; ++m) {
        if (m % kProgressEvery == 0) {
            Prep_Bar(int32_t(int64_t(m) * 100 / newHeight));
        }
        uint8_t* out = cut.Row(m);
        for (int32_t i0 = 0; i0 < newWidth; i0 += 8) {
            uint8_t byte = 0;
            for (int32_t i = i0; i < std::min(newWidth, i0 + 8); ++i) {
                if (old.Bit(left + i, top + m)) {
                    byte = uint8_t(byte | (1u << (i - i0)));
                }
            }
            if (byte != 0) {
                out[i0 >> 3] = byte;
            }
        }
    }
    if (grey != nullptr) {
        PixelPlane greyCut;
        Plane_OfArea(&grey, holder.resolution, &greyCut);
        for (int32_t m = 0; m < greyCut.height && top + m < oldGrey.height; ++m) {
            for (int32_t i = 0; i < greyCut.width && left + i < oldGrey.width; ++i) {
                greyCut.Row(m)[i] = oldGrey.Row(top + m)[left + i];
            }
        }
        Area_Replace(holder.greyCopy, &grey);
    }
    Area_Replace(holder.pageSprite, &page);
    PageImageHolder_Refresh(&holder, holder.pageSprite);
    return true;
}

void Image_CropToContent() {
    LongRect rect;
    if (Image_FindBounds(&rect)) {
        Image_Crop(rect.top, rect.left, rect.bottom, rect.right);
    }
}

void Image_CleanUp(uint8_t* rows, int32_t stride) {
    if (rows == nullptr) {
        PixelPlane p;
        if (Plane_OfPage(ShownPageImage, &p)) {
            CleanPlane(p, true);
        }
        return;
    }
    CleanPlane(Plane_OfRows(rows, stride, 1), false);
}

void PageImage_ClearBorder(PageImageHolder* holder) {
    PixelPlane p;
    if (holder != nullptr && Plane_OfPage(*holder, &p)) {
        Pixels_ClearBorder(p);
    }
}

void Image_ConvertToBW(int threshold, int black, int white) {
    PageImageHolder& holder = ShownPageImage;
    PixelPlane src;
    if (!Plane_OfArea(&LoadedImage, holder.resolution, &src) || src.bits != 8) {
        return;
    }
    Mem_Free(holder.pageSprite);
    if (holder.greyCopy != nullptr) {
        Mem_Free(holder.greyCopy);
    }
    void* page = nullptr;
    const int64_t bytes = (int64_t(src.width) / 32 + 32) * 4 * src.height;
    if (!Area_Create(&page, bytes + 1280, bytes + 264, "ER_mempi", holder.spriteName, src.width, src.height,
                     kSpriteMode1Bit)) {
        return;
    }
    void* grey = nullptr;
    if (!ScanPreviewActive && holder.greyCopy != nullptr) {
        const int32_t greyWidth = (src.width + 3) / 4 * 4;
        const int64_t greyBytes = int64_t(greyWidth) * src.height;
        if (Area_Create(&grey, greyBytes + 1032, greyBytes + 1032, "ER_memldim", holder.spriteName, greyWidth,
                        src.height, kSpriteMode8Bit)) {
            Area_Fill(&grey, 0xFF);
        }
    }
    Prep_ShowStep("MGS_convbw");
    PixelPlane dst;
    Plane_OfArea(&page, holder.resolution, &dst);
    PixelPlane greyDst;
    const bool withGrey = grey != nullptr && Plane_OfArea(&grey, holder.resolution, &greyDst);
    for (int32_t y = 0; y < src.height; ++y) {
        if (y % kProgressEvery == 0) {
            Prep_Bar(int32_t(int64_t(y) * 100 / src.height));
        }
        const uint8_t* in = src.Row(y);
        for (int32_t x = 0; x < src.width; ++x) {
            if (in[x] < threshold) {
                dst.SetBit(x, y);
            }
            if (withGrey) {
                greyDst.Row(y)[x] = GreyCopyLevel(in[x], threshold, black, white);
            }
        }
    }
    Mem_Free(&LoadedImage);
    Area_Replace(holder.pageSprite, &page);
    if (grey != nullptr) {
        Area_Replace(holder.greyCopy, &grey);
    }
    PageImageHolder_Refresh(&holder, holder.pageSprite);
}

void Image_MedianFilter(void** anchor, int levels) {
    Prep_ShowStep("MGS_mednfilt");
    PixelPlane src;
    if (levels != 256 || !Plane_OfArea(anchor, ShownPageImage.resolution, &src) || src.bits != 8) {
        return;
    }
    void* filtered = nullptr;
    const int64_t bytes = ((int64_t(src.width) + 128) & ~int64_t(3)) * src.height;
    if (!Area_Create(&filtered, bytes + 1280, bytes + 1280, "ER_mempi", ShownPageImage.spriteName, src.width,
                     src.height, kSpriteMode8Bit)) {
        return;
    }
    PixelPlane dst;
    Plane_OfArea(&filtered, src.resolution, &dst);
    uint8_t window[9];
    for (int32_t y = 1; y < src.height - 1; ++y) {
        Prep_Bar(int32_t(int64_t(y) * 100 / (src.height - 1)));
        for (int32_t x = 1; x < src.width - 1; ++x) {
            int n = 0;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const uint8_t* row = src.Row(y + dy);
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    window[n++] = row[x + dx];
                }
            }
            std::nth_element(window, window + 4, window + 9);
            dst.Row(y)[x] = window[4];
        }
    }
    Area_Replace(anchor, &filtered);
}

bool Image_IsDottedRow(const uint8_t* rows, int32_t stride, int32_t x, int32_t y, int threshold, int levels) {
    const PixelPlane p = Plane_OfRows(rows, stride, BitsOfLevels(levels));
    return p.width > 0 && IsDotted(p, x, y, threshold, false);
}

bool Image_IsDottedColumn(const uint8_t* rows, int32_t stride, int32_t x, int32_t y, int threshold,
                          int levels) {
    const PixelPlane p = Plane_OfRows(rows, stride, BitsOfLevels(levels));
    return p.width > 0 && IsDotted(p, x, y, threshold, true);
}
