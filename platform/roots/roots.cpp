// Where the program's folders lie on this system: the XDG data and settings homes, the data files beside
// the executable, and the per-user runtime folder. Everything else asks these routines, so pointing a test
// at a temporary folder takes one call or one environment variable.
#include "platform/roots/roots.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

struct RootsState {
    std::mutex lock;
    std::string dataHome;
    std::string configHome;
    std::string resources;
    std::string executableFolder;
    std::string exeFolderFound;  // /proc/self/exe, read once
    bool exeFolderRead = false;
};

RootsState& State() {
    static RootsState state;
    return state;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// A variable counts only when it holds an absolute path: the XDG rules tell programs to ignore
// relative values, which would otherwise depend on the current folder.
std::string AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::string();
    }
    return WithoutTrailingSlashes(value);
}

std::string HomeFolder() {
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) {
        return home;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return WithoutTrailingSlashes(found->pw_dir);
    }
    return "/";
}

// Home joined with a tail that starts with "/", without doubling the "/" of a home that is the root.
std::string UnderHome(const char* tail) {
    std::string home = HomeFolder();
    return home == "/" ? std::string(tail) : home + tail;
}

std::string Overridden(const std::string RootsState::*field) {
    RootsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.*field;
}

void SetOverride(std::string RootsState::*field, const std::string& path) {
    RootsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.*field = path.empty() ? std::string() : WithoutTrailingSlashes(path);
}

std::string ReadExecutableFolder() {
    std::string target(4096, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", target.data(), target.size());
        if (n < 0) {
            return std::string();
        }
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : target.substr(0, slash);
}

// The folder must be a real folder (not a link to one), the user's own, and closed to everyone else;
// anything else under /tmp may have been planted by another user.
bool IsPrivateFolder(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string Roots_DataHome() {
    std::string path = Overridden(&RootsState::dataHome);
    if (!path.empty()) {
        return path;
    }
    path = AbsoluteFromEnvironment("XDG_DATA_HOME");
    return path.empty() ? UnderHome("/.local/share") : path;
}

std::string Roots_ConfigHome() {
    std::string path = Overridden(&RootsState::configHome);
    if (!path.empty()) {
        return path;
    }
    path = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    return path.empty() ? UnderHome("/.config") : path;
}

std::string Roots_Resources() {
    std::string path = Overridden(&RootsState::resources);
    if (!path.empty()) {
        return path;
    }
    path = AbsoluteFromEnvironment("TESSARELLE_RESOURCES");
    if (!path.empty()) {
        return path;
    }
    std::string folder = Roots_ExecutableFolder();
    return folder == "/" ? std::string("/Resources") : folder + "/Resources";
}

std::string Roots_ExecutableFolder() {
    RootsState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.executableFolder.empty()) {
        return state.executableFolder;
    }
    if (!state.exeFolderRead) {
        state.exeFolderFound = ReadExecutableFolder();
        state.exeFolderRead = true;
    }
    return state.exeFolderFound;
}

std::string Roots_Runtime() {
    std::string path = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
    return path.empty() ? Roots_RuntimeFallback("/tmp") : path;
}

std::string Roots_RuntimeFallback(const std::string& base) {
    std::string path = WithoutTrailingSlashes(base) + "/tessarelle-" + std::to_string(getuid());
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::string();
    }
    return IsPrivateFolder(path) ? path : std::string();
}

void Roots_SetDataHome(const std::string& path) {
    SetOverride(&RootsState::dataHome, path);
}
void Roots_SetConfigHome(const std::string& path) {
    SetOverride(&RootsState::configHome, path);
}
void Roots_SetResources(const std::string& path) {
    SetOverride(&RootsState::resources, path);
}
void Roots_SetExecutableFolder(const std::string& path) {
    SetOverride(&RootsState::executableFolder, path);
}

std::string Roots_UserDocuments() {
    std::string path = AbsoluteFromEnvironment("XDG_DOCUMENTS_DIR");
    return path.empty() ? UnderHome("/Documents") : path;
}

std::string Roots_Temporary() {
    std::string path = AbsoluteFromEnvironment("TMPDIR");
    return path.empty() ? std::string("/tmp") : path;
}
