// The MacTimer table: refused ids and windows show their alerts and install nothing, a timer runs at its
// interval until it is killed, and setting an id again replaces its timer.
#include "foundation/tasks/mac_timer.h"
#include "foundation/tests/headless_test_support.h"
#include "handwriting/handwriting_window.h"

namespace {

// A global, because CountRun is handed over as a bare function and does not use its second
// argument; SetUp clears it so that no count carries over between tests.
int g_runs = 0;

void CountRun(ToolboxTimer, void*) {
    ++g_runs;
}

class MacTimerTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_runs = 0;
        // The address of a plain int stands for the handwriting window: calls with &window_ are
        // accepted, a call with another address is refused.
        HandwritingWindow = &window_;
    }
    void TearDown() override {
        HandwritingWindow = nullptr;
        HeadlessTest::TearDown();
    }
    int window_ = 0;
};

TEST_F(MacTimerTest, RefusedCallsAlertAndInstallNothing) {
    int other = 0;
    // A refused call answers 0, the same as a successful one, so only the alert log and the timer
    // count tell them apart.
    EXPECT_EQ(MacTimer::SetTimer(&window_, 0, 50, CountRun), 0);
    EXPECT_EQ(MacTimer::SetTimer(&other, 7, 50, CountRun), 0);
    EXPECT_EQ(Headless().TimerCount(), 0u);
    ASSERT_EQ(Headless().Log().size(), 2u);
    EXPECT_EQ(Headless().Log()[0].message,
              u"MacTimer::SetTimer -- Calling SetTimer with null ID is not supported");
    EXPECT_EQ(Headless().Log()[1].message, u"MacTimer::SetTimer -- Window parameter not supported");
    EXPECT_EQ(Headless().Log()[1].title, u"Error");
    EXPECT_EQ(MacTimer::KillTimer(&window_, 7), 0);
}

TEST_F(MacTimerTest, TimerRunsAtItsIntervalUntilKilled) {
    EXPECT_EQ(MacTimer::SetTimer(&window_, 7, 50, CountRun), 0);
    EXPECT_EQ(Headless().TimerCount(), 1u);
    // One millisecond short of the interval nothing has run; 151 more make 200, which is four
    // intervals of 50.
    Headless().PumpTimers(49);
    EXPECT_EQ(g_runs, 0);
    Headless().PumpTimers(151);
    EXPECT_EQ(g_runs, 4);

    // Setting the id again replaces the timer: the old one never runs again.
    EXPECT_EQ(MacTimer::SetTimer(&window_, 7, 100, CountRun), 0);
    EXPECT_EQ(Headless().TimerCount(), 1u);
    // Were the old 50 ms timer still installed, it would add two runs in these 100 ms and the
    // count would be 7, not 5.
    Headless().PumpTimers(100);
    EXPECT_EQ(g_runs, 5);

    EXPECT_EQ(MacTimer::KillTimer(&window_, 7), 1);
    EXPECT_EQ(MacTimer::KillTimer(&window_, 7), 0);
    EXPECT_EQ(Headless().TimerCount(), 0u);
    Headless().PumpTimers(1000);
    EXPECT_EQ(g_runs, 5);
    EXPECT_TRUE(Headless().Log().empty());
}

TEST_F(MacTimerTest, WorkerTasksLeaveTheTableAlone) {
    // Starts at -1 so that the 0 checked below must come from the call itself.
    int set = -1;
    OnWorker([&] { set = MacTimer::SetTimer(&window_, 9, 50, CountRun); });
    EXPECT_EQ(set, 0);
    EXPECT_EQ(Headless().TimerCount(), 0u);
    ASSERT_EQ(MacTimer::SetTimer(&window_, 9, 50, CountRun), 0);
    int killed = -1;
    // The worker's kill answers 0 and leaves the main task's timer in place, which the last kill
    // proves by answering 1.
    OnWorker([&] { killed = MacTimer::KillTimer(&window_, 9); });
    EXPECT_EQ(killed, 0);
    EXPECT_EQ(MacTimer::KillTimer(&window_, 9), 1);
}

}  // namespace
