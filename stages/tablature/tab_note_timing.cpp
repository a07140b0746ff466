// Tablature notes without a rhythm of their own take it from the spacing of the system's onsets. Engravers
// set the numbers of such a stave at the columns the durations give, so the widths between the columns,
// ordered and grouped, are the durations up to one common unit; the bar's length fixes that unit.
#include "stages/tablature/tab_note_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"
#include "stages/barlines/system_lean.h"
#include "stages/symbol_arrays.h"
#include "stages/tablature/tab_numbers.h"

namespace {

// Widths within this factor of a group's narrowest member stand for one duration: the last column before
// a bar line is set a little tighter than the same duration inside the bar.
constexpr double kSameDurationSpread = 1.25;
// Engravers widen the space of a doubled duration by a factor between about 1.4 (logarithmic spacing) and
// 2 (proportional); a jump between groups of widths counts as one doubling per this factor.
constexpr double kDoublingFactor = 1.75;
constexpr int32_t kMostLevels = 7;
// Bar lengths tried when nothing on the page gives one: common time, then three and two crotchets.
constexpr int32_t kGuessedLengths[] = {128, 96, 64};
constexpr int32_t kMostNumerator = 31;
constexpr int16_t kRestDoubt = -5;
constexpr int16_t kRestConfidence = 100;
constexpr int16_t kRestTopCode = 6;
constexpr int16_t kRestBottomCode = 10;
constexpr uint16_t kRestKindBase = 64;

bool Live(const NoteRecord& n) {
    return n.doubt <= kDoubtValid && n.small == 0 && n.headStyle != kHeadPlaceholder;
}
bool LiveSymbol(const SymbolRecord& s) {
    return s.doubt <= kDoubtValid;
}
bool IsRest(uint16_t kind) {
    return (kind >= 64 && kind <= 71) || kind == 74;
}
bool IsBarline(uint16_t kind) {
    return kind >= 48 && kind <= 57;
}
bool IsTimeDigit(uint16_t kind) {
    return kind >= 32 && kind <= 41;
}
int32_t Centre(int32_t left, int32_t right) {
    return (left + right) / 2;
}

// The value code (1 << code 128ths) and dots of the longest plain or dotted value not above length.
void ValueWithin(int32_t length, int32_t* code, int32_t* dots) {
    *code = 0;
    *dots = 0;
    for (int32_t c = 7; c >= 0; --c) {
        const int32_t plain = 1 << c;
        if (c >= 1 && plain + plain / 2 <= length) {
            *code = c;
            *dots = 1;
            return;
        }
        if (plain <= length) {
            *code = c;
            return;
        }
    }
}

int32_t ValueLength(int32_t code, int32_t dots) {
    const int32_t plain = 1 << code;
    return dots > 0 ? plain + plain / 2 : plain;
}

struct Column {
    int32_t x = 0;
    int32_t onset = 0;
};

class BarTimer {
public:
    BarTimer(const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t noteCount,
             SymbolRecord* symbols, int32_t* symbolCount, int32_t group, int32_t end, int32_t inForce)
        : staves_(staves),
          count_(staveCount),
          notes_(notes),
          noteCount_(noteCount),
          symbols_(symbols),
          symbolCount_(symbolCount),
          group_(group),
          end_(end),
          inForce_(inForce),
          lean_(std::max(end - group, 0)) {
        System_MeasureLean(staves, staveCount, group, end - group, symbols, *symbolCount, lean_.data());
    }

    void TimeStave(int32_t t) {
        std::vector<const SymbolRecord*> lines;
        for (int32_t k = 0; k < *symbolCount_; ++k) {
            const SymbolRecord& s = symbols_[k];
            if (LiveSymbol(s) && IsBarline(s.kind) && StaveOf(s.staveInGroup) == t) {
                lines.push_back(&s);
            }
        }
        std::sort(lines.begin(), lines.end(),
                  [](const SymbolRecord* a, const SymbolRecord* b) { return a->left < b->left; });
        int32_t from = staves_[t].leftX;
        for (const SymbolRecord* line : lines) {
            TimeBar(t, from, line->left);
            from = std::max<int32_t>(from, line->right);
        }
        TimeBar(t, from, staves_[t].rightX);
    }

private:
    int32_t StaveOf(int32_t staveInGroup) const {
        return FindStaveInGroup(staves_, count_, group_, staveInGroup);
    }

