// read_dump PAGE: reads one page image as the program's --read does (preparation, staves, the engine, the
// stages per stave and the stave-group pipeline), in a fresh home of its own, and prints what each stave
// group holds just before it is written, one tab-separated line a record:
//   group     first stave, staves in the group
//   symbol    page stave, kind, value, left, right, doubt
//   note      page stave, left, right, staff position, value, dots, doubt, confidence, and the marks as
//             code:left-right joined by commas ("-" for none)
// Symbols and notes come stave by stave, in array order. The page's own line from the read follows.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assembly/angle_tables.h"
#include "documents/page_store.h"
#include "documents/page_store_lock.h"
#include "documents/page_store_services.h"
#include "engine/staves/staff_finder.h"
#include "foundation/paths.h"
#include "platform/roots/roots.h"
#include "platform/toolbox/headless_toolbox.h"
#include "recognition/reading/read_command.h"
#include "recognition/reading/reading_steps.h"
#include "recognition/reading/stave_group.h"
#include "recognition/staves/stave_finding.h"
#include "recognition/templates/recognition_data.h"
#include "score/stave_services.h"

namespace {

namespace fs = std::filesystem;

StaveGroupHooks::Stage g_finish = nullptr;

int32_t GroupSize(const StaveGroupContext& g) {
    const int32_t count = *g.staveCount;
    int32_t n = 0;
    while (g.first + n < count && g.staves[g.first + n].system == g.staves[g.first].system) {
        ++n;
    }
    return n;
}

bool DumpGroup(StaveGroupContext* g) {
    if (g != nullptr && g->arrays != nullptr && g->staves != nullptr && g->staveCount != nullptr) {
        const PageArrays& a = *g->arrays;
        const int32_t size = GroupSize(*g);
        std::printf("group\t%d\t%d\n", g->first, size);
        for (int32_t n = 0; n < size; ++n) {
            const int32_t stave = g->first + n;
            for (int32_t i = 0; i < a.symbolCount && i < kMaxSymbols; ++i) {
                const SymbolRecord& r = a.symbols[i];
                if (r.staveInGroup == n) {
                    std::printf("symbol\t%d\t%d\t%d\t%d\t%d\t%d\n", stave, r.kind, r.value, r.left, r.right,
                                r.doubt);
                }
            }
            for (int32_t i = 0; i < a.noteCount && i < kMaxNotes; ++i) {
                const NoteRecord& r = a.notes[i];
                if (r.staveInGroup != n) {
                    continue;
                }
                std::string marks;
                for (int32_t k = 0; k < r.markCount && k < kMaxMarks; ++k) {
                    marks += (k > 0 ? "," : "") + std::to_string(r.marks[k].code) + ":" +
                             std::to_string(r.marks[k].left) + "-" + std::to_string(r.marks[k].right);
                }
                std::printf("note\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n", stave, r.left, r.right, r.position,
                            r.value, r.dots, r.doubt, r.confidence, marks.empty() ? "-" : marks.c_str());
            }
        }
        std::fflush(stdout);
    }
    return g_finish == nullptr || g_finish(g);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_dump PAGE\n");
        return 2;
    }
    char pattern[] = "/tmp/read_dump-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("read_dump");
        return 1;
    }
    const std::string home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    Roots_SetDataHome(home + "/data");

    auto toolbox = std::make_unique<HeadlessToolbox>();
    toolbox->EchoToStandardError(true);
    Toolbox_Install(std::move(toolbox));
    PageStoreServices.findStaves = FindStavesForPageStore;
    StaveServices.findstavLineY = Findstav_LineY;
    File_InitFolders();
    MusicPages_Setup(false);
    int status = 1;
    if (RecognitionData_Load()) {
        InitAngleTables();
        PageStore_Lock(nullptr);
        ClearTempFolders();
        ReadPagesIndex();
        // The stages that exist first, then the dump in front of the group writer.
        Reading_InstallSteps();
        g_finish = StaveGroupStages.finishStaveGroup;
        StaveGroupStages.finishStaveGroup = DumpGroup;
        status = ReadCommandLineFiles({fs::absolute(argv[1]).string()});
    }
    RecognitionData_Free();
    std::error_code ec;
    fs::remove_all(home, ec);
    return status;
}
