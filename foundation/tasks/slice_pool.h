// Threads kept for the whole run of the program: starting threads anew for every family of the search
// cost more than the slices they worked. Between jobs they look for the next one for a moment, then
// sleep. The caller works slice 0 of a job, and the other slices are handed out one at a time to
// whichever thread (the caller's among them) takes the next from the job's ticket, without a lock. A
// job wakes one sleeper, and each thread that takes up the job wakes the next while slices are left
// for it: the caller goes on to its own slices after a single wake-up instead of waking every thread in
// turn, and a job of few slices wakes no more threads than it has slices.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class SlicePool {
public:
    SlicePool() = default;
    SlicePool(const SlicePool&) = delete;
    SlicePool& operator=(const SlicePool&) = delete;
    // Stops every thread, whatever it was doing, and waits for each to end.
    ~SlicePool();

    // Calls slice(k) for k in [0, slices), slice 0 on the calling thread, and returns once every slice
    // has ended. One job runs at a time.
    void Run(int slices, const std::function<void(int)>& slice);

    // Asks for wanted threads besides the caller's. The caller makes one; each new thread makes the next
    // before it takes up work, so that no caller waits while the threads are made one after another.
    void StartWorkers(int wanted);

private:
    void StartOneLocked();
    void Finished();
    void TakeSlices();
    void Work();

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
