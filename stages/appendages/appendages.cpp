// Accidentals first, for every note, and then the record passes that settle them, before any dot is
// looked for: a dot search must not take an accidental of the next note for a dot. Every window the
// stage samples or measures is kept inside the page image, whatever the stave's geometry says; where
// the engine's description already holds something, the search stops rather than claim it twice.
#include "stages/appendages/appendages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "assembly/description_walks.h"
#include "assembly/stave_group_lookups.h"
#include "foundation/text/text_conversion.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/user_cancel.h"
#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_files.h"
#include "recognition/templates/template_matching.h"
#include "stages/appendages/appendage_passes.h"
#include "stages/recognition_display.h"
#include "stages/symbol_arrays.h"
#include "stages/symbols/big_symbol_regions.h"

namespace {

constexpr int32_t kRecordBytes = 40;
constexpr int32_t kGroupRecords = 8;
constexpr int32_t kFirstAccidentalGroup = 6;
constexpr int32_t kSampleBytes = 34;
constexpr int32_t kStopScore = 94;
constexpr int32_t kPass = 90;
constexpr int32_t kEarlyEnd = 91;
constexpr int32_t kPairTaken = 92;
constexpr int32_t kBreveValue = 8;
// Two heads a third apart stand two staff positions from each other.
constexpr int32_t kThirdSteps = 2;

bool Live(const NoteRecord& n) {
    return n.doubt <= kDoubtValid;
}
bool UncertainSmall(const NoteRecord& n) {
    return n.small != 0 && n.confidence < kCertain;
}
int32_t Count(const int32_t* count) {
    return std::clamp(*count, 0, kMaxNotes);
}

void SampleWindow(const BitPage& page, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out) {
    std::fill(out, out + kSampleBytes, 0);
    x = std::clamp(x, 0, page.width - 1);
    y = std::clamp(y, 0, page.height - 1);
    w = std::min(w, page.width - x);
    h = std::min(h, page.height - y);
    if (w > 0 && h > 0) {
        Bitmap_SampleGrid(page.bits, x, y, w, h, page.rowWords, 8, 8, 8, 8, 2, 2, out);
    }
}

int32_t MostSet(const BitPage& p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t* offset) {
    return Bitmap_MostSetColumn(p.bits, p.rowWords, p.width, p.height, x, y, w, h, offset);
}
int32_t MostClear(const BitPage& p, int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t offset = 0;
    return Bitmap_MostClearColumn(p.bits, p.rowWords, p.width, p.height, x, y, w, h, &offset);
}

// The smallest value of the live normal-size notes (other than exclude) whose head meets the box, -1
// for none; with the longest stem among them and the most notes of one value overlapping one of them.
int32_t ValueInBox(const NoteRecord* notes, int32_t count, const StaveRecord* staves, int32_t staveCount,
                   int32_t first, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t exclude,
                   int32_t* longestStem, int32_t* overlaps) {
    int32_t smallest = -1;
    for (int32_t i = 0; i < count; ++i) {
        const NoteRecord& n = notes[i];
        const int32_t stave = first + n.staveInGroup;
        if (i == exclude || !Live(n) || n.small != 0 || stave < 0 || stave >= staveCount) {
            continue;
        }
        const double gap = Stave_Gap(staves, staveCount, stave);
        if (!(x0 < n.right && n.left < x1 && n.top < y1 && y0 < n.top + gap)) {
            continue;
        }
        smallest = smallest < 0 ? n.value : std::min(smallest, n.value);
        for (int16_t s : n.stemLength) {
            *longestStem = std::max<int32_t>(*longestStem, s);
        }
        int32_t alike = 0;
        for (int32_t j = 0; j < count; ++j) {
            const NoteRecord& o = notes[j];
            alike += Live(o) && o.small == 0 && o.value == n.value && o.staveInGroup == n.staveInGroup &&
                             o.left <= n.right && n.left <= o.right
                         ? 1
                         : 0;
        }
        *overlaps = std::max(*overlaps, std::max(alike, 1));
    }
    return smallest;
}

// Per class of the accidental search (128 to 131, or the pair codes 132 to 134): the best score and
// where it was found.
struct ClassBest {
    int32_t score = 0;
    int32_t x = 0, y = 0;
    const uint8_t* entry = nullptr;
};

struct NoteSearch {
    const BitPage& page;
    const StaveRecord* staves;
    int32_t staveCount;
    int32_t stave;
    NoteRecord* notes;
    int32_t* count;
    SymbolRecord* symbols;
    int32_t* symbolCount;
    int32_t first;
    int32_t i;
    int32_t U, V, gr, t;
    double g, h;
    const TemplateBlock* block;
    const AppendageWords* words;
};

// The search mode that scores only the accidentals that can open a compound one.
constexpr int32_t kLeftComponents = -1;

// Which pair code an entry's class scores for in the search: the class itself, or after a first
// accidental the pair it would make.
int32_t SearchCode(int32_t cls, int32_t firstCode) {
    if (firstCode == kLeftComponents) {
        return cls == kMarkNatural || cls == kMarkFlat ? cls : 0;
    }
    if (firstCode == 0) {
        return cls >= kMarkNatural && cls <= kMarkDoubleSharp ? cls : 0;
    }
    if (firstCode == kMarkFlat) {
        return cls == kMarkFlat ? kMarkFlatFlat : 0;
    }
    return cls == kMarkSharp ? kMarkNaturalSharp : cls == kMarkFlat ? kMarkNaturalFlat : 0;
}

// The left end of an accidental already found for another head of the note's chord, over the same columns
// a third to a seventh away, that the window [x0, x1] x [y0, y1] meets; INT_MIN when it meets none. The
// accidentals of such a chord are set in columns, the lower head's further left: the note's own stands left
// of the other's.
int32_t StackedAccidentalMet(const NoteSearch& s, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    const NoteRecord& n = s.notes[s.i];
    int32_t left = INT_MIN;
    for (int32_t i = 0; i < Count(s.count); ++i) {
        const NoteRecord& o = s.notes[i];
        if (i == s.i || !StackedChordHead(n, o, s.h)) {
            continue;
        }
        for (int32_t k = 0; k < std::clamp<int32_t>(o.markCount, 0, kMaxMarks); ++k) {
            const NoteMark& m = o.marks[k];
            if (IsAccidentalMark(m.code) && m.right < n.left && m.left <= x1 && x0 <= m.right &&
                m.top <= y1 && y0 <= m.bottom) {
                left = left == INT_MIN ? m.left : std::min<int32_t>(left, m.left);
            }
        }
    }
    return left;
}

// Scans columns from right to left over rows yFrom..yTo; best is indexed by code - 128. The scan stops
// at something already placed there, but for the sign of another head of the chord that it passes, and
// after a column where some class scored high enough.
void ScanColumns(const NoteSearch& s, int32_t cxFrom, int32_t cxTo, int32_t yFrom, int32_t yTo, int32_t w,
                 int32_t firstCode, ClassBest* best) {
    const NoteRecord& n = s.notes[s.i];
    uint8_t sample[kSampleBytes];
    for (int32_t cx = cxFrom; cx >= cxTo; --cx) {
        const int32_t stacked = StackedAccidentalMet(s, cx, cx + w - s.U, yFrom, yTo + s.t);
        if (stacked != INT_MIN) {
            // Go on from just left of it: the loop's step moves the window's right end there.
            cx = stacked - w + s.U;
            continue;
        }
        if (AppendageTaken(cx, cx + w - s.U, yFrom, yTo + s.t, s.notes, s.count, s.symbols, s.symbolCount,
                           n.staveInGroup, s.staves, s.staveCount, s.stave, n.position) ||
            MscriptWalkSymbols(s.staves, s.staveCount, s.stave, cx, yFrom, cx + w - s.U, yTo + s.t, 0, 0) !=
                -1) {
            return;
        }
        bool early = false;
        for (int32_t y = yFrom; y <= yTo; ++y) {
            SampleWindow(s.page, cx, y, w, s.t, sample);
            for (int32_t grp = kFirstAccidentalGroup; (grp + 1) * kGroupRecords <= s.block->count; ++grp) {
                const uint8_t* entry = s.block->records + size_t(grp) * kGroupRecords * kRecordBytes;
                const int32_t code = SearchCode(entry[0], firstCode);
                if (code == 0) {
                    continue;
                }
                const int32_t score =
                    Template_BestMatch40(sample, entry, s.block->count - grp * kGroupRecords, kStopScore, 0);
                ClassBest& b = best[code - kMarkNatural];
                if (score >= b.score && score > 0) {
                    b = ClassBest{score, cx, y, entry};
                }
                early = early || b.score > kEarlyEnd;
            }
        }
        if (early) {
            return;
        }
    }
}

// The four strips' fill and the two clear tests at a column and row.
struct Profile {
    int32_t UL = 0, UR = 0, LL = 0, LR = 0, CU = 0, CD = 0;
};

Profile TakeProfile(const NoteSearch& s, int32_t cx, int32_t y, int32_t w, int32_t X0, int32_t X1) {
    const NoteRecord& n = s.notes[s.i];
    int32_t px0 = std::max(X0, cx - s.U);
    int32_t px1 = std::min({X1, cx + w + s.U, n.left - s.U});
    AccidentalWindowLimits(&px0, &px1, s.i, s.notes, s.count, s.h);
    const int32_t a = w / 2;
    const int32_t width = s.U + a;
    Profile p;
    int32_t oL = 0, oR = 0, unused = 0;
    p.UL = MostSet(s.page, px0, y - s.t, width, s.t, &oL);
    p.UR = MostSet(s.page, px1 - a - s.U, y - s.t, width, s.t, &oR);
    p.LL = MostSet(s.page, px0, y + s.t, width, s.t, &unused);
    p.LR = MostSet(s.page, px1 - a - s.U, y + s.t, width, s.t, &unused);
    int32_t from = cx + oL;
    const int32_t to = cx + a + oR;
    // The clear tests look between the left strip's stroke and the right strip's. Where the strips overlap
    // and the right stroke, standing higher, fills more of the left strip's rows than the left stroke does
    // (a window high on a sharp), the left strip's most set column is the right stroke, and there would be
    // nothing between the two; the left stroke is then the most set column left of the right one.
    const int32_t rightStroke = px1 - a - s.U + oR;
    if (from >= to && rightStroke - s.U > px0) {
        MostSet(s.page, px0, y - s.t, rightStroke - s.U - px0, s.t, &oL);
        from = cx + oL;
    }
    if (p.UL >= 41 && p.UR >= 61) {
        p.CU = MostClear(s.page, from, y - s.t, to - from, s.t);
    }
    if (p.LL >= 61 && p.LR >= 41) {
        p.CD = MostClear(s.page, from, y + s.t, to - from, s.t);
    }
    return p;
}

int32_t Step(bool cond, int32_t v) {
    return cond ? v : 0;
}

// The adjustment of one code's score by the profile.
int32_t Adjusted(int32_t code, int32_t score, const Profile& p) {
    switch (code) {
        case kMarkSharp:
        case kMarkNaturalSharp: {
            const int32_t urLow = code == kMarkSharp ? 50 : 40;
            const int32_t llLow = code == kMarkSharp ? 50 : 40;
            const int32_t penalty = code == kMarkSharp ? 32 : 16;
            if (p.UL >= 41 && p.UR >= 61) {
                score += Step(p.CU >= 41, 12) - Step(p.CU < 20, 8);
            } else {
                score += Step(p.UL >= 41, 4) - Step(p.UL < 30, 16) + Step(p.UR >= 61, 4) -
                         Step(p.UR < urLow, penalty);
            }
            if (p.LL >= 61 && p.LR >= 41) {
                score += Step(p.CD >= 41, 12) - Step(p.CD < 20, 8);
            } else {
                score += Step(p.LL >= 61, 4) - Step(p.LL < llLow, penalty) + Step(p.LR >= 41, 4) -
                         Step(p.LR < 30, 16);
            }
            if (code == kMarkSharp && !(p.UL >= 50 && p.UR >= 30 && p.LL >= 50 && p.LR >= 30)) {
                score = 0;
            }
            return score;
        }
        case kMarkFlat:
            score += Step(p.UL > 60, 16) - Step(p.UL < 40, 48) + Step(p.UR < 40, 8) - Step(p.UR > 60, 16);
            score += Step(p.LL < 40, 8) - Step(p.LL > 60, 16) + Step(p.LR < 40, 8) - Step(p.LR > 60, 16);
            return p.UL < 40 ? 0 : score;
        case kMarkNatural:
            score += Step(p.UL > 60, 8) - Step(p.UL < 40, 16) + Step(p.UR < 40, 8) - Step(p.UR > 60, 16);
            score += Step(p.LL < 40, 8) - Step(p.LL > 60, 16) + Step(p.LR > 60, 8) - Step(p.LR < 40, 16);
            return p.UL < 40 || p.LR < 40 ? 0 : score;
        case kMarkDoubleSharp:
            for (int32_t v : {p.UL, p.UR, p.LL, p.LR}) {
                score += Step(v < 40, 8) - Step(v > 60, 16);
            }
            return score;
        case kMarkFlatFlat:
        case kMarkNaturalFlat:
            score += Step(p.UL > 60, 16) - Step(p.UL < 40, 32) + Step(p.UR < 40, 8) - Step(p.UR > 60, 16);
            for (int32_t v : {p.LL, p.LR}) {
                score += Step(v < 40, 8) - Step(v > 60, 16);
            }
            return score;
        default:
            return score;
    }
}

struct Accidental {
    int32_t code = 0, score = 0, x = 0, y = 0, right = 0;
    const uint8_t* entry = nullptr;
};

// The limits of a note's accidental search: the outer columns, the box shrunk to the ink, the window
// width.
struct Window {
    int32_t X0, X1, x0, x1, w;
};

// Step 4: the class of the best scores of a scan over classes 128 to 131, after the ink profile at the
// best one's window; code 0 when no class reaches the pass mark.
Accidental Decide(const NoteSearch& s, ClassBest* best, const Window& win) {
    int32_t top = 0;
    for (int32_t c = 1; c < 4; ++c) {
        const bool wins = c == 3 ? best[c].score > std::max({best[0].score, best[1].score, best[2].score})
                                 : best[c].score > best[top].score;
        if (wins) {
            top = c;
        }
    }
    if (best[top].score < kPass) {
        return {};
    }
    if (best[0].score >= kPass || best[1].score >= kPass || best[2].score >= kPass) {
        for (int32_t c = 0; c < 3; ++c) {
            if (best[c].score < kPass) {
                best[c].x = best[top].x;
                best[c].y = best[top].y;
                if (best[c].entry == nullptr) {
                    best[c].entry = best[top].entry;
                }
            }
            best[c].score = 100;
        }
        best[3].score = best[3].score > kEarlyEnd ? 95 : 0;
    }
    const Profile p = TakeProfile(s, best[top].x, best[top].y, win.w, win.X0, win.X1);
    int32_t chosen = 0, chosenScore = -1000;
    for (int32_t c = 0; c < 4; ++c) {
        const int32_t a = Adjusted(kMarkNatural + c, best[c].score, p);
        if (a > chosenScore) {
            chosen = c, chosenScore = a;
        }
    }
    return Accidental{kMarkNatural + chosen,  chosenScore,       best[chosen].x, best[chosen].y,
                      best[chosen].x + win.w, best[chosen].entry};
}

// Step 5: a second accidental right of a natural or a flat makes a compound one. True when it did.
bool TakePair(const NoteSearch& s, const Window& win, Accidental* acc) {
    const int32_t w = win.w, t = s.t;
    const int32_t end = std::min(win.X1, win.x1 + s.U);
    const int32_t start = acc->x + std::min(w, t) - s.U;
    if (!(acc->code == kMarkNatural || acc->code == kMarkFlat) || end - start <= t / 2) {
        return false;
    }
    ClassBest pair[7];
    // As in the first scan, the windows end at the right end of the stretch: a window reaching past it
    // would meet the note's own head and end the scan at once.
    ScanColumns(s, end + 1 - w, start, acc->y - s.V, acc->y + s.V, w, acc->code, pair);
    int32_t bp = 4;
    for (int32_t c = 5; c <= 6; ++c) {
        if (pair[c].score > pair[bp].score) {
            bp = c;
        }
    }
    if (pair[bp].score < kPass) {
        return false;
    }
    for (int32_t c = 4; c <= 6; ++c) {
        if (pair[c].score < kPass) {
            pair[c].x = pair[bp].x;
            pair[c].y = pair[bp].y;
        }
        pair[c].score = 100;
    }
    const Profile q = TakeProfile(s, pair[bp].x, pair[bp].y, w, win.X0, win.X1);
    int32_t pc = 4, ps = -1000;
    for (int32_t c = 4; c <= 6; ++c) {
        const int32_t code = kMarkNatural + c;
        const bool searched = acc->code == kMarkFlat ? code == kMarkFlatFlat : code != kMarkFlatFlat;
        const int32_t a = searched ? Adjusted(code, pair[c].score, q) : pair[c].score;
        if (a > ps) {
            pc = c, ps = a;
        }
    }
    const int32_t code = kMarkNatural + pc;
    const bool fits = acc->code == kMarkFlat ? code == kMarkFlatFlat : code != kMarkFlatFlat;
    if (ps < kPairTaken || !fits) {
        return false;
    }
    acc->code = code;
    acc->right = pair[pc].x + w;
    acc->score = std::max(acc->score, ps);
    return true;
}

// The columns are scanned from the head leftwards and the scan stops at the first good match, so of a
// compound accidental it meets the right part (the sharp or the second flat) and never the natural or
// flat that opens it. A natural or flat found left of that part, at its row, opens the pair, and the
// pair is then taken as step 5 takes it from its left part; acc stays as it was when none is found.
void OpenedBy(const NoteSearch& s, const Window& win, Accidental* acc) {
    const int32_t w = win.w;
    const int32_t from = acc->x - std::min(w, s.t) + s.U;
    const int32_t to = std::max(win.X0, win.x0 - s.U);
    if (from - to <= s.t / 2) {
        return;
    }
    ClassBest left[7];
    ScanColumns(s, from, to, acc->y - s.V, acc->y + s.V, w, kLeftComponents, left);
    const bool flat = left[2].score > left[0].score;
    const ClassBest& b = flat ? left[2] : left[0];
    if (b.score < kPass || b.entry == nullptr) {
        return;
    }
    const Profile p = TakeProfile(s, b.x, b.y, w, win.X0, win.X1);
    const int32_t code = flat ? kMarkFlat : kMarkNatural;
    const int32_t score = Adjusted(code, 100, p);
    if (score < kPass) {
        return;
    }
    Accidental opened{code, score, b.x, b.y, b.x + w, b.entry};
    if (TakePair(s, win, &opened)) {
        *acc = opened;
    }
}

// How far a found accidental's ink reaches below the top of the window it was found in (a window a stave
// space tall over the note's head): a sharp's or a natural's a space below the window, a flat's, whose
// stem rises from its bowl over the head, no further than the window.
int32_t AccidentalDepth(int32_t code, int32_t t) {
    return code == kMarkFlat || code == kMarkFlatFlat ? t : 2 * t;
}

// Phase A for one note: the accidental it shows, or code 0.
Accidental FindAccidental(NoteSearch& s) {
    NoteRecord& n = s.notes[s.i];
    const int32_t t = s.t;
    const int32_t third = n.small != 0 ? 0 : t / 3;
    int32_t x0 = std::max(1, n.left - 5 * t);
    int32_t x1 = std::max(1, n.left - s.V);
    int32_t y0 = Stave_YOfStep(s.staves, s.staveCount, s.stave, x0, 30 - n.position) - third;
    int32_t y1 = Stave_YOfStep(s.staves, s.staveCount, s.stave, x0, 32 - n.position) + third;
    AccidentalWindowLimits(&x0, &x1, s.i, s.notes, s.count, s.h);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, s.page.width - 1);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, s.page.height - 1);
    const int32_t X0 = x0, X1 = x1;
    if (x1 < x0 || y1 < y0) {
        return {};
    }
    Bitmap_TrimBox(s.page.bits, s.page.rowWords, s.page.width, s.page.height, &x0, &y0, &x1, &y1);
    if (!(y1 - y0 >= (2 * t) / 3 && x1 - x0 > t / 2 && y1 > n.bottom - t / 3 && y0 < n.top + t / 3)) {
        return {};
    }
    const int32_t w = std::min(t, x1 - x0);
    const Window win{X0, X1, x0, x1, w};
    ClassBest best[7];
    ScanColumns(s, std::min(X1, x1 + s.U) + 1 - w, std::max(X0, x0 - s.U), n.top - s.U, n.bottom + s.U - t, w,
                0, best);
    Accidental acc = Decide(s, best, win);
    if (acc.code == 0) {
        return {};
    }
    if (acc.code == kMarkNatural || acc.code == kMarkFlat) {
        TakePair(s, win, &acc);
    }
    if (acc.code == kMarkSharp || acc.code == kMarkFlat) {
        OpenedBy(s, win, &acc);
    }

    int32_t longest = 0, overlaps = 0;
    const int32_t v = ValueInBox(s.notes, Count(s.count), s.staves, s.staveCount, s.first, acc.x, acc.right,
                                 acc.y - t, acc.y + 2 * t, s.i, &longest, &overlaps);
    const bool accepted =
        v == -1 ? acc.score >= 92 : acc.score >= 94 && v >= 4 && longest <= 3 && overlaps <= 2;
    if (!accepted) {
        return {};
    }
    return acc;
}

