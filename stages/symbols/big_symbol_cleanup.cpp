/*
 * Edits a stave's raw matches in place, from the index first up to *count, until they are its
 * symbols. Passes that drop a record look at the same index again, because the next one slides
 * into it; those that add append at the end. They pass results on only through the records' kind,
 * class, confidence and doubt, so their order matters. The one-bit page is read in just two
 * places: to find multi-bar rests along the middle line, and to measure how far the hooked rests
 * lean.
 */
#include "stages/symbols/big_symbol_cleanup.h"

#include <algorithm>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "recognition/templates/template_files.h"
#include "stages/symbol_arrays.h"

namespace {

// Two records are added after one check, so a count of kMaxSymbols - 3 can still grow to
// kMaxSymbols - 1 and no further.
constexpr int32_t kRestAlternativesRoom = kMaxSymbols - 3;

bool IsTimeDigit(int32_t code) {
    return code >= 32 && code <= 41;
}
bool IsClefCode(int32_t code) {
    return (code >= 1 && code <= 8) || (code >= 80 && code <= 87);
}

// Zero at highScore, positive below and negative above, at 2.5 a point with the half cut off: with
// a highScore of 80, a score of 77 gives 7 and one of 90 gives -25.
int16_t DoubtOfScore(int32_t score, int32_t highScore) {
    return static_cast<int16_t>(score < highScore ? (highScore - score) * 5 / 2
                                                  : -((score - highScore) * 5 / 2));
}

// A score of 0 stands for a class not matched; its default weight of 7 still counts in the mean,
// so it pulls the symbol's score down.
struct ClassEntry {
    int32_t score = 0;
    int32_t weight = 7;
};

// The vertical ink run through row y at x, at most reach rows up and down, within rows lo..hi; its rows.
int32_t RunThrough(const BitPage& page, int32_t x, int32_t y, int32_t reach, int32_t lo, int32_t hi,
                   int32_t* top, int32_t* bottom) {
    if (y < lo || y > hi || !Bit_IsInk(page, x, y)) {
        return 0;
    }
    int32_t t = y, b = y;
    while (t - 1 >= std::max(lo, y - reach) && Bit_IsInk(page, x, t - 1)) {
        --t;
    }
    while (b + 1 <= std::min(hi, y + reach) && Bit_IsInk(page, x, b + 1)) {
        ++b;
    }
    *top = t;
    *bottom = b;
    return b - t + 1;
}

int32_t InkBetween(const BitPage& page, int32_t x, int32_t top, int32_t bottom) {
    int32_t n = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        n += Bit_IsInk(page, x, y) ? 1 : 0;
    }
    return n;
}

// One walk along the middle line: runs through it of at most reach rows each way; a run within
// [least, most] starts a shape followed to the right; its width within [minWidth, maxWidth] adds it.
void FindBarsAlongMiddle(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                         SymbolRecord* symbols, int32_t* count, int32_t staveInGroup, double reach,
                         double least, double most, double minWidth, double maxWidth, int32_t lo, int32_t hi,
                         int32_t bars, int32_t kind) {
    const StaveRecord& s = staves[stave];
    const int32_t U = std::max(ScaleUnit(), 1);
    const int32_t step = std::max(HalfScaleUnit(), 1);
    const int32_t thickness = std::max<int32_t>(s.valueB, 1);
    const int32_t middle = s.lines / 2;
    const double h = Stave_Gap(staves, staveCount, stave) / 2.0;
    const int32_t reachRows = static_cast<int32_t>(reach);
    auto middleY = [&](int32_t x) { return s.topY + Stave_LineYRounded(staves, stave, middle, x); };
    // Passes over thick ink already under way at the stave's left edge and, set again below, what
    // is left of a shape just taken; a run under two line thicknesses clears it.
    bool skipping = true;
    for (int32_t x = s.leftX; x <= s.rightX; x += step) {
        int32_t top = 0, bottom = 0;
        const int32_t run = RunThrough(page, x, middleY(x), reachRows, lo, hi, &top, &bottom);
        if (skipping && run >= 2 * thickness) {
            continue;
        }
        skipping = false;
        if (run <= std::max<double>(2 * thickness, least) || run > most) {
            continue;
        }
        const int32_t y0 = middleY(x);
        int32_t end = x;
        // Goes one column past maxWidth, so that a shape too wide measures so and is refused. The
        // minimum is taken before the cast because maxWidth may be 1e9.
        const int32_t limit = static_cast<int32_t>(std::min<double>(s.rightX, x + maxWidth + 1));
        for (int32_t xx = x + 1; xx <= limit; ++xx) {
            // The rows tested move with the middle line, so a sloping stave does not cut the bar
            // short.
            const int32_t shift = middleY(xx) - y0;
            if (InkBetween(page, xx, top + shift, bottom + shift) < run - U) {
                break;
            }
            end = xx;
        }
        const int32_t width = end - x + 1;
        if (width >= minWidth && width <= maxWidth) {
            // The new record is expected at the old count, where its kind is then overwritten.
            const int32_t at = *count;
            if (Symbols_AddMultiRest(symbols, count, bars, x, end, staveInGroup, kCertain, -10, h, staves,
                                     stave, 0)) {
                symbols[at].kind = static_cast<uint16_t>(kind);
            }
            skipping = true;
        }
        x = std::max(x, end);
    }
}

}  // namespace

