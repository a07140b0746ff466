// Message keys, alerts and error reports. Texts shown to the user are named by keys ("ER_memload",
// "MGS_message") and looked up in the localized tables "BrindleafCommon" then "Common"; a key found in
// neither shows as itself. Reports show nothing off the main task.
#pragma once

// Alert styles and answers, in the manner of a Win32 message box.
constexpr unsigned kAlertOk = 0;
constexpr unsigned kAlertOkCancel = 1;
constexpr unsigned kAlertYesNoCancel = 3;
constexpr unsigned kAlertYesNo = 4;
constexpr unsigned kAlertCritical = 0x10;
constexpr unsigned kAlertInformation = 0x40;
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

int LoadStringByKey(void* context, const char* key, char16_t* dest, int capacity);
bool Msgs_Lookup(const char* key, char16_t* dest, int capacity);
// The key's text formatted with the arguments (as Str_Format), shown under "MGS_message", style 64.
int Msgs_Report(int flags, const char* key, ...);
int Msgs_ReportText(int flags, const char16_t* text);
int Error_ReportText(void* context, const char16_t* text);
// Error_ReportText of a text made from key (a file or picture error record's text): the alert carries
// the key, which a run without windows writes beside the text. A null or empty key reports the text alone.
int Error_ReportKeyText(const char* key, const char16_t* text);
// Copies key into an error record's key field of capacity bytes, cut to fit and always terminated; a
// null key leaves the field empty.
void Msgs_CopyKey(char* dest, int capacity, const char* key);
// A yes-or-no question under "MGS_error": 1 for Yes, 2 for No and off the main task.
int Error_Report(const char16_t* text);
int MessageAlert(const char16_t* text, const char16_t* title, unsigned style);
// How many alerts the main task has shown since the program started: the open commands tell by it
// whether opening a file raised a report.
unsigned Msgs_AlertsShown();
bool AskTextAlert(const char16_t* prompt, char16_t* text, int capacity);
// Numbered string resources ('STR '), read from the program's resource strings file.
void LoadStringW(void* context, int resourceId, char16_t* dest, int capacity);
void LoadString(void* context, int resourceId, char* dest, int capacity);

typedef void (*DragCallback)();
void Drag_SetCallbacks(DragCallback onMove, DragCallback onEnd);