// The first column after x0 up to x1 with no ink from row y0 to y1; x1 + 1 when there is none.
int32_t FirstClearColumn(const BitPage& page, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    const int64_t rowBytes = 4 * int64_t(page.rowWords + 1);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, page.height - 1);
    for (int32_t x = std::max(x0 + 1, 0); x <= x1 && x < page.width; ++x) {
        bool clear = true;
        for (int32_t y = y0; y <= y1 && clear; ++y) {
            clear = ((page.bits[y * rowBytes + x / 8] >> (x % 8)) & 1) == 0;
        }
        if (clear) {
            return x;
        }
    }
    return x1 + 1;
}

// Whether the ink of a dot found in [left, right] x [top, bottom] ends there: ink that runs on from the
// box's right, and on one and two dot widths further, with nothing left of the box, is the end of a line
// (a glissando leaving the head, say), not a dot; a stave line runs on to both sides, and so does a slur
// sloping over the dot, which may leave the column next to it clear and be met a column further on.
bool DotStandsAlone(const BitPage& page, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    const int32_t width = right - left + 1;
    const auto inkInColumn = [&](int32_t x, int32_t reach) {
        for (int32_t y = top - reach; y <= bottom + reach; ++y) {
            if (Bit_IsInk(page, x, y)) {
                return true;
            }
        }
        return false;
    };
    if (inkInColumn(left - 1, 1) || inkInColumn(left - 2, 2)) {
        return true;
    }
    for (const int32_t k : {1, width + 1, 2 * width + 1}) {
        if (!inkInColumn(right + k, k)) {
            return true;
        }
    }
    return false;
}

