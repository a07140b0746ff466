// Screen, cursor, keyboard and colour routines: the cancel poll, metrics and bounds from the toolbox's
// main screen, the last mouse position with y negated, the pen colour and alpha, opening addresses and
// paths, and the minimum and maximum rules with NaN.
#include <cmath>
#include <limits>

#include "foundation/screen.h"
#include "foundation/tests/headless_test_support.h"
#include "shell/mouse_records.h"
#include "view/drawing_alpha.h"

namespace {

// Tests the screen, keyboard, cursor, pen and number helpers against a headless toolbox, whose
// keys, main screen and log are set and read through Headless(). A test prepares that state, calls
// the routine and compares its answer or what the toolbox recorded; some calls are repeated
// through OnWorker. The mouse records, the pen alpha and the colour table are globals, so the
// teardown resets them before it hands over to the base class.
class Screen : public HeadlessTest {
protected:
    void TearDown() override {
        MouseRecords = MouseRecordsState();
        Gdi_SetAlpha(kOpaqueAlpha);
        std::fill(std::begin(ColourTable), std::end(ColourTable), RGBColour());
        // This override hides the base version, which therefore has to be called by name.
        HeadlessTest::TearDown();
    }
};

TEST_F(Screen, CancelPollNeedsTheProgramInFront) {
    struct Case {
        bool frontmost;
        std::vector<int> keys;
        bool cancel;
    };
    // Escape cancels alone, Command and the period only together, and no keys cancel while another
    // program is in front.
    const Case kCases[] = {
        {true, {}, false},
        {true, {kKeyEscape}, true},
        {true, {kKeyCommand}, false},
        {true, {kKeyPeriod}, false},
        {true, {kKeyCommand, kKeyPeriod}, true},
        {true, {kKeyCommand, kKeyPeriod, kKeyEscape}, true},
        {false, {kKeyEscape}, false},
        {false, {kKeyCommand, kKeyPeriod}, false},
    };
    for (const Case& c : kCases) {
        // Keys stay down until released: without this, Escape from the second case would make the
        // third one cancel.
        Headless().ReleaseAllKeys();
        Headless().SetFrontmost(c.frontmost);
        for (int key : c.keys) {
            Headless().SetKeyDown(key, true);
        }
        EXPECT_EQ(Key_CancelPressed(), c.cancel) << c.frontmost << " " << c.keys.size();
        // The recognition task polls it too.
        bool fromWorker = !c.cancel;
        // The variable starts as the opposite of the expected answer, so the check also fails if
        // the lambda never runs.
        OnWorker([&] { fromWorker = Key_CancelPressed(); });
        EXPECT_EQ(fromWorker, c.cancel);
    }
    Headless().SetKeyDown(56, true);
    EXPECT_TRUE(Key_IsDown(56));
    EXPECT_FALSE(Key_IsDown(57));
    Headless().SetKeyDown(200, true);
    EXPECT_FALSE(Key_IsDown(200));  // beyond the keyboard map
    EXPECT_FALSE(Key_IsDown(-1));
}

TEST_F(Screen, MetricsAndBoundsComeFromTheMainScreen) {
    ScreenInfo screen;
    // The order is top, left, bottom, right: a screen 1280 wide and 800 high.
    screen.bounds = {0, 0, 800, 1280};
    screen.depth = 24;
    Headless().SetMainScreen(screen);
    // A stale value, to show that the initialisation sets the scale back to 1.
    ScreenMetrics.scaleX = 7;
    EXPECT_EQ(Screen_InitMetrics(), 0);
    EXPECT_EQ(ScreenMetrics.menuBarAllowance, 27);
    EXPECT_EQ(ScreenMetrics.width, 1280);
    EXPECT_EQ(ScreenMetrics.height, 800);
    EXPECT_EQ(ScreenMetrics.depth, 24);
    EXPECT_EQ(ScreenMetrics.unitsPerPixelX, 1);
    EXPECT_EQ(ScreenMetrics.unitsPerPixelY, 1);
    EXPECT_EQ(ScreenMetrics.scaleX, 1);
    EXPECT_EQ(ScreenMetrics.scaleY, 1);

    // Either value of the flag gives the main screen's rectangle here, with a null first argument.
    for (bool mainScreen : {true, false}) {
        LongRect bounds;
        Screen_GetBounds(nullptr, &bounds, mainScreen);
        EXPECT_EQ(bounds.top, 0);
        EXPECT_EQ(bounds.left, 0);
        EXPECT_EQ(bounds.bottom, 800);
        EXPECT_EQ(bounds.right, 1280);
    }
}

TEST_F(Screen, LastMousePositionCountsYUpwards) {
    int window = 0;
    MouseRecords.x = 12;
    MouseRecords.y = 34;
    MouseRecords.clickWindow = &window;
    MousePosition position;
    // Filled beforehand to show that the call leaves this field alone.
    position.spare = 99;
    EXPECT_EQ(Mouse_GetLastPosition(&position), 0);
    EXPECT_EQ(position.x, 12);
    EXPECT_EQ(position.y, -34);
    EXPECT_EQ(position.spare, 99);
    EXPECT_EQ(position.window, &window);
}

TEST_F(Screen, ScrollRecordStartsEmpty) {
    ScrollRecord record;
    int window = 0;
    record.window = &window;
    record.value = 5;
    // All fields hold junk before the call, so the empty values must come from it. An empty value
    // is -1, not 0.
    std::fill(std::begin(record.data), std::end(record.data), 0xAB);
    Win_InitScrollRecord(&record);
    EXPECT_EQ(record.window, nullptr);
    EXPECT_EQ(record.value, -1);
    for (uint8_t byte : record.data) {
        EXPECT_EQ(byte, 0);
    }
}

TEST_F(Screen, PenColourAndAlpha) {
    // Multiplying by 257 spreads an 8-bit level over 16 bits: 221 is 0xDD, and 221 * 257 = 56797
    // is 0xDDDD.
    ColourTable[11] = RGBColour{221 * 257, 0, 0};
    EXPECT_EQ(Pen_SelectColour(11), 0);
    EXPECT_EQ(Pen_CurrentColour().red, 221 * 257);
    // The table size itself is the first index past the end, so it is refused like -1.
    for (int bad : {-1, kColourTableSize, 1000}) {
        Pen_SelectColour(bad);  // outside the table: the colour stays
        EXPECT_EQ(Pen_CurrentColour().red, 221 * 257);
    }
    Pen_SetColour(RGBColour{1, 2, 3});
    EXPECT_EQ(Pen_CurrentColour().green, 2);
    EXPECT_EQ(Pen_CurrentColour().blue, 3);

    // This holds in any test order because the teardown puts the alpha back to opaque.
    EXPECT_EQ(CurrentAlpha, 255);
    struct Case {
        int alpha;
        int stored;
    };
    // Alpha is clamped to 0 to 255: 300 is stored as 255 and -4 as 0.
    for (const Case& c : {Case{128, 128}, Case{0, 0}, Case{300, 255}, Case{-4, 0}}) {
        EXPECT_EQ(Gdi_SetAlpha(c.alpha), 0);
        EXPECT_EQ(CurrentAlpha, c.stored);
    }
}

TEST_F(Screen, OpenURLOrPathTellsAddressesFromPaths) {
    struct Case {
        const char16_t* text;
        HeadlessLogEntry::Kind kind;
    };
    // The start of the text decides: "http:" further inside a path does not make it an address,
    // while a file address is opened as an address.
    const Case kCases[] = {
        {u"http://example.org/help", HeadlessLogEntry::Kind::kOpenURL},
        {u"file:///home/me/score.pdf", HeadlessLogEntry::Kind::kOpenURL},
        {u"/Users/me/score.pdf", HeadlessLogEntry::Kind::kOpenPath},
        {u"/home/me/http:odd name", HeadlessLogEntry::Kind::kOpenPath},
    };
    for (const Case& c : kCases) {
        Headless().ClearLog();
        OpenURLOrPath(c.text);
        ASSERT_EQ(Headless().Log().size(), 1u);
        EXPECT_EQ(Headless().Log()[0].kind, c.kind);
        EXPECT_EQ(Headless().Log()[0].message, c.text);
    }
    Headless().ClearLog();
    // Neither a null text nor a call from a worker may reach the toolbox, so the log stays empty
    // after both.
    OpenURLOrPath(nullptr);
    OnWorker([] { OpenURLOrPath(u"/tmp/x"); });
    EXPECT_TRUE(Headless().Log().empty());
}

TEST_F(Screen, CursorBeepAndPlatformProbes) {
    Cursor_BusyOn();
    EXPECT_TRUE(Headless().BusyCursor());
    Cursor_BusyOff();
    EXPECT_FALSE(Headless().BusyCursor());
    Sound_Beep();
    EXPECT_EQ(Headless().Beeps(), 1);
    Cocoa_DisableFunctionBar();
    EXPECT_TRUE(SystemVersionAtLeast(10, 7));
    EXPECT_TRUE(SystemVersionAtLeast(99, 99));
}

TEST_F(Screen, MinimumAndMaximum) {
    EXPECT_EQ(IntMax(-3, 2), 2);
    EXPECT_EQ(IntMin(-3, 2), -3);
    EXPECT_EQ(IntMax(INT32_MIN, INT32_MAX), INT32_MAX);
    EXPECT_EQ(IntMin(INT32_MIN, INT32_MAX), INT32_MIN);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(FloatMax(1.5f, 2.5f), 2.5f);
    EXPECT_EQ(FloatMin(1.5f, 2.5f), 1.5f);
    // The order of the arguments matters: comparisons with NaN are false, and the second argument
    // is then the answer.
    EXPECT_TRUE(std::isnan(FloatMax(1.0f, nan)));
    EXPECT_TRUE(std::isnan(FloatMin(1.0f, nan)));
    // A NaN first gives way to the other value.
    EXPECT_EQ(FloatMax(nan, 1.0f), 1.0f);
    EXPECT_EQ(FloatMin(nan, 1.0f), 1.0f);
}

}  // namespace
