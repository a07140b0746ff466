// The notehead search walks the stave column by column, every V pixels, once per scan position inside the
// stave and once up and down the ledger lines beyond it. The first sweep only measures how wide the heads
// of this stave are; the second keeps its findings, cross heads and breves among them (on ordinary
// staves); a third looks for small heads where the engine saw small notes.
#include "stages/heads/notehead_search.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

#include "assembly/note_makers.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/stem_candidates.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/user_cancel.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"
#include "stages/heads/breve_heads.h"
#include "stages/heads/cross_heads.h"
#include "stages/heads/fa_heads.h"
#include "stages/heads/outline_heads.h"
#include "stages/heads/slash_heads.h"

NoteheadHooks NoteheadStages{MeasureStemCandidates};

namespace {

constexpr int32_t kConfidenceKept = 89;  // a slot above this becomes a note
constexpr int32_t kStageSupport = 6;
constexpr int32_t kFullStop = 4095;
constexpr int32_t kLedgerLevels = 5;
constexpr int32_t kWidthSampleConfidence = 97;  // a head of the first sweep above this is a width sample
constexpr int32_t kSamplesLosingTheWidest = 3;  // a spread width cluster this large loses its widest

enum class ScanEnd { Done, Cancelled, Full };

struct Search {
    const NoteheadPage& page;
    const StaveRecord* staves;
    int32_t staveCount;
    int32_t stave;
    NoteRecord* notes;
    int32_t* count;
    int32_t staveInGroup;
    int32_t entry;  // the engine's notes of the stave lie from entry to first
    int32_t first;
    NoteheadScratch* scratch;
    float G;
    int32_t W, U, V, t, n;
    bool small = false;
    NoteheadSlot slots[kNoteheadSlots];
    ScanEnd end = ScanEnd::Done;
    bool measuring = false;  // the first sweep, which measures the filled heads alone

    const StaveRecord& Record() const { return staves[stave]; }
    int32_t TopLineY(int32_t x) const { return Record().topY + Stave_TopYAt(staves, stave, x); }
    int32_t BottomLineY(int32_t x) const {
        return Record().topY + Stave_LineYRounded(staves, stave, std::max<int32_t>(Record().lines - 1, 0), x);
    }
    int32_t Step(int32_t x, int32_t s) const { return Stave_YOfStep(staves, staveCount, stave, x, s); }

    void ClearSlots() {
        for (NoteheadSlot& s : slots) {
            s.confidence = 0;
            s.style = 0;
        }
    }
    bool Evaluate(int32_t x, int32_t y0, int32_t y1, int32_t p) {
        NoteheadBand band;
        band.x = x;
        band.y0 = y0;
        band.y1 = y1;
        band.W = W;
        band.t = t;
        band.p = p;
        band.V = V;
        band.small = small;
        band.special = Record().kind == kStaveFewLines;
        band.topLine = TopLineY(x);
        band.bottomLine = BottomLineY(x);
        const bool found = EvaluateNoteheadCandidate(page, band, slots, scratch, staves, staveCount, stave);
        if (measuring || Record().kind != kStaveOrdinary)
            return found;
        const bool line = Stave_PositionOnLine(p, Record());
        const bool plainCross =
            EvaluateCrossHead(page, band, line, NoteheadState.NoteheadWidth, &slots[kSlotCross]);
        const bool circledCross = EvaluateCircledCrossHead(page, band, line, &slots[kSlotCross]);
        const bool cross = plainCross || circledCross;
        const bool breve = EvaluateBreveHead(page, band, line, &slots[kSlotBreve]);
        const bool slash = EvaluateSlashHead(page, band, line, slots);
        const bool fa = EvaluateFaHead(page, band, line, slots);
        const bool outline = EvaluateOutlineHead(page, band, line, slots);
        return cross || breve || slash || fa || outline || found;
    }
    int32_t Best() const {
        int32_t best = 0;
        for (const NoteheadSlot& s : slots) {
            best = std::max(best, s.confidence);
        }
        return best;
    }
    bool Polled() {
        if (PollUserCancel(1) == 0) {
            end = ScanEnd::Cancelled;
            return false;
        }
        return true;
    }

