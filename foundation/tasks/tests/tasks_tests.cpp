// Locks with a time-out, worker tasks (their stack, start semaphore and end) and the main-task test.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "foundation/tasks/tasks.h"
#include "platform/clock/process_clock.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Reads the steady clock, not the process clock that a test may replace. The cast drops fractions,
// so 29.9 ms counts as 29 and fails a check for at least 30.
int64_t MillisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// Holds a lock on another thread until told to let it go.
class LockHolder {
public:
    // Returns only once the new thread owns the lock, so a test can rely on finding it taken. The
    // same thread takes and releases it, because a recursive lock belongs to the thread that
    // locked it.
    explicit LockHolder(void** slot) : slot_(slot) {
        std::promise<void> taken;
        auto takenFuture = taken.get_future();
        thread_ = std::thread([this, &taken] {
            EXPECT_EQ(LockMutex(slot_, kWaitForever), 0);
            taken.set_value();
            std::unique_lock<std::mutex> guard(mutex_);
            // The condition is tested before sleeping, so a Release that comes before this wait is
            // not missed.
            changed_.wait(guard, [this] { return release_; });
            // The unlock comes before released_ is set, so whoever sees the flag finds the lock
            // already free.
            EXPECT_EQ(UnlockMutex(slot_), 0);
            released_ = true;
            changed_.notify_all();
        });
        takenFuture.wait();
    }
    // The releaser is joined first because it still uses this object's members. Calling Release a
    // second time does no harm: released_ is already true and the wait ends at once.
    ~LockHolder() {
        if (releaser_.joinable()) {
            releaser_.join();
        }
        Release();
        thread_.join();
    }
    // Call at most once per holder: assigning to a std::thread that is still joinable ends the
    // process.
    void ReleaseAfter(int ms) {
        releaser_ = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            Release();
        });
    }
    // Asks for the release and waits until the lock is free.
    void Release() {
        std::unique_lock<std::mutex> guard(mutex_);
        release_ = true;
        changed_.notify_all();
        // Waiting gives up mutex_, which the holder thread needs in order to wake, unlock and
        // report back.
        changed_.wait(guard, [this] { return released_; });
    }

private:
    void** slot_;
    std::thread thread_;
    std::thread releaser_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool release_ = false;
    bool released_ = false;
};

// Takes the test's clock source away at the end of the scope, since that source refers to locals
// of the test and must not be read after they are gone.
class ClockGuard {
public:
    ~ClockGuard() { Clock_SetSource({}); }
};

TEST(Locks, EmptySlotIsCreatedAndLocksAreRecursive) {
    void* slot = nullptr;
    // Unlocking an empty slot succeeds and, unlike locking, does not create a lock in it.
    EXPECT_EQ(UnlockMutex(&slot), 0);
    EXPECT_EQ(slot, nullptr);

    EXPECT_EQ(LockMutex(&slot, 0), 0);
    ASSERT_NE(slot, nullptr);
    // The same thread takes the lock three times in all, so it needs three releases below.
    EXPECT_EQ(LockMutex(&slot, 0), 0);
    EXPECT_EQ(LockMutex(&slot, kWaitForever), 0);
    EXPECT_EQ(UnlockMutex(&slot), 0);
    EXPECT_EQ(UnlockMutex(&slot), 0);
    EXPECT_EQ(UnlockMutex(&slot), 0);
    // Every take undone: a release too many is the platform's error, not a silent success.
    EXPECT_NE(UnlockMutex(&slot), 0);

    DeleteMutex(&slot);
    EXPECT_EQ(slot, nullptr);
    DeleteMutex(&slot);
}

TEST(Locks, NewMutexKeepsALockAlreadyInTheSlot) {
    void* slot = nullptr;
    ASSERT_EQ(NewMutex(&slot), 0);
    void* const first = slot;
    // Replacing the lock here would strand a task that already holds the first one.
    EXPECT_EQ(NewMutex(&slot), 0);
    EXPECT_EQ(slot, first);
    DeleteMutex(&slot);
}

