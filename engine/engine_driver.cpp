// Engine start and data loading, the staff pre-pass, the page pipeline in its fixed order with progress and
// cancel between stages, release, and the cost-to-confidence conversion.
#include "engine/engine_driver.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "engine/data_folder.h"
#include "engine/description/score_description.h"
#include "engine/description/slur_text_separation.h"
#include "engine/edge_features.h"
#include "engine/engine_config.h"
#include "engine/engine_fatal.h"
#include "engine/graph/graph_building.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heap_arena.h"
#include "engine/maths/integer_maths.h"
#include "engine/maths/merger.h"
#include "engine/music_references.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/hairpin_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/pixel_erase.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/objects/text_candidates.h"
#include "engine/objects/tuplet_bracket_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/page/vertical_segments.h"
#include "engine/resolution/ambiguity_resolution.h"
#include "engine/resolution/bar_calculations.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/symbols/symbol_atoms.h"
#include "engine/symbols/symbol_classifier.h"
#include "engine/symbols/symbol_clusters.h"
#include "engine/symbols/symbol_recognition.h"
#include "engine/text/bad_words.h"
#include "engine/text/spelling_data.h"
#include "engine/text/text_line_finding.h"
#include "engine/text/text_line_reading.h"
#include "engine/text/text_references.h"
#include "engine/text/user_dictionary.h"
#include "foundation/files/paths.h"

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

namespace {

// The finders that exist fill their stages; the others find nothing until they arrive.
EnginePipelineStages BuiltStages() {
    EnginePipelineStages stages;
    stages.Findscal_MeanSkew = Scale_MeasureSlope;
    stages.Findscal_Keystone = [] { Scale_MeasurePerspective(); };
    stages.Lnheadpt_Init = Lnheadpt_Init;
    stages.Findledg_Find = Findledg_Find;
    stages.Findbarl_Find = Findbarl_Find;
    stages.Findhead_Find = Findhead_Run;
    stages.Onebpp_ComponentPass = [] {
        // The small components that text finding reads; labelling erases them, so the page is restored.
        Onebpp_SaveCopy();
        Concomp_Init();
        Concomp_Label(5000, 500, 500);
        Concomp_Absorb(Onebpp_IsThinComponent);
        Onebpp_RestoreCopy();
    };
    stages.Onebpp_FreeComponents = Concomp_Free;
    stages.Findtext_Run = Findtext_Run;
    stages.Findbeam_Find = Findbeam_Find;
    stages.Findstem_Find = Findstem_Find;
    stages.Makemocg_AddTextNodes = Makemocg_AddTextNodes;
    stages.Makemocg_AddObjects = Makemocg_AddObjects;
    stages.Makemocg_LinkSymbols = Makemocg_LinkSymbols;
    stages.Makemocg_KeySignatures = Makemocg_KeySignatures;
    stages.Findslur_Find = Findslur_Find;
    stages.Ambigres_Settle = Ambig_Prune;
    stages.Onebpp_SaveCopy = Onebpp_SaveCopy;
    stages.Findstav_Refine = Findstav_EraseLines;
    stages.Ambigres_Resolve = Ambig_SeparateUnsure;
    stages.Components_Init = Concomp_Init;
    stages.Components_Find = Concomp_Label;
    stages.Onebpp_RestoreCopy = Onebpp_RestoreCopy;
    stages.Tuplets_Find = Findtupb_Find;
    stages.Fixsyms_Find = Fssrecog_Run;
    stages.Ambigres_Prune = Ambig_Resolve;
    stages.Ambigres_Recheck = Ambig_DropImprobable;
    stages.Ambigres_Finish = Ambig_Final;
    stages.Mscript_SetTitle = Mscript_SetTitle;
    stages.Mscript_Build = Mscript_Build;
    stages.Barcalcs_Run = Barcalcs_Run;
    stages.Slurtext_Slurs = Slurtext_AddSlurs;
    stages.Slurtext_Dynamics = Slurtext_AddDynamics;
    stages.Slurtext_FlowControls = Slurtext_AddFlowControls;
    stages.Slurtext_FloatingSymbols = Slurtext_AddFloatingSymbols;
    return stages;
}

}  // namespace

