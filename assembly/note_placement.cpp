// The placement rules run one after the other, each a walk over the note array in index order. A removal
// keeps the walk at the same index, so the record that moves into the place is not skipped. Engine notes
// are never removed; they only protect others.
#include "assembly/note_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"

namespace {

// The band that rules 5, 6 and 9 use on every stave, whatever its lines.
constexpr int32_t kFiveLineLow = 11;
constexpr int32_t kFiveLineHigh = 21;

struct Placement {
    NoteRecord* notes;
    int32_t* count;
    const StaveRecord* staves;
    int32_t staveCount;
    int32_t group;
    NoteRemoval removal;
    LedgerTest ledgers;

    void Remove(int32_t i) {
        if (removal.remove != nullptr) {
            removal.remove(notes, count, i, removal.context);
        } else {
            Notes_RemoveAt(notes, count, i);
        }
    }
};

bool LiveNote(const NoteRecord& n) {
    return n.doubt <= kDoubtValid;
}
bool FromEngine(const NoteRecord& n) {
    return n.support >= kCertain;
}
// A note that the rules may remove: live and not from the engine.
bool Candidate(const NoteRecord& n) {
    return LiveNote(n) && !FromEngine(n);
}
int32_t Width(const NoteRecord& n) {
    return n.right - n.left;
}
bool SameStave(const NoteRecord& a, const NoteRecord& b) {
    return a.staveInGroup == b.staveInGroup;
}
bool StepApart(const NoteRecord& a, const NoteRecord& b) {
    return std::abs(a.position - b.position) <= 1;
}
bool InFiveLineBand(const NoteRecord& n) {
    return n.position >= kFiveLineLow && n.position <= kFiveLineHigh;
}
int Corner(const NoteRecord& n) {
    return ChosenStemCorner(n);
}
int32_t StemOffset(const NoteRecord& n) {
    return n.stemShape[Corner(n)] & 0xff;
}
// One box within the other widened by w on both sides.
bool Nested(const NoteRecord& a, const NoteRecord& b, int32_t w) {
    return (b.left - w <= a.left && a.right <= b.right + w) ||
           (a.left - w <= b.left && b.right <= a.right + w);
}
// Rule 3's overlap: touching in x, in y within a third of a space.
bool OverlapsLoosely(const NoteRecord& i, const NoteRecord& j) {
    const int32_t t = i.space / 3;
    return j.left <= i.right && i.left <= j.right && i.bottom + t >= j.top && j.bottom >= i.top - t;
}
bool OverlapsStrictly(const NoteRecord& a, const NoteRecord& b) {
    return a.left < b.right && b.left < a.right;
}

enum class Verdict { Keep, RemoveOther, RemoveSelf };

// A double walk: for each note i that `outer` accepts, every other note j is judged. A removed j keeps the
// inner walk at its index; a removed i ends its inner walk and keeps the outer walk at its index.
template <typename Outer, typename Judge>
void PairWalk(Placement& p, Outer outer, Judge judge) {
    for (int32_t i = 0; i < *p.count;) {
        if (!outer(p.notes[i])) {
            ++i;
            continue;
        }
        bool selfGone = false;
        for (int32_t j = 0; j < *p.count;) {
            if (j == i) {
                ++j;
                continue;
            }
            const Verdict v = judge(p.notes[i], p.notes[j]);
            if (v == Verdict::RemoveOther) {
                p.Remove(j);
                if (j < i) {
                    --i;
                }
            } else if (v == Verdict::RemoveSelf) {
                p.Remove(i);
                selfGone = true;
                break;
            } else {
                ++j;
            }
        }
        if (!selfGone) {
            ++i;
        }
    }
}

// Rule 1: whether a head off its stave's band stays.
bool KeptOffStave(const Placement& p, const NoteRecord& n, int32_t stave) {
    const int32_t lines = p.staves[stave].lines;
    const bool below = PositionBelowStaffBand(n.position, lines);
    const bool above = PositionAboveStaffBand(n.position, lines);
    const int32_t length = n.stemLength[Corner(n)];
    if (n.value <= 6 && length >= 1) {
        const int32_t s = n.space;
        const float h = static_cast<float>(s) * 0.5f;
        const int32_t reach = static_cast<int32_t>(std::trunc(2.0f * static_cast<float>(length) * h));
        const int32_t half = static_cast<int32_t>(std::trunc(h));
        const int32_t topY = p.staves[stave].topY;
        if (n.stemDown == 0) {
            const int32_t bottomLine = topY + Stave_LineYRounded(p.staves, stave, lines - 1, n.left);
            return (below && n.top - half - reach < bottomLine) || (above && n.value < 6);
        }
        const int32_t topLine = topY + Stave_LineYRounded(p.staves, stave, 0, n.left);
        return (above && half + s + reach + n.top > topLine) || (below && n.value <= 5);
    }
    if (n.value == 7 || n.value == 8) {
        for (int32_t k = 0; k < *p.count; ++k) {
            const NoteRecord& e = p.notes[k];
            if (FromEngine(e) && e.value == n.value && e.small == n.small && SameStave(e, n) &&
                e.left < n.right && n.left <= e.right) {
                return true;
            }
        }
    }
    return false;
}

// Rule 1 for an open head whose stem points away from the stave, which the rule above never keeps (a
// letter d over the stave or p under it looks so), and for a breve, a fa semibreve and an outline semibreve
// of another shape, which the engine never reads and so never vouches for: it stays when the page finds it on
// its ledger lines.
bool OnItsLedgerLines(const Placement& p, const NoteRecord& n, int32_t stave) {
    const int32_t lines = p.staves[stave].lines;
    const bool awayFromTheStave = n.stemDown != 0 ? PositionBelowStaffBand(n.position, lines)
                                                  : PositionAboveStaffBand(n.position, lines);
    const bool unvouched = n.value == 8 || (n.value == 7 && HeadOfAnotherShape(n.headStyle));
    return ((n.value == 6 && awayFromTheStave) || unvouched) && p.ledgers.onLedgerLines != nullptr &&
           p.ledgers.onLedgerLines(n, p.staves, p.staveCount, stave, p.ledgers.context);
}

void HeadsOffTheStave(Placement& p) {
    for (int32_t i = 0; i < *p.count;) {
        const NoteRecord& n = p.notes[i];
        bool remove = false;
        if (Candidate(n)) {
            // A note whose stave is not in the group is passed by.
            const int32_t stave = FindStaveInGroup(p.staves, p.staveCount, p.group, n.staveInGroup);
            remove = stave >= 0 && p.staves[stave].kind != kStaveTablature &&
                     !PositionInStaffBand(n.position, p.staves[stave].lines) && !KeptOffStave(p, n, stave) &&
                     !OnItsLedgerLines(p, n, stave);
        }
        if (remove) {
            p.Remove(i);
        } else {
            ++i;
        }
    }
}

// Rule 10: an open head under two others.
bool UnderTwoOpenHeads(const Placement& p, int32_t i) {
    const NoteRecord& a = p.notes[i];
    auto open = [&](const NoteRecord& n) {
        return Candidate(n) && n.value >= 6 && SameStave(n, a) && n.confidence >= a.confidence;
    };
    for (int32_t j = 0; j < *p.count; ++j) {
        const NoteRecord& b = p.notes[j];
        if (j == i || !open(b) || b.position != a.position || !(b.right > a.left && a.right > b.left)) {
            continue;
        }
        const int32_t quarter = Width(b) / 4;
        for (int32_t k = 0; k < *p.count; ++k) {
            const NoteRecord& c = p.notes[k];
            if (k != i && k != j && open(c) && std::abs(c.left - b.left) <= quarter &&
                std::abs(c.right - b.right) <= quarter) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void StaffBandBounds(int32_t lines, int32_t* low, int32_t* high) {
    if (lines >= 1 && lines <= 3) {
        *low = 2 * lines + 2;
        *high = 2 * lines + 14;
    } else {
        *low = 9;
        *high = 19;
    }
}

bool PositionInStaffBand(int32_t position, int32_t lines) {
    return !PositionBelowStaffBand(position, lines) && !PositionAboveStaffBand(position, lines);
}

bool PositionBelowStaffBand(int32_t position, int32_t lines) {
    int32_t low = 0;
    int32_t high = 0;
    StaffBandBounds(lines, &low, &high);
    return position < lines - high + 25;
}

bool PositionAboveStaffBand(int32_t position, int32_t lines) {
    int32_t low = 0;
    int32_t high = 0;
    StaffBandBounds(lines, &low, &high);
    return position > lines - low + 25;
}

void PlaceNotesOnStaves(NoteRecord* notes, int32_t* noteCount, const StaveRecord* staves,
                        const int32_t* staveCount, int32_t group, NoteRemoval removal, LedgerTest ledgers) {
    if (notes == nullptr || noteCount == nullptr || *noteCount <= 0) {
        return;
    }
    Placement p{notes, noteCount, staves, staveCount != nullptr ? *staveCount : 0, group, removal, ledgers};
    using V = Verdict;

    HeadsOffTheStave(p);

    // 2. Displaced seconds: a stem-down-left head with a neighbour starting in its right third. Not a slash:
    // it is half as wide again as a head, and the next slash on its line starts within a space of it; nor a
    // fa, whose triangle is wider than a head and which a close-set note a step up follows so.
    PairWalk(
        p,
        [](const NoteRecord& i) {
            return Candidate(i) && i.value < 6 && i.beamFlags[0] == 0 && i.stemDown != 0 &&
                   i.stemRight == 0 && i.headStyle != kHeadSlash && i.headStyle != kHeadFa;
        },
        [](const NoteRecord& i, const NoteRecord& j) {
            return LiveNote(j) && SameStave(i, j) && StepApart(i, j) &&
                           i.left + (Width(i) * 2) / 3 <= j.left && j.left < i.right + i.space
                       ? V::RemoveSelf
                       : V::Keep;
        });

    // 3. Small heads on normal heads, on any stave.
    PairWalk(
        p, [](const NoteRecord& i) { return Candidate(i) && i.value < 7 && i.small == 0; },
        [](const NoteRecord& i, const NoteRecord& j) {
            return LiveNote(j) && j.small != 0 && j.support <= 99 && OverlapsLoosely(i, j) ? V::RemoveOther
                                                                                           : V::Keep;
        });

    // 4. Small heads on small heads of the same stave.
    PairWalk(
        p, [](const NoteRecord& i) { return Candidate(i) && i.small != 0; },
        [](const NoteRecord& i, const NoteRecord& j) {
            return LiveNote(j) && j.small != 0 && j.support <= 99 && SameStave(i, j) && j.doubt >= i.doubt &&
                           OverlapsLoosely(i, j)
                       ? V::RemoveOther
                       : V::Keep;
        });

    // 5 and 6. Ledger duplicates: the less confident, then the narrower, read of one head.
    auto ledgerOuter = [](const NoteRecord& h) { return Candidate(h) && h.value < 6 && !InFiveLineBand(h); };
    auto ledgerPair = [](const NoteRecord& h, const NoteRecord& b) {
        const int32_t mid = (h.left + b.right) / 2;
        return Candidate(b) && SameStave(h, b) && b.position == h.position && b.small == h.small &&
               b.value < 6 && !InFiveLineBand(b) && mid >= b.left && mid <= b.right;
    };
    PairWalk(p, ledgerOuter, [&](const NoteRecord& h, const NoteRecord& b) {
        return ledgerPair(h, b) && b.confidence < h.confidence ? V::RemoveOther : V::Keep;
    });
    PairWalk(p, ledgerOuter, [&](const NoteRecord& h, const NoteRecord& b) {
        return ledgerPair(h, b) && Width(b) < Width(h) ? V::RemoveOther : V::Keep;
    });

    // 7. Open heads nested in other heads.
    PairWalk(
        p, [](const NoteRecord& i) { return Candidate(i) && i.value < 7; },
        [](const NoteRecord& i, const NoteRecord& j) {
            return Candidate(j) && SameStave(i, j) && j.value > 5 && j.value != i.value && StepApart(i, j) &&
                           Nested(i, j, i.space / 2)
                       ? V::RemoveOther
                       : V::Keep;
        });

    // 8. Small short notes over long ones.
    PairWalk(
        p, [](const NoteRecord& i) { return Candidate(i) && i.small != 0 && i.value < 5; },
        [](const NoteRecord& i, const NoteRecord& j) {
            return Candidate(j) && SameStave(i, j) && j.small == 0 && (j.value == 7 || j.value == 8) &&
                           StepApart(i, j) && OverlapsStrictly(i, j)
                       ? V::RemoveOther
                       : V::Keep;
        });

    // 9. Heads of different kinds at one position, in two walks.
    auto differentKinds = [](const NoteRecord& h, const NoteRecord& b) {
        return Candidate(b) && SameStave(h, b) && h.value != b.value && !(h.value < 6 && b.value < 6);
    };
    auto settle = [](const NoteRecord& h, const NoteRecord& b) {
        const bool hLong = h.value == 7 || h.value == 8;
        const bool bLong = b.value == 7 || b.value == 8;
        if (h.value <= 5 && bLong) {
            return V::RemoveOther;
        }
        if (b.value <= 5 && hLong) {
            return V::RemoveSelf;
        }
        const bool bGoes =
            b.confidence < h.confidence || (b.confidence == h.confidence && Width(b) < Width(h));
        return bGoes ? V::RemoveOther : V::RemoveSelf;
    };
    auto tolerance = [](const NoteRecord& h, const NoteRecord& b) {
        return std::max(h.space * 2 / 3, (Width(b) + Width(h)) / 4);
    };
    PairWalk(p, Candidate, [&](const NoteRecord& h, const NoteRecord& b) {
        if (!differentKinds(h, b) || !(h.value >= 6 || InFiveLineBand(h)) ||
            !(b.value >= 6 || InFiveLineBand(b)) || h.position != b.position) {
            return V::Keep;
        }
        const int32_t tol = tolerance(h, b);
        return std::abs(h.left - b.left) < tol || std::abs(h.right - b.right) < tol ? settle(h, b) : V::Keep;
    });
    PairWalk(p, Candidate, [&](const NoteRecord& h, const NoteRecord& b) {
        if (!differentKinds(h, b) || !InFiveLineBand(h) || !InFiveLineBand(b) || !StepApart(h, b)) {
            return V::Keep;
        }
        const int32_t tol = tolerance(h, b);
        return std::abs(h.left - b.left) < tol && std::abs(h.right - b.right) < tol ? settle(h, b) : V::Keep;
    });

    // 10. An open head under two others.
    for (int32_t i = 0; i < *p.count;) {
        if (Candidate(p.notes[i]) && p.notes[i].value > 5 && UnderTwoOpenHeads(p, i)) {
            p.Remove(i);
        } else {
            ++i;
        }
    }

    // 11. Nested stemmed heads: the narrower, or the one whose stem stands further out, goes.
    PairWalk(
        p, [](const NoteRecord& w) { return Candidate(w) && w.value <= 5; },
        [](const NoteRecord& w, const NoteRecord& g) {
            if (!Candidate(g) || g.value > 5 || !SameStave(w, g) || !StepApart(w, g) ||
                g.stemDown != w.stemDown || g.stemRight != w.stemRight || !Nested(w, g, w.space / 2)) {
                return V::Keep;
            }
            const bool stays = Width(g) > (Width(w) * 3) / 4 && StemOffset(g) <= StemOffset(w);
            return stays ? V::Keep : V::RemoveOther;
        });

    // 12. Crotchet duplicates; heads identical in x are left alone.
    PairWalk(
        p, [](const NoteRecord& i) { return Candidate(i) && i.value == 5; },
        [](const NoteRecord& i, const NoteRecord& j) {
            if (!LiveNote(j) || j.value != 5 || j.support > 99 || !SameStave(i, j) ||
                j.position != i.position || (j.left == i.left && j.right == i.right) ||
                !OverlapsStrictly(i, j)) {
                return V::Keep;
            }
            const bool jGoes =
                j.confidence < i.confidence || (j.confidence == i.confidence && Width(j) < Width(i));
            return jGoes ? V::RemoveOther : V::RemoveSelf;
        });
}