// Callers loop from 0 to the result inclusive, so 1 means two classes; a code outside the table
// gives 0, a single class.
int32_t BigSymbols_ClassCount(int32_t code) {
    if (code < 0 || code > 255) {
        return 0;
    }
    return std::min<int32_t>(TemplateStore.kindValue[code], 3);
}

bool BigSymbols_HasClasses(int32_t code) {
    return code >= 0 && code <= 255 && TemplateStore.kindFlag[code];
}

// Kind 80 becomes 1 and 87 becomes 8, after which a clef change and its clef compare as equal in
// BigSymbols_MergeClassMatches.
void BigSymbols_MapClefChanges(SymbolRecord* symbols, int32_t first, int32_t* count) {
    for (int32_t i = std::max(first, 0); i < *count; ++i) {
        if (symbols[i].kind >= 80 && symbols[i].kind <= 87) {
            symbols[i].kind = static_cast<uint16_t>(symbols[i].kind - 79);
        }
    }
}

void BigSymbols_AddRestAlternatives(SymbolRecord* symbols, int32_t first, int32_t* count) {
    // Taken before anything is added: the copies are ambiguous rests themselves and would go on
    // breeding alternatives until the room ran out.
    const int32_t present = *count;
    for (int32_t i = std::max(first, 0); i < present && *count <= kRestAlternativesRoom; ++i) {
        const SymbolRecord& s = symbols[i];
        if (s.doubt > 5) {
            continue;
        }
        // Each of the three kinds gets the other two as rivals, with the place, confidence and
        // doubt of the match unchanged.
        int32_t a = -1, aClass = 0, b = -1, bClass = 0;
        if (s.kind == 68 && s.topCode == 8) {
            a = 67, aClass = 1, b = 66, bClass = 1;
        } else if (s.kind == 67 && s.classAlt == 1) {
            a = 68, aClass = 0, b = 66, bClass = 1;
        } else if (s.kind == 66 && s.classAlt == 1) {
            a = 68, aClass = 0, b = 67, bClass = 1;
        } else {
            continue;
        }
        for (auto [kind, cls] : {std::pair{a, aClass}, std::pair{b, bClass}}) {
            SymbolRecord copy = symbols[i];
            copy.kind = static_cast<uint16_t>(kind);
            copy.classAlt = static_cast<int16_t>(cls);
            copy.markCount = 0;
            symbols[(*count)++] = copy;
        }
    }
}

void BigSymbols_DropHooksOfLongerRests(SymbolRecord* symbols, int32_t first, int32_t* count) {
    constexpr uint16_t kSixtyFourthRest = kSymbolRestBase + 1;
    constexpr uint16_t kHundredTwentyEighthRest = kSymbolRestBase;
    for (int32_t i = std::max(first, 0); i < *count;) {
        const SymbolRecord& s = symbols[i];
        bool under = false;
        for (int32_t j = std::max(first, 0); j < *count && s.kind == kSixtyFourthRest && !under; ++j) {
            const SymbolRecord& o = symbols[j];
            under = o.kind == kHundredTwentyEighthRest && o.staveInGroup == s.staveInGroup &&
                    o.left < s.right && s.left < o.right;
        }
        if (under) {
            Symbols_RemoveAt(symbols, count, i);
        } else {
            ++i;
        }
    }
}

