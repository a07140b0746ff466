// The headless toolbox: scripted answers in order, the unattended answers (Cancel, else No, else OK),
// nothing logged or answered from the script off the main task, the progress window state and the
// event-loop timers that a test pumps.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/toolbox/headless_toolbox.h"

namespace {

// Gives each text field a word of its own, so a check of the log or of an echoed line shows up
// fields that were mixed up. Without a key the request has an empty one.
AlertRequest Request(AlertButtons buttons, std::string key = "") {
    AlertRequest request;
    request.message = u"message";
    request.informative = u"more";
    request.title = u"title";
    request.buttons = buttons;
    request.key = std::move(key);
    return request;
}

TEST(HeadlessToolbox, ScriptedAnswersComeInOrderAndAreLogged) {
    HeadlessToolbox toolbox;
    toolbox.QueueAnswer(2);
    toolbox.QueueAnswer(1);
    // Answers are button numbers counted from 1, and the script is a queue: the 2 queued first
    // goes to this alert, the 1 to the next.
    EXPECT_EQ(toolbox.RunAlert(Request(AlertButtons::kYesNoCancel, "MGS_keyed")), 2);
    EXPECT_EQ(toolbox.RunAlert(Request(AlertButtons::kYesNo)), 1);
    EXPECT_EQ(toolbox.PendingAnswers(), 0u);
    ASSERT_EQ(toolbox.Log().size(), 2u);
    const HeadlessLogEntry& first = toolbox.Log()[0];
    EXPECT_EQ(first.kind, HeadlessLogEntry::Kind::kAlert);
    EXPECT_EQ(first.key, "MGS_keyed");
    EXPECT_EQ(first.message, u"message");
    EXPECT_EQ(first.informative, u"more");
    EXPECT_EQ(first.title, u"title");
    EXPECT_EQ(first.answer, 2);
    EXPECT_TRUE(first.scripted);
    EXPECT_EQ(toolbox.Log()[1].key, "");
}

TEST(HeadlessToolbox, UnattendedAlertsNeverAgreeToLoseData) {
    struct Case {
        AlertButtons buttons;
        int scripted;  // 0: nothing scripted
        int answer;
    };
    // Cancel is button 2 of OK/Cancel but 3 of Yes/No/Cancel, and No is button 2 of Yes/No. A
    // scripted number that the alert has no button for, such as 3 for Yes/No or -1 for OK/Cancel,
    // gives the same answer as an empty script.
    const Case kCases[] = {
        {AlertButtons::kOk, 0, 1},          {AlertButtons::kOkCancel, 0, 2},
        {AlertButtons::kYesNoCancel, 0, 3}, {AlertButtons::kYesNo, 0, 2},
        {AlertButtons::kYesNo, 3, 2},       {AlertButtons::kOkCancel, -1, 2},
        {AlertButtons::kYesNoCancel, 3, 3}, {AlertButtons::kOkCancel, 1, 1},
    };
    for (const Case& c : kCases) {
        // A new toolbox for each case, so no scripted answer or log entry carries over into the
        // next one.
        HeadlessToolbox toolbox;
        if (c.scripted != 0) {
            toolbox.QueueAnswer(c.scripted);
        }
        EXPECT_EQ(toolbox.RunAlert(Request(c.buttons)), c.answer)
            << static_cast<int>(c.buttons) << " " << c.scripted;
        EXPECT_EQ(toolbox.Log().size(), 1u);
    }
}

TEST(HeadlessToolbox, TextQuestions) {
    HeadlessToolbox toolbox;
    // Used up one by one by the first three questions: OK with a text, OK without one, Cancel with
    // a text that must be dropped. The fourth question then finds the script empty.
    toolbox.QueueAnswer(1, u"typed");
    toolbox.QueueAnswer(1);
    toolbox.QueueAnswer(2, u"ignored");
    std::u16string text = u"initial";
    EXPECT_TRUE(toolbox.RunTextAlert(u"Name?", &text));
    EXPECT_EQ(text, u"typed");
    EXPECT_TRUE(toolbox.RunTextAlert(u"Name?", &text));  // OK without typing keeps the field
    EXPECT_EQ(text, u"typed");
    EXPECT_FALSE(toolbox.RunTextAlert(u"Name?", &text));
    EXPECT_EQ(text, u"typed");
    // Nothing scripted: OK with the text the field proposes, as Return takes it.
    text = u"1-3";
    // Unlike the password alert, which is cancelled when nothing is scripted, a text question is
    // then answered OK.
    EXPECT_TRUE(toolbox.RunTextAlert(u"Pages?", &text));
    EXPECT_EQ(text, u"1-3");
    ASSERT_EQ(toolbox.Log().size(), 4u);
    EXPECT_EQ(toolbox.Log()[0].kind, HeadlessLogEntry::Kind::kTextAlert);
    EXPECT_EQ(toolbox.Log()[0].message, u"Name?");
    EXPECT_EQ(toolbox.Log()[2].answer, 2);
    EXPECT_EQ(toolbox.Log()[3].answer, 1);
    EXPECT_FALSE(toolbox.Log()[3].scripted);
}

TEST(HeadlessToolbox, WorkerTasksShowAndLogNothing) {
    HeadlessToolbox toolbox;
    toolbox.QueueAnswer(1, u"kept for the main task");
    // No button has the number 0, and the text answer starts as true, so both values checked below
    // must have been set by the calls on the worker.
    int answer = 0;
    bool textAnswer = true;
    std::thread worker([&] {
        answer = toolbox.RunAlert(Request(AlertButtons::kYesNoCancel));
        std::u16string text;
        textAnswer = toolbox.RunTextAlert(u"?", &text);
        toolbox.OpenURL(u"http://example.org/");
        toolbox.Beep();
        toolbox.SetBusyCursor(true);
    });
    worker.join();
    // 3 is Cancel, the unattended answer for these buttons. The scripted 1 would have shown here
    // if the worker had been allowed to take it.
    EXPECT_EQ(answer, 3);
    EXPECT_FALSE(textAnswer);
    EXPECT_TRUE(toolbox.Log().empty());
    EXPECT_EQ(toolbox.PendingAnswers(), 1u);
    EXPECT_EQ(toolbox.Beeps(), 0);
    EXPECT_FALSE(toolbox.BusyCursor());
}

TEST(HeadlessToolbox, ARunWithoutWindowsWritesEveryAlertAsOneLine) {
    HeadlessToolbox toolbox;
    // Without the echo nothing reaches standard error.
    testing::internal::CaptureStderr();
    toolbox.RunAlert(Request(AlertButtons::kOk));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    toolbox.EchoToStandardError(true);
    // Reading the captured text ended the first capture, so a new one has to start before the
    // echoed alerts run.
    testing::internal::CaptureStderr();
    AlertRequest twoLines = Request(AlertButtons::kYesNoCancel);
    // The line break must come out as a single space in the echo, or this alert would take up two
    // lines.
    twoLines.message = u"The file \u201cSonate\u201d\ncould not be read.";
    toolbox.RunAlert(twoLines);
    toolbox.QueueAnswer(1);
    toolbox.RunAlert(Request(AlertButtons::kYesNo));
    // The proposed text is echoed in brackets after the question. Nothing is scripted, so the line
    // ends with the answer OK.
    std::u16string field = u"300";
    toolbox.RunTextAlert(u"Resolution:", &field);
    std::u16string password;
    toolbox.QueueAnswer(1, u"secret");
    // Its line holds the title, the message and the answer; both the informative text "more" and
    // the typed text stay out of it.
    toolbox.RunPasswordAlert(Request(AlertButtons::kOkCancel), &password);
    bool checked = true;
    toolbox.RunCheckBoxNotice(Request(AlertButtons::kOk), u"Show again", &checked);
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines,
              "tessarelle: title: The file \u201cSonate\u201d could not be read. more (answered Cancel)\n"
              "tessarelle: title: message more (answered Yes)\n"
              "tessarelle: Resolution: [300] (answered OK)\n"
              "tessarelle: title: message (answered OK)\n"
              "tessarelle: title: message [Show again: checked] (answered OK)\n");
    EXPECT_EQ(lines.find("secret"), std::string::npos);
}

