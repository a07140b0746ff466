// Voice assignment of a bar: stem sides first, then beams and positions. The assignment is judged by the
// bar's timing; only an assignment whose voices fill the bar evenly replaces the voices the bar had.
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "assembly/rhythm/rhythm_search.h"
#include "shell/reading_settings.h"

namespace {

using namespace candidate_rows;

bool Untimed(const CandidateRecord& r) {
    return IsChord(r) && Has(r, kCandUntimed);
}
int32_t Mean(const CandidateRecord& r) {
    return (r.left + r.right) / 2;
}
int32_t BarLength(int32_t n, int32_t d) {
    if (n < 0 || d < 0 || n > 255 || d > 15) {
        return -1;
    }
    return (n << d) << 3;
}

// A whole rest in a bar shorter than a whole note is the bar's rest of its voice: it lasts the bar.
void WholeRestsFillShortBars(CandidateTable& t, const int32_t counts[], int rows, int32_t barLength) {
    if (barLength < 0 || barLength >= NoteTicks(7, 0)) {
        return;
    }
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            CandidateRecord& q = t.rows[r][e];
            if (!IsChord(q) && q.valueCode == 7 && q.dots == 0 && q.ticks > barLength) {
                q.ticks = barLength;
            }
        }
    }
}

// Events after a loose record (not first in its row) go to a row of their own.
void SplitLooseRows(CandidateTable& t, int32_t counts[], int* rows) {
    for (int r = 0; r < *rows; ++r) {
        for (int e = 1; e < RowCount(counts, r); ++e) {
            if (!Has(t.rows[r][e], kCandLoose) || *rows >= kCandidateRows) {
                continue;
            }
            for (int m = *rows; m > r + 1; --m) {
                std::memcpy(t.rows[m], t.rows[m - 1], sizeof(t.rows[m]));
                counts[m] = counts[m - 1];
            }
            const int n = RowCount(counts, r);
            for (int k = e; k < n; ++k) {
                t.rows[r + 1][k - e] = t.rows[r][k];
            }
            counts[r + 1] = n - e;
            counts[r] = e;
            t.rows[r + 1][0].flags = static_cast<uint16_t>(t.rows[r + 1][0].flags & ~kCandLoose);
            ++*rows;
            break;
        }
    }
}

void AssignRow(CandidateTable& t, const int32_t counts[], int r, int voices) {
    const int n = RowCount(counts, r);
    int timed = 0;
    for (int e = 0; e < n; ++e) {
        timed += Untimed(t.rows[r][e]) ? 0 : 1;
    }
    for (int e = 0; e < n; ++e) {
        CandidateRecord& q = t.rows[r][e];
        if (!Live(q)) {
            continue;
        }
        if (!IsChord(q) && Has(q, kCandRestMark)) {
            q.voice = 3;
        } else if (voices < 2 || q.valueCode == 15 || Untimed(q)) {
            q.voice = 0;
        } else if (IsChord(q) && q.valueCode < 7) {
            if (q.forcedStem != 0) {
                q.voice = q.forcedStem > 0 ? 1 : 0;
                continue;
            }
            const uint16_t side = Has(q, kCandStemSide) ? 1 : 0;
            q.voice = side;
            for (int o = 0; o < e; ++o) {
                CandidateRecord& p = t.rows[r][o];
                if (!Live(p) || p.voice != side) {
                    continue;
                }
                const bool laterMoves = side != 0 ? Mean(p) >= Mean(q) : Mean(q) >= Mean(p);
                (laterMoves ? q : p).voice = static_cast<uint16_t>(side + 2);
                break;
            }
        } else {
            const int32_t key = Mean(q) + (Has(q, kCandStemSide) ? 1 : 0);
            int rank = 0;
            for (int o = 0; o < n; ++o) {
                const CandidateRecord& c = t.rows[r][o];
                if (o == e || Untimed(c)) {
                    continue;
                }
                const int32_t k = Mean(c) + (Has(c, kCandStemSide) ? 1 : 0);
                rank += (k < key || (k == key && o < e)) ? 1 : 0;
                if (!IsChord(q) && IsChord(c) && c.valueCode < 7 && !Has(c, kCandStemSide)) {
                    ++rank;
                }
            }
            rank = rank > 3 ? 3 : rank;
            // Two timed events are two voices. A rest just right of a stem-up chord counts the chord
            // twice (its place and its stem), which would make it a third voice: the next chord of the
            // lower voice would then enter where the upper one ends and run past the bar.
            if (timed == 2 && rank > 1) {
                rank = 1;
            }
            static const uint16_t kFour[4] = {0, 2, 3, 1};
            static const uint16_t kThree[4] = {0, 2, 1, 1};
            q.voice = timed == 4 ? kFour[rank] : (timed == 3 ? kThree[rank] : static_cast<uint16_t>(rank));
        }
    }
    if (voices > 1) {
        for (int e = 0; e < n; ++e) {
            CandidateRecord& q = t.rows[r][e];
            if (!Live(q) || IsChord(q)) {
                continue;
            }
            bool used[kVoiceCount] = {};
            bool shared = false;
            for (int o = 0; o < n; ++o) {
                const CandidateRecord& c = t.rows[r][o];
                if (o != e && Live(c) && !Untimed(c)) {
                    used[c.voice] = true;
                    shared = shared || c.voice == q.voice;
                }
            }
            for (int v = 0; shared && v < kVoiceCount; ++v) {
                if (!used[v]) {
                    q.voice = static_cast<uint16_t>(v);
                    break;
                }
            }
        }
    }
}

