/*
 * Scores a symbol by the kinds standing beside it on its stave, then uses that score to choose
 * between new symbols whose boxes overlap. Rule sets held in TemplateStore, named by number in
 * each record, supply the neighbour scores. Overlap resolution subtracts the score from a symbol's
 * doubt, so the higher result is the weaker symbol. Removals shrink the shared array in place, and
 * later scores are worked out from what is left.
 */
#include "stages/symbols/symbol_context.h"

#include <cstdlib>

#include "assembly/stave_group_lookups.h"
#include "recognition/templates/template_files.h"

namespace {

bool IsTimeDigit(int32_t code) {
    return code >= 32 && code <= 41;
}
bool IsTimeElement(int32_t code) {
    return code >= 32 && code <= 43;
}
bool IsBarline(int32_t code) {
    return code >= 48 && code <= 57;
}
// Stacked time-signature digits, already confirmed against each other.
bool IsProtectedDigit(const SymbolRecord& s) {
    // Kinds 42 and 43 never qualify, however low their doubt.
    return IsTimeDigit(s.kind) && s.doubt <= -64;
}

// A rule set of a side, or null for set 0 and for a number beyond the sets the file loaded.
const uint16_t (*RuleSet(const NeighbourRuleTable& table, int32_t number))[3] {
    // Set numbers start at 1, so set 1 is entries[0]. Both upper limits matter: the loaded count
    // could exceed the table's own size.
    if (number <= 0 || number > table.groupCount || number > kRuleGroups) {
        return nullptr;
    }
    return table.entries[number - 1];
}

// Each rule entry holds a neighbour kind, a reach in stave spaces and a score. With a space of 20
// and a reach of 2, a symbol whose left is 100 accepts left neighbours ending at 60 to 100.
int32_t SideScore(const SymbolRecord* symbols, int32_t count, int32_t i, const NeighbourRuleTable& table,
                  int32_t number, bool left) {
    const auto* set = RuleSet(table, number);
    if (set == nullptr) {
        return 0;
    }
    const SymbolRecord& s = symbols[i];
    const int64_t g = s.staveSpace;
    int32_t total = 0;
    // A zero kind ends a set before its full length.
    for (int e = 0; e < kRuleEntries && set[e][0] != 0; ++e) {
        const int64_t reach = int64_t{set[e][1]} * g;
        for (int32_t j = 0; j < count; ++j) {
            const SymbolRecord& o = symbols[j];
            if (j == i || o.staveInGroup != s.staveInGroup || o.kind != set[e][0]) {
                continue;
            }
            const bool inRange = left ? (o.right >= s.left - reach && o.right <= s.left)
                                      : (o.left >= s.right && o.left <= s.right + reach);
            if (inRange) {
                total += set[e][2];
                // An entry scores once, however many neighbours satisfy it.
                break;
            }
        }
    }
    return total;
}

struct Box {
    int32_t left, right, top, bottom;
};

}  // namespace

int32_t SymbolContextScore(const SymbolRecord* symbols, int32_t count, int32_t i) {
    if (symbols == nullptr || i < 0 || i >= count) {
        return 0;
    }
    const SymbolRecord& s = symbols[i];
    int32_t score = SideScore(symbols, count, i, TemplateStore.leftRules, s.leftRule, true) +
                    SideScore(symbols, count, i, TemplateStore.rightRules, s.rightRule, false);
    if (IsBarline(s.kind)) {
        bool atFour = false, elsewhere = false;
        // A barline from 100 to 104 with a space of 20 looks at digits starting at 100 to 124. The
        // bonus needs one with top code 4 and another with a different top code.
        for (int32_t j = 0; j < count; ++j) {
            const SymbolRecord& o = symbols[j];
            if (j == i || o.staveInGroup != s.staveInGroup || !IsTimeDigit(o.kind) || o.left < s.left ||
                o.left > s.right + s.staveSpace) {
                continue;
            }
            (o.topCode == 4 ? atFour : elsewhere) = true;
        }
        if (atFour && elsewhere) {
            score += 64;
        }
    }
    if (s.kind == 1 || s.kind == 2) {
        score += 10;
    }
    return score + s.contextScore;
}

void BigSymbols_ResolveOverlaps(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                SymbolRecord* symbols, int32_t first, int32_t* count) {
    if (staves == nullptr || symbols == nullptr || count == nullptr || first < 0) {
        return;
    }
    const int32_t U = ScaleUnit();
    auto box = [&](const SymbolRecord& s) {
        return Box{s.left, s.right, Stave_YOfQuarterStep(staves, staveCount, stave, s.left, s.topCode),
                   Stave_YOfQuarterStep(staves, staveCount, stave, s.left, s.bottomCode)};
    };
    auto overlap = [](const Box& a, const Box& b) {
        return a.bottom > b.top && a.right > b.left && a.left < b.right && a.top < b.bottom;
    };
    // Tells whether two symbols compete at all; a pair refused here keeps both members, even if
    // their boxes cross.
    auto compared = [&](const SymbolRecord& si, const SymbolRecord& sj) {
        const int32_t ci = si.kind, cj = sj.kind;
        auto admitsProtected = [](int32_t c) { return IsTimeElement(c) || (c >= 49 && c <= 57); };
        if ((IsProtectedDigit(si) && !admitsProtected(cj)) ||
            (IsProtectedDigit(sj) && !admitsProtected(ci))) {
            return false;
        }
        // The barline must reach more than U past the element's left edge, so a slight touch
        // removes neither.
        if (IsBarline(ci) && IsTimeElement(cj) && !(si.right - U > sj.left)) {
            return false;
        }
        if (IsBarline(cj) && IsTimeElement(ci) && !(sj.right - U > si.left)) {
            return false;
        }
        const Box bi = box(si), bj = box(sj);
        // Digits compete only at the same top code, which lets the upper and lower numbers of a
        // signature coexist.
        if (IsTimeDigit(ci) && IsTimeDigit(cj)) {
            return si.topCode == sj.topCode && overlap(bi, bj);
        }
        // Barlines therefore compete with digits alone, never with each other or with kinds 42 and
        // 43.
        if ((IsBarline(ci) && !IsTimeDigit(cj)) || (IsBarline(cj) && !IsTimeDigit(ci))) {
            return false;
        }
        return overlap(bi, bj);
    };
    for (int32_t i = first; i < *count;) {
        bool removedI = false;
        for (int32_t j = first; j < *count;) {
            if (j == i || std::abs(symbols[i].staveInGroup - symbols[j].staveInGroup) > 1 ||
                !compared(symbols[i], symbols[j])) {
                ++j;
                continue;
            }
            // A doubt of 10 with a context score of 64 gives -54, which beats a doubt of 0 without
            // context.
            const int32_t vi = symbols[i].doubt - SymbolContextScore(symbols, *count, i);
            const int32_t vj = symbols[j].doubt - SymbolContextScore(symbols, *count, j);
            if (vi > vj) {
                Symbols_RemoveAt(symbols, count, i);
                removedI = true;
                break;
            }
            // On a tie, symbol i stays.
            Symbols_RemoveAt(symbols, count, j);
            // Removing an earlier record moves symbol i down one place, so its index must follow.
            // j stays put, as the next record now stands there.
            if (j < i) {
                --i;
            }
        }
        // After i is removed, its index already holds the next record, and advancing would skip
        // it.
        if (!removedI) {
            ++i;
        }
    }
}
