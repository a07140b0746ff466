// The heap warm-up: one block, a few threads that take its pieces in order and write a byte of every
// page of each. A page's first write costs the system far more than the write (it is found, cleared and
// mapped), and several threads get through more pages than one. The heap cuts a large block from the
// start of the free block it uses, so the first pieces written are the first to be taken again.
#include "foundation/heap_warm_up.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kWarmUpThreads = 3;
constexpr long kPieceBytes = 64L << 10;

struct WarmUpState {
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::atomic<bool> stop{false};
    std::atomic<long> nextPiece{0};
    volatile unsigned char* block = nullptr;
    long bytes = 0;
    long pageBytes = 4096;
    bool exitRegistered = false;
};

WarmUpState& State() {
    static WarmUpState state;
    return state;
}

void WriteThrough(WarmUpState* state) {
    while (!state->stop.load(std::memory_order_relaxed)) {
        const long from = state->nextPiece.fetch_add(1, std::memory_order_relaxed) * kPieceBytes;
        if (from >= state->bytes) {
            return;
        }
        const long to = std::min(state->bytes, from + kPieceBytes);
        for (long at = from; at < to; at += state->pageBytes) {
            state->block[at] = 0;
        }
    }
}

}  // namespace

void HeapWarmUp_Start(long bytes) {
    WarmUpState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.block != nullptr || bytes <= 0) {
        return;
    }
    if (!state.exitRegistered) {
        // Registered after the state is made, so it runs before the state goes: the thread is joined.
        state.exitRegistered = std::atexit(HeapWarmUp_Finish) == 0;
        if (!state.exitRegistered) {
            return;
        }
    }
    state.block = static_cast<volatile unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (state.block == nullptr) {
        return;
    }
    state.bytes = bytes;
    state.pageBytes = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    state.stop.store(false);
    state.nextPiece.store(0);
    for (int k = 0; k < kWarmUpThreads; ++k) {
        try {
            state.threads.emplace_back(WriteThrough, &state);
        } catch (const std::system_error&) {
            break;  // the threads made so far do the work
        }
    }
}

void HeapWarmUp_Finish() {
    WarmUpState& state = State();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.block == nullptr) {
        return;
    }
    state.stop.store(true);
    for (std::thread& thread : state.threads) {
        thread.join();
    }
    state.threads.clear();
    std::free(const_cast<unsigned char*>(state.block));
    state.block = nullptr;
}