// Whether a live head of the note's stave on the given place stands just right of the note's head, before
// column left: the head a dot found at left belongs to, rather than the note.
bool HeadJustRightOn(const NoteSearch& s, int32_t position, int32_t left) {
    const NoteRecord& n = s.notes[s.i];
    for (int32_t k = 0; k < Count(s.count); ++k) {
        const NoteRecord& o = s.notes[k];
        if (k != s.i && Live(o) && !UncertainSmall(o) && o.staveInGroup == n.staveInGroup &&
            o.position == position && o.right <= left && o.left <= n.right + s.U && o.right > n.right + s.U) {
            return true;
        }
    }
    return false;
}

// Whether a dot found in a band of a note on a line, at column left, stands in the space of a head set just
// right of the note's: that head's dot, not this note's. Two voices sharing a column set a line note's head
// beside a head in the space under it (a half beside a dotted crotchet), and the line note's own dot stands
// in the space above if it has one; taken from the space below, the line note would be read dotted too. A
// head in that space left of the line note's is further from the dot than the line note is, and leaves it.
bool DotOfAHeadInItsSpace(const NoteSearch& s, int32_t band, int32_t left) {
    return s.notes[s.i].position % 2 == 0 && HeadJustRightOn(s, 30 - band, left);
}

// Whether a dot found at column left stands after a head of another voice set on the note's own line or
// space just right of the note's head: that head's dot. Two voices on one note whose heads differ (a crotchet
// beside a dotted minim) set them side by side, and the dot after both is the right one's; the left note's
// own dot would stand there too, so a left note read undotted loses nothing the bar's timing cannot give
// back.
bool DotOfAHeadBesideOnItsNote(const NoteSearch& s, int32_t left) {
    return HeadJustRightOn(s, s.notes[s.i].position, left);
}

// Whether a dot the engine's description holds as an articulation only, over a head stemmed the other way,
// is this note's: it stands after the head within a space and a half, on its rows or half a space beyond
// them, as the articulation stage's reading of another voice's dot has it (two voices a second apart, the
// lower voice's head set right of the upper's, and the upper note's dot past both, over the lower head).
// Asked only of a dot no note's mark holds: a staccato the articulation stage kept refuses the dot earlier.
bool StaccatoOfTheOtherVoiceIsThisDot(const NoteSearch& s, int32_t left, int32_t right, int32_t top,
                                      int32_t bottom) {
    const NoteRecord& n = s.notes[s.i];
    if (MscriptWalkSymbols(s.staves, s.staveCount, s.stave, left, top, right, bottom, kWalkNoArticulations,
                           0) != -1 ||
        left < n.right || left > n.right + 3 * s.h || bottom < n.top - s.h || top > n.bottom + s.h) {
        return false;
    }
    for (int32_t k = 0; k < Count(s.count); ++k) {
        const NoteRecord& o = s.notes[k];
        if (k != s.i && Live(o) && o.staveInGroup == n.staveInGroup &&
            (o.stemDown != 0) != (n.stemDown != 0) && o.left <= right && left <= o.right) {
            return true;
        }
    }
    return false;
}

// Whether a dot found in [left, right] x [top, bottom] stands over the columns of a later head of the stave,
// within a gap of its rows: a dot stands clear of the heads after its note, and ink there is that head's
// own (the end of a slur coming down onto it, say).
bool DotOverALaterHead(const NoteSearch& s, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    const NoteRecord& n = s.notes[s.i];
    const int32_t g = static_cast<int32_t>(s.g);
    for (int32_t k = 0; k < Count(s.count); ++k) {
        const NoteRecord& o = s.notes[k];
        if (k == s.i || !Live(o) || UncertainSmall(o) || o.staveInGroup != n.staveInGroup ||
            o.left <= n.right) {
            continue;
        }
        const int32_t overlap =
            std::min(right, static_cast<int32_t>(o.right)) - std::max(left, static_cast<int32_t>(o.left));
        if (2 * overlap >= right - left && top <= o.bottom + g && bottom >= o.top - g) {
            return true;
        }
    }
    return false;
}

