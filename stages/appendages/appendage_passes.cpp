// The passes judge the accidentals and dots this stage attaches (marks 31 to 34 and 128 to 134); the
// other marks a note carries (articulations, curves, texts) come from stages of their own and are left
// to them. A note or record found wrong is marked first and removed when the pass ends, so that every
// comparison of a pass sees the arrays as they were when it started.
#include "stages/appendages/appendage_passes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "assembly/note_relations.h"
#include "assembly/stave_group_lookups.h"
#include "stages/symbol_arrays.h"
#include "stages/writing/chord_writing.h"

namespace {

constexpr int16_t kGone = 0x7FFF;

bool Live(const NoteRecord& n) {
    return n.doubt <= kDoubtValid;
}
bool Uncertain(const NoteRecord& n) {
    return n.confidence < kCertain;
}
bool UncertainSmall(const NoteRecord& n) {
    return n.small != 0 && Uncertain(n);
}
bool Compound(int16_t code) {
    return code >= kMarkFlatFlat && code <= kMarkNaturalFlat;
}
bool OwnMark(int16_t code) {
    return IsAccidentalMark(code) || (code >= kMarkDots && code <= kMarkDots + 3);
}
bool OverlapX(const NoteMark& a, const NoteMark& b) {
    return a.left < b.right && b.left < a.right;
}
bool OverlapY(const NoteMark& a, const NoteMark& b) {
    return a.top < b.bottom && b.top < a.bottom;
}
int32_t Count(const int32_t* count) {
    return std::clamp(*count, 0, kMaxNotes);
}

// Drops the notes marked gone.
void Compact(NoteRecord* notes, int32_t* count) {
    for (int32_t i = Count(count) - 1; i >= 0; --i) {
        if (notes[i].doubt == kGone) {
            Notes_RemoveAt(notes, count, i);
        }
    }
}

// Drops the marks whose code was set to 0 by a pass.
void CompactMarks(NoteRecord& n) {
    for (int32_t k = std::clamp<int32_t>(n.markCount, 0, kMaxMarks) - 1; k >= 0; --k) {
        if (n.marks[k].code == 0) {
            for (int32_t m = k + 1; m < n.markCount && m < kMaxMarks; ++m) {
                n.marks[m - 1] = n.marks[m];
            }
            --n.markCount;
        }
    }
}

int32_t MarkCount(const NoteRecord& n) {
    return std::clamp<int32_t>(n.markCount, 0, kMaxMarks);
}

// The columns of a mark's ink. An accidental the engine named no ink for stands on its own head's box; its
// ink is in the space left of the head.
int32_t InkLeft(const NoteRecord& n, const NoteMark& m) {
    return Mark_OnItsHead(n, m) ? n.left - n.space : m.left;
}
int32_t InkRight(const NoteRecord& n, const NoteMark& m) {
    return Mark_OnItsHead(n, m) ? n.left : m.right;
}

// A symbol standing in a mark's columns took its ink. The engine's sign on a head has the head's box and its
// ink left of the head: a rest in the head's columns is the other voice's, set under or over the head, and
// holds none of it (a short rest read from the sign's own ink went before, in the pass over rests).
bool SymbolTakesMark(const NoteRecord& n, const NoteMark& m, const SymbolRecord& r) {
    if (Mark_OnItsHead(n, m) && r.kind >= kSymbolRestBase && r.kind <= kSymbolMultiRest) {
        return false;
    }
    return m.left < r.right && r.left < m.right;
}

// A chord's accidentals stand in columns, a lower head's further left: a sign of a head with no other, with
// the accidental of another head of the chord (over the same columns, a third to a seventh away) between it
// and the head, is in the chord's further column, however far from its own head. Only a surely matched sign
// is taken so far out: a sign read less surely there is another's, or half hidden by the one between.
constexpr int16_t kSureSignDoubt = -22;

bool BehindAChordMatesAccidental(const NoteRecord* notes, int32_t total, int32_t i, const NoteMark& mark) {
    const NoteRecord& n = notes[i];
    if (mark.doubt > kSureSignDoubt) {
        return false;
    }
    for (int32_t m = 0; m < MarkCount(n); ++m) {
        if (&n.marks[m] != &mark && IsAccidentalMark(n.marks[m].code)) {
            return false;
        }
    }
    for (int32_t j = 0; j < total; ++j) {
        const NoteRecord& o = notes[j];
        if (j == i || !StackedChordHead(n, o, n.space / 2.0)) {
            continue;
        }
        for (int32_t m = 0; m < MarkCount(o); ++m) {
            const NoteMark& om = o.marks[m];
            if (IsAccidentalMark(om.code) && !Mark_OnItsHead(o, om) && om.left >= mark.right - n.space / 4 &&
                om.right < n.left) {
                return true;
            }
        }
    }
    return false;
}

// The white inside a sign that the engine gave a black head without naming its ink (a sharp's middle,
// between its strokes) reads as an open head, its stem one of the sign's strokes. Such a head stands in the
// sign's columns, its middle within a space and a half left of the head, clear of the head and within the
// sign's reach up and down (three steps), and it is narrower than the black head by a tenth or more. The
// other voice's open head set against the head, a second from it, touches it and is as wide as a head.
bool OpenHeadInTheSignOnAHead(const NoteRecord& n, const NoteRecord& o, const NoteMark& m) {
    const int32_t middle = (n.left + n.right) / 2;
    return Mark_OnItsHead(o, m) && (n.value == 6 || n.value == 7) && o.value <= 5 &&
           std::abs(n.position - o.position) <= 3 && 2 * middle >= 2 * o.left - 3 * o.space &&
           n.right < o.left && 10 * (n.right - n.left) < 9 * (o.right - o.left);
}

int16_t LeftComponent(int16_t code) {
    return code == kMarkFlatFlat ? kMarkFlat : kMarkNatural;
}
int16_t RightComponent(int16_t code) {
    return code == kMarkNaturalSharp ? kMarkSharp : kMarkFlat;
}

}  // namespace

