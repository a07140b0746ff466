// The data-folder record of the engine.
#include "engine/data_folder.h"

#include <cstring>

#include "engine/engine_fatal.h"

namespace {

struct DataFolderState {
    char folder[kEnginePathBytes] = {};
};
DataFolderState g_dataFolder;

}  // namespace

int Data_SetFolder(const char* path) {
    EngineCheckPointer(path);
    const size_t length = strnlen(path, kEnginePathBytes);
    if (length >= static_cast<size_t>(kEnginePathBytes)) {
        EngineStop(kEngineTagBadArgument);
    }
    std::memset(g_dataFolder.folder, 0, sizeof g_dataFolder.folder);
    std::memcpy(g_dataFolder.folder, path, length);
    return 0;
}

const char* Data_Folder() {
    return g_dataFolder.folder;
}
