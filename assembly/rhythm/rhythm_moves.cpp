// The candidates of the rhythm search's value and dot moves, read from the chord's beam neighbours and
// the next or previous chord of its stem side.
#include <cstdlib>

#include "assembly/rhythm/rhythm_search.h"

namespace {

using namespace candidate_rows;

// Gates the dotted-pair readings below: 2, 3 or 4 over code 5 or 6 passes, while 6 over 6 does
// not.
bool SimpleMetre(const BarMetre& m) {
    return m.numerator >= 2 && m.numerator <= 4 && (m.denominatorCode == 5 || m.denominatorCode == 6);
}

// The first live chord of the row with the bit set, on q's stem side.
int FirstOnSide(const CandidateTable& t, const int32_t counts[], int row, uint16_t bit,
                const CandidateRecord& q, int voices) {
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& c = t.rows[row][e];
        if (&c != &q && Live(c) && IsChord(c) && Has(c, bit) && SameStemSide(c, q, voices)) {
            return e;
        }
    }
    return -1;
}

}  // namespace

// Proposes a value for q from the chords it is or could be beamed with. Value and cost are written
// before the last test, so they mean something only when the answer is true. Codes above 5 are
// refused at once.
bool BeamValueStep(CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                   int32_t* value, int32_t* cost) {
    CandidateRecord& q = table.rows[row][entry];
    const int v = q.valueCode;
    if (!IsChord(q) || v > 5) {
        return false;
    }
    const int voices = CountBarVoices(table, counts, rows, true, false);
    // Starts at 1 because q counts for its own value.
    int same = 1;
    int other[16] = {};
    bool any = false;
    auto count = [&](const CandidateRecord& n) {
        if (n.valueCode == v) {
            // Codes of 16 and up have no slot in the tally and are left out, so they cannot set
            // any.
            ++same;
        } else if (n.valueCode < 16) {
            ++other[n.valueCode];
            any = true;
        }
    };
    const bool beamedBefore = Has(q, kCandBeamed) || Has(q, kCandJoined);
    // Code 5 does not follow q's own beam flags but looks for loose beam ends beside it: a beamed
    // chord in the row before, or a joined one in the row after, that no other chord of this row
    // already answers. Only the first neighbour that fits is tried on each side, and q is marked
    // as its partner.
    if (v == 5) {
        if (row > 0) {
            for (int e = 0; e < RowCount(counts, row - 1); ++e) {
                const CandidateRecord& p = table.rows[row - 1][e];
                if (!Live(p) || !IsChord(p) || !Has(p, kCandBeamed) || !SameStemSide(p, q, voices)) {
                    continue;
                }
                bool taken = false;
                for (int o = 0; o < RowCount(counts, row); ++o) {
                    const CandidateRecord& j = table.rows[row][o];
                    taken = taken || (o != entry && Live(j) && IsChord(j) && Has(j, kCandJoined) &&
                                      SameStemSide(j, p, voices));
                }
                if (!taken) {
                    count(p);
                    q.flags |= kCandJoined;
                }
                break;
            }
        }
        if (row + 1 < rows) {
            for (int e = 0; e < RowCount(counts, row + 1); ++e) {
                const CandidateRecord& n = table.rows[row + 1][e];
                if (!Live(n) || !IsChord(n) || !Has(n, kCandJoined) || !SameStemSide(n, q, voices)) {
                    continue;
                }
                bool taken = false;
                for (int o = 0; o < RowCount(counts, row); ++o) {
                    const CandidateRecord& b = table.rows[row][o];
                    taken = taken || (o != entry && Live(b) && IsChord(b) && Has(b, kCandBeamed) &&
                                      SameStemSide(n, b, voices));
                }
                if (!taken) {
                    count(n);
                    q.flags |= kCandBeamed;
                }
                break;
            }
        }
    } else {
        // Walks back along the beam row by row. A beamed chord that is not itself joined is the
        // beam's start and is the last one counted.
        if (Has(q, kCandJoined)) {
            for (int r = row - 1; r >= 0; --r) {
                const int e = FirstOnSide(table, counts, r, kCandBeamed, q, voices);
                if (e < 0) {
                    break;
                }
                count(table.rows[r][e]);
                if (!Has(table.rows[r][e], kCandJoined)) {
                    break;
                }
            }
        }
        // The walk forward ends at the first row without a joined chord on q's stem side, so a row
        // in which the beam has no chord cuts it short.
        if (Has(q, kCandBeamed)) {
            for (int r = row + 1; r < rows; ++r) {
                const int e = FirstOnSide(table, counts, r, kCandJoined, q, voices);
                if (e < 0) {
                    break;
                }
                count(table.rows[r][e]);
            }
        }
    }
    if (!any) {
        return false;
    }
    // The largest tally of any one other value. The final test lets a tie go to the neighbours: q
    // alone at code 4 beside one chord of code 5 gives same 1 and m 1, which is enough.
    int m = 0;
    for (int c : other) {
        m = c > m ? c : m;
    }
    // The nearest neighbour value up to three codes below q.
    int lower = -1;
    for (int step = 1; step <= 3 && lower < 0; ++step) {
        lower = (v - step >= 0 && other[v - step] > 0) ? v - step : -1;
    }
    // The bound keeps this search at code 5 or less: from 3 it can reach 4 and 5, from 4 only 5.
    // When both directions find something the nearer wins, and equal distances go to the lower
    // code, so 2 and 4 around a 3 give 2.
    int upper = -1;
    if (v <= 4) {
        for (int step = 1; step <= 3 && upper < 0; ++step) {
            upper = (v <= 5 - step && other[v + step] > 0) ? v + step : -1;
        }
    }
    *value = (upper >= 0 && upper - v < v - lower) ? upper : lower;
    *cost = v == 5 ? 1 : (beamedBefore ? 2 : 4);
    return *value >= 0 && same <= m;
}