EnginePipelineStages EngineStages = BuiltStages();

namespace {

constexpr const char* kTitle = "dummy title with \"quote\" for test";
constexpr const char* kImagePath = "unknown";
constexpr double kCostScale = 1477.3;

struct DriverState {
    bool exitRegistered = false;
};
DriverState g_driver;

// The caller's poll answered 0 inside the page pipeline.
struct PipelineStopped {};

void Poll(EnginePollFn poll) {
    if (poll != nullptr && poll(1) == 0) {
        throw PipelineStopped{};
    }
}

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
    std::memset(out, 0, kEngineDataFolderBytes);
    if (bytes.size() < static_cast<size_t>(kEngineDataFolderBytes)) {
        std::memcpy(out, bytes.data(), bytes.size());
    }
    return out;
}

namespace {

// The start without its report: false when the folder could not be set or the data did not load, with
// the tag of the data that did not load in *failedTag.
bool StartEngine(const char* folder, const char** failedTag) {
    char* copy = folder[0] != 0 ? Efile_DupPath(folder) : nullptr;
    const bool set = EngineSetDataFolder(copy);
    std::free(copy);
    if (!set) {
        return false;
    }
    Heap_Init();
    *failedTag = EngineLoadData();
    return *failedTag == nullptr;
}

// A start run ahead of its EngineInit on a thread of its own.
struct StartAhead {
    std::mutex mutex;
    std::thread thread;
    bool pending = false;  // started, and neither taken by EngineInit nor dropped
    bool started = false;  // the engine started (read once the thread is joined)
    ~StartAhead() {
        // The start's own thread ends the process when the heap fails it: it cannot wait for itself.
        if (thread.joinable()) {
            if (thread.get_id() == std::this_thread::get_id()) {
                thread.detach();
            } else {
                thread.join();
            }
        }
    }
};
StartAhead g_ahead;

// Waits for a start run ahead; true when there was one and it started the engine.
bool TakeStartAhead() {
    const std::lock_guard<std::mutex> lock(g_ahead.mutex);
    if (!g_ahead.pending) {
        return false;
    }
    g_ahead.thread.join();
    g_ahead.pending = false;
    return g_ahead.started;
}

}  // namespace

int EngineInit() {
    // A start run ahead that failed, or threw, is made again here, where its failure is reported as
    // every start's is: the data files have not changed in between, so it fails the same way.
    if (TakeStartAhead()) {
        return 0;
    }
    char folder[kEngineDataFolderBytes];
    EngineDataFolder(folder);
    const char* tag = nullptr;
    if (!StartEngine(folder, &tag)) {
        if (tag != nullptr) {
            EngineWriteDiagnostics(tag);
        }
        return 1;
    }
    return 0;
}

void EngineInit_StartAhead() {
    const std::lock_guard<std::mutex> lock(g_ahead.mutex);
    if (g_ahead.pending) {
        return;
    }
    // The folder is found here: the thread reads nothing of the program's own state.
    char folder[kEngineDataFolderBytes];
    EngineDataFolder(folder);
    const std::string path(folder);
    g_ahead.started = false;
    try {
        g_ahead.thread = std::thread([path] {
            bool started = false;
            try {
                const char* tag = nullptr;
                started = StartEngine(path.c_str(), &tag);
            } catch (...) {
                started = false;  // EngineInit starts again and meets the same stop
            }
            g_ahead.started = started;
        });
        g_ahead.pending = true;
    } catch (const std::system_error&) {
        // No thread to be had: EngineInit starts the engine itself, as it always did.
    }
}