void LoneRestsFollowPreviousRow(CandidateTable& t, const int32_t counts[], int rows) {
    for (int r = 1; r < rows; ++r) {
        if (RowCount(counts, r) != 1 || IsChord(t.rows[r][0]) || !Live(t.rows[r][0])) {
            continue;
        }
        int shortest = -1;
        int32_t shortTicks = 0;
        int32_t longTicks = 0;
        for (int e = 0; e < RowCount(counts, r - 1); ++e) {
            const CandidateRecord& c = t.rows[r - 1][e];
            if (!Live(c) || Untimed(c)) {
                continue;
            }
            if (shortest < 0 || c.ticks < shortTicks) {
                shortest = e;
                shortTicks = c.ticks;
            }
            longTicks = c.ticks > longTicks ? c.ticks : longTicks;
        }
        if (shortest >= 0 && shortTicks < longTicks) {
            t.rows[r][0].voice = t.rows[r - 1][shortest].voice;
        }
    }
}

// A lone rest right after a lone event of one voice, while a note of the rest's voice still sounds when that
// event ends, is the moving voice's rest: the other voice is held (a lower voice's crotchet rest set low,
// after its quavers, under the upper voice's minim). The rest's voice was only its place across the bar.
void LoneRestsAfterAHeldNote(CandidateTable& t, const int32_t counts[], int rows) {
    int32_t onsets[kCandidateRows];
    RowOnsets(t, counts, rows, onsets);
    for (int r = 1; r < rows; ++r) {
        CandidateRecord& rest = t.rows[r][0];
        if (RowCount(counts, r) != 1 || IsChord(rest) || !Live(rest) || RowCount(counts, r - 1) != 1) {
            continue;
        }
        const CandidateRecord& e = t.rows[r - 1][0];
        if (!Live(e) || Untimed(e) || e.voice == rest.voice || onsets[r - 1] < 0) {
            continue;
        }
        const int32_t ends = onsets[r - 1] + e.ticks;
        bool held = false;
        for (int k = 0; k < r - 1 && !held; ++k) {
            for (int j = 0; j < RowCount(counts, k) && !held; ++j) {
                const CandidateRecord& c = t.rows[k][j];
                held = Live(c) && !Untimed(c) && c.voice == rest.voice && onsets[k] >= 0 &&
                       onsets[k] < ends && onsets[k] + c.ticks > ends;
            }
        }
        if (held) {
            rest.voice = e.voice;
            RowOnsets(t, counts, rows, onsets);
        }
    }
}

bool VoiceUsedInRow(const CandidateTable& t, const int32_t counts[], int r, int v) {
    for (int e = 0; e < RowCount(counts, r); ++e) {
        if (t.rows[r][e].voice == v) {
            return true;
        }
    }
    return false;
}

