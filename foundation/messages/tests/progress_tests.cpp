// The progress window (made centred on first show, the hint fixed at creation, the bar only while it is
// shown, nothing off the main task), dialog placement on the free screen area and the text question.
#include <string>

#include "documents/page_store/page_file_name.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/progress.h"
#include "foundation/screen.h"
#include "foundation/tests/headless_test_support.h"
#include "foundation/text/wide_adapters.h"

namespace {

// Checks the progress window, dialog placement and the text question through the state that the
// headless toolbox records. ShowProgress makes the window when there is none and otherwise changes
// its lines, Progress_SetValue moves the bar of an existing window, and Progress_Close removes it.
// Window() reads the recorded result after each step. PageFileName is shared by the whole program,
// so the tear-down empties it to keep one test's file out of the next one's second line.
class Progress : public HeadlessTest {
protected:
    void TearDown() override {
        PageFileName[0] = 0;
        HeadlessTest::TearDown();
    }
    const HeadlessProgressWindow& Window() { return Headless().Progress(); }
};

TEST_F(Progress, FirstShowMakesTheWindowCentredAndShown) {
    ShowProgress(u"Reading the PDF", false, false, 0);
    const HeadlessProgressWindow& window = Window();
    ASSERT_TRUE(window.exists);
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.selected);
    EXPECT_EQ(window.mainLine, u"Reading the PDF…");
    EXPECT_EQ(window.secondLine, u"Please wait");
    EXPECT_EQ(window.hint, u"");
    EXPECT_EQ(window.value, 0);
    // 1920 x 1080 screen: x = (1920 - 420 - 6) / 2, y = (1080 - 120 - 6) / 3.
    EXPECT_EQ(window.bounds.left, 747);
    // 954 / 3 = 318: a third of the spare height goes above the window, so it sits higher than the
    // middle, while 1494 / 2 = 747 centres it across.
    EXPECT_EQ(window.bounds.top, 318);
    EXPECT_EQ(window.bounds.right - window.bounds.left, HeadlessToolbox::kProgressWidth);

    // The window is already there, so this call only replaces the text, again with the ellipsis
    // added.
    ShowProgress(u"Page 2", false, false, 0);
    EXPECT_EQ(Window().mainLine, u"Page 2…");
    EXPECT_EQ(Window().secondLine, u"Please wait");
}

TEST_F(Progress, HintIsFixedWhenTheWindowIsMade) {
    ShowProgress(u"Exporting", false, true, 0);
    EXPECT_EQ(Window().hint, u"Press Esc to cancel");
    // Without this close the next call would reuse the window along with its hint.
    Progress_Close();
    ShowProgress(u"Exporting", false, false, 0);
    EXPECT_EQ(Window().hint, u"");
    ShowProgress(u"Exporting", false, true, 0);  // the window exists: no hint is added
    EXPECT_EQ(Window().hint, u"");
}

TEST_F(Progress, FileLineNamesTheLeafOfTheFileInWork) {
    u16copy_bounded(PageFileName, kPathCapacity, u"/home/me/scans/page 1.tif");
    ShowProgress(u"Opening", true, false, 0);
    // Only the part after the last slash is named, not the whole path.
    EXPECT_EQ(Window().secondLine, u"Processing “page 1.tif”");
}

TEST_F(Progress, MainLineIsCutAt255Units) {
    std::u16string longText(400, u'p');
    ShowProgress(longText.c_str(), false, false, 0);
    // The 400 units are cut to 255, which leaves no room for the ellipsis.
    EXPECT_EQ(Window().mainLine, std::u16string(255, u'p'));
}

TEST_F(Progress, BarMovesOnlyWhileTheWindowIsShown) {
    // Setting a value before the first show returns 0 and must not create a window.
    EXPECT_EQ(Progress_SetValue(30), 0);
    EXPECT_FALSE(Window().exists);
    ShowProgress(u"Work", false, false, 0);
    Progress_SetValue(30);
    EXPECT_EQ(Window().value, 30);
    // One accepted value means one flush to the screen.
    EXPECT_EQ(Window().flushes, 1);
    OnWorker([] { Progress_SetValue(80); });
    EXPECT_EQ(Window().value, 30);

    // Turned on here so that the check after the close can show that closing also ends the busy
    // cursor.
    Cursor_BusyOn();
    // Closing belongs to the main task as well: from a worker it leaves the window alone.
    OnWorker([] { Progress_Close(); });
    EXPECT_TRUE(Window().exists);
    Progress_Close();
    EXPECT_FALSE(Window().exists);
    EXPECT_FALSE(Headless().BusyCursor());
    // A late value after the close must not bring the window back.
    Progress_SetValue(50);
    EXPECT_FALSE(Window().exists);
    Progress_Close();  // harmless when there is no window
}

