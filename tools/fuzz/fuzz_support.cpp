// The fuzz targets' common set-up: a temporary data home with a fresh documents folder, the headless
// toolbox, the program's resources from the source tree.
#include "tools/fuzz/fuzz_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "documents/page_store/page_store.h"
#include "foundation/files/paths.h"
#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"
#include "platform/toolbox/headless_toolbox.h"

namespace fuzz {
namespace {

// State shared by the functions below for the whole process: Prepare fills it once, and Store,
// TempPath and the exit handler read it. Both paths are empty until then, so Prepare has to run
// first.
struct Setting {
    std::string home;
    std::string store;
    HeadlessToolbox* toolbox = nullptr;
};

Setting& Current() {
    static Setting setting;
    return setting;
}

}  // namespace

void Prepare() {
    // This first call constructs the static before atexit registers the handler, so at exit the
    // handler runs while the strings still exist.
    Setting& setting = Current();
    if (setting.toolbox != nullptr) {
        setting.toolbox->ClearLog();
        setting.toolbox->ReleaseAllKeys();
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarelle-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    if (mkdtemp(pattern.data()) == nullptr) {
        abort();
    }
    setting.home = pattern;
    auto toolbox = std::make_unique<HeadlessToolbox>();
    // The plain pointer is taken before the move below gives up ownership; non-null, it also marks
    // the set-up as done.
    setting.toolbox = toolbox.get();
    Toolbox_Install(std::move(toolbox));
    Roots_SetDataHome(setting.home + "/data");
    Roots_SetConfigHome(setting.home + "/config");
    Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
    StringResources_Reset();
    File_InitFolders();
    MusicPages_Setup(false);
    setting.store = setting.home + "/data/Quorvalen/MusicPages_v5/";
    // The folder goes when the run ends, however many inputs it took.
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Current().home, ignored);
    });
}

const std::string& Store() {
    return Current().store;
}

std::string TempPath(const std::string& name) {
    return Current().home + "/" + name;
}

std::u16string WriteInput(const std::string& path, const uint8_t* data, size_t size) {
    {
        // Truncation keeps a 10-byte input from retaining the tail of an earlier 100-byte one, and
        // the inner scope closes the file before any reader opens it. The parent folder must
        // already exist.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::u16string program;
    Path_FromFileSystem(path, &program);
    return program;
}

}  // namespace fuzz
