#include "recognition/page_enlarging.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "documents/pictures/sprite_area.h"
#include "documents/pictures/sprite_support.h"
#include "foundation/memory_blocks.h"
#include "foundation/tasks/column_slices.h"
#include "shell/scan_settings.h"

namespace {

// The runs measured: a column every kColumnStep pixels, light runs up to kLongestRun pixels between dark
// runs of at most kThickestLine (a stave line; a beam or a head is thicker).
constexpr int32_t kColumnStep = 8;
constexpr int32_t kLongestRun = 64;
constexpr int32_t kThickestLine = 8;
// Fewer measured light runs than this say nothing about staves.
constexpr int64_t kFewestRuns = 200;
// The staves of a page run down it when the sampled rows cross at least this many stacks of their lines,
// and twice as many as the columns do.
constexpr int64_t kFewestStacks = 8;
// The lines of a stave down a column: thin dark runs whose thickness and light runs lie within this many
// pixels of the first one's.
constexpr int32_t kSpaceSpread = 2;
// The width of A4 paper in hundredths of an inch.
constexpr int64_t kA4WidthHundredths = 827;

// Dark: a set bit, or a level below the middle of the grey scale; where `faint` is asked, below three
// quarters of it.
bool Dark(const PixelPlane& p, int32_t x, int32_t y, bool faint) {
    const int threshold = p.bits == 4 ? (faint ? 12 : 8) : (faint ? 192 : 128);
    return p.Dark(x, y, threshold);
}

// The length counted most often (the shortest of equals).
int32_t Commonest(const std::array<int64_t, kLongestRun + 1>& counts) {
    int32_t best = 1;
    for (int32_t n = 1; n <= kLongestRun; ++n) {
        if (counts[size_t(n)] > counts[size_t(best)]) {
            best = n;
        }
    }
    return best;
}

// Rows [y0, y1) of the doubled picture.
void DoubleRows(const PixelPlane& src, const PixelPlane& dst, int32_t y0, int32_t y1) {
    if (src.bits == 1) {
        for (int32_t y = y0; y < y1; ++y) {
            const uint8_t* in = src.Row(y / 2);
            uint8_t* out = dst.Row(y);
            std::memset(out, 0, size_t(dst.stride));
            for (int32_t x = 0; x < src.width; ++x) {
                if ((in[x >> 3] >> (x & 7)) & 1) {
                    out[(2 * x) >> 3] |= uint8_t(3u << ((2 * x) & 7));
                }
            }
        }
        return;
    }
    // Each new pixel lies a quarter of a source pixel from the nearest one, three quarters from the next:
    // it takes their levels in that proportion, across and down.
    const auto weighted = [](int near, int far) { return (3 * near + far + 2) / 4; };
    for (int32_t y = y0; y < y1; ++y) {
        const int32_t sy = y / 2;
        const int32_t ny = std::clamp(y % 2 == 0 ? sy - 1 : sy + 1, 0, src.height - 1);
        for (int32_t x = 0; x < dst.width; ++x) {
            const int32_t sx = x / 2;
            const int32_t nx = std::clamp(x % 2 == 0 ? sx - 1 : sx + 1, 0, src.width - 1);
            const int top = weighted(src.Level(sx, sy), src.Level(nx, sy));
            const int bottom = weighted(src.Level(sx, ny), src.Level(nx, ny));
            dst.SetLevel(x, y, weighted(top, bottom));
        }
    }
}

// Each run down a sampled column (every kColumnStep pixels, clear of the page's outer tenths), dark or
// not and its length, handed to look(runs) a column at a time; alongRows walks the rows so, for a page
// that lies on its side. False when the picture cannot be measured.
template <typename Look>
bool WalkRuns(const PixelPlane& p, bool faint, bool alongRows, Look&& look) {
    if (p.rows == nullptr || p.width < 1 || p.height < 1 || (p.bits != 1 && p.bits != 4 && p.bits != 8)) {
        return false;
    }
    const int32_t lines = alongRows ? p.height : p.width;
    const int32_t length = alongRows ? p.width : p.height;
    std::vector<std::pair<bool, int32_t>> runs;
    for (int32_t k = lines / 10; k < lines - lines / 10; k += kColumnStep) {
        runs.clear();
        for (int32_t u = 0; u < length; ++u) {
            const bool d = alongRows ? Dark(p, u, k, faint) : Dark(p, k, u, faint);
            if (runs.empty() || runs.back().first != d) {
                runs.emplace_back(d, 0);
            }
            ++runs.back().second;
        }
        look(runs);
    }
    return true;
}

bool ThinDark(const std::pair<bool, int32_t>& run) {
    return run.first && run.second <= kThickestLine;
}

}  // namespace

int32_t Pixels_ResolutionOfA4Width(int32_t width) {
    return int32_t((int64_t(width) * 100 + kA4WidthHundredths / 2) / kA4WidthHundredths);
}

int32_t Pixels_StaveSpace(const PixelPlane& p, bool alongRows) {
    std::array<int64_t, kLongestRun + 1> light{}, dark{};
    int64_t measured = 0;
    const bool walked = WalkRuns(p, false, alongRows, [&](const std::vector<std::pair<bool, int32_t>>& runs) {
        const auto thin = [&](size_t k) { return ThinDark(runs[k]); };
        for (size_t k = 0; k < runs.size(); ++k) {
            if (thin(k)) {
                dark[size_t(runs[k].second)] += 1;
            }
            if (k > 0 && k + 1 < runs.size() && !runs[k].first && runs[k].second <= kLongestRun &&
                thin(k - 1) && thin(k + 1)) {
                light[size_t(runs[k].second)] += 1;
                ++measured;
            }
        }
    });
    if (!walked || measured < kFewestRuns) {
        return 0;
    }
    return Commonest(light) + Commonest(dark);
}

