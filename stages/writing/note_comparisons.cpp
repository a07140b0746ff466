// Whether two notes of a stave sound together: the x they are compared by, the horizontal overlap test
// with its tolerances, and the stem and edge tests of the chord merge.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"
#include "recognition/recog_state.h"
#include "score/staves/stave_records.h"
#include "stages/writing/chord_writing.h"

namespace {

// Stems farther apart than five quarters of the narrower head are two stems.
constexpr int32_t kTwoStemsQuarters = 5;
// A down stem's note clear of an up stem's note a second off by more than a sixth of the narrower head
// comes after it: two voices set their second touching, an engraver the next note a little clear.
constexpr int32_t kClearOfASecondParts = 6;

bool Stemmed(const NoteRecord& n) {
    return n.value <= 6;
}

bool Pending(const NoteRecord& n) {
    return n.doubt <= kDoubtValid && n.topLineY != kHeldBackMark;
}

// The position range of a note grown by the pending notes of its stave that overlap it and share its
// value, stem side and beam flags.
void PositionRange(const GroupWriter& w, const NoteRecord& x, int32_t* low, int32_t* high) {
    *low = *high = x.position;
    for (int32_t i = 0; i < w.NoteCount(); ++i) {
        const NoteRecord& n = w.arrays->notes[i];
        if (&n == &x || !Pending(n) || n.staveInGroup != x.staveInGroup || n.right < x.left ||
            n.left > x.right || n.value != x.value || n.stemDown != x.stemDown ||
            n.beamFlags[0] != x.beamFlags[0] || n.beamFlags[1] != x.beamFlags[1]) {
            continue;
        }
        *low = std::min<int32_t>(*low, n.position);
        *high = std::max<int32_t>(*high, n.position);
    }
}

// Whether another head of the stave, written or pending, stands on the note's stem: a head overlapping it
// with its value and stem side.
bool HeadsOnItsStem(const GroupWriter& w, const NoteRecord& x) {
    for (int32_t i = 0; i < w.NoteCount(); ++i) {
        const NoteRecord& n = w.arrays->notes[i];
        if (&n != &x && (n.doubt <= kDoubtValid || n.doubt == kDoubtWritten) &&
            n.staveInGroup == x.staveInGroup && n.right >= x.left && n.left <= x.right &&
            n.value == x.value && n.stemDown == x.stemDown && n.position != x.position) {
            return true;
        }
    }
    return false;
}

// Whether a stemmed head of the other stem side than x's, written or pending, stands in x's column (not
// other): another voice sounding with x.
bool OtherVoiceInItsColumn(const GroupWriter& w, const NoteRecord& x, const NoteRecord& other) {
    for (int32_t i = 0; i < w.NoteCount(); ++i) {
        const NoteRecord& n = w.arrays->notes[i];
        if (&n != &x && &n != &other && (n.doubt <= kDoubtValid || n.doubt == kDoubtWritten) &&
            n.staveInGroup == x.staveInGroup && n.right > x.left && n.left < x.right && Stemmed(n) &&
            n.stemDown != x.stemDown) {
            return true;
        }
    }
    return false;
}

// A beam that leaps across its own stave sets its low heads' stems up to it and its high heads' stems down
// (a knee). A down stem's head followed on the beam by an up stem's stands with its stem on the left and
// the next head's stem on that head's right, so the two heads may overlap while their stems stand apart:
// b, beamed, right of a by more than half a head and well away from it in position, is the beam's next note,
// not a second voice sounding with a. (The side of its stem that b's beams were read on is no help: on
// such a beam it may be either.)
bool KneeStep(const NoteRecord& a, const NoteRecord& b) {
    return a.stemDown && !b.stemDown && a.value <= 4 && b.value <= 4 && a.beamFlags[0] && b.beamFlags[0] &&
           b.left - a.left > (a.right - a.left) / 2 && std::abs(a.position - b.position) >= 3;
}

}  // namespace

