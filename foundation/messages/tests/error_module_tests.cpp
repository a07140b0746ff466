// The error module: failure places, the hook, the standard alert (main task only), the log paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/messages/error_module.h"
#include "foundation/tests/headless_test_support.h"

namespace {

int g_hookCalls = 0;
void CountingHook() {
    ++g_hookCalls;
}

TEST(ErrorModule, RecordsTheFailurePlace) {
    const ErrorRecord record(UString(u"disk full"), 12);
    EXPECT_EQ(record.Number(), 12);
    const ErrorRecord copy = record;
    EXPECT_EQ(copy.Message().GetBody(), record.Message().GetBody());
    Error_RecordFailure(record, "fugue.cpp", 88);
    EXPECT_STREQ(Error_FailureFile(), "fugue.cpp");
    EXPECT_EQ(Error_FailureLine(), 88);

    // Code 0 returns before anything is recorded, so the place set just above must still stand.
    Error_CheckOS(0);
    EXPECT_EQ(Error_FailureLine(), 88);
    Error_CheckOS(-43);
    // Matches kCheckOSLine in the module, a fixed number and not the real line of the call; change
    // the two together.
    EXPECT_EQ(Error_FailureLine(), 301);
    EXPECT_NE(strstr(Error_FailureFile(), "error_module"), nullptr);
}

TEST(ErrorModule, FailureHookRunsWhenCalled) {
    Error_SetFailureHook(CountingHook);
    Error_CallFailureHook();
    Error_CallFailureHook();
    // The counter is global and starts at 0 only once per process, so the exact count relies on
    // this test running once.
    EXPECT_EQ(g_hookCalls, 2);
    // A null hook is skipped, not called. It also stays set after this test, replacing the default
    // that ends the process.
    Error_SetFailureHook(nullptr);
    Error_CallFailureHook();
    EXPECT_EQ(g_hookCalls, 2);
}

TEST(ErrorModule, LogPathsAreComposedOnly) {
    Error_SetLogFolder(u"/tmp/logs/");
    EXPECT_EQ(std::u16string(Error_DebugLogPath()), u"/tmp/logs/debug.log");
    EXPECT_EQ(std::u16string(Error_ErrorLogPath()), u"/tmp/logs/error.log");
    // 1020 units plus the 9 of the leaf and a terminator make 1030, over the capacity of 1024, so
    // the path must come out empty and not cut.
    const std::u16string tooLong(1020, u'a');
    Error_SetLogFolder(tooLong.c_str());
    EXPECT_EQ(std::u16string(Error_DebugLogPath()), u"");
    Error_SetLogFolder(nullptr);
    // A null folder counts as length 0, which leaves the bare leaf name.
    EXPECT_EQ(std::u16string(Error_ErrorLogPath()), u"error.log");
}

TEST(ErrorModule, PlatformChecks) {
    EXPECT_TRUE(Error_HasAppearance());
}

class ErrorAlerts : public HeadlessTest {};

TEST_F(ErrorAlerts, ShowsANoteWithOkOnTheMainTaskOnly) {
    Error_ShowString(UString(u"Page 3 could not be read."));
    ASSERT_EQ(Headless().Log().size(), 1u);
    EXPECT_EQ(Headless().Log()[0].message, u"Page 3 could not be read.");
    EXPECT_EQ(Headless().Log()[0].buttons, AlertButtons::kOk);

    Error_ShowFormatted(u"%d staves on page %s", 12, u"IV");
    ASSERT_EQ(Headless().Log().size(), 2u);
    EXPECT_EQ(Headless().Log()[1].message, u"12 staves on page IV");

    const std::u16string longText(400, u'n');
    Error_ShowString(UString(longText.c_str()));
    ASSERT_EQ(Headless().Log().size(), 3u);
    // 400 units are cut to the alert's limit of 254; the last one kept is a plain letter, so the
    // surrogate rule takes nothing more off.
    EXPECT_EQ(Headless().Log()[2].message.size(), 254u);

    // Both routines return early off the main task, so the log stays at 3 entries and the beep
    // count at 0 until the main task beeps.
    OnWorker([] {
        Error_ShowString(UString(u"from a worker"));
        Error_Beep();
    });
    EXPECT_EQ(Headless().Log().size(), 3u);
    EXPECT_EQ(Headless().Beeps(), 0);
    Error_Beep();
    EXPECT_EQ(Headless().Beeps(), 1);
}

}  // namespace
