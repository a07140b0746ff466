// The engine data folder, the paths of the engine's files under it, and the file wrappers and token
// readers that every engine reader uses.
#include "engine/data_folder.h"

#include <cstdlib>
#include <cstring>

#include "engine/engine_fatal.h"

namespace {

// Empty until Data_SetFolder is called. The path builders read it afresh on each call, so a new
// folder applies to paths built afterwards, not to those already handed out.
struct DataFolderState {
    char folder[kEnginePathBytes] = {};
};
DataFolderState g_dataFolder;

EnginePath Folder() {
    return Datapath_Of(g_dataFolder.folder);
}

// Joins the data folder with the folder and file names and keeps the result in the builder's buffer.
const char* Build(EnginePath* buffer, const char* folder, const char* middle, const char* name) {
    EnginePath path = Datapath_Join(Folder(), folder);
    // A null middle leaves that level out. With the folder /data, "Langs", "en" and "langdata.txt"
    // give /data/Langs/en/langdata.txt.
    if (middle != nullptr) {
        path = Datapath_Join(path, middle);
    }
    *buffer = Datapath_Join(path, name);
    return buffer->c_str();
}

bool IsSpace(int c) {
    return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32;
}

// Tab and space are missing here on purpose of the line reader: they stay inside the line.
bool IsLineEnd(int c) {
    return c == 10 || c == 11 || c == 12 || c == 13;
}

// Skips leading separators, then stores characters up to the next separator, the end of the file
// or n - 1 characters, the last place being for the terminator. A result of 0 means bad arguments
// or nothing left to read.
int ReadToken(FILE* stream, char* buffer, int n, bool (*separator)(int)) {
    if (buffer == nullptr || n <= 0) {
        return 0;
    }
    buffer[0] = 0;
    if (stream == nullptr) {
        return 0;
    }
    int c;
    do {
        c = getc_unlocked(stream);
    } while (c != EOF && separator(c));
    int stored = 0;
    while (c != EOF && !separator(c)) {
        if (stored >= n - 1) {
            // With n = 3 and the text "abcd", this call gives "ab" and the next one starts at "d".
            break;  // the character read when the buffer is full is lost
        }
        buffer[stored++] = static_cast<char>(c);
        c = getc_unlocked(stream);
    }
    // The separator goes back to the stream, so a word reader that stops at a line end leaves it
    // for whoever reads next.
    if (c != EOF && separator(c)) {
        std::ungetc(c, stream);
    }
    buffer[stored] = 0;
    return stored;
}

}  // namespace

int Data_SetFolder(const char* path) {
    EngineCheckPointer(path);
    const size_t length = strnlen(path, kEnginePathBytes);
    // No terminator within the limit means the path cannot be stored whole; the engine is stopped
    // instead of working with a cut path.
    if (length >= static_cast<size_t>(kEnginePathBytes)) {
        EngineStop(kEngineTagBadArgument);
    }
    // Clearing the whole array supplies the terminator and removes the tail of a longer earlier
    // path.
    std::memset(g_dataFolder.folder, 0, sizeof g_dataFolder.folder);
    std::memcpy(g_dataFolder.folder, path, length);
    return 0;
}

const char* Data_Folder() {
    return g_dataFolder.folder;
}

// Null gives an empty path, and text that is too long is cut to fit, unlike in Datapath_Join.
EnginePath Datapath_Of(const char* text) {
    EnginePath path;
    if (text != nullptr) {
        const size_t length = strnlen(text, kEnginePathBytes - 1);
        std::memcpy(path.text.data(), text, length);
    }
    return path;
}

EnginePath Datapath_Join(const EnginePath& path, const char* name) {
    EnginePath joined;
    if (name == nullptr) {
        return joined;
    }
    const size_t a = strnlen(path.c_str(), kEnginePathBytes);
    const size_t b = std::strlen(name);
    // The 2 stands for the slash and the terminator. A result that would not fit is returned
    // empty, never shortened, and Efile_Open refuses an empty path.
    if (a + b + 2 >= static_cast<size_t>(kEnginePathBytes)) {
        return joined;
    }
    std::memcpy(joined.text.data(), path.c_str(), a);
    joined.text[a] = '/';
    std::memcpy(joined.text.data() + a + 1, name, b);
    return joined;
}

// Like the other path functions, this one returns a pointer into its own static buffer. The next
// call of the same function overwrites the text, so a caller that keeps it must copy it, and two
// threads must not call it at once.
const char* Datapath_SymbolRefs(uint8_t selector) {
    static EnginePath buffer;
    return Build(&buffer, "Learned", nullptr, selector != 0 ? "fssOLD" : "fssSTD");
}

const char* Datapath_HeadRefs(uint8_t selector) {
    static EnginePath buffer;
    return Build(&buffer, "Learned", nullptr, selector != 0 ? "nhOLD" : "nhSTD");
}

const char* Datapath_TextRefs() {
    static EnginePath buffer;
    return Build(&buffer, "Learned", nullptr, "Text");
}

const char* Datapath_LangData(const char* language) {
    static EnginePath buffer;
    return Build(&buffer, "Langs", language, "langdata.txt");
}

