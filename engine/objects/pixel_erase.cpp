#include "engine/objects/pixel_erase.h"

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/one_bit_page_image.h"

void Pixerase_EraseShape(int runCount, const EraseRun* runs, int triangleCount,
                         const EraseTriangle* triangles) {
    if ((triangleCount > 0 && triangles == nullptr) || (runCount > 0 && runs == nullptr)) {
        EngineStop(kEngineTagBadArgument);
    }
    const EnginePageImage& page = Onebpp_Page();
    if (page.rows == nullptr) {
        return;
    }
    for (int i = 0; i < triangleCount; ++i) {
        Pixerase_TriangleSpans(triangles[i], page.width, page.height,
                               [](int32_t r, int32_t x0, int32_t x1) { Onebpp_ClearSpan(r, x0, x1); });
    }
    for (int i = 0; i < runCount; ++i) {
        for (int32_t r = runs[i].first; r < runs[i].end; ++r) {
            if (r >= 0 && r < page.height && runs[i].column >= 0 && runs[i].column < page.width) {
                Onebpp_ClearSpan(r, runs[i].column, runs[i].column + 1);
            }
        }
    }
}

void Pixerase_ErasePixel(int32_t row, int32_t column) {
    const EnginePageImage& page = Onebpp_Page();
    if (page.rows != nullptr && row >= 0 && row < page.height && column >= 0 && column < page.width) {
        Onebpp_ClearSpan(row, column, column + 1);
    }
}

void Pixerase_Triangles(int triangleCount, const EraseTriangle* triangles) {
    Pixerase_EraseShape(0, nullptr, triangleCount, triangles);
}

void Pixerase_ClearPixel(int32_t row, int32_t column) {
    Pixerase_ErasePixel(row, column);
}

void Pixerase_FreeShape(EraseShape* shape) {
    Heap_FreeOf(shape->runs);
    Heap_FreeOf(shape->triangles);
    shape->runCount = 0;
    shape->triangleCount = 0;
}