    // The column of page stave `to` that stands above or below column x of page stave `from`.
    int32_t Across(int32_t x, int32_t from, int32_t to) const { return x + LeanOf(to) - LeanOf(from); }
    int32_t LeanOf(int32_t stave) const {
        const int32_t n = stave - group_;
        return n >= 0 && n < static_cast<int32_t>(lean_.size()) ? lean_[n] : 0;
    }

    // A note of a normal stave over the tablature note: the bar prints its rhythm there.
    bool HasPartner(const NoteRecord& note, int32_t own) const {
        for (int32_t k = 0; k < noteCount_; ++k) {
            const NoteRecord& c = notes_[k];
            if (c.doubt > kDoubtValid || c.value == kTabNoteValue) {
                continue;
            }
            const int32_t cs = StaveOf(c.staveInGroup);
            if (cs >= 0 && cs != own && staves_[cs].kind != kStaveTablature &&
                Across(c.left, cs, own) < note.right && Across(c.right, cs, own) > note.left) {
                return true;
            }
        }
        return false;
    }

    // The bar length the group prints left of column x of stave `own`: the last signature there, read as
    // the writer reads it (upper digits at position 4, lower at 8); 0 when none is printed or it cannot be
    // read.
    int32_t PrintedLength(int32_t x, int32_t own) const {
        const SymbolRecord* last = nullptr;
        int32_t lastLeft = 0;
        for (int32_t k = 0; k < *symbolCount_; ++k) {
            const SymbolRecord& s = symbols_[k];
            const int32_t t = StaveOf(s.staveInGroup);
            if (!LiveSymbol(s) || t < 0 || !(IsTimeDigit(s.kind) || s.kind == 42 || s.kind == 43)) {
                continue;
            }
            const int32_t left = Across(s.left, t, own);
            if (left < x && (last == nullptr || left > lastLeft)) {
                last = &s;
                lastLeft = left;
            }
        }
        if (last == nullptr) {
            return 0;
        }
        if (last->kind == 42 || last->kind == 43) {
            return kTabWholeNote;
        }
        const double gap = Stave_Gap(staves_, count_, StaveOf(last->staveInGroup));
        int32_t upper = 0, lower = 0;
        std::vector<const SymbolRecord*> digits;
        for (int32_t k = 0; k < *symbolCount_; ++k) {
            const SymbolRecord& s = symbols_[k];
            if (LiveSymbol(s) && IsTimeDigit(s.kind) && s.staveInGroup == last->staveInGroup &&
                std::abs(s.left - last->left) <= 2 * gap) {
                digits.push_back(&s);
            }
        }
        std::sort(digits.begin(), digits.end(),
                  [](const SymbolRecord* a, const SymbolRecord* b) { return a->left < b->left; });
        for (const SymbolRecord* d : digits) {
            int32_t& number = d->topCode == 4 ? upper : lower;
            if (d->topCode == 4 || d->topCode == 8) {
                number = std::min(number * 10 + (d->kind - 32), 1000);
            }
        }
        if (upper < 1 || upper > kMostNumerator || lower < 1 || lower > kTabWholeNote ||
            (lower & (lower - 1)) != 0) {
            return 0;
        }
        return upper * (kTabWholeNote / lower);
    }

    // The onset columns of the system within [from, to) of stave `own`, at that stave's columns.
    std::vector<Column> Columns(int32_t own, int32_t from, int32_t to, int32_t tolerance) const {
        std::vector<int32_t> xs;
        for (int32_t k = 0; k < noteCount_; ++k) {
            const NoteRecord& n = notes_[k];
            const int32_t s = StaveOf(n.staveInGroup);
            if (!Live(n) || s < group_ || s >= end_) {
                continue;
            }
            const int32_t x = Across(Centre(n.left, n.right), s, own);
            if (x >= from && x < to) {
                xs.push_back(x);
            }
        }
        std::sort(xs.begin(), xs.end());
        std::vector<Column> columns;
        for (size_t i = 0; i < xs.size();) {
            size_t j = i;
            int64_t sum = 0;
            while (j < xs.size() && xs[j] - xs[i] <= tolerance) {
                sum += xs[j++];
            }
            columns.push_back(Column{static_cast<int32_t>(sum / static_cast<int64_t>(j - i)), 0});
            i = j;
        }
        return columns;
    }

    static size_t Nearest(const std::vector<Column>& columns, int32_t x) {
        size_t best = 0;
        for (size_t c = 1; c < columns.size(); ++c) {
            if (std::abs(columns[c].x - x) < std::abs(columns[best].x - x)) {
                best = c;
            }
        }
        return best;
    }

