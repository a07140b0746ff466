// The small error module: an error record with the place of the last failure, a failure hook, the debug
// sink (which discards what it is given), two standard alerts, debug printing and the log paths, which
// are only composed: the system writes no log of its own here.
#pragma once

#include <cstdint>

#include "foundation/text/ustring.h"

class ErrorRecord {
public:
    ErrorRecord(const UString& message, int32_t number) : message_(message), number_(number) {}
    const UString& Message() const { return message_; }
    int32_t Number() const { return number_; }

private:
    UString message_;
    int32_t number_;
};

// The debug sink: does nothing.
void Error_Debug(const UString& text);
// Records the place of the failure and passes the record's message to the debug sink.
void Error_RecordFailure(const ErrorRecord& record, const char* sourceFile, int32_t line);
// The place of the last failure recorded (null and 0 before the first).
const char* Error_FailureFile();
int32_t Error_FailureLine();

typedef void (*FailureHook)();
// The hook starts as the routine that ends the process at once.
void Error_SetFailureHook(FailureHook hook);
void Error_CallFailureHook();

// A non-zero operating-system error code is recorded as a failure with the message "OSError: <code>".
void Error_CheckOS(int16_t code);

// A note alert with an OK button (main task only), of at most 254 units.
void Error_ShowFormatted(const char16_t* format, ...);
void Error_ShowString(const UString& text);

// Composes folder + "debug.log" and folder + "error.log"; both stay empty when they would not fit.
void Error_SetLogFolder(const char16_t* folder);
const char16_t* Error_DebugLogPath();
const char16_t* Error_ErrorLogPath();

// Standard output: a formatted line, and a text as it stands.
void Error_Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error_PrintText(const char* text);

void Error_Beep();
bool Error_HasAppearance();
