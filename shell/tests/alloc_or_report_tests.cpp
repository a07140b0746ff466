// Allocation with a report: a block that can be had is allocated quietly; one that cannot is reported
// by its key (with the advice to quit when asked) and leaves the anchor empty.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "foundation/memory_blocks.h"
#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"
#include "platform/toolbox/headless_toolbox.h"
#include "shell/alloc_or_report.h"

namespace {

class AllocReport : public ::testing::Test {
protected:
    void SetUp() override {
        auto toolbox = std::make_unique<HeadlessToolbox>();
        toolbox_ = toolbox.get();
        Toolbox_Install(std::move(toolbox));
        setenv("LANG", "C.UTF-8", 1);
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        StringResources_Reset();
    }
    void TearDown() override {
        Toolbox_Install(nullptr);
        Roots_SetResources("");
        StringResources_Reset();
    }
    HeadlessToolbox* toolbox_ = nullptr;
};

TEST_F(AllocReport, BlocksThatCanBeHadAreAllocatedQuietly) {
    void* anchor = nullptr;
    EXPECT_EQ(AllocOrReport(&anchor, 4096, "ER_mempi", 0), 1);
    EXPECT_EQ(Mem_Size(&anchor), 4096);
    EXPECT_TRUE(toolbox_->Log().empty());
    Mem_Free(&anchor);
}

TEST_F(AllocReport, FailuresAreReportedByKey) {
    void* anchor = nullptr;
    EXPECT_EQ(AllocOrReport(&anchor, 0, "ER_mempi", 0), 0);
    EXPECT_EQ(AllocOrReport(&anchor, -5, nullptr, 0), 0);  // no key: nothing shown
    EXPECT_EQ(AllocOrReport(&anchor, 0, "ER_mempi", 1), 0);
    EXPECT_EQ(anchor, nullptr);
    ASSERT_EQ(toolbox_->Log().size(), 2u);
    EXPECT_EQ(toolbox_->Log()[0].key, "ER_mempi");
    const std::u16string& withQuit = toolbox_->Log()[1].message;
    EXPECT_EQ(withQuit.substr(withQuit.size() - 25), u" - The program must quit.");
}

}  // namespace
