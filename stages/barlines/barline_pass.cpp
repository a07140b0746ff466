// The steps run in a fixed order because each relies on what the earlier ones settled: clefs before the
// keys that follow them, keys and times before the bar lines are lined up, and the bar lines before the
// notes and rests that collide with them are judged. Handwritten pages skip the steps that second-guess
// notes against printed symbols: the parser has already placed them.
#include "stages/barlines/barline_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "foundation/tasks/tasks.h"
#include "handwriting/bar_results.h"
#include "recognition/templates/template_files.h"
#include "score/staves/instruments.h"
#include "shell/reading_settings.h"
#include "stages/appendages/appendage_passes.h"
#include "stages/barlines/barline_pass_context.h"
#include "stages/barlines/column_barlines.h"
#include "stages/barlines/system_lean.h"
#include "stages/keys/key_signatures.h"
#include "stages/symbol_arrays.h"
#include "stages/symbols/c_clef_bars.h"
#include "stages/symbols/clef_octave_marks.h"
#include "stages/writing/chord_writing.h"

namespace barline_pass {

double Group::Gap(int32_t inGroup) const {
    const int32_t s = PageStave(inGroup);
    return s < 0 ? 0.0 : Stave_Gap(staves, staveCount, s);
}

int32_t Group::GapRounded(int32_t inGroup) const {
    const int32_t s = PageStave(inGroup);
    return s < 0 ? 0 : Stave_GapRounded(staves, staveCount, s);
}

bool Group::Append(const SymbolRecord& r) {
    if (*count < 0 || Full()) {
        return false;
    }
    symbols[*count] = r;
    ++*count;
    return true;
}

int32_t Group::Compact(int32_t keep) {
    int32_t kept = 0, out = 0;
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        if (symbols[i].kind == kGoneKind) {
            continue;
        }
        if (i < keep) {
            ++kept;
        }
        if (out != i) {
            symbols[out] = symbols[i];
        }
        ++out;
    }
    *count = out;
    for (int32_t i = Notes() - 1; i >= 0; --i) {
        if (notes[i].doubt == kGoneNote) {
            Notes_RemoveAt(notes, noteCount, i);
        }
    }
    return kept;
}

void Group::Sort() {
    Compact();
    Symbols_SortByStaveAndX(symbols, count);
}

int32_t Group::NoteX(int32_t i, int32_t unit) const {
    if (StaveGroupStages.noteX != nullptr) {
        return StaveGroupStages.noteX(notes, i, unit);
    }
    return ::NoteX(notes, i, unit);
}

SymbolRecord MakeBar(const Group& g, int32_t inGroup, int32_t kind, int32_t left, int32_t right) {
    SymbolRecord r{};
    const StaveRecord* s = g.Stave(inGroup);
    r.kind = static_cast<uint16_t>(kind);
    r.left = static_cast<int16_t>(left);
    r.right = static_cast<int16_t>(right);
    r.topCode = 4;
    r.bottomCode = static_cast<int16_t>(s != nullptr ? 2 * s->lines + 2 : 12);
    r.staveInGroup = static_cast<int16_t>(inGroup);
    r.topLineY = static_cast<int16_t>(s != nullptr ? s->topY : 0);
    r.staveSpace = static_cast<int16_t>(g.Gap(inGroup));
    return r;
}

}  // namespace barline_pass

namespace {

using namespace barline_pass;

bool StartLine(const StaveRecord& s) {
    return s.linkA >= 0 && s.linkB >= 0;
}

bool Tab(const StaveRecord* s) {
    return s != nullptr && s->kind == kStaveTablature;
}
bool Special(const StaveRecord* s) {
    return s != nullptr && s->kind == kStaveFewLines;
}

bool Overlap(int32_t l1, int32_t r1, int32_t l2, int32_t r2) {
    return l1 < r2 && l2 < r1;
}

void RemoveNotesOverlapping(Group& g, int32_t inGroup, int32_t left, int32_t right) {
    for (int32_t i = 0; i < g.Notes(); ++i) {
        const NoteRecord& n = g.notes[i];
        if (Valid(n) && n.staveInGroup == inGroup && Overlap(n.left, n.right, left, right)) {
            g.RemoveNote(i);
        }
    }
}

// 1, 2: the line joining the staves at the start of the system, and bar lines found on it.
void StartLines(Group& g) {
    for (int32_t n = 0; n < g.size; ++n) {
        const StaveRecord& s = *g.Stave(n);
        if (StartLine(s)) {
            SymbolRecord r = MakeBar(g, n, 57, s.linkB, s.linkB);
            r.doubt = 0;
            g.Append(r);
        }
    }
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        const StaveRecord* s = g.Stave(r.staveInGroup);
        if (s != nullptr && r.kind >= 48 && r.kind <= 56 && StartLine(*s) &&
            r.left <= s->linkB + g.Gap(r.staveInGroup) && r.right > (s->linkA + s->linkB) / 2) {
            g.RemoveSymbol(i);
        }
    }
    g.Compact();
}

// The first clef of a stave within 4 gaps of its start, or -1.
int32_t StartClef(const Group& g, int32_t n) {
    const StaveRecord* s = g.Stave(n);
    const double reach = s->leftX + 4 * g.Gap(n);
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (r.staveInGroup == n && IsClef(r.kind) && r.left <= reach) {
            return i;
        }
    }
    return -1;
}

// 2b: a system that leans, as a bent or photographed page straightened as a whole leaves it.
void MeasureLean(Group& g) {
    System_MeasureLean(g.staves, g.staveCount, g.first, std::min(g.size, kGroupStaves), g.symbols, g.Count(),
                       g.lean);
}

// 3: the mean distance of the printed clefs from their staves' left edges.
int32_t ClefOffset(const Group& g) {
    int64_t sum = 0, n = 0;
    for (int32_t s = 0; s < g.size; ++s) {
        if (Special(g.Stave(s))) {
            continue;
        }
        const int32_t i = StartClef(g, s);
        if (i >= 0) {
            sum += g.symbols[i].left - g.Stave(s)->leftX;
            ++n;
        }
    }
    int32_t offset = n > 0 ? static_cast<int32_t>(sum / n) : 0;
    const int32_t gap = static_cast<int32_t>(g.Gap(0));
    const int32_t least = g.handwritten ? gap / 2 : gap;
    return std::max(offset, least);
}

const uint8_t* ImpliedClefEntry() {
    static const uint8_t fallback[8] = {kSymbolImpliedClef, 0, 0, 0, 0, 0, 0, 0};
    const TemplateBlock* block = TemplateStore_Block(8, 8);
    if (block != nullptr && block->records != nullptr) {
        for (int32_t t = 0; t + 8 <= block->count; t += 8) {
            const uint8_t* entry = block->records + size_t(t) * 40;
            if (entry[0] == kSymbolImpliedClef) {
                return entry;
            }
        }
    }
    return fallback;
}

