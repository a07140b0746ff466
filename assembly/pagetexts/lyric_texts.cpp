// Lyric syllables and their rows. A syllable is a short word under its stave, over the note it is sung
// on; the OCR kit's reading faults that matter for lyrics (a zero for an O, an underline mark for the
// extender line, "rn" for "m") are mended here, and each row of syllables is given one baseline and the
// style most of its syllables carry.
#include "assembly/pagetexts/lyric_texts.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <vector>

#include "assembly/description_walks.h"
#include "assembly/pagetexts/number_texts.h"
#include "assembly/pagetexts/page_text_support.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/text_control_chars.h"
#include "assembly/texts/shared_text_routines.h"
#include "foundation/text/text_conversion.h"
#include "recognition/reading/arcs_lines.h"
#include "shell/reading_settings.h"

using namespace pagetexts;

bool HandwritingExportBuild = false;

namespace {

constexpr int16_t kMarkNoteText = 24;
// Style marks inside a lyric text: bold, italic and underline on and off.
constexpr char16_t kFirstStyleMark = 13;
constexpr char16_t kLastStyleMark = 18;
// "Instrument language" values whose lyrics get the English repairs.
constexpr int32_t kEnglish = 0;
constexpr int32_t kEnglishToo = 5;
// A verse number in front of a syllable has at most this many digits.
constexpr int32_t kVerseNumberDigits = 2;
// The heads and accidentals the engine put on a stave, and nothing else of it.
constexpr uint32_t kHeadsAndAccidentalsWalk = kWalkNoKinds & ~(kWalkNoHeads | kWalkNoAccidentals);

// A zero counts as the O that the cleaning below makes of it, so that "0h" is read as "Oh".
bool IsSyllableChar(char16_t c) {
    switch (c) {
        case u'0':
        case u'-':
        case u'_':
        case u'G':
        case u'J':
        case u'Y':
        case u'g':
        case u'j':
        case u'y':
            return true;
        default:
            return Char_IsVowel(c);
    }
}

bool HoldsSyllableChar(const char16_t* text) {
    for (; *text != 0; ++text) {
        if (IsSyllableChar(*text)) {
            return true;
        }
    }
    return false;
}

bool OnlyDigits(const char16_t* text) {
    for (; *text != 0; ++text) {
        if (*text < u'0' || *text > u'9') {
            return false;
        }
    }
    return true;
}

// The first unit that is not a style mark, or 0.
char16_t FirstCharacter(const char16_t* text) {
    while (*text != 0 && IsControlChar(*text)) {
        ++text;
    }
    return *text;
}

// "to" standing just left of a "coda" is the first word of "to Coda", not a syllable.
bool StartsToCoda(const LyricTextContext& page, const TextRef& t) {
    if (!Str_Find(t.Text(), u"to", false, false, nullptr)) {
        return false;
    }
    const auto follows = [&](const TextRef& o) {
        Terminate(o);
        return !IsSymbolTextKind(o.Kind()) && Str_Find(o.Text(), u"coda", false, false, nullptr) &&
               o.Top() < t.Bottom() && t.Top() < o.Bottom() && t.Right() <= o.Left() &&
               o.Left() <= 2 * t.Right() - t.Left();
    };
    for (int32_t i = 0; i < page.itemCount; ++i) {
        if (follows(TextOf(&page.items[i]))) {
            return true;
        }
    }
    for (int32_t i = 0; i < page.lineCount; ++i) {
        if (follows(TextOf(&page.lines[i]))) {
            return true;
        }
    }
    return false;
}

// The candidate of stave number s nearest the text's left edge; with overlap, only those under the text.
template <class Record>
int32_t NearestByLeft(const Record* records, int32_t count, int32_t s, const TextRef& t, bool overlap,
                      bool restsOnly) {
    int32_t chosen = -1;
    int64_t best = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Record& r = records[i];
        if (!Candidate(r, s) || (overlap && !(t.Left() < r.right && r.left < t.Right()))) {
            continue;
        }
        if constexpr (std::is_same_v<Record, SymbolRecord>) {
            if (restsOnly && !IsRestKind(r.kind)) {
                continue;
            }
        }
        const int64_t d = std::llabs(int64_t{t.Left()} - r.left);
        if (chosen < 0 || d < best) {
            chosen = i;
            best = d;
        }
    }
    return chosen;
}

