#include "foundation/column_slices.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_threads{0};

// Threads kept for the whole run of the program: starting threads anew for every family of the search
// cost more than the slices they worked. They sleep between jobs; the caller works slice 0 of a job, and
// the other slices are handed out one at a time to whichever thread (the caller's among them) asks next.
// A job wakes one sleeper, and each thread that takes up the job wakes the next while slices are left
// for it: the caller goes on to its own slices after a single wake-up instead of waking every thread in
// turn, and a job of few slices wakes no more threads than it has slices.
class SlicePool {
public:
    ~SlicePool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) {
            t.join();
        }
    }

    void Run(int slices, const std::function<void(int)>& slice) {
        std::lock_guard<std::mutex> one(running_);  // one job at a time
        StartWorkers(slices - 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &slice;
            slices_ = slices;
            next_ = 1;  // slice 0 is the caller's own
            unfinished_ = slices;
            generation_ += 1;
        }
        wake_.notify_one();
        slice(0);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --unfinished_;
        }
        TakeSlices();
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return unfinished_ == 0; });
        job_ = nullptr;
    }

    // Asks for wanted threads besides the caller's. The caller makes one; each new thread makes the next
    // before it takes up work, so that no caller waits while the threads are made one after another.
    void StartWorkers(int wanted) {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = std::max(wanted_, wanted);
        if (!starting_) {
            StartOneLocked();
        }
    }

private:
    // Under mutex_: one more thread when there are fewer than wanted and the pool is not stopping.
    void StartOneLocked() {
        starting_ = false;
        if (stopping_ || static_cast<int>(workers_.size()) >= wanted_) {
            return;
        }
        try {
            workers_.emplace_back([this] { Work(); });
            starting_ = true;
        } catch (const std::system_error&) {
            // No more threads to be had: those there are (and the caller) work every slice.
        }
    }

    // Works slices of the current job until none is left.
    void TakeSlices() {
        for (;;) {
            int k = 0;
            const std::function<void(int)>* job = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (job_ == nullptr || next_ >= slices_) {
                    return;
                }
                k = next_++;
                job = job_;
            }
            (*job)(k);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--unfinished_ == 0) {
                done_.notify_all();
            }
        }
    }

    void Work() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            StartOneLocked();
        }
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) {
                    return;
                }
                seen = generation_;
                // More slices than this thread is about to take: one more sleeper is woken for them.
                if (job_ != nullptr && slices_ - next_ > 1) {
                    wake_.notify_one();
                }
            }
            TakeSlices();
        }
    }

    std::mutex running_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    const std::function<void(int)>* job_ = nullptr;
    int slices_ = 0;
    int next_ = 0;
    int unfinished_ = 0;
    uint64_t generation_ = 0;
    int wanted_ = 0;
    bool starting_ = false;  // a thread is made that has not yet made the next
    bool stopping_ = false;
};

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
    const unsigned machine = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(machine), 1, kColumnThreadsMost);
}

void ColumnSlices_StartThreads() {
    Pool().StartWorkers(ColumnSlices_Threads() - 1);
}

int ColumnSlices_Run(int32_t count, int32_t leastPerSlice,
                     const std::function<void(int slice, int32_t begin, int32_t end)>& work) {
    if (count <= 0) {
        return 0;
    }
    const int32_t least = std::max<int32_t>(1, leastPerSlice);
    const int slices = static_cast<int>(std::clamp<int64_t>(count / least, 1, ColumnSlices_Threads()));
    const auto begin = [count, slices](int k) { return static_cast<int32_t>(int64_t{count} * k / slices); };
    if (slices == 1) {
        work(0, 0, count);
        return 1;
    }
    // A slice's failure is kept and thrown again here, never let out of the thread that worked it.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(slices));
    Pool().Run(slices, [&](int k) {
        try {
            work(k, begin(k), begin(k + 1));
        } catch (...) {
            failures[static_cast<size_t>(k)] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    return slices;
}