// 4: an implied clef on every stave that shows none.
void ImpliedClefs(Group& g) {
    const StaveRecord& s0 = *g.Stave(0);
    if (g.size == 1 && !g.handwritten && s0.kind != kStaveTablature && s0.lines == 5) {
        return;
    }
    const int32_t offset = ClefOffset(g);
    for (int32_t n = 0; n < g.size; ++n) {
        bool has = false;
        const StaveRecord& s = *g.Stave(n);
        const double gap = g.Gap(n);
        for (int32_t i = 0; i < g.Count() && !has; ++i) {
            const SymbolRecord& r = g.symbols[i];
            has = r.staveInGroup == n && IsClef(r.kind) && r.left <= s.leftX + 4 * gap;
        }
        if (has) {
            continue;
        }
        const int32_t W = static_cast<int32_t>(4 * gap);
        SetStaffScale(g.staves, g.PageStave(n));
        if (!Symbols_AddClassified(g.symbols, g.count, ImpliedClefEntry(), s.leftX + offset, W, 4, n, 90, 95,
                                   90, gap / 2, s.topY + ScaleUnit())) {
            return;
        }
        const int32_t at = *g.count - 1;
        SymbolRecord& c = g.symbols[at];
        c.left = static_cast<int16_t>(s.leftX + offset);
        c.right = static_cast<int16_t>(c.left + 2 * W / 3);
        c.topCode = 4;
        c.bottomCode = static_cast<int16_t>(2 * s.lines + 2);
        if (s.kind == kStaveFewLines) {
            c.kind = 11;
        } else if (s.kind == kStaveTablature) {
            c.kind = s.lines == 4 ? 9 : 10;
        } else {
            c.kind = kSymbolImpliedClef;
            if (!g.handwritten) {
                // A clef whose figure 8 touches it is read by neither the templates nor the engine; the
                // figure tells which clef it is.
                const OctaveClef octave =
                    ClefOctave_ForUnreadClef(g.page, g.staves, g.staveCount, g.PageStave(n), c.left, c.right);
                if (octave.kind != 0) {
                    // Placed as the usual sign: the treble clef from above the stave to below it, the
                    // bass clef from the top line to the fourth.
                    c.kind = octave.kind;
                    c.value = octave.variant;
                    c.topCode = static_cast<int16_t>(octave.kind == 2 ? 0 : 4);
                    c.bottomCode = static_cast<int16_t>(octave.kind == 2 ? 15 : 10);
                } else {
                    // A C clef whose shape the blur spoilt still shows its two bars.
                    const BarsClef bars =
                        CClef_FromBars(g.page, g.staves, g.staveCount, g.PageStave(n), s.leftX,
                                       s.leftX + offset + static_cast<int32_t>(gap));
                    if (bars.kind != 0) {
                        c.kind = bars.kind;
                        c.left = static_cast<int16_t>(bars.left);
                        c.right = static_cast<int16_t>(c.left + 2 * W / 3);
                        c.topCode = bars.topCode;
                        c.bottomCode = bars.bottomCode;
                    }
                }
            }
        }
        if (s.kind != kStaveOrdinary) {
            c.right = static_cast<int16_t>(c.left + W / 2);
        }
        if (g.handwritten) {
            int32_t kind = c.kind;
            ClefFromParserKeys(g.PageStave(n), &kind);
            c.kind = static_cast<uint16_t>(kind);
            continue;
        }
        const SymbolRecord clef = c;
        for (int32_t i = 0; i < g.Count(); ++i) {
            const SymbolRecord& r = g.symbols[i];
            if (i != at && r.staveInGroup == n && !Certain(r) &&
                Overlap(r.left, r.right, clef.left, clef.right)) {
                g.RemoveSymbol(i);
            }
        }
        RemoveNotesOverlapping(g, n, clef.left, clef.right);
        g.Compact();
        FindKeySignatureAfterClef(g.page, g.staves, g.staveCount, g.PageStave(n), n, g.symbols, 0, g.count);
    }
}

// Whether note n's rows lie more than margin pixels above or below the rows of the clef.
bool ClearOfClefRows(const Group& g, const SymbolRecord& clef, const NoteRecord& n, int32_t margin) {
    const int32_t stave = g.PageStave(clef.staveInGroup);
    if (stave < 0) {
        return false;
    }
    const int32_t top = Stave_YOfQuarterStep(g.staves, g.staveCount, stave, clef.left, clef.topCode);
    const int32_t bottom = Stave_YOfQuarterStep(g.staves, g.staveCount, stave, clef.left, clef.bottomCode);
    return n.bottom + margin < top || n.top - margin > bottom;
}

// Whether note n is no stroke of the clef: its rows stay clear of the clef's, a weak head's (confidence 99
// or less) by a third of a stave space.
bool ClearOfTheClef(const Group& g, const SymbolRecord& clef, const NoteRecord& n) {
    return ClearOfClefRows(g, clef, n, n.confidence <= 99 ? g.GapRounded(clef.staveInGroup) / 3 : 0);
}

// 5: the notes under a clef are its own strokes read as heads. A head whose rows stay clear of the clef's
// rows is no part of it: an engraver sets a bar's note above or below the clef change that opens the bar,
// and taking the clef's columns alone would lose that note.
void RemoveNotesUnderClef(Group& g, const SymbolRecord& clef) {
    for (int32_t i = 0; i < g.Notes(); ++i) {
        const NoteRecord& n = g.notes[i];
        if (Valid(n) && n.staveInGroup == clef.staveInGroup &&
            Overlap(n.left, n.right, clef.left, clef.right) && !ClearOfClefRows(g, clef, n, 0)) {
            g.RemoveNote(i);
        }
    }
}

// 5 to 8: notes under clefs, strokes inside symbols, bar lines at the stave start.
void ClefsAndStrokes(Group& g) {
    if (!g.handwritten) {
        for (int32_t i = 0; i < g.Count(); ++i) {
            const SymbolRecord& r = g.symbols[i];
            if (IsAnyClef(r.kind)) {
                RemoveNotesUnderClef(g, r);
            }
        }
    }
    for (int32_t i = 0; i < g.Count(); ++i) {
        SymbolRecord& r = g.symbols[i];
        const int k = r.kind;
        if (k != 4 && k != 5 && k != 6 && k != 11 && k != 42 && k != 43) {
            continue;
        }
        for (int32_t j = 0; j < g.Count(); ++j) {
            const SymbolRecord& b = g.symbols[j];
            if (b.kind == 48 && b.staveInGroup == r.staveInGroup && b.right >= r.left && b.left < r.right) {
                g.RemoveSymbol(j);
                if (r.kind == 42) {
                    r.kind = 43;  // a common-time sign crossed by a stroke is cut time
                }
            }
        }
    }
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        const StaveRecord* s = g.Stave(r.staveInGroup);
        if (s != nullptr && IsBar(r.kind) && r.kind != 50 &&
            r.left < s->leftX + 2 * g.GapRounded(r.staveInGroup)) {
            g.RemoveSymbol(i);
        }
    }
    if (!g.handwritten) {
        for (int32_t i = 0; i < g.Count(); ++i) {
            const SymbolRecord& r = g.symbols[i];
            if (!IsClef(r.kind)) {
                continue;
            }
            for (int32_t j = 0; j < g.Notes(); ++j) {
                const NoteRecord& n = g.notes[j];
                // A weak head in the clef's columns goes too, unless a third of a stave space of paper
                // parts it from the clef: a note set above or below a clef change, as on the first ledger
                // line with half a space between them. The clef's own strokes meet its rows.
                if (n.doubt != kGoneNote && n.staveInGroup == r.staveInGroup && n.confidence <= 99 &&
                    n.right >= r.left && n.left < r.right &&
                    !ClearOfClefRows(g, r, n, g.GapRounded(r.staveInGroup) / 3)) {
                    g.RemoveNote(j);
                }
            }
        }
    }
    g.Sort();
}