bool Mark_OnItsHead(const NoteRecord& n, const NoteMark& m) {
    return IsAccidentalMark(m.code) && m.left == n.left && m.top == n.top && m.right == n.right &&
           m.bottom == n.bottom;
}

bool StackedChordHead(const NoteRecord& n, const NoteRecord& o, double reach) {
    const int32_t apart = std::abs(o.position - n.position);
    return Live(o) && o.staveInGroup == n.staveInGroup && apart >= 2 && apart <= 6 &&
           std::abs(o.left - n.left) <= reach;
}

void NoteRecord_RemoveHead(NoteRecord* notes, int32_t i, int32_t k) {
    NoteRecord& n = notes[i];
    const int32_t marks = MarkCount(n);
    if (k < 0 || k >= marks) {
        return;
    }
    for (int32_t m = k + 1; m < marks; ++m) {
        n.marks[m - 1] = n.marks[m];
    }
    n.markCount = static_cast<int16_t>(marks - 1);
}

void DropFarAccidentals(NoteRecord* notes, int32_t* count) {
    const int32_t total = Count(count);
    for (int32_t i = 0; i < total; ++i) {
        NoteRecord& n = notes[i];
        if (!Live(n) || !Uncertain(n) || n.markCount <= 0) {
            continue;
        }
        const int32_t w = n.right - n.left;
        const int32_t limit = n.left - w / 4;
        for (int32_t k = 0; k < MarkCount(n); ++k) {
            NoteMark& mark = n.marks[k];
            if (!OwnMark(mark.code) || mark.right > n.left - n.space ||
                BehindAChordMatesAccidental(notes, total, i, mark)) {
                continue;
            }
            bool stays = false, removed = false, any = false;
            for (int32_t j = 0; j < total && !stays; ++j) {
                const NoteRecord& o = notes[j];
                if (j == i || !Live(o) || UncertainSmall(o) || o.staveInGroup != n.staveInGroup ||
                    std::abs(o.position - n.position) > 4 || o.right <= mark.left + n.space / 4) {
                    continue;
                }
                any = true;
                if (n.stemRight == 0 && o.stemRight != 0 && o.right >= limit &&
                    o.right < (n.left + n.right) / 2) {
                    stays = true;
                } else if (n.stemRight == 0 ? (o.stemRight == 0 || o.right < limit) : o.left < limit) {
                    removed = true;
                }
            }
            if (stays || (any && removed)) {
                if (!stays) {
                    mark.code = 0;
                }
                continue;
            }
            bool shared = false;
            for (int32_t j = 0; j < total && !shared; ++j) {
                const NoteRecord& o = notes[j];
                if (j == i || !Live(o) || !Uncertain(o) || o.staveInGroup != n.staveInGroup ||
                    std::abs(o.position - n.position) > 4) {
                    continue;
                }
                for (int32_t m = 0; m < MarkCount(o); ++m) {
                    const NoteMark& om = o.marks[m];
                    shared = shared || (OverlapX(om, mark) && OverlapY(om, mark) && om.left < limit);
                }
            }
            if (!shared) {
                mark.code = 0;
            }
        }
        CompactMarks(n);
    }
}