// Unbeamed short chords inside a beam group of their side move to the upper voices; returns whether the
// bar holds beam groups.
bool BeamGroups(CandidateTable& t, const int32_t counts[], int rows, int voices) {
    bool any = false;
    for (int side = 0; side < 2; ++side) {
        for (int r = 0; r < rows; ++r) {
            for (int e = 0; e < RowCount(counts, r); ++e) {
                const CandidateRecord& b = t.rows[r][e];
                if (!Live(b) || !IsChord(b) || !Has(b, kCandBeamed) || Has(b, kCandJoined) ||
                    b.valueCode > 4 || (Has(b, kCandStemSide) ? 1 : 0) != side) {
                    continue;
                }
                any = true;
                int last = r;
                for (int nr = r + 1; nr < rows; ++nr) {
                    bool joined = false;
                    for (int ne = 0; ne < RowCount(counts, nr); ++ne) {
                        const CandidateRecord& c = t.rows[nr][ne];
                        joined = joined ||
                                 (Live(c) && IsChord(c) && Has(c, kCandJoined) && SameStemSide(c, b, voices));
                    }
                    if (!joined) {
                        break;
                    }
                    last = nr;
                }
                for (int gr = r; gr <= last; ++gr) {
                    for (int ge = 0; ge < RowCount(counts, gr); ++ge) {
                        CandidateRecord& c = t.rows[gr][ge];
                        if (Live(c) && IsChord(c) && c.valueCode < 7 && !Has(c, kCandBeamed) &&
                            !Has(c, kCandJoined) && (Has(c, kCandStemSide) ? 1 : 0) == side && c.voice < 2 &&
                            !VoiceUsedInRow(t, counts, gr, c.voice + 2)) {
                            c.voice = static_cast<uint16_t>(c.voice + 2);
                        }
                    }
                }
            }
        }
    }
    return any;
}

int SingleJoined(const CandidateTable& t, const int32_t counts[], int r, const CandidateRecord& b,
                 uint16_t bit) {
    int found = -1;
    for (int e = 0; e < RowCount(counts, r); ++e) {
        const CandidateRecord& c = t.rows[r][e];
        if (!Live(c) || !IsChord(c) || !Has(c, bit)) {
            continue;
        }
        if (found >= 0) {
            return -1;
        }
        found = e;
    }
    if (found < 0) {
        return -1;
    }
    const CandidateRecord& c = t.rows[r][found];
    const bool same =
        Has(c, kCandStemSide) == Has(b, kCandStemSide) && c.forcedStem == b.forcedStem && c.valueCode < 7;
    return same ? found : -1;
}

void VoicesFollowBeams(CandidateTable& t, const int32_t counts[], int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& b = t.rows[r][e];
            if (!Live(b) || !IsChord(b) || b.voice < 2) {
                continue;
            }
            if (Has(b, kCandBeamed)) {
                for (int nr = r + 1; nr < rows; ++nr) {
                    const int j = SingleJoined(t, counts, nr, b, kCandJoined);
                    if (j < 0) {
                        break;
                    }
                    t.rows[nr][j].voice = b.voice;
                }
            }
            if (Has(b, kCandJoined)) {
                for (int pr = r - 1; pr >= 0; --pr) {
                    const int j = SingleJoined(t, counts, pr, b, kCandBeamed);
                    if (j < 0) {
                        break;
                    }
                    t.rows[pr][j].voice = b.voice;
                    if (!Has(t.rows[pr][j], kCandJoined)) {
                        break;
                    }
                }
            }
        }
    }
}

// The row's first hidden rest that a beam may reach (IsHiddenBeamRest), or -1.
int HiddenBeamRest(const CandidateTable& t, const int32_t counts[], int r) {
    for (int e = 0; e < RowCount(counts, r); ++e) {
        if (IsHiddenBeamRest(t.rows[r][e])) {
            return e;
        }
    }
    return -1;
}