// 10: uncertain rests at the right end of their stave.
void RestsAtStaveEnd(Group& g) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        const StaveRecord* s = g.Stave(r.staveInGroup);
        if (s != nullptr && IsRest(r.kind) && !Certain(r) &&
            r.right >= s->rightX - g.GapRounded(r.staveInGroup)) {
            g.RemoveSymbol(i);
        }
    }
    g.Compact();
}

// Removes what a key signature at [x0, key.right] leaves no room for on its stave.
void ClearAroundKey(Group& g, int32_t keyIndex, int32_t x0) {
    const SymbolRecord key = g.symbols[keyIndex];
    const int32_t n = key.staveInGroup;
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (i == keyIndex || r.staveInGroup != n || r.kind == kGoneKind || r.left > key.right ||
            r.right < x0) {
            continue;
        }
        // Bar lines of every kind are guarded: a clef changed before a double bar line starts the clearing
        // before the bar line that the key follows.
        const bool guarded = IsAnyClef(r.kind) || IsKey(r.kind) || IsBar(r.kind);
        if (guarded && (g.handwritten && IsAnyClef(r.kind))) {
            continue;
        }
        if (guarded && !(Mid(r) >= key.left && Mid(r) <= key.right)) {
            continue;
        }
        g.RemoveSymbol(i);
    }
    for (int32_t j = 0; j < g.Notes(); ++j) {
        NoteRecord& note = g.notes[j];
        if (!Valid(note) || note.staveInGroup != n) {
            continue;
        }
        for (int32_t k = std::min<int32_t>(note.markCount, kMaxMarks) - 1; k >= 0; --k) {
            const NoteMark& m = note.marks[k];
            if (m.code >= 128 && m.code <= 134 && m.left <= key.right && m.right >= x0) {
                NoteRecord_RemoveHead(g.notes, j, k);
            }
        }
        if (note.left <= key.right && note.right >= x0) {
            g.RemoveNote(j);
        }
    }
}

// The clef code (kind - 1) of the clef in force at x on a stave: the printed clef nearest left of x,
// treble when there is none.
int32_t ClefCodeBefore(const Group& g, int32_t n, int32_t x) {
    int32_t found = -1;
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (r.staveInGroup == n && IsClef(r.kind) && r.doubt <= kDoubtValid && r.left < x &&
            (found < 0 || r.left >= g.symbols[found].left)) {
            found = i;
        }
    }
    return found < 0 ? 1 : g.symbols[found].kind - 1;
}

// A lone sharp or flat at the key position of the clef, followed at once by a head at its own position,
// is that note's accidental: a key signature leaves room before the first note, a note's accidental
// stands right before its head. Such a record is removed before the staves vote, so that the note keeps
// its accidental and the stave gets no key. A head starting within half a space of the accidental's left
// stands on it and not after it: that is the accidental's own middle, thickened by a blurred scan. The
// accidental's ink is about a space wide and its head follows it within a fifth or so of one; a key of
// one sign may stand a space before the first note.
constexpr double kOwnAccidentalHeadGaps = 1.6;
void KeysThatAreNoteAccidentals(Group& g) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& K = g.symbols[i];
        const int32_t n = K.staveInGroup;
        const StaveRecord* s = g.Stave(n);
        if (!IsKey(K.kind) || K.value != 1 || K.doubt > kDoubtValid || s == nullptr || Tab(s) || Special(s)) {
            continue;
        }
        const double gap = g.Gap(n);
        const int32_t code =
            KeyAccidentalCode(ClefCodeBefore(g, n, K.left), K.kind == kSymbolKeySharps, 0) + 3;
        const int32_t y = Stave_YOfQuarterStep(g.staves, g.staveCount, g.PageStave(n), K.left, code);
        for (int32_t j = 0; j < g.Notes(); ++j) {
            const NoteRecord& note = g.notes[j];
            const double centre = note.top + gap / 2;
            if (Valid(note) && note.staveInGroup == n && note.left - K.left > gap / 2 &&
                note.left - K.left <= kOwnAccidentalHeadGaps * gap && std::abs(centre - y) <= 0.3 * gap) {
                g.RemoveSymbol(i);
                break;
            }
        }
    }
    g.Compact();
}

// The first key signature of a stave within reach of x, or -1.
int32_t KeyNear(const Group& g, int32_t n, int32_t x, int32_t reach) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (r.staveInGroup == n && IsKey(r.kind) && std::abs(r.left - x) <= reach) {
            return i;
        }
    }
    return -1;
}

// Whether the names printed before the group's staves (as the page's texts gave them to their stream
// slots) are instruments that transpose by intervals other than whole octaves apart: such staves show
// the same music in different keys, so their keys are not put to the vote, as when the user sets
// "Transposing staves".
bool StavesTransposeApart(const Group& g) {
    const PageBuffer& page = IsMainTask() ? MainPageBuffer : RecogPageBuffer;
    const int32_t slots = std::min(page.streamCount, static_cast<int32_t>(kStreamTableEntries));
    int32_t first = -1;
    for (int32_t n = 0; n < g.size; ++n) {
        const StaveRecord* s = g.Stave(n);
        if (s == nullptr || Tab(s) || Special(s) || s->indexInSystem < 1 || s->indexInSystem >= slots) {
            continue;
        }
        const char16_t* name = page.staveNames[s->indexInSystem];
        if (name[0] == 0) {
            continue;
        }
        int8_t transposition = 0;
        Instrument_Lookup(name, &transposition, s->indexInSystem, nullptr, nullptr, nullptr);
        const int32_t interval = ((transposition % 12) + 12) % 12;
        if (first < 0) {
            first = interval;
        } else if (interval != first) {
            return true;
        }
    }
    return false;
}

