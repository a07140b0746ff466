// Message keys and alerts: the two-table lookup with the key as its own fallback, keyed and plain
// reports under their titles, nothing shown off the main task, the blank-line split, the style word's
// buttons, severity and answers, the text-entry alert's bound and the numbered string resources.
#include <string>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/tests/headless_test_support.h"
#include "shell/mouse_tracker.h"

namespace {

// Exercises the lookup, report and alert calls against a headless toolbox that logs each alert
// instead of showing it and takes queued button numbers in place of a user. A test queues an
// answer before the call that uses it, then reads the log; looping tests clear the log first, so
// entry 0 belongs to the current case. KeyText turns a key lookup into a string and needs a
// capacity of at least 1, because its '#' filling holds no terminator of its own. The last test
// leaves the headless fixture and reads the shipped resource tables instead.
std::u16string KeyText(const char* key, int capacity = 512) {
    std::vector<char16_t> buffer(static_cast<size_t>(capacity) + 8, u'#');
    LoadStringByKey(nullptr, key, buffer.data(), capacity);
    return std::u16string(buffer.data());
}

using Messages = HeadlessTest;

TEST_F(Messages, KeysLookUpInBothTablesAndFallBackToThemselves) {
    struct Case {
        const char* key;
        int capacity;
        std::u16string text;
    };
    // The capacity counts the terminator: "Long" with 5 gives the four units "0123", and with 1
    // only the terminator. The fallback to the key is cut in the same way, so "NoSuchKey" with 3
    // gives "No".
    const Case kCases[] = {
        {"InBoth", 512, u"first table"},
        {"OnlyInCommon", 512, u"only in Common"},
        {"NoSuchKey", 512, u"NoSuchKey"},
        // A first table that gives the key back sends the lookup on to "Common".
        {"SelfNamed", 512, u"found in Common"},
        {"Long", 5, u"0123"},
        {"NoSuchKey", 3, u"No"},
        {"Long", 1, u""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(KeyText(c.key, c.capacity), c.text) << c.key << " " << c.capacity;
    }
    // A capacity of 0 leaves no room even for a terminator, so nothing may be written. KeyText
    // would find no end in its buffer here, hence the direct call.
    char16_t untouched[2] = {u'#', u'#'};
    LoadStringByKey(nullptr, "Long", untouched, 0);
    EXPECT_EQ(untouched[0], u'#');
    char16_t buffer[16];
    EXPECT_TRUE(Msgs_Lookup("MGS_error", buffer, 16));
    EXPECT_EQ(std::u16string(buffer), u"Error");
    // The lookup may run on any task.
    std::u16string fromWorker;
    // The result is read on the next line, so OnWorker has to wait until the task has finished.
    OnWorker([&] { fromWorker = KeyText("OnlyInCommon"); });
    EXPECT_EQ(fromWorker, u"only in Common");
}

TEST_F(Messages, KeyedReportShowsTheFormattedTextUnderTheMessageTitle) {
    // Both start at 1 so that the zeros checked after the report show that it cleared them.
    MouseTracker.buttonPressed = 1;
    MouseTracker.dragging = 1;
    // No answer is queued, so this also shows that an unattended OK alert answers kAnswerOk. The
    // argument 4096 fills in the number in the text.
    EXPECT_EQ(Msgs_Report(0, "ER_maxpges", 4096), kAnswerOk);
    ASSERT_EQ(Headless().Log().size(), 1u);
    // This refers into the log, so its checks all come before the next report, which may grow the
    // log and move its entries.
    const HeadlessLogEntry& entry = Headless().Log()[0];
    EXPECT_EQ(entry.key, "ER_maxpges");
    EXPECT_EQ(entry.message, u"The page store is full: it holds at most 4096 pages.");
    EXPECT_EQ(entry.title, u"Message");
    EXPECT_EQ(entry.buttons, AlertButtons::kOk);
    EXPECT_EQ(entry.severity, AlertSeverity::kInformational);
    // The alert's own mouse events must not carry on a drag.
    EXPECT_EQ(MouseTracker.buttonPressed, 0);
    EXPECT_EQ(MouseTracker.dragging, 0);

    // The report shows the key itself when no table has a text for it, just as the lookup does.
    EXPECT_EQ(Msgs_Report(0, "NoSuchKey"), kAnswerOk);
    EXPECT_EQ(Headless().Log()[1].message, u"NoSuchKey");
}

TEST_F(Messages, PlainReportsAndTheYesNoQuestion) {
    EXPECT_EQ(Msgs_ReportText(0, u"Done."), kAnswerOk);
    EXPECT_EQ(Error_ReportText(nullptr, u"It failed."), kAnswerOk);
    Headless().QueueAnswer(1);
    // The question has to bring the program to the front before it is answered; the check after
    // the call proves it.
    Headless().SetFrontmost(false);
    EXPECT_EQ(Error_Report(u"Go on?"), 1);
    EXPECT_TRUE(Headless().IsFrontmost());
    Headless().QueueAnswer(2);
    EXPECT_EQ(Error_Report(u"Go on?"), 2);
    // Both queued answers are used up by now.
    EXPECT_EQ(Error_Report(u"Go on?"), 2);  // unattended: No

    // Entries follow the calls: 0 is the plain message, 1 the error text and 2 to 4 the three
    // questions.
    const std::vector<HeadlessLogEntry>& log = Headless().Log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].title, u"Message");
    EXPECT_EQ(log[0].severity, AlertSeverity::kInformational);
    EXPECT_EQ(log[1].title, u"Error");
    EXPECT_EQ(log[1].severity, AlertSeverity::kCritical);
    EXPECT_EQ(log[1].buttons, AlertButtons::kOk);
    EXPECT_EQ(log[2].title, u"Error");
    EXPECT_EQ(log[2].buttons, AlertButtons::kYesNo);
    // The question shares the "Error" title with Error_ReportText but not its critical severity.
    EXPECT_EQ(log[2].severity, AlertSeverity::kInformational);
    EXPECT_EQ(log[2].message, u"Go on?");
}

