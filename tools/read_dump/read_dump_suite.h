// The base of a real-page test suite that starts its programs once for all its tests: before the first
// test the runs that Suite::Runs names (given the runner's folder, where the written files go) are started
// side by side, and the runner and its folder are kept until the last test has run. A test skips when
// the programs Suite::Programs names are not built: the program alone, unless the suite names others. A
// suite that declares kSharesRuns keeps its runs in a folder of the build tree, where the test processes
// ctest starts one by one reuse them (ReadDump_RunShared): its tests must only read what the runs wrote.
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
        if constexpr (requires { Suite::kSharesRuns; }) {
            // Each test runs in a process of its own: the first to come reads the pages for them all.
            dir_ = ReadDump_SharedDir(Suite::kFolder);
            ASSERT_FALSE(dir_.empty());
            outputs_ = ReadDump_RunShared(*runner_, dir_, Suite::Runs);
        } else {
            dir_ = runner_->Dir();
            outputs_ = runner_->Run(Suite::Runs(dir_));
        }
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
    static const std::string& Dir() { return dir_; }
    static std::string Output(const std::string& key) {
        const auto it = outputs_.find(key);
        return it == outputs_.end() ? std::string() : it->second;
    }

    static inline ReadDumpRunner* runner_ = nullptr;
    static inline std::string dir_;
    static inline std::map<std::string, std::string> outputs_;
};