// How far before an end repeat's record its dots are looked for: a space and a quarter.
int32_t RepeatDotsReach(const NoteSearch& s) {
    return static_cast<int32_t>(1.25 * s.g);
}

// An end repeat's dots stand in the two middle spaces of a five-line stave before the repeat's lines, in
// some music fonts most of a space out, beyond the left end of the repeat's record. Where a dot stands in
// each of the two spaces within the reach before the record, in columns that overlap, the left end of the
// two; else the record's own.
int32_t RepeatDotsLeft(const NoteSearch& s, const SymbolRecord& r) {
    constexpr int32_t kFiveLines = 5;
    const StaveRecord& st = s.staves[s.stave];
    if (st.lines != kFiveLines || (r.kind != kSymbolBarEndRepeat && r.kind != kSymbolBarEndStartRepeat)) {
        return r.left;
    }
    const int32_t thick = st.valueB;
    const int32_t maxWidth = (3 * s.gr) / 4;
    const int32_t x0 = r.left - RepeatDotsReach(s);
    int32_t lefts[2] = {}, rights[2] = {};
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t line = 13 + 2 * k;  // the space under the stave's second line, then under its third
        const int32_t y0 = Stave_YOfStep(s.staves, s.staveCount, s.stave, r.left, line) - thick;
        const int32_t y1 = Stave_YOfStep(s.staves, s.staveCount, s.stave, r.left, line + 2) + thick;
        if (!DotFinder(s.page, x0, y0, r.left - 1, y1, maxWidth, thick + maxWidth, &lefts[k], &rights[k])) {
            return r.left;
        }
    }
    if (lefts[0] > rights[1] || lefts[1] > rights[0]) {
        return r.left;
    }
    return std::min(lefts[0], lefts[1]);
}

// A dot stands in its note's bar: the window ends at the first bar line of the note's stave after the
// note (the small head of a grace note opening the next bar is no dot of the last chord before it).
// Before an end repeat it ends at the repeat's dots, so that neither of them is taken for a note's dot; the
// dots may stand within the window when the repeat's lines stand past it.
void BarLineLimit(int32_t* x1, const NoteSearch& s) {
    const NoteRecord& n = s.notes[s.i];
    for (int32_t k = 0; k < Count(s.symbolCount); ++k) {
        const SymbolRecord& r = s.symbols[k];
        if (r.kind < kSymbolBarSingle || r.kind > kSymbolBarLast || r.doubt > kDoubtValid ||
            r.staveInGroup != n.staveInGroup || r.left <= n.right || r.left - RepeatDotsReach(s) >= *x1) {
            continue;
        }
        const int32_t limit = RepeatDotsLeft(s, r);
        if (limit < *x1) {
            *x1 = std::max<int32_t>(n.right, limit);
        }
    }
}

// A dot stands before the rest that follows its note: the window ends at the first rest of the note's stave
// after the note that covers the middle of the dot's space, row y (a dotted rest's own dot, after it, is no
// dot of the note before; another voice's rest under or over the stave leaves the space).
void RestLimit(int32_t* x1, const NoteSearch& s, int32_t y) {
    const NoteRecord& n = s.notes[s.i];
    for (int32_t k = 0; k < Count(s.symbolCount); ++k) {
        const SymbolRecord& r = s.symbols[k];
        if (r.kind < kSymbolRestBase || r.kind >= kSymbolMultiRest || r.doubt > kDoubtValid ||
            r.staveInGroup != n.staveInGroup || r.left <= n.right || r.left >= *x1) {
            continue;
        }
        const int32_t top = Stave_YOfQuarterStep(s.staves, s.staveCount, s.stave, r.left, r.topCode);
        const int32_t bottom = Stave_YOfQuarterStep(s.staves, s.staveCount, s.stave, r.left, r.bottomCode);
        if (std::min(top, bottom) <= y && std::max(top, bottom) >= y) {
            *x1 = r.left;
        }
    }
}

// The narrowest window a dot is looked for in, percent of a gap.
constexpr int32_t kNarrowestDotWindow = 50;

// Phase B for one band of one try: counts the dots found along it.
void ScanDotBand(NoteSearch& s, int32_t sx, int32_t band, int32_t d0, int32_t slot, int32_t* counted) {
    NoteRecord& n = s.notes[s.i];
    const StaveRecord& st = s.staves[s.stave];
    const int32_t thick = st.valueB;
    const int32_t maxWidth = (3 * s.gr) / 4;
    const int32_t maxHeight = thick + maxWidth;
    auto bandAt = [&](int32_t x, bool widen, int32_t* y0, int32_t* y1) {
        *y0 = std::max(1, Stave_YOfStep(s.staves, s.staveCount, s.stave, x, band) - thick);
        *y1 =
            std::min(s.page.height - 2, Stave_YOfStep(s.staves, s.staveCount, s.stave, x, band + 2) + thick);
        if (widen && band < 12) {
            *y0 -= static_cast<int32_t>(s.h);
            *y1 += band != 11 ? static_cast<int32_t>(s.h) : 0;
        }
        if (widen && band > 20) {
            *y1 += static_cast<int32_t>(s.h);
            *y0 -= band != 21 ? static_cast<int32_t>(s.h) : 0;
        }
    };
    int32_t y0 = 0, y1 = 0;
    bandAt(sx - s.U, true, &y0, &y1);
    const int32_t spaceMiddle = (Stave_YOfStep(s.staves, s.staveCount, s.stave, sx, band) +
                                 Stave_YOfStep(s.staves, s.staveCount, s.stave, sx, band + 2)) /
                                2;
    // The window ends before the next note in its way, and before the bar line and the rest after the note.
    const auto limit = [&](int32_t* x1) {
        DotWindowLimit(x1, s.i, s.notes, s.count, s.h);
        BarLineLimit(x1, s);
        RestLimit(x1, s, spaceMiddle);
    };
    int32_t end = sx + 3 * s.gr;
    limit(&end);
    RecognitionDisplay_OutlinePageBox(sx - s.U, y0, end, y1, kDisplayHighlightColour);
    int32_t counter = 1;
    // Windows a gap wide slide on while one still ends before the limit; then narrower ones ending at it,
    // down to half a gap, room for a dot a third of a gap wide with clear columns either side, so that a
    // dot close before the limit is looked at clear of the note's stem.
    const int32_t narrowest = s.gr * kNarrowestDotWindow / 100;
    for (int32_t x = sx - s.U; x <= end - s.U - narrowest;) {
        int32_t left = 0, right = 0, top = 0, bottom = 0;
        const int32_t xr = std::min(x + s.gr - s.U, end - s.U);
        if (!DotFinder(s.page, x, y0, xr, y1, maxWidth, maxHeight, &left, &right, &top, &bottom) ||
            !DotStandsAlone(s.page, left, right, top, bottom) ||
            DotOverALaterHead(s, left, right, top, bottom) ||
            AppendageTaken(left, right, top, bottom, s.notes, s.count, s.symbols, s.symbolCount,
                           n.staveInGroup, s.staves, s.staveCount, s.stave, n.position) ||
            DotInWord(*s.words, left, right, top, bottom,
                      Stave_YOfStep(s.staves, s.staveCount, s.stave, left, 11),
                      Stave_YOfStep(s.staves, s.staveCount, s.stave, left, 9 + 2 * st.lines), s.g, s.notes,
                      Count(s.count))) {
            x += s.V;
            continue;
        }
        // What the engine's description holds on the dot's own ink was read already; a mark whose box only
        // reaches into the window's rows (a dynamic under a low note) holds none of it.
        if ((MscriptWalkSymbols(s.staves, s.staveCount, s.stave, left, top, right, bottom, 0, 0) != -1 &&
             !(counter == 1 && StaccatoOfTheOtherVoiceIsThisDot(s, left, right, top, bottom))) ||
            (counter == 1 && (DotOfAHeadInItsSpace(s, band, left) || DotOfAHeadBesideOnItsNote(s, left)))) {
            return;
        }
        // A further dot confirms the count the engine's reading gave the note; a breve, which the engine
        // never reads (the notehead stage does), counts its dots as they come, or a second dot would
        // leave it undotted.
        const int32_t k = counter == 1 ? 1 : n.value == kBreveValue && d0 == 0 ? counter : d0;
        n.dots = static_cast<int16_t>(k);
        NoteMark& m = n.marks[slot];
        m.code = static_cast<int16_t>(kMarkDots + k);
        // The mark spans the dots' own ink, not the windows they were found in: a slur or tie that leaves
        // the head just under a dot crosses the window's rows, and is later taken for ending on the dot.
        if (k == 1) {
            m.left = static_cast<int16_t>(left);
            m.right = static_cast<int16_t>(right);
            m.top = static_cast<int16_t>(top);
            m.bottom = static_cast<int16_t>(bottom);
            m.doubt = -5;
            m.staveInGroup = n.staveInGroup;
            m.reference = 0;
            m.confidence = 0;
            n.markCount = static_cast<int16_t>(slot + 1);
            counter = 1;
        } else {
            m.left = std::min<int16_t>(m.left, static_cast<int16_t>(left));
            m.right = std::max<int16_t>(m.right, static_cast<int16_t>(right));
            m.top = std::min<int16_t>(m.top, static_cast<int16_t>(top));
            m.bottom = std::max<int16_t>(m.bottom, static_cast<int16_t>(bottom));
        }
        ++*counted;
        end = x + 3 * s.gr - s.U + 1;
        // The next dot is looked for from the first clear column after this dot's ink, not after the whole
        // window: engravers set a second dot half a space on, which the window has already cut into (and the
        // next window would start inside it), and the double-dotted value would be read with one dot.
        x = std::min(FirstClearColumn(s.page, left, right, top, bottom), xr + 1);
        bandAt(x, false, &y0, &y1);
        limit(&end);
        if (++counter > 3) {
            return;
        }
    }
}