// Each record gathers the later matches of its kind and stave near it, keeps the best of each
// class, and takes their weighted mean as its score. Under lowScore the record goes; otherwise it
// takes the joined extent and the matches it covers go.
void BigSymbols_MergeClassMatches(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                  SymbolRecord* symbols, int32_t first, int32_t* count, float h,
                                  int32_t lowScore, int32_t highScore) {
    const double G = Stave_Gap(staves, staveCount, stave);
    const int32_t staveLeft = staves[stave].leftX;
    for (int32_t i = std::max(first, 0); i < *count;) {
        SymbolRecord& s = symbols[i];
        const int32_t code = s.kind;
        const int32_t n = BigSymbols_ClassCount(code);
        const bool classed = BigSymbols_HasClasses(code);
        // Places the higher classes 4h further left: with h at 10, a class 2 match at 240 counts
        // as starting at 200.
        auto movedLeft = [&](const SymbolRecord& r) {
            const bool moved = classed && (r.classAlt > 1 || (r.classAlt == 1 && n == 1));
            return moved ? static_cast<int32_t>(r.left - 4 * h) : int32_t{r.left};
        };
        ClassEntry classes[4];
        classes[s.classAlt & 3] = ClassEntry{s.confidence, s.classGroup};
        int32_t left = movedLeft(s), right = s.right;
        const double reach = (classed ? 4.5 : 1.5) * h;
        std::vector<int32_t> collected;
        for (int32_t j = i + 1; j < *count; ++j) {
            const SymbolRecord& o = symbols[j];
            // There is no lower bound, so a later record starting further left is gathered too.
            // Digits must agree in topCode, or the two of a stacked pair could be merged.
            if (o.staveInGroup != s.staveInGroup || o.kind != code || o.left - s.left > reach ||
                (IsTimeDigit(code) && o.topCode != s.topCode)) {
                continue;
            }
            collected.push_back(j);
            ClassEntry& e = classes[o.classAlt & 3];
            if (o.confidence > e.score) {
                e = ClassEntry{o.confidence, o.classGroup};
                // The extent follows the match that last raised its class's score, not the highest
                // score of all.
                left = movedLeft(o);
                right = o.right;
            }
        }
        // Within 4 gaps of the stave's start, a clef matched in only some of its classes is let
        // through: every class gets lowScore and one common weight, so the result is lowScore.
        if (IsClefCode(code) && s.left - staveLeft < 4 * G) {
            int32_t found = 0, weights = 0;
            for (int32_t k = 0; k <= n; ++k) {
                if (classes[k].score > 0) {
                    ++found;
                    weights += classes[k].weight;
                }
            }
            if (found >= 1 && found < n + 1) {
                for (int32_t k = 0; k <= n; ++k) {
                    classes[k] = ClassEntry{lowScore, weights / found};
                }
            }
        }
        // A score of 80 at weight 7 beside one class not matched gives 560 / 14 = 40. With every
        // class matched the result is raised to at least lowScore, so the symbol stays.
        int64_t sum = 0, weightSum = 0;
        bool allFound = true;
        for (int32_t k = 0; k <= n; ++k) {
            sum += int64_t{classes[k].score} * classes[k].weight;
            weightSum += classes[k].weight;
            allFound = allFound && classes[k].score != 0;
        }
        int32_t combined = weightSum == 0 ? 0 : static_cast<int32_t>(sum / weightSum);
        if (allFound) {
            combined = std::max(combined, lowScore);
        }
        // The gathered matches stay in the array and are judged in their turn.
        if (combined < lowScore) {
            Symbols_RemoveAt(symbols, count, i);
            continue;
        }
        s.confidence = static_cast<int16_t>(combined);
        s.doubt = DoubtOfScore(combined, highScore);
        s.left = static_cast<int16_t>(left);
        s.right = static_cast<int16_t>(right);
        // Going from the highest index down keeps the indexes still to come right. A match
        // starting at or past the joined right edge stays, to be judged on its own.
        for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
            if (symbols[*it].left < right) {
                Symbols_RemoveAt(symbols, count, *it);
            }
        }
        ++i;
    }
}