void SplitCompoundAccidentals(NoteRecord* notes, int32_t* count) {
    const int32_t total = Count(count);
    for (int32_t i = 0; i < total; ++i) {
        NoteRecord& n = notes[i];
        if (!Live(n) || !Uncertain(n)) {
            continue;
        }
        for (int32_t k = 0; k < MarkCount(n); ++k) {
            NoteMark& mine = n.marks[k];
            for (int32_t j = i + 1; j < total && Compound(mine.code); ++j) {
                NoteRecord& o = notes[j];
                if (!Live(o) || !Uncertain(o)) {
                    continue;
                }
                for (int32_t m = 0; m < MarkCount(o) && Compound(mine.code); ++m) {
                    NoteMark& other = o.marks[m];
                    if (!IsAccidentalMark(other.code) || other.staveInGroup != mine.staveInGroup ||
                        !OverlapY(mine, other)) {
                        continue;
                    }
                    const int32_t overlap =
                        std::min(mine.right, other.right) - std::max(mine.left, other.left);
                    const int32_t width = other.right - other.left;
                    if (Compound(other.code) && overlap >= width / 4) {
                        const int16_t code = mine.code;
                        mine.code = LeftComponent(code);
                        other.code = RightComponent(other.code);
                    } else if (overlap >= width / 2) {
                        const bool leftOfOther = mine.left + mine.right < other.left + other.right;
                        mine.code = leftOfOther ? LeftComponent(mine.code) : RightComponent(mine.code);
                    }
                }
            }
        }
    }
}

void MergeSharedAppendages(NoteRecord* notes, int32_t* count) {
    const int32_t total = Count(count);
    for (int32_t i = 0; i < total; ++i) {
        NoteRecord& a = notes[i];
        if (!Live(a) || !Uncertain(a)) {
            continue;
        }
        const int32_t near = a.space / 4;
        for (int32_t j = i + 1; j < total; ++j) {
            NoteRecord& b = notes[j];
            const int32_t d = std::abs(a.position - b.position);
            if (!Live(b) || !Uncertain(b) || d < 1 || d > 3) {
                continue;
            }
            for (int32_t k = 0; k < MarkCount(a); ++k) {
                for (int32_t m = 0; m < MarkCount(b); ++m) {
                    NoteMark& x = a.marks[k];
                    NoteMark& y = b.marks[m];
                    if (!IsAccidentalMark(x.code) || !IsAccidentalMark(y.code) ||
                        x.staveInGroup != y.staveInGroup || !OverlapY(x, y) ||
                        (std::abs(x.left - y.left) > near && std::abs(x.right - y.right) > near)) {
                        continue;
                    }
                    if (x.doubt - x.confidence > y.doubt - y.confidence) {
                        x.code = 0;
                    } else {
                        y.code = 0;
                    }
                }
            }
            CompactMarks(b);
        }
        CompactMarks(a);
    }
}

namespace {

// The left edge of the heads a chord's accidentals stand clear of at head a: a itself, and a head a second
// to a fourth from it set against its left side, as the displaced head of a second on a down stem is. The
// chord's signs all stand left of such a head, so the sign the engine gave a lies a space left of it.
int32_t ChordLeftAt(const NoteRecord* notes, int32_t total, const NoteRecord& a) {
    int32_t left = a.left;
    for (int32_t j = 0; j < total; ++j) {
        const NoteRecord& b = notes[j];
        const int32_t d = std::abs(a.position - b.position);
        if (&b == &a || !Live(b) || UncertainSmall(b) || b.staveInGroup != a.staveInGroup || d < 1 || d > 3) {
            continue;
        }
        if (b.left < left && b.right + a.space / 4 >= a.left && b.right <= a.right) {
            left = b.left;
        }
    }
    return left;
}

}  // namespace

