// The combination search. Edits along one path are made at strictly increasing positions, so each set of
// edits is reached once; the call and depth limits bound a bar's search.
#include "assembly/rhythm/rhythm_search.h"

#include <cstring>

#include "assembly/open_head_values.h"
#include "assembly/stave_group_lookups.h"
#include "shell/reading_settings.h"

namespace {

using namespace candidate_rows;

int32_t Abs(int32_t v) {
    return v < 0 ? -v : v;
}
// Must follow each change of valueCode or dots, since the timing is read from ticks.
void Retime(CandidateRecord& r) {
    r.ticks = NoteTicks(r.valueCode, r.dots);
}

// All counts are copied but only the first rows of records, so records past them in the target are
// left over from earlier use. The row count must already be within the table.
void CopyTable(CandidateTable& to, int32_t* toCounts, const CandidateTable& from, const int32_t* fromCounts,
               int rows) {
    std::memcpy(to.rows, from.rows, sizeof(CandidateRecord) * kCandidatesPerRow * static_cast<size_t>(rows));
    std::memcpy(toCounts, fromCounts, sizeof(int32_t) * kCandidateRows);
}

// Raises the depth limit in SearchCombinations.
int TupletStarts(const CandidateTable& t, const int32_t counts[], int rows) {
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            n += (Live(t.rows[r][e]) && t.rows[r][e].tupletCount != 0) ? 1 : 0;
        }
    }
    return n;
}

// Judges the node against the best so far and stores it when better.
void JudgeNode(RhythmSearch& s, CandidateTable& work, int32_t* counts, int* rows, int32_t cost, int32_t drops,
               int depth) {
    // A held record whose untimed flag has been cleared, as move 8 does, takes part in the timing.
    bool graces = false;
    for (int r = 0; r < *rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& c = work.rows[r][e];
            graces = graces || (Has(c, kCandHeld) && !Has(c, kCandUntimed));
        }
    }
    // Drops and newly timed records change who sounds with whom, so the voices are worked out
    // again and the tuplets after them. This may change the table and the row count, which is why
    // the caller passes a copy of its count and restores the table afterwards.
    if (drops > 0 || graces) {
        ResolveVoices(work, counts, rows, s.metre.numerator, s.metre.denominatorCode, s.tablature);
        RecheckTuplets(work, counts, *rows, s.metre, depth);
    }
    int32_t times[kVoiceCount];
    int32_t most = 0;
    VoiceTimeRange(work, counts, *rows, times, &most);
    // A bar in which no voice has any time left can never become the best.
    if (times[0] == 0 && times[1] == 0 && times[2] == 0 && times[3] == 0) {
        return;
    }
    // Counts the rows where a timed held record shares its row with one that is not held.
    int32_t k = 0;
    for (int r = 0; r < *rows; ++r) {
        bool held = false;
        bool other = false;
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& c = work.rows[r][e];
            held = held || (Has(c, kCandHeld) && !Has(c, kCandUntimed));
            other = other || !Has(c, kCandHeld);
        }
        k += (held && other) ? 1 : 0;
    }
    // Each drop takes a point and each such row adds one: a most of 6 with one drop and two rows
    // gives 7.
    const int32_t score = most - drops + k;
    int32_t devE = 0;
    int32_t devB = 0;
    // Both sides are measured the same way, against the bar's length when it is known, otherwise
    // by how far the voices lie apart.
    if (s.barLength >= 0) {
        RaiseVoicePositions(times, s.barLength);
        devE = VoiceTimeDeviation(times, s.barLength);
        devB = VoiceTimeDeviation(s.bestTimes, s.barLength);
    } else {
        devE = VoiceTimeSpread(times, -1);
        devB = VoiceTimeSpread(s.bestTimes, -1);
    }
    const int32_t g = cost;
    const int32_t h = s.bestCost;
    bool better = false;
    int32_t spacing = -1;
    // With equal deviation the higher score decides at once, whatever the cost. Otherwise one unit
    // of cost weighs as much as two of deviation: deviation 0 at cost 2 makes 4, which loses to an
    // unedited bar with deviation 3 and beats one with deviation 5.
    if (score != s.bestScore && devE == devB) {
        better = score > s.bestScore;
    } else if (devE + 2 * g != devB + 2 * h) {
        // A negative total cost against a non-negative one settles the matter before the weighted
        // sums are compared.
        if (g < 0 && h >= 0) {
            better = true;
        } else if (h < 0 && g >= 0) {
            better = false;
        } else {
            better = devE + 2 * g < devB + 2 * h;
        }
    } else if (score != s.bestScore || SumVoiceTimes(times) != SumVoiceTimes(s.bestTimes)) {
        better = score > s.bestScore ||
                 (score == s.bestScore && SumVoiceTimes(times) > SumVoiceTimes(s.bestTimes));
    } else {
        // Equal in every count of the timing (a tuplet that fits at more than one place): the page's
        // spacing decides, else the first found stands.
        spacing = SpacingContradictions(work, counts, *rows);
        better = spacing < s.bestSpacing;
    }
    // Stems are checked only for a node that would win. A node that fails leaves the earlier best
    // untouched.
    if (!better || !VoiceStemsConsistent(work, counts, *rows)) {
        return;
    }
    // The spacing is worked out late because most comparisons end without it, but it has to be
    // stored with the best for later ties.
    if (spacing < 0) {
        spacing = SpacingContradictions(work, counts, *rows);
    }
    CopyTable(*s.best, s.bestCounts, work, counts, *rows);
    s.bestRows = *rows;
    for (int v = 0; v < kVoiceCount; ++v) {
        s.bestTimes[v] = times[v];
    }
    s.bestCost = g;
    s.bestScore = score;
    s.bestSpacing = spacing;
}

