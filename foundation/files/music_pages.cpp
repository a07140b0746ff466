// Start-up set-up of the page store "MusicPages_v5/" in the documents folder: its fixed sub-folders and,
// on a first run, its first contents, taken over from an older page store or seeded from the data files.
#include <sys/stat.h>

#include <string>

#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"

namespace {

constexpr const char16_t* kStoreFolders[] = {u"Saved", u"PDF", u"Transfers", u"Working Documents"};

bool FolderExists(const std::u16string& path) {
    struct stat info;
    return stat(Path_ToFileSystem(path.c_str()).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The documents folder's parents (the data home) may be missing on a fresh account; like the data
// home itself they are made private to the user.
void MakeFolderWithParents(const std::u16string& path) {
    std::string target = Path_ToFileSystem(path.c_str());
    for (size_t slash = target.find('/', 1); slash != std::string::npos;
         slash = target.find('/', slash + 1)) {
        std::string parent = target.substr(0, slash);
        struct stat info;
        if (stat(parent.c_str(), &info) != 0) {
            mkdir(parent.c_str(), 0700);
        }
    }
    File_MakeDir(path.c_str());
}

bool HoldsIndex(const std::u16string& folder) {
    return FileExists((folder + u"!Index").c_str());
}

}  // namespace

bool MusicPages_Setup(bool clear) {
    const std::u16string documents = File_DocumentsFolder();
    const std::u16string programFolder = File_ProgramFolder();
    const std::u16string store = documents + u"/MusicPages_v5/";

    if (!FolderExists(documents)) {
        MakeFolderWithParents(documents);
    }
    if (clear) {
        File_DeleteFolder((documents + u"/MusicPages_v5").c_str());
    }
    if (!FolderExists(store)) {
        File_MakeDir(store.c_str());
    }
    for (const char16_t* name : kStoreFolders) {
        std::u16string folder = store + name;
        if (!FolderExists(folder)) {
            File_MakeDir(folder.c_str());
        }
    }
    if (HoldsIndex(store)) {
        return true;
    }

    const std::u16string programPages = programFolder + u"MusicPages/";
    const std::u16string documentsPages = documents + u"/MusicPages/";
    std::u16string source;
    if (HoldsIndex(programPages)) {
        source = programPages;
    } else if (HoldsIndex(documentsPages)) {
        source = documentsPages;
    } else {
        char16_t seed[kPathCapacity];
        ResourcesPath(seed, u"Default MusicPages/");
        source = seed;
    }
    bool copied = File_CopyFolder(source.c_str(), store.c_str());
    // The old page store beside the program goes only once every entry has been taken over.
    if (copied && source == programPages) {
        File_DeleteFolder((programFolder + u"MusicPages").c_str());
    }
    return false;
}
