// The one recognition state shared by the recognition task, the main thread, the stages and the engine's
// fatal path. The fields that both threads touch while a page is read are atomics; the rest belong to
// whichever thread holds the page at the time.
#pragma once

#include <atomic>
#include <cstdint>

struct RecogStateRecord {
    RecogStateRecord() = default;
    RecogStateRecord(const RecogStateRecord& other) { *this = other; }
    // Resets or copies the whole state (tests, and the start of a run); not while a task runs.
    RecogStateRecord& operator=(const RecogStateRecord& other) {
        currentPage = other.currentPage.load();
        running = other.running.load();
        findingStaves = other.findingStaves.load();
        stopRequested = other.stopRequested.load();
        pageHasResults = other.pageHasResults.load();
        useParser = other.useParser;
        pageIsHandwritten = other.pageIsHandwritten;
        inkTranscription = other.inkTranscription;
        buildingFromInk = other.buildingFromInk;
        progressTotal = other.progressTotal.load();
        progressDone = other.progressDone.load();
        insertPosition = other.insertPosition;
        suppressProgress = other.suppressProgress.load();
        return *this;
    }

    std::atomic<int32_t> currentPage{-1};  // page store index of the page being read
    std::atomic<bool> running{false};      // a recognition task exists
    std::atomic<bool> findingStaves{false};
    std::atomic<bool> stopRequested{false};  // the page is to be given up
    std::atomic<bool> pageHasResults{false};
    bool useParser = false;
    // The handwritten flag of the page that the recognition task started last.
    uint8_t pageIsHandwritten = 0;
    bool inkTranscription = false;
    bool buildingFromInk = false;
    std::atomic<int32_t> progressTotal{1};
    std::atomic<int32_t> progressDone{0};
    int32_t insertPosition = 1;
    // Set while the batch open path stores many files: no progress events then.
    std::atomic<bool> suppressProgress{false};
};

extern RecogStateRecord RecogState;
