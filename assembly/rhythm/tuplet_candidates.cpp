// Tuplet candidates of the rhythm correction. The walk follows one voice from the starting event while the
// events still read as one group (same beam, same stem side, same or neighbouring value) and stops when the
// count that beams, texts or the metre ask for is reached.
#include "assembly/rhythm/tuplet_candidates.h"

#include <initializer_list>

#include "assembly/stave_group_lookups.h"

namespace {

using namespace candidate_rows;

bool Beamed(const CandidateRecord& r) {
    return (r.flags & (kCandJoined | kCandBeamed)) != 0;
}
bool Joined(const CandidateRecord& r) {
    return (r.flags & kCandJoined) != 0;
}
bool Compound(const BarMetre& m) {
    return m.numerator >= 6 && m.numerator % 3 == 0;
}
bool ValidCount(int n, bool compound, int startValue, const BarMetre& m) {
    if (!compound) {
        return n == 3 || n == 5 || n == 6 || n == 7 || n == 9 || n == 10;
    }
    if (n < 2 || n > 10) {
        return false;
    }
    if (n == 3 && startValue == m.denominatorCode) {
        return false;
    }
    return !(n == 6 && startValue == m.denominatorCode + 1);
}
// The value code of a crotchet.
constexpr uint16_t kCrotchetCode = 5;
// A grace head is set at about seven tenths of a full one, heads of one size within a pixel or two of each
// other: a head narrower than four fifths of another's is a small one.
constexpr int kFullHeadFifths = 4;
bool SmallerHead(const CandidateRecord& r, const CandidateRecord& than) {
    return IsChord(r) && IsChord(than) && r.width > 0 && r.width * 5 < than.width * kFullHeadFifths;
}
// A text byte holds two digits; fivesAs is the digit that confirms any count in the high half.
bool Confirms(uint8_t byte, int m, int fivesAs) {
    const int low = byte & 15;
    const int high = byte >> 4;
    if (low == m || high == m || high == fivesAs) {
        return true;
    }
    return m == 3 && !RecogScale.HandwritingPass && low == 5;
}

struct ListedText {
    int count = 0;
    int row = 0;
    int entry = 0;
    uint8_t bytes[5] = {};
};
constexpr int kMaxTexts = 32;

struct Walk {
    int n = 1;
    int target = 0;
    int lastRow = 0;
    int chords = 0;
    int rests = 0;
    int beamStarts = 0;
    bool shorterSecond = false;
    bool smallerSecondHead = false;
    bool longerSecond = false;
    bool beamedRun = false;
    bool unbeamedChordInRun = false;
    bool restInRun = false;
    bool allBeamedChords = true;
    int texts = 0;
    ListedText list[kMaxTexts];
};

void ListText(Walk& w, const CandidateRecord& r, int row, int entry) {
    if ((r.textFlags & kCandTextAttached) == 0 || w.texts >= kMaxTexts) {
        return;
    }
    ListedText& t = w.list[w.texts++];
    t.count = w.n;
    t.row = row;
    t.entry = entry;
    for (int i = 0; i < 5; ++i) {
        t.bytes[i] = r.text[i];
    }
}

// The smallest count that a number listed in the walk's texts names, 0 when none does.
int TextCount(const Walk& w, bool compound, const BarMetre& metre) {
    int d = 0;
    for (int i = 0; i < w.texts; ++i) {
        for (uint8_t b : w.list[i].bytes) {
            const int low = b & 15;
            const bool ok = compound ? (low >= 2 && low <= 10) : ValidCount(low, false, 0, metre);
            if (ok && (d == 0 || low < d)) {
                d = low;
            }
        }
    }
    return d;
}

enum class WalkEnd { Done, Refused };

// A crotchet and the flagged quaver after it are a triplet even where its number is not read: the small
// bracketed 3 over such a pair is the number the text reading loses most often, and without the tuplet the
// correction strips a dot or shortens a note elsewhere in the bar. It stays doubtful, dearer than under its
// number. A "quaver" whose head is smaller than the crotchet's is a grace note whose slash and size a scan
// lost: it is no note of a triplet, and the correction drops it. Other runs of mixed values (a quaver and a
// semiquaver apart from their beams, a minim and a crotchet) are tuplets only where a number confirms them.
bool PlainCrotchetTriplet(const CandidateRecord& start, const Walk& w) {
    return IsChord(start) && start.valueCode == kCrotchetCode && w.n == 3 && w.shorterSecond &&
           !w.beamedRun && !w.smallerSecondHead;
}

// One walk from S; try 1 admits a second event one value step away.
WalkEnd RunWalk(const CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                const BarMetre& metre, int voices, int attempt, bool strict, Walk& w) {
    const CandidateRecord& S = table.rows[row][entry];
    const bool compound = Compound(metre);
    w = Walk{};
    w.lastRow = row;
    w.beamedRun = IsChord(S) && Beamed(S);
    w.unbeamedChordInRun = IsChord(S) && !Beamed(S);
    w.restInRun = !IsChord(S);
    w.allBeamedChords = IsChord(S) && Beamed(S);
    ListText(w, S, row, entry);
    const CandidateRecord* last = &S;
    for (int L = row + 1; L < rows; ++L) {
        const int n = RowCount(counts, L);
        bool any = false;
        int taken = -1;
        for (int e = 0; e < n && taken < 0; ++e) {
            const CandidateRecord& E = table.rows[L][e];
            if (!Live(E) || E.voice != S.voice) {
                continue;
            }
            any = true;
            const bool chord = IsChord(E);
            if (chord && IsChord(*last) &&
                ((Beamed(E) && E.valueCode <= 4 && !SameStemSide(E, *last, voices)) ||
                 (!Joined(E) && Beamed(*last)))) {
                continue;
            }
            if ((!chord && (E.valueCode > 5 || (w.chords > 0 && w.restInRun))) ||
                (chord && E.valueCode > 6)) {
                continue;
            }
            // A rest after the end of a beamed run that has reached the count a number over it names is
            // no part of it (a triplet of quavers, then a quaver rest): taken, the run would count one
            // more than the number confirms. Without a number, three under one beam in simple time are
            // the triplet such a run is taken for.
            if (!chord && !Joined(E) && IsChord(*last) && Beamed(*last) && w.beamedRun) {
                const int named = TextCount(w, compound, metre);
                if (named == w.n || (named == 0 && !compound && w.n == 3)) {
                    continue;
                }
            }
            if (E.dots != 0) {
                continue;
            }
            if (w.unbeamedChordInRun && chord && Beamed(E)) {
                continue;
            }
            if (!Joined(E) &&
                ((w.chords > 0 && (E.flags & kCandBeamed) != 0) || (w.beamedRun && chord && !Beamed(E)))) {
                continue;
            }
            if (E.valueCode != S.valueCode) {
                const int diff =
                    E.valueCode > S.valueCode ? E.valueCode - S.valueCode : S.valueCode - E.valueCode;
                if (attempt == 0 || diff != 1 || !(L == row + 1 || w.target != 0)) {
                    continue;
                }
                // A rest before a beam is none of its notes: a crotchet rest and the first quavers of a
                // beamed triplet make no tuplet of a longer note and shorter ones.
                if (!IsChord(S) && chord && Beamed(E)) {
                    continue;
                }
            }
            if (strict && FindTupletStart(table, counts, L, e, 0)) {
                return WalkEnd::Refused;
            }
            if (chord && (E.flags & (kCandHeld | kCandUntimed)) != 0) {
                continue;
            }
            taken = e;
        }
        if (!any) {
            continue;
        }
        if (taken < 0) {
            break;
        }
        const CandidateRecord& E = table.rows[L][taken];
        const bool chord = IsChord(E);
        if (!chord) {
            ++w.rests;
            w.restInRun = true;
            w.allBeamedChords = false;
        } else if (!Beamed(E)) {
            ++w.chords;
            w.unbeamedChordInRun = true;
            w.allBeamedChords = false;
        } else {
            ++w.chords;
            w.beamedRun = true;
            if ((E.flags & kCandBeamed) != 0 && !Joined(E)) {
                ++w.beamStarts;
            }
        }
        const bool next = L == row + 1;
        const bool t =
            compound && S.valueCode == metre.denominatorCode && (!next || E.valueCode == S.valueCode);
        if (next && !t) {
            if (E.valueCode + 1 == S.valueCode) {
                w.n += w.beamedRun ? 1 : 2;
                w.target = 3;
                w.shorterSecond = true;
                w.smallerSecondHead = SmallerHead(E, S);
            } else if (E.valueCode == S.valueCode + 1) {
                w.n += 2;
                w.target = 3;
                w.longerSecond = true;
            } else {
                w.n += 1;
            }
        } else {
            w.n += 1;
        }
        ListText(w, E, L, taken);
        if (w.n == 3 && w.shorterSecond && w.target == 3 && chord && Beamed(E) && L + 1 < rows) {
            const int nn = RowCount(counts, L + 1);
            for (int e = 0; e < nn; ++e) {
                const CandidateRecord& F = table.rows[L + 1][e];
                if (Live(F) && F.voice == S.voice && IsChord(F) && Joined(F) &&
                    F.valueCode == E.valueCode + 1) {
                    w.n = 2;
                    w.shorterSecond = false;
                    break;
                }
            }
        }
        int u = 0;
        if (w.beamedRun && S.valueCode <= 4 && chord) {
            u = w.target;
        } else {
            const int d = TextCount(w, compound, metre);
            if (d != 0) {
                if (d == w.n) {
                    w.target = w.n;
                }
                u = w.target;
            } else {
                if (w.n == 3 && !t) {
                    w.target = 3;
                }
                u = (t && w.n == 2) ? 2 : w.target;
            }
        }
        last = &E;
        w.lastRow = L;
        w.target = u;
        if (u != 0 && w.n >= u) {
            break;
        }
    }
    if (w.target != 0) {
        w.n = w.target;
    }
    return WalkEnd::Done;
}

// A dotted note that carries its own tuplet number alone: a tremolo that plays its dotted length as count
// notes of a plain value, as in the time of its undotted length (a dotted crotchet under a 3, a dotted minim
// under a 6). Such a note is a whole tuplet by itself: its written length is count units of a power-of-two
// length, so the tuplet item holds it exactly, and it sounds two thirds of its written length. The walk
// below never takes a dotted note, and a run of one note is no tuplet to it; without this reading the dots
// come off or the bar is written overfull and loses notes. Only one dot, a chord, and a count the note's
// own text names, and no like dotted note without a number beside it.
bool OneNoteTuplet(CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                   TupletFound& found, bool strict) {
    CandidateRecord& S = table.rows[row][entry];
    if (!IsChord(S) || S.dots != 1 || (S.flags & (kCandHeld | kCandUntimed)) != 0 ||
        (S.textFlags & kCandTextAttached) == 0 || S.ticks % 8 != 0) {
        return false;
    }
    if (strict && FindTupletStart(table, counts, row, entry, 0)) {
        return false;
    }
    // A number over the middle of a run of like dotted notes that carry none is the whole run's.
    for (int L : {row - 1, row + 1}) {
        if (L < 0 || L >= ClampRows(rows)) {
            continue;
        }
        for (int e = 0; e < RowCount(counts, L); ++e) {
            const CandidateRecord& n = table.rows[L][e];
            if (Live(n) && n.voice == S.voice && n.valueCode == S.valueCode && n.dots == S.dots &&
                (n.textFlags & kCandTextAttached) == 0) {
                return false;
            }
        }
    }
    const int32_t written = S.ticks / 8;
    for (uint8_t b : S.text) {
        const int n = b & 15;
        if (n != 3 && n != 6 && n != 12) {
            continue;
        }
        const int32_t unit = written / n;
        if (unit < 1 || unit * n != written || (unit & (unit - 1)) != 0) {
            continue;
        }
        // Another voice's tuplet of the same count over this note makes the reading doubtful, as for a run.
        int32_t cost = 1;
        for (int e = 0; e < RowCount(counts, row); ++e) {
            const CandidateRecord& o = table.rows[row][e];
            if (e != entry && Live(o) && o.voice != S.voice && FindTupletStart(table, counts, row, e, n)) {
                cost = -1;
            }
        }
        if (strict) {
            S.textFlags &= static_cast<uint8_t>(~kCandTextPending);
        }
        found.cost = cost;
        found.count = n;
        found.unitLength = unit;
        found.span = TupletRatio(n, written);
        found.lastRow = row;
        return true;
    }
    return false;
}

// Whether any digit of the event's texts is n.
bool TextNames(const CandidateRecord& r, int n) {
    if ((r.textFlags & kCandTextAttached) == 0) {
        return false;
    }
    for (uint8_t b : r.text) {
        if ((b & 15) == n || (b >> 4) == n) {
            return true;
        }
    }
    return false;
}

// The voice's live event of the row, -1 when none.
int VoiceEntry(const CandidateTable& table, const int32_t counts[], int row, uint16_t voice) {
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& c = table.rows[row][e];
        if (Live(c) && c.voice == voice) {
            return e;
        }
    }
    return -1;
}

