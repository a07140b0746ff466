// The headless toolbox: alerts and text questions take their answers in order from a script and are
// logged; the progress window, cursor, keyboard, screen and timers are plain state that tests set and
// read. Off the main task nothing is shown, logged or answered from the script. A run without windows
// has it write every alert to standard error as well, one line each: the alert's text and its answer.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/toolbox/toolbox.h"

struct ScriptedAnswer {
    int button = 1;                      // counting from 1 in the alert's button order
    std::optional<std::u16string> text;  // for text questions: the field's content after editing
    std::optional<bool> checked;         // for check-box notices: the box's state when OK is pressed
};

struct HeadlessLogEntry {
    // A password alert logs its message and answer, never the typed text.
    enum class Kind { kAlert, kTextAlert, kCheckBoxNotice, kOpenURL, kOpenPath, kPasswordAlert };
    Kind kind = Kind::kAlert;
    std::string key;
    std::u16string title;
    std::u16string message;  // the prompt of a text question, the text opened
    std::u16string informative;
    AlertButtons buttons = AlertButtons::kOk;
    AlertSeverity severity = AlertSeverity::kInformational;
    int answer = 0;  // the button pressed
    bool scripted = false;
    bool checked = false;  // a check-box notice's box when it closed
};

struct HeadlessProgressWindow {
    bool exists = false;
    bool visible = false;
    bool selected = false;
    std::u16string hint;
    std::u16string mainLine;
    std::u16string secondLine;
    int value = 0;
    int flushes = 0;
    ToolboxRect bounds;
};

class HeadlessToolbox : public Toolbox {
public:
    // Size of the progress window; the layout is ours to choose.
    static constexpr int32_t kProgressWidth = 420;
    static constexpr int32_t kProgressHeight = 120;

    HeadlessToolbox();

    // The script.
    void QueueAnswer(int button);
    void QueueAnswer(int button, const std::u16string& text);
    // OK on a check-box notice, with its box set to checked.
    void QueueCheckBoxAnswer(bool checked);
    size_t PendingAnswers() const { return script_.size(); }
    const std::vector<HeadlessLogEntry>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // With on, every alert, question and notice logged from now on is also written to standard error.
    void EchoToStandardError(bool on) { echo_ = on; }

    const HeadlessProgressWindow& Progress() const { return progress_; }
    bool BusyCursor() const { return busyCursor_; }
    int Beeps() const { return beeps_; }

    void SetKeyDown(int virtualKeyCode, bool down);
    void ReleaseAllKeys();
    void SetFrontmost(bool frontmost);
    void SetMainScreen(const ScreenInfo& screen) { screen_ = screen; }

    // Moves the event loop's clock on by ms and runs every timer that falls due, in order of due time.
    // A procedure may install and remove timers, its own included. Answers the number of runs.
    int PumpTimers(uint32_t ms);
    size_t TimerCount() const { return timers_.size(); }

    int RunAlert(const AlertRequest& request) override;
    bool RunTextAlert(const std::u16string& prompt, std::u16string* text) override;
    void RunCheckBoxNotice(const AlertRequest& request, const std::u16string& checkBoxLabel,
                           bool* checked) override;
    bool RunPasswordAlert(const AlertRequest& request, std::u16string* password) override;

    bool CreateProgressWindow(const std::u16string& hint) override;
    bool ProgressWindowExists() const override { return progress_.exists; }
    void ShowProgressWindow() override;
    bool ProgressWindowVisible() const override { return progress_.exists && progress_.visible; }
    void SelectProgressWindow() override;
    void SetProgressLine(ProgressLine line, const std::u16string& text) override;
    void SetProgressBar(int value) override;
    void FlushProgressWindow() override;
    ToolboxRect ProgressWindowBounds() const override { return progress_.bounds; }
    void MoveProgressWindow(int32_t left, int32_t top) override;
    void CloseProgressWindow() override;

    void SetBusyCursor(bool busy) override;
    void Beep() override;
    bool IsKeyDown(int virtualKeyCode) const override;
    bool IsFrontmost() const override;
    void BringToFront() override;

    void OpenURL(const std::u16string& url) override;
    void OpenPath(const std::u16string& path) override;

    ScreenInfo MainScreen() const override { return screen_; }

    ToolboxTimer InstallTimer(uint32_t delayMs, uint32_t intervalMs, ToolboxTimerProc procedure,
                              void* userData) override;
    void RemoveTimer(ToolboxTimer timer) override;

private:
    struct Timer {
        uint64_t due = 0;
        uint32_t interval = 0;
        ToolboxTimerProc procedure = nullptr;
        void* userData = nullptr;
    };

    std::optional<ScriptedAnswer> NextAnswer();
    void Record(const HeadlessLogEntry& entry);

    std::deque<ScriptedAnswer> script_;
    std::vector<HeadlessLogEntry> log_;
    bool echo_ = false;
    HeadlessProgressWindow progress_;
    bool busyCursor_ = false;
    int beeps_ = 0;
    ScreenInfo screen_;

    // Key state and the frontmost flag are read from any task.
    mutable std::mutex inputLock_;
    std::set<int> keysDown_;
    bool frontmost_ = true;

    uint64_t now_ = 0;
    ToolboxTimer nextTimer_ = 1;
    std::map<ToolboxTimer, Timer> timers_;
};
