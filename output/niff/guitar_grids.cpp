// The fingering search of a transposed guitar chord. Costs and scores are those of a player's hand: few
// fretted strings, a low mean fret and a compact spread; gaps between sounding strings and notes that
// found no string weigh most.
#include "output/niff/guitar_grids.h"

#include <cstdio>

#include "foundation/messages/check_or_throw.h"
#include "score/items/chord_item.h"
#include "score/items/chord_symbol_codec.h"

namespace {

void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

// Semitones above the lowest open string, in standard guitar tuning, so string 0 is the lowest. A
// grid of four strings uses the first four values.
constexpr int kOpenPitch[6] = {0, 5, 10, 15, 19, 24};
// A hand at position p reaches frets p + 1 to p + 5; open strings are within reach from any
// position.
constexpr int kWindow = 5;
// On the top string, whose open pitch is 24, this is fret 24.
constexpr int kHighestPitch = 48;
constexpr int kMaxPosition = 15;

int OpenPitch(int string) {
    Check(string >= 0 && string < 6);
    return kOpenPitch[string];
}

std::unique_ptr<CGuitarGrid> TryShifts(const CGuitarGrid& g);
void FillGaps(CGuitarGrid& g, CGuitarGrid& best, int p);

}  // namespace

// The displaced list has one slot per string; displacedCount tells how many of its entries, from
// the front, are in use.
CGuitarGrid::CGuitarGrid(int strings)
    : frets(size_t(strings), 0),
      played(size_t(strings), 0),
      displaced(size_t(strings), 0),
      strings_(strings) {}

void CGuitarGrid::CopyFrom(const CGuitarGrid& other) {
    // Copies the fingering only, so both grids must have the same number of strings.
    Check(other.strings_ == strings_ && other.displacedCount >= 0 && other.displacedCount <= strings_);
    frets = other.frets;
    played = other.played;
    displaced = other.displaced;
    displacedCount = other.displacedCount;
    valid = other.valid;
}

// Does not look at the played flag; for a silent string the result comes from whatever fret was
// left there.
int CGuitarGrid::Pitch(int string) const {
    return frets[size_t(string)] + OpenPitch(string);
}

// The fret may come out negative, and callers must test for that: pitch 7 is fret 2 on string 1
// (open 5) but fret -3 on string 2 (open 10).
void CGuitarGrid::Place(int string, int pitch) {
    const int open = OpenPitch(string);
    frets[size_t(string)] = pitch - open;
    played[size_t(string)] = 1;
}

// Silences a string but keeps its pitch, so that FillGaps can look for another place for it. A
// string that was already silent adds nothing.
void CGuitarGrid::Displace(int string) {
    if (played[size_t(string)]) {
        Check(displacedCount < strings_);
        displaced[size_t(displacedCount++)] = Pitch(string);
    }
    played[size_t(string)] = 0;
}

void CGuitarGrid::RemoveDisplaced(int k) {
    // Closes the hole so that the used entries stay contiguous; k must be below displacedCount.
    for (int i = k; i + 1 < displacedCount; ++i) {
        displaced[size_t(i)] = displaced[size_t(i + 1)];
    }
    --displacedCount;
}

int CGuitarGrid::FrettedStrings() const {
    int count = 0;
    for (int s = 0; s < strings_; ++s) {
        count += played[size_t(s)] && frets[size_t(s)] != 0 ? 1 : 0;
    }
    return count;
}

int CGuitarGrid::PlayedStrings() const {
    int count = 0;
    for (int s = 0; s < strings_; ++s) {
        count += played[size_t(s)] ? 1 : 0;
    }
    return count;
}

bool CGuitarGrid::HasNegativeFret() const {
    for (int s = 0; s < strings_; ++s) {
        if (played[size_t(s)] && frets[size_t(s)] < 0) {
            return true;
        }
    }
    return false;
}