// The dot bands looked at, from step -8 (some nine spaces over the stave's top line) to 38 (as far under its
// bottom line): a note on the fifth ledger line over the stave sets its dot in the space above, band -1.
constexpr int32_t kHighestDotBand = -8;
constexpr int32_t kLowestDotBand = 38;

void FindDots(NoteSearch& s) {
    NoteRecord& n = s.notes[s.i];
    const int32_t d0 = n.dots;
    n.dots = 0;
    const int32_t slot = std::min<int32_t>(std::max<int32_t>(n.markCount, 0), kMaxMarks - 1);
    const int32_t p = n.position;
    const int32_t firstStart = p % 2 == 0 ? 29 - p : 30 - p;
    const int32_t lastStart = p % 2 == 0 ? 31 - p : 30 - p;
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
        int32_t sx = n.right;
        if (attempt == 1) {
            sx = ChordNeighbourRight(s.notes, s.count, s.i);
            if (sx <= n.right + s.U) {
                return;
            }
        }
        for (int32_t band = std::max(kHighestDotBand, firstStart);
             band <= std::min(kLowestDotBand, lastStart) && n.dots == 0; band += 2) {
            const NoteMark saved = n.marks[slot];
            const int16_t savedCount = n.markCount;
            int32_t counted = 0;
            ScanDotBand(s, sx, band, d0, slot, &counted);
            // Dots that bring the count back to none leave no dots mark behind.
            if (counted > 0 && n.dots == 0) {
                n.marks[slot] = saved;
                n.markCount = savedCount;
            }
        }
    }
}

// The dot of a rest that the stave's templates found (the sixty-fourth and hundred-and-twenty-eighth rests,
// which the engine does not read, and any rest it missed): such a rest has no dot search of its own, and a
// dotted one would be written a third short. The dot stands right of the rest's top hook, within a space
// of the rest's top; a rest already dotted (the engine's), and one whose dot window holds a note's head or
// mark or another symbol, keep what they have.
void FindRestDot(NoteSearch& s, SymbolRecord& r) {
    const int32_t maxWidth = (3 * s.gr) / 4;
    const int32_t maxHeight = s.staves[s.stave].valueB + maxWidth;
    const int32_t top = Stave_YOfQuarterStep(s.staves, s.staveCount, s.stave, r.right, r.topCode);
    const int32_t y0 = std::max(1, top - s.gr / 2);
    const int32_t y1 = std::min(s.page.height - 2, top + s.gr);
    for (int32_t x = r.right - s.U; x <= r.right + s.gr - s.U; x += s.V) {
        int32_t left = 0, right = 0, dotTop = 0, dotBottom = 0;
        if (!DotFinder(s.page, x, y0, x + s.gr - s.U, y1, maxWidth, maxHeight, &left, &right, &dotTop,
                       &dotBottom)) {
            continue;
        }
        if (left <= r.right) {
            continue;  // the rest's own hook
        }
        if (AppendageTaken(left, right, dotTop, dotBottom, s.notes, s.count, s.symbols, s.symbolCount,
                           r.staveInGroup, s.staves, s.staveCount, s.stave, 0)) {
            return;
        }
        r.value = 1;
        return;
    }
}

bool StaveOf(const NoteRecord& n, const StaveRecord* staves, int32_t staveCount, int32_t first,
             int32_t* stave) {
    *stave = first + n.staveInGroup;
    return n.staveInGroup >= 0 && *stave < staveCount && staves[*stave].kind == kStaveOrdinary;
}

void SetNoteScale(NoteSearch& s, const NoteRecord& n) {
    SetStaffScale(s.staves, s.stave);
    s.U = std::max(ScaleUnit(), 1);
    s.V = std::max(HalfScaleUnit(), 1);
    s.g = Stave_Gap(s.staves, s.staveCount, s.stave);
    s.gr = Stave_GapRounded(s.staves, s.staveCount, s.stave);
    s.h = s.g * 0.5;
    s.t = static_cast<int32_t>(n.small != 0 ? s.gr * 0.6 : s.gr * 1.0);
}

}  // namespace

void AccidentalWindowLimits(int32_t* x0, int32_t* x1, int32_t i, const NoteRecord* notes,
                            const int32_t* count, double h) {
    const int32_t total = Count(count);
    const NoteRecord& n = notes[i];
    auto takesPart = [&](int32_t k) {
        const NoteRecord& o = notes[k];
        if (k == i || o.staveInGroup != n.staveInGroup || std::abs(o.position - n.position) > 1 ||
            UncertainSmall(o) || !(o.value < 6 || o.doubt < 0)) {
            return false;
        }
        int32_t longest = 0;
        for (int16_t len : o.stemLength) {
            longest = std::max<int32_t>(longest, len);
        }
        // A breve's bars end its box as surely as a stem: the next note's accidental is not inside it.
        if (o.value < 4 || longest >= 4 || o.value == kBreveValue) {
            return true;
        }
        int32_t alike = 0;
        for (int32_t j = 0; j < total; ++j) {
            const NoteRecord& p = notes[j];
            alike += Live(p) && !UncertainSmall(p) && p.value == o.value &&
                             p.staveInGroup == o.staveInGroup && p.left <= o.right && o.left <= p.right
                         ? 1
                         : 0;
        }
        return alike >= 3;
    };
    const double reach = n.left - h;
    for (int32_t k = 0; k < total; ++k) {
        const NoteRecord& o = notes[k];
        const bool beamed = o.beamFlags[0] != 0 || o.beamFlags[1] != 0;
        if (takesPart(k) && o.value < 5 && o.stemRight != 0 && !beamed && o.right < reach &&
            *x0 < o.right + 2 * h) {
            *x0 = o.right + static_cast<int32_t>(2 * h);
        }
    }
    for (int32_t k = 0; k < total; ++k) {
        const NoteRecord& o = notes[k];
        if (!takesPart(k)) {
            continue;
        }
        if (*x0 <= o.right && o.right < reach) {
            *x0 = o.right + 1;
        }
        if (o.left + h / 2 < *x1 && o.right > reach) {
            *x1 = o.left + static_cast<int32_t>(h / 2);
        }
    }
    // A head of the chord set left of its stem a third from the note (the lower head of a second on a down
    // stem, the note a third under it) stands where the note's accidental would reach up or down to: the
    // accidental stands left of that head, stacked beside the others'. The window ends before it, and the
    // search is not stopped by the head at once.
    for (int32_t k = 0; k < total; ++k) {
        const NoteRecord& o = notes[k];
        if (k != i && Live(o) && !UncertainSmall(o) && o.staveInGroup == n.staveInGroup &&
            std::abs(o.position - n.position) == kThirdSteps && o.left < n.left && o.right > reach &&
            o.left <= *x1) {
            *x1 = o.left - 1;
        }
    }
}

// Whether the engine gave head o an accidental without naming its ink.
bool SignOnItsHead(const NoteRecord& o) {
    const NoteMark* marks = o.marks;
    return std::any_of(marks, marks + std::clamp<int32_t>(o.markCount, 0, kMaxMarks),
                       [&](const NoteMark& m) { return Mark_OnItsHead(o, m); });
}

// Whether every accidental the engine gave head o without naming its ink is a natural, whose column before
// the head is narrower than a sharp's or a flat's.
bool NaturalsOnItsHead(const NoteRecord& o) {
    const NoteMark* marks = o.marks;
    return std::all_of(marks, marks + std::clamp<int32_t>(o.markCount, 0, kMaxMarks),
                       [&](const NoteMark& m) { return !Mark_OnItsHead(o, m) || m.code == kMarkNatural; });
}

// The column an accidental takes before its head, in half gaps: a sharp's or a flat's and its space, and a
// natural's, a space wide with the space before the head.
constexpr double kSignColumnHalfGaps = 2.5;
constexpr double kNaturalColumnHalfGaps = 2.0;