// Tries two readings in turn: the short partner after a dotted chord, then the value of a beam
// neighbour. The outputs are written only on success.
bool ShorterValueCandidate(const CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                           const BarMetre& metre, int32_t* value, int32_t* cost) {
    const CandidateRecord& q = table.rows[row][entry];
    if (!IsChord(q) || q.dots != 0 || q.valueCode == 0) {
        return false;
    }
    const int voices = CountBarVoices(table, counts, rows, true, false);
    if (SimpleMetre(metre) && row > 0) {
        for (int e = 0; e < RowCount(counts, row - 1); ++e) {
            const CandidateRecord& p = table.rows[row - 1][e];
            if (!Live(p) || !IsChord(p) || p.dots == 0 || !SameStemSide(p, q, voices)) {
                continue;
            }
            // Two thirds of a singly dotted length is its undotted length. A dotted chord of 192
            // ticks gives 128; a following chord of 256 passes, since 128 is at least 127 and
            // below 255, and drops one code at cost 2 because 128 is exactly its half.
            const int32_t undotted = p.ticks * 2 / 3;
            if (undotted >= q.ticks / 2 - 1 && undotted < q.ticks - 1) {
                *value = q.valueCode - 1;
                *cost = std::abs(undotted - q.ticks / 2) > 1 ? 3 : 2;
                return true;
            }
        }
    }
    // The neighbour before has precedence: a chord that is joined and also beamed is compared only
    // with the row before, and a miss there is not followed by a look ahead.
    int nr = -1;
    uint16_t bit = 0;
    if (Has(q, kCandJoined) && row > 0) {
        nr = row - 1;
        bit = kCandBeamed;
    } else if (Has(q, kCandBeamed) && row + 1 < rows) {
        nr = row + 1;
        bit = kCandJoined;
    }
    if (nr < 0) {
        return false;
    }
    const int e = FirstOnSide(table, counts, nr, bit, q, voices);
    if (e < 0) {
        return false;
    }
    // Only an undotted neighbour with a smaller code can shorten q, so this reading never
    // lengthens a chord.
    const CandidateRecord& n = table.rows[nr][e];
    if (n.dots != 0 || n.valueCode >= q.valueCode) {
        return false;
    }
    *value = n.valueCode;
    *cost = 3;
    return true;
}