int32_t NoteX(const NoteRecord* notes, int32_t index, int32_t unit) {
    const NoteRecord& n = notes[index];
    if (RecogScale.HandwrittenPage || RecogScale.ScoreBuilderPass || n.value > 6) {
        return n.left;
    }
    const int stem = (n.stemDown ? 2 : 0) + (n.stemRight ? 1 : 0);
    if (n.stemLength[stem] < 1) {
        return n.left;
    }
    const int32_t offset = n.stemShape[stem] & 0xFF;
    return n.stemRight ? n.right + 4 * unit - offset : n.left + offset - 4 * unit;
}

int Note_AccidentalCode(const NoteRecord* notes, int32_t index) {
    const NoteRecord& n = notes[index];
    for (int32_t i = 0; i < std::clamp<int32_t>(n.markCount, 0, kMaxMarks); ++i) {
        if (n.marks[i].code >= 128 && n.marks[i].code <= 134) {
            return n.marks[i].code - 127;
        }
    }
    return 0;
}

int Notes_OverlapTest(const GroupWriter& w, int32_t a, int32_t b, int32_t unit, int mode, int staveKind) {
    const NoteRecord& A = w.arrays->notes[a];
    const NoteRecord& B = w.arrays->notes[b];
    const bool hand = RecogScale.HandwrittenPage;
    int32_t aL = A.left, aR = A.right, bL = B.left, bR = B.right;
    // 1. Ranges.
    if (hand) {
        const int32_t I = static_cast<int32_t>(std::lround(1.5 * A.space));
        if (aR - aL < I) {
            const int32_t grow = (I - (aR - aL)) / 2;
            aL -= grow;
            aR += grow;
        }
        if (bR - bL < I) {
            const int32_t grow = (I - (bR - bL)) / 2;
            bL -= grow;
            bR += grow;
        }
    }
    // 2. Tolerance.
    const int32_t W = aR - aL;
    int32_t T = W / 2;
    const int32_t reduced = hand ? -(W / 4) : 0;
    const bool stemsDiffer = A.stemDown != B.stemDown;
    if (!(stemsDiffer && Stemmed(A) && Stemmed(B))) {
        bool aTook = false;
        if (!(stemsDiffer && !Stemmed(A))) {
            aTook = true;
            if (A.value <= 4 && (!A.beamFlags[0] || A.beamFlags[1])) {
                T = reduced;
            }
        }
        if (B.value <= 4) {
            if (B.beamFlags[0] && !B.beamFlags[1]) {
                T = reduced;
            } else if (B.beamFlags[0] && aTook && A.beamFlags[0]) {
                T = reduced;
            }
        }
        if (A.position == B.position) {
            T = std::min(T, reduced);
        }
    }
    // 3. Small notes and notes across staves.
    if (A.small || B.small) {
        T = std::min(T, 0);
    }
    if (A.crossStave != B.crossStave && stemsDiffer) {
        for (const NoteRecord* x : {&A, &B}) {
            if ((!x->stemDown && x->crossStave > 0) || (x->stemDown && x->crossStave < 0)) {
                T = -((W + (W < 0 ? 1 : 0)) / 2);
            }
        }
    }
    // 4. A bar line between them.
    if (T > 0) {
        for (int32_t i = 0; i < w.SymbolCount(); ++i) {
            const SymbolRecord& s = w.arrays->symbols[i];
            if (s.kind == 48 && s.doubt <= kDoubtValid && s.staveInGroup == A.staveInGroup &&
                s.right >= A.right && s.left <= B.left) {
                T = std::min(T, 0);
                break;
            }
        }
    }
    // 5. Positions of notes on different stem sides.
    if (stemsDiffer || !Stemmed(A) || !Stemmed(B)) {
        int32_t aLow, aHigh, bLow, bHigh;
        PositionRange(w, A, &aLow, &aHigh);
        PositionRange(w, B, &bLow, &bHigh);
        bool skipNext = false;
        if (B.stemDown || !Stemmed(B)) {
            if (aLow - 2 >= bHigh && (!A.stemDown || !Stemmed(A))) {
                T = std::min(T, 0);
                skipNext = true;
            } else if (B.stemDown && Stemmed(B)) {
                skipNext = true;
            }
        }
        if (!skipNext && bLow >= aHigh + 2 && (A.stemDown || !Stemmed(A))) {
            T = std::min(T, 0);
        }
        if (hand && aLow == bLow && aHigh == bHigh) {
            T = std::max<int32_t>(T, A.space);
        }
    }
    // 6. Two long notes.
    if (A.value == B.value && A.value > 6) {
        T = std::max(T, hand ? W / 2 : W / 4);
    }
    // 7. Range extension along the stem side.
    const bool transcribing = RecogState.inkTranscription;
    if (staveKind != kStaveTablature && staveKind != kStaveFewLines && (!hand || transcribing)) {
        if (Stemmed(A) && A.stemDown == A.stemRight) {
            if (A.stemDown && !B.stemRight && aL < bL) {
                aR = 2 * aR - aL;
            } else if (!A.stemDown && B.stemRight && bR < aR) {
                aL = 2 * aL - aR;
            }
        }
        if (Stemmed(B) && B.stemDown == B.stemRight) {
            if (B.stemDown && !A.stemRight && bL < aL) {
                bR = 2 * bR - bL;
            } else if (!B.stemDown && A.stemRight && aR < bR) {
                bL = 2 * bL - bR;
            }
        }
    }
    // 8. Overlap within the tolerance.
    if (bL < aR + T && aL - T < bR) {
        // Two voices a second apart set their heads side by side: they sound together as surely as heads
        // that overlap when the up stem's head is on the left, its stem against the other's, or the two
        // touch, and so does a semibreve set touching another voice's stemmed note a second off, on either
        // side of it. A down stem's note with an up stem's note a little after it is the next note, and so is
        // a down stem's note more than a sixth of a head clear after an up stem's chord or lone note (the
        // next note of a run whose stems turn, set close: two voices set their second touching), and a chord
        // whose head of a second stands on the far side of its stem. Beside an up stem's note that already
        // has the other voice's head in its column, a down stem's note a little clear stays with it. Two
        // voices on one note whose heads differ in shape sound together when set with the up stem against the
        // down one, or touching with each stem on its outer side; a note after the other voice's on its line
        // or space stands clear of its stem. Heads stemmed the same way on stems well apart are notes of
        // their own, however close their heads: the head a chord sets on the far side of its stem for a
        // second may reach back over the note before.
        const bool bothStemmed = stemsDiffer && Stemmed(A) && Stemmed(B);
        if (bothStemmed && KneeStep(A, B)) {
            return 0;
        }
        const bool upOnTheLeft = A.stemDown ? bL < aL : aL < bL;
        const int32_t narrower = std::min(aR - aL, bR - bL);
        const int32_t gap = std::max(aL, bL) - std::min(aR, bR);
        const bool touching = gap <= narrower / 8;
        const int32_t stemsApart =
            std::abs(NoteX(w.arrays->notes, a, unit) - NoteX(w.arrays->notes, b, unit));
        if (Notes_OnStemsApart(w.arrays->notes, a, b, unit)) {
            return 1;
        }
        const NoteRecord& up = A.stemDown ? B : A;
        const bool clearAfterTheUpStem =
            bothStemmed && std::abs(A.position - B.position) == 1 && kClearOfASecondParts * gap > narrower &&
            (HeadsOnItsStem(w, up) || !OtherVoiceInItsColumn(w, up, A.stemDown ? A : B));
        const bool oneLong = Stemmed(A) != Stemmed(B) && std::max(A.value, B.value) > 6;
        const bool secondApart =
            ((bothStemmed && ((upOnTheLeft && stemsApart <= narrower && !clearAfterTheUpStem) || touching)) ||
             (oneLong && touching)) &&
            std::abs(A.position - B.position) == 1;
        const NoteRecord& first = aL <= bL ? A : B;
        const NoteRecord& second = aL <= bL ? B : A;
        const bool stemsOutside = first.stemDown && !first.stemRight && !second.stemDown && second.stemRight;
        const bool unison = bothStemmed && A.position == B.position &&
                            (stemsApart <= narrower / 4 || (touching && stemsOutside));
        return (aL < bR && bL < aR) || secondApart || unison ? 2 : 1;
    }
    // 9. Apart: close stems only, then by beams.
    const int32_t limit = std::min({(aR - aL) / 4, (bR - bL) / 4, 3 * unit});
    if (std::abs(NoteX(w.arrays->notes, a, unit) - NoteX(w.arrays->notes, b, unit)) > limit) {
        return 0;
    }
    if (mode == 1 && stemsDiffer) {
        for (int32_t i = 0; i < w.NoteCount(); ++i) {
            const NoteRecord& n = w.arrays->notes[i];
            if (n.doubt <= kDoubtValid && n.staveInGroup == A.staveInGroup && n.left > bL && n.left < bR) {
                return 0;
            }
        }
    }
    if (A.beamFlags[0]) {
        if (B.beamFlags[0] && (B.beamFlags[1] != 0) == (A.beamFlags[1] != 0)) {
            return 2;
        }
        if (!A.beamFlags[1]) {
            return 0;
        }
    }
    return !B.beamFlags[0] || !B.beamFlags[1] ? 2 : 0;
}