void DropPartnersAccidentals(NoteRecord* notes, int32_t* count) {
    const int32_t total = Count(count);
    for (int32_t i = 0; i < total; ++i) {
        const NoteRecord& a = notes[i];
        const NoteMark* sign = Live(a) ? std::find_if(a.marks, a.marks + MarkCount(a),
                                                      [&](const NoteMark& m) { return Mark_OnItsHead(a, m); })
                                       : nullptr;
        if (sign == nullptr || sign == a.marks + MarkCount(a)) {
            continue;
        }
        const int32_t shift = a.left - ChordLeftAt(notes, total, a);
        const int32_t inkLeft = InkLeft(a, *sign) - shift, inkRight = InkRight(a, *sign) - shift;
        for (int32_t j = 0; j < total; ++j) {
            NoteRecord& b = notes[j];
            const int32_t d = std::abs(a.position - b.position);
            if (j == i || !Live(b) || b.staveInGroup != a.staveInGroup || d < 1 || d > 3 ||
                b.right <= a.left || a.right <= b.left) {
                continue;
            }
            for (int32_t k = 0; k < MarkCount(b); ++k) {
                NoteMark& m = b.marks[k];
                const int32_t overlap =
                    std::min<int32_t>(m.right, inkRight) - std::max<int32_t>(m.left, inkLeft);
                if (IsAccidentalMark(m.code) && !Mark_OnItsHead(b, m) && 2 * overlap >= m.right - m.left) {
                    m.code = 0;
                }
            }
            CompactMarks(b);
        }
    }
}

void RemoveRestsOnAppendages(SymbolRecord* symbols, int32_t* symbolCount, NoteRecord* notes, int32_t* count) {
    const int32_t total = Count(count);
    for (int32_t s = std::clamp(*symbolCount, 0, kMaxSymbols) - 1; s >= 0; --s) {
        const SymbolRecord& r = symbols[s];
        // Besides eighth and quarter rests, the shortest rests, which only the stave's templates find: a
        // sharp or a natural beside a beam matches a hundred-and-twenty-eighth rest's hooks.
        const bool shortest = r.kind == kSymbolRestBase || r.kind == kSymbolRestBase + 1;
        if ((r.kind != 68 && r.kind != 69 && !shortest) || r.contextScore >= kCertain) {
            continue;
        }
        bool hit = false;
        for (int32_t i = 0; i < total && !hit; ++i) {
            const NoteRecord& n = notes[i];
            if (!Live(n) || UncertainSmall(n) || n.staveInGroup != r.staveInGroup) {
                continue;
            }
            for (int32_t k = 0; k < MarkCount(n) && !hit; ++k) {
                const NoteMark& m = n.marks[k];
                hit = OwnMark(m.code) && InkLeft(n, m) < r.right && r.left < InkRight(n, m);
            }
        }
        if (hit) {
            Symbols_RemoveAt(symbols, symbolCount, s);
        }
    }
}

