// Column work shared among threads: every item is worked once, in consecutive slices in order, on any
// number of threads; jobs of every size follow each other without a thread left asleep or a job left
// waiting; a failure in a slice comes back on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/tasks/column_slices.h"

namespace {

class ColumnSlices : public ::testing::Test {
protected:
    void TearDown() override { ColumnSlices_SetThreads(0); }
};

TEST_F(ColumnSlices, EveryItemIsWorkedOnceInConsecutiveSlices) {
    struct Case {
        int threads;
        int32_t count;
        int32_t least;
        int slices;
    };
    const Case kCases[] = {
        {8, 0, 1, 0},      {8, 1, 1, 1},      {8, 7, 1, 7},   {8, 8, 1, 8},   {8, 1000, 1, 8},
        {8, 1000, 300, 3}, {8, 100, 1000, 1}, {3, 100, 1, 3}, {1, 100, 1, 1}, {8, 9, 2, 4},
        {4, 1000, 1, 4},   {4, 1000, 400, 2}, {4, 3, 1, 3},   {8, 7, 64, 1},  {3, 0, 1, 0},
    };
    for (const Case& k : kCases) {
        ColumnSlices_SetThreads(k.threads);
        std::vector<std::atomic<int>> worked(size_t(k.count));
        std::vector<int32_t> begins(size_t(k.slices) + 1, -1);
        std::vector<int32_t> ends(size_t(k.slices) + 1, -1);
        std::atomic<bool> callerHadSliceZero{false};
        const std::thread::id caller = std::this_thread::get_id();
        const int slices = ColumnSlices_Run(k.count, k.least, [&](int slice, int32_t begin, int32_t end) {
            begins[size_t(slice)] = begin;
            ends[size_t(slice)] = end;
            if (slice == 0 && std::this_thread::get_id() == caller) {
                callerHadSliceZero = true;
            }
            for (int32_t i = begin; i < end; ++i) {
                worked[size_t(i)] += 1;
            }
        });
        ASSERT_EQ(slices, k.slices) << k.count << " items, " << k.threads << " threads";
        for (int32_t i = 0; i < k.count; ++i) {
            EXPECT_EQ(worked[size_t(i)], 1) << "item " << i << " of " << k.count;
        }
        for (int s = 0; s < slices; ++s) {
            EXPECT_EQ(begins[size_t(s)], s == 0 ? 0 : ends[size_t(s - 1)]) << "slice " << s;
            EXPECT_LT(begins[size_t(s)], ends[size_t(s)]) << "slice " << s;
        }
        if (slices > 0) {
            EXPECT_EQ(ends[size_t(slices - 1)], k.count);
            EXPECT_TRUE(callerHadSliceZero);
        }
    }
}

// Jobs of one to eight slices, short and alternating, one after another, now and then after a pause
// long enough for the threads to fall asleep: each ends with every one of its own slices worked once,
// whichever threads were looking for work or asleep when it began, and no thread late from one job
// works a slice of the next.
TEST_F(ColumnSlices, ManyJobsOfEverySizeAllFinish) {
    ColumnSlices_SetThreads(kColumnThreadsMost);
    std::atomic<int64_t> total{0};
    int64_t expected = 0;
    for (int round = 0; round < 4000; ++round) {
        if (round % 97 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const int32_t count = 1 + round % kColumnThreadsMost;
        expected += count;
        std::vector<std::atomic<int>> worked(static_cast<size_t>(count));
        ColumnSlices_Run(count, 1, [&worked, &total, round](int slice, int32_t begin, int32_t end) {
            ASSERT_EQ(end - begin, 1) << "round " << round;
            worked[size_t(slice)] += 1;
            total += end - begin;
        });
        ASSERT_EQ(total.load(), expected) << "round " << round;
        for (int32_t k = 0; k < count; ++k) {
            ASSERT_EQ(worked[size_t(k)].load(), 1) << "round " << round << ", slice " << k;
        }
    }
}

TEST_F(ColumnSlices, AFailureInASliceIsThrownOnTheCaller) {
    for (const int threads : {1, kColumnThreadsMost}) {
        ColumnSlices_SetThreads(threads);
        std::atomic<int> worked{0};
        EXPECT_THROW(ColumnSlices_Run(64, 1,
                                      [&](int slice, int32_t begin, int32_t end) {
                                          worked += end - begin;
                                          if (slice == 1 || threads == 1) {
                                              throw std::runtime_error("stop");
                                          }
                                      }),
                     std::runtime_error)
            << threads << " threads";
        EXPECT_EQ(worked, 64) << "every slice still ran, " << threads << " threads";
        // The pool takes the next job as usual.
        std::atomic<int> after{0};
        ColumnSlices_Run(64, 1, [&](int, int32_t begin, int32_t end) { after += end - begin; });
        EXPECT_EQ(after, 64);
    }
}

}  // namespace
