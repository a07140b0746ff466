// The start-up steps of a run without windows.
#include "shell/program_startup.h"

#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include "assembly/angle_tables.h"
#include "assembly/texts/word_lists.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_lock.h"
#include "documents/page_store/page_store_services.h"
#include "engine/engine_driver.h"
#include "engine/staves/staff_finder.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "platform/data_files/data_file_load.h"
#include "platform/toolbox/headless_toolbox.h"
#include "recognition/staves/stave_finding.h"
#include "recognition/templates/recognition_data.h"
#include "score/staves/instrument_name_lists.h"
#include "score/staves/stave_services.h"

void Startup_Foundation() {
    Mem_KeepFreedBlocks();
    auto toolbox = std::make_unique<HeadlessToolbox>();
    toolbox->EchoToStandardError(true);
    Toolbox_Install(std::move(toolbox));

    PageStoreServices.findStaves = FindStavesForPageStore;
    PageStoreServices.startStaveFinderAhead = EngineInit_StartAhead;
    PageStoreServices.dropStaveFinderAhead = EngineInit_DropAhead;
    StaveServices.findstavLineY = Findstav_LineY;

    File_InitFolders();
    MusicPages_Setup(false);
}

namespace {

// The load started at start-up and what it answered: the loading thread sets the answer, and the main
// task reads it only once it has joined the thread.
std::thread g_readingDataLoad;
bool g_readingDataLoaded = true;

// The templates reading matches against (one that is there but cannot be read stops the start-up), then
// the word lists the text passes look words up in.
bool LoadFilesForReading() {
    if (!RecognitionData_Load()) {
        return false;
    }
    InstrumentNameLists_Load();
    TextWordLists_Load();
    return true;
}

}  // namespace

bool Startup_ReadingData() {
    InitAngleTables();
    return LoadFilesForReading();
}

void Startup_StartReadingData() {
    InitAngleTables();
    try {
        g_readingDataLoad = std::thread([] { g_readingDataLoaded = LoadFilesForReading(); });
    } catch (const std::system_error&) {
        g_readingDataLoaded = LoadFilesForReading();
        return;
    }
    // A run that ends by exit() still lets the load finish before the data it fills is freed.
    std::atexit([] { Startup_WaitReadingData(); });
}

bool Startup_WaitReadingData() {
    if (g_readingDataLoad.joinable()) {
        g_readingDataLoad.join();
        DataLoad_GiveKeptReports();
    }
    return g_readingDataLoaded;
}

void Startup_PageStore(void (*waiting)()) {
    // Everything from the clean-up of the temporary folders on belongs to one process at a time.
    PageStore_Lock(waiting);
    ClearTempFolders();
    ReadPagesIndex();
}