void RemoveStemsInMarks(NoteRecord* notes, int32_t* count, const StaveRecord* staves, int32_t staveCount,
                        int32_t first) {
    const int32_t total = Count(count);
    for (int32_t i = 0; i < total; ++i) {
        const NoteRecord& n = notes[i];
        const int32_t stave = first + n.staveInGroup;
        if (!Live(n) || staves == nullptr || stave < 0 || stave >= staveCount) {
            continue;
        }
        SetStaffScale(staves, stave);
        const double h = Stave_Gap(staves, staveCount, stave) * 0.5;
        const int32_t gr = Stave_GapRounded(staves, staveCount, stave);
        const int32_t U = ScaleUnit();
        for (int32_t k = 0; k < MarkCount(n); ++k) {
            const NoteMark& m = n.marks[k];
            if (!IsAccidentalMark(m.code) || m.code == kMarkDoubleSharp) {
                continue;
            }
            // An accidental the engine named no ink for stands on its own head's box: a minim over that
            // head is a second reading of it, but one of another voice set beside the head only touches it.
            const int32_t sliver = Mark_OnItsHead(n, m) ? (n.right - n.left) / 4 : 0;
            for (int32_t j = 0; j < total; ++j) {
                NoteRecord& o = notes[j];
                if (j == i || !Live(o) || !Uncertain(o) || o.staveInGroup != n.staveInGroup || o.value > 6) {
                    continue;
                }
                bool inMark = false;
                if (o.value == 6) {
                    inMark = o.left < m.right - sliver && m.left + sliver < o.right && o.top < m.bottom &&
                             m.top < o.bottom;
                }
                // Beside a mark on its own head's box, the chord's next head up or down in that head's
                // column, or set beside it across the stem, has the chord's stem at that box's edge.
                const bool chordPartner = sliver > 0 && (std::abs(o.left - n.left) <= sliver ||
                                                         o.right <= n.left + U || o.left >= n.right - U);
                const int corner = ChosenStemCorner(o);
                const int32_t length = o.stemLength[corner];
                if (!inMark && !chordPartner && (length == 1 || length == 2)) {
                    const int32_t offset = o.stemShape[corner] & 0xFF;
                    const int32_t x = o.stemRight != 0 ? o.right + 4 * U - offset : o.left - 4 * U + offset;
                    const int32_t L = static_cast<int32_t>(2 * length * h + h);
                    const int32_t y0 = o.stemDown != 0 ? o.top : o.top - L;
                    const int32_t y1 = o.stemDown != 0 ? o.top + gr + L : o.top + gr;
                    inMark = x >= m.left && x <= m.right && y0 < m.bottom && m.top < y1;
                }
                if (inMark) {
                    o.doubt = kGone;
                }
            }
        }
    }
    Compact(notes, count);
}

void RemoveAppendagesUnderSymbols(SymbolRecord* symbols, int32_t* symbolCount, NoteRecord* notes,
                                  int32_t* count) {
    const int32_t total = Count(count);
    const int32_t symbolTotal = std::clamp(*symbolCount, 0, kMaxSymbols);
    for (int32_t i = 0; i < total; ++i) {
        NoteRecord& n = notes[i];
        for (int32_t k = 0; k < MarkCount(n); ++k) {
            NoteMark& m = n.marks[k];
            for (int32_t s = 0; s < symbolTotal && m.code != 0; ++s) {
                const SymbolRecord& r = symbols[s];
                if (OwnMark(m.code) && r.staveInGroup == n.staveInGroup && SymbolTakesMark(n, m, r)) {
                    m.code = 0;
                }
            }
        }
        CompactMarks(n);
    }
}

void RemoveNotesOnAppendages(NoteRecord* notes, int32_t* count) {
    const int32_t total = Count(count);
    for (int32_t i = 0; i < total; ++i) {
        NoteRecord& n = notes[i];
        if (!Live(n) || !Uncertain(n)) {
            continue;
        }
        for (int32_t j = 0; j < total && n.doubt != kGone; ++j) {
            const NoteRecord& o = notes[j];
            if (j == i || !Live(o) || o.staveInGroup != n.staveInGroup) {
                continue;
            }
            for (int32_t k = 0; k < MarkCount(o); ++k) {
                const NoteMark& m = o.marks[k];
                // An accidental the engine named no ink for stands on its own head's box: it covers no
                // neighbouring head, and a chord's head touching its partner's is kept.
                if ((IsAccidentalMark(m.code) && !Mark_OnItsHead(o, m) && n.left < m.right &&
                     m.left < n.right && n.top < m.bottom && m.top < n.bottom) ||
                    OpenHeadInTheSignOnAHead(n, o, m)) {
                    n.doubt = kGone;
                    break;
                }
            }
        }
    }
    for (int32_t i = 0; i < total; ++i) {
        const NoteRecord& dotted = notes[i];
        if (!Live(dotted) || dotted.dots <= 0) {
            continue;
        }
        const int32_t d = dotted.space / 2;
        for (int32_t j = 0; j < total; ++j) {
            NoteRecord& o = notes[j];
            if (j == i || !Live(o) || !Uncertain(o) || o.staveInGroup != dotted.staveInGroup ||
                (o.value <= 5 && o.small == 0)) {
                continue;
            }
            if (!(o.right > dotted.right + d && o.left < dotted.right + 2 * d &&
                  o.bottom > dotted.top - dotted.space && o.top < dotted.bottom)) {
                continue;
            }
            bool beside = o.value != 6;
            for (int32_t k = 0; k < total && !beside; ++k) {
                const NoteRecord& p = notes[k];
                beside = k != j && Live(p) && p.staveInGroup == o.staveInGroup && p.position == o.position &&
                         p.left < o.left && p.right >= o.left - o.space / 2;
            }
            if (beside) {
                o.doubt = kGone;
            }
        }
    }
    Compact(notes, count);
}

