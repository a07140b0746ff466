// The stave strip of a page read as handwritten music: the strip routine of the score model hands the cut
// to this one while the recognition run is in its handwritten-music mode, so that the stages get a strip
// whose stave lines went the handwritten way (strokes that cross or leave a line keep their pixels).
#include <algorithm>
#include <cstring>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "foundation/memory_blocks.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "score/staves/stave_services.h"
#include "score/staves/stave_strips.h"
#include "shell/alloc_or_report.h"

namespace {

bool Bit(const uint8_t* rows, size_t rowBytes, int32_t x, int32_t y) {
    return (rows[size_t(y) * rowBytes + size_t(x / 8)] >> (x % 8) & 1) != 0;
}

}  // namespace

int32_t Stave_CutStripHandwritten(const StaveStripRequest& request) {
    if (request.pageRows == nullptr || request.rowBytes <= 0 || request.pageHeight <= 0 ||
        request.strip == nullptr || request.staves == nullptr || request.stave < 0 ||
        request.stave >= request.staveCount) {
        if (request.rowCount != nullptr) {
            *request.rowCount = 0;
        }
        return 0;
    }
    // The line removal works on rows of whole words over the recognition page's height: the page is
    // copied into that layout (paper where the request's page ends), and a second copy is the working
    // copy the removal changes.
    const int32_t height = std::max(request.pageHeight, RecogPageBuffer.picture.height);
    const size_t stride = (size_t(request.rowBytes) + 3) / 4 * 4;
    std::vector<uint8_t> page(stride * size_t(height), 0);
    for (int32_t y = 0; y < request.pageHeight; ++y) {
        std::memcpy(page.data() + size_t(y) * stride, request.pageRows + size_t(y) * size_t(request.rowBytes),
                    size_t(request.rowBytes));
    }
    std::vector<uint8_t> working = page;
    void* band = nullptr;
    int32_t rows = 0;
    const int32_t first =
        Stave_EraseLinesHandwritten(page.data(), working.data(), int32_t(stride / 4) - 1, &band,
                                    request.staves, request.staveCount, request.stave, &rows);
    if (first == kLineRemovalNoMemory) {
        return kStaveStripFailed;
    }
    if (band == nullptr) {  // no recognition page to cut from
        if (request.rowCount != nullptr) {
            *request.rowCount = 0;
        }
        return first;
    }
    if (stride == size_t(request.rowBytes)) {
        *request.strip = band;
    } else {
        if (!AllocOrReport(request.strip, long(rows) * request.rowBytes, kErrLineRemovalMemory, 0)) {
            Mem_Free(&band);
            return kStaveStripFailed;
        }
        for (int32_t r = 0; r < rows; ++r) {
            std::memcpy(static_cast<uint8_t*>(*request.strip) + size_t(r) * size_t(request.rowBytes),
                        static_cast<const uint8_t*>(band) + size_t(r) * stride, size_t(request.rowBytes));
        }
        Mem_Free(&band);
    }
    if (request.rowCount != nullptr) {
        *request.rowCount = rows;
    }
    if (request.bytePage != nullptr && request.bytePageWidth > 0) {
        const auto* strip = static_cast<const uint8_t*>(*request.strip);
        const int32_t width = std::min(request.bytePageWidth, request.rowBytes * 8);
        for (int32_t r = 0; r < rows && first + r < request.pageHeight; ++r) {
            const int32_t y = first + r;
            for (int32_t x = 0; x < width; ++x) {
                if (Bit(page.data(), stride, x, y) && !Bit(strip, size_t(request.rowBytes), x, r)) {
                    request.bytePage[size_t(y) * size_t(request.bytePageWidth) + size_t(x)] = 0;
                }
            }
        }
    }
    return first;
}
