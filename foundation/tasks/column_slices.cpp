/*
 * Cuts a column count into near-equal slices and has one shared pool work them while the caller
 * waits. The thread limit is read at each run, so a new setting applies from the next one.
 */
#include "foundation/tasks/column_slices.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "foundation/tasks/slice_pool.h"

namespace {

std::atomic<int> g_threads{0};

SlicePool& Pool() {
    static SlicePool pool;
    return pool;
}

}  // namespace

void ColumnSlices_SetThreads(int threads) {
    g_threads = std::max(0, std::min(threads, kColumnThreadsMost));
}

int ColumnSlices_Threads() {
    const int set = g_threads;
    if (set > 0) {
        return set;
    }
    // Asked once: each asking reads the processors' list from the system's files again.
    static const int machine =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kColumnThreadsMost);
    return machine;
}

void ColumnSlices_StartThreads() {
    // One fewer, because the caller works slices too.
    Pool().StartWorkers(ColumnSlices_Threads() - 1);
}

int ColumnSlices_Run(int32_t count, int32_t leastPerSlice,
                     const std::function<void(int slice, int32_t begin, int32_t end)>& work) {
    if (count <= 0) {
        return 0;
    }
    const int32_t least = std::max<int32_t>(1, leastPerSlice);
    // Count 100 with least 30 gives 3 slices if the limit allows; count 10 gives 0, raised to 1.
    const int slices = static_cast<int>(std::clamp<int64_t>(count / least, 1, ColumnSlices_Threads()));
    // Ten items in 3 slices start at 0, 3 and 6; slice 2 ends at 10.
    const auto begin = [count, slices](int k) { return static_cast<int32_t>(int64_t{count} * k / slices); };
    if (slices == 1) {
        work(0, 0, count);
        return 1;
    }
    // A slice's failure is kept and thrown again here, never let out of the thread that worked it.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(slices));
    // work must not start another multi-slice run: the pool's job lock is held until this one
    // ends.
    Pool().Run(slices, [&](int k) {
        try {
            work(k, begin(k), begin(k + 1));
        } catch (...) {
            failures[static_cast<size_t>(k)] = std::current_exception();
        }
    });
    // The lowest failed slice wins, whichever failed first.
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    return slices;
}
