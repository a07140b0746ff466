// The rhythm correction of one stave's bar: the search for the cheapest set of small edits (a tuplet, a dot
// more or less, a value step, dropping a doubtful event, timing a grace chord) after which the voices fill
// the bar.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "assembly/rhythm/tuplet_candidates.h"
#include "assembly/rhythm/voice_times.h"

constexpr int32_t kSearchCallLimit = 4096;
constexpr int kSearchDepthLimit = 8;

// The state of one search. Each entry makes its own, so two bars may be corrected at once; the work tables
// (one per depth) are made once per search, on the heap.
struct RhythmSearch {
    int32_t barLength = -1;
    BarMetre metre;
    int32_t calls = 0;
    bool tablature = false;  // a tablature stave's bar has one voice
    bool noDrop = false;
    std::unique_ptr<CandidateTable> best = std::make_unique<CandidateTable>();
    int32_t bestCounts[kCandidateRows] = {};
    int bestRows = 0;
    int32_t bestTimes[kVoiceCount] = {};
    int32_t bestCost = 0;
    int32_t bestScore = 0;
    int32_t bestSpacing = 0;  // SpacingContradictions of the best table
    std::vector<CandidateTable> work = std::vector<CandidateTable>(kSearchDepthLimit + 2);
    std::vector<std::vector<int32_t>> workCounts =
        std::vector<std::vector<int32_t>>(kSearchDepthLimit + 2, std::vector<int32_t>(kCandidateRows));
};

// Sets up the search for a bar of the given time signature (-1: none) starting from the assigned table.
void StartRhythmSearch(RhythmSearch& search, const CandidateTable& table, const int32_t counts[], int rows,
                       int32_t numerator, int32_t denominatorCode);

// One node of the search; false when refused by the call or depth limit.
bool SearchCombinations(RhythmSearch& search, const CandidateTable& table, const int32_t counts[], int rows,
                        int32_t cost, int32_t drops, int firstRow, int firstEntry, int depth);

// The value a chord's beam neighbours suggest; also marks a quarter joined or beamed to its neighbours.
bool BeamValueStep(CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                   int32_t* value, int32_t* cost);
bool ShorterValueCandidate(const CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                           const BarMetre& metre, int32_t* value, int32_t* cost);
bool DotCandidate(const CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                  const BarMetre& metre, int32_t* cost);
bool StrayChord(const CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                int32_t* cost);
bool VoiceHasChordInRow(const CandidateTable& table, const int32_t counts[], int row, int entry);

// Marks a beamed chord joined when the first chord after it is an unjoined beamed chord of its stem side.
void JoinBeamStarts(CandidateTable& table, const int32_t counts[], int rows);

// Gives every event a voice (stem sides, beams, positions); rows may be split, so rows is in and out.
void ResolveVoices(CandidateTable& table, int32_t counts[], int* rows, int32_t numerator,
                   int32_t denominatorCode, bool tablature);
// The same for a bar that needs one voice (CountBarVoices 1, or a tablature stave), whose events all take
// that voice even while the bar's timing is wrong; ResolveVoices keeps the stages' voices then. True when
// this gives other voices than ResolveVoices would; false, with the table untouched, for a bar of more
// voices. Split rows make rows in and out, as there.
bool ResolveAsOneVoice(CandidateTable& table, int32_t counts[], int* rows, int32_t numerator,
                       int32_t denominatorCode, bool tablature);
// An untimed chord takes the voice of the nearest timed chord of the first following row that holds one.
void AssignUntimedChords(CandidateTable& table, const int32_t counts[], int rows);

// The search on a table filled by the caller: the voices' best end times and score; the table is left as
// the voice assignment made it.
bool BestCombinationForBar(CandidateTable& table, int32_t counts[], int* rows, int32_t numerator,
                           int32_t denominatorCode, int32_t times[kVoiceCount], int32_t* score,
                           bool tablature, bool noDrop);
