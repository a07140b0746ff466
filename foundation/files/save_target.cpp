#include "foundation/files/save_target.h"

#include <filesystem>
#include <system_error>

#include "foundation/files/paths.h"

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows before it gives up on a name.
constexpr int kMostLinks = 40;

}  // namespace

SaveTarget SaveTarget_For(const char16_t* target, const char16_t* suffix) {
    SaveTarget save;
    save.path = target != nullptr ? target : u"";
    const fs::path named = Path_ToFileSystem(save.path.c_str());
    std::error_code ec;
    // What the name leads to, through any links: a device, a pipe or a folder is opened as named.
    const fs::file_status status = fs::status(named, ec);
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
        return save;
    }
    if (fs::is_symlink(fs::symlink_status(named, ec))) {
        // The file the links lead to, made or not yet (a link may lead to a file still to be written).
        fs::path resolved = named;
        for (int step = 0; step < kMostLinks && fs::is_symlink(fs::symlink_status(resolved, ec)); ++step) {
            const fs::path to = fs::read_symlink(resolved, ec);
            if (ec) {
                break;
            }
            resolved = to.is_absolute() ? to : resolved.parent_path() / to;
        }
        resolved = fs::weakly_canonical(resolved, ec);
        std::u16string units;
        if (!ec && Path_FromFileSystem(resolved.string(), &units)) {
            save.path = units;
        }
    }
    save.temporary = save.path + (suffix != nullptr ? suffix : u".tmp");
    return save;
}

bool SaveTarget_Finish(const SaveTarget& target) {
    if (target.temporary.empty()) {
        return true;
    }
    std::error_code ec;
    fs::rename(Path_ToFileSystem(target.temporary.c_str()), Path_ToFileSystem(target.path.c_str()), ec);
    if (ec) {
        SaveTarget_Abandon(target);
        return false;
    }
    return true;
}

void SaveTarget_Abandon(const SaveTarget& target) {
    if (!target.temporary.empty()) {
        std::error_code ec;
        fs::remove(Path_ToFileSystem(target.temporary.c_str()), ec);
    }
}