// The key behind a text follows the text, so a line says which of several like-worded causes it was; a
// notice's check box and the answer stay last.
TEST(HeadlessToolbox, AnAlertLineNamesTheKeyBehindItsText) {
    HeadlessToolbox toolbox;
    toolbox.EchoToStandardError(true);
    testing::internal::CaptureStderr();
    toolbox.RunAlert(Request(AlertButtons::kOk, "ER_tiffnotread"));
    AlertRequest plain = Request(AlertButtons::kOk, "TIFF didn't Open");
    plain.informative.clear();
    // Ends with a space of its own, yet the expected line has just one space before the key: the
    // echo must not double it.
    plain.message = u"The TIFF file could not be opened. ";
    toolbox.RunAlert(plain);
    bool checked = false;
    toolbox.RunCheckBoxNotice(Request(AlertButtons::kOk, "MGS_bwwarning"), u"Show again", &checked);
    // With an empty key the line has no parentheses for it, only those of the answer.
    toolbox.RunAlert(Request(AlertButtons::kOk));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tessarelle: title: message more (ER_tiffnotread) (answered OK)\n"
              "tessarelle: title: The TIFF file could not be opened. (TIFF didn't Open) (answered OK)\n"
              "tessarelle: title: message (MGS_bwwarning) [Show again: not checked] (answered OK)\n"
              "tessarelle: title: message more (answered OK)\n");
}