// Whether stave n shows nothing at a key signature's columns: no ink in the middle half of any space
// between its lines. Accidentals always cross a space's middle; a blank place there means the stave has
// no key signature of its own (a piano stave without one under a stave with one, a horn part), not one
// that the symbol search missed.
bool KeyPlaceBlank(const Group& g, int32_t n, const SymbolRecord& K) {
    const StaveRecord* s = g.Stave(n);
    if (s == nullptr || s->lines != 5 || K.right < K.left) {
        return false;
    }
    const int32_t stave = g.PageStave(n);
    const int32_t reach = std::max(1, g.GapRounded(n) / 4);
    int32_t inkedColumns = 0;
    for (int32_t x = std::max<int32_t>(K.left, 0); x <= K.right && x < g.page.width; ++x) {
        bool inked = false;
        for (int32_t position = 12; position <= 18 && !inked; position += 2) {
            const int32_t y = Stave_YOfStep(g.staves, g.staveCount, stave, x, position);
            for (int32_t dy = -reach; dy <= reach && !inked; ++dy) {
                inked = Bit_IsInk(g.page, x, y + dy);
            }
        }
        // A speck or two of noise is not a sign.
        if (inked && ++inkedColumns > 1) {
            return false;
        }
    }
    return true;
}

// 11: the staves of a system vote on each key signature. A stave that shows nothing where the key
// would stand keeps its own (none): it neither votes nor takes the winner, so staves in different keys
// keep them.
void KeyAgreement(Group& g) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        if (!IsKey(g.symbols[i].kind)) {
            continue;
        }
        const SymbolRecord K = g.symbols[i];
        const StaveRecord* ks = g.Stave(K.staveInGroup);
        if (ks == nullptr) {
            continue;
        }
        const int32_t four = static_cast<int32_t>(4 * g.Gap(K.staveInGroup));
        int32_t votes[8] = {}, rep[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        int32_t found[kGroupStaves];
        std::fill(found, found + kGroupStaves, -1);
        found[K.staveInGroup] = i;
        // A count outside 0..7 cannot be a key signature: it takes no part in the vote.
        if (K.value >= 0 && K.value <= 7) {
            votes[K.value] = 1;
            rep[K.value] = i;
        }
        bool blank[kGroupStaves] = {};
        for (int32_t n = 0; n < g.size; ++n) {
            const StaveRecord* s = g.Stave(n);
            if (n == K.staveInGroup || Tab(s) || Special(s)) {
                continue;
            }
            SymbolRecord there = K;
            there.left = static_cast<int16_t>(g.Across(K.left, K.staveInGroup, n));
            there.right = static_cast<int16_t>(g.Across(K.right, K.staveInGroup, n));
            const int32_t j = KeyNear(g, n, there.left, four / 2);
            found[n] = j;
            if (j < 0 && !g.handwritten && KeyPlaceBlank(g, n, there)) {
                blank[n] = true;
                continue;
            }
            if (j >= 0) {
                const int32_t v = g.symbols[j].value;
                if (v >= 0 && v <= 7) {
                    ++votes[v];
                    rep[v] = j;
                }
            } else if (!g.handwritten || K.left > ks->leftX + 2 * four) {
                ++votes[0];
            }
        }
        int32_t T = 0;
        bool twoOrMore = false;
        for (int32_t v = 1; v <= 7; ++v) {
            T += votes[v];
            twoOrMore = twoOrMore || (v >= 2 && votes[v] > 0);
        }
        const int32_t Z = votes[0];
        int32_t winner = 0;
        if (T > Z || (T == Z && (T > 1 || twoOrMore))) {
            for (int32_t v = 1; v <= 7; ++v) {
                if (votes[v] > 0 && votes[v] >= votes[winner == 0 ? v : winner]) {
                    winner = v;
                }
            }
        }
        if (winner == 0) {
            for (int32_t n = 0; n < g.size; ++n) {
                if (found[n] >= 0) {
                    g.RemoveSymbol(found[n]);
                }
            }
            i = g.Compact(i + 1) - 1;
            continue;
        }
        const SymbolRecord R = g.symbols[rep[winner]];
        for (int32_t n = 0; n < g.size; ++n) {
            const StaveRecord* s = g.Stave(n);
            if (Tab(s) || Special(s) || blank[n]) {
                continue;
            }
            int32_t at = found[n];
            const auto left = static_cast<int16_t>(g.Across(R.left, R.staveInGroup, n));
            const auto right = static_cast<int16_t>(g.Across(R.right, R.staveInGroup, n));
            if (at >= 0) {
                SymbolRecord& r = g.symbols[at];
                r.kind = R.kind;
                r.value = winner;
                r.left = left;
                r.right = right;
            } else {
                SymbolRecord copy = R;
                copy.left = left;
                copy.right = right;
                copy.staveInGroup = static_cast<int16_t>(n);
                copy.value = winner;
                copy.topCode = 0;
                copy.bottomCode = 15;
                if (!g.Append(copy)) {
                    continue;
                }
                at = *g.count - 1;
            }
            const SymbolRecord key = g.symbols[at];
            const int32_t reach = static_cast<int32_t>(key.left - 4 * g.Gap(n));
            int32_t x0 = key.left;
            for (int32_t j = 0; j < g.Count(); ++j) {
                const SymbolRecord& r = g.symbols[j];
                if (r.staveInGroup == n && (IsAnyClef(r.kind) || r.kind == 48 || r.kind == 56) &&
                    r.left < key.left && r.right >= reach) {
                    x0 = r.left;
                    break;
                }
            }
            ClearAroundKey(g, at, x0);
        }
        i = g.Compact(i + 1) - 1;
    }
}

// 12: what overlaps a key signature on its stave.
void KeyOverlaps(Group& g) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& K = g.symbols[i];
        if (!IsKey(K.kind)) {
            continue;
        }
        for (int32_t j = 0; j < g.Count(); ++j) {
            const SymbolRecord& r = g.symbols[j];
            if (j == i || r.kind == kGoneKind || r.staveInGroup != K.staveInGroup || r.left > K.right ||
                r.right < K.left || (g.handwritten && IsAnyClef(r.kind))) {
                continue;
            }
            const bool guarded = IsAnyClef(r.kind) || IsKey(r.kind) || r.kind == 48 || r.kind == 56;
            if (!guarded || (Mid(r) >= K.left && Mid(r) <= K.right)) {
                g.RemoveSymbol(j);
            }
        }
    }
    g.Compact();
}