TEST_F(Messages, ReportsOnAWorkerTaskShowNothing) {
    Headless().QueueAnswer(1);
    // No call returns -1 in these cases, so each variable proves that its call ran and gave a
    // result.
    int keyed = -1, text = -1, error = -1, question = -1;
    OnWorker([&] {
        keyed = Msgs_Report(0, "ER_maxpges", 4096);
        text = Msgs_ReportText(0, u"x");
        error = Error_ReportText(nullptr, u"x");
        question = Error_Report(u"x");
    });
    EXPECT_EQ(keyed, 0);
    EXPECT_EQ(text, 0);
    EXPECT_EQ(error, 0);
    // Off the main task the question answers 2, which is No, rather than the 0 of the other
    // reports, so a caller cannot take it for a Yes.
    EXPECT_EQ(question, 2);
    EXPECT_TRUE(Headless().Log().empty());
    // The queued answer is still there, so no alert was run and then merely left out of the log.
    EXPECT_EQ(Headless().PendingAnswers(), 1u);
}

TEST_F(Messages, ABlankLinePartsMessageFromInformativeText) {
    struct Case {
        const char16_t* text;
        std::u16string message;
        std::u16string informative;
    };
    // Only the first blank line splits, so "B\n\nC" stays whole, while a single line break splits
    // nothing. White space around the second part is dropped: in "A\n\n\nB" the third line break
    // goes and "B" is left.
    const Case kCases[] = {
        {u"One line", u"One line", u""},
        {u"First\nstill first", u"First\nstill first", u""},
        {u"Title\n\n  The details. \n", u"Title", u"The details."},
        {u"A\n\n\nB", u"A", u"B"},
        {u"A\n\nB\n\nC", u"A", u"B\n\nC"},
        {u"\n\nOnly details", u"", u"Only details"},
        {u"Trailing\n\n \t\n", u"Trailing", u""},
        {nullptr, u"", u""},
    };
    for (const Case& c : kCases) {
        Headless().ClearLog();
        // The null title must reach the log as an empty text.
        MessageAlert(c.text, nullptr, kAlertOk);
        ASSERT_EQ(Headless().Log().size(), 1u);
        EXPECT_EQ(Headless().Log()[0].message, c.message);
        EXPECT_EQ(Headless().Log()[0].informative, c.informative);
        EXPECT_EQ(Headless().Log()[0].title, u"");
    }
}