TEST(HeadlessToolbox, ProgressWindowState) {
    HeadlessToolbox toolbox;
    EXPECT_FALSE(toolbox.ProgressWindowExists());
    toolbox.SetProgressBar(40);  // no window: nothing happens
    ASSERT_TRUE(toolbox.CreateProgressWindow(u"hint"));
    EXPECT_TRUE(toolbox.ProgressWindowExists());
    EXPECT_FALSE(toolbox.ProgressWindowVisible());
    toolbox.ShowProgressWindow();
    toolbox.SetProgressLine(ProgressLine::kMain, u"main");
    toolbox.SetProgressLine(ProgressLine::kSecond, u"second");
    // Above the top of the bar's range: the value is held at 100, as checked below.
    toolbox.SetProgressBar(250);
    // Sets the left and top edges and keeps the size, so the right edge lies at 10 +
    // kProgressWidth.
    toolbox.MoveProgressWindow(10, 20);
    // A reference to the toolbox's own record, not a copy, so all checks through it come before
    // the window is closed.
    const HeadlessProgressWindow& window = toolbox.Progress();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.hint, u"hint");
    EXPECT_EQ(window.mainLine, u"main");
    EXPECT_EQ(window.secondLine, u"second");
    EXPECT_EQ(window.value, 100);
    EXPECT_EQ(window.bounds.left, 10);
    EXPECT_EQ(window.bounds.top, 20);
    EXPECT_EQ(window.bounds.right - window.bounds.left, HeadlessToolbox::kProgressWidth);
    EXPECT_EQ(window.bounds.bottom - window.bounds.top, HeadlessToolbox::kProgressHeight);
    toolbox.CloseProgressWindow();
    EXPECT_FALSE(toolbox.ProgressWindowExists());
    EXPECT_FALSE(toolbox.ProgressWindowVisible());
}

