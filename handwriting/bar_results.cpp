// The table of parser results per stave that stands for the parser's answers, and the wrappers that read
// it.
#include "handwriting/bar_results.h"

#include <map>
#include <mutex>

namespace {

// The four lists are filled by three separate setters, so replacing one kind leaves the others as
// they were.
struct StaveResults {
    std::vector<ParserChord> chords;
    std::vector<ParserRest> rests;
    std::vector<ParserKeySignature> keys;
    std::vector<ParserTuplet> tuplets;
};

// The transcription and the recognition task each read results on their own task; one lock keeps the
// table whole while it is replaced.
struct BarResultsState {
    std::mutex lock;
    // Keyed by stave number. Setters create an entry through operator[], while readers use find,
    // so asking about an unknown stave adds nothing.
    std::map<int32_t, StaveResults> staves;
};
BarResultsState g_results;

// Copies record n out by value. The caller must hold the lock, because records refers into the
// table. On false, out keeps its old contents.
template <typename Record>
bool Fetch(const std::vector<Record>& records, int32_t n, Record* out) {
    // The size is cast to signed so that a negative n is not compared as a huge unsigned value.
    // With 3 records, n = 2 is fetched, while n = 3 and n = -1 are refused.
    if (out == nullptr || n < 0 || n >= static_cast<int32_t>(records.size())) {
        return false;
    }
    *out = records[static_cast<size_t>(n)];
    return true;
}

}  // namespace

void BarResults_CountSymbols(void* ignored, int32_t stave, ParserSymbolCounts* counts) {
    if (counts == nullptr) {
        return;
    }
    *counts = ParserSymbolCounts{};
    std::lock_guard<std::mutex> hold(g_results.lock);
    const auto found = g_results.staves.find(stave);
    if (found != g_results.staves.end()) {
        counts->chords = static_cast<int32_t>(found->second.chords.size());
        counts->rests = static_cast<int32_t>(found->second.rests.size());
        counts->keySignatures = static_cast<int32_t>(found->second.keys.size());
        counts->tuplets = static_cast<int32_t>(found->second.tuplets.size());
    }
}

// The lock is taken afresh on each call, so the table may change after the symbols were counted;
// an n that has since gone out of range gives false.
bool BarResults_GetChord(void* ignored, int32_t stave, int32_t n, ParserChord* chord) {
    std::lock_guard<std::mutex> hold(g_results.lock);
    const auto found = g_results.staves.find(stave);
    return found != g_results.staves.end() && Fetch(found->second.chords, n, chord);
}

bool BarResults_GetRest(void* ignored, int32_t stave, int32_t n, ParserRest* rest) {
    std::lock_guard<std::mutex> hold(g_results.lock);
    const auto found = g_results.staves.find(stave);
    return found != g_results.staves.end() && Fetch(found->second.rests, n, rest);
}

bool BarResults_GetKeySignature(void* ignored, int32_t stave, int32_t n, ParserKeySignature* key) {
    std::lock_guard<std::mutex> hold(g_results.lock);
    const auto found = g_results.staves.find(stave);
    return found != g_results.staves.end() && Fetch(found->second.keys, n, key);
}

bool BarResults_GetTuplet(void* ignored, int32_t stave, int32_t n, ParserTuplet* tuplet) {
    std::lock_guard<std::mutex> hold(g_results.lock);
    const auto found = g_results.staves.find(stave);
    return found != g_results.staves.end() && Fetch(found->second.tuplets, n, tuplet);
}

// Replaces both lists, even with empty ones, but keeps the stave's keys and tuplets. Before
// reusing a stave number for other music, set those too or call BarResults_Clear.
void BarResults_SetStave(int32_t stave, std::vector<ParserChord> chords, std::vector<ParserRest> rests) {
    std::lock_guard<std::mutex> hold(g_results.lock);
    StaveResults& r = g_results.staves[stave];
    r.chords = std::move(chords);
    r.rests = std::move(rests);
}

void BarResults_SetStaveKeys(int32_t stave, std::vector<ParserKeySignature> keys) {
    std::lock_guard<std::mutex> hold(g_results.lock);
    g_results.staves[stave].keys = std::move(keys);
}

// May run before or after BarResults_SetStave, since either creates the entry if needed.
void BarResults_SetTuplets(int32_t stave, std::vector<ParserTuplet> tuplets) {
    std::lock_guard<std::mutex> hold(g_results.lock);
    g_results.staves[stave].tuplets = std::move(tuplets);
}

void BarResults_Clear() {
    std::lock_guard<std::mutex> hold(g_results.lock);
    g_results.staves.clear();
}

bool BarResults_GetClef(void* ignored, int32_t stave, int32_t n, ParserClef* clef) {
    return false;
}

bool BarResults_GetBarline(void* ignored, int32_t stave, int32_t n, ParserBarline* barline) {
    return false;
}

// Answers -1 rather than 0, so every bar, even bar 0, counts as past the end; barline is left
// untouched.
int BarLineOfBar(int32_t bar, ParserBarline* barline) {
    return -1;
}