TEST_F(Messages, StyleWordGivesButtonsSeverityAndAnswers) {
    struct Case {
        unsigned style;
        // Buttons count from 1 in the order of the set's name: for Yes, No, Cancel, 3 is Cancel.
        int button;  // 0: nothing scripted
        AlertButtons buttons;
        AlertSeverity severity;
        int answer;
    };
    const auto kInfo = AlertSeverity::kInformational;
    const auto kCritical = AlertSeverity::kCritical;
    // The low four bits choose the buttons, with 2 and 5 giving a lone OK. The bits above them act
    // as one value: 0x10 is critical, but 0x30 and 0x50 are not, although both contain that bit.
    // So 0x13 is 3 plus 0x10: Yes, No, Cancel with critical severity.
    const Case kCases[] = {
        {0, 1, AlertButtons::kOk, kInfo, kAnswerOk},
        {0, 0, AlertButtons::kOk, kInfo, kAnswerOk},
        {1, 1, AlertButtons::kOkCancel, kInfo, kAnswerOk},
        {1, 2, AlertButtons::kOkCancel, kInfo, kAnswerCancel},
        {1, 0, AlertButtons::kOkCancel, kInfo, kAnswerCancel},
        {2, 1, AlertButtons::kOk, kInfo, kAnswerOk},
        {3, 1, AlertButtons::kYesNoCancel, kInfo, kAnswerYes},
        {3, 2, AlertButtons::kYesNoCancel, kInfo, kAnswerNo},
        {3, 3, AlertButtons::kYesNoCancel, kInfo, kAnswerCancel},
        {3, 0, AlertButtons::kYesNoCancel, kInfo, kAnswerCancel},
        {4, 1, AlertButtons::kYesNo, kInfo, kAnswerYes},
        {4, 2, AlertButtons::kYesNo, kInfo, kAnswerNo},
        {4, 0, AlertButtons::kYesNo, kInfo, kAnswerNo},
        {5, 1, AlertButtons::kOk, kInfo, kAnswerOk},
        {16, 1, AlertButtons::kOk, kCritical, kAnswerOk},
        {0x31, 2, AlertButtons::kOkCancel, kInfo, kAnswerCancel},
        {0x50, 1, AlertButtons::kOk, kInfo, kAnswerOk},
        {35, 2, AlertButtons::kYesNoCancel, kInfo, kAnswerNo},
        {36, 1, AlertButtons::kYesNo, kInfo, kAnswerYes},
        {0x13, 2, AlertButtons::kYesNoCancel, kCritical, kAnswerNo},
    };
    for (const Case& c : kCases) {
        Headless().ClearLog();
        // With nothing queued the alert takes the refusing answer: Cancel where there is such a
        // button, otherwise No, and OK only when it stands alone.
        if (c.button != 0) {
            Headless().QueueAnswer(c.button);
        }
        EXPECT_EQ(MessageAlert(u"?", u"Title", c.style), c.answer) << c.style << " " << c.button;
        ASSERT_EQ(Headless().Log().size(), 1u);
        EXPECT_EQ(Headless().Log()[0].buttons, c.buttons) << c.style;
        EXPECT_EQ(Headless().Log()[0].severity, c.severity) << c.style;
        EXPECT_EQ(Headless().Log()[0].title, u"Title");
    }
}