bool LikeDotted(const CandidateRecord& c, const CandidateRecord& s) {
    return IsChord(c) && c.valueCode == s.valueCode && c.dots == s.dots &&
           (c.flags & (kCandHeld | kCandUntimed)) == 0;
}

// Three like dotted notes in the time of two (three dotted crotchets over three beats): the walk below
// never takes a dotted note, so without this the bar runs over by a third of the run and its last notes are
// lost. The run starts where the voice's event before is no like dotted note outside a tuplet, and ends
// before another like dotted note unless a 3 is written over it. A tuplet item holds only a plain unit, so
// the run is stored as the half-length notes it is made of: three dotted crotchets are nine semiquavers in
// the time of six.
bool DottedRunTuplet(CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                     TupletFound& found, bool strict) {
    const CandidateRecord& S = table.rows[row][entry];
    if (!IsChord(S) || S.dots != 1 || (S.flags & (kCandHeld | kCandUntimed)) != 0 || S.ticks % 8 != 0) {
        return false;
    }
    const int32_t written = S.ticks / 8;
    const int32_t unit = written / 3;
    if (unit < 1 || unit * 3 != written || (unit & (unit - 1)) != 0) {
        return false;
    }
    if (strict && FindTupletStart(table, counts, row, entry, 0)) {
        return false;
    }
    if (row > 0) {
        const int e = VoiceEntry(table, counts, row - 1, S.voice);
        if (e >= 0 && LikeDotted(table.rows[row - 1][e], S) &&
            !FindTupletStart(table, counts, row - 1, e, 0)) {
            return false;
        }
    }
    int taken[3][2] = {{row, entry}, {0, 0}, {0, 0}};
    int n = 1;
    int L = row + 1;
    for (; L < rows && n < 3; ++L) {
        const int e = VoiceEntry(table, counts, L, S.voice);
        if (e < 0) {
            continue;
        }
        if (!LikeDotted(table.rows[L][e], S) || (strict && FindTupletStart(table, counts, L, e, 0))) {
            return false;
        }
        taken[n][0] = L;
        taken[n][1] = e;
        ++n;
    }
    if (n < 3) {
        return false;
    }
    bool confirmed = false;
    for (const auto& t : taken) {
        confirmed = confirmed || TextNames(table.rows[t[0]][t[1]], 3);
    }
    for (; L < rows; ++L) {
        const int e = VoiceEntry(table, counts, L, S.voice);
        if (e >= 0) {
            if (!confirmed && LikeDotted(table.rows[L][e], S)) {
                return false;
            }
            break;
        }
    }
    if (strict && confirmed) {
        for (const auto& t : taken) {
            CandidateRecord& r = table.rows[t[0]][t[1]];
            if (TextNames(r, 3)) {
                r.textFlags &= static_cast<uint8_t>(~kCandTextPending);
            }
        }
    }
    found.cost = confirmed ? 1 : (3 | kTupletDoubtMark);
    found.count = 9;
    found.unitLength = unit;
    found.span = 9 * unit * 2 / 3;
    found.lastRow = taken[2][0];
    return true;
}

