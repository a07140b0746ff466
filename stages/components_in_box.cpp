// The figures of a box, through the ink object tracer with the limits that suit a character: at most
// three quarters of an inch wide and half an inch high.
#include "stages/components_in_box.h"

#include <algorithm>

#include "assembly/stave_group_lookups.h"
#include "recognition/reading/ink_objects.h"

// Clamps the box to the page, fills the shared InkTraceParams record, runs the ink object tracer
// with it, and copies to out the found boxes that keep clear of the box's sides. An image without
// bits or a box with no area after clamping gives 0 before the shared record is touched.
int32_t FindComponentsInBox(const BitPage& image, int32_t* out, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) {
    const int32_t r = PageScaleValue();
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, image.width - 1);
    bottom = std::min(bottom, image.height - 1);
    if (image.bits == nullptr || right <= left || bottom <= top) {
        return 0;
    }
    InkObjectBox found[kComponentsInBox];
    InkTraceParamsRecord& p = InkTraceParams;
    p = InkTraceParamsRecord{};
    p.left = left;
    p.top = top;
    p.right = right;
    p.bottom = bottom;
    p.minWidth = 1;
    p.minHeight = 0;
    // Integer limits from the page scale: r = 300 allows 225 x 150 pixels and 900 steps.
    p.maxWidth = 3 * r / 4;
    p.maxHeight = r / 2;
    p.stepLimit = 6 * (r / 2);
    p.found = found;
    p.foundCapacity = kComponentsInBox;
    p.stepTable = OutlineStepTable;
    p.imageWidth = image.width;
    p.imageHeight = image.height;
    InkObjects_Trace(nullptr, DirectionClassTable, image.rowWords + 1, image.bits);
    int32_t n = 0;
    for (int32_t i = 0; i < p.foundCount && i < kComponentsInBox; ++i) {
        const InkObjectBox& b = found[i];
        // With left = 100 a figure starting at column 101 is dropped and one starting at 102 is
        // kept, so ink cut by the box's edge is not reported as a figure.
        if (InkBox_Left(b) > left + 1 && InkBox_Right(b) < right - 1 && InkBox_Top(b) > top + 1 &&
            InkBox_Bottom(b) < bottom - 1) {
            out[4 * n] = InkBox_Left(b);
            out[4 * n + 1] = InkBox_Right(b) + 1;
            out[4 * n + 2] = InkBox_Top(b);
            out[4 * n + 3] = InkBox_Bottom(b) + 1;
            ++n;
        }
    }
    // The record outlives this call but found is a local array, so the pointer must not stay
    // behind.
    p.found = nullptr;
    p.foundCount = 0;
    return n;
}