// 13: a hidden key signature after every clef and double bar line that has none.
void ImpliedKeys(Group& g) {
    const int32_t n0 = g.Count();
    for (int32_t i = 0; i < n0; ++i) {
        const SymbolRecord a = g.symbols[i];
        const StaveRecord* s = g.Stave(a.staveInGroup);
        if (s == nullptr || Tab(s) || Special(s)) {
            continue;
        }
        const bool clef = IsAnyClef(a.kind) && a.left <= s->leftX + 4 * g.GapRounded(a.staveInGroup);
        if (!clef && a.kind != 49 && a.kind != 54 && a.kind != 56) {
            continue;
        }
        int32_t next = -1;
        for (int32_t j = 0; j < n0; ++j) {
            const SymbolRecord& r = g.symbols[j];
            if (r.staveInGroup == a.staveInGroup && r.originFlag == 0 && r.doubt <= kDoubtValid &&
                r.left > a.left && (next < 0 || r.left < g.symbols[next].left)) {
                next = j;
            }
        }
        if (next >= 0 && IsKey(g.symbols[next].kind)) {
            continue;
        }
        SymbolRecord k = MakeBar(g, a.staveInGroup, kSymbolKeyFlats, a.right + 1, a.right + 2);
        k.value = 8;  // written as a hidden key signature without accidentals
        k.topCode = 4;
        k.bottomCode = 12;
        k.doubt = 0;
        g.Append(k);
    }
}

// 14: nothing stands before the first clef of a stave.
void NothingBeforeClef(Group& g) {
    for (int32_t n = 0; n < g.size; ++n) {
        const StaveRecord* s = g.Stave(n);
        if (Special(s)) {
            continue;
        }
        int32_t clef = -1;
        for (int32_t i = 0; i < g.Count(); ++i) {
            const SymbolRecord& r = g.symbols[i];
            if (r.staveInGroup == n && IsAnyClef(r.kind) && (clef < 0 || r.left < g.symbols[clef].left)) {
                clef = i;
            }
        }
        if (clef < 0 || g.symbols[clef].left > s->leftX + 8 * g.Gap(n)) {
            continue;
        }
        const int32_t x = g.symbols[clef].left;
        for (int32_t i = 0; i < g.Count(); ++i) {
            if (g.symbols[i].staveInGroup == n && g.symbols[i].left < x) {
                g.RemoveSymbol(i);
            }
        }
        for (int32_t j = 0; j < g.Notes(); ++j) {
            if (Valid(g.notes[j]) && g.notes[j].staveInGroup == n && g.notes[j].left < x) {
                g.RemoveNote(j);
            }
        }
    }
    g.Compact();
}

// 15, 16: a bar line before a time change, and cut time that is really a bar line.
void TimeChanges(Group& g) {
    const int32_t n0 = g.Count();
    for (int32_t i = 0; i < n0; ++i) {
        const SymbolRecord T = g.symbols[i];
        if (!IsTime(T.kind) || T.topCode == 8 || !(T.kind == 42 || T.kind == 43 || T.doubt < -63)) {
            continue;
        }
        bool before = false;
        for (int32_t j = 0; j < g.Count() && !before; ++j) {
            const SymbolRecord& r = g.symbols[j];
            before = r.staveInGroup == T.staveInGroup &&
                     (IsAnyClef(r.kind) || IsKey(r.kind) || IsBar(r.kind)) && r.left < T.left &&
                     r.right >= T.left - 12 * T.staveSpace;
        }
        if (!before) {
            SymbolRecord b = MakeBar(g, T.staveInGroup, 48, T.left - 2, T.left + 2);
            b.doubt = 0;
            g.Append(b);
        }
    }
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (r.kind != 43 || Certain(r)) {
            continue;
        }
        for (int32_t j = 0; j < g.Count(); ++j) {
            const SymbolRecord& b = g.symbols[j];
            if (b.kind >= 49 && b.kind <= 57 && b.staveInGroup == r.staveInGroup && b.right > r.left &&
                b.left < r.right) {
                g.RemoveSymbol(i);
                break;
            }
        }
    }
    g.Compact();
}

// A dotted or dashed line may divide a bar for the eye without ending it. Where the stave's time
// signature is known and the notes and rests on either side, up to the bar lines around it, add up to one
// bar between them, each side short of a bar, the line is such a divider and goes. Any side the sum
// cannot be sure of (a rest for the whole bar, chords of mixed values, nothing at all) keeps the line.
namespace {

constexpr int32_t kWholeTicks = 128;  // a semibreve; the value codes are powers of two of these ticks

int32_t TicksOf(int32_t valueCode, int32_t dots) {
    if (valueCode < 0 || valueCode > 8) {
        return -1;
    }
    int32_t ticks = 1 << valueCode, add = ticks;
    for (int32_t d = 0; d < std::clamp(dots, 0, 3); ++d) {
        add /= 2;
        ticks += add;
    }
    return ticks;
}

// The bar length in force on stave n at x from the time signatures before it in the group; 0 unknown.
int32_t BarTicksAt(const Group& g, int32_t n, int32_t x) {
    int32_t at = -1;
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (r.staveInGroup == n && IsTime(r.kind) && r.right < x && (at < 0 || r.left > g.symbols[at].left)) {
            at = i;
        }
    }
    if (at < 0) {
        return 0;
    }
    const SymbolRecord& t = g.symbols[at];
    if (t.kind == kSymbolCommonTime) {
        return kWholeTicks;
    }
    if (t.kind == kSymbolCutTime) {
        return kWholeTicks;
    }
    // Stacked digits: those over the middle line make the number of beats, those under it the beat.
    int32_t upper = 0, lower = 0, upperDigits = 0, lowerDigits = 0;
    const int32_t reach = std::max<int32_t>(2 * t.staveSpace, 4);
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (r.staveInGroup != n || !IsDigit(r.kind) || std::abs(Mid(r) - Mid(t)) > reach) {
            continue;
        }
        if (r.bottomCode <= 8) {
            upper = upper * 10 + (r.kind - kSymbolDigitZero), ++upperDigits;
        } else if (r.topCode >= 8) {
            lower = lower * 10 + (r.kind - kSymbolDigitZero), ++lowerDigits;
        }
    }
    if (upperDigits == 0 || lowerDigits != 1 || upper <= 0 || lower <= 0 || kWholeTicks % lower != 0) {
        return 0;
    }
    return upper * (kWholeTicks / lower);
}

// The ticks of stave n's notes and rests strictly between x0 and x1; -1 when they cannot be counted.
int32_t TicksBetween(const Group& g, int32_t n, int32_t x0, int32_t x1, int32_t barTicks) {
    int32_t ticks = 0;
    bool any = false;
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (r.staveInGroup != n || !IsRest(r.kind) || Mid(r) <= x0 || Mid(r) >= x1) {
            continue;
        }
        const int32_t t = r.kind == kSymbolMultiRest ? barTicks : TicksOf(r.kind - kSymbolRestBase, r.value);
        if (t < 0 || t >= barTicks) {
            return -1;  // a rest of the whole bar, or one not understood
        }
        ticks += t;
        any = true;
    }
    // Heads a third of a gap apart or closer are one chord, which counts once.
    std::vector<std::pair<int32_t, int32_t>> chords;  // centre, ticks
    for (int32_t i = 0; i < g.Notes(); ++i) {
        const NoteRecord& note = g.notes[i];
        const int32_t mid = (note.left + note.right) / 2;
        if (note.staveInGroup != n || !Valid(note) || mid <= x0 || mid >= x1) {
            continue;
        }
        const int32_t t = TicksOf(note.value, note.dots);
        if (t < 0) {
            return -1;
        }
        const int32_t near = std::max<int32_t>(note.space / 3, 2);
        auto same = std::find_if(chords.begin(), chords.end(),
                                 [&](const auto& c) { return std::abs(c.first - mid) <= near; });
        if (same == chords.end()) {
            chords.push_back({mid, t});
        } else if (same->second != t) {
            return -1;
        }
    }
    for (const auto& c : chords) {
        ticks += c.second;
        any = true;
    }
    return any ? ticks : -1;
}

}  // namespace