TEST(HeadlessToolbox, KeysFrontmostAndOpening) {
    HeadlessToolbox toolbox;
    EXPECT_TRUE(toolbox.IsFrontmost());
    toolbox.SetKeyDown(53, true);
    bool seenOnWorker = false;
    // Key states can be read on a worker, unlike alerts, the beep and the busy cursor, which do
    // nothing there.
    std::thread worker([&] { seenOnWorker = toolbox.IsKeyDown(53); });
    worker.join();
    EXPECT_TRUE(seenOnWorker);
    toolbox.SetKeyDown(53, false);
    EXPECT_FALSE(toolbox.IsKeyDown(53));
    toolbox.SetFrontmost(false);
    // Undoes the SetFrontmost(false) before it, so the check proves that the call itself changes
    // the state.
    toolbox.BringToFront();
    EXPECT_TRUE(toolbox.IsFrontmost());

    toolbox.OpenURL(u"file:///tmp/x");
    toolbox.OpenPath(u"/tmp/y");
    ASSERT_EQ(toolbox.Log().size(), 2u);
    EXPECT_EQ(toolbox.Log()[0].kind, HeadlessLogEntry::Kind::kOpenURL);
    EXPECT_EQ(toolbox.Log()[1].kind, HeadlessLogEntry::Kind::kOpenPath);
    EXPECT_EQ(toolbox.Log()[1].message, u"/tmp/y");
}

// What a timer procedure and its test share, handed over as the user data. It must outlive the
// timers installed with it. In removeOnRun, 0 means that no timer is to be removed, which works
// because an installed timer's number is not 0.
struct TimerRecord {
    HeadlessToolbox* toolbox = nullptr;
    std::vector<ToolboxTimer> runs;
    ToolboxTimer removeOnRun = 0;
};

// Called from within PumpTimers, so with removeOnRun set the toolbox loses a timer while it is
// still going through the due ones. The run is recorded before the removal.
void RecordRun(ToolboxTimer timer, void* userData) {
    auto* record = static_cast<TimerRecord*>(userData);
    record->runs.push_back(timer);
    if (record->removeOnRun != 0) {
        record->toolbox->RemoveTimer(record->removeOnRun);
    }
}

TEST(HeadlessToolbox, TimersRunWhenTheClockIsPumped) {
    HeadlessToolbox toolbox;
    TimerRecord record;
    record.toolbox = &toolbox;
    // A timer without a procedure is refused, and the number 0 reports it.
    EXPECT_EQ(toolbox.InstallTimer(10, 10, nullptr, nullptr), 0u);
    // The first number is the delay to the first run, the second the interval after it; an
    // interval of 0 makes the timer run once.
    ToolboxTimer every50 = toolbox.InstallTimer(50, 50, RecordRun, &record);
    ToolboxTimer once = toolbox.InstallTimer(30, 0, RecordRun, &record);
    ASSERT_NE(every50, 0u);
    ASSERT_NE(once, 0u);
    // The pumped times add up: 29 is too early for both timers, 1 more makes 30, and 100 more
    // makes 130, which passes 50 and 100 but not 150.
    EXPECT_EQ(toolbox.PumpTimers(29), 0);
    EXPECT_EQ(toolbox.PumpTimers(1), 1);    // the one-shot, at 30
    EXPECT_EQ(toolbox.PumpTimers(100), 2);  // 50 and 100
    EXPECT_EQ(record.runs, (std::vector<ToolboxTimer>{once, every50, every50}));
    // The one-shot timer dropped out by itself after its run; only the repeating one is left.
    EXPECT_EQ(toolbox.TimerCount(), 1u);

    // A procedure that removes its own timer runs no more.
    record.removeOnRun = every50;
    // The clock goes from 130 to 630, which would be ten runs, at 150, 200 and so on up to 600.
    // The removal during the first of them leaves one.
    EXPECT_EQ(toolbox.PumpTimers(500), 1);
    EXPECT_EQ(toolbox.TimerCount(), 0u);
    toolbox.RemoveTimer(12345);  // unknown: nothing happens
}

TEST(Toolbox, InstallReplacesTheToolboxInUse) {
    auto owned = std::make_unique<HeadlessToolbox>();
    // Taken before the move, which leaves the owning pointer empty. It serves only to compare
    // addresses while this toolbox is the one in use.
    HeadlessToolbox* installed = owned.get();
    Toolbox_Install(std::move(owned));
    EXPECT_EQ(&Toolbox_Get(), installed);
    Toolbox_Install(nullptr);  // back to a fresh headless one
    EXPECT_NE(&Toolbox_Get(), nullptr);
    EXPECT_EQ(AlertButtons_Count(AlertButtons::kYesNoCancel), 3);
}

}  // namespace