// The verse number printed in front of a verse's first syllable ("1.Tra-", "2. long"): true when the text
// holds, behind its leading style marks, one or two digits, a full stop and then, past spaces and style
// marks, a letter.
bool StartsWithVerseNumber(const char16_t* text, int32_t length, int32_t start) {
    int32_t i = start;
    while (i < length && i - start < kVerseNumberDigits && text[i] >= u'0' && text[i] <= u'9') {
        ++i;
    }
    if (i == start || i >= length || text[i] != u'.') {
        return false;
    }
    ++i;
    while (i < length && (text[i] == u' ' || IsControlChar(text[i]))) {
        ++i;
    }
    return i < length && Char_IsAlpha(text[i]);
}

// The verse number goes (the verse is the syllable's row), its style marks stay. The box keeps the
// number's place: the signs the engine read in the number (its full stop) stay under the syllable.
void DropVerseNumber(const TextRef& t) {
    char16_t* text = t.Text();
    const int32_t length = t.Length();
    int32_t start = 0;
    while (start < length && IsControlChar(text[start])) {
        ++start;
    }
    if (!StartsWithVerseNumber(text, length, start)) {
        return;
    }
    int32_t out = start;
    bool inNumber = true;
    for (int32_t i = start; i <= length; ++i) {
        const char16_t c = text[i];
        if (inNumber && (Char_IsAlpha(c) || c == 0)) {
            inNumber = false;
        }
        if (!inNumber || IsControlChar(c)) {
            text[out++] = c;
        }
    }
}

// A leading underline mark is the extender line the OCR kit saw as underlining: it moves to the end as
// "_", so the length stays; zeros are the letter O.
void CleanSyllable(const TextRef& t) {
    DropVerseNumber(t);
    char16_t* text = t.Text();
    const int32_t length = t.Length();
    for (int32_t i = 0; i < length && IsControlChar(text[i]); ++i) {
        if (text[i] == kStyleUnderlineOn) {
            std::copy(text + i + 1, text + length, text + i);
            text[length - 1] = u'_';
            break;
        }
    }
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == u'0') {
            text[i] = u'O';
        }
    }
}

void LeadingMarks(const char16_t* text, bool* bold, bool* italic) {
    *bold = *italic = false;
    for (; *text != 0 && IsControlChar(*text); ++text) {
        *bold = *bold || *text == kStyleBoldOn;
        *italic = *italic || *text == kStyleItalicOn;
    }
}

void DropStyleMarks(char16_t* text) {
    char16_t* out = text;
    for (const char16_t* in = text; *in != 0; ++in) {
        if (*in < kFirstStyleMark || *in > kLastStyleMark) {
            *out++ = *in;
        }
    }
    *out = 0;
}

void InsertInFront(const TextRef& t, char16_t unit) {
    char16_t* text = t.Text();
    const int32_t length = t.Length();
    std::copy_backward(text, text + length + 1, text + length + 2);
    text[0] = unit;
}

void RemoveNoteTextMarks(const LyricTextContext& page, int32_t id) {
    for (int32_t i = 0; i < page.noteCount; ++i) {
        NoteRecord& n = page.notes[i];
        const int32_t count = std::clamp<int32_t>(n.markCount, 0, kMaxMarks);
        int32_t kept = 0;
        for (int32_t k = 0; k < count; ++k) {
            if (!(n.marks[k].code == kMarkNoteText && n.marks[k].reference == id)) {
                n.marks[kept++] = n.marks[k];
            }
        }
        n.markCount = static_cast<int16_t>(kept);
    }
}

uint32_t BandValue(int64_t y) {
    return static_cast<uint32_t>(std::clamp<int64_t>(y, 0, UINT32_MAX));
}

struct RowText {
    TextRef text;
    int32_t id;
};

std::vector<RowText> AllTexts(const LyricTextContext& page) {
    std::vector<RowText> all;
    all.reserve(static_cast<size_t>(std::max(page.itemCount, 0) + std::max(page.lineCount, 0)));
    for (int32_t i = 0; i < page.itemCount; ++i) {
        all.push_back({TextOf(&page.items[i]), i});
    }
    for (int32_t i = 0; i < page.lineCount; ++i) {
        all.push_back({TextOf(&page.lines[i]), kTextLineIdBase + i});
    }
    return all;
}

}  // namespace

