// The chord-symbol reader. A chord symbol stands above its stave, so the text looks for the nearest top
// line below it; a text just under a tablature stave that closes its group belongs to that stave, whose
// chords are often named beneath it.
#include "assembly/texts/chord_symbol_attach.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "assembly/chord_symbol_texts.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/text_control_chars.h"
#include "assembly/texts/shared_text_routines.h"
#include "assembly/texts/text_marks.h"
#include "assembly/texts/text_records.h"
#include "handwriting/handwritten_objects.h"
#include "score/staves/stave_records.h"
#include "stages/symbol_arrays.h"

namespace {

// An engine text that needed more repairs than this is not trusted as a chord symbol.
constexpr int kEngineRepairsMax = 1;
// A chord text in the left margin (closer than this many gaps to the stave's start) is a stave name.
constexpr int32_t kLeftMarginGaps = 2;

bool LastOfGroup(const StaveRecord* staves, int32_t count, int32_t i) {
    return i + 1 >= count || staves[i + 1].system != staves[i].system;
}

bool FirstOfGroup(const StaveRecord* staves, int32_t i) {
    return i == 0 || staves[i - 1].system != staves[i].system;
}

bool HasLetterO(const char16_t* text, int32_t capacity) {
    for (int32_t i = 0; i < capacity && text[i] != 0; ++i) {
        if (text[i] == u'O' || text[i] == u'o') {
            return true;
        }
    }
    return false;
}

// Whether a bar line of stave s of the group (0 the first) stands between columns a and b.
bool BarLineBetween(const SymbolRecord* symbols, int32_t symbolCount, int32_t s, int32_t a, int32_t b) {
    const int32_t from = std::min(a, b), to = std::max(a, b);
    for (int32_t i = 0; symbols != nullptr && i < symbolCount; ++i) {
        const SymbolRecord& r = symbols[i];
        const int32_t middle = (r.left + r.right) / 2;
        if (r.kind >= kSymbolBarSingle && r.kind <= kSymbolBarLast && r.doubt <= kDoubtValid &&
            r.staveInGroup == s && middle > from && middle < to) {
            return true;
        }
    }
    return false;
}

// A rehearsal letter stands in a frame taller than three gaps, whose sides the text reading gives as
// brackets: "[B]", "(D)", "D)".
constexpr int32_t kFrameGaps = 3;

bool IsOpeningBracket(char16_t c) {
    return c == u'(' || c == u'[' || c == u'{' || c == u'|';
}

bool IsClosingBracket(char16_t c) {
    return c == u')' || c == u']' || c == u'}' || c == u'|';
}

// Whether the text, its style marks, spaces and specks aside, opens or closes with a bracket: a grey scan's
// frame may give one side only, and a speck by the frame reads as a dot.
bool BracketAtAnEnd(const char16_t* text, int32_t length) {
    const auto aside = [](char16_t c) {
        return c == u' ' || IsControlChar(c) || c == u'.' || c == u',' || c == u'\'' || c == u'`' ||
               c == u'\u2018' || c == u'\u2019';
    };
    int32_t a = 0;
    int32_t b = length - 1;
    while (a < length && aside(text[a])) {
        ++a;
    }
    while (b > a && aside(text[b])) {
        --b;
    }
    return b > a && (IsOpeningBracket(text[a]) || IsClosingBracket(text[b]));
}

struct StaveChoice {
    int32_t nearest = -1;  // N: the nearest top line below the text
    int32_t chosen = -1;   // P
    int32_t distance = kFarAway;
};

StaveChoice ChooseStave(const StaveRecord* staves, int32_t count, const TextRef& t, const char16_t* cleaned,
                        int32_t dpi) {
    StaveChoice c;
    int32_t nearestDistance = kFarAway;
    const std::u16string_view chord(cleaned);
    const bool lonelyLetter = chord == u"A" || (chord == u"D" && HasLetterO(t.Text(), t.Capacity()));
    for (int32_t i = 0; i < count; ++i) {
        const StaveRecord& s = staves[i];
        const int32_t below = s.topY - t.Top();
        if (below > 0 && below < nearestDistance) {
            c.nearest = i;
            nearestDistance = below;
        }
        bool skipNearest = false;
        if (!FirstOfGroup(staves, i)) {
            // A lone "A" (or an "O" read as "D") over an inner stave is more likely a letter of the music.
            if (lonelyLetter) {
                continue;
            }
            const StaveRecord& above = staves[i - 1];
            const int32_t underTab = t.Top() - above.bottomY;
            if (above.kind == kStaveTablature && underTab >= 0 && underTab < dpi / 6) {
                skipNearest = true;
            }
        }
        if (!skipNearest && below > 0 && below < c.distance) {
            c.chosen = i;
            c.distance = below;
        }
        if (s.kind == kStaveTablature && LastOfGroup(staves, count, i) && s.bottomY < t.Bottom() &&
            t.Top() - s.bottomY < dpi / 6 && c.distance >= t.Bottom() - s.bottomY) {
            c.chosen = i;
            c.distance = t.Top() - s.bottomY;
        }
    }
    return c;
}

}  // namespace