    void TimeBar(int32_t t, int32_t from, int32_t to) {
        std::vector<int32_t> own;
        for (int32_t k = 0; k < noteCount_; ++k) {
            const NoteRecord& n = notes_[k];
            const int32_t x = Centre(n.left, n.right);
            if (Live(n) && StaveOf(n.staveInGroup) == t && x >= from && x < to) {
                if (HasPartner(n, t)) {
                    return;
                }
                own.push_back(k);
            }
        }
        if (own.empty()) {
            return;
        }
        for (int32_t k = 0; k < *symbolCount_; ++k) {
            const SymbolRecord& s = symbols_[k];
            const int32_t x = Centre(s.left, s.right);
            if (LiveSymbol(s) && IsRest(s.kind) && StaveOf(s.staveInGroup) == t && x >= from && x < to) {
                return;
            }
        }
        const double gap = Stave_Gap(staves_, count_, t);
        std::vector<Column> columns = Columns(t, from, to, std::max(1, static_cast<int32_t>(gap / 2)));
        std::vector<int32_t> widths;
        for (size_t c = 0; c < columns.size(); ++c) {
            widths.push_back((c + 1 < columns.size() ? columns[c + 1].x : to) - columns[c].x);
        }
        const int32_t printed = PrintedLength(columns.front().x, t);
        const std::vector<int32_t> durations = TabSpacingDurations(widths, printed > 0 ? printed : inForce_);
        if (durations.empty()) {
            return;
        }
        int32_t length = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            columns[c].onset = length;
            length += durations[c];
        }
        std::vector<size_t> ownColumns;
        for (int32_t k : own) {
            ownColumns.push_back(Nearest(columns, Centre(notes_[k].left, notes_[k].right)));
        }
        std::vector<size_t> starts = ownColumns;
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        const int16_t staveInGroup = notes_[own.front()].staveInGroup;
        // Under a normal stave the rests come from that stave afterwards, and only to a stave that has
        // none yet: rests of this bar would keep them from every other bar.
        const bool rests = t == group_ || staves_[t - 1].kind == kStaveTablature;
        int32_t time = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t c = starts[i];
            if (rests) {
                AddRests(t, staveInGroup, columns, to, length, time, columns[c].onset);
            }
            // The last number of the bar lasts to the system's next onset: what follows it on this stave
            // is silence that a stave without rests cannot show.
            const int32_t until =
                i + 1 < starts.size() ? columns[starts[i + 1]].onset : columns[c].onset + durations[c];
            int32_t code = 0, dots = 0;
            ValueWithin(until - columns[c].onset, &code, &dots);
            for (size_t m = 0; m < own.size(); ++m) {
                if (ownColumns[m] == c) {
                    NoteRecord& n = notes_[own[m]];
                    n.value = code;
                    n.dots = static_cast<int16_t>(dots);
                    n.beamFlags[0] = 0;
                    n.beamFlags[1] = 1;
                    n.stemDown = 0;
                }
            }
            time = columns[c].onset + ValueLength(code, dots);
        }
        if (rests) {
            AddRests(t, staveInGroup, columns, to, length, time, length);
        }
    }

    // The x of a time in the bar: a column's own x, or between the columns around it (the bar's end
    // standing at the full length).
    static int32_t XAt(const std::vector<Column>& columns, int32_t to, int32_t length, int32_t time) {
        for (size_t c = 0; c < columns.size(); ++c) {
            const int32_t nextOnset = c + 1 < columns.size() ? columns[c + 1].onset : length;
            const int32_t nextX = c + 1 < columns.size() ? columns[c + 1].x : to;
            if (time >= columns[c].onset && time < nextOnset) {
                return columns[c].x +
                       static_cast<int32_t>(static_cast<int64_t>(nextX - columns[c].x) *
                                            (time - columns[c].onset) / (nextOnset - columns[c].onset));
            }
        }
        return to;
    }

    // Rests over [from, until): each the longest value that starts on a multiple of itself, so that no rest
    // hides a beat the bar's halves and quarters are read by.
    void AddRests(int32_t t, int16_t staveInGroup, const std::vector<Column>& columns, int32_t to,
                  int32_t length, int32_t from, int32_t until) {
        const int32_t half = std::max(1, Stave_GapRounded(staves_, count_, t) / 3);
        while (from < until) {
            int32_t code = 7;
            while (code > 0 && (from % (1 << code) != 0 || from + (1 << code) > until)) {
                --code;
            }
            if (*symbolCount_ < kMaxSymbols) {
                const int32_t x = XAt(columns, to, length, from);
                SymbolRecord& r = symbols_[(*symbolCount_)++];
                r = SymbolRecord{};
                r.kind = static_cast<uint16_t>(kRestKindBase + code);
                r.doubt = kRestDoubt;
                r.confidence = kRestConfidence;
                r.topCode = kRestTopCode;
                r.bottomCode = kRestBottomCode;
                r.left = static_cast<int16_t>(x - half);
                r.right = static_cast<int16_t>(x + half);
                r.staveInGroup = staveInGroup;
                r.topLineY = static_cast<int16_t>(staves_[t].topY + ScaleUnit());
                r.staveSpace = static_cast<int16_t>(Stave_GapRounded(staves_, count_, t));
            }
            from += 1 << code;
        }
    }

    const StaveRecord* staves_;
    int32_t count_;
    NoteRecord* notes_;
    int32_t noteCount_;
    SymbolRecord* symbols_;
    int32_t* symbolCount_;
    int32_t group_;
    int32_t end_;
    int32_t inForce_;
    std::vector<int16_t> lean_;
};

}  // namespace

