// The headless password alert: the typed text comes from the script, OK and Cancel answer as in a text
// question, and nothing of what was typed is ever logged.
#include <gtest/gtest.h>

#include <thread>

#include "platform/toolbox/headless_toolbox.h"

namespace {

AlertRequest PasswordRequest() {
    AlertRequest request;
    request.message = u"The file \"score.pdf\" needs its password.";
    request.title = u"Password";
    request.key = "MGS_pdfpassword";
    return request;
}

// Looks for the text anywhere inside the message, the informative text and the title, so a
// password set into a longer sentence is found too. The key is not searched.
bool LogHolds(const HeadlessToolbox& toolbox, const std::u16string& text) {
    for (const HeadlessLogEntry& entry : toolbox.Log()) {
        for (const std::u16string* field : {&entry.message, &entry.informative, &entry.title}) {
            if (field->find(text) != std::u16string::npos) {
                return true;
            }
        }
    }
    return false;
}

TEST(HeadlessPasswordAlert, AnswersFromTheScriptAndLogsNoPassword) {
    HeadlessToolbox toolbox;
    toolbox.QueueAnswer(1, u"s3cret");
    toolbox.QueueAnswer(2, u"not taken");
    // Not empty at first, so the check shows that the typed text replaces the old content and is
    // not added to it.
    std::u16string password = u"left over";
    EXPECT_TRUE(toolbox.RunPasswordAlert(PasswordRequest(), &password));
    EXPECT_EQ(password, u"s3cret");
    password = u"unchanged";
    // Takes the second scripted answer, a Cancel: its text must reach neither the caller's string
    // nor the log.
    EXPECT_FALSE(toolbox.RunPasswordAlert(PasswordRequest(), &password));
    EXPECT_EQ(password, u"unchanged");
    // Unattended: cancelled.
    EXPECT_FALSE(toolbox.RunPasswordAlert(PasswordRequest(), &password));

    // The unattended question is logged as well, which makes three entries. The assertion stops
    // the test here if one is lacking, as entries 0 to 2 are read below.
    ASSERT_EQ(toolbox.Log().size(), 3u);
    const HeadlessLogEntry& first = toolbox.Log()[0];
    EXPECT_EQ(first.kind, HeadlessLogEntry::Kind::kPasswordAlert);
    EXPECT_EQ(first.key, "MGS_pdfpassword");
    EXPECT_EQ(first.message, PasswordRequest().message);
    EXPECT_EQ(first.answer, 1);
    EXPECT_TRUE(first.scripted);
    EXPECT_EQ(toolbox.Log()[1].answer, 2);
    EXPECT_FALSE(toolbox.Log()[2].scripted);
    EXPECT_EQ(toolbox.Log()[2].answer, 2);
    EXPECT_FALSE(LogHolds(toolbox, u"s3cret"));
    EXPECT_FALSE(LogHolds(toolbox, u"not taken"));

    // OK with no text scripted gives the empty password.
    toolbox.QueueAnswer(1);
    // The string still holds "unchanged" here, so OK has to empty it. RunTextAlert differs: there
    // OK without a scripted text keeps what the field held.
    EXPECT_TRUE(toolbox.RunPasswordAlert(PasswordRequest(), &password));
    EXPECT_EQ(password, u"");
}

TEST(HeadlessPasswordAlert, WorkerTasksAreNeverAsked) {
    HeadlessToolbox toolbox;
    toolbox.QueueAnswer(1, u"s3cret");
    // Starts as true, so the false below can come only from the call on the worker.
    bool answered = true;
    std::thread worker([&] {
        std::u16string password;
        answered = toolbox.RunPasswordAlert(PasswordRequest(), &password);
    });
    worker.join();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(toolbox.Log().empty());
    // The scripted answer is still waiting: the refused question did not use it up.
    EXPECT_EQ(toolbox.PendingAnswers(), 1u);
}

}  // namespace
