// Recursive locks with a polled time-out, worker tasks on threads with a 1 MiB stack, their start
// semaphores, the main-task test and two machine facts. A lock lives in a pointer slot owned by the
// module that uses it and is made on first use; a worker task's record is filled by Task_Start.
#include "foundation/tasks/tasks.h"

#include <errno.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "platform/clock/process_clock.h"

namespace {

constexpr int kLockPollMs = 10;

// A counting semaphore that never counts above 1: signalling a signalled semaphore changes nothing.
struct StartSemaphore {
    pthread_mutex_t lock;
    pthread_cond_t signalled;
    int count = 0;
};

struct TasksState {
    pthread_t mainThread;
    // Recorded beside the physical count; nothing in the program asks for it.
    int logicalCpuCount = 1;
};

// Made on first use so that a static initialiser elsewhere that asks IsMainTask already finds it; the
// global below makes that first use happen during static initialisation, on the thread that started
// the program, before any other task can exist.
TasksState& State() {
    static TasksState state{pthread_self()};
    return state;
}

[[maybe_unused]] TasksState& g_mainTaskRecorded = State();

int64_t ElapsedMs(int64_t startMicroseconds) {
    return (Clock_Microseconds() - startMicroseconds) / 1000;
}

timespec DeadlineAfter(int ms) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    return deadline;
}

StartSemaphore* NewStartSemaphore() {
    auto* semaphore = new StartSemaphore;
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Waits run against the monotonic clock so that a change of the calendar time cannot stretch them.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&semaphore->signalled, &attributes);
    pthread_condattr_destroy(&attributes);
    pthread_mutex_init(&semaphore->lock, nullptr);
    return semaphore;
}

void SignalStartSemaphore(StartSemaphore* semaphore) {
    pthread_mutex_lock(&semaphore->lock);
    semaphore->count = 1;
    pthread_cond_signal(&semaphore->signalled);
    pthread_mutex_unlock(&semaphore->lock);
}

void DeleteStartSemaphore(StartSemaphore* semaphore) {
    pthread_cond_destroy(&semaphore->signalled);
    pthread_mutex_destroy(&semaphore->lock);
    delete semaphore;
}

// Physical cores are the distinct (package, core) pairs that /proc/cpuinfo lists; 0 when it names none.
int PhysicalCoresFromCpuInfo() {
    std::ifstream cpuInfo("/proc/cpuinfo");
    std::set<std::pair<std::string, std::string>> cores;
    std::string line;
    std::string package;
    std::string core;
    auto valueOf = [](const std::string& text) {
        const size_t colon = text.find(':');
        if (colon == std::string::npos) {
            return std::string();
        }
        const size_t start = text.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : text.substr(start);
    };
    while (std::getline(cpuInfo, line)) {
        if (line.rfind("physical id", 0) == 0) {
            package = valueOf(line);
        } else if (line.rfind("core id", 0) == 0) {
            core = valueOf(line);
        } else if (line.empty()) {
            if (!core.empty()) {
                cores.emplace(package, core);
            }
            package.clear();
            core.clear();
        }
    }
    if (!core.empty()) {
        cores.emplace(package, core);
    }
    return static_cast<int>(cores.size());
}

}  // namespace

// A slot that already holds a lock keeps it: replacing it would strand every task that holds or waits
// for the old one.
int NewMutex(void** slot) {
    if (*slot != nullptr) {
        return 0;
    }
    auto* mutex = new pthread_mutex_t;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    const int status = pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (status != 0) {
        // An uninitialised mutex must never be locked; the slot stays empty and the next take tries again.
        delete mutex;
        return status;
    }
    *slot = mutex;
    return 0;
}

void DeleteMutex(void** slot) {
    auto* mutex = static_cast<pthread_mutex_t*>(*slot);
    if (mutex == nullptr) {
        return;
    }
    pthread_mutex_destroy(mutex);
    delete mutex;
    *slot = nullptr;
}

// The time-out is measured on the process clock, so a test that installs a clock of its own which
// does not advance must not take a held lock with a finite time-out.
int LockMutex(void** slot, int timeoutMs) {
    if (*slot == nullptr) {
        const int status = NewMutex(slot);
        if (status != 0) {
            return status;
        }
    }
    auto* mutex = static_cast<pthread_mutex_t*>(*slot);
    if (timeoutMs == kWaitForever) {
        return pthread_mutex_lock(mutex);
    }
    const int64_t start = Clock_Microseconds();
    int status = pthread_mutex_trylock(mutex);
    while (status == EBUSY) {
        if (ElapsedMs(start) >= timeoutMs) {
            return kWaitTimedOut;
        }
        Task_SleepMs(kLockPollMs);
        status = pthread_mutex_trylock(mutex);
    }
    return status;
}

