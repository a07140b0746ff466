// Voice alignment inside a bar. The voice-in-use flags remember which voices sounded at the last event, so
// a voice that enters later starts where the voices in use stand rather than at its own stale time.
#include "assembly/rhythm/voice_times.h"

#include <cstdlib>

#include "shell/reading_settings.h"

namespace {

using namespace candidate_rows;

struct VoiceTimesState {
    bool inUse[kVoiceCount] = {};
};
thread_local VoiceTimesState g_voices;

}  // namespace

int32_t AlignVoiceTimes(int32_t positions[kVoiceCount], const int32_t noteLengths[kVoiceCount],
                        const int32_t restLengths[kVoiceCount], int32_t adjust[kVoiceCount]) {
    int32_t* P = positions;
    const int32_t* N = noteLengths;
    const int32_t* R = restLengths;
    bool allAtStart = true;
    for (int v = 0; v < kVoiceCount; ++v) {
        allAtStart = allAtStart && P[v] <= 0;
    }
    if (allAtStart) {
        for (bool& flag : g_voices.inUse) {
            flag = false;
        }
    }
    int32_t result = 0;
    if (N[0] > 0 && g_voices.inUse[0]) {
        result = P[0] < 0 ? 0 : P[0];
    }
    for (int v = 1; v < kVoiceCount; ++v) {
        if (N[v] > 0 && g_voices.inUse[v] && P[v] >= result) {
            result = P[v];
        }
    }
    if (result == 0) {
        result = P[0] < 0 ? 0 : P[0];
        for (int v = 1; v < kVoiceCount; ++v) {
            if (P[v] > result) {
                result = P[v];
            }
        }
    }
    for (int v = 0; v < kVoiceCount; ++v) {
        bool otherInUse = false;
        for (int o = 0; o < kVoiceCount; ++o) {
            otherInUse = otherInUse || (o != v && g_voices.inUse[o]);
        }
        if ((N[v] != 0 || R[v] != 0) && !g_voices.inUse[v] && otherInUse) {
            P[v] = result;
            if (adjust != nullptr && adjust[v] < 0) {
                adjust[v] = 0;
            }
        }
    }
    bool marked[kVoiceCount] = {};
    for (int v = 0; v < kVoiceCount; ++v) {
        if (N[v] > 0 || R[v] > 0) {
            g_voices.inUse[v] = true;
            continue;
        }
        g_voices.inUse[v] = false;
        for (int o = 0; o < kVoiceCount; ++o) {
            if (o != v && g_voices.inUse[o] && P[o] < P[v]) {
                marked[v] = true;
            }
        }
    }
    for (int v = 0; v < kVoiceCount; ++v) {
        if (marked[v]) {
            g_voices.inUse[v] = true;
        }
    }
    return result;
}

void RaiseVoicePositions(int32_t times[kVoiceCount], int32_t barLength) {
    int32_t highest = times[0];
    for (int v = 1; v < kVoiceCount; ++v) {
        highest = times[v] > highest ? times[v] : highest;
    }
    if (highest > barLength) {
        return;
    }
    int full = -1;
    if (times[0] == barLength) {
        full = 0;
    } else if (times[1] == barLength) {
        full = 1;
    }
    if (full < 0) {
        return;
    }
    for (int v = 0; v < kVoiceCount; ++v) {
        if (v != full && times[v] > 0) {
            times[v] = barLength;
        }
    }
}

void VoiceTimes_Flags(bool flags[kVoiceCount]) {
    for (int v = 0; v < kVoiceCount; ++v) {
        flags[v] = g_voices.inUse[v];
    }
}

bool SingleRestValue(int32_t ticks, int* valueCode, int* dots) {
    for (int code = 0; code <= 7; ++code) {
        for (int d = 0; d <= 1; ++d) {
            if (NoteTicks(code, d) == ticks) {
                *valueCode = code;
                *dots = d;
                return true;
            }
        }
    }
    return false;
}

