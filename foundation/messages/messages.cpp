// Message keys turned into texts (table "BrindleafCommon", then "Common", then the key itself), the
// keyed and plain reports, the alert they all rest on, the text-entry alert and the numbered string
// resources. Reports show nothing off the main task.
#include "foundation/messages/messages.h"

#include <algorithm>
#include <cstdarg>
#include <string>

#include "foundation/tasks/tasks.h"
#include "foundation/text/formatter.h"
#include "platform/strings/string_resources.h"
#include "platform/toolbox/toolbox.h"
#include "shell/mouse_tracker.h"

namespace {

// Capacity in UTF-16 units with the terminator included, so a looked-up or formatted message is
// cut at 511 units.
constexpr int kMessageUnits = 512;
constexpr unsigned kStyleMessage = kAlertInformation | kAlertOk;
constexpr unsigned kStyleError = kAlertCritical | kAlertOk;
// 0x20 has no named constant: it falls in the informational mask, and the low bits 4 pick Yes and
// No, so 0x24 gives an informational Yes/No alert.
constexpr unsigned kStyleQuestion = 0x20 | kAlertYesNo;
constexpr unsigned kStyleButtonsMask = 0x0F;
constexpr unsigned kStyleInformationalMask = 0x60;

constexpr const char* kFirstTable = "BrindleafCommon";

struct MessagesState {
    // Counted on the main task only, so it needs no lock.
    unsigned alertsShown = 0;
};
MessagesState g_messages;
constexpr const char* kSecondTable = "Common";

// Copies at most capacity - 1 units and a terminator; a pair of surrogates is never cut in two.
void CopyBounded(char16_t* dest, int capacity, const std::u16string& text) {
    if (dest == nullptr || capacity <= 0) {
        return;
    }
    // One unit is kept for the terminator. With capacity 4 and two letters followed by a surrogate
    // pair, count starts at 3, lands on the pair's first half and drops to 2. A text that fits
    // whole is not shortened.
    size_t count = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    if (count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) {
        --count;
    }
    text.copy(dest, count);
    dest[count] = 0;
}

std::u16string TextOf(const char16_t* text) {
    return text == nullptr ? std::u16string() : std::u16string(text);
}

std::u16string KeyText(const char* key) {
    std::u16string text;
    for (const char* p = key; *p != '\0'; ++p) {
        // The cast keeps bytes of 0x80 and above at 0x80 to 0xFF; a signed char would widen to
        // 0xFF80 and up.
        text.push_back(static_cast<unsigned char>(*p));
    }
    return text;
}

std::u16string LookUp(const char* key) {
    char16_t text[kMessageUnits];
    LoadStringByKey(nullptr, key, text, kMessageUnits);
    return text;
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string Trimmed(const std::u16string& text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && IsBlank(text[start])) {
        ++start;
    }
    while (end > start && IsBlank(text[end - 1])) {
        --end;
    }
    // When the text is all blanks, start has reached end and the result is empty.
    return text.substr(start, end - start);
}

AlertButtons ButtonsOf(unsigned style) {
    switch (style & kStyleButtonsMask) {
        case kAlertOkCancel:
            return AlertButtons::kOkCancel;
        case kAlertYesNoCancel:
            return AlertButtons::kYesNoCancel;
        case kAlertYesNo:
            return AlertButtons::kYesNo;
        default:
            return AlertButtons::kOk;
    }
}

AlertSeverity SeverityOf(unsigned style) {
    // These bits are tested first, so they win over the critical bit: 0x10 alone is critical, 0x50
    // is informational, and so is a style with no severity bits.
    if ((style & kStyleInformationalMask) != 0) {
        return AlertSeverity::kInformational;
    }
    return (style & kAlertCritical) != 0 ? AlertSeverity::kCritical : AlertSeverity::kInformational;
}

// Buttons count from 1 in the order of the style's name, and a number not listed falls to the last
// answer. Button 2 thus means Cancel, No or No for the three styles with more than one button. The
// switch must stay in step with ButtonsOf.
int AnswerOf(unsigned style, int button) {
    switch (style & kStyleButtonsMask) {
        case kAlertOkCancel:
            return button == 1 ? kAnswerOk : kAnswerCancel;
        case kAlertYesNoCancel:
            return button == 1 ? kAnswerYes : button == 2 ? kAnswerNo : kAnswerCancel;
        case kAlertYesNo:
            return button == 1 ? kAnswerYes : kAnswerNo;
        default:
            return kAnswerOk;
    }
}

// The one place where message alerts are built and run; the reports and MessageAlert all end here.
// It does not refuse to run off the main task, so the reports test for that before they call.
int ShowAlert(const char16_t* text, const char16_t* title, unsigned style, const char* key) {
    AlertRequest request;
    // A blank line parts the message from its informative text.
    std::u16string whole = TextOf(text);
    size_t blankLine = whole.find(u"\n\n");
    if (blankLine == std::u16string::npos) {
        request.message = whole;
    } else {
        request.message = whole.substr(0, blankLine);
        // The tail still begins with the two line feeds found above, and trimming removes them
        // with any further ones: "A\n\n\nB" gives message "A" and informative text "B".
        request.informative = Trimmed(whole.substr(blankLine));
    }
    request.title = TextOf(title);
    request.buttons = ButtonsOf(style);
    request.severity = SeverityOf(style);
    if (key != nullptr) {
        request.key = key;
    }
    if (IsMainTask()) {
        // Raised before the alert runs, so a reading taken while it is open already includes it.
        ++g_messages.alertsShown;
    }
    return AnswerOf(style, Toolbox_Get().RunAlert(request));
}

// An alert's own mouse events must not carry on a press or drag that began before it.
void CancelMouseTracking() {
    MouseTracker.buttonPressed = 0;
    MouseTracker.dragging = 0;
}

int ReportUnderTitle(const char16_t* text, const char* titleKey, unsigned style, const char* key) {
    CancelMouseTracking();
    std::u16string title = LookUp(titleKey);
    return ShowAlert(text, title.c_str(), style, key);
}

}  // namespace