TEST_F(Messages, TextAlertKeepsWithinTheCapacity) {
    // Four units more than the capacity passed below, so that a write past the limit lands in the
    // array and shows.
    char16_t text[260];
    std::fill(std::begin(text), std::end(text), u'#');
    text[0] = u'a';
    text[1] = 0;
    Headless().QueueAnswer(1, std::u16string(300, u'k'));
    EXPECT_TRUE(AskTextAlert(u"Name?", text, 256));
    // Of the 300 typed units 255 fit, and the terminator takes the last of the 256 places.
    EXPECT_EQ(std::u16string(text), std::u16string(255, u'k'));
    EXPECT_EQ(text[256], u'#');

    // Button 2 cancels: the typed text is dropped and the field keeps the result of the call
    // before.
    Headless().QueueAnswer(2, u"thrown away");
    EXPECT_FALSE(AskTextAlert(u"Name?", text, 256));
    EXPECT_EQ(std::u16string(text), std::u16string(255, u'k'));

    char16_t small[4] = {u'o', u'l', u'd', 0};
    Headless().QueueAnswer(1);  // OK without typing keeps the field as it was
    EXPECT_TRUE(AskTextAlert(u"Name?", small, 4));
    EXPECT_EQ(std::u16string(small), u"old");
    EXPECT_EQ(Headless().Log().back().message, u"Name?");

    // Starts as true so that the false below can only come from the call.
    bool fromWorker = true;
    Headless().QueueAnswer(1, u"x");
    OnWorker([&] { fromWorker = AskTextAlert(u"Name?", small, 4); });
    EXPECT_FALSE(fromWorker);
    EXPECT_EQ(std::u16string(small), u"old");
}

TEST_F(Messages, NumberedStringResources) {
    struct Case {
        int id;
        int capacity;
        std::u16string wide;
        std::string narrow;
    };
    // The narrow text holds é as the single byte 0x8E, and a character that the encoding lacks
    // becomes '?'. An unknown number gives an empty text, and the capacity counts the terminator
    // in both forms.
    const Case kCases[] = {
        {128, 64, u"café", "caf\x8E"},
        {129, 5, u"0123", "0123"},
        {130, 64, u"漢", "?"},
        {999, 64, u"", ""},
        {128, 1, u"", ""},
    };
    for (const Case& c : kCases) {
        // The filling has no terminator, so even a missing string has to write one for the
        // comparison to end inside the buffer.
        std::vector<char16_t> wide(80, u'#');
        LoadStringW(nullptr, c.id, wide.data(), c.capacity);
        EXPECT_EQ(std::u16string(wide.data()), c.wide) << c.id;
        std::vector<char> narrow(80, '#');
        LoadString(nullptr, c.id, narrow.data(), c.capacity);
        EXPECT_EQ(std::string(narrow.data()), c.narrow) << c.id;
    }
}

// Only the addresses of these two matter; the test never calls them.
void OnMove() {}
void OnEnd() {}

TEST_F(Messages, DragCallbacksGoToTheMouseTracker) {
    Drag_SetCallbacks(OnMove, OnEnd);
    EXPECT_EQ(MouseTracker.onMove, &OnMove);
    EXPECT_EQ(MouseTracker.onEnd, &OnEnd);
    // Null is stored like any other callback, which also takes this test's functions out of the
    // shared tracker.
    Drag_SetCallbacks(nullptr, nullptr);
    EXPECT_EQ(MouseTracker.onMove, nullptr);
}

}  // namespace

namespace {

// Every key the alerts and the progress window name has an English text in the shipped tables.
TEST(ShippedMessages, KeysHaveEnglishTexts) {
    // The shipped tables are read from the source tree, so the root is set before any lookup and
    // the string resources are reset after each change of root.
    Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
    StringResources_Reset();
    for (const char* key : {"MGS_message", "MGS_error", "MGS_ellipsis", "MGS_pressesc", "MGS_process1",
                            "MGS_process2", "MGS_progress", "ER_maxpges"}) {
        std::u16string text;
        // Asks the table directly, because LoadStringByKey would hide a missing text by giving the
        // key back.
        EXPECT_TRUE(StringTable_Lookup("BrindleafCommon", key, &text)) << key;
    }
    Roots_SetResources("");
    StringResources_Reset();
}

}  // namespace