int32_t NoteTicks(int valueCode, int dots) {
    if (valueCode == 15) {
        return 1;
    }
    const int32_t base = 8 << (valueCode & 15);
    int32_t ticks = base;
    for (int i = 1; i <= dots && i < 31; ++i) {
        ticks += base >> i;
    }
    return ticks;
}

namespace {

struct TupletState {
    int32_t span = 0;
    int32_t written = 0;  // 0: no tuplet running
    int32_t start = 0;
    int32_t consumed = 0;
    int32_t remaining = 0;
};

// The least column of the row's live events of voices other than skip (-1: none), 0 when none has a place.
int32_t RowColumn(const CandidateTable& table, const int32_t counts[], int row, int skip) {
    int32_t column = 0;
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& r = table.rows[row][e];
        if (Live(r) && r.voice != skip && r.column > 0 && (column == 0 || r.column < column)) {
            column = r.column;
        }
    }
    return column;
}

bool RowHasBeamedChord(const CandidateTable& table, const int32_t counts[], int row) {
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& r = table.rows[row][e];
        if (Live(r) && IsChord(r) && (Has(r, kCandBeamed) || Has(r, kCandJoined))) {
            return true;
        }
    }
    return false;
}

// The row's one event when it is a hidden beam rest of a voice entering the bar while others sound.
const CandidateRecord* LoneHiddenEntry(const CandidateTable& table, const int32_t counts[], int row,
                                       const bool wasInUse[kVoiceCount], const int32_t noteLen[kVoiceCount],
                                       const int32_t restLen[kVoiceCount]) {
    const CandidateRecord* lone = nullptr;
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& r = table.rows[row][e];
        if (!Live(r)) {
            continue;
        }
        if (lone != nullptr || !IsHiddenBeamRest(r)) {
            return nullptr;
        }
        lone = &r;
    }
    if (lone == nullptr || wasInUse[lone->voice] || noteLen[lone->voice] != 0 || restLen[lone->voice] == 0) {
        return nullptr;
    }
    for (int v = 0; v < kVoiceCount; ++v) {
        if (v != lone->voice && wasInUse[v]) {
            return lone;
        }
    }
    return nullptr;
}

// The start of a voice of hidden rests entering alone in a row with nothing of the other voices after it
// in the bar: it ends where they do, at latest, when that start lies after lastOnset in steps of the rest's
// length and one rest value after it; latest otherwise. A tuplet in the voice leaves it as it was.
int32_t VoiceEndsWithTheOthers(const CandidateTable& table, const int32_t counts[], int rowCount, int row,
                               const CandidateRecord& rest, int32_t lastOnset, int32_t latest) {
    int32_t own = 0;
    for (int r = row; r < rowCount; ++r) {
        int32_t longest = 0;
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& c = table.rows[r][e];
            if (!Live(c) || c.voice != rest.voice || Has(c, kCandUntimed)) {
                continue;
            }
            if (c.tupletCount != 0) {
                return latest;
            }
            longest = c.ticks > longest ? c.ticks : longest;
        }
        own += longest;
    }
    const int32_t start = latest - own;
    int valueCode = 0;
    int dots = 0;
    return start > lastOnset && start < latest && start % rest.ticks == 0 &&
                   SingleRestValue(start - lastOnset, &valueCode, &dots)
               ? start
               : latest;
}

