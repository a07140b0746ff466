// The base of a real-page test suite that starts its programs once for all its tests: before the first
// test the runs that Suite::Runs names (given the runner's folder, where the written files go) are started
// side by side, and the runner and its folder are kept until the last test has run. A test skips when
// the programs Suite::Programs names are not built: the program alone, unless the suite names others.
//
//   class MyPages : public ReadDumpSuite<MyPages> {
//   public:
//       static constexpr const char* kFolder = "my-pages";
//       static std::vector<PageRun> Runs(const std::string& dir);
//   };
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

template <typename Suite>
class ReadDumpSuite : public ::testing::Test {
public:
    static std::vector<std::string> Programs() { return {"tessarelle"}; }

protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built(Suite::Programs())) {
            return;
        }
        runner_ = new ReadDumpRunner(Suite::kFolder);
        ASSERT_TRUE(runner_->Ready());
        outputs_ = runner_->Run(Suite::Runs(runner_->Dir()));
    }
    static void TearDownTestSuite() {
        outputs_.clear();
        delete runner_;
        runner_ = nullptr;
    }
    void SetUp() override {
        if (runner_ == nullptr) {
            GTEST_SKIP() << "the program is not built";
        }
    }

    // The runs' folder, and what the run of the key gave ("" when it did not start).
    static const std::string& Dir() { return runner_->Dir(); }
    static std::string Output(const std::string& key) {
        const auto it = outputs_.find(key);
        return it == outputs_.end() ? std::string() : it->second;
    }

    static inline ReadDumpRunner* runner_ = nullptr;
    static inline std::map<std::string, std::string> outputs_;
};