TEST(Locks, ZeroOrNegativeTimeOutTriesOnceAgainstAnotherTask) {
    void* slot = nullptr;
    {
        // The holder must be another thread, as this one would simply take the recursive lock
        // again. Its block ends before the slot is reused and deleted, so the lock is free by
        // then.
        LockHolder holder(&slot);
        for (int timeout : {0, -1, -1000}) {
            const auto start = SteadyClock::now();
            EXPECT_EQ(LockMutex(&slot, timeout), kWaitTimedOut) << timeout;
            // One try does not poll: well under the first 10 ms sleep would be expected, but a loaded
            // machine may stall us, so only a clearly wrong wait fails.
            EXPECT_LT(MillisecondsSince(start), 1000) << timeout;
        }
    }
    EXPECT_EQ(LockMutex(&slot, 0), 0);
    EXPECT_EQ(UnlockMutex(&slot), 0);
    DeleteMutex(&slot);
}

TEST(Locks, TimesOutAgainstALockHeldLonger) {
    void* slot = nullptr;
    {
        LockHolder holder(&slot);
        // The lock stays held for about 100 ms, well past the 30 ms time-out. The destructor waits
        // for this release before the slot is deleted.
        holder.ReleaseAfter(100);
        const auto start = SteadyClock::now();
        EXPECT_EQ(LockMutex(&slot, 30), kWaitTimedOut);
        EXPECT_GE(MillisecondsSince(start), 30);
    }
    DeleteMutex(&slot);
}

// The lock is let go 15 ms into a 30 ms wait. The process clock is replaced by one that moves 5 ms at
// each reading and frees the lock when it reaches 15 ms, so the outcome does not hang on the scheduler.
TEST(Locks, TakesALockReleasedWithinTheTimeOut) {
    void* slot = nullptr;
    {
        LockHolder holder(&slot);
        ClockGuard restore;
        int64_t now = 0;
        bool released = false;
        // Readings go 5,000, 10,000, 15,000 microseconds; the third frees the lock. Release
        // returns only when the lock is free, so the next try can take it.
        Clock_SetSource([&] {
            now += 5000;
            if (now >= 15000 && !released) {
                holder.Release();
                released = true;
            }
            return now;
        });
        EXPECT_EQ(LockMutex(&slot, 30), 0);
        EXPECT_TRUE(released);
        // A 30 ms wait counted from the first reading, 5,000, ends at 35,000, so the lock must be
        // taken before that.
        EXPECT_LT(now, 30000 + 5000);
        Clock_SetSource({});
        EXPECT_EQ(UnlockMutex(&slot), 0);
    }
    DeleteMutex(&slot);
}

TEST(Locks, ForeverWaitsUntilTheHolderLetsGo) {
    void* slot = nullptr;
    {
        LockHolder holder(&slot);
        holder.ReleaseAfter(20);
        EXPECT_EQ(LockMutex(&slot, kWaitForever), 0);
        EXPECT_EQ(UnlockMutex(&slot), 0);
    }
    DeleteMutex(&slot);
}

TEST(Tasks, SleepLastsAtLeastItsTime) {
    const auto start = SteadyClock::now();
    Task_SleepMs(20);
    EXPECT_GE(MillisecondsSince(start), 20);
    // Zero and negative times only have to return.
    Task_SleepMs(0);
    Task_SleepMs(-5);
}

// Both defaults are wrong answers, so a probe that never ran fails the test.
struct StackProbe {
    size_t stackSize = 0;
    bool onMainTask = true;
};

void* ProbeStack(void* parameter) {
    auto* probe = static_cast<StackProbe*>(parameter);
    pthread_attr_t attributes;
    // Asks for the attributes of the running thread itself, so the size is what the thread really
    // got. The attributes are destroyed only when the call filled them in.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &probe->stackSize);
        pthread_attr_destroy(&attributes);
    }
    probe->onMainTask = IsMainTask();
    return nullptr;
}

TEST(Tasks, WorkerHasAOneMebibyteStackAndIsNotTheMainTask) {
    EXPECT_TRUE(IsMainTask());
    StackProbe probe;
    WorkerTask task;
    ASSERT_EQ(Task_Start(&task, ProbeStack, &probe, nullptr, false, 100), 0);
    ASSERT_NE(task.task, nullptr);
    EXPECT_EQ(task.semaphore, nullptr);
    // The probe lives on this stack and the worker writes to it, so its fields may be read only
    // after the join.
    Task_Join(&task);
    EXPECT_EQ(task.task, nullptr);
    EXPECT_EQ(probe.stackSize, static_cast<size_t>(kTaskStackSize));
    EXPECT_FALSE(probe.onMainTask);

    // Threads that this module did not start are not the main task either.
    bool otherThreadIsMain = true;
    std::thread([&] { otherThreadIsMain = IsMainTask(); }).join();
    EXPECT_FALSE(otherThreadIsMain);
}

