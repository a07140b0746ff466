// The notehead search rates every plausible place and keeps every class above 89 %, so these passes
// settle which of the overlapping findings are one printed head, and which combinations cannot be
// printed at all (a head between two real ones, seconds of both kinds, stems that belong to a neighbour).
#include "stages/heads/notehead_cleanup.h"

#include <algorithm>
#include <cstdlib>

#include "stages/appendages/appendage_passes.h"

namespace {

constexpr int32_t kBlack = 5;
constexpr int32_t kMinim = 6;
constexpr int32_t kSemibreve = 7;
constexpr int32_t kBreve = 8;
// Records whose doubt fell this low were marked as artefacts by the heads-in-between pass.
constexpr int16_t kArtefactMark = 256;
constexpr int16_t kArtefactFloor = -129;
// A stroke of fewer spaces than this from an open head is no minim's stem.
constexpr int32_t kLeastMinimStem = 2;

bool Live(const NoteRecord& n) {
    return n.doubt <= kDoubtValid;
}
bool LiveNormal(const NoteRecord& n) {
    return Live(n) && n.small == 0;
}
bool Open(const NoteRecord& n) {
    return n.value >= kMinim;
}
int32_t Width(const NoteRecord& n) {
    return n.right - n.left;
}
bool OverlapX(const NoteRecord& a, const NoteRecord& b) {
    return a.left <= b.right && a.right >= b.left;
}
bool HasStemOf(const NoteRecord& n, int32_t spaces) {
    for (int16_t s : n.stemLength) {
        if (s >= spaces)
            return true;
    }
    return false;
}

// Pass 1: a small head found under a normal black head (or a minim of a chord) is the same ink read twice.
void DropSmallUnderNormal(NoteRecord* notes, int32_t* count, int32_t first, int32_t f) {
    for (int32_t e = first; e < *count; ++e) {
        const NoteRecord& head = notes[e];
        if (!LiveNormal(head))
            continue;
        bool covers = !Open(head);
        for (int32_t o = first; o < *count && !covers; ++o) {
            covers = o != e && LiveNormal(notes[o]) && std::abs(notes[o].position - head.position) == 2 &&
                     OverlapX(notes[o], head);
        }
        if (!covers)
            continue;
        for (int32_t i = first; i < *count;) {
            const NoteRecord& s = notes[i];
            if (Live(s) && s.small != 0 && s.top <= head.bottom + f && s.bottom >= head.top - f &&
                s.left <= head.right && s.right >= head.left) {
                Notes_RemoveAt(notes, count, i);
                if (i < e)
                    --e;
                continue;
            }
            ++i;
        }
    }
}

bool VerticalMatch(const NoteRecord& a, const NoteRecord& i, int32_t f) {
    return a.position == i.position || (a.top <= i.bottom + f && a.bottom >= i.top - f);
}

// Pass 2: a record sticking out of two real heads on opposite sides is the space between them.
void DropHeadsInBetween(NoteRecord* notes, int32_t* count, int32_t first, int32_t f) {
    for (int32_t i = first; i < *count; ++i) {
        NoteRecord& mid = notes[i];
        if (!LiveNormal(mid))
            continue;
        for (int32_t l = first; l < *count; ++l) {
            const NoteRecord& a = notes[l];
            if (l == i || !LiveNormal(a) || a.value != mid.value || !VerticalMatch(a, mid, f) ||
                !OverlapX(a, mid))
                continue;
            const bool leftOut = a.left < mid.left - f;
            const bool rightOut = a.right > mid.right + f;
            if (leftOut == rightOut)
                continue;
            bool found = false;
            for (int32_t q = i + 1; q < *count && !found; ++q) {
                const NoteRecord& b = notes[q];
                found = q != l && LiveNormal(b) && b.value == mid.value && VerticalMatch(b, mid, f) &&
                        OverlapX(b, mid) && (leftOut ? b.right > mid.right + f : b.left < mid.left - f);
            }
            if (found) {
                if (mid.doubt >= -128)
                    mid.doubt = static_cast<int16_t>(mid.doubt - kArtefactMark);
                break;
            }
        }
    }
    for (int32_t i = first; i < *count;) {
        if (notes[i].doubt <= kArtefactFloor) {
            Notes_RemoveAt(notes, count, i);
        } else {
            ++i;
        }
    }
}

bool LinedUp(const NoteRecord& a, const NoteRecord& b, int32_t slack) {
    return (a.left >= b.left - slack && a.right <= b.right + slack) ||
           (b.left >= a.left - slack && b.right <= a.right + slack);
}

// Pass 3: heads stacked at neighbouring positions over one column are one head found on the line and in
// the spaces beside it; only one parity of positions can be real.
void KeepOneParity(NoteRecord* notes, int32_t* count, int32_t first, int32_t W) {
    for (int32_t e = first; e < *count; ++e) {
        if (!LiveNormal(notes[e]))
            continue;
        const NoteRecord head = notes[e];
        int32_t t = head.position;
        int32_t v = head.position;
        for (bool grew = true; grew;) {
            grew = false;
            for (int32_t k = first; k < *count; ++k) {
                const NoteRecord& r = notes[k];
                if (!LiveNormal(r) || r.value != head.value || std::abs(r.left - head.left) >= W / 2 ||
                    std::abs(r.right - head.right) >= W / 2 || r.position < t - 2 || r.position > v + 2)
                    continue;
                if (r.position < t || r.position > v) {
                    t = std::min<int32_t>(t, r.position);
                    v = std::max<int32_t>(v, r.position);
                    grew = true;
                }
            }
        }
        if (t == v)
            continue;
        int32_t parity = t & 1;
        if (((t ^ v) & 1) != 0) {
            int32_t G = -1, F = 0, D = -1, E = 0;
            auto better = [](int32_t conf, int32_t area, int32_t* best, int32_t* bestArea) {
                if (*best < 0 || conf > *best + 1 || (std::abs(conf - *best) <= 1 && area > *bestArea)) {
                    *best = conf;
                    *bestArea = area;
                }
            };
            for (int32_t k = first; k < *count; ++k) {
                const NoteRecord& r = notes[k];
                if (!Live(r) || r.value != head.value || !LinedUp(r, head, W / 2))
                    continue;
                const int32_t area = (r.bottom - r.top) * Width(r);
                if (r.position == t)
                    better(r.confidence, area, &G, &F);
                if (r.position == v)
                    better(r.confidence, area, &D, &E);
            }
            if (D >= G - 1 && (E >= F || D >= G + 2))
                parity = v & 1;
        }
        for (int32_t k = first; k < *count;) {
            const NoteRecord& r = notes[k];
            if (LiveNormal(r) && r.value == head.value && LinedUp(r, head, W / 2) && r.position >= t &&
                r.position <= v && (r.position & 1) != parity) {
                Notes_RemoveAt(notes, count, k);
                if (k <= e)
                    --e;
                continue;
            }
            ++k;
        }
    }
}

// Pass 4: a head with heads of the other kind a step above and below it is where a black head and an
// open one met; unless it has heads of its own kind two steps away on both sides (a cluster of seconds).
void DropWrongSeconds(NoteRecord* notes, int32_t* count, int32_t first) {
    for (bool removed = true; removed;) {
        removed = false;
        for (int32_t i = first; i < *count;) {
            const NoteRecord& n = notes[i];
            bool otherAbove = false, otherBelow = false, sameAbove = false, sameBelow = false;
            if (Live(n)) {
                for (int32_t k = first; k < *count; ++k) {
                    const NoteRecord& r = notes[k];
                    if (k == i || !Live(r) || r.small != n.small || !OverlapX(r, n))
                        continue;
                    const int32_t d = r.position - n.position;
                    const bool same = Open(r) == Open(n);
                    otherAbove |= d == 1 && !same;
                    otherBelow |= d == -1 && !same;
                    sameAbove |= d == 2 && same;
                    sameBelow |= d == -2 && same;
                }
            }
            if (otherAbove && otherBelow && !(sameAbove && sameBelow)) {
                Notes_RemoveAt(notes, count, i);
                removed = true;
                continue;
            }
            ++i;
        }
    }
}

enum class Outcome { KeepBoth, RemoveQ, RemoveT };

Outcome Decide(int32_t t, int32_t q, bool qWeaker) {
    const Outcome weakerGoes = qWeaker ? Outcome::RemoveQ : Outcome::RemoveT;
    if (t <= kBlack) {
        if (q == kSemibreve)
            return Outcome::KeepBoth;
        if (q == kBreve)
            return Outcome::RemoveQ;
        return weakerGoes;
    }
    if (t == kMinim) {
        if (q == kSemibreve)
            return qWeaker ? Outcome::KeepBoth : Outcome::RemoveT;
        return weakerGoes;
    }
    if (t == kSemibreve) {
        if (q <= kBlack)
            return Outcome::KeepBoth;
        if (q == kMinim)
            return qWeaker ? Outcome::RemoveQ : Outcome::KeepBoth;
        return weakerGoes;
    }
    if (q <= kBlack)
        return Outcome::RemoveT;
    return weakerGoes;
}

// Passes 5 and 6: one head found twice at (or next to) one position inside the stave.
void DropDuplicates(NoteRecord* notes, int32_t* count, int32_t first, int32_t W, bool neighbours) {
    auto inStave = [](const NoteRecord& n) { return n.position >= 11 && n.position <= 21; };
    for (int32_t t = first; t < *count;) {
        bool tRemoved = false;
        if (LiveNormal(notes[t]) && inStave(notes[t])) {
            for (int32_t q = first; q < *count;) {
                const NoteRecord& a = notes[t];
                const NoteRecord& b = notes[q];
                const int32_t dp = std::abs(a.position - b.position);
                if (q == t || !LiveNormal(b) || !inStave(b) || b.staveInGroup != a.staveInGroup ||
                    (neighbours ? dp > 1 : dp != 0)) {
                    ++q;
                    continue;
                }
                const int32_t G = std::max(2 * W / 3, (Width(a) + Width(b)) / 4);
                const bool lefts = std::abs(a.left - b.left) < G;
                const bool rights = std::abs(a.right - b.right) < G;
                if (neighbours ? !(lefts && rights) : !(lefts || rights)) {
                    ++q;
                    continue;
                }
                const bool weaker =
                    b.confidence < a.confidence || (b.confidence == a.confidence && Width(b) < Width(a));
                const Outcome o = Decide(a.value, b.value, weaker);
                if (o == Outcome::RemoveQ) {
                    Notes_RemoveAt(notes, count, q);
                    if (q < t)
                        --t;
                } else if (o == Outcome::RemoveT) {
                    Notes_RemoveAt(notes, count, t);
                    tRemoved = true;
                    break;
                } else {
                    ++q;
                }
            }
        }
        if (!tRemoved)
            ++t;
    }
}

// Pass 8: a short head beside a stemmed one at its position is the stem's neighbour read as a head.
// The stemmed neighbour may be any record of the stave: the engine's notes before first too, since the
// search refuses every place the engine has already read, and an accidental's white left of an engine
// head would otherwise never meet its head here. A slash is left alone: the search saw its stem, which
// leaves its end and is measured after the clean-up.
void DropStemlessBesideStemmed(NoteRecord* notes, int32_t* count, int32_t neighboursFrom, int32_t first,
                               int32_t W) {
    for (int32_t l = first; l < *count;) {
        const NoteRecord& n = notes[l];
        bool remove = false;
        if (Live(n) && n.value <= kMinim && n.small == 0 && n.headStyle != kHeadSlash) {
            const bool stemmed = n.value == kMinim ? HasStemOf(n, 3) : HasStemOf(n, 2);
            for (int32_t m = neighboursFrom; m < *count && !stemmed && !remove; ++m) {
                const NoteRecord& r = notes[m];
                remove = m != l && Live(r) && r.value <= kMinim && r.staveInGroup == n.staveInGroup &&
                         std::abs(r.position - n.position) <= 1 && r.left >= n.right &&
                         r.left - n.right < 2 * W && HasStemOf(r, 3);
            }
        }
        if (remove) {
            Notes_RemoveAt(notes, count, l);
        } else {
            ++l;
        }
    }
}

// Pass 9: an open head narrower than a stave space with stems on both its sides, running the same way, is
// the white between two parallel strokes, such as the stems of a double flat across a space, and no head:
// a head is wider than a space, and a minim has one stem.
void DropHeadsBetweenTwoStems(NoteRecord* notes, int32_t* count, int32_t first) {
    for (int32_t l = first; l < *count;) {
        const NoteRecord& n = notes[l];
        const bool framedUp = n.stemLength[kStemUpLeft] > 0 && n.stemLength[kStemUpRight] > 0;
        const bool framedDown = n.stemLength[kStemDownLeft] > 0 && n.stemLength[kStemDownRight] > 0;
        if (Live(n) && Open(n) && n.small == 0 && Width(n) < n.space && (framedUp || framedDown)) {
            Notes_RemoveAt(notes, count, l);
        } else {
            ++l;
        }
    }
}

// How far the columns of notes r and n overlap, in pixels (less than 0: the gap between them).
int32_t ColumnOverlap(const NoteRecord& r, const NoteRecord& n) {
    return std::min(r.right, n.right) - std::max(r.left, n.left);
}

// Whether r is another live full-sized semibreve of n's stave.
bool OtherSemibreve(const NoteRecord& r, const NoteRecord& n) {
    return &r != &n && Live(r) && r.value == kSemibreve && r.small == 0 && r.staveInGroup == n.staveInGroup;
}

// Whether semibreve r stands over more than half of the narrower's columns of note n.
bool OverColumns(const NoteRecord& r, const NoteRecord& n) {
    return 2 * ColumnOverlap(r, n) > std::min(Width(r), Width(n));
}

// The semibreves of the stave stacked over note n's columns on one side of it (up: above), each a second
// to a fourth from the last: how far they reach from n, in whole stave spaces.
int32_t SemibreveStackReach(const NoteRecord* notes, int32_t count, int32_t from, const NoteRecord& n,
                            bool up) {
    int32_t last = n.position;
    for (bool grown = true; grown;) {
        grown = false;
        for (int32_t m = from; m < count; ++m) {
            const NoteRecord& r = notes[m];
            const int32_t steps = up ? r.position - last : last - r.position;
            if (OtherSemibreve(r, n) && OverColumns(r, n) && steps >= 1 && steps <= 3) {
                last = r.position;
                grown = true;
            }
        }
    }
    return std::abs(last - n.position) / 2;
}

// The longest stroke measured on a side of the head (up: its two up corners).
int32_t LongestStroke(const NoteRecord& n, bool up) {
    return up ? std::max(n.stemLength[kStemUpLeft], n.stemLength[kStemUpRight])
              : std::max(n.stemLength[kStemDownLeft], n.stemLength[kStemDownRight]);
}

// Pass 10: a minim with no stem stacked on a semibreve, its columns over the semibreve's and a second to a
// fourth from it, or set beside it a second away as the chord's other head of a second, is a semibreve of
// that chord: a ledger line through the hollow of a semibreve, or the neighbour's rim against it, reads as
// a minim's smaller hollow, and a stemless minim is dropped when the stems are settled. Over the
// semibreves, the rims of the heads stacked above or below it make a stroke as long as the stack reaches
// (a space at least); a stem runs on past it.
void StemlessMinimsOnSemibreves(NoteRecord* notes, const int32_t* count, int32_t neighboursFrom,
                                int32_t first) {
    for (int32_t l = first; l < *count; ++l) {
        NoteRecord& n = notes[l];
        if (!Live(n) || n.value != kMinim || n.small != 0) {
            continue;
        }
        const int32_t up = std::max<int32_t>(1, SemibreveStackReach(notes, *count, neighboursFrom, n, true));
        const int32_t down =
            std::max<int32_t>(1, SemibreveStackReach(notes, *count, neighboursFrom, n, false));
        if (LongestStroke(n, true) > up || LongestStroke(n, false) > down) {
            continue;
        }
        const bool stemless = !HasStemOf(n, 1);
        for (int32_t m = neighboursFrom; m < *count; ++m) {
            const NoteRecord& r = notes[m];
            const int32_t overlap = ColumnOverlap(r, n);
            const int32_t steps = std::abs(r.position - n.position);
            const bool stacked = OverColumns(r, n) && steps >= 1 && steps <= 3;
            const bool beside = stemless && 4 * overlap >= -Width(n) && overlap <= 0 && steps == 1;
            if (OtherSemibreve(r, n) && (stacked || beside)) {
                n.value = kSemibreve;
                break;
            }
        }
    }
}

// Pass 11: an open head whose longest stroke is a stub, its left edge over the right part of a stemmed head
// two to four steps below it, is the white between the curves that leave that head together, a slur over
// a tie: the stub is where the curves meet the head's rim. A minim's stem runs on three spaces, and a head
// of a chord stands over the other's columns or beside them, never half over them.
void DropOpenHeadsOverCurveStarts(NoteRecord* notes, int32_t* count, int32_t neighboursFrom, int32_t first) {
    for (int32_t l = first; l < *count;) {
        const NoteRecord& n = notes[l];
        bool remove = false;
        if (Live(n) && n.value == kMinim && n.small == 0 && n.headStyle != kHeadSlash &&
            !HasStemOf(n, kLeastMinimStem)) {
            for (int32_t m = neighboursFrom; m < *count && !remove; ++m) {
                const NoteRecord& r = notes[m];
                const int32_t steps = n.position - r.position;
                remove = m != l && Live(r) && r.value < kMinim && r.staveInGroup == n.staveInGroup &&
                         steps >= 2 && steps <= 4 && 2 * n.left > r.left + r.right && n.left <= r.right &&
                         n.right > r.right && HasStemOf(r, kLeastMinimStem);
            }
        }
        if (remove) {
            Notes_RemoveAt(notes, count, l);
        } else {
            ++l;
        }
    }
}

// Pass 12: a searched minim narrower than a head, just left of a note a step or two from it that the
// engine gave an accidental, is that sign's bowl or hollow: a flat's bowl and a natural's middle close a
// white like a minim's, where the sign stands.
void DropOpenHeadsInEngineSigns(NoteRecord* notes, int32_t* count, int32_t neighboursFrom, int32_t first) {
    for (int32_t l = first; l < *count;) {
        const NoteRecord& n = notes[l];
        bool remove = false;
        if (Live(n) && n.value == kMinim && n.small == 0) {
            for (int32_t m = neighboursFrom; m < first && !remove; ++m) {
                const NoteRecord& r = notes[m];
                if (!Live(r) || r.staveInGroup != n.staveInGroup || std::abs(r.position - n.position) > 2 ||
                    5 * Width(n) >= 4 * Width(r) || 4 * (n.right - r.left) > Width(n) ||
                    r.left - n.right > Width(n)) {
                    continue;
                }
                for (int32_t k = 0; k < std::min<int32_t>(r.markCount, kMaxMarks) && !remove; ++k) {
                    remove = IsAccidentalMark(r.marks[k].code);
                }
            }
        }
        if (remove) {
            Notes_RemoveAt(notes, count, l);
        } else {
            ++l;
        }
    }
}

}  // namespace