namespace {

struct StaveStacks {
    int64_t five = 0, six = 0;
};

// The stacks of five and of six thin dark runs that the sampled columns (or rows) cross.
StaveStacks CountStaveStacks(const PixelPlane& p, bool alongRows) {
    StaveStacks stacks;
    // Faint lines count: at a low resolution one line of a stave is often only half as dark as the next.
    WalkRuns(p, true, alongRows, [&](const std::vector<std::pair<bool, int32_t>>& runs) {
        // A stack: thin dark runs as thick as the first within kSpaceSpread, each pair apart by a light run
        // within kSpaceSpread of the first one (a beam under a stave is thicker than its lines).
        for (size_t k = 0; k < runs.size();) {
            if (!ThinDark(runs[k])) {
                ++k;
                continue;
            }
            int32_t lines = 1, space = 0;
            size_t end = k;
            while (end + 2 < runs.size() && ThinDark(runs[end + 2]) &&
                   std::abs(runs[end + 2].second - runs[k].second) <= kSpaceSpread &&
                   runs[end + 1].second <= kLongestRun &&
                   (space == 0 || std::abs(runs[end + 1].second - space) <= kSpaceSpread)) {
                space = space == 0 ? runs[end + 1].second : space;
                ++lines;
                end += 2;
            }
            stacks.five += lines == 5 ? 1 : 0;
            stacks.six += lines == 6 ? 1 : 0;
            k = end + 1;
        }
    });
    return stacks;
}

}  // namespace

int32_t Pixels_StaveLines(const PixelPlane& p, bool alongRows) {
    const StaveStacks stacks = CountStaveStacks(p, alongRows);
    return stacks.six > stacks.five ? 6 : stacks.five > 0 ? 5 : 0;
}

bool Pixels_StavesRunDown(const PixelPlane& p) {
    const StaveStacks alongRows = CountStaveStacks(p, true), downColumns = CountStaveStacks(p, false);
    const int64_t across = alongRows.five + alongRows.six, down = downColumns.five + downColumns.six;
    return across >= kFewestStacks && across > 2 * down;
}

void Pixels_Double(const PixelPlane& src, const PixelPlane& dst) {
    if (src.rows == nullptr || dst.rows == nullptr || dst.width != 2 * src.width ||
        dst.height != 2 * src.height || dst.bits != src.bits) {
        return;
    }
    // The rows are shared among the column threads: each writes only its own.
    ColumnSlices_Run(dst.height, 64, [&](int, int32_t y0, int32_t y1) { DoubleRows(src, dst, y0, y1); });
}

bool Image_EnlargeSmallStaves(PageImageHolder& holder, bool resolutionAssumed) {
    PixelPlane src;
    if (holder.resolution < 1 || !Plane_OfArea(&LoadedImage, holder.resolution, &src) ||
        src.width > kEnlargedSideLimit / 2 || src.height > kEnlargedSideLimit / 2) {
        return false;
    }
    // A page of a high resolution either way up is left before it is measured.
    const int32_t lowest =
        resolutionAssumed ? Pixels_ResolutionOfA4Width(std::min(src.width, src.height)) : holder.resolution;
    if (lowest >= kEnlargeBelowResolution) {
        return false;
    }
    // A page that lies on its side is turned upright only as it is prepared: its stave lines run down its
    // columns, their spaces are measured along its rows, and an assumed resolution comes from its height,
    // the width of the page upright.
    const bool onSide = Pixels_StavesRunDown(src);
    const int32_t resolution =
        resolutionAssumed ? Pixels_ResolutionOfA4Width(onSide ? src.height : src.width) : holder.resolution;
    if (resolution < 1 || resolution >= kEnlargeBelowResolution) {
        return false;
    }
    // Tablature's lines are counted only where a stave's space would leave the page as it is.
    const int32_t space = Pixels_StaveSpace(src, onSide);
    if (space == 0 || (space >= kEnlargeBelowSpace &&
                       (space >= kEnlargeBelowTablatureSpace || Pixels_StaveLines(src, onSide) != 6))) {
        return false;
    }
    return Image_ReplaceLoadedPicture(holder, src, 2 * src.width, 2 * src.height, 2 * resolution,
                                      Pixels_Double);
}

bool Image_ReplaceLoadedPicture(PageImageHolder& holder, const PixelPlane& src, int32_t width, int32_t height,
                                int32_t resolution, void (*draw)(const PixelPlane&, const PixelPlane&)) {
    const int64_t bytes = Sprite_BytesPerRow(src.bits, width) * height;
    void* picture = nullptr;
    // Without the memory the page is read at its own size: nothing to report.
    if (!Area_Create(&picture, bytes + 1280, bytes + 1280, nullptr, holder.spriteName, width, height,
                     Sprite_ModeOfBits(src.bits))) {
        return false;
    }
    PixelPlane dst;
    if (!Plane_OfArea(&picture, resolution, &dst)) {
        Mem_Free(&picture);
        return false;
    }
    draw(src, dst);
    Area_Replace(&LoadedImage, &picture);
    holder.resolution = resolution;
    ScanSettings.resolution = holder.resolution;
    PageImageHolder_Refresh(&holder, &LoadedImage);
    return true;
}
