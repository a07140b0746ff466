// Coda, segno and ending marks, "D.S." texts and pedal and ornament marks. A mark goes to the note or rest
// nearest the word on the stave the word belongs to: flow-control words stand above the system, at a bar
// line or at the stave's start; ornaments stand above their stave and pedal marks below it. Words that
// the page printed beside a coda or "D.S." ("To", "al Coda", "Fine") are joined into its text.
#include "assembly/pagetexts/repeat_texts.h"

#include <algorithm>
#include <cstdlib>

#include "assembly/pagetexts/page_text_support.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/texts/shared_text_routines.h"
#include "foundation/text/text_conversion.h"

using namespace pagetexts;

namespace {

// The repeat texts keep at most this many units in their record.
constexpr int32_t kRepeatTextUnits = 15;
// Room of the buffer a repeat text is built in, its 0 included.
constexpr int32_t kResultUnits = 256;
// How far right of a bar line, and of the stave's start, a flow-control word may begin, in stave gaps.
constexpr int32_t kBarlineReachGaps = 4;
constexpr int32_t kStaveStartReachGaps = 8;

constexpr uint8_t kClassCodaFirst = 19;
constexpr uint8_t kClassCodaLast = 21;
constexpr uint8_t kClassPedalFirst = 50;
constexpr uint8_t kClassPedalLast = 57;

bool Holds(const char16_t* text, const char16_t* word) {
    return Str_Find(text, word, false, false, nullptr);
}

bool IsFlowClass(uint8_t c) {
    return c >= kClassCodaFirst && c <= kClassCodaLast;
}

bool IsPedalClass(uint8_t c) {
    return c >= kClassPedalFirst && c <= kClassPedalLast;
}

int32_t Length(const char16_t* text, int32_t capacity) {
    return TextLength(text, capacity);
}

// Appends text to out (of kResultUnits), never past its last unit.
void Append(char16_t* out, const char16_t* text) {
    int32_t n = Length(out, kResultUnits);
    for (; *text != 0 && n < kResultUnits - 1; ++text) {
        out[n++] = *text;
    }
    out[n] = 0;
}

void CopyInto(char16_t* out, int32_t capacity, const char16_t* text, int32_t keep) {
    const int32_t n = std::min({Length(text, kResultUnits), capacity - 1, keep});
    std::copy(text, text + n, out);
    out[n] = 0;
}

bool Overlaps(const TextRef& a, const TextRef& b) {
    return a.Top() < b.Bottom() && b.Top() < a.Bottom();
}

// Every text of both arrays, items first, with its id.
template <class Visit>
bool ForEachText(const RepeatTextContext& page, bool itemsFirst, Visit visit) {
    for (int pass = 0; pass < 2; ++pass) {
        const bool items = (pass == 0) == itemsFirst;
        const int32_t count = items ? page.itemCount : page.lineCount;
        for (int32_t i = 0; i < count; ++i) {
            const TextRef r = items ? TextOf(&page.items[i]) : TextOf(&page.lines[i]);
            if (visit(r, items ? i : kTextLineIdBase + i)) {
                return true;
            }
        }
    }
    return false;
}

bool SameRecord(const TextRef& a, const TextRef& b) {
    return a.item == b.item && a.line == b.line;
}

// A flat pedal mark of the engine on a row of syllables, inside a syllable or with one within an inch on
// either side, is a sign of the lyrics: the hyphen between two words, or the full stop of a verse
// number. Between a
// syllable on its left and a word on its right, the left syllable takes the hyphen (when it has none
// yet), so that it is sung as one word across both notes.
bool IsLyricHyphen(const RepeatTextContext& page, const TextRef& t) {
    if (t.Right() - t.Left() < t.Bottom() - t.Top()) {
        return false;
    }
    const int32_t yc = TextCentreY(t);
    const int32_t reach = PageScaleValue();
    TextRef left;
    bool right = false;
    bool rightSyllable = false;
    bool within = false;
    ForEachText(page, true, [&](const TextRef& o, int32_t) {
        if (SameRecord(o, t) || o.Top() > yc || yc > o.Bottom()) {
            return false;
        }
        Terminate(o);
        const uint8_t kind = o.Kind();
        const char16_t lead = o.Text()[0];
        within = within || (kind == kTextKindLyric && o.Left() <= t.Left() && t.Right() <= o.Right());
        if (kind == kTextKindLyric && o.Right() <= t.Left() && t.Left() - o.Right() <= reach &&
            (!left.Valid() || o.Right() > left.Right())) {
            left = o;
        }
        if ((kind == kTextKindLyric || kind == kTextKindNone || kind == kTextKindHeldBack) &&
            lead != kFlowWordMarker && lead != kPedalWordMarker && lead != 0 && t.Right() <= o.Left() &&
            o.Left() - t.Right() <= reach) {
            right = true;
            rightSyllable = rightSyllable || kind == kTextKindLyric;
        }
        return false;
    });
    if (!left.Valid() && !rightSyllable && !within) {
        return false;
    }
    if (!left.Valid() || !right) {
        return true;
    }
    const int32_t n = left.Length();
    const char16_t last = n > 0 ? left.Text()[n - 1] : 0;
    if (last != u'-' && last != u'_' && n < left.Capacity() - 1) {
        left.Text()[n] = u'-';
        left.Text()[n + 1] = 0;
    }
    return true;
}

// The note nearest the word by centre x on stave number s (ties: the first), then a strictly nearer rest
// (or clef, where clefs take the mark). Answers the note or symbol chosen.
struct Chosen {
    int32_t note = -1;
    int32_t symbol = -1;
};

Chosen NearestByCentre(const RepeatTextContext& page, int32_t s, int32_t x, bool clefsToo) {
    Chosen c;
    int64_t best = 0;
    for (int32_t i = 0; i < page.noteCount; ++i) {
        const NoteRecord& n = page.notes[i];
        const int64_t d = std::llabs(int64_t{CentreOf(n.left, n.right)} - x);
        if (Candidate(n, s) && (c.note < 0 || d < best)) {
            c.note = i;
            best = d;
        }
    }
    for (int32_t i = 0; i < page.symbolCount; ++i) {
        const SymbolRecord& r = page.symbols[i];
        const bool kind = IsRestKind(r.kind) || (clefsToo && (r.kind == 1 || r.kind == 2));
        const int64_t d = std::llabs(int64_t{CentreOf(r.left, r.right)} - x);
        if (kind && Candidate(r, s) && ((c.note < 0 && c.symbol < 0) || d < best)) {
            c.symbol = i;
            best = d;
        }
    }
    return c;
}

bool WithinStave(const TextRef& t, const StaveRecord& s) {
    const int32_t h3 = (t.Bottom() - t.Top()) / 3;
    return s.topY - h3 <= t.Top() && t.Bottom() <= s.bottomY + h3;
}

bool StartsSystem(const StaveRecord* staves, int32_t i) {
    return i == 0 || staves[i].system != staves[i - 1].system;
}

// A flow-control word stands at a bar line (at most four gaps right of it) or at the stave's start.
bool AtBarlineOrStart(const RepeatTextContext& page, const TextRef& t, int32_t stave, int32_t s) {
    const int32_t gap = Stave_GapRounded(page.staves, page.staveCount, stave);
    for (int32_t i = 0; i < page.symbolCount; ++i) {
        const SymbolRecord& b = page.symbols[i];
        if (IsBarlineKind(b.kind) && LiveSymbol(b) && b.staveInGroup == s && b.right <= t.Right() &&
            t.Left() <= b.right + kBarlineReachGaps * gap) {
            return true;
        }
    }
    return t.Left() <= page.staves[stave].leftX + kStaveStartReachGaps * gap;
}

// The coda mark's partner: a printed "Coda" (with a "To" in front, joined here when it stands apart)
// just above the mark, or beside it: left of it when it says "To Coda", right of it otherwise.
bool FindCodaPartner(const RepeatTextContext& page, const TextRef& mark, char16_t* result) {
    const auto tryPartner = [&](const TextRef& p, int32_t) {
        if (SameRecord(p, mark) || IsSymbolTextKind(p.Kind()) || p.Kind() == kTextKindConsumed) {
            return false;
        }
        Terminate(p);
        if (p.line != nullptr && p.Length() > kRepeatTextUnits) {
            return false;
        }
        if (!Holds(p.Text(), u"coda")) {
            return false;
        }
        int32_t n = p.Length();
        if (n > 0 && p.Text()[n - 1] == u'.') {
            p.Text()[--n] = 0;
        }
        if (!Holds(p.Text(), u"to")) {
            const int32_t markWidth = mark.Right() - mark.Left();
            ForEachText(page, p.item != nullptr, [&](const TextRef& k, int32_t) {
                if (SameRecord(k, p) || IsSymbolTextKind(k.Kind())) {
                    return false;
                }
                Terminate(k);
                if (!Holds(k.Text(), u"to") || k.Length() + 1 + p.Length() >= p.Capacity() ||
                    !Overlaps(k, p) || k.Right() > p.Left() || p.Left() - markWidth > k.Right()) {
                    return false;
                }
                char16_t joined[kResultUnits] = {};
                Append(joined, k.Text());
                Append(joined, u" ");
                Append(joined, p.Text());
                CopyInto(p.Text(), p.Capacity(), joined, p.item != nullptr ? kRepeatTextUnits : kResultUnits);
                p.Left() = k.Left();
                k.Kind() = kTextKindConsumed;
                return true;
            });
        }
        const bool holdsTo = Holds(p.Text(), u"to");
        const bool above = CentreOf(p.Top(), p.Bottom()) < mark.Top() && p.Left() < mark.Right() &&
                           mark.Left() < p.Right() && p.Bottom() >= 2 * mark.Top() - mark.Bottom();
        const bool beside =
            mark.Top() < p.Bottom() && p.Top() < mark.Bottom() &&
            (holdsTo ? p.Left() < mark.Left() && 2 * mark.Left() - mark.Right() <= p.Right()
                     : mark.Right() < p.Right() && p.Left() <= 2 * mark.Right() - mark.Left());
        if (!above && !beside) {
            return false;
        }
        CopyInto(result, kResultUnits, p.Text(), kRepeatTextUnits);
        p.Kind() = kTextKindConsumed;
        return true;
    };
    for (int32_t i = 0; i < page.itemCount; ++i) {
        if (tryPartner(TextOf(&page.items[i]), i)) {
            return true;
        }
    }
    for (int32_t i = 0; i < page.lineCount; ++i) {
        if (tryPartner(TextOf(&page.lines[i]), kTextLineIdBase + i)) {
            return true;
        }
    }
    return false;
}

// "al Coda", "al Fine" and the like printed apart from a "D.S." join it, left or right, one at a time.
void JoinDalSegnoWords(const RepeatTextContext& page, const TextRef& t, char16_t* result) {
    const auto joins = [&](const TextRef& other, int32_t) {
        if (SameRecord(other, t) || IsSymbolTextKind(other.Kind()) || other.Kind() == kTextKindConsumed) {
            return false;
        }
        Terminate(other);
        const char16_t* o = other.Text();
        if (other.Length() + Length(result, kResultUnits) >= kTextItemUnits ||
            !(Holds(o, u"al") || Holds(o, u"fine") || Holds(o, u"coda")) || !Overlaps(other, t)) {
            return false;
        }
        const int32_t h = t.Bottom() - t.Top();
        const int32_t half = (other.Right() - other.Left()) / 2;
        const int32_t xc = TextCentreX(t);
        const bool left = other.Right() < std::min(xc, t.Left() + half) && other.Right() >= t.Left() - h;
        const bool right = std::max(xc, t.Right() - half) < other.Left() && other.Left() <= t.Right() + h;
        if (!left && !right) {
            return false;
        }
        char16_t joined[kResultUnits] = {};
        if (other.Left() < t.Left()) {
            Append(joined, o);
            Append(joined, u" ");
            Append(joined, result);
        } else {
            Append(joined, result);
            Append(joined, u" ");
            Append(joined, o);
        }
        CopyInto(result, kResultUnits, joined, kResultUnits);
        t.Left() = std::min(t.Left(), other.Left());
        t.Top() = std::min(t.Top(), other.Top());
        t.Right() = std::max(t.Right(), other.Right());
        t.Bottom() = std::max(t.Bottom(), other.Bottom());
        other.Kind() = kTextKindConsumed;
        return true;
    };
    // Each join consumes a text, so the search ends.
    while (ForEachText(page, true, joins)) {
    }
}

int16_t PedalOrnamentMark(const char16_t* text) {
    static constexpr struct {
        const char16_t* word;
        int16_t mark;
    } kWords[] = {{u"PEDALRELEASE", 209}, {u"PEDALVARIABLE", 210}, {u"TRILL", 211},
                  {u"MORDENTUPPER", 212}, {u"MORDENTLOWER", 213},  {u"TURN", 214},
                  {u"TURNINVERTED", 215}};
    const char16_t* word = text[0] == kPedalWordMarker ? text + 1 : text;
    for (const auto& w : kWords) {
        if (std::char_traits<char16_t>::compare(word, w.word,
                                                std::char_traits<char16_t>::length(w.word) + 1) == 0) {
            return w.mark;
        }
    }
    return kMarkPedalEngage;
}

}  // namespace