int CGuitarGrid::Position() const {
    if (PlayedStrings() == 0) {
        return 0;
    }
    int lo = 32;
    int hi = 0;
    for (int s = 0; s < strings_; ++s) {
        if (played[size_t(s)] && frets[size_t(s)] != 0) {
            lo = frets[size_t(s)] < lo ? frets[size_t(s)] : lo;
            hi = frets[size_t(s)] > hi ? frets[size_t(s)] : hi;
        }
    }
    // Puts the highest fret at the top of the window if the lowest then still fits, else starts at
    // the lowest. Frets 7 and 9 give position 4 (window 5 to 9); frets 2 and 9 give position 1
    // (window 2 to 6), leaving 9 out of reach. With open strings only, hi stays 0 and the negative
    // result becomes 0.
    int p = lo > hi - kWindow ? hi - kWindow : lo - 1;
    if (p < 0) {
        p = 0;
    }
    if (p > kMaxPosition) {
        p = kMaxPosition;
    }
    return p;
}

double CGuitarGrid::Cost() const {
    const int n = FrettedStrings();
    double mean = 0;
    for (int s = 0; s < strings_; ++s) {
        if (played[size_t(s)] && frets[size_t(s)] != 0) {
            mean += frets[size_t(s)];
        }
    }
    mean = n > 0 ? mean / n : 0;
    double spread = 0;
    for (int s = 0; s < strings_; ++s) {
        if (played[size_t(s)] && frets[size_t(s)] != 0) {
            spread += (frets[size_t(s)] - mean) * (frets[size_t(s)] - mean);
        }
    }
    // Open strings add nothing. Frets 1 and 3 have mean 2 and squared spread 2, so they cost 40 +
    // 10 + 4 = 54.
    return 20.0 * n + 5.0 * mean + 2.0 * spread;
}

// Counts silent strings between the outermost sounding ones; those outside that range are no gaps.
// With nothing sounding the result is 0.
int CGuitarGrid::Gaps() const {
    int first = -1;
    int last = -1;
    for (int s = 0; s < strings_; ++s) {
        if (played[size_t(s)]) {
            if (first < 0) {
                first = s;
            }
            last = s;
        }
    }
    int gaps = 0;
    for (int s = first + 1; s < last; ++s) {
        gaps += played[size_t(s)] ? 0 : 1;
    }
    return first < 0 ? 0 : gaps;
}

double CGuitarGrid::Score() const {
    // The added ones keep the quotient defined when nothing sounds. With five strings sounding and
    // one pitch displaced, the middle terms are 60 x 2 / 6 + 20 = 40; with none displaced they are
    // 10. Lower is better.
    return 100.0 * Gaps() + 60.0 * (displacedCount + 1) / (PlayedStrings() + 1) + 20.0 * displacedCount +
           Cost();
}

void CGuitarGrid::Read(const ScoreItem* item, int32_t available) {
    Check(strings_ == 6);
    int f[6] = {};
    bool p[6] = {};
    int position = 0;
    ChordSymbolItem_ReadFrame(item, available, f, p, &position);
    for (int s = 0; s < 6; ++s) {
        played[size_t(s)] = p[s] ? 1 : 0;
        // Frames store frets relative to their position while the search needs frets from the nut:
        // a stored 3 at position 4 becomes 7. An open string stays 0.
        frets[size_t(s)] = p[s] && f[s] > 0 ? f[s] + position : f[s];
    }
}

// Turns frets back into frame-relative ones with the position Refinger returned. Frets in its
// window lie above that position, so they stay at 1 or more and are not mistaken for open strings.
// Pitches still in the displaced list are not written.
void CGuitarGrid::Write(ScoreItem* item, int32_t available, int position, int) const {
    int f[6] = {};
    bool p[6] = {};
    for (int s = 0; s < 6 && s < strings_; ++s) {
        p[s] = played[size_t(s)] != 0;
        f[s] = p[s] && frets[size_t(s)] > 0 ? frets[size_t(s)] - position : frets[size_t(s)];
    }
    ChordSymbolItem_WriteFrame(item, available, f, p, position);
}