bool InUsedBaselineBand(uint32_t y, const uint32_t* lows, const uint32_t* highs, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (lows[i] <= y && y <= highs[i]) {
            return true;
        }
    }
    return false;
}

bool AttachLyricText(const LyricTextContext& page, int32_t textId) {
    const TextRef t = TextById(textId, page.items, page.itemCount, page.lines, page.lineCount);
    if (!t.Valid()) {
        return false;
    }
    Terminate(t);
    const bool handwriting = RecogScale.HandwritingPass;
    const bool lyricClass = t.ClassByte() == kTextClassLyric;
    if ((handwriting || t.FromEngine()) && !lyricClass) {
        return false;
    }
    if (OnlyDigits(t.Text()) && !(lyricClass && handwriting)) {
        return false;
    }
    // A tuplet number read with its bracket is left to the stave it counts notes on.
    if (!handwriting && t.Length() < kTextItemUnits) {
        char16_t bare[kTextItemUnits] = {};
        Text_StripControlChars(t.Text(), bare);
        if (BracketedTupletDigit(bare, t.Right() - t.Left(), t.Bottom() - t.Top()) != 0) {
            return false;
        }
    }
    const int32_t res = PageScaleValue();
    if (!handwriting) {
        if (!HoldsSyllableChar(t.Text())) {
            return false;
        }
        const char16_t c = FirstCharacter(t.Text());
        if (t.Bottom() - t.Top() < res / 25 ||
            (t.Right() - t.Left() < res / 25 && c != u'I' && c != u'i' && c != u'l')) {
            return false;
        }
        if (StartsToCoda(page, t)) {
            return false;
        }
    }
    const StaveRecord* staves = page.staves;
    int32_t v = -1;
    int64_t best = 0;
    for (int32_t i = 0; i < page.staveCount; ++i) {
        const int64_t d = std::llabs(int64_t{StaveCentre(staves[i])} - TextCentreY(t));
        if ((handwriting || staves[i].bottomY <= t.Bottom()) && (v < 0 || d <= best)) {
            v = i;
            best = d;
        }
    }
    if (v < 0 || !InGroupOf(staves, page.staveCount, v, page.first)) {
        return false;
    }
    if (!handwriting && (t.Left() < staves[v].leftX || staves[v].rightX < t.Right())) {
        return false;
    }
    // A word whose foot comes within a space of the next stave's top line is the ink of that stave's
    // notes on ledger lines over it, a head and its accidental read as "he" or "bo": syllables stand
    // clear of the stave under them. So is a word that holds a head or an accidental the engine put on
    // that stave, higher up on more ledger lines.
    if (!handwriting && v + 1 < page.staveCount && staves[v + 1].topY > staves[v].bottomY &&
        (staves[v + 1].topY - t.Bottom() < Stave_GapRounded(staves, page.staveCount, v) ||
         MscriptWalkSymbols(staves, page.staveCount, v + 1, t.Left(), t.Top(), t.Right(), t.Bottom(),
                            kHeadsAndAccidentalsWalk, 0) > 0)) {
        t.Kind() = kTextKindConsumed;
        return true;
    }
    // A word less tall than a twelfth of an inch that a tie or slur of the engine crosses is that curve's
    // ink read as letters ("ed", "ad"), not a syllable.
    if (!handwriting && t.Bottom() - t.Top() < res / 12 &&
        Arcs_ScriptSlurCrossesBox(staves[v].system, t.Left(), t.Top(), t.Right(), t.Bottom())) {
        t.Kind() = kTextKindConsumed;
        return true;
    }
    const int32_t s = NumberInGroup(page.staves, v);
    int32_t note = NearestByLeft(page.notes, page.noteCount, s, t, !handwriting, false);
    int32_t rest = -1;
    if (note < 0 && page.symbols != nullptr) {
        rest = NearestByLeft(page.symbols, page.symbolCount, s, t, !handwriting, true);
    }
    if (note < 0 && rest < 0) {
        // A syllable may also stand over the next stave of the system, when it lies within its width.
        const int32_t next = v + 1;
        if (handwriting || next >= page.staveCount || staves[next].system != staves[v].system ||
            staves[next].leftX > t.Left() || t.Right() > staves[next].rightX) {
            return false;
        }
        note = NearestByLeft(page.notes, page.noteCount, NumberInGroup(page.staves, next), t, true, false);
        if (note < 0) {
            return false;
        }
    }
    if (!ReadTextTypeOn(kSwitchLyrics)) {
        t.Kind() = kTextKindConsumed;
        return true;
    }
    int32_t x0 = 0;
    if (note >= 0) {
        AddTextMark(&page.notes[note], kMarkLyric, textId);
        x0 = page.notes[note].left;
    } else {
        AddTextMark(&page.symbols[rest], kMarkLyric, textId);
        x0 = page.symbols[rest].left;
    }
    if (handwriting && HandwritingExportBuild) {
        const int32_t shift = x0 - t.Left();
        t.Left() = static_cast<int16_t>(x0);
        t.Right() = static_cast<int16_t>(t.Right() + shift);
    }
    CleanSyllable(t);
    if (t.FromEngine() &&
        ResolveOverlappingTexts(page.items, page.itemCount, page.lines, page.lineCount, t.Left(), t.Top(),
                                t.Right(), t.Bottom(), t.Text(), t.Capacity(), true, false, false)) {
        t.Kind() = kTextKindConsumed;
    } else {
        t.Kind() = kTextKindLyric;
    }
    return true;
}