const char* Datapath_SyllableGrams(const char* language) {
    static EnginePath buffer;
    return Build(&buffer, "Langs", language, "sylngram.bin");
}

const char* Datapath_UserDict() {
    static EnginePath buffer;
    return Build(&buffer, "User", nullptr, "dict.txt");
}

const char* Datapath_Magangs() {
    static EnginePath buffer;
    return Build(&buffer, "DataTabs", nullptr, "magangs");
}

const char* Datapath_Vdisttab() {
    static EnginePath buffer;
    return Build(&buffer, "DataTabs", nullptr, "vdisttab");
}

const char* Datapath_TagMessages() {
    static EnginePath buffer;
    return Build(&buffer, "Res", nullptr, "TagMsgs.txt");
}

const char* Datapath_SymbolMaps() {
    static EnginePath buffer;
    return Build(&buffer, "Res", nullptr, "symbmaps.tis");
}

const char* Datapath_Scrap() {
    static EnginePath buffer;
    buffer = Datapath_Join(Folder(), "Scrap");
    return buffer.c_str();
}

namespace {
// Builds on Datapath_Scrap, so each call also rewrites that function's buffer.
const char* ScrapFile(EnginePath* buffer, const char* name) {
    *buffer = Datapath_Join(Datapath_Of(Datapath_Scrap()), name);
    return buffer->c_str();
}
}  // namespace

const char* Datapath_ScrapInput() {
    static EnginePath buffer;
    return ScrapFile(&buffer, "OMRin.bmp");
}

const char* Datapath_ScrapOutput() {
    static EnginePath buffer;
    return ScrapFile(&buffer, "OMRout.mro");
}

const char* Datapath_ScrapConfig() {
    static EnginePath buffer;
    return ScrapFile(&buffer, "OMRcfg.ini");
}

const char* Datapath_ScrapScan() {
    static EnginePath buffer;
    return ScrapFile(&buffer, "Scan.bmp");
}

const char* Datapath_UserChoices() {
    static EnginePath buffer;
    return Build(&buffer, "User", nullptr, "choices.txt");
}

FILE* Efile_Open(const char* path, const char* mode) {
    if (path == nullptr || path[0] == 0 || mode == nullptr) {
        return nullptr;
    }
    return std::fopen(path, mode);
}

// Zero means the file was removed; null gives 1, a failure like any other nonzero result.
int Efile_Remove(const char* path) {
    return path == nullptr ? 1 : std::remove(path);
}

// A data file's stream belongs to the one thread that reads it, so its bytes are taken without the
// stream's lock: the data files are read a few bytes a call, and the lock cost more than the reading.
int Efile_ReadInt32LE(FILE* stream) {
    // Summed in 64 bits, because a high fourth byte would overflow a signed 32-bit sum. The bytes
    // 2C 01 00 00 give 300, and four bytes of FF wrap to -1.
    int64_t value = 0;
    int64_t scale = 1;
    for (int i = 0; i < 4; ++i) {
        const int byte = stream != nullptr ? getc_unlocked(stream) : EOF;
        // A byte past the end counts as -1, so a read wholly past the end gives -16843009. The
        // value alone does not tell the caller that the file ended.
        value += (byte == EOF ? -1 : byte) * scale;
        scale *= 256;
    }
    return static_cast<int>(static_cast<uint32_t>(value));
}

const void* Efile_Identity(const void* pointer) {
    return pointer;
}

// The caller owns the copy and releases it with Efile_FreePath. The block always has the full
// kEnginePathBytes, whatever the length of the path, so it can be edited in place. Null comes back
// for a null or overlong path or when memory runs out.
char* Efile_DupPath(const char* path) {
    if (path == nullptr || strnlen(path, kEnginePathBytes) > static_cast<size_t>(kEnginePathBytes - 1)) {
        return nullptr;
    }
    char* copy = static_cast<char*>(std::calloc(kEnginePathBytes, 1));
    if (copy != nullptr) {
        std::memcpy(copy, path, strnlen(path, kEnginePathBytes - 1));
    }
    return copy;
}

void Efile_FreePath(char* path) {
    std::free(path);
}

// Cuts the path in place at its last slash: /data/User/dict.txt becomes /data/User. Null means
// success; a path without a slash is left alone and an error key is returned.
const char* Efile_StripName(char* path) {
    char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
    if (slash == nullptr) {
        return "Xgfpinit";
    }
    *slash = 0;
    return nullptr;
}

long Efile_Length(FILE* stream) {
    if (stream == nullptr) {
        return -1;
    }
    // The position is remembered and put back, so measuring does not disturb a reader halfway
    // through the file.
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) {
        return -1;
    }
    const long length = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return length;
}

int Token_ReadWord(FILE* stream, char* buffer, int n) {
    return ReadToken(stream, buffer, n, IsSpace);
}

// Runs of line ends are skipped as one, so blank lines are never returned and a carriage return
// with line feed counts as a single break.
int Token_ReadLine(FILE* stream, char* buffer, int n) {
    return ReadToken(stream, buffer, n, IsLineEnd);
}
