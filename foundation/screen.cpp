// Screen, cursor, keyboard and colour routines over the toolbox. The key tests may run on any task; the
// rest belongs to the main task.
#include "foundation/screen.h"

#include <algorithm>
#include <string>

#include "platform/toolbox/toolbox.h"
#include "shell/mouse_records.h"
#include "view/drawing_alpha.h"

ScreenMetricsRecord ScreenMetrics;

namespace {

// The virtual key codes of the keyboard map: 128 bits.
constexpr int kKeyCodeCount = 128;
constexpr int kLargestAlpha = 255;

struct PenState {
    RGBColour colour;
};

PenState& Pen() {
    static PenState pen;
    return pen;
}

bool StartsWith(const char16_t* text, const char16_t* prefix) {
    for (; *prefix != 0; ++text, ++prefix) {
        if (*text != *prefix) {
            return false;
        }
    }
    return true;
}

}  // namespace

void Cursor_BusyOn() {
    Toolbox_Get().SetBusyCursor(true);
}

void Cursor_BusyOff() {
    Toolbox_Get().SetBusyCursor(false);
}

bool Key_IsDown(int virtualKeyCode) {
    if (virtualKeyCode < 0 || virtualKeyCode >= kKeyCodeCount) {
        return false;
    }
    return Toolbox_Get().IsKeyDown(virtualKeyCode);
}

bool Key_CancelPressed() {
    if (!Toolbox_Get().IsFrontmost()) {
        return false;
    }
    return Key_IsDown(kKeyEscape) || (Key_IsDown(kKeyCommand) && Key_IsDown(kKeyPeriod));
}

int Screen_InitMetrics() {
    ScreenInfo screen = Toolbox_Get().MainScreen();
    ScreenMetrics = ScreenMetricsRecord();
    ScreenMetrics.width = screen.bounds.right - screen.bounds.left;
    ScreenMetrics.height = screen.bounds.bottom - screen.bounds.top;
    ScreenMetrics.depth = screen.depth;
    return 0;
}

void Screen_GetBounds(void* reserved, LongRect* out, bool mainScreen) {
    if (out == nullptr) {
        return;
    }
    // Until the shell's toolbar and palette windows exist, they leave the whole screen free.
    ToolboxRect bounds = Toolbox_Get().MainScreen().bounds;
    *out = LongRect{bounds.top, bounds.left, bounds.bottom, bounds.right};
}

int Mouse_GetLastPosition(MousePosition* out) {
    if (out == nullptr) {
        return 0;
    }
    out->x = MouseRecords.x;
    out->y = -MouseRecords.y;
    out->window = MouseRecords.clickWindow;
    return 0;
}

void Win_InitScrollRecord(ScrollRecord* record) {
    if (record == nullptr) {
        return;
    }
    record->window = nullptr;
    record->value = -1;
    std::fill(std::begin(record->data), std::end(record->data), 0);
}

int Gdi_SetAlpha(int alpha) {
    CurrentAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, kLargestAlpha));
    return 0;
}

int Pen_SelectColour(int index) {
    if (index < 0 || index >= kColourTableSize) {
        return 0;
    }
    Pen().colour = ColourTable[index];
    return 0;
}

void Pen_SetColour(RGBColour colour) {
    Pen().colour = colour;
}

RGBColour Pen_CurrentColour() {
    return Pen().colour;
}

void Sound_Beep() {
    Toolbox_Get().Beep();
}

void OpenURLOrPath(const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    if (StartsWith(text, u"http:") || StartsWith(text, u"file:")) {
        Toolbox_Get().OpenURL(text);
    } else {
        Toolbox_Get().OpenPath(text);
    }
}

// There is no function bar to keep out of the program's windows here.
void Cocoa_DisableFunctionBar() {}

// Answers as the newest version of the original platform would.
bool SystemVersionAtLeast(int major, int minor) {
    return true;
}

int32_t IntMax(int32_t a, int32_t b) {
    return a > b ? a : b;
}

int32_t IntMin(int32_t a, int32_t b) {
    return a < b ? a : b;
}

float FloatMax(float a, float b) {
    return a >= b ? a : b;
}

float FloatMin(float a, float b) {
    return a < b ? a : b;
}