// A voice of hidden rests enters alone in a row, while another voice's note still sounds: a head drawn on
// this stave for a beam of the other stave, the first of its voice here. Aligned after everything sounding
// it would start late and push the voices after it past the bar. Its start is read from the page: the next
// row of the other voices is taken to come at latest, and the voice's place before it is measured by the
// spacing of its own events up to there (a beam's even steps), or else between that row and the row
// before, whose onset is lastOnset at lastColumn. The step of the rest's length nearest that start is
// answered when it is earlier than latest and one rest value after lastOnset; latest otherwise.
int32_t HiddenVoiceEntry(const CandidateTable& table, const int32_t counts[], int rowCount, int row,
                         const CandidateRecord& rest, int32_t lastOnset, int32_t lastColumn, int32_t latest) {
    const int32_t step = rest.ticks;
    if (step <= 0 || lastColumn <= 0 || rest.column <= lastColumn || latest - lastOnset <= step) {
        return latest;
    }
    int32_t nextColumn = 0;
    int32_t ownTicks = 0;  // from the rest to the voice's last event before the next row
    int32_t ownColumn = rest.column;
    int32_t pending = rest.ticks;
    for (int r = row + 1; r < rowCount && nextColumn == 0; ++r) {
        nextColumn = RowColumn(table, counts, r, rest.voice);
        for (int e = 0; e < RowCount(counts, r) && nextColumn == 0; ++e) {
            const CandidateRecord& c = table.rows[r][e];
            if (Live(c) && c.voice == rest.voice && c.column > ownColumn && c.ticks > 0) {
                ownTicks += pending;
                ownColumn = c.column;
                pending = c.ticks;
                break;
            }
        }
    }
    if (nextColumn == 0) {
        return VoiceEndsWithTheOthers(table, counts, rowCount, row, rest, lastOnset, latest);
    }
    if (nextColumn <= rest.column) {
        return latest;
    }
    const int64_t estimate =
        ownTicks > 0
            ? latest - static_cast<int64_t>(nextColumn - rest.column) * ownTicks / (ownColumn - rest.column)
            : lastOnset + static_cast<int64_t>(latest - lastOnset) * (rest.column - lastColumn) /
                              (nextColumn - lastColumn);
    int32_t best = latest;
    for (int32_t t = (lastOnset / step + 1) * step; t < latest; t += step) {
        if (std::abs(t - estimate) < std::abs(best - estimate)) {
            best = t;
        }
    }
    int valueCode = 0;
    int dots = 0;
    return best < latest && SingleRestValue(best - lastOnset, &valueCode, &dots) ? best : latest;
}