// Whether another voice holds the same tuplet as a run from row: one of the same count and sounding length
// that starts in that row too. A tuplet of another voice begun a row earlier or later, or one of longer
// notes, is another tuplet: two voices' runs set against each other so would each confirm the other, and a
// bar of plain quavers in two voices was read as staggered triplets, a quarter of its time lost.
bool SameTupletInOtherVoice(const CandidateTable& table, const int32_t counts[], int row, uint16_t voice,
                            int count, int32_t span) {
    for (int e = 0; e < RowCount(counts, row); ++e) {
        const CandidateRecord& o = table.rows[row][e];
        if (Live(o) && o.voice != voice && o.tupletCount == count && o.tupletSpan == span) {
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t TupletRatio(int32_t count, int32_t length) {
    if (count <= 1) {
        return length;
    }
    if (count <= 256 && (count & (count - 1)) == 0) {
        return static_cast<int32_t>(static_cast<int64_t>(length) * 3 / 2);
    }
    int32_t power = 1;
    while (power * 2 < count && power < 128) {
        power *= 2;
    }
    return static_cast<int32_t>(static_cast<int64_t>(length) * power / count);
}

bool FindTupletStart(const CandidateTable& table, const int32_t counts[], int row, int entry, int count) {
    if (row < 0 || row >= kCandidateRows || entry < 0 || entry >= kCandidatesPerRow) {
        return false;
    }
    const uint16_t voice = table.rows[row][entry].voice;
    for (int r = row; r >= 0; --r) {
        const int n = RowCount(counts, r);
        for (int e = 0; e < n; ++e) {
            if (r == row && e == entry) {
                continue;
            }
            const CandidateRecord& c = table.rows[r][e];
            if (!Live(c) || c.voice != voice || c.tupletCount == 0) {
                continue;
            }
            if ((count == 0 || c.tupletCount == count) && c.tupletLastRow >= row) {
                return true;
            }
        }
    }
    return false;
}

bool TupletCandidate(CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                     const BarMetre& metre, TupletFound& found, bool strict) {
    found = TupletFound{};
    rows = ClampRows(rows);
    if (row < 0 || row >= rows || entry < 0 || entry >= RowCount(counts, row)) {
        return false;
    }
    const CandidateRecord& S = table.rows[row][entry];
    const bool hw = RecogScale.HandwritingPass;
    if (S.dots != 0 && Live(S) && !hw) {
        return OneNoteTuplet(table, counts, rows, row, entry, found, strict) ||
               DottedRunTuplet(table, counts, rows, row, entry, found, strict);
    }
    if (S.dots != 0 || !Live(S) || (S.flags & kCandHeld) != 0 ||
        (Joined(S) && (S.flags & kCandBeamed) == 0)) {
        return false;
    }
    if ((IsChord(S) && S.valueCode > 6) || (!IsChord(S) && S.valueCode > 5)) {
        return false;
    }
    const int voices = CountBarVoices(table, counts, rows, strict, false);
    if (row > 0) {
        const int n = RowCount(counts, row - 1);
        for (int e = 0; e < n; ++e) {
            const CandidateRecord& p = table.rows[row - 1][e];
            if (!Live(p) || p.voice != S.voice) {
                continue;
            }
            if (IsChord(S) && Joined(S) && S.valueCode <= 4) {
                if (IsChord(p) && (p.flags & kCandBeamed) != 0 && p.valueCode <= 4 &&
                    !SameStemSide(p, S, voices)) {
                    continue;
                }
                if (p.valueCode == S.valueCode && (p.flags & kCandHeld) == 0) {
                    return false;
                }
            }
            if (!IsChord(S) && IsChord(p) && !Joined(p) && p.valueCode < 5) {
                return false;
            }
        }
    }
    if (strict && FindTupletStart(table, counts, row, entry, 0)) {
        return false;
    }
    const bool compound = Compound(metre);
    Walk w;
    int factor = 0;
    for (int attempt = 1; attempt >= 0; --attempt) {
        if (RunWalk(table, counts, rows, row, entry, metre, voices, attempt, strict, w) == WalkEnd::Refused) {
            return false;
        }
        const bool valid = ValidCount(w.n, compound, S.valueCode, metre);
        factor = 0;
        for (int i = 0; i < w.texts && factor != 1; ++i) {
            for (uint8_t b : w.list[i].bytes) {
                if (Confirms(b, w.n, 5)) {
                    factor = 1;
                    break;
                }
            }
        }
        for (int i = 0; i < w.texts && factor == 0; ++i) {
            for (uint8_t b : w.list[i].bytes) {
                if (Confirms(b, 2 * w.n, 10)) {
                    factor = 2;
                    break;
                }
            }
        }
        if (factor != 0 ||
            (valid && (hw || (!w.shorterSecond && !w.longerSecond) || PlainCrotchetTriplet(S, w)))) {
            break;
        }
        if (attempt == 0) {
            return false;
        }
    }
    const bool confirmed = factor != 0;
    if (w.chords == 0) {
        return false;
    }
    if (!confirmed && !hw) {
        if ((w.restInRun && w.n > 3) || S.valueCode > 5 || (w.n > 3 && (!w.beamedRun || S.valueCode > 4)) ||
            (w.rests > 0 && w.chords * 100 / w.rests < 40)) {
            return false;
        }
    }
    if (factor == 0) {
        factor = 1;
    }
    const int n = w.n * factor;
    int32_t cost = n / 2 > 1 ? n / 2 : 1;
    if (!confirmed) {
        cost += w.allBeamedChords ? 0 : 1;
        cost += (w.shorterSecond || w.longerSecond) ? 1 : 0;
        cost += hw ? 1 : 0;
    }
    int32_t unit = S.ticks / 8 / factor;
    if (w.shorterSecond) {
        unit /= 2;
    }
    const int32_t span = TupletRatio(n, n * unit);
    if (SameTupletInOtherVoice(table, counts, row, S.voice, n, span)) {
        cost = -1;
    }
    if (w.texts > 0 && w.beamStarts <= 1) {
        for (int i = 0; i < w.texts; ++i) {
            const ListedText& t = w.list[i];
            for (uint8_t b : t.bytes) {
                if (!Confirms(b, n, 5)) {
                    continue;
                }
                const int k = t.count;
                if (k == n / 2 + 1 || (n % 2 == 0 && k == n / 2) || (cost >= 0 && (n < 5 || k == n / 2))) {
                    cost = hw ? -1 : 0;
                    if (strict) {
                        table.rows[t.row][t.entry].textFlags &= static_cast<uint8_t>(~kCandTextPending);
                    }
                }
            }
        }
    }
    if (w.beamStarts >= 2 && cost > 0) {
        cost *= w.beamStarts;
    }
    if (!confirmed && (!w.beamedRun || S.valueCode >= 5) && cost >= 0) {
        cost += kTupletDoubtMark;
    }
    found.cost = cost;
    found.count = n;
    found.unitLength = unit;
    found.span = span;
    found.lastRow = w.lastRow;
    return true;
}

void ApplyTuplet(CandidateRecord& record, int32_t count, int32_t unitLength, int32_t span, int32_t lastRow,
                 bool bracket) {
    record.tupletSpan = span;
    record.tupletLastRow = lastRow;
    record.tupletCount = static_cast<uint8_t>(count);
    record.tupletUnit = static_cast<uint8_t>(unitLength - 1);
    record.tupletFlags = static_cast<uint8_t>((record.tupletFlags & ~1) | (bracket ? 1 : 0));
    record.tupletLayout = 0;
    for (int32_t& m : record.tupletMark) {
        m = 0;
    }
}

void RecheckTuplets(CandidateTable& table, const int32_t counts[], int rows, const BarMetre& metre,
                    int depth) {
    rows = ClampRows(rows);
    int starts = 0;
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            starts += table.rows[r][e].tupletCount != 0 ? 1 : 0;
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            CandidateRecord& rec = table.rows[r][e];
            if (rec.tupletCount == 0) {
                continue;
            }
            TupletFound f;
            const bool found = TupletCandidate(table, counts, rows, r, e, metre, f, false);
            if (!found || f.count != rec.tupletCount || f.unitLength != rec.tupletUnit + 1 ||
                f.span != rec.tupletSpan ||
                (starts < depth && f.cost >= 0 && (f.cost & kTupletDoubtMark) != 0)) {
                rec.tupletCount = 0;
            }
        }
    }
}