void DotWindowLimit(int32_t* x1, int32_t i, const NoteRecord* notes, const int32_t* count, double h) {
    const int32_t total = Count(count);
    const NoteRecord& n = notes[i];
    // The signs the engine gave a later chord's heads without their ink stand left of its heads, one column
    // of about a gap and a quarter for each (a lone natural about a gap): the window ends before them.
    for (int32_t k = 0; k < total; ++k) {
        const NoteRecord& o = notes[k];
        if (k == i || !Live(o) || o.staveInGroup != n.staveInGroup || o.left <= n.right ||
            !SignOnItsHead(o)) {
            continue;
        }
        int32_t columns = 0;
        for (int32_t j = 0; j < total; ++j) {
            const NoteRecord& c = notes[j];
            columns += Live(c) && c.staveInGroup == o.staveInGroup && std::abs(c.left - o.left) <= h &&
                               SignOnItsHead(c)
                           ? 1
                           : 0;
        }
        const double column =
            columns == 1 && NaturalsOnItsHead(o) ? kNaturalColumnHalfGaps : kSignColumnHalfGaps;
        *x1 = std::max<int32_t>(n.right,
                                std::min<int32_t>(*x1, o.left - static_cast<int32_t>(columns * column * h)));
    }
    for (int32_t k = 0; k < total; ++k) {
        const NoteRecord& o = notes[k];
        if (k == i || !Live(o) || o.staveInGroup != n.staveInGroup || std::abs(o.position - n.position) > 2 ||
            UncertainSmall(o) || !(o.doubt <= 0 || o.value <= 5) || o.left <= n.right || o.left >= *x1) {
            continue;
        }
        // A head set against the note's stem, on its other side, is a second of the same chord, or of the
        // other voice, and the note's dot may stand past it; a head whose stem runs the other way, set clear
        // of the note's, is the next chord's.
        const bool apart = o.left > n.right + h / 2;
        const bool stops = n.value <= 6 ? (n.stemRight == 0 || o.stemRight != 0 || o.left > n.right + h ||
                                           (o.stemDown != n.stemDown && apart))
                                        : apart;
        if (stops) {
            *x1 = o.left;
        }
    }
}

int32_t ChordNeighbourRight(const NoteRecord* notes, const int32_t* count, int32_t i) {
    const int32_t total = Count(count);
    const NoteRecord& n = notes[i];
    int32_t right = -1;
    for (int32_t k = 0; k < total; ++k) {
        const NoteRecord& o = notes[k];
        if (k != i && Live(o) && o.staveInGroup == n.staveInGroup && o.value == n.value &&
            o.small == n.small && o.left <= n.right && n.left <= o.right) {
            right = std::max<int32_t>(right, o.right);
        }
    }
    return right;
}

namespace {

// A run of narrow rows of ink: its narrowest row under a wider one (the thinning end of a flag's tail), or
// the row above ink that does not touch it (a tail that ends beside the top of a dot), and the ink under that
// neck, which widens again where the tail ends on a dot.
struct NeckTrack {
    // How much wider than the neck a row must be for the ink under it to widen again: a stave line's
    // remains where a tail crosses it stand a few pixels either side of the tail, more of them at higher
    // resolutions, and a dot is wider than its tail by far.
    int32_t widening = 3;
    int32_t widest = -1, neckRow = -1, neckSpan = 0, belowRows = 0, belowL = 0, belowR = 0;
    int32_t prevL = 0, prevR = -1;
    bool widened = false;

    void Reset() { widest = -1, neckRow = -1, widened = false; }
    void Row(int32_t y, int32_t first, int32_t last) {
        const int32_t span = last - first;
        if (widest < 0) {
            widest = span;
        } else if (first > prevR || last < prevL) {
            neckRow = y - 1, neckSpan = -1;
            belowRows = 1, belowL = first, belowR = last;
            widened = span >= 2;
            widest = span;
        } else if (!widened && span < widest && (neckRow < 0 || span <= neckSpan)) {
            neckRow = y, neckSpan = span;
            belowRows = 0, belowL = first, belowR = last;
        } else if (neckRow >= 0) {
            belowL = belowRows == 0 ? first : std::min(belowL, first);
            belowR = belowRows == 0 ? last : std::max(belowR, last);
            ++belowRows;
            widened = widened || span >= neckSpan + widening;
        }
        widest = std::max(widest, span);
        prevL = first, prevR = last;
    }
    // What lies under the neck is a dot: it widened again, and it is about as tall as it is wide.
    bool EndsOnADot(int32_t minHeight, int32_t maxHeight) const {
        const int32_t width = belowR - belowL + 1;
        return widened && belowRows >= minHeight && belowRows <= maxHeight &&
               std::abs(belowRows - width) <= std::max(2, width / 3);
    }
};

// A blob pressed against the underside of ink that crosses the window (a slur or tie passing just over the
// dot, a line thickened onto it): its narrow rows from the one right under that ink down to the next clear
// row. The reading above ends at such ink, and the blob has no neck to be told by.
struct PressedBlob {
    int32_t rows = 0, left = 0, right = 0, topSpan = 0, widest = 0, ink = 0, prevL = 0, prevR = -1;
    bool open = false;

    void Reset() { open = false; }
    // A narrow row: the first of a blob when the row above crossed the window, else the blob's next.
    void Row(bool underCrossing, int32_t first, int32_t last) {
        if (underCrossing) {
            open = true;
            rows = 0, ink = 0, left = first, right = last, topSpan = last - first, widest = topSpan;
        } else if (!open || first > prevR + 1 || last < prevL - 1) {
            open = false;
            return;
        }
        ++rows;
        ink += last - first + 1;
        left = std::min(left, first), right = std::max(right, last);
        widest = std::max(widest, last - first);
        prevL = first, prevR = last;
    }
    // A dot: about as tall as it is wide, filling most of its box (a stroke running on under the ink, a
    // slur's steep stretch between two lines, leaves most of it clear), and rounding out from its top
    // row, where the end of a curve or of a stroke is widest at its top or keeps its width.
    bool IsDot(int32_t minHeight, int32_t maxHeight) const {
        const int32_t width = right - left + 1;
        return open && rows >= minHeight && rows <= maxHeight && widest >= topSpan + 2 &&
               std::abs(rows - width) <= std::max(2, width / 3) && 10 * ink >= 7 * rows * width;
    }
};

// The ink of each row of a dot window (its first and last inked columns, or none where the row is clear or
// ink comes in over the window's left edge), kept to look back up from a blob at what runs into it.
struct WindowRows {
    struct Row {
        int32_t first = -1, last = -1;
    };
    int32_t y0 = 0;
    std::vector<Row> rows;

    // Whether a blob (rows top to bottom, its widest row span wide) hangs from a stroke: ink that runs up
    // out of its top row, each row touching the one under it and none wider than the blob by a dot's
    // widening, for more rows than the blob is tall. A blob wider than the row over it by that widening is
    // a dot the stroke ends on (the dot under a flag's tail), and a single thin row over it its own top.
    bool HangsFromAStroke(int32_t top, int32_t bottom, int32_t span, int32_t widening) const {
        int32_t k = top - 1 - y0;
        if (k < 0 || rows[size_t(k)].first < 0 || RowSpan(k) + widening <= span) {
            return false;
        }
        int32_t strokeRows = 0;
        for (Row below = rows[size_t(k + 1)]; k >= 0; below = rows[size_t(k)], --k) {
            const Row& row = rows[size_t(k)];
            if (row.first < 0 || RowSpan(k) >= span + widening || row.first > below.last + 1 ||
                row.last < below.first - 1) {
                break;
            }
            if (++strokeRows > bottom - top + 1) {
                return true;
            }
        }
        return false;
    }
    int32_t RowSpan(int32_t k) const { return rows[size_t(k)].last - rows[size_t(k)].first; }
};

// A dot is a round blob and inks most of its rows, as a disc does three quarters of its square; the end of
// a thin stroke slanting across the box (a slur's tip under a stave line) leaves most of them clear. The
// rows measured are those of the box with ink, less those of a line running on past the box on both sides:
// a box may hold two dots of a chord with clear rows between them, or a line's rows over the dot.
constexpr int32_t kDotFillPercent = 55;

bool FillsItsRows(const BitPage& page, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    const int32_t width = right - left + 1;
    int64_t ink = 0, rows = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        int32_t row = 0;
        for (int32_t x = left; x <= right; ++x) {
            row += Bit_IsInk(page, x, y) ? 1 : 0;
        }
        const bool line = row == width && Bit_IsInk(page, left - 1, y) && Bit_IsInk(page, right + 1, y);
        if (row > 0 && !line) {
            ink += row;
            ++rows;
        }
    }
    return ink * 100 >= int64_t{kDotFillPercent} * width * rows;
}

}  // namespace