std::vector<int32_t> TabSpacingDurations(const std::vector<int32_t>& widths, int32_t barLength) {
    if (widths.empty() || *std::min_element(widths.begin(), widths.end()) <= 0) {
        return {};
    }
    std::vector<size_t> order(widths.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return widths[a] < widths[b]; });
    // Groups of like widths, narrowest first; each group one or more doublings above the one before.
    std::vector<int32_t> levels(widths.size());
    int32_t level = 0, groupStart = widths[order[0]];
    double groupSum = 0;
    int32_t groupSize = 0;
    for (size_t i : order) {
        const int32_t w = widths[i];
        if (w > groupStart * kSameDurationSpread) {
            const double ratio = w / (groupSum / groupSize);
            level +=
                std::max(1, static_cast<int32_t>(std::lround(std::log(ratio) / std::log(kDoublingFactor))));
            groupStart = w;
            groupSum = 0;
            groupSize = 0;
        }
        if (level > kMostLevels) {
            return {};
        }
        groupSum += w;
        ++groupSize;
        levels[i] = level;
    }
    int64_t units = 0;
    for (int32_t l : levels) {
        units += int64_t{1} << l;
    }
    std::vector<int32_t> lengths;
    if (barLength > 0) {
        lengths.push_back(barLength);
    } else {
        lengths.assign(std::begin(kGuessedLengths), std::end(kGuessedLengths));
    }
    for (int32_t length : lengths) {
        // The narrowest duration: a plain value that makes the whole bar, else, for one or two columns, a
        // dotted one (the dotted minim of a three-four bar, the two dotted crotchets of six-eight). More
        // even dotted values than that are a cross-rhythm the bar more likely does not hold.
        for (int32_t dotted = 0; dotted <= (units <= 2 ? 1 : 0); ++dotted) {
            for (int32_t plain = 1; plain <= kTabWholeNote; plain <<= 1) {
                const int32_t base = dotted != 0 ? plain + plain / 2 : plain;
                if (base == plain && dotted != 0) {
                    continue;
                }
                if (units * base != length) {
                    continue;
                }
                std::vector<int32_t> durations;
                for (int32_t l : levels) {
                    if ((int64_t{base} << l) > kTabWholeNote) {
                        return {};
                    }
                    durations.push_back(base << l);
                }
                return durations;
            }
        }
    }
    return {};
}

void TimeTabNotesBySpacing(const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                           int32_t noteCount, SymbolRecord* symbols, int32_t* symbolCount, int32_t group,
                           int32_t numerator, int32_t denominatorCode) {
    if (staves == nullptr || notes == nullptr || symbols == nullptr || symbolCount == nullptr || group < 0 ||
        group >= staveCount) {
        return;
    }
    int32_t end = group;
    while (end < staveCount && staves[end].system == staves[group].system) {
        ++end;
    }
    const bool known =
        numerator >= 1 && numerator <= kMostNumerator && denominatorCode >= 0 && denominatorCode <= 7;
    BarTimer timer(staves, staveCount, notes, noteCount, symbols, symbolCount, group, end,
                   known ? numerator << denominatorCode : 0);
    for (int32_t t = group; t < end; ++t) {
        if (staves[t].kind == kStaveTablature) {
            timer.TimeStave(t);
        }
    }
    Symbols_SortByStaveAndX(symbols, symbolCount);
}
