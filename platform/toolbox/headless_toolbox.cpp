// The headless toolbox. An unattended run never agrees to lose data: an alert with no scripted answer
// answers Cancel where it has one, else No, else OK. A text question with no scripted answer takes the
// text it proposes, as Return would: its default (the PDF import's resolution, its pages "1-n") is what a
// run that cannot ask should do, where Cancel would end the work with nothing done.
#include "platform/toolbox/headless_toolbox.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/tasks/tasks.h"

namespace {

// The button an alert answers on its own: Cancel, else No, else OK.
int UnattendedButton(AlertButtons buttons) {
    // The numbers are places in the set counted from 1, the same as in ButtonName: 2 is Cancel in
    // OK/Cancel but No in Yes/No.
    switch (buttons) {
        case AlertButtons::kOk:
            return 1;
        case AlertButtons::kOkCancel:
            return 2;
        case AlertButtons::kYesNoCancel:
            return 3;
        case AlertButtons::kYesNo:
            return 2;
    }
    return 1;
}

// These match the places in AlertButtons::kOkCancel, the set that the text and password questions
// log, so ButtonName prints the right word for them.
constexpr int kTextAlertOk = 1;
constexpr int kTextAlertCancel = 2;

// The name of the button that answered, in the order of the set.
const char* ButtonName(AlertButtons buttons, int answer) {
    static const char* const kOk[] = {"OK"};
    static const char* const kOkCancel[] = {"OK", "Cancel"};
    static const char* const kYesNoCancel[] = {"Yes", "No", "Cancel"};
    static const char* const kYesNo[] = {"Yes", "No"};
    const char* const* names = kOk;
    switch (buttons) {
        case AlertButtons::kOk:
            names = kOk;
            break;
        case AlertButtons::kOkCancel:
            names = kOkCancel;
            break;
        case AlertButtons::kYesNoCancel:
            names = kYesNoCancel;
            break;
        case AlertButtons::kYesNo:
            names = kYesNo;
            break;
    }
    // The bounds are tested before the index is used; 0 or a number past the set prints as "none".
    if (answer < 1 || answer > AlertButtons_Count(buttons)) {
        return "none";
    }
    return names[answer - 1];
}

// A text on one line: line breaks and tabs become single spaces, so that every alert is one line.
void AppendOneLine(std::string* line, const std::u16string& text) {
    std::string utf8;
    // Wraps the caller's units without copying them, which holds because the wrapper is gone by
    // the end of the statement.
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(utf8);
    // Starts from how the line already ends, so that a break at the start of the text adds no
    // second space.
    bool space = !line->empty() && line->back() == ' ';
    for (char c : utf8) {
        // Testing single bytes is enough, as the bytes of longer UTF-8 characters are all 0x80 or
        // above. A run of breaks gives one space: "a", return, line feed, tab, "b" becomes "a b".
        // Spaces of the text itself are kept.
        if (c == '\n' || c == '\r' || c == '\t') {
            if (!space && !line->empty()) {
                line->push_back(' ');
                space = true;
            }
            continue;
        }
        line->push_back(c);
        space = c == ' ';
    }
}

void TrimEnd(std::string* line) {
    while (!line->empty() && line->back() == ' ') {
        line->pop_back();
    }
}

// The message key in brackets after the text it made, as the read command's own page lines name theirs:
// a user or a script can look a key up where the text alone could be any of several causes.
void AppendKey(std::string* line, const std::string& key) {
    // An entry without a key, such as a text question, gets no empty brackets.
    if (key.empty()) {
        return;
    }
    TrimEnd(line);
    *line += " (";
    *line += key;
    *line += ")";
}

// "tessarelle: Title: message informative (KEY) [check box: on] (answered OK)"
std::string AlertLine(const HeadlessLogEntry& entry) {
    std::string line = "tessarelle: ";
    if (!entry.title.empty()) {
        AppendOneLine(&line, entry.title);
        line += ": ";
    }
    AppendOneLine(&line, entry.message);
    // The informative text; a text question's field and a notice's check box in brackets.
    const bool bracketed = entry.kind == HeadlessLogEntry::Kind::kTextAlert ||
                           entry.kind == HeadlessLogEntry::Kind::kCheckBoxNotice;
    // A password question never prints informative text. The other kinds differ in where the key
    // goes: an alert reads "Message detail (KEY)", a check box notice "Message (KEY) [Label:
    // checked]".
    if (entry.kind != HeadlessLogEntry::Kind::kPasswordAlert && !entry.informative.empty()) {
        if (bracketed) {
            AppendKey(&line, entry.key);
        }
        // The line is never empty here, since it starts with the prefix, so back() is valid.
        if (line.back() != ' ') {
            line.push_back(' ');
        }
        line += bracketed ? "[" : "";
        AppendOneLine(&line, entry.informative);
        if (entry.kind == HeadlessLogEntry::Kind::kCheckBoxNotice) {
            line += entry.checked ? ": checked" : ": not checked";
        }
        line += bracketed ? "]" : "";
        if (!bracketed) {
            AppendKey(&line, entry.key);
        }
    } else {
        AppendKey(&line, entry.key);
    }
    TrimEnd(&line);
    line += " (answered ";
    line += ButtonName(entry.buttons, entry.answer);
    line += ")\n";
    return line;
}

}  // namespace