bool AttachRepeatText(const TextRef& t, int32_t textId, const RepeatTextContext& page) {
    if (!t.Valid()) {
        return false;
    }
    const uint8_t textClass = t.ClassByte();
    const bool handwriting = RecogScale.HandwritingPass;
    if (handwriting && !IsFlowClass(textClass)) {
        return false;
    }
    Terminate(t);
    const bool marker = t.Text()[0] == kFlowWordMarker;
    if (!marker) {
        if (Holds(t.Text(), u"coda")) {
            return true;
        }
        if (!Holds(t.Text(), u"D.S.") && !Holds(t.Text(), u"D. S.") && !Holds(t.Text(), u"D-S")) {
            return false;
        }
    }
    const StaveRecord* staves = page.staves;
    if (page.staveCount < 1) {
        return false;
    }
    const int32_t b = t.Bottom();
    int32_t nearest = -1;
    int32_t below = -1;
    int64_t d = 0;
    if (IsFlowClass(textClass)) {
        for (int32_t i = 0; i < page.staveCount; ++i) {
            const int64_t distance = int64_t{staves[i].bottomY} - b;
            if (nearest < 0 || distance <= d) {
                nearest = i;
                d = distance;
            }
        }
    } else {
        int64_t belowDistance = 0;
        for (int32_t i = 0; i < page.staveCount; ++i) {
            const int64_t distance = int64_t{staves[i].bottomY} - b;
            if (distance <= 0) {
                continue;
            }
            if (below < 0 || distance <= belowDistance) {
                below = i;
                belowDistance = distance;
            }
            if (StartsSystem(staves, i) && (nearest < 0 || distance <= d)) {
                nearest = i;
                d = distance;
            }
        }
    }
    if (nearest < 0) {
        return false;
    }
    if (IsFlowClass(textClass)) {
        if (nearest < page.first) {
            return true;
        }
    } else {
        if (!handwriting && (d > PageScaleValue() || WithinStave(t, staves[nearest]))) {
            return false;
        }
        if (nearest < page.first || (nearest != below && staves[nearest].topY > t.Top())) {
            return true;
        }
    }
    if (!InGroupOf(staves, page.staveCount, nearest, page.first)) {
        return true;
    }
    const int32_t s = NumberInGroup(page.staves, nearest);
    const Chosen chosen = NearestByCentre(page, s, TextCentreX(t), false);
    if (chosen.note < 0 && chosen.symbol < 0) {
        return false;
    }
    if (!handwriting && !AtBarlineOrStart(page, t, nearest, s)) {
        return false;
    }

    char16_t result[kResultUnits] = {};
    uint8_t kind = kTextKindCoda;
    int16_t mark = kMarkCoda;
    if (marker) {
        const char16_t* name = t.Text() + 1;
        if (std::char_traits<char16_t>::compare(name, u"SEGNO", 6) == 0) {
            kind = kTextKindSegno;
            mark = kMarkSegno;
        } else if (std::char_traits<char16_t>::compare(name, u"ENDING", 6) == 0) {
            kind = kTextKindEnding;
            mark = kMarkEnding;
            Append(result, name + 6);
            // The number the page prints over the volta is read again by the OCR kit.
            if (!handwriting) {
                ForEachText(page, true, [&](const TextRef& o, int32_t) {
                    if (!SameRecord(o, t) && !o.FromEngine() && o.Kind() != kTextKindConsumed &&
                        o.Top() < t.Bottom() && t.Top() <= o.Bottom() && o.Left() < t.Right() &&
                        t.Left() <= o.Right()) {
                        o.Kind() = kTextKindConsumed;
                    }
                    return false;
                });
            }
        } else {
            FindCodaPartner(page, t, result);
        }
    } else {
        kind = kTextKindSegno;
        mark = kMarkSegno;
        Append(result, t.Text());
        JoinDalSegnoWords(page, t, result);
    }
    CopyInto(t.Text(), t.Capacity(), result, kRepeatTextUnits);
    if (chosen.symbol >= 0) {
        AddTextMark(&page.symbols[chosen.symbol], mark, textId);
    } else {
        AddTextMark(&page.notes[chosen.note], mark, textId);
    }
    t.Kind() = kind;
    return true;
}