void NotesTakeHeadsInside(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count,
                          bool (*owns)(const NoteRecord&)) {
    if (notes == nullptr || count == nullptr || owns == nullptr)
        return;
    constexpr int16_t kGone = 100;
    auto inside = [&](const NoteRecord& n) {
        const int32_t middle = (n.left + n.right) / 2;
        for (int32_t b = std::max(first, 0); b < *count && !owns(n) && Live(n); ++b) {
            const NoteRecord& r = notes[b];
            if (owns(r) && Live(r) && r.staveInGroup == n.staveInGroup &&
                std::abs(r.position - n.position) <= 1 && middle > r.left && middle < r.right)
                return true;
        }
        return false;
    };
    for (int32_t i = std::max(entry, 0); i < std::min(first, *count); ++i) {
        if (inside(notes[i]))
            notes[i].doubt = kGone;
    }
    for (int32_t i = std::max(first, 0); i < *count;) {
        if (inside(notes[i]))
            Notes_RemoveAt(notes, count, i);
        else
            ++i;
    }
}

bool NotesCompactDuplicates(const StaveRecord* /*staves*/, NoteRecord* notes, int32_t* count, int32_t first) {
    for (int32_t a = std::max(first, 0); a < *count;) {
        bool aRemoved = false;
        if (Live(notes[a])) {
            for (int32_t q = a + 1; q < *count;) {
                const NoteRecord& na = notes[a];
                const NoteRecord& nq = notes[q];
                if (!Live(nq) || nq.staveInGroup != na.staveInGroup || nq.position != na.position) {
                    ++q;
                    continue;
                }
                const int32_t f = std::min(Width(na), Width(nq)) * 3 / 4;
                if (!(na.left < nq.right - f && nq.left + f < na.right)) {
                    ++q;
                    continue;
                }
                bool removeA;
                if (na.value >= kSemibreve && nq.value == kBlack) {
                    removeA = true;
                } else if (na.value >= kSemibreve || na.value == kMinim || nq.value <= kMinim) {
                    removeA = nq.confidence > na.confidence ||
                              (nq.confidence == na.confidence && Width(nq) >= Width(na));
                } else {
                    removeA = false;
                }
                if (removeA) {
                    Notes_RemoveAt(notes, count, a);
                    aRemoved = true;
                    break;
                }
                Notes_RemoveAt(notes, count, q);
            }
        }
        if (!aRemoved)
            ++a;
    }
    return *count < kNoteheadCompactLimit;
}

