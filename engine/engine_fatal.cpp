// The engine's fatal stop and error-reporting hooks, and the setter of the data folder that the engine's
// start calls with its path copy.
#include "engine/engine_fatal.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/data_folder.h"
#include "foundation/files/file_stream.h"

void EngineFatal(const char* sourceFile, int line, const char* tag) {
    throw EngineFatalStop(tag != nullptr ? tag : kEngineTagFatal, sourceFile, line);
}

void EngineTrace() {}

void EngineErrorSink(int32_t) {}

void EngineReportError() {
    EngineErrorSink(kEngineErrorReport);
}

void EngineWriteErrorFile(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    std::u16string path16;
    try {
        const std::string_view bytes(path);
        path16 = std::filesystem::path(std::u8string(bytes.begin(), bytes.end())).u16string();
    } catch (const std::exception&) {
        return;  // not a path this system can name
    }
    FILE* stream = File_FOpen(path16.c_str(), u"a");
    if (stream == nullptr) {
        return;
    }
    char text[48];
    const int length = std::snprintf(text, sizeof text, "error number %d\n\n", kEngineErrorReport);
    File_WriteBytes(stream, text, length);
    File_Close(stream);
}

void EngineFatalExit() {
    EngineErrorSink(kEngineErrorExit);
    EngineStop(kEngineTagFatal);
}

bool EngineSetDataFolder(const char* pathCopy) {
    if (pathCopy == nullptr) {
        EngineStop(kEngineTagBadArgument);
    }
    Data_SetFolder(pathCopy);
    return true;
}