bool DotFinder(const BitPage& page, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t maxWidth,
               int32_t maxHeight, int32_t* left, int32_t* right, int32_t* top, int32_t* bottom) {
    int32_t ownTop = 0, ownBottom = 0;
    top = top != nullptr ? top : &ownTop;
    bottom = bottom != nullptr ? bottom : &ownBottom;
    *top = y1;
    *bottom = y0;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, page.width - 1);
    y1 = std::min(y1, page.height - 1);
    *left = x1;
    *right = x0;
    if (y0 > y1 || x0 > x1 || page.bits == nullptr) {
        return false;
    }
    const int64_t rowBytes = 4 * int64_t(page.rowWords + 1);
    const int32_t U = std::max(ScaleUnit(), 1);
    int phase = 1;
    int32_t n = 0, r = 0, extentL = 65536, extentR = 0, prevL = 0, prevR = -1, blobs = 0, blobTop = y0;
    bool spaceAbove = false, spaceBelow = false, contact = true;
    // The ink of the last row when it was narrow but went on from wider ink above (the thinning end of a
    // tie's arc, say), and whether the blob being measured started right under it.
    int32_t cutL = 1, cutR = 0;
    bool blobCut = false;
    NeckTrack neck;
    neck.widening = std::max(3, U);
    PressedBlob pressed;
    bool crossed = false;  // the row above crossed the window
    // The rows looked through, and the widest row of the blob being measured.
    WindowRows window;
    window.y0 = y0;
    window.rows.resize(size_t(y1 - y0 + 1));
    int32_t blobSpan = 0;
    auto resetBlob = [&]() { n = 0, r = 0, extentL = 65536, extentR = 0; };
    // The blob ends on the row above y.
    auto found = [&](int32_t y) {
        *left = std::min(*left, extentL);
        *right = std::max(*right, extentR);
        *top = std::min(*top, blobTop);
        *bottom = std::max(*bottom, y - 1);
        ++blobs;
    };
    for (int32_t y = y0; y <= y1; ++y) {
        // Only the row just above counts: each row clears what it was given.
        const int32_t aboveL = cutL, aboveR = cutR;
        cutL = 1, cutR = 0;
        int32_t firstInk = -1, lastInk = -1;
        bool rightClear = false;
        const int32_t clearFrom = std::min(x1, x0 + maxWidth);
        for (int32_t x = x0; x <= x1; ++x) {
            const bool ink = ((page.bits[y * rowBytes + x / 8] >> (x % 8)) & 1) != 0;
            if (ink) {
                firstInk = firstInk < 0 ? x : firstInk;
                lastInk = x;
            } else if (x >= clearFrom) {
                rightClear = true;
            }
        }
        const bool leftClear = ((page.bits[y * rowBytes + x0 / 8] >> (x0 % 8)) & 1) == 0;
        if (firstInk < 0) {
            if (phase == 2) {
                contact = false;
            }
            // Ink from the window's first row on reaches in from above it (the tail of a flag over the
            // dot, say, or the lower half of the dot of a note a step above, whose thin top row is no part
            // of the blob), as does ink that goes on from wider ink above: no dot, and the clear rows below
            // it are the space above one.
            const bool fromAbove = n > 0 && (blobTop == y0 || blobCut || (blobs == 0 && !spaceAbove));
            // A blob that hangs from a stroke running into it for more rows than it is tall, and is no
            // wider than the stroke by a dot's widening, is where the stroke ends (the tail of a breath
            // mark through the top line), not a dot standing in a space: the clear rows below it are the
            // space above one.
            const bool strokeEnd = n > 0 && window.HangsFromAStroke(blobTop, y - 1, blobSpan, neck.widening);
            // Ink that runs on from above (into the window, or from wider ink) and ends in a dot under a
            // neck: the dot under a flag whose tail ends on it, the neck the space above the dot.
            if (blobs == 0 && (phase == 3 || fromAbove || !spaceAbove) && neck.EndsOnADot(U, maxHeight)) {
                spaceAbove = true;
                contact = false;
                extentL = neck.belowL, extentR = neck.belowR;
                blobTop = neck.neckRow + 1;
                found(y);
            } else if (blobs == 0 && pressed.IsDot(U, maxHeight)) {
                spaceAbove = true;
                contact = false;
                extentL = pressed.left, extentR = pressed.right;
                blobTop = y - pressed.rows;
                found(y);
            } else {
                if (blobs == 0 && (n == 0 || fromAbove || strokeEnd)) {
                    spaceAbove = true;
                }
                if (n >= U && !fromAbove && !strokeEnd) {
                    found(y);
                }
            }
            neck.Reset();
            pressed.Reset();
            crossed = false;
            if (blobs > 0) {
                spaceBelow = true;
            }
            resetBlob();
            phase = 0;
            continue;
        }
        const int32_t span = lastInk - firstInk;
        const bool narrow = leftClear && rightClear && span <= maxWidth;
        if (leftClear) {
            window.rows[size_t(y - y0)] = {firstInk, lastInk};
        }
        if (narrow) {
            neck.Row(y, firstInk, lastInk);
        } else {
            neck.Reset();
        }
        if (narrow) {
            pressed.Row(crossed, firstInk, lastInk);
        } else {
            pressed.Reset();
        }
        crossed = !narrow;
        if (phase != 3 && narrow && (n > 0 || span >= U)) {
            if (n > 0 && !(firstInk <= prevR && prevL <= lastInk)) {
                resetBlob();
            }
            if (extentL > extentR) {
                blobTop = y;
                blobCut = firstInk <= aboveR && aboveL <= lastInk;
                blobSpan = 0;
            }
            blobSpan = std::max(blobSpan, span);
            extentL = std::min(extentL, firstInk);
            extentR = std::max(extentR, lastInk);
            if (extentR - extentL > maxWidth) {
                n = 0;
                extentL = firstInk, extentR = lastInk;
                blobTop = y;
                blobCut = true;
            }
            n = r >= maxHeight ? 0 : n + 1;
            if (phase == 0) {
                contact = false;
            }
            ++r;
            phase = 2;
            prevL = firstInk, prevR = lastInk;
            continue;
        }
        if (phase == 3 && narrow) {
            cutL = firstInk, cutR = lastInk;
        }
        if (y < (y0 + y1) / 2) {
            *left = x1, *right = x0;
            *top = y1, *bottom = y0;
            blobs = 0;
            contact = true;
            spaceBelow = false;
            phase = 1;
        }
        if (!narrow) {
            if (phase == 2) {
                resetBlob();
            }
            phase = 3;
        }
        if (!leftClear && !rightClear && n >= U) {
            found(y);
        }
        resetBlob();
    }
    return blobs > 0 && spaceAbove && spaceBelow && !contact &&
           FillsItsRows(page, *left, *right, *top, *bottom);
}

namespace {

// The letters dynamics are spelled with (mf, sfz, pp, rfz).
constexpr std::u16string_view kDynamicLetters = u"fmnprsz";

// Whether a word of the words, as a text item or a text line, passes the test.
template <typename Test>
bool AnyWord(const AppendageWords& words, Test test) {
    for (int32_t i = 0; words.texts != nullptr && i < std::clamp(words.textCount, 0, kMaxTextItems); ++i) {
        if (test(words.texts[i], kTextItemUnits)) {
            return true;
        }
    }
    for (int32_t i = 0; words.lines != nullptr && i < std::clamp(words.lineCount, 0, kMaxTextLines); ++i) {
        if (test(words.lines[i], kTextLineUnits)) {
            return true;
        }
    }
    return false;
}

// A word of two or more characters with a letter among them (a quotation mark or a dash is none: a dot
// with the accent beside it reads as "‘>"), not spelled with the letters of dynamics alone (mf, sfz: none
// has a dot), at least half a stave space tall (a lone hyphen or a mark read as a character is no word),
// clear of the stave's lines and holding no live head whole, nor most of a live head's accidental (music the
// text reading took for letters), that holds the middle of the dot's box in the upper half of its letters,
// where the dots of i and j stand.
struct WordTest {
    int32_t x, y, staveTop, staveBottom;
    double gap;
    const NoteRecord* notes;
    int32_t noteCount;

    template <typename Text>
    bool Holds(const Text& t, int32_t units) const {
        // A letter's dot stands above the middle of the letters; lower down it is a full stop.
        const int32_t base = t.baseline > t.top && t.baseline <= t.bottom ? t.baseline : t.bottom;
        if (t.kind == 255 || t.bottom - t.top < gap / 2 || x < t.left || x > t.right || y < t.top ||
            2 * y >= t.top + base || (t.top <= staveBottom && t.bottom >= staveTop)) {
            return false;
        }
        int32_t length = 0;
        bool letter = false;
        bool dynamic = true;
        for (; length < units && t.text[length] != 0; ++length) {
            const char16_t c = t.text[length];
            letter = letter || Char_IsAlpha(c);
            dynamic = dynamic && kDynamicLetters.find(c) != std::u16string_view::npos;
        }
        if (length < 2 || !letter || dynamic) {
            return false;
        }
        for (int32_t i = 0; notes != nullptr && i < std::clamp(noteCount, 0, kMaxNotes); ++i) {
            const NoteRecord& n = notes[i];
            if (!Live(n)) {
                continue;
            }
            if (t.left <= n.left && n.right <= t.right && t.top <= n.top && n.bottom <= t.bottom) {
                return false;
            }
            for (int32_t k = 0; k < std::clamp<int32_t>(n.markCount, 0, kMaxMarks); ++k) {
                if (SignTakenForLetters(t, n, n.marks[k])) {
                    return false;
                }
            }
        }
        return true;
    }
    // An accidental found on its own ink (a flat read as a b) whose columns lie mostly in the word and whose
    // middle row lies within its rows.
    template <typename Text>
    static bool SignTakenForLetters(const Text& t, const NoteRecord& n, const NoteMark& m) {
        if (!IsAccidentalMark(m.code) || Mark_OnItsHead(n, m) || m.right <= m.left) {
            return false;
        }
        const int32_t shared = std::min<int32_t>(t.right, m.right) - std::max<int32_t>(t.left, m.left);
        const int32_t middle = (m.top + m.bottom) / 2;
        return 2 * shared >= m.right - m.left && t.top <= middle && middle <= t.bottom;
    }
};

}  // namespace