void FilterNoteheadConfidence(NoteRecord* notes, int32_t first, int32_t* count, int32_t low, int32_t high) {
    for (int32_t i = std::max(first, 0); i < *count;) {
        NoteRecord& n = notes[i];
        const bool head = n.value >= kBlack && n.value <= kSemibreve;
        const int32_t L = head ? 92 : low;
        const int32_t H = head ? 96 : high;
        if (n.confidence < L) {
            Notes_RemoveAt(notes, count, i);
            continue;
        }
        // Equal thresholds leave no range to scale into: such a record is as sure as it gets.
        const int32_t d = H != L ? -((n.confidence - H) * 5 / (H - L)) : -5;
        n.doubt = static_cast<int16_t>(n.value == kSemibreve ? 5 : std::min(d, 5));
        ++i;
    }
}

void ClearNoteVoices(NoteRecord* notes, int32_t first, const int32_t* count) {
    for (int32_t i = std::max(first, 0); i < *count; ++i) {
        notes[i].voice = 0;
    }
}

void CleanUpNewNoteheads(const uint8_t* image, int32_t imageWords, NoteRecord* notes, int32_t* count,
                         const StaveRecord* staves, const int32_t* staveCount, int32_t stave, int32_t group,
                         float halfGap, int32_t stemmedFrom, int32_t first, NoteStemMeasure measure) {
    if (notes == nullptr || count == nullptr || first < 0 || first >= *count) {
        return;
    }
    const int32_t W = static_cast<int32_t>(2 * halfGap);
    const int32_t f = W / 3;
    DropSmallUnderNormal(notes, count, first, f);
    DropHeadsInBetween(notes, count, first, f);
    KeepOneParity(notes, count, first, W);
    DropWrongSeconds(notes, count, first);
    DropDuplicates(notes, count, first, W, false);
    DropDuplicates(notes, count, first, W, true);
    if (measure != nullptr && staveCount != nullptr) {
        measure(image, imageWords, notes, count, group, staves, *staveCount, stave, first, halfGap);
        StemlessMinimsOnSemibreves(notes, count, std::clamp(stemmedFrom, 0, first), first);
    }
    DropStemlessBesideStemmed(notes, count, std::clamp(stemmedFrom, 0, first), first, W);
    DropHeadsBetweenTwoStems(notes, count, first);
    DropOpenHeadsOverCurveStarts(notes, count, std::clamp(stemmedFrom, 0, first), first);
    DropOpenHeadsInEngineSigns(notes, count, std::clamp(stemmedFrom, 0, first), first);
}