    // Turns every slot above 89 % into a record; answers the smallest right x of those made (INT_MAX when
    // none). Sets end to Full when the array stays full after compaction.
    int32_t CreateNotes(int32_t p, int32_t* startColumn) {
        int32_t smallestRight = INT_MAX;
        for (int s = 0; s < kNoteheadSlots && end == ScanEnd::Done; ++s) {
            const NoteheadSlot& slot = slots[s];
            if (slot.confidence <= kConfidenceKept)
                continue;
            if (*count >= kMaxNotes) {
                end = ScanEnd::Full;
                break;
            }
            NoteRecord& r = notes[*count];
            r = NoteRecord{};
            r.confidence = static_cast<int16_t>(slot.confidence);
            r.left = static_cast<int16_t>(slot.left);
            r.right = slot.right;
            r.top = static_cast<int16_t>(slot.top);
            r.bottom = static_cast<int16_t>(slot.bottom);
            r.position = static_cast<int16_t>(n + 25 - p);
            r.value = s <= 3 ? 5 + s : s >= kSlotSlash ? 5 + s - kSlotSlash : 5;
            r.staveInGroup = static_cast<int16_t>(staveInGroup);
            r.support = kStageSupport;
            r.topLineY = static_cast<int16_t>(Stave_TopYAt(staves, stave, slot.left) + Record().topY);
            r.space = static_cast<int16_t>(W);
            r.origin = 1;
            r.small = slot.small;
            r.unbeamed = slot.small;
            r.headStyle = s == kSlotCross ? 1 : s >= kSlotSlash ? kHeadSlash : slot.style;
            ++*count;
            smallestRight = std::min<int32_t>(smallestRight, slot.right);
            if (startColumn != nullptr)
                *startColumn = std::max(*startColumn, slot.left - static_cast<int32_t>(0.5f * G));
            if (*count >= kFullStop && !NotesCompactDuplicates(staves, notes, count, first))
                end = ScanEnd::Full;
        }
        return smallestRight;
    }
};

// Pass 1 visits only the places of the engine's small notes: the next one at or right of x.
bool NextSmallNoteColumn(const NoteRecord* notes, int32_t entry, int32_t first, int32_t U, int32_t* x) {
    int32_t best = INT_MAX;
    for (int32_t i = entry; i < first; ++i) {
        const NoteRecord& r = notes[i];
        if (r.small != 0 && r.doubt <= kDoubtValid && r.support == kCertain && r.left + U > *x)
            best = std::min(best, r.left - U);
    }
    if (best == INT_MAX)
        return false;
    *x = std::max(*x, best);
    return true;
}

// A walk over the stave's columns: polls for cancel before each and, in the small-note pass, jumps to the
// engine's small notes. False when the walk is over.
bool NextColumn(Search* s, int32_t* x) {
    if (s->end != ScanEnd::Done || !s->Polled())
        return false;
    if (s->small && !NextSmallNoteColumn(s->notes, s->entry, s->first, s->U, x))
        return false;
    return *x < s->Record().rightX - s->W;
}

// Ink of the column x within the band, sampled every U rows, less the line thickness: under a tenth of
// the band's height is no head.
bool ColumnHasInk(const Search& s, int32_t x, int32_t y0, int32_t y1) {
    int32_t ink = 0;
    for (int32_t y = y0; y <= y1; y += s.U) {
        ink += s.page.Ink(x, y);
    }
    return (ink * s.U - s.t) * 10 >= (y1 - y0);
}

struct LineFound {
    bool found = false;
    int32_t centre = 0;
    int32_t thickness = 0;
};

// The line rows within U of row r: over [x, x + 2G] or, when none qualifies so, over [x, x + 1.5G].
LineFound FindLine(const Search& s, int32_t x, int32_t r) {
    for (float reach : {2.0f * s.G, 1.5f * s.G}) {
        int32_t firstRow = INT_MAX, lastRow = INT_MIN;
        for (int32_t row = r - s.U; row <= r + s.U; row += s.V) {
            int32_t ink = 0, samples = 0;
            for (int32_t cx = x; cx <= x + static_cast<int32_t>(reach); cx += s.V) {
                ink += s.page.Ink(cx, row);
                ++samples;
            }
            if (samples > 0 && ink * 100 > 90 * samples) {
                firstRow = std::min(firstRow, row);
                lastRow = std::max(lastRow, row);
            }
        }
        if (firstRow != INT_MAX)
            return {true, (firstRow + lastRow) / 2, lastRow - firstRow};
    }
    return {};
}

// The longest ink run rightwards from x in one row, gaps of up to U white pixels bridged.
int32_t RunFrom(const Search& s, int32_t x, int32_t row) {
    int32_t lastInk = x - 1;
    for (int32_t cx = x; cx < s.page.width && cx - lastInk <= s.U; ++cx) {
        if (s.page.Ink(cx, row))
            lastInk = cx;
    }
    return lastInk - x + 1;
}

// One ledger scan (up: above the stave; down: below it) at column x; answers where the walk goes on.
int32_t LedgerColumn(Search* s, int32_t x, bool up) {
    const int32_t dir = up ? -1 : 1;
    const int32_t half = static_cast<int32_t>(0.5f * s->G);
    const int32_t startRow = up ? s->TopLineY(x) - s->U - s->W : s->BottomLineY(x) + s->W + s->U;
    const int32_t margin = 3 * s->U / 2;
    if (up ? startRow < margin : startRow >= s->page.height - margin)
        return x + s->V;
    // How far the walk may go: to 1.5 gaps short of the neighbouring stave.
    int32_t limit = up ? INT_MIN : INT_MAX;
    if (up && s->stave > 0) {
        const StaveRecord& above = s->staves[s->stave - 1];
        limit = std::max({above.topY, above.middleY, above.rightY}) + (above.bottomY - above.topY) +
                static_cast<int32_t>(1.5f * s->G);
    } else if (!up && s->stave + 1 < s->staveCount) {
        const StaveRecord& below = s->staves[s->stave + 1];
        limit = std::min({below.topY, below.middleY, below.rightY}) - static_cast<int32_t>(1.5f * s->G);
    }
    int32_t k = x;
    bool created = false;
    bool ledgerAtColumn = false;
    int32_t smallestRight = INT_MAX;
    int32_t searchRow = startRow;
    for (int32_t level = 0; level < kLedgerLevels && s->end == ScanEnd::Done; ++level) {
        const int32_t L = up ? 8 - 2 * level : 20 + 2 * level;
        // The ink nearest the search row, walking outwards through white.
        const int32_t from = searchRow - dir * margin;
        int32_t bestRun = 0, r = from;
        for (int32_t step = 0, row = from; step <= 3 * s->U; ++step, row += dir) {
            if (row < 2 || row >= s->page.height - 2)
                break;
            const int32_t run = RunFrom(*s, x, row);
            if (run > bestRun) {
                bestRun = run;
                r = row;
            }
            if (s->page.Ink(x, row))
                break;
        }
        if (bestRun < static_cast<int32_t>(1.25f * s->G) || (up ? r < limit : r > limit))
            break;
        ledgerAtColumn = true;
        // The ledger and the line beyond it (the next ledger or where it would be).
        const LineFound ledger = FindLine(*s, x, r);
        const LineFound beyond = FindLine(*s, x, r + dir * s->W);
        LineFound led = ledger;
        LineFound far = beyond;
        int32_t spacingRow = INT_MIN;
        if (!led.found) {
            led.centre = far.found ? far.centre - dir * s->W : r;
            led.thickness = s->t;
        }
        if (!far.found) {
            far.centre = led.centre + dir * s->W;
            // The spacing row: where the ink starts to grow again beyond the ledger.
            const int32_t a = r + dir * s->W - dir * static_cast<int32_t>(0.25f * s->G);
            const int32_t b = r + dir * s->W + dir * static_cast<int32_t>(s->G / 3);
            int32_t least = INT_MAX;
            int32_t last = a;
            for (int32_t row = a; up ? row >= b : row <= b; row += dir) {
                last = row;
                int32_t ink = 0;
                for (int32_t cx = x; cx <= x + static_cast<int32_t>(1.5f * s->G); cx += s->V) {
                    ink += s->page.Ink(cx, row);
                }
                if (least != INT_MAX && ink > least + s->V) {
                    spacingRow = row;
                    break;
                }
                least = std::min(least, ink);
            }
            if (spacingRow == INT_MIN)
                spacingRow = last + dir;
        }
        // Band on the ledger, then the space beyond it.
        int32_t y0, y1;
        if (up) {
            y0 = far.centre + half + (beyond.found ? led.thickness / 2 : 0);
            y1 = led.centre + half + (ledger.found ? led.thickness / 2 : 0);
        } else {
            y0 = led.centre - half - (ledger.found ? led.thickness / 2 : 0);
            y1 = far.centre - half - (beyond.found ? led.thickness / 2 : 0);
        }
        bool levelCreated = false;
        for (int band = 0; band < 2 && s->end == ScanEnd::Done; ++band) {
            int32_t b0 = y0, b1 = y1;
            if (band == 1) {
                const int32_t shift = half + led.thickness / 2;
                b0 += dir * shift;
                b1 += dir * shift;
                if (up ? b0 <= 0 : b1 >= s->page.height - 1)
                    break;
            }
            const int32_t p = band == 0 ? L : L + dir;
            s->ClearSlots();
            for (int32_t xc = std::max(1, created ? k : k - s->V); xc <= k + s->G; xc += s->V) {
                if (!ColumnHasInk(*s, xc, b0, b1))
                    continue;
                s->Evaluate(xc, b0, b1, p);
            }
            const int32_t right = s->CreateNotes(p, &k);
            if (right != INT_MAX) {
                created = levelCreated = true;
                smallestRight = std::min(smallestRight, right);
            }
        }
        int32_t spacing = s->W;
        if (levelCreated && !beyond.found && spacingRow != INT_MIN) {
            const int32_t d = std::abs(led.centre - spacingRow);
            spacing = d < s->G ? s->W : d;
        }
        searchRow = led.centre + dir * spacing;
        if (up ? searchRow < margin : searchRow >= s->page.height - margin)
            break;
    }
    if (ledgerAtColumn)
        return std::min(x + half, smallestRight);
    return x + s->V;
}

void LedgerScan(Search* s, bool up) {
    for (int32_t x = s->Record().leftX + s->W; NextColumn(s, &x);) {
        const int32_t next = LedgerColumn(s, x, up);
        x = std::max(next, x + 1);
    }
}

void StaveScan(Search* s) {
    int32_t firstP = 0, lastP = 0;
    Noteheads_ScanRange(s->n, &firstP, &lastP);
    const int32_t half = static_cast<int32_t>(0.5f * s->G);
    const int32_t ceilEvenT = s->t + (s->t & 1);
    for (int32_t p = firstP; p <= lastP && s->end == ScanEnd::Done; ++p) {
        const bool line = Stave_PositionOnLine(p, s->Record());
        for (int32_t x = s->Record().leftX + s->W; NextColumn(s, &x);) {
            int32_t y0 = s->Step(x, p | 1);
            int32_t y1 = s->Step(x, (p | 1) + 2);
            if (y0 < 0 || y1 >= s->page.height)
                break;
            // The longest white stretch of the column between the two lines.
            int32_t longest = 0, run = 0;
            for (int32_t y = y0; y <= y1; y += s->U) {
                run = s->page.Ink(x, y) ? 0 : run + 1;
                longest = std::max(longest, run);
            }
            const bool outer = p == 8 || p == 9 || p == 18 || p == 19;
            const int32_t room = outer ? (y1 - y0) - 3 * s->t / 2 : (y1 - y0) - ceilEvenT / 2 - s->t;
            if (longest * s->U >= room) {
                x += s->V;
                continue;
            }
            if ((p & 1) == 0) {
                y0 = s->Step(x, p);
                y1 = s->Step(x, p + 2);
            }
            s->ClearSlots();
            if (!s->Evaluate(x, y0, y1, p)) {
                x += s->V;
                continue;
            }
            const int32_t B = s->Best();
            const int32_t o = line ? 2 * s->V : 0;
            if (B < 100 && (s->V - o) < 0.5f * s->G) {
                for (int32_t shift = s->V - o; shift < 0.5f * s->G; shift += s->V) {
                    if (shift < 0 || x + shift >= s->page.width)
                        continue;
                    s->Evaluate(x + shift, y0, y1, p);
                }
            }
            s->CreateNotes(p, nullptr);
            const int32_t from = x;
            if (B >= 100)
                x += half;
            else if (line)
                x += s->V;
            if (s->slots[kSlotBlack].confidence >= 100)
                x = s->slots[kSlotBlack].right - s->V;
            x = std::max(x + s->V, from + 1);
        }
    }
}

// The sure filled heads and minims of the first sweep are the samples of the stave's head width.
bool IsWidthSample(const NoteRecord& r) {
    return r.confidence > kWidthSampleConfidence && (r.value == 5 || r.value == 6);
}

// How many samples of the cluster about `anchor` stand more than the tolerance wider than its narrowest.
int32_t SamplesPastTheNarrowest(const NoteRecord* notes, int32_t first, int32_t count, int32_t anchor,
                                int32_t narrowest, int32_t tolerance) {
    int32_t past = 0;
    for (int32_t k = first; k < count; ++k) {
        const int32_t width = notes[k].right - notes[k].left;
        if (IsWidthSample(notes[k]) && std::abs(width - anchor) <= tolerance && width - narrowest > tolerance)
            ++past;
    }
    return past;
}

void RunScans(Search* s) {
    LedgerScan(s, true);
    if (s->end == ScanEnd::Done)
        LedgerScan(s, false);
    if (s->end == ScanEnd::Done)
        StaveScan(s);
}

}  // namespace

