// The error module: the error record's failure place, the failure hook, the debug sink, the two
// standard-alert routines, debug printing and the two log paths, which nothing writes to.
#include "foundation/messages/error_module.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/messages/messages.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/formatter.h"
#include "foundation/text/wide_adapters.h"
#include "platform/toolbox/toolbox.h"

namespace {

constexpr int kFormatCapacity = 500;
// A length-prefixed string of the standard alert holds at most 254 characters.
constexpr uint32_t kAlertMaxUnits = 254;
constexpr int kLogPathCapacity = 1024;
// The place recorded for an operating-system error: this module's own line.
constexpr int32_t kCheckOSLine = 301;

struct ErrorModuleState {
    const char* failureFile = nullptr;
    int32_t failureLine = 0;
    FailureHook hook = abort;
    char16_t debugLogPath[kLogPathCapacity] = {};
    char16_t errorLogPath[kLogPathCapacity] = {};
};

ErrorModuleState g_error;

// Composes folder + leaf; the path stays empty rather than cut when it does not fit.
void ComposeLogPath(char16_t* path, const char16_t* folder, const char16_t* leaf) {
    path[0] = 0;
    const size_t folderLength = folder == nullptr ? 0 : u16len(folder);
    if (folderLength + u16len(leaf) + 1 > static_cast<size_t>(kLogPathCapacity)) {
        return;
    }
    u16copy_bounded(path, kLogPathCapacity, folder);
    u16cat_bounded(path, kLogPathCapacity, leaf);
}

}  // namespace

void Error_Debug(const UString& text) {}

void Error_RecordFailure(const ErrorRecord& record, const char* sourceFile, int32_t line) {
    g_error.failureFile = sourceFile;
    g_error.failureLine = line;
    Error_Debug(record.Message());
}

const char* Error_FailureFile() {
    return g_error.failureFile;
}

int32_t Error_FailureLine() {
    return g_error.failureLine;
}

void Error_SetFailureHook(FailureHook hook) {
    g_error.hook = hook;
}

void Error_CallFailureHook() {
    if (g_error.hook != nullptr) {
        g_error.hook();
    }
}

void Error_CheckOS(int16_t code) {
    if (code == 0) {
        return;
    }
    const ErrorRecord record(UString(u"OSError: ") + UString::FromInt(code), 0);
    Error_RecordFailure(record, __FILE__, kCheckOSLine);
}

void Error_ShowFormatted(const char16_t* format, ...) {
    char16_t text[kFormatCapacity];
    va_list args;
    va_start(args, format);
    Str_FormatV(text, kFormatCapacity, format, args);
    va_end(args);
    Error_ShowString(UString(text));
}

void Error_ShowString(const UString& text) {
    if (!IsMainTask()) {
        return;
    }
    uint32_t length = text.Length() < kAlertMaxUnits ? text.Length() : kAlertMaxUnits;
    // Never end on the first half of a surrogate pair.
    if (length < text.Length() && text.At(static_cast<int>(length) - 1) >= 0xD800 &&
        text.At(static_cast<int>(length) - 1) <= 0xDBFF) {
        --length;
    }
    const UString shown = text.Mid(0, static_cast<int>(length));
    MessageAlert(shown.Text(), u"", kAlertOk);
}

void Error_SetLogFolder(const char16_t* folder) {
    ComposeLogPath(g_error.debugLogPath, folder, u"debug.log");
    ComposeLogPath(g_error.errorLogPath, folder, u"error.log");
}

const char16_t* Error_DebugLogPath() {
    return g_error.debugLogPath;
}

const char16_t* Error_ErrorLogPath() {
    return g_error.errorLogPath;
}

void Error_Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
}

void Error_PrintText(const char* text) {
    if (text != nullptr) {
        fputs(text, stdout);
    }
}

void Error_Beep() {
    if (IsMainTask()) {
        Toolbox_Get().Beep();
    }
}

// The drawing look that the alerts rely on is always there on this platform.
bool Error_HasAppearance() {
    return true;
}