// A chord joined to a beam from the left whose row before holds no beamed chord of its stem side, but a
// hidden rest, is beamed to the head that rest keeps the time of, drawn on another stave: it takes the
// rest's voice, and so do the chords joined after it. Left in the voice of its stem side, it ran on from
// the chord of that side before it, a note of another voice whose row it shares with the rest. A beam
// that starts right after such a rest is that beam too, read as begun again where it reaches this stave
// from the other: it follows the rest likewise.
void HiddenBeamsFollowTheirRests(CandidateTable& t, const int32_t counts[], int rows) {
    for (int r = 1; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            CandidateRecord& c = t.rows[r][e];
            if (!Live(c) || !IsChord(c) || !(Has(c, kCandJoined) || Has(c, kCandBeamed))) {
                continue;
            }
            bool beamedBefore = false;
            for (int p = 0; p < RowCount(counts, r - 1); ++p) {
                const CandidateRecord& b = t.rows[r - 1][p];
                beamedBefore = beamedBefore || (Live(b) && IsChord(b) && Has(b, kCandBeamed) &&
                                                Has(b, kCandStemSide) == Has(c, kCandStemSide));
            }
            const int rest = HiddenBeamRest(t, counts, r - 1);
            if (beamedBefore || rest < 0) {
                continue;
            }
            c.voice = t.rows[r - 1][rest].voice;
            for (int nr = r + 1; nr < rows && Has(c, kCandBeamed); ++nr) {
                const int j = SingleJoined(t, counts, nr, c, kCandJoined);
                if (j < 0) {
                    break;
                }
                t.rows[nr][j].voice = c.voice;
            }
        }
    }
}

void CopyVoices(CandidateTable& to, const CandidateTable& from, const int32_t counts[], int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            if (Live(to.rows[r][e])) {
                to.rows[r][e].voice = from.rows[r][e].voice;
            }
        }
    }
}

bool Accepted(const CandidateTable& t, const int32_t counts[], int rows, int32_t barLength) {
    int32_t times[kVoiceCount];
    VoiceTimeRange(t, counts, rows, times, nullptr);
    if (barLength >= 0) {
        RaiseVoicePositions(times, barLength);
    }
    return VoiceTimeSpread(times, barLength >= 0 ? barLength : -1) == 0 &&
           VoiceStemsConsistent(t, counts, rows);
}

// Voice from -> to in every row where no event has voice to.
void MoveVoiceUp(CandidateTable& t, const int32_t counts[], int rows, int from, int to) {
    for (int r = 0; r < rows; ++r) {
        if (VoiceUsedInRow(t, counts, r, to)) {
            continue;
        }
        for (int e = 0; e < RowCount(counts, r); ++e) {
            if (t.rows[r][e].voice == from) {
                t.rows[r][e].voice = static_cast<uint16_t>(to);
            }
        }
    }
}

// A rest alone in its row takes the first voice wherever it stands. When the bar's voices do not end
// together, rests of the other of the first two voices may be what they lack: a lower voice's quaver rest
// after its dotted crotchet, set low under the upper voice's crotchet, sounds with that crotchet, not after
// it. The fewest such rests (of the first few) whose move to the other voice makes the voices end together
// move, the earliest first.
bool MoveLoneRests(CandidateTable& t, const int32_t counts[], int rows, int32_t barLength) {
    constexpr int kMostRests = 6;
    int lone[kMostRests];
    int n = 0;
    for (int r = 0; r < rows && n < kMostRests; ++r) {
        const CandidateRecord& rest = t.rows[r][0];
        if (RowCount(counts, r) == 1 && !IsChord(rest) && Live(rest) && !Untimed(rest) && rest.voice <= 1) {
            lone[n++] = r;
        }
    }
    const auto flip = [&](unsigned mask) {
        for (int k = 0; k < n; ++k) {
            if ((mask >> k) & 1) {
                CandidateRecord& rest = t.rows[lone[k]][0];
                rest.voice = static_cast<uint16_t>(1 - rest.voice);
            }
        }
    };
    for (int size = 1; size <= n; ++size) {
        for (unsigned mask = 1; mask < (1u << n); ++mask) {
            if (std::popcount(mask) != size) {
                continue;
            }
            flip(mask);
            if (Accepted(t, counts, rows, barLength)) {
                return true;
            }
            flip(mask);
        }
    }
    return false;
}

}  // namespace

void AssignUntimedChords(CandidateTable& table, const int32_t counts[], int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            CandidateRecord& g = table.rows[r][e];
            if (!Live(g) || !Untimed(g)) {
                continue;
            }
            for (int nr = r + 1; nr < rows; ++nr) {
                int nearest = -1;
                int32_t distance = 0;
                for (int ne = 0; ne < RowCount(counts, nr); ++ne) {
                    const CandidateRecord& c = table.rows[nr][ne];
                    if (!Live(c) || !IsChord(c) || Untimed(c)) {
                        continue;
                    }
                    const int32_t d = Mean(c) > Mean(g) ? Mean(c) - Mean(g) : Mean(g) - Mean(c);
                    if (nearest < 0 || d < distance) {
                        nearest = ne;
                        distance = d;
                    }
                }
                if (nearest >= 0) {
                    g.voice = table.rows[nr][nearest].voice;
                    break;
                }
            }
        }
    }
}