bool DotInWord(const AppendageWords& words, int32_t left, int32_t right, int32_t top, int32_t bottom,
               int32_t staveTop, int32_t staveBottom, double gap, const NoteRecord* notes,
               int32_t noteCount) {
    const WordTest test{
        left + (right - left) / 2, top + (bottom - top) / 2, staveTop, staveBottom, gap, notes, noteCount};
    return AnyWord(words, [&](const auto& t, int32_t units) { return test.Holds(t, units); });
}

namespace {

template <typename Text>
bool IsDynamicWordAt(const Text& t, int32_t units, int32_t x, int32_t y, double gap) {
    if (t.kind == 255 || t.bottom - t.top < gap / 2 || x < t.left || x > t.right || y < t.top ||
        y > t.bottom) {
        return false;
    }
    int32_t length = 0;
    for (; length < units && t.text[length] != 0; ++length) {
        if (kDynamicLetters.find(t.text[length]) == std::u16string_view::npos) {
            return false;
        }
    }
    return length >= 2;
}

}  // namespace

bool AccidentalInDynamic(const AppendageWords& words, int32_t left, int32_t right, int32_t top,
                         int32_t bottom, double gap) {
    const int32_t x = left + (right - left) / 2;
    const int32_t y = top + (bottom - top) / 2;
    return AnyWord(words, [&](const auto& t, int32_t units) { return IsDynamicWordAt(t, units, x, y, gap); });
}

bool AppendageTaken(int32_t x0, int32_t x1, int32_t y0, int32_t y1, const NoteRecord* notes,
                    const int32_t* count, const SymbolRecord* symbols, const int32_t* symbolCount,
                    int32_t staveInGroup, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                    int32_t position) {
    auto meets = [&](int32_t l, int32_t r, int32_t t, int32_t b) {
        return l <= x1 && x0 <= r && t <= y1 && y0 <= b;
    };
    for (int32_t i = 0; i < std::clamp(*symbolCount, 0, kMaxSymbols); ++i) {
        const SymbolRecord& s = symbols[i];
        if (s.staveInGroup != staveInGroup || s.doubt > 0 || (s.kind == 69 && s.contextScore < kCertain)) {
            continue;
        }
        const int32_t t = Stave_YOfQuarterStep(staves, staveCount, stave, s.left, s.topCode);
        const int32_t b = Stave_YOfQuarterStep(staves, staveCount, stave, s.left, s.bottomCode);
        if (meets(s.left, s.right, t, b)) {
            return true;
        }
    }
    const int32_t gr = Stave_GapRounded(staves, staveCount, stave);
    for (int32_t i = 0; i < Count(count); ++i) {
        const NoteRecord& n = notes[i];
        if (!Live(n) || n.staveInGroup != staveInGroup || UncertainSmall(n) ||
            !(n.value <= 5 || (n.value == 6 && n.position != position))) {
            continue;
        }
        if (meets(n.left, n.right, n.top, n.top + gr)) {
            return true;
        }
        for (int32_t k = 0; k < std::clamp<int32_t>(n.markCount, 0, kMaxMarks); ++k) {
            const NoteMark& m = n.marks[k];
            const bool kind = (m.code >= 128 && m.code <= 134) || (m.code >= 144 && m.code <= 159);
            if (kind && meets(m.left, m.right, m.top, m.bottom)) {
                return true;
            }
        }
    }
    return false;
}

bool RecogniseAppenditures(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                           NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount,
                           int32_t first, const AppendageWords& words) {
    if (RecogScale.HandwrittenPage || page.bits == nullptr || page.width <= 0 || page.height <= 0 ||
        staves == nullptr || notes == nullptr || noteCount == nullptr || symbols == nullptr ||
        symbolCount == nullptr || first < 0) {
        return true;
    }
    const TemplateBlock* block = TemplateStore_Block(8, 8);
    static const TemplateBlock empty{};
    NoteSearch s{page,
                 staves,
                 staveCount,
                 0,
                 notes,
                 noteCount,
                 symbols,
                 symbolCount,
                 first,
                 0,
                 1,
                 1,
                 1,
                 1,
                 1.0,
                 0.5,
                 block != nullptr && block->records != nullptr ? block : &empty,
                 &words};
    for (int32_t i = 0; i < Count(noteCount); ++i) {
        if (PollUserCancel(1) == 0) {
            return false;
        }
        NoteRecord& n = notes[i];
        if (!Live(n) || !StaveOf(n, staves, staveCount, first, &s.stave)) {
            continue;
        }
        s.i = i;
        SetNoteScale(s, n);
        if (s.t < 1 || n.markCount > kMarksBeforeFull) {
            continue;
        }
        const Accidental a = FindAccidental(s);
        if (a.code == 0 || n.markCount > kMarksBeforeFull) {
            continue;
        }
        // A dynamic set between the staves by a head on a ledger line lies in its search, and a letter of it
        // (the f of mf) can match a flat.
        if (AccidentalInDynamic(words, a.x, a.right, a.y - s.t, a.y + AccidentalDepth(a.code, s.t), s.g)) {
            continue;
        }
        NoteMark& m = n.marks[std::max<int16_t>(n.markCount, 0)];
        m = NoteMark{};
        m.left = static_cast<int16_t>(a.x);
        m.right = static_cast<int16_t>(a.right);
        m.top = static_cast<int16_t>(a.y - s.t);
        m.bottom = static_cast<int16_t>(a.y + AccidentalDepth(a.code, s.t));
        m.code = static_cast<int16_t>(a.code);
        m.doubt = static_cast<int16_t>(94 - a.score);
        m.staveInGroup = n.staveInGroup;
        m.reference = 0;
        m.confidence = static_cast<int16_t>(a.entry != nullptr ? a.entry[5] & 0x0E : 0);
        n.markCount = static_cast<int16_t>(std::max<int16_t>(n.markCount, 0) + 1);
    }
    DropFarAccidentals(notes, noteCount);
    SplitCompoundAccidentals(notes, noteCount);
    MergeSharedAppendages(notes, noteCount);
    DropPartnersAccidentals(notes, noteCount);
    RemoveRestsOnAppendages(symbols, symbolCount, notes, noteCount);
    RemoveStemsInMarks(notes, noteCount, staves, staveCount, first);
    RemoveAppendagesUnderSymbols(symbols, symbolCount, notes, noteCount);

    for (int32_t i = 0; i < Count(noteCount); ++i) {
        if (PollUserCancel(1) == 0) {
            return false;
        }
        NoteRecord& n = notes[i];
        if (!Live(n) || !StaveOf(n, staves, staveCount, first, &s.stave)) {
            continue;
        }
        s.i = i;
        SetNoteScale(s, n);
        if (s.gr < 1) {
            continue;
        }
        FindDots(s);
    }
    SettleDotsOfSharedHeads(notes, noteCount, symbols, symbolCount);
    for (int32_t i = 0; i < Count(symbolCount); ++i) {
        SymbolRecord& r = symbols[i];
        s.stave = first + r.staveInGroup;
        if (r.kind < kSymbolRestBase || r.kind > kSymbolRestBase + 5 || r.value != 0 || r.doubt > 5 ||
            r.contextScore >= 100 || r.staveInGroup < 0 || s.stave >= staveCount ||
            staves[s.stave].kind != kStaveOrdinary) {
            continue;
        }
        SetStaffScale(staves, s.stave);
        s.U = std::max(ScaleUnit(), 1);
        s.V = std::max(HalfScaleUnit(), 1);
        s.gr = Stave_GapRounded(staves, staveCount, s.stave);
        if (s.gr > 1) {
            FindRestDot(s, r);
        }
    }
    RemoveRestsOnAppendages(symbols, symbolCount, notes, noteCount);
    RemoveNotesOnAppendages(notes, noteCount);
    AverageDotCount(notes, noteCount, staves, staveCount, first);
    Recog_PostProgress(-1);
    return true;
}

bool Appendages_GroupStage(StaveGroupContext* group) {
    if (group == nullptr || group->arrays == nullptr || group->staveCount == nullptr) {
        return true;
    }
    const BitPage page{group->copy, (group->width + 31) / 32 - 1, group->width, group->height};
    PageArrays& a = *group->arrays;
    const AppendageWords words{a.texts, a.texts != nullptr ? a.textCount : 0, a.textLines,
                               a.textLines != nullptr ? a.textLineCount : 0};
    return RecogniseAppenditures(page, group->staves, *group->staveCount, a.notes, &a.noteCount, a.symbols,
                                 &a.symbolCount, group->first, words);
}

bool Appendages_AverageDotsStage(StaveGroupContext* group) {
    if (group == nullptr || group->arrays == nullptr || group->staveCount == nullptr) {
        return true;
    }
    PageArrays& a = *group->arrays;
    if (a.notes != nullptr) {
        AverageDotCount(a.notes, &a.noteCount, group->staves, *group->staveCount, group->first);
    }
    return true;
}
