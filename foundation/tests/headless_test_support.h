// A fixture for tests of the foundation's alerts, progress window and screen routines: a fresh headless
// toolbox for each test and the Resources root pointed at a small table of messages made for the tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"
#include "platform/toolbox/headless_toolbox.h"

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto toolbox = std::make_unique<HeadlessToolbox>();
        toolbox_ = toolbox.get();
        Toolbox_Install(std::move(toolbox));
        const char* lang = getenv("LANG");
        hadLang_ = lang != nullptr;
        savedLang_ = hadLang_ ? lang : "";
        setenv("LANG", "C.UTF-8", 1);
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/foundation/tests/data/messages");
        StringResources_Reset();
    }
    void TearDown() override {
        Toolbox_Install(nullptr);
        Roots_SetResources("");
        StringResources_Reset();
        if (hadLang_) {
            setenv("LANG", savedLang_.c_str(), 1);
        } else {
            unsetenv("LANG");
        }
    }
    HeadlessToolbox& Headless() { return *toolbox_; }
    // Runs work on a task other than the main one and waits for it.
    template <typename Work>
    static void OnWorker(Work work) {
        std::thread worker(work);
        worker.join();
    }

private:
    HeadlessToolbox* toolbox_ = nullptr;
    bool hadLang_ = false;
    std::string savedLang_;
};
