/*
 * Shrinks the loaded page by repeated halving. Image_ReduceLargePages views the current picture as
 * a plane, judges its resolution and hands Pixels_Halve to Image_ReplaceLoadedPicture to fill the
 * smaller picture. Pixels_Halve shares the new rows among threads, and HalveRows computes them
 * from the source, which it only reads.
 */
#include "recognition/page_reducing.h"

#include <algorithm>

#include "foundation/tasks/column_slices.h"
#include "recognition/page_enlarging.h"

namespace {

// Rows [y0, y1) of the halved picture. New pixel (x, y) stands for source columns 2x and 2x + 1 and rows
// 2y and 2y + 1, those of them the picture has.
void HalveRows(const PixelPlane& src, const PixelPlane& dst, int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
        const int32_t rows = 2 * y + 1 < src.height ? 2 : 1;
        if (src.bits == 1) {
            // Only ink is written below, so the row must start out as paper.
            std::fill_n(dst.Row(y), size_t(dst.stride), uint8_t{0});
        }
        for (int32_t x = 0; x < dst.width; ++x) {
            const int32_t columns = 2 * x + 1 < src.width ? 2 : 1;
            int sum = 0;
            for (int32_t r = 0; r < rows; ++r) {
                for (int32_t c = 0; c < columns; ++c) {
                    sum +=
                        src.bits == 1 ? int(src.Bit(2 * x + c, 2 * y + r)) : src.Level(2 * x + c, 2 * y + r);
                }
            }
            const int pixels = rows * columns;
            if (src.bits != 1) {
                // Adding half the count rounds the mean: levels summing to 10 over four pixels
                // give (10 + 2) / 4 = 3.
                dst.SetLevel(x, y, (sum + pixels / 2) / pixels);
            } else if (2 * sum >= pixels) {
                dst.SetBit(x, y);
            }
        }
    }
}

}  // namespace

void Pixels_Halve(const PixelPlane& src, const PixelPlane& dst) {
    // Rounding up keeps 2x and 2y inside the source: width 5 gives 3, and the last x reads column
    // 4 alone.
    if (src.rows == nullptr || dst.rows == nullptr || dst.width != (src.width + 1) / 2 ||
        dst.height != (src.height + 1) / 2 || dst.bits != src.bits) {
        return;
    }
    // The rows are shared among the column threads: each writes only its own.
    ColumnSlices_Run(dst.height, 64, [&](int, int32_t y0, int32_t y1) { HalveRows(src, dst, y0, y1); });
}

bool Image_ReduceLargePages(PageImageHolder& holder, bool resolutionAssumed) {
    bool halved = false;
    // Each pass looks the picture up afresh, as the last one replaced it; 2,400 dots per inch
    // takes two passes.
    for (;;) {
        PixelPlane src;
        if (holder.resolution < 1 || !Plane_OfArea(&LoadedImage, holder.resolution, &src) || src.width < 2 ||
            src.height < 2) {
            return halved;
        }
        // An assumed resolution is worked out again from the halved width.
        const int32_t resolution =
            resolutionAssumed ? Pixels_ResolutionOfA4Width(src.width) : holder.resolution;
        if (resolution <= kReduceAboveResolution) {
            return halved;
        }
        if (!Image_ReplaceLoadedPicture(holder, src, (src.width + 1) / 2, (src.height + 1) / 2,
                                        resolution / 2, Pixels_Halve)) {
            return halved;
        }
        halved = true;
    }
}
