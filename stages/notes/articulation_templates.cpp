/*
 * Gathers the positions of articulation entries in the notation database, then scores a page box
 * against one of them. The load step fills two parallel lists, so one index k names both a code
 * and its entry. The matching step gets that set back through an untyped context pointer, reduces
 * the box to an 8 by 8 grid and compares the grid's run profile with entry k.
 */
#include "stages/notes/articulation_templates.h"

#include <algorithm>

#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_files.h"
#include "recognition/templates/template_matching.h"
#include "stages/notes/articulations.h"

ArticulationTemplateSet ArticulationTemplates_Load() {
    ArticulationTemplateSet set;
    const NotationDataRecord& d = NotationData;
    if (d.database == nullptr) {
        return set;
    }
    // Entries lie one after another, each led by its length; a damaged length ends the walk.
    for (uint32_t at = 0, n = 0; n < d.entryCount && d.databaseSize - at >= 4; ++n) {
        // Low byte first: bytes 44 and 1 give 44 + 256 = 300.
        const uint32_t length = d.database[at] | (uint32_t(d.database[at + 1]) << 8);
        // A length under 4 could not cover the header, and 0 would never advance; the upper bound
        // keeps at within databaseSize, so the unsigned subtraction cannot wrap.
        if (length < 4 || length > d.databaseSize - at) {
            break;
        }
        const int16_t code = d.database[at + 3];
        if (d.database[at + 2] == kArticulationEntryKind && code >= 144 && code <= 159) {
            set.codes.push_back(code);
            set.entries.push_back(at);
        }
        at += length;
    }
    return set;
}

int32_t ArticulationTemplates_Confidence(void* context, const NotePageBits& page, int32_t x0, int32_t y0,
                                         int32_t x1, int32_t y1, int32_t k) {
    const auto* set = static_cast<const ArticulationTemplateSet*>(context);
    if (set == nullptr || k < 0 || k >= static_cast<int32_t>(set->entries.size()) || page.bits == nullptr ||
        page.rowBytes < 4 || page.rowBytes % 4 != 0) {
        return -1;
    }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, page.width);
    y1 = std::min(y1, page.height);
    // x1 and y1 are exclusive; a box wholly off the page ends up here with no width or height.
    if (x1 - x0 < 1 || y1 - y0 < 1 || x1 - x0 > kMaxSampledSpan || y1 - y0 > kMaxSampledSpan) {
        return -1;
    }
    uint8_t cells[64] = {};
    // The row is passed as its count of 32-bit words less one: 12 bytes give 2.
    if (!Bitmap_SampleLevels(page.bits, page.rowBytes / 4 - 1, x0, y0, x1 - x0, y1 - y0, 8, 8, cells)) {
        return -1;
    }
    std::vector<uint8_t> profile(static_cast<size_t>(RunProfile_MaxBytes(8, 8)));
    // Allocated for the worst case, then cut to the size the build returns.
    profile.resize(static_cast<size_t>(RunProfile_Build(cells, 8, 8, -1, profile.data())));
    RunWorkList a;
    RunWorkList b;
    uint8_t grade = 0;
    return MusicBlock_Confidence(set->entries[k], profile.data(), &grade, &a, &b);
}
