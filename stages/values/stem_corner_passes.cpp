// Pruning of stem candidates. Each head arrives with up to four measured corners; most of them are ink
// that belongs to something else: a neighbour's stem, a bar line, the next stave's lines, the other heads
// of a chord. These passes cut or drop such corners so that the stem choice that follows sees only the
// stems a head can really carry. Notes settled by the engine's description are left alone.
#include "stages/values/stem_corner_passes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "assembly/note_placement.h"
#include "assembly/note_relations.h"
#include "stages/symbol_arrays.h"

using namespace note_values;

namespace {

// Bounds the list of lower heads gathered for one stem in ResolveSharedStems; the search for that
// stem ends as soon as the list holds this many.
constexpr int32_t kMaxSharedStemHeads = 40;

// Despite the name this has nothing to do with left or right: two heads match when they belong to
// the same stave of the group.
bool SameSideOfGroup(const NoteRecord& a, const NoteRecord& b) {
    return a.staveInGroup == b.staveInGroup;
}

// How far, in staff positions, the open heads stacked in i's column run on from it upwards or downwards:
// each a step or two beyond the one before, over the same columns. 0 when none stands there.
int32_t OpenStackReach(const NoteRecord* notes, int32_t count, int32_t i, bool up) {
    // Positions grow upwards, so step is positive for a head on the side asked for, whichever way
    // that is. With n at 0 and open heads at 2, 4 and 7 the reach goes 0, 2, 4 and stops there, as
    // 7 is three steps beyond 4.
    const NoteRecord& n = notes[i];
    int32_t reach = 0;
    // The heads are not assumed to be sorted by position, so the array is walked again until a
    // whole walk adds nothing. It must end: reach grows with each head taken, and a head at or
    // below the reach is not taken again.
    for (bool grew = true; grew;) {
        grew = false;
        for (int32_t j = 0; j < count; ++j) {
            const NoteRecord& o = notes[j];
            const int32_t step = up ? o.position - n.position : n.position - o.position;
            // Minims (6) and semibreves (7) both extend the stack, so a semibreve that
            // OpenHeadsWithStems has already turned into a minim still counts for the heads after
            // it.
            if (j != i && Live(o) && (o.value == 6 || o.value == 7) && SameSideOfGroup(o, n) &&
                OverlapX(o, n) && step > reach && step <= reach + 2) {
                reach = step;
                grew = true;
            }
        }
    }
    return reach;
}

// Whether the stem on one side of semibreve i (up: above it) is that of a minim of the stack in its column on
// that side: a minim stemmed away from it whose head is narrower by more than a fifth. A chord's heads are of
// one width; a semibreve set on another voice's minim a third off reads the minim's stem down its side.
bool OnTheStemOfANarrowerMinim(const NoteRecord* notes, int32_t count, int32_t i, bool up) {
    const NoteRecord& n = notes[i];
    // The minim must lie within the unbroken stack. One further off in the same column, past a gap
    // of more than two positions, is not considered.
    const int32_t reach = OpenStackReach(notes, count, i, up);
    for (int32_t j = 0; j < count; ++j) {
        const NoteRecord& o = notes[j];
        const int32_t step = up ? o.position - n.position : n.position - o.position;
        // For up the minim must be stemmed up, for down stemmed down. The widths are compared in
        // whole numbers: a semibreve 25 wide against a minim 20 wide gives 125 > 120 and passes,
        // one 24 wide gives 120 > 120 and does not.
        if (j != i && Live(o) && o.value == 6 && SameSideOfGroup(o, n) && OverlapX(o, n) && step > 0 &&
            step <= reach && (o.stemDown != 0) == !up && 5 * (n.right - n.left) > 6 * (o.right - o.left)) {
            return true;
        }
    }
    return false;
}

// A semibreve of the stave a second from note i set against its right side (or its left), within a unit
// of touching it.
bool SemibreveAgainstSide(const NoteRecord* notes, int32_t count, int32_t i, bool right, int32_t unit) {
    const NoteRecord& n = notes[i];
    for (int32_t j = 0; j < count; ++j) {
        const NoteRecord& o = notes[j];
        if (j == i || o.value != 7 || o.doubt >= 6 || o.staveInGroup != n.staveInGroup ||
            std::abs(o.position - n.position) != 1) {
            continue;
        }
        // The gap is signed: negative when the two heads overlap, positive when paper shows
        // between them. With a unit of 3, a right edge at 120 and a neighbour's left edge at 118
        // give -2, which counts as touching; a left edge at 124 gives 4 and does not.
        const int32_t gap = right ? o.left - n.right : n.left - o.right;
        if (gap >= -unit && gap <= unit) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Works in two sweeps, and the order matters: the first reduces heads on a common stem to the one
// corner each has on it, and the second judges the left-up and right-down corners that are still
// there. Both change the notes in place, so a head later in the array is judged against neighbours
// already reduced.
void ResolveSharedStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                        const int32_t* noteCount) {
    const int32_t count = *noteCount;
    std::vector<int32_t> listed;
    listed.reserve(kMaxSharedStemHeads);
    // An up stem right of a head that is also the down stem left of a lower head: both keep only that stem.
    for (int32_t d = 0; d < count; ++d) {
        NoteRecord& dn = notes[d];
        const int32_t stave = NoteStave(staves, staveCount, group, dn);
        if (!OpenToChange(dn) || !Stemmable(dn) || !HasStem(dn, kStemUpRight) || stave < 0) {
            continue;
        }
        SetStaffScale(staves, stave);
        // The tolerance for edges that should coincide, two units on either side. The unit is that
        // of the stave scale just set, so SetStaffScale has to come first.
        const int32_t t = 2 * ScaleUnit();
        listed.clear();
        bool unchanged = false;
        for (int32_t q = 0; q < count && !unchanged; ++q) {
            const NoteRecord& qn = notes[q];
            if (q == d || !OpenToChange(qn) || !ChordKind(qn) || !SameSideOfGroup(qn, dn) ||
                qn.small != dn.small) {
                continue;
            }
            const bool atRight = std::abs(qn.left - dn.right) <= t;
            // Either of these neighbours vetoes the change for d: a head at the right that is
            // higher than d, or one in d's own column at least two positions lower. The veto is
            // tested before the listing, so a higher head at the right is not listed even when it
            // has a left down stem.
            if ((atRight && qn.position > dn.position) ||
                (std::abs(qn.left - dn.left) <= t && qn.position < dn.position - 1)) {
                unchanged = true;
            } else if (HasStem(qn, kStemDownLeft) && atRight) {
                listed.push_back(q);
                if (static_cast<int32_t>(listed.size()) == kMaxSharedStemHeads) {
                    break;
                }
            }
        }
        // Nothing has been altered up to here. The corners are dropped after the search has ended,
        // so a veto met late in the array leaves the heads already listed untouched.
        if (unchanged || listed.empty()) {
            continue;
        }
        for (int32_t k : {kStemUpLeft, kStemDownLeft, kStemDownRight}) {
            DropCorner(dn, k);
        }
        for (int32_t q : listed) {
            for (int32_t k : {kStemUpLeft, kStemUpRight, kStemDownRight}) {
                DropCorner(notes[q], k);
            }
        }
    }
    // The unusual corners (left-up, right-down) stay only on a stem another head shares.
    for (int32_t f = 0; f < count; ++f) {
        NoteRecord& fn = notes[f];
        const int32_t stave = NoteStave(staves, staveCount, group, fn);
        if (!OpenToChange(fn) || !Stemmable(fn) || stave < 0 ||
            !(HasStem(fn, kStemUpLeft) || HasStem(fn, kStemDownRight))) {
            continue;
        }
        SetStaffScale(staves, stave);
        const bool has0 = HasStem(fn, kStemUpLeft);
        const bool has3 = HasStem(fn, kStemDownRight);
        // A corner without a stem starts as kept, since there is nothing to decide for it. For a
        // head with just a left-up stem keep3 is true from the outset, and the search ends at the
        // first neighbour that vouches for the other.
        bool keep0 = !has0;
        bool keep3 = !has3;
        for (int32_t i = 0; i < count && !(keep0 && keep3); ++i) {
            const NoteRecord& o = notes[i];
            if (i == f || !ChordKind(o) || !SameSideOfGroup(o, fn) || o.small != fn.small) {
                continue;
            }
            // The link is asked from f to i. A result of 2 vouches for the left-up stem and 3 for
            // the right-down one; any other result leaves both undecided, and a corner nobody
            // vouches for loses its length below.
            const int32_t r = NotesLinked(notes, staves, staveCount, group, f, i);
            keep0 = keep0 || (has0 && r == 2);
            keep3 = keep3 || (has3 && r == 3);
        }
        if (!keep0) {
            fn.stemLength[kStemUpLeft] = 0;
        }
        if (!keep3) {
            fn.stemLength[kStemDownRight] = 0;
        }
    }
}

// Treats heads outside their stave's band, whose stem candidates may run into the stave above or
// below. A corner whose stem would reach the nearest line of that stave is dropped whole, not
// shortened to the space between.
void CutStemsAtNeighbourStaves(const StaveRecord* staves, int32_t staveCount, int32_t group,
                               NoteRecord* notes, const int32_t* noteCount) {
    for (int32_t i = 0; i < *noteCount; ++i) {
        NoteRecord& n = notes[i];
        const int32_t stave = NoteStave(staves, staveCount, group, n);
        if (!OpenToChange(n) || !UpToSemibreve(n) || stave < 0) {
            continue;
        }
        const StaveRecord& s = staves[stave];
        // Inside the band the pass has nothing to decide, and on a tablature stave it does not
        // apply at all.
        if (s.kind == kStaveTablature || PositionInStaffBand(n.position, s.lines)) {
            continue;
        }
        const int32_t gap = Stave_GapRounded(staves, staveCount, stave);
        bool cut = false;
        // The sign of crossStave exempts one direction: a negative value leaves the up corners
        // alone here, a positive one leaves the down corners alone below, and 0 allows both tests.
        if (stave > 0 && PositionAboveStaffBand(n.position, s.lines) && n.crossStave >= 0) {
            const int32_t previous = stave - 1;
            const int32_t y =
                staves[previous].topY +
                Stave_LineYRounded(staves, previous, std::max(staves[previous].lines - 1, 0), n.left);
            for (int32_t k : {kStemUpLeft, kStemUpRight}) {
                // Rows grow downwards. With a gap of 10, a head top at 100 and a length of 6 the
                // stem ends at row 40: a bottom line at row 45 is reached and the corner dropped,
                // one at row 30 is not. The product is taken in 64 bits so that it cannot
                // overflow.
                if (int64_t{y} >= int64_t{n.top} - int64_t{gap} * n.stemLength[k]) {
                    DropCorner(n, k);
                    cut = true;
                }
            }
        }
        if (stave < staveCount - 1 && PositionBelowStaffBand(n.position, s.lines) && n.crossStave <= 0) {
            const int32_t next = stave + 1;
            const int32_t y = staves[next].topY + Stave_LineYRounded(staves, next, 0, n.left);
            for (int32_t k : {kStemDownLeft, kStemDownRight}) {
                // A down stem is measured from the head's lower edge, one gap below its top, hence
                // the extra gap that the up stems do without.
                if (int64_t{gap} + n.top + int64_t{gap} * n.stemLength[k] >= y) {
                    DropCorner(n, k);
                    cut = true;
                }
            }
        }
        // A head is given up when this pass took a corner from it and no stem is left. One that
        // came in without stems has cut false and keeps its doubt.
        if (cut && std::all_of(n.stemLength, n.stemLength + 4, [](int16_t l) { return l < 1; })) {
            n.doubt = kDoubtDropped;
        }
    }
}

// Turns stemmed semibreves into minims, then clears the doubt of semibreves that stand in one
// column. The second loop has to follow the first, so that a head just turned into a minim no
// longer vouches for a semibreve.
void OpenHeadsWithStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                        const int32_t* noteCount) {
    const int32_t count = *noteCount;
    // A semibreve that carries a stem close to its edge is a minim whose head reads open.
    for (int32_t i = 0; i < count; ++i) {
        NoteRecord& n = notes[i];
        const int32_t stave = NoteStave(staves, staveCount, group, n);
        if (n.value != 7 || n.doubt >= 6 || stave < 0) {
            continue;
        }
        SetStaffScale(staves, stave);
        const int32_t unit = ScaleUnit();
        // The outlines of open heads stacked in thirds make a stroke down their sides as long as the stack:
        // a stem runs on a space past the stack's last head. The rim of a semibreve a second away set
        // against that side, the other head of a second, is no stem either, and nor is the stem of another
        // voice's minim the semibreve stands on.
        const auto stemmed = [&](int32_t k) {
            // Lengths are in spaces and the reach in positions, two to a space, hence the
            // doubling. With a stack reaching 4 positions a length of 3 gives 6 > 6 and is taken
            // for outlines, while a length of 4 gives 8 and is a stem. The test of the corner
            // doubles as up and as right, so this holds just for the two corners passed below:
            // right-up and left-down.
            const int32_t length = EffectiveLength(n, k);
            return length >= 2 && 2 * length > OpenStackReach(notes, count, i, k == kStemUpRight) + 2 &&
                   !SemibreveAgainstSide(notes, count, i, k == kStemUpRight, unit) &&
                   !OnTheStemOfANarrowerMinim(notes, count, i, k == kStemUpRight);
        };
        // A minim's usual corners are the up stem at the right and the down stem at the left;
        // either one is enough.
        if (!stemmed(kStemUpRight) && !stemmed(kStemDownLeft)) {
            continue;
        }
        bool inside = false;
        for (int32_t k = 0; k < 4; ++k) {
            // A stroke of two spaces or more standing five units or further in from the edge runs
            // through the head and not along its side. One such corner, of any of the four, leaves
            // the head a semibreve.
            inside = inside || (EffectiveLength(n, k) >= 2 && StemOffset(n, k) >= 5 * unit);
        }
        if (inside) {
            continue;
        }
        n.value = 6;
        // Brings the support down to the bound that RejectCrossingStems tests other heads against;
        // a lower support stays as it is.
        if (n.support > 99) {
            n.support = 99;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        NoteRecord& n = notes[i];
        // Just a doubt of exactly 5 is lifted. The neighbour needs a doubt below 6, so two
        // semibreves of doubt 5 in one column vouch for each other: the first is cleared by the
        // second, then the second by the first.
        if (n.value != 7 || n.doubt != 5 || Settled(n)) {
            continue;
        }
        for (int32_t j = 0; j < count; ++j) {
            const NoteRecord& o = notes[j];
            if (j != i && o.value == 7 && o.doubt < 6 && SameSideOfGroup(o, n) && OverlapX(o, n)) {
                n.doubt = 0;
                break;
            }
        }
    }
}

// Cuts back the weak corners of a head that has at least one sound one. A corner is weak when its
// limit is 1 or less, or when it is a left corner whose stem stands less than two units in from
// the edge.
void LimitWeakCorners(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                      const int32_t* noteCount) {
    for (int32_t i = 0; i < *noteCount; ++i) {
        NoteRecord& n = notes[i];
        const int32_t stave = NoteStave(staves, staveCount, group, n);
        if (!OpenToChange(n) || !UpToSemibreve(n) || stave < 0) {
            continue;
        }
        SetStaffScale(staves, stave);
        const int32_t unit = ScaleUnit();
        auto wideEnough = [&](int32_t k) { return !LeftCorner(k) || StemOffset(n, k) >= 2 * unit; };
        bool anySupported = false;
        for (int32_t k = 0; k < 4; ++k) {
            anySupported = anySupported || (HasStem(n, k) && StemLimit(n, k) > 1 && wideEnough(k));
        }
        // With no sound corner to fall back on, the weak ones are all the evidence the head has,
        // and they are left as they are.
        if (!anySupported) {
            continue;
        }
        for (int32_t k = 0; k < 4; ++k) {
            if (StemLimit(n, k) <= 1 || !wideEnough(k)) {
                // A weak corner ends one short of its limit. A left corner too near the edge, with
                // length 6 and limit 4, comes down to 3; a limit of 1 or 0 brings the length to 0.
                // A length already below that is not raised.
                n.stemLength[k] = static_cast<int16_t>(
                    std::min<int32_t>(n.stemLength[k], std::max(0, StemLimit(n, k) - 1)));
            }
        }
    }
}

void DropStemsOnBarlines(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                         const int32_t* noteCount, const SymbolRecord* symbols, int32_t symbolCount) {
    for (int32_t i = 0; i < *noteCount; ++i) {
        NoteRecord& n = notes[i];
        const int32_t stave = NoteStave(staves, staveCount, group, n);
        if (!OpenToChange(n) || !Stemmable(n) || stave < 0) {
            continue;
        }
        const bool hasLeft = HasStem(n, kStemUpLeft) || HasStem(n, kStemDownLeft);
        const bool hasRight = HasStem(n, kStemUpRight) || HasStem(n, kStemDownRight);
        // A head with stems on one side alone is passed over, so a bar line cannot take them from
        // it. The pass looks at heads with candidates on both sides, where one may be a bar line
        // beside the head.
        if (!hasLeft || !hasRight) {
            continue;
        }
        SetStaffScale(staves, stave);
        const int32_t unit = ScaleUnit();
        const int32_t a = staves[stave].topY + Stave_TopYAt(staves, stave, n.left);
        const int32_t w = staves[stave].topY +
                          Stave_LineYRounded(staves, stave, std::max(staves[stave].lines - 1, 0), n.left);
        // A quarter of the height from top line to bottom line, which is one space on a stave of
        // five lines. It serves as the head's height and as the step for stem lengths in the tests
        // below.
        const int32_t b = (w - a) / 4;
        const int32_t centre = (n.left + n.right) / 2;
        // A stem standing on a bar line is the bar line, when the stem reaches into the stave.
        auto upOnBar = [&](int32_t k) {
            // With a at 100, w at 140 and b at 10, a head top at 160 below the stave and a length
            // of 3 end at row 130, inside the stave, and pass; a length of 1 ends at 150 and does
            // not. A head whose top is at or above the top line fails, as its up stem leads away
            // from the stave.
            return StemOffset(n, k) < 2 * unit && HasStem(n, k) && a < n.top &&
                   n.top - b * n.stemLength[k] < w;
        };
        auto downOnBar = [&](int32_t k) {
            return StemOffset(n, k) < 2 * unit && HasStem(n, k) && b + n.top < w &&
                   a < b + n.top + b * n.stemLength[k];
        };
        auto isBar = [&](const SymbolRecord& s) {
            return (s.kind == kSymbolBarSingle || s.kind == kSymbolBarFinal || s.kind == 56) &&
                   s.staveInGroup == n.staveInGroup;
        };
        for (int32_t j = 0; j < symbolCount; ++j) {
            // Both left corners may go, to one bar line or to several; once neither has a stem
            // there is nothing left for further symbols to take.
            if (!HasStem(n, kStemUpLeft) && !HasStem(n, kStemDownLeft)) {
                break;
            }
            const SymbolRecord& s = symbols[j];
            // The bar line must end left of the head's centre. A final bar line is passed over on
            // this side but counts in the loop for the right side.
            if (!isBar(s) || s.kind == kSymbolBarFinal || centre - s.right <= 0) {
                continue;
            }
            for (int32_t k : {kStemUpLeft, kStemDownLeft}) {
                const bool reaches = s.right >= n.left + StemOffset(n, k) - 4 * unit;
                if (reaches && (k == kStemUpLeft ? upOnBar(k) : downOnBar(k))) {
                    n.stemLength[k] = 0;
                }
            }
        }
        for (int32_t j = 0; j < symbolCount; ++j) {
            if (!HasStem(n, kStemUpRight) && !HasStem(n, kStemDownRight)) {
                break;
            }
            const SymbolRecord& s = symbols[j];
            if (!isBar(s) || s.left <= centre) {
                continue;
            }
            for (int32_t k : {kStemUpRight, kStemDownRight}) {
                const bool reaches = 4 * unit + n.right - StemOffset(n, k) >= s.left;
                if (reaches && (k == kStemUpRight ? upOnBar(k) : downOnBar(k))) {
                    n.stemLength[k] = 0;
                }
            }
        }
    }
}

// Stem lengths come in measured from each head itself. This pass takes off the part that runs
// along the other heads of the chord, so that what is left is the stem beyond the last of them.
// Lengths are changed in place, so later heads see the shortened stems of earlier ones.
void ShortenStemsThroughChords(const StaveRecord* staves, int32_t staveCount, int32_t group,
                               NoteRecord* notes, const int32_t* noteCount) {
    const int32_t count = *noteCount;
    for (int32_t i = 0; i < count; ++i) {
        NoteRecord& n = notes[i];
        const int32_t stave = NoteStave(staves, staveCount, group, n);
        if (!OpenToChange(n) || !UpToSemibreve(n) || stave < 0) {
            continue;
        }
        SetStaffScale(staves, stave);
        const int64_t gap = Stave_GapRounded(staves, staveCount, stave);
        // The gap is the divisor further down, so a stave without a usable one is left out.
        if (gap < 1) {
            continue;
        }
        const int64_t y = n.top;
        // The largest distance to a linked head, for each corner, in pixels. A corner that meets
        // no such head keeps the minimum, which is raised to 0 below and cuts nothing.
        int64_t cut[4] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
        for (int32_t j = 0; j < count; ++j) {
            const NoteRecord& o = notes[j];
            if (j == i || !SameSideOfGroup(o, n) || !Live(o) || !ChordKind(o) ||
                NotesLinked(notes, staves, staveCount, group, j, i) == 0) {
                continue;
            }
            const int64_t down =
                std::max(EffectiveLength(o, kStemDownLeft), EffectiveLength(o, kStemDownRight));
            const int64_t up = std::max(EffectiveLength(o, kStemUpLeft), EffectiveLength(o, kStemUpRight));
            // Together the two ends give the rows that the other head covers with its longest
            // stems. It matters for a corner when those rows meet the ones this head's stem runs
            // through.
            const int64_t upEnd = o.top - up * gap;
            const int64_t downEnd = o.top + gap + down * gap;
            for (int32_t k : {kStemUpLeft, kStemUpRight}) {
                if (upEnd <= y && y - n.stemLength[k] * gap <= downEnd) {
                    // A head on the far side gives a negative distance, which shortens nothing: a
                    // lower head does not cut an up stem, nor a higher one a down stem.
                    cut[k] = std::max(cut[k], y - o.top);
                }
            }
            for (int32_t k : {kStemDownLeft, kStemDownRight}) {
                if (y <= downEnd && upEnd <= n.stemLength[k] * gap + gap + y) {
                    cut[k] = std::max(cut[k], o.top - y);
                }
            }
        }
        // The chord's stem is counted from its outermost head.
        for (int32_t k = 0; k < 4; ++k) {
            // Rounded to the nearest space. With a gap of 10, a head top at 100 and a linked
            // head's at 80, an up stem of length 6 loses 20 / 10 = 2 and keeps 4, its length above
            // the upper head. The length does not go below 0.
            const int32_t spaces =
                static_cast<int32_t>(static_cast<double>(std::max<int64_t>(cut[k], 0)) / gap + 0.5);
            n.stemLength[k] = static_cast<int16_t>(std::max(0, n.stemLength[k] - spaces));
        }
    }
}

// Stems on diagonally opposite corners are the mark of a head that two voices share, and
// SettleStemAndValue splits heads on the same two pairs. Here each stem of such a pair is held to
// its own limit; a lone stem, or two on one side, is not touched.
void ClampOpposedStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                       const int32_t* noteCount) {
    for (int32_t i = 0; i < *noteCount; ++i) {
        NoteRecord& n = notes[i];
        if (!OpenToChange(n) || !UpToSemibreve(n) || NoteStave(staves, staveCount, group, n) < 0) {
            continue;
        }
        if (HasStem(n, kStemUpLeft) && HasStem(n, kStemDownRight)) {
            CutToLimit(n, kStemUpLeft);
            CutToLimit(n, kStemDownRight);
        }
        if (HasStem(n, kStemUpRight) && HasStem(n, kStemDownLeft)) {
            CutToLimit(n, kStemUpRight);
            CutToLimit(n, kStemDownLeft);
        }
    }
}

void KeepStrongestCorner(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                         const int32_t* noteCount) {
    for (int32_t i = 0; i < *noteCount; ++i) {
        NoteRecord& n = notes[i];
        if (!Changeable(n) || !UpToSemibreve(n) || NoteStave(staves, staveCount, group, n) < 0) {
            continue;
        }
        int32_t strongest = -1;
        for (int32_t k = 0; k < 4; ++k) {
            // The comparison is strict, so of two equal limits the corner with the lower index
            // wins. A limit of 1 is enough to be the strongest when nothing better is there.
            if (HasStem(n, k) && StemLimit(n, k) >= 1 &&
                (strongest < 0 || StemLimit(n, k) > StemLimit(n, strongest))) {
                strongest = k;
            }
        }
        if (strongest < 0) {
            continue;
        }
        for (int32_t k = 0; k < 4; ++k) {
            // Rivals go when their limit is 2 or less. With stems on all corners and limits 5, 2,
            // 3 and 1, the first corner is the strongest, the second and fourth are cleared, and
            // the third stays for the later choice. The strongest itself is not cleared, so a head
            // that has one keeps a stem.
            if (k != strongest && StemLimit(n, k) <= 2) {
                n.stemLength[k] = 0;
            }
        }
    }
}

void SettleChordMiddleStems(const StaveRecord* staves, int32_t staveCount, int32_t group, NoteRecord* notes,
                            const int32_t* noteCount) {
    const int32_t count = *noteCount;
    enum : uint8_t { kNotTaken = 0, kTaken = 1, kMiddle = 2 };
    // The heads are marked before any length changes. Step 1 removes stems, and a head treated
    // there would no longer show the opposed pair if step 2 tested for it afresh. A head marked as
    // a middle one in step 1 is left out of step 2.
    std::vector<uint8_t> taken(static_cast<size_t>(std::max(count, 0)), kNotTaken);
    for (int32_t i = 0; i < count; ++i) {
        const NoteRecord& n = notes[i];
        const bool opposed = (HasStem(n, kStemUpLeft) && HasStem(n, kStemDownRight)) ||
                             (HasStem(n, kStemUpRight) && HasStem(n, kStemDownLeft));
        if (OpenToChange(n) && Stemmable(n) && opposed && NoteStave(staves, staveCount, group, n) >= 0) {
            taken[i] = kTaken;
        }
    }
    // 1: a chord's top head keeps its up stem, its bottom head its down stem, a middle head the longer.
    for (int32_t i = 0; i < count; ++i) {
        if (taken[i] == kNotTaken) {
            continue;
        }
        NoteRecord& n = notes[i];
        bool lower = false;
        bool higher = false;
        // Stops once a head has been found on both sides, as more neighbours cannot change the
        // answer. A head alone in its column leaves both flags false and keeps its two stems, to
        // be shared between two voices later.
        for (int32_t j = 0; j < count && !(lower && higher); ++j) {
            const NoteRecord& o = notes[j];
            if (j == i || !SameSideOfGroup(o, n) || !ChordKind(o) || !Live(o) || !OverlapX(o, n)) {
                continue;
            }
            lower = lower || o.position < n.position;
            higher = higher || o.position > n.position;
        }
        bool dropUp = false;
        bool dropDown = false;
        if (lower && higher) {
            taken[i] = kMiddle;
            if (HasStem(n, kStemUpLeft) && HasStem(n, kStemDownRight)) {
                dropUp = n.stemLength[kStemDownRight] < n.stemLength[kStemUpLeft];
            } else {
                dropUp = n.stemLength[kStemDownLeft] < n.stemLength[kStemUpRight];
            }
            dropDown = !dropUp;
        } else if (lower) {
            dropDown = true;
        } else if (higher) {
            dropUp = true;
        }
        if (dropUp) {
            n.stemLength[kStemUpLeft] = n.stemLength[kStemUpRight] = 0;
        }
        if (dropDown) {
            n.stemLength[kStemDownLeft] = n.stemLength[kStemDownRight] = 0;
        }
    }
    // 2: a right stem standing on the line of a left stem of the head beside it belongs to that head when
    // the neighbour's column is nearer its own edge.
    for (int32_t i = 0; i < count; ++i) {
        if (taken[i] != kTaken) {
            continue;
        }
        NoteRecord& n = notes[i];
        // The stave needs no test here: a head was marked above only if its stave was found.
        SetStaffScale(staves, NoteStave(staves, staveCount, group, n));
        const int32_t unit = ScaleUnit();
        int32_t r = 0;
        for (int32_t k : {kStemUpRight, kStemDownRight}) {
            if (HasStem(n, k)) {
                r = std::max(r, StemX(n, k, unit));
            }
        }
        for (int32_t j = 0; j < count; ++j) {
            const NoteRecord& o = notes[j];
            // Only heads that start at or beyond this one's right edge count as standing beside
            // it; one that overlaps it belongs to its own column.
            if (j == i || !SameSideOfGroup(o, n) || !ChordKind(o) || !Live(o) || o.left < n.right) {
                continue;
            }
            int32_t l = INT_MAX;
            int32_t offset = INT_MAX;
            for (int32_t k : {kStemUpLeft, kStemDownLeft}) {
                if (HasStem(o, k)) {
                    l = std::min(l, StemX(o, k, unit));
                    offset = std::min(offset, StemOffset(o, k));
                }
            }
            // A neighbour without a left stem leaves l at its maximum and is passed over. So is
            // one whose left stem stands more than a unit to the right of this head's rightmost
            // stem, as the two are then separate strokes.
            if (l == INT_MAX || l > r + unit) {
                continue;
            }
            for (int32_t k : {kStemUpRight, kStemDownRight}) {
                // The stroke goes to the head whose edge it is closer to. An offset of 2 at the
                // neighbour against 5 here clears this head's stem; equal offsets leave it in
                // place.
                if (HasStem(n, k) && offset < StemOffset(n, k)) {
                    n.stemLength[k] = 0;
                }
            }
        }
    }
}