namespace {

// Whether row r holds two single-headed chords stemmed apart a second off, the later right of the first:
// the chord writer timed them together as a second between two voices.
bool SecondBetweenStems(const CandidateTable& t, const int32_t counts[], int r) {
    if (RowCount(counts, r) != 2) {
        return false;
    }
    const CandidateRecord& a = t.rows[r][0];
    const CandidateRecord& b = t.rows[r][1];
    const auto stemmedHead = [](const CandidateRecord& c) {
        return Live(c) && IsChord(c) && !Untimed(c) && c.valueCode < 7 && c.lowestHead == c.highestHead;
    };
    return stemmedHead(a) && stemmedHead(b) && Has(a, kCandStemSide) != Has(b, kCandStemSide) &&
           std::abs(int{a.lowestHead} - int{b.lowestHead}) == 1 && Mean(b) > Mean(a);
}

bool AnySecondBetweenStems(const CandidateTable& t, const int32_t counts[], int rows) {
    for (int r = 0; r < rows; ++r) {
        if (SecondBetweenStems(t, counts, r)) {
            return true;
        }
    }
    return false;
}

void Resolve(CandidateTable& table, int32_t counts[], int* rows, int32_t numerator, int32_t denominatorCode,
             bool tablature, bool oneVoice, bool secondsApart = false);

// A bar whose voices do not end together, with a row of two chords stemmed apart a second off (the bar as
// given, before its loose rows were split): their heads side by side may be one voice's two notes, set
// close, as well as a second between two voices. When the bar's events fill it with the later chord timed
// after the earlier one, that is the bar.
bool SecondsTimedApart(CandidateTable& table, int32_t counts[], int* rows, const CandidateTable& given,
                       const int32_t givenCounts[], int givenRows, int32_t numerator,
                       int32_t denominatorCode) {
    auto split = std::make_unique<CandidateTable>(given);
    int32_t splitCounts[kCandidateRows];
    std::memcpy(splitCounts, givenCounts, sizeof(splitCounts));
    int splitRows = givenRows;
    for (int r = 0; r < splitRows; ++r) {
        if (SecondBetweenStems(*split, splitCounts, r)) {
            CandidateRecord& later = split->rows[r][1];
            later.flags = static_cast<uint16_t>(later.flags | kCandLoose);
        }
    }
    Resolve(*split, splitCounts, &splitRows, numerator, denominatorCode, false, false, true);
    if (!Accepted(*split, splitCounts, splitRows, BarLength(numerator, denominatorCode))) {
        return false;
    }
    table = *split;
    std::memcpy(counts, splitCounts, sizeof(splitCounts));
    *rows = splitRows;
    return true;
}

void Resolve(CandidateTable& table, int32_t counts[], int* rows, int32_t numerator, int32_t denominatorCode,
             bool tablature, bool oneVoice, bool secondsApart) {
    *rows = *rows < 0 ? 0 : (*rows > kCandidateRows ? kCandidateRows : *rows);
    WholeRestsFillShortBars(table, counts, *rows, BarLength(numerator, denominatorCode));
    const int voices = tablature ? 1 : CountBarVoices(table, counts, *rows, false, false);
    std::unique_ptr<CandidateTable> given;
    int32_t givenCounts[kCandidateRows];
    const int givenRows = *rows;
    if (!secondsApart && voices > 1 && !oneVoice && BarLength(numerator, denominatorCode) >= 0 &&
        AnySecondBetweenStems(table, counts, *rows)) {
        given = std::make_unique<CandidateTable>(table);
        std::memcpy(givenCounts, counts, sizeof(givenCounts));
    }
    SplitLooseRows(table, counts, rows);
    auto copy = std::make_unique<CandidateTable>(table);
    for (int r = 0; r < *rows; ++r) {
        AssignRow(*copy, counts, r, voices);
    }
    LoneRestsFollowPreviousRow(*copy, counts, *rows);
    if (voices > 1) {
        LoneRestsAfterAHeldNote(*copy, counts, *rows);
    }
    const bool groups = BeamGroups(*copy, counts, *rows, voices);
    VoicesFollowBeams(*copy, counts, *rows);
    HiddenBeamsFollowTheirRests(*copy, counts, *rows);
    if (groups) {
        bool low = false;
        for (int r = 0; r < *rows; ++r) {
            low = low || VoiceUsedInRow(*copy, counts, r, 0) || VoiceUsedInRow(*copy, counts, r, 2);
        }
        for (int r = 0; r < *rows && !low; ++r) {
            for (int e = 0; e < RowCount(counts, r); ++e) {
                CandidateRecord& c = copy->rows[r][e];
                if (c.voice == 1 || c.voice == 3) {
                    --c.voice;
                }
            }
        }
        CopyVoices(table, *copy, counts, *rows);
    }
    AssignUntimedChords(*copy, counts, *rows);
    const int32_t barLength = BarLength(numerator, denominatorCode);
    bool upper = false;
    for (int r = 0; r < *rows; ++r) {
        upper = upper || VoiceUsedInRow(*copy, counts, r, 2) || VoiceUsedInRow(*copy, counts, r, 3);
    }
    if ((oneVoice && voices < 2) || Accepted(*copy, counts, *rows, barLength) ||
        (voices > 1 && MoveLoneRests(*copy, counts, *rows, barLength))) {
        CopyVoices(table, *copy, counts, *rows);
    } else {
        bool moved = false;
        if (upper) {
            auto variant = std::make_unique<CandidateTable>();
            const int pairs[3][2] = {{0, 2}, {1, 3}, {-1, -1}};
            for (const auto& p : pairs) {
                *variant = *copy;
                if (p[0] >= 0) {
                    MoveVoiceUp(*variant, counts, *rows, p[0], p[1]);
                } else {
                    MoveVoiceUp(*variant, counts, *rows, 0, 2);
                    MoveVoiceUp(*variant, counts, *rows, 1, 3);
                }
                if (Accepted(*variant, counts, *rows, barLength)) {
                    CopyVoices(table, *variant, counts, *rows);
                    moved = true;
                    break;
                }
            }
        }
        if (!moved && given != nullptr &&
            SecondsTimedApart(table, counts, rows, *given, givenCounts, givenRows, numerator,
                              denominatorCode)) {
            return;
        }
    }
    AssignUntimedChords(table, counts, *rows);
}

}  // namespace

