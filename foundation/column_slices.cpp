#include "foundation/column_slices.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_threads{0};

// How long a thread that ran out of slices, or a caller waiting for its job's last slice, looks for
// what it waits for before it goes to sleep. The search runs dozens of short jobs in a row, with a
// little work of the caller's own between them: a thread still looking takes up the next job at once,
// where waking a sleeper costs about as much as a slice's work.
constexpr auto kLookBeforeSleeping = std::chrono::microseconds(100);

// Looks at ready() until it answers true or the time is up; true when it answered true.
template <typename Ready>
bool LookFor(const Ready& ready) {
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
    for (int round = 0;; ++round) {
        if (ready()) {
            return true;
        }
        if ((round & 63) == 63 && std::chrono::steady_clock::now() >= until) {
            return false;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// Threads kept for the whole run of the program: starting threads anew for every family of the search
// cost more than the slices they worked. Between jobs they look for the next one for a moment, then
// sleep. The caller works slice 0 of a job, and the other slices are handed out one at a time to
// whichever thread (the caller's among them) takes the next from the job's ticket, without a lock. A
// job wakes one sleeper, and each thread that takes up the job wakes the next while slices are left
// for it: the caller goes on to its own slices after a single wake-up instead of waking every thread in
// turn, and a job of few slices wakes no more threads than it has slices.
class SlicePool {
public:
    ~SlicePool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_.store(true, std::memory_order_relaxed);
            ticket_.store(Ticket(Generation(ticket_.load(std::memory_order_relaxed)) + 1, 0, 0),
                          std::memory_order_release);
        }
        wake_.notify_all();
        for (std::thread& t : workers_) {
            t.join();
        }
    }

    void Run(int slices, const std::function<void(int)>& slice) {
        std::lock_guard<std::mutex> one(running_);  // one job at a time
        StartWorkers(slices - 1);
        job_.store(&slice, std::memory_order_relaxed);
        unfinished_.store(slices, std::memory_order_relaxed);
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const uint32_t generation = Generation(ticket_.load(std::memory_order_relaxed)) + 1;
            ticket_.store(Ticket(generation, uint32_t(slices), 1), std::memory_order_release);  // 0 is ours
            wake = sleepers_.load(std::memory_order_relaxed) > 0;
        }
        if (wake) {
            wake_.notify_one();
        }
        slice(0);
        Finished();
        TakeSlices();
        const auto done = [this] { return unfinished_.load(std::memory_order_acquire) == 0; };
        if (!LookFor(done)) {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, done);
        }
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
    // A job's ticket: its generation, its number of slices and the next slice to be taken.
    static uint64_t Ticket(uint32_t generation, uint32_t slices, uint32_t next) {
        return uint64_t{generation} << 32 | uint64_t{slices} << 16 | next;
    }
    static uint32_t Generation(uint64_t ticket) { return uint32_t(ticket >> 32); }
    static int Slices(uint64_t ticket) { return int((ticket >> 16) & 0xFFFF); }
    static int Next(uint64_t ticket) { return int(ticket & 0xFFFF); }

    // Under mutex_: one more thread when there are fewer than wanted and the pool is not stopping.
    void StartOneLocked() {
        starting_ = false;
        if (stopping_.load(std::memory_order_relaxed) || static_cast<int>(workers_.size()) >= wanted_) {
            return;
        }
        try {
            workers_.emplace_back([this] { Work(); });
            starting_ = true;
        } catch (const std::system_error&) {
            // No more threads to be had: those there are (and the caller) work every slice.
        }
    }

    // One slice of the current job is done; the last one tells a caller that sleeps.
    void Finished() {
        if (unfinished_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }

    // Works slices of the current job until none is left. A slice is taken by changing the whole ticket,
    // so it is always the current job's, and a slice taken keeps the job from ending: the job read after
    // taking it is the one the ticket was made for.
    void TakeSlices() {
        uint64_t ticket = ticket_.load(std::memory_order_acquire);
        while (Next(ticket) < Slices(ticket)) {
            if (ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
                (*job_.load(std::memory_order_relaxed))(Next(ticket));
                Finished();
                ticket = ticket_.load(std::memory_order_acquire);
            }
        }
    }

    void Work() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            StartOneLocked();
        }
        uint32_t seen = 0;
        const auto changed = [&] { return Generation(ticket_.load(std::memory_order_acquire)) != seen; };
        for (;;) {
            if (!LookFor(changed)) {
                std::unique_lock<std::mutex> lock(mutex_);
                sleepers_.fetch_add(1, std::memory_order_relaxed);
                wake_.wait(lock, changed);
                sleepers_.fetch_sub(1, std::memory_order_relaxed);
            }
            if (stopping_.load(std::memory_order_acquire)) {
                return;
            }
            const uint64_t ticket = ticket_.load(std::memory_order_acquire);
            seen = Generation(ticket);
            // More slices than this thread is about to take: one more sleeper is woken for them.
            if (Slices(ticket) - Next(ticket) > 1 && sleepers_.load(std::memory_order_relaxed) > 0) {
                wake_.notify_one();
            }
            TakeSlices();
        }
    }

    std::mutex running_;
    std::mutex mutex_;  // guards the sleeping and waking, and the threads
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    std::atomic<uint64_t> ticket_{0};  // published under mutex_, taken from without it
    std::atomic<const std::function<void(int)>*> job_{nullptr};
    std::atomic<int> unfinished_{0};
    std::atomic<int> sleepers_{0};  // changed under mutex_
    std::atomic<bool> stopping_{false};
    int wanted_ = 0;
    bool starting_ = false;  // a thread is made that has not yet made the next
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
    // Asked once: each asking reads the processors' list from the system's files again.
    static const int machine =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kColumnThreadsMost);
    return machine;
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