void EngineInit_DropAhead() {
    const std::lock_guard<std::mutex> lock(g_ahead.mutex);
    if (!g_ahead.pending) {
        return;
    }
    g_ahead.thread.join();
    g_ahead.pending = false;
    // Released as the end of a page releases the engine.
    EngineFreeAll(true);
}

const char* EngineLoadData() {
    if (!g_driver.exitRegistered) {
        // Registered once per process: every release step may run again without harm.
        g_driver.exitRegistered = std::atexit(EngineAtExit) == 0;
    }
    Heap_SetFailureHook(Engine_HeapFailure);
    EngineAlloc_SetFailureHook(Engine_AllocFailure);
    Imath_InitTables();
    Edgefeat_Init();
    if (const char* tag = Muslref_Load()) {
        return tag;
    }
    return TextRead_Init();
}

const char* TextRead_Init() {
    Muslref_InitGaussian();
    if (const char* tag = Textlref_ReadHeader()) {
        return tag;
    }
    if (const char* tag = Spell_Init()) {
        return tag;
    }
    Textlref_Free();  // the patterns of an earlier start are read anew
    if (const char* tag = Textlref_Load()) {
        return tag;
    }
    return Readline_AllocTables();
}

void TextRead_Free(bool final) {
    TextRead_FreeLines();
    Badwords_Reset();
    if (final) {
        Textlref_Free();
        Userdict_Free();
        Spell_Free();
    }
}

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
        EngineTrace();
        Poll(poll);
        Run(s.Mscript_Build, kImagePath);
        Poll(poll);
        Run(s.Barcalcs_Run);
        Poll(poll);
        for (auto stage : {s.Slurtext_Slurs, s.Slurtext_Lyrics, s.Slurtext_Texts, s.Slurtext_Dynamics,
                           s.Slurtext_FlowControls, s.Slurtext_FloatingSymbols}) {
            Run(stage);
            Poll(poll);
        }
        report(100);
    } catch (const PipelineStopped&) {
        return 1;
    }
    return 0;
}

int EngineRelease(int final) {
    EngineFreeAll(final != 0);
    return 0;
}

void EngineFreeAll(bool final) {
    Ambig_Free();
    Run(EngineStages.FreeStages, final);
    // The description's blocks go before the heap they came from is wiped.
    Mscript_Free();
    Slurtext_Free();
    Barcalcs_Free();
    Findstav_FreeAll();
    // The finders' tables hold engine heap blocks that the reset below reuses. The bar-line table
    // outlives the page and is reused by the next one.
    Findledg_Free();
    Cand_FreeAll();
    Findbeam_Free();
    Findhpin_Free();
    Findslur_Free();
    Findhead_Free();
    Findtext_Reset();
    Findstem_Free();
    Findtupb_Clear();
    Fixsym_FreeAll();
    Fssatoms_FreeAll();
    Fssrecog_FreeAll();
    Mclassif_FreeAll();
    Concomp_Free();
    Edgefeat_Free();
    Lnheadpt_FreeAll();
    Merger_FreeAll();
    Mocg_FreeAll();
    if (final) {
        Muslref_FreeAll();
        Fssdecom_Free();
    }
    EngineFreePageImage();
    Pixerase_Free();
    TextRead_Free(final);
    Vertsegs_Free();
    Heap_Reset(final);
}

void EngineAtExit() {
    EngineFreeAll(true);
}

void Engine_HeapFailure() {
    EngineWriteDiagnostics("Xheapmem");
    std::exit(1);
}

void Engine_AllocFailure() {
    EngineWriteDiagnostics("Xsheapmem");
    std::exit(1);
}

int EngineCostPercent(int cost) {
    return static_cast<int>(std::floor(std::exp(-cost / kCostScale) * 100.0 + 0.5));
}

int EngineConfidenceScale(int percent) {
    return static_cast<int>(std::floor((100 - percent) * 0.9 + (percent + 0.5)));
}

int EngineConfidence(int cost) {
    return EngineConfidenceScale(EngineCostPercent(cost));
}