void BrokenLinesInsideBars(Group& g) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord b = g.symbols[i];
        if (b.kind != kSymbolBarSingle || b.value != kBarValueBroken) {
            continue;
        }
        const int32_t n = b.staveInGroup;
        int32_t before = INT32_MIN, after = INT32_MAX;
        for (int32_t j = 0; j < g.Count(); ++j) {
            const SymbolRecord& r = g.symbols[j];
            if (j == i || r.staveInGroup != n || !IsBar(r.kind)) {
                continue;
            }
            if (r.right < b.left) {
                before = std::max<int32_t>(before, r.right);
            } else if (r.left > b.right) {
                after = std::min<int32_t>(after, r.left);
            }
        }
        const int32_t bar = BarTicksAt(g, n, b.left);
        if (bar <= 0) {
            continue;
        }
        const int32_t left = TicksBetween(g, n, before, b.left, bar);
        const int32_t right = TicksBetween(g, n, b.right, after, bar);
        if (left > 0 && right > 0 && left < bar && right < bar && left + right == bar) {
            g.RemoveSymbol(i);
        }
    }
    g.Compact();
}

// 17: the staves of a system vote on each time signature.
void TimeAgreement(Group& g) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        if (!IsTime(g.symbols[i].kind)) {
            continue;
        }
        const SymbolRecord T = g.symbols[i];
        const StaveRecord* ts = g.Stave(T.staveInGroup);
        if (ts == nullptr) {
            continue;
        }
        auto notNormal = [](const StaveRecord* s) {
            return s->kind != kStaveOrdinary && s->kind != kStaveFewLines;
        };
        int32_t matched = 1, extra = notNormal(ts) ? 1 : 0;
        bool conflict = false;
        const int32_t reach = static_cast<int32_t>(2 * g.Gap(T.staveInGroup));
        int32_t match[kGroupStaves];
        bool otherKind[kGroupStaves] = {};
        std::fill(match, match + kGroupStaves, -1);
        match[T.staveInGroup] = i;
        for (int32_t n = 0; n < g.size; ++n) {
            if (n == T.staveInGroup) {
                continue;
            }
            for (int32_t j = 0; j < g.Count(); ++j) {
                const SymbolRecord& r = g.symbols[j];
                if (r.staveInGroup != n || !IsTime(r.kind) || r.topCode != T.topCode ||
                    std::abs(r.left - g.Across(T.left, T.staveInGroup, n)) > reach) {
                    continue;
                }
                if (r.kind == T.kind) {
                    match[n] = j;
                    otherKind[n] = false;
                    ++matched;
                    extra += notNormal(g.Stave(n)) ? 1 : 0;
                    break;
                }
                conflict = true;
                if (match[n] < 0) {
                    match[n] = j;
                    otherKind[n] = true;
                }
            }
        }
        const int32_t share =
            matched * 100 / std::max(1, CountNoteStaves(g.staves, g.staveCount, g.first) + extra);
        if (share > (conflict ? 50 : 30)) {
            for (int32_t n = 0; n < g.size; ++n) {
                int32_t at = match[n];
                if (at < 0) {
                    SymbolRecord copy = T;
                    copy.left = static_cast<int16_t>(g.Across(T.left, T.staveInGroup, n));
                    copy.right = static_cast<int16_t>(g.Across(T.right, T.staveInGroup, n));
                    copy.staveInGroup = static_cast<int16_t>(n);
                    if (!g.Append(copy)) {
                        continue;
                    }
                    at = *g.count - 1;
                } else if (otherKind[n]) {
                    g.symbols[at].kind = T.kind;
                }
                const SymbolRecord R = g.symbols[at];
                if (!(R.kind == 42 || R.kind == 43 || (IsDigit(R.kind) && R.doubt < -63) || Certain(R))) {
                    continue;
                }
                SetStaffScale(g.staves, g.PageStave(n));
                for (int32_t j = 0; j < g.Count(); ++j) {
                    const SymbolRecord& r = g.symbols[j];
                    if (j == at || r.staveInGroup != n || Certain(r) || IsAnyClef(r.kind) || IsKey(r.kind) ||
                        IsTime(r.kind) || !Overlap(r.left, r.right, R.left, R.right)) {
                        continue;
                    }
                    if (!IsBar(r.kind) || r.right > R.left + ScaleUnit()) {
                        g.RemoveSymbol(j);
                    }
                }
                for (int32_t j = 0; j < g.Notes(); ++j) {
                    const NoteRecord& note = g.notes[j];
                    if (Valid(note) && note.staveInGroup == n && note.left <= R.right &&
                        note.right >= R.left) {
                        g.RemoveNote(j);
                    }
                }
            }
        } else {
            for (int32_t n = 0; n < g.size; ++n) {
                if (match[n] >= 0 && !otherKind[n]) {
                    g.RemoveSymbol(match[n]);
                }
            }
        }
        i = g.Compact(i + 1) - 1;
    }
}

// Whether a bar line of the symbol's stave reaches within a scale unit of it.
bool NextToBarline(const Group& g, const SymbolRecord& r) {
    SetStaffScale(g.staves, g.PageStave(r.staveInGroup));
    const int32_t U = ScaleUnit();
    for (int32_t j = 0; j < g.Count(); ++j) {
        const SymbolRecord& b = g.symbols[j];
        if (IsBar(b.kind) && b.staveInGroup == r.staveInGroup && b.right >= r.left - U &&
            b.left <= r.right + U) {
            return true;
        }
    }
    return false;
}