bool Notes_OnStemsApart(const NoteRecord* notes, int32_t a, int32_t b, int32_t unit) {
    const NoteRecord& A = notes[a];
    const NoteRecord& B = notes[b];
    if (!Stemmed(A) || !Stemmed(B) || A.stemDown != B.stemDown) {
        return false;
    }
    // One stem serves a chord's heads on both of its sides, so their stem x agree within the stem's own
    // width, and a stem read on the wrong side of a head stands about the head's width away. A semiquaver
    // close before a chord whose head of a second reaches back over it has its stem about a head and two
    // fifths from the chord's.
    const int32_t narrower = std::min(A.right - A.left, B.right - B.left);
    const int32_t stemsApart = std::abs(NoteX(notes, a, unit) - NoteX(notes, b, unit));
    return 4 * stemsApart > kTwoStemsQuarters * narrower;
}

bool Notes_StemsOverlap(const NoteRecord* notes, int32_t a, int32_t b, double halfSpace) {
    const NoteRecord& A = notes[a];
    const NoteRecord& B = notes[b];
    if (!(Stemmed(A) && Stemmed(B) && A.stemDown != B.stemDown)) {
        return true;
    }
    struct Extent {
        double from, to;
        bool live;
    };
    auto extents = [halfSpace](const NoteRecord& n, Extent out[4]) {
        for (int k = 0; k < 4; ++k) {
            const int32_t m = n.stemLength[k];
            out[k].live = m >= 1;
            const double length = (2.0 * m + 1) * halfSpace;
            if (k < 2) {
                out[k].from = n.top - length;
                out[k].to = n.top;
            } else {
                out[k].from = n.bottom;
                out[k].to = n.bottom + length;
            }
        }
    };
    Extent ea[4], eb[4];
    extents(A, ea);
    extents(B, eb);
    for (const Extent& x : ea) {
        for (const Extent& y : eb) {
            if (x.live && y.live && x.from < y.to && y.from < x.to) {
                return true;
            }
        }
    }
    return false;
}

bool Notes_CloseTogether(const NoteRecord* notes, int32_t a, int32_t b, double halfSpace) {
    const NoteRecord& A = notes[a];
    const NoteRecord& B = notes[b];
    if (!Stemmed(A) || !Stemmed(B)) {
        return true;
    }
    if (A.stemRight == B.stemRight) {
        return std::abs(A.left - B.left) < halfSpace && std::abs(A.right - B.right) < halfSpace;
    }
    const NoteRecord& x = A.stemRight ? B : A;  // the note whose stem is on the left
    const NoteRecord& y = A.stemRight ? A : B;
    const int32_t dl = x.left - y.left, dr = x.right - y.right;
    return !(dl >= 0 && dl < halfSpace && dr >= 0 && dr < halfSpace);
}
