#include "foundation/tasks/slice_pool.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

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

// A job's ticket: its generation, its number of slices and the next slice to be taken.
uint64_t Ticket(uint32_t generation, uint32_t slices, uint32_t next) {
    return uint64_t{generation} << 32 | uint64_t{slices} << 16 | next;
}
uint32_t Generation(uint64_t ticket) {
    return uint32_t(ticket >> 32);
}
int Slices(uint64_t ticket) {
    return int((ticket >> 16) & 0xFFFF);
}
int Next(uint64_t ticket) {
    return int(ticket & 0xFFFF);
}

}  // namespace

SlicePool::~SlicePool() {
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

void SlicePool::Run(int slices, const std::function<void(int)>& slice) {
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

void SlicePool::StartWorkers(int wanted) {
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = std::max(wanted_, wanted);
    if (!starting_) {
        StartOneLocked();
    }
}

// Under mutex_: one more thread when there are fewer than wanted and the pool is not stopping.
void SlicePool::StartOneLocked() {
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
void SlicePool::Finished() {
    if (unfinished_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
    }
}

// Works slices of the current job until none is left. A slice is taken by changing the whole ticket,
// so it is always the current job's, and a slice taken keeps the job from ending: the job read after
// taking it is the one the ticket was made for.
void SlicePool::TakeSlices() {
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

void SlicePool::Work() {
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
        // The ticket is read before the pool's stopping is looked at: the pool's end is a ticket of its
        // own, so a thread that reads it sees the stopping too. Looked at first, a thread that saw no
        // stopping yet could take the end's ticket for a job and wait for the next one for ever.
        const uint64_t ticket = ticket_.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_acquire)) {
            return;
        }
        seen = Generation(ticket);
        // More slices than this thread is about to take: one more sleeper is woken for them.
        if (Slices(ticket) - Next(ticket) > 1 && sleepers_.load(std::memory_order_relaxed) > 0) {
            wake_.notify_one();
        }
        TakeSlices();
    }
}