void AverageDotCount(NoteRecord* notes, int32_t* count, const StaveRecord* staves, int32_t staveCount,
                     int32_t first) {
    const int32_t total = Count(count);
    std::vector<int32_t> linked;
    for (int32_t i = 0; i < total; ++i) {
        NoteRecord& n = notes[i];
        if (!Live(n)) {
            continue;
        }
        linked.clear();
        int32_t sum = n.dots;
        for (int32_t j = 0; j < total; ++j) {
            const NoteRecord& o = notes[j];
            if (j != i && Live(o) && o.staveInGroup == n.staveInGroup && o.value == n.value &&
                o.stemDown == n.stemDown && NotesLinked(notes, staves, staveCount, first, i, j) != 0) {
                linked.push_back(j);
                sum += o.dots;
            }
        }
        const double mean = static_cast<double>(sum) / static_cast<double>(linked.size() + 1);
        const int16_t dots = mean > 2.5 ? 3 : mean > 1.5 ? 2 : mean > 0.4 ? 1 : 0;
        n.dots = dots;
        for (int32_t j : linked) {
            notes[j].dots = dots;
        }
    }
}

namespace {

// The longest value a voice's time is counted in, a semibreve: a breve or a fret number leaves the bar
// uncounted.
constexpr int32_t kLongestTimedValue = 7;
constexpr int32_t kMostDots = 3;

// A crotchet's time in the voices' count, 1024ths of a semibreve: whole for every value and count of dots the
// stage reads.
constexpr int32_t kCrotchetTicks = 256;

int32_t DottedTicks(int32_t value, int32_t dots) {
    return ScaledDottedLength(value, std::clamp(dots, 0, kMostDots), kCrotchetTicks);
}

// The dots mark of a note, or -1.
int32_t DotsMark(const NoteRecord& n) {
    for (int32_t k = 0; k < MarkCount(n); ++k) {
        if (n.marks[k].code > kMarkDots && n.marks[k].code <= kMarkDots + kMostDots) {
            return k;
        }
    }
    return -1;
}

// Two notes on one head: the head of each on the other's place and columns, one stemmed up and one down,
// of different values, each carrying the same dots mark on the same ink.
bool OneHeadOneDot(const NoteRecord& a, const NoteRecord& b) {
    const int32_t near = std::max<int32_t>(a.space / 4, 1);
    const int32_t ka = DotsMark(a), kb = DotsMark(b);
    return a.staveInGroup == b.staveInGroup && a.position == b.position && a.stemDown != b.stemDown &&
           a.value != b.value && a.dots > 0 && a.dots == b.dots && std::abs(a.left - b.left) <= near &&
           std::abs(a.right - b.right) <= near && ka >= 0 && kb >= 0 && OverlapX(a.marks[ka], b.marks[kb]) &&
           OverlapY(a.marks[ka], b.marks[kb]);
}

// The columns of the bar of the stave that holds column x: between the nearest live bar lines either side.
void BarAround(const SymbolRecord* symbols, int32_t symbolCount, int32_t staveInGroup, int32_t x,
               int32_t* from, int32_t* to) {
    *from = INT32_MIN;
    *to = INT32_MAX;
    for (int32_t k = 0; k < symbolCount; ++k) {
        const SymbolRecord& r = symbols[k];
        if (r.kind < kSymbolBarSingle || r.kind > kSymbolBarLast || r.doubt > kDoubtValid ||
            r.staveInGroup != staveInGroup) {
            continue;
        }
        if (r.right < x) {
            *from = std::max<int32_t>(*from, r.right);
        } else if (r.left > x) {
            *to = std::min<int32_t>(*to, r.left);
        }
    }
}

bool RestInBar(const SymbolRecord* symbols, int32_t symbolCount, int32_t staveInGroup, int32_t from,
               int32_t to) {
    for (int32_t k = 0; k < symbolCount; ++k) {
        const SymbolRecord& r = symbols[k];
        if (r.kind >= kSymbolRestBase && r.kind <= kSymbolMultiRest && r.doubt <= kDoubtValid &&
            r.staveInGroup == staveInGroup && r.left < to && r.right > from) {
            return true;
        }
    }
    return false;
}

// The times of the up-stemmed and the down-stemmed voice of a bar, the notes given in column order, each
// chord once: heads of one stem direction that touch, or stand within half a space of each other, are one
// chord, lasting as long as its longest head. The dots of notes a and b are taken as given; false when a
// note of the bar has a value the count does not time.
bool VoiceTimes(const NoteRecord* notes, const std::vector<int32_t>& bar, int32_t a, int32_t dotsA, int32_t b,
                int32_t dotsB, int32_t times[2]) {
    times[0] = times[1] = 0;
    for (int32_t side = 0; side < 2; ++side) {
        int32_t chordRight = INT32_MIN;
        int32_t chordTicks = 0;
        for (const int32_t i : bar) {
            const NoteRecord& n = notes[i];
            if ((n.stemDown != 0 ? 1 : 0) != side) {
                continue;
            }
            if (n.value < 0 || n.value > kLongestTimedValue) {
                return false;
            }
            const int32_t ticks = DottedTicks(n.value, i == a ? dotsA : i == b ? dotsB : n.dots);
            if (n.left > chordRight + n.space / 2) {
                times[side] += chordTicks;
                chordTicks = 0;
            }
            chordTicks = std::max(chordTicks, ticks);
            chordRight = std::max<int32_t>(chordRight, n.right);
        }
        times[side] += chordTicks;
    }
    return true;
}

// Whether the voices of the bar last alike with notes a and b dotted as given.
bool VoicesAgree(const NoteRecord* notes, const std::vector<int32_t>& bar, int32_t a, int32_t dotsA,
                 int32_t b, int32_t dotsB) {
    int32_t times[2] = {};
    return VoiceTimes(notes, bar, a, dotsA, b, dotsB, times) && times[0] == times[1];
}

}  // namespace