TEST_F(Progress, NothingOffTheMainTask) {
    OnWorker([] { ShowProgress(u"Recognising", true, true, 0); });
    EXPECT_FALSE(Window().exists);
}

TEST_F(Progress, DialogsAreCentredOnTheFreeArea) {
    ScreenInfo screen;
    // The order is top, left, bottom, right.
    screen.bounds = {20, 100, 820, 1300};  // 1200 x 800, not at the origin
    Headless().SetMainScreen(screen);
    struct Case {
        LongRect dialog;
        LongRect placed;
    };
    // Only the dialog's size counts, not where it starts. For 400 x 100 the offsets are (800 - 100
    // - 6) / 3 = 231 down and (1200 - 400 - 6) / 2 = 397 across. For 1300 x 1000 they are -206 / 3
    // = -68, rounded towards zero, and -106 / 2 = -53.
    const Case kCases[] = {
        {{0, 0, 100, 400}, {20 + 231, 100 + 397, 20 + 231 + 100, 100 + 397 + 400}},
        {{500, 500, 600, 900}, {20 + 231, 100 + 397, 20 + 231 + 100, 100 + 397 + 400}},
        // A dialog larger than the screen overhangs it above and to the left as well.
        {{0, 0, 1000, 1300}, {20 - 68, 100 - 53, 20 - 68 + 1000, 100 - 53 + 1300}},
    };
    for (const Case& c : kCases) {
        // Both functions must give the same place, whatever the second one's name suggests.
        for (void (*place)(LongRect*) : {CentreDialogOnMainScreen, PositionDialogNearMouse}) {
            LongRect dialog = c.dialog;
            place(&dialog);
            EXPECT_EQ(dialog.top, c.placed.top);
            EXPECT_EQ(dialog.left, c.placed.left);
            EXPECT_EQ(dialog.bottom, c.placed.bottom);
            EXPECT_EQ(dialog.right, c.placed.right);
        }
    }
}

TEST_F(Progress, TextQuestion) {
    Headless().QueueAnswer(1);
    const char16_t* answer = AskForText(u"Name of the part?", nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::u16string(answer), u"");  // a null initial text is an empty field

    Headless().QueueAnswer(1, std::u16string(300, u'n'));
    answer = AskForText(u"Name?", u"Flute");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::u16string(answer), std::u16string(255, u'n'));

    Headless().QueueAnswer(2);
    // Cancel gives null rather than the initial text, so a caller can tell it from an empty
    // answer.
    EXPECT_EQ(AskForText(u"Name?", u"Flute"), nullptr);
    EXPECT_EQ(Headless().Log().back().informative, u"Flute");

    Headless().QueueAnswer(1, u"x");
    // Starts as a text so that the null below must come from the call.
    const char16_t* fromWorker = u"not asked";
    OnWorker([&] { fromWorker = AskForText(u"Name?", u"Flute"); });
    EXPECT_EQ(fromWorker, nullptr);
    EXPECT_EQ(Headless().PendingAnswers(), 1u);
}

// A toolbox whose question, while open, asks a second one, as a timer run by the alert's loop could.
class ReenteringToolbox : public HeadlessToolbox {
public:
    // Stands in for the open alert: the outer AskForText is still waiting for this to return when
    // the inner one is called.
    bool RunTextAlert(const std::u16string& prompt, std::u16string* text) override {
        innerAnswer = AskForText(u"Inner?", u"inner");
        *text = u"outer";
        return true;
    }
    const char16_t* innerAnswer = u"not asked";
};

TEST_F(Progress, TextQuestionIsNotAskedTwiceAtOnce) {
    auto toolbox = std::make_unique<ReenteringToolbox>();
    // Taken before the move, since installing hands over ownership; it stays usable only as long
    // as that toolbox exists.
    ReenteringToolbox* reentering = toolbox.get();
    Toolbox_Install(std::move(toolbox));
    const char16_t* answer = AskForText(u"Outer?", nullptr);
    // The inner question is refused with null, and the outer one still gets its own answer.
    EXPECT_EQ(reentering->innerAnswer, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::u16string(answer), u"outer");
}

}  // namespace
