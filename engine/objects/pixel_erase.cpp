// The walks over an erase outline. Every walk clips its spans to the page the same way, triangles and
// runs alike, so that measuring and cutting out never reach outside the page image.
#include "engine/objects/pixel_erase.h"

#include <algorithm>
#include <climits>

#include "engine/engine_fatal.h"
#include "engine/heads/head_finder.h"
#include "engine/heap_arena.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"

namespace {

// Both arrays are tested before anything is visited, so a bad outline stops the engine while the
// page is still unchanged. A count of zero goes with a null array.
void CheckShape(int runCount, const EraseRun* runs, int triangleCount, const EraseTriangle* triangles) {
    if ((triangleCount > 0 && triangles == nullptr) || (runCount > 0 && runs == nullptr)) {
        EngineStop(kEngineTagBadArgument);
    }
}

// Hands every span of the outline to the operation: the triangles first, then the runs.
template <typename SpanFn>
void Walk(const EraseShape& shape, SpanFn span) {
    CheckShape(shape.runCount, shape.runs, shape.triangleCount, shape.triangles);
    const EnginePageImage& page = Onebpp_Page();
    // Without a page no span is handed over, so a cut comes back without a picture and an overlap
    // count stays at zero.
    if (page.rows == nullptr) {
        return;
    }
    for (int i = 0; i < shape.triangleCount; ++i) {
        Pixerase_TriangleSpans(shape.triangles[i], page.width, page.height, span);
    }
    for (int i = 0; i < shape.runCount; ++i) {
        Pixerase_RunSpans(shape.runs[i], page.width, page.height, span);
    }
}

// Does no bounds check: the page must exist and the pixel must lie on it, which spans clipped by
// Walk ensure. Column 37 is bit 5 of the row's word 1.
bool PageInk(int32_t row, int32_t column) {
    const EnginePageImage& page = Onebpp_Page();
    return ((page.rows[int64_t{row} * page.wordsPerRow + (column >> 5)] >> (column & 31)) & 1u) != 0;
}

// The index runs through the whole picture as row * width + column, so a row may start in the
// middle of a word. In a picture 10 wide, row 3, column 4 is bit 34: word 1, bit 2.
bool PictureBit(const uint32_t* pixels, int64_t bit) {
    return ((pixels[bit >> 5] >> (bit & 31)) & 1u) != 0;
}

void SetPictureBit(uint32_t* pixels, int64_t bit) {
    pixels[bit >> 5] |= 1u << (bit & 31);
}

uint32_t* NewPicture(int64_t height, int64_t width) {
    uint32_t* pixels = nullptr;
    // Rounds up to whole words and takes at least one: 10 by 10 pixels need 100 bits, so 4 words.
    // The block must start zeroed because the pictures are filled by setting bits only.
    const int64_t words = std::max<int64_t>((height * width + 31) / 32, 1);
    if (!Heap_AllocZeroOf(pixels, words * 4)) {
        EngineStop(kEngineTagNoMemory);
    }
    return pixels;
}

struct MinimumSize {
    int32_t width;
    int32_t height;
};

// Limits in page pixels, scaled from the staff space and compared with the box after it has shrunk
// to its ink. A stem must be one space high and a bar line two, while one column is wide enough
// for either.
MinimumSize MinimumFor(int kind) {
    switch (kind) {
        case kEraseStem:
            return {1, Scale_SpacePercent(100)};
        case kEraseNotehead:
        case kEraseSlur:
            return {Scale_SpacePercent(40), Scale_SpacePercent(25)};
        case kEraseBarLine:
            return {1, Scale_SpacePercent(200)};
        default:
            EngineStop(kEngineTagBadArgument);
    }
}

// Moves the picture to its black pixels; without any the picture goes and its box is (-1, -1, 0, 0).
void CropToInk(ObjectImage& image) {
    // Bounds are relative to the old picture and inclusive, so ink in rows 2 to 5 gives a height
    // of 4. A bottom still at -1 means that no ink was met.
    int32_t top = INT32_MAX, left = INT32_MAX, bottom = -1, right = -1;
    for (int32_t r = 0; r < image.height; ++r) {
        for (int32_t c = 0; c < image.width; ++c) {
            if (PictureBit(image.pixels, int64_t{r} * image.width + c)) {
                top = std::min(top, r);
                bottom = std::max(bottom, r);
                left = std::min(left, c);
                right = std::max(right, c);
            }
        }
    }
    if (bottom < 0) {
        Heap_FreeOf(image.pixels);
        image.top = image.left = -1;
        image.height = image.width = 0;
        return;
    }
    const int32_t height = bottom - top + 1, width = right - left + 1;
    uint32_t* cropped = NewPicture(height, width);
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            if (PictureBit(image.pixels, int64_t{r + top} * image.width + (c + left))) {
                SetPictureBit(cropped, int64_t{r} * width + c);
            }
        }
    }
    Heap_FreeOf(image.pixels);
    image.pixels = cropped;
    // The offsets are added to the old corner, which keeps the box in page coordinates.
    image.top += top;
    image.left += left;
    image.height = height;
    image.width = width;
}

}  // namespace