// Applies move m to record (r, e) of the work table; answers whether it changed the bar, with its cost and
// the drops it made.
bool ApplyMove(RhythmSearch& s, CandidateTable& w, int32_t* counts, int rows, int m, int r, int e,
               int scanRow, int scanEntry, int32_t* cost, int32_t* drops) {
    CandidateRecord& q = w.rows[r][e];
    *drops = 0;
    // Move 3 has no case here, as ApplyDrop handles it.
    switch (m) {
        case 1: {
            TupletFound f;
            if (!TupletCandidate(w, counts, rows, r, e, s.metre, f, true)) {
                return false;
            }
            // The doubt mark is a bit within the cost and is stripped before costs are added up. A
            // negative cost is passed on whole, because clearing a bit in it would change its
            // value.
            ApplyTuplet(q, f.count, f.unitLength, f.span, f.lastRow, ReadingSettings.bracketTuplets != 0);
            *cost = f.cost >= 0 ? (f.cost & ~kTupletDoubtMark) : f.cost;
            return true;
        }
        case 2:
            // Takes away one dot at a time, so a double dot becomes a single one.
            if (q.dots == 0) {
                return false;
            }
            --q.dots;
            Retime(q);
            *cost = 2;
            return true;
        case 4: {
            int32_t value = 0;
            // BeamValueStep may find a value up to three codes away; only a step of one is
            // accepted here, and chords of code 6 and up are not offered to it.
            if (!IsChord(q) || q.valueCode >= 6 || !BeamValueStep(w, counts, rows, r, e, &value, cost) ||
                Abs(value - q.valueCode) != 1) {
                return false;
            }
            q.valueCode = static_cast<uint16_t>(value);
            Retime(q);
            return true;
        }
        case 5: {
            int32_t value = 0;
            if (!IsChord(q) || q.dots != 0 || q.valueCode == 0 ||
                !ShorterValueCandidate(w, counts, rows, r, e, s.metre, &value, cost)) {
                return false;
            }
            q.valueCode = static_cast<uint16_t>(value);
            Retime(q);
            return true;
        }
        case 6:
            // A chord under a beam gets no dot, and the last row has no following chord to justify
            // one.
            if (!IsChord(q) || Has(q, kCandBeamed) || Has(q, kCandJoined) || q.dots != 0 || r + 1 >= rows ||
                !DotCandidate(w, counts, rows, r, e, s.metre, cost)) {
                return false;
            }
            q.dots = 1;
            Retime(q);
            return true;
        case 7:
            // Dropping a chord is considered only when the bar's length is known, and never for a
            // protected chord or one that carries text.
            if (!IsChord(q) || Has(q, kCandProtected) || Has(q, kCandHasText) || s.barLength < 0 ||
                !StrayChord(w, counts, rows, r, e, cost)) {
                return false;
            }
            // The record stays in its row with another voice number, so the entry indices of the
            // running loops still hold.
            q.voice = kDroppedVoice;
            *drops = 1;
            return true;
        case 9:
            if (!OpenHeadAsCrotchet(w, counts, rows, r, e, cost)) {
                return false;
            }
            q.valueCode = 5;
            Retime(q);
            return true;
        case 8: {
            // Gives time to held chords that so far had none. It acts on all held records from the
            // scan position on, not just q, so that they change together as one move at no cost.
            if (!IsChord(q) || !Has(q, kCandUntimed) || !Has(q, kCandHeld)) {
                return false;
            }
            for (int o = 0; o < RowCount(counts, r); ++o) {
                const CandidateRecord& c = w.rows[r][o];
                // A sounding chord shorter than code 6 in the same row rules the move out.
                if (o != e && Live(c) && IsChord(c) && !Has(c, kCandHeld) && c.valueCode < 6) {
                    return false;
                }
            }
            for (int rr = scanRow; rr < rows; ++rr) {
                for (int ee = rr == scanRow ? scanEntry : 0; ee < RowCount(counts, rr); ++ee) {
                    CandidateRecord& c = w.rows[rr][ee];
                    if (Has(c, kCandHeld)) {
                        c.flags = static_cast<uint16_t>(c.flags & ~kCandUntimed);
                    }
                }
            }
            *cost = 0;
            return true;
        }
        default:
            return false;
    }
}