// 21 to 23: marks under symbols, long rests on notes, short rests at bar lines.
void MarksAndRests(Group& g) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        const bool k = (r.kind >= 1 && r.kind <= 17) || IsTime(r.kind) || IsBar(r.kind);
        if (!k || Certain(r)) {
            continue;
        }
        for (int32_t j = 0; j < g.Notes(); ++j) {
            if (!Valid(g.notes[j]) || g.notes[j].staveInGroup != r.staveInGroup) {
                continue;
            }
            for (int32_t m = std::min<int32_t>(g.notes[j].markCount, kMaxMarks) - 1; m >= 0; --m) {
                const NoteMark& mark = g.notes[j].marks[m];
                if (Overlap(mark.left, mark.right, r.left, r.right)) {
                    NoteRecord_RemoveHead(g.notes, j, m);
                }
            }
        }
    }
    RemoveNotesOnAppendages(g.notes, g.noteCount);
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        const int32_t stave = g.PageStave(r.staveInGroup);
        if (r.kind < 70 || r.kind > 74 || Certain(r) || stave < 0) {
            continue;
        }
        const int32_t yBottom = Stave_YOfQuarterStep(g.staves, g.staveCount, stave, r.left, r.bottomCode);
        const int32_t yTop = Stave_YOfQuarterStep(g.staves, g.staveCount, stave, r.left, r.topCode);
        const double gap = g.Gap(r.staveInGroup);
        for (int32_t j = 0; j < g.Notes(); ++j) {
            const NoteRecord& n = g.notes[j];
            if (Valid(n) && n.staveInGroup == r.staveInGroup && n.value <= 5 &&
                Overlap(n.left, n.right, r.left, r.right) && n.top < yBottom && n.top + gap > yTop) {
                g.RemoveSymbol(i);
                break;
            }
        }
    }
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if ((r.kind != 68 && r.kind != 69) || Certain(r) || g.PageStave(r.staveInGroup) < 0) {
            continue;
        }
        if (NextToBarline(g, r)) {
            g.RemoveSymbol(i);
        }
    }
    g.Compact();
}

// 24, 27: notes standing on bar lines; a double bar line beside a note is one line cut back from it.
void NotesOnBarlines(Group& g) {
    for (int32_t i = 0; i < g.Notes(); ++i) {
        const NoteRecord& n = g.notes[i];
        const int32_t stave = g.PageStave(n.staveInGroup);
        if (!Valid(n) || n.confidence > 99 || !(n.doubt > 0 || n.value >= 6) || stave < 0) {
            continue;
        }
        SetStaffScale(g.staves, stave);
        const int32_t H = HalfScaleUnit();
        const int32_t x = g.NoteX(i, ScaleUnit());
        for (int32_t j = 0; j < g.Count(); ++j) {
            SymbolRecord& b = g.symbols[j];
            if (!IsBar(b.kind) || b.staveInGroup != n.staveInGroup) {
                continue;
            }
            const int32_t lo = b.left - H, hi = b.right + H;
            if (!((x >= lo && x <= hi) || Overlap(n.left, n.right, lo, hi))) {
                continue;
            }
            if ((b.kind == 54 || b.kind == 56) && x != Mid(b)) {
                b.kind = 48;
                if (x > Mid(b)) {
                    b.right = static_cast<int16_t>(n.left - 1);
                } else {
                    b.left = static_cast<int16_t>(n.right + 1);
                }
                // A note wider than the bar line's side leaves nothing of it.
                if (b.right < b.left) {
                    g.RemoveSymbol(j);
                }
                continue;
            }
            g.RemoveNote(i);
            break;
        }
    }
    g.Compact();
}

// 25: nothing uncertain after a stave's closing double bar line.
void AfterClosingBar(Group& g) {
    g.Sort();
    for (int32_t n = 0; n < g.size; ++n) {
        int32_t last = -1;
        for (int32_t i = 0; i < g.Count(); ++i) {
            const SymbolRecord& r = g.symbols[i];
            if (r.staveInGroup == n && IsBar(r.kind) && (last < 0 || r.right > g.symbols[last].right)) {
                last = i;
            }
        }
        if (last < 0) {
            continue;
        }
        const SymbolRecord b = g.symbols[last];
        if (b.kind != 49 && b.kind != 54 && b.kind != 56) {
            continue;
        }
        for (int32_t j = 0; j < g.Notes(); ++j) {
            const NoteRecord& note = g.notes[j];
            if (Valid(note) && note.staveInGroup == n && note.confidence <= 99 && note.right > b.right) {
                g.RemoveNote(j);
            }
        }
        for (int32_t i = 0; i < g.Count(); ++i) {
            const SymbolRecord& r = g.symbols[i];
            if (r.staveInGroup == n && IsRest(r.kind) && r.doubt <= kDoubtValid && !Certain(r) &&
                r.right > b.right) {
                g.RemoveSymbol(i);
            }
        }
    }
    g.Compact();
}

// 26: uncertain symbols at bar lines.
void SymbolsAtBarlines(Group& g) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        if (Certain(r) || IsAnyClef(r.kind) || IsKey(r.kind) || IsTime(r.kind) || IsBar(r.kind) ||
            g.PageStave(r.staveInGroup) < 0) {
            continue;
        }
        if (NextToBarline(g, r)) {
            g.RemoveSymbol(i);
        }
    }
    g.Compact();
}

// 28: room after clefs for the key and time signatures, and for naturals cancelling a key (a clef changed
// before a double bar line). A clef changed among a bar's notes, after another of its stave, may have the
// next chord set close after it: only a key or time after it makes room. A head reaching back into such a
// clef's columns is that chord's when its rows stay clear of the clef's (a minim on a ledger line under a
// C clef that opens a bar).
void RoomAfterClefs(Group& g) {
    const double gap0 = g.Gap(0);
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord c = g.symbols[i];
        if (!IsClef(c.kind) || c.doubt > kDoubtValid) {
            continue;
        }
        const bool change = Symbols_ClefChange(g.symbols, g.Count(), c);
        int32_t end = c.right + (change ? 0 : c.staveSpace / 2);
        // The key and time after the clef stand before the stave's next bar line: a key changed after it
        // opens the next bar, and the room reaching it would take the bar between.
        int32_t nextBar = INT32_MAX;
        for (int32_t j = 0; j < g.Count(); ++j) {
            const SymbolRecord& r = g.symbols[j];
            if (r.staveInGroup == c.staveInGroup && IsBar(r.kind) && r.left >= c.right) {
                nextBar = std::min<int32_t>(nextBar, r.left);
            }
        }
        for (int32_t j = 0; j < g.Count(); ++j) {
            const SymbolRecord& r = g.symbols[j];
            if (r.staveInGroup == c.staveInGroup && (IsKeyOrCancel(r.kind) || IsTime(r.kind)) &&
                r.left >= c.right && r.left <= c.right + 8 * gap0 && r.left < nextBar) {
                end = std::max<int32_t>(end, r.right);
            }
        }
        for (int32_t j = 0; j < g.Count(); ++j) {
            const SymbolRecord& r = g.symbols[j];
            if (r.staveInGroup == c.staveInGroup && !IsClef(r.kind) && !IsKeyOrCancel(r.kind) &&
                !IsTime(r.kind) && !IsBar(r.kind) && r.right > c.right && r.left < end) {
                g.RemoveSymbol(j);
            }
        }
        for (int32_t j = 0; j < g.Notes(); ++j) {
            const NoteRecord& n = g.notes[j];
            if (Valid(n) && n.staveInGroup == c.staveInGroup && n.right > c.right && n.left < end &&
                !(change && ClearOfTheClef(g, c, n))) {
                g.RemoveNote(j);
            }
        }
    }
    g.Compact();
}