// The shape must be initialised beforehand, since the slur finder frees its old runs before
// allocating new ones. The caller releases the result with Pixerase_FreeShape.
void Pixerase_Outline(int kind, int index, EraseShape* shape) {
    EngineCheckPointer(shape);
    switch (kind) {
        case kEraseStem:
            Findstem_Outline(index, shape);
            return;
        case kEraseNotehead:
            Findhead_Outline(index, shape);
            return;
        case kEraseSlur:
            Findslur_EraseShape(index, shape);
            return;
        case kEraseBarLine:
            Findbarl_EraseShape(index, shape);
            return;
        default:
            EngineStop(kEngineTagBadArgument);
    }
}

void Pixerase_EraseShape(int runCount, const EraseRun* runs, int triangleCount,
                         const EraseTriangle* triangles) {
    EraseShape shape;
    shape.runCount = runCount;
    // The casts only let the caller's arrays fit the struct: the walk reads them, and they are not
    // freed here.
    shape.runs = const_cast<EraseRun*>(runs);
    shape.triangleCount = triangleCount;
    shape.triangles = const_cast<EraseTriangle*>(triangles);
    Walk(shape, [](int32_t r, int32_t x0, int32_t x1) { Onebpp_ClearSpan(r, x0, x1); });
}

// Walks the outline twice, first to measure its box, then to copy the ink and clear it. An object
// below the minimum size loses its picture but is still erased from the page, and its box is kept.
ObjectImage Pixerase_CutObject(int kind, int index) {
    const MinimumSize minimum = MinimumFor(kind);
    EraseShape shape;
    Pixerase_Outline(kind, index, &shape);
    ObjectImage image{0, 0, 0, 0, nullptr, kind, index};
    int32_t top = INT32_MAX, left = INT32_MAX, bottom = INT32_MIN, right = INT32_MIN;
    Walk(shape, [&](int32_t r, int32_t x0, int32_t x1) {
        top = std::min(top, r);
        bottom = std::max(bottom, r + 1);
        left = std::min(left, x0);
        right = std::max(right, x1);
    });
    // Fails when no span was handed over, as the bounds then keep their opposite extremes.
    if (bottom > top && right > left) {
        image.top = top;
        image.left = left;
        image.height = bottom - top;
        image.width = right - left;
        image.pixels = NewPicture(image.height, image.width);
        Walk(shape, [&image](int32_t r, int32_t x0, int32_t x1) {
            // May be negative until x is added. With width 6, left 20 and the third row, base is
            // 12 - 20 = -8, and column 23 gives bit 15, which is row 2, column 3.
            const int64_t base = int64_t{r - image.top} * image.width - image.left;
            for (int32_t x = x0; x < x1; ++x) {
                if (PageInk(r, x)) {
                    SetPictureBit(image.pixels, base + x);
                }
            }
            // Clearing must follow the copy of the same span. Where spans overlap, the later one
            // finds blank paper, but the bits already set in the picture remain.
            Onebpp_ClearSpan(r, x0, x1);
        });
        CropToInk(image);
        if (image.width < minimum.width || image.height < minimum.height) {
            Heap_FreeOf(image.pixels);
        }
    }
    Pixerase_FreeShape(&shape);
    return image;
}

OverlapCount Pixerase_CountOverlap(int kind, int index, const uint8_t* mask, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom) {
    EraseShape shape;
    Pixerase_Outline(kind, index, &shape);
    OverlapCount count{0, 0};
    const int64_t stride = int64_t{right} - left;
    Walk(shape, [&](int32_t r, int32_t x0, int32_t x1) {
        // Counted before the window is looked at, so pixels outside it, or without a mask, still
        // add to met. A span [10, 15) against a window starting at column 12 adds 5 here and at
        // most 3 to onMask.
        count.met += x1 - x0;
        if (mask == nullptr || r < top || r >= bottom) {
            return;
        }
        for (int32_t x = std::max(x0, left); x < std::min(x1, right); ++x) {
            if (mask[(x - left) + int64_t{r - top} * stride] != 0) {
                ++count.onMask;
            }
        }
    });
    Pixerase_FreeShape(&shape);
    return count;
}

void Pixerase_ErasePixel(int32_t row, int32_t column) {
    const EnginePageImage& page = Onebpp_Page();
    // A position off the page, or a missing page, is silently ignored.
    if (page.rows != nullptr && row >= 0 && row < page.height && column >= 0 && column < page.width) {
        Onebpp_ClearSpan(row, column, column + 1);
    }
}

void Pixerase_Free() {}

void Pixerase_Triangles(int triangleCount, const EraseTriangle* triangles) {
    Pixerase_EraseShape(0, nullptr, triangleCount, triangles);
}

void Pixerase_ClearPixel(int32_t row, int32_t column) {
    Pixerase_ErasePixel(row, column);
}

void Pixerase_FreeShape(EraseShape* shape) {
    Heap_FreeOf(shape->runs);
    Heap_FreeOf(shape->triangles);
    // With both counts at zero the emptied shape passes CheckShape and walks nothing.
    shape->runCount = 0;
    shape->triangleCount = 0;
}

void Pixerase_FreeImage(ObjectImage* image) {
    Heap_FreeOf(image->pixels);
}