int UnlockMutex(void** slot) {
    auto* mutex = static_cast<pthread_mutex_t*>(*slot);
    if (mutex == nullptr) {
        return 0;
    }
    return pthread_mutex_unlock(mutex);
}

void Task_SleepMs(int ms) {
    if (ms <= 0) {
        return;
    }
    const timespec deadline = DeadlineAfter(ms);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

// The platform's termination queue becomes the thread's joinable end: Task_Join waits for it.
int Task_Start(WorkerTask* task, TaskEntry entry, void* parameter, void** semaphoreSlot, bool deferStart,
               int weight) {
    task->task = nullptr;
    task->semaphore = semaphoreSlot;
    if (semaphoreSlot != nullptr && *semaphoreSlot == nullptr) {
        *semaphoreSlot = NewStartSemaphore();
    }

    pthread_attr_t attributes;
    int status = pthread_attr_init(&attributes);
    if (status != 0) {
        return status;
    }
    status = pthread_attr_setstacksize(&attributes, kTaskStackSize);
    if (status == 0) {
        auto* thread = new pthread_t;
        status = pthread_create(thread, &attributes, entry, parameter);
        if (status == 0) {
            task->task = thread;
        } else {
            delete thread;
        }
    }
    pthread_attr_destroy(&attributes);

    Task_SetWeight(task, weight);
    if (!deferStart) {
        Task_Release(task);
    }
    return status;
}

void Task_Release(WorkerTask* task) {
    if (task->task == nullptr || task->semaphore == nullptr || *task->semaphore == nullptr) {
        return;
    }
    SignalStartSemaphore(static_cast<StartSemaphore*>(*task->semaphore));
}

// Threads here have no weights; the scheduler shares the processors on its own.
int Task_SetWeight(WorkerTask* task, int weight) {
    return 0;
}

int Task_WaitSemaphore(void* semaphore, int timeoutMs) {
    auto* start = static_cast<StartSemaphore*>(semaphore);
    if (start == nullptr) {
        return kWaitTimedOut;
    }
    const timespec deadline = DeadlineAfter(timeoutMs > 0 ? timeoutMs : 0);
    int result = 0;
    pthread_mutex_lock(&start->lock);
    while (start->count == 0) {
        if (timeoutMs == kWaitForever) {
            pthread_cond_wait(&start->signalled, &start->lock);
        } else if (pthread_cond_timedwait(&start->signalled, &start->lock, &deadline) == ETIMEDOUT) {
            break;
        }
    }
    if (start->count > 0) {
        start->count = 0;
    } else {
        result = kWaitTimedOut;
    }
    pthread_mutex_unlock(&start->lock);
    return result;
}

void Task_DeleteSemaphore(WorkerTask* task) {
    if (task->semaphore == nullptr) {
        return;
    }
    if (*task->semaphore != nullptr) {
        DeleteStartSemaphore(static_cast<StartSemaphore*>(*task->semaphore));
        *task->semaphore = nullptr;
    }
    task->semaphore = nullptr;
}

// A thread cannot be ended from outside without leaving its locks and memory in an unknown state, so
// this asks nothing of the thread: a task ends by returning from its entry (its stop flag tells it to).
void Task_Terminate(WorkerTask* task) {}

void Task_Join(WorkerTask* task) {
    auto* thread = static_cast<pthread_t*>(task->task);
    if (thread == nullptr) {
        return;
    }
    pthread_join(*thread, nullptr);
    delete thread;
    task->task = nullptr;
}

bool IsMainTask() {
    return pthread_equal(pthread_self(), State().mainThread) != 0;
}

int CpuCount() {
    const long logical = sysconf(_SC_NPROCESSORS_ONLN);
    State().logicalCpuCount = logical > 0 ? static_cast<int>(logical) : 1;
    const int physical = PhysicalCoresFromCpuInfo();
    return physical > 0 ? physical : 1;
}

int MemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    const uint64_t bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    return static_cast<int>(bytes / 1048576);
}