void AlignLyricLines(const LyricTextContext& page) {
    const int64_t tol = PageScaleValue() / 24;
    const std::vector<RowText> all = AllTexts(page);
    uint32_t lows[kMaxLyricRows];
    uint32_t highs[kMaxLyricRows];
    int32_t bands = 0;
    const auto excluded = [&](const TextRef& r) {
        return InUsedBaselineBand(BandValue(r.Baseline()), lows, highs, bands);
    };
    LyricTextContext noSymbols = page;
    noSymbols.symbols = nullptr;
    noSymbols.symbolCount = 0;
    while (bands < kMaxLyricRows) {
        int64_t bestCount = 0;
        int64_t bestSum = 0;
        for (const RowText& a : all) {
            if (a.text.Kind() != kTextKindLyric || excluded(a.text)) {
                continue;
            }
            int64_t count = 0;
            int64_t sum = 0;
            for (const RowText& b : all) {
                if (b.text.Kind() == kTextKindLyric && !excluded(b.text) &&
                    std::llabs(int64_t{a.text.Baseline()} - b.text.Baseline()) < tol) {
                    ++count;
                    sum += b.text.Baseline();
                }
            }
            if (count > bestCount) {
                bestCount = count;
                bestSum = sum;
            }
        }
        if (bestCount == 0) {
            return;
        }
        const int64_t mean = bestSum / bestCount;
        std::vector<RowText> members;
        int32_t bold = 0;
        int32_t italic = 0;
        for (const RowText& m : all) {
            const uint8_t kind = m.text.Kind();
            if ((kind == kTextKindNote || kind == kTextKindLyric) && !excluded(m.text) &&
                std::llabs(mean - m.text.Baseline()) < tol) {
                members.push_back(m);
                bool b = false;
                bool i = false;
                Terminate(m.text);
                LeadingMarks(m.text.Text(), &b, &i);
                bold += b ? 1 : 0;
                italic += i ? 1 : 0;
            }
        }
        const int32_t half = static_cast<int32_t>(members.size()) / 2;
        for (const RowText& m : members) {
            const TextRef& t = m.text;
            if (t.Kind() == kTextKindNote) {
                if (!AttachLyricText(noSymbols, m.id)) {
                    continue;
                }
                RemoveNoteTextMarks(page, m.id);
            }
            t.Baseline() = static_cast<int16_t>(mean);
            DropStyleMarks(t.Text());
            const int32_t language = ReadingSettings.instrumentLanguage;
            if (language == kEnglish || language == kEnglishToo) {
                if (std::u16string_view(t.Text()) == u"rne") {
                    std::copy_n(u"me", 3, t.Text());
                } else if (std::u16string_view(t.Text()) == u"uo") {
                    std::copy_n(u"no", 3, t.Text());
                }
            }
            // Room for a mark in front: the text and its 0 must still fit.
            const int32_t room = t.item != nullptr ? kTextItemUnits - 1 : kTextLineUnits - 2;
            if (bold > half && t.Length() < room) {
                InsertInFront(t, kStyleBoldOn);
            }
            if (italic > half && t.Length() < room) {
                InsertInFront(t, kStyleItalicOn);
            }
        }
        lows[bands] = BandValue(mean - tol);
        highs[bands] = BandValue(mean + tol);
        ++bands;
    }
}