HeadlessToolbox::HeadlessToolbox() {
    // Rectangles are given as top, left, bottom, right: this screen is 1920 wide and 1080 high.
    screen_.bounds = {0, 0, 1080, 1920};
    screen_.depth = 32;
}

void HeadlessToolbox::QueueAnswer(int button) {
    // Answers are used in the order they were queued, by whichever kind of question comes next, so
    // a script must follow the order in which the program asks.
    script_.push_back({button, std::nullopt, std::nullopt});
}

void HeadlessToolbox::QueueAnswer(int button, const std::u16string& text) {
    script_.push_back({button, text, std::nullopt});
}

void HeadlessToolbox::QueueCheckBoxAnswer(bool checked) {
    ScriptedAnswer answer;
    // The button keeps its default from ScriptedAnswer; RunCheckBoxNotice takes the answer only
    // when that is 1.
    answer.checked = checked;
    script_.push_back(answer);
}

void HeadlessToolbox::Record(const HeadlessLogEntry& entry) {
    log_.push_back(entry);
    if (echo_) {
        const std::string line = AlertLine(entry);
        // Writes the whole line with one call and flushes it, so that it shows at once.
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

std::optional<ScriptedAnswer> HeadlessToolbox::NextAnswer() {
    if (script_.empty()) {
        return std::nullopt;
    }
    ScriptedAnswer answer = script_.front();
    // The answer is gone from the script even if the question then finds that it does not fit.
    script_.pop_front();
    return answer;
}

int HeadlessToolbox::RunAlert(const AlertRequest& request) {
    int unattended = UnattendedButton(request.buttons);
    // Other tasks get the unattended answer straight away. They neither use up a scripted answer
    // nor write to the log, as no lock is taken here for either.
    if (!IsMainTask()) {
        return unattended;
    }
    HeadlessLogEntry entry;
    entry.kind = HeadlessLogEntry::Kind::kAlert;
    entry.key = request.key;
    entry.title = request.title;
    entry.message = request.message;
    entry.informative = request.informative;
    entry.buttons = request.buttons;
    entry.severity = request.severity;
    entry.answer = unattended;
    // An answer of 3 to an OK/Cancel alert is used up without effect: the alert answers 2 and the
    // entry is not marked as scripted.
    if (std::optional<ScriptedAnswer> answer = NextAnswer()) {
        // A button the alert does not have counts as no answer at all.
        if (answer->button >= 1 && answer->button <= AlertButtons_Count(request.buttons)) {
            entry.answer = answer->button;
            entry.scripted = true;
        }
    }
    Record(entry);
    return entry.answer;
}

bool HeadlessToolbox::RunTextAlert(const std::u16string& prompt, std::u16string* text) {
    if (!IsMainTask()) {
        return false;
    }
    HeadlessLogEntry entry;
    entry.kind = HeadlessLogEntry::Kind::kTextAlert;
    entry.message = prompt;
    entry.buttons = AlertButtons::kOkCancel;
    // OK is the default here, unlike in RunPasswordAlert, because text comes in holding the
    // proposed value.
    entry.answer = kTextAlertOk;
    std::optional<ScriptedAnswer> answer = NextAnswer();
    if (answer && (answer->button == kTextAlertOk || answer->button == kTextAlertCancel)) {
        entry.answer = answer->button;
        entry.scripted = true;
    }
    // The proposed text is replaced only by a scripted OK that brings a text. Cancel, or an OK
    // without one, leaves it alone.
    if (entry.answer == kTextAlertOk && entry.scripted && answer->text && text != nullptr) {
        *text = *answer->text;
    }
    // Logs the field as it stands at the end, whether proposed or scripted.
    if (text != nullptr) {
        entry.informative = *text;
    }
    Record(entry);
    return entry.answer == kTextAlertOk;
}

void HeadlessToolbox::RunCheckBoxNotice(const AlertRequest& request, const std::u16string& checkBoxLabel,
                                        bool* checked) {
    if (!IsMainTask()) {
        return;
    }
    // OK is the only way out; without a scripted answer the box stays as it was.
    HeadlessLogEntry entry;
    entry.kind = HeadlessLogEntry::Kind::kCheckBoxNotice;
    entry.key = request.key;
    entry.title = request.title;
    entry.message = request.message;
    entry.informative = checkBoxLabel;
    entry.buttons = AlertButtons::kOk;
    entry.severity = request.severity;
    entry.answer = 1;
    // Only button 1 exists on this notice; any other scripted number is used up and ignored.
    if (std::optional<ScriptedAnswer> answer = NextAnswer(); answer && answer->button == 1) {
        entry.scripted = true;
        // An answer queued with just a button has no check box state and leaves the box alone.
        if (answer->checked && checked != nullptr) {
            *checked = *answer->checked;
        }
    }
    // Read after the answer is applied, so the log shows the final state; without a box to read it
    // counts as not checked.
    entry.checked = checked != nullptr && *checked;
    Record(entry);
}

bool HeadlessToolbox::RunPasswordAlert(const AlertRequest& request, std::u16string* password) {
    if (!IsMainTask()) {
        return false;
    }
    HeadlessLogEntry entry;
    entry.kind = HeadlessLogEntry::Kind::kPasswordAlert;
    entry.key = request.key;
    entry.title = request.title;
    entry.message = request.message;
    entry.buttons = AlertButtons::kOkCancel;
    entry.severity = request.severity;
    // Cancel is the default because there is no proposed password to accept.
    entry.answer = kTextAlertCancel;
    std::optional<ScriptedAnswer> answer = NextAnswer();
    if (answer && (answer->button == kTextAlertOk || answer->button == kTextAlertCancel)) {
        entry.answer = answer->button;
        entry.scripted = true;
    }
    // A scripted OK without a text gives an empty password, replacing what was there. The entry
    // receives no copy of the password, so neither the log nor the echoed line shows it.
    if (entry.answer == kTextAlertOk && password != nullptr) {
        *password = answer->text ? *answer->text : std::u16string();
    }
    // The script's copy of what was typed goes with the answer.
    if (answer && answer->text) {
        std::fill(answer->text->begin(), answer->text->end(), u'\0');
    }
    Record(entry);
    return entry.answer == kTextAlertOk;
}

bool HeadlessToolbox::CreateProgressWindow(const std::u16string& hint) {
    // Starts from a blank record, so the lines, the value and the flush count of an earlier window
    // do not carry over. There is only one window at a time.
    progress_ = HeadlessProgressWindow();
    progress_.exists = true;
    progress_.hint = hint;
    progress_.bounds = {0, 0, kProgressHeight, kProgressWidth};
    return true;
}

void HeadlessToolbox::ShowProgressWindow() {
    // The calls on the window do nothing before CreateProgressWindow or after CloseProgressWindow,
    // so callers need not test for it.
    if (progress_.exists) {
        progress_.visible = true;
    }
}

void HeadlessToolbox::SelectProgressWindow() {
    if (progress_.exists) {
        progress_.selected = true;
    }
}

void HeadlessToolbox::SetProgressLine(ProgressLine line, const std::u16string& text) {
    if (!progress_.exists) {
        return;
    }
    (line == ProgressLine::kMain ? progress_.mainLine : progress_.secondLine) = text;
}

void HeadlessToolbox::SetProgressBar(int value) {
    if (progress_.exists) {
        // Keeps the bar within 0 to 100: 130 is stored as 100 and -5 as 0.
        progress_.value = std::clamp(value, 0, 100);
    }
}

void HeadlessToolbox::FlushProgressWindow() {
    if (progress_.exists) {
        // Nothing is drawn; the count is the only trace that a flush leaves.
        ++progress_.flushes;
    }
}

void HeadlessToolbox::MoveProgressWindow(int32_t left, int32_t top) {
    if (!progress_.exists) {
        return;
    }
    ToolboxRect& b = progress_.bounds;
    // The size must be read before the assignment, because b refers to the bounds being replaced.
    // Moving to left 100, top 50 gives 50, 100, 50 + height, 100 + width.
    int32_t width = b.right - b.left;
    int32_t height = b.bottom - b.top;
    b = {top, left, top + height, left + width};
}

void HeadlessToolbox::CloseProgressWindow() {
    progress_ = HeadlessProgressWindow();
}

void HeadlessToolbox::SetBusyCursor(bool busy) {
    if (IsMainTask()) {
        busyCursor_ = busy;
    }
}

void HeadlessToolbox::Beep() {
    if (IsMainTask()) {
        ++beeps_;
    }
}

void HeadlessToolbox::SetKeyDown(int virtualKeyCode, bool down) {
    // Keys and the frontmost flag have a lock because, unlike the alerts, they can be read and set
    // from any task.
    std::lock_guard<std::mutex> guard(inputLock_);
    if (down) {
        keysDown_.insert(virtualKeyCode);
    } else {
        // Presses are not counted: a key pressed twice is up again after one release.
        keysDown_.erase(virtualKeyCode);
    }
}

void HeadlessToolbox::ReleaseAllKeys() {
    std::lock_guard<std::mutex> guard(inputLock_);
    keysDown_.clear();
}

void HeadlessToolbox::SetFrontmost(bool frontmost) {
    std::lock_guard<std::mutex> guard(inputLock_);
    frontmost_ = frontmost;
}

bool HeadlessToolbox::IsKeyDown(int virtualKeyCode) const {
    std::lock_guard<std::mutex> guard(inputLock_);
    return keysDown_.count(virtualKeyCode) != 0;
}

bool HeadlessToolbox::IsFrontmost() const {
    std::lock_guard<std::mutex> guard(inputLock_);
    return frontmost_;
}

void HeadlessToolbox::BringToFront() {
    if (IsMainTask()) {
        // SetFrontmost takes inputLock_ itself, so it must not be held here.
        SetFrontmost(true);
    }
}

void HeadlessToolbox::OpenURL(const std::u16string& url) {
    if (!IsMainTask()) {
        return;
    }
    HeadlessLogEntry entry;
    entry.kind = HeadlessLogEntry::Kind::kOpenURL;
    entry.message = url;
    // Goes into the log directly and not through Record, so it is never echoed as an answered
    // alert. Nothing is opened.
    log_.push_back(entry);
}

void HeadlessToolbox::OpenPath(const std::u16string& path) {
    if (!IsMainTask()) {
        return;
    }
    HeadlessLogEntry entry;
    entry.kind = HeadlessLogEntry::Kind::kOpenPath;
    entry.message = path;
    log_.push_back(entry);
}

ToolboxTimer HeadlessToolbox::InstallTimer(uint32_t delayMs, uint32_t intervalMs, ToolboxTimerProc procedure,
                                           void* userData) {
    // An answer of 0 means that no timer was made.
    if (procedure == nullptr) {
        return 0;
    }
    ToolboxTimer id = nextTimer_++;
    // Due times are on the toolbox's own clock, which only PumpTimers moves. A delay of 0 runs at
    // the next PumpTimers, even PumpTimers(0).
    timers_[id] = Timer{now_ + delayMs, intervalMs, procedure, userData};
    return id;
}

void HeadlessToolbox::RemoveTimer(ToolboxTimer timer) {
    timers_.erase(timer);
}

int HeadlessToolbox::PumpTimers(uint32_t ms) {
    // A timer with delay 10 and interval 20, installed at time 0, runs at 10, 30 and 50 under
    // PumpTimers(50). The result is 3, and the timer is next due at 70.
    const uint64_t target = now_ + ms;
    int runs = 0;
    for (;;) {
        auto next = timers_.end();
        // Searches all timers afresh each round, since the procedure just run may have installed
        // or removed some. The earliest goes first; of several due together, the first one in the
        // container.
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next == timers_.end()) {
            break;
        }
        ToolboxTimer id = next->first;
        // Copied because the entry may be erased, here or by the procedure itself, before the last
        // use of its fields.
        Timer timer = next->second;
        // The clock stands at the due time while the procedure runs, so a timer it installs counts
        // from there and not from the end of the pump. It never moves backwards.
        now_ = std::max(now_, timer.due);
        if (timer.interval == 0) {
            timers_.erase(next);
        } else {
            // Counts from the due time, so repeats do not drift. This is done before the procedure
            // runs, so that a RemoveTimer inside it is final.
            next->second.due = timer.due + timer.interval;
        }
        timer.procedure(id, timer.userData);
        ++runs;
    }
    // The whole span passes even when no timer was due.
    now_ = target;
    return runs;
}