void ResolveVoices(CandidateTable& table, int32_t counts[], int* rows, int32_t numerator,
                   int32_t denominatorCode, bool tablature) {
    Resolve(table, counts, rows, numerator, denominatorCode, tablature, false);
}

bool ResolveAsOneVoice(CandidateTable& table, int32_t counts[], int* rows, int32_t numerator,
                       int32_t denominatorCode, bool tablature) {
    *rows = *rows < 0 ? 0 : (*rows > kCandidateRows ? kCandidateRows : *rows);
    if (!tablature && CountBarVoices(table, counts, *rows, false, false) > 1) {
        return false;
    }
    auto kept = std::make_unique<CandidateTable>(table);
    int32_t keptCounts[kCandidateRows];
    std::memcpy(keptCounts, counts, sizeof(keptCounts));
    int keptRows = *rows;
    Resolve(*kept, keptCounts, &keptRows, numerator, denominatorCode, tablature, false);
    Resolve(table, counts, rows, numerator, denominatorCode, tablature, true);
    for (int r = 0; r < *rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            if (kept->rows[r][e].voice != table.rows[r][e].voice) {
                return true;
            }
        }
    }
    return false;
}

bool BestCombinationForBar(CandidateTable& table, int32_t counts[], int* rows, int32_t numerator,
                           int32_t denominatorCode, int32_t times[kVoiceCount], int32_t* score,
                           bool tablature, bool noDrop) {
    *rows = *rows < 0 ? 0 : (*rows > kCandidateRows ? kCandidateRows : *rows);
    JoinBeamStarts(table, counts, *rows);
    ResolveVoices(table, counts, rows, numerator, denominatorCode, tablature);
    auto search = std::make_unique<RhythmSearch>();
    search->tablature = tablature;
    search->noDrop = noDrop;
    StartRhythmSearch(*search, table, counts, *rows, numerator, denominatorCode);
    SearchCombinations(*search, table, counts, *rows, 0, 0, 0, 0, 0);
    for (int v = 0; v < kVoiceCount; ++v) {
        times[v] = search->bestTimes[v];
    }
    *score = search->bestScore;
    return true;
}