// 30: the start line's zone holds bar lines only.
void StartLineZone(Group& g) {
    for (int32_t i = 0; i < g.Count(); ++i) {
        const SymbolRecord& r = g.symbols[i];
        const StaveRecord* s = g.Stave(r.staveInGroup);
        if (s != nullptr && StartLine(*s) && !IsBar(r.kind) && r.left < s->linkB && r.right > s->linkA) {
            g.RemoveSymbol(i);
        }
    }
    for (int32_t j = 0; j < g.Notes(); ++j) {
        const NoteRecord& n = g.notes[j];
        const StaveRecord* s = g.Stave(n.staveInGroup);
        if (s != nullptr && Valid(n) && StartLine(*s) && n.left < s->linkB && n.right > s->linkA) {
            g.RemoveNote(j);
        }
    }
    g.Sort();
}

}  // namespace

void ClefFromParserKeys(int32_t stave, int32_t* kind) {
    if (kind == nullptr) {
        return;
    }
    ParserSymbolCounts counts;
    BarResults_CountSymbols(nullptr, stave, &counts);
    ParserKeySignature key;
    if (counts.keySignatures <= 0 || !BarResults_GetKeySignature(nullptr, stave, 0, &key)) {
        return;
    }
    const int32_t p = key.positions[0];
    const int32_t q = key.positions[1];
    const int32_t n = key.count;
    int32_t result = 0;
    if (key.sign == 2) {
        if (p == 30) {
            result = 8;
        } else if (p == 31) {
            result = n < 2 || q == 34 ? 5 : 8;
        } else if (p == 32) {
            result = 2;
        } else if (p == 33) {
            result = n < 2 ? 6 : q == 29 ? 8 : q == 36 ? 6 : 2;
        }
    } else if (key.sign == 1) {
        result = p == 30 ? 6 : p == 34 ? 8 : p == 35 ? 5 : p == 36 ? 2 : 0;
    }
    if (result != 0) {
        *kind = result;
    }
}

void AddRestsToEmptyBars(SymbolRecord* symbols, int32_t* count, const StaveRecord* staves, int32_t first,
                         int32_t staveCount, NoteRecord* notes, int32_t* noteCount) {
    if (symbols == nullptr || count == nullptr || staves == nullptr || notes == nullptr ||
        noteCount == nullptr) {
        return;
    }
    const int32_t size = std::min(StaveGroupSize(staves, staveCount, first), kGroupStaves);
    const int32_t n0 = std::clamp(*count, 0, kMaxSymbols);
    const int32_t noteTotal = std::clamp(*noteCount, 0, kMaxNotes);
    for (int32_t i = 0; i < n0; ++i) {
        const SymbolRecord b = symbols[i];
        if (!IsBar(b.kind) || b.doubt > kDoubtValid || b.staveInGroup < 0 || b.staveInGroup >= size ||
            staves[first + b.staveInGroup].kind == kStaveTablature) {
            continue;
        }
        int32_t pRight = staves[first + b.staveInGroup].leftX;
        int32_t pKind = 48;
        if (i > 0 && symbols[i - 1].staveInGroup == b.staveInGroup) {
            pRight = symbols[i - 1].right;
            pKind = symbols[i - 1].kind;
        }
        if (b.left - pRight < 3 * b.staveSpace ||
            !(IsAnyClef(pKind) || IsKey(pKind) || IsTime(pKind) || IsBar(pKind))) {
            continue;
        }
        bool note = false;
        for (int32_t j = 0; j < noteTotal && !note; ++j) {
            const NoteRecord& n = notes[j];
            note = n.doubt <= kDoubtValid && n.staveInGroup == b.staveInGroup && n.left >= pRight &&
                   n.right <= b.right;
        }
        if (note || *count >= kMaxSymbols) {
            continue;
        }
        const int32_t mid = (b.left + pRight) / 2;
        SymbolRecord& r = symbols[*count];
        r = SymbolRecord{};
        r.kind = kSymbolMultiRest;
        r.value = 1;
        r.left = static_cast<int16_t>(mid - 5);
        r.right = static_cast<int16_t>(mid + 5);
        r.topCode = 6;
        r.bottomCode = 10;
        r.doubt = -5;
        r.staveInGroup = b.staveInGroup;
        r.topLineY = b.topLineY;
        r.staveSpace = b.staveSpace;
        ++*count;
    }
}

void FindBarlines(const BitPage& page, SymbolRecord* symbols, int32_t* symbolCount, const StaveRecord* staves,
                  int32_t first, int32_t staveCount, NoteRecord* notes, int32_t* noteCount) {
    if (symbols == nullptr || symbolCount == nullptr || staves == nullptr || notes == nullptr ||
        noteCount == nullptr || first < 0 || first >= staveCount) {
        return;
    }
    const int32_t size = std::min(StaveGroupSize(staves, staveCount, first), kGroupStaves);
    Group g{page,       symbols, symbolCount, staves, first,
            staveCount, notes,   noteCount,   size,   RecogScale.HandwrittenPage};
    StartLines(g);
    MeasureLean(g);
    ImpliedClefs(g);
    ClefsAndStrokes(g);
    RestsAtStaveEnd(g);
    if (!g.handwritten) {
        KeysThatAreNoteAccidentals(g);
    }
    if (ReadingSettings.transposingStaves == 0 && !StavesTransposeApart(g)) {
        KeyAgreement(g);
    }
    KeyOverlaps(g);
    ImpliedKeys(g);
    NothingBeforeClef(g);
    TimeChanges(g);
    TimeAgreement(g);
    if (!g.handwritten) {
        BrokenLinesInsideBars(g);
    }
    AlignBarlines(g);
    g.Sort();
    KeepTimeDigitsTogether(g);
    if (!g.handwritten) {
        MarksAndRests(g);
        NotesOnBarlines(g);
    }
    AfterClosingBar(g);
    if (!g.handwritten) {
        SymbolsAtBarlines(g);
        NotesOnBarlines(g);
        RoomAfterClefs(g);
    }
    g.Sort();
    AddRestsToEmptyBars(symbols, symbolCount, staves, first, staveCount, notes, noteCount);
    StartLineZone(g);
}

bool BarlinePass_GroupStage(StaveGroupContext* group) {
    if (group == nullptr || group->arrays == nullptr || group->staveCount == nullptr) {
        return true;
    }
    const BitPage page{group->copy, (group->width + 31) / 32 - 1, group->width, group->height};
    PageArrays& a = *group->arrays;
    FindBarlines(page, a.symbols, &a.symbolCount, group->staves, group->first, *group->staveCount, a.notes,
                 &a.noteCount);
    return true;
}
