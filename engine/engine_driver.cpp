// The staff pre-pass of a loaded page, and the release of what the staff and object finders hold. The
// engine's start and its full release are the driver's (engine/driver/).
#include "engine/engine_driver.h"

#include <cstring>
#include <string>

#include "engine/data_folder.h"
#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/line_end_points.h"
#include "engine/merger.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/hairpin_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/text_candidates.h"
#include "engine/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "engine/vertical_segments.h"
#include "foundation/paths.h"

namespace {

// The calls of the pre-pass between its steps: 1 when the poll asks to stop.
bool Stopped(EnginePollFn poll) {
    return poll != nullptr && poll(1) == 0;
}

void Report(EngineProgressFn progress, int percent) {
    if (progress != nullptr) {
        progress(percent);
    }
}

// The search and building of one line count; true when the poll asked to stop between them.
bool FindFamily(int lines, EnginePollFn poll, EngineProgressFn progress, int progressAfterFind) {
    Findstav_FindFamily(lines);
    if (progressAfterFind >= 0) {
        Report(progress, progressAfterFind);
    }
    if (Stopped(poll)) {
        return true;
    }
    Findstav_BuildFamily(lines);
    if (Stopped(poll)) {
        return true;
    }
    Findstav_RefineFamily(lines);
    return false;
}

// A search that found no staves has completed: its table is empty. Any other tag is a failure.
int Outcome(const char* tag) {
    if (tag == nullptr || std::strcmp(tag, "Xnostaves") == 0) {
        return kPrepassFound;
    }
    return kPrepassFailed;
}

}  // namespace

int EngineFindStaves(EngineProgressFn progress, EnginePollFn poll) {
    Report(progress, 0);
    if (Vertsegs_Build(poll) != 0) {
        return kPrepassFailed;
    }
    if (Stopped(poll)) {
        return kPrepassStopped;
    }
    Report(progress, 10);
    if (Findstav_EstimateLines(poll) != 0) {
        return kPrepassStopped;
    }
    Report(progress, 25);
    if (Stopped(poll)) {
        return kPrepassStopped;
    }
    struct Family {
        int lines;
        int before;  // progress before the family, -1 for none
        int afterFind;
        int after;
    };
    constexpr Family kFamilies[] = {
        {5, -1, 50, 60}, {6, -1, -1, -1}, {4, -1, -1, -1}, {3, 65, -1, -1}, {2, 70, -1, -1}, {1, 75, -1, 90},
    };
    for (const Family& f : kFamilies) {
        if (f.before >= 0) {
            Report(progress, f.before);
        }
        if (FindFamily(f.lines, poll, progress, f.afterFind)) {
            return kPrepassStopped;
        }
        if (f.after >= 0) {
            Report(progress, f.after);
        }
        if (Stopped(poll)) {
            return kPrepassStopped;
        }
        if (f.lines == 6) {
            Findstav_SetFiveLineSpacing();
            Report(progress, 65);
            if (Stopped(poll)) {
                return kPrepassStopped;
            }
        }
    }
    const char* tag = Findstav_Finish();
    if (Stopped(poll)) {
        return kPrepassStopped;
    }
    Report(progress, 100);
    return Outcome(tag);
}

int EngineFindStavesQuick(const int* sixLines, EngineProgressFn progress, EnginePollFn poll) {
    Report(progress, 0);
    if (Vertsegs_Build(poll) != 0 || Stopped(poll)) {
        return kPrepassStopped;
    }
    Report(progress, 10);
    if (Findstav_EstimateLines(poll) != 0 || Stopped(poll)) {
        return kPrepassStopped;
    }
    Report(progress, 25);
    Findstav_FindFamily(5);
    if (Stopped(poll)) {
        return kPrepassStopped;
    }
    Findstav_BuildFamily(5);
    if (Stopped(poll)) {
        return kPrepassStopped;
    }
    Report(progress, 75);
    Findstav_RefineFamily(5);
    if (Stopped(poll)) {
        return kPrepassStopped;
    }
    Report(progress, 85);
    if (sixLines != nullptr) {
        if (FindFamily(6, poll, progress, -1) || Stopped(poll)) {
            return kPrepassStopped;
        }
        Findstav_SetFiveLineSpacing();
        if (Stopped(poll)) {
            return kPrepassStopped;
        }
        Report(progress, 95);
    }
    const char* tag = Findstav_Finish();
    if (Stopped(poll)) {
        return kPrepassStopped;
    }
    Report(progress, 100);
    return Outcome(tag);
}

void EngineFreeFinders(bool final) {
    Findstav_FreeAll();
    // The finders' tables hold engine heap blocks that the reset below reuses. The bar-line table
    // outlives the page and is reused by the next one.
    Findledg_Free();
    Cand_FreeAll();
    Findbeam_Free();
    Findhpin_Free();
    Findslur_Free();
    Concomp_Free();
    Lnheadpt_FreeAll();
    Merger_FreeAll();
}