bool AddHandwrittenChordSymbol(const HandwrittenChordObject& chord, TextItem* items, int32_t* itemCount,
                               TextLine* lines, int32_t* lineCount) {
    const char16_t* text = ChordSymbolText(chord.root, chord.kind, chord.bass);
    TextRecordFields f;
    f.left = static_cast<int16_t>(std::clamp<int32_t>(chord.rect.left, INT16_MIN, INT16_MAX));
    f.top = static_cast<int16_t>(std::clamp<int32_t>(chord.rect.top, INT16_MIN, INT16_MAX));
    f.right = static_cast<int16_t>(std::clamp<int32_t>(chord.rect.right, INT16_MIN, INT16_MAX));
    f.bottom = static_cast<int16_t>(std::clamp<int32_t>(chord.rect.bottom, INT16_MIN, INT16_MAX));
    f.baseline = f.bottom;
    f.style = TextStyleCode(false, false);
    f.classByte = kTextClassChord;
    TextRecords_Add(text, TextLength(text, kTextLineUnits), f, items, itemCount, lines, lineCount);
    return true;
}

bool AttachChordSymbolText(TextItem* items, int32_t itemCount, TextLine* lines, int32_t lineCount, bool,
                           const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                           int32_t noteCount, SymbolRecord* symbols, int32_t symbolCount, int32_t firstStave,
                           int32_t textId) {
    const TextRef t = TextById(textId, items, itemCount, lines, lineCount);
    if (!t.Valid() || !ReadTextTypeOn(kSwitchChords) || staves == nullptr || firstStave < 0 ||
        firstStave >= staveCount) {
        return false;
    }
    const bool handwriting = RecogScale.HandwritingPass;
    if (handwriting && t.ClassByte() != kTextClassChord) {
        return false;
    }
    if (!handwriting && t.Left() < staves[firstStave].leftX +
                                       kLeftMarginGaps * Stave_GapRounded(staves, staveCount, firstStave)) {
        return false;
    }
    char16_t cleaned[kChordTextUnits] = {};
    if (handwriting) {
        std::copy(t.Text(), t.Text() + std::min(t.Length(), kChordTextUnits - 1), cleaned);
    } else {
        // A text longer than a chord symbol could be is never one; ParseChordText needs it terminated.
        if (t.Length() >= kChordTextUnits) {
            return false;
        }
        const int repairs = ParseChordText(t.Text(), cleaned);
        if (repairs < 0 || (t.FromEngine() && repairs > kEngineRepairsMax)) {
            return false;
        }
    }
    const int32_t dpi = PageScaleValue();
    const StaveChoice c = ChooseStave(staves, staveCount, t, cleaned, dpi);
    // No stave below the text: nothing to stand over.
    if (c.chosen < 0) {
        return false;
    }
    const StaveRecord& p = staves[c.chosen];
    if (!handwriting && (c.distance > dpi || t.Right() < p.leftX)) {
        return false;
    }
    // A letter in a frame is a rehearsal mark, which the score does not keep from a page.
    if (!handwriting && BracketAtAnEnd(t.Text(), t.Length()) &&
        t.Bottom() - t.Top() >= kFrameGaps * Stave_GapRounded(staves, staveCount, c.chosen)) {
        t.Kind() = kTextKindConsumed;
        return true;
    }
    if (c.chosen != c.nearest && t.Top() < p.topY) {
        return false;
    }
    if (!SameGroup(staves, staveCount, c.chosen, firstStave)) {
        return true;
    }
    const int32_t s = p.indexInSystem - 1;
    NoteRecord* note = nullptr;
    SymbolRecord* rest = nullptr;
    int32_t best = kFarAway;
    // The chord symbol names a note or rest of its own bar: a text past a line's last bar line, over the
    // key or time announced there, whose signs reach above the stave, is none.
    const auto ownBar = [&](int32_t left) {
        return !BarLineBetween(symbols, symbolCount, s, t.Left(), left);
    };
    for (int32_t i = 0; notes != nullptr && i < noteCount; ++i) {
        const int32_t d = std::abs(notes[i].left - t.Left());
        if (IsCandidateNote(notes[i], s) && d < best && ownBar(notes[i].left)) {
            note = &notes[i];
            best = d;
        }
    }
    for (int32_t i = 0; symbols != nullptr && i < symbolCount; ++i) {
        const int32_t d = std::abs(symbols[i].left - t.Left());
        if (IsCandidateRest(symbols[i], s) && d < best && ownBar(symbols[i].left)) {
            note = nullptr;
            rest = &symbols[i];
            best = d;
        }
    }
    if (note == nullptr && rest == nullptr) {
        return false;
    }
    if (t.FromEngine()) {
        ResolveOverlappingTexts(items, itemCount, lines, lineCount, t.Left(), t.Top(), t.Right(), t.Bottom(),
                                t.Text(), t.Capacity(), false, false, false);
    }
    std::copy(cleaned, cleaned + TextLength(cleaned, kChordTextUnits) + 1, t.Text());
    if (note != nullptr) {
        AttachTextMark(note, kMarkChordSymbol, textId);
    } else {
        AttachTextMark(rest, kMarkChordSymbol, textId);
    }
    t.Kind() = kTextKindChord;
    return true;
}