// The three drops of move 3 as sub-moves: 0 long chord, 1 the bit-9 rests, 2 one rest.
bool ApplyDrop(RhythmSearch& s, CandidateTable& w, const int32_t* counts, int rows, int kind, int r, int e,
               int scanRow, int scanEntry, int32_t* cost) {
    // A drop changes only the voice number. Kind 0 takes chords of code 7 and up, and any code but
    // 8 also needs a known bar length.
    CandidateRecord& q = w.rows[r][e];
    if (kind == 0) {
        if (!IsChord(q) || q.valueCode < 7 || Has(q, kCandProtected) || Has(q, kCandHasText) ||
            !(q.valueCode == 8 || s.barLength >= 0)) {
            return false;
        }
        q.voice = kDroppedVoice;
        *cost = 2;
        return true;
    }
    if (IsChord(q)) {
        return false;
    }
    // Drops the marked rests from the scan position on in one move, which the caller counts as a
    // single drop however many go.
    if (kind == 1) {
        if (!Has(q, kCandRestMark)) {
            return false;
        }
        bool dropped = false;
        for (int rr = scanRow; rr < rows; ++rr) {
            for (int ee = rr == scanRow ? scanEntry : 0; ee < RowCount(counts, rr); ++ee) {
                CandidateRecord& c = w.rows[rr][ee];
                // A protected rest mark stands in for a head drawn on another stave: it keeps the bar's time.
                if (Live(c) && !IsChord(c) && Has(c, kCandRestMark) && !Has(c, kCandProtected)) {
                    c.voice = kDroppedVoice;
                    dropped = true;
                }
            }
        }
        // With every such rest kept the bar is as it was: no move, and no drop to reward.
        *cost = -1;
        return dropped;
    }
    // A rest may go when its code is above 5, when its voice has a chord in the same row, or when
    // it has code 4 or 5 and is not protected. A rest of code 3 therefore goes only beside a chord
    // of its voice.
    const bool withChord = VoiceHasChordInRow(w, counts, r, e);
    if (!(q.valueCode > 5 || withChord ||
          ((q.valueCode == 4 || q.valueCode == 5) && !Has(q, kCandProtected)))) {
        return false;
    }
    // A rest of code 6 or more costs 2 to drop, a shorter one 6.
    q.voice = kDroppedVoice;
    *cost = q.valueCode >= 6 ? 2 : 6;
    return true;
}

}  // namespace

// The entry itself is left out, so a chord does not count as its own company.
bool VoiceHasChordInRow(const CandidateTable& table, const int32_t counts[], int row, int entry) {
    const CandidateRecord& q = table.rows[row][entry];
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& c = table.rows[row][e];
        if (e != entry && Live(c) && IsChord(c) && c.voice == q.voice) {
            return true;
        }
    }
    return false;
}