bool Notehead_ReachesLimit(int32_t v, int32_t a1, int32_t b1, int32_t a2, int32_t b2, int32_t limit,
                           int32_t n) {
    if (v >= limit)
        return true;
    const int64_t a = int64_t{v} + a2 + (n < 3 ? a1 : 0);
    const int64_t b = int64_t{v} + b1 + (n < 3 ? b2 : 0);
    return !(a < limit && b < limit);
}

int32_t Notehead_XAfterSymbol(const SymbolRecord* symbols, int32_t symbolCount, int32_t stave, int32_t x0,
                              int32_t x1) {
    for (int32_t i = 0; symbols != nullptr && i < symbolCount; ++i) {
        const SymbolRecord& s = symbols[i];
        if (s.staveInGroup != stave || s.doubt > 0)
            continue;
        const int32_t quarter = std::min(s.right - s.left, x1 - x0) / 4;
        const int32_t overlap = std::min<int32_t>(s.right, x1) - std::max<int32_t>(s.left, x0);
        if (overlap > quarter)
            return s.right - quarter;
    }
    return x0;
}

int32_t Notehead_RemoveAfterLargestJump(NoteRecord* notes, int32_t* count, const int32_t* values,
                                        int32_t* indices, int32_t n) {
    if (n < 2 || values == nullptr || indices == nullptr)
        return 0;
    int32_t place = 1;
    int64_t largest = -1;
    for (int32_t k = 1; k < n; ++k) {
        const int64_t jump = std::llabs(int64_t{values[k]} - values[k - 1]);
        if (jump > largest) {
            largest = jump;
            place = k;
        }
    }
    int32_t removed = 0;
    for (int32_t k = place; k < n; ++k) {
        const int32_t at = indices[k];
        if (at < 0 || at >= *count)
            continue;
        Notes_RemoveAt(notes, count, at);
        ++removed;
        for (int32_t j = k + 1; j < n; ++j) {
            if (indices[j] > at)
                --indices[j];
        }
    }
    return removed;
}

