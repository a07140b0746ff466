// Bar rests. Church rests (one, two and four bars side by side) are one score item; a multi-bar rest must sit
// between bar structure and the staves of a system must agree on it, or the parts would lose their bars.
#include "stages/bar_rests.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "stages/symbol_arrays.h"

namespace {

constexpr uint16_t kQuarterRest = 69;
constexpr uint16_t kHalfRest = 70;
constexpr uint16_t kWholeRest = 71;
constexpr uint16_t kTwoBarRest = 72;
constexpr uint16_t kFourBarRest = 73;
constexpr int kGroupStaves = 67;
constexpr int kStaveEntries = 128;
constexpr int kEntryLimit = 127;
constexpr int kHistogram = 1024;
// A black head's value, and the middle line's position on a stave of five.
constexpr int32_t kBlackHead = 5;
constexpr int16_t kMiddleLinePosition = 16;
constexpr int16_t kTopLinePosition = 20;
// The gap between two church rests side by side, their sides taken for its outline, reads as a hollow head
// (a minim's or a semibreve's) on any place from just under the blocks' foot to just over their top.
constexpr int32_t kHollowHead = 6;
constexpr int32_t kWholeHead = 7;
constexpr int16_t kJoinLowest = 13;
constexpr int16_t kJoinHighest = 19;
// How near the end of a multi-bar rest's bar a head read on it lies, in stave spaces.
constexpr int32_t kBarEndSpaces = 2;

bool IsClef(uint16_t k) {
    return k >= 1 && k <= 15;
}
bool IsKey(uint16_t k) {
    return k >= 16 && k <= 18;
}
bool IsTime(uint16_t k) {
    return k >= 32 && k <= 43;
}
bool IsBar(uint16_t k) {
    return k >= 48 && k <= 57;
}
bool IsBoundary(uint16_t k) {
    return IsClef(k) || IsKey(k) || IsTime(k) || IsBar(k);
}
bool IsRest(uint16_t k) {
    return k >= 64 && k <= 74;
}

// The left bound (right x of the clef, signature or bar line before r) of r's bar; false when a rest or
// another stave comes first.
bool BarStart(const SymbolRecord* s, int32_t r, int32_t* e) {
    bool found = false;
    *e = 0;
    for (int32_t j = r - 1; j >= 0; --j) {
        if (s[j].staveInGroup != s[r].staveInGroup) {
            return found;
        }
        if (IsRest(s[j].kind)) {
            return false;
        }
        if (IsBoundary(s[j].kind) && !found) {
            *e = s[j].right;
            found = true;
        }
        if (IsBar(s[j].kind)) {
            return true;
        }
    }
    return true;
}

bool BarEnd(const SymbolRecord* s, int32_t count, int32_t r, int32_t* g) {
    bool found = false;
    *g = INT_MAX;
    for (int32_t j = r + 1; j < count; ++j) {
        if (s[j].staveInGroup != s[r].staveInGroup) {
            return found;
        }
        if (IsRest(s[j].kind)) {
            return false;
        }
        if (IsBoundary(s[j].kind) && !found) {
            *g = s[j].left;
            found = true;
        }
        if (IsBar(s[j].kind)) {
            return true;
        }
    }
    return true;
}

// The thick bar of a C clef set within the stave (a tenor clef's, say, after a bar of rest) is matched as a
// block of four bars as well.
void DropBlocksInClefs(SymbolRecord* s, int32_t* count) {
    for (int32_t i = 0; i < *count;) {
        bool inClef = false;
        for (int32_t j = 0; j < *count && s[i].kind == kFourBarRest && !inClef; ++j) {
            inClef = IsClef(s[j].kind) && s[j].staveInGroup == s[i].staveInGroup && s[j].left < s[i].right &&
                     s[i].left < s[j].right;
        }
        if (inClef) {
            Symbols_RemoveAt(s, count, i);
        } else {
            ++i;
        }
    }
}

// A head read on the count over church rests or a multi-bar rest (a six's bowl) stands in the rest's columns
// [restLeft, restRight], over the stave beyond its first ledger line's place, where no head stands without
// ledger lines.
bool OverTheRest(const NoteRecord& n, int32_t restLeft, int32_t restRight) {
    return n.position > kTopLinePosition + 2 && n.left >= restLeft && n.right <= restRight;
}

// Whether a live note of the stave, other than one over the rest, lies wholly within [xFrom, xTo].
bool NoteBesideRest(const NoteRecord* notes, const int32_t* noteCount, int32_t staveInGroup, int32_t xFrom,
                    int32_t xTo, int32_t restLeft, int32_t restRight) {
    for (int32_t i = 0; i < *noteCount; ++i) {
        const NoteRecord& n = notes[i];
        if (n.doubt <= kDoubtValid && n.staveInGroup == staveInGroup && n.left >= xFrom && n.right <= xTo &&
            !OverTheRest(n, restLeft, restRight)) {
            return true;
        }
    }
    return false;
}

void MergeChurchRests(SymbolRecord* s, int32_t* count, const NoteRecord* notes, const int32_t* noteCount) {
    for (int32_t i = 0; i < *count; ++i) {
        SymbolRecord& u = s[i];
        if (u.kind != kTwoBarRest && u.kind != kFourBarRest) {
            continue;
        }
        int32_t bars = u.kind == kTwoBarRest ? 2 : 4;
        int32_t largest = u.kind == kTwoBarRest ? kWholeRest : kFourBarRest;
        while (i + 1 < *count) {
            const SymbolRecord& n = s[i + 1];
            if (n.kind < kWholeRest || n.kind > largest || n.staveInGroup != u.staveInGroup ||
                NoteBesideRest(notes, noteCount, u.staveInGroup, u.right, n.left, u.left, n.right)) {
                break;
            }
            bars += n.kind == kFourBarRest ? 4 : (n.kind == kTwoBarRest ? 2 : 1);
            // Church rests run from the longest down: more four-bar rests may follow a four-bar rest.
            largest = n.kind == kFourBarRest ? kFourBarRest : (n.kind == kTwoBarRest ? kWholeRest : 0);
            Symbols_RemoveAt(s, count, i + 1);
        }
        u.kind = kSymbolMultiRest;
        u.value = bars;
    }
}

// Whether a live note of the stave stands in the rest's columns: a note of the other voice, held over the
// rest, which then rests for that voice alone.
bool NoteOverRest(const NoteRecord* notes, const int32_t* noteCount, const SymbolRecord& rest) {
    for (int32_t i = 0; i < *noteCount; ++i) {
        const NoteRecord& n = notes[i];
        if (n.doubt <= kDoubtValid && n.staveInGroup == rest.staveInGroup && n.left < rest.right &&
            n.right > rest.left) {
            return true;
        }
    }
    return false;
}

void RestsFillingBars(SymbolRecord* s, int32_t count, const NoteRecord* notes, const int32_t* noteCount) {
    for (int32_t r = 0; r < count; ++r) {
        if (s[r].kind != kHalfRest && s[r].kind != kWholeRest) {
            continue;
        }
        int32_t e = 0;
        int32_t g = 0;
        if (!BarStart(s, r, &e) || !BarEnd(s, count, r, &g)) {
            continue;
        }
        const int32_t stave = s[r].staveInGroup;
        if (!NoteInRange(notes, noteCount, stave, e, s[r].left) &&
            !NoteInRange(notes, noteCount, stave, s[r].right, g) && !NoteOverRest(notes, noteCount, s[r])) {
            s[r].kind = kSymbolMultiRest;
            s[r].value = 1;
        }
    }
}

void DropMisplacedMultiRests(const StaveRecord* staves, int32_t first, int32_t staveCount, SymbolRecord* s,
                             int32_t* count, NoteRecord* notes, int32_t* noteCount) {
    for (int32_t i = 0; i < *count;) {
        const SymbolRecord& v = s[i];
        const bool multi =
            (v.kind == kSymbolMultiRest && v.value >= 2) || v.kind == kTwoBarRest || v.kind == kFourBarRest;
        const int32_t stave = FindStaveInGroup(staves, staveCount, first, v.staveInGroup);
        if (!multi || v.doubt > kDoubtValid || stave < 0 || staves[stave].kind == kStaveTablature) {
            ++i;
            continue;
        }
        bool remove = false;
        int32_t pRight = staves[stave].leftX;
        if (i > 0 && s[i - 1].staveInGroup == v.staveInGroup) {
            pRight = s[i - 1].right;
            remove = !IsBoundary(s[i - 1].kind);
        }
        // A change of clef stands before the bar line that ends the rest.
        int32_t next = i + 1;
        while (next < *count && s[next].staveInGroup == v.staveInGroup && IsClef(s[next].kind)) {
            ++next;
        }
        if (next < *count && s[next].staveInGroup == v.staveInGroup && !IsBar(s[next].kind)) {
            remove = true;
        }
        int32_t until = v.right;
        for (int32_t j = i + 1; j < *count && s[j].staveInGroup == v.staveInGroup; ++j) {
            if (IsBar(s[j].kind)) {
                until = s[j].left;
                break;
            }
        }
        // Merged church rests keep the first block's box: the count stands over them up to the bar line.
        if (!remove && NoteBesideRest(notes, noteCount, v.staveInGroup, pRight, until, v.left, until)) {
            remove = true;
        }
        if (remove) {
            Symbols_RemoveAt(s, count, i);
            continue;
        }
        for (int32_t j = 0; j < *noteCount;) {
            const NoteRecord& n = notes[j];
            if (n.staveInGroup == v.staveInGroup && OverTheRest(n, v.left, until)) {
                Notes_RemoveAt(notes, noteCount, j);
            } else {
                ++j;
            }
        }
        ++i;
    }
}

struct RestEntry {
    int32_t left = 0;
    int32_t right = 0;
    int32_t bars = 0;
};
struct StaveRests {
    RestEntry entries[kStaveEntries];
    int32_t count = 0;
};

void AgreeAcrossGroup(const StaveRecord* staves, int32_t first, int32_t staveCount, SymbolRecord* s,
                      int32_t* count) {
    const int32_t size = StaveGroupSize(staves, staveCount, first);
    if (size <= 0) {
        return;
    }
    std::vector<StaveRests> tables(kGroupStaves);
    for (int32_t i = 0; i < *count;) {
        const SymbolRecord& r = s[i];
        if (r.kind != kSymbolMultiRest || r.value < 2 || r.staveInGroup < 0 ||
            r.staveInGroup >= kGroupStaves) {
            ++i;
            continue;
        }
        StaveRests& t = tables[r.staveInGroup];
        if (t.count < kEntryLimit) {
            t.entries[t.count++] = RestEntry{r.left, r.right, r.value};
        }
        Symbols_RemoveAt(s, count, i);
    }
    const int32_t groupStaves = size < kGroupStaves ? size : kGroupStaves;
    int32_t end = staves[first].rightX;
    for (int32_t st = first; st < first + size; ++st) {
        end = staves[st].rightX > end ? staves[st].rightX : end;
    }
    const double w = 1.5 * Stave_Gap(staves, staveCount, first);
    double x = staves[first].leftX;
    std::vector<int32_t> histogram(kHistogram);
    while (x <= end) {
        int32_t pick[kGroupStaves];
        int32_t have = 0;
        for (int32_t st = 0; st < groupStaves; ++st) {
            pick[st] = -1;
            const StaveRests& t = tables[st];
            for (int32_t k = 0; k < t.count; ++k) {
                if (t.entries[k].left >= x && t.entries[k].left <= x + w) {
                    pick[st] = k;
                    ++have;
                    break;
                }
            }
        }
        if (have == 0) {
            double next = INT_MAX;
            for (int32_t st = 0; st < groupStaves; ++st) {
                for (int32_t k = 0; k < tables[st].count; ++k) {
                    const int32_t l = tables[st].entries[k].left;
                    if (l >= x + 2 && l < next) {
                        next = l;
                    }
                }
            }
            if (next > end) {
                break;
            }
            x = next;
            continue;
        }
        if (have * 100 / size < 60) {
            x += 1;
            continue;
        }
        std::fill(histogram.begin(), histogram.end(), 0);
        for (int32_t st = 0; st < groupStaves; ++st) {
            if (pick[st] >= 0) {
                const int32_t b = tables[st].entries[pick[st]].bars;
                ++histogram[b > kHistogram - 1 ? kHistogram - 1 : b];
            }
        }
        int32_t bars = 0;
        for (int32_t b = 0; b < kHistogram; ++b) {
            bars = histogram[b] > histogram[bars] ? b : bars;
        }
        auto shows = [&](int32_t st) {
            if (pick[st] < 0) {
                return false;
            }
            const int32_t b = tables[st].entries[pick[st]].bars;
            return (b > kHistogram - 1 ? kHistogram - 1 : b) == bars;
        };
        for (int32_t st = 0; st < groupStaves; ++st) {
            int32_t from = -1;
            if (shows(st)) {
                from = st;
            } else {
                int32_t above = -1;
                int32_t below = -1;
                for (int32_t o = st - 1; o >= 0 && above < 0; --o) {
                    above = shows(o) ? o : -1;
                }
                for (int32_t o = st + 1; o < groupStaves && below < 0; ++o) {
                    below = shows(o) ? o : -1;
                }
                from = above;
                if (below >= 0 && (above < 0 || below - st < st - above)) {
                    from = below;
                }
            }
            const int32_t stave = first + st;
            if (from < 0 || stave >= staveCount) {
                continue;
            }
            SetStaffScale(staves, stave);
            const RestEntry& e = tables[from].entries[pick[from]];
            Symbols_AddMultiRest(s, count, bars, e.left, e.right, st, 100, -10,
                                 Stave_Gap(staves, staveCount, stave) / 2, staves, stave, 0);
        }
        x = std::floor(x + 2 * w) + 1;
    }
}

// On small staves the bar of a multi-bar rest stands nearly a space thick, and an end of it, closed by its
// upright stroke, is taken for a black head on the middle line, or two side by side: a head inside the bar
// within kBarEndSpaces of its end is the bar's own (its box may take in the upright stroke, outside the bar
// as measured), and the rest would be dropped as one with notes in its bar. (A reading in the middle of the
// bar is left to the test of the hits inside the rest.)
void DropHeadsOnTheBarsEnds(const SymbolRecord& rest, NoteRecord* notes, int32_t* noteCount) {
    if (rest.value < 2 || rest.doubt > kDoubtValid) {
        return;
    }
    for (int32_t i = 0; i < *noteCount;) {
        const NoteRecord& n = notes[i];
        const int32_t reach = kBarEndSpaces * n.space;
        // The bar is measured without its upright strokes, which a head read on an end takes in.
        const int32_t stroke = n.space / 2;
        const bool atAnEnd = n.left <= rest.left + reach || n.right >= rest.right - reach;
        if (n.staveInGroup == rest.staveInGroup && n.value == kBlackHead &&
            std::abs(n.position - kMiddleLinePosition) <= 1 && n.left >= rest.left - stroke &&
            n.right <= rest.right + stroke && atAnEnd) {
            Notes_RemoveAt(notes, noteCount, i);
        } else {
            ++i;
        }
    }
}

// A block of four bars, measured from line to line, is at times matched as a two-bar rest as well, on a
// blurred page: a two-bar rest over most of a four-bar block's columns is that block.
void DropTwoBarRestsOnFourBarBlocks(SymbolRecord* symbols, int32_t* symbolCount) {
    for (int32_t i = 0; i < *symbolCount;) {
        const SymbolRecord& r = symbols[i];
        bool onBlock = false;
        for (int32_t j = 0; j < *symbolCount && r.kind == kTwoBarRest && !onBlock; ++j) {
            const SymbolRecord& b = symbols[j];
            const int32_t shared = std::min(r.right, b.right) - std::max(r.left, b.left) + 1;
            onBlock = b.kind == kFourBarRest && b.staveInGroup == r.staveInGroup &&
                      2 * shared > r.right - r.left + 1;
        }
        if (onBlock) {
            Symbols_RemoveAt(symbols, symbolCount, i);
        } else {
            ++i;
        }
    }
}

bool IsHollowOnJoin(const NoteRecord& n, int16_t staveInGroup) {
    return n.staveInGroup == staveInGroup && (n.value == kHollowHead || n.value == kWholeHead) &&
           n.position >= kJoinLowest && n.position <= kJoinHighest;
}

// Two semibreves (or minims) stacked a third apart in the spaces reach from line to line, and their thick
// sides, run together on a grey scan, are matched as two blocks of four bars. The gap between real blocks
// is outlined by the blocks' own sides, so a head read there lies within their outer columns; a head that
// reaches past the outer side of both blocks is a head around them, and the blocks are its sides.
bool HeadAroundBlocks(const NoteRecord* notes, int32_t noteCount, const SymbolRecord& first,
                      const SymbolRecord& second) {
    for (int32_t i = 0; i < noteCount; ++i) {
        const NoteRecord& n = notes[i];
        if (n.doubt <= kDoubtValid && IsHollowOnJoin(n, first.staveInGroup) && n.left < first.left &&
            second.right < n.right) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool NoteInRange(const NoteRecord* notes, const int32_t* noteCount, int32_t staveInGroup, int32_t xFrom,
                 int32_t xTo) {
    // No rest's columns: every note counts.
    return NoteBesideRest(notes, noteCount, staveInGroup, xFrom, xTo, INT32_MAX, INT32_MIN);
}

void RemoveClashesWithRests(NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols,
                            int32_t* symbolCount) {
    DropTwoBarRestsOnFourBarBlocks(symbols, symbolCount);
    for (int32_t a = 0; a < *symbolCount; ++a) {
        if (symbols[a].kind == kSymbolMultiRest) {
            const SymbolRecord& A = symbols[a];
            DropHeadsOnTheBarsEnds(A, notes, noteCount);
            int32_t noteHits = 0;
            int32_t restHits = 0;
            int32_t note = -1;
            int32_t rest = -1;
            for (int32_t i = 0; i < *noteCount && noteHits < 2; ++i) {
                const NoteRecord& n = notes[i];
                if (n.staveInGroup == A.staveInGroup && n.value >= 5 && n.left >= A.left &&
                    n.right <= A.right) {
                    ++noteHits;
                    note = i;
                }
            }
            for (int32_t i = 0; i < *symbolCount && restHits < 2; ++i) {
                const SymbolRecord& q = symbols[i];
                if (q.kind == kQuarterRest && q.staveInGroup == A.staveInGroup && q.left >= A.left &&
                    q.right <= A.right) {
                    ++restHits;
                    rest = i;
                }
            }
            if (noteHits + restHits == 1) {
                if (restHits == 1) {
                    Symbols_RemoveAt(symbols, symbolCount, rest);
                    a -= rest < a ? 1 : 0;
                } else {
                    Notes_RemoveAt(notes, noteCount, note);
                }
            }
        }
        const SymbolRecord& A = symbols[a];
        if (A.kind != kFourBarRest || a + 1 >= *symbolCount) {
            continue;
        }
        const SymbolRecord& next = symbols[a + 1];
        if (next.kind != kTwoBarRest && next.kind != kFourBarRest) {
            continue;
        }
        if (HeadAroundBlocks(notes, *noteCount, A, next)) {
            Symbols_RemoveAt(symbols, symbolCount, a + 1);
            Symbols_RemoveAt(symbols, symbolCount, a);
            --a;
            continue;
        }
        for (int32_t i = 0; i < *noteCount;) {
            const NoteRecord& n = notes[i];
            if (IsHollowOnJoin(n, A.staveInGroup) && n.left < A.right && A.right <= n.right &&
                n.left <= next.left && next.left < n.right) {
                Notes_RemoveAt(notes, noteCount, i);
            } else {
                ++i;
            }
        }
    }
}

void CombineBarRests(const StaveRecord* staves, int32_t first, int32_t staveCount, SymbolRecord* symbols,
                     int32_t* symbolCount, NoteRecord* notes, int32_t* noteCount) {
    if (staves == nullptr || symbols == nullptr || first < 0 || first >= staveCount) {
        return;
    }
    Symbols_SortByStaveAndX(symbols, symbolCount);
    DropBlocksInClefs(symbols, symbolCount);
    MergeChurchRests(symbols, symbolCount, notes, noteCount);
    if (!RecogScale.HandwritingPass) {
        RestsFillingBars(symbols, *symbolCount, notes, noteCount);
    }
    DropMisplacedMultiRests(staves, first, staveCount, symbols, symbolCount, notes, noteCount);
    AgreeAcrossGroup(staves, first, staveCount, symbols, symbolCount);
    Symbols_SortByStaveAndX(symbols, symbolCount);
}