void Noteheads_ScanRange(int32_t lines, int32_t* firstP, int32_t* lastP) {
    switch (lines) {
        case 1:
            *firstP = 4, *lastP = 16;
            break;
        case 2:
            *firstP = 6, *lastP = 18;
            break;
        case 3:
            *firstP = 8, *lastP = 20;
            break;
        case 5:
            *firstP = 9, *lastP = 19;
            break;
        default:
            *firstP = 0, *lastP = 0;
            break;
    }
}

int32_t Noteheads_MeasureWidth(const NoteRecord* notes, int32_t first, int32_t count, float G, int32_t V) {
    const int32_t tolerance = static_cast<int32_t>(G / 5);
    int32_t bestCount = 0, bestSum = 0, bestAnchor = 0, bestWidest = 0, bestNarrowest = 0;
    for (int32_t k = first; k < count; ++k) {
        const NoteRecord& a = notes[k];
        if (!IsWidthSample(a))
            continue;
        int32_t c = 0, sum = 0, widest = 0, narrowest = INT_MAX;
        for (int32_t j = first; j < count; ++j) {
            const NoteRecord& b = notes[j];
            if (!IsWidthSample(b))
                continue;
            if (std::abs((b.right - b.left) - (a.right - a.left)) <= tolerance) {
                ++c;
                sum += b.right - b.left;
                widest = std::max(widest, b.right - b.left);
                narrowest = std::min(narrowest, b.right - b.left);
            }
        }
        if (c > bestCount) {
            bestCount = c;
            bestSum = sum;
            bestAnchor = a.right - a.left;
            bestWidest = widest;
            bestNarrowest = narrowest;
        }
    }
    // The first sweep finds only what the engine left, a few shapes, and a cluster of them spreading wider
    // than the tolerance most often holds two shapes run together at its wide end (the bowls of a double
    // flat, a head touching a neighbour's): one such pulls the mean a pixel wide, and the wider head takes
    // the next accidental's bowl for a minim. Such a cluster of three or more is measured without its
    // widest sample; but only when that one stands past the tolerance from the narrowest. Where several
    // do, the cluster spans two kinds of shape (an accidental's bowls at its narrow end, heads at its wide)
    // and its widest is no stray: without it the heads come out narrow and an accidental's box, reaching
    // to the head, takes the head's left side.
    if (bestCount >= kSamplesLosingTheWidest &&
        SamplesPastTheNarrowest(notes, first, count, bestAnchor, bestNarrowest, tolerance) == 1) {
        bestSum -= bestWidest;
        --bestCount;
    }
    const int32_t m = bestCount > 0 ? bestSum / bestCount : 0;
    if (m == 0)
        return static_cast<int32_t>(G);
    return static_cast<int32_t>(std::max(
        0.8f * G, static_cast<float>(V + static_cast<int32_t>(std::min(1.25f * G, static_cast<float>(m))))));
}

