// The engine driver: engine start and data loading, the page pipeline in its fixed order with progress
// and cancel between stages, release, and the cost-to-confidence conversion.
#include "engine/driver/engine_driver.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/data_folder.h"
#include "engine/engine_config.h"
#include "engine/engine_driver.h"
#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/integer_maths.h"
#include "engine/music_references.h"
#include "engine/one_bit_page_image.h"
#include "engine/text/spelling_data.h"
#include "engine/text/text_references.h"
#include "engine/text/user_dictionary.h"
#include "engine/vertical_segments.h"
#include "foundation/paths.h"

// Holds the table of stage functions that page reading and release call through, and drives the
// engine from start to shutdown around it. EngineInit must succeed first, since it sets the data
// folder, prepares the heap and loads the reference data. EngineReadPage then walks the table, and
// an entry left null is skipped. Release goes through EngineFreeAll, whether asked for by the
// caller or run at process exit. Failures while loading travel upwards as a tag string, where null
// means success.
EnginePipelineStages EngineStages;

namespace {

constexpr const char* kTitle = "dummy title with \"quote\" for test";
constexpr const char* kImagePath = "unknown";
constexpr double kCostScale = 1477.3;

struct DriverState {
    bool exitRegistered = false;
};
DriverState g_driver;

// Stop asked for: the caller's poll answered 0.
struct Stopped {};

// A null poll means the run cannot be cancelled. The exception unwinds straight to the catch in
// EngineReadPage, so call this only inside its try block.
void Poll(EnginePollFn poll) {
    if (poll != nullptr && poll(1) == 0) {
        throw Stopped{};
    }
}

// Arguments are passed by value, and a null stage is skipped without any sign to the caller.
template <typename Stage, typename... Args>
void Run(Stage stage, Args... args) {
    if (stage != nullptr) {
        stage(args...);
    }
}

}  // namespace

// A folder too long for the path record is left empty: the engine's start then stops as for any overlong
// path, and no buffer is overrun.
char* EngineDataFolder(char* out) {
    char16_t path[kPathCapacity];
    ResourcesPath(path, u"Velnor");
    const std::string bytes = Path_ToFileSystem(path);
    std::memset(out, 0, kEnginePathBytes);
    // The strict comparison leaves at least one zeroed byte after the copy, so the result is
    // always terminated.
    if (bytes.size() < static_cast<size_t>(kEnginePathBytes)) {
        std::memcpy(out, bytes.data(), bytes.size());
    }
    return out;
}

int EngineInit() {
    char folder[kEnginePathBytes];
    EngineDataFolder(folder);
    // An empty folder is handed on as null. The duplicate belongs to this function and is freed
    // whether or not the folder is accepted; freeing null does nothing.
    char* copy = folder[0] != 0 ? Efile_DupPath(folder) : nullptr;
    const bool set = EngineSetDataFolder(copy);
    std::free(copy);
    if (!set) {
        return 1;
    }
    Heap_Init();
    if (const char* tag = EngineLoadData()) {
        EngineWriteDiagnostics(tag);
        return 1;
    }
    return 0;
}

// Returns null on success, otherwise the tag of the first step that failed; later steps are then
// not run. The failure hooks are installed before the loads, so they are already in place while
// the data is read.
const char* EngineLoadData() {
    if (!g_driver.exitRegistered) {
        // Registered once per process: every release step may run again without harm.
        g_driver.exitRegistered = std::atexit(EngineAtExit) == 0;
    }
    Heap_SetFailureHook(Engine_HeapFailure);
    EngineAlloc_SetFailureHook(Engine_AllocFailure);
    Imath_InitTables();
    if (const char* tag = Muslref_Load()) {
        return tag;
    }
    return TextRead_Init();
}

const char* TextRead_Init() {
    if (const char* tag = Textlref_ReadHeader()) {
        return tag;
    }
    if (const char* tag = Spell_Init()) {
        return tag;
    }
    Textlref_Free();  // the patterns of an earlier start are read anew
    return Textlref_Load();
}

void TextRead_Free(bool final) {
    if (final) {
        Textlref_Free();
        Userdict_Free();
        Spell_Free();
    }
}

// The second dump runs only when the first returns false. A path shorter than two characters
// counts as no path, and no file is written.
void EngineWriteDiagnostics(const char* tag) {
    if (EngineDiagnosticsDump1() || EngineDiagnosticsDump2()) {
        EngineReportError();
    }
    const char* path = EngineDiagnosticsPath();
    if (path != nullptr && std::strlen(path) >= 2) {
        EngineWriteErrorFile(path);
    }
    (void)tag;
}

