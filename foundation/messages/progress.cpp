// The progress window, dialog placement and the text question. The window is the toolbox's one progress
// window; it is centred and set up when it is made, and only its texts change until it is closed.
#include "foundation/messages/progress.h"

#include <string>

#include "documents/page_store/page_file_name.h"
#include "foundation/messages/messages.h"
#include "foundation/screen.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "platform/toolbox/toolbox.h"

namespace {

constexpr int kLineUnits = 256;
constexpr int kEllipsisUnits = 8;
// Room the placement leaves for the window frame.
constexpr int32_t kFrameAllowance = 6;

struct TextQuestion {
    char16_t answer[kAskForTextCapacity] = {};
    bool open = false;
};

TextQuestion& Question() {
    static TextQuestion question;
    return question;
}

std::u16string LookUp(const char* key, int capacity) {
    char16_t text[kLineUnits];
    Msgs_Lookup(key, text, capacity < kLineUnits ? capacity : kLineUnits);
    return text;
}

// Makes the window as the toolbox's progress window and sets it up: centred on the free screen area,
// an empty main line, the waiting text on the second line, the bar at 0, shown.
void Progress_Create(Toolbox& toolbox, const std::u16string& hint) {
    if (toolbox.ProgressWindowExists()) {
        toolbox.ShowProgressWindow();
        toolbox.SelectProgressWindow();
        return;
    }
    if (!toolbox.CreateProgressWindow(hint)) {
        return;
    }
    ToolboxRect bounds = toolbox.ProgressWindowBounds();
    LongRect dialog{bounds.top, bounds.left, bounds.bottom, bounds.right};
    CentreDialogOnMainScreen(&dialog);
    toolbox.MoveProgressWindow(dialog.left, dialog.top);
    toolbox.SetProgressLine(ProgressLine::kMain, u"");
    toolbox.SetProgressLine(ProgressLine::kSecond, LookUp("MGS_progress", kLineUnits));
    toolbox.SetProgressBar(0);
    toolbox.ShowProgressWindow();
    toolbox.SelectProgressWindow();
}

}  // namespace

void ShowProgress(const char16_t* text, bool showFile, bool showEscHint, int reserved) {
    std::u16string ellipsis = LookUp("MGS_ellipsis", kEllipsisUnits);
    char16_t mainLine[kLineUnits];
    Str_Format(mainLine, kLineUnits, u"%s%s", text == nullptr ? u"" : text, ellipsis.c_str());
    if (!IsMainTask()) {
        return;
    }
    Toolbox& toolbox = Toolbox_Get();
    if (!toolbox.ProgressWindowExists()) {
        std::u16string hint = showEscHint ? LookUp("MGS_pressesc", kLineUnits) : std::u16string();
        Progress_Create(toolbox, hint);
    }
    toolbox.SetProgressLine(ProgressLine::kMain, mainLine);
    if (showFile) {
        std::u16string before = LookUp("MGS_process1", kLineUnits);
        std::u16string after = LookUp("MGS_process2", kLineUnits);
        char16_t fileLine[kLineUnits];
        Str_Format(fileLine, kLineUnits, u"%s%s%s", before.c_str(), Path_LeafName(PageFileName),
                   after.c_str());
        toolbox.SetProgressLine(ProgressLine::kSecond, fileLine);
    }
}

int Progress_SetValue(int value) {
    if (!IsMainTask()) {
        return 0;
    }
    Toolbox& toolbox = Toolbox_Get();
    if (toolbox.ProgressWindowExists() && toolbox.ProgressWindowVisible()) {
        toolbox.SetProgressBar(value);
        toolbox.FlushProgressWindow();
    }
    return 0;
}

void Progress_Close() {
    if (!IsMainTask()) {
        return;
    }
    Toolbox& toolbox = Toolbox_Get();
    if (!toolbox.ProgressWindowExists()) {
        return;
    }
    toolbox.CloseProgressWindow();
    Cursor_BusyOff();
}

void CentreDialogOnMainScreen(LongRect* dialog) {
    if (dialog == nullptr) {
        return;
    }
    LongRect free;
    Screen_GetBounds(nullptr, &free, false);
    int32_t width = dialog->right - dialog->left;
    int32_t height = dialog->bottom - dialog->top;
    int32_t x = free.left + (free.right - free.left - width - kFrameAllowance) / 2;
    int32_t y = free.top + (free.bottom - free.top - height - kFrameAllowance) / 3;
    *dialog = LongRect{y, x, y + height, x + width};
}

// Every system this program runs on counts as version 10.7 or later, where dialogs are centred rather
// than placed at the last click.
void PositionDialogNearMouse(LongRect* dialog) {
    CentreDialogOnMainScreen(dialog);
}

const char16_t* AskForText(const char16_t* prompt, const char16_t* initial) {
    TextQuestion& question = Question();
    if (!IsMainTask() || question.open) {
        return nullptr;
    }
    question.open = true;
    question.answer[0] = 0;
    if (initial != nullptr) {
        u16copy_bounded(question.answer, kAskForTextCapacity, initial);
    }
    bool ok = AskTextAlert(prompt, question.answer, kAskForTextCapacity);
    question.open = false;
    return ok ? question.answer : nullptr;
}