// Makes the unedited bar, at cost 0, the one to beat. search.best must already point to a table,
// since the bar is copied into it.
void StartRhythmSearch(RhythmSearch& search, const CandidateTable& table, const int32_t counts[], int rows,
                       int32_t numerator, int32_t denominatorCode) {
    rows = ClampRows(rows);
    search.metre = BarMetre{numerator, denominatorCode};
    // Three over code 5 gives 3 * 32 * 8 = 768 ticks. A metre outside the limits gives -1 for an
    // unknown length, and within them the shifts stay inside 32 bits.
    search.barLength = (numerator < 0 || denominatorCode < 0 || numerator > 255 || denominatorCode > 15)
                           ? -1
                           : ((numerator << denominatorCode) << 3);
    search.calls = 0;
    CopyTable(*search.best, search.bestCounts, table, counts, rows);
    search.bestRows = rows;
    int32_t most = 0;
    VoiceTimeRange(table, counts, rows, search.bestTimes, &most);
    // Raised in the same way as JudgeNode raises a candidate's times, so the two can be compared.
    if (search.barLength >= 0) {
        RaiseVoicePositions(search.bestTimes, search.barLength);
    }
    search.bestCost = 0;
    search.bestScore = most;
    search.bestSpacing = SpacingContradictions(table, counts, rows);
}

// Tries each move on each live record from the given position, searches on from each change, and
// judges its own table last. False means only that a limit stopped this node; the recursive calls
// ignore it, and the best found so far stays in search.
bool SearchCombinations(RhythmSearch& search, const CandidateTable& table, const int32_t counts[], int rows,
                        int32_t cost, int32_t drops, int firstRow, int firstEntry, int depth) {
    if (++search.calls > kSearchCallLimit) {
        return false;
    }
    rows = ClampRows(rows);
    // Counted on the table passed in, edits included: without tuplets a path from depth 0 holds
    // two edits, and each tuplet start allows one more up to the fixed limit.
    const int limit = 2 + TupletStarts(table, counts, rows);
    if (depth > (limit < kSearchDepthLimit ? limit : kSearchDepthLimit)) {
        return false;
    }
    // Each depth has its own work table, so a deeper call cannot overwrite the one this loop is
    // still using. The depth test above has to come before this indexing.
    CandidateTable& w = search.work[depth];
    int32_t* wc = search.workCounts[depth].data();
    CopyTable(w, wc, table, counts, rows);
    const bool onlyTuplets = RecogScale.HandwritingPass;
    // Moves in order; 3 has three kinds of drop, tried one after the other; 9 reads an open head as a
    // crotchet.
    struct Move {
        int move;
        int drop;
    };
    const Move moves[] = {{1, -1}, {2, -1}, {3, 0},  {3, 1},  {3, 2}, {4, -1},
                          {5, -1}, {6, -1}, {7, -1}, {8, -1}, {9, -1}};
    for (const Move& mv : moves) {
        // Leaving the loop here is enough because the tuplet move stands first in the list.
        if (onlyTuplets && mv.move != 1) {
            break;
        }
        // Moves 3 and 7 are the ones that take records out of the bar.
        if (search.noDrop && (mv.move == 3 || mv.move == 7)) {
            continue;
        }
        for (int r = firstRow; r < rows; ++r) {
            for (int e = r == firstRow ? firstEntry : 0; e < RowCount(wc, r); ++e) {
                if (!Live(w.rows[r][e])) {
                    continue;
                }
                int32_t moveCost = 0;
                int32_t moveDrops = 0;
                bool changed = false;
                if (mv.move == 3) {
                    changed = ApplyDrop(search, w, wc, rows, mv.drop, r, e, firstRow, firstEntry, &moveCost);
                    moveDrops = changed ? 1 : 0;
                } else {
                    changed = ApplyMove(search, w, wc, rows, mv.move, r, e, firstRow, firstEntry, &moveCost,
                                        &moveDrops);
                }
                if (!changed) {
                    continue;
                }
                // An edit may upset tuplets marked earlier, so they are checked before the deeper
                // nodes build on this table.
                RecheckTuplets(w, wc, rows, search.metre, depth + 1);
                // Starting at e + 1 keeps the edits of one path in increasing positions; past the
                // row's last entry the scan goes on with the next row.
                SearchCombinations(search, w, wc, rows, cost + moveCost, drops + moveDrops, r, e + 1,
                                   depth + 1);
                // Undoes the edit and the recheck, so the next attempt starts from the table this
                // node was given.
                CopyTable(w, wc, table, counts, rows);
            }
        }
    }
    // The node is judged after the deeper ones, so in a full tie a deeper result found earlier
    // stands. JudgeNode may change the row count, hence the copy.
    int judgedRows = rows;
    JudgeNode(search, w, wc, &judgedRows, cost, drops, depth);
    CopyTable(w, wc, table, counts, rows);
    return true;
}