void CGuitarTabStaffChord::Read(const ScoreItem* item, int32_t available) {
    Check(strings_ == 4 || strings_ == 6);
    int f[kTabMaxStrings] = {};
    bool p[kTabMaxStrings] = {};
    bool ok = true;
    Check(ChordItem_TabFrets(item, available, f, p, strings_, &ok));
    for (int s = 0; s < strings_; ++s) {
        frets[size_t(s)] = f[s];
        played[size_t(s)] = p[s] ? 1 : 0;
    }
    // An unsuccessful decode makes RefingerItem leave the item as it is.
    valid = ok;
}

// Tablature frets count from the nut, so the position is not needed.
void CGuitarTabStaffChord::Write(ScoreItem* item, int32_t, int, int staff) const {
    int f[kTabMaxStrings] = {};
    bool p[kTabMaxStrings] = {};
    for (int s = 0; s < strings_; ++s) {
        p[s] = played[size_t(s)] != 0;
        f[s] = frets[size_t(s)];
    }
    // A stream that cannot grow has already been reported by its reserve; the chord keeps its old form.
    ChordItem_Encode(item, f, p, strings_, PlayedStrings(), staff);
}

namespace {

// Expects frets of 0 or more, which Refinger ensures by running TryShifts when one is negative. At
// position 0, fret 6 is the first to be displaced.
void FoldHigh(CGuitarGrid& g, int p) {
    for (int s = 0; s < g.Strings(); ++s) {
        if (g.played[size_t(s)]) {
            Check(g.frets[size_t(s)] >= 0);
            if (g.frets[size_t(s)] > p + kWindow) {
                g.Displace(s);
            }
        }
    }
}

// Moves the whole chord across the strings at unchanged pitches and returns the form with the
// lowest score. Moving towards string 0 raises the frets: pitch 7 goes from fret 2 on string 1 to
// fret 7 on string 0.
std::unique_ptr<CGuitarGrid> TryShifts(const CGuitarGrid& g) {
    const int n = g.Strings();
    int first = n;
    int last = -1;
    for (int s = 0; s < n; ++s) {
        if (g.played[size_t(s)]) {
            first = s < first ? s : first;
            last = s;
        }
    }
    std::unique_ptr<CGuitarGrid> best = g.Clone();
    bool acceptable = !g.HasNegativeFret();
    // The range goes one step past the edge on either side, so one outermost note may be pushed
    // off the neck and displaced. With all six strings sounding, the offsets are -1 and 1.
    for (int offset = -(first + 1); offset <= n - last; ++offset) {
        if (offset == 0) {
            continue;
        }
        char trace[32];
        std::snprintf(trace, sizeof trace, "Tried offset=%d", offset);
        std::unique_ptr<CGuitarGrid> trial = g.Clone();
        for (int s = 0; s < n; ++s) {
            if (s + offset < 0 || s + offset >= n) {
                trial->Displace(s);
            }
        }
        // Pitches are collected and all strings silenced before any is placed, because Place
        // overwrites frets that another string's move still has to read.
        std::vector<int> pitches(size_t(n), 0);
        std::vector<uint8_t> sounding(size_t(n), 0);
        for (int s = 0; s < n; ++s) {
            sounding[size_t(s)] = trial->played[size_t(s)];
            pitches[size_t(s)] = sounding[size_t(s)] ? trial->Pitch(s) : 0;
            trial->played[size_t(s)] = 0;
        }
        for (int s = 0; s < n; ++s) {
            const int from = s - offset;
            if (from >= 0 && from < n && sounding[size_t(from)]) {
                trial->Place(s, pitches[size_t(from)]);
            }
        }
        if (trial->HasNegativeFret()) {
            continue;
        }
        // The unshifted chord takes part only if it has no negative fret; otherwise the first
        // playable shift replaces it whatever its score. On a tie the earlier candidate stays.
        if (!acceptable || trial->Score() < best->Score()) {
            best = std::move(trial);
            acceptable = true;
        }
    }
    Check(!best->HasNegativeFret());
    return best;
}

void FillGaps(CGuitarGrid& g, CGuitarGrid& best, int p) {
    std::vector<int> free;
    int first = -1;
    int last = -1;
    for (int s = 0; s < g.Strings(); ++s) {
        if (g.played[size_t(s)]) {
            if (first < 0) {
                first = s;
            }
            last = s;
        }
    }
    // Only strings between the outermost sounding ones qualify, the same ones Gaps counts.
    for (int s = first + 1; first >= 0 && s < last; ++s) {
        if (!g.played[size_t(s)]) {
            free.push_back(s);
        }
    }
    Check(static_cast<int>(free.size()) == g.Gaps());
    for (int f : free) {
        for (int k = 0; k < g.displacedCount; ++k) {
            std::unique_ptr<CGuitarGrid> trial = g.Clone();
            trial->Place(f, g.displaced[size_t(k)]);
            trial->RemoveDisplaced(k);
            const int e = trial->frets[size_t(f)];
            // The displaced pitch must be an open string or lie within the hand's window. At
            // position 4 that means fret 0 or frets 5 to 9.
            if (e == 0 || (e > p && e - p <= kWindow)) {
                FillGaps(*trial, *trial, p);
                if (best.Score() > trial->Score()) {
                    best.CopyFrom(*trial);
                }
            }
        }
    }
}

}  // namespace