// Times the rows one after the other; onsets (may be null) takes where each row starts, leads (may be
// null) the leads of the voices HiddenVoiceEntry starts.
bool TimeRows(const CandidateTable& table, const int32_t counts[], int rowCount, int32_t times[kVoiceCount],
              int32_t* mostEvents, int32_t* onsets, std::vector<HiddenLead>* leads = nullptr) {
    int32_t events[kVoiceCount] = {};
    TupletState tuplets[kVoiceCount];
    bool whole = false;
    bool anyTuplet = false;
    int32_t lastOnset = 0;
    int32_t lastColumn = 0;
    int lastRow = -1;
    for (int v = 0; v < kVoiceCount; ++v) {
        times[v] = 0;
    }
    rowCount = ClampRows(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        int32_t noteLen[kVoiceCount] = {};
        int32_t restLen[kVoiceCount] = {};
        const int n = RowCount(counts, row);
        bool allUntimed = true;
        for (int e = 0; e < n; ++e) {
            const CandidateRecord& r = table.rows[row][e];
            const bool untimed = IsChord(r) && (r.flags & kCandUntimed) != 0;
            allUntimed = allUntimed && untimed;
            if (!Live(r)) {
                continue;
            }
            const int v = r.voice;
            if (IsChord(r)) {
                if (!untimed && r.ticks > noteLen[v]) {
                    noteLen[v] = r.ticks;
                }
            } else if (r.ticks > restLen[v]) {
                restLen[v] = r.ticks;
            }
            ++events[v];
            if (r.tupletCount != 0) {
                anyTuplet = true;
                TupletState& t = tuplets[v];
                t.span = r.tupletSpan * 8;
                t.written = r.tupletCount * (r.tupletUnit + 1) * 8;
                t.start = times[v];
                t.consumed = 0;
                t.remaining = t.span;
            }
            if (r.ticks >= 1024) {
                whole = true;
            }
        }
        if (!allUntimed) {
            // Scaled once per voice: two records of one voice in a slot sound together.
            for (int v = 0; v < kVoiceCount; ++v) {
                TupletState& t = tuplets[v];
                if ((noteLen[v] == 0 && restLen[v] == 0) || t.written <= 0) {
                    continue;
                }
                const bool isNote = noteLen[v] >= restLen[v];
                int32_t len = isNote ? noteLen[v] : restLen[v];
                t.consumed += len;
                if (t.consumed <= t.written) {
                    const int32_t scaled =
                        static_cast<int32_t>((static_cast<int64_t>(len) * t.span * 2 / t.written + 1) / 2);
                    len = t.consumed >= t.written ? t.remaining : scaled;
                    t.remaining -= scaled;
                }
                if (t.consumed >= t.written) {
                    t.written = 0;
                }
                (isNote ? noteLen[v] : restLen[v]) = len;
            }
        }
        bool wasInUse[kVoiceCount];
        VoiceTimes_Flags(wasInUse);
        AlignVoiceTimes(times, noteLen, restLen, nullptr);
        const CandidateRecord* entering = LoneHiddenEntry(table, counts, row, wasInUse, noteLen, restLen);
        // A beamed chord in the row before may be the rest's own beam going on in time: the other hand's
        // note that the voice enters under is an unbeamed one.
        if (entering != nullptr && !anyTuplet && lastRow >= 0 &&
            RowCount(counts, lastRow) < kCandidatesPerRow && !RowHasBeamedChord(table, counts, lastRow)) {
            const int v = entering->voice;
            const int32_t entry =
                HiddenVoiceEntry(table, counts, rowCount, row, *entering, lastOnset, lastColumn, times[v]);
            if (entry != times[v] && leads != nullptr) {
                leads->push_back(HiddenLead{lastRow, v, entry - lastOnset});
            }
            times[v] = entry;
        }
        int32_t onset = -1;
        for (int v = 0; v < kVoiceCount; ++v) {
            if ((noteLen[v] != 0 || restLen[v] != 0) && (onset < 0 || times[v] < onset)) {
                onset = times[v];
            }
        }
        if (onsets != nullptr) {
            onsets[row] = onset;
        }
        const int32_t column = RowColumn(table, counts, row, -1);
        if (onset >= 0 && column > 0) {
            lastOnset = onset;
            lastColumn = column;
            lastRow = row;
        }
        for (int v = 0; v < kVoiceCount; ++v) {
            times[v] += noteLen[v] > restLen[v] ? noteLen[v] : restLen[v];
        }
    }
    if (mostEvents != nullptr) {
        int32_t most = 0;
        for (int32_t c : events) {
            most = c > most ? c : most;
        }
        *mostEvents = most;
    }
    return whole;
}

}  // namespace

bool VoiceTimeRange(const CandidateTable& table, const int32_t counts[], int rowCount,
                    int32_t times[kVoiceCount], int32_t* mostEvents) {
    return TimeRows(table, counts, rowCount, times, mostEvents, nullptr);
}

std::vector<HiddenLead> HiddenVoiceLeads(const CandidateTable& table, const int32_t counts[], int rowCount) {
    std::vector<HiddenLead> leads;
    int32_t times[kVoiceCount];
    TimeRows(table, counts, rowCount, times, nullptr, nullptr, &leads);
    return leads;
}

void RowOnsets(const CandidateTable& table, const int32_t counts[], int rowCount,
               int32_t onsets[kCandidateRows]) {
    int32_t times[kVoiceCount];
    for (int r = 0; r < kCandidateRows; ++r) {
        onsets[r] = -1;
    }
    TimeRows(table, counts, rowCount, times, nullptr, onsets);
}

