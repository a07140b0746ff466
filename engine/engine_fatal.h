// The engine's fatal path and its small error-reporting routines. An impossible state inside the engine
// (an index outside an array, a full fixed array, a missing block) stops the page by throwing
// EngineFatalStop; the recognition task catches it at its top, releases the page data and posts its
// fatal-stop event. The same routines run on the main thread during stave finding, so nothing here may
// end a thread.
#pragma once

#include <cstdint>
#include <exception>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

// The place in the source that a check names: the caller's file and line, taken as a default argument.
// Compilers whose library has no std::source_location (clang 14 with this libstdc++, used for the
// fuzz targets) get the same from the file and line builtins.
#if defined(__cpp_lib_source_location)
using EngineSourcePlace = std::source_location;
#else
struct EngineSourcePlace {
    static constexpr EngineSourcePlace current(const char* file = __builtin_FILE(),
                                               unsigned line = __builtin_LINE()) noexcept {
        EngineSourcePlace place;
        place.file_ = file;
        place.line_ = line;
        return place;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }

private:
    const char* file_ = "";
    unsigned line_ = 0;
};
#endif

// Tags carried by a fatal stop: they name the kind of check that failed.
inline constexpr const char* kEngineTagFatal = "Xfatal";          // an impossible internal state
inline constexpr const char* kEngineTagBadIndex = "Xbadindex";    // an index outside its array
inline constexpr const char* kEngineTagArrayFull = "Xarrayfull";  // an append to a full fixed array
inline constexpr const char* kEngineTagBadArgument = "Xbadarg";   // an argument the routine cannot take
inline constexpr const char* kEngineTagNoMemory = "Xheapmem";     // a block the engine cannot do without

// Error numbers handed to EngineErrorSink.
inline constexpr int32_t kEngineErrorReport = INT32_MIN;  // 0x80000000
inline constexpr int32_t kEngineErrorExit = 1101;

class EngineFatalStop : public std::exception {
public:
    EngineFatalStop(const char* tag, const char* sourceFile, int line) noexcept
        : tag_(tag), sourceFile_(sourceFile), line_(line) {}
    const char* what() const noexcept override { return tag_; }
    const char* Tag() const noexcept { return tag_; }
    const char* SourceFile() const noexcept { return sourceFile_; }
    int Line() const noexcept { return line_; }

private:
    const char* tag_;
    const char* sourceFile_;
    int line_;
};

// Never returns: throws EngineFatalStop with the tag. The source file and line name the check that failed.
[[noreturn]] void EngineFatal(const char* sourceFile, int line, const char* tag = kEngineTagFatal);

// EngineFatal at the caller's own place in the source.
[[noreturn]] inline void EngineStop(const char* tag = kEngineTagFatal,
                                    EngineSourcePlace where = EngineSourcePlace::current()) {
    EngineFatal(where.file_name(), static_cast<int>(where.line()), tag);
}

// The test every accessor makes first: 0 <= index < count, else a fatal stop.
inline void EngineCheckIndex(int64_t index, int64_t count,
                             EngineSourcePlace where = EngineSourcePlace::current()) {
    if (index < 0 || index >= count) {
        EngineFatal(where.file_name(), static_cast<int>(where.line()), kEngineTagBadIndex);
    }
}

// A pointer the routine cannot do without.
inline void EngineCheckPointer(const void* pointer,
                               EngineSourcePlace where = EngineSourcePlace::current()) {
    if (pointer == nullptr) {
        EngineFatal(where.file_name(), static_cast<int>(where.line()), kEngineTagBadArgument);
    }
}

// A callback the routine cannot do without.
template <typename Function>
inline void EngineCheckCallback(Function function,
                                EngineSourcePlace where = EngineSourcePlace::current()) {
    if (function == nullptr) {
        EngineFatal(where.file_name(), static_cast<int>(where.line()), kEngineTagBadArgument);
    }
}

// The empty hook between the steps of the engine's routines.
void EngineTrace();
// Takes an error number and does nothing with it.
void EngineErrorSink(int32_t number);
// Hands kEngineErrorReport to the sink.
void EngineReportError();
// Appends "error number -2147483648" and two line ends to the file (UTF-8 path); nothing when it cannot
// be opened.
void EngineWriteErrorFile(const char* path);
// Hands kEngineErrorExit to the sink and stops the engine like EngineFatal: the process keeps running,
// so that nothing the user has not saved is lost.
[[noreturn]] void EngineFatalExit();

// Stores a copy of the engine data folder's path; a missing copy is a fatal stop. Always true otherwise.
bool EngineSetDataFolder(const char* pathCopy);
