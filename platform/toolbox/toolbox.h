// The toolbox: the one layer through which the program reaches the desktop for alerts, the progress
// window, the cursor, the keyboard, the screen, the system beep, opening addresses and event-loop timers.
// A headless back end serves tests and runs without a screen; the GTK back end installs itself the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The buttons of an alert, first to last; the first is the default button.
enum class AlertButtons { kOk, kOkCancel, kYesNoCancel, kYesNo };
enum class AlertSeverity { kInformational, kCritical };

// Number of buttons of a set; answers from RunAlert count from 1 in the set's order.
int AlertButtons_Count(AlertButtons buttons);

struct AlertRequest {
    std::u16string message;
    std::u16string informative;  // empty when the alert has none
    std::u16string title;
    AlertButtons buttons = AlertButtons::kOk;
    AlertSeverity severity = AlertSeverity::kInformational;
    std::string key;  // the message key behind the text, empty when the caller has none
};

// A rectangle in screen pixels, y counting downwards.
struct ToolboxRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
};

struct ScreenInfo {
    ToolboxRect bounds;
    int depth = 32;  // bits per pixel
};

enum class ProgressLine { kMain, kSecond };

// Timers are named by a number that is never 0.
using ToolboxTimer = uint64_t;
typedef void (*ToolboxTimerProc)(ToolboxTimer timer, void* userData);

class Toolbox {
public:
    virtual ~Toolbox() = default;

    // Runs a modal alert and answers the button pressed (1 for the first of the set).
    virtual int RunAlert(const AlertRequest& request) = 0;
    // A modal alert with a one-line text field holding *text and the buttons OK and Cancel. On OK the
    // field's content replaces *text and the answer is true.
    virtual bool RunTextAlert(const std::u16string& prompt, std::u16string* text) = 0;
    // A modal alert that asks for a password: the request's message, a field that hides what is typed,
    // and the buttons OK and Cancel. On OK the typed text is put into *password and the answer is true.
    // No back end keeps or logs what was typed.
    virtual bool RunPasswordAlert(const AlertRequest& request, std::u16string* password) = 0;
    // A modal notice with one check box and an OK button (a warning that offers to be shown again). The
    // box starts as *checked and holds the user's choice when OK closes the notice.
    virtual void RunCheckBoxNotice(const AlertRequest& request, const std::u16string& checkBoxLabel,
                                   bool* checked) = 0;

    // The one progress window: a main line, a second line, a hint line fixed at creation and a bar
    // from 0 to 100. It is created hidden.
    virtual bool CreateProgressWindow(const std::u16string& hint) = 0;
    virtual bool ProgressWindowExists() const = 0;
    virtual void ShowProgressWindow() = 0;
    virtual bool ProgressWindowVisible() const = 0;
    // Brings the window to the front and activates it, without moving it.
    virtual void SelectProgressWindow() = 0;
    virtual void SetProgressLine(ProgressLine line, const std::u16string& text) = 0;
    virtual void SetProgressBar(int value) = 0;
    virtual void FlushProgressWindow() = 0;
    virtual ToolboxRect ProgressWindowBounds() const = 0;
    virtual void MoveProgressWindow(int32_t left, int32_t top) = 0;
    virtual void CloseProgressWindow() = 0;

    virtual void SetBusyCursor(bool busy) = 0;
    virtual void Beep() = 0;
    // Key tests may come from any task.
    virtual bool IsKeyDown(int virtualKeyCode) const = 0;
    virtual bool IsFrontmost() const = 0;
    virtual void BringToFront() = 0;

    // Hands an address ("http:", "file:", ...) or an absolute file path to the desktop, never through a
    // shell: a back end that starts a program passes the text as one argument of its own.
    virtual void OpenURL(const std::u16string& url) = 0;
    virtual void OpenPath(const std::u16string& path) = 0;

    virtual ScreenInfo MainScreen() const = 0;

    // Event-loop timers: the procedure first runs after delayMs and then every intervalMs (0: once).
    // Answers 0 when no timer could be installed.
    virtual ToolboxTimer InstallTimer(uint32_t delayMs, uint32_t intervalMs, ToolboxTimerProc procedure,
                                      void* userData) = 0;
    virtual void RemoveTimer(ToolboxTimer timer) = 0;
};

// The toolbox in use; a headless one is made on first use when none was installed. Install on the main
// task while no worker task runs: the previous toolbox is destroyed.
Toolbox& Toolbox_Get();
void Toolbox_Install(std::unique_ptr<Toolbox> toolbox);