int32_t SpacingContradictions(const CandidateTable& table, const int32_t counts[], int rowCount) {
    rowCount = ClampRows(rowCount);
    int32_t onsets[kCandidateRows];
    RowOnsets(table, counts, rowCount, onsets);
    // The steps between rows that have both a time and a place, in time and across the page.
    int32_t stepTime[kCandidateRows];
    int32_t stepWidth[kCandidateRows];
    int steps = 0;
    int32_t lastOnset = -1;
    int32_t lastColumn = 0;
    for (int r = 0; r < rowCount; ++r) {
        int32_t column = 0;
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& c = table.rows[r][e];
            if (Live(c) && c.column > 0 && (column == 0 || c.column < column)) {
                column = c.column;
            }
        }
        if (onsets[r] < 0 || column == 0) {
            continue;
        }
        if (lastOnset >= 0 && onsets[r] > lastOnset && column > lastColumn) {
            stepTime[steps] = onsets[r] - lastOnset;
            stepWidth[steps] = column - lastColumn;
            ++steps;
        }
        if (onsets[r] > lastOnset) {
            lastOnset = onsets[r];
            lastColumn = column;
        }
    }
    // A tuplet's rounding makes steps of one note differ by a tick or two: those count as equal.
    constexpr int32_t kSameStep = 2;
    int32_t contradictions = 0;
    for (int i = 0; i < steps; ++i) {
        for (int j = i + 1; j < steps; ++j) {
            const int32_t dt = stepTime[i] - stepTime[j];
            if (dt > kSameStep ? stepWidth[i] < stepWidth[j]
                               : (dt < -kSameStep && stepWidth[i] > stepWidth[j])) {
                ++contradictions;
            }
        }
    }
    return contradictions;
}

int32_t MergeVoiceCandidates(const int32_t values[kVoiceCount], int32_t v) {
    bool allZero = true;
    for (int i = 0; i < kVoiceCount; ++i) {
        allZero = allZero && values[i] == 0;
    }
    if (allZero) {
        return 0;
    }
    int32_t common = v;
    for (int i = 0; i < kVoiceCount; ++i) {
        if (values[i] == 0) {
            continue;
        }
        if (common == -1) {
            common = values[i];
        } else if (values[i] != common) {
            return -1;
        }
    }
    return common;
}

int CountBarVoices(const CandidateTable& table, const int32_t counts[], int rowCount, bool strict,
                   bool restsCountTwice) {
    rowCount = ClampRows(rowCount);
    if (ReadingSettings.readInOneVoiceOnly != 0 || rowCount == 0) {
        return 1;
    }
    int best = 1;
    bool prevBeamedSet = false;
    bool prevBeamedClear = false;
    for (int row = 0; row < rowCount; ++row) {
        int count = 0;
        bool heldChord = false;
        bool beamedSet = false, beamedClear = false, joinedSet = false, joinedClear = false;
        const int n = RowCount(counts, row);
        for (int e = 0; e < n; ++e) {
            const CandidateRecord& r = table.rows[row][e];
            if (!Live(r)) {
                continue;
            }
            const bool chord = IsChord(r);
            if (chord && (r.flags & kCandUntimed) != 0) {
                continue;
            }
            if (!strict && (r.flags & kCandLoose) != 0) {
                continue;
            }
            count += (!chord && restsCountTwice) ? 2 : 1;
            if (!chord) {
                continue;
            }
            heldChord = true;
            if (r.forcedStem != 0 || r.valueCode > 4) {
                continue;
            }
            const bool side = (r.flags & kCandStemSide) != 0;
            if ((r.flags & kCandBeamed) != 0) {
                (side ? beamedSet : beamedClear) = true;
            }
            if ((r.flags & kCandJoined) != 0) {
                (side ? joinedSet : joinedClear) = true;
            }
        }
        count = count > 4 ? 4 : count;
        if (count == 1 && ((joinedSet && !prevBeamedSet) || (joinedClear && !prevBeamedClear))) {
            best = best < 2 ? 2 : best;
        }
        if (heldChord) {
            prevBeamedSet = beamedSet;
            prevBeamedClear = beamedClear;
        }
        best = count > best ? count : best;
    }
    return best;
}

namespace {

// Bit 0: the side with the stem flag clear (or forced down); bit 1: the side with it set.
int StemSides(const CandidateRecord& r, int voices) {
    if (!IsChord(r) || !Live(r) || r.valueCode > 6) {
        return 0;
    }
    if (r.forcedStem != 0) {
        if (voices <= 1) {
            return 3;
        }
        return r.forcedStem > 0 ? 2 : 1;
    }
    return (r.flags & kCandStemSide) != 0 ? 2 : 1;
}

}  // namespace