bool Notehead_InkInTopEighth(const uint8_t* image, int32_t rowBytes, int32_t width, int32_t height,
                             int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t rows = (bottom - top + 1) / 8;
    const int32_t need = (right - left + 1) / 8;
    for (int32_t y = top; y < top + rows; ++y) {
        if (y < 0 || y >= height)
            continue;
        int32_t ink = 0;
        for (int32_t x = std::max(left, 0); x <= std::min(right, width - 1); ++x) {
            ink += (image[y * rowBytes + (x >> 3)] >> (x & 7)) & 1;
        }
        if (ink > need)
            return true;
    }
    return false;
}

// Strokes of 17 to 83 pixels fall into three bands; a stroke lying nearly flat or upright (outside 17 to
// 83 degrees) rates a level lower.
int32_t Notehead_RateStroke(int32_t length, int32_t angle) {
    if (length < 17)
        return 0;
    int32_t level = length <= 38 ? 1 : length <= 60 ? 2 : 3;
    if (std::abs(angle) < 17 || std::abs(angle) > 83)
        --level;
    return std::max(level, 0);
}

// An angle of 17 to 83 degrees rates 1, and each length of at least 17 pixels one more.
int32_t Notehead_RateAngle(int32_t angle, int32_t lengthA, int32_t lengthB) {
    if (std::abs(angle) < 17 || std::abs(angle) > 83)
        return 0;
    return 1 + (lengthA >= 17 ? 1 : 0) + (lengthB >= 17 ? 1 : 0);
}