struct GatedWork {
    // Points at the slot and not at the semaphore, which does not exist until Task_Start makes it.
    void** semaphoreSlot = nullptr;
    std::atomic<bool> waiting{false};
    std::atomic<bool> passed{false};
};

void* WaitForStart(void* parameter) {
    auto* work = static_cast<GatedWork*>(parameter);
    work->waiting = true;
    if (Task_WaitSemaphore(*work->semaphoreSlot, kWaitForever) == 0) {
        work->passed = true;
    }
    return nullptr;
}

TEST(Tasks, DeferredStartWaitsForRelease) {
    void* semaphore = nullptr;
    GatedWork work;
    work.semaphoreSlot = &semaphore;
    WorkerTask task;
    ASSERT_EQ(Task_Start(&task, WaitForStart, &work, &semaphore, true, 100), 0);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(task.semaphore, &semaphore);
    // Without this, passed could be false below merely because the thread had not begun.
    while (!work.waiting) {
        Task_SleepMs(1);
    }
    Task_SleepMs(30);
    EXPECT_FALSE(work.passed);

    Task_Release(&task);
    Task_Join(&task);
    EXPECT_TRUE(work.passed);

    // Only after the join, when the worker can no longer be waiting on the semaphore. This empties
    // both the slot and the record's pointer to it.
    Task_DeleteSemaphore(&task);
    EXPECT_EQ(semaphore, nullptr);
    EXPECT_EQ(task.semaphore, nullptr);
}

void* DoNothing(void*) {
    return nullptr;
}

TEST(Tasks, ImmediateStartLeavesTheSemaphoreSignalledOnce) {
    void* semaphore = nullptr;
    WorkerTask task;
    ASSERT_EQ(Task_Start(&task, DoNothing, nullptr, &semaphore, false, 100), 0);
    Task_Join(&task);
    ASSERT_NE(semaphore, nullptr);
    // DoNothing never waits on the semaphore, so the signal from the start is still there: the
    // first try takes it and the second finds none.
    EXPECT_EQ(Task_WaitSemaphore(semaphore, 0), 0);
    EXPECT_EQ(Task_WaitSemaphore(semaphore, 0), kWaitTimedOut);

    // The count never goes above 1.
    void* existing = semaphore;
    WorkerTask again;
    ASSERT_EQ(Task_Start(&again, DoNothing, nullptr, &semaphore, false, 100), 0);
    EXPECT_EQ(semaphore, existing);  // an existing semaphore is reused
    // The start has already signalled once and this signals again, yet just one wait succeeds
    // afterwards.
    Task_Release(&again);
    Task_Join(&again);
    EXPECT_EQ(Task_WaitSemaphore(semaphore, 0), 0);
    const auto start = SteadyClock::now();
    EXPECT_EQ(Task_WaitSemaphore(semaphore, 20), kWaitTimedOut);
    EXPECT_GE(MillisecondsSince(start), 20);

    // Both records point at the same slot, so this call deletes the semaphore for both.
    Task_DeleteSemaphore(&task);
    EXPECT_EQ(semaphore, nullptr);
    Task_DeleteSemaphore(&again);  // its slot is already empty
    EXPECT_EQ(again.semaphore, nullptr);
}

TEST(Tasks, RoutinesOnATaskThatDoesNotExistDoNothing) {
    void* semaphore = nullptr;
    WorkerTask task;
    // The record has a slot, but the slot is empty and there is no task, so each routine meets
    // null at one step or another.
    task.semaphore = &semaphore;
    Task_Release(&task);
    Task_Terminate(&task);
    Task_Join(&task);
    EXPECT_EQ(Task_SetWeight(&task, 50), 0);
    Task_DeleteSemaphore(&task);
    EXPECT_EQ(task.semaphore, nullptr);
    EXPECT_EQ(Task_WaitSemaphore(nullptr, 0), kWaitTimedOut);
}

TEST(Tasks, MachineFacts) {
    const int cpus = CpuCount();
    EXPECT_GE(cpus, 1);
    // hardware_concurrency may answer 0 when the number is unknown; the limit is then 1.
    EXPECT_LE(cpus, std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    EXPECT_GT(MemorySize(), 0);
}

}  // namespace