bool RecogniseNoteheads(const NoteheadPage& page, const StaveRecord* staves, const int32_t* staveCount,
                        int32_t stave, NoteRecord* notes, int32_t* noteCount, int32_t staveInGroup,
                        int32_t groupFirst) {
    if (staves == nullptr || staveCount == nullptr || notes == nullptr || noteCount == nullptr || stave < 0 ||
        stave >= *staveCount) {
        return true;
    }
    const StaveRecord& record = staves[stave];
    if (record.kind != kStaveOrdinary && record.kind != kStaveFewLines)
        return true;
    const int32_t staveInSystem = Stave_IndexInSystem(staves, *staveCount, stave);
    if (RecogState.useParser) {
        SetStaffScale(staves, stave);
        return NoteHeadsFromParser(staves, groupFirst, staveInSystem, *staveCount, notes, noteCount,
                                   staveInGroup, stave);
    }
    const int32_t entry = *noteCount;
    SetStaffScale(staves, stave);
    const float G = static_cast<float>(Stave_Gap(staves, *staveCount, stave));
    const bool fromEngine =
        StaveItemsFromEngine(staves, staveInSystem, *staveCount, notes, noteCount, staveInGroup, stave);
    const int32_t imageWords = page.rowBytes / 4 - 1;
    if (NoteheadStages.measureNoteStems != nullptr && *noteCount > entry) {
        NoteheadStages.measureNoteStems(page.bits, imageWords, notes, noteCount, groupFirst, staves,
                                        *staveCount, stave, entry, G / 2);
    }
    if (record.kind == kStaveFewLines)
        return fromEngine;
    const int32_t first = *noteCount;

    NoteheadState.G = G;
    NoteheadState.W = static_cast<int32_t>(G);
    NoteheadState.U = std::max(ScaleUnit(), 1);
    NoteheadState.V = std::max(HalfScaleUnit(), 1);
    NoteheadState.t = record.valueB;
    // Without its work room the search finds nothing on this stave; the page goes on.
    std::unique_ptr<NoteheadScratch> scratch(new (std::nothrow) NoteheadScratch);
    ScanEnd end = ScanEnd::Done;
    if (scratch != nullptr && page.bits != nullptr && G >= 1) {
        Search s{page,
                 staves,
                 *staveCount,
                 stave,
                 notes,
                 noteCount,
                 staveInGroup,
                 entry,
                 first,
                 scratch.get(),
                 G,
                 NoteheadState.W,
                 NoteheadState.U,
                 NoteheadState.V,
                 NoteheadState.t,
                 record.lines,
                 false,
                 {},
                 ScanEnd::Done};
        // Sweep 0 measures the heads' width; its records go.
        NoteheadState.NoteheadWidth = static_cast<int32_t>(0.8f * G);
        s.measuring = true;
        RunScans(&s);
        s.measuring = false;
        if (s.end == ScanEnd::Done) {
            NoteheadState.NoteheadWidth = Noteheads_MeasureWidth(notes, first, *noteCount, G, s.V);
            *noteCount = first;
            RunScans(&s);
        }
        if (s.end == ScanEnd::Done && ReadingSettings.readSmallNotes != 0 && record.kind == kStaveOrdinary) {
            s.small = true;
            RunScans(&s);
        }
        end = s.end;
    }
    if (end == ScanEnd::Done) {
        // The ledger walk moves on only half a gap after a find, so successive columns find a head beyond
        // the stave again; the duplicate passes of the clean-up look only inside the stave.
        Breves_TakeTheirHeads(notes, entry, first, noteCount);
        Slashes_TakeTheirHeads(notes, entry, first, noteCount);
        Fa_TakeTheirHeads(notes, entry, first, noteCount);
        Outlines_YieldToHeads(notes, entry, first, noteCount);
        NotesCompactDuplicates(staves, notes, noteCount, first);
        FilterNoteheadConfidence(notes, first, noteCount, 86, 90);
        ClearNoteVoices(notes, first, noteCount);
    }
    CleanUpNewNoteheads(page.bits, imageWords, notes, noteCount, staves, staveCount, stave, groupFirst, G / 2,
                        entry, first, NoteheadStages.measureNoteStems);
    if (NoteheadStages.measureNoteStems != nullptr)
        CrossHeads_MeasureStems(page.bits, imageWords, notes, noteCount, groupFirst, staves, *staveCount,
                                G / 2, first);
    scratch.reset();
    Recog_PostProgress(-1);
    return end != ScanEnd::Cancelled;
}

bool Noteheads_StaveStage(const uint8_t* pixels, int32_t width, int32_t height, StaveRecord* staves,
                          int32_t count, int32_t stave, PageArrays* arrays, int32_t inGroup, int32_t first) {
    if (arrays == nullptr || arrays->notes == nullptr || pixels == nullptr || width <= 0 || height <= 0)
        return true;
    const NoteheadPage page{pixels, 4 * ((width + 31) / 32), width, height};
    const int32_t staveCount = count;
    return RecogniseNoteheads(page, staves, &staveCount, stave, arrays->notes, &arrays->noteCount, inGroup,
                              first);
}
