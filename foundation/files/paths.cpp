// The system's own folders and the paths built on them, POSIX calls on 16-bit paths, and path splitting.
// The program folder and the documents folder are fixed at start-up from the roots (XDG data home,
// executable folder); the data files are found under the resources root so tests can move them.
#include "foundation/files/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/roots/roots.h"

namespace {

constexpr int kSplitCapacity = 256;  // each part of a split path: 255 units and the terminator
// The slash at each end joins the documents folder, which has none at its end, to the file name
// that follows.
constexpr char16_t kPageStore[] = u"/MusicPages_v5/";
constexpr char16_t kDocumentsName[] = u"/Quorvalen";

struct FolderState {
    bool initialised = false;
    std::u16string programFolder;    // ends in "/"
    std::u16string documentsFolder;  // no "/" at the end
};

// A function-level static is built on the first call, so the folders can be asked for during
// start-up, whatever order other statics are built in.
FolderState& Folders() {
    static FolderState state;
    return state;
}

// Fills the folders on first use. File_InitFolders must therefore work on Folders() directly:
// going through here while initialised is still false would recurse without end.
const FolderState& InitialisedFolders() {
    if (!Folders().initialised) {
        File_InitFolders();
    }
    return Folders();
}

std::u16string FromRoot(const std::string& root) {
    std::u16string text;
    Path_FromFileSystem(root, &text);
    return text;
}

// A null text counts as empty, since a string_view must not be built from a null pointer.
// SupportFileName with a null name thus gives the program folder itself.
std::u16string_view View(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : text;
}

// Writes the parts one after another. A path that would not fit is written as the empty text: a cut
// path could name another file, and these paths are also handed to the folder-removal routines.
void Compose(char16_t* out, std::initializer_list<std::u16string_view> parts) {
    if (out == nullptr) {
        return;
    }
    size_t total = 0;
    for (std::u16string_view part : parts) {
        total += part.size();
    }
    // One unit is kept for the terminator, so a total of 1023 units fits and 1024 gives the empty
    // text. Summing first means no part is written before the whole is known to fit.
    if (total > static_cast<size_t>(kPathCapacity - 1)) {
        out[0] = 0;
        return;
    }
    size_t at = 0;
    // The parts are views, read while out is being filled. A name that points into out would be
    // overwritten by the folder before its own turn came.
    for (std::u16string_view part : parts) {
        part.copy(out + at, part.size());
        at += part.size();
    }
    out[at] = 0;
}

void CopyPart(char16_t* out, std::u16string_view part) {
    if (out == nullptr) {
        return;
    }
    size_t n = part.size() < kSplitCapacity - 1 ? part.size() : kSplitCapacity - 1;
    part.copy(out, n);
    out[n] = 0;
}

// Writes the whole root or nothing: an empty root, or one longer than capacity - 1 units, leaves
// the empty text and answers false. With a null out or no capacity, out is not touched.
bool RootInto(char16_t* out, int capacity, const std::string& root) {
    if (out == nullptr || capacity <= 0) {
        return false;
    }
    std::u16string text = FromRoot(root);
    if (text.empty() || text.size() > static_cast<size_t>(capacity - 1)) {
        out[0] = 0;
        return false;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return true;
}

}  // namespace

// Reads the roots afresh on each call, so it must be called again after a root is changed. That
// reassigns both strings, and pointers obtained earlier from File_ProgramFolder or
// File_DocumentsFolder must not be used afterwards.
void File_InitFolders() {
    FolderState& state = Folders();
    std::u16string program = FromRoot(Roots_ExecutableFolder());
    if (program.empty() || program.back() != u'/') {
        program.push_back(u'/');
    }
    state.programFolder = program;
    state.documentsFolder = FromRoot(Roots_DataHome()) + kDocumentsName;
    state.initialised = true;
}

const char16_t* File_ProgramFolder() {
    return InitialisedFolders().programFolder.c_str();
}
const char16_t* File_DocumentsFolder() {
    return InitialisedFolders().documentsFolder.c_str();
}

int File_Remove(const char16_t* path) {
    return std::remove(Path_ToFileSystem(path).c_str());
}

// Makes one level only: the parent must exist, and a folder that is already there counts as a
// failure. The process's umask can take bits away from 0755.
int File_MakeDir(const char16_t* path) {
    return mkdir(Path_ToFileSystem(path).c_str(), 0755);
}

int File_Access(const char16_t* path, int mode) {
    return access(Path_ToFileSystem(path).c_str(), mode);
}

// An existing file at the new path is replaced. The two paths must lie on the same file system, as
// rename does not copy.
int File_Rename(const char16_t* from, const char16_t* to) {
    return std::rename(Path_ToFileSystem(from).c_str(), Path_ToFileSystem(to).c_str()) == 0 ? 0 : -1;
}

int File_Truncate(const char16_t* path, long length) {
    // Opened without O_CREAT, so a missing file answers -1 instead of being made. A length beyond
    // the present end extends the file with zero bytes.
    int fd = open(Path_ToFileSystem(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    int result = ftruncate(fd, length);
    close(fd);
    return result;
}

void SupportFileName(char16_t* out, const char16_t* name) {
    Compose(out, {InitialisedFolders().programFolder, View(name)});
}

void ResourcesPath(char16_t* out, const char16_t* name) {
    // The resources root is asked for on each call and needs no File_InitFolders. The temporary
    // string behind the first view lives until the end of this statement, which covers the call to
    // Compose.
    Compose(out, {FromRoot(Roots_Resources()), u"/", View(name)});
}

void MakeMusicPagesFileName(char16_t* out, const char16_t* name) {
    Compose(out, {InitialisedFolders().documentsFolder, kPageStore, View(name)});
}

void MakeMusicPagesFileName2(char16_t* out, const char16_t* name) {
    MakeMusicPagesFileName(out, name);
}

// Leads into the page store, not directly into the documents folder.
void DocumentsFileName(char16_t* out, const char16_t* name) {
    MakeMusicPagesFileName(out, name);
}

void BackupFilePath(char16_t* out) {
    MakeMusicPagesFileName(out, u"_BackupFile_");
}

void BackupScorePath(char16_t* out) {
    MakeMusicPagesFileName(out, u"BackupScore.qcx");
}

void StateFilePath(char16_t* out) {
    MakeMusicPagesFileName(out, u"ScrivletState");
}

// With a data home of "/d", the name "Song" gives "/d/Quorvalen/MusicPages_v5/Song.qcx" for a
// project and the same path ending in ".svt" otherwise.
void ScoreFilePath(char16_t* out, const char16_t* name, bool projectFlag) {
    Compose(out,
            {InitialisedFolders().documentsFolder, kPageStore, View(name), projectFlag ? u".qcx" : u".svt"});
}

void ScoreFilePathOf(char16_t* out, const char16_t* entryName, uint32_t entryFlags) {
    ScoreFilePath(out, entryName, (entryFlags & 0x800) != 0);
}

// "/a/b.c.txt" splits into folder "/a/", name "b.c" and extension ".txt"; the drive is set to the
// empty text. Slash and dot stay with their parts, so joining the parts restores the path unless
// one was cut to 255 units. Any of the four outputs may be null.
int File_SplitPath(const char16_t* path, char16_t* drive, char16_t* folder, char16_t* name,
                   char16_t* extension) {
    std::u16string_view text = View(path);
    size_t slash = text.rfind(u'/');
    size_t leafStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    std::u16string_view leaf = text.substr(leafStart);
    // The dot is looked for in the leaf alone, so a dot in a folder name does not count. A leaf
    // such as ".cfg" gives an empty name and the extension ".cfg".
    size_t dot = leaf.rfind(u'.');
    CopyPart(drive, u"");
    CopyPart(folder, text.substr(0, leafStart));
    if (dot == std::u16string_view::npos) {
        CopyPart(name, leaf);
        CopyPart(extension, u"");
    } else {
        CopyPart(name, leaf.substr(0, dot));
        CopyPart(extension, leaf.substr(dot));
    }
    return 0;
}

// Answers the index of the dot, or the length of the path when there is no extension. In "/a.b/c"
// the last dot, at 2, comes before the last slash, at 4, so the answer is 6.
int Path_ExtensionOf(const char16_t* path) {
    std::u16string_view text = View(path);
    size_t slash = text.rfind(u'/');
    size_t dot = text.rfind(u'.');
    if (dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash)) {
        return static_cast<int>(dot);
    }
    return static_cast<int>(text.size());
}

int File_KindFromExtension(const char16_t* path) {
    std::u16string_view text = View(path);
    size_t at = static_cast<size_t>(Path_ExtensionOf(path));
    // An index equal to the length is how Path_ExtensionOf says there is no extension; the check
    // also keeps at + 1 within the text for substr.
    if (at >= text.size()) {
        return 0;  // no extension
    }
    std::u16string_view extension = text.substr(at + 1);
    if (extension.empty() || extension[0] < 0x20) {
        return 0;
    }
    if (extension == u"BMP") {
        return 1692;
    }
    if (extension == u"OPM") {
        return 315;
    }
    if (extension == u"DAT") {
        return 4093;
    }
    return 0;
}

bool Path_ExecutableFolder(int capacity, char16_t* out) {
    if (out == nullptr || capacity <= 0) {
        return true;
    }
    std::u16string folder = FromRoot(Roots_ExecutableFolder());
    size_t n = folder.size() < static_cast<size_t>(capacity - 1) ? folder.size() : capacity - 1;
    folder.copy(out, n);
    out[n] = 0;
    return true;
}

bool Path_ApplicationSupport(char16_t* out) {
    return RootInto(out, kPathCapacity, Roots_DataHome());
}

bool Path_DocumentsFolder(char16_t* out) {
    return RootInto(out, kPathCapacity, Roots_UserDocuments());
}

bool Path_TemporaryFolder(char16_t* out) {
    std::string folder = Roots_Temporary();
    // The slash lets a caller append a file name directly: "/tmp" becomes "/tmp/", while the root
    // folder stays "/".
    return RootInto(out, kPathCapacity, folder == "/" ? folder : folder + "/");
}