// Returns 0 for a finished page and 1 for a stopped one. Progress is scaled by factor and
// truncated: 37 with factor 0.5 reports 18. A stop undoes nothing here; releasing is left to
// EngineRelease.
int EngineReadPage(float factor, EngineProgressFn progress, EnginePollFn poll) {
    const EnginePipelineStages& s = EngineStages;
    auto report = [factor, progress](int percent) {
        if (progress != nullptr) {
            progress(static_cast<int>(static_cast<float>(percent) * factor));
        }
    };
    try {
        report(30);
        Run(s.Findscal_MeanSkew);
        Poll(poll);
        Run(s.Findscal_Keystone);
        Poll(poll);
        Run(s.Lnheadpt_Init);
        Poll(poll);
        Run(s.Findledg_Find);
        Poll(poll);
        Run(s.Findbarl_Find);
        Poll(poll);
        report(34);
        Run(s.Findhead_Find);
        Poll(poll);
        Run(s.Onebpp_ComponentPass);
        report(37);
        Poll(poll);
        Run(s.Findtext_Run, true, true);
        Poll(poll);
        Run(s.Makemocg_AddTextNodes);
        Poll(poll);
        Run(s.Findhpin_Find);
        Poll(poll);
        Run(s.Onebpp_FreeComponents);
        report(44);
        Poll(poll);
        Run(s.Findbeam_Find);
        Poll(poll);
        report(58);
        Run(s.Findstem_Find);
        report(74);
        Poll(poll);
        Run(s.Findslur_Find);
        Poll(poll);
        Run(s.Makemocg_AddObjects);
        Poll(poll);
        Run(s.Ambigres_Settle, 1);
        Poll(poll);
        Run(s.Onebpp_SaveCopy);
        report(84);
        Poll(poll);
        Run(s.Findstav_Refine);
        Poll(poll);
        Run(s.Ambigres_Resolve);
        Poll(poll);
        Run(s.Components_Init);
        Poll(poll);
        Run(s.Components_Find, 1000, 900, 1600);
        Poll(poll);
        Run(s.Onebpp_RestoreCopy);
        Poll(poll);
        Run(s.Tuplets_Find);
        report(90);
        Poll(poll);
        Run(s.Fixsyms_Find);
        Poll(poll);
        report(97);
        Run(s.Makemocg_LinkSymbols);
        Poll(poll);
        Run(s.Makemocg_KeySignatures);
        Poll(poll);
        Run(s.Ambigres_Prune, 1);
        Poll(poll);
        Run(s.Ambigres_Recheck);
        Poll(poll);
        Run(s.Ambigres_Finish);
        Poll(poll);
        Run(s.Mscript_SetTitle, kTitle);
        Poll(poll);
        // Called directly rather than through the stage table, so it runs even when every stage is
        // null.
        EngineTrace();
        Poll(poll);
        Run(s.Mscript_Build, kImagePath);
        Poll(poll);
        Run(s.Barcalcs_Run);
        Poll(poll);
        // The braced list needs all six entries to share one type, and they run in the order
        // written.
        for (auto stage : {s.Slurtext_Slurs, s.Slurtext_Lyrics, s.Slurtext_Texts, s.Slurtext_Dynamics,
                           s.Slurtext_FlowControls, s.Slurtext_FloatingSymbols}) {
            Run(stage);
            Poll(poll);
        }
        // Reached only if the last poll lets the run go on: a stop after the final stage still
        // returns 1.
        report(100);
    } catch (const Stopped&) {
        return 1;
    }
    return 0;
}

int EngineRelease(int final) {
    EngineFreeAll(final != 0);
    return 0;
}

// The heap reset comes last, after every other release step has run.
void EngineFreeAll(bool final) {
    Run(EngineStages.FreeStages, final);
    EngineFreeFinders(final);
    if (final) {
        Muslref_FreeAll();
    }
    EngineFreePageImage();
    TextRead_Free(final);
    Vertsegs_Free();
    Heap_Reset(final);
}

// atexit accepts only a function without arguments, hence this wrapper for the final release.
void EngineAtExit() {
    EngineFreeAll(true);
}

// Diagnostics are written before exit, because exit runs the registered EngineAtExit and with it
// the full release.
void Engine_HeapFailure() {
    EngineWriteDiagnostics("Xheapmem");
    std::exit(1);
}

void Engine_AllocFailure() {
    EngineWriteDiagnostics("Xsheapmem");
    std::exit(1);
}

// Cost 0 gives 100 and cost 1024 gives about 50, rounded to the nearest whole number.
int EngineCostPercent(int cost) {
    return static_cast<int>(std::floor(std::exp(-cost / kCostScale) * 100.0 + 0.5));
}

// Squeezes 0..100 into 90..100: 0 becomes 90, 50 becomes 95 (45 + 50.5, floored) and 100 stays
// 100.
int EngineConfidenceScale(int percent) {
    return static_cast<int>(std::floor((100 - percent) * 0.9 + (percent + 0.5)));
}

int EngineConfidence(int cost) {
    return EngineConfidenceScale(EngineCostPercent(cost));
}
