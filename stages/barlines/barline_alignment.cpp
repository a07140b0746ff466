// The bar lines of a system stand at common places: a window sweeps from the left, and wherever enough
// staves have a bar line inside it they vote on its style, and every stave gets one bar line of that
// style there. The digits of a time signature are then kept next to each other in the array, where the
// stave-group writer expects them.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "stages/barlines/barline_pass_context.h"
#include "stages/symbol_arrays.h"

namespace barline_pass {
namespace {

struct BarEntry {
    int16_t left, right;
    uint16_t kind;
};

struct BarTable {
    BarEntry entries[kBarTable];
    int32_t count = 0;
};

int32_t Resolution() {
    const int32_t r = PageScaleValue();
    return r > 0 ? r : kFallbackPageResolution;
}

// The style the bar lines found at one place vote for.
int32_t VoteKind(const int32_t* counts) {
    int32_t kind = 48, best = counts[0];
    if (counts[1] >= best) {
        kind = 49, best = counts[1];
    }
    for (int32_t k = 50; k <= 56; ++k) {
        const int32_t c = counts[k - 48];
        const bool tie = c == best && c > 0 && (kind == 48 || (k == 52 && (kind == 50 || kind == 51)));
        if (c > best || tie) {
            kind = k, best = c;
        }
    }
    return kind;
}

// The stave (other than n) nearest n whose entry passes `take`: above first, below only when strictly
// nearer.
template <typename Take>
int32_t Nearest(int32_t n, int32_t size, Take take) {
    for (int32_t d = 1; d < size; ++d) {
        if (n - d >= 0 && take(n - d)) {
            return n - d;
        }
        if (n + d < size && take(n + d)) {
            return n + d;
        }
    }
    return -1;
}

// Whether a note or rest of any stave stands left of column x of the first stave.
bool NoteOrRestBefore(const Group& g, int32_t x) {
    for (int32_t i = 0; i < g.Notes(); ++i) {
        const NoteRecord& n = g.notes[i];
        if (Valid(n) && n.right < g.Across(x, 0, n.staveInGroup)) {
            return true;
        }
    }
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (IsRest(r.kind) && r.doubt <= 5 && r.right < g.Across(x, 0, r.staveInGroup)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void AlignBarlines(Group& g) {
    if (g.size <= 0) {
        return;
    }
    std::vector<BarTable> tables(size_t(g.size));
    const StaveRecord& s0 = *g.Stave(0);
    int32_t end = s0.rightX;
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (r.kind < 48 || r.kind > 56) {
            continue;
        }
        if (r.staveInGroup >= 0 && r.staveInGroup < g.size) {
            BarTable& t = tables[size_t(r.staveInGroup)];
            // Only the first bar lines of a stave take part; the others are dropped. A leaning system's
            // bar lines are compared at the first stave's columns.
            const int32_t lean = g.LeanOf(r.staveInGroup);
            if (t.count < kBarsAligned) {
                t.entries[t.count++] = {static_cast<int16_t>(r.left - lean),
                                        static_cast<int16_t>(r.right - lean), r.kind};
                end = std::max<int32_t>(end, r.right - lean);
            }
        }
        g.RemoveSymbol(i);
    }
    g.Compact();

    const int32_t W = static_cast<int32_t>(1.5 * g.Gap(0));
    const int32_t near = Resolution() / 15;
    std::vector<int32_t> found(size_t(g.size));
    for (int32_t x = s0.leftX; x <= end;) {
        int32_t hits = 0;
        for (int32_t n = 0; n < g.size; ++n) {
            found[size_t(n)] = -1;
            const BarTable& t = tables[size_t(n)];
            for (int32_t k = 0; k < t.count; ++k) {
                if (t.entries[k].left >= x && t.entries[k].left <= x + W) {
                    found[size_t(n)] = k;
                    ++hits;
                    break;
                }
            }
        }
        if (hits == 0) {
            int32_t next = -1;
            for (const BarTable& t : tables) {
                for (int32_t k = 0; k < t.count; ++k) {
                    if (t.entries[k].left >= x + 2 && (next < 0 || t.entries[k].left < next)) {
                        next = t.entries[k].left;
                    }
                }
            }
            if (next < 0 || next >= end) {
                break;
            }
            x = next;
            continue;
        }
        const int32_t share = hits * 100 / g.size;
        if (!(share >= 60 || (share >= 30 && std::abs(x - s0.rightX) < near))) {
            ++x;
            continue;
        }
        int32_t counts[9] = {};
        for (int32_t n = 0; n < g.size; ++n) {
            if (found[size_t(n)] >= 0) {
                ++counts[tables[size_t(n)].entries[found[size_t(n)]].kind - 48];
            }
        }
        int32_t kind = VoteKind(counts);
        // A double bar line before any note opens the system: it is the start of a repeat.
        if ((kind == 54 || kind == 56) && !NoteOrRestBefore(g, x)) {
            kind = 50;
        }
        auto entry = [&](int32_t n) -> const BarEntry* {
            return found[size_t(n)] < 0 ? nullptr : &tables[size_t(n)].entries[found[size_t(n)]];
        };
        auto ofKind = [&](int32_t n) { return entry(n) != nullptr && entry(n)->kind == kind; };
        bool anyOfKind = false;
        for (int32_t n = 0; n < g.size; ++n) {
            anyOfKind = anyOfKind || ofKind(n);
        }
        bool closing = false;
        for (int32_t n = 0; n < g.size; ++n) {
            int32_t from = -1;
            if (anyOfKind) {
                from = ofKind(n) ? n : Nearest(n, g.size, ofKind);
            } else {
                // Only after a double bar line became a start repeat: each stave keeps the place of
                // what it found there, else takes its nearest neighbour's, so the repeat reaches every stave.
                from = entry(n) != nullptr
                           ? n
                           : Nearest(n, g.size, [&](int32_t k) { return entry(k) != nullptr; });
            }
            if (from < 0) {
                continue;
            }
            const BarEntry& at = *entry(from);
            const BarEntry e{static_cast<int16_t>(at.left + g.LeanOf(n)),
                             static_cast<int16_t>(at.right + g.LeanOf(n)), at.kind};
            const int32_t stave = g.PageStave(n);
            SetStaffScale(g.staves, stave);
            int32_t k = closing ? 55 : kind;
            if (kind == 51 && stave >= g.staveCount - g.size &&
                e.left > g.staves[stave].rightX - 20 * ScaleUnitExact()) {
                closing = true;
                k = 55;
            }
            if (!Symbols_AddBarline(g.symbols, g.count, k, e.left, e.right, n, 100, -99, g.Gap(n) / 2,
                                    g.staves, stave, 0)) {
                continue;
            }
            if (k == 48) {
                continue;
            }
            // Heads read in a bar line's ink (a repeat's dots, its thick line) go; a head set right beside
            // it, whose middle lies outside the line's columns, is a note.
            for (int32_t i = 0; i < g.Notes(); ++i) {
                const NoteRecord& note = g.notes[i];
                const bool strong = k == 50 || k == 51 || k == 52;
                const int32_t middle = (note.left + note.right) / 2;
                if (Valid(note) && note.staveInGroup == n && middle >= e.left && middle <= e.right &&
                    (strong || note.confidence <= 99)) {
                    g.RemoveNote(i);
                }
            }
        }
        x += 2 * W + 1;
        if (x + 2 * W >= end) {
            break;
        }
    }
    g.Compact();
}

void KeepTimeDigitsTogether(Group& g) {
    auto movable = [&](const SymbolRecord& r, int32_t stave) {
        return r.staveInGroup == stave && !Certain(r) && !IsDigit(r.kind) && r.kind != kGoneKind;
    };
    // Each move takes a record from between two digits to before them, so the passes end.
    for (int32_t guard = 0; guard < 4 * kMaxSymbols; ++guard) {
        bool moved = false;
        const int32_t n = g.Count();
        for (int32_t d = 0; d < n && !moved; ++d) {
            const SymbolRecord& D = g.symbols[d];
            if (!IsDigit(D.kind) || Certain(D)) {
                continue;
            }
            for (int32_t e = 0; e < n && !moved; ++e) {
                const SymbolRecord& E = g.symbols[e];
                if (e == d || !IsDigit(E.kind) || E.staveInGroup != D.staveInGroup || std::abs(e - d) < 2) {
                    continue;
                }
                const bool after = e > d && E.left <= D.right + D.staveSpace && E.left >= D.left;
                const bool before = e < d && E.right >= D.left - D.staveSpace && E.right <= D.right;
                if (!after && !before) {
                    continue;
                }
                const int32_t lo = std::min(d, e), hi = std::max(d, e);
                for (int32_t r = lo + 1; r < hi && !moved; ++r) {
                    SymbolRecord& x = g.symbols[r];
                    if (!movable(x, D.staveInGroup)) {
                        continue;
                    }
                    if (!IsBar(x.kind) && !IsKey(x.kind)) {
                        g.RemoveSymbol(r);
                        continue;
                    }
                    std::rotate(g.symbols + lo, g.symbols + r, g.symbols + r + 1);
                    SymbolRecord& m = g.symbols[lo];
                    const int32_t nextLeft = g.symbols[lo + 1].left;
                    if (m.left > nextLeft) {
                        const int32_t shift = m.left - (nextLeft - 1);
                        m.left = static_cast<int16_t>(m.left - shift);
                        m.right = static_cast<int16_t>(m.right - shift);
                    }
                    moved = true;
                }
            }
        }
        if (!moved) {
            break;
        }
    }
    g.Compact();
}

}  // namespace barline_pass