bool AttachPedalOrnamentText(const TextRef& t, int32_t textId, const RepeatTextContext& page) {
    if (!t.Valid()) {
        return false;
    }
    const uint8_t textClass = t.ClassByte();
    const bool written = IsPedalClass(textClass);
    if (RecogScale.HandwritingPass && !written) {
        return false;
    }
    Terminate(t);
    const int16_t mark = PedalOrnamentMark(t.Text());
    const bool ornament = mark >= kMarkTrill;
    // A syllable already sung on its note is no sign read again: the mark is the engine's reading of its
    // hyphen or extender, and taking the syllable would leave its lyric mark naming nothing.
    if (!written && ForEachText(page, true, [&](const TextRef& o, int32_t) {
            const int32_t q = (o.Bottom() - o.Top()) / 4;
            return o.Kind() == kTextKindLyric && !o.FromEngine() && o.Right() > t.Left() &&
                   o.Left() < t.Right() && o.Bottom() - q > t.Top() && o.Top() + q < t.Bottom();
        })) {
        t.Kind() = kTextKindConsumed;
        return true;
    }
    if (!written && !ornament && IsLyricHyphen(page, t)) {
        t.Kind() = kTextKindConsumed;
        return true;
    }
    // A printed word under the mark ("Ped.", "tr") is the same sign read again; a longer one is a real
    // text that the mark must not take.
    if (!written &&
        ResolveOverlappingTexts(page.items, page.itemCount, page.lines, page.lineCount, t.Left(), t.Top(),
                                t.Right(), t.Bottom(), t.Text(), t.Capacity(), false, true, true)) {
        t.Kind() = kTextKindConsumed;
        return true;
    }
    const StaveRecord* staves = page.staves;
    if (page.staveCount < 1) {
        return false;
    }
    int32_t v = -1;
    int64_t best = 0;
    for (int32_t i = 0; i < page.staveCount; ++i) {
        const StaveRecord& s = staves[i];
        int64_t d = 0;
        if (written) {
            d = std::min(std::llabs(int64_t{s.bottomY} - t.Bottom()), std::llabs(int64_t{t.Top()} - s.topY));
        } else if (ornament) {
            if (s.bottomY <= t.Bottom()) {
                continue;
            }
            d = int64_t{s.bottomY} - t.Bottom();
        } else {
            if (s.topY >= t.Top()) {
                continue;
            }
            d = int64_t{t.Top()} - s.topY;
        }
        if (v < 0 || d <= best) {
            v = i;
            best = d;
        }
    }
    if (v < 0) {
        return false;
    }
    if (!written && (best > PageScaleValue() || t.Right() < staves[v].leftX || WithinStave(t, staves[v]))) {
        return false;
    }
    if (!InGroupOf(staves, page.staveCount, v, page.first)) {
        return true;
    }
    const int32_t s = NumberInGroup(page.staves, v);
    const Chosen chosen = NearestByCentre(page, s, TextCentreX(t), mark == kMarkPedalRelease);
    if (chosen.note < 0 && chosen.symbol < 0) {
        return false;
    }
    if (chosen.symbol >= 0 && !written) {
        const uint16_t k = page.symbols[chosen.symbol].kind;
        if (k == 1 || k == 2) {
            return false;
        }
    }
    t.Text()[0] = 0;
    if (chosen.symbol >= 0) {
        SymbolRecord& r = page.symbols[chosen.symbol];
        AddTextMark(&r, mark, textId);
        SymbolMark& m = r.marks[r.markCount - 1];
        m.left = t.Left();
        m.right = t.Right();
        m.top = t.Top();
        m.bottom = t.Bottom();
    } else {
        NoteRecord& n = page.notes[chosen.note];
        AddTextMark(&n, mark, textId);
        NoteMark& m = n.marks[n.markCount - 1];
        m.left = t.Left();
        m.right = t.Right();
        m.top = t.Top();
        m.bottom = t.Bottom();
    }
    t.Kind() = static_cast<uint8_t>(kTextKindPedalFirst + (mark - kMarkPedalEngage));
    return true;
}
