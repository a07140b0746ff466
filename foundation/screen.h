// Small screen, cursor, keyboard and colour routines shared by the windows, dialogs, drawing code and
// long operations: the busy cursor, key tests and the cancel poll, main-screen metrics, the last mouse
// position, the current pen colour and alpha, the beep, opening an address or file, and min/max helpers.
#pragma once

#include <cstdint>

#include "view/colour_table.h"
#include "view/long_rect.h"

// Virtual key codes of the cancel poll.
constexpr int kKeyEscape = 53;
constexpr int kKeyCommand = 55;
constexpr int kKeyPeriod = 47;

struct ScreenMetricsRecord {
    int32_t menuBarAllowance = 27;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;  // bits per pixel
    int32_t unitsPerPixelX = 1;
    int32_t unitsPerPixelY = 1;
    int32_t scaleX = 1;
    int32_t scaleY = 1;
};

// Process-wide, set by Screen_InitMetrics at start-up.
extern ScreenMetricsRecord ScreenMetrics;

// The last mouse position as the drawing code counts it: y negated (counting upwards).
struct MousePosition {
    int32_t x = 0;
    int32_t y = 0;
    int32_t spare = 0;  // left as the caller set it
    void* window = nullptr;
};

struct ScrollRecord {
    void* window = nullptr;
    int32_t value = 0;
    uint8_t data[16] = {};
};

void Cursor_BusyOn();
void Cursor_BusyOff();

// Key tests may run on any task.
bool Key_IsDown(int virtualKeyCode);
// True when this program is frontmost and Esc, or Command with ".", is held down.
bool Key_CancelPressed();

int Screen_InitMetrics();
// With mainScreen the main screen's bounds, otherwise the area that the toolbar and palette windows
// leave free (the whole main screen while they do not exist).
void Screen_GetBounds(void* reserved, LongRect* out, bool mainScreen);
int Mouse_GetLastPosition(MousePosition* out);
void Win_InitScrollRecord(ScrollRecord* record);

int Gdi_SetAlpha(int alpha);
// Colour index of ColourTable becomes the current pen colour; an index outside the table changes nothing.
int Pen_SelectColour(int index);
void Pen_SetColour(RGBColour colour);
RGBColour Pen_CurrentColour();

void Sound_Beep();
// A text beginning "http:" or "file:" opens as an address, any other as a file path.
void OpenURLOrPath(const char16_t* text);
void Cocoa_DisableFunctionBar();
bool SystemVersionAtLeast(int major, int minor);

int32_t IntMax(int32_t a, int32_t b);
int32_t IntMin(int32_t a, int32_t b);
// a when a >= b, else b; a when a < b, else b: a NaN in b always comes out.
float FloatMax(float a, float b);
float FloatMin(float a, float b);
