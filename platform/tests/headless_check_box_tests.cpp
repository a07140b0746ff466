// The headless toolbox's check-box notices: OK is the only way out, a scripted answer sets the box, an
// unscripted one leaves it as it was, and off the main task nothing is shown or taken from the script.
#include <gtest/gtest.h>

#include <thread>

#include "platform/toolbox/headless_toolbox.h"

namespace {

AlertRequest Notice() {
    AlertRequest request;
    request.message = u"warning";
    request.title = u"title";
    request.key = "MGS_keyed";
    return request;
}

TEST(HeadlessCheckBoxNotice, ScriptSetsTheBoxAndTheLogKeepsIt) {
    HeadlessToolbox toolbox;
    toolbox.QueueCheckBoxAnswer(false);
    toolbox.QueueCheckBoxAnswer(true);
    bool checked = true;
    toolbox.RunCheckBoxNotice(Notice(), u"Show again", &checked);
    EXPECT_FALSE(checked);
    toolbox.RunCheckBoxNotice(Notice(), u"Show again", &checked);
    EXPECT_TRUE(checked);
    ASSERT_EQ(toolbox.Log().size(), 2u);
    const HeadlessLogEntry& first = toolbox.Log()[0];
    EXPECT_EQ(first.kind, HeadlessLogEntry::Kind::kCheckBoxNotice);
    EXPECT_EQ(first.key, "MGS_keyed");
    EXPECT_EQ(first.message, u"warning");
    EXPECT_EQ(first.informative, u"Show again");
    EXPECT_EQ(first.answer, 1);
    EXPECT_TRUE(first.scripted);
    EXPECT_FALSE(first.checked);
    EXPECT_TRUE(toolbox.Log()[1].checked);
}

TEST(HeadlessCheckBoxNotice, UnscriptedOrPlainOkLeavesTheBox) {
    HeadlessToolbox toolbox;
    bool checked = true;
    toolbox.RunCheckBoxNotice(Notice(), u"Show again", &checked);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(toolbox.Log()[0].scripted);
    toolbox.QueueAnswer(1);
    checked = false;
    toolbox.RunCheckBoxNotice(Notice(), u"Show again", &checked);
    EXPECT_FALSE(checked);
    EXPECT_TRUE(toolbox.Log()[1].scripted);
    toolbox.RunCheckBoxNotice(Notice(), u"Show again", nullptr);  // no box to report
    EXPECT_EQ(toolbox.Log().size(), 3u);
}

TEST(HeadlessCheckBoxNotice, WorkerTasksShowNothing) {
    HeadlessToolbox toolbox;
    toolbox.QueueCheckBoxAnswer(false);
    bool checked = true;
    std::thread worker([&] { toolbox.RunCheckBoxNotice(Notice(), u"Show again", &checked); });
    worker.join();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(toolbox.Log().empty());
    EXPECT_EQ(toolbox.PendingAnswers(), 1u);
}

}  // namespace