// Every digit gains 10 doubt, and one with a partner at another height then loses 79: from 0, a
// lone digit ends at 10 and a stacked one at -69.
void BigSymbols_MarkStackedDigits(SymbolRecord* symbols, int32_t first, int32_t* count) {
    first = std::max(first, 0);
    for (int32_t i = first; i < *count; ++i) {
        if (IsTimeDigit(symbols[i].kind)) {
            symbols[i].doubt = static_cast<int16_t>(symbols[i].doubt + 10);
        }
    }
    for (int32_t i = first; i < *count; ++i) {
        SymbolRecord& a = symbols[i];
        if (!IsTimeDigit(a.kind)) {
            continue;
        }
        for (int32_t j = i + 1; j < *count; ++j) {
            SymbolRecord& b = symbols[j];
            const int32_t g = a.staveSpace;
            if (!IsTimeDigit(b.kind) || b.staveInGroup != a.staveInGroup || b.topCode == a.topCode ||
                b.left > a.right + g || b.right < a.left - g) {
                continue;
            }
            for (SymbolRecord* d : {&a, &b}) {
                // Stops further partners from lowering a digit without end: one at -69 is left
                // alone, one still at -49 is lowered again.
                if (d->doubt >= -63) {
                    d->doubt = static_cast<int16_t>(d->doubt - 79);
                }
            }
        }
    }
}

void FindMultiBarRests(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                       SymbolRecord* symbols, int32_t* count, int32_t staveInGroup) {
    if (staves == nullptr || symbols == nullptr || count == nullptr || stave < 0 || stave >= staveCount ||
        staves[stave].lines < 1) {
        return;
    }
    // With a gap of 20 rows h is 10: the first search wants runs over 8 rows (and over two line
    // thicknesses) for at least 50 columns, the second runs of 30 to 50 rows for 7 to 20 columns.
    const double h = Stave_Gap(staves, staveCount, stave) / 2.0;
    // The bar of a multi-bar rest: thin, on the middle line, at least 2.5 gaps long.
    FindBarsAlongMiddle(page, staves, staveCount, stave, symbols, count, staveInGroup, 1.3 * h, 0.8 * h, 1e9,
                        5 * h, 1e9, 0, page.height - 1, 1000, kSymbolMultiRest);
    // The block of a four-bar rest: one to two and a half gaps high, under a gap wide.
    FindBarsAlongMiddle(page, staves, staveCount, stave, symbols, count, staveInGroup, 3 * h, 3 * h - 1,
                        5 * h, 0.7 * h, 2 * h, 1, page.height - 2, 4, 73);
}

int32_t BigSymbols_InkLean(const BitPage& page, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    left = std::max(left, 0);
    right = std::min(right, page.width - 1);
    top = std::max(top, 0);
    bottom = std::min(bottom, page.height - 1);
    int32_t first = -1, last = -1;
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            if (Bit_IsInk(page, x, y)) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    // Under three inked rows a third would hold no row, so the lean is 0, as it is for an empty
    // box.
    if (first < 0 || last - first < 2) {
        return 0;
    }
    // The mean column of the ink of the rows [y0, y1], in sixteenths of a pixel.
    const auto meanColumn = [&](int32_t y0, int32_t y1) {
        int64_t sum = 0, n = 0;
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = left; x <= right; ++x) {
                if (Bit_IsInk(page, x, y)) {
                    sum += x, ++n;
                }
            }
        }
        return n == 0 ? int64_t{0} : 16 * sum / n;
    };
    // Ten rows give thirds of three, the middle four unused; mean columns of 104 above and 100
    // below give 64.
    const int32_t third = (last - first + 1) / 3;
    return static_cast<int32_t>(meanColumn(first, first + third - 1) - meanColumn(last - third + 1, last));
}

// With a gap of 20 the limit is 60, or 3.75 pixels. Ink leaning left measures negative and ink
// under three rows measures 0, so both count as upright.
void BigSymbols_DropUprightHookedRests(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                                       int32_t stave, SymbolRecord* symbols, int32_t first, int32_t* count) {
    const double G = Stave_Gap(staves, staveCount, stave);
    for (int32_t i = std::max(first, 0); i < *count;) {
        const SymbolRecord& r = symbols[i];
        bool upright = false;
        if (r.kind == kSymbolRestBase || r.kind == kSymbolRestBase + 1) {
            const int32_t top = Stave_YOfQuarterStep(staves, staveCount, stave, r.left, r.topCode);
            const int32_t bottom = Stave_YOfQuarterStep(staves, staveCount, stave, r.left, r.bottomCode);
            // Three sixteenths of a space, in sixteenths of a pixel.
            upright = BigSymbols_InkLean(page, r.left, r.right, top, bottom) < 3 * G;
        }
        if (upright) {
            Symbols_RemoveAt(symbols, count, i);
        } else {
            ++i;
        }
    }
}