// A dot is plausible when the next row has an undotted chord on the same stem side of at most half
// q's length, with one tick of slack. After a chord of 256, a chord of 128 costs 2 and one of 64
// costs 3. Rows further on are not looked at.
bool DotCandidate(const CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                  const BarMetre& metre, int32_t* cost) {
    const CandidateRecord& q = table.rows[row][entry];
    if (!SimpleMetre(metre) || row + 1 >= rows) {
        return false;
    }
    const int voices = CountBarVoices(table, counts, rows, true, false);
    for (int e = 0; e < RowCount(counts, row + 1); ++e) {
        const CandidateRecord& n = table.rows[row + 1][e];
        if (Live(n) && IsChord(n) && n.dots == 0 && SameStemSide(n, q, voices) &&
            n.ticks <= q.ticks / 2 + 1) {
            *cost = std::abs(n.ticks - q.ticks / 2) > 1 ? 3 : 2;
            return true;
        }
    }
    return false;
}

// Tells whether a chord looks misplaced in its bar. It needs at least four rows, and the chord's
// head numbers may differ by at most one, the highest not below the lowest.
bool StrayChord(const CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                int32_t* cost) {
    const CandidateRecord& q = table.rows[row][entry];
    if (rows < 4 || !IsChord(q) || q.highestHead > q.lowestHead + 1 || q.highestHead < q.lowestHead) {
        return false;
    }
    const bool side = Has(q, kCandStemSide);
    bool otherSideInRow = false;
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& c = table.rows[row][e];
        if (e == entry || !Live(c) || !IsChord(c)) {
            continue;
        }
        // One other chord in the row with a different head range is enough to keep q.
        if (c.lowestHead != q.lowestHead || c.highestHead != q.highestHead) {
            return false;
        }
        otherSideInRow = otherSideInRow || Has(c, kCandStemSide) != side;
    }
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& c = table.rows[r][e];
            // Another chord on q's stem side with code 6 or less, anywhere in the bar, shows that
            // the side is in use; codes of 7 and up do not count as such evidence.
            if ((r != row || e != entry) && Live(c) && IsChord(c) && c.valueCode <= 6 &&
                Has(c, kCandStemSide) == side) {
                return false;
            }
        }
    }
    *cost = otherSideInRow ? 2 : 4;
    // Looks at the row itself and its direct neighbours. A chord of the other stem side whose head
    // range encloses q's makes the cost -1, and JudgeNode favours a negative total cost.
    for (int r = row > 0 ? row - 1 : 0; r <= row + 1 && r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& c = table.rows[r][e];
            if ((r != row || e != entry) && Live(c) && IsChord(c) && Has(c, kCandStemSide) != side &&
                c.lowestHead <= q.lowestHead && c.highestHead >= q.highestHead) {
                *cost = -1;
            }
        }
    }
    return true;
}

// Pairs up beam starts that follow each other. The flags change while the rows are walked, so a
// chord joined here is no longer a start when the loop reaches its row.
void JoinBeamStarts(CandidateTable& table, const int32_t counts[], int rows) {
    const int voices = CountBarVoices(table, counts, rows, true, false);
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& b = table.rows[r][e];
            if (!Live(b) || !IsChord(b) || !Has(b, kCandBeamed) || Has(b, kCandJoined)) {
                continue;
            }
            // Rows without a live chord are passed over. In the first row that has one, only its
            // first live chord is tested, and the search ends there whether or not it was joined.
            for (int nr = r + 1; nr < rows; ++nr) {
                int found = -1;
                for (int ne = 0; ne < RowCount(counts, nr) && found < 0; ++ne) {
                    const CandidateRecord& c = table.rows[nr][ne];
                    found = (Live(c) && IsChord(c)) ? ne : -1;
                }
                if (found < 0) {
                    continue;
                }
                CandidateRecord& c = table.rows[nr][found];
                if (Has(c, kCandBeamed) && !Has(c, kCandJoined) && SameStemSide(b, c, voices)) {
                    c.flags |= kCandJoined;
                }
                break;
            }
        }
    }
}