bool SameStemSide(const CandidateRecord& a, const CandidateRecord& b, int voices) {
    return (StemSides(a, voices) & StemSides(b, voices)) != 0;
}

int32_t VoiceTimeSpread(const int32_t times[kVoiceCount], int32_t barLength) {
    if (barLength != -1) {
        int32_t sum = 0;
        for (int v = 0; v < kVoiceCount; ++v) {
            if (times[v] != 0) {
                sum += times[v] > barLength ? times[v] - barLength : barLength - times[v];
            }
        }
        return sum;
    }
    int32_t largest = 0;
    for (int v = 0; v < kVoiceCount; ++v) {
        if (times[v] == 0) {
            continue;
        }
        int32_t sum = 0;
        for (int o = 0; o < kVoiceCount; ++o) {
            if (o != v && times[o] != 0) {
                sum += times[v] > times[o] ? times[v] - times[o] : times[o] - times[v];
            }
        }
        largest = sum > largest ? sum : largest;
    }
    return largest;
}

int32_t VoiceTimeDeviation(const int32_t times[kVoiceCount], int32_t barLength) {
    int32_t largest = 0;
    for (int v = 0; v < kVoiceCount; ++v) {
        if (times[v] != 0) {
            const int32_t d = times[v] > barLength ? times[v] - barLength : barLength - times[v];
            largest = d > largest ? d : largest;
        }
    }
    return largest;
}

int32_t SumVoiceTimes(const int32_t times[kVoiceCount]) {
    return times[0] + times[1] + times[2] + times[3];
}

bool VoiceStemsConsistent(const CandidateTable& table, const int32_t counts[], int rowCount) {
    rowCount = ClampRows(rowCount);
    // A voice that keeps the time of heads drawn on another stave by hidden rests is a beam's voice
    // crossing between the staves: its heads on this stave stand on either side of the beam.
    bool across[kVoiceCount] = {};
    for (int row = 0; row < rowCount; ++row) {
        for (int e = 0; e < RowCount(counts, row); ++e) {
            const CandidateRecord& r = table.rows[row][e];
            if (IsHiddenBeamRest(r)) {
                across[r.voice] = true;
            }
        }
    }
    int direction[kVoiceCount] = {};
    bool together = false;
    for (int row = 0; row < rowCount; ++row) {
        const int n = RowCount(counts, row);
        for (int e = 0; e < n; ++e) {
            const CandidateRecord& r = table.rows[row][e];
            if (!Live(r) || !IsChord(r) || (r.flags & kCandUntimed) != 0 || r.forcedStem != 0 ||
                r.valueCode > 6 || (r.voice < kVoiceCount && across[r.voice])) {
                continue;
            }
            const int dir = (r.flags & kCandStemSide) != 0 ? 1 : -1;
            if (direction[r.voice] == 0) {
                direction[r.voice] = dir;
            } else if (together && dir != direction[r.voice]) {
                return false;
            }
        }
        together = together || n > 1;
    }
    if (!together) {
        return true;
    }
    int beam[kVoiceCount] = {};
    for (int row = rowCount - 1; row >= 0; --row) {
        const int n = RowCount(counts, row);
        for (int e = 0; e < n; ++e) {
            const CandidateRecord& r = table.rows[row][e];
            if (!Live(r) || !IsChord(r) || (r.flags & kCandUntimed) != 0) {
                continue;
            }
            int mark = 0;
            if ((r.flags & kCandBeamed) != 0 && r.valueCode <= 4) {
                mark = (r.flags & kCandJoined) != 0 ? 1 : -1;
            }
            int& value = beam[r.voice];
            if (value == 0 || (mark == -1 && value == 1)) {
                value = mark;
            }
            if (mark != value) {
                return false;
            }
            if (mark == -1) {
                value = 0;
            }
        }
    }
    return true;
}