int Refinger(CGuitarGrid& g, int semitones) {
    // Taken before the transposition, so that the moved chord can be compared with the original
    // fingering.
    const double before = g.Cost();
    for (int s = 0; s < g.Strings(); ++s) {
        if (g.played[size_t(s)]) {
            g.frets[size_t(s)] += semitones;
        }
    }
    for (int s = 0; s < g.Strings(); ++s) {
        if (g.played[size_t(s)] && (g.Pitch(s) > kHighestPitch || g.Pitch(s) < 0)) {
            // Pitches off the instrument are silenced directly instead of through Displace, so
            // they do not enter the displaced list, are not scored there and are not offered to a
            // gap.
            g.played[size_t(s)] = 0;
        }
    }
    // Stays true only when there are fretted strings and all of them are at fret 5 or above, where
    // other strings may give a lower form. A chord of open strings alone does not count as high.
    bool allHigh = g.FrettedStrings() > 0;
    for (int s = 0; s < g.Strings(); ++s) {
        if (g.played[size_t(s)] && g.frets[size_t(s)] != 0 && g.frets[size_t(s)] < kWindow) {
            allHigh = false;
        }
    }
    if (allHigh || g.HasNegativeFret() || g.Cost() > before) {
        std::unique_ptr<CGuitarGrid> shifted = TryShifts(g);
        g.CopyFrom(*shifted);
    }
    int p = g.Position();
    FoldHigh(g, p);
    // Folding can lower the highest fret, which moves the window: frets 2 and 9 first give
    // position 1, and once 9 is displaced, position 0.
    p = g.Position();
    FoldHigh(g, p);
    // Starting from a copy makes leaving the gaps open one of the candidates.
    std::unique_ptr<CGuitarGrid> best = g.Clone();
    FillGaps(g, *best, p);
    g.CopyFrom(*best);
    // Still fits after the gaps are filled, since FillGaps only adds open strings or frets from p
    // + 1 to p + 5.
    return p;
}

void RefingerItem(ScoreItem* item, int32_t available, int semitones, const CGuitarGrid& prototype,
                  int staff) {
    // The clone has the prototype's own kind, so the virtual Read and Write pick the item format,
    // chord frame or tablature, while Refinger works on either.
    std::unique_ptr<CGuitarGrid> grid = prototype.Clone();
    grid->Read(item, available);
    if (!grid->valid) {
        return;
    }
    const int position = Refinger(*grid, semitones);
    grid->Write(item, available, position, staff);
}

void TransposeChordFrame(ScoreItem* item, int32_t available, const CInterval& interval, int staff) {
    RefingerItem(item, available, interval.Semitones(), CGuitarGrid(6), staff);
}

void TransposeTabChord(ScoreItem* item, int32_t available, const CInterval& interval, int strings,
                       int staff) {
    RefingerItem(item, available, interval.Semitones(), CGuitarTabStaffChord(strings), staff);
}