void SettleDotsOfSharedHeads(NoteRecord* notes, int32_t* count, const SymbolRecord* symbols,
                             const int32_t* symbolCount) {
    const int32_t total = Count(count);
    const int32_t symbolTotal = std::clamp(*symbolCount, 0, kMaxSymbols);
    std::vector<int32_t> bar;
    for (int32_t a = 0; a < total; ++a) {
        for (int32_t b = a + 1; b < total; ++b) {
            NoteRecord& na = notes[a];
            NoteRecord& nb = notes[b];
            if (!Live(na) || !Live(nb) || UncertainSmall(na) || UncertainSmall(nb) ||
                !OneHeadOneDot(na, nb)) {
                continue;
            }
            int32_t from = 0, to = 0;
            BarAround(symbols, symbolTotal, na.staveInGroup, na.left, &from, &to);
            if (RestInBar(symbols, symbolTotal, na.staveInGroup, from, to)) {
                continue;
            }
            bar.clear();
            for (int32_t i = 0; i < total; ++i) {
                const NoteRecord& n = notes[i];
                if (Live(n) && n.small == 0 && n.staveInGroup == na.staveInGroup && n.left > from &&
                    n.right < to) {
                    bar.push_back(i);
                }
            }
            std::sort(bar.begin(), bar.end(),
                      [&](int32_t x, int32_t y) { return notes[x].left < notes[y].left; });
            const int32_t dots = na.dots;
            if (VoicesAgree(notes, bar, a, dots, b, dots)) {
                continue;
            }
            const bool onlyA = VoicesAgree(notes, bar, a, dots, b, 0);
            const bool onlyB = VoicesAgree(notes, bar, a, 0, b, dots);
            if (onlyA == onlyB) {
                continue;
            }
            NoteRecord& loser = onlyA ? nb : na;
            loser.dots = 0;
            loser.marks[DotsMark(loser)].code = 0;
            CompactMarks(loser);
        }
    }
}
