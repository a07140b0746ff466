/*
 * Sets up the state for erasing one stave's lines, then settles which pixels the erasing writes
 * to. Work_Start has to succeed first, because Work_Band relies on the row size, page height and
 * stave record it stores. Work_Band either keeps the whole working copy as the target or fills a
 * newly allocated band round the stave. In both cases target row r stands for page row bandTop +
 * r.
 */
#include "recognition/line_removal/line_removal_band.h"

#include <algorithm>
#include <cstring>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "recognition/line_removal/handwritten_line_removal.h"
#include "score/staves/stave_services.h"
#include "shell/alloc_or_report.h"

namespace line_removal {

bool Work_Start(Work* w, const uint8_t* pagePixels, uint8_t* workingCopy, int32_t rowWords,
                const StaveRecord* staves, int32_t count, int32_t stave) {
    if (pagePixels == nullptr || workingCopy == nullptr || staves == nullptr || stave < 0 || stave >= count ||
        rowWords < 0) {
        return false;
    }
    w->page = pagePixels;
    w->target = workingCopy;
    w->rowBytes = 4 * (rowWords + 1);
    w->width = std::min(RecogPageBuffer.picture.width, w->rowBytes * 8);
    w->height = RecogPageBuffer.picture.height;
    w->dpi = RecogPageBuffer.resolution;
    w->staves = staves;
    w->stave = stave;
    w->record = staves[stave];
    w->bandTop = 0;
    w->rows = w->height;
    SetStaffScale(staves, stave);
    w->g = Stave_GapRounded(staves, count, stave);
    w->t = std::max<int32_t>(1, w->record.valueB);
    // By now the fields are filled, so a false answer here leaves a Work that is changed but not
    // fit for use.
    return w->record.lines > 0 && w->record.lines <= kLineShapeLines && w->record.rightX > w->record.leftX &&
           w->width > 0 && w->height > 0 && w->dpi > 0;
}

bool Work_Band(Work* w, void** bandAnchor, const uint8_t* source, uint8_t* workingCopy, int32_t* rowsOut) {
    if (bandAnchor == nullptr) {
        w->bandTop = 0;
        w->rows = w->height;
        w->target = workingCopy;
        if (rowsOut != nullptr) {
            *rowsOut = w->height;
        }
        return true;
    }
    const StaveRecord& s = w->record;
    const int32_t height = s.bottomY - s.topY;
    // The band reaches one stave height beyond the stave, allowing for its slant. With topY 400,
    // bottomY 480 and rightY 390 it starts at 390 - 80 = 310 and has 480 + 80 - 310 = 250 rows.
    const int32_t bandTop = std::max(0, std::min<int32_t>(s.topY, s.rightY) - height);
    const int32_t rows =
        std::max(1, std::max<int32_t>(s.bottomY, s.bottomY + s.rightY - s.topY) + height - bandTop);
    if (!AllocOrReport(bandAnchor, long(rows) * w->rowBytes, kErrLineRemovalMemory, 0)) {
        return false;
    }
    auto* band = static_cast<uint8_t*>(*bandAnchor);
    std::memset(band, 0, size_t(rows) * size_t(w->rowBytes));
    // Band rows below the page's end stay zero, which is paper: on a 500-row page a band from 310
    // copies 190 of its 250 rows.
    const int32_t copied = std::clamp(w->height - bandTop, 0, rows);
    std::memcpy(band, source + size_t(bandTop) * size_t(w->rowBytes), size_t(copied) * size_t(w->rowBytes));
    w->bandTop = bandTop;
    w->rows = rows;
    w->target = band;
    if (rowsOut != nullptr) {
        *rowsOut = rows;
    }
    return true;
}

}  // namespace line_removal