// Always answers 0, so the result does not tell whether the key was found. With a usable dest the
// text is terminated in every case; a null key gives an empty one.
int LoadStringByKey(void* context, const char* key, char16_t* dest, int capacity) {
    if (dest == nullptr || capacity <= 0) {
        return 0;
    }
    if (key == nullptr) {
        dest[0] = 0;
        return 0;
    }
    const std::u16string keyText = KeyText(key);
    std::u16string answer;
    if (!StringTable_Lookup(kFirstTable, key, &answer)) {
        answer = keyText;
    }
    // An entry in the first table whose text equals its key counts as missing too, so the second
    // table still gets its turn. The key is put back afterwards, whatever the failed lookup did to
    // answer.
    if (answer == keyText && !StringTable_Lookup(kSecondTable, key, &answer)) {
        answer = keyText;
    }
    CopyBounded(dest, capacity, answer);
    return 0;
}

// True even for a key that no table holds; dest then has the key's own text.
bool Msgs_Lookup(const char* key, char16_t* dest, int capacity) {
    LoadStringByKey(nullptr, key, dest, capacity);
    return true;
}

// The looked-up text is itself the format string, so its placeholders must agree in order and type
// with the arguments at every call, in each language. Answers 0 off the main task, otherwise
// kAnswerOk.
int Msgs_Report(int flags, const char* key, ...) {
    if (!IsMainTask()) {
        return 0;
    }
    char16_t text[kMessageUnits];
    LoadStringByKey(nullptr, key, text, kMessageUnits);
    char16_t formatted[kMessageUnits];
    va_list args;
    va_start(args, key);
    Str_FormatV(formatted, kMessageUnits, text, args);
    va_end(args);
    return ReportUnderTitle(formatted, "MGS_message", kStyleMessage, key);
}

int Msgs_ReportText(int flags, const char16_t* text) {
    if (!IsMainTask()) {
        return 0;
    }
    return ReportUnderTitle(text, "MGS_message", kStyleMessage, nullptr);
}

int Error_ReportText(void* context, const char16_t* text) {
    if (!IsMainTask()) {
        return 0;
    }
    return ReportUnderTitle(text, "MGS_error", kStyleError, nullptr);
}

int Error_ReportKeyText(const char* key, const char16_t* text) {
    if (!IsMainTask()) {
        return 0;
    }
    return ReportUnderTitle(text, "MGS_error", kStyleError, key != nullptr && key[0] != '\0' ? key : nullptr);
}

// Cuts by bytes: with capacity 4, "MGS_error" becomes "MGS". The loop stops at capacity - 1, which
// leaves dest[n] free for the terminator.
void Msgs_CopyKey(char* dest, int capacity, const char* key) {
    if (dest == nullptr || capacity <= 0) {
        return;
    }
    int n = 0;
    for (; key != nullptr && key[n] != '\0' && n < capacity - 1; ++n) {
        dest[n] = key[n];
    }
    dest[n] = '\0';
}

int Error_Report(const char16_t* text) {
    if (!IsMainTask()) {
        return 2;
    }
    Toolbox_Get().BringToFront();
    // Only kAnswerYes (6) becomes 1; any other answer becomes 2, the same value the early return
    // gives.
    return ReportUnderTitle(text, "MGS_error", kStyleQuestion, nullptr) == kAnswerYes ? 1 : 2;
}

// Never reset, so a caller has to compare two readings. Questions asked through AskTextAlert are
// not counted.
unsigned Msgs_AlertsShown() {
    return g_messages.alertsShown;
}

int MessageAlert(const char16_t* text, const char16_t* title, unsigned style) {
    return ShowAlert(text, title, style, nullptr);
}

// text is both the initial value and the result: it is read before the alert opens and written
// only after a confirmed one, so Cancel leaves the caller's buffer as it was.
bool AskTextAlert(const char16_t* prompt, char16_t* text, int capacity) {
    std::u16string field = TextOf(text);
    if (!Toolbox_Get().RunTextAlert(TextOf(prompt), &field)) {
        return false;
    }
    CopyBounded(text, capacity, field);
    return true;
}

void LoadStringW(void* context, int resourceId, char16_t* dest, int capacity) {
    if (dest == nullptr || capacity <= 0) {
        return;
    }
    // Emptied first, so that a number with no resource leaves an empty string and not the buffer's
    // old contents.
    dest[0] = 0;
    std::u16string text;
    if (StringResource_GetText(resourceId, &text)) {
        CopyBounded(dest, capacity, text);
    }
}

void LoadString(void* context, int resourceId, char* dest, int capacity) {
    if (dest == nullptr || capacity <= 0) {
        return;
    }
    dest[0] = '\0';
    std::string bytes;
    if (StringResource_GetSystemText(resourceId, &bytes)) {
        size_t count = std::min(bytes.size(), static_cast<size_t>(capacity) - 1);
        bytes.copy(dest, count);
        dest[count] = '\0';
    }
}

void Drag_SetCallbacks(DragCallback onMove, DragCallback onEnd) {
    MouseTracker.onMove = onMove;
    MouseTracker.onEnd = onEnd;
}
