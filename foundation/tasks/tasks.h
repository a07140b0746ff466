// Recursive locks with a time-out, worker tasks with a 1 MiB stack and an optional start semaphore,
// and the main-task test on which every alert, window and progress routine relies.
#pragma once

#include <cstdint>

constexpr int kWaitForever = 0x7FFFFFFF;
constexpr int kWaitTimedOut = 258;
constexpr int kTaskStackSize = 1048576;

int NewMutex(void** slot);
void DeleteMutex(void** slot);
// 0 when taken, 258 when timeoutMs (on the process clock) passed first; 0x7FFFFFFF waits for ever, 0 or
// less tries once.
int LockMutex(void** slot, int timeoutMs);
int UnlockMutex(void** slot);

void Task_SleepMs(int ms);

typedef void* (*TaskEntry)(void* parameter);

struct WorkerTask {
    void* task = nullptr;        // the platform task, null until the task exists
    void** semaphore = nullptr;  // the start semaphore's slot, null when the task has none
};

// Starts entry(parameter) on a thread with a 1 MiB stack; with a semaphore slot that is empty, makes the
// start semaphore (at most 1, initially 0) in it, and signals it at once unless deferStart. The weight is
// not used. Answers 0, or the platform's error when no thread was started (task->task then stays null).
int Task_Start(WorkerTask* task, TaskEntry entry, void* parameter, void** semaphoreSlot, bool deferStart,
               int weight);
void Task_Release(WorkerTask* task);
int Task_SetWeight(WorkerTask* task, int weight);
// Waits on a start semaphore: 0 when signalled, 258 on time-out (0x7FFFFFFF waits for ever).
int Task_WaitSemaphore(void* semaphore, int timeoutMs);
void Task_DeleteSemaphore(WorkerTask* task);
// Does nothing: a thread cannot be ended from outside without leaving its locks and memory in an unknown
// state. A worker ends by returning from its entry when its stop flag tells it to.
void Task_Terminate(WorkerTask* task);
// Waits until the task's entry has returned and releases the platform task; the record can then go.
void Task_Join(WorkerTask* task);

bool IsMainTask();
int CpuCount();
int MemorySize();
