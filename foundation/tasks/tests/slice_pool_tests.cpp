// The pool's threads end whenever it is ended: right after a job, while its threads are still waking for
// that job or still being made.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "foundation/tasks/slice_pool.h"

namespace {

constexpr int kRounds = 10000;

TEST(SlicePool, EndsRightAfterAJobWhateverItsThreadsAreDoing) {
    // Each round runs a few short jobs on a new pool and ends it at once. The rounds run on a thread of
    // their own, so that a pool that never ends fails the test instead of holding up the run: that
    // thread is left behind, and the process ends without it.
    auto rounds = std::make_shared<std::atomic<int>>(0);
    auto wrong = std::make_shared<std::atomic<int>>(0);
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> end = ended->get_future();
    std::thread([rounds, wrong, ended] {
        for (int round = 0; round < kRounds; ++round) {
            SlicePool pool;
            std::atomic<int> worked{0};
            const int jobs = 1 + round % 3;
            const int slices = 2 + round % 7;
            for (int job = 0; job < jobs; ++job) {
                // Slices long enough that the pool's threads are made and take some of them.
                pool.Run(slices, [&](int) {
                    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
                    while (std::chrono::steady_clock::now() < until) {
                    }
                    worked.fetch_add(1, std::memory_order_relaxed);
                });
            }
            if (worked.load() != jobs * slices) {
                wrong->fetch_add(1);
            }
            rounds->fetch_add(1);
        }
        ended->set_value();
    }).detach();
    ASSERT_EQ(end.wait_for(std::chrono::seconds(120)), std::future_status::ready)
        << "a pool did not end after " << rounds->load() << " rounds";
    EXPECT_EQ(wrong->load(), 0);
}

}  // namespace
